#!/usr/bin/env python3
"""Checks the icons in resources/ against the script that draws them.

    tests/icons/check.py

- each .ico in resources/ is byte for byte what tools/make-icons.py makes;
- each holds 16, 24, 32, 48, 64 and 256 pixels, smallest first, the 256 as a
  PNG, every entry's header telling its own size;
- each 32-pixel image is the 16-colour image the desk has always shown
  (image32.sha256 beside this script holds their SHA-256s);
- every other size shows the same picture: laid over the 32-pixel image it
  matches nearly everywhere, so no size is upside down or shifted, and its
  alpha and its AND mask agree.
Standard library only; the exit status is 1 on any fault, each one printed.
"""

import hashlib
import os
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
RESOURCES = os.path.join(ROOT, 'resources')
SIZES = [16, 24, 32, 48, 64, 256]
# Shapes sampled at another size move their edges by up to a pixel, which
# the comparison allows; what little is drawn otherwise at 16 and 24 pixels
# stays well inside this, and a flipped or shifted picture falls far below.
MIN_AGREEMENT = 0.95

faults = []


def fault(name, text):
    faults.append('%s: %s' % (name, text))


def entries(data):
    reserved, kind, count = struct.unpack_from('<HHH', data, 0)
    if (reserved, kind) != (0, 1):
        raise ValueError('not an icon file (reserved %d, type %d)' % (reserved, kind))
    found = []
    for i in range(count):
        w, h, colours, _, planes, bpp, length, offset = struct.unpack_from('<BBBBHHII', data, 6 + 16 * i)
        if offset + length > len(data):
            raise ValueError('entry %d runs past the end of the file' % i)
        found.append({'width': w or 256, 'height': h or 256, 'colours': colours, 'planes': planes,
                      'bpp': bpp, 'image': data[offset:offset + length]})
    return found


def decode_png(image):
    """The pixels of an 8-bit RGBA PNG as rows of (r, g, b, a)."""
    pos, idat, header = 8, b'', None
    if image[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError('no PNG signature')
    while pos < len(image):
        length, kind = struct.unpack_from('>I4s', image, pos)
        body = image[pos + 8:pos + 8 + length]
        if zlib.crc32(kind + body) != struct.unpack_from('>I', image, pos + 8 + length)[0]:
            raise ValueError('bad CRC in %r' % kind)
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    width, height, depth, colour_type, _, _, interlace = header
    if (depth, colour_type, interlace) != (8, 6, 0):
        raise ValueError('not 8-bit RGBA without interlace')
    raw = zlib.decompress(idat)
    stride = width * 4 + 1
    rows = []
    for y in range(height):
        line = raw[y * stride:(y + 1) * stride]
        if line[0] != 0:
            raise ValueError('row filter %d, the script writes none' % line[0])
        rows.append([tuple(line[1 + 4 * x:5 + 4 * x]) for x in range(width)])
    return width, height, rows


def decode_dib(image):
    """The pixels of a 4 or 32 bpp icon bitmap, top-down, as rows of (r, g, b, a)."""
    size, width, height, _, bpp = struct.unpack_from('<IiiHH', image, 0)
    if height != 2 * width:
        raise ValueError('bitmap height %d is not twice its width %d' % (height, width))
    pos = size
    palette = []
    if bpp == 4:
        palette = [struct.unpack_from('<4B', image, pos + 4 * i) for i in range(16)]
        pos += 64
    row_bytes = (width * bpp + 31) // 32 * 4
    mask_bytes = (width + 31) // 32 * 4
    mask_at = pos + row_bytes * width
    rows = []
    for y in range(width - 1, -1, -1):
        colour_row = image[pos + y * row_bytes:pos + (y + 1) * row_bytes]
        mask_row = image[mask_at + y * mask_bytes:mask_at + (y + 1) * mask_bytes]
        row = []
        for x in range(width):
            clear = mask_row[x // 8] >> (7 - x % 8) & 1
            if bpp == 4:
                b, g, r, _ = palette[colour_row[x // 2] >> (0 if x % 2 else 4) & 0xF]
                a = 0 if clear else 255
            else:
                b, g, r, a = colour_row[4 * x:4 * x + 4]
                if (a == 0) != bool(clear):
                    raise ValueError('alpha and mask disagree at (%d, %d)' % (x, width - 1 - y))
            row.append((r, g, b, a))
        rows.append(row)
    return width, bpp, rows


def look(rows, x, y):
    r, g, b, a = rows[y][x]
    return None if a == 0 else (r, g, b)


def check_icon(name, data, sums):
    try:
        found = entries(data)
    except ValueError as e:
        fault(name, str(e))
        return
    sizes = [e['width'] for e in found]
    if sizes != SIZES:
        fault(name, 'sizes %s, not %s' % (sizes, SIZES))
        return
    pictures = {}
    for e in found:
        size = e['width']
        try:
            if e['height'] != size or e['planes'] != 1:
                raise ValueError('entry says %dx%d with %d planes' % (size, e['height'], e['planes']))
            if size == 256:
                width, height, rows = decode_png(e['image'])
                if (width, height) != (256, 256) or e['bpp'] != 32:
                    raise ValueError('PNG of %dx%d in an entry of %d bpp' % (width, height, e['bpp']))
            else:
                width, bpp, rows = decode_dib(e['image'])
                want = (16, 4) if size == 32 else (0, 32)
                if width != size or (e['colours'], e['bpp']) != want or bpp != e['bpp']:
                    raise ValueError('bitmap of %d px, %d bpp in an entry of %d colours, %d bpp'
                                     % (width, bpp, e['colours'], e['bpp']))
        except (ValueError, struct.error, zlib.error) as err:
            fault(name, '%d px: %s' % (size, err))
            continue
        pictures[size] = rows
    image32 = found[2]['image']
    if hashlib.sha256(image32).hexdigest() != sums.get(name):
        fault(name, 'the 32-pixel image is not the one the desk has always shown')
    if 32 not in pictures:
        return
    design = pictures[32]
    for size, rows in pictures.items():
        small, s, big, b = (rows, size, design, 32) if size < 32 else (design, 32, rows, size)
        share = agreement(small, s, big, b)
        if share < MIN_AGREEMENT:
            fault(name, '%d px shows the 32-pixel picture at only %.0f %% of its pixels' % (size, 100 * share))


def agreement(small, s, big, b):
    """The share of the smaller picture's pixels whose colour (or transparency)
    shows in the same place of the larger one, a pixel either side allowed."""
    hits = 0
    for y in range(s):
        for x in range(s):
            want = look(small, x, y)
            xs = range(max(x * b // s - 1, 0), min((x + 1) * b // s + 1, b))
            ys = range(max(y * b // s - 1, 0), min((y + 1) * b // s + 1, b))
            hits += any(look(big, X, Y) == want for Y in ys for X in xs)
    return hits / (s * s)


def main():
    with open(os.path.join(HERE, 'image32.sha256')) as f:
        sums = {name: digest for digest, name in (line.split() for line in f if line.strip())}
    committed = sorted(n for n in os.listdir(RESOURCES) if n.endswith('.ico'))
    if committed != sorted(sums):
        fault('resources', 'icons %s, expected %s' % (committed, sorted(sums)))
    with tempfile.TemporaryDirectory() as out:
        subprocess.run([sys.executable, os.path.join(ROOT, 'tools', 'make-icons.py'), out],
                       check=True, stdout=subprocess.DEVNULL)
        made = sorted(n for n in os.listdir(out) if n.endswith('.ico'))
        if made != committed:
            fault('tools/make-icons.py', 'makes %s, resources/ holds %s' % (made, committed))
        for name in committed:
            with open(os.path.join(RESOURCES, name), 'rb') as f:
                data = f.read()
            fresh = os.path.join(out, name)
            if os.path.exists(fresh):
                with open(fresh, 'rb') as f:
                    if f.read() != data:
                        fault(name, 'differs from what tools/make-icons.py makes; rerun it and commit')
            check_icon(name, data, sums)
    for line in faults:
        print(line)
    if not faults:
        print('%d icons, each in %d sizes, as the script draws them' % (len(committed), len(SIZES)))
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
