#pragma once

#include "llm/provedores_locais.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QUrl>
#include <chrono>
#include <functional>
#include <vector>

class AppState;

// What the provider screens reach beyond the application state: the
// system's URL opener (tests record the address) and the loopback servers
// "Encontrar automaticamente" probes.
struct GanchosDosProvedores {
  std::function<AppState &()> estado;
  // False when nothing could open the address.
  std::function<bool(const QUrl &)> abrirEndereco = [](const QUrl &) { return false; };
  std::vector<AlvoLocal> alvosLocais = ProvedoresLocais::alvosPadrao();
  std::chrono::milliseconds limiteDaSondagem{850};
  GanchosDosProvedores();
};

class ServicosDosProvedores : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  explicit ServicosDosProvedores(QObject *parent = nullptr) : QObject(parent) {}

public:
  static ServicosDosProvedores &instance();
  static ServicosDosProvedores *create(QQmlEngine *, QJSEngine *);
  GanchosDosProvedores ganchos;
};
