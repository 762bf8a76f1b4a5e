/*
 * Turns the team inbox into the rows, counts and labels of a collapsible list section. Nothing is
 * cached: the getters read the inbox again when QML asks, and the single signal `mudou` tells QML
 * to ask. That signal is forwarded from the inbox, the layout and the hosted page, and the toggles
 * raise it too. The collapsed state is the one choice written to the store; the other two toggles
 * last as long as the object.
 */
#include "ui/equipe/secao_na_tela.h"

#include "core/shell/idioma.h"
#include "data/base/texto.h"
#include "data/preferencias/store.h"
#include "equipe/caixa_da_equipe.h"
#include "equipe/acoes_da_conversa.h"
#include "equipe/chats_da_equipe.h"
#include "equipe/operacoes_da_equipe.h"
#include "equipe/sala_da_equipe.h"
#include "ui/comum/layout_da_tela.h"
#include "ui/equipe/sala_na_tela.h"

namespace {
// What a one-line row can show; the rest of a long text is never drawn.
constexpr qsizetype kTextoDaLinha = 240;
QString traduzido(const QString &s) { return Idioma::instance().texto(s); }
QString curto(const QString &s) { return texto::cortar(s, kTextoDaLinha); }
} // namespace

// Allocated once and not deleted, so it outlives the objects connected to it, even during static
// destruction at exit.
TelaHospedada &TelaHospedada::instance() {
  static auto *t = new TelaHospedada();
  return *t;
}

// The hook's answer wins. An unset hook or an empty key falls back to the layout's own current
// page; the test of `atual` matters because calling an empty std::function throws.
QString TelaHospedada::chave() const {
  if (atual) {
    const QString c = atual();
    if (!c.isEmpty()) return c;
  }
  return TelasNoLayout::instance().atual();
}

// Returns a reference to the static pointer, so a test assigns through it. It has to do so before
// building the section, whose constructor picks the inbox and store it connects to and reads from.
CaixaDaEquipe *&SecaoEquipeNaTela::caixaDeTeste() {
  static CaixaDaEquipe *c = nullptr;
  return c;
}
Store *&SecaoEquipeNaTela::storeDeTeste() {
  static Store *s = nullptr;
  return s;
}

SecaoEquipeNaTela::SecaoEquipeNaTela(QObject *parent) : QObject(parent) {
  Store &store = storeDeTeste() ? *storeDeTeste() : Store::instance();
  _recolhida = store.lerBool(kPreferencia, false);
  // There may be no inbox at all, in which case the section still works and shows itself as empty.
  if (CaixaDaEquipe *c = _caixa()) connect(c, &CaixaDaEquipe::mudou, this, &SecaoEquipeNaTela::mudou);
  connect(&TelasNoLayout::instance(), &TelasNoLayout::mudou, this, &SecaoEquipeNaTela::mudou);
  connect(&TelaHospedada::instance(), &TelaHospedada::mudou, this, &SecaoEquipeNaTela::mudou);
}

CaixaDaEquipe *SecaoEquipeNaTela::_caixa() const {
  return caixaDeTeste() ? caixaDeTeste() : CaixaDaEquipe::existente();
}

QList<ConversaDaCaixa> SecaoEquipeNaTela::_doInbox() const {
  const CaixaDaEquipe *c = _caixa();
  return c ? c->conversas : QList<ConversaDaCaixa>();
}

QList<ConversaDaCaixa> SecaoEquipeNaTela::_salas() const { return secao_equipe::conversasDaSecao(_doInbox()); }

// Archived rooms count as content too: with no active room but one archived, the section is still
// not empty, so its sub-section can be reached.
bool SecaoEquipeNaTela::vazia() const {
  return _salas().isEmpty() && secao_equipe::arquivadasDaSecao(_doInbox()).isEmpty();
}

QString SecaoEquipeNaTela::quandoDe(qint64 segundos, const QDateTime &agora) {
  if (segundos < 1) return {};
  return equipe::_horaDaLista(segundos, agora);
}

// Flattens one conversation into the map a row binds to. `selecionada` is a page key such as
// "sala-12", not a bare room id.
QVariantMap SecaoEquipeNaTela::linhaDe(const ConversaDaCaixa &c, const QString &selecionada, const QDateTime &agora) {
  const Json &m = c.mapa();
  const QString tipo = c.tipo();
  const bool direta = tipo == u"direta";
  const bool silenciada = equipe::verdade(m, "silenciada");
  // Clamped while still 64 bits wide, so the later cast to int cannot overflow: 2,500,000 becomes
  // 1,000,000 and -3 becomes 0.
  const qint64 naoLidas = std::clamp<qint64>(c.naoLidas(), 0, 1'000'000);
  const std::optional<Json> ultima = c.ultima();
  const bool minha = ultima && equipe::verdade(*ultima, "minha");
  // The preview is cut before the mark-up goes: a message of megabytes
  // costs a row no more than its first line.
  QString previa = ultima ? textoSemMarcacao(curto(equipe::texto(*ultima, "texto"))) : QString();
  // Outside direct rooms the reader needs to know who spoke, so someone else's message gets its
  // author's first name: "Ana Souza" writing "Oi" gives "Ana: Oi". SectionSkipEmpty makes leading
  // spaces in the name harmless.
  if (!direta && ultima && !minha && !previa.isEmpty()) {
    const QString autor = equipe::texto(*ultima, "autor");
    const QString primeiro = curto(autor.section(u' ', 0, 0, QString::SectionSkipEmpty));
    if (!primeiro.isEmpty()) previa = primeiro + QStringLiteral(": ") + previa;
  }
  // The seed starts as the room's id. In a direct room the contact's id replaces it when there is
  // one, so the seed follows the person and not the room.
  QString semente = c.id();
  bool online = false;
  if (direta) {
    if (const std::optional<Json> contato = c.contato()) {
      const QString id = equipe::texto(*contato, "id");
      if (!id.isEmpty()) semente = id;
      online = equipe::verdade(*contato, "online");
    }
  }
  const bool selec = !selecionada.isEmpty() && selecionada == QStringLiteral("sala-") + c.id();
  // A muted room with 5 unread messages still reports 5 in `naoLidas` but is not highlighted.
  // Being the open page makes it bold all the same.
  const bool destaque = naoLidas > 0 && !silenciada;
  // The preview is cut a second time here because the author's name may have pushed it past the
  // row's limit.
  return {{QStringLiteral("id"), c.id()},
          {QStringLiteral("equipeId"), c.equipeId()},
          {QStringLiteral("tipo"), tipo},
          {QStringLiteral("nome"), curto(c.nome())},
          {QStringLiteral("titulo"), tipo == u"canal" ? QStringLiteral("# ") + curto(c.nome()) : curto(c.nome())},
          {QStringLiteral("previa"), curto(previa)},
          {QStringLiteral("minha"), minha && !previa.isEmpty()},
          {QStringLiteral("leitura"), ultima ? equipe::texto(*ultima, "leitura") : QString()},
          {QStringLiteral("fixada"), c.fixada()},
          {QStringLiteral("silenciada"), silenciada},
          {QStringLiteral("quando"), quandoDe(c.quando(), agora)},
          {QStringLiteral("naoLidas"), int(naoLidas)},
          {QStringLiteral("destaque"), destaque},
          {QStringLiteral("negrito"), destaque || selec},
          {QStringLiteral("selecionada"), selec},
          {QStringLiteral("foto"), c.foto()},
          {QStringLiteral("semente"), semente},
          {QStringLiteral("online"), online},
          {QStringLiteral("icone"), direta ? QString() : tipo == u"canal" ? QStringLiteral("#") : QStringLiteral("equipe")},
          {QStringLiteral("registro"), acoes_equipe::paraVariant(m)}};
}

QVariantList SecaoEquipeNaTela::linhas() const {
  const QList<ConversaDaCaixa> salas = _salas();
  const QString atual = TelaHospedada::instance().chave();
  // One instant serves the whole list, so rows built around midnight agree on what today is.
  const QDateTime agora = QDateTime::currentDateTime();
  QVariantList r;
  // Cutting the count before the loop means the hidden rooms cost no row building.
  const qsizetype n = _todas ? salas.size() : std::min<qsizetype>(salas.size(), kPrimeiras);
  r.reserve(n);
  for (qsizetype i = 0; i < n; ++i) r << linhaDe(salas[i], atual, agora);
  return r;
}

QVariantList SecaoEquipeNaTela::arquivadas() const {
  // While the sub-section is closed no row is built; its heading can rely on `quantasArquivadas`
  // instead.
  if (!_arquivadasAbertas) return {};
  const QString atual = TelaHospedada::instance().chave();
  const QDateTime agora = QDateTime::currentDateTime();
  QVariantList r;
  for (const ConversaDaCaixa &c : secao_equipe::arquivadasDaSecao(_doInbox())) r << linhaDe(c, atual, agora);
  return r;
}

int SecaoEquipeNaTela::quantasArquivadas() const {
  return int(secao_equipe::arquivadasDaSecao(_doInbox()).size());
}

// Independent of `_todas`: 11 rooms give 3 whether or not the list is expanded, and 8 or fewer
// give 0.
int SecaoEquipeNaTela::escondidas() const { return std::max(0, int(_salas().size()) - kPrimeiras); }

int SecaoEquipeNaTela::total() const {
  // The minimum is taken in 64 bits before narrowing to int, with the same ceiling as a row's own
  // count.
  return int(std::min<qint64>(secao_equipe::naoLidasDaSecao(_doInbox()), 1'000'000));
}

QString SecaoEquipeNaTela::rotuloDoMais() const {
  if (_todas) return traduzido(QStringLiteral("Mostrar menos"));
  return traduzido(QStringLiteral("mais")) + u' ' + QString::number(escondidas());
}

void SecaoEquipeNaTela::alternarRecolhida() {
  _recolhida = !_recolhida;
  // Raised before the write, so the screen does not wait for the store.
  Q_EMIT mudou();
  Store &store = storeDeTeste() ? *storeDeTeste() : Store::instance();
  // A failure to store only forgets the choice at the next start.
  auto escrita = [](Store *s, bool valor) -> QCoro::Task<void> {
    try {
      co_await s->gravar(kPreferencia, Json(valor));
    } catch (...) {
    }
  };
  escrita(&store, _recolhida);
}

void SecaoEquipeNaTela::alternarTodas() {
  _todas = !_todas;
  Q_EMIT mudou();
}

void SecaoEquipeNaTela::alternarArquivadas() {
  _arquivadasAbertas = !_arquivadasAbertas;
  Q_EMIT mudou();
}

void SecaoEquipeNaTela::abrir(const QString &sala, const QString &equipe) {
  if (sala.isEmpty()) return;
  SalaNaTela::abrirSalaDaEquipe(sala, equipe);
}
