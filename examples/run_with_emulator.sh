#!/usr/bin/env bash
# Runs one example against rfidlink-sim and checks it: exit code 0 and a
# line of its output matching a pattern.
#
#   run_with_emulator.sh SIM MODE PATTERN EXAMPLE [ARGS...]
#
# MODE llrp:   the emulator listens on a free port; the example gets HOST:PORT.
# MODE accept: the example listens on a free port and prints it; the emulator
#              connects to it (reader-initiated connection).
# MODE reconnect: as llrp, but the example runs until SIGTERM; once it
#              printed a tag the emulator is stopped and started again on
#              the same port, and the example must print a tag after it
#              reconnected before it is stopped.
# MODE rm:     the emulator also serves reader management of the XML family;
#              the example gets that HOST:PORT and the password in
#              RFIDLINK_RM_PASSWORD, which must not appear in any output.
set -euo pipefail
sim=$1 mode=$2 pattern=$3 example=$4
shift 4
work=$(mktemp -d)
pid= example_pid=
cleanup() {
  for p in $example_pid $pid; do
    kill "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

# Waits (bounded) until FILE is non-empty or process PID ended.
wait_for_file() {
  local file=$1 process=$2
  for _ in $(seq 200); do
    [ -s "$file" ] && return 0
    kill -0 "$process" 2>/dev/null || break
    sleep 0.05
  done
  [ -s "$file" ]
}

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

show() {
  echo "--- example stdout"; cat "$work/out" 2>/dev/null || true
  echo "--- example stderr"; cat "$work/err" 2>/dev/null || true
  echo "--- emulator log"; tail -n 40 "$work/sim.log" 2>/dev/null || true
}

rc=0
case $mode in
llrp)
  "$sim" --port 0 --port-file "$work/port" --tags 5 2>"$work/sim.log" &
  pid=$!
  wait_for_file "$work/port" "$pid" || { echo "emulator did not start"; show; exit 1; }
  "$example" "127.0.0.1:$(cat "$work/port")" "$@" >"$work/out" 2>"$work/err" || rc=$?
  ;;
accept)
  "$example" 127.0.0.1:0 "$@" >"$work/out" 2>"$work/err" &
  example_pid=$!
  for _ in $(seq 200); do
    grep -q '^Listening on ' "$work/out" 2>/dev/null && break
    kill -0 "$example_pid" 2>/dev/null || break
    sleep 0.05
  done
  listen=$(sed -n 's/^Listening on //p' "$work/out")
  [ -n "$listen" ] || { echo "example did not listen"; show; exit 1; }
  "$sim" --connect "$listen" --tags 5 2>"$work/sim.log" &
  pid=$!
  wait "$example_pid" || rc=$?
  example_pid=
  ;;
reconnect)
  "$sim" --port 0 --port-file "$work/port" --tags 5 2>"$work/sim.log" &
  pid=$!
  wait_for_file "$work/port" "$pid" || { echo "emulator did not start"; show; exit 1; }
  port=$(cat "$work/port")
  "$example" "127.0.0.1:$port" "$@" >"$work/out" 2>"$work/err" &
  example_pid=$!
  # Waits (bounded) for a line matching $1 in the example's output, the
  # line numbers after $2 only.
  wait_for_line() {
    for _ in $(seq 400); do
      tail -n "+$2" "$work/out" 2>/dev/null | grep -Eq "$1" && return 0
      kill -0 "$example_pid" 2>/dev/null || break
      sleep 0.05
    done
    tail -n "+$2" "$work/out" 2>/dev/null | grep -Eq "$1"
  }
  wait_for_line '^EPC ' 1 || { echo "no tag before the reader went away"; show; exit 1; }
  kill "$pid"; wait "$pid" 2>/dev/null || true
  rm -f "$work/port"
  "$sim" --port "$port" --port-file "$work/port" --tags 5 2>>"$work/sim.log" &
  pid=$!
  wait_for_file "$work/port" "$pid" || { echo "emulator did not start again"; show; exit 1; }
  wait_for_line '^Reconnected after ' 1 || { echo "no reconnection"; show; exit 1; }
  after=$(grep -n '^Reconnected after ' "$work/out" | tail -n 1 | cut -d: -f1)
  wait_for_line '^EPC ' "$after" || { echo "no tag after the reconnection"; show; exit 1; }
  kill -TERM "$example_pid"
  wait "$example_pid" || rc=$?
  example_pid=
  ;;
rm)
  export RFIDLINK_RM_PASSWORD="Ex-$RANDOM-$$-pw"
  # The port is free when chosen but may be taken before the emulator binds
  # it: one more try with another.
  for attempt in 1 2; do
    rm_port=$(free_port)
    rm -f "$work/port"
    "$sim" --port 0 --port-file "$work/port" --rm-xml-port "$rm_port" \
      --rm-password-env RFIDLINK_RM_PASSWORD 2>"$work/sim.log" &
    pid=$!
    # The port file is written once reader management serves.
    wait_for_file "$work/port" "$pid" && break
    wait "$pid" 2>/dev/null || true
    pid=
    [ "$attempt" = 2 ] && { echo "emulator did not start"; show; exit 1; }
  done
  "$example" "127.0.0.1:$rm_port" "$@" >"$work/out" 2>"$work/err" || rc=$?
  if grep -qF "$RFIDLINK_RM_PASSWORD" "$work/out" "$work/err" "$work/sim.log"; then
    echo "the password appeared in an output"; exit 1
  fi
  ;;
*)
  echo "unknown mode $mode"; exit 2
  ;;
esac

[ "$rc" = 0 ] || { echo "example exited with $rc"; show; exit 1; }
grep -Eq "$pattern" "$work/out" || { echo "no line matches: $pattern"; show; exit 1; }
cat "$work/out"
