#!/usr/bin/env python3
"""Counts, independently of Quarnel, the games that played each move at each
position: each game once at a position, for the move it played at its first
arrival there within the plies, with its result. The games are replayed by
pgn-extract (--fencomments gives the position after every move); a game from
a set-up position (a FEN tag) is left out, as Quarnel leaves it out.

Then checks every row of Quarnel's table export against these counts.
Usage: game_counts.py PGN_EXTRACT_OUTPUT TABLE PLIES
"""
import re
import sys
from collections import defaultdict

START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w"


def key(fen, ply):
    """A position as the tree knows it: the placement and the side to move.
    The starting position is a position of its own only before any move."""
    placement_side = " ".join(fen.split()[:2])
    return (placement_side, placement_side == START and ply == 0)


def plain(move):
    return move.rstrip("+#").replace("0-0-0", "O-O-O").replace("0-0", "O-O")


def games(text):
    """(result, [(san, fen after)]) of each game without a FEN tag."""
    for block in re.split(r"\n(?=\[Event )", text):
        if re.search(r'^\[FEN ', block, re.M):
            continue
        result = re.search(r'^\[Result "([^"]*)"\]', block, re.M)
        body = "\n".join(l for l in block.split("\n") if not l.startswith("["))
        moves = re.findall(r"(?:\d+\.+\s*)?(\S+)\s+\{\s*([^}]*?)\s*\}", body)
        terminator = body.split()[-1] if body.split() else "*"
        yield terminator, [(plain(m), f) for m, f in moves]


def count(text, plies):
    counts = defaultdict(lambda: [0, 0, 0, 0])
    for result, moves in games(text):
        fens = [START + " KQkq - 0 1"] + [f for _, f in moves]
        reached = min(plies, len(moves))
        seen = set()
        for i in range(reached):
            k = key(fens[i], i)
            if k in seen:
                continue
            seen.add(k)
            c = counts[(k, moves[i][0])]
            c[0] += 1
            c[{"1-0": 1, "0-1": 3}.get(result, 2)] += 1
    return counts


def main():
    pgn, table, plies = sys.argv[1], sys.argv[2], int(sys.argv[3])
    counts = count(open(pgn, encoding="latin-1").read(), plies)
    rows = open(table, encoding="latin-1").read().split("\n")
    header = rows[0].split("\t")
    col = {name: header.index(name) for name in ("fen", "move", "games", "white_wins", "draws", "black_wins")}
    bad = 0
    checked = 0
    for row in rows[1:]:
        if not row:
            continue
        f = row.split("\t")
        fen = f[col["fen"]]
        ply = 0 if fen.split()[-1] == "1" and fen.split()[-2] == "0" and fen.split()[1] == "w" else 1
        want = counts.get((key(fen, ply), plain(f[col["move"]])), [0, 0, 0, 0])
        got = [int(f[col[c]]) for c in ("games", "white_wins", "draws", "black_wins")]
        checked += 1
        if got != want:
            bad += 1
            if bad <= 10:
                print(f"{fen} {f[col['move']]}: table {got}, counted {want}")
    print(f"{checked} rows checked, {bad} differ")
    return 1 if bad or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
