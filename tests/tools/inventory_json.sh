#!/usr/bin/env bash
# `inventory --json --unique` against the emulator: every line on stdout is
# one JSON object with the tag's fields, and each tag in the field comes out
# exactly once. A bad antenna fails the start with the library's detail.
set -euo pipefail
sim=$1 tool=$2
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
"$sim" --port 0 --port-file "$work/port" --tags 20 2>"$work/sim.log" &
pid=$!
for _ in $(seq 200); do [ -s "$work/port" ] && break; sleep 0.05; done
port=$(cat "$work/port")

"$tool" inventory --json --duration 1000 --unique "127.0.0.1:$port" >"$work/tags.json" 2>"$work/err"
# Not a terminal: the live counter and the summary stay off stderr.
[ ! -s "$work/err" ] || { echo "unexpected stderr:"; cat -A "$work/err"; exit 1; }
python3 - "$work/tags.json" <<'PY'
import json, re, sys
lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
tags = [json.loads(line) for line in lines]
for tag in tags:
    assert set(tag) == {"epc", "antenna", "rssi", "first_seen", "count"}, tag
    assert re.fullmatch(r"(?:[0-9A-F]{4})+", tag["epc"]), tag
    assert 1 <= tag["antenna"] <= 4, tag
    assert -128 <= tag["rssi"] < 0, tag
    assert tag["count"] >= 1, tag
    assert re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z", tag["first_seen"]), tag
epcs = [tag["epc"] for tag in tags]
assert len(epcs) == len(set(epcs)), "an EPC came out twice with --unique"
assert len(set(epcs)) == 20, f"{len(set(epcs))} distinct EPCs, not 20"
PY

# Without --unique the same tags come out, read again and again on each antenna.
"$tool" inventory --json --duration 300 --antennas 2,3 "127.0.0.1:$port" >"$work/all.json"
python3 - "$work/all.json" <<'PY'
import json, sys
tags = [json.loads(line) for line in open(sys.argv[1], encoding="utf-8").read().splitlines()]
assert {tag["antenna"] for tag in tags} == {2, 3}, {tag["antenna"] for tag in tags}
assert len({tag["epc"] for tag in tags}) == 20 and len(tags) > 20, len(tags)
PY

if "$tool" inventory --duration 1000 --antennas 9 "127.0.0.1:$port" >"$work/bad.out" 2>"$work/bad.err"; then
  echo "an inventory on antenna 9 of 4 started"; exit 1
fi
grep -q "cannot start the inventory.*(3): .*9" "$work/bad.err" || { cat "$work/bad.err"; exit 1; }
[ ! -s "$work/bad.out" ] || { cat "$work/bad.out"; exit 1; }

# A signal ends an open-ended run in order: tags so far printed, exit 0.
"$tool" inventory --json --unique "127.0.0.1:$port" >"$work/signal.json" 2>"$work/signal.err" &
run=$!
for _ in $(seq 200); do [ "$(wc -l <"$work/signal.json")" -ge 20 ] && break; sleep 0.05; done
kill -TERM "$run"
wait "$run" || { echo "inventory ended by SIGTERM exited $?"; cat "$work/signal.err"; exit 1; }
[ "$(python3 -c 'import json,sys; print(len({json.loads(l)["epc"] for l in open(sys.argv[1])}))' \
  "$work/signal.json")" = 20 ] || { cat "$work/signal.json"; exit 1; }
