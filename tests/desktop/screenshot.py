"""A picture of the whole screen of an XSession, as PNG, for failed tests.

xwd dumps the root window; the dump (TrueColor, one byte a channel, as Xvfb's
24-bit screen gives it) is turned into PNG here with zlib alone."""

import struct
import subprocess
import zlib

_HEADER_FORMAT = ">25I"


def _png_chunk(kind, data):
    chunk = kind + data
    return struct.pack(">I", len(data)) + chunk + struct.pack(">I", zlib.crc32(chunk))


def _channel_offset(mask, msb_first):
    """Which byte of a 32-bit pixel holds the channel with this mask."""
    byte_masks = [0xFF << (8 * i) for i in range(4)]
    if mask not in byte_masks:
        raise ValueError(f"unsupported xwd channel mask {mask:#x}")
    index = byte_masks.index(mask)
    return 3 - index if msb_first else index


def xwd_to_png(dump):
    fields = struct.unpack(_HEADER_FORMAT, dump[:struct.calcsize(_HEADER_FORMAT)])
    header_size, byte_order, bits_per_pixel, bytes_per_line = (fields[0], fields[7], fields[11],
                                                               fields[12])
    red_mask, green_mask, blue_mask = fields[14:17]
    ncolors, width, height = fields[19], fields[20], fields[21]
    if bits_per_pixel not in (24, 32):
        raise ValueError(f"unsupported xwd dump: {bits_per_pixel} bits a pixel")
    # Pixels take the bytes their bits a pixel say; a line may be padded
    # beyond them (a dump of 24 bits a pixel can have lines of 4 bytes a pixel).
    stride = bits_per_pixel // 8
    offsets = [_channel_offset(mask, byte_order == 1) for mask in (red_mask, green_mask, blue_mask)]
    pixels = dump[header_size + ncolors * 12:]
    rows = bytearray()
    rgb = bytearray(width * 3)
    for y in range(height):
        line = pixels[y * bytes_per_line:y * bytes_per_line + width * stride]
        for channel, offset in enumerate(offsets):
            rgb[channel::3] = line[offset::stride]
        rows.append(0)
        rows += rgb
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + _png_chunk(b"IHDR", header) +
            _png_chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + _png_chunk(b"IEND", b""))


def save_screenshot(session, path):
    """Writes the screen to `path` as PNG."""
    dump = subprocess.run(["xwd", "-root", "-silent"], env=session.env(), capture_output=True,
                          timeout=30, check=True).stdout
    with open(path, "wb") as picture:
        picture.write(xwd_to_png(dump))
