#!/usr/bin/env bash
# Start-up of the application on an X display, beside the smallest Qt Widgets window started the
# same way (bench/startup-window.cpp), each in a fresh home where the first run is done, the two
# interleaved over five starts: the time from exec to the first viewable window (the notch's
# panel for Tavio) and the CPU spent until then; then, for one instance, the memory after 10 s
# idle and whether Qt WebEngine is mapped, the first opening of the settings (through the
# notch's menu) and the memory once they are closed again. Each figure is shown against its goal.
# Usage: bench/startup.sh <tavio executable> [<startup_window executable>]
#        (runs itself inside scripts/test-session)
set -u
tavio=$(realpath "$1")
floor=$(realpath "${2:-$(dirname "$tavio")/../bench/startup_window}")
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${TAVIO_IN_SESSION:-}" ]; then
  exec "$here/../scripts/test-session" "$0" "$tavio" "$floor"
fi
if [ -z "${DISPLAY:-}" ] || ! command -v xdotool >/dev/null; then
  echo "startup: no X display or no xdotool, skipped"
  exit 0
fi
export QT_QPA_PLATFORM=xcb

fresh_home() {
  local home="$XDG_RUNTIME_DIR/bench-home-$1"
  rm -rf "$home"
  mkdir -p "$home/.config/Tavio" "$home/.local/share" "$home/Documents"
  # A usual start: the first-run window is done with.
  printf '{"onboarding.done":{"bool":true}}\n' >"$home/.config/Tavio/defaults.json"
  export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"
  export XDG_DOCUMENTS_DIR="$home/Documents"
}

# The CPU time of every thread of the process so far, in ms.
cpu_ms() {
  cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ns += $1} END {print int(ns / 1000000)}'
}

# Waits for a viewable window of that exact name, polled every 5 ms (xdotool's own --sync looks
# every half second); gives its id.
wait_window() {
  local id
  for _ in $(seq 4000); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.005
  done
  return 1
}

# One start: "<ms to the window> <ms of CPU until then>", or nothing when it never showed.
start_once() {
  local name=$1
  shift
  local start pid cpu shown
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 &
  pid=$!
  if wait_window "$name" >/dev/null; then
    shown=$(date +%s%N)
    cpu=$(cpu_ms "$pid")
    echo "$(((shown - start) / 1000000)) $cpu"
  fi
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}

median() {
  printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"
}

# "met" or "MISSED", from a test of awk.
verdict() {
  if awk "BEGIN {exit !($1)}"; then echo met; else echo MISSED; fi
}

tavio_ms=() tavio_cpu=() floor_ms=() floor_cpu=()
for run in 1 2 3 4 5; do
  fresh_home "$run"
  if [ -x "$floor" ]; then
    read -r ms cpu < <(start_once startup-window "$floor" startup-window)
    [ -n "${ms:-}" ] && floor_ms+=("$ms") floor_cpu+=("$cpu")
  fi
  read -r ms cpu < <(start_once Tavio "$tavio")
  if [ -n "${ms:-}" ]; then
    tavio_ms+=("$ms") tavio_cpu+=("$cpu")
  else
    echo "startup: run $run never mapped its panel"
  fi
  unset ms cpu
done
if [ ${#tavio_ms[@]} -eq 0 ]; then
  echo "startup: no start mapped its panel"
  exit 1
fi
t=$(median "${tavio_ms[@]}")
c=$(median "${tavio_cpu[@]}")
if [ ${#floor_ms[@]} -gt 0 ]; then
  f=$(median "${floor_ms[@]}")
  fc=$(median "${floor_cpu[@]}")
  ratio=$(awk "BEGIN {printf \"%.1f\", $t / ($f > 0 ? $f : 1)}")
  echo "startup: exec to the first viewable notch ${t} ms, the minimal Qt window ${f} ms:" \
    "${ratio}x (goal at most 2.5x: $(verdict "$ratio <= 2.5")); medians of" \
    "${tavio_ms[*]} and ${floor_ms[*]}"
  echo "startup: CPU before the first frame ${c} ms, the minimal Qt window ${fc} ms"
else
  echo "startup: exec to the first viewable notch ${t} ms (no minimal window to compare)"
  echo "startup: CPU before the first frame ${c} ms"
fi

fresh_home idle
"$tavio" >/dev/null 2>&1 &
pid=$!
memory() {
  rss=$(awk '/^VmRSS:/ {print int($2 / 1024)}' "/proc/$pid/status" 2>/dev/null)
  pss=$(awk '/^Pss:/ {print int($2 / 1024)}' "/proc/$pid/smaps_rollup" 2>/dev/null)
  if grep -q 'libQt6WebEngineCore' "/proc/$pid/maps" 2>/dev/null; then web=mapped; else web="not mapped"; fi
  # The WebEngine stack's resident share in MB, and the speech helpers running.
  stack=$(awk '/^[0-9a-f]+-[0-9a-f]+ / { keep = ($6 ~ /libQt6(WebEngine|Quick|Qml|Positioning|WebChannel)/) }
    keep && /^Rss:/ { kb += $2 } END { print int(kb / 1024) }' "/proc/$pid/smaps" 2>/dev/null)
  helpers=$(pgrep -P "$pid" -c tavio-speech 2>/dev/null)
}
panel=$(wait_window Tavio)
sleep 10
memory
echo "startup: after 10 s idle ${rss:-?} MB resident (goal under 60 MB:" \
  "$(verdict "${rss:-999} < 60")), ${pss:-?} MB proportional; WebEngine ${web}" \
  "(goal not mapped: $(verdict "\"$web\" == \"not mapped\"")), ${stack:-0} MB of its stack" \
  "resident, speech helpers running: ${helpers:-0}"

# The settings through the notch's menu: its fourth entry from the bottom.
opened=
if [ -n "$panel" ]; then
  xdotool mousemove --window "$panel" 20 10 click 3
  sleep 0.5
  xdotool key Up Up Up Up
  start=$(date +%s%N)
  xdotool key Return
  if settings=$(wait_window 'Réglages'); then
    opened=$((($(date +%s%N) - start) / 1000000))
  fi
fi
if [ -n "$opened" ]; then
  echo "startup: first opening of the settings ${opened} ms (goal under 300 ms:" \
    "$(verdict "$opened < 300"))"
  xdotool windowactivate --sync "$settings" 2>/dev/null
  xdotool key ctrl+w
  sleep 3
  memory
  # Qt never unloads a plugin: what the settings loaded stays with the process.
  images=$(grep -o '/imageformats/[^/]*$' "/proc/$pid/maps" 2>/dev/null | sort -u | wc -l)
  tls=$(grep -q '/plugins/tls/' "/proc/$pid/maps" 2>/dev/null && echo loaded || echo "not loaded")
  echo "startup: the settings closed again, ${rss:-?} MB resident (goal under 60 MB:" \
    "$(verdict "${rss:-999} < 60")), ${pss:-?} MB proportional; ${images} image plugins" \
    "mapped, TLS ${tls}"
else
  echo "startup: the settings could not be opened through the notch's menu"
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit 0
