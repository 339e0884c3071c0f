// step_probe: measures, on the X display, how long a picture viewer takes from a key
// press to the next picture on screen. The viewer must already show the first picture;
// each picture is told apart by the colour of one screen pixel (a patch in its middle).
//
//   step_probe --pixel X Y --colours RRGGBB,RRGGBB,... [--dwell MS] [--key NAME] [--first]
//
// --first only waits until the pixel shows the first colour (the viewer is ready).
// Otherwise, for each further colour: waits --dwell ms (default 1500: a person looking at
// the picture), presses --key (default Right) through the XTEST extension, and polls the
// pixel every millisecond until it shows that colour (give or take 24 per channel).
// Prints "step N MS" per step and "median MS"; exit status 1 when a step took over 10 s.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

double NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

bool Near(unsigned long p, unsigned long want) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int a = int((p >> shift) & 0xFF), b = int((want >> shift) & 0xFF);
    if (std::abs(a - b) > 24) return false;
  }
  return true;
}

unsigned long Pixel(Display* d, Window root, int x, int y) {
  XImage* img = XGetImage(d, root, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!img) return 0;
  const unsigned long p = XGetPixel(img, 0, 0) & 0xFFFFFF;
  XDestroyImage(img);
  return p;
}

// Milliseconds until the pixel shows the colour; -1 after 10 s.
double WaitFor(Display* d, Window root, int x, int y, unsigned long colour, double since) {
  while (NowMs() - since < 10000) {
    if (Near(Pixel(d, root, x, y), colour)) return NowMs() - since;
    usleep(1000);
  }
  std::fprintf(stderr, "step_probe: last pixel %06lx, waiting for %06lx\n",
               Pixel(d, root, x, y), colour);
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  int px = -1, py = -1, dwell = 1500;
  std::vector<unsigned long> colours;
  std::string key = "Right";
  bool first = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--pixel" && i + 2 < argc) {
      px = std::atoi(argv[++i]);
      py = std::atoi(argv[++i]);
    } else if (a == "--colours" && i + 1 < argc) {
      std::stringstream in(argv[++i]);
      for (std::string c; std::getline(in, c, ',');) colours.push_back(std::strtoul(c.c_str(), nullptr, 16));
    } else if (a == "--dwell" && i + 1 < argc) {
      dwell = std::atoi(argv[++i]);
    } else if (a == "--key" && i + 1 < argc) {
      key = argv[++i];
    } else if (a == "--first") {
      first = true;
    }
  }
  if (px < 0 || colours.empty()) {
    std::fprintf(stderr,
                 "usage: step_probe --pixel X Y --colours RRGGBB,... [--dwell MS] [--key NAME] "
                 "[--first]\n");
    return 2;
  }
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "step_probe: no display\n");
    return 2;
  }
  const Window root = DefaultRootWindow(d);
  if (first) {
    const double ms = WaitFor(d, root, px, py, colours[0], NowMs());
    std::printf("ready %.0f\n", ms);
    XCloseDisplay(d);
    return ms < 0 ? 1 : 0;
  }
  const KeyCode code = XKeysymToKeycode(d, XStringToKeysym(key.c_str()));
  std::vector<double> steps;
  bool failed = false;
  for (size_t n = 1; n < colours.size(); ++n) {
    usleep(useconds_t(dwell) * 1000);
    const double t0 = NowMs();
    XTestFakeKeyEvent(d, code, True, 0);
    XTestFakeKeyEvent(d, code, False, 0);
    XFlush(d);
    const double ms = WaitFor(d, root, px, py, colours[n], t0);
    std::printf("step %zu %.1f\n", n, ms);
    std::fflush(stdout);
    if (ms < 0) {
      failed = true;
      break;
    }
    steps.push_back(ms);
  }
  if (!steps.empty()) {
    std::sort(steps.begin(), steps.end());
    std::printf("median %.1f\n", steps[steps.size() / 2]);
  }
  XCloseDisplay(d);
  return failed ? 1 : 0;
}
