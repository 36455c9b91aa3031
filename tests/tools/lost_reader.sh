#!/usr/bin/env bash
# `inventory` against a reader that goes away: without --reconnect it ends
# with exit 1 and says which reader was lost, both when the reader's end of
# the link closes and when the reader falls silent (stopped, link open: the
# keep-alive watch notices within three keep-alive periods, here of 300 ms). With --reconnect it says so, connects again once the
# reader is back and goes on: the tags of the second reader come out, and
# the run still ends in order with exit 0. `reset` empties a busy reader.
set -euo pipefail
sim=$1 tool=$2
work=$(mktemp -d)
. "$(dirname "$0")/emulator_helpers.sh"
# Short pauses between attempts, so the test waits on the reconnect, not on back-off.
export RFIDLINK_RECONNECT_BACKOFF_MS=50,200
# A short keep-alive period, so that a silent reader is noticed in about a second.
export RFIDLINK_KEEPALIVE_PERIOD_MS=300

# run_lost NAME SIGNAL: a run that loses its reader to SIGNAL.
run_lost() {
  local name=$1 signal=$2
  start_sim "$name" --port 0 --tags 2
  local pid_var="${name}_pid"
  "$tool" inventory --json --timeout 2000 "${!name}" >"$work/$name.out" 2>"$work/$name.err" &
  local run=$!
  wait_for "tags from $name" has_lines "$work/$name.out" 8
  kill "-$signal" "${!pid_var}"
  wait_for "the end of the run that lost $name" ended "$run"
  local status=0
  wait "$run" || status=$?
  [ "$status" = 1 ] || { cat "$work/$name.err"; fail "$name: exit $status after the reader was lost"; }
  grep -q "^rfidlink: lost the connection to ${!name}: " "$work/$name.err" ||
    { cat "$work/$name.err"; fail "$name: no message"; }
  # What was read before the loss is still counted and written.
  grep -q '"record":"total"' "$work/$name.out" || fail "$name: no totals"
}
run_lost killed KILL
run_lost stopped STOP
stop_sims

# With --reconnect: the reader dies, comes back on its port with two more tags.
start_sim first --port 0 --tags 2
port=${first##*:}
"$tool" inventory --json --reconnect "$first" >"$work/again.out" 2>"$work/again.err" &
run=$!
wait_for "the first tags" has_lines "$work/again.out" 8
stop_sims
wait_for "the reconnect attempts" grep -q "^rfidlink: lost the connection to $first: .*; reconnecting in" \
  "$work/again.err"
start_sim second --port "$port" --tags 4
wait_for "the reconnect" grep -q "^rfidlink: reconnected to $first" "$work/again.err"
wait_for "the new tags" grep -q '"epc":"300000000007000000000004"' "$work/again.out"
kill -TERM "$run"
wait_for "the end of the reconnected run" ended "$run"
status=0
wait "$run" || status=$?
[ "$status" = 0 ] || { cat "$work/again.err"; fail "the reconnected run exited $status"; }
python3 - "$work/again.out" <<'PY'
import json, sys
records = [json.loads(line) for line in open(sys.argv[1], encoding="utf-8")]
totals = {(r["epc"], r["antenna"]) for r in records if r["record"] == "total"}
assert len(totals) == 16, sorted(totals)  # 4 tags on 4 antennas, over both connections
PY

# A client that died mid-inventory leaves its ROSpec on a reader that keeps
# its state; `reset` deletes every ROSpec and AccessSpec.
start_sim kept --port 0 --tags 2 --keep-state --verbose
"$tool" inventory --json "$kept" >"$work/left.out" 2>/dev/null &
run=$!
wait_for "tags from the reader left running" has_lines "$work/left.out" 8
kill -9 "$run"
wait "$run" 2>/dev/null || true
: >"$work/kept.sim.log"
out=$("$tool" reset "$kept") || fail "reset exited $?"
[ "$out" = "Deleted the ROSpecs and AccessSpecs of $kept" ] || fail "reset said: $out"
for spec in ACCESSSPEC:AccessSpecID ROSPEC:ROSpecID; do
  grep -A1 "received DELETE_${spec%:*} " "$work/kept.sim.log" | grep -qx "  ${spec#*:}=0" ||
    { cat "$work/kept.sim.log"; fail "reset did not delete every ${spec%:*}"; }
done
echo ok
