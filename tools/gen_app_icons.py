#!/usr/bin/env python3
"""Renders the application icon's PNG sizes from its SVG into the hicolor
layout under data/icons/. The PNGs are checked in: run this after changing
the SVG. Needs rsvg-convert (Debian: librsvg2-bin).

Usage:
  tools/gen_app_icons.py          write every size
  tools/gen_app_icons.py --check  exit 1 unless every checked-in size shows
                                  what the SVG renders to now

The check compares pixels, not bytes: another version of the renderer or of
libpng writes other bytes and may round an edge pixel differently. A channel
may differ by TOLERANCE; a changed drawing differs by far more.
"""

import argparse
import pathlib
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
APP_ID = "io.github.velnor.Velnor"
ICONS = ROOT / "data" / "icons" / "hicolor"
SVG = ICONS / "scalable" / "apps" / f"{APP_ID}.svg"
SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
TOLERANCE = 8


def png_path(size: int) -> pathlib.Path:
    return ICONS / f"{size}x{size}" / "apps" / f"{APP_ID}.png"


def render(size: int, output: pathlib.Path) -> None:
    output.parent.mkdir(parents=True, exist_ok=True)
    subprocess.run(["rsvg-convert", "--width", str(size), "--height", str(size),
                    "--output", str(output), str(SVG)], check=True)


def paeth(a: int, b: int, c: int) -> int:
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_rgba(path: pathlib.Path) -> tuple[int, int, bytes]:
    """Width, height and RGBA rows of an 8-bit RGBA, non-interlaced PNG."""
    data = path.read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    offset, idat, header = 8, b"", None
    while offset < len(data):
        length, kind = struct.unpack(">I4s", data[offset:offset + 8])
        body = data[offset + 8:offset + 8 + length]
        offset += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
    if header is None or header[2:5] != (8, 6, 0) or header[6] != 0:
        raise ValueError(f"{path}: not an 8-bit RGBA, non-interlaced PNG")
    width, height = header[0], header[1]
    raw, stride = zlib.decompress(idat), width * 4
    pixels, previous = bytearray(), bytearray(stride)
    for y in range(height):
        kind, row = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = row[x - 4] if x >= 4 else 0
            up = previous[x]
            up_left = previous[x - 4] if x >= 4 else 0
            predictor = (0, left, up, (left + up) // 2, paeth(left, up, up_left))[kind]
            row[x] = (row[x] + predictor) & 0xFF
        pixels += row
        previous = row
    return width, height, bytes(pixels)


def differences(size: int, rendered: pathlib.Path) -> str:
    """Empty when the checked-in size matches the rendering, else why not."""
    try:
        width, height, have = read_rgba(png_path(size))
    except (OSError, ValueError) as error:
        return str(error)
    _, _, want = read_rgba(rendered)
    if (width, height) != (size, size):
        return f"{png_path(size)}: {width}x{height}, not {size}x{size}"
    worst = max(abs(a - b) for a, b in zip(have, want))
    if worst > TOLERANCE:
        return f"{png_path(size)}: a channel differs by {worst} from what the SVG renders to"
    return ""


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    if not args.check:
        for size in SIZES:
            render(size, png_path(size))
        return 0
    with tempfile.TemporaryDirectory() as scratch:
        problems = []
        for size in SIZES:
            rendered = pathlib.Path(scratch) / f"{size}.png"
            render(size, rendered)
            if problem := differences(size, rendered):
                problems.append(problem)
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print("run tools/gen_app_icons.py to render them again", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
