#pragma once

#include "data/base/json.h"

#include <QDateTime>
#include <QString>
#include <array>
#include <vector>

// The rules of the answer-quality scoreboard, the problem-reports desk and
// the charges overview as pure functions, tested by tables.
namespace operacoes {

// ----------------------------------------------------------- feedback

struct LinhaFeedback {
  QString nome;  // as the service sent it, control characters blanked
  qint64 total = 0, up = 0, down = 0;
  double taxa = 0;  // held in 0..1
};
struct Placar {
  qint64 total = 0, up = 0, down = 0;
  double taxa = 0;  // held in 0..1
  // "models", "providers", "platforms", "modes", "reasons", in that order.
  std::array<std::vector<LinhaFeedback>, 5> quebras;
};
// The breakdown keys in the order of their chips, and their labels.
extern const std::array<const char *, 5> kQuebras;
extern const std::array<const char *, 5> kRotulosDasQuebras;
int indiceDaQuebra(const QString &chave);  // -1 when unknown

// A count that is not a whole JSON number reads 0; a rate outside 0..1 is
// held to it, one that is not a number reads 0. Only the object elements of
// a breakdown list are rows; a breakdown that is not a list has none.
Placar lerPlacar(const Json &resposta);
// "Incorreta", … (translated); "Não informado" for "unknown" and an empty
// name; any other name unchanged.
QString nomeDaLinha(const QString &nome);
// "87.5%", "80.0%"; "0%" and no decimals when the total is 0.
QString textoDaTaxa(double taxa, qint64 total);
// success at 80 % or more, warning above 0, neutral otherwise.
QString tomDaTaxa(double taxa);
// neutral below 1, warning otherwise.
QString tomDasNegativas(qint64 down);

// ----------------------------------------------------------- reports

struct Relato {
  QString id, titulo, descricao, solicitante, origem, fluxo, dossie, criadoEm;
  bool aprovado = false, encerrado = false, alta = false;
  QString busca;  // titulo, descricao, solicitante and origem, lower case
};
// The object elements of "relatos" in order; none when it is absent;
// throws the invalid-answer failure when it is not a list.
std::vector<Relato> lerRelatos(const Json &resposta);
Relato lerRelato(const Json &o);

struct ContagemDeRelatos {
  int aguardando = 0, aprovados = 0, alta = 0;
};
ContagemDeRelatos contarRelatos(const std::vector<Relato> &relatos);
// The positions of the reports that pass the status, priority and search
// filters, in order.
std::vector<int> relatosVisiveis(const std::vector<Relato> &relatos, const QString &status,
                                 const QString &prioridade, const QString &busca);
// "5min", "3h", "ontem", "3d", "05/03"; empty for a text that is not a
// date-time; negative minutes for a time ahead of now.
QString quando(const QString &criadoEm, const QDateTime &agora);

// The decision's dialog and bars (translated).
QString tituloDaDecisao(const QString &acao);
QString textoDaDecisao(const QString &acao, const QString &titulo);
// The bar of a decision the service took ("ok" exactly true), or of one it
// refused; `aceita` tells which.
QString barraDaDecisao(const QString &acao, const Json &resposta, bool &aceita);

// ----------------------------------------------------------- charges

struct Fatura {
  QString nome, email, plano, status;
  qint64 criadoEm = 0, valor = 0;
  QString busca;  // nome, email, id and plano_nome, lower case
};
struct Faturas {
  std::vector<Fatura> faturas;
  QString moeda = QStringLiteral("BRL");
  qint64 recebido = 0, pendente = 0;
};
// Throws the invalid-answer failure when "data" is present but not a list or
// a total is present but not a number.
Faturas lerFaturas(const Json &resposta);
Fatura lerFatura(const Json &o);
// The positions shown: the status filter ("pending" takes "waiting" too),
// the search, then by "criado_em", newest or oldest first.
std::vector<int> faturasVisiveis(const std::vector<Fatura> &faturas, const QString &filtro, const QString &busca,
                                 bool novasPrimeiro);
QString nomeDoStatus(const QString &status);
// "pago" green, "expirado" error, "outro" tertiary: how the row's icon is
// coloured.
QString corDoStatus(const QString &status);
QString dinheiro(qint64 centavos, const QString &moeda);
QString data(qint64 segundos);

} // namespace operacoes
