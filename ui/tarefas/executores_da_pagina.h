#pragma once

// "Executores externos" of the long-tasks page: the house cloud, the
// person's own executors with their last diagnosis, and the history of the
// executions sent from this device. Everything is read from the executor
// catalogue and the executions' store; the diagnoses are the only thing it
// keeps, and only while the page is open.

#include "core/ferramentas/cliente_executor_externo.h"
#include "core/ferramentas/execucoes_externas.h"
#include "ui/comum/tarefas_da_tela.h"

#include <QHash>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

class CatalogoExecutoresExternos;
class Store;

class ExecutoresDaPagina : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The long-tasks page makes it.")
  // The rows by id: the lists change only when rows come or go, so that a
  // new diagnosis keeps every row (and the focus) where it is.
  Q_PROPERTY(QStringList executores READ executores NOTIFY listasMudaram)
  Q_PROPERTY(QStringList historico READ historico NOTIFY listasMudaram)
  // By executor id: nome, subtitulo, diagnosticado, disponivel.
  Q_PROPERTY(QVariantMap linhas READ linhas NOTIFY mudou)
  // By local id: titulo, subtitulo, cor, atualizar, cancelar.
  Q_PROPERTY(QVariantMap execucoes READ execucoes NOTIFY mudou)
  // conectada, subtitulo, conectando, oferecida.
  Q_PROPERTY(QVariantMap nuvem READ nuvem NOTIFY mudou)
public:
  ExecutoresDaPagina(Store &store, CatalogoExecutoresExternos &catalogo, ExecucoesExternas &execucoes,
                     QObject *parent = nullptr);

  QStringList executores() const { return _executores; }
  QStringList historico() const { return _historico; }
  QVariantMap linhas() const { return _linhas; }
  QVariantMap execucoes() const { return _execucoesNaTela; }
  QVariantMap nuvem() const { return _nuvem; }

  Q_INVOKABLE void conectarNuvem();
  Q_INVOKABLE void testar(const QString &id);
  // What the executor dialog starts with: titulo, nome, endpoint, rede, ajuda.
  Q_INVOKABLE QVariantMap paraEditar(const QString &id) const;
  // `id` empty: a new executor. A blank token keeps the stored one.
  Q_INVOKABLE void salvar(const QString &id, const QString &nome, const QString &endpoint, const QString &token,
                          bool rede);
  Q_INVOKABLE void remover(const QString &id);
  // Asks the executor what it offers and, when a Code conversation with a
  // project is open, answers `pedirExecucao`.
  Q_INVOKABLE void novaExecucao(const QString &id);
  // The new-execution dialog's fields, as typed: estimates and asks to confirm.
  Q_INVOKABLE void revisar(const QString &id, const QString &repositorio, const QString &revisao,
                           const QString &plataforma, const QString &comando, const QString &limite,
                           const QString &orcamento, bool rede);
  // Sends the request `confirmar` showed.
  Q_INVOKABLE void executar();
  Q_INVOKABLE void atualizar(const QString &localId);
  Q_INVOKABLE void cancelar(const QString &localId);

  // The page's clock: every 10 s the reconciliation, every 30 s the probe.
  void aCadaSegundo(int segundos);
  void sondar();
  void reconciliar();

  // The request of the new-execution dialog, from its texts; "Pedido de
  // execução externa inválido." for a budget that is no finite number.
  static PedidoExecucaoExterna pedidoDe(const QString &conversaId, qint64 agoraUs, const QString &repositorio,
                                       const QString &revisao, const QString &plataforma, const QString &comando,
                                       const QString &limite, const QString &orcamento, bool rede);
  // "external." + slug (or "executor") + "." + epoch milliseconds.
  static QString idNovo(const QString &nome, qint64 agoraMs);

  bool sondando() const { return _sondando; }

Q_SIGNALS:
  void mudou();
  void listasMudaram();
  void aviso(const QString &texto);
  // plataformas sorted ("linux" when it lists none); rede: whether the
  // executor may be given network.
  void pedirExecucao(const QString &id, const QStringList &plataformas, bool rede);
  void confirmar(const QString &texto);

private:
  void _montar();
  std::shared_ptr<ClienteExecutorExterno> _cliente(const ConfiguracaoExecutorExterno &c) const;
  // A record of the history with its executor, while that is still there.
  std::optional<std::pair<RegistroExecucaoExterna, ConfiguracaoExecutorExterno>> _comExecutor(const QString &localId) const;
  QCoro::Task<void> _testar(ConfiguracaoExecutorExterno c, bool avisar);

  Store &_store;
  CatalogoExecutoresExternos &_catalogo;
  ExecucoesExternas &_execucoes;
  QHash<QString, DiagnosticoExecutorExterno> _diagnosticos;
  bool _sondando = false;
  bool _reconciliando = false;
  bool _conectandoNuvem = false;
  bool _comConta = false;
  std::optional<std::pair<ConfiguracaoExecutorExterno, PedidoExecucaoExterna>> _aConfirmar;
  QStringList _executores;
  QStringList _historico;
  QVariantMap _linhas;
  QVariantMap _execucoesNaTela;
  QVariantMap _nuvem;
  TarefasDaTela _tarefas;
};
