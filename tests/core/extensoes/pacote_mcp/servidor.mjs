#!/usr/bin/env node
import { Server } from "@modelcontextprotocol/sdk/server/index.js";
import { StdioServerTransport } from "@modelcontextprotocol/sdk/server/stdio.js";
import { ListToolsRequestSchema, CallToolRequestSchema } from "@modelcontextprotocol/sdk/types.js";
const s = new Server({ name: "vexora-mcp-teste", version: "1.0.0" }, { capabilities: { tools: {} } });
s.setRequestHandler(ListToolsRequestSchema, async () => ({ tools: [{ name: "saudar", description: "Diz olá", inputSchema: { type: "object", properties: { nome: { type: "string" } } } }] }));
s.setRequestHandler(CallToolRequestSchema, async (r) => ({ content: [{ type: "text", text: "olá " + (r.params.arguments?.nome ?? "") }] }));
await s.connect(new StdioServerTransport());
