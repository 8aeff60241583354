#!/usr/bin/env bash
# tessaly-cli against tessaly-bridge and on its own. One part per call:
#   compare    the same run and export through both: the same JSON and the same files, byte for byte
#   errors     usage errors, engine errors (the bridge's texts) and their exit status
#   progress   a bar on a terminal (a pseudo-terminal from script(1)), nothing when piped
#   interrupt  Ctrl-C during a large export: the unfinished file is gone, the finished one stays
#   listing    a large export's files, written at once and finished in any order, are listed in
#              the export's order
#   table      the summary names the table read; the built-in sample is announced on standard error
#   update     --update-table from the committed reports: the shipped table in the user's data
#              folder, read first from then on; a bad report changes nothing
# Env: TESSALY_CLI, TESSALY_BRIDGE, TESSALY_VERSION, TESSALY_REPO (the repository, for update).
set -euo pipefail
. "$(dirname "$0")/fixture.sh"
part=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
make_fixture "$work"
cd "$work"
input="$work/号码 清单.csv"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The run's request as the bridge takes it, from the CLI's run options.
process_request() {
  local dedup=true columns=true column=auto
  for flag in "$@"; do
    case $flag in
      --no-dedup) dedup=false ;;
      --no-original-columns) columns=false ;;
      --column=*) column=${flag#--column=} ;;
    esac
  done
  printf '{"id":1,"method":"ProcessNumbers","args":[{"input_path":"%s","number_column":"%s","deduplicate":%s,"keep_original_columns":%s}]}\n' \
    "$(json_escape "$input")" "$column" "$dedup" "$columns"
}
result_of() { sed -E 's/^\{"id":[0-9]+,"result":(.*)\}$/\1/'; }
error_of() { sed -E 's/^\{"id":[0-9]+,"error":"(.*)"\}$/\1/'; }

compare() {
  # mode | format | --regions (- : the default, every region of the run) | run options
  local cases="
full       | txt | -           |
full       | csv | -           | --no-dedup
merged     | txt | CA,NY       |
merged     | csv | -           | --no-original-columns
separate   | txt | -           | --column=column_2
separate   | csv | CA,TX,无效  |
by_city    | txt | -           | --no-dedup
by_city    | csv | -           |
by_carrier | txt | NY,未识别   |
by_carrier | csv | -           | --no-dedup --column=column_2
separate   | csv | -           | --with-original-columns
by_city    | csv | CA,无效     | --no-dedup --with-original-columns
by_city    | txt | -           | --per-region"
  local n=0 mode format regions options
  while IFS='|' read -r mode format regions options; do
    mode=$(echo $mode) format=$(echo $format) regions=$(echo $regions)
    [ -n "$mode" ] || continue
    n=$((n + 1))
    local name="$mode $format $n"
    local args=(--split "$mode" --format "$format" --out "$work/cli/$name" --json)
    [ "$regions" = - ] || args+=(--regions "$regions")
    # shellcheck disable=SC2086
    if ! "$TESSALY_CLI" "$input" "${args[@]}" $options >"$work/cli.out" 2>"$work/cli.err"; then
      fail "$name: tessaly-cli failed: $(cat "$work/cli.err")"
      continue
    fi
    local run_answer
    # shellcheck disable=SC2086
    run_answer=$(process_request $options | bridge_calls "$work" "$TESSALY_BRIDGE" | result_of)
    local codes
    if [ "$regions" = - ]; then
      codes=$(echo "$run_answer" | sed -E 's/.*"region_stats":\[([^]]*)\].*/\1/' | grep -o '"code":"[^"]*"' | sed 's/"code"://' | paste -sd,)
    else
      codes=$(echo "$regions" | sed -E 's/([^,]+)/"\1"/g')
    fi
    local export_request
    local extra=
    [[ " $options " == *" --with-original-columns "* ]] && extra=',"with_original_columns":true'
    [[ " $options " == *" --per-region "* ]] && extra="$extra"',"cities_by_region":true'
    export_request=$(printf '{"id":2,"method":"ExportNumbers","args":[{"output_dir":"%s","mode":"%s","format":"%s","regions":[%s]%s}]}' \
      "$(json_escape "$work/bridge/$name")" "$mode" "$format" "$codes" "$extra")
    # shellcheck disable=SC2086
    { process_request $options; echo "$export_request"; } | bridge_calls "$work" "$TESSALY_BRIDGE" | result_of >"$work/bridge.out"
    sed -i "s|$work/bridge/|F/|g" "$work/bridge.out"
    sed -i "s|$work/cli/|F/|g" "$work/cli.out"
    diff "$work/bridge.out" "$work/cli.out" >/dev/null || { fail "$name: the answers differ"; diff "$work/bridge.out" "$work/cli.out" | cut -c1-300 | head -6; }
    local files
    files=$(find "$work/cli/$name" -type f | wc -l)
    [ "$files" -gt 0 ] || fail "$name: no file written"
    diff -r "$work/bridge/$name" "$work/cli/$name" >/dev/null || fail "$name: the files differ"
    echo "$name: $files files alike"
  done <<<"$cases"
}

errors() {
  printf 'x\n' >"$work/not a folder"
  # Usage errors: status 2, the reason and the usage line on standard error.
  # arguments (one per "|"-separated field, _ for the input) | expected text
  local usage_cases="
                                   | no input file given
_ | --bogus                        | unknown option: --bogus
_ | --split                        | option --split needs a value
_ | --split | sideways | --out | o | unknown export mode: sideways
_ | --split | full                 | --split needs --out DIR
_ | --out | o                      | --out, --format, --regions, --with-original-columns, --with-time-zone, --per-region and --overwrite go with --split
_ | --with-original-columns        | --out, --format, --regions, --with-original-columns, --with-time-zone, --per-region and --overwrite go with --split
_ | --with-time-zone               | --out, --format, --regions, --with-original-columns, --with-time-zone, --per-region and --overwrite go with --split
_ | --split | full | --out | o | --format | txt | --with-time-zone | --with-time-zone writes CSV files
_ | --split | separate | --out | o | --per-region | --per-region goes with --split by_city
_ | --split | full | --out | o | --no-original-columns | --with-original-columns | --with-original-columns needs the original columns
_ | --split | full | --out | o | --format | TXT | --with-original-columns | --with-original-columns writes CSV files
_ | --json=yes                     | option --json takes no value
_ | _                              | more than one input file"
  local line
  while IFS= read -r line; do
    [ -n "${line// /}" ] || continue
    local expected=${line##*| } args=() field
    IFS='|' read -ra fields <<<"${line% | *}"
    for field in "${fields[@]}"; do
      field=$(echo $field)
      [ -z "$field" ] && continue
      [ "$field" = _ ] && field=$input
      args+=("$field")
    done
    local status=0
    "$TESSALY_CLI" "${args[@]}" >"$work/out" 2>"$work/err" || status=$?
    [ "$status" = 2 ] || fail "${args[*]}: exit status $status, not 2"
    grep -qF "tessaly-cli: $expected" "$work/err" || fail "${args[*]}: no '$expected' in: $(cat "$work/err")"
    grep -q '^usage: tessaly-cli INPUT' "$work/err" || fail "${args[*]}: no usage line"
    [ ! -s "$work/out" ] || fail "${args[*]}: wrote to standard output"
  done <<<"$usage_cases"

  # Failures of the engine: status 1 and the bridge's own text for the same call.
  # input | CLI export options | the bridge's export (- : none)
  local engine_cases="
$work/missing.csv |                                              | -
$input            | --split full --out $work/not a folder/sub    | {\"output_dir\":\"$work/not a folder/sub\",\"mode\":\"full\",\"format\":\"txt\",\"regions\":[]}
$input            | --split full --format xlsx --out $work/x     | {\"output_dir\":\"$work/x\",\"mode\":\"full\",\"format\":\"xlsx\",\"regions\":[]}"
  local file options bridge_export
  while IFS='|' read -r file options bridge_export; do
    file=$(echo $file) bridge_export=$(echo $bridge_export)
    [ -n "$file" ] || continue
    local args=()
    read -ra words <<<"$options"
    # The folder names hold a blank: join the words after --out back into one argument.
    local i=0
    while [ $i -lt ${#words[@]} ]; do
      if [ "${words[$i]}" = --out ]; then
        args+=(--out "${words[*]:$((i + 1))}")
        break
      fi
      args+=("${words[$i]}")
      i=$((i + 1))
    done
    local status=0
    "$TESSALY_CLI" "$file" "${args[@]}" >/dev/null 2>"$work/err" || status=$?
    local expected
    if [ "$bridge_export" = - ]; then
      expected=$(printf '{"id":1,"method":"ProcessNumbers","args":[{"input_path":"%s"}]}\n' "$file" |
        bridge_calls "$work" "$TESSALY_BRIDGE" | error_of)
    else
      expected=$({ process_request; echo "{\"id\":2,\"method\":\"ExportNumbers\",\"args\":[$bridge_export]}"; } |
        bridge_calls "$work" "$TESSALY_BRIDGE" | tail -1 | error_of)
    fi
    [ "$status" = 1 ] || fail "$file ${args[*]}: exit status $status, not 1"
    [ "$(cat "$work/err")" = "tessaly-cli: $expected" ] ||
      fail "$file ${args[*]}: said '$(cat "$work/err")', the bridge '$expected'"
  done <<<"$engine_cases"

  # Mistakes only the input or the run shows: status 2, the reason, no usage line, nothing
  # written; a missing column is found before the run, so nothing is printed at all.
  # arguments | expected text | whether the run's summary is printed
  local refusals="
--split merged --regions ZZ --out $work/r1         | no row of the run is in region ZZ (the run's regions: CA, DC, NY, TX, 无效, 未识别); nothing was written | yes
--split separate --regions CA,ZZ,,QQ --out $work/r2 | no row of the run is in regions ZZ, QQ (the run's regions:                                                | yes
--column email --split full --out $work/r3         | the input has no column email (its columns: column_1, column_2, column_3)                                             | no
--column=Phone                                     | the input has no column Phone (its columns: column_1, column_2, column_3)                                             | no"
  local refused_args refused_text printed
  while IFS='|' read -r refused_args refused_text printed; do
    refused_args=$(echo $refused_args) refused_text=$(echo $refused_text) printed=$(echo $printed)
    [ -n "$refused_args" ] || continue
    local status=0
    # shellcheck disable=SC2086
    "$TESSALY_CLI" "$input" $refused_args >"$work/out" 2>"$work/err" || status=$?
    [ "$status" = 2 ] || fail "$refused_args: exit status $status, not 2"
    grep -qF "tessaly-cli: $refused_text" "$work/err" || fail "$refused_args: no '$refused_text' in: $(cat "$work/err")"
    ! grep -q '^usage:' "$work/err" || fail "$refused_args: a usage line for a well-formed call"
    if [ "$printed" = yes ]; then
      grep -q 'rows in' "$work/out" || fail "$refused_args: no summary of the run"
    else
      [ ! -s "$work/out" ] || fail "$refused_args: printed $(head -c 200 "$work/out")"
    fi
    [ -z "$(find "$work"/r[0-9] -type f 2>/dev/null)" ] || fail "$refused_args: wrote $(find "$work"/r[0-9] -type f)"
  done <<<"$refusals"
  # A second export into the same folder is refused unless --overwrite: status 1, the first
  # name, the earlier files untouched.
  "$TESSALY_CLI" "$input" --split separate --regions CA,TX --out "$work/again" >/dev/null 2>&1 ||
    fail "the first export into again/ failed"
  echo marker >>"$work/again/$(ls "$work/again" | head -1)"
  local status=0
  "$TESSALY_CLI" "$input" --split separate --regions CA,TX --out "$work/again" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = 1 ] || fail "a second export: exit status $status, not 1"
  grep -qF "tessaly-cli: 2 files already exist in $work/again (quorvel_" "$work/err" &&
    grep -qF "give --overwrite to replace, nothing was written" "$work/err" || fail "a second export said: $(cat "$work/err")"
  grep -q marker "$work/again"/* || fail "a refused export changed the earlier files"
  "$TESSALY_CLI" "$input" --split separate --regions CA,TX --out "$work/again" --overwrite >/dev/null 2>"$work/err" ||
    fail "--overwrite: $(cat "$work/err")"
  ! grep -q marker "$work/again"/* || fail "--overwrite left the earlier file as it was"

  # The fixture's first line is not a header by the run's rule, so its columns are the generated ones.
  "$TESSALY_CLI" "$input" --column COLUMN_2 >/dev/null 2>"$work/err" || fail "--column COLUMN_2: $(cat "$work/err")"

  # A chosen table that does not exist is not replaced by the built-in one.
  local status=0
  "$TESSALY_CLI" "$input" --table "$work/no-table.csv" >/dev/null 2>"$work/err" || status=$?
  [ "$status" = 1 ] && [ "$(cat "$work/err")" = "tessaly-cli: 本地接口数据库文件不存在" ] ||
    fail "--table missing: status $status, $(cat "$work/err")"
  # A chosen table is used: moved away from data/, it gives the same counts as found there.
  mkdir "$work/elsewhere"
  "$TESSALY_CLI" "$input" --json >"$work/found.json"
  (cd "$work/elsewhere" && "$TESSALY_CLI" "$input" --json --table "$work/data/api-interface-database-sample.csv") >"$work/chosen.json"
  (cd "$work/elsewhere" && "$TESSALY_CLI" "$input" --json) >"$work/sample.json"
  cmp -s "$work/found.json" "$work/chosen.json" || fail "--table: the counts differ from data/'s"
  ! cmp -s "$work/found.json" "$work/sample.json" || fail "--table: the fixture's table gives what the built-in one gives"

  [ "$("$TESSALY_CLI" --version)" = "tessaly-cli $TESSALY_VERSION" ] || fail "--version: $("$TESSALY_CLI" --version)"
  "$TESSALY_CLI" --help | grep -q '^usage: tessaly-cli INPUT' || fail "--help: no usage line"
}

progress() {
  # script(1) gives the program a terminal; its output holds what went to standard error.
  script -qec "'$TESSALY_CLI' '$input' --split by_city --out '$work/tty'" /dev/null >"$work/tty.log" </dev/null ||
    fail "under a terminal: $(cat "$work/tty.log")"
  # A small file may be read before the first frame: each operation shows at least its last one.
  for labels in 'reading|counting' 'ordering|writing'; do
    grep -aqE "($labels) +\[[# ]{30}\] +[0-9]+%  [0-9,]+ rows  [0-9,]+ rows/s" "$work/tty.log" ||
      fail "no bar of $labels on the terminal"
  done
  grep -aqE 'wrote [0-9,]+ rows into [0-9]+ files' "$work/tty.log" || fail "no export summary on the terminal"
  "$TESSALY_CLI" "$input" --split by_city --out "$work/piped" 2>"$work/piped.err" | cat >"$work/piped.out"
  [ ! -s "$work/piped.err" ] || fail "standard error not a terminal, yet: $(head -c 200 "$work/piped.err")"
  grep -qE 'wrote [0-9,]+ rows into [0-9]+ files' "$work/piped.out" || fail "no export summary when piped"
  diff -r "$work/tty" "$work/piped" >/dev/null || fail "the files differ with and without a terminal"
}

interrupt() {
  # Few rows in AA, written first; millions in ZZ, the file being written at the interrupt.
  printf 'npa,nxx,state,city,carrier\n201,200,AA,One,C1\n202,200,ZZ,Two,C2\n' >"$work/big-table.csv"
  awk 'BEGIN { for (i = 0; i < 100; i++) printf "201200%04d\n", i; for (i = 0; i < 6000000; i++) printf "202200%04d\n", i % 10000 }' >"$work/big.txt"
  "$TESSALY_CLI" "$work/big.txt" --no-dedup --table "$work/big-table.csv" --split separate --format csv --out "$work/big" \
    >/dev/null 2>"$work/big.err" &
  local pid=$! zz
  # The interrupt comes once the ZZ file has begun.
  for _ in $(seq 1 12000); do
    zz=$(find "$work/big" -name '*_ZZ.csv' -size +0 2>/dev/null | head -1 || true)
    [ -n "$zz" ] && break
    kill -0 $pid 2>/dev/null || break
    sleep 0.005
  done
  kill -INT $pid 2>/dev/null || true
  local status=0
  wait $pid || status=$?
  [ -n "$zz" ] || { fail "the ZZ file never began: $(cat "$work/big.err")"; return; }
  [ "$status" = 1 ] || fail "exit status $status after the interrupt, not 1: $(cat "$work/big.err")"
  [ ! -e "$zz" ] || fail "the unfinished file stays: $zz ($(wc -l <"$zz") lines)"
  grep -qF "the unfinished file $zz was removed" "$work/big.err" || fail "the message names no removed file: $(cat "$work/big.err")"
  local aa
  aa=$(find "$work/big" -name '*_AA.csv')
  [ -n "$aa" ] && [ "$(wc -l <"$aa")" = 101 ] || fail "the finished AA file is not whole"
  grep -qF "1 file written completely stays" "$work/big.err" && grep -qF "  $aa" "$work/big.err" ||
    fail "the message does not list the finished file: $(cat "$work/big.err")"
  [ "$(find "$work/big" -type f | wc -l)" = 1 ] || fail "other files in the folder: $(ls "$work/big")"
}

listing() {
  # 400,000 rows in AA, the first file, and a few in each of BB to EE: the small files finish
  # while AA is still written.
  printf 'npa,nxx,state,city,carrier\n201,200,AA,One,C1\n202,200,BB,Two,C2\n203,200,CC,Three,C3\n204,200,DD,Four,C4\n205,200,EE,Five,C5\n' \
    >"$work/list-table.csv"
  awk 'BEGIN { for (i = 0; i < 400000; i++) printf "201200%04d\n", i % 10000
               for (n = 202; n <= 205; n++) for (i = 0; i < 50; i++) printf "%d200%04d\n", n, i }' >"$work/list.txt"
  "$TESSALY_CLI" "$work/list.txt" --no-dedup --table "$work/list-table.csv" --split separate --format csv \
    --out "$work/list" >"$work/list.out" 2>"$work/list.err" || { fail "the export failed: $(cat "$work/list.err")"; return; }
  local listed expected
  listed=$(grep -oE '_[A-Z]{2}\.csv$' "$work/list.out" | tr -d '_' | sed 's/\.csv//' | tr '\n' ' ')
  expected='AA BB CC DD EE '
  [ "$listed" = "$expected" ] || fail "files listed as $listed, not $expected: $(cat "$work/list.out")"
  grep -qE '^ +400,000  .*_AA\.csv$' "$work/list.out" || fail "AA's row count: $(cat "$work/list.out")"
}

table() {
  mkdir "$work/elsewhere"
  local chosen="$work/data/api-interface-database-sample.csv"
  # A dated table, copied under another name: the date is in its header.
  local dated="$work/elsewhere/my-table.csv"
  sed '1s/$/,as of 2026-05-10/' "$chosen" >"$dated"
  # where to run | options | the summary's table line | standard error (- : empty)
  local cases="
$work           |                 | data/api-interface-database-sample.csv, 5 entries, as of 2026-07-20 | -
$work/elsewhere | --table $chosen | $chosen, 5 entries, as of 2026-07-20                                 | -
$work/elsewhere | --table my-table.csv | my-table.csv, 5 entries, as of 2026-05-10                      | -
$work/elsewhere |                 | the built-in sample, 6 entries, as of 2026-07-20                     | tessaly-cli: no reference table found (data/ beside the program or under the working directory): the built-in sample of 6 entries stands in, so nearly every number will be unknown"
  local dir options line err
  while IFS='|' read -r dir options line err; do
    dir=$(echo $dir) line=$(echo $line) err=$(echo $err)
    [ -n "$dir" ] || continue
    local status=0
    # shellcheck disable=SC2086
    (cd "$dir" && "$TESSALY_CLI" "$input" $options) >"$work/out" 2>"$work/err" || status=$?
    [ "$status" = 0 ] || fail "in $dir $options: exit status $status: $(cat "$work/err")"
    grep -qxF "  reference table: $line" "$work/out" || fail "in $dir $options: no '$line' in: $(head -3 "$work/out")"
    if [ "$err" = - ]; then
      [ ! -s "$work/err" ] || fail "in $dir $options: standard error: $(cat "$work/err")"
    else
      [ "$(cat "$work/err")" = "$err" ] || fail "in $dir $options: standard error '$(cat "$work/err")', not '$err'"
    fi
  done <<<"$cases"
  # With --json standard output stays the run's JSON; the warning still goes to standard error.
  (cd "$work/elsewhere" && "$TESSALY_CLI" "$input" --json) >"$work/out" 2>"$work/err"
  [ "$(wc -l <"$work/out")" = 1 ] && grep -q '^{"' "$work/out" || fail "--json: $(head -c 200 "$work/out")"
  grep -qF "the built-in sample of 6 entries stands in" "$work/err" || fail "--json: no warning: $(cat "$work/err")"
}

update() {
  local sources=$TESSALY_REPO/tools/reference-table/sources
  local nanpa=$sources/CoCodeAssignment_Utilized_AllStates_Public.zip cnac=$sources/COCodeStatus_ALL.csv
  local user=$work/xdg/tessaly/reference-table.csv
  cp "$TESSALY_REPO/data/geocoder-places.csv" "$TESSALY_REPO/data/zone-places.csv" "$TESSALY_REPO/data/npa_report.csv" "$work/data/"
  export XDG_DATA_HOME=$work/xdg
  local status=0
  "$TESSALY_CLI" --update-table "$nanpa" "$cnac" "$sources/npa_report.csv" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = 0 ] || fail "--update-table: exit status $status: $(cat "$work/err")"
  grep -qE "^reference table: $user, [0-9,]+ entries, as of 2026-05-10 \(before: as of 2026-07-20\), built in [0-9.]+ s$" "$work/out" ||
    fail "--update-table printed: $(cat "$work/out")"
  cmp -s "$user" "$TESSALY_REPO/data/api-interface-database-sample.csv" || fail "the table written is not the shipped one"
  "$TESSALY_CLI" "$input" >"$work/out" 2>"$work/err" || fail "a run after the update failed: $(cat "$work/err")"
  grep -qE "^  reference table: $user, [0-9,]+ entries, as of 2026-05-10$" "$work/out" ||
    fail "a run after the update read: $(grep 'reference table' "$work/out")"

  # A download cut short, and a wrong count of files: nothing changes.
  head -c 300000 "$nanpa" >"$work/cut.zip"
  local before
  before=$(sha256sum <"$user")
  status=0
  "$TESSALY_CLI" --update-table "$work/cut.zip" "$cnac" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = 1 ] || fail "a cut zip: exit status $status"
  grep -qF "tessaly-cli: cut.zip：zip 文件不完整（可能没有下载完），请重新下载，号码数据未更新" "$work/err" ||
    fail "a cut zip: $(cat "$work/err")"
  [ "$(sha256sum <"$user")" = "$before" ] || fail "a cut zip changed the table"
  status=0
  "$TESSALY_CLI" --update-table "$nanpa" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = 2 ] || fail "--update-table with one file: exit status $status"
  grep -qF "takes NANPA_ZIP CNAC_CSV" "$work/err" || fail "--update-table with one file: $(cat "$work/err")"
}

"$part"
[ "$failures" = 0 ] || { echo "$failures failures"; exit 1; }
echo "$part: all well"
