/*
 * Lets QML show the menu of a conversation and run its actions, translating between QVariant maps
 * and the types of `acoes_equipe`. The expected order is `secoes` for the menu, `pergunta` for
 * what to ask, `confirmacao` when the answer is "confirmar", and `executar` with the user's reply.
 * The rules for each action lie in the called functions; this code converts values and reports
 * results by signals. The room is passed in on each call and not kept here.
 */
#include "ui/equipe/acoes_na_tela.h"

#include "data/base/traducao.h"
#include "equipe/acoes_da_conversa.h"
#include "equipe/caixa_da_equipe.h"
#include "equipe/equipe_estado.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

using traducao::traduzir;
using namespace acoes_equipe;

namespace {
QVariantMap paraMapa(const ItemDoMenu &i) {
  QVariantMap m{{QStringLiteral("rotulo"), i.rotulo}, {QStringLiteral("icone"), i.icone},
                {QStringLiteral("valor"), i.valor},   {QStringLiteral("chave"), i.chave},
                {QStringLiteral("perigo"), i.perigo}};
  // The key is left out when the item has no check state, so QML can tell an item that cannot be
  // checked from one that is unchecked.
  if (i.marcado) m.insert(QStringLiteral("marcado"), *i.marcado);
  return m;
}
} // namespace

// Goes through JSON text, as the two libraries share no value type. Anything that does not come
// back as an object becomes an empty one, so callers can always read fields from the result.
Json AcoesDaConversaNaTela::paraJson(const QVariantMap &m) {
  const auto j = json::ler(QJsonDocument(QJsonObject::fromVariantMap(m)).toJson(QJsonDocument::Compact).toStdString());
  return j && j->is_object() ? *j : Json::object();
}

// The screen's own entries in `extras` are converted first and handed to the menu builder, which
// decides where they go. Missing keys become empty text or false, and a "marcado" in them is not
// read. The teams are taken from the shared state at the time of the call.
QVariantList AcoesDaConversaNaTela::secoes(const QVariantMap &sala, const QVariantList &extras) const {
  QList<ItemDoMenu> meus;
  for (const QVariant &v : extras) {
    const QVariantMap e = v.toMap();
    ItemDoMenu i;
    i.rotulo = e.value(QStringLiteral("rotulo")).toString();
    i.icone = e.value(QStringLiteral("icone")).toString();
    i.valor = e.value(QStringLiteral("valor")).toString();
    i.chave = e.value(QStringLiteral("chave")).toString();
    i.perigo = e.value(QStringLiteral("perigo")).toBool();
    meus << i;
  }
  QVariantList r;
  for (const SecaoDoMenu &s : menuDaConversa(ConversaGerenciavel(paraJson(sala)), EquipeEstado::instance().equipes, meus)) {
    QVariantList itens;
    for (const ItemDoMenu &i : s.itens) itens << paraMapa(i);
    r << QVariantMap{{QStringLiteral("titulo"), s.titulo}, {QStringLiteral("itens"), itens}};
  }
  return r;
}

// The returned words are what QML compares, so renaming one means changing the screens too. With
// no default label, a compiler can warn when the enum gains a value that has no case here.
QString AcoesDaConversaNaTela::pergunta(const QString &acao, const QVariantMap &sala) const {
  switch (perguntaDaAcao(acao, ConversaGerenciavel(paraJson(sala)))) {
  case Pergunta::confirmar: return QStringLiteral("confirmar");
  case Pergunta::texto: return QStringLiteral("texto");
  case Pergunta::silencio: return QStringLiteral("silencio");
  case Pergunta::equipe: return QStringLiteral("equipe");
  case Pergunta::pessoas: return QStringLiteral("pessoas");
  case Pergunta::dados: return QStringLiteral("dados");
  case Pergunta::nenhuma: break;
  }
  return QStringLiteral("nenhuma");
}

// An empty map means that the action has no confirmation to show.
QVariantMap AcoesDaConversaNaTela::confirmacao(const QString &acao, const QVariantMap &sala) const {
  const auto c = confirmacaoDaAcao(acao, ConversaGerenciavel(paraJson(sala)));
  if (!c) return {};
  return {{QStringLiteral("titulo"), c->titulo}, {QStringLiteral("texto"), c->texto},
          {QStringLiteral("rotulo"), c->rotulo}, {QStringLiteral("perigo"), c->perigo}};
}

// Ends in `terminou` on each path while the object lives, including errors and actions that need
// no request, so a screen can rely on it to leave its busy state.
void AcoesDaConversaNaTela::executar(const QString &acao, const QVariantMap &sala, const QVariantMap &resposta) {
  RespostaDaPergunta r;
  // These two are set only when their key is present, so an empty text or 0 hours given by the
  // user is passed on as an answer and not mistaken for none. The other fields simply stay empty.
  if (resposta.contains(QStringLiteral("texto"))) r.texto = resposta.value(QStringLiteral("texto")).toString();
  if (resposta.contains(QStringLiteral("horas"))) r.horas = resposta.value(QStringLiteral("horas")).toInt();
  r.equipeId = resposta.value(QStringLiteral("equipeId")).toString();
  r.equipeNome = resposta.value(QStringLiteral("equipeNome")).toString();
  r.membros = resposta.value(QStringLiteral("membros")).toStringList();
  std::optional<PedidoDaAcao> pedido;
  try {
    pedido = pedidoDaAcao(acao, ConversaGerenciavel(paraJson(sala)), r);
  } catch (const std::exception &e) {
    Q_EMIT aviso(QString::fromStdString(e.what()));
    Q_EMIT terminou(acao);
    return;
  }
  if (!pedido) {
    Q_EMIT terminou(acao);
    return;
  }
  // The task is not held by the object and may outlive it, hence the QPointer, tested after the
  // wait. The rest is passed as parameters because captures of this local lambda would not last
  // past the function's return.
  auto correr = [](QPointer<AcoesDaConversaNaTela> eu, QString acao, PedidoDaAcao p, CaixaDaEquipe *caixa) -> QCoro::Task<void> {
    auto passo = fazer(p, caixa);
    const std::optional<QString> falha = co_await passo;
    if (!eu) co_return;
    if (falha) {
      Q_EMIT eu->aviso(*falha);
    } else {
      // The order is part of the contract: first the change, then the message, then leaving the
      // conversation, and `terminou` last, after success and failure alike.
      Q_EMIT eu->mudou();
      if (!p.aviso.isEmpty()) Q_EMIT eu->aviso(p.aviso);
      if (p.sair) Q_EMIT eu->saiu();
    }
    Q_EMIT eu->terminou(acao);
  };
  correr(this, acao, *pedido, caixa);
}

// Uses the box set on this object if there is one, otherwise the shared instance.
void AcoesDaConversaNaTela::reiniciarCaixa() { (caixa ? *caixa : CaixaDaEquipe::instance()).reiniciar(); }

// Keys must match exactly, code point by code point: the heart includes U+FE0F, so a bare U+2764
// gets the generic name. A known emoji gives "Reagir: Curtir", an unknown one "Reação" and the
// emoji. The names are translated on each call, not when the table is built.
QString AcoesDaConversaNaTela::nomeDaReacao(const QString &emoji) {
  static const QHash<QString, const char *> nomes{
      {QStringLiteral("\U0001F44D"), "Curtir"},         {QStringLiteral("\u2764\uFE0F"), "Amei"},
      {QStringLiteral("\U0001F602"), "Engraçado"},      {QStringLiteral("\U0001F62E"), "Surpreso"},
      {QStringLiteral("\u2705"), "Feito"},              {QStringLiteral("\U0001F64F"), "Obrigado"}};
  const auto it = nomes.constFind(emoji);
  if (it == nomes.cend()) return traduzir(QStringLiteral("Reação")) + u' ' + emoji;
  return traduzir(QStringLiteral("Reagir")) + QStringLiteral(": ") + traduzir(QString::fromUtf8(*it));
}

// The emoji itself follows "reagir:" in the value, so the chosen reaction can be read back from
// the action text alone.
QVariantList AcoesDaConversaNaTela::reacoesDaFolha() {
  QVariantList r;
  for (const QString &e : reacoes())
    r << QVariantMap{{QStringLiteral("emoji"), e},
                     {QStringLiteral("nome"), nomeDaReacao(e)},
                     {QStringLiteral("valor"), QString(QStringLiteral("reagir:") + e)},
                     {QStringLiteral("chave"), QString(QStringLiteral("equipe-reagir-") + e)}};
  return r;
}
