#!/usr/bin/env python3
"""Writes the "Scenery" object of every course file: what a player reads the course by and
that nothing collides with. A finish arch with a chequered banner and a chequered line over the
finish, a pair of flags at every checkpoint, arrows on the floor along the bots' route (the way
to go), clouds drifting beside and below the course, and a ground or a lava sea far below so
height is felt. Everything is placed from the course's own objects (the "Finish" and
"Checkpoint" volumes, the route's waypoints, the floors), so after the geometry changes, run

    python3 scripts/course-scenery.py

again. Only the lines of the "Scenery" object change (it is added before the screens when missing);
the rest of each file is left as it is.
"""
import glob
import json
import math
import os
import random
import re

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
FLOORS = {"start", "grass", "dirt", "wood", "stone", "basalt", "steel", "gold", "snow", "ice"}
ARROW_SPACING = 7.0  # world units between arrows along the route


def world_objects(doc, file):
    """Every object with its world position (course parents carry no rotation or scale)."""
    out = []

    def walk(items, path, offset):
        for i, o in enumerate(items):
            if "include" in o:  # an included screen file: no course geometry
                continue
            if "name" not in o:  # the course loader refuses it too
                raise SystemExit(f"{file}: object entry {i} under '{path or '/'}' has no name")
            p = f"{path}/{o['name']}" if path else o["name"]
            pos = [a + b for a, b in zip(offset, o.get("position", [0, 0, 0]))]
            out.append((p, o, pos))
            walk(o.get("children", []), p, pos)

    walk(doc["objects"], "", [0.0, 0.0, 0.0])
    return out


def floors(objects):
    """Static floor boxes: (min x, max x, min z, max z, top y)."""
    found = []
    for _, o, pos in objects:
        r, c = o.get("renderer", {}), o.get("collider", {})
        if r.get("material") not in FLOORS or c.get("shape") != "box" or c.get("trigger"):
            continue
        if any(k.get("type") == "Rigidbody" for k in o.get("components", [])):
            continue
        sx, sy, sz = c.get("size", [1, 1, 1])
        found.append((pos[0] - sx / 2, pos[0] + sx / 2, pos[2] - sz / 2, pos[2] + sz / 2, pos[1] + sy / 2))
    return found


def floor_top(found, x, z, near_y):
    tops = [f[4] for f in found if f[0] + 0.6 < x < f[1] - 0.6 and f[2] + 0.6 < z < f[3] - 0.6 and f[4] < near_y + 1.5]
    return max(tops) if tops else None


def r2(v):
    return [round(a, 2) for a in v]


def part(name, pos, scale, material, rotation=None):
    o = {"name": name, "position": r2(pos), "scale": r2(scale)}
    if rotation:
        o["rotation"] = r2(rotation)
    o["renderer"] = {"mesh": "cube" if material not in ("cloud", "leaves") else "sphere", "material": material}
    return o


def scenery(name, doc, file):
    objects = world_objects(doc, file)
    found = floors(objects)
    parts = []
    for path, o, pos in objects:
        size = o.get("collider", {}).get("size", [1, 1, 1])
        ground = pos[1] - size[1] / 2
        half = size[0] / 2
        if o.get("tag") == "Finish":
            height = max(size[1], 3.0) + 1.8
            for side, label in ((-1, "L"), (1, "R")):
                parts.append(part(f"FinishPost{label}", [pos[0] + side * (half + 0.4), ground + height / 2, pos[2]],
                                  [0.5, height, 0.5], "pole"))
            parts.append(part("FinishBanner", [pos[0], ground + height, pos[2]], [size[0] + 1.6, 1.3, 0.35], "finish"))
            parts.append(part("FinishLine", [pos[0], ground + 0.03, pos[2]], [size[0], 0.06, 1.4], "finish"))
        elif o.get("tag") == "Checkpoint":
            n = path.split("/")[-1]
            for side, label in ((-1, "L"), (1, "R")):
                x = pos[0] + side * (half + 0.4)
                parts.append(part(f"{n}Pole{label}", [x, ground + 1.6, pos[2]], [0.18, 3.2, 0.18], "pole"))
                parts.append(part(f"{n}Flag{label}", [x - side * 0.55, ground + 2.75, pos[2]], [0.95, 0.65, 0.06], "flag"))
    # Arrows along the route, each lying flat on a floor and pointing along its stretch.
    route = [pos for path, _, pos in objects if path.startswith("Waypoints/")]
    count, carry = 0, ARROW_SPACING / 2
    for a, b in zip(route, route[1:]):
        dx, dz = b[0] - a[0], b[2] - a[2]
        length = math.hypot(dx, dz)
        if length < 1.0:
            continue
        yaw = math.degrees(math.atan2(dx, dz))
        t = carry
        while t < length:
            x, z = a[0] + dx * t / length, a[2] + dz * t / length
            y = a[1] + (b[1] - a[1]) * t / length
            top = floor_top(found, x, z, y)
            if top is not None:
                parts.append(part(f"Arrow{count}", [x, top + 0.025, z], [2.2, 0.05, 3.2], "arrow", [0, yaw, 0]))
                count += 1
            t += ARROW_SPACING
        carry = t - length
    # Lava throws up glowing drops over its whole pool.
    for path, o, pos in objects:
        if o.get("renderer", {}).get("material") == "lava" and path.startswith("Course/"):
            size = o.get("collider", {}).get("size", [1, 1, 1])
            parts.append({"name": "LavaSplash", "position": r2([pos[0], pos[1] + size[1] / 2, pos[2]]),
                          "components": [{"type": "ParticleSystem", "playOnAwake": True, "preset": "LavaSplash"}]})
    # Far below: a ground of big tiles (or a lava sea on the fire course), and clouds around.
    xs = [f[0] for f in found] + [f[1] for f in found]
    zs = [f[2] for f in found] + [f[3] for f in found]
    cx, cz = (min(xs) + max(xs)) / 2, (min(zs) + max(zs)) / 2
    below = "lava" if name == "FireTower" else "abyss"
    parts.append(part("FarBelow", [cx, -45.0, cz], [420.0, 1.0, 520.0], below))
    rng = random.Random(name)
    for i in range(12):
        side = -1 if i % 2 else 1
        x = cx + side * rng.uniform(22.0, 48.0)
        z = rng.uniform(min(zs) - 10.0, max(zs) + 10.0)
        y = rng.uniform(-22.0, -6.0)
        s = rng.uniform(5.0, 10.0)
        parts.append(part(f"Cloud{i}", [x, y, z], [s, s * 0.45, s * 0.8], "cloud"))
    return parts


def block(parts, indent="    "):
    lines = [indent + "{", f'{indent}  "name": "Scenery",', f'{indent}  "children": [']
    for i, p in enumerate(parts):
        text = json.dumps(p, ensure_ascii=False, separators=(", ", ": "))
        lines.append(f"{indent}    {text}{',' if i < len(parts) - 1 else ''}")
    lines += [f"{indent}  ]", indent + "},"]
    return lines


def rewrite(file):
    name = os.path.splitext(os.path.basename(file))[0]
    text = open(file, encoding="utf-8").read()
    doc = json.loads(text)
    doc["objects"] = [o for o in doc["objects"] if o.get("name") != "Scenery"]
    lines = text.split("\n")
    start = next((i for i, l in enumerate(lines) if l == '      "name": "Scenery",'), None)
    if start is not None:  # the old block: from its opening brace to the closing one at its indent
        start -= 1
        end = next(i for i in range(start + 1, len(lines)) if lines[i] == "    },")
        del lines[start:end + 1]
    # Before the screens (the included canvas file, or the canvas written in place).
    at = next((i for i, l in enumerate(lines) if l.startswith('    { "include"')), None)
    if at is None:
        at = next(i for i, l in enumerate(lines) if l == '      "name": "Canvas",') - 1
    lines[at:at] = block(scenery(name, doc, file))
    out = "\n".join(lines)
    json.loads(out)
    open(file, "w", encoding="utf-8").write(out)
    return name


if __name__ == "__main__":
    for f in sorted(glob.glob(os.path.join(ROOT, "assets", "courses", "*.json"))):
        print("scenery:", rewrite(f))
