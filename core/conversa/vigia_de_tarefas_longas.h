#pragma once

#include "sync/push.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>

// Watches the long missions and passes on the notice of each change of
// state. The first check only learns the states: a notice comes from a
// change seen here, never from what was already so at start-up.
class VigiaDeTarefasLongas {
public:
  VigiaDeTarefasLongas(std::function<QList<MissaoDoAviso>()> missoes,
                       std::function<void(EventoDeTarefaLonga)> avisar,
                       std::function<QString(QString conversaId)> tituloDaConversa)
      : missoes(std::move(missoes)), avisar(std::move(avisar)), tituloDaConversa(std::move(tituloDaConversa)) {}

  void conferir();

  std::function<QList<MissaoDoAviso>()> missoes;
  std::function<void(EventoDeTarefaLonga)> avisar;
  std::function<QString(QString conversaId)> tituloDaConversa;
  // The last state seen by mission id; entries stay.
  QHash<QString, QString> estados;
  bool preparada = false;
};
