#!/usr/bin/env bash
# Start-up of the application on an X display: the median time from exec to a mapped panel over
# five starts, each in a fresh home, then the memory of one instance after 10 s idle.
# Usage: bench/startup.sh <tavio executable>   (runs itself inside scripts/test-session)
set -u
tavio=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${TAVIO_IN_SESSION:-}" ]; then
  exec "$here/../scripts/test-session" "$0" "$tavio"
fi
if [ -z "${DISPLAY:-}" ] || ! command -v xdotool >/dev/null; then
  echo "startup: no X display or no xdotool, skipped"
  exit 0
fi
export QT_QPA_PLATFORM=xcb

fresh_home() {
  local home="$XDG_RUNTIME_DIR/bench-home-$1"
  rm -rf "$home"
  mkdir -p "$home/.config" "$home/.local/share" "$home/Documents"
  export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"
  export XDG_DOCUMENTS_DIR="$home/Documents"
}

times=()
for run in 1 2 3 4 5; do
  fresh_home "$run"
  start=$(date +%s%N)
  "$tavio" >/dev/null 2>&1 &
  pid=$!
  # Polled every 5 ms: xdotool's own --sync waits half a second between looks.
  mapped=
  for _ in $(seq 4000); do
    if xdotool search --onlyvisible --name '^Tavio$' >/dev/null 2>&1; then
      mapped=$(date +%s%N)
      break
    fi
    sleep 0.005
  done
  if [ -n "$mapped" ]; then
    times+=($(( (mapped - start) / 1000000 )))
  else
    echo "startup: run $run never mapped its panel"
  fi
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
done
if [ ${#times[@]} -eq 0 ]; then
  echo "startup: no start mapped its panel"
  exit 1
fi
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (${#times[@]} + 1) / 2 ))p")
echo "startup: median time to a mapped panel ${median} ms over ${#times[@]} starts (target 300 ms): ${times[*]}"

fresh_home idle
"$tavio" >/dev/null 2>&1 &
pid=$!
sleep 10
rss=$(awk '/^VmRSS:/ {print int($2 / 1024)}' "/proc/$pid/status" 2>/dev/null)
pss=$(awk '/^Pss:/ {print int($2 / 1024)}' "/proc/$pid/smaps_rollup" 2>/dev/null)
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
echo "startup: memory after 10 s idle: ${rss:-?} MB resident, ${pss:-?} MB proportional (target 60 MB)"
