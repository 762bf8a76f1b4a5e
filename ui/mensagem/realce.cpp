/*
 * Highlights code and draws TeX formulas with two JavaScript libraries that run in one QJSEngine
 * on a low-priority worker thread. Realcador is the caller's side: it posts work to MotorDoRealce
 * and hands back a QFuture. For code, the script answers with a flat string of events, which
 * becomes a node tree and then spans styled by a theme; achatar and htmlPorLinha can turn those
 * into runs and per-line HTML. Posted work runs one call at a time in posting order, on which the
 * edit sessions rely. Spans from spansDeCodigo and formulas from formulaDoCache are kept in
 * bounded caches.
 */
#include "ui/mensagem/realce.h"

#include "data/base/texto.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QFile>
#include <QJSEngine>
#include <QLoggingCategory>
#include <QPromise>
#include <QRegularExpression>
#include <atomic>
#include <iostream>

// Lays `o` over this style: what `o` sets wins, what it leaves unset shows through. In the light
// theme, "deletion" over "keyword" keeps the keyword's colour and weight 600 and gains only a
// background.
EstiloDeCodigo EstiloDeCodigo::sobre(const EstiloDeCodigo &o) const {
  EstiloDeCodigo r = *this;
  if (o.cor) r.cor = o.cor;
  if (o.fundo) r.fundo = o.fundo;
  if (o.peso) r.peso = o.peso;
  if (o.italico) r.italico = o.italico;
  return r;
}

namespace {

EstiloDeCodigo cor(const char *c, std::optional<int> peso = std::nullopt, std::optional<bool> italico = std::nullopt) {
  EstiloDeCodigo e;
  e.cor = QColor(QLatin1String(c));
  e.peso = peso;
  e.italico = italico;
  return e;
}

// Classes left out of a theme stay unstyled there and take the look around them: "builtin-name"
// exists only in the light one, "formula" only in the dark one.
TemaDeCodigo montarTema(bool escuro) {
  TemaDeCodigo t;
  auto por = [&t](std::initializer_list<const char *> classes, const EstiloDeCodigo &e) {
    for (const char *c : classes) t.insert(QString::fromLatin1(c), e);
  };
  EstiloDeCodigo italico;
  italico.italico = true;
  EstiloDeCodigo negrito;
  negrito.peso = 700;
  if (!escuro) {
    EstiloDeCodigo raiz = cor("#24292F");
    raiz.fundo = QColor(0xFB, 0xFC, 0xFE);
    por({"root"}, raiz);
    por({"comment", "quote"}, cor("#6E7781", std::nullopt, true));
    por({"keyword"}, cor("#CF222E", 600));
    por({"tag", "name", "built_in"}, cor("#0550AE"));
    por({"attr", "attribute"}, cor("#953800"));
    por({"string"}, cor("#0A3069"));
    por({"number", "literal", "title"}, cor("#8250DF"));
    por({"meta"}, cor("#57606A"));
    por({"doctag"}, cor("#DD1144"));
    por({"section", "selector-id"}, cor("#990000", 700));
    por({"selector-tag"}, cor("#333333", 700));
    por({"subst"}, cor("#333333", 400));
    EstiloDeCodigo del;
    del.fundo = QColor(0xFF, 0xDD, 0xDD);
    por({"deletion"}, del);
    EstiloDeCodigo add;
    add.fundo = QColor(0xDD, 0xFF, 0xDD);
    por({"addition"}, add);
    por({"regexp", "link"}, cor("#009926"));
    por({"variable", "template-variable"}, cor("#008080"));
    por({"type"}, cor("#445588", 700));
    por({"symbol", "bullet"}, cor("#990073"));
    por({"builtin-name"}, cor("#0086B3"));
  } else {
    EstiloDeCodigo raiz = cor("#D7DAE0");
    raiz.fundo = QColor(0x17, 0x19, 0x1F);
    por({"root"}, raiz);
    por({"comment", "quote"}, cor("#7F8C8D", std::nullopt, true));
    por({"keyword"}, cor("#C792EA", 600));
    por({"tag", "built_in"}, cor("#89DDFF"));
    por({"name", "title"}, cor("#82AAFF"));
    por({"attr", "attribute"}, cor("#FFCB6B"));
    por({"string"}, cor("#C3E88D"));
    por({"number", "literal"}, cor("#F78C6C"));
    por({"meta"}, cor("#B2CCD6"));
    por({"doctag", "formula"}, cor("#C678DD"));
    por({"section", "selector-tag", "subst", "deletion"}, cor("#E06C75"));
    por({"addition", "regexp", "meta-string"}, cor("#98C379"));
    por({"variable", "template-variable", "type", "selector-class", "selector-attr", "selector-pseudo"},
        cor("#D19A66"));
    por({"selector-id", "symbol", "bullet", "link"}, cor("#61AEEE"));
  }
  por({"emphasis"}, italico);
  por({"strong"}, negrito);
  return t;
}

} // namespace

// Both themes live as long as the process and keep their addresses. `chave` tells themes apart by
// address, and queued work holds a bare pointer to them.
const TemaDeCodigo &temaCodigoVexora(bool escuro) {
  static const TemaDeCodigo claro = montarTema(false);
  static const TemaDeCodigo noturno = montarTema(true);
  return escuro ? noturno : claro;
}

// Builds spans in the shape of the node tree. A node's classes are applied in order, later over
// earlier, and unknown ones are skipped: "title function_" gets the style of "title" alone. With
// no known class the style stays unset, which lets `achatar` pass down the parent's.
QList<SpanDeCodigo> spansDeNos(const QList<NoDeRealce> &nos, const TemaDeCodigo &tema) {
  QList<SpanDeCodigo> r;
  r.reserve(nos.size());
  static const QRegularExpression brancos(QStringLiteral(R"(\s+)"));
  for (const NoDeRealce &n : nos) {
    SpanDeCodigo s;
    for (const QString &parte : n.classe.split(brancos, Qt::SkipEmptyParts)) {
      const auto it = tema.constFind(parte);
      if (it == tema.constEnd()) continue;
      s.estilo = s.estilo ? s.estilo->sobre(*it) : *it;
    }
    if (n.texto) s.texto = *n.texto;
    else s.filhos = spansDeNos(n.filhos, tema);
    r.push_back(std::move(s));
  }
  return r;
}

namespace {
// Walks depth first, so the runs come out in text order, each with its style resolved from `base`
// down. Neighbours with equal styles are joined into one run.
void achatarEm(const QList<SpanDeCodigo> &spans, const EstiloDeCodigo &base, QList<TrechoDeCodigo> &saida) {
  for (const SpanDeCodigo &s : spans) {
    const EstiloDeCodigo e = s.estilo ? base.sobre(*s.estilo) : base;
    if (!s.texto.isEmpty()) {
      if (!saida.isEmpty() && saida.back().estilo == e) saida.back().texto += s.texto;
      else saida.push_back({s.texto, e});
    }
    achatarEm(s.filhos, e, saida);
  }
}
} // namespace

QList<TrechoDeCodigo> achatar(const QList<SpanDeCodigo> &spans, const EstiloDeCodigo &base) {
  QList<TrechoDeCodigo> r;
  achatarEm(spans, base, r);
  return r;
}

// Each piece opens and closes its own span, so a run that crosses a line break leaves every line
// well formed by itself. "a\n" gives two lines, the second empty, and no runs at all give one
// empty line.
QStringList htmlPorLinha(const QList<TrechoDeCodigo> &trechos) {
  QStringList linhas{QString()};
  for (const TrechoDeCodigo &t : trechos) {
    QString abre, fecha;
    if (t.estilo.cor || t.estilo.fundo || t.estilo.peso || t.estilo.italico) {
      QString css;
      if (t.estilo.cor) css += QStringLiteral("color:%1;").arg(t.estilo.cor->name());
      if (t.estilo.fundo) css += QStringLiteral("background-color:%1;").arg(t.estilo.fundo->name());
      if (t.estilo.peso) css += QStringLiteral("font-weight:%1;").arg(*t.estilo.peso);
      if (t.estilo.italico) css += *t.estilo.italico ? QStringLiteral("font-style:italic;") : QStringLiteral("font-style:normal;");
      abre = QStringLiteral("<span style=\"%1\">").arg(css);
      fecha = QStringLiteral("</span>");
    }
    const QStringList partes = t.texto.split(u'\n');
    for (qsizetype i = 0; i < partes.size(); ++i) {
      if (i > 0) linhas.push_back(QString());
      if (partes[i].isEmpty()) continue;
      // Rich text collapses white space; code keeps its indentation.
      QString t = partes[i].toHtmlEscaped();
      // Escaping comes first, or the ampersands of the non-breaking spaces would be escaped too;
      // tabs become four spaces before spaces are replaced, so they end up non-breaking as well.
      t.replace(u'\t', QStringLiteral("    ")).replace(u' ', QStringLiteral("&nbsp;"));
      linhas.back() += abre + t + fecha;
    }
  }
  return linhas;
}

// Takes the extension without its dot. "TSX" gives "typescript", an empty one gives "plaintext",
// and one not in the table, such as "go", is returned in lower case as the language name.
QString linguagemDaExtensao(const QString &extensao) {
  const QString e = extensao.trimmed().toLower();
  if (e.isEmpty()) return QStringLiteral("plaintext");
  static const QHash<QString, QString> mapa = [] {
    QHash<QString, QString> m;
    auto por = [&m](std::initializer_list<const char *> es, const char *l) {
      for (const char *x : es) m.insert(QString::fromLatin1(x), QString::fromLatin1(l));
    };
    por({"html", "htm", "xml", "svg", "vue"}, "xml");
    por({"js", "mjs", "cjs", "jsx"}, "javascript");
    por({"ts", "tsx"}, "typescript");
    por({"yml", "yaml"}, "yaml");
    por({"sh", "bash", "zsh"}, "bash");
    por({"ps1"}, "powershell");
    por({"py"}, "python");
    por({"rb"}, "ruby");
    por({"rs"}, "rust");
    por({"cs"}, "csharp");
    por({"cpp", "cc", "cxx", "hpp"}, "cpp");
    por({"kt", "kts"}, "kotlin");
    por({"patch", "diff"}, "diff");
    return m;
  }();
  return mapa.value(e, e);
}

// The engine's compiler warns about every "let" the bundle uses before its
// declaration (hundreds of lines on each start); they say nothing about the
// program, so that one category stays quiet.
QLoggingCategory::CategoryFilter filtroAnterior = nullptr;
void filtrarCompilador(QLoggingCategory *c) {
  // Installing a filter replaces the one before, so that one is called first to keep its choices.
  // The null test matters: installFilter already runs this function over existing categories
  // before it returns the old filter.
  if (filtroAnterior) filtroAnterior(c);
  if (qstrcmp(c->categoryName(), "qt.qml.compiler") == 0) c->setEnabled(QtWarningMsg, false);
}
void silenciarAvisosDoCompilador() {
  // Once only: a second installFilter would return `filtrarCompilador` itself, and the chain would
  // call itself without end.
  static const bool feito = [] {
    filtroAnterior = QLoggingCategory::installFilter(filtrarCompilador);
    return true;
  }();
  (void)feito;
}

// Lives on the worker thread with its engine.
class MotorDoRealce : public QObject {
public:
  // Highlights a whole text; the script parses 300 lines as slices of 120, 120 and 60. Null means
  // the library doesn't know the language, while an empty text gives an empty string and succeeds
  // with no nodes.
  ResultadoDoRealce analisar(const QString &linguagem, const QString &texto) {
    if (!carregar()) return {false, {}, _falha, {}};
    QJSValue f = _motor->globalObject().property(QStringLiteral("__vexoraRealce"));
    const QJSValue r = f.call({QJSValue(texto), QJSValue(linguagem)});
    if (r.isError()) return {false, {}, r.toString(), {}};
    if (r.isNull() || r.isUndefined()) return {false, {}, QStringLiteral("linguagem desconhecida"), {}};
    ResultadoDoRealce res;
    res.ok = nosDosEventos(r.toString(), texto, res.nos);
    if (!res.ok) res.erro = QStringLiteral("o realce não cobre o texto");
    return res;
  }

  TrechoRealcado edicao(int sessao, int base, int versao, const QString &linguagem, const QString &texto, int primeira,
                        int finais, const TemaDeCodigo *tema) {
    TrechoRealcado t;
    if (!carregar()) {
      t.erro = _falha;
      return t;
    }
    QJSValue f = _motor->globalObject().property(QStringLiteral("__vexoraEdicao"));
    const QJSValue r = f.call({QJSValue(sessao), QJSValue(base), QJSValue(versao), QJSValue(linguagem), QJSValue(texto),
                               QJSValue(primeira), QJSValue(finais)});
    if (r.isError()) {
      t.erro = r.toString();
      return t;
    }
    if (r.isNull() || r.isUndefined()) {
      t.erro = QStringLiteral("linguagem desconhecida");
      return t;
    }
    const QString e = r.toString();
    // The answer is "desde,ate," followed by the events, so two commas must be found before
    // anything is cut.
    const qsizetype v1 = e.indexOf(u','), v2 = v1 < 0 ? -1 : e.indexOf(u',', v1 + 1);
    if (v2 < 0) {
      t.erro = QStringLiteral("resposta do realce sem as linhas");
      return t;
    }
    t.desde = QStringView(e).first(v1).toInt();
    t.ate = QStringView(e).sliced(v1 + 1, v2 - v1 - 1).toInt();
    const qsizetype de = inicioDaLinha(texto, t.desde), ate = inicioDaLinha(texto, t.ate);
    QList<NoDeRealce> nos;
    if (de < 0 || !nosDosEventos(QStringView(e).sliced(v2 + 1), QStringView(texto).sliced(de, ate - de), nos)) {
      t.erro = QStringLiteral("o realce não cobre o texto");
      return t;
    }
    t.ok = true;
    if (tema) t.spans = spansDeNos(nos, *tema);
    return t;
  }

  void esquecer(int sessao) {
    // With the script never loaded or failed there are no sessions, and `_motor` may not exist
    // yet.
    if (!_carregado || !_falha.isEmpty()) return;
    _motor->globalObject().property(QStringLiteral("__vexoraEsquecer")).call({QJSValue(sessao)});
  }

  // Where line `linha` (from 0) starts; the text's end past the last line.
  static qsizetype inicioDaLinha(const QString &texto, int linha) {
    qsizetype p = 0;
    for (int i = 0; i < linha; ++i) {
      const qsizetype q = texto.indexOf(u'\n', p);
      if (q < 0) return i + 1 == linha ? texto.size() : -1;
      p = q + 1;
    }
    return p;
  }

  // "title.function" as the library's HTML names it: "title function_".
  static QString classeDoEscopo(QStringView escopo) {
    if (!escopo.contains(u'.')) return escopo.toString();
    QString r;
    int i = 0;
    // The part at position i gets i trailing underscores: "title.function.inherited" becomes
    // "title function_ inherited__". The themes list "title", so the first part decides the style.
    for (const QStringView parte : escopo.tokenize(u'.')) {
      if (i > 0) r += u' ' + parte.toString() + QString(i, u'_');
      else r += parte;
      ++i;
    }
    return r;
  }

  // The events as the library's node tree over `texto`; false when they do
  // not cover it exactly.
  static bool nosDosEventos(QStringView eventos, QStringView texto, QList<NoDeRealce> &saida) {
    // `pilha[0]` is an unnamed root that stays until the end; above it are the open scopes. For
    // "int x" with events that open "type", count 3, close and count 2, the root gets a "type"
    // node holding "int" and then a leaf " x".
    std::vector<NoDeRealce> pilha(1);
    qsizetype pos = 0;
    const auto fechar = [&pilha] {
      NoDeRealce n = std::move(pilha.back());
      pilha.pop_back();
      pilha.back().filhos.push_back(std::move(n));
    };
    for (const QStringView e : eventos.tokenize(u'\x01', Qt::SkipEmptyParts)) {
      if (e.front() == u'<') {
        NoDeRealce n;
        n.classe = classeDoEscopo(e.sliced(1));
        pilha.push_back(std::move(n));
      } else if (e.front() == u'>') {
        // A close with nothing open is ignored, so the root is never popped.
        if (pilha.size() > 1) fechar();
      } else {
        bool ok = false;
        const qsizetype n = e.toLongLong(&ok);
        // Counts are UTF-16 units on both sides, JavaScript's string length and QString's.
        // Checking against what is left keeps the slice within the text.
        if (!ok || n < 0 || n > texto.size() - pos) return false;
        NoDeRealce folha;
        folha.texto = texto.sliced(pos, n).toString();
        pilha.back().filhos.push_back(std::move(folha));
        pos += n;
      }
    }
    while (pilha.size() > 1) fechar();
    if (pos != texto.size()) return false;
    // Written only here, so a failed parse leaves the caller's list as it was.
    saida = std::move(pilha.front().filhos);
    return true;
  }

  // MathJax wraps its drawing in a container element; the helper returns the inside of that, and
  // an answer that doesn't begin with an svg element counts as a failure.
  ResultadoDaFormula formula(const QString &tex, bool exibida) {
    if (!carregarTex()) return {false, {}, _falhaDoTex};
    QJSValue f = _motor->globalObject().property(QStringLiteral("__vexoraFormula"));
    const QJSValue r = f.call({QJSValue(tex), QJSValue(exibida)});
    if (r.isError()) return {false, {}, r.toString()};
    const QString svg = r.toString();
    if (!svg.startsWith(u"<svg")) return {false, {}, QStringLiteral("o MathJax não desenhou a fórmula")};
    return {true, svg, {}};
  }

private:
  // One engine serves both scripts. It is created on first use, and so on the worker thread that
  // runs it, with the warnings silenced before any script is compiled.
  QJSEngine &motor() {
    if (!_motor) {
      silenciarAvisosDoCompilador();
      _motor = std::make_unique<QJSEngine>();
    }
    return *_motor;
  }

  bool carregarTex() {
    if (_texCarregado) return _falhaDoTex.isEmpty();
    // Marked before the attempt, so a failure is remembered and returned from then on instead of
    // being retried at each formula. It is kept apart from `_falha`: highlighting still works
    // without MathJax.
    _texCarregado = true;
    QFile f(QStringLiteral(":/vexora/realce/mathjax.js"));
    if (!f.open(QIODevice::ReadOnly)) {
      _falhaDoTex = QStringLiteral("script do MathJax ausente");
      std::cerr << "[realce] " << _falhaDoTex.toStdString() << '\n';
      return false;
    }
    const QJSValue r = motor().evaluate(QString::fromUtf8(f.readAll()), QStringLiteral("mathjax.js"));
    if (r.isError()) {
      _falhaDoTex = r.toString();
      std::cerr << "[realce] nao carreguei o MathJax: " << _falhaDoTex.toStdString() << '\n';
      return false;
    }
    const QJSValue ajuda = motor().evaluate(QStringLiteral(R"JS(
      function __vexoraFormula(tex, exibida) {
        var no = MathJax.tex2svg(tex, {display: exibida});
        return MathJax.startup.adaptor.innerHTML(no);
      }
    )JS"));
    if (ajuda.isError()) _falhaDoTex = ajuda.toString();
    return _falhaDoTex.isEmpty();
  }

  // Loads at first use and, like `carregarTex`, tries once. The library goes in before the helper
  // functions because they configure `hljs` with their own emitter as they are evaluated.
  bool carregar() {
    if (_carregado) return _falha.isEmpty();
    _carregado = true;
    motor();
    QFile f(QStringLiteral(":/vexora/realce/highlight.js"));
    if (!f.open(QIODevice::ReadOnly)) {
      _falha = QStringLiteral("script do realce ausente");
      std::cerr << "[realce] " << _falha.toStdString() << '\n';
      return false;
    }
    const QJSValue r = _motor->evaluate(QString::fromUtf8(f.readAll()), QStringLiteral("highlight.js"));
    if (r.isError()) {
      _falha = r.toString();
      std::cerr << "[realce] nao carreguei o highlight.js: " << _falha.toStdString() << '\n';
      return false;
    }
    // The highlighter's output as one flat string of events split by
    // \x01: "<scope" opens a scope, ">" closes one, a number is that many
    // characters of the code. Its own node tree and HTML are never built.
    const QJSValue ajuda = _motor->evaluate(QStringLiteral(R"JS(
      class __VexoraEmissor {
        constructor() { this.o = []; this.abertos = 0; }
        addText(t) { if (t !== '') this.o.push(t.length); }
        startScope(s) { this.openNode(s); }
        openNode(s) { this.o.push('<' + s); ++this.abertos; }
        endScope() { this.closeNode(); }
        closeNode() { if (this.abertos > 0) { this.o.push('>'); --this.abertos; } }
        __addSublanguage(e, nome) {
          this.o.push('<' + (nome ? 'language:' + nome : ''));
          for (var i = 0; i < e.o.length; ++i) this.o.push(e.o[i]);
          this.o.push('>');
        }
        // A slice closes what it opened: the next one opens its modes again.
        finalize() { while (this.abertos > 0) this.closeNode(); return true; }
        toHTML() { return ''; }
      }
      hljs.configure({ __emitter: __VexoraEmissor });
      function __vexoraRealce(codigo, linguagem) {
        if (!hljs.getLanguage(linguagem)) return null;
        // Slices of 120 lines, each resuming the modes the last one left
        // open; the engine is quadratic in the length of one text.
        var saida = [];
        var topo = undefined;
        var inicio = 0;
        while (inicio < codigo.length) {
          var fim = inicio;
          for (var n = 0; n < 120 && fim < codigo.length; ++n) {
            var q = codigo.indexOf('\n', fim);
            fim = q < 0 ? codigo.length : q + 1;
          }
          var r = hljs.__vexoraTrecho(linguagem, codigo.substring(inicio, fim), true, topo);
          topo = r._top;
          saida.push(r._emitter.o.join('\x01'));
          inicio = fim;
        }
        return saida.join('\x01');
      }

      // The state where a slice ends: the modes open, innermost first, and
      // what a mode that ends as it began recorded (kept on the shared
      // mode, so it is saved with the state and put back to resume).
      var __vexoraIds = new Map();
      function __vexoraEstado(topo) {
        var partes = [];
        var dados = [];
        for (var c = topo; c; c = c.parent) {
          var m = Object.prototype.hasOwnProperty.call(c, 'parent') ? Object.getPrototypeOf(c) : c;
          var id = __vexoraIds.get(m);
          if (id === undefined) { id = __vexoraIds.size + 1; __vexoraIds.set(m, id); }
          partes.push(id);
          if (m.data && m.data._beginMatch !== undefined) {
            dados.push([m, m.data._beginMatch]);
            partes.push(JSON.stringify(String(m.data._beginMatch)));
          }
        }
        return { assinatura: partes.join(','), dados: dados };
      }
      var __vexoraSessoes = {};
      function __vexoraEdicao(sessao, base, versao, linguagem, codigo, primeira, finais) {
        if (!hljs.getLanguage(linguagem)) return null;
        var inicios = [0];
        for (var q = codigo.indexOf('\n'); q >= 0; q = codigo.indexOf('\n', q + 1)) inicios.push(q + 1);
        var n = inicios.length;
        var s = __vexoraSessoes[sessao];
        if (!s) s = __vexoraSessoes[sessao] = { ordem: [], versoes: {} };
        var antiga = s.versoes[base];
        if (!antiga || antiga.linguagem !== linguagem || primeira + finais > Math.min(n, antiga.linhas)) antiga = null;
        // Where each slice began and the state there; slices end where one
        // began before the edit, so that the states can meet again.
        var pontos = [];
        var velhos = [];
        if (antiga) {
          var delta = n - antiga.linhas;
          var fimVelho = antiga.linhas - finais;
          for (var i = 0; i < antiga.pontos.length; ++i) {
            var p = antiga.pontos[i];
            if (p.linha <= primeira) pontos.push(p);
            else if (p.linha >= fimVelho) velhos.push({ linha: p.linha + delta, topo: p.topo, assinatura: p.assinatura, dados: p.dados });
          }
        }
        if (!pontos.length) pontos.push({ linha: 0, topo: undefined, assinatura: '', dados: [] });
        var partida = pontos[pontos.length - 1];
        for (var d = 0; d < partida.dados.length; ++d) partida.dados[d][0].data._beginMatch = partida.dados[d][1];
        var desde = partida.linha;
        var atual = desde;
        var topo = partida.topo;
        var saida = [];
        var k = 0;
        while (atual < n) {
          while (k < velhos.length && velhos[k].linha <= atual) ++k;
          var fim = Math.min(k < velhos.length ? velhos[k].linha : n, atual + 120);
          var r = hljs.__vexoraTrecho(linguagem, codigo.substring(inicios[atual], fim < n ? inicios[fim] : codigo.length), true, topo);
          saida.push(r._emitter.o.join('\x01'));
          topo = r._top;
          atual = fim;
          if (atual >= n) break;
          var e = __vexoraEstado(topo);
          if (k < velhos.length && velhos[k].linha === atual && velhos[k].assinatura === e.assinatura) {
            for (var j = k; j < velhos.length; ++j) pontos.push(velhos[j]);
            break;
          }
          pontos.push({ linha: atual, topo: topo, assinatura: e.assinatura, dados: e.dados });
        }
        s.versoes[versao] = { linguagem: linguagem, linhas: n, pontos: pontos };
        s.ordem.push(versao);
        while (s.ordem.length > 8) delete s.versoes[s.ordem.shift()];
        return desde + ',' + Math.min(atual, n) + ',' + saida.join('\x01');
      }
      function __vexoraEsquecer(sessao) { delete __vexoraSessoes[sessao]; }
    )JS"));
    // The sessions live in the engine as globals: each version is a list of points with a line,
    // the open modes and a signature. Equal signatures mean the same modes open with the same
    // remembered matches. Points lie at most 120 lines apart, so an edit parses at most 120
    // unchanged lines before it again.
    if (ajuda.isError()) _falha = ajuda.toString();
    return _falha.isEmpty();
  }

  std::unique_ptr<QJSEngine> _motor;
  bool _carregado = false;
  bool _texCarregado = false;
  QString _falha;
  QString _falhaDoTex;
};

Realcador::Realcador(QObject *parent) : QObject(parent) {
  _fio.setObjectName(QStringLiteral("realce"));
  // No parent, because an object with one can't be moved to another thread. Its deletion is tied
  // to the thread's end, so the engine goes down on the thread that used it.
  _motor = new MotorDoRealce;
  _motor->moveToThread(&_fio);
  connect(&_fio, &QThread::finished, _motor, &QObject::deleteLater);
  _fio.start(QThread::LowPriority);
}

Realcador::~Realcador() { pararFio(); }

Realcador &Realcador::instance() {
  static Realcador *r = [] {
    auto *novo = new Realcador;  // lives as long as the process
    // But its thread must not be compiling or parsing while the process's
    // statics go down after the application.
    qAddPostRoutine([] { instance().pararFio(); });
    return novo;
  }();
  return *r;
}

// Lets the call in progress finish before the thread ends; on a thread already stopped it returns
// at once.
void Realcador::pararFio() {
  _fio.quit();
  _fio.wait();
}

// The call is queued because `_motor` lives on the other thread. The promise sits in a shared_ptr
// since QPromise can't be copied, and `tema` is a bare pointer that must outlive the work. Spans
// are built on the worker too; without `tema` only the nodes come back.
QFuture<ResultadoDoRealce> Realcador::analisar(const QString &linguagem, const QString &texto,
                                               const TemaDeCodigo *tema) {
  auto promessa = std::make_shared<QPromise<ResultadoDoRealce>>();
  QFuture<ResultadoDoRealce> futuro = promessa->future();
  promessa->start();
  ++_analises;
  QMetaObject::invokeMethod(_motor, [motor = _motor, promessa, linguagem, texto, tema] {
    ResultadoDoRealce r = motor->analisar(linguagem, texto);
    if (r.ok && tema) r.spans = spansDeNos(r.nos, *tema);
    promessa->addResult(std::move(r));
    promessa->finish();
  });
  return futuro;
}

// Post an edit after the one that produced its `base`: calls run in order, so that version is
// stored by the time this one looks it up.
QFuture<TrechoRealcado> Realcador::realcarEdicao(int sessao, int base, int versao, const QString &linguagem,
                                                 const QString &texto, int primeira, int finais,
                                                 const TemaDeCodigo *tema) {
  auto promessa = std::make_shared<QPromise<TrechoRealcado>>();
  QFuture<TrechoRealcado> futuro = promessa->future();
  promessa->start();
  ++_analises;
  QMetaObject::invokeMethod(_motor, [=, motor = _motor] {
    promessa->addResult(motor->edicao(sessao, base, versao, linguagem, texto, primeira, finais, tema));
    promessa->finish();
  });
  return futuro;
}

// Queued like the edits, so those already posted for the session still run first.
void Realcador::esquecerSessao(int sessao) {
  QMetaObject::invokeMethod(_motor, [sessao, motor = _motor] { motor->esquecer(sessao); });
}

int Realcador::novaSessao() {
  static std::atomic<int> n{0};
  return ++n;
}

QFuture<ResultadoDaFormula> Realcador::formula(const QString &tex, bool exibida) {
  auto promessa = std::make_shared<QPromise<ResultadoDaFormula>>();
  QFuture<ResultadoDaFormula> futuro = promessa->future();
  promessa->start();
  if (tex.size() > maiorFormula) {
    promessa->addResult(ResultadoDaFormula{false, {}, QStringLiteral("fórmula longa demais")});
    promessa->finish();
    return futuro;
  }
  QMetaObject::invokeMethod(_motor, [motor = _motor, promessa, tex, exibida] {
    promessa->addResult(motor->formula(tex, exibida));
    promessa->finish();
  });
  return futuro;
}

QFuture<ResultadoDaFormula> Realcador::formulaDoCache(const QString &tex, bool exibida) {
  // The same TeX is drawn differently as display and inline, so each mode has its own key: "d|x^2"
  // and "i|x^2".
  const QString k = (exibida ? QStringLiteral("d|") : QStringLiteral("i|")) + tex;
  {
    // The lock ends with this block. Holding it further could deadlock, since the continuation
    // below runs right here if the formula is already finished, and it takes the same mutex.
    QMutexLocker l(&_travaDasFormulas);
    if (auto it = _formulas.constFind(k); it != _formulas.cend()) return QtFuture::makeReadyFuture(*it);
  }
  // Can run on the worker, hence the mutex. Failures are passed on but not stored, so the next
  // request tries again.
  return formula(tex, exibida).then([this, k](const ResultadoDaFormula &r) {
    if (r.ok) {
      QMutexLocker l(&_travaDasFormulas);
      // Two requests may both miss before the first is done; a second insert would list `k` twice
      // and evict it too early. The oldest stored leaves first, and hits don't change that order.
      if (!_formulas.contains(k)) {
        _formulas.insert(k, r);
        _ordemDasFormulas << k;
        while (_ordemDasFormulas.size() > formulasNoCache) _formulas.remove(_ordemDasFormulas.takeFirst());
      }
    }
    return r;
  });
}

// An empty key means too long to cache, which `doCache` and `guardar` both honour. The theme
// counts by address, so light and dark spans of one text are separate entries.
QString Realcador::chave(const QString &linguagem, const TemaDeCodigo &tema, const QString &texto) const {
  if (texto.size() > maiorTextoNoCache) return {};
  return QString::number(quintptr(&tema)) + u'|' + linguagem + u'|' + QString::number(texto.size()) + u'|' +
         QString::number(texto::fnv1a(texto));
}

std::optional<QList<SpanDeCodigo>> Realcador::doCache(const QString &linguagem, const TemaDeCodigo &tema,
                                                      const QString &texto) {
  const QString k = chave(linguagem, tema, texto);
  if (k.isEmpty()) return std::nullopt;
  for (auto it = _cache.begin(); it != _cache.end(); ++it) {
    // Two texts with one hash never share spans: the text itself decides.
    if (it->chave != k || it->texto != texto) continue;
    // A hit moves to the end, so the front is the entry unused longest, the one `guardar` drops.
    // Splicing relinks it without copying.
    _cache.splice(_cache.end(), _cache, it);
    return _cache.back().spans;
  }
  return std::nullopt;
}

void Realcador::guardar(const QString &k, const QString &texto, const QList<SpanDeCodigo> &spans) {
  if (k.isEmpty()) return;
  // Two coroutines can miss on the same text and both end up here, so an equal entry is dropped
  // first.
  _cache.remove_if([&](const Entrada &e) { return e.chave == k && e.texto == texto; });
  _cache.push_back({k, texto, spans});
  while (_cache.size() > size_t(entradasDoCache)) _cache.pop_front();
}

// `linguagem` and `texto` are taken by value because the coroutine may outlast its caller's
// arguments; `tema` is a reference and has to stay alive until the task ends. `_cache` has no
// lock, unlike the formulas, so calls belong on one thread.
QCoro::Task<QList<SpanDeCodigo>> Realcador::spansDeCodigo(QString linguagem, const TemaDeCodigo &tema, QString texto) {
  if (auto hit = doCache(linguagem, tema, texto)) co_return *hit;
  QList<SpanDeCodigo> spans;
  bool ok = false;
  if (texto.size() <= maiorTextoRealcado) {
    const ResultadoDoRealce r = co_await analisar(linguagem, texto, &tema);
    if (r.ok) {
      spans = r.spans;
      ok = true;
    }
  }
  // Too long or failed: one unstyled span still covers the whole text. It is cached like any other
  // result, so a failed text isn't parsed again while its entry remains.
  if (!ok) spans = {SpanDeCodigo{texto, std::nullopt, {}}};
  guardar(chave(linguagem, tema, texto), texto, spans);
  co_return spans;
}
