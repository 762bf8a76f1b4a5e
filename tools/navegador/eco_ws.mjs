// A bare `ws` server on the loopback that answers each command frame with
// the given result fields, as the extension does: the bridge benchmark's
// baseline. Prints {"porta":N} once it listens.
//   node eco_ws.mjs '<result JSON>'
import { createRequire } from 'node:module';
const require = createRequire(import.meta.url);
const { WebSocketServer } = require('./npm/node_modules/ws');

const resultado = JSON.parse(process.argv[2] || '{}');
const servidor = new WebSocketServer({ host: '127.0.0.1', port: 0 });
servidor.on('listening', () => process.stdout.write(JSON.stringify({ porta: servidor.address().port }) + '\n'));
servidor.on('connection', (ws) => {
  ws.on('message', (dados) => {
    const m = JSON.parse(dados.toString());
    ws.send(JSON.stringify({ type: 'result', id: m.id, ...resultado }));
  });
});
