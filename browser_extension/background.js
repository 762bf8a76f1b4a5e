// The companion extension's side of the bridge: one WebSocket to the Vexora
// program on this computer (127.0.0.1 only), paired once with the code the
// program shows, greeted with the token on every connection. It answers the
// agent's commands on the active tab only when the site policy allows it and
// the site is not blocked.

// The program's port; a bridge on another one (a test's) is named in storage.
const PORTA = 43871;
let socket = null;
let config = { policy: 'perguntar', blocked: [] };
let pareamentoPendente = null;

const guardado = (chaves) => chrome.storage.local.get(chaves);
const guardar = (o) => chrome.storage.local.set(o);
const enviar = (m) => { if (socket && socket.readyState === WebSocket.OPEN) socket.send(JSON.stringify(m)); };

function hostDe(url) {
  try { return new URL(url).hostname.toLowerCase(); } catch { return ''; }
}

// A blocked entry covers its host and every subdomain of it.
function bloqueado(host) {
  return (config.blocked || []).some((b) => host === b || host.endsWith('.' + b));
}

async function permitido(aba) {
  const host = hostDe(aba && aba.url);
  if (!host || !/^https?:/.test(aba.url)) return 'Esta aba não é uma página da web.';
  if (bloqueado(host)) return 'Site bloqueado nas configurações do Vexora.';
  if (config.policy === 'todos') return null;
  const { autorizados = [] } = await guardado('autorizados');
  return autorizados.includes(host) ? null : 'Site não autorizado. Abra o ícone do Vexora e autorize este site.';
}

async function abaAtiva() {
  const [aba] = await chrome.tabs.query({ active: true, lastFocusedWindow: true });
  return aba;
}

// Runs in the page: its text and a short report of what looks wrong.
function lerPagina() {
  const corpo = document.body || document.documentElement;
  const imagens = Array.from(document.images).filter((i) => !i.complete || i.naturalWidth === 0).length;
  return {
    text: (corpo.innerText || '').slice(0, 30000),
    visual: {
      viewport: { largura: window.innerWidth, altura: window.innerHeight, proporcaoPixel: window.devicePixelRatio || 1 },
      contagens: { imagensQuebradas: imagens },
    },
  };
}

// Runs in the page: one action the agent asked for.
function agirNaPagina(acao, args) {
  const alvo = () => {
    if (args.seletor) return document.querySelector(args.seletor);
    if (args.texto) {
      const t = String(args.texto).trim().toLowerCase();
      return Array.from(document.querySelectorAll('a,button,input[type=submit],[role=button]'))
        .find((e) => (e.innerText || e.value || '').trim().toLowerCase() === t);
    }
    return null;
  };
  if (acao === 'clicar') {
    const e = alvo();
    if (!e) return { ok: false, error: 'elemento não encontrado' };
    e.click();
    return { ok: true, message: 'Cliquei.' };
  }
  if (acao === 'digitar') {
    const e = args.seletor ? document.querySelector(args.seletor) : document.activeElement;
    if (!e || !('value' in e)) return { ok: false, error: 'nenhum campo para digitar' };
    e.value = String(args.valor ?? args.texto ?? '');
    e.dispatchEvent(new Event('input', { bubbles: true }));
    return { ok: true, message: 'Digitei.' };
  }
  if (acao === 'rolar') {
    window.scrollBy(0, Number(args.delta ?? 600));
    return { ok: true, message: 'Rolei a página.' };
  }
  return { ok: false, error: 'ação desconhecida: ' + acao };
}

async function atender(m) {
  const { id, action } = m;
  const aba = await abaAtiva();
  const recusa = await permitido(aba);
  const base = { type: 'result', id, title: aba ? aba.title : '', url: aba ? aba.url : '' };
  if (recusa) return enviar({ ...base, ok: false, error: recusa });
  try {
    if (action === 'read_active_tab') {
      const [r] = await chrome.scripting.executeScript({ target: { tabId: aba.id }, func: lerPagina });
      return enviar({ ...base, ok: true, ...r.result });
    }
    if (action === 'capture_screenshot') {
      const dataUrl = await chrome.tabs.captureVisibleTab(aba.windowId, { format: 'png' });
      return enviar({ ...base, ok: true, dataUrl });
    }
    if (action === 'navegar') {
      const destino = String(m.url || '');
      if (!/^https?:\/\//.test(destino) || bloqueado(hostDe(destino))) return enviar({ ...base, ok: false, error: 'endereço recusado' });
      await chrome.tabs.update(aba.id, { url: destino });
      return enviar({ ...base, ok: true, message: 'Abri ' + destino });
    }
    const args = { ...m };
    delete args.type; delete args.id; delete args.action;
    const [r] = await chrome.scripting.executeScript({ target: { tabId: aba.id }, func: agirNaPagina, args: [action, args] });
    return enviar({ ...base, ...r.result });
  } catch (e) {
    return enviar({ ...base, ok: false, error: String(e && e.message || e) });
  }
}

let conectando = false;
async function conectar() {
  if (conectando || (socket && (socket.readyState === WebSocket.OPEN || socket.readyState === WebSocket.CONNECTING))) return;
  conectando = true;
  const { porta } = await guardado('porta');
  conectando = false;
  const ws = new WebSocket(`ws://127.0.0.1:${Number(porta) || PORTA}/ws`);
  socket = ws;
  ws.onopen = async () => {
    if (pareamentoPendente) {
      enviar({ type: 'pair', code: pareamentoPendente.codigo, browser: navigator.userAgent });
      return;
    }
    const { token } = await guardado('token');
    if (token) enviar({ type: 'hello', token, browser: navigator.userAgent, version: chrome.runtime.getManifest().version });
  };
  ws.onmessage = async (ev) => {
    let m;
    try { m = JSON.parse(ev.data); } catch { return; }
    if (m.type === 'pair_result') {
      const p = pareamentoPendente;
      pareamentoPendente = null;
      if (m.ok) {
        await guardar({ token: m.token, clientId: m.clientId });
        enviar({ type: 'hello', token: m.token, browser: navigator.userAgent, version: chrome.runtime.getManifest().version });
      }
      if (p) p.responder({ ok: !!m.ok, erro: m.error });
    } else if (m.type === 'hello_result') {
      if (m.ok) { config = m.config || config; await guardar({ conectado: true }); }
      else await guardar({ token: null, conectado: false });
    } else if (m.type === 'config') {
      config = m.config || config;
    } else if (m.type === 'command') {
      atender(m);
    }
  };
  ws.onclose = async () => {
    // A socket closed to pair anew must not forget the one that replaced it.
    if (socket !== ws) return;
    socket = null;
    if (pareamentoPendente) {
      const p = pareamentoPendente;
      pareamentoPendente = null;
      p.responder({ ok: false, erro: 'sem_conexao' });
    }
    await guardar({ conectado: false });
  };
}

// The tab the person looks at, as the program shows it.
chrome.tabs.onActivated.addListener(async () => {
  const aba = await abaAtiva();
  if (aba) enviar({ type: 'tab', title: aba.title || '', url: aba.url || '' });
});
chrome.tabs.onUpdated.addListener((_id, mudanca, aba) => {
  if (aba.active && mudanca.status === 'complete') enviar({ type: 'tab', title: aba.title || '', url: aba.url || '' });
});

chrome.runtime.onMessage.addListener((pedido, _remetente, responder) => {
  if (pedido.tipo === 'parear') {
    pareamentoPendente = { codigo: String(pedido.codigo || '').trim(), responder };
    // The code goes on a socket of its own, to the port set now: one still
    // connecting may be headed for the port set before.
    const anterior = socket;
    socket = null;
    if (anterior && anterior.readyState <= WebSocket.OPEN) anterior.close();
    conectar();
    return true;
  }
  if (pedido.tipo === 'autorizar') {
    guardado('autorizados').then(({ autorizados = [] }) => {
      const host = String(pedido.host || '').toLowerCase();
      if (host && !autorizados.includes(host)) autorizados.push(host);
      guardar({ autorizados }).then(() => responder({ ok: true }));
    });
    return true;
  }
  if (pedido.tipo === 'estado') {
    guardado(['conectado', 'token']).then((s) => responder({ conectado: !!s.conectado, pareado: !!s.token, politica: config.policy }));
    return true;
  }
  if (pedido.tipo === 'esquecer') {
    enviar({ type: 'revoke' });
    guardar({ token: null, conectado: false }).then(() => responder({ ok: true }));
    return true;
  }
  return false;
});

// The program may start after the browser: try again every minute.
chrome.alarms.create('religar', { periodInMinutes: 1 });
chrome.alarms.onAlarm.addListener(() => conectar());
conectar();
