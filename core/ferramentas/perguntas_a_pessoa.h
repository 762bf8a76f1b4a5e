#pragma once

#include "data/base/json.h"

#include <QString>
#include <QStringList>
#include <QCoroTask>
#include <chrono>
#include <functional>
#include <optional>

// One multiple-choice question the model asks the person mid-turn.
struct PerguntaParaPessoa {
  QString pergunta;
  QStringList opcoes;
  bool permitirOutra = true;
  std::chrono::seconds prazo{600};
};

// The hook start-up installs: shows the question over the window and
// answers, later, the chosen option, the free answer, or none. The waiting
// is a coroutine's; the window's thread never blocks on it.
using ResponderAPessoa = std::function<QCoro::Task<std::optional<QString>>(PerguntaParaPessoa)>;

class PerguntasAPessoa {
public:
  // Unset until start-up installs it; while unset the question tool is not
  // offered to the model.
  static ResponderAPessoa &responder();
  // The question's deadline plus a hundredth; tests shorten it.
  static std::chrono::milliseconds &limite();

  static QStringList opcoesValidas(const Json &opcoes);
  static QCoro::Task<std::optional<QString>> perguntar(PerguntaParaPessoa pergunta);
};
