"""Screenshots of an X display as plain RGB rows, read from xwd's output."""
import struct
import subprocess


class Shot:
    """A screenshot: width, height and a pixel(x, y) -> (r, g, b) reader."""

    def __init__(self, width, height, data, stride, bpp, order, masks):
        self.width, self.height = width, height
        self._data, self._stride, self._bpp = data, stride, bpp // 8
        self._order = "little" if order == 0 else "big"
        self._shifts = [(m, (m & -m).bit_length() - 1) for m in masks]

    def pixel(self, x, y):
        at = y * self._stride + x * self._bpp
        v = int.from_bytes(self._data[at:at + self._bpp], self._order)
        return tuple(((v & m) >> s) * 255 // (m >> s) for m, s in self._shifts)


def grab(env):
    """The whole root window of the display named in env."""
    raw = subprocess.run(["xwd", "-root", "-silent"], env=env, check=True,
                         stdout=subprocess.PIPE).stdout
    f = struct.unpack(">25I", raw[:100])
    header, fmt, width, height = f[0], f[2], f[4], f[5]
    order, bpp, stride = f[7], f[11], f[12]
    masks, ncolors = (f[14], f[15], f[16]), f[19]
    if fmt != 2 or bpp not in (24, 32):
        raise RuntimeError("unexpected xwd format %d/%d" % (fmt, bpp))
    start = header + ncolors * 12
    return Shot(width, height, raw[start:start + stride * height], stride, bpp, order, masks)
