# picture.py - small measurements on screenshots for the end-to-end tests.
#   changed A B [x1 y1 x2 y2]   pixels that differ by more than 24 in a channel, outside the box
#   bbox A B                    "x1 y1 x2 y2" of the differing pixels, or "none"
#   textwidth PNG X0 X1         width of the black scoreboard text over the progress bar in x0..x1
#   colour PNG X Y              "R,G,B"
#   box PNG R,G,B               "x1 y1 x2 y2" of the pixels of that colour (within 12), or "none"
#   sprites PNG TOP             "magenta shadow stray" on the play field below row TOP: magenta pixels,
#                               shadow pixels, and shadow pixels whose sprite pixel (24 up and left)
#                               shows the field or magenta, as a square shadow's corners do
import subprocess
import sys


def load(path):
    out = subprocess.run(['convert', path, '-depth', '8', 'rgb:-'], capture_output=True, check=True).stdout
    size = subprocess.run(['identify', '-format', '%w %h', path], capture_output=True, text=True,
                          check=True).stdout.split()
    return int(size[0]), int(size[1]), out


def px(img, x, y):
    w, _, data = img
    i = (y * w + x) * 3
    return data[i], data[i + 1], data[i + 2]


def differing(a, b):
    w, h, da = a
    _, _, db = b
    for i in range(0, w * h * 3, 3):
        if abs(da[i] - db[i]) > 24 or abs(da[i + 1] - db[i + 1]) > 24 or abs(da[i + 2] - db[i + 2]) > 24:
            yield (i // 3) % w, (i // 3) // w


def main():
    cmd = sys.argv[1]
    if cmd == 'changed':
        a, b = load(sys.argv[2]), load(sys.argv[3])
        box = [int(v) for v in sys.argv[4:8]] if len(sys.argv) >= 8 else None
        n = 0
        for x, y in differing(a, b):
            if box and box[0] <= x <= box[2] and box[1] <= y <= box[3]:
                continue
            n += 1
        print(n)
    elif cmd == 'bbox':
        a, b = load(sys.argv[2]), load(sys.argv[3])
        pts = list(differing(a, b))
        if not pts:
            print('none')
        else:
            xs = [p[0] for p in pts]
            ys = [p[1] for p in pts]
            print(min(xs), min(ys), max(xs), max(ys))
    elif cmd == 'textwidth':
        img = load(sys.argv[2])
        x0, x1 = int(sys.argv[3]), int(sys.argv[4])

        def bar(x, y):
            r, g, b = px(img, x, y)
            grey = abs(r - 151) < 12 and abs(g - 151) < 12 and abs(b - 151) < 12
            return grey or (r < 30 and g > 220 and b < 30)

        # The bar's lowest row holds a long run of its grey or green; the text above it is black.
        bottom = start = None
        for y in range(1, 80):
            run = 0
            for x in range(x0, x1):
                run = run + 1 if bar(x, y) else 0
                if run >= 50:
                    bottom = y
                    break
        if bottom is None:
            print(0)
            return
        for x in range(x0, x1):
            if bar(x, bottom):
                start = x
                break
        end = max(x for x in range(start, x1) if bar(x, bottom))
        right = start
        for y in range(1, bottom + 1):
            for x in range(start, end + 1):
                if max(px(img, x, y)) < 20:
                    right = max(right, x)
        print(right - start)
    elif cmd == 'sprites':
        img = load(sys.argv[2])
        w, h, _ = img
        top = int(sys.argv[3])
        offset = 24  # the drop shadow's offset from its sprite, right and down

        def kind(c):
            r, g, b = c
            if r >= 200 and g <= 80 and b >= 200:
                return 'm'  # magenta
            grass = g >= 90 and r <= 40 and b <= 40
            border = 130 <= r <= 180 and 55 <= g <= 125 and b <= 40
            olive = 100 <= r <= 125 and 100 <= g <= 125 and b <= 20  # the border in 256 colours
            if grass or border or olive:
                return 'f'  # the field
            if max(c) <= 95 and max(c) - min(c) >= 20:
                return 's'  # the field darkened (black tyres are grey, so not counted)
            return 'b'  # a sprite's own colours

        kinds = [[kind(px(img, x, y)) for x in range(w)] for y in range(h)]
        n_magenta = sum(row.count('m') for row in kinds[top:])
        n_shadow = n_stray = 0
        for y in range(top + offset, h):
            for x in range(offset, w):
                if kinds[y][x] != 's':
                    continue
                # Dark edges of a sprite look like shadow: only dark pixels away from sprite colours count.
                if any(kinds[yy][xx] == 'b' for yy in range(y - 2, min(h, y + 3))
                       for xx in range(x - 2, min(w, x + 3))):
                    continue
                n_shadow += 1
                if kinds[y - offset][x - offset] in 'fm':
                    n_stray += 1
        print(n_magenta, n_shadow, n_stray)
    elif cmd == 'box':
        img = load(sys.argv[2])
        w, h, _ = img
        want = [int(v) for v in sys.argv[3].split(',')]
        pts = [(x, y) for y in range(h) for x in range(w)
               if all(abs(a - b) <= 12 for a, b in zip(px(img, x, y), want))]
        if not pts:
            print('none')
        else:
            print(min(p[0] for p in pts), min(p[1] for p in pts), max(p[0] for p in pts), max(p[1] for p in pts))
    elif cmd == 'colour':
        img = load(sys.argv[2])
        print('%d,%d,%d' % px(img, int(sys.argv[3]), int(sys.argv[4])))


main()
