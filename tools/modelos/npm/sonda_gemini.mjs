// Reads answers of the model stand-in with the vendor's own Gemini client and
// prints what it understood, one JSON line per request, in order.
//   node sonda_gemini.mjs <baseURL> (stream|modelos)...
import { GoogleGenAI } from '@google/genai';

const [baseUrl, ...modos] = process.argv.slice(2);
const ai = new GoogleGenAI({ apiKey: 'AIza-sonda', httpOptions: { baseUrl, timeout: 20000 } });

function escrever(obj) {
  process.stdout.write(JSON.stringify(obj) + '\n');
}

async function stream() {
  const s = await ai.models.generateContentStream({ model: 'gemini-2.5-flash', contents: 'oi' });
  let chunks = 0;
  let texto = '';
  let pensamento = '';
  const chamadas = [];
  let usage = null;
  let fim = null;
  for await (const chunk of s) {
    chunks += 1;
    if (chunk.usageMetadata) usage = chunk.usageMetadata;
    for (const c of chunk.candidates ?? []) {
      if (c.finishReason) fim = c.finishReason;
      for (const p of c.content?.parts ?? []) {
        if (typeof p.text === 'string') {
          if (p.thought) pensamento += p.text;
          else texto += p.text;
        }
        if (p.functionCall) chamadas.push({ name: p.functionCall.name, args: p.functionCall.args });
      }
    }
  }
  escrever({ ok: true, chunks, texto, pensamento, chamadas, finish_reason: fim, usage });
}

async function modelos() {
  const ids = [];
  const pager = await ai.models.list({ config: { pageSize: 200 } });
  // Only the first page: the stand-in serves one.
  for (const m of pager.page) ids.push(m.name);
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
    });
  }
}
