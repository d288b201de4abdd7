#!/usr/bin/env bash
# The store of one ctest run's loaded golden fixtures, as the CTest fixture
# "golden_fixtures" makes and removes it.
#   fixture_runs.sh start RUNS   removes the stores of runs that ended without
#                                removing theirs, then makes this run's
#   fixture_runs.sh stop RUNS    removes this run's store
# A run is named by the process id of ctest, the parent of every test it
# starts, so two runs in one build tree never share a fixture loaded by
# another build of the dataserver. RUNS/PID/started holds the run's start
# time, so that a folder left by a killed run is known as stale even once
# its process id is reused.
set -euo pipefail

command=${1:?start or stop}
runs=${2:?runs folder}
run=$PPID

# start_time PID: the process's start time in clock ticks since boot, empty
# when there is no such process.
start_time() {
  local stat fields
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  stat=${stat##*) }  # the name in parentheses may hold blanks
  read -ra fields <<<"$stat"
  echo "${fields[19]}"
}

case $command in
  start)
    mkdir -p "$runs"
    for folder in "$runs"/*/; do
      [[ -d $folder ]] || continue
      folder=${folder%/}
      pid=${folder##*/}
      [[ $pid =~ ^[0-9]+$ && $pid != "$run" ]] || continue
      if [[ -f $folder/started ]]; then
        [[ $(start_time "$pid") == "$(cat "$folder/started")" ]] && continue
      elif [[ -n $(start_time "$pid") ]]; then
        continue  # still starting
      fi
      rm -rf "$folder"
    done
    rm -rf "${runs:?}/$run"
    mkdir -p "$runs/$run"
    start_time "$run" > "$runs/$run/started"
    ;;
  stop)
    rm -rf "${runs:?}/$run"
    ;;
  *) echo "usage: $0 start|stop RUNS" >&2; exit 2 ;;
esac
