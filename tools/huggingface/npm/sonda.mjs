// Hugging Face's own client against the stand-in: what it reads of a search,
// a repository's recursive tree and its metadata, as one JSON line (the
// client names a repository by "name"; its "id" is the object id).
// node sonda.mjs <hubUrl> <repo> <search text>
import { listFiles, listModels, modelInfo } from "@huggingface/hub";

const [hubUrl, repo, busca] = process.argv.slice(2);
const saida = { modelos: [], arquivos: [], info: null };
for await (const m of listModels({ hubUrl, search: { query: busca }, limit: 30 }))
  saida.modelos.push({ id: m.name, downloads: m.downloads, gated: m.gated });
for await (const f of listFiles({ hubUrl, repo, recursive: true }))
  saida.arquivos.push({ type: f.type, path: f.path, size: f.size, lfs: f.lfs ?? null });
const i = await modelInfo({ hubUrl, name: repo, additionalFields: ["cardData", "tags"] });
saida.info = { id: i.name, gated: i.gated, cardData: i.cardData ?? null, tags: i.tags ?? null };
console.log(JSON.stringify(saida));
