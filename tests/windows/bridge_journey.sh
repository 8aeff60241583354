#!/usr/bin/env bash
# tessaly-bridge.exe under Wine against the native tessaly-bridge: a CSV with a Chinese name in
# a folder whose name has spaces and Chinese letters is processed and exported in every mode and
# format, and the files both write must be the same, byte for byte.
# Env: TESSALY_BRIDGE_EXE, TESSALY_NATIVE_BRIDGE, WINEPREFIX.
set -euo pipefail
export WINEDEBUG=-all
folder_name="Tessaly 测试 目录"
native="$(mktemp -d)/$folder_name"
windows="$WINEPREFIX/drive_c/$folder_name"
rm -rf "$windows"
mkdir -p "$native/data" "$windows"
trap 'rm -rf "$(dirname "$native")" "$windows"' EXIT

# A reference table and 3000 rows: matched, unknown, invalid and repeated numbers, Chinese text.
{
  echo "npa,nxx,state,city,carrier"
  echo "202,302,DC,Washington,Verizon"
  echo "213,555,CA,Los Angeles,\"AT&T, Inc\""
  echo "415,555,CA,San Francisco,Bay Carrier"
  echo "512,200,TX,Austin,Lone Star"
  echo "718,555,NY,纽约,运营商 甲"
} >"$native/data/api-interface-database-sample.csv"
{
  echo "姓名,电话,备注"
  for i in $(seq 0 2999); do
    case $((i % 7)) in
      0) n="(202) 302-$(printf %04d $((i % 10000)))" ;;
      1) n="+1 213 555 $(printf %04d $((i % 97)))" ;;
      2) n="415.555.$(printf %04d $((i % 1000)))" ;;
      3) n="512-200-$(printf %04d $i)" ;;
      4) n="718 555 $(printf %04d $((i % 50)))" ;;
      5) n="212-555-$(printf %04d $i)" ;;
      6) n="12345" ;;
    esac
    echo "客户$i,\"$n\",第 $i 行"
  done
} >"$native/号码 清单.csv"
cp -r "$native/data" "$native/号码 清单.csv" "$windows/"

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
