#!/bin/sh
# The ARM Linux builds: cross-built for armhf (32-bit) and arm64 (statically
# linked), then the unit tests and the end-to-end suite run under qemu's
# user-mode emulator. Plain char is unsigned on both. armhf is the 32-bit
# host among the passes, where large files need 64-bit file offsets: qemu
# opens every file as large whatever the program asks for, so the pass
# looks at the flags the program's own open calls carry.
set -eu
cd "$(dirname "$0")/../.."

# One build and one suite at a time: the machine has few cores, and each
# step uses all of them.
for arch in armhf aarch64; do
  build=build/$arch
  case $arch in
    armhf) debian_arch=armhf ;;
    aarch64) debian_arch=arm64 ;;
  esac
  # GSM through Debian's libgsm of the same architecture.
  gsm=$(scripts/ci/unpack-libgsm "$debian_arch" "$(pwd)/$build/libgsm")
  # shellcheck disable=SC2086
  cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="cmake/toolchain-$arch.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DORVANE_WERROR=ON $gsm
  cmake --build "$build" -j 2

  # Make sure the pass tests what it claims to.
  case $arch in
    armhf) expected="ELF 32-bit LSB executable, ARM, EABI5" ;;
    aarch64) expected="ELF 64-bit LSB executable, ARM aarch64" ;;
  esac
  case "$(file -b "$build/orvane")" in
    "$expected"*statically\ linked*) ;;
    *) echo "arm.sh: $build/orvane is not a static $expected program: $(file -b "$build/orvane")" >&2; exit 1 ;;
  esac
done

# The input and the output of both directions must be opened with
# O_LARGEFILE; qemu-arm -strace shows the flags as the program passed them.
# An output is written under a temporary name, a dot, its name and six
# letters, and renamed when whole: that open is the output's.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
head -c 8000 /dev/zero | tr '\000' '\252' >"$work/in.711"
program=$(pwd)/build/armhf/orvane
(cd "$work" && qemu-arm -strace "$program" in.711 -oout.wav && qemu-arm -strace "$program" out.wav -oback.711) \
  >"$work/strace.log" 2>&1 || { cat "$work/strace.log" >&2; exit 1; }
for name in in.711 out.wav back.711; do
  pattern=$(echo "$name" | sed 's/\./\\./g')
  opens=$(grep -E "open(at)?\(.*\"(\.$pattern\.[A-Za-z0-9]{6}|$pattern)\"" "$work/strace.log" || true)
  if [ -z "$opens" ]; then
    echo "arm.sh: qemu-arm -strace shows no open of $name" >&2
    exit 1
  fi
  if echo "$opens" | grep -v O_LARGEFILE >&2; then
    echo "arm.sh: $name is opened without O_LARGEFILE (above)" >&2
    exit 1
  fi
done
echo "arm.sh: armhf opens its input and output with O_LARGEFILE"

# A test that hangs fails after ten minutes rather than at CI's limit.
for arch in armhf aarch64; do
  ctest --test-dir "build/$arch" --output-on-failure -j 2 -LE valgrind --timeout 600
done
