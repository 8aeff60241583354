# Sourced by the command-line and Windows journey tests: make_fixture DIR writes DIR/data/ (a reference table of
# five blocks) and DIR/号码 清单.csv (3000 rows: matched, unknown, invalid and repeated numbers,
# Chinese text, a carrier with a comma).
make_fixture() {
  local dir=$1
  mkdir -p "$dir/data"
  {
    echo "npa,nxx,state,city,carrier"
    echo "202,302,DC,Washington,Verizon"
    echo "213,555,CA,Los Angeles,\"AT&T, Inc\""
    echo "415,555,CA,San Francisco,Bay Carrier"
    echo "512,200,TX,Austin,Lone Star"
    echo "718,555,NY,纽约,运营商 甲"
  } >"$dir/data/api-interface-database-sample.csv"
  awk 'BEGIN {
    print "姓名,电话,备注"
    for (i = 0; i < 3000; i++) {
      k = i % 7
      if (k == 0) n = sprintf("(202) 302-%04d", i % 10000)
      else if (k == 1) n = sprintf("+1 213 555 %04d", i % 97)
      else if (k == 2) n = sprintf("415.555.%04d", i % 1000)
      else if (k == 3) n = sprintf("512-200-%04d", i)
      else if (k == 4) n = sprintf("718 555 %04d", i % 50)
      else if (k == 5) n = sprintf("212-555-%04d", i)
      else n = "12345"
      printf "客户%d,\"%s\",第 %d 行\n", i, n, i
    }
  }' >"$dir/号码 清单.csv"
}

# json_escape TEXT: TEXT as the inside of a JSON string.
json_escape() {
  local s=${1//\\/\\\\}
  printf '%s' "${s//\"/\\\"}"
}

# bridge_calls DIR BRIDGE... : sends the request lines of standard input one at a time to a
# bridge started in DIR, each after the answer before it, and prints the answers.
bridge_calls() {
  local dir=$1
  shift
  local request answer
  coproc BRIDGE { cd "$dir" && exec "$@"; }
  while IFS= read -r request; do
    echo "$request" >&"${BRIDGE[1]}"
    IFS= read -r -t 120 answer <&"${BRIDGE[0]}"
    echo "$answer"
  done
  exec {BRIDGE[1]}>&-
  wait "$BRIDGE_PID"
}

# wine_fixture NAME: the fixture in a scratch folder NAME ($native) and a copy of it in Wine's
# C:\NAME ($windows), both removed on exit.
wine_fixture() {
  native="$(mktemp -d)/$1"
  windows="$WINEPREFIX/drive_c/$1"
  rm -rf "$windows"
  make_fixture "$native"
  mkdir -p "$windows"
  trap 'rm -rf "$(dirname "$native")" "$windows"' EXIT
  cp -r "$native/data" "$native/号码 清单.csv" "$windows/"
}
