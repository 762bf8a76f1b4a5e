/*
 * Picks the release items worth showing after start-up, opens them in a pop-up, and feeds the same
 * kind of items to the full list. The start-up check waits, asks for the items, publishes them in
 * _itens and stays suspended until the pop-up closes; the items are marked as seen after that. A
 * non-empty _itens is what makes the pop-up open, so filling and clearing it drives the QML side.
 * The list state borrows the singleton's source, store and pop-up, and numbers its loads so that
 * the latest one wins.
 */
#include "ui/novidades/novidades_do_vexora.h"

#include "data/base/console.h"
#include "data/preferencias/store.h"
#include "ui/comum/idioma_da_tela.h"

#include <QFile>
#include <QHostAddress>
#include <QQmlEngine>
#include <QCoroSignal>
#include <QCoroTimer>

namespace {

// One label in three languages; chave is the name QML looks up in the map.
struct Rotulos {
  const char *chave;
  const char *pt, *en, *ja;
};

constexpr Rotulos kRotulos[] = {
    {"tituloDaPagina", "Novidades", "What's new", "最新情報"},
    {"tituloDoPopup", "O que há de novo", "What's new", "新機能のお知らせ"},
    {"versao", "Versão", "Version", "バージョン"},
    {"doServidor", "Novidade no app", "New in the app", "アプリの新機能"},
    {"fechar", "Fechar", "Close", "閉じる"},
    {"entendi", "Entendi", "Got it", "OK"},
    {"pular", "Pular", "Skip", "スキップ"},
    {"proxima", "Próxima", "Next", "次へ"},
    {"anterior", "Anterior", "Previous", "前へ"},
    {"verTodas", "Ver todas as novidades", "See all updates", "すべての最新情報"},
    {"vazio", "Nenhuma novidade por aqui ainda.", "No updates here yet.", "まだお知らせはありません。"},
    {"semImagem", "Imagem indisponível", "Image unavailable", "画像を表示できません"},
};

// Any language other than "en" and "ja" gets the Portuguese text, and an unknown key gives an
// empty string.
QString rotulo(const QString &lingua, const char *chave) {
  for (const Rotulos &r : kRotulos)
    if (qstrcmp(r.chave, chave) == 0)
      return QString::fromUtf8(lingua == u"en" ? r.en : lingua == u"ja" ? r.ja : r.pt);
  return {};
}

// Filters the full list only; the start-up pop-up takes its choice from ServicoNovidades.
bool soParaCompleta(const Novidade &n) { return n.valeEm(QStringLiteral("windows")) && n.completa(); }

} // namespace

// The day is taken after the change to local time, so 01:00 UTC on 5 March reads "04/03/2025"
// three hours west of UTC. Month and day are padded to two digits: "2025/03/05" in "ja",
// "2025-03-05" in "en".
QString _data(const QDateTime &quando, const QString &lingua) {
  const QDate d = quando.toLocalTime().date();
  auto dois = [](int n) { return QString::number(n).rightJustified(2, u'0'); };
  const QString ano = QString::number(d.year());
  if (lingua == u"ja") return ano + u'/' + dois(d.month()) + u'/' + dois(d.day());
  if (lingua == u"en") return ano + u'-' + dois(d.month()) + u'-' + dois(d.day());
  return dois(d.day()) + u'/' + dois(d.month()) + u'/' + ano;
}

// An item from the server carries a fixed label instead of a version number, and an item without a
// publication date ends before the dot.
QString rotuloNovidade(const Novidade &n, const QString &lingua) {
  QString r = n.doServidor() ? rotulo(lingua, "doServidor") : rotulo(lingua, "versao") + u' ' + n.versao;
  if (n.publicadoEm) r += QStringLiteral(" · ") + _data(*n.publicadoEm, lingua);
  return r;
}

QVariantMap rotulosNovidades(const QString &lingua) {
  QVariantMap m;
  for (const Rotulos &r : kRotulos) m.insert(QString::fromLatin1(r.chave), rotulo(lingua, r.chave));
  return m;
}

QUrl enderecoDaImagemNovidade(const QString &imagem) {
  if (imagem.isEmpty()) return {};
  // This prefix also matches "https", so both schemes are settled inside this branch and never
  // reach the resource lookup.
  if (imagem.startsWith(QLatin1String("http"))) {
    const QUrl u(imagem, QUrl::StrictMode);
    if (!u.isValid() || u.host().isEmpty()) return {};
    if (u.scheme() == u"https") return u;
    if (u.scheme() == u"http" && QHostAddress(u.host()).isLoopback()) return u;
    return {};
  }
  // Only a name among the program's own pictures: no path out of them, no
  // other scheme.
  if (!imagem.startsWith(QLatin1String("novidades/")) || imagem.contains(QLatin1String("..")) ||
      imagem.contains(u':') || imagem.contains(u'\\') || imagem.contains(QLatin1String("//")))
    return {};
  // QFile wants the ":/" form and QML the "qrc:/" form, so the existence test runs on the first
  // and the prefix is added afterwards.
  const QString recurso = QStringLiteral(":/vexora/assets/") + imagem;
  if (!QFile::exists(recurso)) return {};
  return QUrl(QStringLiteral("qrc") + recurso);
}

QVariantMap itemNovidadeParaTela(const Novidade &n, const QString &lingua) {
  const TextoNovidade t = n.texto(lingua);
  return {{QStringLiteral("chave"), n.chave()},
          {QStringLiteral("rotulo"), rotuloNovidade(n, lingua)},
          {QStringLiteral("titulo"), t.titulo},
          {QStringLiteral("frase"), t.frase},
          {QStringLiteral("itens"), t.itens},
          {QStringLiteral("imagem"), enderecoDaImagemNovidade(n.imagem)}};
}

// Created at first use and not deleted, so it outlives the QML engine and the screens that refer
// to it.
NovidadesDoVexora &NovidadesDoVexora::instance() {
  static auto *i = new NovidadesDoVexora(nullptr);
  return *i;
}

NovidadesDoVexora *NovidadesDoVexora::create(QQmlEngine *, QJSEngine *) {
  // Without this the engine would own the object returned here and delete it on shutdown, while
  // C++ still uses instance().
  QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
  return &instance();
}

// Dropping the source makes the next fonte() read the new site address. It also discards one set
// by usarFonte, so that call must come after this one, and references taken from fonte() earlier
// end here.
void NovidadesDoVexora::usar(Ganchos g) {
  _ganchos = std::move(g);
  _fonte.reset();
}

FonteNovidades &NovidadesDoVexora::fonte() {
  if (!_fonte) {
    // The base loses outer spaces and every trailing slash, so the path below joins with exactly
    // one. The address is read once, when the source is built.
    QString base = _ganchos.siteDaCasa ? _ganchos.siteDaCasa().trimmed() : QString();
    if (base.isEmpty()) base = QStringLiteral("https://vexora.ia");
    while (base.endsWith(u'/')) base.chop(1);
    _fonte = std::make_unique<FonteNovidades>(QString::fromLatin1(kAsset),
                                              QUrl(base + QStringLiteral("/novidades/novidades.json")));
  }
  return *_fonte;
}

QString NovidadesDoVexora::lingua() const {
  return linguaNovidades(_ganchos.idioma ? _ganchos.idioma() : IdiomaDaTela::instance().codigo());
}

// A missing hook and a hook that returns null both fall back to the process's store.
Store &NovidadesDoVexora::store() const {
  Store *s = _ganchos.store ? _ganchos.store() : nullptr;
  return s ? *s : Store::instance();
}

QCoro::Task<void> NovidadesDoVexora::conferirNaAbertura(QPointer<QObject> contexto) {
  // In test mode the flag stays unset, so a later call outside it can still run the check.
  if (_jaRodou || emTeste()) co_return;
  // Set before the wait: a second call meanwhile does nothing.
  _jaRodou = true;
  try {
    co_await QCoro::sleepFor(espera);
    // The chat page may have been destroyed during the wait.
    if (!contexto) co_return;
    const QString versao = _ganchos.versaoAtual ? _ganchos.versaoAtual() : QString();
    // Without a usable version there is nothing to compare; the flag stays set, so this run does
    // not try again.
    if (versao.isEmpty() || versao == u"0.0.0") co_return;
    const bool jaEmUso = _ganchos.jaEmUso && _ganchos.jaEmUso();
    auto verificar = verificarNovidades(contexto, true, fonte(), lingua(), jaEmUso, versao);
    co_await std::move(verificar);
  } catch (const std::exception &e) {
    console::escrever(QStringLiteral("novidades"), QString::fromUtf8(e.what()));
  }
}

// The text arguments are taken by value because the coroutine outlives the caller's expression;
// fonte is a reference and must live until the choice is ready.
QCoro::Task<void> NovidadesDoVexora::verificarNovidades(QPointer<QObject> contexto, bool comVerTodas,
                                                        FonteNovidades &fonte, QString lingua, bool jaEmUso,
                                                        QString versaoAtual) {
  Store &store = this->store();
  auto escolha = ServicoNovidades::paraMostrar(fonte, store, jaEmUso, versaoAtual);
  const QList<Novidade> itens = co_await std::move(escolha);
  // Leaving here marks nothing, so the items were neither shown nor recorded.
  if (itens.isEmpty() || !contexto) co_return;
  auto mostrar = mostrarNovidades(lingua, itens, comVerTodas);
  co_await std::move(mostrar);
  // Reached only after the pop-up closes; quitting while it is open leaves this record unwritten.
  auto marcar = ServicoNovidades::marcarVista(store, versaoAtual, itens);
  co_await std::move(marcar);
}

QCoro::Task<void> NovidadesDoVexora::mostrarNovidades(QString lingua, QList<Novidade> itens, bool comVerTodas) {
  if (itens.isEmpty()) co_return;
  _itens = std::move(itens);
  _linguaDoPopup = std::move(lingua);
  _comVerTodas = comVerTodas;
  Q_EMIT popupMudou();
  // Called with the items, language and link flag already in place, so the layer finds its content
  // when it is built.
  if (_ganchos.mostrarPopup) _ganchos.mostrarPopup();
  co_await qCoro(this, &NovidadesDoVexora::popupFechado);
}

QVariantList NovidadesDoVexora::itens() const {
  QVariantList r;
  for (const Novidade &n : _itens) r << itemNovidadeParaTela(n, _linguaDoPopup);
  return r;
}

// A second close finds the list empty and emits nothing. The list is cleared before the signals,
// so their handlers already see aberto() as false.
void NovidadesDoVexora::fechar() {
  if (_itens.isEmpty()) return;
  _itens.clear();
  Q_EMIT popupMudou();
  Q_EMIT popupFechado();
}

void NovidadesDoVexora::verTodas() {
  fechar();
  abrir();
}

// The item is copied into the new list, so the caller's reference need not outlast the call.
void NovidadesDoVexora::mostrarUma(const Novidade &n, const QString &lingua) {
  _tarefas.iniciar(mostrarNovidades(lingua, {n}, false));
}

void NovidadesDoVexora::abrir() {
  if (_ganchos.abrirPagina) _ganchos.abrirPagina();
}

// The language is read once here, which is what lets the rotulos property be constant.
EstadoDaTelaNovidades::EstadoDaTelaNovidades(QObject *parent)
    : QObject(parent), _lingua(NovidadesDoVexora::instance().lingua()) {
  recarregar();
}

QVariantList EstadoDaTelaNovidades::itens() const {
  QVariantList r;
  for (const Novidade &n : _lista) r << itemNovidadeParaTela(n, _lingua);
  return r;
}

// Raising the generation retires any load still running.
void EstadoDaTelaNovidades::recarregar() {
  _carregando = true;
  Q_EMIT mudou();
  _tarefas.iniciar(_carregar(++_geracao));
}

QCoro::Task<void> EstadoDaTelaNovidades::_carregar(int geracao) {
  QPointer<EstadoDaTelaNovidades> eu(this);
  NovidadesDoVexora &n = NovidadesDoVexora::instance();
  QList<Novidade> lista;
  try {
    auto carga = n.fonte().carregar(n.store());
    lista = co_await std::move(carga);
  } catch (const std::exception &e) {
    console::escrever(QStringLiteral("novidades"), QString::fromUtf8(e.what()));
  }
  // The pointer is tested first because _geracao belongs to the object. With loads 2 and 3
  // running, load 2 sees 3 here and stops, leaving the loading flag to load 3. A failed load goes
  // on with an empty list.
  if (!eu || geracao != _geracao) co_return;
  _lista.clear();
  for (const Novidade &x : lista)
    if (soParaCompleta(x)) _lista << x;
  _carregando = false;
  Q_EMIT mudou();
}

void EstadoDaTelaNovidades::abrirItem(int indice) {
  // The index comes from QML and may refer to a list that a reload has since shortened.
  if (indice < 0 || indice >= _lista.size()) return;
  NovidadesDoVexora::instance().mostrarUma(_lista[indice], _lingua);
}
