#pragma once

// Small pure rules of the conversation engine: they read only what they are
// given, so screens, the engine and tests share one version.

#include "data/registros/message.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace regras {

// The sentence a screen shows for a stored failure text. `jaLegiveis` are the
// sentences the engine wrote itself, in the order they were added.
QString erroParaTela(const std::optional<QString> &erro, bool souAdmin,
                     const QStringList &jaLegiveis);

// Whether a person's text asks for a web search now.
bool pedidoPedePesquisaInternet(const QString &texto);

// Whether a person's text asks to run something on the computer.
bool pedidoPedeComandos(const QString &texto);
// Whether the composer tells that the turn goes without commands: the
// terminal's gate is closed, so the model gets no command tool, while the
// conversation codes or the person's text asks to run something.
bool avisarComandosFechados(bool terminalFechado, bool modoCodigo, const QString &ultimoPedido);

// Detail of the banner of a remote project without a connection.
QString detalheDaFalhaRemota(const std::optional<QString> &falha, bool automatico);

// The house engine's name that a model should have in that mode, or none.
std::optional<QString> motorDaCasaCorrigido(const QString &modelo, bool modoCodigo);
// Code mode for that purpose: a project and not qb mode.
bool codigoCanonico(bool qb, const QString &projeto);

// "auto", "on" or "off"; anything else reads "auto". Not trimmed.
QString normalizarModoWeb(const QString &modo);

// House engines offered in a mode.
QStringList motoresDoModo(const QStringList &motores, bool daCasa, bool modoCodigo);

// Fixed labels of the house models, or none.
std::optional<QString> rotuloFixoDoModelo(const QString &modelo);

// Reasoning levels from a model's "levels" list: trimmed, lower-cased, no
// empties, no repeats.
QStringList niveisDeLista(const QStringList &itens);
QStringList niveisDaCasa();
QStringList niveisPadrao();
// Default level among the offered ones.
QString nivelPadraoEntre(const QStringList &niveis, const QString &padraoDoModelo);

// MCP selection rules.
enum class ContextoMcp { zade, projetoLocal, projetoRemoto };
enum class BloqueioMcp { aparelhoIncompativel, projetoRemoto, projetoLocal };
enum class RecusaTravaMcp { fixoNaConversa, outroSistemaFixo };

struct FichaMcp {
  QString nome;
  QString slug;
  bool ligado = false;
  bool exclusivo = false;
  bool permiteProjetoLocal = false;
  bool permiteProjetoRemoto = false;
  bool referenciaLocal = false;
  bool pronto = false;
};

std::optional<BloqueioMcp> bloqueioDoMcp(const FichaMcp &s, ContextoMcp contexto);
QStringList proximaSelecaoMcp(const QStringList &selecao,
                              const std::function<bool(const QString &)> &ehExclusivo,
                              bool ligar, const QString &slug);
std::optional<RecusaTravaMcp>
recusaDaTravaMcp(const QSet<QString> &cravados,
                 const std::function<bool(const QString &)> &ehSistema, bool ligar,
                 const QStringList &proxima, const QString &slug);

struct EntradaMcp {
  QString nome;
  QString slug;
  bool cravado = false;
};
// Already-translated sentences go in; the MCP paragraph of the system prompt
// comes out ("" without servers).
QString instrucaoDosMcpsDaConversa(const QList<EntradaMcp> &entradas,
                                   const std::function<QString(const QString &)> &traduzir);

// Account probe results (the service took the key, refused it, or could not
// be asked) and the (qbSync, guestAccess) pair they lead to.
enum class Disponibilidade { disponivel, recusada, indisponivel };
std::pair<bool, bool> estadoDaContaAposSondagem(const QString &contaLocal, bool qbSync,
                                                bool guest, bool daCasa,
                                                Disponibilidade d);


} // namespace regras
