#include "ui/mensagem/realce.h"

#include "data/base/texto.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QFile>
#include <QJSEngine>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPromise>
#include <QRegularExpression>
#include <iostream>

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

const TemaDeCodigo &temaCodigoVexora(bool escuro) {
  static const TemaDeCodigo claro = montarTema(false);
  static const TemaDeCodigo noturno = montarTema(true);
  return escuro ? noturno : claro;
}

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
      t.replace(u'\t', QStringLiteral("    ")).replace(u' ', QStringLiteral("&nbsp;"));
      linhas.back() += abre + t + fecha;
    }
  }
  return linhas;
}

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
  if (filtroAnterior) filtroAnterior(c);
  if (qstrcmp(c->categoryName(), "qt.qml.compiler") == 0) c->setEnabled(QtWarningMsg, false);
}
void silenciarAvisosDoCompilador() {
  static const bool feito = [] {
    filtroAnterior = QLoggingCategory::installFilter(filtrarCompilador);
    return true;
  }();
  (void)feito;
}

// Lives on the worker thread with its engine.
class MotorDoRealce : public QObject {
public:
  ResultadoDoRealce analisar(const QString &linguagem, const QString &texto) {
    if (!carregar()) return {false, {}, _falha, {}};
    QJSValue f = _motor->globalObject().property(QStringLiteral("__vexoraRealce"));
    const QJSValue r = f.call({QJSValue(texto), QJSValue(linguagem)});
    if (r.isError()) return {false, {}, r.toString(), {}};
    if (r.isNull() || r.isUndefined()) return {false, {}, QStringLiteral("linguagem desconhecida"), {}};
    QJsonParseError e{};
    const QJsonDocument d = QJsonDocument::fromJson(r.toString().toUtf8(), &e);
    if (e.error != QJsonParseError::NoError || !d.isObject()) return {false, {}, e.errorString(), {}};
    ResultadoDoRealce res;
    res.ok = true;
    res.nos = filhos(d.object());
    return res;
  }

  static QList<NoDeRealce> filhos(const QJsonObject &o) {
    QList<NoDeRealce> r;
    const QJsonArray k = o.value(QLatin1String("k")).toArray();
    r.reserve(k.size());
    for (const QJsonValue &v : k) {
      NoDeRealce n;
      if (v.isString()) n.texto = v.toString();
      else {
        const QJsonObject c = v.toObject();
        n.classe = c.value(QLatin1String("c")).toString();
        n.filhos = filhos(c);
      }
      r.push_back(std::move(n));
    }
    return r;
  }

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
  QJSEngine &motor() {
    if (!_motor) {
      silenciarAvisosDoCompilador();
      _motor = std::make_unique<QJSEngine>();
    }
    return *_motor;
  }

  bool carregarTex() {
    if (_texCarregado) return _falhaDoTex.isEmpty();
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
    // The node tree, as compact JSON: {"c": class names, "k": children},
    // leaves as strings. Class names follow the library's own HTML naming.
    const QJSValue ajuda = _motor->evaluate(QStringLiteral(R"JS(
      function __vexoraClasse(scope) {
        var p = String(scope).split('.');
        var r = [p[0]];
        for (var i = 1; i < p.length; ++i) r.push(p[i] + '_'.repeat(i));
        return r.join(' ');
      }
      function __vexoraNo(n) {
        if (typeof n === 'string') return n;
        var k = [];
        for (var i = 0; i < n.children.length; ++i) k.push(__vexoraNo(n.children[i]));
        return { c: (n.scope && !n.sublanguage) ? __vexoraClasse(n.scope) : '', k: k };
      }
      function __vexoraRealce(codigo, linguagem) {
        if (!hljs.getLanguage(linguagem)) return null;
        // Slices of 120 lines, each resuming the modes the last one left
        // open; the engine is quadratic in the length of one text.
        var k = [];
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
          var raiz = __vexoraNo(r._emitter.root);
          for (var i = 0; i < raiz.k.length; ++i) k.push(raiz.k[i]);
          inicio = fim;
        }
        return JSON.stringify({ c: '', k: k });
      }
    )JS"));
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

void Realcador::pararFio() {
  _fio.quit();
  _fio.wait();
}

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
  const QString k = (exibida ? QStringLiteral("d|") : QStringLiteral("i|")) + tex;
  {
    QMutexLocker l(&_travaDasFormulas);
    if (auto it = _formulas.constFind(k); it != _formulas.cend()) return QtFuture::makeReadyFuture(*it);
  }
  return formula(tex, exibida).then([this, k](const ResultadoDaFormula &r) {
    if (r.ok) {
      QMutexLocker l(&_travaDasFormulas);
      if (!_formulas.contains(k)) {
        _formulas.insert(k, r);
        _ordemDasFormulas << k;
        while (_ordemDasFormulas.size() > formulasNoCache) _formulas.remove(_ordemDasFormulas.takeFirst());
      }
    }
    return r;
  });
}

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
    _cache.splice(_cache.end(), _cache, it);
    return _cache.back().spans;
  }
  return std::nullopt;
}

void Realcador::guardar(const QString &k, const QString &texto, const QList<SpanDeCodigo> &spans) {
  if (k.isEmpty()) return;
  _cache.remove_if([&](const Entrada &e) { return e.chave == k && e.texto == texto; });
  _cache.push_back({k, texto, spans});
  while (_cache.size() > size_t(entradasDoCache)) _cache.pop_front();
}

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
  if (!ok) spans = {SpanDeCodigo{texto, std::nullopt, {}}};
  guardar(chave(linguagem, tema, texto), texto, spans);
  co_return spans;
}
