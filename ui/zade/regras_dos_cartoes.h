#pragma once

// Rules of the agent's work cards as pure functions: the tool icons, the
// cards' titles and summaries, the change chips, the plan, the criteria,
// evidence and verifiable summary of a task, and the long task's texts.
// Fixed words are translated here, one by one, before values are joined in.
#include "data/registros/acao_da_ia.h"
#include "data/registros/execucao_da_tarefa.h"

#include <QList>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace cartoes {

// Icon names are those of the standard Material set; `estilo` is
// "rounded" or "outlined".
struct Icone {
  QString nome;
  QString estilo;
  QRgb cor = 0;
  bool operator==(const Icone &) const = default;
};

inline constexpr QRgb verde = 0xFF328465;
inline constexpr QRgb ambar = 0xFFB45309;
inline constexpr QRgb azul = 0xFF5872A8;
inline constexpr QRgb roxo = 0xFF7A68A6;

// The icon and colour of a tool name.
Icone estiloDaFerramenta(const QString &ferramenta);
// The colour a tool icon takes: the given one, the error colour when it
// failed, mixed 30% towards white in a dark theme.
QRgb corDoIcone(QRgb base, bool falhou, bool escuro, QRgb corDeErro);

struct CabecalhoDeFerramentas {
  QString titulo;
  QString resumo;
  bool resumoEmErro = false;
  // The tool whose icon the header shows; empty for the generic one.
  QString ferramentaDoIcone;
  bool girando = false;
};
CabecalhoDeFerramentas cabecalhoDeFerramentas(const QList<AcaoDaIa> &acoes, const QStringList &emCurso, bool aberto);

// The running row's counter: target clamped to 0..999999999, and the
// animation's length in milliseconds for a jump.
qint64 alvoDoContador(qint64 linhas);
int duracaoDoContador(qint64 de, qint64 para);

// A non-blank "diferenca" and one of the four file-writing tools.
bool acaoEhEdicaoDeArquivo(const AcaoDaIa &a);
// The row opens: some of detalhe, saida and diff is not blank.
bool acaoExpansivel(const AcaoDaIa &a);
// The preview buttons: a successful edit of a page or picture file.
bool podeTestar(const AcaoDaIa &a);

// Paths inside a task's temporary area shown as project paths; only the
// path is replaced, the words before it on the line stay.
QString caminhoDeAreaParaExibicao(const QString &texto);

// The plus and minus parts of a change text such as "+12 -3"; each may be
// empty.
std::pair<QString, QString> partesDaDiferenca(const QString &texto);
// A diff line's band: 1 added, -1 removed, 0 none.
int tipoDaLinhaDoDiff(const QString &linha);

// The edits card.
std::pair<qint64, qint64> totais(const QList<AcaoDaIa> &edicoes);
QString tituloDasEdicoes(qsizetype n);
bool temRevisaoProfissional(const std::optional<ExecucaoDaTarefa> &execucao, bool temAsQuatroChamadas);
// The changed files of the checkpoint, in its order.
QStringList arquivosAlterados(const std::optional<ExecucaoDaTarefa> &execucao);

// The plan.
struct PassoDoPlano {
  QString texto;
  QString estado;  // "feito", "fazendo", "pendente"
  bool operator==(const PassoDoPlano &) const = default;
  static std::optional<QList<PassoDoPlano>> doUltimoPlano(const QList<AcaoDaIa> &acoes);
};

// Criteria, evidence and the verifiable summary.
enum class TomDaLinha { sucesso, neutro, atencao, falha };
enum class EstadoDoCriterio { cumprido, naoCumprido, naoVerificado };
struct Linha {
  QString texto;
  TomDaLinha tom = TomDaLinha::neutro;
  bool operator==(const Linha &) const = default;
};
struct ResultadoDoCriterio {
  EstadoDoCriterio estado;
  QString texto;
  bool operator==(const ResultadoDoCriterio &) const = default;
};
// The tone's colour; `neutro` is the theme's muted colour, `falha` its
// error colour.
QRgb corDoTom(TomDaLinha tom, QRgb mudo, QRgb erro);
QList<ResultadoDoCriterio> estadoDosCriterios(const ExecucaoDaTarefa &e, const QList<AcaoDaIa> &acoes);
Linha lerEvidencia(const QString &texto);
bool ehVerificacao(const QString &texto);
QList<Linha> itensDoResumoVerificavel(const ComprovanteDaTarefa &c);

// The task card.
bool etapaEmExecucao(const QString &etapa);
bool etapaFinal(const QString &etapa);
// What the header shows after a rebuild with a newer record: the shown
// stage and whether the card has seen its task finished.
struct EtapaVista {
  QString etapa;
  bool conclusaoVista = false;
};
EtapaVista etapaAposReconstruir(const EtapaVista &antes, const QString &etapaEfetiva);
struct VisualDoCabecalho {
  Icone icone;  // empty name: the spinner of "validar_projeto" or the failed mark
  TomDaLinha tom = TomDaLinha::neutro;
  bool girando = false;
  bool falhou = false;
};
VisualDoCabecalho visualDoCabecalho(const EtapaVista &vista, const QString &etapaEfetiva, bool transmitindo);
QString tituloVisivel(const ExecucaoDaTarefa &e, const EtapaVista &vista, bool transmitindo);
QString resumoDaTarefa(const ExecucaoDaTarefa &e, const QList<AcaoDaIa> &acoes);
QString rotuloDaPromocao(const QString &estado);
QString rotuloEstadoDiario(const QString &estado);
QString rotuloDaMudanca(const QString &entrada);

// The long task.
QString estadoDaTarefaLonga(const QString &estado);
bool tarefaLongaPausada(const QString &estado);
bool tarefaLongaRodando(const QString &estado);
QString tempo(qint64 ms);

} // namespace cartoes
