#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class AppState;
class Importador;

// What the document screens reach beyond themselves: app/ assigns them.
struct GanchosDosDocumentos {
  std::function<AppState &()> estado;
  std::function<const Importador &()> importador;
  // The system's folder dialog with its confirm button; none when dismissed.
  std::function<QCoro::Task<std::optional<QString>>(QString confirmar)> escolherPasta;
};

class ServicosDosDocumentos : public QObject {
  Q_OBJECT
  explicit ServicosDosDocumentos(QObject *parent = nullptr) : QObject(parent) {}

public:
  static ServicosDosDocumentos &instance() {
    static ServicosDosDocumentos *s = new ServicosDosDocumentos;
    return *s;
  }
  GanchosDosDocumentos ganchos;
};
