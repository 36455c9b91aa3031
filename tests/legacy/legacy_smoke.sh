#!/usr/bin/env bash
# Runs the plain C program of the older function set against rfidlink-sim
# with a few generated tags; the program checks every status itself.
#
#   legacy_smoke.sh SIM PROGRAM
set -euo pipefail
sim=$1 program=$2
work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }
  rm -rf "$work"
}
trap cleanup EXIT
"$sim" --port 0 --port-file "$work/port" --tags 3 2>"$work/sim.log" &
pid=$!
# The port file appears once the emulator listens (bounded wait).
for _ in $(seq 200); do
  [ -s "$work/port" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
[ -s "$work/port" ] || { cat "$work/sim.log"; exit 1; }
export RFIDLINK_SHM_PREFIX="rfidlink-smoke-$$."
export RFIDLINK_HOME="$work/home"
export RFIDLINK_TRACE_DIR="$work"
"$program" 127.0.0.1 "$(cat "$work/port")"
