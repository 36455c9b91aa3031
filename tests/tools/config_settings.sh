#!/usr/bin/env bash
# `config` against the emulator: the settings print as one JSON object with
# every antenna, a `config set` of transmit power and a GPO reads back in the
# next `config`, an index outside the reader's table is refused (exit 1) with
# the library's detail, and malformed settings are refused (exit 2) before
# any connection.
set -euo pipefail
sim=$1 tool=$2
work=$(mktemp -d)
pids=()
trap 'kill "$pid" "${pids[@]}" 2>/dev/null || true; wait "$pid" "${pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
# A reader keeps its settings from one client to the next.
"$sim" --port 0 --port-file "$work/port" --profile fixed --keep-state --verbose 2>"$work/sim.log" &
pid=$!
for _ in $(seq 200); do [ -s "$work/port" ] && break; sleep 0.05; done
reader="127.0.0.1:$(cat "$work/port")"

expect() { # expect CODE NAME COMMAND...: runs the tool, checks its exit code
  local code=$1 name=$2; shift 2
  set +e; "$tool" "$@" >"$work/$name.out" 2>"$work/$name.err"; local rc=$?; set -e
  if [ "$rc" != "$code" ]; then
    echo "$name: exit $rc, expected $code"; cat "$work/$name.out" "$work/$name.err"; exit 1
  fi
}

expect 0 before config "$reader" --json
python3 - "$work/before.out" <<'PY'
import json, sys
out = json.load(open(sys.argv[1], encoding="utf-8"))
assert len(out["antennas"]) == 4, out["antennas"]
assert [a["antenna"] for a in out["antennas"]] == [1, 2, 3, 4], out["antennas"]
for a in out["antennas"]:
    for key in ("properties", "receive_sensitivity", "transmit_power", "frequency", "rf_mode", "singulation"):
        assert key in a, (key, a)
        # A reading is there, or null with the reason beside it.
        assert a[key] is not None or a[key + "_error"], (key, a)
for key in ("gpos", "gpis", "duty_cycle", "radio_power"):
    assert key in out, key
PY
expect 0 readable config "$reader"
grep -q "^Antenna 4" "$work/readable.out" || { cat "$work/readable.out"; exit 1; }

expect 0 set config "$reader" set antenna.1.power=2 gpo.1=1
expect 0 after config "$reader" --json
python3 - "$work/after.out" <<'PY'
import json, sys
out = json.load(open(sys.argv[1], encoding="utf-8"))
assert out["antennas"][0]["transmit_power"]["index"] == 2, out["antennas"][0]
assert out["gpos"][0]["port"] == 1 and out["gpos"][0]["state"] is True, out["gpos"]
PY

# Power in dBm: the nearest entry of the table (10, 15, 20, 25, 30 dBm; of
# two as near the lower), said; `inventory` takes it with the session and
# population, and `caps` shows the table in dBm.
expect 0 dbm config "$reader" set antenna.1.power=22dBm antenna.3.power=17.5dBm
grep -qx "set antenna.1.power=22dBm (the nearest power of the reader's table: 20.00 dBm, index 2)" "$work/dbm.out" ||
  { cat "$work/dbm.out"; exit 1; }
expect 0 inventory inventory "$reader" --power 26 --session 2 --population 4 --antennas 2 --duration 200 -q
grep -qx "rfidlink: --power 26 on $reader: the nearest power of the reader's table: 25.00 dBm, index 3" \
  "$work/inventory.err" || { cat "$work/inventory.err"; exit 1; }
expect 0 dbm_after config "$reader" --json
python3 - "$work/dbm_after.out" <<'PY'
import json, sys
a = json.load(open(sys.argv[1], encoding="utf-8"))["antennas"]
assert [x["transmit_power"]["index"] for x in a] == [2, 3, 1, 4], a
PY
# Session and population go with the inventory's spec (the reader keeps no singulation).
grep -A40 'received ADD_ROSPEC' "$work/sim.log" | grep -q 'Session=2' || { cat "$work/sim.log"; exit 1; }
grep -A40 'received ADD_ROSPEC' "$work/sim.log" | grep -q 'TagPopulation=4' || { cat "$work/sim.log"; exit 1; }
expect 0 caps caps "$reader"
grep -qx "Transmit power table (dBm)  *0: 10.00  1: 15.00  2: 20.00  3: 25.00  4: 30.00" "$work/caps.out" ||
  { grep -i power "$work/caps.out"; exit 1; }

# Outside the power table: the library's refusal and its detail, and the
# setting after it is still tried.
expect 1 bad_index config "$reader" set antenna.1.power=99 gpo.1=0
grep -q "cannot set antenna.1.power=99 on $reader: .*([0-9]*)" "$work/bad_index.err" || { cat "$work/bad_index.err"; exit 1; }
grep -q "^set gpo.1=0$" "$work/bad_index.out" || { cat "$work/bad_index.out" "$work/bad_index.err"; exit 1; }

# Malformed settings: exit 2 and a message quoting them, with no reader at the address.
nowhere=127.0.0.1:1
while IFS='|' read -r name message args; do
  # shellcheck disable=SC2086
  expect 2 "bad_$name" config $nowhere set $args
  grep -q -- "$message" "$work/bad_$name.err" || { echo "bad_$name:"; cat "$work/bad_$name.err"; exit 1; }
done <<EOF_CASES
no_equals|'antenna.1.power' is not KEY=VALUE|antenna.1.power
unknown|unknown key 'antenna.1.gain'|gpo.1=1 antenna.1.gain=3
value|'radio=maybe' has a bad value: expected on or off|radio=maybe
dbm|'antenna.1.power=3x.5dBm' has a bad value: expected a power from -100dBm to 100dBm|antenna.1.power=3x.5dBm
EOF_CASES

# The emulator as the README starts it keeps a setting for the next client,
# as a reader does; with --reset-per-client each client finds the initial one.
for mode in kept reset; do
  extra=(); [ "$mode" = reset ] && extra=(--reset-per-client)
  "$sim" --port 0 --port-file "$work/$mode.port" --profile fixed --tags 1 "${extra[@]}" 2>"$work/$mode.sim.log" &
  pids+=($!)
  for _ in $(seq 200); do [ -s "$work/$mode.port" ] && break; sleep 0.05; done
  plain="127.0.0.1:$(cat "$work/$mode.port")"
  expect 0 "${mode}_set" config "$plain" set antenna.1.power=1
  expect 0 "${mode}_show" config "$plain" --json
  python3 - "$work/${mode}_show.out" "$mode" <<'PY'
import json, sys
a = json.load(open(sys.argv[1], encoding="utf-8"))["antennas"][0]
assert a["transmit_power"]["index"] == (1 if sys.argv[2] == "kept" else 4), a
PY
done
# Its generated tags have a kill password (not 0), read from the reserved bank.
expect 0 kill_password read "$plain" --epc 300000000007000000000001 --bank reserved --count 2
[ "$(cat "$work/kill_password.out")" = 4B494C4C ] || { cat "$work/kill_password.out"; exit 1; }
