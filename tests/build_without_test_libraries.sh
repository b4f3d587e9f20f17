#!/usr/bin/env bash
# `make run` on a machine that has only what the program needs: GoogleTest
# and Google Benchmark are hidden from CMake, a fresh build folder is
# configured and built through the Makefile, and the program is started on
# the bundled sample. The build must show no compiler warning and build no
# test.
set -u
src=$(cd "$(dirname "$0")/.." && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
hidden="-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON"

fail() {
  echo "FAIL: $1"
  exit 1
}

printf '\n\nq\n' | make -s -C "$src" run BUILD="$dir/build" JOBS="${JOBS:-4}" CMAKE_FLAGS="$hidden" \
  > "$dir/log" 2>&1 || { cat "$dir/log"; fail "make run does not work without the test libraries"; }
if grep -i "warning" "$dir/log"; then fail "the build shows compiler warnings"; fi
grep -q "^ Analysis complete$" "$dir/log" || { cat "$dir/log"; fail "the run did not reach the analysis"; }
grep -q "^ Done$" "$dir/log" || { cat "$dir/log"; fail "the run did not end normally"; }
[ -e "$dir/build/tests" ] && fail "tests were configured without GoogleTest"
echo "make run works without GoogleTest and Google Benchmark"
