#!/usr/bin/env bash
# builds.sh SOURCE FOLDER gcc|clang: configures the tree as a distribution
# would (Release) with the given compiler and builds everything, tests
# included, with warnings as errors: any warning fails. The folder is kept,
# so that later runs build only what changed. Exits 77 (skipped) when the
# compiler is not installed, and on a machine of fewer than 4 processors
# (two whole builds there would take the test run past its time) unless
# FWY_RELEASE_BUILDS=1 asks for them.
set -uo pipefail
source=$1 folder=$2 compiler=$3
case $compiler in
  gcc) cc=gcc cxx=g++ ;;
  clang) cc=clang cxx=clang++ ;;
  *) echo "unknown compiler: $compiler"; exit 2 ;;
esac
if ! command -v "$cxx" >/dev/null || ! command -v "$cc" >/dev/null; then
  echo "$cxx is not installed: skipped"
  exit 77
fi
if [ "$(nproc)" -lt 4 ] && [ "${FWY_RELEASE_BUILDS:-}" != 1 ]; then
  echo "fewer than 4 processors: skipped (FWY_RELEASE_BUILDS=1 runs it)"
  exit 77
fi
# Below the other tests in priority: they drive terminals against the clock.
run() { nice -n 10 "$@"; }
if ! out=$(CC=$cc CXX=$cxx run cmake -S "$source" -B "$folder" -DCMAKE_BUILD_TYPE=Release \
             -DFWY_WARNINGS_AS_ERRORS=ON 2>&1); then
  printf '%s\n' "$out"
  exit 1
fi
if ! out=$(run cmake --build "$folder" -j 4 2>&1); then
  printf '%s\n' "$out" | grep -E -A3 'error|warning' | head -60
  exit 1
fi
echo "$cxx Release build: no warning"
