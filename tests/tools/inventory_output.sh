#!/usr/bin/env bash
# `inventory` output as pipelines and sites read it, against two emulated
# readers in one run: JSON lines and CSV (header once, also when appended
# with --output) with the same fields; each tag's first sight on each
# antenna exactly once, then the counts per reader, EPC and antenna; rolling
# counts with --every; first sights only with --unique; the summary on
# stderr. A failed write (full disk, closed pipe) ends the run with exit 1;
# a signal ends it in order with exit 0; a bad antenna fails the start.
set -euo pipefail
sim=$1 tool=$2
work=$(mktemp -d)
. "$(dirname "$0")/emulator_helpers.sh"
"$sim" --port 0 --port-file "$work/ports" --readers 2 --tags 3 2>"$work/sim.log" &
sims+=($!)
wait_for "two readers listening" has_lines "$work/ports" 2
mapfile -t ports <"$work/ports"
r1="127.0.0.1:${ports[0]}" r2="localhost:${ports[1]}"

check() { # check FILE FORMAT MODE [RUNS]: the records of RUNS runs (1) in FILE (jsonl or csv) as MODE says
  # (first: first sights and totals; unique: first sights; every: intervals and totals)
  python3 - "$1" "$2" "$3" "${4:-1}" "$r1" "$r2" <<'PY'
import csv, json, re, sys
path, form, mode, count, r1, r2 = sys.argv[1:]
fields = ["reader", "epc", "antenna", "rssi", "first_seen", "last_seen", "count", "record"]
text = open(path, encoding="utf-8").read()
if form == "csv":
    rows = list(csv.reader(text.splitlines()))
    assert rows[0] == fields, rows[0]
    assert fields not in rows[1:], "a second header line"
    records = [dict(zip(fields, row)) for row in rows[1:]]
    for r in records:
        r["antenna"], r["rssi"], r["count"] = int(r["antenna"]), int(r["rssi"]), int(r["count"])
else:
    records = [json.loads(line) for line in text.splitlines()]
time = r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z"
for r in records:
    assert list(r) == fields, r
    assert r["reader"] in (r1, r2), r
    assert re.fullmatch(r"(?:[0-9A-F]{4})+", r["epc"]) and 1 <= r["antenna"] <= 4, r
    assert -128 <= r["rssi"] < 0 and r["count"] >= 1, r
    assert re.fullmatch(time, r["first_seen"]) and re.fullmatch(time, r["last_seen"]), r
    assert r["first_seen"] <= r["last_seen"], r
key = lambda r: (r["reader"], r["epc"], r["antenna"])
# Appended runs one after the other: a run ends with its totals.
runs, run = [], []
for r in records:
    if run and run[-1]["record"] == "total" and r["record"] != "total":
        runs.append(run); run = []
    run.append(r)
runs.append(run)
assert len(runs) == int(count), f"{len(runs)} runs"
for records in runs:
    by = lambda kind: [r for r in records if r["record"] == kind]
    # Each reader's 3 tags on each of its 4 antennas.
    everything = {(reader, epc, a) for reader, epc in {(r["reader"], r["epc"]) for r in records} for a in range(1, 5)}
    assert len(everything) == 24, sorted(everything)
    kinds = {"first": {"seen", "total"}, "unique": {"seen"}, "every": {"interval", "total"}}[mode]
    assert {r["record"] for r in records} == kinds, {r["record"] for r in records}
    if "seen" in kinds:
        seen = [key(r) for r in by("seen")]
        assert len(seen) == len(set(seen)) and set(seen) == everything, sorted(seen)
    if "total" in kinds:
        totals = by("total")
        assert [key(r) for r in totals] == sorted(everything), "totals not one per reader, EPC and antenna, in order"
        assert records[-len(totals):] == totals, "totals not at the end"
        assert sum(r["count"] for r in totals) > 24, "no tag was read twice"
    if mode == "every":
        # Several intervals, each with its own counts.
        intervals = by("interval")
        assert len(intervals) >= 2 * 24 and sum(r["count"] for r in intervals) == sum(r["count"] for r in totals)
PY
}

"$tool" inventory --format jsonl --duration 1500 "$r1" "$r2" >"$work/first.jsonl" 2>"$work/first.err"
check "$work/first.jsonl" jsonl first || fail "jsonl records"
# The summary: unique tags, reads, the rate, and a line per reader and antenna.
grep -qE '^6 unique tags, [0-9]+ reads in [0-9.]+ s, [0-9.]+ reads/s$' "$work/first.err" ||
  { cat "$work/first.err"; fail "summary"; }
[ "$(grep -cE "^  ($r1|$r2) antenna [1-4]: 3 tags, [0-9]+ reads$" "$work/first.err")" = 8 ] ||
  { cat "$work/first.err"; fail "summary per antenna"; }

for _ in 1 2; do
  "$tool" inventory --format csv --output "$work/runs.csv" --duration 500 -q "$r1" "$r2" >"$work/csv.out"
done
[ ! -s "$work/csv.out" ] || fail "--output also wrote on stdout"
check "$work/runs.csv" csv first 2 || fail "appended csv records"
"$tool" inventory --json --unique --duration 800 -q "$r1" "$r2" >"$work/unique.jsonl"
check "$work/unique.jsonl" jsonl unique || fail "--unique records"
"$tool" inventory --format csv --every 250 --duration 1300 -q "$r1" "$r2" >"$work/every.csv"
check "$work/every.csv" csv every || fail "--every records"

# Write errors: a full disk (as a file and as stdout) and a pipe whose reader left.
expect_write_error() { # NAME STATUS ERRFILE TEXT
  [ "$2" = 1 ] || { cat "$3"; fail "$1 exited $2"; }
  grep -q "^rfidlink: cannot write to .*: $4$" "$3" || { cat "$3"; fail "$1 message"; }
}
status=0; "$tool" inventory --output /dev/full --duration 300 "$r1" 2>"$work/full.err" || status=$?
expect_write_error "--output /dev/full" "$status" "$work/full.err" "No space left on device"
status=0; "$tool" inventory --format csv --duration 300 "$r1" >/dev/full 2>"$work/full2.err" || status=$?
expect_write_error "stdout on /dev/full" "$status" "$work/full2.err" "No space left on device"
set +o pipefail
"$tool" inventory --json --duration 800 "$r1" "$r2" 2>"$work/pipe.err" | head -n 1 >/dev/null
status=${PIPESTATUS[0]}
set -o pipefail
expect_write_error "a closed pipe" "$status" "$work/pipe.err" "Broken pipe"

status=0; "$tool" inventory --duration 1000 --antennas 9 "$r1" >"$work/bad.out" 2>"$work/bad.err" || status=$?
[ "$status" = 1 ] || fail "an inventory on antenna 9 of 4 exited $status"
grep -q "cannot start the inventory on $r1: .*(3): .*9" "$work/bad.err" || { cat "$work/bad.err"; fail "antenna 9"; }

# A signal ends an open-ended run in order: first sights, then the totals, exit 0.
"$tool" inventory --json "$r1" "$r2" >"$work/signal.jsonl" 2>"$work/signal.err" &
run=$!
wait_for "every first sight" has_lines "$work/signal.jsonl" 24
kill -TERM "$run"
wait_for "the end of the signalled run" ended "$run"
status=0; wait "$run" || status=$?
[ "$status" = 0 ] || { cat "$work/signal.err"; fail "inventory ended by SIGTERM exited $status"; }
check "$work/signal.jsonl" jsonl first || fail "records of the signalled run"
echo ok
