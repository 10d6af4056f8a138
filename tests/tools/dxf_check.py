#!/usr/bin/python3
"""Reads a DXF file with ezdxf and checks what CAM importers rely on.

usage: dxf_check.py FILE INSUNITS MEASUREMENT LAYER...
Prints one line per groove layer: NAME AREA (holes subtracted). Exits 1 with
a message when the file does not audit clean, an outline is open or has
fewer than three distinct points, the units differ, or a layer is missing.
"""
import sys

import ezdxf
from ezdxf import recover


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)


def main():
    path, insunits, measurement = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    layers = sys.argv[4:]
    doc, auditor = recover.readfile(path)
    if auditor.has_errors:
        fail("audit errors: %s" % [str(e.message) for e in auditor.errors])
    if doc.dxfversion != "AC1009":
        fail("version %s" % doc.dxfversion)
    if doc.header.get("$INSUNITS") != insunits or doc.header.get("$MEASUREMENT") != measurement:
        fail("units %s %s" % (doc.header.get("$INSUNITS"), doc.header.get("$MEASUREMENT")))
    names = {layer.dxf.name for layer in doc.layers}
    for name in layers + ["MATERIAL", "REGISTRATION"]:
        if name not in names:
            fail("layer %s missing" % name)
    areas = {name: 0.0 for name in layers}
    for pl in doc.modelspace().query("POLYLINE"):
        if not pl.is_closed:
            fail("open polyline on %s" % pl.dxf.layer)
        points = [(v.dxf.location.x, v.dxf.location.y) for v in pl.vertices]
        if len(set(points)) < 3:
            fail("polyline with %d distinct points" % len(set(points)))
        for a, b in zip(points, points[1:] + points[:1]):
            if a == b:
                fail("repeated point %s" % (a,))
        if pl.dxf.layer in areas:
            # Outer outlines run counter-clockwise, holes clockwise: the
            # signed areas add up to the layer's area.
            s = 0.0
            for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
                s += x0 * y1 - x1 * y0
            areas[pl.dxf.layer] += s / 2
    for name in layers:
        print(name, repr(areas[name]))


main()
