#!/usr/bin/env bash
# The MCP development server beside the official MCP SDK's reference server, under the same load
# in one run: the SDK's load generator (load.mjs), 64 connections, 10,000 calls, 8 threads, three
# rounds alternating the servers, medians printed side by side; then one connection alone.
# Targets: at least 10 times the reference's calls/s, p99 under 5 ms, no call over 50 ms, no
# error; p99 under 1 ms on one connection. Beside them the floor: a responder that does nothing
# (bench/mcp-floor.cpp), with one connection a call like ours, shows what the generator itself
# costs. Also checks that the call log gained one line a call.
# mcp-load.sh <tavio executable> <build folder>
set -u
here=$(cd "$(dirname "$0")" && pwd)
tavio=$1
work=$2
anchor=${MCP_ANCHOR:-$here/../../shared/anchors/mcp-sdk}
connections=${MCP_LOAD_CONNECTIONS:-64}
requests=${MCP_LOAD_REQUESTS:-10000}
threads=${MCP_LOAD_THREADS:-8}
rounds=${MCP_LOAD_ROUNDS:-3}
single=${MCP_LOAD_SINGLE:-3000}

[ -f "$anchor/load.mjs" ] || { echo "mcp-load: no reference server in $anchor"; exit 1; }
command -v node >/dev/null || { echo "mcp-load: node absent (scripts/install-deps)"; exit 1; }

# The reference's own packages, exactly as it locks them, in a copy of ours.
mkdir -p "$work/anchor"
for f in load.mjs server.mjs package.json package-lock.json; do
  cmp -s "$anchor/$f" "$work/anchor/$f" || cp "$anchor/$f" "$work/anchor/$f"
done
if [ ! -d "$work/anchor/node_modules" ] || [ "$work/anchor/package-lock.json" -nt "$work/anchor/node_modules" ]; then
  (cd "$work/anchor" && npm ci --no-audit --no-fund --loglevel=error >/dev/null) \
    || { echo "mcp-load: npm ci failed for the reference server"; rm -rf "$work/anchor/node_modules"; exit 1; }
  touch "$work/anchor/node_modules"
fi

dir=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
  rm -rf "$dir"
}
trap cleanup EXIT

# Waits for the line a server prints once it listens, and prints the port it names.
port_of() {
  local file=$1 pattern=$2 port=
  for _ in $(seq 100); do
    port=$(sed -n "s|$pattern|\1|p" "$file" | head -1)
    [ -n "$port" ] && { echo "$port"; return 0; }
    sleep 0.05
  done
  return 1
}

token=jeton-bench-$RANDOM$RANDOM
mkdir "$dir/dev"
printf '{"claude-code":"%s"}' "$token" >"$dir/dev/tokens.json"
HOME="$dir" "$tavio" --mcp-dev 0 "$dir/dev" 2>"$dir/tavio.err" &
pids+=($!)
tavio_port=$(port_of "$dir/tavio.err" '^listening on 127\.0\.0\.1:\([0-9]*\)/mcp$') \
  || { echo "mcp-load: tavio does not listen"; cat "$dir/tavio.err"; exit 1; }

MCP_TOKEN=$token node "$work/anchor/server.mjs" 0 >"$dir/anchor.out" 2>&1 &
pids+=($!)
anchor_port=$(port_of "$dir/anchor.out" '^listening \([0-9]*\)$') \
  || { echo "mcp-load: the reference server does not listen"; cat "$dir/anchor.out"; exit 1; }

"$work/bench/mcp_floor" >"$dir/floor.out" 2>&1 &
pids+=($!)
floor_port=$(port_of "$dir/floor.out" '^listening \([0-9]*\)$') \
  || { echo "mcp-load: the floor responder does not listen"; cat "$dir/floor.out"; exit 1; }

load() { # name url tool args connections requests threads
  local out="$dir/$1.jsonl"
  node "$work/anchor/load.mjs" "$2" "$token" "$3" "$4" --connections "$5" --requests "$6" --threads "$7" \
    >>"$out" 2>>"$dir/load.err" || echo "mcp-load: $1 round not clean: $(tail -1 "$out")"
}
reference() { load "$1" "http://127.0.0.1:$anchor_port/mcp" echo '{"text":"bonjour"}' "$2" "$3" "$4"; }
ours() { load "$1" "http://127.0.0.1:$tavio_port/mcp" tavio_ma_journee '{}' "$2" "$3" "$4"; }
floor() { load "$1" "http://127.0.0.1:$floor_port/mcp" echo '{}' "$2" "$3" "$4"; }

for _ in $(seq "$rounds"); do
  reference reference "$connections" "$requests" "$threads"
  floor floor "$connections" "$requests" "$threads"
  ours tavio "$connections" "$requests" "$threads"
done
for _ in $(seq "$rounds"); do
  reference reference-1 1 "$single" 1
  floor floor-1 1 "$single" 1
  ours tavio-1 1 "$single" 1
done

python3 - "$dir" "$rounds" "$connections" "$requests" "$threads" "$single" <<'EOF'
import json, statistics, sys
d, rounds, connections, requests, threads, single = sys.argv[1], *map(int, sys.argv[2:])
def rows(name):
    try:
        return [json.loads(l) for l in open(f"{d}/{name}.jsonl") if l.strip()]
    except FileNotFoundError:
        return []
def med(rs, key):
    vals = [r[key] for r in rs if r.get(key) is not None]
    return statistics.median(vals) if vals else float("nan")
keys = [("rps", "calls/s"), ("p50_ms", "p50 ms"), ("p99_ms", "p99 ms"), ("max_ms", "max ms"),
        ("errors", "errors"), ("sockets_reopened", "reopened"), ("loadgen_cpu_per_thread_pct", "load cpu %")]
def table(title, ref, floor, ours):
    print(f"mcp-load: {title}, medians of {len(ours)} rounds")
    print(f"  {'':12}{'reference':>12}{'floor':>12}{'tavio':>12}")
    for key, label in keys:
        print(f"  {label:12}{med(ref, key):>12.2f}{med(floor, key):>12.2f}{med(ours, key):>12.2f}")
ref, ours = rows("reference"), rows("tavio")
ref1, ours1 = rows("reference-1"), rows("tavio-1")
table(f"{connections} connections, {requests} calls, {threads} threads", ref, rows("floor"), ours)
table(f"1 connection, {single} calls", ref1, rows("floor-1"), ours1)
ratio = med(ours, "rps") / med(ref, "rps") if ref and ours else float("nan")
errors = sum(r.get("errors", 0) + r.get("aborted_at_wall_limit", 0) for r in ours + ours1)
worst = max((r.get("max_ms") or 0 for r in ours), default=float("nan"))
def verdict(ok): return "met" if ok else "missed"
print(f"mcp-load: tavio serves {ratio:.1f}x the reference's calls/s (target 10x: {verdict(ratio >= 10)})")
print(f"mcp-load: p99 {med(ours, 'p99_ms'):.2f} ms (target 5 ms: {verdict(med(ours, 'p99_ms') < 5)}), "
      f"slowest call {worst:.2f} ms (target 50 ms: {verdict(worst < 50)}), errors {errors}")
print(f"mcp-load: 1-connection p99 {med(ours1, 'p99_ms'):.3f} ms (target 1 ms: {verdict(med(ours1, 'p99_ms') < 1)})")
EOF

# Every call answered left its line in the folder's call log: the warm-up calls, one a
# connection, included.
expected=$(((connections + requests + 1 + single) * rounds))
lines=$(wc -l <"$dir/dev/mcp-log.jsonl")
echo "mcp-load: $lines call log lines for $expected calls"
[ "$lines" -eq "$expected" ] || exit 1
