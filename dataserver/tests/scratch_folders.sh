# Sourced by the dalrun end-to-end tests: a scratch folder with a system
# folder and a working folder (the current folder from here on), no data
# folder from the caller's environment, and a clean-up on every exit that
# stops the test's server (server_pid) and removes the scratch folder.
work=$(mktemp -d)
server_pid=
cleanup() {
  [[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/system" "$work/run"
cd "$work/run"
export BRENVOX_SYSTEM_DIR="$work/system"
unset BRENVOX_DATA_DIR
failures=0
