// A standard event-stream server (npm "better-sse") that sends the events
// given as JSON ([{"nome", "dados"}...]) to each client, one every 30 ms,
// with its own "retry:", "id:" and ":" keep-alive lines between them.
// Prints its port.   node par_better_sse.mjs <folder of the npm lock> '<events>'
import http from 'node:http';
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';

const [pasta, texto] = process.argv.slice(2);
const entrada = createRequire(pasta + '/').resolve('better-sse');
const { createSession } = await import(pathToFileURL(entrada).href);
const eventos = JSON.parse(texto);
const servidor = http.createServer(async (req, res) => {
  const sessao = await createSession(req, res, { keepAlive: 15 });
  let i = 0;
  const proximo = () => {
    if (i >= eventos.length) return;
    const e = eventos[i++];
    sessao.push(e.dados, e.nome, String(i));
    setTimeout(proximo, 30);
  };
  proximo();
});
servidor.listen(0, '127.0.0.1', () => console.log(servidor.address().port));
