#!/usr/bin/env bash
# The tool connects to the emulator program and reports it; a reader that is
# not there gives a failure exit and the library's text.
set -euo pipefail
sim=$1 tool=$2
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
"$sim" --port 0 --port-file "$work/port" 2>"$work/sim.log" &
pid=$!
for _ in $(seq 200); do [ -s "$work/port" ] && break; sleep 0.05; done
port=$(cat "$work/port")
out=$("$tool" connect "127.0.0.1:$port")
[ "$out" = "Connected to 127.0.0.1:$port" ] || { echo "unexpected: $out"; exit 1; }
if "$tool" connect nosuchhost.invalid 2>"$work/err"; then echo "connect to a missing host succeeded"; exit 1; fi
grep -q "Unable to resolve IP or Host Name (102)" "$work/err" || { cat "$work/err"; exit 1; }
