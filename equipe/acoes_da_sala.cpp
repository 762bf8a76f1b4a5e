// What a person does with one message of a room, and the room's settings
// of a shared AI room: the sheet's rows and their requests.
#include "data/base/guarda.h"
#include "data/base/traducao.h"
#include "equipe/acoes_da_conversa.h"
#include "equipe/equipe_api.h"
#include "equipe/operacoes_da_equipe.h"
#include "equipe/sala_da_equipe.h"

#include <QJsonDocument>
#include <QJsonObject>

using traducao::traduzir;

namespace {
// Wraps a JSON body in request options and leaves each other option at its default.
OpcoesDaEquipe comCorpoDaAcao(Json corpo) {
  OpcoesDaEquipe o;
  o.corpo = std::move(corpo);
  return o;
}
QString segmentoDaMensagem(const QString &id) { return QStringLiteral("/mensagem/") + QbSync::segmento(id); }
} // namespace

// Empty when no answer is being written, and also when the message being answered is not in the
// confirmed map, so the caller needs no separate check for a message that has gone.
QString SalaPageState::textoRespondido() const {
  if (!_respondendoA) return {};
  const auto it = _confirmadasPorId.constFind(*_respondendoA);
  return it == _confirmadasPorId.cend() ? QString() : it->texto();
}


QVariantMap SalaPageState::registro() const { return acoes_equipe::paraVariant(_registroDaSala).toMap(); }

// Both conditions must hold: the room is an AI room and its record grants the right. A record with
// the right set still gives false in another kind of room.
bool SalaPageState::podeConfigurar() const { return _ehIa() && equipe::verdade(_registroDaSala, "pode_configurar"); }

// The record's people in its own order, minus the account itself, cut down to the three fields a
// row shows.
QVariantList SalaPageState::outrasPessoas() const {
  QVariantList r;
  const QString eu = _eu();
  for (const Json &p : equipe::mapas(_registroDaSala, "pessoas")) {
    const QString id = equipe::texto(p, "id");
    if (id == eu) continue;
    r << QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("nome"), equipe::texto(p, "nome")},
                     {QStringLiteral("foto"), equipe::texto(p, "foto")}};
  }
  return r;
}

// Looks only among confirmed messages, so an unknown id gives an empty list. The rows come from
// linhasDaMensagem, which takes the presence of other members as a plain yes or no.
QVariantList SalaPageState::linhasDaFolha(const QString &id) const {
  QVariantList r;
  const auto it = _confirmadasPorId.constFind(id);
  if (it == _confirmadasPorId.cend()) return r;
  for (const ItemDoMenu &i : acoes_equipe::linhasDaMensagem(*it, _registroDaSala, _eu(), !_outros().isEmpty()))
    r << QVariantMap{{QStringLiteral("valor"), i.valor},
                     {QStringLiteral("rotulo"), i.rotulo},
                     {QStringLiteral("icone"), i.icone},
                     {QStringLiteral("chave"), i.chave},
                     {QStringLiteral("perigo"), i.perigo}};
  return r;
}

// Walks the list in row order and hands the pairs on unchanged. MidiasDaConversa::de reads them
// oldest first, so the rows have to be in that order too.
equipe::MidiasDaConversa SalaPageState::midias() const {
  QList<QPair<QList<AnexoDaSala>, QString>> pares;
  pares.reserve(_lista.rowCount());
  for (int i = 0; i < _lista.rowCount(); ++i) {
    const MensagemDaSala *m = _lista.mensagem(i);
    // Messages still local and deleted ones add neither files nor links.
    if (!m || m->local() || m->apagada()) continue;
    pares.append({m->anexos(), m->texto()});
  }
  return equipe::MidiasDaConversa::de(pares);
}

QStringList SalaPageState::reacoesDaFolha() const { return acoes_equipe::reacoes(); }
QStringList SalaPageState::motivosDaDenuncia() const { return acoes_equipe::motivosDaDenuncia(); }
QStringList SalaPageState::modelosDaCasa() const { return acoes_equipe::modelosDaCasa(); }

// One row per other member, with the hour already formatted. The read time wins; a member with
// lidaEm 0 shows the delivery time instead, so 0 and 500 give the hour of 500.
QVariantList SalaPageState::lidoPor(const QString &id) const {
  QVariantList r;
  const auto it = _confirmadasPorId.constFind(id);
  if (it == _confirmadasPorId.cend()) return r;
  for (const auto &e : acoes_equipe::lidoPor(*it, _registroDaSala, _leiturasDaSala, _membrosCarregados, _outros()))
    r << QVariantMap{{QStringLiteral("id"), e.id},
                     {QStringLiteral("nome"), e.nome},
                     {QStringLiteral("foto"), e.foto},
                     {QStringLiteral("lidaEm"), e.lidaEm},
                     {QStringLiteral("entregueEm"), e.entregueEm},
                     {QStringLiteral("hora"), horaCurta(e.lidaEm > 0 ? e.lidaEm : e.entregueEm)}};
  return r;
}

// Signals only when an answer was really dropped, so calling it with nothing pending does not
// refresh the composer.
void SalaPageState::limparResposta() {
  if (!_respondendoA) return;
  _respondendoA.reset();
  Q_EMIT composerMudou();
}

// Runs the row chosen on the message sheet. Reacting, answering and copying finish early; the
// other values fill in method, path, body and notice, and share one request at the end. The
// parameters are taken by value because a coroutine keeps its own copies across co_await, where
// references could dangle.
QCoro::Task<void> SalaPageState::_agirNaMensagem(QString id, QString valor, QString motivo) {
  Guarda eu(this);
  const auto it = _confirmadasPorId.constFind(id);
  if (it == _confirmadasPorId.cend() || it->local()) co_return;
  const MensagemDaSala m = *it;
  if (valor.startsWith(u"reagir:")) {
    // The prefix "reagir:" is 7 characters long, so what follows it is the reaction itself.
    reagir(id, valor.mid(7));
    co_return;
  }
  if (valor == u"responder") {
    // Only the id is kept; textoRespondido looks the text up each time it is asked.
    _respondendoA = id;
    Q_EMIT composerMudou();
    Q_EMIT respondendo();
    co_return;
  }
  if (valor == u"copiar") {
    if (_servicos.copiar) _servicos.copiar(m.texto());
    co_return;
  }
  QByteArray metodo = "POST";
  QString caminho;
  std::optional<Json> corpo;
  QString noticia;
  if (valor == u"tarefa") {
    caminho = QStringLiteral("/") + QbSync::segmento(_idDaEquipe) + QStringLiteral("/tarefas");
    // The task carries the room and message ids beside its title, which tie it to the message it
    // was made from.
    corpo = Json{{"titulo", json::u8(acoes_equipe::tituloDaTarefa(m.texto()))},
                 {"sala_id", json::u8(_idDaSala)},
                 {"mensagem_id", json::u8(id)}};
    noticia = traduzir(QStringLiteral("Tarefa criada."));
  } else if (valor == u"denunciar") {
    // A report without a reason sends nothing and shows nothing.
    if (motivo.isEmpty()) co_return;
    caminho = segmentoDaMensagem(id) + QStringLiteral("/denunciar");
    corpo = Json{{"motivo", json::u8(motivo)}};
    noticia = traduzir(QStringLiteral("Denúncia enviada ao dono da equipe. Obrigado por avisar."));
  } else if (valor == u"bloquear") {
    caminho = QStringLiteral("/bloqueio");
    corpo = Json{{"user_id", json::u8(m.autorId())}, {"bloquear", true}};
    noticia = traduzir(QStringLiteral("Pessoa bloqueada."));
  } else if (valor == u"apagar") {
    // Deleting sets no notice, so its success is silent.
    metodo = "DELETE";
    caminho = segmentoDaMensagem(id);
  } else {
    // An unknown value ends here, before any request is built.
    co_return;
  }
  // The team id is required only for a task, the one path that contains it. The room id is
  // required for every request here, even those whose path leaves it out.
  if (_idDaSala.isEmpty() || (valor == u"tarefa" && _idDaEquipe.isEmpty())) {
    Q_EMIT aviso(traduzir(acoes_equipe::kSemId));
    co_return;
  }
  try {
    OpcoesDaEquipe o;
    o.corpo = std::move(corpo);
    auto pedido = EquipeApi::pedir(metodo, caminho, std::move(o));
    GUARDADO(eu, co_await pedido);
  } catch (const std::exception &e) {
    // The guard is tested first because mostrada is a member and the page may have been destroyed
    // during the wait. A page that is alive but not shown stays quiet.
    if (eu && mostrada) Q_EMIT aviso(textoDoErroDaEquipe(e));
    co_return;
  }
  // The next poll asks for the room from its start: the blocked author's
  // messages go.
  if (valor == u"bloquear") {
    _seqDaSala = 0;
    _doInicio = true;
  }
  if (!noticia.isEmpty()) Q_EMIT aviso(noticia);
}

// Turns the QML map into the program's own Json by writing it as compact text and parsing that
// again. Text that does not parse to an object is dropped without a request.
void SalaPageState::configurar(const QVariantMap &corpo) {
  const auto j = json::ler(QJsonDocument(QJsonObject::fromVariantMap(corpo)).toJson(QJsonDocument::Compact).toStdString());
  if (j && j->is_object()) _configurar(*j);
}

// Spaces around the name are cut, and a name of spaces alone sends nothing.
void SalaPageState::trocarModelo(const QString &modelo) {
  const QString m = modelo.trimmed();
  if (m.isEmpty()) return;
  _configurar(Json{{"modelo", json::u8(m)}});
}

// Sends just the fields in corpo as a PATCH. Success changes no field here and shows no notice; a
// failure is told only if the page still exists.
QCoro::Task<void> SalaPageState::_configurar(Json corpo) {
  Guarda eu(this);
  if (_idDaSala.isEmpty()) {
    Q_EMIT aviso(traduzir(acoes_equipe::kSemId));
    co_return;
  }
  try {
    auto pedido = EquipeApi::pedir("PATCH", QStringLiteral("/sala/") + QbSync::segmento(_idDaSala), comCorpoDaAcao(std::move(corpo)));
    GUARDADO(eu, co_await pedido);
  } catch (const std::exception &e) {
    if (eu) Q_EMIT aviso(textoDoErroDaEquipe(e));
  }
}

// Fetches the room's usage and emits the finished rows in one signal. An answer with no entries
// still emits an empty list, while a failure emits only the notice.
QCoro::Task<void> SalaPageState::_mostrarUso() {
  Guarda eu(this);
  Json resposta;
  try {
    auto pedido = EquipeApi::pedir("GET", QStringLiteral("/sala/") + QbSync::segmento(_idDaSala) + QStringLiteral("/uso"));
    GUARDADO(eu, resposta = co_await pedido);
  } catch (const std::exception &e) {
    if (eu) Q_EMIT aviso(textoDoErroDaEquipe(e));
    co_return;
  }
  QVariantList linhas;
  const QString pedidos = traduzir(QStringLiteral("pedidos"));
  const QString pagoPelaEquipe = traduzir(QStringLiteral("pago pela equipe"));
  const QString tokens = traduzir(QStringLiteral("tokens"));
  for (const Json &p : equipe::mapas(resposta, "data")) {
    // With prompts read as "12", the detail is "12 pedidos", and " · pago pela equipe" is added
    // when the team pays, before translation.
    QString detalhe = equipe::texto(p, "prompts") + u' ' + pedidos;
    if (equipe::texto(p, "pago_por") == u"equipe") detalhe += QStringLiteral(" · ") + pagoPelaEquipe;
    linhas << QVariantMap{{QStringLiteral("nome"), equipe::texto(p, "nome")},
                          {QStringLiteral("detalhe"), detalhe},
                          {QStringLiteral("tokens"), QString(equipe::texto(p, "tokens") + u' ' + tokens)}};
  }
  Q_EMIT usoCarregado(linhas);
}
