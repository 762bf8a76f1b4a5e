/*
 * Loads one list per tab for the active team and turns its entries into rows for QML. The base
 * class does the requests: a tab supplies its path through `_caminho`, may read extra fields in
 * `_aplicar`, and builds its rows from `itens`. Changes go through `_mudar`, which sends one
 * request and then starts a new load, so the lists are not edited locally. `_geracao` marks the
 * newest load, and the results of older ones are thrown away.
 */
#include "ui/equipe/abas_do_espaco.h"

#include "core/shell/idioma.h"
#include "data/base/guarda.h"
#include "data/base/texto.h"
#include "equipe/equipe_api.h"
#include "equipe/operacoes_da_equipe.h"
#include "equipe/registros_da_equipe.h"

namespace {
QString traduzido(const QString &s) { return Idioma::instance().texto(s); }
// What a row can show of a service text; the rest is never drawn.
constexpr qsizetype kTextoDaLinha = 2000;
// For drawn text only. Ids, states and the text meant for editing are read uncut, since a
// shortened value would no longer match or would lose content when saved.
QString daLinha(const Json &j, const char *chave) { return texto::cortar(equipe::texto(j, chave), kTextoDaLinha); }
} // namespace

// Empties the list and clears `_carregou` before signalling, so the tab shows neither the old
// team's rows nor an "empty" state that was not loaded. A load still running for the old team is
// dropped by the id check in `_carregar`.
void AbaDoEspaco::definirEquipeId(const QString &id) {
  if (id == _equipeId) return;
  _equipeId = id;
  itens.clear();
  _carregou = false;
  Q_EMIT mudou();
  if (!id.isEmpty()) carregar();
}

QString AbaDoEspaco::_segmento() const { return QbSync::segmento(_equipeId); }

// Replaces the whole list. An override that reads more fields still has to call this one, or the
// rows stay as they were.
void AbaDoEspaco::_aplicar(const Json &resposta) { itens = equipe::mapas(resposta, "data"); }

QCoro::Task<void> AbaDoEspaco::_carregar() {
  Guarda eu(this);
  // Without a team the path would have an empty segment, so nothing is asked; `carregar` can be
  // called from QML at any time.
  if (_equipeId.isEmpty()) co_return;
  const quint64 g = ++_geracao;
  const QString equipe = _equipeId;
  try {
    auto pedido = EquipeApi::pedir("GET", _caminho());
    Json r;
    GUARDADO(eu, r = co_await pedido);
    // Only the newest load may set the list, even when an older one lands first. If load 2 is out
    // when a change ends and starts load 3, the answer of 2 is dropped whenever it comes, since it
    // may predate the change.
    if (g != _geracao || equipe != _equipeId) co_return;
    _aplicar(r);
    _carregou = true;
    Q_EMIT mudou();
  } catch (...) {
    if (!eu) co_return;
    // A load that was overtaken fails silently, as the newer one will give its own result or
    // message. The list and `_carregou` stay as they were.
    if (g == _geracao) Q_EMIT aviso(textoDoErroDaEquipe(std::current_exception()));
  }
}

// Takes its arguments by value so that they live in the coroutine while the request runs. The
// reload is started as a separate task, with its own generation and error message.
QCoro::Task<void> AbaDoEspaco::_mudar(QByteArray metodo, QString caminho, std::optional<Json> corpo) {
  Guarda eu(this);
  try {
    OpcoesDaEquipe o;
    o.corpo = std::move(corpo);
    auto pedido = EquipeApi::pedir(metodo, caminho, std::move(o));
    GUARDADO(eu, co_await pedido);
  } catch (...) {
    if (eu) Q_EMIT aviso(textoDoErroDaEquipe(std::current_exception()));
    co_return;
  }
  carregar();
}

// ---- tasks ----

// Each state's mark is an icon of the set.
QVariantMap AbaDasTarefas::estadoDe(const QString &estado) {
  if (estado == u"fazendo") return {{QStringLiteral("valor"), estado}, {QStringLiteral("rotulo"), traduzido(QStringLiteral("Fazendo"))}, {QStringLiteral("marca"), QStringLiteral("relogio")}};
  if (estado == u"feita") return {{QStringLiteral("valor"), estado}, {QStringLiteral("rotulo"), traduzido(QStringLiteral("Feita"))}, {QStringLiteral("marca"), QStringLiteral("certo")}};
  if (estado == u"cancelada") return {{QStringLiteral("valor"), estado}, {QStringLiteral("rotulo"), traduzido(QStringLiteral("Cancelada"))}, {QStringLiteral("marca"), QStringLiteral("circulo")}};
  // The fallback also replaces the value: an unknown state comes back as "aberta", not as the text
  // received. It shares its mark with "cancelada", so a row needs `riscada` to tell them apart.
  return {{QStringLiteral("valor"), QStringLiteral("aberta")}, {QStringLiteral("rotulo"), traduzido(QStringLiteral("Aberta"))}, {QStringLiteral("marca"), QStringLiteral("circulo")}};
}

QVariantList AbaDasTarefas::estados() {
  QVariantList r;
  for (const char *e : {"aberta", "fazendo", "feita", "cancelada"}) r << estadoDe(QString::fromLatin1(e));
  return r;
}

// The flags compare the raw state, while the label and mark come from `estadoDe`. A task in
// "fazendo" with nobody assigned reads "Fazendo · sem responsável".
QVariantMap AbaDasTarefas::linhaDe(const Json &tarefa) {
  const QString valor = equipe::texto(tarefa, "estado");
  const QVariantMap e = estadoDe(valor);
  const QString quem = daLinha(tarefa, "responsavel_nome");
  return {{QStringLiteral("id"), equipe::texto(tarefa, "id")},
          {QStringLiteral("titulo"), daLinha(tarefa, "titulo")},
          {QStringLiteral("marca"), e.value(QStringLiteral("marca"))},
          {QStringLiteral("riscada"), valor == u"cancelada"},
          {QStringLiteral("feita"), valor == u"feita"},
          {QStringLiteral("subtitulo"), QString(e.value(QStringLiteral("rotulo")).toString() + QStringLiteral(" · ") +
                                                    (quem.isEmpty() ? traduzido(QStringLiteral("sem responsável")) : quem))}};
}

QVariantList AbaDasTarefas::linhas() const {
  QVariantList r;
  for (const Json &x : itens) r << linhaDe(x);
  return r;
}

// The path names the task alone, without the team, unlike the one used for creating. The new state
// shows only after the reload.
void AbaDasTarefas::mudar(const QString &id, const QString &estado) {
  if (id.isEmpty()) return;
  Json corpo = Json::object();
  corpo["estado"] = json::u8(estado);
  _tarefas.iniciar(_mudar("PATCH", QStringLiteral("/tarefa/") + QbSync::segmento(id), std::move(corpo)));
}

// The trimmed title is what gets sent. The team is checked here because `_caminho` needs its id.
void AbaDasTarefas::criar(const QString &titulo, const QString &responsavelId) {
  const QString limpo = titulo.trimmed();
  if (limpo.isEmpty() || equipeId().isEmpty()) return;
  Json corpo = Json::object();
  corpo["titulo"] = json::u8(limpo);
  if (!responsavelId.isEmpty()) corpo["responsavel_id"] = json::u8(responsavelId);
  _tarefas.iniciar(_mudar("POST", _caminho(), std::move(corpo)));
}

void AbaDasTarefas::carregarMembros() {
  const QString equipe = equipeId();
  // The list starts as "Ninguém ainda" alone while the members come.
  _membros = {QVariantMap{{QStringLiteral("nome"), traduzido(QStringLiteral("Ninguém ainda"))}, {QStringLiteral("valor"), QString()}}};
  Q_EMIT membrosMudou();
  if (equipe.isEmpty()) return;
  // The lambda captures nothing and takes its data as parameters: those are copied into the
  // coroutine's frame, while captures would be gone with the temporary lambda at the first
  // suspension.
  _tarefas.iniciar([](AbaDasTarefas *aba, QString equipe) -> QCoro::Task<void> {
    Guarda eu(aba);
    // Starts from the same first row as the placeholder, so after a failure, which falls through
    // to the assignment below, the list still offers just that choice.
    QVariantList r{QVariantMap{{QStringLiteral("nome"), traduzido(QStringLiteral("Ninguém ainda"))}, {QStringLiteral("valor"), QString()}}};
    try {
      auto pedido = membrosDaEquipe(equipe);
      GUARDADO(eu, const QList<Json> membros = co_await pedido);
      for (const Json &m : membros)
        r << QVariantMap{{QStringLiteral("nome"), daLinha(m, "nome")}, {QStringLiteral("valor"), equipe::texto(m, "user_id")}};
    } catch (...) {
      if (!eu) co_return;
    }
    aba->_membros = r;
    Q_EMIT aba->membrosMudou();
  }(this, equipe));
}

// ---- memory ----

void AbaDaMemoria::_aplicar(const Json &resposta) {
  // The edit permission arrives with the list and is stored before `_carregar` emits `mudou`, so
  // QML sees both change together.
  _podeEditar = equipe::verdade(resposta, "pode_editar");
  AbaDoEspaco::_aplicar(resposta);
}

// Carries each text twice: whole under "pergunta" and "resposta", so that editing starts from the
// full entry, and cut under "titulo" and "subtitulo" for drawing.
QVariantMap AbaDaMemoria::linhaDe(const Json &entrada) {
  return {{QStringLiteral("id"), equipe::texto(entrada, "id")},
          {QStringLiteral("pergunta"), equipe::texto(entrada, "pergunta")},
          {QStringLiteral("resposta"), equipe::texto(entrada, "resposta")},
          {QStringLiteral("titulo"), daLinha(entrada, "pergunta")},
          {QStringLiteral("subtitulo"), QString(daLinha(entrada, "resposta") + u'\n' + traduzido(QStringLiteral("Por")) +
                                                    u' ' + daLinha(entrada, "criado_por"))}};
}

QVariantList AbaDaMemoria::linhas() const {
  QVariantList r;
  for (const Json &x : itens) r << linhaDe(x);
  return r;
}

// The id goes into the body, not the path, and is left out when empty, so creating and editing
// share one request.
void AbaDaMemoria::salvar(const QString &id, const QString &pergunta, const QString &resposta) {
  if (equipeId().isEmpty()) return;
  Json corpo = Json::object();
  if (!id.isEmpty()) corpo["id"] = json::u8(id);
  corpo["pergunta"] = json::u8(pergunta);
  corpo["resposta"] = json::u8(resposta);
  _tarefas.iniciar(_mudar("POST", _caminho(), std::move(corpo)));
}

void AbaDaMemoria::apagar(const QString &id) {
  if (id.isEmpty()) return;
  _tarefas.iniciar(_mudar("DELETE", QStringLiteral("/memoria/") + QbSync::segmento(id), std::nullopt));
}

// ---- usage ----

QVariantMap AbaDoUso::linhaDe(const Json &uso) {
  // Usage without a room name is labelled as a conversation. Such an entry with 12 prompts paid by
  // the team reads "Conversa · 12 pedidos · pago pela equipe".
  const QString sala = daLinha(uso, "sala");
  QString sub = (sala.isEmpty() ? traduzido(QStringLiteral("Conversa")) : sala) + QStringLiteral(" · ") + daLinha(uso, "prompts") +
                u' ' + traduzido(QStringLiteral("pedidos"));
  if (equipe::texto(uso, "pago_por") == u"equipe") sub += QStringLiteral(" · ") + traduzido(QStringLiteral("pago pela equipe"));
  return {{QStringLiteral("titulo"), daLinha(uso, "nome")},
          {QStringLiteral("subtitulo"), sub},
          {QStringLiteral("tokens"), QString(daLinha(uso, "tokens") + u' ' + traduzido(QStringLiteral("tokens")))}};
}

QVariantList AbaDoUso::linhas() const {
  QVariantList r;
  for (const Json &x : itens) r << linhaDe(x);
  return r;
}
