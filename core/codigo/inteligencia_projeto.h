#pragma once

#include "core/codigo/mapa_do_projeto.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <atomic>
#include <chrono>
#include <optional>

// The incremental index of the projects on this computer. Callers name a
// project by its folder; a project elsewhere (SSH, another device's folder)
// is named by an empty root and has no map. The walk, the reading and the
// parsing run on a worker; the cache and the pending changes live on the
// thread that owns the service.
class InteligenciaProjeto : public QObject {
  Q_OBJECT
public:
  explicit InteligenciaProjeto(QString pastaDoSuporte, QObject *parent = nullptr);
  static InteligenciaProjeto &instance();

  // Nothing when the root is empty or is not a folder. Fails when the root
  // cannot be listed or the stored index cannot be written.
  QCoro::Task<std::optional<MapaDoProjeto>> mapear(QString raiz);
  // The map a turn starts with: when the root was mapped before and its new
  // walk is late (or already running for someone else), the last map, while
  // the walk goes on to serve the next turn.
  QCoro::Task<std::optional<MapaDoProjeto>> mapaDoTurno(QString raiz,
                                                        std::chrono::milliseconds prazo = std::chrono::seconds(2));
  // A file (absolute, or relative to the root) changed: the next walk reads it.
  void invalidar(const QString &raiz, const QString &caminho);
  QList<std::pair<QString, qint64>> linguagensRecentes() const;

  // Where the stored index of a root lives (its folder is created).
  QString arquivoDoIndice(const QString &raizNormalizada) const;
  static QString normalizar(const QString &raiz);

  // Files read from disk by the walks so far (the rest came from the index).
  qint64 arquivosLidos() const { return _lidos; }
  int caminhadas() const { return _caminhadas; }

Q_SIGNALS:
  // The Git activity of a root's map was counted anew and stored.
  void atividadeAtualizada(const QString &raiz);

private:
  QCoro::Task<void> atualizarAtividadeGit(QString raiz, MapaDoProjeto mapa, QString indice);
  struct EntradaDoCache {
    QDateTime lidoEm;
    MapaDoProjeto mapa;
  };
  QString _suporte;
  QHash<QString, EntradaDoCache> _cache;
  QHash<QString, QSet<QString>> _pendentes;
  QSet<QString> _emCurso;
  // The newest map of each root, kept past an invalidation for turns that
  // cannot wait for the next walk.
  QHash<QString, MapaDoProjeto> _ultimos;
  qint64 _lidos = 0;
  int _caminhadas = 0;
};
