#!/usr/bin/env python3
"""Draws the tray pictures: the still icon and the strip of animation frames.

Every picture is a rounded badge with a white glyph: "あ" on vermilion, "ア"
on indigo and "A" on green, the three kinds of letter the program converts
between. The still icon is the first frame. All pixels are drawn here by hand;
the PNG files are written with the standard library alone.

Usage:
  tools/gen_tray_pictures.py            write resources/tray_icon.png and
                                        resources/tray_frames.png
  tools/gen_tray_pictures.py --check    exit 1 unless both files hold what this
                                        script draws
  tools/gen_tray_pictures.py --preview DIR
                                        also write enlarged previews to DIR
"""

import argparse
import pathlib
import struct
import sys
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
ICON_PATH = ROOT / "resources" / "tray_icon.png"
FRAMES_PATH = ROOT / "resources" / "tray_frames.png"

SIZE = 16
SLOTS = 4

# One palette for both files. Index 0 is the only transparent entry, so the
# mask is one bit. At most 16 entries: the still icon is a 16-colour picture.
PALETTE = [
    (0, 0, 0),  # 0 transparent
    (24, 22, 30),  # 1 outline
    (255, 255, 255),  # 2 glyph
    (232, 84, 52),  # 3 vermilion
    (150, 40, 22),  # 4 vermilion, shade
    (255, 150, 120),  # 5 vermilion, light
    (58, 96, 210),  # 6 indigo
    (28, 46, 120),  # 7 indigo, shade
    (130, 165, 255),  # 8 indigo, light
    (36, 150, 86),  # 9 green
    (16, 84, 46),  # 10 green, shade
    (110, 215, 150),  # 11 green, light
]
TRANSPARENT, OUTLINE, GLYPH = 0, 1, 2
VERMILION, INDIGO, GREEN = 3, 6, 9  # fill; shade and light follow it

# Glyphs on a 12 x 12 grid, placed at (2, 2) inside the badge's outline.
HIRAGANA_A = [
    "............",
    "....#.......",
    ".#########..",
    "....#.......",
    "....#..##...",
    "...#####.#..",
    "..#.#.#...#.",
    ".#..##....#.",
    ".#..#.....#.",
    ".#.##....#..",
    "..#.....#...",
    "............",
]
KATAKANA_A = [
    "............",
    ".##########.",
    ".........##.",
    ".........#..",
    ".....#..##..",
    ".....#.##...",
    ".....#......",
    ".....#......",
    "....##......",
    "...##.......",
    ".##.........",
    "............",
]
LATIN_A = [
    "............",
    ".....##.....",
    ".....##.....",
    "....####....",
    "....#..#....",
    "...##..##...",
    "...##..##...",
    "..########..",
    "..##....##..",
    ".##......##.",
    ".##......##.",
    "............",
]

FRAMES = [(HIRAGANA_A, VERMILION), (KATAKANA_A, INDIGO), (LATIN_A, GREEN)]


def badge_shape():
    """Inside pixels of the 16 x 16 badge: a square with two pixels cut off
    each corner."""
    cut = {(0, 0), (1, 0), (0, 1)}
    inside = set()
    for y in range(SIZE):
        for x in range(SIZE):
            corner = (min(x, SIZE - 1 - x), min(y, SIZE - 1 - y))
            if corner not in cut:
                inside.add((x, y))
    return inside


def draw_frame(glyph, fill):
    shade, light = fill + 1, fill + 2
    inside = badge_shape()
    pixels = [[TRANSPARENT] * SIZE for _ in range(SIZE)]
    for x, y in inside:
        neighbours = [(x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)]
        if any(n not in inside for n in neighbours):
            pixels[y][x] = OUTLINE
        else:
            pixels[y][x] = fill
    # A lit upper-left rim and a shaded lower-right rim keep the badge's edge
    # visible on a dark panel, where the outline melts into the background.
    for x, y in inside:
        if pixels[y][x] != fill:
            continue
        if pixels[y - 1][x] == OUTLINE or pixels[y][x - 1] == OUTLINE:
            pixels[y][x] = light
        elif pixels[y + 1][x] == OUTLINE or pixels[y][x + 1] == OUTLINE:
            pixels[y][x] = shade
    for gy, row in enumerate(glyph):
        for gx, c in enumerate(row):
            if c == "#":
                pixels[gy + 2][gx + 2] = GLYPH
    return pixels


def draw_strip(frames):
    rows = [[TRANSPARENT] * (SIZE * SLOTS) for _ in range(SIZE)]
    for slot, frame in enumerate(frames):
        for y in range(SIZE):
            rows[y][slot * SIZE : slot * SIZE + SIZE] = frame[y]
    return rows


def check_design():
    """Stops on a drawing that the pictures' format cannot hold."""
    if len(PALETTE) > 16:
        sys.exit("the palette has more than 16 colours")
    if len(FRAMES) != SLOTS - 1:
        sys.exit(f"the strip holds {SLOTS - 1} frames and one empty slot")
    for glyph, _ in FRAMES:
        if len(glyph) != 12 or any(len(row) != 12 for row in glyph):
            sys.exit("a glyph is not 12 x 12")


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png_chunks(rows, bit_depth):
    """(kind, data) pairs of a palette PNG with index 0 transparent; IDAT
    holds the uncompressed scanlines."""
    width, height = len(rows[0]), len(rows)
    per_byte = 8 // bit_depth
    raw = bytearray()
    for row in rows:
        raw.append(0)  # filter: none
        for i in range(0, width, per_byte):
            byte = 0
            for j, v in enumerate(row[i : i + per_byte]):
                byte |= v << (8 - bit_depth * (j + 1))
            raw.append(byte)
    return [
        (b"IHDR", struct.pack(">IIBBBBB", width, height, bit_depth, 3, 0, 0, 0)),
        (b"PLTE", b"".join(bytes(c) for c in PALETTE)),
        (b"tRNS", bytes([0])),
        (b"IDAT", bytes(raw)),
        (b"IEND", b""),
    ]


def encode_png(chunks):
    out = b"\x89PNG\r\n\x1a\n"
    for kind, data in chunks:
        out += png_chunk(kind, zlib.compress(data, 9) if kind == b"IDAT" else data)
    return out


def decode_chunks(data):
    """The (kind, data) pairs of a PNG file, IDAT inflated; None if the file
    is not a well-formed PNG."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    chunks, pos, idat = [], 8, b""
    try:
        while pos < len(data):
            (length,) = struct.unpack(">I", data[pos : pos + 4])
            kind, body = data[pos + 4 : pos + 8], data[pos + 8 : pos + 8 + length]
            (crc,) = struct.unpack(">I", data[pos + 8 + length : pos + 12 + length])
            if len(body) != length or zlib.crc32(kind + body) != crc:
                return None
            pos += 12 + length
            if kind == b"IDAT":
                idat += body
                continue
            if idat:
                chunks.append((b"IDAT", zlib.decompress(idat)))
                idat = b""
            chunks.append((kind, body))
    except (struct.error, zlib.error):
        return None
    return chunks


def scaled_rgb(rows, scale, background):
    """An RGB PNG enlarged by `scale`, nearest neighbour, over `background`."""
    out = []
    for row in rows:
        line = []
        for v in row:
            line += [background if v == TRANSPARENT else PALETTE[v]] * scale
        out += [line] * scale
    raw = b"".join(b"\x00" + b"".join(bytes(p) for p in line) for line in out)
    header = struct.pack(">IIBBBBB", len(out[0]), len(out), 8, 2, 0, 0, 0)
    return encode_png([(b"IHDR", header), (b"IDAT", raw), (b"IEND", b"")])


def write_previews(directory, icon, strip):
    directory = pathlib.Path(directory)
    directory.mkdir(parents=True, exist_ok=True)
    for name, background in (("light", (236, 236, 236)), ("dark", (40, 40, 44))):
        (directory / f"tray_icon_{name}.png").write_bytes(scaled_rgb(icon, 16, background))
        (directory / f"tray_frames_{name}.png").write_bytes(scaled_rgb(strip, 16, background))
        # 1x, as a panel shows it, with a little room around each picture.
        padded = [[TRANSPARENT] * (SIZE * SLOTS + 8)] * 4
        padded += [[TRANSPARENT] * 4 + row + [TRANSPARENT] * 4 for row in strip]
        padded += [[TRANSPARENT] * (SIZE * SLOTS + 8)] * 4
        (directory / f"tray_frames_{name}_1x.png").write_bytes(scaled_rgb(padded, 1, background))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="compare the files, write nothing")
    parser.add_argument("--preview", metavar="DIR", help="also write enlarged previews to DIR")
    args = parser.parse_args()

    check_design()
    frames = [draw_frame(glyph, fill) for glyph, fill in FRAMES]
    if len({tuple(map(tuple, f)) for f in frames}) != len(frames):
        sys.exit("two animation frames are the same")
    icon = frames[0]
    strip = draw_strip(frames)
    wanted = {ICON_PATH: png_chunks(icon, 4), FRAMES_PATH: png_chunks(strip, 4)}

    if args.check:
        # Compared after inflating, so another zlib's compression is no change.
        stale = [
            path for path, chunks in wanted.items() if not path.exists() or decode_chunks(path.read_bytes()) != chunks
        ]
        for path in stale:
            print(f"{path.relative_to(ROOT)} is out of date: run {pathlib.Path(__file__).name}", file=sys.stderr)
        return 1 if stale else 0

    for path, chunks in wanted.items():
        path.write_bytes(encode_png(chunks))
    if args.preview:
        write_previews(args.preview, icon, strip)
    return 0


if __name__ == "__main__":
    sys.exit(main())
