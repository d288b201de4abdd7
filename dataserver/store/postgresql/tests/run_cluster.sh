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
# "started" holds the run's start time, so that a folder left by a killed
# run is known as stale even once its process id is reused.
set -euo pipefail

command=${1:?start or stop}
runs=${2:?runs folder}
here=$(cd "$(dirname "$0")" && pwd)
run=$PPID

# start_time PID: the process's start time in clock ticks since boot, empty
# when there is no such process.
start_time() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  stat=${stat##*) }  # the name in parentheses may hold blanks
  local fields
  read -ra fields <<<"$stat"
  echo "${fields[19]}"
}

stop_stale_runs() {
  local folder pid
  for folder in "$runs"/*/; do
    [[ -d $folder ]] || continue
    folder=${folder%/}
    pid=${folder##*/}
    [[ $pid =~ ^[0-9]+$ && $pid != "$run" ]] || continue
    # A run still starting has no "started" yet.
    if [[ -f $folder/started ]]; then
      [[ $(start_time "$pid") == "$(cat "$folder/started")" ]] && continue
    elif [[ -n $(start_time "$pid") ]]; then
      continue
    fi
    "$here/test_cluster.sh" stop "$folder" || true
    rm -rf "$folder"
  done
}

case $command in
  start)
    mkdir -p "$runs"
    stop_stale_runs
    mkdir -p "$runs/$run"
    start_time "$run" > "$runs/$run/started"
    "$here/test_cluster.sh" start "$runs/$run"
    ;;
  stop)
    "$here/test_cluster.sh" stop "$runs/$run"
    rm -rf "${runs:?}/$run"
    ;;
  *) echo "usage: $0 start|stop RUNS" >&2; exit 2 ;;
esac
