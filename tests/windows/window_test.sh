#!/usr/bin/env bash
# The Windows window under Wine on an X server of its own: the runtime check's boxes, the
# window's settings, the resources, and both dialogs asked from a thread as a bridge call does.
# Env: TESSALY_EXE (tessaly.exe), TESSALY_DIALOG_TARGET, TESSALY_PROBE, TESSALY_RUNTIME_READY and
# TESSALY_RUNTIME_OLD (stand-in runtimes of versions 120 and 90), WINEPREFIX; DISPLAY if
# the caller runs an X server (1920 x 1080) for Wine.
set -uo pipefail
export WINEDEBUG=-all
work=$(mktemp -d)
xvfb=
# Wine's background processes keep the display of the first Wine process: the caller that
# started them gives its DISPLAY (scripts/test does); else this test starts its own X server.
if [ -z "${DISPLAY:-}" ]; then
  display=$((100 + RANDOM % 800))
  Xvfb ":$display" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  export DISPLAY=":$display"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
fi
wineserver -p >/dev/null 2>&1 || true
wine cmd /c exit >/dev/null 2>&1 </dev/null

failures=0
expect() {  # expect NAME EXPECTED ACTUAL
  if [ "$2" == "$3" ]; then echo "ok   $1"; else echo "FAIL $1: expected [$2], got [$3]"; failures=$((failures + 1)); fi
}
fact() { sed -n "s/^$1 //p" "$2" | tr -d '\r' | head -1; }
# The runtime the program may find, as WebView2's loader finds it: none, or a fixed-version
# runtime's folder named by WEBVIEW2_BROWSER_EXECUTABLE_FOLDER (a DLL with the runtime's version
# block, which the loader reads; it cannot start a web view).
set_runtime() {  # set_runtime [DLL]
  unset WEBVIEW2_BROWSER_EXECUTABLE_FOLDER
  [ -n "${1:-}" ] || return 0
  local folder="$WINEPREFIX/drive_c/tessaly-runtime-$$-$(basename "$1" .dll)"
  mkdir -p "$folder/EBWebView/x64"
  cp "$1" "$folder/EBWebView/x64/EmbeddedBrowserWebView.dll"
  export WEBVIEW2_BROWSER_EXECUTABLE_FOLDER="C:\\$(basename "$folder")"
}
logpixels_key='HKCU\Control Panel\Desktop'
logpixels_set=
trap '[ -n "$logpixels_set" ] && wine reg delete "$logpixels_key" /v LogPixels /f >/dev/null 2>&1
  [ -n "$xvfb" ] && kill $xvfb 2>/dev/null; rm -rf "$work" "$WINEPREFIX"/drive_c/tessaly-runtime-$$-* "$WINEPREFIX"/drive_c/tessaly-lone-$$' EXIT

# No runtime, then one too old: the box asks; Cancel gives the start-up failure line and status 0.
for case in missing:"" too-old:"$TESSALY_RUNTIME_OLD"; do
  name=${case%%:*}
  set_runtime "${case#*:}"
  timeout 120 wine "$TESSALY_EXE" >"$work/$name.out" 2>/dev/null </dev/null &
  program=$!
  timeout 60 wine "$TESSALY_PROBE" box "Missing Requirements" >"$work/$name.box" 2>&1
  wait $program
  expect "$name: exit status" 0 $?
  expect "$name: output" "启动失败: WebView2 runtime not installed" "$(tr -d '\r' <"$work/$name.out")"
  question="The WebView2 runtime is required."
  [ "$name" == too-old ] && question="The WebView2 runtime needs updating."
  expect "$name: question" "$question Press Ok to download and install. Note: The installer will download silently so please wait." \
    "$(fact text "$work/$name.box")"
done

# A start that fails after the runtime check: the reason in our box titled Tessaly and as the
# start-up failure line on standard output, whose text begins with PREFIX; the status stays 0.
failed_start() {  # failed_start NAME EXE PREFIX
  timeout 120 wine "$2" >"$work/$1.out" 2>/dev/null </dev/null &
  local program=$! line ok
  timeout 60 wine "$TESSALY_PROBE" box Tessaly >"$work/$1.box" 2>&1
  wait $program
  expect "$1: exit status" 0 $?
  line=$(tr -d '\r' <"$work/$1.out")
  case "$line" in "启动失败: $3"?*) ok=yes ;; *) ok="no: $line" ;; esac
  expect "$1: output" yes "$ok"
  expect "$1: the box says it too" "$line" "$(fact text "$work/$1.box")"
}

# Only the program, copied out of its folder without WebView2Loader.dll: our own start-up failure,
# not Windows' loader refusing to start it.
lone="$WINEPREFIX/drive_c/tessaly-lone-$$"
mkdir -p "$lone"
cp "$TESSALY_EXE" "$lone/tessaly.exe"
set_runtime
failed_start "without WebView2Loader.dll" "$lone/tessaly.exe" \
  "WebView2Loader.dll could not be loaded from beside the program (C:\\tessaly-lone-$$\\WebView2Loader.dll): "

# A runtime the check takes that then fails to start (none can run under Wine).
set_runtime "$TESSALY_RUNTIME_READY"
failed_start "runtime fails after the check" "$TESSALY_EXE" "the web view could not be started: "

# From here on the window is asked for without its web view: a child window stands in for it.
export TESSALY_WINDOW_WITHOUT_WEBVIEW=1
timeout 120 wine "$TESSALY_EXE" >"$work/window.out" 2>/dev/null </dev/null &
program=$!
# The icon the window shows, as Wine hands it to the X server: the two sizes Windows asks for,
# pixel for pixel the icon drawer's images (another process cannot ask Wine for a window's icon).
"$TESSALY_X_WINDOW_ICON" Tessaly "$TESSALY_ICON_DIR/tessaly-32.png" "$TESSALY_ICON_DIR/tessaly-16.png" \
  >"$work/window.icon" 2>&1
expect "window: icon shown" "32x32 same,16x16 same" "$(paste -sd, "$work/window.icon")"
# Files dragged from another program (OLE drag and drop, as from Explorer): onto the page's drop
# zone, given up over it, and dropped beside it. The window hands each drag to the page as a
# script in CSS pixels (printed here in place of the web view); the bridge glue over a page
# whose zone covers 400,250-880,550 shows what the UI is told.
timeout 60 wine "$TESSALY_PROBE" drop 640 400 'C:\号码 资料 测试\客户 名单.csv' 'C:\号码 资料 测试\notes.docx' >"$work/drop1" 2>&1
timeout 60 wine "$TESSALY_PROBE" drag 700 300 'C:\号码 资料 测试\客户 名单.csv' >"$work/drop2" 2>&1
timeout 60 wine "$TESSALY_PROBE" drop 20 30 'C:\x.txt' >"$work/drop3" 2>&1
# The drags cross the stand-in's child window, which holds a drop target of its own that
# refuses files, as WebView2's does: the window's target must have taken its place.
expect "drops: the drag source saw" "TessalyWebViewStandIn dropped copy,TessalyWebViewStandIn cancelled none,TessalyWebViewStandIn dropped copy" \
  "$(for f in drop1 drop2 drop3; do echo "$(fact under "$work/$f") $(fact result "$work/$f") $(fact effect "$work/$f")"; done | paste -sd,)"
node "$(dirname "$0")/page_drops.mjs" 400 250 880 550 <"$work/window.out" | uniq >"$work/page.drops"
expect "drops: what the page saw" "over 640 400: marked
drop 640 400: reported [\"C:\\\\号码 资料 测试\\\\客户 名单.csv\",\"C:\\\\号码 资料 测试\\\\notes.docx\"]
over 700 300: marked
leave: unmarked
over 20 30: unmarked
drop 20 30: not reported" "$(cat "$work/page.drops")"
wine "$TESSALY_PROBE" close >/dev/null 2>&1
wait $program
expect "window: exit status after closing" 0 $?

# The window on screens of several sizes, each a Wine desktop of its own (SCALE: the system's
# dots per inch, which Wine takes from the prefix; 144 is 150 %). It opens centred, as large as
# asked where there is room and no larger than the screen where there is not, title bar on it;
# the minimum gives way to a screen smaller than it; a drag that leaves the window larger than
# the screen and above it ends with the window back on the screen.
window_on() {  # window_on WIDTHxHEIGHT SCALE
  local name="window $1 at $2 dpi" desktop="/desktop=Tessaly-$1-$2,$1" facts="$work/window-$1-$2.facts"
  if [ "$2" != 96 ]; then
    logpixels_set=yes
    wine reg add "$logpixels_key" /v LogPixels /t REG_DWORD /d "$2" /f >/dev/null 2>&1
  fi
  timeout 120 wine explorer "$desktop" "$TESSALY_EXE" >/dev/null 2>&1 </dev/null &
  local program=$!
  timeout 60 wine explorer "$desktop" "$TESSALY_PROBE" window >"$facts" 2>&1
  wait $program
  local status=$?
  if [ "$2" != 96 ]; then
    wine reg delete "$logpixels_key" /v LogPixels /f >/dev/null 2>&1
    logpixels_set=
  fi
  echo "     $name: rect $(fact rect "$facts"), work area $(fact work "$facts"), client $(fact client "$facts")"
  expect "$name: exit status after closing" 0 $status
  expect "$name: the system's scale" "$2" "$(fact dpi "$facts")"
  expect "$name: title" Tessaly "$(fact title "$facts")"
  read -r _ _ work_right work_bottom <<<"$(fact work "$facts")"
  read -r initial_w initial_h <<<"$(fact initial "$facts")"
  read -r least_w least_h <<<"$(fact minimum "$facts")"
  [ -n "$work_right" ] && [ -n "$initial_w" ] && [ -n "$least_w" ] || { expect "$name: facts" read none; return; }
  min() { echo $(($1 < $2 ? $1 : $2)); }
  expect "$name: the work area is the screen" "0 0 ${1/x/ }" "$(fact work "$facts")"
  expect "$name: size (the asked 1280 x 820 client area, no larger than the screen)" \
    "$(min "$initial_w" "$work_right") $(min "$initial_h" "$work_bottom")" "$(fact size "$facts")"
  expect "$name: on the screen" yes "$(fact fits "$facts")"
  expect "$name: centred" yes "$(fact centred "$facts")"
  expect "$name: background" "#F4F7FB" "$(fact background "$facts")"
  expect "$name: menu" none "$(fact menu "$facts")"
  expect "$name: dragged beyond the screen" beyond "$(fact dragged "$facts")"
  expect "$name: back on the screen after the drag" yes "$(fact returned "$facts")"
  expect "$name: minimum size holds (960 x 720 client area, no larger than the screen)" \
    "$(min "$least_w" "$work_right") $(min "$least_h" "$work_bottom")" "$(fact shrunk "$facts")"
}
window_on 1366x768 96
window_on 1280x720 96
window_on 1920x1080 144
# Last: Wine keeps the last desktop's size for the screen, which is the X server's here.
window_on 1920x1080 96
expect "window 1920x1080 at 96 dpi: the whole 1280 x 820 client area" "1280 820" \
  "$(fact client "$work/window-1920x1080-96.facts")"

# The resources tessaly.exe carries.
timeout 60 wine "$TESSALY_PROBE" version "$(winepath -w "$TESSALY_EXE" 2>/dev/null)" >"$work/version" 2>&1
expect "version: file version" 1.0.1.0 "$(fact FileVersion "$work/version")"
expect "version: fixed product version" 0.0.0.0 "$(fact FixedProductVersion "$work/version")"
expect "version: language neutral, code page 1200" 000004b0 "$(fact Translation "$work/version")"
expect "version: ProductVersion" 1.0.1 "$(fact ProductVersion "$work/version")"
expect "version: ProductName" Tessaly "$(fact ProductName "$work/version")"
expect "version: FileDescription" Tessaly "$(fact FileDescription "$work/version")"
expect "version: Comments" "Windows desktop number processing tool" "$(fact Comments "$work/version")"
expect "icon group" "256 32 png,128 32 png,64 32 png,48 32 png,32 32 png,16 32 png" \
  "$(sed -n 's/^icon //p' "$work/version" | tr -d '\r' | paste -sd,)"
for line in '<assemblyIdentity type="win32" name="Tessaly" version="1.0.1.0" processorArchitecture="\*"/>' \
  '<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">permonitorv2,system</dpiAwareness>' \
  '<requestedExecutionLevel level="asInvoker" uiAccess="false"/>' 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"'; do
  grep -q "$line" "$work/version" && echo "ok   manifest: $line" || { echo "FAIL manifest lacks $line"; failures=$((failures + 1)); }
done

# Both dialogs, asked from another thread: a cancel answers "", a Chinese path comes back exactly.
folder="$WINEPREFIX/drive_c/号码 资料 测试"
mkdir -p "$folder"
printf 'phone\n2023021234\n' >"$folder/客户 名单.csv"
chosen='C:\号码 资料 测试\客户 名单.csv'
timeout 120 wine "$TESSALY_DIALOG_TARGET" file folder file >"$work/dialogs.out" 2>/dev/null </dev/null &
program=$!
timeout 60 wine "$TESSALY_PROBE" dialog "选择号码文件" >/dev/null 2>&1
timeout 60 wine "$TESSALY_PROBE" dialog "选择导出目录" >/dev/null 2>&1
timeout 60 wine "$TESSALY_PROBE" dialog "选择号码文件" "$chosen" >/dev/null 2>&1
for _ in $(seq 100); do [ "$(wc -l <"$work/dialogs.out")" -ge 3 ] && break; sleep 0.2; done
wine "$TESSALY_PROBE" close >/dev/null 2>&1 || true
expect "dialogs: open-file cancelled" "ok " "$(sed -n 1p "$work/dialogs.out" | tr -d '\r')"
expect "dialogs: folder cancelled" "ok " "$(sed -n 2p "$work/dialogs.out" | tr -d '\r')"
expect "dialogs: Chinese path" "ok $chosen" "$(sed -n 3p "$work/dialogs.out" | tr -d '\r')"
kill $program 2>/dev/null
wait $program 2>/dev/null

echo "$failures failed"
[ "$failures" -eq 0 ]
