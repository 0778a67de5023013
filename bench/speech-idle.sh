#!/usr/bin/env bash
# The memory of an idle application and whether it maps Qt WebEngine, which only the speech
# helper may load, and only while it speaks: one instance in a fresh home, 10 s after its start.
# Usage: bench/speech-idle.sh <tavio executable>   (runs itself inside scripts/test-session)
set -u
tavio=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${TAVIO_IN_SESSION:-}" ]; then
  exec "$here/../scripts/test-session" "$0" "$tavio"
fi
if [ -z "${DISPLAY:-}" ]; then
  echo "speech-idle: no X display, skipped"
  exit 0
fi
export QT_QPA_PLATFORM=xcb
home="$XDG_RUNTIME_DIR/speech-idle-home"
rm -rf "$home"
mkdir -p "$home/.config" "$home/.local/share" "$home/Documents"
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"
export XDG_DOCUMENTS_DIR="$home/Documents"

"$tavio" >/dev/null 2>&1 &
pid=$!
sleep 10
rss=$(awk '/^VmRSS:/ {print int($2 / 1024)}' "/proc/$pid/status" 2>/dev/null)
pss=$(awk '/^Pss:/ {print int($2 / 1024)}' "/proc/$pid/smaps_rollup" 2>/dev/null)
# The mapped WebEngine stack: its libraries' resident share, in MB.
stack=$(awk '/^[0-9a-f]+-[0-9a-f]+ / { keep = ($6 ~ /libQt6(WebEngine|Quick|Qml|Positioning|WebChannel)/) }
  keep && /^Rss:/ { kb += $2 } END { print int(kb / 1024) }' "/proc/$pid/smaps" 2>/dev/null)
if grep -q libQt6WebEngineCore "/proc/$pid/maps" 2>/dev/null; then mapped=yes; else mapped=no; fi
helpers=$(pgrep -P "$pid" -c tavio-speech 2>/dev/null)
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
echo "speech-idle: after 10 s idle: ${rss:-?} MB resident, ${pss:-?} MB proportional (target 60 MB)"
echo "speech-idle: WebEngine mapped: $mapped (${stack:-0} MB of its stack resident; target: no), speech helpers running: $helpers"
