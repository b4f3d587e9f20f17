#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, where it can
# (root with apt-get); otherwise names what is missing. Tests that need a
# missing tool report themselves skipped.
set -u
packages=(cmake g++ make libgtest-dev libgmock-dev libbenchmark-dev libx11-dev
          xvfb xdotool x11-apps imagemagick clang libclang-rt-14-dev pgn-extract python3 scid
          groff-base python3-dask python3-distributed)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >/dev/null 2>&1 || true
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null 2>&1 \
    || apt-get install -y -qq "${missing[@]}" || echo "could not install all of: ${missing[*]}"
else
  echo "missing packages (install them with apt-get): ${missing[*]}"
fi
exit 0
