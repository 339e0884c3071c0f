// Making a show, the one service quorvex-pack's build and the maker share: which head
// the show gets, the build of a project into a show file, and the kind of every failure
// (project::TProblem), so each front end words it in its own language.
#pragma once

#include <exception>
#include <map>
#include <optional>
#include <string>

#include "project/project.h"
#include "tools/show_builder.h"

namespace qv::pack {

// The player beside the running program ("quorvex").
std::string PlayerBeside();

// What is asked of the show's head.
struct THeadRequest {
  bool Thin = false;                   // a thin show (the player and the package)
  std::optional<std::string> Player;   // thin: this player; default PlayerBeside()
  std::optional<std::string> Runtime;  // portable: this runtime; default DefaultPortableHead()
};

struct THead {
  std::string Path;
  bool Thin = false;
};

// The head policy: a portable show unless a thin one is asked for. A portable show
// whose runtime is missing or is not a portable runtime is not made: EMakeError NoRuntime
// (Detail: why it is not one), and the caller decides whether to ask for a thin show
// instead; a thin show whose player cannot be read raises NoPlayer.
THead ChooseHead(const THeadRequest& request);

struct TMakeRequest {
  project::TProject Project;
  std::string Out;
  std::string Head;                                  // ChooseHead's path
  std::optional<std::string> Password;               // when the project asks for encryption
  std::map<std::string, std::string> ShowPasswords;  // of the shows items come from
  bool QuickLook = false;  // the preview's show: no thumbnails, nothing decoded
  // The preview's show: the faces found already (by TItem::Key), stored as the focus of
  // those pictures' default moves (TBuildOptions::KnownFaces).
  std::map<std::string, TMotionRect> KnownFaces;
  // A quick look made into something to keep (the maker's video): the faces of the
  // other pictures are looked for as in a full build (TBuildOptions::QuickLookFaces).
  bool QuickLookFaces = false;
};

// Builds the request's show (OptionsFromProject, BuildShow) on the calling thread. Raises
// project::EMakeError (EBuildCancelled when progress said stop).
TBuildReport MakeShowFile(const TMakeRequest& request, const TBuildProgress& progress = {});

// The kind of a failure, from the error's type (never its words): EMakeError's own
// problem; the engine's EAccessDenied AccessDenied, EAbort (a password prompt given up)
// Cancelled; a failed atomic write NoSpace or Io; anything else Io with its message.
project::TProblem ProblemOf(const std::exception& e);

}  // namespace qv::pack
