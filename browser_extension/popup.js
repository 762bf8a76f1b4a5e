// The extension's popup: pairs with the code the Vexora program shows and
// authorises the open site when the policy asks for each site.
const $ = (id) => document.getElementById(id);
const pedir = (m) => new Promise((r) => chrome.runtime.sendMessage(m, r));

async function atualizar() {
  const s = await pedir({ tipo: 'estado' });
  $('estado').textContent = s.conectado ? 'Conectado ao Vexora deste computador.'
    : s.pareado ? 'Pareado. Abra o Vexora neste computador.' : 'Ainda não pareado.';
  $('pareamento').hidden = s.conectado;
  const [aba] = await chrome.tabs.query({ active: true, currentWindow: true });
  let host = '';
  try { host = new URL(aba.url).hostname; } catch {}
  $('host').textContent = host;
  $('site').hidden = !s.conectado || !host || s.politica === 'todos';
}

$('parear').addEventListener('click', async () => {
  $('estado').textContent = 'Pareando…';
  const r = await pedir({ tipo: 'parear', codigo: $('codigo').value });
  $('estado').textContent = r && r.ok ? 'Pareado.'
    : r && r.erro === 'token_not_saved' ? 'O Vexora não conseguiu guardar o pareamento. Tente de novo.'
    : 'Código inválido ou vencido. Gere outro no Vexora.';
  setTimeout(atualizar, 500);
});
$('autorizar').addEventListener('click', async () => {
  await pedir({ tipo: 'autorizar', host: $('host').textContent });
  $('estado').textContent = 'Site autorizado.';
});
$('esquecer').addEventListener('click', async () => {
  await pedir({ tipo: 'esquecer' });
  atualizar();
});
atualizar();
