#!/bin/sh
# A big-endian build: cross-built for s390x (statically linked), then the unit
# tests and the end-to-end suite run under qemu's user-mode emulator. Every
# number in a file is read and written byte by byte, and this pass is where a
# slip in that shows.
set -eu
cd "$(dirname "$0")/../.."

build=build/s390x

# GSM through Debian's libgsm of the same architecture.
gsm=$(scripts/ci/unpack-libgsm s390x "$(pwd)/$build/libgsm")
# shellcheck disable=SC2086
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-s390x.cmake \
  -DCMAKE_BUILD_TYPE=Release -DORVANE_WERROR=ON $gsm
cmake --build "$build" -j 2

# Make sure the pass tests what it claims to: a big-endian program.
case "$(file -b "$build/orvane")" in
  *MSB*) ;;
  *) echo "s390x.sh: $build/orvane is not a big-endian program" >&2; exit 1 ;;
esac

# A test that hangs fails after ten minutes rather than at CI's limit.
ctest --test-dir "$build" --output-on-failure -j 2 -LE valgrind --timeout 600
