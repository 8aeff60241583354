#!/usr/bin/env bash
# tessaly-cli.exe in a console shared with cmd.exe, as from a command prompt: whichever way it
# ends (done, a usage error, a failed run), the console's output code page and its standard
# error's VT mode are as they were before it ran. Wine gives the programs one console when they
# run on a terminal: `script` lends them one. (Ctrl-C is not tried here: under Wine a run ends
# sooner than an interrupt can be aimed at it; the release checklist has it.)
# Env: TESSALY_CLI_EXE, TESSALY_PROBE (tessaly-window-probe.exe), WINEPREFIX.
set -uo pipefail
export WINEDEBUG=-all
wineserver -p >/dev/null 2>&1 || true
wine cmd /c exit >/dev/null 2>&1 </dev/null
folder="$WINEPREFIX/drive_c/tessaly-console-$$"
mkdir -p "$folder/data"
trap 'rm -rf "$folder"' EXIT
cli=$(winepath -w "$TESSALY_CLI_EXE" 2>/dev/null)
probe=$(winepath -w "$TESSALY_PROBE" 2>/dev/null)
dir='C:\tessaly-console-'$$
printf 'npa,nxx,state,city,carrier\n201,200,AA,One,C1\n202,200,ZZ,Two,C2\n' >"$folder/data/api-interface-database-sample.csv"
printf '2012005550\n2022001234\n' >"$folder/small.txt"

failures=0
expect() {  # expect NAME EXPECTED ACTUAL
  if [ "$2" == "$3" ]; then echo "ok   $1"; else echo "FAIL $1: expected [$2], got [$3]"; failures=$((failures + 1)); fi
}
state() { tr -d '\r' <"$1" 2>/dev/null | paste -sd' '; }

# in_console NAME ARGS...: cmd runs the probe, tessaly-cli with ARGS, the probe again, all on one
# console, in the background; finished waits for it and judges it.
in_console() {
  local name=$1
  shift
  rm -f "$folder/before" "$folder/after" "$folder/status"
  printf '@echo off\r\n"%s" console %s\\before\r\n"%s" %s\r\necho %%ERRORLEVEL%% >%s\\status\r\n"%s" console %s\\after\r\n' \
    "$probe" "$dir" "$cli" "$*" "$dir" "$probe" "$dir" "$dir" >"$folder/case.bat"
  timeout 300 script -qec "wine cmd /c $dir\\\\case.bat" /dev/null >"$folder/$name.log" 2>&1 </dev/null &
  console_job=$!
}
finished() {  # finished NAME EXPECTED_STATUS
  wait "$console_job"
  expect "$1: exit status" "$2" "$(tr -d '\r ' <"$folder/status" 2>/dev/null)"
  local before after
  before=$(state "$folder/before")
  after=$(state "$folder/after")
  # A console that is UTF-8 already would show nothing: the test needs another code page.
  case "$before" in "cp 65001 "* | "" | *none*) expect "$1: a console other than UTF-8 before" "not UTF-8" "$before" ;; esac
  expect "$1: the console afterwards as before" "$before" "$after"
}

for case in "version:0:--version" "usage error:2:--bogus" "failed run:1:$dir\\missing.txt" \
  "run and export:0:$dir\\small.txt --table $dir\\data\\api-interface-database-sample.csv --split full --out $dir\\out"; do
  IFS=: read -r name code args <<<"$case"
  in_console "$name" $args
  finished "$name" "$code"
done

echo "$failures failed"
[ "$failures" -eq 0 ]
