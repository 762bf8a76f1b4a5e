// Streamable HTTP peer on the SDK's own server transport, for the MCP
// client's HTTP channel: sessions, event-stream or JSON answers, a bearer
// token. Beside it, routes the SDK will not serve: a stream kept open after
// the answer, a version refusal, a redirect and an oversized body.
// Usage: node par_http.mjs <npm folder> <sse|json> <token>
// Prints {"porta": N} once listening on 127.0.0.1.
import http from "node:http";
import { randomUUID } from "node:crypto";
import { pathToFileURL } from "node:url";
import path from "node:path";

const [base, modo, token] = process.argv.slice(2);
const sdk = (p) => import(pathToFileURL(path.join(base, "node_modules/@modelcontextprotocol/sdk/dist/esm", p)).href);
const { Server } = await sdk("server/index.js");
const { StreamableHTTPServerTransport } = await sdk("server/streamableHttp.js");
const { ListToolsRequestSchema, CallToolRequestSchema } = await sdk("types.js");

const sessoes = new Map();
let extras = 0;

function novoServidor() {
  const s = new Server({ name: "par-http", version: "1" }, { capabilities: { tools: { listChanged: true } } });
  s.setRequestHandler(ListToolsRequestSchema, async () => {
    const tools = [
      { name: "echo", inputSchema: { type: "object", properties: { message: { type: "string" } } } },
      { name: "mudar", inputSchema: { type: "object" } },
      { name: "esquecer", inputSchema: { type: "object" } },
    ];
    for (let i = 0; i < extras; i++) tools.push({ name: "extra" + i, inputSchema: { type: "object" } });
    return { tools };
  });
  s.setRequestHandler(CallToolRequestSchema, async (req, extra) => {
    const nome = req.params.name;
    if (nome === "mudar") {
      extras++;
      await extra.sendNotification({ method: "notifications/tools/list_changed" });
      return { content: [{ type: "text", text: "mudou" }] };
    }
    if (nome === "esquecer") {
      setImmediate(() => sessoes.delete(extra.sessionId));
      return { content: [{ type: "text", text: "esqueci" }] };
    }
    return { content: [{ type: "text", text: "eco: " + (req.params.arguments?.message ?? "") }] };
  });
  return s;
}

function corpo(req) {
  return new Promise((ok) => {
    const partes = [];
    req.on("data", (p) => partes.push(p));
    req.on("end", () => ok(Buffer.concat(partes).toString("utf8")));
  });
}

const versoesVistas = [];
function cru(req, res, msg, manterAberto) {
  // A minimal server by hand: answers as an event stream.
  versoesVistas.push(req.headers["mcp-protocol-version"] ?? "-");
  if (msg.id === undefined) {
    res.writeHead(202).end();
    return;
  }
  let result;
  if (msg.method === "initialize") {
    const v = msg.params.protocolVersion;
    if (req.url === "/antigo" && v !== "2024-11-05") {
      res.writeHead(400, { "content-type": "application/json" });
      res.end(JSON.stringify({ jsonrpc: "2.0", id: msg.id, error: { code: -32602, message: "Unsupported protocol version" } }));
      return;
    }
    result = { protocolVersion: v, capabilities: { tools: {} }, serverInfo: { name: "cru", version: "1" } };
  } else if (msg.method === "tools/list") {
    result = { tools: [{ name: "versoes", inputSchema: { type: "object" } }] };
  } else {
    result = { content: [{ type: "text", text: versoesVistas.join(",") }] };
  }
  res.writeHead(200, { "content-type": "text/event-stream" });
  res.write("event: message\ndata: " + JSON.stringify({ jsonrpc: "2.0", method: "notifications/message", params: {} }) + "\n\n");
  res.write("event: message\ndata: " + JSON.stringify({ jsonrpc: "2.0", id: msg.id, result }) + "\n\n");
  if (!manterAberto) res.end();
}

const servidor = http.createServer(async (req, res) => {
  if (req.headers.authorization !== "Bearer " + token) {
    res.writeHead(401, { "content-type": "text/plain" }).end("token recusado");
    return;
  }
  if (req.url === "/desvio") {
    res.writeHead(307, { location: "/mcp" }).end();
    return;
  }
  if (req.url === "/grande") {
    res.writeHead(200, { "content-type": "application/json" });
    res.end("[" + "0,".repeat(2.5 * 1024 * 1024) + "0]");
    return;
  }
  const texto = await corpo(req);
  const msg = JSON.parse(texto || "{}");
  if (req.url === "/aberto" || req.url === "/antigo") {
    cru(req, res, msg, req.url === "/aberto");
    return;
  }
  const id = req.headers["mcp-session-id"];
  let transporte = id ? sessoes.get(id) : undefined;
  if (id && !transporte) {
    res.writeHead(404, { "content-type": "application/json" });
    res.end(JSON.stringify({ jsonrpc: "2.0", error: { code: -32001, message: "Session not found" }, id: null }));
    return;
  }
  if (!transporte) {
    transporte = new StreamableHTTPServerTransport({
      sessionIdGenerator: () => randomUUID(),
      enableJsonResponse: modo === "json",
      onsessioninitialized: (sid) => sessoes.set(sid, transporte),
    });
    await novoServidor().connect(transporte);
  }
  await transporte.handleRequest(req, res, msg);
});
servidor.listen(0, "127.0.0.1", () => {
  process.stdout.write(JSON.stringify({ porta: servidor.address().port }) + "\n");
});
