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
trap '[ -n "$xvfb" ] && kill $xvfb 2>/dev/null; rm -rf "$work" "$WINEPREFIX"/drive_c/tessaly-runtime-$$-* "$WINEPREFIX"/drive_c/tessaly-lone-$$' EXIT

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
timeout 60 wine "$TESSALY_PROBE" window >"$work/window.facts" 2>&1
wait $program
expect "window: exit status after closing" 0 $?
expect "window: title" Tessaly "$(fact title "$work/window.facts")"
expect "window: initial size (outer size of a 1280 x 820 client area)" "$(fact initial "$work/window.facts")" \
  "$(fact size "$work/window.facts")"
expect "window: client area" "1280 820" "$(fact client "$work/window.facts")"
expect "window: centred" yes "$(fact centred "$work/window.facts")"
expect "window: minimum size holds" "$(fact minimum "$work/window.facts")" "$(fact shrunk "$work/window.facts")"
expect "window: background" "#F4F7FB" "$(fact background "$work/window.facts")"
expect "window: menu" none "$(fact menu "$work/window.facts")"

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
