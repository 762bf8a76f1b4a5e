// Reads answers of the model stand-in with the vendor's own Anthropic client
// and prints what it understood, one JSON line per request, in order.
//   node sonda_anthropic.mjs <baseURL> (stream|modelos)...
import Anthropic from '@anthropic-ai/sdk';

const [baseURL, ...modos] = process.argv.slice(2);
const client = new Anthropic({ apiKey: 'sk-ant-sonda', baseURL, maxRetries: 0, timeout: 20000 });

function escrever(obj) {
  process.stdout.write(JSON.stringify(obj) + '\n');
}

async function stream() {
  // The stream helper accumulates the events into a Message and throws on
  // events out of order or of unknown shape.
  const s = client.messages.stream({
    model: 'claude-sonnet-4-5-20250929',
    max_tokens: 1024,
    messages: [{ role: 'user', content: 'oi' }],
  });
  let eventos = 0;
  for await (const _ of s) eventos += 1;
  const m = await s.finalMessage();
  escrever({
    ok: true,
    eventos,
    blocos: m.content.map((b) => {
      if (b.type === 'text') return { type: 'text', text: b.text };
      if (b.type === 'thinking') return { type: 'thinking', thinking: b.thinking, signature: b.signature };
      if (b.type === 'redacted_thinking') return { type: 'redacted_thinking', data: b.data };
      if (b.type === 'tool_use') return { type: 'tool_use', id: b.id, name: b.name, input: b.input };
      return { type: b.type };
    }),
    stop_reason: m.stop_reason,
    usage: m.usage,
  });
}

async function modelos() {
  const ids = [];
  for await (const m of client.models.list({ limit: 100 })) ids.push(m.id);
  escrever({ ok: true, ids });
}

for (const modo of modos.length ? modos : ['stream']) {
  try {
    await { stream, modelos }[modo]();
  } catch (e) {
    escrever({
      ok: false,
      classe: e?.constructor?.name ?? 'Error',
      status: e?.status ?? null,
      mensagem: String(e?.message ?? e),
      tipo: e?.error?.error?.type ?? e?.error?.type ?? null,
      retry_after: e?.headers?.get?.('retry-after') ?? null,
    });
  }
}
