#!/usr/bin/env bash
# make install into a scratch DESTDIR under a PREFIX of its own: the program,
# the library under its soname, the man page and the README are there; the
# installed program finds its library beside its bin folder, not in the
# build, and runs from another folder as the built one does; make uninstall
# then takes every file away.
set -u
src=$1
build=$2
games=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dest=$work/dest
prefix=/opt/quarnel
root=$dest$prefix
status=0
fail() { echo "$*"; status=1; }
# A make started from make's test target must not take its parent's jobs.
submake() { env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -s -C "$src" BUILD="$build" JOBS=2 "$@"; }

submake install DESTDIR="$dest" PREFIX="$prefix" > "$work/log" 2>&1 || { cat "$work/log"; fail "make install failed"; exit 1; }
soname=$(readelf -d "$build/libvellix.so" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
[ -n "$soname" ] || fail "libvellix.so has no soname"
for file in bin/quarnel "lib/$soname" share/man/man1/quarnel.1 share/doc/quarnel/README.md; do
  [ -f "$root/$file" ] || fail "$file is not installed"
done
readelf -d "$root/bin/quarnel" | grep -q "NEEDED.*\[$soname\]" || fail "the program does not ask for $soname"
readelf -d "$root/bin/quarnel" | grep -q 'R\(UN\)\{0,1\}PATH.*\[\$ORIGIN/../lib\]' || fail "the program's search path is not \$ORIGIN/../lib"
found=$(env -u LD_LIBRARY_PATH ldd "$root/bin/quarnel" | sed -n "s/^\s*$soname => \(\S*\).*/\1/p")
[ "$(realpath -ms "$found")" = "$root/lib/$soname" ] || fail "the installed program takes its library from '$found'"

mkdir "$work/elsewhere"
cd "$work/elsewhere" || exit 1
export XDG_CONFIG_HOME="$work/config"
args=(--plies 12 --min-games 5 --export-tsv - "$games")
env -u LD_LIBRARY_PATH "$root/bin/quarnel" "${args[@]}" > installed.tsv 2> installed.txt || fail "installed program: exit $?"
"$build/quarnel" "${args[@]}" > built.tsv 2> /dev/null
[ -s installed.tsv ] && cmp -s installed.tsv built.tsv || fail "the installed program's table differs from the built one's"
grep -q "^ Done$" installed.txt || fail "the installed program did not end normally: $(tail -3 installed.txt)"

submake uninstall DESTDIR="$dest" PREFIX="$prefix" > "$work/log" 2>&1 || { cat "$work/log"; fail "make uninstall failed"; }
left=$(find "$dest" ! -type d)
[ -z "$left" ] || fail "left after make uninstall: $left"
[ -e "$root/share/doc/quarnel" ] && fail "share/doc/quarnel is left after make uninstall"
exit $status
