// quorvex-pack build: photos, music and settings into a self-contained show.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/kestrin_utils.h"
#include "app/settings_json.h"
#include "base/text_codec.h"
#include "db/db_error.h"
#include "tools/pack_open.h"
#include "tools/password_input.h"
#include "tools/show_builder.h"
#include "tools/show_runtime.h"

namespace qv::pack {

namespace {

const char* kUsage =
    "usage: quorvex-pack build --out SHOW [--thin [--player PATH] | --runtime FILE]\n"
    "         [--settings FILE.json] [--set NAME=VALUE]...\n"
    "         [--thumbnail FILE] [--compress]\n"
    "         [--password TEXT | --password-file FILE | --password - [--cipher "
    "Blowfish|Twofish|Gost] [--mode 0-4]]\n"
    "         [--strip-paths] INPUT...\n";

std::string DefaultPlayer() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("quorvex") : (self.parent_path() / "quorvex").string();
}

void ShowProgress(int done, int total) {
  if (!isatty(2) || total <= 0) return;
  const int width = 40;
  int filled = int(int64_t(done) * width / total);
  std::fprintf(stderr, "\r[%s%s] %d/%d", std::string(size_t(filled), '#').c_str(),
               std::string(size_t(width - filled), ' ').c_str(), done, total);
  if (done == total) std::fprintf(stderr, "\n");
}

}  // namespace

int CmdBuild(const TArgs& argsIn) {
  TArgs args = argsIn;
  TBuildOptions opt;
  opt.Settings = DefaultShowSettings();
  std::optional<std::string> out = TakeOption(args, "--out");
  std::optional<std::string> player = TakeOption(args, "--player");
  std::optional<std::string> runtimeHead = TakeOption(args, "--runtime");
  // A portable show by default; a thin one (the player and the package only) for
  // machines where Quorvex is installed. Naming a player asks for a thin show.
  const bool thin = TakeFlag(args, "--thin") || player.has_value();
  std::optional<std::string> settingsFile = TakeOption(args, "--settings");
  opt.Thumbnail = TakeOption(args, "--thumbnail");
  opt.Compress = TakeFlag(args, "--compress");
  opt.StripPaths = TakeFlag(args, "--strip-paths");
  if (!TakePasswordOptions(args, opt.Password, "quorvex-pack build", /*confirm=*/true)) return 2;
  std::optional<std::string> cipher = TakeOption(args, "--cipher");
  std::optional<std::string> mode = TakeOption(args, "--mode");
  std::vector<std::string> sets;
  while (auto s = TakeOption(args, "--set")) sets.push_back(*s);
  for (const auto& a : args)
    if (a.rfind("--", 0) == 0) {
      std::fprintf(stderr, "quorvex-pack build: unknown option %s\n%s", a.c_str(), kUsage);
      return 2;
    }
  if (!out || args.empty()) {
    std::fprintf(stderr, "%s", kUsage);
    return 2;
  }
  if ((cipher || mode) && !opt.Password) {
    std::fprintf(stderr, "quorvex-pack build: --cipher and --mode go with --password\n");
    return 2;
  }
  if (cipher) {
    if (*cipher != "Blowfish" && *cipher != "Twofish" && *cipher != "Gost") {
      std::fprintf(stderr, "quorvex-pack build: --cipher must be Blowfish, Twofish or Gost\n");
      return 2;
    }
    opt.Cipher = *cipher;
  }
  if (mode) {
    if (mode->size() != 1 || (*mode)[0] < '0' || (*mode)[0] > '4') {
      std::fprintf(stderr, "quorvex-pack build: --mode must be 0 to 4\n");
      return 2;
    }
    opt.Mode = (*mode)[0] - '0';
  }
  if (opt.Password && opt.Password->empty()) {
    std::fprintf(stderr, "quorvex-pack build: the password must not be empty\n");
    return 2;
  }
  // The key is made from the password's code page 936 bytes. Characters without a form
  // there would all turn into the same byte and weaken the password without a word.
  if (opt.Password) {
    if (size_t bad = Cp936Unencodable(*opt.Password).size()) {
      std::fprintf(stderr,
                   "quorvex-pack build: the password has %zu character%s that code page 936 "
                   "cannot hold; use Chinese, ASCII or pinyin letters\n",
                   bad, bad == 1 ? "" : "s");
      return 2;
    }
  }
  opt.Out = *out;
  opt.Inputs = args;
  if (thin && runtimeHead) {
    std::fprintf(stderr, "quorvex-pack build: --runtime makes a portable show, not a thin one\n");
    return 2;
  }
  if (thin) {
    opt.Player = player ? *player : DefaultPlayer();
    if (access(opt.Player.c_str(), R_OK) != 0) {
      std::fprintf(stderr, "quorvex-pack build: player not found: %s (give it with --player)\n",
                   opt.Player.c_str());
      return 1;
    }
  } else {
    opt.Player = runtimeHead ? *runtimeHead : DefaultPortableHead();
    std::string why;
    if (access(opt.Player.c_str(), R_OK) != 0) {
      std::fprintf(stderr,
                   "quorvex-pack build: portable runtime not found: %s (give it with --runtime, "
                   "or make a thin show with --thin)\n",
                   opt.Player.c_str());
      return 1;
    }
    if (!IsPortableHead(opt.Player, &why)) {
      std::fprintf(stderr, "quorvex-pack build: %s is not a portable runtime: %s\n",
                   opt.Player.c_str(), why.c_str());
      return 1;
    }
  }
  try {
    if (settingsFile) {
      std::ifstream in(*settingsFile);
      if (!in) throw std::runtime_error("cannot read " + *settingsFile);
      nlohmann::json j = nlohmann::json::parse(in);
      // A whole dump is accepted too: its "settings" member is the record.
      if (j.is_object() && j.contains("settings") && j.contains("tables")) j = j["settings"];
      ApplySettingsJson(opt.Settings, j);
    }
    for (const auto& s : sets) ApplySettingsAssignment(opt.Settings, s);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quorvex-pack build: %s\n", e.what());
    return 1;
  }
  TBuildReport r;
  try {
    r = BuildShow(opt, ShowProgress);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quorvex-pack build: %s\n", e.what());
    return 1;
  }
  for (const auto& s : r.Skipped) std::fprintf(stderr, "skipped %s\n", s.c_str());
  std::printf("%s: %d images, %d tracks, %zu skipped; %s %s, package %s%s%s\n", opt.Out.c_str(),
              r.Images, r.Tracks, r.Skipped.size(), thin ? "player" : "portable runtime",
              SizeToText(" ", r.PlayerBytes).c_str(),
              SizeToText(" ", r.PackageBytes).c_str(), opt.Compress ? ", compressed" : "",
              opt.Password
                  ? (", encrypted with " + opt.Cipher + " mode " + std::to_string(opt.Mode)).c_str()
                  : "");
  return 0;
}

}  // namespace qv::pack
