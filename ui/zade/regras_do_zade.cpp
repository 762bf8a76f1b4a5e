/*
 * Decides what a conversation shows: which messages are on screen, how they group into answers and
 * days, and what the strip, the side column and the footer say. mensagensNaTela merges the stored
 * messages with the live one, and the grouping rules compare a message with the one before it. The
 * strip's text, tone and activity flag all rest on etapaEmCurso, so they share one idea of work in
 * progress. Nothing is kept between calls; callers pass the current state each time.
 */
#include "ui/zade/regras_do_zade.h"

#include "ui/mensagem/regras_da_mensagem.h"

#include "core/conversa/traducao.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>

namespace zade {

namespace {

// Days are compared in the machine's time zone, so two messages minutes apart around local
// midnight fall on different days.
QDate diaLocal(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().date(); }

bool encerrada(const Message &m) {
  return m.status == u"failed" || m.status == u"blocked" || m.status == u"cancelled";
}

} // namespace

// Two assistant messages read as one answer when neither failed, was blocked or was cancelled, and
// both are from the same local day. Different models split them, but an unknown (empty) model
// matches any. p is null for the first message.
bool continuaRespostaVisual(const Message *p, const Message &m) {
  if (!p || p->role != u"assistant" || m.role != u"assistant") return false;
  if (encerrada(*p) || encerrada(m)) return false;
  if (!p->model.isEmpty() && !m.model.isEmpty() && p->model != m.model) return false;
  return diaLocal(p->createdAt) == diaLocal(m.createdAt);
}

QString textoDaRespostaVisual(const QList<Message> &ms, qsizetype i) {
  if (i < 0 || i >= ms.size()) return {};
  qsizetype b = i;
  while (b > 0 && continuaRespostaVisual(&ms[b - 1], ms[b])) --b;
  QStringList partes;
  for (qsizetype k = b; k <= i; ++k) {
    const QString t = ms[k].text();
    if (!t.isEmpty()) partes << t;
  }
  return partes.join(QStringLiteral("\n\n"));
}

// Picks between the stored copy a and the live copy b of one message. It returns a reference to
// one of its arguments, so both must outlive the result.
const Message &mensagemMaisAvancadaVisual(const Message &a, const Message &b) {
  if (a.id != b.id) return b;
  // Tested before the final-state rules so that a blocked message that is streaming again shows
  // its live copy.
  if (a.status == u"blocked" && b.status == u"streaming") return b;
  const bool finalB = mensagem::mensagemTemEstadoVisualFinal(b);
  if (mensagem::mensagemTemEstadoVisualFinal(a) && !finalB) return a;
  // A live copy still behind the stored text would make the answer shrink on screen. A final one
  // wins even when shorter.
  if (b.text().size() < a.text().size() && !finalB) return a;
  return b;
}

QList<Message> mensagensNaTela(const QList<Message> &guardadas, const std::optional<Message> &viva) {
  QList<Message> r;
  r.reserve(guardadas.size() + 1);
  bool achada = false;
  for (const Message &m : guardadas) {
    // Skipped before the id test, so if the live message is still stored as queued, its live copy
    // is added after the loop.
    if (m.naFila()) continue;
    if (viva && m.id == viva->id) {
      r << mensagemMaisAvancadaVisual(m, *viva);
      achada = true;
    } else {
      r << m;
    }
  }
  if (viva && !achada) r << *viva;
  // Stable, so messages created in the same millisecond keep their stored order and an appended
  // live one comes after them.
  std::stable_sort(r.begin(), r.end(), [](const Message &a, const Message &b) { return a.createdAt < b.createdAt; });
  return r;
}

bool separarTurnos(const Message *p, const Message &m) {
  return p && p->role == u"assistant" && m.role == u"user";
}

bool mudouDeDia(const Message *p, const Message &m) {
  // The first message has none before it and so counts as a new day.
  return !p || diaLocal(p->createdAt) != diaLocal(m.createdAt);
}

QString rotuloDoDia(qint64 criadoMs, const QDate &hoje) {
  const QDate d = diaLocal(criadoMs);
  // Positive for past days. A date ahead of today gives a negative count and is written out like
  // an older one.
  const qint64 dias = d.daysTo(hoje);
  if (dias == 0) return QStringLiteral("Hoje");
  if (dias == 1) return QStringLiteral("Ontem");
  static const char *meses[] = {"jan", "fev", "mar", "abr", "mai", "jun",
                                "jul", "ago", "set", "out", "nov", "dez"};
  QString r = QString::number(d.day()) + QStringLiteral(" de ") + QLatin1String(meses[d.month() - 1]);
  // The year appears only when it is not the current one: "3 de mar", but "3 de mar de 2023" when
  // seen in 2024.
  if (d.year() != hoje.year()) r += QStringLiteral(" de ") + QString::number(d.year());
  return r;
}

QString nomeLimpo(const QString &nome) {
  static const QRegularExpression brancos(QStringLiteral("\\s+"));
  return nome.trimmed().replace(brancos, QStringLiteral(" "));
}

QString primeiroNome(const QString &nome) {
  const QString n = nomeLimpo(nome);
  const qsizetype espaco = n.indexOf(QLatin1Char(' '));
  return espaco < 0 ? n : n.left(espaco);
}

QString tituloCurtoMobile(const QString &titulo) {
  const QString t = nomeLimpo(titulo);
  // Counted in code points, so the cut cannot split a surrogate pair. A title of 24 stays whole;
  // one of 25 keeps 23 and gains the ellipsis, 24 in all.
  const QList<uint> pontos = t.toUcs4();
  if (pontos.size() <= 24) return t;
  return QString::fromUcs4(reinterpret_cast<const char32_t *>(pontos.constData()), 23) +
         QStringLiteral("…");
}

// Only an empty conversation waits for a place: once it has messages, a missing project no longer
// holds it back.
bool aguardandoLugarDoCodigo(bool modoCodigo, bool qb, const QString &projeto, bool semMensagens) {
  if (!modoCodigo || qb || !projeto.trimmed().isEmpty()) return false;
  return semMensagens;
}

bool etapaEmCurso(const std::optional<QString> &etapa, bool respondendo) {
  // An answer in progress counts as work whatever the stage says, even with none set.
  if (respondendo) return true;
  static const QStringList emCurso{QStringLiteral("analisando"), QStringLiteral("planejando"),
                                   QStringLiteral("executando"), QStringLiteral("verificando"),
                                   QStringLiteral("revisando"),  QStringLiteral("recuperando")};
  return etapa && emCurso.contains(*etapa);
}

QString tomDaEtapa(const std::optional<QString> &etapa, bool respondendo) {
  if (etapaEmCurso(etapa, respondendo)) return QStringLiteral("trabalhando");
  if (!etapa) return QStringLiteral("pronto");
  if (*etapa == u"falhou") return QStringLiteral("falhou");
  static const QStringList atencao{QStringLiteral("interrompida"), QStringLiteral("transferida"),
                                   QStringLiteral("cancelada"), QStringLiteral("desfeita"),
                                   QStringLiteral("bloqueada")};
  // A finished stage and an unknown one both fall to "pronto".
  return atencao.contains(*etapa) ? QStringLiteral("atencao") : QStringLiteral("pronto");
}

EtapaDaFaixa etapaDaFaixa(bool aguardandoProjeto, bool semModelo, const std::optional<QString> &etapa,
                          bool respondendo) {
  // A missing project wins over all else, even an answer in progress.
  if (aguardandoProjeto) return {traduzir("Aguardando projeto"), false, QStringLiteral("atencao")};
  const bool emCurso = etapaEmCurso(etapa, respondendo);
  // "Pronto" beside a conversation nothing can answer would be a lie.
  if (semModelo && !emCurso) return {traduzir("Sem modelo"), false, QStringLiteral("atencao")};
  return {rotuloDaEtapa(etapa, respondendo), emCurso, tomDaEtapa(etapa, respondendo)};
}

QString rotuloDaEtapa(const std::optional<QString> &etapa, bool respondendo) {
  // Used only when no stage is set; a stage from the table shows its own label while answering.
  if ((!etapa || etapa->isEmpty()) && respondendo) return traduzir("Respondendo");
  static const QList<std::pair<QString, const char *>> rotulos{
      {QStringLiteral("analisando"), "Analisando a tarefa"},
      {QStringLiteral("planejando"), "Planejando a execução"},
      {QStringLiteral("executando"), "Executando a tarefa"},
      {QStringLiteral("verificando"), "Verificando o resultado"},
      {QStringLiteral("revisando"), "Revisando a conclusão"},
      {QStringLiteral("recuperando"), "Continuando com outro motor"},
      {QStringLiteral("interrompida"), "Execução pronta para retomar"},
      {QStringLiteral("transferida"), "Execução retomada no turno seguinte"},
      {QStringLiteral("cancelada"), "Retomada cancelada"},
      {QStringLiteral("concluida"), "Tarefa concluída e verificada"},
      {QStringLiteral("desfeita"), "Alterações desfeitas"},
      {QStringLiteral("falhou"), "A tarefa falhou"},
      {QStringLiteral("bloqueada"), "Tarefa bloqueada"},
  };
  if (etapa)
    for (const auto &[chave, rotulo] : rotulos)
      if (chave == *etapa) return traduzir(rotulo);
  return traduzir("Pronto");
}

ModoLateral modoLateral(bool flutuante, double largura, bool recolhida) {
  if (flutuante) return ModoLateral::oculta;
  // A width that is not a number counts as wide.
  if (std::isnan(largura) || largura >= 900) return recolhida ? ModoLateral::recolhida : ModoLateral::fixa;
  return ModoLateral::oculta;
}

bool rodapeCompacto(double largura) { return largura < 620; }

// Subtracts a reserve that depends on the width: 620 leaves 278, 619 leaves 380 and 399 leaves
// 204. The result does not go below 34, so a width of 200 gives 34 and not 5.
double larguraMaximaDasPastilhas(double w) {
  const double reservado = !rodapeCompacto(w) ? 342 : w >= 400 ? 107 + 132 : 107 + 88;
  return std::max(34.0, w - reservado);
}

// The detail is used only for a failure. Any reason not listed reads as having left the
// conversation.
QString porQueDaParada(const QString &motivo, const QString &detalheLegivel) {
  if (motivo == u"desativada") return traduzir("você desativou a fila");
  if (motivo == u"interrompida") return traduzir("você interrompeu a resposta");
  if (motivo == u"falhou") {
    const QString r = traduzir("a resposta anterior falhou");
    return detalheLegivel.isEmpty() ? r : r + QStringLiteral(": ") + detalheLegivel;
  }
  if (motivo == u"reaberta") return traduzir("o aplicativo foi reaberto");
  return traduzir("você saiu desta conversa");
}

QString rotuloDoNivelDeRaciocinio(const QString &id) {
  static const std::pair<const char *, const char *> niveis[] = {
      {"auto", "automático"}, {"off", "off"},         {"minimal", "mínimo"}, {"low", "pouco"},
      {"medium", "médio"},    {"high", "bastante"},   {"xhigh", "muito"},    {"max", "ao máximo"}};
  if (id.isEmpty()) return traduzir("automático");
  for (const auto &[nivel, rotulo] : niveis)
    if (id == QLatin1String(nivel)) return traduzir(rotulo);
  // An id outside the table is shown as it is with its first letter raised, so "turbo" reads
  // "Turbo".
  return id.left(1).toUpper() + id.mid(1);
}

} // namespace zade

namespace zade {
// Picks the run the strip describes: the streaming message's while generating, otherwise that of
// the last assistant message.
std::optional<ExecucaoDaTarefa> execucaoDaFaixa(bool gerando, const std::optional<QString> &emStreaming,
                                                const QList<Message> &mensagens) {
  if (!gerando) {
    for (qsizetype i = mensagens.size() - 1; i >= 0; --i) {
      const Message &m = mensagens.at(i);
      if (m.role != u"assistant") continue;
      // With nothing generating, a stage still marked as in progress is out of date and would show
      // work that is not happening. The search ends at this message either way, so an older run
      // does not come back.
      if (m.execucao && !etapaEmCurso(m.execucao->etapaEfetiva())) return m.execucao;
      return std::nullopt;
    }
    return std::nullopt;
  }
  // While generating, the last finished run is not used as a substitute: without a streaming id,
  // or with one not in the list, there is no run to show.
  if (!emStreaming || emStreaming->isEmpty()) return std::nullopt;
  for (const Message &m : mensagens)
    if (m.id == *emStreaming) return m.execucao;
  return std::nullopt;
}
} // namespace zade
