// Reads one answer of the model stand-in with the vendor's own client and
// prints what it understood as one JSON line per request, in order. If a
// fixture is not shaped as the vendor emits it, the client throws and the
// line says so.
//   node sonda.mjs <baseURL> (stream|inteira|responses|modelos)...
import OpenAI from 'openai';

const [baseURL, ...modos] = process.argv.slice(2);
const client = new OpenAI({ apiKey: 'sk-sonda', baseURL, maxRetries: 0, timeout: 20000 });
const pedido = { model: 'modelo-teste', messages: [{ role: 'user', content: 'oi' }] };

function escrever(obj) {
  process.stdout.write(JSON.stringify(obj) + '\n');
}

async function stream() {
  // The stream helper accumulates the chunks into a chat.completion and
  // rejects chunks the vendor would never send (no role, a tool call without
  // type or name, no finish_reason).
  const s = client.chat.completions.stream(pedido);
  let chunks = 0;
  let raciocinio = '';
  let usage = null;
  const extensoes = [];
  for await (const chunk of s) {
    chunks += 1;
    // The helper's snapshot takes each chunk's usage, null included; the
    // last real one is what the stream reported.
    if (chunk.usage) usage = chunk.usage;
    for (const k of Object.keys(chunk)) if (k.startsWith('vexora_')) extensoes.push(k);
    for (const c of chunk.choices ?? []) {
      const d = c.delta ?? {};
      raciocinio += d.reasoning_content ?? d.reasoning ?? '';
    }
  }
  const final = await s.finalChatCompletion();
  const m = final.choices[0].message;
  escrever({
    ok: true,
    chunks,
    conteudo: m.content,
    raciocinio,
    tool_calls: (m.tool_calls ?? []).map((t) => ({ id: t.id, name: t.function.name, arguments: t.function.arguments })),
    finish_reason: final.choices[0].finish_reason,
    usage,
    extensoes,
  });
}

async function inteira() {
  const r = await client.chat.completions.create({ ...pedido, stream: false });
  const m = r.choices[0].message;
  escrever({
    ok: true,
    conteudo: m.content,
    tool_calls: (m.tool_calls ?? []).map((t) => ({ id: t.id, name: t.function.name, arguments: t.function.arguments })),
    finish_reason: r.choices[0].finish_reason,
    usage: r.usage ?? null,
  });
}

async function responses() {
  // The Responses helper assembles the final response from the events and
  // rejects an event out of its sequence.
  const s = client.responses.stream({ model: 'modelo-teste', input: 'oi' });
  let eventos = 0;
  let texto = '';
  for await (const e of s) {
    eventos += 1;
    if (e.type === 'response.output_text.delta') texto += e.delta;
  }
  const final = await s.finalResponse();
  escrever({ ok: true, eventos, texto, conteudo: final.output_text, status: final.status, usage: final.usage ?? null });
}

async function modelos() {
  const ids = [];
  for await (const m of client.models.list()) ids.push(m.id);
  escrever({ ok: true, ids });
}

for (const modo of modos.length ? modos : ['stream']) {
  try {
    await { stream, inteira, responses, modelos }[modo]();
  } catch (e) {
    escrever({
      ok: false,
      classe: e?.constructor?.name ?? 'Error',
      status: e?.status ?? null,
      mensagem: String(e?.message ?? e),
      tipo: e?.type ?? null,
      codigo: e?.code ?? null,
      retry_after: e?.headers?.get?.('retry-after') ?? null,
    });
  }
}
