#!/usr/bin/env bash
# Removes what `make install` put under DESTDIR and PREFIX: the install
# rules of the build folder are run into a scratch folder to list the
# files, and each is removed from its installed place; Quarnel's doc folder
# goes too when that leaves it empty.
set -eu
build=$1
prefix=$2
destdir=${3:-}
staged=$(mktemp -d)
trap 'rm -rf "$staged"' EXIT
DESTDIR="$staged" cmake --install "$build" --prefix "$prefix" > /dev/null
(cd "$staged$prefix" && find . ! -type d) | while read -r file; do
  installed="$destdir$prefix/${file#./}"
  if [ -e "$installed" ] || [ -L "$installed" ]; then
    rm -f "$installed"
    echo "removed $installed"
  fi
done
rmdir "$destdir$prefix/share/doc/quarnel" 2> /dev/null || true
