#pragma once

#include "core/projetos/diff_profissional.h"
#include "core/projetos/projetos.h"
#include "data/registros/execucao_da_tarefa.h"

#include <QByteArray>
#include <QCoroTask>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

struct ArquivoParaRevisao {
  ArquivoDoCheckpoint *arquivo = nullptr;  // the entry under review, not a copy
  bool binario = false;
  bool mudou = false;
  qint64 bytesAntes = 0;
  qint64 bytesDepois = 0;
  std::optional<DiffProfissional> diff;
  QString textoAtual;
  QString aviso;
};

// A local path as it is, its last link not followed.
struct FormaLocal {
  enum class Tipo { ausente, arquivo, link, pasta };
  Tipo tipo = Tipo::ausente;
  int modo = -1;  // permission bits; none for a link
  QString alvo;   // a link's target, as written in the link
};

// The program's own undo store of agentic turns: the bytes of every file
// before the turn's first change to it, kept under the application-support
// folder (never in the project or its repository), verified by digest, and
// the review, restore and accept of those files.
class Checkpoints {
public:
  explicit Checkpoints(QString raiz = {});
  static Checkpoints &instance();

  QString raiz() const;
  std::function<qint64()> agoraEmMs;

  // `local`: the path is on this computer's disk, whose kind and permission
  // bits are then kept too (a link as a link, a folder as a folder).
  QCoro::Task<CheckpointDoTurno> guardarAntes(std::optional<CheckpointDoTurno> turno, QByteArray bytes,
                                              QString caminho, bool existia, QString idDoTurno, bool local = false);
  void guardarDepois(CheckpointDoTurno &turno, const QString &caminho, const QByteArray &bytes);
  void guardarAusenciaDepois(CheckpointDoTurno &turno, const QString &caminho);
  // The after-digests of these local paths taken from the disk itself: what
  // a call really left there, whatever its tool noted.
  void conferirDepois(CheckpointDoTurno &turno, const QSet<QString> &caminhos);

  QCoro::Task<ArquivoParaRevisao> revisar(ArquivoDoCheckpoint &arquivo, Acesso acesso);
  QCoro::Task<ResultadoDeRestauracao> restaurar(CheckpointDoTurno &turno, Acesso acesso,
                                                std::optional<QSet<QString>> somente = std::nullopt);
  // What `restaurar` of the whole turn would do now, writing nothing: the
  // files it would put back, those changed after the turn (then none goes
  // back) and those it could not (its stored content gone or altered, or
  // left behind once the restore stopped there).
  QCoro::Task<ResultadoDeRestauracao> preverRestauracao(CheckpointDoTurno turno, Acesso acesso);
  QCoro::Task<ResultadoDeRestauracao> restaurarHunk(CheckpointDoTurno &turno, ArquivoDoCheckpoint &arquivo, int id,
                                                    Acesso acesso);
  QCoro::Task<QString> aceitar(ArquivoDoCheckpoint &arquivo, Acesso acesso);

  static QString _chave(const QString &texto);
  static QString _hash(const QByteArray &bytes);
  static std::optional<QString> _textoUtf8(const QByteArray &bytes);
  static FormaLocal _formaLocal(const QString &caminho);
  // "-" absent, "pasta", "link:" + digest of the target text, or the digest
  // of a file's bytes.
  static QString _digestoLocal(const QString &caminho);
  void _limparAntigos(const QString &pastaDoTurno);

  static constexpr qint64 limite = 8388608;

private:
  QCoro::Task<std::pair<QByteArray, bool>> _lerAtual(QString caminho, const Acesso &a);
  QCoro::Task<void> _gravarAtual(QString caminho, QByteArray bytes, const Acesso &a);
  QCoro::Task<void> _removerAtual(QString caminho, const Acesso &a);
  QCoro::Task<QString> _digestoAtual(QString caminho, const Acesso &a);
  QCoro::Task<void> _devolverLocal(const ArquivoDoCheckpoint &a);
  // The stored bytes from before the turn, checked; fails with the
  // person's sentence.
  QByteArray _anterior(const ArquivoDoCheckpoint &a) const;
  void _estadoDepois(CheckpointDoTurno &turno);
  QString _raiz;
};
