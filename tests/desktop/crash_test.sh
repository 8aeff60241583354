#!/usr/bin/env bash
# When the web view's process dies, the program says so in an error box and, once it is
# dismissed, ends with status -1 (255).
source "$(dirname "$0")/lib.sh"
start_xvfb
start_program
wait_drawn "$x" "$y" "$w" "$h" "$artifacts/before.png" >/dev/null || fail "the first page never drew"

web=""
for ((i = 0; i < 100; i++)); do
  for stat in /proc/[0-9]*/stat; do
    read -r pid _ _ parent _ <"$stat" 2>/dev/null || continue
    [ "$parent" = "$app" ] && grep -q WebKitWebProcess "/proc/$pid/cmdline" 2>/dev/null && web=$pid
  done
  [ -z "$web" ] || break
  sleep 0.1
done
[ -n "$web" ] || fail "no web process under the program"
# A sudden death: JavaScriptCore handles SIGSEGV itself.
kill -KILL "$web"

box=$(wait_window Error) || fail "no error box after the web process crashed"
read -r x y w h < <(window_geometry "$box")
"$TESSALY_PROBE" shot "$x" "$y" "$w" "$h" "$artifacts/error-box.png" >/dev/null
kill -0 "$app" 2>/dev/null || fail "the program ended before the box was dismissed"
xdotool mousemove $((x + w / 2)) $((y + h / 2))
sleep 0.3
xdotool key Return
for ((i = 0; i < 100; i++)); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
status=0
wait "$app" || status=$?
[ "$status" -eq 255 ] || fail "exit status $status, expected 255 (-1)"
echo "PASS"
