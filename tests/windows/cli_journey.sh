#!/usr/bin/env bash
# tessaly-cli.exe under Wine against the native tessaly-cli: one run and one export of a CSV with
# a Chinese name in a folder whose name has spaces and Chinese letters; the JSON both print must
# agree (but for the folder) and the files must be the same, byte for byte.
# Env: TESSALY_CLI_EXE, TESSALY_NATIVE_CLI, WINEPREFIX.
set -euo pipefail
. "$(dirname "$0")/../cli/fixture.sh"
export WINEDEBUG=-all
folder_name="Tessaly 命令行 目录"
wine_fixture "$folder_name"

wineserver -p >/dev/null 2>&1 || true
wine cmd /c exit >/dev/null 2>&1 </dev/null
status=0
(cd "$native" && "$TESSALY_NATIVE_CLI" "$native/号码 清单.csv" --split by_carrier --format csv --out "$native/out" --json) \
  >"$native.json" || { echo "FAIL: the native program failed"; status=1; }
(cd "$windows" && wine "$TESSALY_CLI_EXE" "C:\\$folder_name\\号码 清单.csv" --split by_carrier --format csv \
  --out "C:\\$folder_name\\out" --json </dev/null) >"$windows.json" || { echo "FAIL: the Windows program failed"; status=1; }

sed "s|$native|F|g" "$native.json" >"$native.cmp"
sed 's|C:\\\\Tessaly 命令行 目录|F|g; s|\\\\|/|g' "$windows.json" >"$windows.cmp"
diff "$native.cmp" "$windows.cmp" >/dev/null || { echo "FAIL: the answers differ"; diff "$native.cmp" "$windows.cmp" | cut -c1-300 | head; status=1; }
files=$(find "$native/out" -type f | wc -l)
diff -r "$native/out" "$windows/out" >/dev/null || { echo "FAIL: the written files differ"; diff -rq "$native/out" "$windows/out" | head; status=1; }
[ "$files" -ge 3 ] || { echo "FAIL: only $files files written"; status=1; }
rm -f "$native.json" "$native.cmp" "$windows.json" "$windows.cmp"
echo "$files files compared"
exit $status
