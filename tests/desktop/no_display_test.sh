#!/usr/bin/env bash
# Without a display the program prints one line, "启动失败: " and a reason that names the
# display it tried, and ends with status 0.
source "$(dirname "$0")/lib.sh"
cd "$scratch"
check() {
  local expected_name=$1 status=0
  shift
  env "$@" "$TESSALY_BIN" >"$artifacts/stdout.txt" 2>"$artifacts/stderr.txt" || status=$?
  [ "$status" -eq 0 ] || fail "exit status $status with $*"
  [ "$(wc -l <"$artifacts/stdout.txt")" -eq 1 ] || fail "not exactly one line with $*: $(cat "$artifacts/stdout.txt")"
  grep -q "^启动失败: .\+" "$artifacts/stdout.txt" || fail "no failure line with $*: $(cat "$artifacts/stdout.txt")"
  grep -qF -- "$expected_name" "$artifacts/stdout.txt" || fail "the line does not name $expected_name: $(cat "$artifacts/stdout.txt")"
  echo "$* -> $(cat "$artifacts/stdout.txt")"
}
check DISPLAY -u DISPLAY -u WAYLAND_DISPLAY
check ':73519' -u WAYLAND_DISPLAY DISPLAY=:73519
echo "PASS"
