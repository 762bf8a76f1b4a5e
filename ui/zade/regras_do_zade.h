#pragma once

// Rules of the chat page as pure functions: how messages group into
// answers and turns, the day labels, the short titles and greetings, the
// stage labels, the list mode and the composer's widths.
#include "data/registros/message.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace zade {

// The message continues the previous one's visible answer.
bool continuaRespostaVisual(const Message *anterior, const Message &m);
// The text of the whole run that ends at `i`.
QString textoDaRespostaVisual(const QList<Message> &mensagens, qsizetype i);
// Of a message seen twice, the copy a list holds and the live copy the
// engine streams, the one to show.
const Message &mensagemMaisAvancadaVisual(const Message &listada, const Message &viva);
// A side panel's messages on screen: the stored ones not queued, the live
// one in place of its stored copy (or added), oldest first.
QList<Message> mensagensNaTela(const QList<Message> &guardadas, const std::optional<Message> &viva);
// A turn divider goes above the message.
bool separarTurnos(const Message *anterior, const Message &m);
// A day separator goes above the message (local calendar days).
bool mudouDeDia(const Message *anterior, const Message &m);
// "Hoje", "Ontem", "3 de mar", "28 de dez de 2024"; fixed Portuguese.
QString rotuloDoDia(qint64 criadoMs, const QDate &hoje);

// Trimmed, single-spaced; over 24 code points, 23 and "…".
QString tituloCurtoMobile(const QString &titulo);
// A reasoning level's short label, translated ("medium" is "médio"); an
// unknown id shows as itself with a capital first letter.
QString rotuloDoNivelDeRaciocinio(const QString &id);
// Trimmed name with runs of blanks as one space; empty when nothing is left.
QString nomeLimpo(const QString &nome);
// The first word of the trimmed name.
QString primeiroNome(const QString &nome);

bool aguardandoLugarDoCodigo(bool modoCodigo, bool qb, const QString &projeto, bool semMensagens);
bool etapaEmCurso(const std::optional<QString> &etapa, bool respondendo = false);
QString rotuloDaEtapa(const std::optional<QString> &etapa, bool respondendo = false);
// The kind of the step, for its colour: "trabalhando" (in progress),
// "atencao" (stopped, waiting on the person), "falhou", else "pronto".
QString tomDaEtapa(const std::optional<QString> &etapa, bool respondendo = false);

// The work strip's step pill: its label, whether it spins, and its kind.
struct EtapaDaFaixa {
  QString rotulo;
  bool emCurso = false;
  QString tom;
};
// Waiting for a project, no model to answer, or the step of the record.
EtapaDaFaixa etapaDaFaixa(bool aguardandoProjeto, bool semModelo, const std::optional<QString> &etapa,
                          bool respondendo);
// The execution record the work strip shows: the streamed answer's while
// generating, else the last answer's once its step has ended.
std::optional<ExecucaoDaTarefa> execucaoDaFaixa(bool gerando, const std::optional<QString> &emStreaming,
                                                const QList<Message> &mensagens);

enum class ModoLateral { fixa, recolhida, oculta };
ModoLateral modoLateral(bool flutuante, double largura, bool recolhida);

// The composer's footer under 620 px is compact.
bool rodapeCompacto(double largura);
// Widest the chip strip may grow in a footer of that width.
double larguraMaximaDasPastilhas(double largura);

// The queue panel's words for a pause reason; `detalheLegivel` is the
// readable error of a failed answer, already trimmed.
QString porQueDaParada(const QString &motivo, const QString &detalheLegivel);

} // namespace zade
