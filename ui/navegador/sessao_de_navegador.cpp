/*
 * Keeps the browser state behind the panels: Navegadores maps conversation keys to sessions, a
 * session owns its tabs, and a tab owns its web view. A change in a view updates the tab, whose
 * signal the session forwards to whoever shows it. A tab hears its view only after
 * escutarControle, and an address opened before the tab is ready waits in _pendente. The session
 * can also run a script in the active page and return its answer as JSON text.
 */
#include "ui/navegador/sessao_de_navegador.h"

#include "data/base/json.h"
#include "data/base/texto.h"

#include <QFile>
#include <QJsonDocument>
#include <QUrl>

AbaDeNavegador::AbaDeNavegador(QObject *parent) : QObject(parent), _controle(ControleDeWebView::fabrica()()) {}

AbaDeNavegador::~AbaDeNavegador() {
  disconnect(_assinaturaDoEndereco);
  disconnect(_assinaturaDaCarga);
}

void AbaDeNavegador::trocarControle() {
  disconnect(_assinaturaDoEndereco);
  disconnect(_assinaturaDaCarga);
  // Clearing this lets the next escutarControle subscribe to the new view; the assignment below
  // destroys the old one.
  _escutado = nullptr;
  _controle = ControleDeWebView::fabrica()();
}

void AbaDeNavegador::setTextoDoCampo(const QString &t) {
  if (t == _textoDoCampo) return;
  _textoDoCampo = t;
  Q_EMIT mudou();
}

void AbaDeNavegador::escutarControle(std::function<void()> aoMudar) {
  // Repeated calls for the same view keep the first subscription and its callback, so showing a
  // tab again does not double the signals.
  if (_escutado && _escutado == _controle.get()) return;
  disconnect(_assinaturaDoEndereco);
  disconnect(_assinaturaDaCarga);
  _escutado = _controle.get();
  if (!_escutado) return;
  _assinaturaDoEndereco = connect(_escutado, &ControleDeWebView::enderecoMudou, this, [this, aoMudar](QString e) {
    // A blank view must not overwrite the address the tab already holds.
    if (e.isEmpty() || e == u"about:blank") return;
    _endereco = e;
    _textoDoCampo = e;
    atualizarTitulo(aoMudar);
    Q_EMIT mudou();
    if (aoMudar) aoMudar();
  });
  _assinaturaDaCarga = connect(_escutado, &ControleDeWebView::cargaMudou, this, [this, aoMudar](ControleDeWebView::Carga c) {
    _carregando = c == ControleDeWebView::Carga::carregando;
    // The title is read again here because the one read at the address change may precede the
    // page's own.
    if (c == ControleDeWebView::Carga::concluida) atualizarTitulo(aoMudar);
    Q_EMIT mudou();
    if (aoMudar) aoMudar();
  });
}

QCoro::Task<void> AbaDeNavegador::atualizarTitulo(std::function<void()> aoMudar) {
  if (!_pronta || !_controle) co_return;
  QPointer<AbaDeNavegador> eu(this);
  const std::optional<QVariant> v = co_await _controle->rodarScript(QStringLiteral("document.title"));
  if (!eu || !v) co_return;
  QString t = v->toString();
  // A script result can arrive as a quoted string, so one quote is removed from each end. An empty
  // title falls back to the host, such as "exemplo.com"; with no host either, the previous title
  // stays.
  if (t.startsWith(QLatin1Char('"'))) t.remove(0, 1);
  if (t.endsWith(QLatin1Char('"'))) t.chop(1);
  t = t.trimmed();
  if (t.isEmpty()) t = QUrl(_endereco).host();
  if (t.isEmpty()) co_return;
  _titulo = t;
  Q_EMIT mudou();
  if (aoMudar) aoMudar();
}

SessaoDeNavegador::SessaoDeNavegador(QObject *parent) : QObject(parent) { _abas << _nova(); }

AbaDeNavegador *SessaoDeNavegador::_nova() {
  auto *a = new AbaDeNavegador(this);
  connect(a, &AbaDeNavegador::mudou, this, &SessaoDeNavegador::mudouSinal);
  return a;
}

// Relies on the list never being empty: the constructor adds a tab and fechar replaces the last
// one.
AbaDeNavegador *SessaoDeNavegador::ativa() const { return _abas[indiceAtivo()]; }

bool SessaoDeNavegador::criarAba() {
  if (_abas.size() >= kMaximoDeAbas) return false;
  _abas << _nova();
  _ativa = int(_abas.size()) - 1;
  mudou();
  return true;
}

void SessaoDeNavegador::selecionar(int indice) {
  if (indice < 0 || indice >= _abas.size() || indice == indiceAtivo()) return;
  _ativa = indice;
  mudou();
}

void SessaoDeNavegador::fechar(int indice) {
  if (indice < 0 || indice >= _abas.size()) return;
  if (_abas.size() == 1) {
    // Deletion is deferred, so a handler still running on the old tab can finish.
    _abas.first()->deleteLater();
    _abas[0] = _nova();
    _ativa = 0;
    mudou();
    return;
  }
  _abas.takeAt(indice)->deleteLater();
  // With tab 2 active, closing tab 0 moves the index to 1, which is the same tab. Closing the last
  // of four while it is active leaves index 3 past the end, and the next line makes it 2.
  if (indice < _ativa) --_ativa;
  if (_ativa >= _abas.size()) _ativa = int(_abas.size()) - 1;
  mudou();
}

QCoro::Task<void> SessaoDeNavegador::abrirUrl(QString endereco) {
  AbaDeNavegador *a = ativa();
  a->_endereco = endereco;
  a->_textoDoCampo = endereco;
  a->_pendente = endereco;
  a->_erro.reset();
  Q_EMIT a->mudou();
  // A tab not yet ready keeps _pendente, which the panel's _preparar loads once the view is up.
  if (a->_pronta && a->controle()) {
    a->_pendente.reset();
    a->controle()->carregar(QUrl(endereco));
  }
  co_return;
}

QString SessaoDeNavegador::scriptDoRelatorio() {
  static const QString s = [] {
    QFile f(QStringLiteral(":/vexora/assets/relatorio_da_pagina.js"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }();
  return s;
}

QCoro::Task<std::optional<QString>> SessaoDeNavegador::conteudoDaAbaAtiva() {
  QPointer<AbaDeNavegador> a = ativa();
  if (!a->pronta() || a->endereco().isEmpty() || !a->controle()) co_return std::nullopt;
  // Copied before the wait, since the tab may navigate or be deleted while the script runs.
  const QString titulo = a->titulo(), endereco = a->endereco();
  const std::optional<QVariant> valor = co_await a->controle()->rodarScript(scriptDoRelatorio());
  if (!a || !valor) co_return std::nullopt;
  // The page's own answer: held to a size and read as data.
  QVariant v = *valor;
  const auto decodificar = [](const QString &t) -> std::optional<Json> {
    // The size is tested before parsing, so an oversized answer is never parsed; it ends as cut
    // text below.
    if (t.size() > kMaiorRelatorio) return std::nullopt;
    return json::ler(t);
  };
  std::optional<Json> j;
  if (v.typeId() == QMetaType::QString) {
    j = decodificar(v.toString());
    // The answer may be JSON encoded twice: a JSON string whose content is JSON again. One more
    // layer is opened, and if that fails the string stands.
    if (j && j->is_string()) {
      const auto dentro = decodificar(QString::fromStdString(j->get<std::string>()));
      if (dentro) j = dentro;
    }
  } else {
    const QJsonDocument d = QJsonDocument::fromVariant(v);
    if (d.isObject()) j = json::ler(QString::fromUtf8(d.toJson(QJsonDocument::Compact)));
  }
  if (j && j->is_object()) {
    const QString texto = json::qtexto(*j);
    if (texto.size() <= kMaiorRelatorio) co_return texto;
  }
  QString comoTexto = j && j->is_string() ? QString::fromStdString(j->get<std::string>())
                      : j                 ? json::qtexto(*j)
                                          : v.toString();
  comoTexto = texto::cortar(comoTexto, kMaiorRelatorio);
  // An answer that is no object, or too large a one, is wrapped as text beside the title and
  // address saved earlier, so the caller still gets an object.
  co_return json::qtexto(Json{{"title", titulo.toStdString()}, {"url", endereco.toStdString()}, {"text", comoTexto.toStdString()}});
}

Navegadores &Navegadores::instance() {
  // Never deleted, so no session is torn down during static destruction at exit.
  static auto *n = new Navegadores;
  return *n;
}

SessaoDeNavegador *Navegadores::de(const QString &chave) {
  const QString k = chaveDe(chave);
  // The reference points into the hash, so the assignment below stores the new session; the hash
  // must not change between the two lines.
  SessaoDeNavegador *&s = _sessoes[k];
  if (!s) s = new SessaoDeNavegador(this);
  return s;
}

void Navegadores::descartar(const QString &chave) {
  // Taken out before the deferred deletion, so a de() call in between creates a fresh session
  // instead of returning the dying one.
  SessaoDeNavegador *s = _sessoes.take(chave);
  if (!s) return;
  s->deleteLater();
  Q_EMIT mudou();
}
