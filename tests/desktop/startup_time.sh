#!/usr/bin/env bash
# Start-up time of the desktop program, printed (a benchmark, not a test): from the start of
# the process to its window being mapped and to the first page being painted, several starts
# in a row, so all but the first are warm.
#
#   TESSALY_BIN=build/bin/tessaly TESSALY_PROBE=build/main/tessaly-x-probe \
#     tests/desktop/startup_time.sh [REFERENCE.csv] [STARTS]
#
# With REFERENCE.csv the program reads that table (as data/ under its working directory);
# without it, whatever table it finds beside itself.
source "$(dirname "$0")/lib.sh"
reference=${1:-}
starts=${2:-4}

# Microseconds from bash itself ($EPOCHREALTIME): a forked `date` costs tens of milliseconds
# on a loaded machine.
since() { local d=$(($2 - $1)); printf '%d.%03d' $((d / 1000000)) $((d % 1000000 / 1000)); }

# Like wait_drawn, polled more often, for timing; the same "drawn" rule.
wait_painted() {
  local x=$1 y=$2 w=$3 h=$4 probe distinct share
  for ((i = 0; i < 1500; i++)); do
    probe=$("$TESSALY_PROBE" shot "$x" "$y" "$w" "$h" "$scratch/shot.png")
    distinct=$(sed -n 's/.*distinct=\([0-9]*\).*/\1/p' <<<"$probe")
    share=$(sed -n 's/.*top_share=\([0-9.]*\).*/\1/p' <<<"$probe")
    if [ "$distinct" -ge 40 ] && awk -v s="$share" 'BEGIN {exit !(s < 0.97)}'; then return 0; fi
    sleep 0.02
  done
  return 1
}

start_xvfb
if [ -n "$reference" ]; then
  mkdir -p "$scratch/data"
  ln -sf "$(realpath "$reference")" "$scratch/data/api-interface-database-20260720.csv"
fi
for ((run = 1; run <= starts; run++)); do
  begin=${EPOCHREALTIME/./}
  start_program
  mapped=${EPOCHREALTIME/./}
  read -r x y w h < <(window_geometry "$window")
  wait_painted "$x" "$y" "$w" "$h" || fail "start $run: the first page never drew"
  painted=${EPOCHREALTIME/./}
  echo "start $run: window $(since "$begin" "$mapped") s, painted $(since "$begin" "$painted") s (load $(cut -d' ' -f1-3 /proc/loadavg))"
  "$TESSALY_PROBE" close "$window"
  wait "$app" 2>/dev/null || true
done
