#!/usr/bin/env bash
# The shared library exports the library's calls and nothing else.
set -euo pipefail
library=$1
symbols=$(nm -D --defined-only "$library" | awk '{print $3}')
[ -n "$symbols" ] || { echo "no symbols exported"; exit 1; }
others=$(printf '%s\n' "$symbols" | grep -Ev '^(RFID_|rfid_)' || true)
if [ -n "$others" ]; then
  echo "exported beyond RFID_* and rfid_*:"
  printf '%s\n' "$others" | head -20
  exit 1
fi
