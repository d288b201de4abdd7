# Sourced by the scripts that keep one folder per ctest run under a RUNS
# folder (a run is named by the process id of ctest). RUNS/PID/started
# holds the run's start time, so that a folder left by a killed run is
# known as stale even once its process id is reused.

# start_time PID: the process's start time in clock ticks since boot, empty
# when there is no such process.
start_time() {
  local stat fields
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  stat=${stat##*) }  # the name in parentheses may hold blanks
  read -ra fields <<<"$stat"
  echo "${fields[19]}"
}

# stale_runs RUNS RUN: the folders of RUNS whose runs have ended, one a
# line; never RUN's own.
stale_runs() {
  local folder pid
  for folder in "$1"/*/; do
    [[ -d $folder ]] || continue
    folder=${folder%/}
    pid=${folder##*/}
    [[ $pid =~ ^[0-9]+$ && $pid != "$2" ]] || continue
    # A run still starting has no "started" yet.
    if [[ -f $folder/started ]]; then
      [[ $(start_time "$pid") == "$(cat "$folder/started")" ]] && continue
    elif [[ -n $(start_time "$pid") ]]; then
      continue
    fi
    echo "$folder"
  done
}

# mark_run_started RUNS RUN: makes RUN's folder and notes its start time.
mark_run_started() {
  mkdir -p "$1/$2"
  start_time "$2" > "$1/$2/started"
}
