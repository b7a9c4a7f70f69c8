#!/usr/bin/env python3
"""Builds the dojo room's meshes into content/Models/Dojo/ as OBJ files.

The room is authored in the engine's axes (x right, y up, z forward,
left-handed; metres). The student stands near the origin facing +z, the title
camera sits at z = 15 looking back at him, so the room runs from the back
wall at z = -4 to a front wall behind the camera at z = 17.

OBJ files are right-handed with counter-clockwise fronts; the engine's loader
mirrors x and reverses the winding, so this script writes x mirrored and each
face in the reverse of its engine-front order.

Usage: tools/make_dojo.py [output folder]   (default: content/Models/Dojo)
"""
import math
import os
import sys

ROOM_X = 5.0        # half width
ROOM_BACK = -4.0
ROOM_FRONT = 17.0
ROOM_H = 7.0
UPPER_BEAM_Y = 4.6  # the second beam round the hall
WAINSCOT_H = 0.9    # wooden lower panels
NAGESHI_Y = 2.55    # the horizontal beam round the room
POST = 0.22         # post section


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def mul(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


class Mesh:
    """Quads grouped by material slot (OBJ usemtl groups become sub-meshes)."""

    def __init__(self, slots):
        self.slots = slots
        self.quads = {s: [] for s in slots}

    def quad(self, slot, corners, normal, uvs):
        # Engine fronts wind clockwise seen from the front, which in the
        # engine's left-handed axes means cross(p1 - p0, p2 - p0) along the normal.
        # Newell's sum, so that a quad with two equal corners (a fan
        # triangle) still has a direction.
        c = [0.0, 0.0, 0.0]
        for i in range(4):
            p, q = corners[i], corners[(i + 1) % 4]
            c[0] += (p[1] - q[1]) * (p[2] + q[2])
            c[1] += (p[2] - q[2]) * (p[0] + q[0])
            c[2] += (p[0] - q[0]) * (p[1] + q[1])
        if dot(c, normal) < 0:
            corners = corners[::-1]
            uvs = uvs[::-1]
        self.quads[slot].append((corners, normal, uvs))

    def box(self, slot, lo, hi, uv_scale=1.0, grain=None, faces="xXyYzZ"):
        """An axis-aligned box. Texture coordinates are in metres / uv_scale,
        with v along the grain axis (default: the box's longest side)."""
        size = sub(hi, lo)
        if grain is None:
            grain = max(range(3), key=lambda i: size[i])
        for axis in range(3):
            for side, tag in ((0, "xyz"[axis]), (1, "XYZ"[axis])):
                if tag not in faces:
                    continue
                a, b = [i for i in range(3) if i != axis]
                # v runs along the grain where the face contains it.
                if b != grain and a == grain:
                    a, b = b, a
                n = [0.0, 0.0, 0.0]
                n[axis] = 1.0 if side else -1.0
                fixed = hi[axis] if side else lo[axis]
                corners, uvs = [], []
                for ua, ub in ((0, 0), (0, 1), (1, 1), (1, 0)):
                    p = [0.0, 0.0, 0.0]
                    p[axis] = fixed
                    p[a] = hi[a] if ua else lo[a]
                    p[b] = hi[b] if ub else lo[b]
                    corners.append(tuple(p))
                    uvs.append((p[a] / uv_scale, p[b] / uv_scale))
                self.quad(slot, corners, tuple(n), uvs)

    def write(self, path):
        lines = ["# Dojo mesh written by tools/make_dojo.py"]
        vi = 1
        for slot in self.slots:
            quads = self.quads[slot]
            if not quads:
                continue
            lines.append("usemtl " + slot)
            for corners, n, uvs in quads:
                for p in corners:
                    lines.append("v %.4f %.4f %.4f" % (-p[0], p[1], p[2]))
                for uv in uvs:
                    lines.append("vt %.4f %.4f" % uv)
                lines.append("vn %.4f %.4f %.4f" % (-n[0], n[1], n[2]))
                # Written in reverse: the loader reverses again when it mirrors x.
                order = [3, 2, 1, 0]
                lines.append("f " + " ".join("%d/%d/%d" % (vi + k, vi + k, vi // 4 + 1) for k in order))
                vi += 4
        # Normals are one per quad; rewrite their indices now that the count is known.
        out, normal_index = [], 0
        for line in lines:
            if line.startswith("vn "):
                normal_index += 1
            if line.startswith("f "):
                parts = line.split()[1:]
                parts = ["%s/%s/%d" % (p.split("/")[0], p.split("/")[1], normal_index) for p in parts]
                line = "f " + " ".join(parts)
            out.append(line)
        with open(path, "w") as f:
            f.write("\n".join(out) + "\n")


def plane_y(mesh, slot, x0, x1, z0, z1, y, up, u_len, v_len, along_z=True):
    corners = [(x0, y, z0), (x0, y, z1), (x1, y, z1), (x1, y, z0)]
    if along_z:
        uvs = [(c[2] / u_len, c[0] / v_len) for c in corners]
    else:
        uvs = [(c[0] / u_len, c[2] / v_len) for c in corners]
    mesh.quad(slot, corners, (0.0, 1.0 if up else -1.0, 0.0), uvs)


def wall_x(mesh, slot, x, z0, z1, y0, y1, facing, tile):
    corners = [(x, y0, z0), (x, y1, z0), (x, y1, z1), (x, y0, z1)]
    mesh.quad(slot, corners, (facing, 0.0, 0.0), [(c[2] / tile, c[1] / tile) for c in corners])


def wall_z(mesh, slot, z, x0, x1, y0, y1, facing, tile):
    corners = [(x0, y0, z), (x0, y1, z), (x1, y1, z), (x1, y0, z)]
    mesh.quad(slot, corners, (0.0, 0.0, facing), [(c[0] / tile, c[1] / tile) for c in corners])


def floor_mesh():
    m = Mesh(["Floor"])
    # Planks run towards the camera; one texture tile is 1.6 m long and four
    # planks (0.8 m) wide.
    plane_y(m, "Floor", -ROOM_X, ROOM_X, ROOM_BACK, ROOM_FRONT, 0.0, True, 1.6, 0.8)
    return m


def ceiling_mesh():
    m = Mesh(["Ceiling"])
    plane_y(m, "Ceiling", -ROOM_X, ROOM_X, ROOM_BACK, ROOM_FRONT, ROOM_H, False, 0.8, 1.6, along_z=False)
    return m


def post_positions_x():
    return [-ROOM_X + POST / 2, -2.4, 2.4, ROOM_X - POST / 2]


def post_positions_z():
    return [ROOM_BACK + POST / 2, 1.5, 7.0, 12.5, ROOM_FRONT - POST / 2]


def window_spans():
    """High paper windows on the side walls, between posts."""
    return [(2.3, 6.2), (7.8, 11.7)]


def walls_mesh():
    m = Mesh(["Wall"])
    t = 1.2
    wall_z(m, "Wall", ROOM_BACK, -ROOM_X, ROOM_X, WAINSCOT_H, ROOM_H, 1.0, t)
    wall_z(m, "Wall", ROOM_FRONT, -ROOM_X, ROOM_X, WAINSCOT_H, ROOM_H, -1.0, t)
    for x, facing in ((-ROOM_X, 1.0), (ROOM_X, -1.0)):
        # The plaster leaves openings for the windows.
        z = ROOM_BACK
        for z0, z1 in window_spans():
            wall_x(m, "Wall", x, z, z0, WAINSCOT_H, ROOM_H, facing, t)
            wall_x(m, "Wall", x, z0, z1, WAINSCOT_H, 1.15, facing, t)
            wall_x(m, "Wall", x, z0, z1, 2.35, ROOM_H, facing, t)
            z = z1
        wall_x(m, "Wall", x, z, ROOM_FRONT, WAINSCOT_H, ROOM_H, facing, t)
    return m


def wood_mesh():
    """Dark structural wood: posts, beams, wainscot, ceiling joists, shelf."""
    m = Mesh(["Wood"])
    s = 1.0
    d = 0.06  # how far the beams stand out of the wall
    # Posts on the back and front walls.
    for x in post_positions_x():
        m.box("Wood", (x - POST / 2, 0.0, ROOM_BACK), (x + POST / 2, ROOM_H, ROOM_BACK + POST * 0.6), s, grain=1)
        m.box("Wood", (x - POST / 2, 0.0, ROOM_FRONT - POST * 0.6), (x + POST / 2, ROOM_H, ROOM_FRONT), s, grain=1)
    # Posts on the side walls.
    for z in post_positions_z():
        m.box("Wood", (-ROOM_X, 0.0, z - POST / 2), (-ROOM_X + POST * 0.6, ROOM_H, z + POST / 2), s, grain=1)
        m.box("Wood", (ROOM_X - POST * 0.6, 0.0, z - POST / 2), (ROOM_X, ROOM_H, z + POST / 2), s, grain=1)
    # Horizontal beams round the room: the nageshi, a top beam under the
    # ceiling and the rail capping the wainscot.
    for y0, y1, depth in ((NAGESHI_Y, NAGESHI_Y + 0.16, d * 1.6), (UPPER_BEAM_Y, UPPER_BEAM_Y + 0.2, d * 2),
                          (ROOM_H - 0.26, ROOM_H, d * 2), (WAINSCOT_H - 0.02, WAINSCOT_H + 0.06, d)):
        m.box("Wood", (-ROOM_X, y0, ROOM_BACK), (ROOM_X, y1, ROOM_BACK + depth), s, grain=0)
        m.box("Wood", (-ROOM_X, y0, ROOM_FRONT - depth), (ROOM_X, y1, ROOM_FRONT), s, grain=0)
        m.box("Wood", (-ROOM_X, y0, ROOM_BACK), (-ROOM_X + depth, y1, ROOM_FRONT), s, grain=2)
        m.box("Wood", (ROOM_X - depth, y0, ROOM_BACK), (ROOM_X, y1, ROOM_FRONT), s, grain=2)
    # Wainscot boards (vertical planks read from the texture's grain).
    m.box("Wood", (-ROOM_X, 0.0, ROOM_BACK), (ROOM_X, WAINSCOT_H, ROOM_BACK + 0.02), 0.9, grain=1, faces="Z")
    m.box("Wood", (-ROOM_X, 0.0, ROOM_FRONT - 0.02), (ROOM_X, WAINSCOT_H, ROOM_FRONT), 0.9, grain=1, faces="z")
    m.box("Wood", (-ROOM_X, 0.0, ROOM_BACK), (-ROOM_X + 0.02, WAINSCOT_H, ROOM_FRONT), 0.9, grain=1, faces="X")
    m.box("Wood", (ROOM_X - 0.02, 0.0, ROOM_BACK), (ROOM_X, WAINSCOT_H, ROOM_FRONT), 0.9, grain=1, faces="x")
    # Ceiling joists across the hall, and two heavy tie beams with king posts.
    z = ROOM_BACK + 1.0
    while z < ROOM_FRONT:
        m.box("Wood", (-ROOM_X, ROOM_H - 0.16, z - 0.07), (ROOM_X, ROOM_H, z + 0.07), s, grain=0)
        z += 1.5
    for tz in (1.5, 7.0, 12.5):
        m.box("Wood", (-ROOM_X, 5.7, tz - 0.14), (ROOM_X, 6.0, tz + 0.14), s, grain=0)
        m.box("Wood", (-0.1, 6.0, tz - 0.1), (0.1, ROOM_H, tz + 0.1), s, grain=1)
    # The plaque (gaku) high on the back wall: frame round a paper board.
    gx0, gx1, gy0, gy1 = gaku_rect()
    zf = ROOM_BACK + 0.02
    m.box("Wood", (gx0 - 0.12, gy0 - 0.12, ROOM_BACK), (gx1 + 0.12, gy0, zf + 0.08), s, grain=0)
    m.box("Wood", (gx0 - 0.12, gy1, ROOM_BACK), (gx1 + 0.12, gy1 + 0.12, zf + 0.08), s, grain=0)
    m.box("Wood", (gx0 - 0.12, gy0, ROOM_BACK), (gx0, gy1, zf + 0.08), s, grain=1)
    m.box("Wood", (gx1, gy0, ROOM_BACK), (gx1 + 0.12, gy1, zf + 0.08), s, grain=1)
    # Window lattices: frame and bars over the paper.
    for x, inward in ((-ROOM_X, 1.0), (ROOM_X, -1.0)):
        for z0, z1 in window_spans():
            x0, x1 = (x, x + inward * 0.05) if inward > 0 else (x + inward * 0.05, x)
            m.box("Wood", (x0, 1.10, z0), (x1, 1.18, z1), s, grain=2)
            m.box("Wood", (x0, 2.32, z0), (x1, 2.40, z1), s, grain=2)
            m.box("Wood", (x0, 1.10, z0), (x1, 2.40, z0 + 0.07), s, grain=1)
            m.box("Wood", (x0, 1.10, z1 - 0.07), (x1, 2.40, z1), s, grain=1)
            bx0, bx1 = (x, x + inward * 0.035) if inward > 0 else (x + inward * 0.035, x)
            for k in range(1, 8):
                zz = z0 + (z1 - z0) * k / 8
                m.box("Wood", (bx0, 1.18, zz - 0.015), (bx1, 2.32, zz + 0.015), s, grain=1)
            for k in range(1, 4):
                yy = 1.18 + (2.32 - 1.18) * k / 4
                m.box("Wood", (bx0, yy - 0.015, z0), (bx1, yy + 0.015, z1), s, grain=2)
    # The kamidana: a shelf high on the back wall with a small shrine.
    m.box("Wood", (0.6, 3.35, ROOM_BACK), (1.9, 3.41, ROOM_BACK + 0.42), s, grain=0)
    for bx in (0.7, 1.8):
        m.box("Wood", (bx - 0.03, 3.15, ROOM_BACK), (bx + 0.03, 3.35, ROOM_BACK + 0.35), s, grain=1)
    m.box("Wood", (1.0, 3.41, ROOM_BACK + 0.05), (1.5, 3.72, ROOM_BACK + 0.34), 0.5, grain=1)
    m.box("Wood", (0.94, 3.72, ROOM_BACK + 0.02), (1.56, 3.79, ROOM_BACK + 0.38), 0.5, grain=0)
    # The scroll's rollers.
    sx = scroll_x()
    m.box("Wood", (sx - 0.38, 2.40, ROOM_BACK + 0.02), (sx + 0.38, 2.45, ROOM_BACK + 0.08), 0.5, grain=0)
    m.box("Wood", (sx - 0.41, 1.02, ROOM_BACK + 0.02), (sx + 0.41, 1.08, ROOM_BACK + 0.09), 0.5, grain=0)
    # The name-board rack's frame.
    rx0, rx1, ry0, ry1 = rack_rect()
    m.box("Wood", (rx0 - 0.05, ry1, ROOM_BACK), (rx1 + 0.05, ry1 + 0.07, ROOM_BACK + 0.08), s, grain=0)
    m.box("Wood", (rx0 - 0.05, ry0 - 0.07, ROOM_BACK), (rx1 + 0.05, ry0, ROOM_BACK + 0.08), s, grain=0)
    m.box("Wood", (rx0 - 0.05, ry0 - 0.07, ROOM_BACK), (rx0, ry1 + 0.07, ROOM_BACK + 0.08), s, grain=1)
    m.box("Wood", (rx1, ry0 - 0.07, ROOM_BACK), (rx1 + 0.05, ry1 + 0.07, ROOM_BACK + 0.08), s, grain=1)
    m.box("Wood", (rx0, (ry0 + ry1) / 2 - 0.02, ROOM_BACK), (rx1, (ry0 + ry1) / 2 + 0.02, ROOM_BACK + 0.06), s,
          grain=0)
    return m


def gaku_rect():
    return (-1.5, 1.5, 5.0, 5.75)


def gaku_mesh():
    """The plaque's board and its three large characters, brushed as strokes."""
    m = Mesh(["Paper", "Ink"])
    gx0, gx1, gy0, gy1 = gaku_rect()
    z = ROOM_BACK + 0.03
    m.box("Paper", (gx0, gy0, z - 0.01), (gx1, gy1, z), 1.0, grain=0, faces="Z")
    zi = z + 0.003
    cy = (gy0 + gy1) / 2

    def stroke(x0, y0, x1, y1, w0, w1):
        steps = 8
        for i in range(steps):
            t0, t1 = i / steps, (i + 1) / steps
            ax, ay = x0 + (x1 - x0) * t0, y0 + (y1 - y0) * t0
            bx, by = x0 + (x1 - x0) * t1, y0 + (y1 - y0) * t1
            w = w0 + (w1 - w0) * t0
            lo = (min(ax, bx) - w / 2, min(ay, by) - w / 2, zi - 0.002)
            hi = (max(ax, bx) + w / 2, max(ay, by) + w / 2, zi)
            m.box("Ink", lo, hi, 1.0, faces="Z")

    # Seishin, "a right mind". The glyphs are written in screen terms (x to
    # the viewer's right, offsets from the plaque's centre); the room is seen
    # from +z, where the viewer's right is world -x.
    cx = (gx0 + gx1) / 2
    glyphs = {
        # sei, on the viewer's left
        -0.62: [((-0.22, 0.24), (0.22, 0.24), 0.07, 0.06), ((0.0, 0.24), (0.0, -0.24), 0.07, 0.06),
                ((0.0, 0.02), (0.17, 0.02), 0.06, 0.05), ((-0.13, 0.07), (-0.13, -0.24), 0.06, 0.055),
                ((-0.27, -0.24), (0.27, -0.25), 0.075, 0.05)],
        # shin, on the viewer's right
        0.62: [((-0.25, -0.02), (-0.2, -0.15), 0.06, 0.05), ((-0.12, 0.14), (-0.1, -0.2), 0.07, 0.06),
               ((-0.1, -0.22), (0.16, -0.22), 0.065, 0.05), ((0.16, -0.22), (0.23, -0.12), 0.05, 0.03),
               ((0.0, 0.22), (0.05, 0.11), 0.06, 0.045), ((0.16, 0.13), (0.25, 0.02), 0.06, 0.04)],
    }
    for gx, strokes in glyphs.items():
        for (x0, y0), (x1, y1), w0, w1 in strokes:
            stroke(cx - (gx + x0), cy + y0, cx - (gx + x1), cy + y1, w0, w1)
    return m


def scroll_x():
    return -1.5


def rack_rect():
    return (2.75, 4.55, 1.35, 2.35)


def scroll_mesh():
    """The hanging scroll: mounting cloth, paper, one brush stroke and a seal."""
    m = Mesh(["Mounting", "Paper", "Ink", "Seal"])
    sx = scroll_x()
    z = ROOM_BACK + 0.03
    # It hangs from the beam down to just above the wainscot.
    m.box("Mounting", (sx - 0.36, 1.06, z - 0.01), (sx + 0.36, 2.42, z), 1.0, faces="Z")
    m.box("Paper", (sx - 0.28, 1.22, z), (sx + 0.28, 2.22, z + 0.004), 0.8, grain=1, faces="Z")
    zi = z + 0.006
    # A single bold horizontal stroke (ichi), thick at the entry, tapering out.
    steps = 10
    for i in range(steps):
        t0, t1 = i / steps, (i + 1) / steps
        x0, x1 = sx - 0.2 + 0.4 * t0, sx - 0.2 + 0.4 * t1
        w = 0.05 * (1.0 - 0.55 * t0) + 0.018 * math.sin(t0 * math.pi)
        yc = 1.86 + 0.025 * math.sin(t0 * math.pi * 0.8)
        m.box("Ink", (x0, yc - w / 2, zi - 0.002), (x1 + 0.005, yc + w / 2, zi), 1.0, faces="Z")
    # Signature: a thin vertical line of small strokes, and the red seal.
    for k in range(5):
        y = 1.62 - k * 0.055
        m.box("Ink", (sx + 0.16, y, zi - 0.002), (sx + 0.182, y + 0.036, zi), 1.0, faces="Z")
    m.box("Seal", (sx + 0.145, 1.28, zi - 0.002), (sx + 0.197, 1.332, zi), 1.0, faces="Z")
    return m


def boards_mesh():
    """Name boards of the students on the rack, each with its name in ink."""
    m = Mesh(["Board", "Ink"])
    rx0, rx1, ry0, ry1 = rack_rect()
    z = ROOM_BACK
    cols = 8
    gap = 0.025
    w = (rx1 - rx0 - gap * (cols + 1)) / cols
    mid = (ry0 + ry1) / 2
    for row, (y0, y1) in enumerate(((mid + 0.04, ry1 - 0.02), (ry0 + 0.02, mid - 0.04))):
        for c in range(cols):
            x0 = rx0 + gap + c * (w + gap)
            m.box("Board", (x0, y0, z), (x0 + w, y1, z + 0.05), 0.5, grain=1)
            # A few strokes down the middle: the name.
            n = 3 + (c * 7 + row * 3) % 3
            for k in range(n):
                yy = y1 - 0.08 - k * (y1 - y0 - 0.14) / n
                m.box("Ink", (x0 + w * 0.38, yy - 0.045, z + 0.05), (x0 + w * 0.62, yy, z + 0.053), 1.0, faces="Z")
    return m


def windows_mesh():
    """Paper of the side windows, lit from outside."""
    m = Mesh(["Shoji"])
    for x, facing in ((-ROOM_X, 1.0), (ROOM_X, -1.0)):
        for z0, z1 in window_spans():
            wall_x(m, "Shoji", x, z0, z1, 1.15, 2.35, facing, 1.2)
    return m


def barrel_z(mesh, side_slot, cap_slot, cx, cy, cz, radius, half_len, bulge=0.0, segments=28):
    """A barrel along z (its skins facing the cameras): the side bulging by
    `bulge` at the middle, flat caps."""
    rings = 6
    for i in range(segments):
        a0, a1 = 2 * math.pi * i / segments, 2 * math.pi * (i + 1) / segments
        for r in range(rings):
            t0, t1 = -1 + 2 * r / rings, -1 + 2 * (r + 1) / rings
            r0 = radius + bulge * (1 - t0 * t0)
            r1 = radius + bulge * (1 - t1 * t1)
            pts = [(cx + r0 * math.cos(a0), cy + r0 * math.sin(a0), cz + t0 * half_len),
                   (cx + r0 * math.cos(a1), cy + r0 * math.sin(a1), cz + t0 * half_len),
                   (cx + r1 * math.cos(a1), cy + r1 * math.sin(a1), cz + t1 * half_len),
                   (cx + r1 * math.cos(a0), cy + r1 * math.sin(a0), cz + t1 * half_len)]
            am = (a0 + a1) / 2
            n = (math.cos(am), math.sin(am), 0.0)
            uvs = [(i / segments, (t0 + 1) / 2), ((i + 1) / segments, (t0 + 1) / 2),
                   ((i + 1) / segments, (t1 + 1) / 2), (i / segments, (t1 + 1) / 2)]
            mesh.quad(side_slot, pts, n, uvs)
        for sz in (-1.0, 1.0):
            z = cz + sz * half_len
            pts = [(cx, cy, z), (cx, cy, z), (cx + radius * math.cos(a1), cy + radius * math.sin(a1), z),
                   (cx + radius * math.cos(a0), cy + radius * math.sin(a0), z)]
            uvs = [(0.5, 0.5), (0.5, 0.5), (0.5 + 0.5 * math.cos(a1), 0.5 + 0.5 * math.sin(a1)),
                   (0.5 + 0.5 * math.cos(a0), 0.5 + 0.5 * math.sin(a0))]
            mesh.quad(cap_slot, pts, (0.0, 0.0, sz), uvs)


def props_mesh():
    """A taiko drum on its stand in one back corner, a striking post in the other."""
    m = Mesh(["Wood", "Drum", "Skin", "Straw", "Ink"])
    # Taiko, on the viewer's right of the title view (world -x), skin to the room.
    tx, ty, tz = -3.5, 1.25, ROOM_BACK + 1.6
    r, h = 0.46, 0.4
    barrel_z(m, "Drum", "Skin", tx, ty, tz, r, h, bulge=0.07)
    for k in range(16):  # tacks round the front skin
        a = 2 * math.pi * k / 16
        x, y, z = tx + (r + 0.005) * math.cos(a), ty + (r + 0.005) * math.sin(a), tz + h - 0.02
        m.box("Ink", (x - 0.014, y - 0.014, z), (x + 0.014, y + 0.014, z + 0.03), 1.0)
    # The stand: two posts with a cradle bar, on a base.
    for sx in (-1, 1):
        x = tx + sx * (r + 0.12)
        m.box("Wood", (x - 0.05, 0.0, tz - 0.05), (x + 0.05, ty + 0.1, tz + 0.05), 1.0, grain=1)
    m.box("Wood", (tx - r - 0.17, ty - r - 0.12, tz - 0.05), (tx + r + 0.17, ty - r - 0.04, tz + 0.05), 1.0,
          grain=0)
    m.box("Wood", (tx - r - 0.25, 0.0, tz - 0.3), (tx + r + 0.25, 0.07, tz + 0.3), 1.0, grain=0)
    # Makiwara, on the viewer's left (world +x): a post with a straw pad.
    px, pz = 3.7, ROOM_BACK + 1.4
    m.box("Wood", (px - 0.06, 0.0, pz - 0.05), (px + 0.06, 1.35, pz + 0.05), 1.0, grain=1)
    m.box("Straw", (px - 0.08, 1.02, pz + 0.05), (px + 0.08, 1.3, pz + 0.09), 0.3, grain=1)
    for y in (1.06, 1.14, 1.22):
        m.box("Ink", (px - 0.085, y, pz + 0.05), (px + 0.085, y + 0.012, pz + 0.095), 1.0)
    m.box("Wood", (px - 0.2, 0.0, pz - 0.2), (px + 0.2, 0.06, pz + 0.2), 1.0, grain=0)
    return m


def quad_mesh():
    """A unit quad in the xy plane facing +z (towards the play camera), for
    sprites drawn in the room such as the slash over the stack."""
    m = Mesh(["Sprite"])
    corners = [(-0.5, -0.5, 0.0), (-0.5, 0.5, 0.0), (0.5, 0.5, 0.0), (0.5, -0.5, 0.0)]
    # Seen from +z, +x is on the viewer's left: u runs along -x so the
    # picture reads the right way round.
    m.quad("Sprite", corners, (0.0, 0.0, 1.0), [(0.5 - c[0], c[1] + 0.5) for c in corners])
    return m


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content", "Models",
                                                              "Dojo")
    os.makedirs(out, exist_ok=True)
    for name, mesh in (("Floor", floor_mesh()), ("Ceiling", ceiling_mesh()), ("Walls", walls_mesh()),
                       ("Wood", wood_mesh()), ("Scroll", scroll_mesh()), ("NameBoards", boards_mesh()),
                       ("Windows", windows_mesh()), ("Gaku", gaku_mesh()), ("Quad", quad_mesh()),
                       ("Props", props_mesh())):
        mesh.write(os.path.join(out, name + ".obj"))


if __name__ == "__main__":
    main()
