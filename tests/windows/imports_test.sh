#!/usr/bin/env bash
# The program's manifest lists Windows 7 and 8.1: it must load there, so it imports no function
# that came later (the loader would refuse it with a missing entry point before any of our texts).
# Usage: imports_test.sh OBJDUMP PROGRAM.exe...
set -uo pipefail
objdump=$1
shift
# Per-monitor DPI (Windows 10 1607 and later; GetDpiForMonitor: 8.1).
newer='GetDpiForWindow|GetDpiForSystem|AdjustWindowRectExForDpi|GetSystemMetricsForDpi|SystemParametersInfoForDpi|SetThreadDpiAwarenessContext|EnableNonClientDpiScaling|GetDpiForMonitor'
failures=0
for program in "$@"; do
  table=$("$objdump" -p "$program") || { echo "FAIL cannot read $program"; failures=$((failures + 1)); continue; }
  grep -q 'DLL Name: USER32.dll\|DLL Name: user32.dll' <<<"$table" || { echo "FAIL no import table read from $program"; failures=$((failures + 1)); continue; }
  found=$(grep -Eow "$newer" <<<"$table" | sort -u | paste -sd' ')
  if [ -n "$found" ]; then
    echo "FAIL $(basename "$program") imports $found"
    failures=$((failures + 1))
  else
    echo "ok   $(basename "$program")"
  fi
done
[ "$failures" -eq 0 ]
