#pragma once

#include "core/projetos/projeto.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class Tarefa;
struct CoberturaArquivo;

// The project panel's rules, as pure functions.

// Where a project lives, its host, port, root and owner: another value is
// another project for the panel and for the editor's remembered places.
QString identidadeDoProjeto(const std::optional<Projeto> &p);

// The root first, then every folder below it down to `pasta`.
QStringList ancestraisDaPasta(const QString &raiz, const QString &pasta);
// The text before the later separator; the path itself at a root.
QString pastaPai(const QString &caminho);
bool dentroDe(const QString &caminho, const QString &pasta);
// A path under the root with "/" between its parts; empty outside it.
QString relativoAoProjeto(const QString &caminho, const QString &raiz);
// The root joined with a "/"-separated relative path, in the root's style.
QString caminhoNoProjeto(const QString &raiz, const QString &relativo);

// Dependency, build and tool folders, and the project trash.
bool pastaNuncaMostrada(const QString &nome);
// Line feeds, other control characters, bidirectional marks and bytes that
// were not UTF-8 shown as escapes, so one row is one line read as written.
QString nomeLegivel(const QString &nome);

template <typename T> QList<QList<T>> emGrupos(const QList<T> &lista, int tamanho = 3) {
  QList<QList<T>> r;
  for (qsizetype i = 0; i < lista.size(); i += tamanho) r.append(lista.mid(i, tamanho));
  return r;
}

// What an item's menu offers, in order.
enum class AcaoItem {
  abrir, visualizar, baixar, abrirNoVexora, abrirNoNavegador, abrirEmIde, executar, testar,
  novoArquivo, novaPasta, renomear, excluir
};
QString nomeDe(AcaoItem a);
std::optional<AcaoItem> acaoItemDeNome(const QString &nome);
struct FlagsDoItem {
  bool podeEditar = false;
  bool abreEmIde = false;
  bool executavel = false;
  bool teste = false;
  bool previa = false;  // the preview service offers the file
};
struct OpcaoDoItem {
  std::optional<AcaoItem> acao;  // none: a divider
  QString texto;                 // Portuguese, translated when shown
  QString icone;
  bool perigosa = false;
};
QList<OpcaoDoItem> opcoesDoItem(const ItemArquivo &item, const FlagsDoItem &f);

// The highlighter's language for a file name.
QString linguagemDoArquivo(const QString &nome);
// Kinds whose copy reaches the viewer already decoded.
bool arquivoTextual(const QString &nome);

// A file's text as the editor holds it: every line end "\n", and the one
// the file uses, so that saving writes the file's own bytes back.
struct TextoDoEditor {
  QString texto;
  QString fimDeLinha = QStringLiteral("\n");
  // Line ends of more than one kind, or a lone "\r": the editor cannot keep
  // them all.
  bool misto = false;
};
TextoDoEditor textoParaEditar(const QString &doArquivo);
QString textoParaGravar(const QString &doEditor, const QString &fimDeLinha);

// Minimap bars: at most 90 lines, evenly taken, each its width in pixels.
QList<double> barrasDoMinimapa(const QString &texto);
QString percentual(double v);
// The report counts for the last run when written between its start less
// 2 s and its end (or now) plus 5 s; a panel with no conversation takes any.
bool relatorioDaExecucao(bool semConversa, std::optional<qint64> inicio, std::optional<qint64> fim,
                         std::optional<qint64> modificadoEm, qint64 agora);
// The conversation's newest task run in the project's folder.
std::optional<Tarefa> ultimaExecucaoNaPasta(const QList<Tarefa> &tarefasMaisNovasPrimeiro, const QString &raiz);
