#!/usr/bin/env python3
"""Writes the simple meshes of the tiles, the stack blocks and the student
into content/Models/ as Wavefront OBJ.

Files are written in the usual right-handed OBJ convention (counter-clockwise
front faces, +z towards the viewer); the engine's loader mirrors x into its
left-handed axes. Run from anywhere: python3 tools/make_models.py
"""
import math
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "Models")

# Roof tile: a shallow arch across x, extruded along z. Sizes in metres; the
# stack puts tiles 0.05 apart, so the tile with its arch stays below that.
TILE_WIDTH = 0.30
TILE_DEPTH = 0.22
TILE_THICKNESS = 0.022
TILE_ARCH = 0.02
TILE_SEGMENTS = 16


class Mesh:
    def __init__(self, comment):
        self.comment = comment
        self.v, self.n, self.f = [], [], []

    def vertex(self, p, n):
        self.v.append(p)
        self.n.append(normalize(n))
        return len(self.v)

    def tri(self, a, b, c):
        self.f.append((a, b, c))

    def quad(self, a, b, c, d):
        # a b c d counter-clockwise seen from the front
        self.tri(a, b, c)
        self.tri(a, c, d)

    def flat_quad(self, p0, p1, p2, p3):
        n = normalize(cross(sub(p1, p0), sub(p2, p0)))
        ids = [self.vertex(p, n) for p in (p0, p1, p2, p3)]
        self.quad(*ids)

    def write(self, name):
        path = os.path.join(OUT, name + ".obj")
        with open(path, "w", encoding="ascii") as out:
            out.write("# %s\n# Made by tools/make_models.py\n" % self.comment)
            for p in self.v:
                out.write("v %.5f %.5f %.5f\n" % p)
            for n in self.n:
                out.write("vn %.5f %.5f %.5f\n" % n)
            for a, b, c in self.f:
                out.write("f %d//%d %d//%d %d//%d\n" % (a, a, b, b, c, c))
        print("wrote", os.path.relpath(path))


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def normalize(a):
    length = math.sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]) or 1.0
    return (a[0] / length, a[1] / length, a[2] / length)


def box():
    m = Mesh("Unit cube centred on the origin")
    h = 0.5
    faces = [
        ((h, -h, -h), (h, h, -h), (h, h, h), (h, -h, h)),      # +x
        ((-h, -h, h), (-h, h, h), (-h, h, -h), (-h, -h, -h)),  # -x
        ((-h, h, -h), (-h, h, h), (h, h, h), (h, h, -h)),      # +y
        ((-h, -h, h), (-h, -h, -h), (h, -h, -h), (h, -h, h)),  # -y
        ((h, -h, h), (h, h, h), (-h, h, h), (-h, -h, h)),      # +z
        ((-h, -h, -h), (-h, h, -h), (h, h, -h), (h, -h, -h)),  # -z
    ]
    for f in faces:
        m.flat_quad(*f)
    return m


def sphere(rings=12, segments=20):
    m = Mesh("Sphere of radius 0.5 centred on the origin")
    grid = []
    for i in range(rings + 1):
        theta = math.pi * i / rings
        row = []
        for j in range(segments + 1):
            phi = 2.0 * math.pi * j / segments
            n = (math.sin(theta) * math.cos(phi), math.cos(theta), math.sin(theta) * math.sin(phi))
            row.append(m.vertex((0.5 * n[0], 0.5 * n[1], 0.5 * n[2]), n))
        grid.append(row)
    for i in range(rings):
        for j in range(segments):
            a, b, c, d = grid[i][j], grid[i][j + 1], grid[i + 1][j + 1], grid[i + 1][j]
            m.quad(a, b, c, d)
    return m


def capsule(segments=16, cap_rings=6):
    m = Mesh("Capsule along y: radius 0.5, 2 long, centred on the origin")
    rows = []
    # Upper cap down to the equator, then the lower cap from its equator.
    for centre, start, end in ((0.5, 0, cap_rings), (-0.5, cap_rings, 2 * cap_rings)):
        for i in range(start, end + 1):
            theta = math.pi * 0.5 * i / cap_rings
            row = []
            for j in range(segments + 1):
                phi = 2.0 * math.pi * j / segments
                n = (math.sin(theta) * math.cos(phi), math.cos(theta), math.sin(theta) * math.sin(phi))
                row.append(m.vertex((0.5 * n[0], centre + 0.5 * n[1], 0.5 * n[2]), n))
            rows.append(row)
    for i in range(len(rows) - 1):
        for j in range(segments):
            a, b, c, d = rows[i][j], rows[i][j + 1], rows[i + 1][j + 1], rows[i + 1][j]
            m.quad(a, b, c, d)
    return m


def cylinder(segments=20):
    m = Mesh("Cylinder along y: radius 0.5, 1 long, centred on the origin")
    for j in range(segments):
        a0 = 2.0 * math.pi * j / segments
        a1 = 2.0 * math.pi * (j + 1) / segments
        p = [(0.5 * math.cos(a), 0.5 * math.sin(a)) for a in (a0, a1)]
        n0 = (math.cos(a0), 0.0, math.sin(a0))
        n1 = (math.cos(a1), 0.0, math.sin(a1))
        b0 = m.vertex((p[0][0], -0.5, p[0][1]), n0)
        b1 = m.vertex((p[1][0], -0.5, p[1][1]), n1)
        t1 = m.vertex((p[1][0], 0.5, p[1][1]), n1)
        t0 = m.vertex((p[0][0], 0.5, p[0][1]), n0)
        m.quad(b0, t0, t1, b1)
        top = [m.vertex(q, (0, 1, 0)) for q in ((0, 0.5, 0), (p[0][0], 0.5, p[0][1]), (p[1][0], 0.5, p[1][1]))]
        m.tri(top[0], top[2], top[1])
        bottom = [m.vertex(q, (0, -1, 0)) for q in ((0, -0.5, 0), (p[0][0], -0.5, p[0][1]), (p[1][0], -0.5, p[1][1]))]
        m.tri(bottom[0], bottom[1], bottom[2])
    return m


def tile(u_from, u_to, comment, centre_x=0.0):
    """The arched tile between u_from and u_to (-1 left edge, 1 right edge),
    shifted by -centre_x; its lowest point is at y = 0."""
    m = Mesh(comment)
    w, d, t, s = TILE_WIDTH, TILE_DEPTH, TILE_THICKNESS, TILE_ARCH
    steps = max(1, round(TILE_SEGMENTS * (u_to - u_from) / 2.0))
    us = [u_from + (u_to - u_from) * i / steps for i in range(steps + 1)]

    def centre(u):
        return s * (1.0 - u * u) + t * 0.5

    def normal(u):
        return normalize((4.0 * s * u / w, 1.0, 0.0))

    def point(u, side, z):
        n = normal(u)
        y = centre(u)
        return (u * w * 0.5 + side * n[0] * t * 0.5 - centre_x, y + side * n[1] * t * 0.5, z)

    front, back = d * 0.5, -d * 0.5
    for a, b in zip(us, us[1:]):
        # Top (outer) surface, smooth across the arch.
        na, nb = normal(a), normal(b)
        q = [m.vertex(point(a, 1, front), na), m.vertex(point(b, 1, front), nb),
             m.vertex(point(b, 1, back), nb), m.vertex(point(a, 1, back), na)]
        m.quad(*q)
        # Bottom (inner) surface.
        ma, mb = tuple(-c for c in na), tuple(-c for c in nb)
        q = [m.vertex(point(a, -1, back), ma), m.vertex(point(b, -1, back), mb),
             m.vertex(point(b, -1, front), mb), m.vertex(point(a, -1, front), ma)]
        m.quad(*q)
        # The two long edges, following the arch.
        m.flat_quad(point(a, -1, front), point(b, -1, front), point(b, 1, front), point(a, 1, front))
        m.flat_quad(point(b, -1, back), point(a, -1, back), point(a, 1, back), point(b, 1, back))
    # End walls (for a half, one of them is the break).
    m.flat_quad(point(us[0], -1, back), point(us[0], -1, front), point(us[0], 1, front), point(us[0], 1, back))
    m.flat_quad(point(us[-1], -1, front), point(us[-1], -1, back), point(us[-1], 1, back), point(us[-1], 1, front))
    return m


def main():
    os.makedirs(OUT, exist_ok=True)
    box().write("Box")
    sphere().write("Sphere")
    capsule().write("Capsule")
    cylinder().write("Cylinder")
    tile(-1.0, 1.0, "Roof tile, %.2f x %.2f, arched across its width" % (TILE_WIDTH, TILE_DEPTH)).write("Kawara")
    # One half of a broken tile, centred on its own middle so that it spins
    # about itself; its break faces the engine's -x (the loader mirrors x), so
    # the half on the right needs no turn and the left one is turned half round.
    tile(-1.0, 0.0, "Half of a broken roof tile, centred on itself", centre_x=-TILE_WIDTH * 0.25).write("KawaraHalf")


if __name__ == "__main__":
    main()
