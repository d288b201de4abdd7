# Sourced by the end-to-end tests that put many dalrun clients and servers
# to work at once (after scratch_folders.sh): the background processes they
# start, stopped on every path, the concurrency scripts made from their
# templates, and the check of a load's writers and readers.
#   pids                 every background process started; stop_all kills
#                        and reaps them
#   serve_folder FOLDER  "dataserver serve" ($dataserver) on FOLDER over a
#                        free loopback port: served_pid, served_port
#   script TEMPLATE NAME KEY=VALUE...  the template with each @KEY@ replaced
#   check_load WRITERS READER...  each writer ended well having met no
#                        error but the lock code, each reader read to its
#                        end; the writers' retries in retries
templates=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/concurrency
locked=-10105  # "Database object is currently locked", which writers retry

pids=()
stop_all() {
  local pid
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  pids=()
}

fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

serve_folder() {
  local folder=$1
  rm -f "$folder/port"
  "$dataserver" serve "$folder" --tcp 127.0.0.1:0 --port-file "$folder/port" 2>>"$folder.log" &
  served_pid=$!
  pids+=("$served_pid")
  for _ in $(seq 300); do [[ -s $folder/port ]] && break; sleep 0.1; done  # 30 s
  served_port=$(cat "$folder/port" 2>/dev/null)
  [[ -n $served_port ]] || { echo "FAIL server on $folder did not start: $(head -c 300 "$folder.log")"; exit 1; }
}

script() {
  local template=$1 name=$2 pair
  shift 2
  cp "$templates/$template" "$name"
  for pair in "$@"; do sed -i "s/@${pair%%=*}@/${pair#*=}/g" "$name"; done
}

check_load() {
  local writers=$1 w r others
  shift
  retries=0
  for w in $(seq 0 $((writers - 1))); do
    [[ $(cat "w$w.dal.rc") == 0 ]] || fail "writer $w ended with $(cat "w$w.dal.rc"): $(head -c 300 "w$w.dal.err")"
    others=$(grep -v -e '^committed ' -e "^retry $locked\$" "w$w.dal.out" | head -3)
    [[ -z $others ]] || fail "writer $w saw: $others"
    retries=$((retries + $(grep -c '^retry' "w$w.dal.out")))
  done
  for r in "$@"; do
    [[ $(cat "$r.rc") == 0 && $(cat "$r.out") == "reads done" ]] ||
      fail "reader $r: $(head -c 300 "$r.out") $(head -c 300 "$r.err")"
  done
}
