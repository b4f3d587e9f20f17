#!/usr/bin/env python3
"""Draws the board window's bitmaps and writes them as XPM files here.

Squares: a 30 x 30 field in a one-pixel black frame. Pieces: black outside
the shape, body colour with a highlight along the upper left edges. Masks:
white outside, black on the piece grown by one pixel on every side, so that
each piece is painted with a black outline. Run it again after changing the
drawings; the XPM files are what the library compiles in.
"""
import os

SIZE = 32
HERE = os.path.dirname(os.path.abspath(__file__))

BLACK, WHITE = "#000000", "#FFFFFF"
DARK_CYAN, CYAN = "#008080", "#00FFFF"
PIECE_COLOURS = {"White": ("#808000", "#FFFF00"), "Black": ("#800000", "#FF0000")}


def rows_shape(widths, extra=()):
    """A shape symmetric about the centre: row -> half width in pixels."""
    cells = set()
    for y, hw in widths.items():
        for x in range(16 - hw, 16 + hw):
            cells.add((x, y))
    return cells | set(extra)


def spread(start, stop, hw_from, hw_to):
    """Half widths changing evenly over rows start..stop."""
    n = stop - start
    return {start + i: round(hw_from + (hw_to - hw_from) * i / max(n, 1)) for i in range(n + 1)}


def polygon(points):
    cells = set()
    for y in range(SIZE):
        for x in range(SIZE):
            px, py, inside = x + 0.5, y + 0.5, False
            for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]):
                if (y1 > py) != (y2 > py) and px < x1 + (py - y1) * (x2 - x1) / (y2 - y1):
                    inside = not inside
            if inside:
                cells.add((x, y))
    return cells


def disc(cx, cy, r):
    return {(x, y) for y in range(SIZE) for x in range(SIZE)
            if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r}


BASE = {24: 9, 25: 9, 26: 9, 27: 9}


def pawn():
    w = {6: 2, 7: 3, 8: 4, 9: 4, 10: 4, 11: 4, 12: 3, 13: 5, 14: 5, 15: 3, 16: 3, 17: 3,
         18: 4, 19: 4, 20: 5, 21: 6, 22: 7, 23: 8}
    return rows_shape({**w, **BASE}), set()


def rook():
    merlons = {(x, y) for y in (5, 6, 7) for x in list(range(8, 12)) + list(range(14, 18)) + list(range(20, 24))}
    w = {8: 8, 9: 8, 10: 7, 11: 6, **{y: 5 for y in range(12, 22)}, 22: 6, 23: 7}
    detail = {(x, 10) for x in range(10, 22)} | {(x, 21) for x in range(12, 20)}
    return rows_shape({**w, **BASE}, merlons), detail


def bishop():
    w = {3: 1, 4: 2, 5: 2, 6: 1, 7: 3, 8: 4, 9: 5, 10: 5, 11: 6, 12: 6, 13: 6, 14: 6, 15: 5,
         16: 5, 17: 4, 18: 3, 19: 5, 20: 3, 21: 3, 22: 4, 23: 6}
    slit = {(18, 9), (17, 10), (16, 11), (15, 12), (19, 8)}
    return rows_shape({**w, **BASE}), slit | {(x, 19) for x in range(12, 20)}


def queen():
    cells = set()
    for cx in (6.0, 11.0, 16.0, 21.0, 26.0):
        cells |= disc(cx, 5.0, 1.8)
        for y in range(6, 10):
            hw = (y - 5) * 0.9
            cells |= {(x, y) for x in range(SIZE) if abs(x + 0.5 - cx) < hw}
    w = {**spread(9, 19, 10, 5), 20: 7, 21: 5, 22: 5, 23: 7, 24: 10, 25: 10, 26: 10, 27: 10}
    return cells | rows_shape(w), {(x, 20) for x in range(10, 22)}


def king():
    cross = {(x, y) for y in range(2, 9) for x in (15, 16)} | {(x, y) for y in (4, 5) for x in range(12, 20)}
    w = {9: 3, 10: 5, 11: 7, 12: 8, **spread(13, 18, 8, 5), 19: 7, 20: 5, 21: 5, 22: 5, 23: 7,
         24: 10, 25: 10, 26: 10, 27: 10}
    return cross | rows_shape(w), {(x, 19) for x in range(10, 22)} | {(x, 12) for x in range(9, 23)}


def knight():
    head = polygon([(16, 3), (19, 6), (23, 8), (26, 13), (27, 19), (26, 23), (10, 23), (11, 19),
                    (15, 15), (12, 15), (8, 18), (5, 17), (4, 13), (11, 7), (14, 5)])
    eye = {(13, 10), (14, 10)}
    nostril = {(6, 14)}
    return head | rows_shape({23: 8, **BASE}), eye | nostril


PIECES = {"Pawn": pawn, "Knight": knight, "Bishop": bishop, "Rook": rook, "Queen": queen, "King": king}


def highlight(cells):
    """Body cells along the upper left edge of the shape."""
    return {(x, y) for (x, y) in cells
            if (x - 1, y) not in cells or (x - 2, y) not in cells or ((x, y - 1) not in cells and x < 16)}


def grow(cells):
    return {(x + dx, y + dy) for (x, y) in cells for dx in (-1, 0, 1) for dy in (-1, 0, 1)}


def write_xpm(name, palette, pixel):
    chars = {colour: ch for colour, ch in zip(palette, ".#+oy")}
    lines = ['"%d %d %d 1"' % (SIZE, SIZE, len(palette))]
    lines += ['"%s c %s"' % (chars[c], c) for c in palette]
    lines += ['"%s"' % "".join(chars[pixel(x, y)] for x in range(SIZE)) for y in range(SIZE)]
    with open(os.path.join(HERE, name + ".xpm"), "w") as f:
        f.write("/* XPM */\nstatic const char* const %s_xpm[] = {\n" % name)
        f.write(",\n".join(lines) + "\n};\n")


def square(fill):
    return lambda x, y: BLACK if x in (0, SIZE - 1) or y in (0, SIZE - 1) else fill


def piece_image(body, detail, colours):
    lit = highlight(body)

    def pixel(x, y):
        if (x, y) not in body or (x, y) in detail:
            return BLACK
        return colours[1] if (x, y) in lit else colours[0]
    return pixel


def main():
    write_xpm("black", [BLACK, DARK_CYAN], square(DARK_CYAN))
    write_xpm("white", [BLACK, CYAN], square(CYAN))
    for kind, draw in PIECES.items():
        body, detail = draw()
        for side, colours in PIECE_COLOURS.items():
            write_xpm(side + kind, [BLACK, colours[0], colours[1]], piece_image(body, detail, colours))
        mask = grow(body - detail)
        write_xpm(kind + "Mask", [BLACK, WHITE], lambda x, y: BLACK if (x, y) in mask else WHITE)

    # The icon: a knight on a four by four board of the two square colours.
    body, detail = knight()
    image = piece_image(body, detail, PIECE_COLOURS["White"])
    mask = grow(body - detail)

    def icon(x, y):
        if (x, y) in mask:
            return image(x, y)
        return DARK_CYAN if (x // 8 + y // 8) % 2 else CYAN
    write_xpm("ChessIcon", [BLACK, DARK_CYAN, CYAN] + list(PIECE_COLOURS["White"]), icon)


if __name__ == "__main__":
    main()
