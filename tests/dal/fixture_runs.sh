#!/usr/bin/env bash
# The store of one ctest run's loaded golden fixtures, as the CTest fixture
# "golden_fixtures" makes and removes it.
#   fixture_runs.sh start RUNS   removes the stores of runs that ended without
#                                removing theirs, then makes this run's
#   fixture_runs.sh stop RUNS    removes this run's store
# A run is named by the process id of ctest, the parent of every test it
# starts, so two runs in one build tree never share a fixture loaded by
# another build of the dataserver.
set -euo pipefail

command=${1:?start or stop}
runs=${2:?runs folder}
run=$PPID

source "$(dirname "$0")/../ctest_runs.sh"

case $command in
  start)
    mkdir -p "$runs"
    stale_runs "$runs" "$run" | while read -r folder; do rm -rf "$folder"; done
    rm -rf "${runs:?}/$run"
    mark_run_started "$runs" "$run"
    ;;
  stop)
    rm -rf "${runs:?}/$run"
    ;;
  *) echo "usage: $0 start|stop RUNS" >&2; exit 2 ;;
esac
