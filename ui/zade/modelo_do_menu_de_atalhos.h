#pragma once

#include "core/codigo/atalhos_do_compositor.h"
#include "ui/comum/tarefas_da_tela.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The rows of the composer's shortcuts menu.
class SugestoesDoMenu : public QAbstractListModel {
  Q_OBJECT
  QML_ANONYMOUS
public:
  enum Papel { TipoRole = Qt::UserRole + 1, RotuloRole, DetalheRole, NomeAcessivelRole };
  using QAbstractListModel::QAbstractListModel;

  MenuDoCompositor menu;
  void trocar(MenuDoCompositor novo);

  int rowCount(const QModelIndex &pai = {}) const override;
  QVariant data(const QModelIndex &i, int papel) const override;
  QHash<int, QByteArray> roleNames() const override;
};

// The composer's "/" and "@" suggestions, just above the field: saved
// commands at the head of the draft, the open project's files and symbols
// after an "@". The field keeps the focus; the composer hands it the keys
// that move through the rows, choose one and close the menu.
class ModeloDoMenuDeAtalhos : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(SugestoesDoMenu *linhas READ linhas CONSTANT)
  Q_PROPERTY(bool temSugestao READ temSugestao NOTIFY sugestoesMudaram)
  Q_PROPERTY(int quantidade READ quantidade NOTIFY sugestoesMudaram)
  Q_PROPERTY(int selecionado READ selecionado WRITE definirSelecionado NOTIFY selecionadoMudou)
public:
  explicit ModeloDoMenuDeAtalhos(QObject *parent = nullptr);

  SugestoesDoMenu *linhas() { return &_linhas; }
  bool temSugestao() const { return _linhas.menu.temSugestao(); }
  int quantidade() const { return int(_linhas.menu.sugestoes.size()); }
  int selecionado() const { return _selecionado; }
  void definirSelecionado(int i);
  const MenuDoCompositor &menu() const { return _linhas.menu; }

  // Every change of the draft or its selection; a selection that is not a
  // caret (`inicio` != `fim`, or negative) closes the menu.
  Q_INVOKABLE void atualizar(const QString &texto, int inicio, int fim);
  // Emits the draft with the row's completion, and where the caret goes;
  // nothing for a row that is not there.
  Q_INVOKABLE void escolher(int linha);
  // Up and Down: moves the highlighted row, wrapping round.
  Q_INVOKABLE void mover(int passo);
  Q_INVOKABLE void fechar();

  // Completes once the recomputation it started has (a map being loaded).
  QCoro::Task<void> _atualizar(QString texto, qsizetype cursor);

Q_SIGNALS:
  void sugestoesMudaram();
  void escolhido(const QString &texto, int cursor);
  void selecionadoMudou();

private:
  QCoro::Task<void> _carregarComandos();
  void trocar(MenuDoCompositor novo);

  SugestoesDoMenu _linhas;
  QString _texto;
  int _selecionado = 0;
  std::optional<MapaDoProjeto> _mapa;
  QString _projetoDoMapa;
  TarefasDaTela _tarefas;
};
