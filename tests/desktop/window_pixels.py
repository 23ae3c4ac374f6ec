"""What a window of an XSession shows (GetImage on its X connection): its
pixels, and a PNG of it to look at."""

import struct
import zlib


def _png_chunk(kind, data):
    chunk = kind + data
    return struct.pack(">I", len(data)) + chunk + struct.pack(">I", zlib.crc32(chunk))


def _channel_offset(mask, bytes_per_pixel, msb_first):
    """Which byte of a pixel holds the channel with this mask."""
    byte_masks = [0xFF << (8 * i) for i in range(bytes_per_pixel)]
    if mask not in byte_masks:
        raise ValueError(f"unsupported channel mask {mask:#x}")
    index = byte_masks.index(mask)
    return bytes_per_pixel - 1 - index if msb_first else index


class WindowPicture:
    def __init__(self, width, height, rgb):
        """rgb: the rows from the top, three bytes a pixel, no padding."""
        self.width = width
        self.height = height
        self.rgb = rgb

    def pixel(self, x, y):
        """(red, green, blue) at (x, y)."""
        start = (y * self.width + x) * 3
        return tuple(self.rgb[start:start + 3])

    @property
    def png(self):
        stride = self.width * 3
        rows = b"".join(b"\0" + self.rgb[y * stride:(y + 1) * stride] for y in range(self.height))
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + _png_chunk(b"IHDR", header) +
                _png_chunk(b"IDAT", zlib.compress(rows, 6)) + _png_chunk(b"IEND", b""))

    def save(self, path):
        with open(path, "wb") as picture:
            picture.write(self.png)


def capture(session, wid=None):
    """What the window (the whole screen for None) shows as the X server holds
    it, children of its depth included."""
    image = session.xserver.image(wid)
    if image is None:
        raise AssertionError(f"window {wid} is gone or not on the screen")
    width, height, depth, data, visual = image
    info = session.xserver.connection.display.info
    pixmap_format = next(form for form in info.pixmap_formats if form.depth == depth)
    if pixmap_format.bits_per_pixel not in (24, 32):
        raise ValueError(f"unsupported image: {pixmap_format.bits_per_pixel} bits a pixel")
    bytes_per_pixel = pixmap_format.bits_per_pixel // 8
    pad = pixmap_format.scanline_pad // 8
    bytes_per_line = (width * bytes_per_pixel + pad - 1) // pad * pad
    offsets = [_channel_offset(mask, bytes_per_pixel, info.image_byte_order == 1)
               for mask in (visual.red_mask, visual.green_mask, visual.blue_mask)]
    rgb = bytearray(width * height * 3)
    for y in range(height):
        line = data[y * bytes_per_line:y * bytes_per_line + width * bytes_per_pixel]
        start = y * width * 3
        for channel, offset in enumerate(offsets):
            rgb[start + channel:start + width * 3:3] = line[offset::bytes_per_pixel]
    return WindowPicture(width, height, bytes(rgb))
