#!/bin/sh
# The native build with warnings as errors, and every test under CTest.
set -eu
cd "$(dirname "$0")/../.."

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build/native -DCMAKE_BUILD_TYPE=Release -DORVANE_WERROR=ON
cmake --build build/native -j "$jobs"
ctest --test-dir build/native --output-on-failure -j "$jobs" -LE valgrind
