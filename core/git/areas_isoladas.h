#pragma once

// The isolated areas of the running program: which answer works in which
// area, the answer's record of it, the areas a live turn holds, and the
// rewriting of a finished turn's records from the area's paths to the real
// project's.

#include "core/git/isolamento_git.h"
#include "data/registros/message.h"

#include <QCoroTask>
#include <QMap>
#include <QSet>
#include <QString>
#include <functional>
#include <map>
#include <memory>

class AreasIsoladas {
public:
  static AreasIsoladas &instance();
  AreasIsoladas() = default;

  // Binds the area to the answer: the map entry, the record's six fields.
  void registrar(Message &resposta, std::shared_ptr<AreaIsoladaDeTarefa> area, qint64 agora);
  // The area the answer's turn works in while the turn holds it.
  std::shared_ptr<AreaIsoladaDeTarefa> ativa(const QString &mensagemId) const;
  // Folders (canonical) of every area a live turn holds.
  QSet<QString> emUso() const;
  // The same areas not yet applied, each with its real project's folder.
  QList<QPair<QString, QString>> pastasVivas() const;

  bool temAreaIsoladaLocal(const QString &mensagemId) const;
  // Opens a kept area's folder in the system's file manager.
  bool abrirAreaIsoladaLocal(const QString &mensagemId) const;
  std::function<bool(QString pasta)> abrirPasta;

  // Replaces the live inspection's list in the record; false when the
  // record is gone.
  static bool registrarMudancas(Message &resposta, const InspecaoDaAreaIsolada &inspecao, qint64 agora);
  static void rebasearArtefatosDaTarefa(Message &resposta, const AreaIsolada &area);
  static void rebasearArquivoAceito(Message &resposta, const QString &antigo, const QString &novo);

private:
  QMap<QString, QString> _areasIsoladas;
  std::map<QString, std::weak_ptr<AreaIsoladaDeTarefa>> _ativas;
};
