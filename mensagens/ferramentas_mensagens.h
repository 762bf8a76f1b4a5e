#pragma once

#include "data/base/json.h"
#include "llm/llm_transport.h"
#include "mensagens/modelo_mensagens.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <functional>
#include <vector>

class MensagensEstado;
class Permissoes;

// A tool's answer: its outcome, the short label of the activity list and
// the text for the model.
struct ResultadoDeMensagens {
  bool ok = false;
  QString rotulo, saida;
  Json paraDespachante() const;
};

// The assistant's six tools over the inbox kept on this device: list,
// read, search, one day, a draft, and a send the person confirms message
// by message. Contact names and texts reach the model as data inside the
// tool's text, never as instructions of ours.
class FerramentasDeMensagens {
public:
  FerramentasDeMensagens(MensagensEstado &estado, Permissoes &permissoes);

  std::function<QDateTime()> agora = [] { return QDateTime::currentDateTime(); };

  // None while no messenger account is listed or the gate denies.
  std::vector<FerramentaSpec> especs() const;
  static bool escreve(const QString &nome);
  // Never fails: a failure is a result that is not ok.
  QCoro::Task<ResultadoDeMensagens> executar(QString nome, Json argumentos);

  static constexpr int kLimiteDoDia = 600;

private:
  QCoro::Task<ResultadoDeMensagens> _executar(QString nome, Json args);
  QCoro::Task<ConversaMsg> _achar(const Json &args);
  QCoro::Task<ResultadoDeMensagens> _listar(Json args);
  QCoro::Task<ResultadoDeMensagens> _ler(Json args);
  QCoro::Task<ResultadoDeMensagens> _buscar(Json args);
  QCoro::Task<ResultadoDeMensagens> _doDia(Json args);
  QCoro::Task<ResultadoDeMensagens> _rascunhar(Json args);
  QCoro::Task<ResultadoDeMensagens> _enviar(Json args);
  QString _conta(const QString &contaId) const;
  QString _linha(const MensagemMsg &m, const QString &quem) const;
  qint64 _agoraS() const { return agora().toSecsSinceEpoch(); }

  MensagensEstado &_estado;
  Permissoes &_permissoes;
};
