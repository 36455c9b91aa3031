#!/usr/bin/env bash
# The tool connects to the emulator program and reports it; a reader that is
# not there gives a failure exit and the library's text. `caps` prints what a
# reader with vendor capabilities announced, readably and as JSON, with the
# control characters of a reader's texts escaped. Both programs tell their version.
set -euo pipefail
sim=$1 tool=$2
[ "$("$tool" --version)" = "rfidlink 5.2.0 (librfidlink 5.2.0.10)" ] || { "$tool" --version; exit 1; }
[ "$("$sim" --version)" = "rfidlink-sim 5.2.0.10" ] || { "$sim" --version; exit 1; }
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
"$sim" --port 0 --port-file "$work/port" 2>"$work/sim.log" &
pid=$!
for _ in $(seq 200); do [ -s "$work/port" ] && break; sleep 0.05; done
port=$(cat "$work/port")
out=$("$tool" connect "127.0.0.1:$port")
[ "$out" = "Connected to 127.0.0.1:$port" ] || { echo "unexpected: $out"; exit 1; }
# -v says each step with its ISO 8601 time; --trace gathers the library's
# trace into the file named (appended), leaving no trace file in the current folder.
(cd "$work" && "$tool" connect -v --trace "$work/run.trace" "127.0.0.1:$port" >/dev/null 2>"$work/verbose.err")
grep -qE "^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:.]{12}Z rfidlink: connected to 127.0.0.1:$port$" "$work/verbose.err" ||
  { cat "$work/verbose.err"; exit 1; }
grep -q "RFID_Disconnect" "$work/run.trace" || { cat "$work/run.trace"; exit 1; }
if ls "$work"/*.txt >/dev/null 2>&1; then ls "$work"; echo "a trace file was left in the current folder"; exit 1; fi
if "$tool" connect nosuchhost.invalid 2>"$work/err"; then echo "connect to a missing host succeeded"; exit 1; fi
grep -q "Unable to resolve IP or Host Name (102)" "$work/err" || { cat "$work/err"; exit 1; }

"$sim" --port 0 --port-file "$work/port2" --profile handheld 2>"$work/sim2.log" &
pid2=$!
trap 'kill "$pid" "$pid2" 2>/dev/null || true; wait "$pid" "$pid2" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 200); do [ -s "$work/port2" ] && break; sleep 0.05; done
port2=$(cat "$work/port2")
"$tool" caps "127.0.0.1:$port2" >"$work/caps.txt"
grep -q "^Model  *3190$" "$work/caps.txt" || { cat "$work/caps.txt"; exit 1; }
grep -q "^Fixed frequencies (kHz)  *\[865700,866300,866900,867500\]$" "$work/caps.txt" || { cat "$work/caps.txt"; exit 1; }
grep -q "^Version of Engine  *3.0.1$" "$work/caps.txt" || { cat "$work/caps.txt"; exit 1; }
"$tool" caps --json "127.0.0.1:$port2" >"$work/caps.json"
for expected in '"antennas": 1,' '"hopping": false,' '"rssi_filter": true,' '"fujitsu_commands": false,' \
    '"module": "Engine",' '"version": "3.0.1"'; do
  grep -qF "$expected" "$work/caps.json" || { echo "missing $expected"; cat "$work/caps.json"; exit 1; }
done
if "$tool" caps nosuchhost.invalid 2>"$work/err"; then echo "caps of a missing host succeeded"; exit 1; fi
grep -q "Unable to resolve IP or Host Name (102)" "$work/err" || { cat "$work/err"; exit 1; }
# A reader whose region is not configured refuses the connection with its reason.
"$sim" --port 0 --port-file "$work/port3" --profile fixed --connection-status region-not-configured \
  2>"$work/sim3.log" &
pid3=$!
trap 'kill "$pid" "$pid2" "$pid3" 2>/dev/null || true; wait "$pid" "$pid2" "$pid3" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 200); do [ -s "$work/port3" ] && break; sleep 0.05; done
if "$tool" caps "127.0.0.1:$(cat "$work/port3")" 2>"$work/err3"; then echo "caps of a refusing reader succeeded"; exit 1; fi
grep -q "(107)" "$work/err3" || { cat "$work/err3"; exit 1; }
# Texts of a hostile reader: a clear-screen sequence and line breaks that would
# forge lines of their own. Readable output shows them escaped, JSON as JSON.
cat >"$work/hostile.json" <<'JSON'
{ "capabilities": { "profile": "fixed", "firmware": "5.2\u001b[2J\nERR forged",
    "vendor": { "versions": [{"module": "Radio\u0007", "version": "1.0\r\nVersion of x  9"}] } } }
JSON
"$sim" --port 0 --port-file "$work/port4" --config "$work/hostile.json" 2>"$work/sim4.log" &
pid4=$!
trap 'kill "$pid" "$pid2" "$pid3" "$pid4" 2>/dev/null || true; wait "$pid" "$pid2" "$pid3" "$pid4" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 200); do [ -s "$work/port4" ] && break; sleep 0.05; done
port4=$(cat "$work/port4")
"$tool" caps "127.0.0.1:$port4" >"$work/hostile.txt"
for expected in "$(printf '%-34s %s' 'Firmware version' '5.2\x1b[2J\nERR forged')" \
    "$(printf '%-34s %s' 'Version of Radio\x07' '1.0\r\nVersion of x  9')"; do
  grep -qxF "$expected" "$work/hostile.txt" || { echo "missing: $expected"; cat -A "$work/hostile.txt"; exit 1; }
done
if LC_ALL=C grep -q $'[\x01-\x08\x0b-\x1f\x7f\r]' "$work/hostile.txt"; then
  echo "control characters reached the output"; cat -A "$work/hostile.txt"; exit 1
fi
if grep -q '^ERR\|^Version of x' "$work/hostile.txt"; then echo "a reader text forged a line"; cat -A "$work/hostile.txt"; exit 1; fi
"$tool" caps --json "127.0.0.1:$port4" >"$work/hostile.json.out"
grep -qF '"firmware_version": "5.2\u001b[2J\nERR forged",' "$work/hostile.json.out" || { cat "$work/hostile.json.out"; exit 1; }
