#pragma once

// "Automações do Vexora": the person's hooks, with the new-hook dialog, and
// the installed plugins with their store, review and link dialogs.

#include "core/extensoes/loja_plugins.h"
#include "ui/comum/tarefas_da_tela.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AutomacoesVexoraState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // id, acao (its label), eventos (joined), habilitado.
  Q_PROPERTY(QVariantList hooks READ hooks NOTIFY mudou)
  // The event kinds in their order, for the dialog's chips.
  Q_PROPERTY(QStringList eventos READ eventos CONSTANT)
  // id, titulo (name and version), componentes (their keys), habilitado.
  Q_PROPERTY(QVariantList plugins READ plugins NOTIFY mudou)
  // The store: its cards (id, titulo, subtitulo, instalado), loading, error.
  Q_PROPERTY(QVariantList loja READ loja NOTIFY lojaMudou)
  Q_PROPERTY(bool carregandoLoja READ carregandoLoja NOTIFY lojaMudou)
  Q_PROPERTY(QString erroDaLoja READ erroDaLoja NOTIFY lojaMudou)
  Q_PROPERTY(bool podeEscolherArquivo READ podeEscolherArquivo CONSTANT)

public:
  explicit AutomacoesVexoraState(QObject *parent = nullptr);
  QVariantList hooks() const;
  QStringList eventos() const;

  // The dialog's result: `acao` is 0 notice, 1 command, 2 HTTP.
  Q_INVOKABLE void criar(const QString &id, int acao, const QString &campo, const QStringList &eventos);
  Q_INVOKABLE void alternar(const QString &id, bool ligado);
  Q_INVOKABLE void remover(const QString &id);
  Q_INVOKABLE static QString rotuloDoCampo(int acao);
  Q_INVOKABLE static bool podeCriar(const QString &id, const QStringList &eventos);

  QVariantList plugins() const;
  QVariantList loja() const;
  bool carregandoLoja() const { return _carregandoLoja; }
  QString erroDaLoja() const { return _erroDaLoja; }
  bool podeEscolherArquivo() const;
  Q_INVOKABLE void alternarPlugin(const QString &id, bool ligado);
  Q_INVOKABLE void removerPlugin(const QString &id);
  Q_INVOKABLE void instalarDeArquivo();
  Q_INVOKABLE void instalarPorLink(const QString &endereco);
  Q_INVOKABLE void carregarLoja();
  Q_INVOKABLE void revisarDaLoja(const QString &id);
  // The person's answer to the review dialog.
  Q_INVOKABLE void confirmarInstalacao(bool instalar);
  // Where the store's catalogue comes from; empty: the service's.
  QString fonteDaLoja;

Q_SIGNALS:
  void mudou();
  void aviso(const QString &texto);
  void lojaMudou();
  // A manifest to review: nome, de, descricao, servidores, permissoes.
  void revisar(const QVariantMap &ficha);

private:
  QCoro::Task<void> _criar(QString id, int acao, QString campo, QStringList eventos);
  QCoro::Task<void> _alternar(QString id, bool ligado);
  QCoro::Task<void> _remover(QString id);
  QCoro::Task<void> _alternarPlugin(QString id, bool ligado);
  QCoro::Task<void> _removerPlugin(QString id);
  QCoro::Task<void> _instalarDeArquivo();
  QCoro::Task<void> _instalarPorLink(QString endereco);
  QCoro::Task<void> _carregarLoja();
  QCoro::Task<void> _instalarRevisado(ManifestoPluginVexora m);
  void _pedirRevisao(const ManifestoPluginVexora &m);
  void _avisar(const QString &texto);
  TarefasDaTela _tarefas;
  QList<ItemDaLojaDePlugins> _itensDaLoja;
  bool _carregandoLoja = false;
  QString _erroDaLoja;
  std::optional<ManifestoPluginVexora> _emRevisao;
};
