#pragma once

#include "ui/comum/tarefas_da_tela.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

class MensagensEstado;

// What the conversation list's messenger section takes from the program
// (assigned by the wiring, and by each test).
struct GanchosDaSecaoMensagens {
  // "secao_mensagens_recolhida": true when collapsed; false when absent or
  // not a boolean.
  std::function<bool()> lerRecolhida;
  std::function<void(bool)> gravarRecolhida;
  // Opens the messenger page, on a conversation when both ids are given.
  std::function<void(QString contaId, QString conversaId)> abrirMensagens;
};

// The view model of `SecaoMensagens`: the unread total and the six
// conversations with the latest activity, shown only while the person has a
// messenger account; collapsed or open across runs. Rows are read again
// only when the messenger's `revisao` moves and the section is open.
class SecaoDeMensagens : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool visivel READ visivel NOTIFY mudou)
  Q_PROPERTY(bool recolhida READ recolhida NOTIFY mudou)
  Q_PROPERTY(int naoLidas READ naoLidas NOTIFY mudou)
  Q_PROPERTY(QVariantList linhas READ linhas NOTIFY mudou)
  Q_PROPERTY(int quantas READ quantas NOTIFY mudou)

public:
  explicit SecaoDeMensagens(QObject *parent = nullptr);

  bool visivel() const;
  bool recolhida() const { return _recolhida; }
  int naoLidas() const;
  QVariantList linhas() const { return _linhas; }
  int quantas() const { return int(_linhas.size()); }
  // One row: the view asks for its six places one by one, not for the
  // whole list at every binding.
  Q_INVOKABLE QVariantMap linha(int i) const { return _linhas.value(i).toMap(); }

  Q_INVOKABLE void alternar();
  // Empty ids: the page without a conversation.
  Q_INVOKABLE void abrir(const QString &contaId, const QString &conversaId);

  static GanchosDaSecaoMensagens &ganchos();
  static constexpr int kLinhas = 6;
  // Reloads over, applied or dropped (the benchmark waits on it).
  int recargas() const { return _recargas; }

Q_SIGNALS:
  void mudou();

private:
  QCoro::Task<void> _recarregar();
  void _mudou();

  QPointer<MensagensEstado> _estado;
  bool _recolhida = false, _lendo = false, _deNovo = false;
  int _revisaoVista = -1, _recargas = 0;
  QVariantList _linhas;
  TarefasDaTela _tarefas;
};
