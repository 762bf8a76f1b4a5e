#pragma once

// Short Portuguese texts for the model from the raw answers of definition,
// hover and call hierarchy. Static only; no state.

#include "core/codigo/protocolo_lsp.h"

#include <QList>
#include <optional>

class ResumoLsp {
public:
  struct Local {
    int coluna = 0;  // 1-based
    int linha = 0;   // 1-based
    QString uri;
  };
  struct Exibicao {
    std::optional<QString> caminho;  // canonical, when a local file inside the project
    bool dentro = false;
    QString texto;
  };

  static QString definicao(const Json &resultado, const QString &raiz, const QString &servidor);
  static QString descricao(const Json &resultado, const QString &servidor);
  static QString chamadas(const Json &dados, const QString &raiz, const QString &servidor);
  static QList<Local> locaisDe(const Json &resultado);
  static QString textoDoHover(const Json &resultado);

  static Exibicao _exibir(const QString &raiz, const QString &uri);
  static std::optional<Local> _localDeIntervalo(const Json &uri, const Json &intervalo);
  static std::optional<Local> _localDoItem(const Json &item);
  static QString _trecho(const QString &caminho, int linha);
};
