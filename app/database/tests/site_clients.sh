# Sourced after site_tests.sh by the tests that run dalrun sessions of the
# operator mario against a served site. Offers
#   serve_new_site        makes the site D (operator mario, password mario1,
#                         on the backend the test runs on) and serves it as
#                         host Acqua; the test ends at once when it cannot
#   run FILE...           one session in the foreground, cut after
#                         run_seconds (60 unless set)
#   start_client OUT FILE...  one session in the background, its output in OUT
#   wait_clients          waits for the background sessions
#   kill_clients          stops the background sessions still running; the
#                         exit trap calls it, so none outlives the test
client_pids=()

serve_new_site() {
  fresh_backend || { echo "FAIL no PostgreSQL database"; exit 1; }
  printf 'mario1\n' | timeout 60 "$admin" init D --operator mario "${backend[@]}" > /dev/null ||
    { echo "FAIL init"; exit 1; }
  start_server "$dataserver" || { echo "FAIL server did not start"; exit 1; }
  list_server Acqua
}

run() {
  timeout "${run_seconds:-60}" "$dalrun" --host Acqua --user mario --password mario1 "$@"
}

start_client() {
  local out=$1
  shift
  run "$@" > "$out" 2>&1 &
  client_pids+=($!)
}

wait_clients() {
  local pid
  for pid in "${client_pids[@]}"; do wait "$pid"; done
  client_pids=()
}

kill_clients() {
  local pid
  for pid in "${client_pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${client_pids[@]}"; do wait "$pid" 2>/dev/null; done
  client_pids=()
}
trap 'kill_clients; cleanup; drop_postgresql_databases' EXIT
