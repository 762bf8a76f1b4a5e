/*
 * Backs the settings page for the browser integration: it reads from the bridge and its store, and
 * passes the user's changes to them. Little is kept here, mainly the error, the prepared folder
 * and the busy flag, so the getters ask the bridge on each read and mudou tells QML to read again.
 * Public actions start coroutines without waiting for them. Since the page may close meanwhile,
 * those hold a QPointer to it and test it before touching its members.
 */
#include "ui/navegador/estado_da_integracao_navegador.h"

#include "core/shell/idioma.h"
#include "core/terminal/integracao_navegador.h"
#include "data/arquivos/arquivo_atomico.h"
#include "data/base/pastas.h"
#include "data/preferencias/store.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QUrl>

// One shared set of hooks, returned by reference so that callers can fill it in; the code here
// tests each hook before calling it.
GanchosDaIntegracaoNavegador &ganchosDaIntegracaoNavegador() {
  static GanchosDaIntegracaoNavegador g;
  return g;
}

EstadoDaIntegracaoNavegador::EstadoDaIntegracaoNavegador(QObject *parent) : QObject(parent) {
  connect(&_ponte(), &IntegracaoNavegador::mudou, this, &EstadoDaIntegracaoNavegador::mudou);
  // Opening the page starts the bridge (nothing when it runs or is off).
  _ponte().iniciar();
}

IntegracaoNavegador &EstadoDaIntegracaoNavegador::_ponte() const {
  const GanchosDaIntegracaoNavegador &g = ganchosDaIntegracaoNavegador();
  // Looked up on each call, and the hook wins over the shared instance when set.
  return g.ponte ? g.ponte() : IntegracaoNavegador::instance();
}

bool EstadoDaIntegracaoNavegador::ativa() const { return _ponte().store().integracaoNavegadorAtiva(); }

bool EstadoDaIntegracaoNavegador::_conectado(const QString &nome) const {
  for (const ClienteNavegador &c : _ponte().clientes())
    if (c.nome == nome) return true;
  return false;
}

// An empty string means that no pairing code is pending.
QString EstadoDaIntegracaoNavegador::codigo() const { return _ponte().codigoPendente().value_or(QString()); }

QVariantList EstadoDaIntegracaoNavegador::clientes() const {
  QVariantList r;
  for (const ClienteNavegador &c : _ponte().clientes()) {
    // Joining a list leaves no stray separator when a part is missing: version "1.2" and title
    // "Casa" give "v1.2 · Casa", the version alone "v1.2".
    QStringList partes;
    if (!c.versao.isEmpty()) partes << QStringLiteral("v") + c.versao;
    if (c.titulo && !c.titulo->isEmpty()) partes << *c.titulo;
    r << QVariantMap{{QStringLiteral("id"), c.id},
                     {QStringLiteral("nome"), c.nome},
                     {QStringLiteral("subtitulo"), partes.join(QStringLiteral(" · "))}};
  }
  return r;
}

QString EstadoDaIntegracaoNavegador::politica() const { return _ponte().store().politicaSitesNavegador(); }
QStringList EstadoDaIntegracaoNavegador::sitesBloqueados() const { return _ponte().store().sitesBloqueadosNavegador(); }

void EstadoDaIntegracaoNavegador::alternar(bool ligar) { _alternar(ligar); }

QCoro::Task<void> EstadoDaIntegracaoNavegador::_alternar(bool ligar) {
  QPointer<EstadoDaIntegracaoNavegador> eu(this);
  IntegracaoNavegador &ponte = _ponte();
  // Saved before the start, which does nothing while the setting is off.
  co_await ponte.store().setIntegracaoNavegadorAtiva(ligar);
  if (ligar) co_await ponte.iniciar();
  else co_await ponte.parar();
  if (eu) Q_EMIT eu->mudou();
}

// Relative paths, used both under the resource prefix and under the target folder, so a file added
// here must exist in the resources by the same name.
const QStringList &EstadoDaIntegracaoNavegador::arquivosDaExtensao() {
  static const QStringList a = {QStringLiteral("manifest.json"),        QStringLiteral("background.js"),
                                QStringLiteral("popup.html"),           QStringLiteral("popup.css"),
                                QStringLiteral("popup.js"),             QStringLiteral("icones/icone16.png"),
                                QStringLiteral("icones/icone32.png"),   QStringLiteral("icones/icone48.png"),
                                QStringLiteral("icones/icone128.png")};
  return a;
}

void EstadoDaIntegracaoNavegador::preparar(const QString &qual) {
  // A second request while one runs is dropped, not queued.
  if (!_preparando) _preparar(qual);
}

// Takes the text by value: a reference could dangle once the coroutine is suspended and the caller
// has returned.
QCoro::Task<void> EstadoDaIntegracaoNavegador::_preparar(QString qual) {
  QPointer<EstadoDaIntegracaoNavegador> eu(this);
  const bool edge = qual == u"edge";
  // Set before the first co_await, so the guard in preparar already holds when control returns to
  // the caller.
  _preparando = true;
  _erro.reset();
  Q_EMIT mudou();
  // Kept in a local until the end, because the page may be gone by the time a step fails.
  std::optional<QString> erro;
  try {
    const QString pasta = QDir(Pastas::atuais().suporte).filePath(QStringLiteral("extensao-navegador"));
    if (!QDir().mkpath(pasta)) throw std::runtime_error(QString(QStringLiteral("Não consegui criar ") + pasta).toStdString());
    for (const QString &rel : arquivosDaExtensao()) {
      QFile origem(QStringLiteral(":/vexora/browser_extension/") + rel);
      if (!origem.open(QIODevice::ReadOnly))
        throw std::runtime_error(QString(QStringLiteral("Arquivo da extensão ausente: ") + rel).toStdString());
      // One file at a time; a failure leaves the loop for the catch below, so the folder is
      // neither copied nor opened.
      co_await ArquivoAtomico::gravarBytes(QDir(pasta).filePath(rel), origem.readAll());
    }
    // Only this step needs the page. The hooks below run even if it has closed.
    if (eu) eu->_pasta = QDir::toNativeSeparators(pasta);
    GanchosDaIntegracaoNavegador &g = ganchosDaIntegracaoNavegador();
    // The clipboard gets the platform's separators, such as backslashes on Windows; the folder
    // hook gets Qt's form.
    if (g.copiar) g.copiar(QDir::toNativeSeparators(pasta));
    if (g.abrirPasta) g.abrirPasta(pasta);
    std::optional<QString> programa;
    // Without this hook programa stays empty, and the user gets the message about a browser not
    // found.
    if (g.localizarNavegador) programa = co_await g.localizarNavegador(edge ? QStringLiteral("edge") : QStringLiteral("chrome"));
    if (programa) {
      if (g.abrirPrograma)
        g.abrirPrograma(*programa, {edge ? QStringLiteral("edge://extensions") : QStringLiteral("chrome://extensions")});
    } else {
      // Translated first and filled in afterwards: the lookup text has to keep its %s to match.
      erro = Idioma::instance()
                 .texto(QStringLiteral("Preparei a pasta, mas não achei o %s instalado neste computador. Abra a página de "
                                       "extensões do navegador na mão e escolha a pasta que acabei de abrir."))
                 .replace(QStringLiteral("%s"), edge ? QStringLiteral("Microsoft Edge") : QStringLiteral("Google Chrome"));
    }
  } catch (const std::exception &e) {
    erro = QString::fromUtf8(e.what());
  }
  if (!eu) co_return;
  _erro = erro;
  // Reached after a failure too, as the catch does not return; otherwise the page would stay busy
  // and refuse further requests.
  _preparando = false;
  Q_EMIT mudou();
}

void EstadoDaIntegracaoNavegador::gerarCodigo() {
  // No pairing code is made while the integration is off.
  if (ativa()) _ponte().novoCodigoPareamento();
}

void EstadoDaIntegracaoNavegador::desconectar(const QString &id) { _desconectar(id); }

QCoro::Task<void> EstadoDaIntegracaoNavegador::_desconectar(QString id) {
  QPointer<EstadoDaIntegracaoNavegador> eu(this);
  std::optional<QString> erro;
  try {
    co_await _ponte().revogar(id);
  } catch (const std::exception &e) {
    erro = Idioma::instance().texto(QStringLiteral("Desconectei o navegador, mas não consegui guardar isso: ")) +
           QString::fromUtf8(e.what());
  }
  // The revocation itself does not depend on the page; only its result is dropped when the page
  // has closed.
  if (!eu) co_return;
  _erro = erro;
  Q_EMIT mudou();
}

void EstadoDaIntegracaoNavegador::escolherPolitica(const QString &valor) {
  // Captures the value by copy, since the function runs inside a coroutine that may outlive the
  // caller's argument.
  _gravar([valor](Store &s) { return s.setPoliticaSitesNavegador(valor); });
}

QString EstadoDaIntegracaoNavegador::hostDoSite(const QString &texto) {
  const QString t = texto.trimmed().toLower();
  if (t.isEmpty()) return {};
  // Without a scheme QUrl would read "exemplo.com/a" as a path with no host. With it, "
  // Exemplo.com:8080/a " gives "exemplo.com": port and path are dropped.
  const QUrl u(t.contains(QLatin1String("://")) ? t : QStringLiteral("https://") + t);
  return u.isValid() ? u.host() : t;
}

bool EstadoDaIntegracaoNavegador::adicionarSite(const QString &texto) {
  const QString host = hostDoSite(texto);
  if (host.isEmpty()) return false;
  QStringList sites = sitesBloqueados();
  // A site already listed is not added twice, but the list is saved again and the call still
  // returns true.
  if (!sites.contains(host)) sites << host;
  _gravarSites(sites);
  return true;
}

void EstadoDaIntegracaoNavegador::removerSite(const QString &host) {
  QStringList sites = sitesBloqueados();
  // Matches the exact stored text; the host is not normalised here as it is when added.
  sites.removeAll(host);
  _gravarSites(sites);
}

void EstadoDaIntegracaoNavegador::_gravarSites(const QStringList &sites) {
  _gravar([sites](Store &s) { return s.setSitesBloqueadosNavegador(sites); });
}

// The setter comes by value, so it lives in the coroutine's frame until the save ends.
QCoro::Task<void> EstadoDaIntegracaoNavegador::_gravar(std::function<QCoro::Task<void>(Store &)> gravar) {
  QPointer<EstadoDaIntegracaoNavegador> eu(this);
  IntegracaoNavegador &ponte = _ponte();
  // Awaited so that the sync below comes after the save. That sync acts on the bridge and runs
  // even if the page has closed.
  co_await gravar(ponte.store());
  // The extension follows the new settings at once.
  ponte.sincronizarConfiguracao();
  if (eu) Q_EMIT eu->mudou();
}
