-- wrk script: posts one read-only tool call per request and counts the 200 replies.
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/json"
wrk.headers["Authorization"] = "Bearer " .. os.getenv("MCP_LOAD_TOKEN")
wrk.body = '{"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"tavio_ma_journee","arguments":{}}}'

local threads = {}
function setup(thread)
  table.insert(threads, thread)
end

answered = 0
function response(status, headers, body)
  if status == 200 then
    answered = answered + 1
  end
end

function done(summary, latency, requests)
  local total = 0
  for _, thread in ipairs(threads) do
    total = total + thread:get("answered")
  end
  local seconds = summary.duration / 1e6
  io.write(string.format("mcp-load: %.0f requests/s, p50 %.3f ms, p99 %.3f ms, %d replies 200, %d errors\n",
    summary.requests / seconds, latency:percentile(50) / 1000, latency:percentile(99) / 1000, total,
    summary.errors.connect + summary.errors.read + summary.errors.write + summary.errors.status
      + summary.errors.timeout))
  local out = io.open(os.getenv("MCP_LOAD_OUT"), "w")
  out:write(string.format("%d %.3f\n", total, latency:percentile(99) / 1000))
  out:close()
end
