# Shared by the desktop tests: a scratch home, an X server of our own on a free display,
# and clean-up of everything started here, also when a check fails.
set -euo pipefail
: "${TESSALY_BIN:?set by CTest}"
test_name=$(basename "$0" .sh)
artifacts="${TESSALY_ARTIFACTS:-/tmp/tessaly-desktop-artifacts}/$test_name"
rm -rf "$artifacts" && mkdir -p "$artifacts"
scratch=$(mktemp -d "/tmp/tessaly-$test_name.XXXXXX")
started_pids=()

cleanup() {
  local pid
  for pid in "${started_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${started_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A home of its own, so the web view's data folder and file associations are the test's.
export HOME="$scratch/home"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME WAYLAND_DISPLAY
export XDG_RUNTIME_DIR="$scratch/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# The program picks its renderer itself; a setting from outside would hide that.
unset WEBKIT_DISABLE_DMABUF_RENDERER WEBKIT_WEB_RENDER_DEVICE_FILE
export NO_AT_BRIDGE=1

# Starts Xvfb on a display number it picks itself and exports DISPLAY. Without -noreset the
# server resets (and runs xkbcomp again) whenever its last client leaves, as after each look
# of a probe: work that fell on the program's start being timed or tested.
start_xvfb() {
  local file="$scratch/display" waited=0
  Xvfb -noreset -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$file" >"$artifacts/xvfb.log" 2>&1 &
  started_pids+=($!)
  while [ ! -s "$file" ]; do
    sleep 0.1
    waited=$((waited + 1))
    [ $waited -lt 100 ] || fail "Xvfb did not start"
  done
  export DISPLAY=":$(head -n1 "$file")"
}

# Waits (30 s unless told) for a viewable top-level window with exactly this name; prints its id.
wait_window() {
  local seen
  seen=$("$TESSALY_PROBE" wait-window "$1" "${2:-30}") || return 1
  sed -n 's/.*window=\(0x[0-9a-f]*\).*/\1/p' <<<"$seen"
}

# "X Y WIDTH HEIGHT" of a window on the screen.
window_geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /^  Width:/ {w=$2} /^  Height:/ {h=$2} END {print x, y, w, h}'
}

# Waits (30 s) until a rectangle of the screen is drawn: at least 40 colours, none over 97 %
# of it. Saves the last look to the given file and prints what the probe saw.
wait_drawn() {
  "$TESSALY_PROBE" wait-painted "$1" "$2" "$3" "$4" "$5" 30
}

# Starts the program in the scratch folder and waits for its window; sets app (the
# process), window (its id) and x, y, w, h (where it is).
start_program() {
  cd "$scratch"
  "$TESSALY_BIN" >"$artifacts/stdout.txt" 2>"$artifacts/stderr.txt" &
  app=$!
  started_pids+=($app)
  window=$(wait_window Tessaly) || fail "no window named Tessaly"
  read -r x y w h < <(window_geometry "$window")
}
