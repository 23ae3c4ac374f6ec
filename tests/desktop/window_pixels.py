"""What one window of an XSession shows, read through xwd: its pixels, and a
PNG of it to look at."""

import struct
import subprocess
import zlib

from screenshot import xwd_to_png


class WindowPicture:
    def __init__(self, png):
        self.png = png
        chunks = {}
        offset = 8
        while offset < len(png):
            length, kind = struct.unpack(">I4s", png[offset:offset + 8])
            chunks[kind] = chunks.get(kind, b"") + png[offset + 8:offset + 8 + length]
            offset += 12 + length
        self.width, self.height = struct.unpack(">II", chunks[b"IHDR"][:8])
        # xwd_to_png writes 8-bit RGB rows, each behind filter byte 0 (none).
        self._rows = zlib.decompress(chunks[b"IDAT"])

    def pixel(self, x, y):
        """(red, green, blue) at (x, y)."""
        start = y * (self.width * 3 + 1) + 1 + x * 3
        return tuple(self._rows[start:start + 3])

    def save(self, path):
        with open(path, "wb") as picture:
            picture.write(self.png)


def capture(session, wid):
    """The window's contents as the X server holds them, children of its depth included."""
    dump = subprocess.run(["xwd", "-id", str(wid), "-silent"], env=session.env(),
                          capture_output=True, timeout=30, check=True).stdout
    return WindowPicture(xwd_to_png(dump))
