#!/usr/bin/env python3
"""Writes the empty-state animations under assets/lottie/ and simcore's demo step animation (Lottie JSON, 140 x 140).

Run by hand from the repository root after a change: python3 tools/lottie/make_animations.py
Every fill and stroke is named after the palette role the empty state paints it with ("sunken",
"surface", "muted", "line", "ink"); the colours written here are only the light theme's stand-ins.
"""
import json
import math
import pathlib

FPS = 60
# The empty states loop for as long as they are shown: 25 frames a second is smooth for their slow drift
# and costs the player (and the screen) less than half of 60.
EMPTY_STATE_FPS = 25
SIZE = 140

ROLES = {  # light-theme stand-ins, 0..1 RGBA
    "sunken": [0.93, 0.94, 0.95, 1],
    "surface": [1, 1, 1, 1],
    "muted": [0.55, 0.58, 0.62, 1],
    "line": [0.82, 0.84, 0.87, 1],
    "ink": [0.09, 0.13, 0.2, 1],
}

EASE = {"o": {"x": [0.42], "y": [0]}, "i": {"x": [0.58], "y": [1]}}  # ease in and out


def static(value):
    return {"a": 0, "k": value}


def animated(frames):
    """frames: [(frame, value), ...]; each leg eases in and out."""
    keys = []
    for n, (t, v) in enumerate(frames):
        v = v if isinstance(v, list) else [v]
        key = {"t": t, "s": v}
        if n < len(frames) - 1:
            key.update(EASE)
        keys.append(key)
    return {"a": 1, "k": keys}


def transform(position=(0, 0), scale=100, rotation=0, opacity=100, anchor=(0, 0)):
    def prop(v, dims):
        if isinstance(v, dict):
            return v
        if dims == 1:
            return static(v)
        return static(list(v) if isinstance(v, (list, tuple)) else [v, v])
    return {"ty": "tr", "p": prop(position, 2), "a": prop(anchor, 2), "s": prop(scale, 2),
            "r": prop(rotation, 1), "o": prop(opacity, 1), "sk": static(0), "sa": static(0)}


def fill(role, opacity=100):
    return {"ty": "fl", "nm": role, "c": static(ROLES[role]), "o": static(opacity) if not isinstance(opacity, dict) else opacity, "r": 1}


def stroke(role, width, opacity=100):
    return {"ty": "st", "nm": role, "c": static(ROLES[role]), "o": static(opacity), "w": static(width),
            "lc": 2, "lj": 2, "ml": 4}


def ellipse(size, position=(0, 0)):
    return {"ty": "el", "nm": "ellipse", "p": static(list(position)), "s": static([size, size]), "d": 1}


def rect(w, h, radius, position=(0, 0)):
    return {"ty": "rc", "nm": "rect", "p": static(list(position)), "s": static([w, h]), "r": static(radius), "d": 1}


def path(points, closed=False):
    n = len(points)
    return {"ty": "sh", "nm": "path", "d": 1, "ks": static({
        "c": closed, "v": [list(p) for p in points], "i": [[0, 0]] * n, "o": [[0, 0]] * n})}


def group(name, items, tr=None):
    return {"ty": "gr", "nm": name, "it": items + [tr or transform()]}


def layer(index, name, shapes, frames, position=(0, 0), scale=100, rotation=0, opacity=100):
    def prop(v, dims):
        if isinstance(v, dict):
            return v
        if dims == 1:
            return static(v)
        return static(list(v) + [0] if isinstance(v, (list, tuple)) else [v, v, 100])
    return {"ddd": 0, "ind": index, "ty": 4, "nm": name, "sr": 1, "ao": 0, "bm": 0,
            "ks": {"o": prop(opacity, 1), "r": prop(rotation, 1), "p": prop(position, 2),
                   "a": static([0, 0, 0]), "s": prop(scale, 2)},
            "shapes": shapes, "ip": 0, "op": frames, "st": 0}


def animation(name, seconds, layers, fps=FPS):
    frames = round(seconds * fps)
    return {"v": "5.7.4", "fr": fps, "ip": 0, "op": frames, "w": SIZE, "h": SIZE, "nm": name, "ddd": 0,
            "assets": [], "layers": [l(frames) for l in reversed(layers)]}  # the first listed is drawn first


def backdrop(frames):
    # A soft disc that breathes once per loop.
    mid = frames // 2
    return layer(1, "backdrop", [group("disc", [ellipse(112), fill("sunken")])], frames, position=(70, 70),
                 scale=animated([(0, [100, 100, 100]), (mid, [104, 104, 100]), (frames, [100, 100, 100])]))


def no_results():
    def lines(frames):
        # Three rows of a list the lens looks over; the one under the lens dims as it passes.
        shapes = []
        for n, (y, w) in enumerate([(50, 46), (68, 38), (86, 42)]):
            dim = animated([(0, 100), (frames * (0.2 + 0.25 * n), 45), (frames * (0.45 + 0.25 * n), 100),
                            (frames, 100)]) if n < 2 else animated([(0, 45), (frames * 0.2, 100), (frames * 0.8, 100), (frames, 45)])
            shapes.append(group(f"row{n}", [rect(w, 8, 4, (0, 0)), fill("line")],
                                transform(position=(56 + w / 2 - 23, y), opacity=dim)))
        return layer(2, "rows", shapes, frames)

    def lens(frames):
        # The magnifying glass wanders over the rows and tilts as it goes.
        f = frames
        pos = animated([(0, [84, 62, 0]), (f * 0.25, [96, 78, 0]), (f * 0.5, [78, 92, 0]),
                        (f * 0.75, [70, 70, 0]), (f, [84, 62, 0])])
        rot = animated([(0, -6), (f * 0.25, 4), (f * 0.5, 8), (f * 0.75, -4), (f, -6)])
        glass = group("glass", [ellipse(34), fill("surface", 70)])
        ring = group("ring", [ellipse(34), stroke("muted", 7)])
        handle = group("handle", [rect(9, 24, 4.5), fill("muted")],
                       transform(position=(14.5, 14.5), rotation=-45, anchor=(0, -12)))
        return layer(3, "lens", [ring, glass, handle], frames, position=pos, rotation=rot)

    return animation("no_results", 2.4, [backdrop, lines, lens], EMPTY_STATE_FPS)


def empty_cart():
    def motion_lines(frames):
        f = frames
        shapes = []
        for n, (y, x0, length) in enumerate([(64, 14, 10), (78, 10, 14)]):
            opacity = animated([(0, 0), (f * (0.15 + 0.1 * n), 100), (f * (0.45 + 0.1 * n), 0), (f, 0)])
            shapes.append(group(f"trail{n}", [path([(x0, y), (x0 + length, y)]), stroke("line", 5)],
                                transform(opacity=opacity)))
        return layer(2, "trails", shapes, frames)

    def cart(frames):
        # Rolls a little forward and back, rocking on its wheels.
        f = frames
        pos = animated([(0, [70, 72, 0]), (f * 0.3, [75, 72, 0]), (f * 0.6, [68, 72, 0]), (f, [70, 72, 0])])
        rot = animated([(0, 0), (f * 0.3, -3), (f * 0.6, 2.5), (f, 0)])
        basket = group("basket", [path([(-40, -26), (-28, -26), (-16, 12), (26, 12), (34, -14), (-24, -14)]),
                                  stroke("muted", 6)])
        wheels = [group(f"wheel{n}", [ellipse(12, (x, 26)), fill("muted")]) for n, x in enumerate([-10, 22])]
        return layer(3, "cart", [basket] + wheels, frames, position=pos, rotation=rot)

    def motes(frames):
        # Three specks rise out of the empty basket and fade: nothing in it.
        f = frames
        shapes = []
        for n, (x, delay) in enumerate([(62, 0.0), (76, 0.22), (90, 0.44)]):
            t0 = f * delay
            t1 = t0 + f * 0.5
            pos = animated([(0, [x, 74]), (t0, [x, 74]), (t1, [x + (4 if n % 2 else -4), 34]), (f, [x, 34])])
            opacity = animated([(0, 0), (t0, 0), (t0 + f * 0.1, 100), (t1, 0), (f, 0)])
            shapes.append(group(f"mote{n}", [ellipse(7 if n != 1 else 9), fill("ink", 35)],
                                transform(position=pos, opacity=opacity)))
        return layer(4, "motes", shapes, frames)

    return animation("empty_cart", 2.8, [backdrop, motion_lines, motes, cart], EMPTY_STATE_FPS)


def steam_milk():
    # The demo core's preparation step: a cup with steam rising and fading above it.
    def cup(frames):
        body = group("body", [rect(56, 48, 10, (0, 14)), fill("surface"), stroke("ink", 6)])
        handle = group("handle", [ellipse(20, (32, 12)), stroke("ink", 5)])
        return layer(2, "cup", [handle, body], frames, position=(70, 70))

    def steam(frames):
        f = frames
        shapes = []
        for n, (x, delay) in enumerate([(-14, 0.0), (0, 0.2), (14, 0.4)]):
            t0 = f * delay
            t1 = t0 + f * 0.5
            pos = animated([(0, [x, -8]), (t0, [x, -8]), (t1, [x, -40]), (f, [x, -40])])
            opacity = animated([(0, 0), (t0, 0), (t0 + f * 0.15, 100), (t1, 0), (f, 0)])
            shapes.append(group(f"puff{n}", [ellipse(11), fill("muted")], transform(position=pos, opacity=opacity)))
        return layer(3, "steam", shapes, frames, position=(70, 70))

    return animation("steam_milk", 2.4, [backdrop, cup, steam])


def steep_tea():
    # The demo core's preparation step: a tea bag dipped into a cup on its string.
    def cup(frames):
        body = group("body", [rect(60, 44, 10, (0, 18)), fill("surface"), stroke("ink", 6)])
        handle = group("handle", [ellipse(20, (34, 16)), stroke("ink", 5)])
        return layer(2, "cup", [handle, body], frames, position=(70, 70))

    def bag(frames):
        f = frames
        dip = animated([(0, [0, -30]), (f * 0.35, [0, -4]), (f * 0.65, [0, -30]), (f, [0, -30])])
        string = group("string", [path([(0, -40), (0, -12)]), stroke("muted", 3)])
        tag = group("tag", [rect(12, 10, 2, (0, -44)), fill("muted")])
        leaf = group("bag", [rect(18, 22, 4, (0, 0)), fill("ink", 70)])
        return layer(3, "bag", [group("dipping", [tag, string, leaf], transform(position=dip))], frames,
                     position=(70, 70))

    return animation("steep_tea", 2.6, [backdrop, cup, bag])


def press_orange():
    # The demo core's preparation step: half an orange pressed down, drops falling into a glass.
    def glass(frames):
        body = group("body", [path([(-24, 0), (-18, 44), (18, 44), (24, 0)]), stroke("ink", 6)])
        return layer(2, "glass", [body], frames, position=(70, 76))

    def half(frames):
        f = frames
        press = animated([(0, [0, -34]), (f * 0.3, [0, -24]), (f * 0.6, [0, -34]), (f, [0, -34])])
        fruit = group("fruit", [ellipse(40), fill("muted")])
        return layer(3, "orange", [group("pressing", [fruit], transform(position=press))], frames,
                     position=(70, 70))

    def drops(frames):
        f = frames
        shapes = []
        for n, (x, delay) in enumerate([(-6, 0.2), (5, 0.35), (0, 0.5)]):
            t0 = f * delay
            t1 = t0 + f * 0.3
            pos = animated([(0, [x, -10]), (t0, [x, -10]), (t1, [x, 30]), (f, [x, 30])])
            opacity = animated([(0, 0), (t0, 0), (t0 + f * 0.05, 100), (t1, 0), (f, 0)])
            shapes.append(group(f"drop{n}", [ellipse(7), fill("ink", 60)], transform(position=pos, opacity=opacity)))
        return layer(4, "drops", shapes, frames, position=(70, 70))

    return animation("press_orange", 2.2, [backdrop, glass, half, drops])


def main():
    out = pathlib.Path("assets/lottie")
    out.mkdir(parents=True, exist_ok=True)
    for anim in (no_results(), empty_cart()):
        (out / f"{anim['nm']}.json").write_text(json.dumps(anim, separators=(",", ":")) + "\n")
    # simcore's demo media, copied beside its database.
    demo = pathlib.Path("simcore/data/media")
    for anim in (steam_milk(), steep_tea(), press_orange()):
        (demo / f"{anim['nm']}.json").write_text(json.dumps(anim, separators=(",", ":")) + "\n")


if __name__ == "__main__":
    main()
