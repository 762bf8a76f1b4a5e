/*
 * Drives one open conversation for the view: it reads messages and draft from the local store,
 * turns them into list rows, and sends texts, notes, files and voice recordings. The work runs as
 * coroutines started through _tarefas, and flags such as _enviando, _sugerindo and _escolhendo
 * keep a second tap from starting the same job again. iniciar comes first and connects to the
 * shared MensagensEstado; each later change there leads through _mudou to _recarregar and _montar,
 * which rebuilds the rows from _mensagens. _campo mirrors the text field, so it feeds the draft,
 * the caption of an attachment and the final save in encerrar. Since an await can end after the
 * object is gone, the coroutines test their Guarda before they touch members again.
 */
#include "ui/mensageiro/conversa_de_mensagens.h"

#include "data/base/guarda.h"
#include "data/base/json.h"
#include "mensagens/mensageiros.h"
#include "mensagens/mensagens_api.h"
#include "mensagens/equipe_da_caixa.h"
#include "mensagens/mensagens_estado.h"
#include "mensagens/midia_mensagens.h"
#include "ui/mensageiro/equipe_na_tela.h"
#include "ui/mensageiro/visual_do_mensageiro.h"

#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <memory>

using namespace std::chrono_literals;
using visual::t;

namespace {

// Size of the first read and of an older page. A full page is taken as a sign that there is more:
// 80 rows leave _temMais true, 79 mean the start of the conversation was reached.
constexpr int kPagina = 80;

// Role names of the row model. They must match the keys that _montar writes into its maps; a day
// row fills just three of them.
QList<QByteArray> papeis() {
  return {"chave",   "tipo",     "id",        "texto",     "minha",    "hora",      "tique",  "origem",
          "citada",  "temCitacao", "modelo",  "local",     "semTexto", "erro",      "reacao", "midiaId",
          "midiaTipo", "midiaMime", "midiaNome", "temMidia", "autor",  "diaTexto"};
}

// Builds the small origin label from the parts that apply. A colleague's name is cut at the first
// space and one's own is left out, so "Ana Souza" with pelaIa set gives "Ana · pela IA" before
// translation. With no part the result is empty.
QString origemDe(const MensagemMsg &m, const QString &meuId) {
  QStringList partes;
  if (!m.porId.isEmpty() && m.porId != meuId && !m.porNome.isEmpty()) partes << m.porNome.section(u' ', 0, 0);
  if (m.pelaIa) partes << t("pela IA");
  if (m.origem == u"eco") partes << t("pelo celular");
  if (m.origem == u"historico") partes << t("importada");
  return partes.join(QStringLiteral(" · "));
}

QString textoDoDia(const QDate &dia, qint64 agoraS) {
  const QDate hoje = QDateTime::fromSecsSinceEpoch(agoraS).date();
  if (dia == hoje) return t("Hoje");
  // The stamp passed on is midday, 43200 s after midnight, so a clock shift of an hour still falls
  // on the same date.
  return horaDaLista(QDateTime(dia, QTime(0, 0)).toSecsSinceEpoch() + 43200, agoraS);
}

} // namespace

ConversaDeMensagens::ConversaDeMensagens(QObject *parent)
    : QObject(parent), _estado(MensagensEstado::instance()), _linhas(papeis()) {
  // digitou restarts this timer at each change, so a burst of typing ends in one save. The lambda
  // reads _campo when the timer fires, not when it was started.
  _timerRascunho.setSingleShot(true);
  connect(&_timerRascunho, &QTimer::timeout, this, [this] { _tarefas.iniciar(_salvarRascunho(_campo)); });
  _relogio.setInterval(1000);
  connect(&_relogio, &QTimer::timeout, this, &ConversaDeMensagens::relogioMudou);
}

// The view goes with its model: the draft is saved from the field's last text.
ConversaDeMensagens::~ConversaDeMensagens() { encerrar(_campo); }

// The agoraS hook, when set, replaces the system clock, which lets the day labels and the 24-hour
// window be computed for a chosen moment.
qint64 ConversaDeMensagens::_agora() const { return agoraS ? agoraS() : QDateTime::currentSecsSinceEpoch(); }

// Looks the account up afresh at each call instead of keeping it, so an account that has gone
// shows up as nullopt. Callers use that as their test for whether acting is still possible.
std::optional<ContaMensageiro> ConversaDeMensagens::_conta() const {
  return _estado ? _estado->conta(_contaId) : std::nullopt;
}

// Has effect once until encerrar is called; a repeated call would otherwise connect _mudou twice.
void ConversaDeMensagens::iniciar() {
  if (_iniciada || !_estado) return;
  _iniciada = true;
  connect(_estado, &MensagensEstado::mudou, this, &ConversaDeMensagens::_mudou);
  // The first page is read before the unread count is cleared: the count's
  // write and recount would hold the worker ahead of it.
  _tarefas.iniciar(_recarregar(true));
  _tarefas.iniciar(_estado->abrir(_contaId, _conversaId));
}

void ConversaDeMensagens::encerrar(const QString &textoDoCampo) {
  // A voice still being recorded is neither sent nor left on the disk.
  _descartarGravacao();
  // The destructor calls this again after an explicit close; the second call stops here, so the
  // draft is not written twice.
  if (!_iniciada || !_estado) return;
  _iniciada = false;
  // Disconnected before fechar, so that a change announced by the closing itself does not start a
  // reload of a view that is leaving.
  disconnect(_estado, &MensagensEstado::mudou, this, &ConversaDeMensagens::_mudou);
  _estado->fechar(_contaId, _conversaId);
  if (const auto k = _conta()) _estado->digitando(*k, _conversaId, false);
  _timerRascunho.stop();
  // Not waited for: it runs on the store's worker after the view goes.
  const QString texto = textoDoCampo;
  const QString anterior = _conversa ? _conversa->rascunho : QString();
  // Compared with the draft last known to be stored, so closing an untouched conversation writes
  // nothing.
  if (texto != anterior) {
    MensagensEstado *estado = _estado;
    const QString conta = _contaId, conversa = _conversaId;
    // The lambda captures nothing and takes its values as parameters: those are copied into the
    // coroutine frame, while captures would die with the temporary lambda at the first suspension.
    // For the same reason the guard is on the store and not on this object.
    [](MensagensEstado *e, QString c, QString v, QString tx) -> QCoro::Task<void> {
      Guarda eu(e);
      try {
        GUARDADO(eu, const std::shared_ptr<BancoMensagens> b = co_await e->banco());
        if (b) {
          GUARDADO(eu, co_await b->guardarRascunho(c, v, tx));
        }
      } catch (...) {
      }
    }(estado, conta, conversa, texto);
  }
}

// The rows are read again just when the store's revision moved. The signal goes out regardless,
// because banners such as quemResponde are read live from the store and can change without new
// messages.
void ConversaDeMensagens::_mudou() {
  if (_estado && _estado->revisao != _versaoVista) _tarefas.iniciar(_recarregar(false));
  Q_EMIT mudou();
}

QCoro::Task<void> ConversaDeMensagens::_recarregar(bool primeira) {
  Guarda eu(this);
  if (!_estado) co_return;
  // Noted before the first await: a change that lands while this read runs raises the revision
  // past it, and _mudou starts another reload.
  _versaoVista = _estado->revisao;
  // Compared again after the read, to tell whether _salvarRascunho wrote a draft in the meantime.
  const quint64 escritas = _escritasDoRascunho;
  GUARDADO(eu, const std::shared_ptr<BancoMensagens> b = co_await _estado->banco());
  if (!b) co_return;
  std::optional<ConversaMsg> c;
  QList<MensagemMsg> ms;
  // How many rows to ask for so that a reload doesn't lose pages already scrolled to. The first
  // read, or one with under 80 rows held, asks for 80; with 160 held it asks for 165, leaving room
  // for newly arrived messages.
  const auto quantasAgora = [&] { return !primeira && _mensagens.size() >= kPagina ? int(_mensagens.size()) + 5 : kPagina; };
  try {
    // Both reads queued at once: the worker runs them back to back.
    int quantas = quantasAgora();
    Pendente<std::optional<ConversaMsg>> registro = b->conversa(_contaId, _conversaId);
    Pendente<QList<MensagemMsg>> pagina = b->mensagens(_contaId, _conversaId, quantas);
    GUARDADO(eu, c = co_await registro);
    GUARDADO(eu, ms = co_await pagina);
    // An older page put in front while this read ran would be dropped by
    // it: read again with what is held now.
    while (quantasAgora() > quantas) {
      quantas = quantasAgora();
      GUARDADO(eu, ms = co_await b->mensagens(_contaId, _conversaId, quantas));
    }
  } catch (const std::exception &e) {
    if (eu) Q_EMIT aviso(textoDoErroDeMensagens(e));
    co_return;
  }
  // What this view knew of the stored draft: only one written from
  // elsewhere (the assistant's) comes into the field on a later read, not
  // the one a send has just taken out of it.
  const QString conhecido = _conversa ? _conversa->rascunho : QString();
  _conversa = c;
  _mensagens = ms;
  // Set on the first read alone. Later reloads cover just the rows already held plus a few, so
  // their size says nothing about older pages; _carregarAntigas keeps the flag from then on.
  if (primeira) _temMais = ms.size() >= kPagina;
  _carregou = true;
  _montar();
  // On a later read the stored draft enters the field when three things hold: the field is empty,
  // no draft was written here since the read began, and the stored text differs from the one known
  // before. So "" turning into "Olá" in the store is shown, while an unchanged "Olá" is not put
  // back after the field was cleared.
  const QString rascunho = c ? c->rascunho : QString();
  // A draft written here after this read began (the caption cleared once
  // its file went) makes the read's draft an old one.
  if (!primeira && (!_campo.isEmpty() || escritas != _escritasDoRascunho || rascunho == conhecido)) co_return;
  // An empty stored draft never wipes the field, and an equal one is not set again.
  if (rascunho.isEmpty() || rascunho == _campo) co_return;
  _campo = rascunho;
  Q_EMIT definirCampo(rascunho);
}

// The check for an empty list is also a precondition of the coroutine, which takes first() of
// _mensagens.
void ConversaDeMensagens::carregarAntigas() {
  // A page still being read: a second tap would put it in front twice.
  if (_carregandoAntigas || _mensagens.isEmpty()) return;
  _tarefas.iniciar(_carregarAntigas());
}

QCoro::Task<void> ConversaDeMensagens::_carregarAntigas() {
  Guarda eu(this);
  if (!_estado) co_return;
  _carregandoAntigas = true;
  Q_EMIT mudou();
  // _mensagens runs from oldest to newest, so the first entry's time is the point from which the
  // store is asked for older messages.
  const qint64 antes = _mensagens.first().ts;
  QList<MensagemMsg> pagina;
  try {
    GUARDADO(eu, const std::shared_ptr<BancoMensagens> b = co_await _estado->banco());
    if (b) {
      GUARDADO(eu, pagina = co_await b->mensagens(_contaId, _conversaId, kPagina, antes));
    }
  } catch (const std::exception &e) {
    if (eu) Q_EMIT aviso(textoDoErroDeMensagens(e));
  }
  _carregandoAntigas = false;
  // A reload while the page was read may already hold some of it.
  QSet<QString> ids;
  for (const MensagemMsg &m : _mensagens) ids << m.id;
  pagina.removeIf([&](const MensagemMsg &m) { return ids.contains(m.id); });
  // Older messages go in front, which keeps the ascending order that _montar and the next cursor
  // rely on.
  _mensagens = pagina + _mensagens;
  _temMais = pagina.size() >= kPagina;
  _montar();
}

// Linear search in the messages held now. The pointer leads into _mensagens and is valid until
// that list is next changed, so it must not be kept across an await; responder copies the message
// for that reason.
const MensagemMsg *ConversaDeMensagens::_achar(const QString &id) const {
  for (const MensagemMsg &m : _mensagens)
    if (m.id == id) return &m;
  return nullptr;
}

// Rebuilds all rows from _mensagens and hands them to the model. Messages a and b on one day and c
// on the next first give day, a, b, day, c; reversed for the bottom-up list this is c, day, b, a,
// day, so each day label is drawn above its messages.
void ConversaDeMensagens::_montar() {
  const QString meuId = _estado ? _estado->meuId() : QString();
  const bool temConta = _conta().has_value();
  const qint64 agora = _agora();
  QList<QVariantMap> linhas;
  // Starts as an invalid date, which differs from any real one, so the first message gets a day
  // row as well.
  QDate anterior;
  for (const MensagemMsg &m : _mensagens) {
    const QDate dia = QDateTime::fromSecsSinceEpoch(m.ts).date();
    if (dia != anterior) {
      linhas << QVariantMap{{QStringLiteral("chave"), QString(QStringLiteral("dia-") + dia.toString(Qt::ISODate))},
                            {QStringLiteral("tipo"), QStringLiteral("dia")},
                            {QStringLiteral("diaTexto"), textoDoDia(dia, agora)}};
      anterior = dia;
    }
    QVariantMap r;
    // The prefix keeps the keys of a note and a message with the same id apart, so that their rows
    // are not taken for one another.
    r[QStringLiteral("chave")] = QString((m.interna ? QStringLiteral("nota-") : QStringLiteral("msg-")) + m.id);
    r[QStringLiteral("tipo")] = m.interna ? QStringLiteral("nota") : QStringLiteral("msg");
    r[QStringLiteral("id")] = m.id;
    r[QStringLiteral("texto")] = visual::curto(m.texto, 20000);
    r[QStringLiteral("minha")] = m.minha;
    r[QStringLiteral("hora")] = horaCurtaDe(m.ts);
    r[QStringLiteral("tique")] = m.status;
    r[QStringLiteral("autor")] = m.porNome.isEmpty() ? t("Você") : visual::curto(m.porNome, 80);
    r[QStringLiteral("origem")] = origemDe(m, meuId);
    const bool temCitacao = !m.respondeA.isEmpty();
    r[QStringLiteral("temCitacao")] = temCitacao;
    if (temCitacao) {
      // A message that cites itself is not looked up. It gets the general text, as does one whose
      // cited message is not among the pages held.
      const MensagemMsg *c = m.respondeA == m.id ? nullptr : _achar(m.respondeA);
      r[QStringLiteral("citada")] = c ? visual::curto(c->previa(), 300) : t("Mensagem citada");
    }
    r[QStringLiteral("modelo")] = m.tipo == u"template";
    r[QStringLiteral("local")] = m.tipo == u"location";
    r[QStringLiteral("semTexto")] = m.texto.isEmpty() && !m.temMidia();
    r[QStringLiteral("erro")] = visual::curto(m.erro, 2000);
    r[QStringLiteral("reacao")] = visual::curto(m.reacao, 16);
    // Media is offered while the account exists. semTexto above goes by the message alone, so a
    // media message is not marked as textless when the account is gone.
    r[QStringLiteral("temMidia")] = m.temMidia() && temConta;
    r[QStringLiteral("midiaId")] = m.midiaId;
    r[QStringLiteral("midiaTipo")] = m.tipo;
    r[QStringLiteral("midiaMime")] = m.midiaMime;
    r[QStringLiteral("midiaNome")] = m.midiaNome;
    linhas << r;
  }
  // The list draws bottom-up: the newest row first. A message that comes,
  // or an older page, adds its rows; the rows already drawn keep theirs.
  std::reverse(linhas.begin(), linhas.end());
  _linhas.mesclar(std::move(linhas));
  Q_EMIT mudou();
}

// Tells the view which entries to enable. Internal notes and unknown ids get neither; a message
// without text can be answered but not copied.
QVariantMap ConversaDeMensagens::menuDe(const QString &id) const {
  const MensagemMsg *m = _achar(id);
  if (!m || m->interna) return {{QStringLiteral("responder"), false}, {QStringLiteral("copiar"), false}};
  return {{QStringLiteral("responder"), possoResponder()}, {QStringLiteral("copiar"), !m->texto.isEmpty()}};
}

bool ConversaDeMensagens::possoResponder() const {
  const auto k = _conta();
  return k && k->possoResponder();
}

bool ConversaDeMensagens::compartilhada() const {
  const auto k = _conta();
  return k && k->compartilhada();
}

QString ConversaDeMensagens::citacao() const { return _respondendoA ? visual::curto(_respondendoA->previa(), 400) : QString(); }

// Until the conversation record has been read, the contact's id in the channel's display form
// stands in for the name.
QString ConversaDeMensagens::titulo() const {
  if (_conversa) return visual::curto(_conversa->nome(), 200);
  return Mensageiros::de(canal())->idMostrado(_conversaId);
}

QString ConversaDeMensagens::subtitulo() const {
  const auto m = Mensageiros::de(canal());
  QStringList partes{m->idMostrado(_conversaId)};
  if (const auto k = _conta()) partes << m->rotulo() + QStringLiteral(" · ") + visual::curto(k->apelido(), 60);
  if (_estado)
    if (const auto a = _estado->atribuidaA(_contaId, _conversaId))
      partes << t("Atribuída a") + u' ' + json::comoTexto(*a, "nome", QString());
  return partes.join(QStringLiteral("  ·  "));
}

QString ConversaDeMensagens::corAvatar() const { return visual::cor(corDoContato(_conversaId)); }

// Three outcomes in one string: empty when nobody is answering, a single space when someone
// without a name is, otherwise the name. The space lets the view tell the first two apart.
QString ConversaDeMensagens::quemResponde() const {
  if (!_estado) return {};
  const auto q = _estado->quemResponde(_contaId, _conversaId);
  if (!q) return {};
  const QString nome = json::comoTexto(*q, "nome", QString());
  return nome.isEmpty() ? QStringLiteral(" ") : visual::curto(nome, 80);
}

QString ConversaDeMensagens::faixaRespondendo() const {
  if (!_estado) return {};
  const auto q = _estado->quemResponde(_contaId, _conversaId);
  if (!q) return {};
  return visual::curto(json::comoTexto(*q, "nome", QString()), 80) + u' ' + t("está respondendo esta conversa agora.");
}

// Shown during the last three hours (10800 s) of the window, on channels that have one. The hours
// are rounded up: 3600 s gives 1, 3601 s gives 2, and one last second still reads 1 rather than 0.
QString ConversaDeMensagens::faixaJanela() const {
  if (!Mensageiros::de(canal())->temJanela24h() || !_conversa) return {};
  const qint64 s = _conversa->janelaS(_agora());
  if (s <= 0 || s > 10800) return {};
  const qint64 horas = (s + 3599) / 3600;
  return t("A janela de 24 horas fecha em") + u' ' + QString::number(horas) + QStringLiteral("h. ") +
         t("Depois disso, só modelos aprovados.");
}

// Picks the composer's form, the strictest case first. An account that may not answer is view-only
// whatever the window says. A closed window gives "fora", except in note mode, since a note goes
// to its own route and not to the contact.
QString ConversaDeMensagens::forma() const {
  const auto k = _conta();
  if (k && !k->possoResponder()) return QStringLiteral("so-ver");
  if (Mensageiros::de(canal())->temJanela24h() && _conversa && _conversa->janelaS(_agora()) == 0 && !_modoNota)
    return QStringLiteral("fora");
  return QStringLiteral("completo");
}

void ConversaDeMensagens::setModoNota(bool v) {
  if (_modoNota == v) return;
  _modoNota = v;
  Q_EMIT mudou();
}

void ConversaDeMensagens::responder(const QString &id) {
  const MensagemMsg *m = _achar(id);
  if (!m || m->interna || !possoResponder()) return;
  // Kept as a copy, because a reload replaces _mensagens while the quote waits to be sent.
  _respondendoA = *m;
  Q_EMIT mudou();
  Q_EMIT focarCampo();
}

void ConversaDeMensagens::cancelarCitacao() {
  _respondendoA.reset();
  Q_EMIT mudou();
}

void ConversaDeMensagens::copiar(const QString &texto) {
  if (QClipboard *c = QGuiApplication::clipboard()) c->setText(texto);
}

// Call on each change of the field. It keeps _campo in step, reports typing for as long as the
// text is not empty, and pushes the draft save back by another pause.
void ConversaDeMensagens::digitou(const QString &texto) {
  _campo = texto;
  if (const auto k = _conta(); k && _estado) _estado->digitando(*k, _conversaId, !texto.isEmpty());
  _timerRascunho.start(pausaDoRascunhoMs);
}

// Stores the draft if it differs from the known one. The text is taken by value because the
// coroutine outlives the caller's string.
QCoro::Task<void> ConversaDeMensagens::_salvarRascunho(QString texto) {
  Guarda eu(this);
  if (!_estado) co_return;
  const QString anterior = _conversa ? _conversa->rascunho : QString();
  if (texto == anterior) co_return;
  // The counter and the known draft are updated before the first await, so a _recarregar already
  // in progress sees that its own draft is out of date.
  ++_escritasDoRascunho;
  if (_conversa) _conversa->rascunho = texto;
  GUARDADO(eu, const std::shared_ptr<BancoMensagens> b = co_await _estado->banco());
  if (!b) co_return;
  try {
    GUARDADO(eu, co_await b->guardarRascunho(_contaId, _conversaId, texto));
  } catch (...) {
    co_return;
  }
  // An emptied draft (a send, a cleared field) tells the inbox at once: a
  // read its row made before this write holds the old one. A draft being
  // typed waits for the next change, not a reload per pause.
  if (_estado && texto.isEmpty()) _estado->avisarMudanca();
}

void ConversaDeMensagens::enviar(const QString &texto) {
  const QString limpo = texto.trimmed();
  // _enviando covers texts, notes and files alike, so one send runs at a time. Text made of blanks
  // alone is not sent.
  if (limpo.isEmpty() || _enviando || !_conta()) return;
  if (_modoNota) _tarefas.iniciar(_enviarNota(limpo));
  else _tarefas.iniciar(_enviar(limpo));
}

// Empties the field at once and puts the text back if an error comes. The quote is cleared after
// success and not before, so a retry still answers the same message.
QCoro::Task<void> ConversaDeMensagens::_enviar(QString texto) {
  Guarda eu(this);
  const std::optional<ContaMensageiro> k = _conta();
  if (!k) co_return;
  // The id is taken before the request, so cancelling the quote while the message is on its way
  // doesn't alter it.
  const QString respondeA = _respondendoA ? _respondendoA->id : QString();
  _enviando = true;
  _sugestoes.clear();
  _campo.clear();
  Q_EMIT definirCampo(QString());
  Q_EMIT mudou();
  try {
    auto envio = Mensageiros::de(k->canal())->enviarTexto(*k, _conversaId, texto, _estado->aparelho, false, respondeA);
    GUARDADO(eu, const MensagemMsg m = co_await envio);
    auto guarda = _estado->guardarEnviada(m);
    GUARDADO(eu, co_await guarda);
    _respondendoA.reset();
    _estado->digitando(*k, _conversaId, false);
    // Saves _campo rather than an empty text: what was typed while the request ran is already the
    // next draft.
    auto rascunho = _salvarRascunho(_campo);
    GUARDADO(eu, co_await rascunho);
  } catch (const std::exception &e) {
    if (eu) {
      _campo = texto;
      Q_EMIT definirCampo(texto);
      Q_EMIT aviso(textoDoErroDeMensagens(e));
    }
  }
  if (!eu) co_return;
  _enviando = false;
  Q_EMIT mudou();
}

// Unlike _enviar, this leaves the text in the field until the server has answered. An error
// therefore keeps both the text and note mode, and a retry is again a note and not a message to
// the contact.
QCoro::Task<void> ConversaDeMensagens::_enviarNota(QString texto) {
  Guarda eu(this);
  _enviando = true;
  Q_EMIT mudou();
  try {
    OpcoesDeMensagens o;
    o.corpo = Json{{"texto", json::u8(texto)}, {"aparelho", json::u8(_estado->aparelho)}};
    auto pedido = MensagensApi::pedir("POST", Mensageiro::caminhoBase(_contaId, _conversaId) + QStringLiteral("/nota"), o);
    GUARDADO(eu, const Json r = co_await pedido);
    const auto it = r.find("nota");
    // The local copy is made from the note in the reply. A reply without one stores nothing here,
    // yet still counts as sent and clears the field.
    if (it != r.end() && it->is_object()) {
      MensagemMsg m = MensagemMsg::deEvento(*it);
      m.minha = true;
      auto guarda = _estado->guardarEnviada(m);
      GUARDADO(eu, co_await guarda);
    }
    _campo.clear();
    Q_EMIT definirCampo(QString());
    auto rascunho = _salvarRascunho(QString());
    GUARDADO(eu, co_await rascunho);
    _modoNota = false;
  } catch (const std::exception &e) {
    if (eu) Q_EMIT aviso(textoDoErroDeMensagens(e));
  }
  if (!eu) co_return;
  _enviando = false;
  Q_EMIT mudou();
}

// Collects the last n messages for the AI requests, oldest first and with internal notes left out.
// With 100 messages and n = 40 it takes indexes 60 to 99; with 10 the start would be -30 and is
// raised to 0.
Json ConversaDeMensagens::_trecho(int n) const {
  QList<const MensagemMsg *> fora;
  for (const MensagemMsg &m : _mensagens)
    if (!m.interna) fora << &m;
  Json r = Json::array();
  for (qsizetype i = std::max<qsizetype>(0, fora.size() - n); i < fora.size(); ++i)
    r.push_back(Json{{"minha", fora[i]->minha}, {"texto", json::u8(fora[i]->previa())}});
  return r;
}

void ConversaDeMensagens::sugerir() {
  if (_sugerindo) return;
  _tarefas.iniciar(_sugerir());
}

QCoro::Task<void> ConversaDeMensagens::_sugerir() {
  Guarda eu(this);
  _sugerindo = true;
  Q_EMIT mudou();
  try {
    OpcoesDeMensagens o;
    o.corpo = Json{{"conta", json::u8(_contaId)},
                   {"contato", json::u8(_conversa ? _conversa->nome() : QString())},
                   {"trecho", _trecho(40)}};
    o.prazo = 120s;
    auto pedido = MensagensApi::pedir("POST", QStringLiteral("/ia/sugerir"), o);
    GUARDADO(eu, const Json r = co_await pedido);
    QStringList s;
    const auto it = r.find("sugestoes");
    if (it != r.end() && it->is_array())
      for (const Json &x : *it) {
        // Strings are taken as they are, null becomes empty and is skipped, and other values are
        // used in their JSON form, so a number 5 becomes "5".
        const QString texto = x.is_string() ? json::qs(x.get<std::string>()) : (x.is_null() ? QString() : json::qs(x.dump()));
        // A chip shows one line; a hundred of them is already more than a row holds.
        if (!texto.trimmed().isEmpty() && s.size() < 100) s << visual::curto(texto, 4000);
      }
    // Replaced after a good reply; on an error the earlier suggestions stay. A reply without a
    // list clears them.
    _sugestoes = s;
  } catch (const std::exception &e) {
    if (eu) Q_EMIT aviso(textoDoErroDeMensagens(e));
  }
  if (!eu) co_return;
  _sugerindo = false;
  Q_EMIT mudou();
}

void ConversaDeMensagens::resumir() { _tarefas.iniciar(_resumir()); }

// May be started again while a request is running. Each run takes a new number and the latest
// alone may write the result: if runs 1 and 2 overlap, the reply of run 1 finds 2 in
// _geracaoDoResumo and is dropped, leaving _resumindo to run 2.
QCoro::Task<void> ConversaDeMensagens::_resumir() {
  Guarda eu(this);
  const quint64 minha = ++_geracaoDoResumo;
  _resumindo = true;
  _resumo.clear();
  Q_EMIT resumoMudou();
  QString texto;
  try {
    OpcoesDeMensagens o;
    o.corpo = Json{{"conta", json::u8(_contaId)},
                   {"contato", json::u8(_conversa ? _conversa->nome() : QString())},
                   {"trecho", _trecho(160)}};
    o.prazo = 150s;
    auto pedido = MensagensApi::pedir("POST", QStringLiteral("/ia/resumir"), o);
    GUARDADO(eu, const Json r = co_await pedido);
    texto = json::comoTexto(r, "resumo", QString());
  } catch (const std::exception &e) {
    // The error text takes the place of the summary, so it appears where the result was expected
    // and not as a notice.
    texto = textoDoErroDeMensagens(e);
  }
  if (!eu || minha != _geracaoDoResumo) co_return;
  _resumindo = false;
  _resumo = visual::curto(texto, 200000);
  Q_EMIT resumoMudou();
}

// ---- assignment ---------------------------------------------------------------------------

void ConversaDeMensagens::escolherPessoaParaAtribuir() {
  if (_escolhendo || !_conta()) return;
  _tarefas.iniciar(_escolherPessoa());
}

// Fetches the people who can be assigned and offers them to the view; the choice comes back
// through atribuirA. _escolhendo is shared with anexar, so an attachment cannot be started while
// the list is loading.
QCoro::Task<void> ConversaDeMensagens::_escolherPessoa() {
  Guarda eu(this);
  _escolhendo = true;
  QVariantList opcoes;
  bool ok = false;
  try {
    auto pedido = MensagensApi::pedir("GET", caminhoDasPessoas(_contaId));
    GUARDADO(eu, const Json r = co_await pedido);
    const QString meuId = _estado ? _estado->meuId() : QString();
    for (const equipe::Pessoa &p : equipe::atribuiveis(equipe::lerPessoas(r).pessoas)) {
      if (p.id.isEmpty()) continue;
      const QString rotulo = p.id == meuId ? p.nome + QStringLiteral(" (") + t("você") + u')' : p.nome;
      opcoes << QVariantMap{{QStringLiteral("id"), p.id}, {QStringLiteral("rotulo"), rotulo}};
    }
    // Separates a failed request from an empty team: the empty list is still offered, the failure
    // is not.
    ok = true;
  } catch (const std::exception &e) {
    if (eu) Q_EMIT aviso(textoDoErroDeMensagens(e));
  }
  if (!eu) co_return;
  _escolhendo = false;
  if (ok) Q_EMIT escolherAtribuicao(opcoes);
}

void ConversaDeMensagens::atribuirA(const QString &pessoaId) { _tarefas.iniciar(_atribuir(pessoaId)); }

// Sends the choice and leaves the local state alone; subtitulo reads the assignee from the store.
QCoro::Task<void> ConversaDeMensagens::_atribuir(QString pessoaId) {
  Guarda eu(this);
  if (!_conta()) co_return;
  try {
    OpcoesDeMensagens o;
    o.corpo = Json{{"user_id", json::u8(pessoaId)}};
    auto pedido = MensagensApi::pedir("POST", Mensageiro::caminhoBase(_contaId, _conversaId) + QStringLiteral("/atribuir"), o);
    GUARDADO(eu, co_await pedido);
  } catch (const std::exception &e) {
    if (eu) Q_EMIT aviso(textoDoErroDeMensagens(e));
  }
}

// ---- voice notes ----------------------------------------------------------------------------

GanchosDoCompositor &ConversaDeMensagens::ganchosDoCompositor() {
  // One instance for the whole process, shared by all conversations. Its functions may be unset,
  // so they are tested before use.
  static GanchosDoCompositor g;
  return g;
}

std::optional<QString> ConversaDeMensagens::pastaDasGravacoes() {
  // Made at the first call and reused until the process ends, when QTemporaryDir removes it with
  // its contents. It is limited to its owner because it holds voice recordings. If it could not be
  // created, callers get nullopt.
  static std::unique_ptr<QTemporaryDir> pasta = [] {
    auto d = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("vexora-voz-XXXXXX")));
    if (d->isValid())
      QFile::setPermissions(d->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return d;
  }();
  if (!pasta->isValid()) return std::nullopt;
  return pasta->path();
}

namespace {

// Only a file of our own recordings folder is ever deleted here.
void apagarGravacao(const QString &caminho) {
  const std::optional<QString> pasta = ConversaDeMensagens::pastaDasGravacoes();
  if (caminho.isEmpty() || !pasta) return;
  // Compares the direct parent folder, so a file in a subfolder or a path the recorder chose
  // elsewhere is left alone.
  if (QFileInfo(caminho).absolutePath() != QFileInfo(*pasta).absoluteFilePath()) return;
  QFile::remove(caminho);
}

} // namespace

qint64 ConversaDeMensagens::_agoraMs() const { return agoraMs ? agoraMs() : QDateTime::currentMSecsSinceEpoch(); }

// Elapsed time in whole seconds, so 2500 ms counts as 2; empty when nothing is being recorded.
QString ConversaDeMensagens::relogio() const {
  if (!_gravandoDesde) return {};
  return relogioDaGravacao((_agoraMs() - *_gravandoDesde) / 1000);
}

void ConversaDeMensagens::alternarGravacao() {
  // Starting and stopping both wait on the recorder; a tap in between would act on a half-changed
  // state.
  if (_comecandoGravacao || _parandoGravacao) return;
  _tarefas.iniciar(_alternarGravacao());
}

void ConversaDeMensagens::cancelarGravacao() {
  if (!_gravandoDesde || _parandoGravacao) return;
  _tarefas.iniciar(_pararGravacao(false));
}

// One button for both directions: while _gravandoDesde is set it stops and sends, otherwise it
// starts a recording.
QCoro::Task<void> ConversaDeMensagens::_alternarGravacao() {
  if (_gravandoDesde) {
    auto parar = _pararGravacao(true);
    co_await parar;
    co_return;
  }
  Guarda eu(this);
  _comecandoGravacao = true;
  try {
    if (!_gravador && ganchosDoCompositor().novoGravador) _gravador = ganchosDoCompositor().novoGravador();
    // The recorder outlives this view while one of its waits runs.
    const std::shared_ptr<Gravador> g = _gravador;
    if (!g) throw std::runtime_error("sem gravador");
    GUARDADO(eu, const bool pode = co_await g->permitido());
    if (!pode) {
      // This path leaves early, so the flag is cleared here; otherwise the button would stay
      // blocked.
      _comecandoGravacao = false;
      Q_EMIT aviso(t("Preciso da permissão de microfone."));
      co_return;
    }
    const std::optional<QString> pasta = pastaDasGravacoes();
    if (!pasta) throw std::runtime_error("sem pasta");
    // Milliseconds times 1000 plus a random 0 to 999, so two recordings begun in the same
    // millisecond rarely share a name: 1700000000123 with 457 gives 1700000000123457.
    const qint64 micros = QDateTime::currentMSecsSinceEpoch() * 1000 + QRandomGenerator::global()->bounded(1000);
    const QString caminho = QDir(*pasta).filePath(QStringLiteral("mensagem-") + QString::number(micros) + QStringLiteral(".m4a"));
    // Recorded before the recorder starts, so that _descartarGravacao and the error path below can
    // find the file even if the start never completes.
    _caminhoGravacao = caminho;
    auto comeco = g->comecar(caminho, FormatoDeGravacao{48000, 16000, 1});
    GUARDADO(eu, co_await comeco);
    // Set once the recorder has really started, since its presence is what marks a recording in
    // progress.
    _gravandoDesde = _agoraMs();
    _relogio.start();
  } catch (...) {
    if (!eu) co_return;
    if (_caminhoGravacao) apagarGravacao(*_caminhoGravacao);
    _caminhoGravacao.reset();
    Q_EMIT aviso(t("Não consegui gravar o áudio neste aparelho."));
  }
  _comecandoGravacao = false;
  Q_EMIT mudou();
  Q_EMIT relogioMudou();
}

// Stops the recorder, reads the file if it is to be sent, deletes it, then sends from memory.
// Cancelling takes the same path without the read.
QCoro::Task<void> ConversaDeMensagens::_pararGravacao(bool enviar) {
  Guarda eu(this);
  _parandoGravacao = true;
  _relogio.stop();
  const std::shared_ptr<Gravador> g = _gravador;
  const QString guardado = _caminhoGravacao.value_or(QString());
  QString caminho = guardado;
  try {
    if (g) {
      GUARDADO(eu, const std::optional<QString> onde = co_await g->parar());
      // The recorder may report a different path from the one asked for. If it reports none, or
      // stopping fails, the requested path is used.
      if (onde && !onde->isEmpty()) caminho = *onde;
    }
  } catch (...) {
    if (!eu) co_return;
  }
  _gravandoDesde.reset();
  _caminhoGravacao.reset();
  _parandoGravacao = false;
  Q_EMIT mudou();
  Q_EMIT relogioMudou();
  if (caminho.isEmpty()) co_return;
  QByteArray bytes;
  bool grande = false;
  if (enviar) {
    QFile f(caminho);
    if (f.open(QIODevice::ReadOnly) && !f.isSequential()) {
      // One byte more than the limit is enough to tell a file that is too big from one exactly at
      // the limit, without loading the rest.
      bytes = f.read(kTetoDoAnexo + 1);
      grande = bytes.size() > kTetoDoAnexo;
    }
  }
  // Read (or not): the person's voice leaves the disk before anything else.
  apagarGravacao(caminho);
  if (guardado != caminho) apagarGravacao(guardado);
  if (grande) {
    Q_EMIT aviso(t("O anexo passa de 16 MB, o limite da Meta."));
    co_return;
  }
  // A recording this short is dropped without a notice. A cancelled or unreadable one has no bytes
  // and ends here as well.
  if (bytes.size() <= kMenorVoz) co_return;
  auto envio = _enviarArquivo(bytes, QStringLiteral("audio.m4a"), QStringLiteral("audio/mp4"), true);
  co_await envio;
}

void ConversaDeMensagens::_descartarGravacao() {
  _relogio.stop();
  // A path without a start time means the recorder was still starting; that file has to be cleared
  // too.
  if (!_gravandoDesde && !_caminhoGravacao) return;
  const std::shared_ptr<Gravador> g = _gravador;
  const QString caminho = _caminhoGravacao.value_or(QString());
  _gravandoDesde.reset();
  _caminhoGravacao.reset();
  // Not waited for: the recorder stops after the view goes, then the file.
  [](std::shared_ptr<Gravador> gravador, QString arquivo) -> QCoro::Task<void> {
    QString escrito = arquivo;
    try {
      if (gravador) {
        const std::optional<QString> onde = co_await gravador->parar();
        if (onde && !onde->isEmpty()) escrito = *onde;
      }
    } catch (...) {
    }
    apagarGravacao(escrito);
    if (escrito != arquivo) apagarGravacao(arquivo);
  }(g, caminho);
}

// ---- attachments ----------------------------------------------------------------------------

void ConversaDeMensagens::anexar() {
  if (_enviando || _gravandoDesde || _escolhendo) return;
  _tarefas.iniciar(_anexar());
}

// Sends one picked file, the first if several come back. The checks run from cheap to costly, so a
// folder or an oversized file is refused before its content is loaded.
QCoro::Task<void> ConversaDeMensagens::_anexar() {
  Guarda eu(this);
  if (!ganchosDoCompositor().escolherArquivos) co_return;
  _escolhendo = true;
  auto escolha = ganchosDoCompositor().escolherArquivos(t("Anexar"));
  GUARDADO(eu, const QStringList arquivos = co_await escolha);
  _escolhendo = false;
  // Another send may have begun while the picker was open, so the flag is tested again.
  if (arquivos.isEmpty() || _enviando) co_return;
  const QString caminho = arquivos.first();
  if (QFileInfo(caminho).isDir()) {
    Q_EMIT aviso(t("Escolha um arquivo, não uma pasta."));
    co_return;
  }
  QFile f(caminho);
  // The size is asked of the open file, before a byte is read.
  if (!f.open(QIODevice::ReadOnly) || f.isSequential()) {
    Q_EMIT aviso(t("Não consegui ler este arquivo."));
    co_return;
  }
  if (f.size() > kTetoDoAnexo) {
    Q_EMIT aviso(t("O anexo passa de 16 MB, o limite da Meta."));
    co_return;
  }
  // The file can grow after its size was asked, so the read is capped one byte over the limit and
  // measured again.
  const QByteArray bytes = f.read(kTetoDoAnexo + 1);
  if (bytes.size() > kTetoDoAnexo) {
    Q_EMIT aviso(t("O anexo passa de 16 MB, o limite da Meta."));
    co_return;
  }
  // A read that broke off halfway must not go out as if it were the whole file.
  if (f.error() != QFileDevice::NoError) {
    Q_EMIT aviso(t("Não consegui ler este arquivo."));
    co_return;
  }
  f.close();
  const QString nome = QFileInfo(caminho).fileName();
  auto envio = _enviarArquivo(bytes, nome, mimeDoNome(nome), false);
  co_await envio;
}

// Common end of the voice and attachment paths. What stands in the field goes along as the
// caption, and it is cleared after success, so a failed send leaves it there.
QCoro::Task<void> ConversaDeMensagens::_enviarArquivo(QByteArray bytes, QString nome, QString mime, bool voz) {
  Guarda eu(this);
  // A copy held in the coroutine frame, so it stays valid across the awaits even if the store's
  // accounts change.
  const std::optional<ContaMensageiro> k = _conta();
  if (!k || !_estado) co_return;
  _enviando = true;
  Q_EMIT mudou();
  try {
    auto envio = Mensageiros::de(k->canal())
                     ->enviarAnexo(*k, _conversaId, bytes, _estado->aparelho, _campo.trimmed(), mime, nome, voz);
    GUARDADO(eu, const MensagemMsg m = co_await envio);
    // Its bubble shows it from here, without a download.
    guardarMidiaNoAparelho(_estado->pasta(), _contaId, m.midiaId, bytes);
    auto guarda = _estado->guardarEnviada(m);
    GUARDADO(eu, co_await guarda);
    _campo.clear();
    Q_EMIT definirCampo(QString());
    // The caption went with the file: a reload must not bring it back as a draft.
    _timerRascunho.stop();
    auto rascunho = _salvarRascunho(QString());
    GUARDADO(eu, co_await rascunho);
  } catch (const std::exception &e) {
    if (eu) Q_EMIT aviso(textoDoErroDeMensagens(e));
  }
  if (!eu) co_return;
  _enviando = false;
  Q_EMIT mudou();
}

// ---- emoji ------------------------------------------------------------------------------------

QVariantList ConversaDeMensagens::emojis() const {
  QVariantList r;
  for (const EmojiDoCompositor &e : emojiDoCompositor())
    r << QVariantMap{{QStringLiteral("emoji"), e.emoji}, {QStringLiteral("nome"), t(e.nome)}};
  return r;
}

// Works out the new text and cursor position without touching _campo; the view applies the result
// to its field.
QVariant ConversaDeMensagens::comEmoji(const QString &texto, int inicio, int fim, const QString &emoji) const {
  const Insercao i = inserirNaSelecao(texto, inicio, fim, emoji);
  return QVariantMap{{QStringLiteral("texto"), i.texto}, {QStringLiteral("cursor"), i.cursor}};
}
