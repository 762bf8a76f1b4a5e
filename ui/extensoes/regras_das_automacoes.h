#pragma once

// The rules of the automations panel and its dialog as pure functions: which
// cards show and in what order, how a card reads, the engine choices and the
// dialog's first values.

#include "core/extensoes/automacoes.h"
#include "data/registros/provider_profile.h"

#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace regras_automacoes {

enum class Filtro { todas, ativas, pausadas };

// The automations the panel starts from: all in show-all mode; else those
// of the trimmed conversation id, none without one.
QList<Automacao> visiveisParaConversa(const QList<Automacao> &todas, const std::optional<QString> &conversaId,
                                      bool mostrarTodas);
// Those, narrowed by the search (title and instruction, any case) and the
// filter, earliest next run first.
QList<Automacao> cartoes(const QList<Automacao> &todas, const std::optional<QString> &conversaId, bool mostrarTodas,
                         const QString &busca, Filtro filtro);

// The label of a frequency, untranslated.
QString rotuloDaFrequencia(FrequenciaAutomacao f);
// A moment in local time as "dd/MM HH:mm".
QString momento(qint64 ms);
// That day at that hour and minute, local time, seconds zero.
qint64 compor(int ano, int mes, int dia, int hora, int minuto);
// "ambar" while it runs, "verde" after "terminou", "erro" after a failure,
// else "fraco".
QString corDoEstado(const Automacao &a);

// An engine value "provedor|modelo" split at its first bar: both empty
// without one.
std::pair<QString, QString> dividirMotor(const QString &motor);

// Its label is the model's or the profile's name; the screen words the
// first entry and the profiles' prefix.
struct OpcaoDoMotor {
  QString rotulo;
  QString valor;
};
// "Como esta conversa", each provider's models (its own first, each once),
// then every agent profile as "perfil:" and its id.
QList<OpcaoDoMotor> opcoesDoMotor(const QList<ProviderProfile> &provedores,
                                  const QList<std::pair<QString, QString>> &perfis);
// The value the field shows: the profile's, else the engine's, and the
// conversation's own when that value is not offered.
QString valorMostrado(const QString &perfil, const QString &motor, const QList<OpcaoDoMotor> &opcoes);

struct ModeloAutomacao {
  QString icone;
  QString titulo;
  QString subtitulo;
  QString instrucao;
  FrequenciaAutomacao frequencia;
};
// The five suggestions, in their order, untranslated.
const QList<ModeloAutomacao> &modelos();

struct ValoresDoDialogo {
  QString titulo;
  QString instrucao;
  FrequenciaAutomacao frequencia = FrequenciaAutomacao::umaVez;
  qint64 quando = 0;
  QString perfil;
  QString motor;
};
// The dialog's values when it opens: the edited automation's, else the
// quick entry's and the template's, else the defaults (once, one hour from
// now, as the conversation runs).
ValoresDoDialogo valoresIniciais(const ModeloAutomacao *modelo, const QString &instrucaoInicial,
                                 const Automacao *editada, qint64 agoraMs);

} // namespace regras_automacoes
