#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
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
  // The system's URL launcher, outside the program; answers whether it
  // launched. The library hands it only http and https addresses.
  std::function<bool(const QUrl &)> abrirNoNavegador;
  // Closes the screens over the chat page (the library's "Localizar na
  // conversa", once the conversation is open).
  std::function<void()> fecharTelas;
  // Whether the account's cloud keeps library files; unassigned until the
  // account's service exists, and its actions and storage gauge stay hidden.
  std::function<bool()> nuvemDaConta;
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
