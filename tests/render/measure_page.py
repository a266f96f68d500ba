#!/usr/bin/env python3
"""Measures a printed page rendered to a grey PGM (pdftoppm -gray -r DPI), in millimetres.

  marks PAGE.pgm DPI X,Y ...      the centre of the cross mark near each X,Y (mm): "X Y" a line
  ticks PAGE.pgm DPI              the middles of the top ruler's ticks, 1.5 mm below the edge
  box PAGE.pgm DPI                the box of everything marked: "LEFT TOP RIGHT BOTTOM"
  dataonly WHOLE.pgm DATA.pgm DPI "STRAY LONGEST": dark pixels of DATA where WHOLE is light, and the
                                  longest dark run along a row or down a column of DATA (mm)
"""
import sys


def read_pgm(path):
    with open(path, 'rb') as f:
        data = f.read()
    fields = []
    at = 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b'#':
            while data[at:at + 1] not in (b'\n', b''):
                at += 1
            continue
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    if fields[0] != b'P5' or int(fields[3]) > 255:
        sys.exit(f'{path}: not an 8-bit grey PGM')
    width, height = int(fields[1]), int(fields[2])
    pixels = data[at + 1:at + 1 + width * height]
    return width, height, pixels


def dark(page, x, y):
    width, height, pixels = page
    return 0 <= x < width and 0 <= y < height and pixels[y * width + x] < 128


def middle(counts, offset):
    most = max(counts)
    picked = [k for k, c in enumerate(counts) if most > 0 and c * 2 > most]
    return offset + sum(picked) / len(picked) + 0.5 if picked else float('nan')


def cross(page, x_mm, y_mm, per_mm):
    # The column of the upper arm (3.5 to 7 mm above the centre) and the row of the left arm.
    cx, cy = int(x_mm * per_mm), int(y_mm * per_mm)
    window = int(4 * per_mm)
    reach = range(int(3.5 * per_mm), int(7 * per_mm))
    columns = [sum(dark(page, cx + d, cy - k) for k in reach) for d in range(-window, window + 1)]
    rows = [sum(dark(page, cx - k, cy + d) for k in reach) for d in range(-window, window + 1)]
    return middle(columns, cx - window) / per_mm, middle(rows, cy - window) / per_mm


def runs(values):
    out, start = [], None
    for k, v in enumerate(values + [False]):
        if v and start is None:
            start = k
        elif not v and start is not None:
            out.append((start, k))
            start = None
    return out


def main():
    what = sys.argv[1]
    if what == 'dataonly':
        whole, data, dpi = read_pgm(sys.argv[2]), read_pgm(sys.argv[3]), float(sys.argv[4])
        width, height, pixels = data
        if whole[:2] != data[:2]:
            sys.exit('the pages differ in size')
        stray = sum(1 for k in range(width * height) if pixels[k] < 100 and whole[2][k] > 200)
        longest = 0
        for y in range(height):
            row = [pixels[y * width + x] < 128 for x in range(width)]
            longest = max([longest] + [b - a for a, b in runs(row)])
        for x in range(width):
            column = [pixels[y * width + x] < 128 for y in range(height)]
            longest = max([longest] + [b - a for a, b in runs(column)])
        print(stray, f'{longest / dpi * 25.4:.2f}')
        return
    page, dpi = read_pgm(sys.argv[2]), float(sys.argv[3])
    per_mm = dpi / 25.4
    width, height, pixels = page
    if what == 'marks':
        for spot in sys.argv[4:]:
            x, y = (float(v) for v in spot.split(','))
            mx, my = cross(page, x, y, per_mm)
            print(f'{mx:.3f} {my:.3f}')
    elif what == 'ticks':
        y = int(1.5 * per_mm)
        row = [dark(page, x, y) for x in range(width)]
        print(' '.join(f'{(a + b) / 2 / per_mm:.3f}' for a, b in runs(row)))
    elif what == 'box':
        xs, ys = [], []
        for y in range(height):
            line = pixels[y * width:(y + 1) * width]
            marked = [x for x in range(width) if line[x] < 250]
            if marked:
                xs += [marked[0], marked[-1]]
                ys.append(y)
        print(f'{min(xs) / per_mm:.3f} {min(ys) / per_mm:.3f} {(max(xs) + 1) / per_mm:.3f} {(max(ys) + 1) / per_mm:.3f}')
    else:
        sys.exit(__doc__)


if __name__ == '__main__':
    main()
