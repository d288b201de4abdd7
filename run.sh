#!/usr/bin/env bash
# Builds what is needed (once) and runs examples/hello.dal through dalrun.
set -euo pipefail
cd "$(dirname "$0")"
if [ ! -x build/tools/dalrun/dalrun ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j "$(nproc)" --target dalrun
fi
exec build/tools/dalrun/dalrun examples/hello.dal
