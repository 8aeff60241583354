#!/usr/bin/env bash
# The program opens its window centred at 1280 x 820, shows the first page, cannot be
# made smaller than 960 x 720, prints nothing of its own, and ends when the window closes.
source "$(dirname "$0")/lib.sh"
start_xvfb
start_program
[ "$w $h" = "1280 820" ] || fail "window is ${w}x${h}, not 1280x820"
[ "$x $y" = "320 130" ] || fail "window at $x,$y is not centred on the 1920x1080 screen"

# The window carries the application icon in every size, and the class the desktop entry names.
icons=$(xprop -len 100000000 -id "$window" _NET_WM_ICON | grep -a -o 'Icon ([0-9]* x [0-9]*)' | sort -u | tr '\n' ' ' || true)
for size in 16 32 48 64 128 256; do
  grep -q "Icon ($size x $size)" <<<"$icons" || fail "no ${size}px window icon (has: $icons)"
done
xprop -id "$window" WM_CLASS | grep -q '"tessaly"' || fail "window class: $(xprop -id "$window" WM_CLASS)"

# The first page has drawn once the window holds more than its background colour.
shown=$(wait_drawn "$x" "$y" "$w" "$h" "$artifacts/first-page.png") ||
  fail "the first page never drew ($shown); see $artifacts/first-page.png"
echo "first page: $shown"

# Larger sizes are taken; anything under the minimum is held at it.
xdotool windowsize "$window" 1100 760
sleep 1
read -r _ _ w h < <(window_geometry "$window")
[ "$w $h" = "1100 760" ] || fail "window did not take 1100x760 (is ${w}x${h})"
for size in "600 400" "959 900" "1200 719" "100 100"; do
  xdotool windowsize "$window" $size
  sleep 1
  read -r _ _ w h < <(window_geometry "$window")
  [ "$w" -ge 960 ] && [ "$h" -ge 720 ] || fail "resized to ${w}x${h} when asked for $size"
done

"$TESSALY_PROBE" close "$window"
for ((i = 0; i < 100; i++)); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "closing the window did not end the program"
status=0
wait "$app" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status after closing the window"
[ ! -s "$artifacts/stdout.txt" ] || fail "unexpected output: $(cat "$artifacts/stdout.txt")"
echo "PASS"
