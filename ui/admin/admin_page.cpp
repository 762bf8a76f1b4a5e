/*
 * Feeds the account list: a load fetches and parses the accounts, _recalcular() filters them into
 * visible indices, and the list model turns those indices into rows for QML. Changes to the view,
 * filters, masking or search text rerun the filtering over the accounts already loaded, and a
 * pause in typing also asks the server again. Rows point straight into the state's account vector,
 * so the model has to be emptied before that vector is replaced or cleared. Loads are numbered,
 * and one that is no longer the newest applies nothing.
 */
#include "ui/admin/admin_page.h"

#include "core/conversa/app_state.h"
#include "data/base/guarda.h"
#include "data/base/memoria_livre.h"
#include "data/base/no_trabalhador.h"
#include "data/base/traducao.h"
#include "ui/admin/admin_ui.h"
#include "llm/llm_exception.h"

#include <QCoroFuture>

namespace {
QString t(const char *s) { return traducao::traduzir(QString::fromUtf8(s)); }
} // namespace

// ---------------------------------------------------------------- rows

QHash<int, QByteArray> ContasDaAdmin::roleNames() const {
  // QML reads rows by these names, and the Tudo role builds its map from this table, so a role
  // added to the enum needs an entry here to reach either.
  return {{Nome, "nome"},         {Email, "email"},       {Letra, "letra"},     {Modelo, "modelo"},
          {Presenca, "presenca"}, {Online, "online"},     {Minha, "minha"},     {Admin, "admin"},
          {Suspensa, "suspensa"}, {Acessos, "acessos"},   {Tokens, "tokens"},   {Posicao, "posicao"},
          {RankingMudo, "rankingMudo"}, {Tom, "tom"},     {Chips, "chips"},     {ChipsAMais, "chipsAMais"},
          {Id, "contaId"},        {Foto, "foto"},         {Tudo, "linhaDaConta"}};
}

void ContasDaAdmin::trocar(std::vector<Linha> linhas, bool mascarar, bool ranking, QDateTime agora) {
  beginResetModel();
  _linhas = std::move(linhas);
  _mascarar = mascarar;
  _ranking = ranking;
  _agora = std::move(agora);
  // Entries are keyed by account address, and a new list may place another account at the same
  // address, so cached results must not outlive the rows.
  _fotoLegivel.clear();
  endResetModel();
}

QVariant ContasDaAdmin::data(const QModelIndex &i, int papel) const {
  if (!i.isValid() || i.row() < 0 || size_t(i.row()) >= _linhas.size()) return {};
  const Linha &l = _linhas[size_t(i.row())];
  const admin::Conta &c = *l.conta;
  // The mask numbers rows from 1 by their place on screen: posicao 3 becomes "Conta protegida 4".
  // A name that is blank after trimming gets a placeholder, which also gives Letra a first
  // character to read.
  auto nome = [&]() -> QString {
    if (_mascarar) return t("Conta protegida") + u' ' + QString::number(l.posicao + 1);
    const QString n = c.nome.trimmed();
    return n.isEmpty() ? t("Conta sem nome") : n;
  };
  switch (papel) {
  case Nome: return nome();
  case Email: return _mascarar ? t("Identidade protegida") : c.email;
  case Letra: {
    if (_mascarar) return QStringLiteral("C");
    const QString n = nome();
    // A character outside the basic plane takes two QChar units, and cutting after one would leave
    // half a surrogate pair.
    return n.left(n.at(0).isHighSurrogate() ? 2 : 1).toUpper();
  }
  case Modelo: return c.modelo;
  case Presenca:
    // Last access is measured from the moment the rows were last rebuilt, so the text stands still
    // until the next rebuild.
    return c.online ? QString(t("Online") + QStringLiteral(" · ") + c.aparelhosOnline)
                    : admin::ultimoAcesso(c.ativoEm, _agora);
  case Online: return c.online;
  case Minha: return l.minha;
  case Admin: return c.admin();
  case Suspensa: return c.suspensa();
  case Acessos: return QString(admin::numero(c.chamadas30) + u' ' + t("acessos em 30 dias"));
  case Tokens: return QString(admin::numero(c.tokens30) + u' ' + t("tokens"));
  case Posicao: return _ranking ? QString(QStringLiteral("#") + QString::number(l.posicao + 1)) : QString();
  // Positions count from 0: false for the first three rows, true from the fourth on, whatever the
  // view.
  case RankingMudo: return l.posicao >= 3;
  case Tom:
    // Suspension wins over presence, so a suspended account that is online still gets danger.
    return c.suspensa() ? QStringLiteral("danger") : c.online ? QStringLiteral("success") : QStringLiteral("brand");
  case Chips: {
    QVariantList r;
    for (const admin::Conta::Chip &ch : c.chips)
      r << QVariantMap{{QStringLiteral("texto"), ch.texto}, {QStringLiteral("online"), ch.online}};
    return r;
  }
  case ChipsAMais: return c.chipsAMais;
  case Id: return c.id;
  case Foto: {
    // None while masked: the picture would tell who the account is.
    if (_mascarar || c.foto.isEmpty()) return QString();
    // The decoding check runs once per account until trocar() clears the cache, so scrolling back
    // to a row reuses the result. A picture that cannot be decoded yields an empty string.
    auto it = _fotoLegivel.find(&c);
    if (it == _fotoLegivel.end()) it = _fotoLegivel.insert(&c, !AppState::_lerAvatar(c.foto).isEmpty());
    return *it ? c.foto : QString();
  }
  case Tudo: {
    // Every value of the row at once, for the row's one binding.
    QVariantMap m;
    // Tudo itself is skipped below, since asking data() for it here would recurse without end.
    const QHash<int, QByteArray> nomes = roleNames();
    for (auto it = nomes.cbegin(); it != nomes.cend(); ++it)
      if (it.key() != Tudo) m.insert(QString::fromLatin1(it.value()), data(i, it.key()));
    return m;
  }
  default: break;
  }
  return {};
}

// ---------------------------------------------------------------- page

AdminPageState::AdminPageState(QObject *parent) : QObject(parent) { carregar(false); }

// The waiting callback captures this, so the timer is dropped before any member is destroyed.
AdminPageState::~AdminPageState() { _esperaBusca.reset(); }

void AdminPageState::setBusca(const QString &b) {
  // Unchanged text neither restarts the pause nor notifies, which also keeps a two-way binding
  // from looping.
  if (b == _busca) return;
  _busca = b;
  Q_EMIT buscaMudou();
  _aoBuscar();
}

// The loaded accounts are filtered at once, and the server is asked after 450 ms without a change.
// Each change replaces the timer: with edits at 0 and 200 ms, the request goes out at 650 ms. That
// load is silent, so it raises atualizando and not carregando.
void AdminPageState::_aoBuscar() {
  _recalcular();
  _esperaBusca.reset();
  _esperaBusca = ganchosDaAdmin().temporizacao(std::chrono::milliseconds(450), false, [this] { carregar(true); });
}

void AdminPageState::setVista(const QString &v) {
  // A value outside the three views is ignored and the current view stays.
  if (v == _f.vista || (v != u"contas" && v != u"online" && v != u"ranking")) return;
  _f.vista = v;
  _recalcular();
}

void AdminPageState::setMostrarTecnicas(bool m) {
  if (m == _f.mostrarTecnicas) return;
  _f.mostrarTecnicas = m;
  _recalcular();
}

void AdminPageState::setOcultarIdentidades(bool o) {
  if (o == _ocultar) return;
  _ocultar = o;
  // data() reads the mask from the model, so the rows must be handed over again for names, letters
  // and pictures to change.
  _recalcular();
}

void AdminPageState::selecionarFiltro(const QString &valor) {
  // valor is one of the strings made by itensFiltro(), such as "papel:admins". The rows are
  // rebuilt only when the helper returns true.
  if (admin::selecionarFiltro(valor, _f.papel, _f.modelo)) _recalcular();
}

// Refreshes what is derived from _contas in order of dependence: indices, figures, rows, then a
// single mudou. listaMudou must be true after _contas changes, or the figures and model names
// would describe the old list.
void AdminPageState::_recalcular(bool listaMudou) {
  _f.busca = _busca;
  _visiveis = admin::visiveis(_contas, _f);
  const QDateTime agora = ganchosDaAdmin().agora();
  // The figures depend on mostrarTecnicas but not on the search text or the other filters, so
  // typing does not recount the whole list.
  if (listaMudou || _figurasComTecnicas != _f.mostrarTecnicas) {
    _figuras = admin::figuras(_contas, _f.mostrarTecnicas, agora.toSecsSinceEpoch());
    _figurasComTecnicas = _f.mostrarTecnicas;
  }
  if (listaMudou) _modelos = admin::modelos(_contas);
  std::optional<QString> eu;
  AppState &estado = ganchosDaAdmin().estado();
  if (estado.conta) eu = estado.conta->email;
  std::vector<ContasDaAdmin::Linha> linhas;
  linhas.reserve(_visiveis.size());
  for (size_t i = 0; i < _visiveis.size(); ++i) {
    const admin::Conta &c = _contas[size_t(_visiveis[i])];
    // posicao is the place in the filtered list, not in _contas: with _visiveis {7, 2}, account 7
    // gets 0 and reads #1 in the ranking.
    linhas.push_back({&c, int(i), admin::ehMinha(c.email, eu)});
  }
  _modelo.trocar(std::move(linhas), _ocultar, _f.vista == u"ranking", agora);
  Q_EMIT mudou();
}

QVariantList AdminPageState::figurasDaTela() const {
  auto m = [](const char *icone, qint64 valor, const char *rotulo, const char *legenda, const char *tom,
              const char *acao) {
    // A card can be tapped when its action text is not empty, which here is just the online one.
    return QVariantMap{{QStringLiteral("icone"), QString::fromUtf8(icone)},
                       {QStringLiteral("valor"), admin::numero(double(valor))},
                       {QStringLiteral("rotulo"), t(rotulo)},
                       {QStringLiteral("legenda"), t(legenda)},
                       {QStringLiteral("tom"), QString::fromLatin1(tom)},
                       {QStringLiteral("acao"), QString::fromLatin1(acao)},
                       {QStringLiteral("tocavel"), *acao != 0}};
  };
  return {m("pessoa", _figuras.contas, "Contas", "pessoas cadastradas", "brand", ""),
          m("presenca", _figuras.online, "Online agora", "presença confirmada", "success", "online"),
          m("relogio", _figuras.ativos7d, "Ativos em 7 dias", "último acesso registrado", "warning", ""),
          m("estrela", _figuras.tokensHoje, "Tokens hoje", "consumo das contas", "brand", "")};
}

QString AdminPageState::resultado() const {
  return admin::contagemDeResultados(int(_visiveis.size()), int(_contas.size()));
}

// An empty result means that none of the three role filters is in force.
QString AdminPageState::rotuloDoPapel() const {
  if (_f.papel == u"usuarios") return t("Usuários");
  if (_f.papel == u"admins") return t("Admins");
  if (_f.papel == u"suspensas") return t("Suspensas");
  return {};
}

// Headings and entries share one list, told apart by tipo. In valor, the part before the colon
// names the filter to change. Model names are shown untranslated, and their heading is left out
// when there are none.
QVariantList AdminPageState::itensFiltro() const {
  auto cabeca = [](const char *titulo) {
    return QVariantMap{{QStringLiteral("tipo"), QStringLiteral("secao")}, {QStringLiteral("titulo"), t(titulo)}};
  };
  auto item = [](const QString &titulo, const QString &valor, const QString &modelo = {}) {
    return QVariantMap{{QStringLiteral("tipo"), QStringLiteral("entrada")},
                       {QStringLiteral("titulo"), titulo},
                       {QStringLiteral("valor"), valor},
                       {QStringLiteral("modelo"), modelo}};
  };
  QVariantList r{cabeca("Tipo de conta"),
                 item(t("Todos"), QStringLiteral("papel:todos")),
                 item(t("Usuários"), QStringLiteral("papel:usuarios")),
                 item(t("Admins"), QStringLiteral("papel:admins")),
                 item(t("Suspensas"), QStringLiteral("papel:suspensas"))};
  if (!_modelos.isEmpty()) {
    r << cabeca("Modelos");
    for (const QString &m : _modelos) r << item(m, QStringLiteral("modelo:") + m, m);
  }
  r << item(t("Limpar filtros"), QStringLiteral("limpar:"));
  return r;
}

void AdminPageState::carregar(bool silencioso) { _tarefas.iniciar(_carregar(silencioso)); }

QCoro::Task<void> AdminPageState::_carregar(bool silencioso) {
  Guarda eu(this);
  // Suppose load 1 raised _carregando and a silent load 2 then raised _atualizando. Load 1 leaves
  // at the generation check and load 2 lowers both flags, which is why the end clears both
  // whatever silencioso was.
  const int g = ++_geracao;
  _erro.reset();
  if (silencioso) _atualizando = true;
  else _carregando = true;
  Q_EMIT mudou();
  std::exception_ptr falha;
  std::vector<admin::Conta> novas;
  try {
    auto pedido = admin::cliente(ganchosDaAdmin().estado());
    GUARDADO(eu, std::optional<QbSync> cliente = co_await pedido);
    if (!cliente) throw FalhaDaAdmin(QStringLiteral("Entre na sua conta."));
    // The text is read after the wait for the client, so edits made during that wait are included.
    auto contas = cliente->adminContas(_busca.trimmed());
    // The client lives in this frame: the request ends before the page is
    // looked at again.
    Json resposta = co_await contas;
    // 100,000 summaries take a few hundred milliseconds to read, and as
    // long to free: both on a worker.
    struct Lidas {
      std::vector<admin::Conta> contas;
      // Carries a parse failure back from the worker as a value, to be thrown as an exception in
      // the coroutine.
      bool invalida = false;
    };
    auto leitura = noTrabalhador([r = std::move(resposta)]() mutable {
      Lidas l;
      try {
        l.contas = admin::lerContas(r);
      } catch (const std::exception &) {
        l.invalida = true;
      }
      // The JSON is released before free memory is handed back, so that what it occupied can be
      // part of what is returned.
      r = Json();
      devolverMemoriaLivre();
      return l;
    });
    Lidas lidas = co_await leitura;
    if (lidas.invalida) throw LlmException(QStringLiteral("Resposta inválida do servidor."));
    novas = std::move(lidas.contas);
  } catch (...) {
    falha = std::current_exception();
  }
  if (!eu || g != _geracao) co_return;
  if (falha) {
    // Failures other than a refusal keep the accounts already loaded, with the error beside them.
    _erro = admin::textoDaFalha(falha);
    // Nothing the service refused stays on screen.
    if (admin::recusada(falha)) {
      // The rows go before the accounts they point to. Clearing _contas first would leave the
      // model holding dangling pointers that a view could still read.
      _modelo.trocar({}, _ocultar, false, QDateTime());
      _contas.clear();
    }
  } else {
    // The same order holds here, because the assignment frees the old accounts.
    _modelo.trocar({}, _ocultar, false, QDateTime());
    _contas = std::move(novas);
  }
  _carregando = false;
  _atualizando = false;
  // This also emits the mudou that announces the lowered flags and the error.
  _recalcular(true);
}
