#!/bin/sh
# Builds the fuzz target over a whole run with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and fuzzes it for a bounded time, about two
# minutes, from the seed corpus that fuzz/make-corpus writes. Any crash, leak,
# timeout, oversized allocation or out-of-memory fails the pass and leaves the
# input that did it in build/fuzz/artifacts/.
#
# FUZZ_SECONDS changes the time; fuzz/README.md shows a longer run.
set -eu
cd "$(dirname "$0")/../.."
root=$(pwd)
build="$root/build/fuzz"
seconds=${FUZZ_SECONDS:-120}

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANE_WERROR=ON \
    -DORVANE_BUILD_TESTS=OFF -DORVANE_BUILD_FUZZER=ON
cmake --build "$build" -j 2 --target orvane_fuzz_run

rm -rf "$build/seeds"
python3 fuzz/make-corpus "$build/seeds"
mkdir -p "$build/corpus" "$build/artifacts" "$build/work"

# The target makes its scratch folder in the working directory.
cd "$build/work"
# -max_len: room for the seeds whose chunks reach past a stream's 64 KiB
# read-ahead, so that the walk through them as they come is fuzzed too.
# -malloc_limit_mb: no single allocation of 1 MiB or more, whatever a header
# claims; -rss_limit_mb bounds the whole process (the sanitizers included).
"$build/fuzz/orvane_fuzz_run" \
    -max_total_time="$seconds" -timeout=10 -max_len=81920 \
    -rss_limit_mb=512 -malloc_limit_mb=1 \
    -dict="$root/fuzz/wave.dict" \
    -artifact_prefix="$build/artifacts/" \
    -print_final_stats=1 \
    "$build/corpus" "$build/seeds" >"$build/fuzz.log" 2>&1 && status=0 || status=$?
if [ "$status" -ne 0 ]; then
    tail -n 60 "$build/fuzz.log"
    echo "fuzz: failed, status $status; the input is in $build/artifacts/" >&2
    exit "$status"
fi
grep -E '^#[0-9]+[[:space:]]+DONE|^stat::' "$build/fuzz.log"
