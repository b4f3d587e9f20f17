#!/usr/bin/env bash
# The man page renders without a warning, and its OPTIONS are the options
# that --help lists, each as an entry of its own; every line of --help fits
# a terminal of 80 columns.
set -u
program=$1
page=$2
command -v groff > /dev/null || { echo "groff is not installed"; exit 77; }
status=0
fail() { echo "$*"; status=1; }

warnings=$(groff -man -ww -z "$page" 2>&1) || fail "groff failed on $page"
[ -z "$warnings" ] || fail "groff warns: $warnings"

help=$("$program" --help) || fail "--help failed"
long=$(awk 'length($0) > 80' <<< "$help")
[ -z "$long" ] || fail "--help lines longer than 80 columns: $long"

# The entries: "       --plies N" or "       -h, --help", in the OPTIONS section.
entries=$(groff -man -Tascii -P-cbou "$page" | sed -n '/^OPTIONS$/,/^[A-Z]/p' |
          sed -n 's/^       \(-[a-z], \)\{0,1\}\(--[a-z-]*\).*/\2/p' | sort -u)
listed=$(sed -n 's/^  \(-[a-z], \|    \)\(--[a-z-]*\).*/\2/p' <<< "$help" | sort -u)
[ -n "$listed" ] || fail "no option found in --help"
missing=$(comm -23 <(echo "$listed") <(echo "$entries"))
[ -z "$missing" ] || fail "options of --help without an entry in $page:" $missing
stale=$(comm -13 <(echo "$listed") <(echo "$entries"))
[ -z "$stale" ] || fail "entries of $page that --help does not list:" $stale
exit $status
