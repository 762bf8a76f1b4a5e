#pragma once

#include "core/projetos/observacao_ide.h"
#include "core/projetos/projeto.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QQmlEngine>
#include <QString>
#include <optional>

// The inline name row: renaming an item, or creating in a folder.
struct EdicaoNaArvore {
  std::optional<ItemArquivo> item;  // none: a creation
  QString pastaAlvo;
  bool pasta = false;
};

// One visible row of the file tree.
struct LinhaDoExplorador {
  enum class Tipo { item, criar, renomear };
  Tipo tipo = Tipo::item;
  ItemArquivo item;  // for a creation, only whether it makes a folder
  int profundidade = 0;
  bool expandida = false;
  bool carregando = false;
  bool selecionada = false;
  std::optional<TipoMudancaObservada> mudanca;
  // The row's identity across rebuilds.
  QString chave() const;
  bool operator==(const LinhaDoExplorador &) const = default;
};

// What the tree shows, from the panel's state.
struct ArvoreDoExplorador {
  QString raiz;
  const QHash<QString, QList<ItemArquivo>> *cache = nullptr;
  const QSet<QString> *expandidas = nullptr;
  const QSet<QString> *carregando = nullptr;
  std::optional<QString> selecionada;
  QString filtro;  // trimmed and lower-cased
  std::optional<EdicaoNaArvore> edicao;
  // Changes by path relative to the root.
  const QHash<QString, TipoMudancaObservada> *mudancas = nullptr;
};
QList<LinhaDoExplorador> linhasDaArvore(const ArvoreDoExplorador &a);

// The rows as QML lists them. A rebuild signals only what changed, so the
// view keeps its place and its delegates, the name field's among them.
class LinhasDoExplorador : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("do painel do projeto")
  Q_PROPERTY(int total READ total NOTIFY totalMudou)
public:
  enum Papel {
    tipo = Qt::UserRole + 1, nome, caminho, pasta, profundidade, expandida, carregando, selecionada, mudanca,
    icone, corDoIcone
  };
  using QAbstractListModel::QAbstractListModel;
  void definir(QList<LinhaDoExplorador> linhas);
  const QList<LinhaDoExplorador> &linhas() const { return _linhas; }
  int total() const { return int(_linhas.size()); }
  int rowCount(const QModelIndex & = {}) const override { return int(_linhas.size()); }
  QVariant data(const QModelIndex &i, int papel) const override;
  QHash<int, QByteArray> roleNames() const override;
  // The row of a path, -1 when not shown.
  Q_INVOKABLE int indiceDe(const QString &caminho) const;

  bool escuro = false;

Q_SIGNALS:
  void totalMudou();

private:
  QList<LinhaDoExplorador> _linhas;
};
