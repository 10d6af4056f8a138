#!/usr/bin/python3
"""Scales a PNG to a width for the README, or cuts a square from its middle
at full size: shrink-png.py IN.png OUT.png WIDTH | shrink-png.py IN.png OUT.png --middle SIDE"""
import sys

from PIL import Image

image = Image.open(sys.argv[1]).convert("RGB")
if sys.argv[3] == "--middle":
    side = int(sys.argv[4])
    left, top = (image.width - side) // 2, (image.height - side) // 2
    image = image.crop((left, top, left + side, top + side))
else:
    width = int(sys.argv[3])
    image = image.resize((width, round(image.height * width / image.width)), Image.LANCZOS)
image.save(sys.argv[2], optimize=True)
