#!/usr/bin/env bash
# Loads the development server with wrk: 64 connections (MCP_LOAD_CONNECTIONS) posting a read-only tool call to
# 127.0.0.1, then checks that the call log gained one line per answered call.
# mcp-load.sh <tavio executable> [seconds]
set -u
here=$(cd "$(dirname "$0")" && pwd)
tavio=$1
seconds=${2:-10}
command -v wrk >/dev/null || { echo "mcp-load: wrk absent (scripts/install-deps)"; exit 1; }

dir=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$dir"' EXIT
printf '{"claude-code":"jeton-bench"}' >"$dir/tokens.json"
HOME="$dir" "$tavio" --mcp-dev 0 "$dir" 2>"$dir/err" &
pid=$!
port=
for _ in $(seq 100); do
  port=$(sed -n 's|^listening on 127\.0\.0\.1:\([0-9]*\)/mcp$|\1|p' "$dir/err")
  [ -n "$port" ] && break
  sleep 0.05
done
[ -n "$port" ] || { echo "mcp-load: the server does not listen"; cat "$dir/err"; exit 1; }

MCP_LOAD_TOKEN=jeton-bench MCP_LOAD_OUT="$dir/out" \
  wrk -t 4 -c "${MCP_LOAD_CONNECTIONS:-64}" -d "${seconds}s" --latency -s "$here/mcp-load.lua" "http://127.0.0.1:$port/mcp" \
  | grep -E '^mcp-load:|Latency|Requests/sec'
read -r answered p99 <"$dir/out"
sleep 0.5 # calls still on their way when wrk stopped
lines=$(wc -l <"$dir/mcp-log.jsonl")
# Calls cut off when wrk stopped may be logged without their reply being counted.
if [ "$lines" -lt "$answered" ] || [ "$lines" -gt $((answered + 64)) ]; then
  echo "mcp-load: $lines log lines for $answered answered calls"
  exit 1
fi
echo "mcp-load: $lines log lines for $answered answered calls; p99 target 2 ms: $(awk -v p="$p99" 'BEGIN { print (p < 2 ? "met" : "missed") }')"
