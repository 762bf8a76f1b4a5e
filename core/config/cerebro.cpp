/*
 * Keeps a conversation's lasting facts and its size in hand: extrair turns recent messages into
 * stored memories, blocoDeMemoria writes these as prompt text, and compactar folds older messages
 * into a summary, which precisaCompactar tells a caller is due. The model is asked through
 * _perguntar, which gathers a streamed answer into one string; the title and topic functions at
 * the end use it too. Settings and the account come from Store, while memories and messages are
 * kept through Db.
 */
#include "core/config/cerebro.h"

#include "data/base/segredos.h"
#include "data/base/texto.h"
#include "llm/contexto_interno.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>
#include <cmath>

namespace {

QString novoId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }
qint64 agoraMs() { return QDateTime::currentMSecsSinceEpoch(); }

// Live means neither folded into a summary nor a summary itself. precisaCompactar and compactar
// must count by this same rule, or one would ask for a fold that the other refuses.
bool viva(const Message &m) { return !m.compacted && m.role != QLatin1String("summary"); }

// A fact that carries a key, token or password is never remembered; the
// log's scrubber is the judge of what looks like one.
bool pareceSegredo(const QString &texto) { return segredos::limpar(texto) != texto; }

QString quemFala(const Message &m) {
  return m.role == QLatin1String("assistant") ? QStringLiteral("Assistente") : QStringLiteral("Usuário");
}

} // namespace

qint64 estimarTokens(const QString &texto) {
  if (texto.isEmpty()) return 0;
  // A rough count at 3.4 characters per token, rounded up: 10 characters give 2.94, so 3.
  return static_cast<qint64>(std::ceil(static_cast<double>(texto.size()) / 3.4));
}

const QString Cerebro::instrucaoDeExtracao = QStringLiteral(
    "Extraia fatos DURÁVEIS sobre a pessoa que valham para conversas futuras: nome, profissão, "
    "projetos, ferramentas que usa, preferências de resposta, restrições, pessoas e lugares "
    "importantes. Ignore o assunto passageiro da conversa, perguntas e qualquer coisa que só valha "
    "para hoje. Nunca guarde senha, chave, cartão ou documento. Responda SÓ com um array JSON de "
    "strings curtas em português. Se não houver nada novo, responda [].");

const QString Cerebro::instrucaoDeCompactacao = QStringLiteral(
    "Você resume conversas para caber na memória de trabalho de outro modelo. Escreva em português "
    "do Brasil, em tópicos curtos, preservando: decisões tomadas, fatos, nomes, números, arquivos, "
    "links, preferências ditas pela pessoa e o que ficou pendente. Não invente nada, não comente o "
    "resumo, não use saudação. Se houver um resumo anterior, integre tudo num resumo único.");

Cerebro::Cerebro(Db &db, Store &store, QObject *parent) : QObject(parent), db(db), store(store) {}

Cerebro &Cerebro::instance() {
  // Made on first use and never deleted, so no destructor of it runs at exit.
  static Cerebro *unico = new Cerebro(Db::instance(), Store::instance());
  return *unico;
}

// Trimmed and lowercased, so that one account written in two ways leads to the same memories.
QString Cerebro::_conta() const { return store.contaLocal().trimmed().toLower(); }

QCoro::Task<QString> Cerebro::_perguntar(QString chave, QString textoDoUsuario, QString sistema,
                                         QString modelo, ProviderProfile perfil) {
  auto t = transporte(PerfilDoTransporte::deJson(perfil.toJson()));
  ZadeOptions o;
  o.thinking = QStringLiteral("off");
  o.pesquisaNoServidor = false;
  o.modoWeb = QStringLiteral("auto");
  o.qb = false;
  o.modoCodigo = false;
  o.interno = true;
  std::vector<OutMessage> mensagens;
  mensagens.emplace_back(QStringLiteral("user"), textoDoUsuario);
  FluxoLlm fluxo = t->zade(chave, std::move(mensagens), modelo, o,
                           PerfilDoTransporte::deJson(perfil.toJson()), sistema, 0.2);
  QString texto;
  // A failure is held back until the stream has been cancelled, then raised again, so both ways
  // out of the loop release it.
  std::exception_ptr falha;
  try {
    for (;;) {
      const std::optional<LlmEvent> e = co_await fluxo.proximo();
      // An empty value marks the end of the stream. Events other than delta and error are passed
      // over.
      if (!e) break;
      if (e->type == QLatin1String("delta")) {
        texto += e->text;
      } else if (e->type == QLatin1String("error")) {
        throw LlmException(e->error && !e->error->isEmpty() ? *e->error : QStringLiteral("falha"));
      }
    }
  } catch (...) {
    falha = std::current_exception();
  }
  fluxo.cancelar();
  if (falha) std::rethrow_exception(falha);
  co_return texto.trimmed();
}

QStringList Cerebro::_lerLista(const QString &resposta) {
  QString t = resposta.trimmed();
  const qsizetype abre = t.indexOf(u'[');
  const qsizetype fecha = t.lastIndexOf(u']');
  // Cuts away talk around the array: from 'Claro: ["Usa Linux"] Pronto.' only '["Usa Linux"]' is
  // parsed. Without a pair of brackets the whole text is tried.
  if (abre >= 0 && abre < fecha) t = t.mid(abre, fecha - abre + 1);
  if (const auto doc = json::ler(t)) {
    QStringList r;
    // Valid JSON of another kind yields no facts; it does not go on to the line reading below.
    if (!doc->is_array()) return r;
    for (const Json &e : *doc) {
      const QString item = e.is_string() ? json::qs(e.get<std::string>()) : json::qtexto(e);
      if (!item.trimmed().isEmpty()) r << item;
    }
    return r;
  }
  static const QRegularExpression marcador(QStringLiteral(R"(^\s*[-*•]\s*)"));
  QStringList r;
  for (QString linha : resposta.split(u'\n')) {
    linha.remove(marcador);
    linha = linha.trimmed();
    // Takes a plain bulleted answer, without short lines or headings: "- Fatos novos:" is dropped
    // for its colon, while "- Trabalha com mapas" gives "Trabalha com mapas".
    if (linha.size() > 8 && !linha.endsWith(u':')) r << linha;
  }
  return r;
}

QCoro::Task<int> Cerebro::extrair(QString chave, QList<Message> mensagens, QString modelo,
                                  QString origem, ProviderProfile perfil) {
  if (!store.memoriaAtiva()) co_return 0;
  QStringList linhas;
  for (const Message &m : mensagens) {
    if (m.role == QLatin1String("summary") || mensagemDeContextoInterno(m.text())) continue;
    const QString publico = textoPublicoDoModelo(m.text());
    if (publico.isEmpty()) continue;
    // The model never sees a secret of the conversation, so it cannot
    // hand one back as a fact.
    linhas << quemFala(m) + QStringLiteral(": ") + segredos::limpar(publico);
  }
  // With fewer than four usable messages the model is not asked at all. Summaries, internal
  // context and messages without public text were left out of this count.
  if (linhas.size() < 4) co_return 0;
  // Only the last 12 entries are sent: of 30, those from index 18 on. The min keeps the start from
  // going below zero.
  const QString transcricao = linhas.mid(linhas.size() - std::min<qsizetype>(12, linhas.size())).join(u'\n');

  // Read once, before the waits: the new facts are saved under the same account whose memories
  // they were compared with, even if the account changes meanwhile.
  const QString conta = _conta();
  const QList<Memoria> guardadas = co_await db.listMemorias(conta);
  QString sistema = instrucaoDeExtracao;
  if (!guardadas.isEmpty()) {
    QStringList itens;
    for (qsizetype i = 0; i < guardadas.size() && i < 40; ++i) itens << QStringLiteral("- ") + guardadas[i].texto;
    sistema += QStringLiteral("\n\nJá está guardado (não repita):\n") + itens.join(u'\n');
  }
  const QString resposta = co_await _perguntar(chave, transcricao, sistema, modelo, perfil);
  const QStringList itens = _lerLista(resposta);
  if (itens.isEmpty()) co_return 0;

  // The prompt names at most 40 memories, but this set holds the keys of every one listed, so a
  // repeat of the 41st is still caught.
  QSet<QString> chaves;
  for (const Memoria &m : guardadas) chaves.insert(Memoria::chave(m.texto));
  int salvas = 0;
  for (const QString &bruto : itens) {
    // The limit counts facts saved, not items read: a refused item does not use up one of the five
    // places.
    if (salvas >= 5) break;
    const QString item = bruto.trimmed();
    if (item.size() < 8 || item.size() > 240) continue;
    // Checked again on the answer, because the instruction and the scrubbed transcript do not bind
    // what the model writes.
    if (pareceSegredo(item)) continue;
    const QString k = Memoria::chave(item);
    if (chaves.contains(k)) continue;
    // Added at once, so that two items of one answer with the same key are saved only once.
    chaves.insert(k);
    Memoria m;
    m.id = novoId();
    m.texto = item;
    m.origem = origem;
    m.ativa = true;
    m.automatica = true;
    m.remoteRevision = 0;
    m.syncState = QStringLiteral("local");
    m.conta = conta;
    m.createdAt = agoraMs();
    m.updatedAt = m.createdAt;
    co_await db.upsertMemoria(m);
    ++salvas;
  }
  co_return salvas;
}

QCoro::Task<QString> Cerebro::blocoDeMemoria(std::optional<Conversation>) {
  if (!store.memoriaAtiva()) co_return QString();
  const QList<Memoria> ativas = co_await db.listMemorias(_conta(), true);
  // An empty string means there is no block to add, both here and when memory is switched off.
  if (ativas.isEmpty()) co_return QString();
  QStringList itens;
  for (qsizetype i = 0; i < ativas.size() && i < 40; ++i) itens << QStringLiteral("- ") + ativas[i].texto;
  co_return QString(QStringLiteral("O que você já sabe sobre esta pessoa (memória privada da conta, com "
                           "cache neste aparelho):\n") +
      itens.join(u'\n') +
      QStringLiteral("\nUse isso só quando for útil. Não recite a lista nem diga que tem memória."));
}

bool Cerebro::precisaCompactar(const QList<Message> &mensagens, qint64 janela,
                               std::optional<bool> autoResumo, std::optional<qint64> limite,
                               qint64 tokensUsados) const {
  // A value given by the caller goes before the stored setting; the same holds for the limit
  // below.
  const bool ligada = autoResumo ? *autoResumo : store.autoCompact();
  if (!ligada) return false;
  qint64 vivas = 0;
  qint64 estimativa = 0;
  for (const Message &m : mensagens) {
    if (!viva(m)) continue;
    ++vivas;
    estimativa += estimarTokens(m.text());
  }
  // Tested before both size rules, since compactar refuses fewer than eight live messages however
  // long they are.
  if (vivas < 8) return false;
  // Needs a known window: with janela at 100000, a fold is due from 85000 used tokens. With zero
  // only the estimate below decides.
  if (janela > 0 && static_cast<double>(tokensUsados) >= 0.85 * static_cast<double>(janela)) return true;
  return estimativa > (limite ? *limite : store.compactLimit());
}

QCoro::Task<std::optional<Message>> Cerebro::compactar(QString chave, Conversation conversa,
                                                       QList<Message> mensagens, QString modelo,
                                                       ProviderProfile perfil) {
  QList<Message> vivas;
  for (const Message &m : mensagens)
    if (viva(m)) vivas << m;
  if (vivas.size() < 8) co_return std::nullopt;
  // The six newest live messages stay as they are. With the minimum of eight, two are folded, so
  // parte is never empty and parte.last() below is valid.
  const QList<Message> parte = vivas.mid(0, vivas.size() - 6);

  std::optional<Message> anterior;
  for (const Message &m : mensagens)
    if (m.role == QLatin1String("summary")) anterior = m;

  QStringList linhas;
  // The last summary in the list goes in ahead of the new stretch, so that what it holds is
  // carried into the new one instead of being lost.
  if (anterior && !anterior->text().isEmpty()) {
    linhas << QStringLiteral("RESUMO ANTERIOR DESTA CONVERSA:") << anterior->text() << QString();
  }
  linhas << QStringLiteral("TRECHO A RESUMIR:");
  for (const Message &m : parte) {
    // Kept from the model, yet still in parte, so it is marked as folded with the rest.
    if (mensagemDeContextoInterno(m.text())) continue;
    linhas << quemFala(m) + QStringLiteral(": ") + textoPublicoDoModelo(m.text());
    // The pictures themselves are not sent; the summary only learns how many there were.
    const qsizetype imagens = m.images().size();
    if (imagens > 0)
      linhas << QStringLiteral("(") + quemFala(m) + QStringLiteral(" enviou ") + QString::number(imagens) +
                    QStringLiteral(" imagem/ns)");
  }
  const QString resumo =
      co_await _perguntar(chave, linhas.join(u'\n'), instrucaoDeCompactacao, modelo, perfil);
  // Nothing has been written up to here: a failed or empty answer leaves the conversation as it
  // was.
  if (resumo.isEmpty()) co_return std::nullopt;

  // Folded by id: a message written in the same millisecond as the last
  // folded one, while the summary was being made, stays live.
  QStringList ids;
  for (const Message &m : parte) ids << m.id;
  co_await db.marcarCompactadasPorId(conversa.id, ids);

  Message s;
  s.id = novoId();
  s.conversationId = conversa.id;
  s.role = QStringLiteral("summary");
  s.parts = {ContentPart::text(resumo)};
  s.status = QStringLiteral("completed");
  s.model = modelo;
  s.compacted = false;
  // Dated just after the last folded message instead of now. If that one is at 1000 and the first
  // kept one at 5000, the summary gets 1001 and sorts between them.
  s.createdAt = parte.last().createdAt + 1;
  s.updatedAt = agoraMs();
  s.syncState = QStringLiteral("local");
  co_await db.upsertMessage(s);
  co_return s;
}

namespace TituloAutomatico {

const QString instrucaoDeTitulo = QStringLiteral(
    "Você nomeia conversas. Responda SOMENTE com o título, sem aspas, sem ponto final, sem prefixo. "
    "No máximo 6 palavras, no idioma da conversa. O título diz o assunto, não é um resumo.");

const QString instrucaoDeTopicos = QStringLiteral(
    "Resuma a conversa em tópicos curtos, um por linha, começando com \"• \". No máximo 6 tópicos. "
    "Diga o que foi TRATADO e o que ficou DECIDIDO, não repita a conversa. Responda no idioma da "
    "conversa, sem título e sem comentário seu.");

QString _limparTitulo(const QString &resposta) {
  QString t = resposta.trimmed();
  t = t.section(u'\n', 0, 0).trimmed();
  // The hyphen is stripped only at the start and the full stop only at the end: '- "Viagem a
  // Lisboa".' becomes 'Viagem a Lisboa'.
  static const QString inicio = QStringLiteral("\"“”'`*-");
  static const QString fim = QStringLiteral("\"“”'`*.");
  qsizetype a = 0;
  while (a < t.size() && (inicio.contains(t[a]) || t[a].isSpace())) ++a;
  qsizetype b = t.size();
  while (b > a && (fim.contains(t[b - 1]) || t[b - 1].isSpace())) --b;
  t = t.mid(a, b - a);
  static const QRegularExpression rotulo(QStringLiteral(R"(^(?:título|titulo|title)\s*[:\-]?\s*)"),
                                         QRegularExpression::CaseInsensitiveOption);
  // Done after the quotes are off, because the pattern is anchored at the start: '"Título:
  // Viagem"' would otherwise keep its label.
  t.remove(rotulo);
  if (t.size() > 60) {
    t = texto::cortar(t, 60);
    while (!t.isEmpty() && t.back().isSpace()) t.chop(1);
    t += QStringLiteral("...");
  }
  return t;
}

QCoro::Task<QString> titularConversa(Cerebro &cerebro, QString chave, QString modelo,
                                     QString textoDoUsuario, ProviderProfile perfil,
                                     QString textoDaResposta) {
  QString entrada = textoDoUsuario.trimmed() + QStringLiteral("\n\n") + textoDaResposta.trimmed();
  // The trim discounts the blank line put between the two texts, so two empty texts also stop
  // here.
  if (entrada.trimmed().size() < 12) co_return QString();
  if (entrada.size() > 1200) entrada = texto::cortar(entrada, 1200);
  QString resposta;
  try {
    resposta = co_await cerebro._perguntar(chave, entrada, instrucaoDeTitulo, modelo, perfil);
  } catch (...) {
    // Any failure of the model gives an empty title, so a caller need not handle one.
    co_return QString();
  }
  const QString titulo = _limparTitulo(resposta);
  // A sentence, an exclamation or a question back is the model chatting,
  // not naming: no title then (the person's question stays the title).
  static const QRegularExpression conversa(QString::fromUtf8(R"([.!?…](\s|$))"));
  // The dots added when a long title is cut would match the pattern as the end of a sentence, so
  // they are taken off for the test only.
  const QString semCorte = titulo.endsWith(QStringLiteral("...")) ? titulo.chopped(3) : titulo;
  // A mark counts only before a space or at the end: "Node.js no servidor" stays a title, "Claro!
  // Vamos lá" gives none.
  if (conversa.match(semCorte).hasMatch()) co_return QString();
  co_return titulo;
}

QCoro::Task<QString> emTopicos(Cerebro &cerebro, QString chave, QList<Message> mensagens,
                               QString modelo, ProviderProfile perfil) {
  QStringList linhas;
  for (const Message &m : mensagens) {
    const QString t = m.text();
    if (t.isEmpty()) continue;
    // Each message is shortened before the whole is, so that a single long one cannot fill the
    // 9000 characters by itself.
    linhas << (m.role == QLatin1String("user") ? QStringLiteral("Pessoa") : QStringLiteral("IA")) +
                  QStringLiteral(": ") + texto::cortar(t, 900);
  }
  QString escrito = linhas.join(u'\n');
  if (escrito.trimmed().size() < 40) co_return QString();
  if (escrito.size() > 9000) escrito = texto::finalDe(escrito, 9000);
  // Unlike in titularConversa, a failure of the model goes on to the caller; an empty string means
  // there was too little text or an empty answer.
  const QString resposta = co_await cerebro._perguntar(chave, escrito, instrucaoDeTopicos, modelo, perfil);
  co_return resposta.trimmed();
}

} // namespace TituloAutomatico
