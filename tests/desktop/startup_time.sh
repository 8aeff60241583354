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

# Microseconds from bash itself ($EPOCHREALTIME) and from the probe, which waits in one process
# (a look every 10 ms): a forked `date`, or a probe started per look, costs tens of milliseconds
# on a loaded machine and took the CPU the program was starting on.
since() { local d=$(($2 - $1)); printf '%d.%03d' $((d / 1000000)) $((d % 1000000 / 1000)); }
at() { sed -n 's/.*at=\([0-9]*\).*/\1/p' <<<"$1"; }

start_xvfb
if [ -n "$reference" ]; then
  mkdir -p "$scratch/data"
  ln -sf "$(realpath "$reference")" "$scratch/data/api-interface-database-20260720.csv"
fi
cd "$scratch"
for ((run = 1; run <= starts; run++)); do
  begin=${EPOCHREALTIME/./}
  "$TESSALY_BIN" >"$artifacts/stdout.txt" 2>"$artifacts/stderr.txt" &
  app=$!
  started_pids+=($app)
  seen=$("$TESSALY_PROBE" wait-window Tessaly 30) || fail "start $run: no window named Tessaly"
  window=$(sed -n 's/.*window=\([0-9a-fx]*\).*/\1/p' <<<"$seen")
  read -r x y w h < <(window_geometry "$window")
  drawn=$(wait_drawn "$x" "$y" "$w" "$h" "$artifacts/start-$run.png") ||
    fail "start $run: the first page never drew ($drawn)"
  echo "start $run: window $(since "$begin" "$(at "$seen")") s, painted $(since "$begin" "$(at "$drawn")") s (load $(cut -d' ' -f1-3 /proc/loadavg))"
  "$TESSALY_PROBE" close "$window"
  wait "$app" 2>/dev/null || true
done
