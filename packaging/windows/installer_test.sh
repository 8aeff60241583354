#!/usr/bin/env bash
# The Windows installer under Wine: a silent per-user install puts the program, the loader
# DLL, data/, the Start-menu entry and the uninstall entry in place; the program installed
# there finds its reference table in data/ beside it; with the program running, install and
# uninstall fail and change nothing; an uninstall that cannot remove a file keeps the Start-menu
# and uninstall entries; a silent uninstall takes all of it away, the web view's data folder too
# (waiting while the runtime still holds it), and leaves the rest as it was.
#   installer_test.sh SETUP.exe BRIDGE.exe
# BRIDGE.exe is tessaly-bridge.exe of the same build: it looks for data/ as tessaly.exe does,
# without a window; the build's tessaly-window-probe.exe beside it holds files open. Runs in
# $WINEPREFIX (a fresh one when unset).
set -euo pipefail
setup=$(realpath "$1")
bridge=$(realpath "$2")
probe=$(dirname "$bridge")/tessaly-window-probe.exe
work=$(mktemp -d)
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ -z "${WINEPREFIX:-}" ]; then
  export WINEPREFIX=$work/prefix
  trap 'wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
else
  trap 'rm -rf "$work"' EXIT
fi
# Wine's first process starts its background processes: not inside a pipe read below.
wine cmd /c exit </dev/null >/dev/null 2>&1

passed=0
failed=0
check() {  # check WHAT COMMAND...
  local what=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL: $what"
  fi
}
unix_path() { winepath -u "$1" 2>/dev/null; }
windows_folder() { wine cmd /c "echo %$1%" 2>/dev/null | tr -d '\r'; }
listing() { (cd "$1" 2>/dev/null && find . | LC_ALL=C sort) || true; }
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tessaly'

local_appdata=$(unix_path "$(windows_folder LOCALAPPDATA)")
roaming=$(unix_path "$(windows_folder APPDATA)")
programs=$local_appdata/Programs
start_menu=$roaming/Microsoft/Windows/Start\ Menu/Programs
install=$programs/Tessaly
mkdir -p "$programs" "$start_menu"
before_programs=$(listing "$programs")
before_menu=$(listing "$start_menu")
before_roaming=$(ls -A "$roaming")

check "silent install exits 0" wine "$setup" /S
for file in tessaly.exe tessaly-cli.exe WebView2Loader.dll WebView2Loader-LICENSE.txt NOTICES.txt uninstall.exe \
    data/api-interface-database-sample.csv data/zone-places.csv data/zone-names.csv \
    data/zoneinfo/VERSION data/zoneinfo/America/Phoenix data/zoneinfo/America/Indiana/Tell_City; do
  check "$file installed" test -s "$install/$file"
done
# The notices: the .deb's copyright file whole (the table's sources and licences, the UI bundle),
# the statically linked libraries, and the Apache licence in full (the geocoding data's).
notices=$(tr -d '\r' <"$install/NOTICES.txt")
deb_copyright=$(dirname "$0")/../debian/copyright
check "NOTICES.txt begins with the .deb's copyright file" \
  cmp -s "$deb_copyright" <(tr -d '\r' <"$install/NOTICES.txt" | head -c "$(wc -c <"$deb_copyright")")
for credit in 'Licensed under the Apache License, Version 2.0' 'TERMS AND CONDITIONS FOR USE, REPRODUCTION, AND DISTRIBUTION' \
    libphonenumber 'utf8proc' 'abseil' 'MinGW-w64' 'GCC RUNTIME LIBRARY EXCEPTION' 'react' 'lucide'; do
  check "NOTICES.txt names $credit" grep -qi -- "$credit" <<<"$notices"
done
check "the loader is the SDK's x64 DLL" cmp -s "$install/WebView2Loader.dll" "$(dirname "$bridge")/WebView2Loader.dll"
check "Start-menu entry" test -s "$start_menu/Tessaly.lnk"
check "Start-menu entry starts the installed program" \
  grep -qa 'Programs\\Tessaly\\tessaly.exe' <(strings -a -el "$start_menu/Tessaly.lnk"; strings -a "$start_menu/Tessaly.lnk")
check "uninstall entry" bash -c "wine reg query '$uninstall_key' /v QuietUninstallString 2>/dev/null | tr -d '\r' |
  grep -q 'Programs\\\\Tessaly\\\\uninstall.exe\" /S'"

# The reference table beside the installed program: 201-200 is in data/, not in the built-in six rows.
cp "$bridge" "$install/tessaly-bridge.exe"
mkdir "$work/elsewhere"
printf '2012005550\n' > "$work/elsewhere/numbers.txt"
input=$(winepath -w "$work/elsewhere/numbers.txt")
request=$(node -e 'console.log(JSON.stringify({id: 1, method: "ProcessNumbers",
  args: [{input_path: process.argv[1], deduplicate: false}]}))' "$input")
answer=$(cd "$work/elsewhere" && printf '%s\n' "$request" | wine "$install/tessaly-bridge.exe" | tr -d '\r')
check "the installed program reads data/ beside it (answer: $answer)" node -e '
  try {
    const a = JSON.parse(process.argv[1]);
    process.exit(a.result.summary.success === 1 && a.result.preview[0].region === "NJ" ? 0 : 1);
  } catch { process.exit(1); }
' "$answer"
rm "$install/tessaly-bridge.exe"

# Over a running program: the installed tessaly.exe, started (no runtime runs under Wine, so it
# waits in the runtime's box), holds the program's mutex. A silent install and a silent
# uninstall then fail with status 2 and leave every file and the uninstall entry as they were.
sums() { (cd "$install" && find . -type f | LC_ALL=C sort | xargs -d '\n' md5sum); }
before_running=$(sums)
wine "$install/tessaly.exe" >/dev/null 2>&1 </dev/null &
running=$!
# Wine's tasklist lists nothing; its debugger lists the processes.
for _ in $(seq 60); do
  winedbg --command "info proc" 2>/dev/null | grep -qi "'tessaly\.exe'" && break
  sleep 0.5
done
sleep 1
status=0
wine "$setup" /S || status=$?
check "install over the running program fails with status 2 (got $status)" test "$status" -eq 2
# In place (_?=), so that its own status comes back rather than its launcher's.
status=0
wine "$install/uninstall.exe" /S "_?=$(winepath -w "$install")" || status=$?
check "uninstall under the running program fails with status 2 (got $status)" test "$status" -eq 2
check "the running program's files stay as they were" test "$(sums)" = "$before_running"
check "the uninstall entry stays while the files do" bash -c "wine reg query '$uninstall_key' >/dev/null 2>&1"
wine taskkill /f /im tessaly.exe >/dev/null 2>&1 || true
wait "$running" 2>/dev/null || true

# A file held open by another program (here the probe, sharing it with no one): the uninstall
# removes what it can, fails with status 2, and keeps the Start-menu entry and the uninstall
# entry, the way to try again.
held() {  # held SECONDS PATH: the probe holds PATH open in the background; its job in $holder
  local out=$work/held.$RANDOM
  wine "$probe" hold "$1" "$(winepath -w "$2")" >"$out" 2>&1 </dev/null &
  holder=$!
  for _ in $(seq 100); do
    grep -q '^held ' "$out" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "the probe could not hold $2"
  return 1
}
check "tessaly-cli.exe held open" held 30 "$install/tessaly-cli.exe"
status=0
wine "$install/uninstall.exe" /S "_?=$(winepath -w "$install")" || status=$?
kill "$holder" 2>/dev/null
wait "$holder" 2>/dev/null || true
check "uninstall with a file held open fails with status 2 (got $status)" test "$status" -eq 2
check "the held file stays" test -s "$install/tessaly-cli.exe"
check "the Start-menu entry stays while a file does" test -s "$start_menu/Tessaly.lnk"
check "the uninstall entry stays while a file does" bash -c "wine reg query '$uninstall_key' >/dev/null 2>&1"

# As if the program had run: the web view's data folder, named after the executable.
web_view_data() {
  mkdir -p "$roaming/tessaly.exe/EBWebView/Default"
  echo stored > "$roaming/tessaly.exe/EBWebView/Default/Local State"
}
# The uninstaller runs on from a copy of itself; its last step takes the uninstall entry away.
uninstalled() {
  for _ in $(seq 60); do
    wine reg query "$uninstall_key" >/dev/null 2>&1 || return 0
    sleep 1
  done
  return 1
}
web_view_data
# The runtime still holds its data for two seconds after Tessaly has closed: the uninstaller
# tries again until the folder goes.
check "web view data held open" held 2 "$roaming/tessaly.exe/EBWebView/Default/Local State"
check "silent uninstall exits 0" wine "$install/uninstall.exe" /S
check "the uninstaller ends" uninstalled
wait "$holder" 2>/dev/null || true
check "install folder removed" test ! -e "$install"
check "Start-menu entry removed" test ! -e "$start_menu/Tessaly.lnk"
check "web view data folder removed, once no longer held" test ! -e "$roaming/tessaly.exe"

# Held for longer than the uninstaller waits: everything else goes, the data folder stays (the
# uninstaller says so in a box, which a silent run answers by itself).
check "silent install again exits 0" wine "$setup" /S
web_view_data
check "web view data held open for long" held 30 "$roaming/tessaly.exe/EBWebView/Default/Local State"
check "silent uninstall exits 0 with the data held" wine "$install/uninstall.exe" /S
check "the uninstaller ends with the data held" uninstalled
check "the held data folder stays" test -s "$roaming/tessaly.exe/EBWebView/Default/Local State"
check "install folder removed with the data held" test ! -e "$install"
check "Start-menu entry removed with the data held" test ! -e "$start_menu/Tessaly.lnk"
kill "$holder" 2>/dev/null
wait "$holder" 2>/dev/null || true
rm -rf "$roaming/tessaly.exe"

check "uninstall entry removed" bash -c "! wine reg query '$uninstall_key' >/dev/null 2>&1"
check "programs folder as before" test "$(listing "$programs")" = "$before_programs"
check "Start menu as before" test "$(listing "$start_menu")" = "$before_menu"
check "roaming folder as before" test "$(ls -A "$roaming")" = "$before_roaming"

echo "installer: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
