#!/usr/bin/env bash
# Installs what the build needs (only when missing), builds the normal tree
# (gcc) and the AddressSanitizer+UBSan tree (clang, which also holds the
# fuzzers), and runs every test in both; each fuzzer runs for 30 to 60 seconds
# among the sanitizer tree's tests.
set -euo pipefail
cd "$(dirname "$0")"

./install-packages.sh

jobs=$(nproc)
# Compiler cache keyed by paths relative to this clone, so that another clone
# on the same machine reuses what this one compiled.
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
build_tree() {  # name, extra cmake args...
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRENVOX_WARNINGS_AS_ERRORS=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}
build_tree build
# clang, so that the fuzzers (libFuzzer is clang's) share the instrumented
# libraries with the tests instead of needing a tree of their own. A tree an
# earlier run configured with gcc cannot change compiler: it starts afresh.
if [[ -f build-asan/CMakeCache.txt ]] && ! grep -q '^CMAKE_CXX_COMPILER:FILEPATH=.*clang++' build-asan/CMakeCache.txt; then
  rm -rf build-asan
fi
CC=clang CXX=clang++ build_tree build-asan -DBRENVOX_SANITIZE=ON

failed_trees=()
echo "== tests (normal build)"
ctest --test-dir build -j "$jobs" --output-on-failure --timeout 300 || failed_trees+=(build)
echo "== tests and fuzzers (AddressSanitizer + UBSan build)"
# Set here for every test: a list-valued ENVIRONMENT does not survive
# GoogleTest's test discovery whole.
ubsan_options=print_stacktrace=1:halt_on_error=1
UBSAN_OPTIONS=$ubsan_options ctest --test-dir build-asan -j "$jobs" --output-on-failure --timeout 600 || failed_trees+=(build-asan)

# The end of the log is what a reader sees first: name the failures there,
# with what each failed case reported in the run, and the end of each failed
# test's output from a second, lone run (a failure that does not come back
# alone is named all the same). A CTest test runs a GoogleTest suite, so the
# failed cases are named too: those GoogleTest reports failed, and one that
# started but never ended (a crash or a time limit).
failed_cases() {
  awk '
    function stopped() { if (open != "") print "[  FAILED  ] " open " (did not end)"; open = "" }
    /^\[ RUN      \] / { stopped(); open = $4; next }
    /^\[       OK \] |^\[  SKIPPED \] / { if ($4 == open) open = ""; next }
    /^\[  FAILED  \] [A-Za-z_]/ { if ($4 == open) open = ""; sub(/ \([0-9]+ ms\)$/, ""); print; next }
    /^ *[0-9]+\/[0-9]+ Test(ing:| +#)/ || /^[0-9]+: Test command:/ { stopped() }
    END { stopped() }' "$1" | sort -u
}
# The assertions that failed in a run's log, each under its test's name.
failure_messages() {
  awk '
    /^[0-9]+\/[0-9]+ Testing: / { test = $0; sub(/^[^:]*: /, "", test) }
    /: Failure$/ { if (test != shown) print "-- " test; shown = test; left = 6 }
    left > 0 { print; left-- }' "$1" | head -n 120
}
if ((${#failed_trees[@]})); then
  for dir in "${failed_trees[@]}"; do
    echo "== failed in $dir:"
    cat "$dir/Testing/Temporary/LastTestsFailed.log" 2>/dev/null || true
    echo "== failed cases in $dir, and what they reported:"
    failed_cases "$dir/Testing/Temporary/LastTest.log"
    failure_messages "$dir/Testing/Temporary/LastTest.log"
    rerun=$(mktemp)
    UBSAN_OPTIONS=$ubsan_options ctest --test-dir "$dir" --rerun-failed --output-on-failure --timeout 600 >"$rerun" 2>&1 || true
    tail -n 40 "$rerun"
    echo "== failed again alone in $dir:"
    failed_cases "$rerun"
    rm -f "$rerun"
  done
  exit 1
fi
