// startup_probe: starts a program and measures, on the X display, how long it takes
// until a window with a given title is mapped and until one screen pixel (relative to
// that window, or to the screen) leaves a given colour (--not) or shows one, give or
// take 12 per channel (--is). Polls every 2 ms with Xlib, so the figures carry no
// process start-up of a measuring tool.
//
//   startup_probe [--title TEXT] --pixel X Y (--not | --is) RRGGBB [--keep] -- PROGRAM [ARGS...]
//
// Prints "mapped_ms N" (with --title), "painted_ms N" and "pid N". Without --keep the
// program is ended once measured. Exit status 1 when nothing happened within 20 s.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

double NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

std::string Title(Display* d, Window w) {
  static const Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
  static const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom type = 0;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  std::string out;
  if (XGetWindowProperty(d, w, netName, 0, 1024, False, utf8, &type, &format, &n, &after, &data) ==
          Success &&
      data) {
    out.assign(reinterpret_cast<char*>(data), n);
    XFree(data);
  }
  return out;
}

// A viewable window with the title, searched depth-first under w.
Window Find(Display* d, Window w, const std::string& title) {
  XWindowAttributes a{};
  if (XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable && Title(d, w) == title) return w;
  Window root = 0, parent = 0, *kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, w, &root, &parent, &kids, &n)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < n && !found; ++i) found = Find(d, kids[i], title);
  if (kids) XFree(kids);
  return found;
}

int IgnoreErrors(Display*, XErrorEvent*) {
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string title;
  int px = -1, py = -1;
  unsigned long colour = 0;
  bool wantColour = false;
  bool keep = false;
  int i = 1;
  for (; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--title" && i + 1 < argc) {
      title = argv[++i];
    } else if (a == "--pixel" && i + 2 < argc) {
      px = std::atoi(argv[++i]);
      py = std::atoi(argv[++i]);
    } else if ((a == "--not" || a == "--is") && i + 1 < argc) {
      wantColour = a == "--is";
      colour = std::strtoul(argv[++i], nullptr, 16);
    } else if (a == "--keep") {
      keep = true;
    } else if (a == "--") {
      ++i;
      break;
    } else {
      break;
    }
  }
  if (i >= argc || px < 0) {
    std::fprintf(stderr,
                 "usage: startup_probe [--title TEXT] --pixel X Y (--not | --is) RRGGBB [--keep] "
                 "-- PROGRAM [ARGS...]\n");
    return 2;
  }
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "startup_probe: no display\n");
    return 2;
  }
  XSetErrorHandler(IgnoreErrors);
  const Window root = DefaultRootWindow(d);

  const double t0 = NowMs();
  const pid_t pid = fork();
  if (pid == 0) {
    execvp(argv[i], argv + i);
    _exit(127);
  }
  double mapped = -1, painted = -1;
  unsigned long last = 0;
  Window win = 0;
  while (NowMs() - t0 < 20000) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    int x = px, y = py;
    if (!title.empty()) {
      if (!win) win = Find(d, root, title);
      if (!win) {
        usleep(2000);
        continue;
      }
      if (mapped < 0) mapped = NowMs() - t0;
      Window child = 0;
      if (!XTranslateCoordinates(d, win, root, px, py, &x, &y, &child)) {
        win = 0;
        continue;
      }
    }
    XImage* img = XGetImage(d, root, x, y, 1, 1, AllPlanes, ZPixmap);
    if (img) {
      const unsigned long p = XGetPixel(img, 0, 0) & 0xFFFFFF;
      last = p;
      XDestroyImage(img);
      bool near = true;
      for (int shift = 0; shift < 24; shift += 8) {
        const int a = int((p >> shift) & 0xFF), b = int((colour >> shift) & 0xFF);
        near = near && std::abs(a - b) <= 12;
      }
      if (near == wantColour) {
        painted = NowMs() - t0;
        break;
      }
    }
    usleep(2000);
  }
  if (!title.empty()) std::printf("mapped_ms %.0f\n", mapped);
  std::printf("painted_ms %.0f\npid %d\n", painted, int(pid));
  if (painted < 0) std::fprintf(stderr, "startup_probe: last pixel %06lx\n", last);
  std::fflush(stdout);
  if (!keep) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  XCloseDisplay(d);
  return painted < 0 ? 1 : 0;
}
