/*
 * Backs the usage, notices and invoice screens. A load gets a client for the account, awaits one
 * document from the service, keeps it in the page and lets the functions in uso turn it into what
 * the screen binds to, with mudou telling the screen to read again. Loads can overlap, so a load
 * takes a number from _geracao and writes its outcome only while that number is still the newest.
 * Failures are carried as exception pointers and become the person's sentence through mensagem.
 * The notices rows are raw pointers into a shared document, so document and pointers have to be
 * replaced together.
 */
#include "ui/conta/telas_do_uso.h"

#include "core/conversa/app_state.h"
#include "core/conversa/traducao.h"
#include "core/shell/memoria_do_processo.h"
#include "data/base/formatos.h"
#include "data/base/guarda.h"
#include "data/base/no_trabalhador.h"
#include "llm/llm_exception.h"
#include "sync/qb_sync.h"
#include "ui/conta/servicos_da_conta.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QTimer>

namespace telas_da_conta {

// Returned by reference: an assignment through it changes the 20000 ms that later cliente() calls
// pass to QbSync.
std::chrono::milliseconds &prazo() {
  static std::chrono::milliseconds p{20000};
  return p;
}

// A replaceable clock, also by reference. Callers need two pairs of parentheses: the first gets
// the function, the second the time.
std::function<qint64()> &agoraEmSegundos() {
  static std::function<qint64()> f = [] { return QDateTime::currentSecsSinceEpoch(); };
  return f;
}

// A null pointer means there is no account to ask, and callers have to test for it. The house
// provider is tried only when tambemDaCasa is true and no sync provider is set; the usage page
// passes true, the notices and invoice pages false.
QCoro::Task<std::shared_ptr<QbSync>> cliente(AppState &estado, bool tambemDaCasa) {
  std::optional<ProviderProfile> p = estado.syncProvider();
  if (!p && tambemDaCasa) p = estado.provedorDaCasa();
  if (!p) co_return std::shared_ptr<QbSync>();
  const QString base = p->baseUrl;
  auto leitura = estado.keyOf(p->id);
  const QString chave = co_await leitura;
  co_return std::make_shared<QbSync>(base, chave, prazo());
}

// Rethrows the stored failure to find its type again. The pointer must not be null, so callers
// test it first. LlmException is caught ahead of std::exception so that its own mensagem is
// preferred to what().
QString mensagem(std::exception_ptr falha) {
  try {
    std::rethrow_exception(falha);
  } catch (const LlmException &e) {
    return e.mensagem;
  } catch (const std::exception &e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
  }
  // Reached only by a thrown value that is neither of the types above.
  return traduzir("Algo deu errado.");
}

} // namespace telas_da_conta

namespace {

// Asks the hook on each call instead of keeping the reference, so a hook assigned later is
// followed.
AppState &estado() { return ServicosDaConta::instance().ganchos.estado(); }

// A failure raised by the screen itself carries the person's sentence.
struct SemConta : std::runtime_error {
  using std::runtime_error::runtime_error;
};

QList<Json> objetos(const Json &doc) { return uso::lista(doc, "data"); }

} // namespace

// ================================================================ usage

// Before any document the tabs read an empty one, so that every member
// the screen binds to exists.
UsoPageState::UsoPageState(QObject *parent)
    : QObject(parent), _resumo(uso::resumo(Json::object(), uso::Janela::semana, std::nullopt)),
      _modelos(uso::modelos(Json::object())), _custos(uso::custos(Json::object())) {}

// Until a load succeeds there is no document, and the tabs keep the empty versions the constructor
// made. Only the summary depends on the window and range.
void UsoPageState::_reconstruir() {
  if (!_documento) return;
  _resumo = uso::resumo(*_documento, _janela, _faixa);
  _modelos = uso::modelos(*_documento);
  _custos = uso::custos(*_documento);
}

QCoro::Task<void> UsoPageState::_carregar() {
  Guarda eu(this);
  // With two loads running, the first holds 1 and the second 2. When the first resumes it finds 1
  // != 2 and leaves, so a slow old answer can't overwrite a newer one.
  const quint64 minha = ++_geracao;
  _erro.clear();
  Q_EMIT mudou();
  std::exception_ptr falha;
  Json doc;
  try {
    auto pedido = telas_da_conta::cliente(estado(), true);
    GUARDADO(eu, const std::shared_ptr<QbSync> c = co_await pedido);
    if (!c) throw SemConta(traduzir("Entre na sua conta para ver o seu uso.").toStdString());
    auto leitura = c->uso();
    GUARDADO(eu, Json lido = co_await leitura);
    doc = std::move(lido);
  } catch (...) {
    // Kept instead of handled here, so that the test of eu and of the load's number comes before
    // any member is written.
    falha = std::current_exception();
  }
  if (!eu || minha != _geracao) co_return;  // a newer load decides
  if (falha) {
    // _documento is left alone on failure, so the tabs go on showing the last good document beside
    // the error.
    _erro = telas_da_conta::mensagem(falha);
  } else {
    // An answer that is not an object counts as an empty document: the tabs are rebuilt with
    // nothing in them and no error is shown.
    _documento = doc.is_object() ? doc : Json::object();
    _reconstruir();
  }
  Q_EMIT mudou();
}

QVariantMap UsoPageState::marca(const QString &modelo) {
  const uso::Marca m = uso::marca(modelo);
  return {{QStringLiteral("cor"), m.cor}, {QStringLiteral("brilho"), m.brilho}, {QStringLiteral("letras"), m.letras}};
}

// 0 is the day, 2 the month and any other number the week. The custom window is set only by
// definirFaixa. _faixa is not cleared here, so faixaParaEscolher can offer the earlier range
// again.
void UsoPageState::escolherJanela(int j) {
  _janela = j == 0 ? uso::Janela::dia : j == 2 ? uso::Janela::mes : uso::Janela::semana;
  _reconstruir();
  Q_EMIT mudou();
}

// An empty map means there is nothing to choose from: no document yet, or no day in either series.
// "serie" is read only when "serie_tokens" has no entries.
QVariant UsoPageState::faixaParaEscolher() const {
  if (!_documento) return QVariantMap();
  QList<Json> serie = uso::lista(*_documento, "serie_tokens");
  if (serie.isEmpty()) serie = uso::lista(*_documento, "serie");
  const auto limites = uso::limitesDaSerie(serie, QDate::currentDate());
  if (!limites) return QVariantMap();
  // The picker opens on the range chosen before, or on the whole series when there was none.
  const uso::Faixa inicial = _faixa.value_or(*limites);
  return QVariantMap{{QStringLiteral("minimo"), limites->first.startOfDay()},
                     {QStringLiteral("maximo"), limites->second.startOfDay()},
                     {QStringLiteral("de"), inicial.first.startOfDay()},
                     {QStringLiteral("ate"), inicial.second.startOfDay()}};
}

void UsoPageState::definirFaixa(const QDate &de, const QDate &ate) {
  if (!de.isValid() || !ate.isValid()) return;
  // The ends are put in order, so 2025-03-09 to 2025-03-07 is stored as 2025-03-07 to 2025-03-09.
  // Later readers can count on first <= second.
  _faixa = de <= ate ? uso::Faixa{de, ate} : uso::Faixa{ate, de};
  _janela = uso::Janela::personalizado;
  _reconstruir();
  Q_EMIT mudou();
}

QCoro::Task<void> UsoPageState::_usarRedefinicao(QString id) {
  if (!podeRedefinir(id)) co_return;
  Guarda eu(this);
  // Stays set through the request and, after a success, through the reload too, so the screen can
  // show this reset as busy until the new limits are in.
  _redimindo = id;
  Q_EMIT mudou();
  std::exception_ptr falha;
  try {
    auto pedido = telas_da_conta::cliente(estado(), true);
    GUARDADO(eu, const std::shared_ptr<QbSync> c = co_await pedido);
    if (!c) throw SemConta(traduzir("Entre na sua conta para ver o seu uso.").toStdString());
    auto envio = c->usarRedefinicaoUso(id);
    GUARDADO(eu, co_await envio);
  } catch (...) {
    falha = std::current_exception();
  }
  if (!eu) co_return;
  if (falha) {
    Q_EMIT barra(telas_da_conta::mensagem(falha));
  } else {
    Q_EMIT barra(traduzir("Limites redefinidos com sucesso."));
    // The service has changed the limits, so the document is read again. _carregar catches its own
    // failures and puts them in _erro, so a failed reload still reaches the reset of _redimindo
    // below.
    auto recarga = _carregar();
    GUARDADO(eu, co_await recarga);
  }
  _redimindo.reset();
  Q_EMIT mudou();
}

// ================================================================ notices

namespace {

// A notice's kind as the screen draws it: any other than these two is "geral".
QString tipoDe(const Json &aviso) {
  const QString t = uso::texto(aviso, "tipo");
  return t == u"presente" || t == u"quimbo" ? t : QStringLiteral("geral");
}

// Compares ids as JSON values. Two notices that both lack an id count as the same; one with and
// one without do not. Both pointers must be to objects, which _mostrar ensures by dropping other
// elements.
bool mesmoId(const Json *a, const Json *b) {
  const auto ia = a->find("id"), ib = b->find("id");
  if (ia == a->end() || ib == b->end()) return ia == a->end() && ib == b->end();
  return *ia == *ib;
}

} // namespace

// Replaces the rows while disturbing the view as little as possible. The same ids in the same
// order keep the rows and announce only changes; anything else, including an empty new list,
// resets the model. The avisos pointers must point into resposta, which is held here to keep them
// alive.
void LinhasDosAvisos::trocar(std::shared_ptr<const Json> resposta, std::vector<const Json *> avisos, qint64 agora) {
  const size_t n = avisos.size();
  // The sizes are compared before std::equal, because this form of it reads as many elements from
  // _avisos as avisos has.
  const bool mesmos = n > 0 && n == _avisos.size() && std::equal(avisos.begin(), avisos.end(), _avisos.begin(), mesmoId);
  if (!mesmos) {
    beginResetModel();
    _resposta = std::move(resposta);
    _avisos = std::move(avisos);
    _agora = agora;
    endResetModel();
    return;
  }
  // Another clock moves every age; otherwise only the notices that differ.
  std::vector<bool> mudou(n, agora != _agora);
  // Has to run before the assignments below: replacing _resposta may free the old document, and
  // with it the notices _avisos still points to.
  if (agora == _agora)
    for (size_t i = 0; i < n; ++i) mudou[i] = mudou[i] || *avisos[i] != *_avisos[i];
  _resposta = std::move(resposta);
  _avisos = std::move(avisos);
  _agora = agora;
  // Neighbouring changed rows go out as one signal. With rows 1, 2 and 4 of five changed, the loop
  // emits 1 to 2 and then 4 to 4; with a new clock it emits a single range over all rows.
  for (size_t i = 0; i < n;) {
    if (!mudou[i]) {
      ++i;
      continue;
    }
    size_t fim = i;
    while (fim + 1 < n && mudou[fim + 1]) ++fim;
    Q_EMIT dataChanged(index(int(i)), index(int(fim)));
    i = fim + 1;
  }
}

// The list is flat, so a valid parent, which is itself a row, has no children.
int LinhasDosAvisos::rowCount(const QModelIndex &pai) const { return pai.isValid() ? 0 : int(_avisos.size()); }

QString LinhasDosAvisos::_grupo(size_t i) const { return uso::grupo(uso::criadoEm(*_avisos[i]), _agora); }

// A header appears only where the group differs from the row above: groups A, A, B give "A", "",
// "B". This relies on the notices arriving ordered by age; a group that comes back later gets its
// header again.
QString LinhasDosAvisos::_cabecalho(size_t i) const {
  const QString g = _grupo(i);
  return i == 0 || g != _grupo(i - 1) ? g.toUpper() : QString();
}

QVariant LinhasDosAvisos::data(const QModelIndex &i, int papel) const {
  if (!i.isValid() || i.row() < 0 || size_t(i.row()) >= _avisos.size()) return {};
  const Json &a = *_avisos[size_t(i.row())];
  switch (papel) {
  case titulo: return uso::texto(a, "titulo");
  case texto: return uso::texto(a, "texto");
  case lida: return uso::lida(a);
  case quando: return uso::quando(uso::criadoEm(a), _agora);
  case grupo: return _grupo(size_t(i.row())).toUpper();
  case leitura:
    return QString(uso::texto(a, "titulo") + QStringLiteral(", ") + uso::quando(uso::criadoEm(a), _agora) + QStringLiteral(", ") +
                   traduzir(uso::lida(a) ? "lida" : "não lida"));
  case selo: {
    const QString t = tipoDe(a);
    // Kind and read state packed in one number: "presente" is 0 or 1, "quimbo" 2 or 3, the rest 4
    // or 5, the odd one being read. An unread "quimbo" is 2 + 0 = 2.
    return (t == u"presente" ? 0 : t == u"quimbo" ? 2 : 4) + (uso::lida(a) ? 1 : 0);
  }
  default: return {};
  }
}

// Delegates find the values by these names, so renaming one here breaks the bindings that use it.
QHash<int, QByteArray> LinhasDosAvisos::roleNames() const {
  return {{titulo, "titulo"}, {texto, "texto"},     {lida, "lida"},       {quando, "quando"},
          {grupo, "grupo"},   {leitura, "leitura"}, {selo, "selo"}};
}

// Adds the header to the notice's own fields. It can't come from the static linha, which sees one
// notice and not the row above it.
QVariantMap LinhasDosAvisos::linha(int i) const {
  if (i < 0 || size_t(i) >= _avisos.size()) return {};
  QVariantMap m = InboxPageState::linha(*_avisos[size_t(i)], _agora);
  m[QStringLiteral("cabecalho")] = _cabecalho(size_t(i));
  return m;
}

// With no estado hook assigned the constructor stops early, since calling an empty std::function
// throws.
InboxPageState::InboxPageState(QObject *parent) : QObject(parent) {
  // The answer the state already read is in the rows before the list is
  // made: its first frame draws them, with no reset or second pass.
  if (!ServicosDaConta::instance().ganchos.estado) return;
  if (std::shared_ptr<const Json> guardada = estado().avisosGuardados()) {
    _mostrar(std::move(guardada));
    _carregando = false;
  }
}

QVariantMap InboxPageState::linha(const Json &a, qint64 agora) {
  const std::optional<qint64> criado = uso::criadoEm(a);
  return {{QStringLiteral("id"), uso::texto(a, "id")},
          {QStringLiteral("titulo"), uso::texto(a, "titulo")},
          {QStringLiteral("texto"), uso::texto(a, "texto")},
          {QStringLiteral("tipo"), tipoDe(a)},
          {QStringLiteral("lida"), uso::lida(a)},
          {QStringLiteral("grupo"), uso::grupo(criado, agora)},
          {QStringLiteral("quando"), uso::quando(criado, agora)}};
}

// Collects pointers to the objects in the answer's "data" array without copying them. A null
// answer, or one of another shape, gives an empty list.
void InboxPageState::_mostrar(std::shared_ptr<const Json> resposta) {
  _avisos.clear();
  if (resposta && resposta->is_object()) {
    const auto it = resposta->find("data");
    if (it != resposta->end() && it->is_array()) {
      _avisos.reserve(it->size());
      for (const Json &e : *it)
        if (e.is_object()) _avisos.push_back(&e);
    }
  }
  // Moving the shared pointer does not move the document, so the addresses just collected stay
  // valid.
  _resposta = std::move(resposta);
  // Looks at all the notices and not at the filtered rows, so the "only unread" switch doesn't
  // affect it.
  _algumaNaoLida = std::any_of(_avisos.begin(), _avisos.end(), [](const Json *a) { return !uso::lida(*a); });
  _refazer();
}

void InboxPageState::_refazer() {
  std::vector<const Json *> visiveis;
  if (!_soNaoLidas) {
    visiveis = _avisos;
  } else {
    for (const Json *a : _avisos)
      if (!uso::lida(*a)) visiveis.push_back(a);
  }
  // The document travels with the pointers, so the rows own a share of what they point to even
  // after the page takes a newer answer.
  _linhas.trocar(_resposta, std::move(visiveis), telas_da_conta::agoraEmSegundos()());
}

QVariantList InboxPageState::visiveis() const {
  QVariantList r;
  for (int i = 0; i < _linhas.rowCount(); ++i) r.append(_linhas.linha(i));
  return r;
}

void InboxPageState::carregar() {
  // Cancels a load still waiting for the first frame. Emptying _espera also disarms the timer from
  // primeiraCarga, which tests it before loading.
  disconnect(_espera);
  _espera = {};
  _tarefas.iniciar(_carregar());
}

void InboxPageState::primeiraCarga(QQuickWindow *janela) {
  if (!janela || !_resposta) return carregar();
  // The refresh is not what that frame needs; a window that draws nothing
  // yet (hidden, minimised) still gets it soon.
  const auto agora = [this] {
    if (_espera) carregar();
  };
  // Whichever comes first, the frame or the 500 ms timer, starts the load; carregar then empties
  // _espera and the other does nothing. The connection is queued because frameSwapped may be
  // emitted on the render thread, while this code belongs to the page's own.
  _espera = connect(janela, &QQuickWindow::frameSwapped, this, agora, Qt::QueuedConnection);
  QTimer::singleShot(500, this, agora);
}

void InboxPageState::definirSoNaoLidas(bool v) {
  if (v == _soNaoLidas) return;
  _soNaoLidas = v;
  // Filters the answer already held; no request is made.
  _refazer();
  Q_EMIT mudou();
}

QCoro::Task<void> InboxPageState::_carregar() {
  Guarda eu(this);
  const quint64 minha = ++_geracao;
  // Reloads give way to the indicator; the first load keeps what the state
  // held when the page was made until its own answer comes.
  const bool carregando = minha > 1 || !_resposta;
  // Emits only when something visible changes. A first load over a stored answer has minha == 1
  // and _carregando already false, so it starts without a signal.
  if (carregando != _carregando || !_erro.isEmpty()) {
    _erro.clear();
    _carregando = carregando;
    Q_EMIT mudou();
  }
  std::exception_ptr falha;
  try {
    // Profile and reading number are taken before the first await, so what guardarAvisos receives
    // describes the moment the load began and not the moment the answer came.
    const std::optional<ProviderProfile> perfil = estado().syncProvider();
    const quint64 leitura = estado().novaLeituraDosAvisos();
    auto pedido = telas_da_conta::cliente(estado(), false);
    GUARDADO(eu, const std::shared_ptr<QbSync> c = co_await pedido);
    if (!c || !perfil) throw SemConta("Entre na sua conta para ver a caixa.");
    auto ler = c->inbox();
    GUARDADO(eu, Json lido = co_await ler);
    const std::shared_ptr<const Json> resposta =
        estado().guardarAvisos(leitura, *perfil, std::make_shared<const Json>(std::move(lido)));
    // Tested after the answer was handed to the state: a load that has been overtaken still
    // delivers its answer there and only leaves the page alone.
    if (minha != _geracao) co_return;
    _mostrar(resposta);
    // The list is what this load shows: drawn now, while the marking and
    // the count below (which never change it) go on.
    _carregando = false;
    Q_EMIT mudou();
    // Marking happens at the service and does not touch the document held here, so notices that
    // were unread keep that look until the next load.
    if (algumaNaoLida()) {
      // A failed marking keeps the list just read and says nothing: the
      // count below still follows the service.
      try {
        auto marcar = c->marcarTodasLidas();
        GUARDADO(eu, co_await marcar);
      } catch (...) {
      }
    }
    auto contagem = estado().atualizarNaoLidas();
    GUARDADO(eu, co_await contagem);
    // This load read the inbox twice and keeps one answer.
    auto devolver = noTrabalhador([] {
      devolverMemoriaLivre();
      return 0;
    });
    GUARDADO(eu, co_await devolver);
  } catch (...) {
    falha = std::current_exception();
  }
  if (!eu || minha != _geracao) co_return;
  // The list may already be on screen by now: a failure in the count above also ends up here, and
  // the rows stay beside the error.
  if (falha) _erro = telas_da_conta::mensagem(falha);
  _carregando = false;
  Q_EMIT mudou();
}

// Runs after a notice is closed; one that was already read needs neither marking nor reload.
// Without a client the marking is skipped but the reload still runs, and it is the reload that
// tells the person to sign in.
QCoro::Task<void> InboxPageState::_fechou(QString id, bool eraLida) {
  if (eraLida) co_return;
  Guarda eu(this);
  try {
    auto pedido = telas_da_conta::cliente(estado(), false);
    GUARDADO(eu, const std::shared_ptr<QbSync> c = co_await pedido);
    if (c) {
      auto marcar = c->marcarLida(id);
      GUARDADO(eu, co_await marcar);
    }
  } catch (...) {
    co_return;  // not reported, and no reload
  }
  auto recarga = _carregar();
  GUARDADO(eu, co_await recarga);
}

QCoro::Task<void> InboxPageState::_marcarTudo() {
  Guarda eu(this);
  try {
    auto pedido = telas_da_conta::cliente(estado(), false);
    GUARDADO(eu, const std::shared_ptr<QbSync> c = co_await pedido);
    if (c) {
      auto marcar = c->marcarTodasLidas();
      GUARDADO(eu, co_await marcar);
    }
  } catch (...) {
    // As in _fechou, a failed marking is silent and leaves the list as it was.
    co_return;
  }
  auto recarga = _carregar();
  GUARDADO(eu, co_await recarga);
}

// ================================================================ invoices

FaturasPageState::FaturasPageState(QObject *parent) : QObject(parent) {}

QCoro::Task<void> FaturasPageState::_carregar() {
  Guarda eu(this);
  const quint64 minha = ++_geracao;
  _carregando = true;
  _erro.clear();
  Q_EMIT mudou();
  std::exception_ptr falha;
  Json doc;
  try {
    auto pedido = telas_da_conta::cliente(estado(), false);
    GUARDADO(eu, const std::shared_ptr<QbSync> c = co_await pedido);
    if (!c) throw SemConta(traduzir("Entre na sua conta para ver as faturas.").toStdString());
    // Kept for _verComprovante, and set before the payments are read, so receipts have a client
    // even if that reading fails. An overtaken load must not replace the newer one's client.
    if (minha == _geracao) _cliente = c;
    auto leitura = c->pagamentos();
    GUARDADO(eu, Json lido = co_await leitura);
    doc = std::move(lido);
  } catch (...) {
    falha = std::current_exception();
  }
  if (!eu || minha != _geracao) co_return;
  if (falha) {
    _erro = telas_da_conta::mensagem(falha);
  } else {
    _faturas = objetos(doc);
    _assinatura = uso::objeto(doc, "assinatura");
  }
  // Success and failure both go back to the first tab and the first 20 invoices. A failure keeps
  // the invoices and subscription read before.
  _aba = uso::AbaFatura::todas;
  _mostrando = 20;
  _carregando = false;
  Q_EMIT mudou();
}

// The cases are tried in order: administrator, active subscription, free plan. An administrator
// who also has a subscription therefore sees only the first card.
QVariantMap FaturasPageState::cartao() const {
  auto linha = [](const QString &rotulo, const QString &valor) {
    return QVariantMap{{QStringLiteral("rotulo"), rotulo}, {QStringLiteral("valor"), valor}};
  };
  // The souAdmin hook, when assigned, takes the place of the application state's answer.
  const bool admin = souAdmin ? souAdmin() : estado().souAdmin();
  if (admin)
    return {{QStringLiteral("cor"), QStringLiteral("primaria")},
            {QStringLiteral("icone"), QStringLiteral("estrela")},
            {QStringLiteral("titulo"), traduzir("Acesso da casa")},
            {QStringLiteral("linhas"), QVariantList{linha(traduzir("Plano"), traduzir("Administrador")),
                                                    linha(traduzir("Cota"), traduzir("sem limite")),
                                                    linha(traduzir("Próximo pagamento"), formatarDinheiro(0))}},
            {QStringLiteral("nota"), traduzir("Contas de administrador não são cobradas.")}};
  const Json &a = _assinatura;
  if (json::booleano(a, "ativa")) {
    const bool cancelada = json::booleano(a, "cancelada");
    // One date serves two lines: the end of the active period and, unless the renewal is
    // cancelled, the day of the next payment. A cancelled plan shows a dash there.
    const qint64 expira = uso::n(a, "expira_em");
    QString plano = uso::texto(a, "plano_nome");
    if (plano.isEmpty()) plano = uso::texto(a, "plano");
    return {{QStringLiteral("cor"), cancelada ? QStringLiteral("#B45309") : QStringLiteral("#16A34A")},
            {QStringLiteral("icone"), cancelada ? QStringLiteral("relogio") : QStringLiteral("certo")},
            {QStringLiteral("titulo"), plano},
            {QStringLiteral("linhas"),
             QVariantList{linha(traduzir("Ativo até"), formatarDataEpoch(expira)),
                          linha(traduzir("Próximo pagamento"),
                                cancelada ? QStringLiteral("—")
                                          : formatarDinheiro(uso::n(a, "proximo_valor_centavos")) + QStringLiteral(" · ") +
                                                formatarDataEpoch(expira))}},
            {QStringLiteral("nota"), cancelada ? traduzir("Renovação desligada: no fim do período a conta volta para o gratuito.")
                                               : traduzir("Não há débito automático: perto do fim a gente avisa e você renova se quiser.")}};
  }
  return {{QStringLiteral("cor"), QStringLiteral("suave")},
          {QStringLiteral("icone"), QStringLiteral("info")},
          {QStringLiteral("titulo"), traduzir("Plano gratuito")},
          {QStringLiteral("linhas"), QVariantList{linha(traduzir("Próximo pagamento"), formatarDinheiro(0))}},
          {QStringLiteral("nota"), traduzir("Você não tem cobrança ativa.")}};
}

// Counts come from all the invoices, whatever tab or page is showing. The order of the names must
// match the numbers escolherAba takes: 1 waiting, 2 paid, 3 overdue.
QVariantList FaturasPageState::abas() const {
  const auto contagem = uso::contarFaturas(_faturas);
  const QList<std::pair<uso::AbaFatura, const char *>> nomes{{uso::AbaFatura::todas, "Todas"},
                                                              {uso::AbaFatura::aguardando, "Aguardando"},
                                                              {uso::AbaFatura::pagas, "Pagas"},
                                                              {uso::AbaFatura::vencidas, "Vencidas"}};
  QVariantList r;
  for (const auto &[aba, nome] : nomes)
    r.append(QString(traduzir(nome) + QStringLiteral(" (") + QString::number(contagem.value(aba)) + u')'));
  return r;
}

QVariantList FaturasPageState::linhas() const {
  const QList<Json> da = uso::filtrarFaturas(_faturas, _aba);
  QVariantList r;
  // Filtered first and cut afterwards, so _mostrando counts invoices of the chosen tab. It may
  // exceed the list, hence both bounds.
  for (qsizetype i = 0; i < da.size() && i < _mostrando; ++i) {
    const Json &f = da[i];
    const uso::Situacao s = uso::situacao(json::str(f, "status"));
    r.append(QVariantMap{{QStringLiteral("id"), uso::texto(f, "id")},
                         {QStringLiteral("plano"), uso::texto(f, "plano_nome")},
                         {QStringLiteral("situacao"), s.rotulo},
                         {QStringLiteral("cor"), s.cor},
                         {QStringLiteral("icone"), s.icone},
                         {QStringLiteral("data"), formatarDataEpoch(uso::n(f, "criado_em"))},
                         {QStringLiteral("valor"), formatarDinheiro(uso::n(f, "valor_centavos"))},
                         {QStringLiteral("pix"), json::str(f, "metodo") == u"pix"},
                         {QStringLiteral("paga"), uso::faturaPaga(f)}});
  }
  return r;
}

// Shows how many are still hidden. With 45 invoices it ends in "(25)" at 20 shown and "(5)" at 40,
// and is empty at 60.
QString FaturasPageState::carregarMaisTexto() const {
  const qsizetype total = uso::filtrarFaturas(_faturas, _aba).size();
  if (total <= _mostrando) return {};
  return traduzir("Carregar mais") + QStringLiteral(" (") + QString::number(total - _mostrando) + u')';
}

// Appears only once everything is shown and the list was longer than one page of 20: 45 invoices
// give text at 60 shown, while 20 or fewer never do.
QString FaturasPageState::totalTexto() const {
  const qsizetype total = uso::filtrarFaturas(_faturas, _aba).size();
  if (total > _mostrando || total <= 20) return {};
  return QString::number(total) + u' ' + traduzir("cobranças");
}

// Any number other than 1, 2 or 3 means all invoices. The new tab starts again at 20, whatever the
// previous one had grown to.
void FaturasPageState::escolherAba(int a) {
  _aba = a == 1 ? uso::AbaFatura::aguardando : a == 2 ? uso::AbaFatura::pagas : a == 3 ? uso::AbaFatura::vencidas : uso::AbaFatura::todas;
  _mostrando = 20;
  Q_EMIT mudou();
}

void FaturasPageState::carregarMais() {
  _mostrando += 20;
  Q_EMIT mudou();
}

QVariantMap FaturasPageState::camposDoComprovante(const Json &c) {
  return {{QStringLiteral("numero"), QString(QStringLiteral("Nº ") + uso::texto(c, "numero"))},
          {QStringLiteral("produto"), uso::texto(c, "produto")},
          {QStringLiteral("plano"), uso::texto(c, "plano_nome")},
          {QStringLiteral("valor"), formatarDinheiro(uso::n(c, "valor_centavos"))},
          {QStringLiteral("metodo"), uso::texto(c, "metodo").toUpper()},
          {QStringLiteral("pagoEm"), formatarDataEpoch(uso::n(c, "pago_em"))},
          {QStringLiteral("emitente"), uso::texto(c, "emitente")}};
}

QCoro::Task<void> FaturasPageState::_verComprovante(QString id) {
  Guarda eu(this);
  // A share of its own keeps this client alive through the await, even if a reload replaces
  // _cliente meanwhile. It is null until a load has obtained a client.
  const std::shared_ptr<QbSync> c = _cliente;
  if (!c) {
    Q_EMIT barra(traduzir("Comprovante indisponível."));
    co_return;
  }
  std::exception_ptr falha;
  Json recibo;
  try {
    auto pedido = c->comprovante(id);
    GUARDADO(eu, Json lido = co_await pedido);
    recibo = std::move(lido);
  } catch (...) {
    falha = std::current_exception();
  }
  if (!eu) co_return;
  if (falha) {
    Q_EMIT barra(telas_da_conta::mensagem(falha));
    co_return;
  }
  // Stored before the signal goes out, so a slot that runs at once already finds the new receipt.
  // A failed request returns earlier and leaves the previous receipt in place.
  _comprovante = recibo.is_object() ? recibo : Json::object();
  Q_EMIT comprovante(camposDoComprovante(_comprovante));
}

void FaturasPageState::copiarComprovante() {
  if (QClipboard *area = QGuiApplication::clipboard()) area->setText(textoCopiado());
  Q_EMIT barra(traduzir("Comprovante copiado"));
}
