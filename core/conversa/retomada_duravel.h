#pragma once

// Durable resume of interrupted work: the journal of tool calls inside an
// execution record, the effects a resumed turn must not run again, the
// safe-point text, the continuation copy, the note for the model, the brake
// on repeated resumes and the reconciliation with a copy from the service.
// A resume never replays the old turn: it starts a new one from a copy of
// the record.

#include "data/registros/execucao_da_tarefa.h"
#include "data/registros/message.h"
#include "llm/llm_event.h"

#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

// The tools that change the project's files.
bool ferramentaDeAlteracao(const QString &ferramenta);

// SHA-256 of the tool name, ":" and the arguments with their keys sorted:
// the same call in any key order has one signature.
QString assinaturaDuravel(const PedidoFerramenta &p);

// One entry per call, opened before it runs (an interruption leaves it
// "iniciada") and closed with its result.
void iniciarNoDiario(ExecucaoDaTarefa &e, const PedidoFerramenta &p, qint64 agora, const QString &rotulo,
                     bool temEfeito);
void concluirNoDiario(ExecucaoDaTarefa &e, const PedidoFerramenta &p, const RespostaFerramenta &r, qint64 agora,
                      bool temEfeito = true);
// A call answered from the journal: recorded, marked as proving nothing.
void registrarReutilizacaoNoDiario(ExecucaoDaTarefa &e, const PedidoFerramenta &p, const RespostaFerramenta &r,
                                   qint64 agora, bool temEfeito);

// Effects not to run again, by signature: the confirmed ones (until a later
// change of the project's files, after which a test must run for real) and
// the uncertain ones, refused.
using EfeitosProtegidos = std::map<QString, RespostaFerramenta>;
EfeitosProtegidos efeitosProtegidos(const std::optional<ExecucaoDaTarefa> &e);
// A result that just succeeded with effects joins the map; a change of the
// project's files ends the protection of the confirmed results before it.
void protegerEfeito(EfeitosProtegidos &mapa, const QString &ferramenta, const QString &assinatura,
                    const RespostaFerramenta &r);
// The answer to the model for a protected call.
RespostaFerramenta respostaProtegida(const PedidoFerramenta &p, const RespostaFerramenta &guardada);

// The finished entries as results, for the audit and the engine fallback.
std::vector<RespostaFerramenta> resultadosDoDiario(const std::optional<ExecucaoDaTarefa> &e);

QString assinaturaDoProgresso(const ExecucaoDaTarefa &e);
QString assinaturaDoBloqueio(const QStringList &problemas);
ExecucaoDaTarefa copiarParaRetomada(const ExecucaoDaTarefa &e, qint64 agora, const QString &mensagemId);
QString descreverPontoSeguro(const ExecucaoDaTarefa &e);
// An answer left "streaming" by a program that ended without finishing it
// becomes "blocked" with the interruption's reason; its calls in flight
// become uncertain and the record waits to be resumed. Any other message is
// left as it is.
void prepararInterrupcao(Message &m, qint64 agora);
QString notaDeRetomadaDuravel(const ExecucaoDaTarefa &e);

enum class MotivoFreioRetomada { bloqueioRepetido, tentativasEsgotadas };
std::optional<MotivoFreioRetomada> motivoParaFrearRetomada(const ExecucaoDaTarefa &e);
// Switches the resume offer off with the brake's text (already translated)
// when a reason holds; true when it did.
bool frearRetomadaRepetida(ExecucaoDaTarefa &e, qint64 agora, const QString &texto);
// The brake's sentence, untranslated.
QString textoDoFreioDeRetomada();

// Before a copy of a local message from the service is stored: settles the
// local interrupted record when the copy proves the same hand-off, else
// keeps both blocked.
void reconciliarConclusaoRemota(Message &recebida, Message &local);
