#!/usr/bin/env bash
# `mgmt` against the emulator's reader management: a login with the password
# from the environment, a wrong password refused (exit 1) with the library's
# status, system information as JSON, the time, a profile and the LLRP port
# changed and read back, usage errors (exit 2) before any login, and the
# password in no output of the tool nor in the emulator's log.
set -euo pipefail
sim=$1 tool=$2
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }; rm -rf "$work"' EXIT
password='Pw-7f3a!mgmt'
export SIM_RM_PASSWORD=$password

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# The port is free when chosen but may be taken before the emulator binds it:
# one more try with another.
for attempt in 1 2; do
  rm_port=$(free_port)
  rm -f "$work/port"
  "$sim" --port 0 --port-file "$work/port" --rm-xml-port "$rm_port" --rm-password-env SIM_RM_PASSWORD \
    2>"$work/sim.log" &
  pid=$!
  # The port file is written once reader management serves.
  for _ in $(seq 200); do
    [ -s "$work/port" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  [ -s "$work/port" ] && break
  wait "$pid" 2>/dev/null || true
  pid=
  [ "$attempt" = 2 ] && { echo "emulator did not start"; cat "$work/sim.log"; exit 1; }
done
reader="127.0.0.1:$rm_port"

expect() { # expect CODE NAME COMMAND...: runs the tool, checks its exit code
  local code=$1 name=$2; shift 2
  set +e; "$tool" "$@" >"$work/$name.out" 2>"$work/$name.err" </dev/null; local rc=$?; set -e
  if [ "$rc" != "$code" ]; then
    echo "$name: exit $rc, expected $code"; cat "$work/$name.out" "$work/$name.err"; exit 1
  fi
}

export RFIDLINK_RM_PASSWORD=$password
expect 0 login mgmt "$reader" login
grep -q "^logged in to $reader as admin$" "$work/login.out" || { cat "$work/login.out"; exit 1; }

RFIDLINK_RM_PASSWORD=not-the-password expect 1 wrong_password mgmt "$reader" login
grep -q "^rfidlink: cannot log in to $reader: .* ([0-9]*)" "$work/wrong_password.err" ||
  { cat "$work/wrong_password.err"; exit 1; }

expect 0 info mgmt "$reader" info --json
python3 - "$work/info.out" <<'PY'
import json, sys
out = json.load(open(sys.argv[1], encoding="utf-8"))
assert out["system"]["reader_name"] == "FX-Emulated", out
assert out["system"]["software_version"] == "3.1.42", out
assert out["reader"]["name"] == "FX-Emulated", out
PY

expect 0 time_set mgmt "$reader" time set 2031-07-08T09:10:11
expect 0 time mgmt "$reader" time
[ "$(cat "$work/time.out")" = "2031-07-08T09:10:11" ] || { cat "$work/time.out"; exit 1; }

mkdir "$work/profiles"
printf '<profile name="Small"/>\n' >"$work/profiles/Small.xml"
expect 0 export mgmt "$reader" profiles export "$work/profiles/Small.xml"
expect 0 profiles mgmt "$reader" --json profiles
python3 - "$work/profiles.out" <<'PY'
import json, sys
out = json.load(open(sys.argv[1], encoding="utf-8"))
assert "Small" in out["profiles"], out
assert out["active"] in out["profiles"], out
PY

expect 0 llrp_set mgmt "$reader" llrp set --port 6000
expect 0 llrp mgmt "$reader" llrp --json
python3 - "$work/llrp.out" <<'PY'
import json, sys
out = json.load(open(sys.argv[1], encoding="utf-8"))
assert out["port"] == 6000 and out["mode"] == "server", out
PY

# Usage errors: exit 2, one line and the hint to mgmt's --help, before any
# login (no reader at the address).
nowhere=127.0.0.1:1
while IFS='|' read -r name message args; do
  # shellcheck disable=SC2086
  expect 2 "usage_$name" mgmt $nowhere $args
  grep -q -- "$message" "$work/usage_$name.err" || { echo "usage_$name:"; cat "$work/usage_$name.err"; exit 1; }
  [ "$(wc -l <"$work/usage_$name.err")" = 2 ] || { cat "$work/usage_$name.err"; exit 1; }
  grep -qx "Try 'rfidlink mgmt --help' for more information." "$work/usage_$name.err" ||
    { cat "$work/usage_$name.err"; exit 1; }
done <<EOF_CASES
time|'2031-02-30T00:00:00' is not a time|time set 2031-02-30T00:00:00
family|unknown reader family 'usb'|--family usb login
client|--client needs --server|llrp set --port 6000 --client
subcommand|mgmt needs a subcommand|
unknown|unexpected 'bogus'|bogus
EOF_CASES

# No password and no terminal to ask on: a usage error naming the variable.
unset RFIDLINK_RM_PASSWORD
set +e; setsid "$tool" mgmt "$reader" login >"$work/no_tty.out" 2>"$work/no_tty.err" </dev/null; rc=$?; set -e
[ "$rc" = 2 ] && grep -q "set RFIDLINK_RM_PASSWORD" "$work/no_tty.err" || { echo "no_tty: exit $rc"; cat "$work/no_tty.err"; exit 1; }

if grep -lF -- "$password" "$work"/*.out "$work"/*.err "$work/sim.log"; then
  echo "the password appears in the files above"; exit 1
fi
