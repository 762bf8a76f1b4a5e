#pragma once

#include "core/conversa/retomada_duravel.h"
#include "data/registros/conversation.h"
#include "data/registros/execucao_da_tarefa.h"
#include "data/registros/message.h"
#include "data/registros/provider_profile.h"
#include "llm/llm_event.h"

#include <QList>
#include <QSet>
#include <QString>
#include <map>
#include <memory>
#include <optional>

// What the tool-call callback reads and changes of the turn it serves: the
// stream listener's state.
struct EstadoDaChamada {
  Conversation conversa;
  std::shared_ptr<Message> resposta;
  ProviderProfile perfil;
  QString modelo;
  QString chave;
  QString pedido;     // the person's request
  QString projeto;
  QString modoDeUso;  // the usage mode's name, for the work events
  // The profile sees images and the model has the vision capability.
  bool enxerga = true;
  std::shared_ptr<QString> texto = std::make_shared<QString>();  // the answer buffer
  std::shared_ptr<QList<ContentPart>> midias = std::make_shared<QList<ContentPart>>();
  // Results of tools with effects already confirmed in this turn (or in the
  // interrupted attempt it resumes), by durable signature.
  std::shared_ptr<EfeitosProtegidos> efeitosProtegidos = std::make_shared<EfeitosProtegidos>();
  // Calls of this turn answered from the journal: they prove nothing to the
  // completion audit.
  std::shared_ptr<QSet<QString>> reutilizadas = std::make_shared<QSet<QString>>();
};

// Tools whose result is a test run.
bool ferramentaDeTeste(const QString &ferramenta);
