#!/usr/bin/env bash
# Installs what the build needs (only when missing), builds the normal tree and
# the AddressSanitizer+UBSan tree, runs every test in both, then runs the
# fuzzers, side by side, for 30 to 60 seconds each in a clang tree.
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
build_tree build-asan -DBRENVOX_SANITIZE=ON
# The fuzzers need clang's libFuzzer: a third tree builds only them.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRENVOX_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$jobs" --target fuzzers

failed_trees=()
echo "== tests (normal build)"
ctest --test-dir build -j "$jobs" --output-on-failure --timeout 300 || failed_trees+=(build)
echo "== tests (AddressSanitizer + UBSan build)"
# Set here for every test: a list-valued ENVIRONMENT does not survive
# GoogleTest's test discovery whole.
ubsan_options=print_stacktrace=1:halt_on_error=1
UBSAN_OPTIONS=$ubsan_options ctest --test-dir build-asan -j "$jobs" --output-on-failure --timeout 600 || failed_trees+=(build-asan)
echo "== fuzzers"
ctest --test-dir build-fuzz -L fuzz -j "$jobs" --output-on-failure || failed_trees+=(build-fuzz)

# The end of the log is what a reader sees first: name the failures there,
# with the end of each failed test's output from a second, lone run.
if ((${#failed_trees[@]})); then
  for dir in "${failed_trees[@]}"; do
    echo "== failed in $dir:"
    cat "$dir/Testing/Temporary/LastTestsFailed.log" 2>/dev/null || true
    UBSAN_OPTIONS=$ubsan_options ctest --test-dir "$dir" --rerun-failed --output-on-failure --timeout 600 2>&1 | tail -n 40 || true
  done
  exit 1
fi
