#include "support/run_pack.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "support/db_fixture.h"

extern char** environ;

namespace qv::test {

TRunResult RunPack(const std::vector<std::string>& args) {
#ifdef QV_PACK_BIN
  const char* bin = QV_PACK_BIN;
#else
  const char* bin = "quorvex-pack";
#endif
  TTempDir dir;
  std::string out = dir.File("out"), err = dir.File("err");
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(bin));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // A session of its own: the tool never finds the terminal the tests run from, so a
  // password prompt fails at once instead of waiting for someone to type.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid;
  TRunResult r;
  if (posix_spawn(&pid, bin, &fa, &attr, argv.data(), environ) == 0) {
    int st = 0;
    waitpid(pid, &st, 0);
    r.Status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  }
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  auto slurp = [](const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };
  r.Out = slurp(out);
  r.Err = slurp(err);
  return r;
}

}  // namespace qv::test
