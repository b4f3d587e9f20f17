#!/usr/bin/python3
"""Writes analyser/support/case_folding_table.inc: Unicode's simple case
folding, one {code point, folded code point} pair for every code point that
folds to another, in code point order.

Simple folding maps one code point to one. Python gives the full folding
(str.casefold, where "ß" becomes "ss"); where that is one code point it is
the simple folding too, and where it is longer the simple folding is the
lower case when that is one code point ("ẞ" to "ß"), else none ("İ").

Run it with the system Python (/usr/bin/python3) from the repository root;
the table names the Unicode version it was made from.
"""
import sys
import unicodedata


def simple_folding(code):
    char = chr(code)
    folded = char.casefold()
    if len(folded) != 1:
        folded = char.lower()
    if len(folded) != 1 or folded == char:
        return None
    return ord(folded)


def main():
    pairs = []
    for code in range(sys.maxunicode + 1):
        if 0xD800 <= code <= 0xDFFF:
            continue
        folded = simple_folding(code)
        if folded is not None:
            pairs.append((code, folded))
    lines = [
        "// Unicode %s simple case folding, made by tools/make_case_folding.py;"
        % unicodedata.unidata_version,
        "// do not edit. {code point, folded code point}, in code point order.",
    ]
    row = []
    for code, folded in pairs:
        row.append("{0x%04X, 0x%04X}," % (code, folded))
        if len(row) == 6:
            lines.append(" ".join(row))
            row = []
    if row:
        lines.append(" ".join(row))
    with open("analyser/support/case_folding_table.inc", "w", encoding="ascii") as out:
        out.write("\n".join(lines) + "\n")
    print("%d pairs" % len(pairs))


if __name__ == "__main__":
    main()
