// The person's browser on the account stand-in's authorisation page:
// Debian's Chromium, headless on a fresh profile with background networking
// off, driven by npm's `puppeteer-core`, presses "Permitir" or "Recusar".
// Prints one JSON line with what the page said after the choice.
//   node autorizar_social.mjs <address> permitir|recusar
import { createRequire } from 'node:module';
const require = createRequire(import.meta.url);
const puppeteer = require('./npm/node_modules/puppeteer-core');

const [endereco, decisao] = process.argv.slice(2);
const dizer = (o) => process.stdout.write(JSON.stringify(o) + '\n');
const raiz = process.getuid && process.getuid() === 0;
const navegador = await puppeteer.launch({
  executablePath: process.env.VEXORA_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  pipe: true,
  args: [...(raiz ? ['--no-sandbox'] : []), '--disable-background-networking', '--no-first-run',
         '--disable-sync', '--disable-component-update'],
});
let codigo = 0;
try {
  const aba = await navegador.newPage();
  await aba.goto(endereco, { waitUntil: 'load', timeout: 30000 });
  const botao = decisao === 'recusar' ? '#recusar' : '#permitir';
  await Promise.all([aba.waitForNavigation({ waitUntil: 'load', timeout: 30000 }), aba.click(botao)]);
  dizer({ evento: 'decidido', texto: await aba.$eval('body', (b) => b.innerText) });
} catch (e) {
  dizer({ evento: 'erro', texto: String((e && e.message) || e) });
  codigo = 1;
}
await navegador.close().catch(() => {});
process.exit(codigo);
