#!/usr/bin/env bash
# The conventions every command keeps, checked against the emulator: with
# --json a result is exactly one JSON object on stdout (inventory: one object
# per line) and nothing but diagnostics on stderr; a failure exits 1 with the
# library's status text on stderr and nothing on stdout; a usage error exits
# 2 with a one-line message and a hint; and no byte of terminal control
# reaches a stream that is not a terminal, with or without NO_COLOR.
set -euo pipefail
sim=$1 tool=$2
work=$(mktemp -d)
pid=
holder=
trap '[ -n "$pid" ] && { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }
  [ -n "$holder" ] && { kill "$holder" 2>/dev/null || true; wait "$holder" 2>/dev/null || true; }
  rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

start_sim() { # PORTFILE [options]: starts the emulator and waits for its port
  local portfile=$1; shift
  rm -f "$portfile"
  "$sim" --port 0 --port-file "$portfile" "$@" 2>>"$work/sim.log" &
  pid=$!
  for _ in $(seq 200); do [ -s "$portfile" ] && break; sleep 0.05; done
  [ -s "$portfile" ] || fail "the emulator did not start"
}

# A port nobody listens on, and nobody can while the test runs: bound by a
# socket that never listens (a port merely freed could go to another
# test's emulator running beside this one).
python3 -c '
import socket, sys, time
s = socket.socket()
s.bind(("127.0.0.1", 0))
with open(sys.argv[1], "w") as f:
    f.write(str(s.getsockname()[1]))
time.sleep(3600)' "$work/gone" &
holder=$!
for _ in $(seq 200); do [ -s "$work/gone" ] && break; sleep 0.05; done
[ -s "$work/gone" ] || fail "no port could be held"
gone="127.0.0.1:$(cat "$work/gone")"

start_sim "$work/port" --profile fixed --tags 4
reader="127.0.0.1:$(cat "$work/port")"
"$tool" inventory --json --duration 500 --unique "$reader" >"$work/tags.json"
epc=$(python3 -c 'import json,sys; print(json.loads(open(sys.argv[1]).readline())["epc"])' "$work/tags.json")

# NAME LAYOUT ARGS...: LAYOUT is `object` (one JSON object) or `lines` (one per line).
cases=(
  "connect object connect --json $reader"
  "caps object caps --json $reader"
  "config object config --json $reader"
  "config_set object config --json $reader set gpo.1=1 antenna.0.session=1"
  "inventory lines inventory --json -q --duration 300 $reader"
  "read object read --json $reader --epc $epc --bank epc --count 2"
)
for case in "${cases[@]}"; do
  read -r name layout args <<<"$case"
  for no_color in "" 1; do
    # shellcheck disable=SC2086 # the arguments are words
    NO_COLOR=$no_color "$tool" $args >"$work/$name.out" 2>"$work/$name.err" ||
      { cat "$work/$name.err"; fail "$name exited $?"; }
    python3 - "$work/$name.out" "$layout" <<'PY' || fail "$name --json output"
import json, sys
text = open(sys.argv[1], encoding="utf-8").read()
docs = [text] if sys.argv[2] == "object" else text.splitlines()
assert docs and all(isinstance(json.loads(d), dict) for d in docs), text
PY
    if grep -q $'\x1b' "$work/$name.out" "$work/$name.err"; then fail "$name wrote terminal control"; fi
    [ -s "$work/$name.err" ] && { cat "$work/$name.err"; fail "$name wrote diagnostics on success"; }
  done
done
python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); assert d["connected"] is True and d["reader"]==sys.argv[2], d' \
  "$work/connect.out" "$reader" || fail "connect --json"

# Failures: exit 1 with the library's status text and number and the
# system's reason on stderr; with --json also one JSON object on stdout
# saying so (a tag command's carries its EPC), for every command.
for args in "connect --json $gone" "caps --json $gone" "config --json $gone" "reset --json $gone" \
    "inventory --json --duration 100 $gone" "inventory --format jsonl --duration 100 $gone" \
    "read --json $gone --epc $epc --bank epc" "config --json $gone set gpo.1=1" "connect $gone"; do
  status=0
  # shellcheck disable=SC2086
  "$tool" $args >"$work/fail.out" 2>"$work/fail.err" || status=$?
  [ "$status" = 1 ] || fail "'$args' exited $status"
  grep -qF "Unable to open connection to reader (100): Connection refused" "$work/fail.err" ||
    { cat "$work/fail.err"; fail "'$args' text"; }
  case $args in
    *json*) python3 - "$work/fail.out" <<'PY' || fail "'$args' JSON failure"
import json, sys
lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
assert len(lines) == 1, lines
d = json.loads(lines[0])
assert d["status"] == 100 and d["status_text"] and "Connection refused" in d["error"], d
PY
      ;;
    *) [ -s "$work/fail.out" ] && { cat "$work/fail.out"; fail "'$args' wrote on stdout"; } ;;
  esac
done

# Usage errors: exit 2, one line naming what is wrong and the hint to the
# --help of the command concerned, nothing on stdout.
while IFS='|' read -r hint message args; do
  status=0
  # shellcheck disable=SC2086
  "$tool" $args >"$work/usage.out" 2>"$work/usage.err" || status=$?
  [ "$status" = 2 ] || { cat "$work/usage.err"; fail "'$args' exited $status"; }
  [ "$(wc -l <"$work/usage.err")" = 2 ] || { cat "$work/usage.err"; fail "'$args' message is not one line and a hint"; }
  grep -qF -- "$message" "$work/usage.err" || { cat "$work/usage.err"; fail "'$args' does not say '$message'"; }
  grep -qxF -- "Try '$hint --help' for more information." "$work/usage.err" ||
    { cat "$work/usage.err"; fail "'$args' gives no hint to '$hint --help'"; }
  [ -s "$work/usage.out" ] && fail "'$args' wrote on stdout"
done <<EOF_CASES
rfidlink|A subcommand is required|
rfidlink|'nosuchcommand' is not a command|nosuchcommand $reader
rfidlink connect|reader is required|connect
rfidlink connect|--nosuchoption|connect --nosuchoption $reader
rfidlink inventory|--duration|inventory --duration x $reader
rfidlink connect|port 80 of '127.0.0.1:80' is out of range: 1024 to 65535|connect 127.0.0.1:80
rfidlink inventory|port 1 of '127.0.0.1:1' is out of range: 1024 to 65535|inventory $reader 127.0.0.1:1
rfidlink caps|--timeout 100 is out of range: 0 (5000 ms) or 2000 to 3600000 ms|caps --timeout 100 $reader
rfidlink read|--timeout 3600001 is out of range|read --timeout 3600001 $reader --epc $epc --bank epc
rfidlink read|--count: Value x not in range|read $reader --epc $epc --bank epc --count x
rfidlink inventory|--session: Value 4 not in range 0 to 3|inventory --session 4 $reader
rfidlink inventory|--power x is not a power|inventory --power x $reader
rfidlink inventory|--format: x not in {text,jsonl,csv}|inventory --format x $reader
rfidlink config|'gpo.x=1' names no port|config $reader set gpo.x=1
rfidlink mgmt time set|time is required|mgmt $reader time set
EOF_CASES
[ "$("$tool" lock --help | head -n 1)" != "" ] || fail "no help"
echo ok
