/*
 * Gives QML the rail and the account menus by joining the pure rules to the hooks the host
 * assigned. Views read properties and lists, which are computed from the hooks at each read, and
 * send back the chosen name, value or index. A choice is resolved against a newly read list and
 * then runs a hook, with a bar shown when nothing opened. `mudou` is what makes the views read
 * again, so whoever changes data behind a hook must cause it, for instance through `atualizar`.
 * The host should call `instalar` before QML first asks for the singleton.
 */
#include "ui/lista/trilho_do_app.h"

#include "core/shell/idioma.h"
#include "ui/comum/idioma_da_tela.h"

#include <QJSEngine>
#include <QPointer>
#include <QVariantMap>
#include <algorithm>

using namespace trilho;

namespace {

// Not owned: nothing here deletes or clears it, so the installer must keep the object alive while
// it is installed or install another pointer, null included.
TrilhoDoApp *g_instalado = nullptr;

QString indisponivel() { return t(QStringLiteral("Esta tela ainda não está disponível nesta versão.")); }

QString traduzirSelo(const QString &selo) { return seloSeTraduz(selo) ? t(selo) : selo; }

// Fills all eight keys in each record, so a delegate can read any of them whatever the row's kind.
// `divisor` starts from an empty item for the same reason and only raises its flag.
QVariantMap item(const QString &valor, const QString &rotulo, const QString &icone, const QString &segunda = {},
                 const QString &atalho = {}, bool perigo = false) {
  return {{QStringLiteral("valor"), valor},   {QStringLiteral("rotulo"), rotulo},
          {QStringLiteral("icone"), icone},   {QStringLiteral("segunda"), segunda},
          {QStringLiteral("atalho"), atalho}, {QStringLiteral("perigo"), perigo},
          {QStringLiteral("divisor"), false}, {QStringLiteral("cabecalho"), false}};
}

QVariantMap divisor() {
  QVariantMap d = item(QString(), QString(), QString());
  d[QStringLiteral("divisor")] = true;
  return d;
}

} // namespace

TrilhoDoApp::TrilhoDoApp(GanchosDoTrilho ganchos, QObject *parent) : QObject(parent), _ganchos(std::move(ganchos)) {
  // Texts are translated when read and not stored, so a language change needs only this signal to
  // refresh them all.
  connect(&IdiomaDaTela::instance(), &IdiomaDaTela::codigoMudou, this, &TrilhoDoApp::mudou);
}

TrilhoDoApp *TrilhoDoApp::atual() { return g_instalado; }
void TrilhoDoApp::instalar(TrilhoDoApp *t) { g_instalado = t; }

TrilhoDoApp *TrilhoDoApp::create(QQmlEngine *, QJSEngine *) {
  TrilhoDoApp *t = g_instalado;
  if (!t) {
    // With nothing installed, QML still gets a working object whose default hooks report no
    // account and open no screen. It is built once, on the first such call. An engine keeps the
    // singleton it took, so a later `instalar` does not replace it there.
    static TrilhoDoApp padrao{GanchosDoTrilho()};
    t = &padrao;
  }
  // The engine must not delete this object: it is either the static above or one that belongs to
  // the installer.
  QJSEngine::setObjectOwnership(t, QJSEngine::CppOwnership);
  return t;
}

QVariantList TrilhoDoApp::destinos() const {
  const QString rotulos[] = {t(QStringLiteral("Início")),        t(QStringLiteral("Biblioteca")),
                             t(QStringLiteral("Tarefas longas")), t(QStringLiteral("Conexões SSH")),
                             t(QStringLiteral("Personalizar")),  t(QStringLiteral("IA local")),
                             t(QStringLiteral("Equipe")),        t(QStringLiteral("Mensagens"))};
  static const char *icones[] = {"inicio", "biblioteca", "tarefas", "conexoes", "personalizar", "iaLocal",
                                 "equipe", "mensagens"};
  // The neighbours are read once before the loop, so whether an entry shows and what it shows come
  // from the same reading.
  const Presenca equipe = _ganchos.vizinhos.equipe();
  const Presenca mensagens = _ganchos.vizinhos.mensagens();
  const EstadoDaIaLocal ia = _ganchos.vizinhos.iaLocal();
  QVariantList r;
  // Eight stops before `ajustes`, the ninth destination, which is reached from the account menu
  // instead.
  for (int i = 0; i < 8; ++i) {
    const DestinoDoTrilho d = todosOsDestinos()[i];
    if (d == DestinoDoTrilho::equipe && !equipe.visivel) continue;
    if (d == DestinoDoTrilho::mensagens && !mensagens.visivel) continue;
    QVariantMap m{{QStringLiteral("destino"), nomeDe(d)},
                  {QStringLiteral("rotulo"), rotulos[i]},
                  {QStringLiteral("icone"), QString::fromLatin1(icones[i])},
                  {QStringLiteral("dica"), rotulos[i]},
                  {QStringLiteral("ponto"), false},
                  {QStringLiteral("contagem"), QString()},
                  {QStringLiteral("marca"), QString()},
                  {QStringLiteral("rotuloDaMarca"), QString()},
                  {QStringLiteral("corDaMarca"), QString()}};
    // Home and team show only a dot, while messages show a number: 120 unread gives a dot on the
    // team entry but "99+" on messages.
    if (d == DestinoDoTrilho::inicio) m[QStringLiteral("ponto")] = naoLidas() > 0;
    if (d == DestinoDoTrilho::equipe) m[QStringLiteral("ponto")] = equipe.naoLidas > 0;
    if (d == DestinoDoTrilho::mensagens) m[QStringLiteral("contagem")] = contagemDoSelo(mensagens.naoLidas);
    if (d == DestinoDoTrilho::iaLocal) {
      const EstadoVisivel v = estadoVisivelDe(ia);
      m[QStringLiteral("marca")] = nomeDe(v);
      m[QStringLiteral("rotuloDaMarca")] = rotuloDaMarca(v);
      m[QStringLiteral("corDaMarca")] = corDaMarca(v);
      m[QStringLiteral("dica")] = dicaDoEstado(ia, [](const QString &s) { return t(s); });
    }
    r << m;
  }
  return r;
}

bool TrilhoDoApp::temConta() const {
  const auto c = _ganchos.conta.conta();
  return c && c->is_object();
}
QString TrilhoDoApp::nomeDaConta() const { return trilho::nomeDaConta(_ganchos.conta.conta()); }
QString TrilhoDoApp::inicial() const {
  const QString n = nomeDaConta();
  // A whole first character, never half of a surrogate pair.
  if (n.isEmpty()) return {};
  return (n.size() > 1 && n[0].isHighSurrogate() ? n.left(2) : n.left(1)).toUpper();
}
QString TrilhoDoApp::selo() const { return traduzirSelo(seloDaConta(_ganchos.conta.conta())); }
QString TrilhoDoApp::corDoSelo() const { return visualDoSelo(_ganchos.conta.conta()).cor; }
QString TrilhoDoApp::iconeDoSelo() const { return visualDoSelo(_ganchos.conta.conta()).icone; }
bool TrilhoDoApp::souAdmin() const { return trilho::souAdmin(_ganchos.conta.conta()); }
// A negative count from the hook becomes 0, so the menus never show one.
int TrilhoDoApp::naoLidas() const { return std::max(0, _ganchos.conta.naoLidas()); }
bool TrilhoDoApp::ligada() const { return _ganchos.conta.ligada(); }

QString TrilhoDoApp::dicaDoSelo() const {
  const QString s = selo();
  // The administrator test comes before the empty one, so an administrator's tip is never blank.
  if (souAdmin()) return t(QStringLiteral("Administração")) + QStringLiteral(" · ") + s;
  if (s.isEmpty()) return {};
  return t(QStringLiteral("Plano atual")) + QStringLiteral(": ") + s;
}

void TrilhoDoApp::_abrir(const std::function<bool()> &acao) {
  // An unassigned action and one that answers false end in the same bar. The empty test must come
  // first, because calling an empty `std::function` throws.
  if (!acao || !acao()) Q_EMIT barra(indisponivel());
}

void TrilhoDoApp::acionar(const QString &destino) {
  const auto d = destinoDe(destino);
  // An unknown name is ignored without a message; the bar is only for known destinations whose
  // screen did not open.
  if (!d) return;
  GanchosDoTrilho::Destinos &g = _ganchos.destinos;
  switch (*d) {
  case DestinoDoTrilho::inicio: _abrir(g.inicio); break;
  case DestinoDoTrilho::biblioteca: _abrir(g.biblioteca); break;
  case DestinoDoTrilho::tarefas: _abrir(g.tarefas); break;
  case DestinoDoTrilho::conexoes: _abrir(g.conexoes); break;
  case DestinoDoTrilho::personalizar: _abrir(g.personalizar); break;
  case DestinoDoTrilho::iaLocal: _abrir(g.iaLocal); break;
  case DestinoDoTrilho::equipe: _abrir(g.equipe); break;
  case DestinoDoTrilho::mensagens: _abrir(g.mensagens); break;
  case DestinoDoTrilho::ajustes: _abrir(g.ajustes); break;
  }
}

// The answer only tells the view whether to show the administration menu. It is false even when
// the usage screen opened, and an empty badge, meaning no account, does nothing at all.
bool TrilhoDoApp::tocarNoSelo() {
  if (souAdmin()) return true;
  if (!selo().isEmpty()) _abrir(_ganchos.destinos.uso);
  return false;
}

QVariantList TrilhoDoApp::itensDoMenuConta() const {
  QVariantList r;
  const QString nome = nomeDaConta();
  const QString s = selo();
  // Each line of the header has its own fallback: no name gives "Conta", and no badge gives "modo
  // local".
  QVariantMap cabecalho = item(QStringLiteral("conta"), nome.isEmpty() ? t(QStringLiteral("Conta")) : nome, QString(),
                               s.isEmpty() ? t(QStringLiteral("modo local")) : s);
  cabecalho[QStringLiteral("cabecalho")] = true;
  r << cabecalho << divisor();
  r << item(QStringLiteral("perfil"), t(QStringLiteral("Meu perfil")), QStringLiteral("pessoa"));
  r << item(QStringLiteral("uso"), t(QStringLiteral("Uso")), QStringLiteral("uso"), _ganchos.conta.resumoDoUso().trimmed());
  r << item(QStringLiteral("ajustes"), t(QStringLiteral("Configurações")), QStringLiteral("ajustes"), QString(),
            QStringLiteral("Ctrl+,"));
  r << item(QStringLiteral("ajuda"), t(QStringLiteral("Ajuda")), QStringLiteral("ajuda"));
  // Signing out is offered only with a linked service, and its last argument marks the row as
  // dangerous.
  if (ligada())
    r << divisor() << item(QStringLiteral("sair"), t(QStringLiteral("Sair")), QStringLiteral("sair"), QString(), QString(), true);
  return r;
}

void TrilhoDoApp::escolherNaConta(const QString &valor) {
  GanchosDoTrilho::Destinos &g = _ganchos.destinos;
  if (valor == u"perfil") _abrir(g.perfil);
  else if (valor == u"uso") _abrir(g.uso);
  else if (valor == u"ajustes") _abrir(g.ajustes);
  else if (valor == u"ajuda") _abrir(g.ajuda);
  else if (valor == u"sair" && ligada()) Q_EMIT perguntarSair();
}

void TrilhoDoApp::responderSair(bool sim) {
  // The task is not awaited: a QCoro coroutine starts at once and goes on after its task object is
  // dropped.
  if (sim) _sair();
}

QCoro::Task<void> TrilhoDoApp::_sair() {
  // The object may be destroyed while the coroutine is suspended. The guard is a local of the
  // coroutine, so it can still be tested afterwards, when touching members or emitting could use a
  // dead object.
  QPointer<TrilhoDoApp> eu(this);
  auto pedido = _ganchos.conta.sair();
  // A failure of the sign-out itself reaches the caller's log, as the
  // account service raises it.
  const bool saiu = co_await pedido;
  if (!eu) co_return;
  if (!saiu) Q_EMIT barra(indisponivel());
  // Emitted after a refusal as well, so the views show whatever the account now is.
  Q_EMIT mudou();
}

// Computed anew at each call. The menu and the choice both go through here, so an index keeps its
// meaning as long as the account and the panel address stay the same between them.
QList<AcaoDoMenuAdmin> TrilhoDoApp::_entradasAdmin() const {
  return ferramentasAdmin(_ganchos.conta.conta(), _ganchos.conta.painelAdmin());
}
QList<AtalhoAdmin> TrilhoDoApp::_administracao() const { return _ganchos.conta.atalhosAdministracao(); }

QVariantList TrilhoDoApp::itensDoMenuAdmin() const {
  auto secao = [](const QString &titulo) {
    return QVariantMap{{QStringLiteral("tipo"), QStringLiteral("secao")}, {QStringLiteral("titulo"), titulo}};
  };
  auto entrada = [](const QString &titulo, const QString &subtitulo, const QString &icone, bool temUrl, int i) {
    return QVariantMap{{QStringLiteral("tipo"), QStringLiteral("entrada")}, {QStringLiteral("titulo"), titulo},
                       {QStringLiteral("subtitulo"), subtitulo},           {QStringLiteral("icone"), icone},
                       {QStringLiteral("temUrl"), temUrl},                 {QStringLiteral("indice"), i}};
  };
  QVariantList r;
  r << secao(t(QStringLiteral("Atalhos")).toUpper());
  // One counter runs through both sections, and titles and the divider take no number. With 3
  // entries and 2 administration shortcuts the indexes are 0 to 2 and then 3 to 4, which is how
  // `escolherNoAdmin` splits them.
  int i = 0;
  for (const AcaoDoMenuAdmin &a : _entradasAdmin())
    r << entrada(t(a.titulo), a.subtitulo.isEmpty() ? QString() : t(a.subtitulo), a.icone, !a.url.isEmpty(), i++);
  r << QVariantMap{{QStringLiteral("tipo"), QStringLiteral("divisor")}};
  r << secao(t(QStringLiteral("Administração")));
  for (const AtalhoAdmin &a : _administracao()) r << entrada(t(a.titulo), QString(), a.icone, false, i++);
  return r;
}

void TrilhoDoApp::escolherNoAdmin(int indice) {
  const QList<AcaoDoMenuAdmin> entradas = _entradasAdmin();
  if (indice < 0) return;
  if (indice < entradas.size()) {
    const AcaoDoMenuAdmin &a = entradas[indice];
    // A screen takes precedence over an address. The entries `ferramentasAdmin` builds leave
    // `tela` empty, so they go to the address. Capturing by reference is valid because `_abrir`
    // runs the action before it returns.
    if (!a.tela.isEmpty()) _abrir([&] { return _ganchos.destinos.abrirTela(QStringLiteral("admin-") + a.titulo); });
    else abrirEndereco(a.url);
    return;
  }
  const QList<AtalhoAdmin> adm = _administracao();
  // Rebases the index onto the second section: with 3 entries, index 4 is administration shortcut
  // 1. An index past the end, as from a menu older than the data, is ignored.
  const qsizetype j = indice - entradas.size();
  if (j >= adm.size()) return;
  // Keyed by the untranslated title, whatever the display language.
  const QString nome = QStringLiteral("admin-") + adm[j].titulo;
  _abrir([&] { return _ganchos.destinos.abrirTela(nome); });
}

bool TrilhoDoApp::abrirEndereco(const QString &endereco) {
  // The launcher is called only once the check has passed. Refusal and failed launch share one
  // message, so the panel entry with no address configured also ends in this bar.
  if (enderecoAbrivel(endereco) && _ganchos.abrirEndereco(QUrl(endereco.trimmed(), QUrl::StrictMode))) return true;
  Q_EMIT barra(t(QStringLiteral("Não consegui abrir este endereço.")));
  return false;
}

QString TrilhoDoApp::tituloDoMenuDaLista() const {
  const QString n = nomeDaConta();
  return n.isEmpty() ? t(QStringLiteral("Perfil")) : n;
}

// Depends on the linked service and not on the name, so a named account without a service still
// reads "modo local".
QString TrilhoDoApp::subtituloDoMenuDaLista() const { return ligada() ? QString() : t(QStringLiteral("modo local")); }

QVariantList TrilhoDoApp::itensDoMenuDaLista() const {
  auto entrada = [](const QString &valor, const QString &rotulo, const QString &icone, const QString &direita = {}) {
    return QVariantMap{{QStringLiteral("valor"), valor},
                       {QStringLiteral("rotulo"), rotulo},
                       {QStringLiteral("icone"), icone},
                       {QStringLiteral("direita"), direita}};
  };
  // Read once, so the bell icon and the number beside it agree. The number is not shortened here:
  // 150 shows as "150".
  const int n = naoLidas();
  QVariantList r;
  r << entrada(QStringLiteral("perfil"), t(QStringLiteral("Meu perfil")), QStringLiteral("pessoa"));
  // Usage also appears without a linked service when the built-in provider is configured.
  if (ligada() || _ganchos.conta.provedorDaCasa())
    r << entrada(QStringLiteral("uso"), t(QStringLiteral("Uso")), QStringLiteral("uso"), _ganchos.conta.resumoDoUso().trimmed());
  r << entrada(QStringLiteral("biblioteca"), t(QStringLiteral("Biblioteca")), QStringLiteral("fotos"));
  r << entrada(QStringLiteral("habilidades"), t(QStringLiteral("Habilidades")), QStringLiteral("extensao"));
  r << entrada(QStringLiteral("avisos"), t(QStringLiteral("Meus avisos")), n > 0 ? QStringLiteral("sinoAtivo") : QStringLiteral("sino"),
               n > 0 ? QString::number(n) : QString());
  r << entrada(QStringLiteral("automacoes"), t(QStringLiteral("Automações")), QStringLiteral("agenda"));
  r << entrada(QStringLiteral("ajustes"), t(QStringLiteral("Configurações")), QStringLiteral("ajustes"), QStringLiteral("Ctrl+,"));
  return r;
}

QVariantList TrilhoDoApp::ferramentasDaLista() const {
  QVariantList r;
  // Administrators get an empty list here; their shortcuts are in the administration menu.
  // `abrirFerramentaDaLista` repeats the test, so an index from an older list opens nothing for
  // them.
  if (souAdmin()) return r;
  int i = 0;
  for (const AtalhoDaConta &a : atalhosDaConta(_ganchos.conta.conta()))
    r << QVariantMap{{QStringLiteral("titulo"), a.titulo},
                     {QStringLiteral("descricao"), a.descricao},
                     {QStringLiteral("icone"), iconeDoAtalho(a.icone)},
                     {QStringLiteral("indice"), i++}};
  return r;
}

void TrilhoDoApp::escolherNoMenuDaLista(const QString &valor) {
  GanchosDoTrilho::MenuDaLista &g = _ganchos.menuDaLista;
  // A pointer separates two cases: null means an unknown value, which is ignored, while a known
  // entry with an unassigned hook still closes the drawer and shows the bar.
  const std::function<bool()> *acao = valor == u"perfil"        ? &g.perfil
                                      : valor == u"uso"         ? &g.uso
                                      : valor == u"biblioteca"  ? &g.biblioteca
                                      : valor == u"habilidades" ? &g.habilidades
                                      : valor == u"avisos"      ? &g.avisos
                                      : valor == u"automacoes"  ? &g.automacoes
                                      : valor == u"ajustes"     ? &g.ajustes
                                                                : nullptr;
  if (!acao) return;
  Q_EMIT fecharGaveta();
  // The refresh starts only when the page opened, and it runs on without being awaited.
  if (*acao && (*acao)()) aposAbrirDoMenu();
  else Q_EMIT barra(indisponivel());
}

QCoro::Task<void> TrilhoDoApp::aposAbrirDoMenu() {
  QPointer<TrilhoDoApp> eu(this);
  auto lidas = _ganchos.conta.atualizarNaoLidas();
  co_await lidas;
  if (!eu) co_return;
  // Runs after the unread count has finished, not beside it. The guard is tested after each wait
  // because the next step uses the hooks again, and `mudou` comes once, when both are done.
  auto conta = _ganchos.conta.carregarConta(true);
  co_await conta;
  if (!eu) co_return;
  Q_EMIT mudou();
}

void TrilhoDoApp::abrirFerramentaDaLista(int indice) {
  if (souAdmin()) return;
  // Indexes the unfiltered account shortcuts, the same list `ferramentasDaLista` numbered. Using
  // `ferramentasAdmin` here would shift the positions, since it adds an entry and drops others.
  const QList<AtalhoDaConta> atalhos = atalhosDaConta(_ganchos.conta.conta());
  if (indice < 0 || indice >= atalhos.size()) return;
  abrirEndereco(atalhos[indice].url);
}
