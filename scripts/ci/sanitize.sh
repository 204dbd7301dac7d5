#!/bin/sh
# The program and every test built with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer, stopping at the first finding, and the whole
# suite (unit and end-to-end) run under them. Every sanitizer report goes to
# a log file of its own besides failing the run that made it, so a finding
# fails this pass even where a test looks only at files. The same again
# under ThreadSanitizer, for the output's writer thread. Then the cases of
# the label "valgrind" run on a plain build under valgrind memcheck.
set -eu
cd "$(dirname "$0")/../.."
root=$(pwd)

# Builds the program and the tests with the given sanitizer flags in the
# given folder, runs the suite with the given options variables pointing
# their reports into the folder, and fails on any report.
sanitized_suite() {
    build="$1"
    flags="$2"
    CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANE_WERROR=ON \
        -DCMAKE_CXX_FLAGS="$flags -fno-omit-frame-pointer" \
        -DCMAKE_EXE_LINKER_FLAGS="$flags"
    cmake --build "$build" -j 2

    logs="$build/sanitizer-logs"
    rm -rf "$logs"
    mkdir -p "$logs"
    # 86 is an exit status no test expects from the program.
    ASAN_OPTIONS="detect_leaks=1:exitcode=86:log_path=$logs/report:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:exitcode=86:log_path=$logs/report"
    TSAN_OPTIONS="halt_on_error=1:exitcode=86:log_path=$logs/report"
    export ASAN_OPTIONS UBSAN_OPTIONS TSAN_OPTIONS
    ctest --test-dir "$build" --output-on-failure -j 2 -LE valgrind && status=0 || status=$?
    unset ASAN_OPTIONS UBSAN_OPTIONS TSAN_OPTIONS
    if [ -n "$(ls -A "$logs")" ]; then
        for report in "$logs"/*; do
            echo "=== $report"
            cat "$report"
        done
        echo "sanitize: the sanitizers reported findings (above)" >&2
        exit 1
    fi
    [ "$status" -eq 0 ] || exit "$status"
}

# ---- AddressSanitizer + UndefinedBehaviorSanitizer ----
sanitized_suite "$root/build/asan" "-fsanitize=address,undefined -fno-sanitize-recover=all"

# ---- ThreadSanitizer ----
sanitized_suite "$root/build/tsan" "-fsanitize=thread"

# ---- valgrind memcheck ----
# Sanitized programs cannot run under valgrind: this is a build of its own.
vg="$root/build/valgrind"
cmake -S . -B "$vg" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANE_WERROR=ON -DORVANE_VALGRIND_TESTS=ON
cmake --build "$vg" -j 2 --target orvane
ctest --test-dir "$vg" --output-on-failure -j 2 -L valgrind --no-tests=error
