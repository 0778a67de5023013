#!/usr/bin/env bash
# Starts `tavio --mcp-dev` on a free port in a throw-away folder and runs the reference MCP
# client against it: run.sh <tavio executable>. Exit 77 (skipped) when Node or the client's
# packages are not installed (scripts/install-deps installs them).
set -u
here=$(cd "$(dirname "$0")" && pwd)
tavio=$1
command -v node >/dev/null || { echo "node absent"; exit 77; }
[ -d "$here/node_modules/@modelcontextprotocol/sdk" ] || { echo "npm ci pas lancé dans $here"; exit 77; }

dir=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$dir"' EXIT
printf '{"claude-code":"jeton-de-test"}' >"$dir/tokens.json"
"$tavio" --mcp-dev 0 "$dir" 2>"$dir/err" &
pid=$!
port=
for _ in $(seq 100); do
  port=$(sed -n 's|^listening on 127\.0\.0\.1:\([0-9]*\)/mcp$|\1|p' "$dir/err")
  [ -n "$port" ] && break
  sleep 0.05
done
[ -n "$port" ] || { echo "le serveur n'écoute pas"; cat "$dir/err"; exit 1; }
node "$here/client.mjs" "http://127.0.0.1:$port/mcp" jeton-de-test || { cat "$dir/err"; exit 1; }
