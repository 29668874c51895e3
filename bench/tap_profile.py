#!/usr/bin/env python3
"""Where the UI thread's CPU went between each tap's press and its first changed pixel.

    python3 bench/tap_profile.py PERF_DATA STAMPS [first|last]

PERF_DATA is `perf record -k CLOCK_MONOTONIC --call-graph dwarf -t <UI thread>` taken through the taps
(bench/screen_taps.sh with SCREEN_TAPS_PROFILE), STAMPS the lines `press T first T last T` that
`screen_probe tap --stamp` writes (CLOCK_MONOTONIC microseconds). Prints the samples per tap in each
of a few parts of the work (a sample counts in every part on its stack), then the functions most on
the stack and most at its top.
"""
import collections
import re
import subprocess
import sys

PARTS = [
    ("input: press and release handlers", r"Pressable::eventFilter|QGuiApplicationPrivate::processMouseEvent"),
    ("frames: animations and rebuilds", r"kavro::Clock::runFrame"),
    ("  rebuilds (WidgetRef)", r"kavro::WidgetRef::rebuildNow"),
    ("core replies delivered", r"kavro::ReplyPorts::Impl::deliver"),
    ("synchronous core calls", r"kavro::CallExecutor::runSync"),
    ("layout", r"QLayout::activate|QLayoutPrivate::doResize"),
    ("painting and flushing", r"QWidgetRepaintManager::paintAndFlush|QWidgetRepaintManager::sync"),
    ("  the raster engine's thread pool", r"QThreadPool::start|QSemaphore::acquire"),
    ("  a copy of what lies beneath", r"kavro::SoloRepaint::paintBeneath"),
    ("waits on the X server (round trips)", r"xcb_wait_for_reply|QXcbConnection::sync"),
    ("widgets shown or hidden", r"QWidgetPrivate::show_helper|QWidgetPrivate::hide_helper"),
    ("text shaping", r"QTextEngine::shapeText"),
]


def samples(data, start_us, end_us):
    span = "%d.%06d,%d.%06d" % (start_us // 10**6, start_us % 10**6, end_us // 10**6, end_us % 10**6)
    out = subprocess.run(["perf", "script", "-i", data, "--time", span, "-F", "ip,sym,dso", "--no-inline"],
                         capture_output=True, text=True).stdout
    for block in out.split("\n\n"):
        stack = []
        for line in block.strip().split("\n"):
            parts = line.strip().split(None, 1)
            if len(parts) < 2:
                continue
            sym = re.sub(r"\+0x[0-9a-f]+", "", parts[1])
            sym = re.sub(r"^\[unknown\] \((?:.*/)?([^/)]*)\)$", r"? [\1]", sym)
            sym = re.sub(r" \((?:.*/)?([^/)]*)\)$", r" [\1]", sym)
            stack.append(sym)
        if stack:
            yield stack


def main():
    data, stamps = sys.argv[1], sys.argv[2]
    end = sys.argv[3] if len(sys.argv) > 3 else "first"
    taps = []
    for line in open(stamps):
        f = line.split()
        if f and f[0] == "press":
            d = dict(zip(f[0::2], map(int, f[1::2])))
            if d.get(end, -1) >= 0:
                taps.append((d["press"], d[end]))
    if not taps:
        print("no taps")
        return
    stacks = [s for a, b in taps for s in samples(data, a, b)]
    n = len(stacks)
    idle = sum(1 for s in stacks if any("poll_schedule_timeout" in f for f in s[:12]))
    print("%d taps, %d samples (%.1f a tap; at 4000 a second %.1f ms), %d of them asleep in poll" %
          (len(taps), n, n / len(taps), n / len(taps) / 4, idle))
    for label, pattern in PARTS:
        rx = re.compile(pattern)
        c = sum(1 for s in stacks if any(rx.search(f) for f in s))
        print("  %-40s %5.1f %%  %6.1f a tap" % (label, 100 * c / max(n, 1), c / len(taps)))
    inclusive, top = collections.Counter(), collections.Counter()
    for s in stacks:
        top[s[0]] += 1
        for f in set(s):
            if f.startswith("kavro::") or "Qt6" in f:
                inclusive[f] += 1
    print("  on the stack (kavro and Qt):")
    for f, c in inclusive.most_common(30):
        print("    %5.1f %% %s" % (100 * c / n, f[:140]))
    print("  at the top:")
    for f, c in top.most_common(12):
        print("    %5.1f %% %s" % (100 * c / n, f[:140]))


if __name__ == "__main__":
    main()
