# Sourced by the tool's scripts: starting emulators on free ports and
# waiting for what a background run writes, each wait bounded generously.
# Needs $sim and $work; every emulator started is stopped on exit.
sims=()
stop_sims() {
  for p in "${sims[@]}"; do kill -9 "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  sims=()
}
# The tool's runs in the background go too, so a failed check leaves nothing running.
stop_all() {
  stop_sims
  for j in $(jobs -p); do kill -9 "$j" 2>/dev/null || true; done
  rm -rf "$work"
}
trap stop_all EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# start_sim NAME [options]: an emulator whose address ends up in $NAME.
start_sim() {
  local name=$1; shift
  rm -f "$work/$name.port"
  "$sim" --port-file "$work/$name.port" "$@" 2>>"$work/$name.sim.log" &
  sims+=($!)
  printf -v "${name}_pid" '%s' "$!"
  wait_for "the emulator $name listening" test -s "$work/$name.port"
  printf -v "$name" '127.0.0.1:%s' "$(cat "$work/$name.port")"
}

# wait_for WHAT COMMAND...: until COMMAND succeeds, at most about 60 s.
wait_for() {
  local what=$1; shift
  for _ in $(seq 1200); do "$@" && return 0; sleep 0.05; done
  fail "waited in vain for $what"
}

# has_lines FILE N: FILE has at least N lines.
has_lines() { [ -f "$1" ] && [ "$(wc -l <"$1")" -ge "$2" ]; }

# ended PID: the background process PID has ended.
ended() { ! kill -0 "$1" 2>/dev/null; }
