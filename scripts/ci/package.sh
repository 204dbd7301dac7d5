#!/bin/sh
# The Debian package: built with cpack, unpacked into a temporary root with
# dpkg -x, and the program found there on PATH converts the shipped sample
# both ways.
set -eu
cd "$(dirname "$0")/../.."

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

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg -x "$deb" "$work/root"
test -x "$work/root/usr/bin/orvane"
test -f "$work/root/usr/share/man/man1/orvane.1"

if [ -f samples/sweep.711 ]; then
  cp samples/sweep.711 "$work/in.711"
else
  # A second of silence: the A-law code for zero, 0x55 with its bits reversed.
  head -c 8000 /dev/zero | tr '\000' '\252' >"$work/in.711"
fi
codes=$(wc -c <"$work/in.711")

PATH="$work/root/usr/bin:$PATH"
export PATH
found=$(command -v orvane)
if [ "$found" != "$work/root/usr/bin/orvane" ]; then
  echo "package.sh: orvane on PATH is $found, not the packaged one" >&2
  exit 1
fi

# Give the files relative names: an argument starting with / is an option.
check_size() {
  size=$(wc -c <"$work/$1")
  if [ "$size" -ne "$2" ]; then
    echo "package.sh: $1 has $size bytes, expected $2" >&2
    exit 1
  fi
}
(cd "$work" && orvane in.711 -oout.wav)
echo
check_size out.wav $((44 + 2 * codes))
(cd "$work" && orvane out.wav -oback.711)
echo
check_size back.711 "$codes"
echo "package.sh: $(basename "$deb") installs and converts $codes codes both ways"
