#pragma once

#include "ui/comum/tarefas_da_tela.h"
#include "data/base/json.h"
#include "data/registros/conversation.h"

#include <QObject>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <optional>

class AppState;

// How often the open usage sheet asks the service, and how often a burst
// of the state's notices may rebuild it; tests shorten them.
struct TemposDaFolhaDeUso {
  std::chrono::milliseconds periodo{15000};
  std::chrono::milliseconds reconstrucao{180};
};
TemposDaFolhaDeUso &temposDaFolhaDeUso();

// The usage sheet's state while it is open: the context window panel's
// figures, the plan's quotas from the service and the credit balance.
// One fetch at a time: a tick that finds one running is skipped, so an
// older reply never lands after a newer one.
class EstadoDaFolhaDeUso : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The conversation measured; empty for the current one.
  Q_PROPERTY(QString conversaId READ conversaId WRITE definirConversaId NOTIFY mudou)
  Q_PROPERTY(QVariantMap painel READ painel NOTIFY mudou)
  Q_PROPERTY(QString titulo READ titulo NOTIFY mudou)
  // "api", "carregando", "admin", "semResposta", "ilimitado" or "barras".
  Q_PROPERTY(QString corpo READ corpo NOTIFY mudou)
  Q_PROPERTY(QVariantList faixas READ faixas NOTIFY mudou)
  Q_PROPERTY(bool peloVexora READ peloVexora NOTIFY mudou)
  Q_PROPERTY(QVariantMap credito READ credito NOTIFY mudou)
  Q_PROPERTY(bool podeDetalhar READ podeDetalhar NOTIFY mudou)
  Q_PROPERTY(int reconstrucoes READ reconstrucoes NOTIFY mudou)

public:
  explicit EstadoDaFolhaDeUso(QObject *parent = nullptr);

  QString conversaId() const { return _conversaId; }
  void definirConversaId(const QString &id);
  QVariantMap painel() const { return _painel; }
  QString titulo() const { return _titulo; }
  QString corpo() const { return _corpo; }
  QVariantList faixas() const { return _faixas; }
  bool peloVexora() const { return _peloVexora; }
  QVariantMap credito() const { return _credito; }
  bool podeDetalhar() const { return _podeDetalhar; }
  int reconstrucoes() const { return _reconstrucoes; }
  bool buscando() const { return _buscando; }
  // Ticks of the periodic refresh so far, run or skipped.
  int batidas() const { return _batidas; }

  // The credit row and "Ver detalhamento": the sheet closes, the page opens.
  Q_INVOKABLE void abrirCreditos();
  Q_INVOKABLE void detalhar();

  QCoro::Task<void> _buscar(bool silencioso = false);
  void reconstruir();

Q_SIGNALS:
  void mudou();
  void fechar();

private:
  AppState *estado() const;
  void _mudouNoZade();
  TarefasDaTela _tarefas;
  QString _conversaId;
  std::optional<Json> _resposta;
  bool _carregando = true;
  bool _buscando = false;
  QTimer _periodico;
  QTimer _adiamento;
  QVariantMap _painel;
  QString _titulo, _corpo;
  QVariantList _faixas;
  bool _peloVexora = false;
  QVariantMap _credito;
  bool _podeDetalhar = false;
  int _reconstrucoes = 0;
  int _batidas = 0;
};
