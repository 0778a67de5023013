// Drives the development server with the reference MCP client over Streamable HTTP:
// node client.mjs <url> <token>. Prints what failed and exits 1, or exits 0.
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";

const [url, token] = process.argv.slice(2);

function connect(bearer) {
  const client = new Client({ name: "tavio-test", version: "1" });
  const transport = new StreamableHTTPClientTransport(new URL(url), {
    requestInit: { headers: { Authorization: `Bearer ${bearer}` } },
  });
  return { client, connecting: client.connect(transport) };
}

function check(condition, what) {
  if (!condition) {
    console.error(`échec : ${what}`);
    process.exit(1);
  }
}

const { client, connecting } = connect(token);
await connecting;
check(client.getServerVersion()?.name === "tavio", "le serveur ne s'annonce pas comme tavio");
check(client.getInstructions()?.startsWith("Tavio relaie"), "pas d'instructions");

const { tools } = await client.listTools();
const names = tools.map((tool) => tool.name);
check(names.includes("tavio_ma_journee"), `outils listés : ${names.join(", ")}`);

const result = await client.callTool({ name: "tavio_ma_journee", arguments: { jour: "lundi" } });
const text = result.content?.[0]?.text ?? "";
check(!result.isError && text.startsWith("mode test, rien n'a été fait : ma_journee"), `résultat : ${text}`);
await client.close();

// A wrong token is refused before anything is said.
const wrong = connect(`${token}-faux`);
let refused = false;
try {
  await wrong.connecting;
} catch (error) {
  refused = /401|Unauthorized|Jeton inconnu/.test(String(error?.message ?? error));
}
check(refused, "un jeton faux a été accepté");
console.log("ok");
process.exit(0);
