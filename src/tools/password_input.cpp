/*
 * Obtains a password from an option's text, the first line of a file or the terminal.
 * TakePasswordOptions removes both options from the arguments, picks the source and reports
 * failures; the value "-" leads to PromptPassword, which holds a TNoEcho while it reads. Signals
 * arriving in that time only set gSignal, which ends the read loop and is raised again once the
 * terminal is restored.
 */
#include "tools/password_input.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "tools/pack_open.h"

namespace qv::pack {

const char* const kPasswordHelp =
    "password options:\n"
    "  --password TEXT       the password itself; other users of this machine can see it\n"
    "                        in the process list, so keep it for scripts on your own machine\n"
    "  --password-file FILE  the first line of FILE (without its line end)\n"
    "  --password -          ask on the terminal, without echo\n"
    "Passwords are stored in code page 936: Chinese, ASCII and pinyin letters are fine;\n"
    "other characters (such as \xC3\xA4 or emoji) are refused.\n";

namespace {

// A typed line longer than this is not a password; the rest of it is discarded.
constexpr size_t kMaxPasswordBytes = 4096;

// This is the type the language lets a handler write. Signal numbers start at 1, so 0 means none
// arrived; a later signal replaces an earlier one.
volatile sig_atomic_t gSignal = 0;
void NoteSignal(int sig) {
  gSignal = sig;
}

// The terminal's echo off for its lifetime; a signal that arrives meanwhile is noted,
// the terminal restored, and the signal raised again with its old handling.
class TNoEcho {
 public:
  explicit TNoEcho(int fd) : FFd(fd) {
    gSignal = 0;
    struct sigaction sa {};
    sa.sa_handler = NoteSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: a read waiting on the terminal returns EINTR
    // The handlers go in before echo is turned off, so none of these signals can end the process
    // and leave the terminal silent.
    for (size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &sa, &FOld[i]);
    FSaved = tcgetattr(fd, &FOldTerm) == 0;
    if (FSaved) {
      // Changes a copy, so FOldTerm keeps the settings to restore. ICANON leaves line editing such
      // as backspace to the terminal, and TCSAFLUSH drops unread input typed before the prompt.
      termios t = FOldTerm;
      t.c_lflag &= ~tcflag_t(ECHO | ECHOE | ECHOK | ECHONL);
      t.c_lflag |= ICANON;
      tcsetattr(fd, TCSAFLUSH, &t);
    }
  }
  ~TNoEcho() {
    // The order matters: the terminal first, then the old handlers, then the signal, which may end
    // or stop the process at the raise.
    if (FSaved) tcsetattr(FFd, TCSAFLUSH, &FOldTerm);
    for (size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &FOld[i], nullptr);
    if (gSignal) raise(gSignal);
  }
  TNoEcho(const TNoEcho&) = delete;
  TNoEcho& operator=(const TNoEcho&) = delete;

 private:
  // The array also sets the size of FOld, and both are walked with one index, so each old action
  // returns to its own signal.
  static constexpr std::array<int, 5> kSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};
  int FFd;
  bool FSaved = false;
  termios FOldTerm{};
  struct sigaction FOld[kSignals.size()]{};
};

void WriteAll(int fd, const char* text) {
  size_t n = std::strlen(text);
  // Continues after a partial write or an interruption. Other errors end it quietly, as only the
  // prompt text is lost.
  while (n > 0) {
    ssize_t w = ::write(fd, text, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    text += w;
    n -= size_t(w);
  }
}

}  // namespace

std::optional<std::string> ReadPasswordFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string line;
  // An empty file sets failbit but not badbit, so it gives an empty password, not a read failure.
  // A line ending in CR LF loses both characters.
  if (!std::getline(in, line) && in.bad()) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::optional<std::string> PromptPassword(const char* prompt) {
  // Talks to the controlling terminal itself, so the prompt works with standard input or output
  // redirected; without a terminal the open fails and nullopt comes back.
  int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> result;
  {
    // Lives in an inner block because its destructor still needs fd, which is closed right after
    // the block.
    TNoEcho noEcho(fd);
    WriteAll(fd, prompt);
    std::string line;
    bool ended = false;
    for (;;) {
      char c;
      ssize_t r = ::read(fd, &c, 1);
      // An interruption with no noted signal is retried. With one noted, the read error ends the
      // loop and the destructor raises the signal.
      if (r < 0 && errno == EINTR && !gSignal) continue;
      if (r <= 0) break;
      if (c == '\n') {
        ended = true;
        break;
      }
      // Bytes past the limit are dropped, but reading goes on to the newline so the rest is not
      // left for the next reader of the terminal.
      if (line.size() < kMaxPasswordBytes) line += c;
    }
    WriteAll(fd, "\n");  // the Enter the user typed was not echoed
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Only a line finished with Enter counts: Enter alone gives an empty password, while end of
    // input or a signal gives nullopt.
    if (ended) result = std::move(line);
    std::fill(line.begin(), line.end(), '\0');
  }
  ::close(fd);
  return result;
}

bool TakePasswordOptions(TArgs& args, std::optional<std::string>& password, const char* who,
                         bool confirm) {
  // Both options are taken out before they are compared, so the caller does not meet either of
  // them as a leftover argument.
  std::optional<std::string> text = TakeOption(args, "--password");
  std::optional<std::string> file = TakeOption(args, "--password-file");
  if (text && file) {
    std::fprintf(stderr, "%s: give either --password or --password-file, not both\n", who);
    return false;
  }
  if (file) {
    password = ReadPasswordFile(*file);
    if (!password) {
      std::fprintf(stderr, "%s: cannot read the password file %s\n", who, file->c_str());
      return false;
    }
    return true;
  }
  if (text && *text == "-") {
    password = PromptPassword("Password: ");
    if (password && confirm) {
      std::optional<std::string> again = PromptPassword("Password again: ");
      // Compares the optionals, so an abandoned second prompt counts as a mismatch too.
      if (again != password) {
        std::fprintf(stderr, "%s: the passwords do not match\n", who);
        password.reset();
        return false;
      }
    }
    if (!password) {
      std::fprintf(stderr,
                   "%s: no password was typed (--password - needs a terminal; use "
                   "--password-file FILE otherwise)\n",
                   who);
      return false;
    }
    return true;
  }
  // With neither option given this stores nullopt and still returns true; having no password is
  // not an error here.
  password = std::move(text);
  return true;
}

}  // namespace qv::pack
