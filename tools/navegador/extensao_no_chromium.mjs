// Debian's Chromium with our extension folder loaded, driven by npm's
// `puppeteer-core` as a person would: the extension pointed at a bridge's
// port, the page opened, the code typed into the popup. Prints one JSON
// line per step and closes on "fim" (or the end of its input).
//   node extensao_no_chromium.mjs <extension folder> <port> <code> <page url>
import { createInterface } from 'node:readline';
import { createRequire } from 'node:module';
const require = createRequire(import.meta.url);
const puppeteer = require('./npm/node_modules/puppeteer-core');

const [pasta, porta, codigo, pagina] = process.argv.slice(2);
const dizer = (o) => process.stdout.write(JSON.stringify(o) + '\n');
const raiz = process.getuid && process.getuid() === 0;
const navegador = await puppeteer.launch({
  executablePath: process.env.VEXORA_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  pipe: true,
  args: [...(raiz ? ['--no-sandbox'] : []), `--disable-extensions-except=${pasta}`, `--load-extension=${pasta}`],
  ignoreDefaultArgs: ['--disable-extensions'],
});
const fim = async () => { await navegador.close().catch(() => {}); process.exit(0); };
createInterface({ input: process.stdin }).on('line', (l) => { if (l.trim() === 'fim') fim(); }).on('close', fim);
try {
  const alvo = await navegador.waitForTarget(
    (t) => t.type() === 'service_worker' && t.url().startsWith('chrome-extension://'), { timeout: 30000 });
  const id = new URL(alvo.url()).host;
  const trabalhador = await alvo.worker();
  await trabalhador.evaluate((p) => chrome.storage.local.set({ porta: Number(p) }), porta);
  dizer({ evento: 'carregada', id });

  const aba = await navegador.newPage();
  await aba.goto(pagina, { waitUntil: 'load' });
  const popup = await navegador.newPage();
  await popup.goto(`chrome-extension://${id}/popup.html`, { waitUntil: 'load' });
  await popup.type('#codigo', codigo);
  await popup.click('#parear');
  await popup.waitForFunction(() => document.getElementById('estado').textContent !== 'Pareando…', { timeout: 30000 });
  const estado = await popup.$eval('#estado', (e) => e.textContent);
  await popup.close();
  await aba.bringToFront();
  dizer({ evento: 'pareada', estado });
} catch (e) {
  dizer({ evento: 'erro', texto: String(e && e.message || e) });
}
