#pragma once

// The review dialog's rules as pure functions: names and sizes of files,
// the summary's tiles and sections, the hunk pages and the evidence text a
// pull request may receive.
#include "data/registros/acao_da_ia.h"
#include "data/registros/execucao_da_tarefa.h"
#include "core/projetos/checkpoints.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct MetricaDaRevisao {
  QString rotulo;
  int valor = 0;
  bool operator==(const MetricaDaRevisao &) const = default;
};

struct SecaoDaRevisao {
  QString titulo;
  QStringList itens;
  bool operator==(const SecaoDaRevisao &) const = default;
};

namespace revisao {

inline constexpr int linhasPorPagina = 120;
inline constexpr int limiteDasEvidencias = 9500;

// The last non-empty piece of the path split on / or \, else the path.
QString base(const QString &caminho);
// The path without its base (the folder keeps its final separator), or the
// whole path for a file without folder.
QString pasta(const QString &caminho);
// 512 B, 1.5 KB, 2.0 MB: always a point.
QString bytes(qint64 n);
// "novo", "apagado" or "editado".
QString estadoDoArquivo(const ArquivoDoCheckpoint &a);
// Pages of 120 display lines, 1..9999.
int paginas(int linhas);
QList<ArquivoDoCheckpoint> filtrados(const QList<ArquivoDoCheckpoint> &arquivos, const QString &filtro);

QList<MetricaDaRevisao> metricas(const QList<ArquivoDoCheckpoint> &arquivos, const QList<AcaoDaIa> &acoes);
// The sections shown, empty ones left out, in the summary's order.
QList<SecaoDaRevisao> secoes(const QList<AcaoDaIa> &acoes, const ExecucaoDaTarefa &execucao);

// The undo question as the restore's dry run answers it: what will go
// back, what will not and why, and whether there is anything to confirm.
struct PerguntaDeDesfazer {
  QString texto;
  bool podeDesfazer = false;
  bool operator==(const PerguntaDeDesfazer &) const = default;
};
PerguntaDeDesfazer perguntaDeDesfazer(const CheckpointDoTurno &turno, const ResultadoDeRestauracao &previa);
// The bar after an undo: the files put back, or that nothing was.
QString resultadoDoDesfazer(const CheckpointDoTurno &turno, const ResultadoDeRestauracao &r);

// One line, trimmed, with secrets, e-mails, phones and user folders redacted.
QString seguro(const QString &texto);
QString evidenciasMarkdown(const QList<AcaoDaIa> &acoes, const QList<ArquivoDoCheckpoint> &arquivos,
                           const ExecucaoDaTarefa &execucao);

// What a conflict's save writes for the editor's text, given the side the
// editor was filled with and the editor's text right after: that side
// exactly while the editor is as filled (the editor turns line ends and a
// few characters into others), and an edit with the side's CR LF ends kept.
QString resultadoDoConflito(const QString &lado, const std::optional<QString> &comoOEditorMostrou,
                            const QString &textoDoEditor);

} // namespace revisao
