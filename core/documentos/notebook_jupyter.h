#pragma once

#include "data/base/json.h"

#include <QString>
#include <QStringList>

#include <optional>

// One Jupyter notebook (nbformat 4) read for one tool call: cells by their
// 1-based number, written back with the file's own indentation and member
// order. Every failure is a `FalhaDeFormato`.
class NotebookJupyter {
public:
  explicit NotebookJupyter(const QString &texto);
  static NotebookJupyter ler(const QString &texto) { return NotebookJupyter(texto); }

  QString renderizar() const;
  int quantidade() const;
  QString fonteDe(int numero) const;
  void inserir(std::optional<int> posicao, const QString &fonte, const std::optional<QString> &tipo);
  void substituir(int numero, const QString &fonte, const std::optional<QString> &tipo);
  QString remover(int numero);
  QString serializar() const;

  static Json dividirFonte(const QString &texto);
  static QString juntarFonte(const Json *fonte);

private:
  Json &_cells();
  const Json &_cells() const;
  Json &_celula(int numero);
  const Json &_celula(int numero) const;
  bool _exigeId() const;
  QString _idNovo() const;

  Json _doc;
  QString _indentacao;
  bool _comQuebraNoFim = false;
};
