#!/bin/sh
# The Windows console program: cross-built with mingw-w64 (statically linked),
# then the unit tests and the end-to-end suite run under Wine.
#
# --repeat N runs the tests N times, each from a cold Wine (its server
# stopped and the prefix started anew), and fails unless every round passed:
# the way to show that the pass does not fail now and then.
set -eu
cd "$(dirname "$0")/../.."

repeat=1
if [ "${1:-}" = "--repeat" ]; then
  repeat=${2:?"windows.sh: --repeat needs a count"}
  shift 2
fi

build=build/win

# Debian's wine64 package keeps its loader and server in /usr/lib/wine unless
# the wrapper package is installed as well.
find_wine_tool() {
  if command -v "$1" >/dev/null 2>&1; then
    command -v "$1"
  elif [ -x "/usr/lib/wine/$1" ]; then
    echo "/usr/lib/wine/$1"
  else
    echo "windows.sh: $1 not found (scripts/install-deps installs wine64)" >&2
    exit 1
  fi
}
wine64=$(find_wine_tool wine64)
wineserver64=$(find_wine_tool wineserver64)

# Wine's own start-up without address randomisation, as the toolchain file
# runs every test program (it says why); where the personality cannot be
# set, Wine starts as it is.
no_randomize=""
if setarch "$(uname -m)" -R true >/dev/null 2>&1; then
  no_randomize="setarch $(uname -m) -R"
else
  echo "windows.sh: address randomisation cannot be turned off here; Wine may" \
    "fail to start now and then (README, the Windows build)" >&2
fi

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DORVANE_WERROR=ON
cmake --build "$build" -j 2

# A prefix of our own, prepared once: a server that stays up between the
# test runs, and wineboot done before the first test with its streams on
# /dev/null. Otherwise the first program of a test starts Wine's background
# services itself, they inherit its output pipes and keep them open, and the
# test waits for the end of its output forever. No debug chatter, since the
# tests look at standard error, and no offer to install Mono or Gecko.
# Wine reads the Unix side's names and arguments in the locale's character
# set: a UTF-8 one, so that the names beyond ASCII in the tests reach the
# program as they are, whatever locale the machine has.
WINEPREFIX="$(pwd)/$build/wine-prefix"
WINEDEBUG=-all
WINEDLLOVERRIDES="mscoree,mshtml="
LC_ALL=C.UTF-8
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES LC_ALL
mkdir -p "$WINEPREFIX"
trap '"$wineserver64" -k >/dev/null 2>&1 || true' EXIT

cold_start() {
  "$wineserver64" -k >/dev/null 2>&1 || true
  "$wineserver64" -w >/dev/null 2>&1 || true
  # Fails when a server for this prefix is up already, which serves as well.
  "$wineserver64" -p </dev/null >/dev/null 2>&1 || true
  $no_randomize "$wine64" wineboot -i </dev/null >/dev/null 2>&1
}

# A test that hangs fails after ten minutes rather than at CI's limit.
run_tests() {
  ctest --test-dir "$build" --output-on-failure -j 2 -LE valgrind --timeout 600
}

if [ "$repeat" -eq 1 ]; then
  cold_start
  run_tests
  exit
fi
passed=0
round=1
while [ "$round" -le "$repeat" ]; do
  echo "=== windows: cold round $round of $repeat ==="
  cold_start
  if run_tests; then
    passed=$((passed + 1))
  fi
  round=$((round + 1))
done
echo "=== windows: $passed of $repeat cold rounds passed ==="
[ "$passed" -eq "$repeat" ]
