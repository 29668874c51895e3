// Times what reaches the screen of an X server (Xvfb), from outside the program timed: the server's
// damage reports, read by a client of its own, and the pixels of the screen at a handful of points.
//
//   screen_probe first-damage [--like FILE] -- program args...
//     Starts the program and prints the microseconds from its start to the first damage of a window it
//     maps (the first of its pixels the server draws). With --like FILE (points taken by `screen_probe
//     points` from the screen at rest) it prints a second figure: the first damage after which every
//     point reads as in FILE (the screen the start leads to, drawn). Then ends the program (SIGTERM) and
//     waits for it.
//
//   screen_probe points FILE [--grid N]
//     Writes N × N points spread over the screen (default 24 × 24) with their colours now to FILE.
//
//   screen_probe tap X Y|--key KEYSYM --watch X,Y,W,H [--ignore X,Y,W,H]...
//                        [--like FILE [--misses N] [--rest X,Y,W,H]] [--still MS] [--timeout MS] [--pid PID]
//                        [--stamp]
//     Reads the rectangle's pixels, sends a press and release at X,Y (XTest, as xdotool does; or of the
//     key) and from then on reads again whatever the server reports drawn inside it, a frame at a time
//     (damage less than 4 ms apart is one frame). It prints, in microseconds from the press:
//       first   the first frame that changed a pixel of the rectangle against the pixels before the tap;
//       last    the last frame that changed one, once nothing changed for MS (default 500);
//       drawn   with --like, the first frame after which every point of FILE inside the rectangle (or
//               the --rest one) reads as in it, but at most N (an item drawn at rest; N for a few points
//               on text that differs from one time to the next, a sale's number); without it, as last;
//     and, as counts: the frames that changed pixels from first to last, the longest wait between two
//     of them, the frames drawn that changed nothing (a repaint of the same pixels) and of those the
//     ones after the last change. With --pid PID two more: the CPU time of the process's main thread
//     (its UI thread) from the press to the first change and to the end of the still time after the
//     last, in microseconds (the kernel's count in nanoseconds, which load does not inflate). Pixels
//     inside an ignored rectangle (a loop that runs at rest) are not read. With --stamp it also writes
//     "press T first T last T" to stderr, CLOCK_MONOTONIC microseconds, to find the tap in a profile
//     taken meanwhile (perf record -k CLOCK_MONOTONIC; bench/tap_profile.py). Exits 2 on a timeout
//     (default 3000 ms) before the first change or the drawn frame.
//
//   screen_probe key KEYSYM / click X Y / wait-still MS [--timeout MS] [--ignore X,Y,W,H]...
//     Untimed helpers for the steps between taps: a key press and release, a click, and waiting until
//     the screen has had no damage for MS milliseconds (damage wholly inside an ignored rectangle, a
//     loop that runs at rest, does not count).
//
// The damage is taken on the root window, which the server reports for every window drawn over it (no
// compositor runs under Xvfb). Times are CLOCK_MONOTONIC as the probe reads the server's events: the
// server's own drawing, not a line the program prints about itself.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Point {
  int x, y;
  unsigned long pixel;
};

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool touches(const XRectangle& r) const {
    return r.x < x + w && x < r.x + r.width && r.y < y + h && y < r.y + r.height;
  }
  bool holds(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
  Rect united(const Rect& r) const {
    if (w <= 0 || h <= 0) return r;
    const int x0 = std::min(x, r.x), y0 = std::min(y, r.y);
    return {x0, y0, std::max(x + w, r.x + r.w) - x0, std::max(y + h, r.y + r.h) - y0};
  }
};

long long nowUs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000LL + t.tv_nsec / 1000;
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "screen_probe: %s\n", what);
  std::exit(1);
}

struct Screen {
  Display* dpy = nullptr;
  Window root = 0;
  int damageEvent = 0;
  Damage damage = 0;

  Screen() {
    dpy = XOpenDisplay(nullptr);
    if (!dpy) fail("no display (set DISPLAY)");
    root = DefaultRootWindow(dpy);
    int damageError = 0, fixesEvent = 0, fixesError = 0;
    if (!XDamageQueryExtension(dpy, &damageEvent, &damageError)) fail("the server has no DAMAGE extension");
    if (!XFixesQueryExtension(dpy, &fixesEvent, &fixesError)) fail("the server has no XFIXES extension");
    int major = 0, minor = 0;
    XFixesQueryVersion(dpy, &major, &minor);
    XDamageQueryVersion(dpy, &major, &minor);
    int evBase = 0, errBase = 0;
    if (!XTestQueryExtension(dpy, &evBase, &errBase, &major, &minor)) fail("the server has no XTEST extension");
    XSelectInput(dpy, root, SubstructureNotifyMask);
    // Raw rectangles: every drawing request's area, as the server draws it.
    damage = XDamageCreate(dpy, root, XDamageReportRawRectangles);
    XSync(dpy, False);
  }
  ~Screen() {
    XDamageDestroy(dpy, damage);
    XCloseDisplay(dpy);
  }

  // The next event, or false once `deadlineUs` has passed.
  bool next(XEvent& event, long long deadlineUs) {
    while (!XPending(dpy)) {
      const long long left = deadlineUs - nowUs();
      if (left <= 0) return false;
      pollfd fd{ConnectionNumber(dpy), POLLIN, 0};
      poll(&fd, 1, int(std::min(left / 1000 + 1, 1000LL)));
    }
    XNextEvent(dpy, &event);
    return true;
  }

  bool isDamage(const XEvent& e) const { return e.type == damageEvent + XDamageNotify; }

  // SCREEN_PROBE_TRACE=1: every map and damage on the error output, with its time.
  void trace(const XEvent& e, long long since) const {
    static const bool on = std::getenv("SCREEN_PROBE_TRACE") != nullptr;
    if (!on) return;
    const long long t = nowUs() - since;
    if (e.type == MapNotify) std::fprintf(stderr, "%8lld map 0x%lx\n", t, e.xmap.window);
    if (isDamage(e)) {
      const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(e);
      std::fprintf(stderr, "%8lld damage %d,%d %ux%u\n", t, d.area.x, d.area.y, d.area.width, d.area.height);
    }
  }

  unsigned long pixelAt(int x, int y) {
    XImage* image = XGetImage(dpy, root, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return ~0UL;
    const unsigned long p = XGetPixel(image, 0, 0) & 0xffffff;
    XDestroyImage(image);
    return p;
  }

  // Every point inside `area` reads as it was taken, but at most `misses` of them (one image of the
  // points' bounding box).
  bool looksLike(const std::vector<Point>& points, const Rect& area, int misses = 0) {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    for (const Point& p : points) {
      if (!area.holds(p.x, p.y)) continue;
      x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    if (x1 < 0) return true;
    XImage* image = XGetImage(dpy, root, x0, y0, unsigned(x1 - x0 + 1), unsigned(y1 - y0 + 1), AllPlanes, ZPixmap);
    if (!image) return false;
    int missed = 0;
    for (const Point& p : points) {
      if (!area.holds(p.x, p.y)) continue;
      if ((XGetPixel(image, p.x - x0, p.y - y0) & 0xffffff) != p.pixel && ++missed > misses) break;
    }
    XDestroyImage(image);
    return missed <= misses;
  }

  Rect whole() const {
    return {0, 0, DisplayWidth(dpy, DefaultScreen(dpy)), DisplayHeight(dpy, DefaultScreen(dpy))};
  }
};

std::vector<Point> readPoints(const char* path) {
  std::vector<Point> points;
  FILE* f = std::fopen(path, "r");
  if (!f) fail("cannot read the points file");
  Point p{};
  while (std::fscanf(f, "%d %d %lx", &p.x, &p.y, &p.pixel) == 3) points.push_back(p);
  std::fclose(f);
  if (points.empty()) fail("the points file holds no point");
  return points;
}

Rect parseRect(const char* text) {
  Rect r;
  if (std::sscanf(text, "%d,%d,%d,%d", &r.x, &r.y, &r.w, &r.h) != 4) fail("a rectangle is X,Y,W,H");
  return r;
}

// Whether damage lies outside every ignored rectangle, in part at least.
bool outsideAll(const std::vector<Rect>& ignored, const XDamageNotifyEvent& d) {
  for (const Rect& r : ignored)
    if (d.area.x >= r.x && d.area.y >= r.y && d.area.x + d.area.width <= r.x + r.w &&
        d.area.y + d.area.height <= r.y + r.h)
      return false;
  return true;
}

int firstDamage(int argc, char** argv) {
  const char* like = nullptr;
  int i = 0;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
    if (std::strcmp(argv[i], "--like") == 0 && i + 1 < argc) like = argv[++i];
  if (i + 1 >= argc) fail("first-damage wants -- program args...");
  char** program = argv + i + 1;
  const std::vector<Point> points = like ? readPoints(like) : std::vector<Point>();

  Screen screen;
  const long long start = nowUs();
  const pid_t child = fork();
  if (child == 0) {
    // What the program prints is not the probe's answer.
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDOUT_FILENO);
    execvp(program[0], program);
    _exit(127);
  }
  Window window = 0;
  Rect area;
  long long first = -1, drawn = -1;
  const long long deadline = start + 20'000'000;
  XEvent e;
  while ((first < 0 || (like && drawn < 0)) && screen.next(e, deadline)) {
    screen.trace(e, start);
    if (e.type == MapNotify && !window && e.xmap.event == screen.root) {
      window = e.xmap.window;
      XWindowAttributes a{};
      XGetWindowAttributes(screen.dpy, window, &a);
      area = {a.x, a.y, a.width, a.height};
    } else if (e.type == ConfigureNotify && e.xconfigure.window == window) {
      area = {e.xconfigure.x, e.xconfigure.y, e.xconfigure.width, e.xconfigure.height};
    } else if (screen.isDamage(e) && window) {
      const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(e);
      if (!area.touches(d.area)) continue;
      const long long at = nowUs();
      if (first < 0) first = at;
      if (like && drawn < 0 && !d.more && screen.looksLike(points, area)) drawn = at;
    }
  }
  kill(child, SIGTERM);
  int status = 0;
  waitpid(child, &status, 0);
  if (first < 0) fail("no window of the program was drawn within 20 s");
  if (like && drawn < 0) fail("the program's window never looked like the points given");
  if (like)
    std::printf("%lld %lld\n", first - start, drawn - start);
  else
    std::printf("%lld\n", first - start);
  return 0;
}

int takePoints(int argc, char** argv) {
  if (argc < 1) fail("points wants a file");
  int grid = 24;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--grid") == 0) grid = std::atoi(argv[i + 1]);
  Screen screen;
  const Rect all = screen.whole();
  FILE* f = std::fopen(argv[0], "w");
  if (!f) fail("cannot write the points file");
  for (int row = 0; row < grid; ++row)
    for (int col = 0; col < grid; ++col) {
      const int x = all.w * (2 * col + 1) / (2 * grid), y = all.h * (2 * row + 1) / (2 * grid);
      std::fprintf(f, "%d %d %06lx\n", x, y, screen.pixelAt(x, y));
    }
  std::fclose(f);
  return 0;
}

void press(Screen& screen, int x, int y) {
  XTestFakeMotionEvent(screen.dpy, -1, x, y, CurrentTime);
  XTestFakeButtonEvent(screen.dpy, 1, True, CurrentTime);
  XTestFakeButtonEvent(screen.dpy, 1, False, CurrentTime);
  XFlush(screen.dpy);
}

void pressKey(Screen& screen, const char* name) {
  const KeySym sym = XStringToKeysym(name);
  if (sym == NoSymbol) fail("unknown keysym");
  const KeyCode code = XKeysymToKeycode(screen.dpy, sym);
  XTestFakeKeyEvent(screen.dpy, code, True, CurrentTime);
  XTestFakeKeyEvent(screen.dpy, code, False, CurrentTime);
  XFlush(screen.dpy);
}

// Damage that came before the press is not the tap's: let it be read first.
void drain(Screen& screen) {
  XSync(screen.dpy, False);
  XEvent e;
  while (XPending(screen.dpy)) XNextEvent(screen.dpy, &e);
}

// The CPU time the main thread of `pid` has had, in nanoseconds (its schedstat).
long long threadCpuNs(int pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/schedstat";
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) fail("cannot read the program's schedstat");
  long long ns = 0;
  if (std::fscanf(f, "%lld", &ns) != 1) fail("cannot read the program's schedstat");
  std::fclose(f);
  return ns;
}

// The pixels of a watched rectangle as last read, and which of them count (outside every ignored one).
class Watched {
 public:
  Watched(Screen& screen, const Rect& area, const std::vector<Rect>& ignored)
      : screen_(screen), area_(area), pixels_(size_t(area.w) * size_t(area.h)), counted_(pixels_.size(), 1) {
    for (int y = 0; y < area.h; ++y)
      for (int x = 0; x < area.w; ++x)
        for (const Rect& r : ignored)
          if (r.holds(area.x + x, area.y + y)) counted_[size_t(y) * size_t(area.w) + size_t(x)] = 0;
    read(area, nullptr);
  }

  // Reads `part` (clipped to the rectangle) again and says whether a counted pixel differs from what
  // was read before; false as well when nothing of it lies in the rectangle.
  bool changed(const Rect& part) {
    bool any = false;
    read(part, &any);
    return any;
  }

 private:
  void read(const Rect& part, bool* any) {
    const int x0 = std::max(part.x, area_.x), y0 = std::max(part.y, area_.y);
    const int x1 = std::min(part.x + part.w, area_.x + area_.w), y1 = std::min(part.y + part.h, area_.y + area_.h);
    if (x1 <= x0 || y1 <= y0) return;
    XImage* image =
        XGetImage(screen_.dpy, screen_.root, x0, y0, unsigned(x1 - x0), unsigned(y1 - y0), AllPlanes, ZPixmap);
    if (!image) fail("cannot read the screen");
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const size_t i = size_t(y - area_.y) * size_t(area_.w) + size_t(x - area_.x);
        const auto p = std::uint32_t(XGetPixel(image, x - x0, y - y0) & 0xffffff);
        if (p != pixels_[i] && counted_[i] && any) *any = true;
        pixels_[i] = p;
      }
    XDestroyImage(image);
  }

  Screen& screen_;
  Rect area_;
  std::vector<std::uint32_t> pixels_;
  std::vector<char> counted_;
};

int tap(int argc, char** argv) {
  if (argc < 2) fail("tap wants X Y --watch X,Y,W,H");
  // `tap --key KEYSYM ...` times a key press and release the same way (Return on a form).
  const bool byKey = std::strcmp(argv[0], "--key") == 0;
  const int x = byKey ? 0 : std::atoi(argv[0]), y = byKey ? 0 : std::atoi(argv[1]);
  Rect watch, rest;
  bool watching = false, resting = false;
  const char* like = nullptr;
  long long timeoutMs = 3000, stillMs = 500;
  int pid = 0;
  int misses = 0;
  bool stamp = false;
  std::vector<Rect> ignored;
  for (int i = 2; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--watch") == 0) watch = parseRect(argv[++i]), watching = true;
    else if (std::strcmp(argv[i], "--like") == 0) like = argv[++i];
    else if (std::strcmp(argv[i], "--timeout") == 0) timeoutMs = std::atoll(argv[++i]);
    else if (std::strcmp(argv[i], "--still") == 0) stillMs = std::atoll(argv[++i]);
    else if (std::strcmp(argv[i], "--misses") == 0) misses = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--ignore") == 0) ignored.push_back(parseRect(argv[++i]));
    else if (std::strcmp(argv[i], "--rest") == 0) rest = parseRect(argv[++i]), resting = true;
    else if (std::strcmp(argv[i], "--pid") == 0) pid = std::atoi(argv[++i]);
  }
  for (int i = 2; i < argc; ++i) stamp = stamp || std::strcmp(argv[i], "--stamp") == 0;
  if (!watching) fail("tap wants --watch X,Y,W,H");
  if (!resting) rest = watch;
  const std::vector<Point> points = like ? readPoints(like) : std::vector<Point>();
  Screen screen;
  drain(screen);
  Watched pixels(screen, watch, ignored);
  const long long cpuAtPress = pid ? threadCpuNs(pid) : 0;
  long long cpuAtFirst = -1;
  const long long start = nowUs();
  if (byKey)
    pressKey(screen, argv[1]);
  else
    press(screen, x, y);
  const long long deadline = start + timeoutMs * 1000;
  long long first = -1, last = -1, drawn = -1, longest = 0, frameAt = -1;
  int frames = 0, empty = 0, emptyAfterLast = 0;
  bool frameChanged = false;
  // Damage wholly inside an ignored rectangle is the loop's, not the tap's.
  const auto counts = [&ignored](const XDamageNotifyEvent& d) { return outsideAll(ignored, d); };
  // A frame is judged once the damage after it has all been read: its pixels read in one go.
  Rect dirty;
  bool pending = false;
  const auto endFrame = [&] {
    if (!pending) return;
    pending = false;
    frameChanged = pixels.changed(dirty) || frameChanged;
    if (!frameChanged) {
      ++empty;
      if (first >= 0) ++emptyAfterLast;
      return;
    }
    if (first < 0) first = frameAt, cpuAtFirst = pid ? threadCpuNs(pid) : 0;
    if (last >= 0) longest = std::max(longest, frameAt - last);
    last = frameAt;
    ++frames;
    emptyAfterLast = 0;
    if (like && drawn < 0 && screen.looksLike(points, rest, misses)) drawn = frameAt;
  };
  XEvent e;
  for (;;) {
    // Until the first change (and the drawn frame) the deadline; then until nothing changed for MS.
    const bool waiting = first < 0 || (like && drawn < 0);
    const long long until = waiting ? deadline : std::min(deadline, last + stillMs * 1000);
    if (!pending && !waiting && nowUs() >= until) break;
    // Damage still coming within 4 ms belongs to the frame under way; a longer pause ends it.
    const long long wait = pending ? std::min(until, frameAt + 4000) : until;
    if (!screen.next(e, wait)) {
      if (pending && nowUs() >= frameAt + 4000) {
        endFrame();
        continue;
      }
      if (nowUs() >= until) {
        endFrame();
        if (waiting || nowUs() >= deadline) break;
      }
      continue;
    }
    screen.trace(e, start);
    if (!screen.isDamage(e)) continue;
    const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(e);
    if (!watch.touches(d.area) || !counts(d)) continue;
    const long long at = nowUs();
    if (pending && at - frameAt >= 4000) endFrame();
    const Rect area{d.area.x, d.area.y, d.area.width, d.area.height};
    if (!pending) pending = true, frameChanged = false, frameAt = at;
    dirty = dirty.united(area);
    // Read what is drawn so far once the server has sent all it has: a frame read in parts is still
    // judged once, by whether any part changed.
    if (XEventsQueued(screen.dpy, QueuedAfterReading) == 0) {
      frameChanged = pixels.changed(dirty) || frameChanged;
      dirty = Rect{};
    }
  }
  if (first < 0 || (like && drawn < 0)) {
    std::printf("timeout\n");
    return 2;
  }
  if (!like) drawn = last;
  std::printf("%lld %lld %lld %d %lld %d %d", first - start, last - start, drawn - start, frames, longest, empty,
              emptyAfterLast);
  if (pid) std::printf(" %lld %lld", (cpuAtFirst - cpuAtPress) / 1000, (threadCpuNs(pid) - cpuAtPress) / 1000);
  std::printf("\n");
  if (stamp) std::fprintf(stderr, "press %lld first %lld last %lld\n", start, first, last);
  return 0;
}

int waitStill(int argc, char** argv) {
  if (argc < 1) fail("wait-still wants MS");
  const long long quietUs = std::atoll(argv[0]) * 1000;
  long long timeoutMs = 10000;
  std::vector<Rect> ignored;  // loops that run at rest (a badge's halo, an empty state's animation)
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--timeout") == 0) timeoutMs = std::atoll(argv[++i]);
    else if (std::strcmp(argv[i], "--ignore") == 0) ignored.push_back(parseRect(argv[++i]));
  }
  const auto counts = [&ignored](const XDamageNotifyEvent& d) { return outsideAll(ignored, d); };
  Screen screen;
  const long long deadline = nowUs() + timeoutMs * 1000;
  long long last = nowUs();
  XEvent e;
  while (nowUs() < deadline) {
    if (!screen.next(e, std::min(deadline, last + quietUs))) {
      if (nowUs() >= last + quietUs) return 0;
      continue;
    }
    if (screen.isDamage(e) && counts(reinterpret_cast<const XDamageNotifyEvent&>(e))) last = nowUs();
  }
  std::fprintf(stderr, "screen_probe: the screen did not keep still\n");
  return 2;
}

int key(int argc, char** argv) {
  if (argc < 1) fail("key wants a keysym name");
  Screen screen;
  pressKey(screen, argv[0]);
  XSync(screen.dpy, False);
  return 0;
}

int click(int argc, char** argv) {
  if (argc < 2) fail("click wants X Y");
  Screen screen;
  press(screen, std::atoi(argv[0]), std::atoi(argv[1]));
  XSync(screen.dpy, False);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: screen_probe first-damage|points|tap|key|click|wait-still ...\n");
    return 1;
  }
  const std::string command = argv[1];
  if (command == "first-damage") return firstDamage(argc - 2, argv + 2);
  if (command == "points") return takePoints(argc - 2, argv + 2);
  if (command == "tap") return tap(argc - 2, argv + 2);
  if (command == "wait-still") return waitStill(argc - 2, argv + 2);
  if (command == "key") return key(argc - 2, argv + 2);
  if (command == "click") return click(argc - 2, argv + 2);
  std::fprintf(stderr, "screen_probe: unknown command %s\n", argv[1]);
  return 1;
}
