#!/usr/bin/env bash
# tessaly-bridge.exe under Wine against the native tessaly-bridge: a CSV with a Chinese name in
# a folder whose name has spaces and Chinese letters is processed and exported in every mode and
# format, and the files both write must be the same, byte for byte.
# Env: TESSALY_BRIDGE_EXE, TESSALY_NATIVE_BRIDGE, WINEPREFIX.
set -euo pipefail
. "$(dirname "$0")/../cli/fixture.sh"
export WINEDEBUG=-all
folder_name="Tessaly 测试 目录"
wine_fixture "$folder_name"

# run DIR PATH-PREFIX SEPARATOR COMMAND...: the journey through one bridge, answers to DIR/answers.
run() {
  local dir=$1 prefix=$2 sep=$3
  shift 3
  local esc=${prefix//\\/\\\\}
  local s=${sep//\\/\\\\}
  coproc BRIDGE { cd "$dir" && exec "$@"; }
  echo "{\"id\":1,\"method\":\"ProcessNumbers\",\"args\":[{\"input_path\":\"$esc$s号码 清单.csv\",\"number_column\":\"auto\",\"deduplicate\":true,\"keep_original_columns\":true}]}" >&"${BRIDGE[1]}"
  read -r -t 120 line <&"${BRIDGE[0]}"
  echo "$line" >"$dir/answers"
  local id=2
  for mode in full merged separate by_city by_carrier; do
    for format in txt csv; do
      echo "{\"id\":$id,\"method\":\"ExportNumbers\",\"args\":[{\"output_dir\":\"$esc${s}out $mode $format\",\"mode\":\"$mode\",\"format\":\"$format\",\"regions\":[\"CA\",\"NY\",\"TX\",\"DC\"]}]}" >&"${BRIDGE[1]}"
      read -r -t 120 line <&"${BRIDGE[0]}"
      echo "$line" >>"$dir/answers"
      id=$((id + 1))
    done
  done
  exec {BRIDGE[1]}>&-
  wait "$BRIDGE_PID"
}

wineserver -p >/dev/null 2>&1 || true
wine cmd /c exit >/dev/null 2>&1 </dev/null
run "$native" "$native" / "$TESSALY_NATIVE_BRIDGE"
run "$windows" "C:\\$folder_name" '\' wine "$TESSALY_BRIDGE_EXE"

status=0
if grep -q '"error"' "$native/answers" "$windows/answers"; then
  echo "FAIL: a call failed"; grep -h '"error"' "$native/answers" "$windows/answers"; status=1
fi
# The answers differ only in the folder they name.
sed "s|$native|F|g" "$native/answers" >"$native/answers.cmp"
sed 's|C:\\\\Tessaly 测试 目录|F|g; s|\\\\|/|g' "$windows/answers" >"$windows/answers.cmp"
diff "$native/answers.cmp" "$windows/answers.cmp" >/dev/null || { echo "FAIL: the answers differ"; diff "$native/answers.cmp" "$windows/answers.cmp" | head -20; status=1; }
files=$(cd "$native" && find out* -type f | wc -l)
diff -r "$native" "$windows" -x answers -x answers.cmp -x data >/dev/null ||
  { echo "FAIL: the written files differ"; diff -rq "$native" "$windows" -x answers -x answers.cmp -x data | head; status=1; }
[ "$files" -ge 20 ] || { echo "FAIL: only $files files written"; status=1; }
echo "$files files compared"
exit $status
