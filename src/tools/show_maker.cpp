/*
 * Picks the program a show starts with, passes a project on to the builder and sorts failures into
 * kinds. ChooseHead comes first, and its path goes into the request given to MakeShowFile.
 * ProblemOf also serves BuildShow, which turns its foreign exceptions into problems with it.
 */
#include "tools/show_maker.h"

#include <unistd.h>

#include <filesystem>

#include "base/atomic_file.h"
#include "db/database.h"
#include "db/db_error.h"
#include "tools/show_runtime.h"

namespace qv::pack {

using project::EMakeError;
using project::MakeProblem;
using project::TProblem;
using project::TProblemKind;

// A program at /opt/qv/tool gives /opt/qv/quorvex. If the link cannot be read, the bare name is
// left, relative to the working directory.
std::string PlayerBeside() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("quorvex") : (self.parent_path() / "quorvex").string();
}

THead ChooseHead(const THeadRequest& request) {
  THead head;
  head.Thin = request.Thin;
  if (request.Thin) {
    head.Path = request.Player ? *request.Player : PlayerBeside();
    if (::access(head.Path.c_str(), R_OK) != 0)
      throw EMakeError(MakeProblem(TProblemKind::NoPlayer, head.Path));
    return head;
  }
  head.Path = request.Runtime ? *request.Runtime : DefaultPortableHead();
  if (::access(head.Path.c_str(), R_OK) != 0)
    throw EMakeError(MakeProblem(TProblemKind::NoRuntime, head.Path));
  // Asked only once the file is known to be readable, so a missing runtime is reported without a
  // reason.
  std::string why;
  if (!IsPortableHead(head.Path, &why))
    throw EMakeError(MakeProblem(TProblemKind::NoRuntime, head.Path, why));
  return head;
}

TBuildReport MakeShowFile(const TMakeRequest& request, const TBuildProgress& progress) {
  TBuildOptions opt = OptionsFromProject(request.Project, request.Out, request.Head,
                                         request.Password, request.ShowPasswords);
  // Copied one by one, since OptionsFromProject does not take them.
  opt.QuickLook = request.QuickLook;
  opt.KnownFaces = request.KnownFaces;
  opt.QuickLookFaces = request.QuickLookFaces;
  return BuildShow(opt, progress);
}

// EMakeError comes first, to keep the problem it carries.
TProblem ProblemOf(const std::exception& e) {
  if (auto* made = dynamic_cast<const EMakeError*>(&e)) return made->Problem;
  if (dynamic_cast<const EAccessDenied*>(&e)) return MakeProblem(TProblemKind::AccessDenied);
  if (dynamic_cast<const EAbort*>(&e)) return MakeProblem(TProblemKind::Cancelled);
  if (auto* write = dynamic_cast<const EFileWriteError*>(&e))
    return write->NoSpace() ? MakeProblem(TProblemKind::NoSpace, write->Target, e.what())
                            : MakeProblem(TProblemKind::Io, {}, e.what());
  return MakeProblem(TProblemKind::Io, {}, e.what());
}

}  // namespace qv::pack
