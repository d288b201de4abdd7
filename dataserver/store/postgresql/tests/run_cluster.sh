#!/usr/bin/env bash
# The private PostgreSQL cluster of one ctest run, as the CTest fixture
# "postgresql" starts and stops it.
#   run_cluster.sh start RUNS   stops the clusters of runs that have ended
#                               without stopping theirs, then starts this
#                               run's cluster
#   run_cluster.sh stop RUNS    stops this run's cluster
# A run is named by the process id of ctest, the parent of every test it
# starts, so two runs in one build tree each have a cluster of their own:
# RUNS/PID holds what test_cluster.sh keeps ("conninfo" and "cluster"),
# and a test finds its run's conninfo as RUNS/<its parent's id>/conninfo.
set -euo pipefail

command=${1:?start or stop}
runs=${2:?runs folder}
here=$(cd "$(dirname "$0")" && pwd)
run=$PPID

source "$here/../../../../tests/ctest_runs.sh"

stop_stale_runs() {
  local folder
  stale_runs "$runs" "$run" | while read -r folder; do
    "$here/test_cluster.sh" stop "$folder" || true
    rm -rf "$folder"
  done
}

case $command in
  start)
    mkdir -p "$runs"
    stop_stale_runs
    mark_run_started "$runs" "$run"
    "$here/test_cluster.sh" start "$runs/$run"
    ;;
  stop)
    "$here/test_cluster.sh" stop "$runs/$run"
    rm -rf "${runs:?}/$run"
    ;;
  *) echo "usage: $0 start|stop RUNS" >&2; exit 2 ;;
esac
