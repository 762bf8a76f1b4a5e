#pragma once

#include "data/base/json.h"

#include <QString>
#include <QStringList>
#include <QStringView>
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
// A stretch of one of the packed lists of `Atividade`.
struct Faixa {
  quint32 inicio = 0, n = 0;
};
// One account online. Its name and lists sit in the packed storage of the
// `Atividade` it came in (a hundred thousand accounts, each with a name and
// lists of its own, were most of the page's memory in their small pieces);
// read them through it.
struct ContaOnline {
  Faixa nome;         // trimmed
  qint32 plano = -1;  // among the repeated texts; -1 when absent
  qint64 segundos = 0, aparelhos = 0, tokensHoje = 0, tokensPeriodo = 0, chamadas = 0;
  double vistaEm = 0;
  Faixa ambientes, linguagens;
};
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

  // An account's own texts and lists.
  QStringView nome(const ContaOnline &c) const { return QStringView(_nomes).mid(c.nome.inicio, c.nome.n); }
  std::optional<QString> plano(const ContaOnline &c) const;
  std::size_t nAmbientes(const ContaOnline &c) const { return c.ambientes.n; }
  Ambiente ambiente(const ContaOnline &c, std::size_t i) const;
  std::size_t nLinguagens(const ContaOnline &c) const { return c.linguagens.n; }
  LinguagemDaConta linguagem(const ContaOnline &c, std::size_t i) const;
  // The repeated texts an account names, by their place among them (the
  // same text, the same place): what filters and searches compare.
  const QString &texto(qint32 lugar) const { return _textos[std::size_t(lugar)]; }
  qint32 lugarDaPlataforma(const ContaOnline &c, std::size_t i) const { return _ambientes[c.ambientes.inicio + i].plataforma; }
  qint32 lugarDaLinguagem(const ContaOnline &c, std::size_t i) const { return _linguagens[c.linguagens.inicio + i].linguagem; }
  // The place of `t` among the repeated texts; -1 when no account names it.
  qint32 lugarDe(const QString &t) const;

  // Every account's pieces, one list of each kind.
  struct AmbienteGuardado {
    qint32 plataforma = 0, versao = 0;
    qint64 quantidade = 1;
  };
  struct LinguagemGuardada {
    qint32 linguagem = 0;
    qint64 arquivos = 0;
  };
  QString _nomes;
  std::vector<QString> _textos;
  std::vector<AmbienteGuardado> _ambientes;
  std::vector<LinguagemGuardada> _linguagens;
};
// Lists and objects of the wrong kind read as empty; entries that are not
// objects are skipped. Reads no id, e-mail or content.
Atividade lerAtividade(const Json &resposta);
// The account's platforms and languages, in the answer's order.
QStringList _nomesPlataformas(const Atividade &a, const ContaOnline &c);
QStringList _nomesLinguagens(const Atividade &a, const ContaOnline &c);
// What the search is matched against: the name, the plan, the languages
// and the platforms, joined by spaces, in lower case. Worked out as a
// search asks, not kept: held for each of a hundred thousand accounts it
// was most of the page's memory.
QString chaveDeBusca(const Atividade &a, const ContaOnline &c);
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
std::vector<int> _usuariosVisiveis(const Atividade &a, const FiltrosDaAtividade &f);

// "Conta protegida 3" while masked; else the name, or "Conta sem nome".
QString _nome(QStringView nome, int lugar, bool privacidade);
// "Plataforma não informada · v1.2 · ×3".
QString _rotuloPlataforma(const Ambiente &a);
// "android", "windows", "linux", "laptop", "web", "aparelhos".
QString _iconePlataforma(const QString &plataforma);
// The icon of the set drawn for one of those names.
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
