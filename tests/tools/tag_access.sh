#!/usr/bin/env bash
# The single-tag access commands against the emulator: a write of user
# memory reads back the same, a JSON read parses, a locked bank refuses a
# write without the right password, an absent tag is reported as not found,
# and malformed arguments are refused (exit 2) before any connection.
set -euo pipefail
sim=$1 tool=$2
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
# Generated tags (access password 0) and one tag guarded by an access password.
cat >"$work/tags.json" <<'JSON'
{ "generate_tags": 3,
  "tags": [ { "epc": "E2000000000000000000ACC5", "access_password": 305419896, "kill_password": 2271560481,
              "user_words": 8 } ] }
JSON
"$sim" --port 0 --port-file "$work/port" --config "$work/tags.json" 2>"$work/sim.log" &
pid=$!
for _ in $(seq 200); do [ -s "$work/port" ] && break; sleep 0.05; done
reader="127.0.0.1:$(cat "$work/port")"
guarded=E2000000000000000000ACC5 guarded_password=12345678

"$tool" inventory --json --duration 500 --unique "$reader" >"$work/inventory.json"
epc=$(python3 - "$work/inventory.json" <<'PY'
import json, sys
epcs = [json.loads(line)["epc"] for line in open(sys.argv[1], encoding="utf-8")]
assert "E2000000000000000000ACC5" in epcs, epcs
print(next(e for e in epcs if e != "E2000000000000000000ACC5"))
PY
)

expect() { # expect CODE NAME COMMAND...: runs the tool, checks its exit code
  local code=$1 name=$2; shift 2
  set +e; "$tool" "$@" >"$work/$name.out" 2>"$work/$name.err"; local rc=$?; set -e
  if [ "$rc" != "$code" ]; then
    echo "$name: exit $rc, expected $code"; cat "$work/$name.out" "$work/$name.err"; exit 1
  fi
}

# Two words written, the same two read back, as text and as JSON.
expect 0 write write "$reader" --epc "$epc" --bank user --offset 2 --data 1234abcd
[ "$(cat "$work/write.out")" = written ] || { cat "$work/write.out"; exit 1; }
expect 0 read read "$reader" --epc "$epc" --bank user --offset 2 --count 2
[ "$(cat "$work/read.out")" = 1234ABCD ] || { cat "$work/read.out"; exit 1; }
expect 0 read_json read "$reader" --epc "$epc" --bank user --offset 2 --count 2 --json
python3 - "$work/read_json.out" "$epc" <<'PY'
import json, sys
out = json.load(open(sys.argv[1], encoding="utf-8"))
assert out == {"epc": sys.argv[2], "bank": "user", "offset": 2, "data": "1234ABCD"}, out
PY

# Locked user memory: writable only in the secured state, so with the password.
expect 0 lock lock "$reader" --epc "$guarded" --password "$guarded_password" --field user --action read-write
[ "$(cat "$work/lock.out")" = locked ] || { cat "$work/lock.out"; exit 1; }
expect 1 locked_write write "$reader" --epc "$guarded" --bank user --data BEEF
grep -q "cannot write tag $guarded on $reader: .*([0-9]*)" "$work/locked_write.err" || { cat "$work/locked_write.err"; exit 1; }
expect 1 wrong_password write "$reader" --epc "$guarded" --password 87654321 --bank user --data BEEF --json
grep -q "cannot write tag $guarded" "$work/wrong_password.err" || { cat "$work/wrong_password.err"; exit 1; }
python3 - "$work/wrong_password.out" <<'PY'
import json, sys
out = json.load(open(sys.argv[1], encoding="utf-8"))
assert out["status"] != 0 and out["status_text"], out
PY
expect 0 secured_write write "$reader" --epc "$guarded" --password "$guarded_password" --bank user --data BEEF
expect 0 secured_read read "$reader" --epc "$guarded" --password "$guarded_password" --bank user --count 1
[ "$(cat "$work/secured_read.out")" = BEEF ] || { cat "$work/secured_read.out"; exit 1; }
# Unlocking says so; the memory is then writable in the open state.
expect 0 unlock lock "$reader" --epc "$guarded" --password "$guarded_password" --field user --action unlock
[ "$(cat "$work/unlock.out")" = unlocked ] || { cat "$work/unlock.out"; exit 1; }
expect 0 open_write write "$reader" --epc "$guarded" --bank user --data CAFE

# A tag that is not in the field.
expect 1 absent read "$reader" --epc 0BADC0FFEE00 --bank epc --offset 2 --count 1 --json
grep -q "tag 0BADC0FFEE00 did not answer.*(508)" "$work/absent.err" || { cat "$work/absent.err"; exit 1; }
python3 - "$work/absent.out" <<'PY'
import json, sys
out = json.load(open(sys.argv[1], encoding="utf-8"))
assert out["status"] == 508 and out["status_text"], out
PY

# A kill needs the kill password; a killed tag answers no more.
expect 1 wrong_kill kill "$reader" --epc "$guarded" --kill-password 1
grep -q "cannot kill tag $guarded" "$work/wrong_kill.err" || { cat "$work/wrong_kill.err"; exit 1; }
expect 0 kill kill "$reader" --epc "$guarded" --kill-password 87654321
[ "$(cat "$work/kill.out")" = killed ] || { cat "$work/kill.out"; exit 1; }
expect 1 killed_read read "$reader" --epc "$guarded" --password "$guarded_password" --bank user --count 1
grep -q "did not answer" "$work/killed_read.err" || { cat "$work/killed_read.err"; exit 1; }

# Malformed arguments: exit 2 and a message naming the option, even with no
# reader at the address.
nowhere=127.0.0.1:1
while IFS='|' read -r name message args; do
  # shellcheck disable=SC2086
  expect 2 "bad_$name" $args
  grep -q -- "$message" "$work/bad_$name.err" || { echo "bad_$name:"; cat "$work/bad_$name.err"; exit 1; }
done <<EOF_CASES
odd_data|--data has an odd number of hex digits|write $nowhere --epc $epc --bank user --data 123
hex_data|--data has a character that is not a hex digit|write $nowhere --epc $epc --bank user --data 12zz
half_word|--data must be whole 16-bit words|write $nowhere --epc $epc --bank user --data 12
odd_epc|--epc has an odd number|read $nowhere --epc ABC --bank user
bank|--bank must be|read $nowhere --epc $epc --bank flash
offset|--offset: Value x not in range 0 to 32767|read $nowhere --epc $epc --bank user --offset x
count|--count: Value -1 not in range 0 to 32767|read $nowhere --epc $epc --bank user --count -1
password|--password must be 1 to 8 hex digits|read $nowhere --epc $epc --bank user --password zz99
pairs|one --action for each --field|lock $nowhere --epc $epc --field user --field epc --action unlock
kill_password|--kill-password must be 1 to 8 hex digits|kill $nowhere --epc $epc --kill-password 123456789
EOF_CASES
# No password, right or mistyped, is ever repeated back.
if grep -q "$guarded_password\|87654321\|zz99" "$work"/*.out "$work"/*.err; then
  echo "a password was printed"; grep "$guarded_password\|87654321\|zz99" "$work"/*.out "$work"/*.err; exit 1
fi
