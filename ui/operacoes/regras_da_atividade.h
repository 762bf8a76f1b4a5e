#pragma once

#include "data/base/json.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The rules of live activity and of the usage report as pure functions,
// tested by tables: how answers are read, the formats, the filters and
// orders, the flags and labels, and the CSV.
namespace operacoes {

// ----------------------------------------------------------- live activity

// An integer, or a real cut toward zero (held to the 64-bit range); any
// other value reads 0.
qint64 numeroDe(const Json &v);
// "1.234.567", "-1.234", "0".
QString _numero(qint64 n);
// "09:05:30" local time; "—" below 1 or past the year 9999.
QString _hora(double segundos);
// "1h 5min", "12min", "45s"; a negative time reads as 0s.
QString _duracao(qint64 segundos);
// The capitals of the first two words.
QString _iniciais(const QString &nome);

struct Ambiente {
  QString plataforma, versao;
  qint64 quantidade = 1;
};
struct LinguagemDaConta {
  QString linguagem;
  qint64 arquivos = 0;
};
struct ContaOnline {
  QString nome;  // trimmed
  std::optional<QString> plano;
  qint64 segundos = 0, aparelhos = 0, tokensHoje = 0, tokensPeriodo = 0, chamadas = 0;
  double vistaEm = 0;
  std::vector<Ambiente> ambientes;
  std::vector<LinguagemDaConta> linguagens;
};
// The account's platforms and languages, in the answer's order.
QStringList _nomesPlataformas(const ContaOnline &c);
QStringList _nomesLinguagens(const ContaOnline &c);
// What the search is matched against: the name, the plan, the languages
// and the platforms, joined by spaces, in lower case. Worked out as a
// search asks, not kept: held for each of a hundred thousand accounts it
// was most of the page's memory.
QString chaveDeBusca(const ContaOnline &c);
struct LinhaDoRanking {
  QString etiqueta;  // "—" when absent
  qint64 peso = 0;
  qint64 a = 0, b = 0;  // models: calls and accounts; languages: files
  bool temModelo = false;
};
struct Atividade {
  qint64 usuariosOnline = 0, aparelhosOnline = 0, tokensHoje = 0;
  std::optional<double> atualizadoEm;
  std::vector<ContaOnline> contas;
  std::vector<LinhaDoRanking> modelos, linguagens;
  // The options of the three filters, over every account.
  QStringList opcoesPlano, opcoesPlataforma, opcoesLinguagem;
};
// Lists and objects of the wrong kind read as empty; entries that are not
// objects are skipped. Reads no id, e-mail or content.
Atividade lerAtividade(const Json &resposta);
ContaOnline lerContaOnline(const Json &o);
// Non-blank texts, once each, by plain code-unit order.
QStringList _opcoes(const QList<QStringList> &textos);

enum class _OrdemAtividade { tokensHoje, tokensPeriodo, tempoOnline, aparelhos };
QString rotuloDaOrdem(_OrdemAtividade o);  // translated
qint64 valorNaOrdem(const ContaOnline &c, _OrdemAtividade o);

struct FiltrosDaAtividade {
  QString busca, plano, plataforma, linguagem;
  _OrdemAtividade ordem = _OrdemAtividade::tokensHoje;
  bool temFiltros() const { return !busca.isEmpty() || !plano.isEmpty() || !plataforma.isEmpty() || !linguagem.isEmpty(); }
};
// The places of the rows that pass, largest first (ties keep the answer's
// order).
std::vector<int> _usuariosVisiveis(const std::vector<ContaOnline> &contas, const FiltrosDaAtividade &f);

// "Conta protegida 3" while masked; else the name, or "Conta sem nome".
QString _nome(const ContaOnline &c, int lugar, bool privacidade);
// "Plataforma não informada · v1.2 · ×3".
QString _rotuloPlataforma(const Ambiente &a);
// "android", "windows", "linux", "laptop", "web", "aparelhos".
QString _iconePlataforma(const QString &plataforma);
// The sign drawn for one of those names.
QString glifoDaPlataforma(const QString &icone);
// warning, brand, success or neutral.
QString tomDoPlano(const QString &plano);

// ----------------------------------------------------------- usage report

// Two regional indicators for a code of two letters A to Z (any case);
// "🌐" otherwise.
QString bandeiraDoPais(const QString &codigo);
// "pais_nome" in the display language, else "en", else "pt"; else "pais".
QString _nomeDoPais(const Json &linha, const QString &idioma);
QString rotuloDoModo(const QString &modo);  // translated
QString iconeDoModo(const QString &modo);
// City, region (when it differs) and country, joined with ", ".
QString rotuloDaCidade(const Json &linha, const QString &idioma);

// The sections in the order of the screen and in the order of the CSV.
extern const char *const kSecoesDaTela[4];
extern const char *const kSecoesDoCsv[4];
// The object entries of the list `secao` of the report.
std::vector<const Json *> linhasDaSecao(const Json &relatorio, const char *secao);
// The first 20 by the figure `chave`, largest first.
std::vector<const Json *> maioresDaSecao(std::vector<const Json *> linhas, const QString &chave);

// One cell: a text that a spreadsheet would run as a formula gets a
// leading "'"; then quoted when it holds a quote, comma, semicolon, CR or
// LF. Numbers as sent; a missing value is empty.
QString _celulaCsv(const Json &valor);
QString _celulaCsv(const QString &texto);
// The whole report: byte-order mark, the 13-column header, every row of
// "paises", "cidades", "modos" and "plataformas", CR LF after every line.
QString csvDoRelatorio(const Json &relatorio, const QString &idioma);
// "vexora-relatorio-<de>-<ate>[-<plano>].csv" with every character outside
// letters, digits, ".", "_" and "-" made "-", no leading dot, at most 120.
QString nomeDoCsv(const QString &de, const QString &ate, const QString &plano);

} // namespace operacoes
