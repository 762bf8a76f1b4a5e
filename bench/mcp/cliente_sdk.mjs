// The SDK's own Client making the benchmark's echo calls.
// Usage: node cliente_sdk.mjs <npm folder> <calls> <callers> stdio <program> <args...>
//        node cliente_sdk.mjs <npm folder> <calls> <callers> http <url> <token>
// Prints {"ms": <elapsed milliseconds of the calls>}.
import { pathToFileURL } from "node:url";
import path from "node:path";

const [base, chamadas, chamadores, tipo, ...resto] = process.argv.slice(2);
const sdk = (p) => import(pathToFileURL(path.join(base, "node_modules/@modelcontextprotocol/sdk/dist/esm", p)).href);
const { Client } = await sdk("client/index.js");
let transporte;
if (tipo === "stdio") {
  const { StdioClientTransport } = await sdk("client/stdio.js");
  transporte = new StdioClientTransport({ command: resto[0], args: resto.slice(1), stderr: "ignore" });
} else {
  const { StreamableHTTPClientTransport } = await sdk("client/streamableHttp.js");
  transporte = new StreamableHTTPClientTransport(new URL(resto[0]), {
    requestInit: { headers: { authorization: "Bearer " + resto[1] } },
  });
}
const cliente = new Client({ name: "bench", version: "1" });
await cliente.connect(transporte);
await cliente.listTools();
const total = Number(chamadas);
const n = Number(chamadores);
let feitas = 0;
const inicio = performance.now();
await Promise.all(
  Array.from({ length: n }, async () => {
    while (feitas < total) {
      feitas++;
      await cliente.callTool({ name: "echo", arguments: { message: "eco" } });
    }
  }),
);
const ms = performance.now() - inicio;
await cliente.close();
process.stdout.write(JSON.stringify({ ms }) + "\n");
process.exit(0);
