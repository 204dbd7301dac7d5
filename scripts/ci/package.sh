#!/bin/sh
# The packages: the Debian package, built with cpack, unpacked into a
# temporary root with dpkg -x, and the program found there on PATH converts
# the shipped sample both ways; then the static .tar.gz of each Linux
# architecture (x86-64, armhf, arm64), each unpacked and converting the
# sample the same way (the ARM ones under qemu).
set -eu
cd "$(dirname "$0")/../.."

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ -f samples/sweep.711 ]; then
  cp samples/sweep.711 "$work/in.711"
else
  # A second of silence: the A-law code for zero, 0x55 with its bits reversed.
  head -c 8000 /dev/zero | tr '\000' '\252' >"$work/in.711"
fi
codes=$(wc -c <"$work/in.711")

# Converts the sample to WAVE and back in a folder of its own with the
# command given, and checks the sizes. The files get relative names: an
# argument starting with / is an option.
convert_sample() {
  label=$1
  shift
  dir="$work/run-$label"
  mkdir "$dir"
  cp "$work/in.711" "$dir/in.711"
  (cd "$dir" && "$@" in.711 -oout.wav)
  echo
  check_size "$dir/out.wav" $((44 + 2 * codes))
  (cd "$dir" && "$@" out.wav -oback.711)
  echo
  check_size "$dir/back.711" "$codes"
}
check_size() {
  size=$(wc -c <"$1")
  if [ "$size" -ne "$2" ]; then
    echo "package.sh: $1 has $size bytes, expected $2" >&2
    exit 1
  fi
}

# ---- the Debian package ----
build=build/pkg
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DORVANE_WERROR=ON -DORVANE_BUILD_TESTS=OFF
cmake --build "$build" --target orvane -j 2
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB)

set -- "$build"/*.deb
if [ "$#" -ne 1 ] || [ ! -f "$1" ]; then
  echo "package.sh: expected one .deb in $build" >&2
  exit 1
fi
deb=$1
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"

dpkg -x "$deb" "$work/root"
test -x "$work/root/usr/bin/orvane"
test -f "$work/root/usr/share/man/man1/orvane.1"

found=$(PATH="$work/root/usr/bin:$PATH" command -v orvane)
if [ "$found" != "$work/root/usr/bin/orvane" ]; then
  echo "package.sh: orvane on PATH is $found, not the packaged one" >&2
  exit 1
fi
convert_sample deb env "PATH=$work/root/usr/bin:$PATH" orvane
echo "package.sh: $(basename "$deb") installs and converts $codes codes both ways"

# ---- the static .tar.gz of each architecture ----
# arch, toolchain file (none for this machine's), emulator, what `file`
# says of the program
for entry in "amd64::" "armhf:armhf:qemu-arm" "arm64:aarch64:qemu-aarch64"; do
  arch=${entry%%:*}
  rest=${entry#*:}
  toolchain=${rest%%:*}
  emulator=${rest#*:}
  case $arch in
    amd64) machine="ELF 64-bit LSB executable, x86-64" ;;
    armhf) machine="ELF 32-bit LSB executable, ARM, EABI5" ;;
    arm64) machine="ELF 64-bit LSB executable, ARM aarch64" ;;
  esac
  # This machine's release build above is static already and packs both.
  build=build/pkg
  if [ -n "$toolchain" ]; then
    build=build/pkg-$arch
    gsm=$(scripts/ci/unpack-libgsm "$arch" "$(pwd)/$build/libgsm")
    # shellcheck disable=SC2086
    cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="cmake/toolchain-$toolchain.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DORVANE_WERROR=ON -DORVANE_BUILD_TESTS=OFF $gsm
    cmake --build "$build" --target orvane -j 2
  fi
  rm -f "$build"/*.tar.gz
  (cd "$build" && cpack -G TGZ)

  set -- "$build"/orvane-*-linux-"$arch"-static.tar.gz
  if [ "$#" -ne 1 ] || [ ! -f "$1" ]; then
    echo "package.sh: expected one orvane-*-linux-$arch-static.tar.gz in $build" >&2
    exit 1
  fi
  archive=$1
  tar -tzvf "$archive"
  mkdir "$work/$arch"
  tar -xzf "$archive" -C "$work/$arch"
  top="$work/$arch/$(basename "$archive" .tar.gz)"
  test -x "$top/bin/orvane"
  test -f "$top/share/man/man1/orvane.1"
  case "$(file -b "$top/bin/orvane")" in
    "$machine"*statically\ linked*) ;;
    *) echo "package.sh: $arch program is not a static $machine one: $(file -b "$top/bin/orvane")" >&2; exit 1 ;;
  esac
  if [ -n "$emulator" ]; then
    convert_sample "$arch" "$emulator" "$top/bin/orvane"
  else
    convert_sample "$arch" "$top/bin/orvane"
  fi
  echo "package.sh: $(basename "$archive") unpacks and converts $codes codes both ways"
done
