// The extension's socket as a test drives it: npm's `ws` client with the
// origin given, one JSON line per event on the standard output, one JSON
// line per order on the standard input.
//   node par_ws.mjs <url> <origin> [--responder <result JSON>]
// Events: {"evento":"aberto"}, {"evento":"mensagem","texto":...},
// {"evento":"fechado","codigo":...,"motivo":...}, {"evento":"recusado","status":...},
// {"evento":"erro","texto":...}.
// Orders: {"enviar":"<frame text>"}, {"enviarBytes":<n>} (a text frame of n
// spaces), {"fechar":true}.
// With --responder, every "command" is answered at once with the given
// result fields and its id, and nothing is printed for it.
import { createInterface } from 'node:readline';
import { createRequire } from 'node:module';
const require = createRequire(import.meta.url);
const WebSocket = require('./npm/node_modules/ws');

const [url, origin, modo, resultado] = process.argv.slice(2);
const responder = modo === '--responder' ? JSON.parse(resultado) : null;
const ws = new WebSocket(url, { origin, maxPayload: 256 * 1024 * 1024 });
const dizer = (o) => process.stdout.write(JSON.stringify(o) + '\n');

ws.on('open', () => dizer({ evento: 'aberto' }));
ws.on('message', (dados) => {
  const texto = dados.toString();
  if (responder) {
    try {
      const m = JSON.parse(texto);
      if (m.type === 'command') {
        ws.send(JSON.stringify({ type: 'result', id: m.id, ...responder }));
        return;
      }
    } catch {}
  }
  dizer({ evento: 'mensagem', texto });
});
ws.on('close', (codigo, motivo) => {
  dizer({ evento: 'fechado', codigo, motivo: motivo.toString() });
  process.exit(0);
});
ws.on('unexpected-response', (_pedido, resposta) => {
  dizer({ evento: 'recusado', status: resposta.statusCode });
  process.exit(0);
});
ws.on('error', (e) => dizer({ evento: 'erro', texto: String(e) }));

createInterface({ input: process.stdin }).on('line', (linha) => {
  if (!linha.trim()) return;
  const o = JSON.parse(linha);
  if (o.enviar !== undefined) ws.send(o.enviar);
  else if (o.enviarBytes !== undefined) ws.send(' '.repeat(o.enviarBytes));
  else if (o.fechar) ws.close(1000);
});
