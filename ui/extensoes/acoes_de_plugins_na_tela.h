#pragma once

// The plugin actions every screen that lists plugins shares: the installed
// plugins and the store's catalogue, switching, removing, the review before
// an installation (from the store or a link) and the installation from a
// file. Failures come out as the sentence of a transient bar.

#include "core/extensoes/loja_plugins.h"
#include "ui/comum/tarefas_da_tela.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

class AcoesDePluginsNaTela : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // id, nome, versao, titulo (name and version), descricao, autor,
  // componentes (their keys joined), habilitado; in the catalogue's order.
  Q_PROPERTY(QVariantList instalados READ instalados NOTIFY mudou)
  // The store's entries: id, nome, versao, titulo, descricao, autor,
  // subtitulo, instalado; in the store's order.
  Q_PROPERTY(QVariantList loja READ loja NOTIFY lojaMudou)
  Q_PROPERTY(bool carregandoLoja READ carregandoLoja NOTIFY lojaMudou)
  Q_PROPERTY(QString erroDaLoja READ erroDaLoja NOTIFY lojaMudou)
  Q_PROPERTY(bool podeEscolherArquivo READ podeEscolherArquivo CONSTANT)

public:
  explicit AcoesDePluginsNaTela(QObject *parent = nullptr);

  QVariantList instalados() const;
  QVariantList loja() const;
  bool carregandoLoja() const { return _carregandoLoja; }
  QString erroDaLoja() const { return _erroDaLoja; }
  bool podeEscolherArquivo() const;

  Q_INVOKABLE void alternar(const QString &id, bool ligado);
  Q_INVOKABLE void remover(const QString &id);
  Q_INVOKABLE void instalarDeArquivo();
  // An empty address ends the flow with nothing done.
  Q_INVOKABLE void instalarPorLink(const QString &endereco);
  Q_INVOKABLE void carregarLoja();
  Q_INVOKABLE void revisarDaLoja(const QString &id);
  // The person's answer to the review.
  Q_INVOKABLE void confirmarInstalacao(bool instalar);
  // The details of an installed plugin, in the review's form.
  Q_INVOKABLE QVariantMap fichaDoInstalado(const QString &id) const;

  // Where the store's catalogue comes from; empty: the service's.
  QString fonteDaLoja;

Q_SIGNALS:
  void mudou();
  void lojaMudou();
  void aviso(const QString &texto);
  // A manifest to review: nome, de, descricao, servidores, permissoes.
  void revisar(const QVariantMap &ficha);
  // An installation from a link, a file or a review ended, whichever way.
  void terminou();

private:
  QCoro::Task<void> _alternar(QString id, bool ligado);
  QCoro::Task<void> _remover(QString id);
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
