// The in-app browser's page report: the page's text and what looks wrong on
// it (broken images, elements off the screen, cut text, small targets, large
// fixed overlays, the page's regions), as one JSON text.
(function () {
  var limpar = function (t) { return String(t || '').replace(/[^A-Za-z0-9_-]/g, ''); };
  var seletor = function (e) {
    if (e.id) { var i = limpar(e.id); if (i) return '#' + i; }
    var partes = [e.tagName.toLowerCase()];
    var classes = (typeof e.className === 'string' ? e.className : '').split(/\s+/).filter(Boolean).slice(0, 2);
    classes.map(limpar).filter(Boolean).forEach(function (c) { partes.push(c); });
    return partes.join('.');
  };
  var vw = Math.max(0, window.innerWidth || document.documentElement.clientWidth || 0);
  var vh = Math.max(0, window.innerHeight || document.documentElement.clientHeight || 0);
  var raiz = document.documentElement, corpo = document.body || raiz;
  var visivel = function (e, r) {
    var s = getComputedStyle(e);
    var op = s.opacity === '' ? 1 : parseFloat(s.opacity);
    return s.display !== 'none' && s.visibility !== 'hidden' && !(op <= 0) && r.width > 0 && r.height > 0;
  };
  var textoDe = function (e) {
    var t = (e.innerText || '').trim() || e.getAttribute('aria-label') || '';
    return String(t).replace(/\s+/g, ' ').trim().slice(0, 100);
  };
  var resumo = function (e, r) {
    return { elemento: seletor(e), texto: textoDe(e), x: Math.round(r.left), y: Math.round(r.top),
             largura: Math.round(r.width), altura: Math.round(r.height) };
  };
  var contagens = { imagensQuebradas: 0, elementosForaDaTela: 0, textosCortados: 0, alvosPequenos: 0, overlaysGrandes: 0 };
  var v = { imagensQuebradas: [], elementosForaDaTela: [], textosCortados: [], alvosPequenos: [], overlaysGrandes: [], regioes: [] };
  var guardar = function (lista, maximo, item) { if (v[lista].length < maximo) v[lista].push(item); };

  Array.prototype.forEach.call(document.images, function (img) {
    if (!img.complete || img.naturalWidth === 0) {
      contagens.imagensQuebradas++;
      guardar('imagensQuebradas', 24, { elemento: seletor(img), src: String(img.currentSrc || img.src || '').slice(0, 300) });
    }
  });
  var todos = corpo.querySelectorAll('*');
  var n = Math.min(todos.length, 5000);
  for (var i = 0; i < n; i++) {
    var e = todos[i], r = e.getBoundingClientRect();
    if (!visivel(e, r)) continue;
    var s = getComputedStyle(e);
    if (r.left < -2 || r.right > vw + 2) { contagens.elementosForaDaTela++; guardar('elementosForaDaTela', 24, resumo(e, r)); }
    var corta = function (o) { return o === 'hidden' || o === 'clip'; };
    if ((corta(s.overflow) || corta(s.overflowX) || corta(s.overflowY)) && (e.innerText || '').trim() &&
        (e.scrollWidth > e.clientWidth + 2 || e.scrollHeight > e.clientHeight + 2)) {
      contagens.textosCortados++; guardar('textosCortados', 24, resumo(e, r));
    }
    if ((s.position === 'fixed' || s.position === 'sticky') && vw * vh > 0 && (r.width * r.height) / (vw * vh) > 0.35) {
      contagens.overlaysGrandes++; guardar('overlaysGrandes', 12, resumo(e, r));
    }
  }
  Array.prototype.forEach.call(corpo.querySelectorAll('a,button,input,select,textarea,[role=button],[role=link]'), function (e) {
    var r = e.getBoundingClientRect();
    if (visivel(e, r) && (r.width < 44 || r.height < 44)) { contagens.alvosPequenos++; guardar('alvosPequenos', 24, resumo(e, r)); }
  });
  Array.prototype.forEach.call(corpo.querySelectorAll('header,nav,main,aside,footer,form,[role=dialog],[role=main]'), function (e) {
    var r = e.getBoundingClientRect();
    if (visivel(e, r)) guardar('regioes', 24, resumo(e, r));
  });
  var largDoc = Math.max(raiz.scrollWidth, corpo.scrollWidth), altDoc = Math.max(raiz.scrollHeight, corpo.scrollHeight);
  return JSON.stringify({
    title: document.title, url: location.href, text: (corpo.innerText || '').slice(0, 30000),
    visual: {
      viewport: { largura: vw, altura: vh, proporcaoPixel: window.devicePixelRatio || 1,
                  larguraDocumento: largDoc, alturaDocumento: altDoc },
      overflowHorizontal: largDoc > vw + 2,
      contagens: contagens,
      imagensQuebradas: v.imagensQuebradas, elementosForaDaTela: v.elementosForaDaTela, textosCortados: v.textosCortados,
      alvosPequenos: v.alvosPequenos, overlaysGrandes: v.overlaysGrandes, regioes: v.regioes
    }
  });
})()
