#pragma once

#include "core/documentos/importador.h"
#include "ui/comum/tarefas_da_tela.h"

#include <QObject>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The state of the import page: the sources found, one source's
// conversations, the person's pick and the import's progress.
class ImportarState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool carregando READ carregando NOTIFY mudou)
  Q_PROPERTY(bool importando READ importando NOTIFY mudou)
  Q_PROPERTY(int feitas READ feitas NOTIFY mudou)
  Q_PROPERTY(int total READ total NOTIFY mudou)
  Q_PROPERTY(QVariantList fontes READ fontes NOTIFY mudou)
  Q_PROPERTY(QString fonteAberta READ fonteAberta NOTIFY mudou)
  Q_PROPERTY(QString rotuloAberto READ rotuloAberto NOTIFY mudou)
  Q_PROPERTY(QVariantList conversas READ conversas NOTIFY mudou)
  Q_PROPERTY(int selecionadas READ selecionadas NOTIFY mudou)
  Q_PROPERTY(QString busca READ busca WRITE setBusca NOTIFY mudou)
  Q_PROPERTY(bool sincronizar READ sincronizar WRITE setSincronizar NOTIFY mudou)
public:
  explicit ImportarState(QObject *parent = nullptr);

  bool carregando() const { return _carregando; }
  bool importando() const { return _importando; }
  int feitas() const { return _feitas; }
  int total() const { return _total; }
  // id, rotulo, quantidade, sincronizada.
  QVariantList fontes() const;
  QString fonteAberta() const { return _aberta ? _aberta->id : QString(); }
  QString rotuloAberto() const { return _aberta ? _aberta->rotulo : QString(); }
  // The visible ones: arquivo, titulo, linha (messages and date),
  // selecionada, jaImportada.
  QVariantList conversas() const;
  int selecionadas() const { return int(_selecao.size()); }
  QString busca() const { return _busca; }
  void setBusca(const QString &b);
  bool sincronizar() const;
  void setSincronizar(bool v);

  Q_INVOKABLE void procurar();
  Q_INVOKABLE void abrir(const QString &fonteId);
  Q_INVOKABLE void voltar();
  Q_INVOKABLE void alternar(const QString &arquivo);
  Q_INVOKABLE void selecionarVisiveis();
  Q_INVOKABLE void importar();

  QList<ConversaDeFora> _filtradas() const;

Q_SIGNALS:
  void mudou();
  // The import ended: how many conversations it wrote.
  void importado(int escritas);
  void falhou(const QString &motivo);

private:
  QCoro::Task<void> _procurar();
  QCoro::Task<void> _abrir(FonteDeImportacao fonte);
  QCoro::Task<void> _importar();
  QCoro::Task<void> _gravarSincronizar(bool v);

  bool _carregando = true;
  bool _importando = false;
  int _feitas = 0;
  int _total = 0;
  int _geracao = 0;
  QList<FonteDeImportacao> _fontes;
  std::optional<FonteDeImportacao> _aberta;
  QList<ConversaDeFora> _conversas;
  QSet<QString> _selecao;
  QSet<QString> _jaImportadas;
  QString _busca;
  TarefasDaTela _tarefas;
};
