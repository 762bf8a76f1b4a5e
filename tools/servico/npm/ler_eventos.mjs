// Reads the account service's event stream with the WHATWG client
// (npm "eventsource") and prints each event as one JSON line: its type,
// its last event id and its data. Stops after the given number of events.
//   node ler_eventos.mjs <url of the stream> <key> <count> [event names...]
import { EventSource } from 'eventsource';

const [url, chave, quantos, ...nomes] = process.argv.slice(2);
let vistos = 0;
const fonte = new EventSource(url, {
  fetch: (entrada, opcoes) =>
    fetch(entrada, { ...opcoes, headers: { ...opcoes.headers, Authorization: `Bearer ${chave}` } }),
});
const mostrar = (e) => {
  let dados = null;
  try { dados = JSON.parse(e.data); } catch { dados = e.data; }
  console.log(JSON.stringify({ tipo: e.type, id: e.lastEventId, dados }));
  if (++vistos >= Number(quantos)) {
    fonte.close();
    process.exit(0);
  }
};
for (const nome of ['message', ...nomes]) fonte.addEventListener(nome, mostrar);
fonte.onerror = (e) => {
  console.log(JSON.stringify({ tipo: 'erro', mensagem: String(e.message ?? e.type), codigo: e.code ?? null }));
  process.exit(1);
};
