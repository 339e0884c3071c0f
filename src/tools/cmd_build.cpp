// quorvex-pack build: photos, music and settings into a self-contained show.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "app/kestrin_utils.h"
#include "app/settings_json.h"
#include "base/text_codec.h"
#include "db/db_error.h"
#include "project/project.h"
#include "tools/pack_open.h"
#include "tools/password_input.h"
#include "tools/show_builder.h"
#include "tools/show_maker.h"

namespace qv::pack {

namespace {

bool ShowProgress(int done, int total, const std::string&) {
  if (!isatty(2) || total <= 0) return true;
  const int width = 40;
  int filled = int(int64_t(done) * width / total);
  std::fprintf(stderr, "\r[%s%s] %d/%d", std::string(size_t(filled), '#').c_str(),
               std::string(size_t(width - filled), ' ').c_str(), done, total);
  if (done == total) std::fprintf(stderr, "\n");
  return true;
}

}  // namespace

int CmdBuild(const TArgs& argsIn) {
  TArgs args = argsIn;
  std::optional<std::string> out = TakeOption(args, "--out");
  std::optional<std::string> projectFile = TakeOption(args, "--project");
  std::optional<std::string> player = TakeOption(args, "--player");
  std::optional<std::string> runtimeHead = TakeOption(args, "--runtime");
  // A portable show by default; a thin one (the player and the package only) for
  // machines where Quorvex is installed. Naming a player (or a project that says so)
  // asks for a thin show.
  bool thin = TakeFlag(args, "--thin") || player.has_value();
  std::optional<std::string> settingsFile = TakeOption(args, "--settings");
  const std::optional<std::string> thumbnail = TakeOption(args, "--thumbnail");
  const bool compress = TakeFlag(args, "--compress");
  const bool stripPaths = TakeFlag(args, "--strip-paths");
  const bool keepPaths = TakeFlag(args, "--keep-paths");
  std::optional<std::string> password;
  if (!TakePasswordOptions(args, password, "quorvex-pack build", /*confirm=*/true)) return 2;
  std::optional<std::string> cipher = TakeOption(args, "--cipher");
  std::optional<std::string> mode = TakeOption(args, "--mode");
  // Whether the slides pan and zoom; without it a project's choice stands, else off.
  const std::optional<std::string> motion = TakeOption(args, "--motion");
  std::vector<std::string> sets;
  while (auto s = TakeOption(args, "--set")) sets.push_back(*s);
  for (const auto& a : args)
    if (a.rfind("--", 0) == 0) {
      std::fprintf(stderr, "quorvex-pack build: unknown option %s\n", a.c_str());
      return UsageError("build");
    }
  if (!out || (args.empty() && !projectFile)) return UsageError("build");
  if (projectFile && !args.empty()) {
    std::fprintf(stderr,
                 "quorvex-pack build: the project names what goes into the show: give no "
                 "INPUT with --project\n");
    return 2;
  }
  if (projectFile && (stripPaths || keepPaths)) {
    std::fprintf(stderr,
                 "quorvex-pack build: the project holds the stored names: --strip-paths and "
                 "--keep-paths do not go with --project\n");
    return 2;
  }
  if (stripPaths && keepPaths) {
    std::fprintf(stderr, "quorvex-pack build: choose --strip-paths or --keep-paths, not both\n");
    return 2;
  }
  if ((cipher || mode) && !password) {
    std::fprintf(stderr, "quorvex-pack build: --cipher and --mode go with --password\n");
    return 2;
  }
  if (cipher && *cipher != "Blowfish" && *cipher != "Twofish" && *cipher != "Gost") {
    std::fprintf(stderr, "quorvex-pack build: --cipher must be Blowfish, Twofish or Gost\n");
    return 2;
  }
  if (mode && (mode->size() != 1 || (*mode)[0] < '0' || (*mode)[0] > '4')) {
    std::fprintf(stderr, "quorvex-pack build: --mode must be 0 to 4\n");
    return 2;
  }
  if (motion && *motion != "gentle" && *motion != "off") {
    std::fprintf(stderr, "quorvex-pack build: --motion must be gentle or off\n");
    return 2;
  }
  if (password && password->empty()) {
    std::fprintf(stderr, "quorvex-pack build: the password must not be empty\n");
    return 2;
  }
  // The key is made from the password's code page 936 bytes. Characters without a form
  // there would all turn into the same byte and weaken the password without a word.
  if (password) {
    if (size_t bad = Cp936Unencodable(*password).size()) {
      std::fprintf(stderr,
                   "quorvex-pack build: the password has %zu character%s that code page 936 "
                   "cannot hold; use Chinese, ASCII or pinyin letters\n",
                   bad, bad == 1 ? "" : "s");
      return 2;
    }
  }
  // A project gives the settings, the package options and the items; the options given
  // here apply on top of it. Without one, they make a project of their own.
  TMakeRequest request;
  project::TProject& proj = request.Project;
  if (projectFile) {
    try {
      proj = project::Load(*projectFile);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "quorvex-pack build: %s\n", e.what());
      return 1;
    }
    if (proj.Package.Encrypted && !password) {
      std::fprintf(stderr,
                   "quorvex-pack build: %s makes an encrypted show: give its password with "
                   "--password TEXT, --password-file FILE or --password -\n",
                   projectFile->c_str());
      return 2;
    }
    // The password given opens the shows the project takes items from, too.
    if (password)
      for (const auto* list : {&proj.Pictures, &proj.Music})
        for (const auto& it : *list)
          if (it.FromShow()) request.ShowPasswords[it.Show] = *password;
    if (proj.Package.Thin && !runtimeHead) thin = true;
  }
  // A password makes an encrypted show, with or without a project.
  proj.Package.Encrypted = proj.Package.Encrypted || password.has_value();
  request.Password = password;
  if (thumbnail) proj.Package.Thumbnail = *thumbnail;
  proj.Package.Compress = proj.Package.Compress || compress;
  if (cipher) proj.Package.Cipher = *cipher;
  if (mode) proj.Package.Mode = (*mode)[0] - '0';
  if (motion) proj.Package.Motion = *motion == "gentle" ? TMotionMode::Gentle : TMotionMode::Off;
  request.Out = *out;
  std::vector<std::string> skipped;
  if (!projectFile) {
    for (project::TItem& it : project::ExpandInputs(args, keepPaths, skipped)) {
      if (stripPaths) it.StoredName = std::filesystem::path(it.Path).filename().string();
      (project::IsMusicName(it.Path) ? proj.Music : proj.Pictures).push_back(std::move(it));
    }
  }
  if (thin && runtimeHead) {
    std::fprintf(stderr, "quorvex-pack build: --runtime makes a portable show, not a thin one\n");
    return 2;
  }
  try {
    request.Head = ChooseHead({thin, player, runtimeHead}).Path;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quorvex-pack build: %s\n", e.what());
    return 1;
  }
  try {
    if (settingsFile) {
      std::ifstream in(*settingsFile);
      if (!in) throw std::runtime_error("cannot read " + *settingsFile);
      nlohmann::json j = nlohmann::json::parse(in);
      // A whole dump is accepted too: its "settings" member is the record.
      if (j.is_object() && j.contains("settings") && j.contains("tables")) j = j["settings"];
      ApplySettingsJson(proj.Settings, j);
    }
    for (const auto& s : sets) ApplySettingsAssignment(proj.Settings, s);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quorvex-pack build: %s\n", e.what());
    return 1;
  }
  TBuildReport r;
  try {
    r = MakeShowFile(request, ShowProgress);
  } catch (const std::exception& e) {
    // What was left out before the build began may be why it failed ("no such file").
    for (const auto& s : skipped) std::fprintf(stderr, "skipped %s\n", s.c_str());
    std::fprintf(stderr, "quorvex-pack build: %s\n", e.what());
    return 1;
  }
  for (const auto& s : skipped) std::fprintf(stderr, "skipped %s\n", s.c_str());
  for (const auto& s : r.Skipped) std::fprintf(stderr, "skipped %s\n", s.Text().c_str());
  const project::TPackageOptions& made = proj.Package;
  std::printf(
      "%s: %d images, %d tracks, %zu skipped; %s %s, package %s%s%s\n", out->c_str(), r.Images,
      r.Tracks, skipped.size() + r.Skipped.size(), thin ? "player" : "portable runtime",
      SizeToText(" ", r.PlayerBytes).c_str(), SizeToText(" ", r.PackageBytes).c_str(),
      made.Compress ? ", compressed" : "",
      password ? (", encrypted with " + made.Cipher + " mode " + std::to_string(made.Mode)).c_str()
               : "");
  return 0;
}

}  // namespace qv::pack
