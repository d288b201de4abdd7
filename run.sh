#!/usr/bin/env bash
# Installs what is missing, brings the build up to date and runs
# examples/hello.dal through dalrun.
set -euo pipefail
cd "$(dirname "$0")"
./install-packages.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target dalrun >/dev/null
exec build/tools/dalrun/dalrun examples/hello.dal
