#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QCoroTask>
#include <algorithm>
#include <functional>
#include <optional>

// The outcome of a capture: the PNG, or a message for the model.
struct CapturaDePagina {
  std::optional<QByteArray> png;
  std::optional<QString> erro;
  // Ran with "--no-sandbox" (never asked for here), and the browser said
  // it had no usable sandbox.
  bool semSandbox = false;
  bool sandboxFalhou = false;
  // What the page asked for and the capture's fence refused.
  QStringList recusados;
};

// Which addresses the agent may capture: pages this computer serves, and
// files of the open local project.
struct CercaDeCapturaLocal {
  static std::optional<QString> recusa(const QString &endereco, const std::function<bool(QString)> &dentroDaCerca,
                                       const std::optional<QString> &pastaDoProjeto);
};

// A Chromium-family browser already installed, run headless into a
// temporary folder of its own.
struct CapturaLocal {
  // Candidate programs in the order they are tried: "VEXORA_NAVEGADOR",
  // then, off Windows, "chromium" in each PATH folder, then the Windows
  // install folders and PATH (";"-separated) programs.
  static QStringList candidatos(const QMap<QString, QString> &ambiente, bool windows = ehWindows());
  static std::optional<QString> localizar();
  // The page may read only `pastaDoProjeto` (a file page without one, its
  // own folder) and reach only the loopback and the addresses the page
  // reader's fence accepts: every request goes through `PortaDaCaptura`.
  static QCoro::Task<CapturaDePagina> capturar(QString navegador, QString endereco, int largura, int altura,
                                               int esperaMs, std::optional<QString> pastaDoProjeto = std::nullopt);
  // The arguments of the browser's run, in order; the fence's switches
  // (`cerca`) right before the address.
  static QStringList argumentos(const QString &perfil, const QString &imagem, const QString &endereco, int largura,
                                int altura, int esperaMs, const QStringList &cerca = {});
  static int limiteMs(int esperaMs) { return std::clamp(esperaMs, 0, 15000) + folgaMs; }
  // The time a capture has beyond its wait; tests shorten it.
  static inline int folgaMs = 30000;

  static constexpr bool ehWindows() {
#ifdef Q_OS_WIN
    return true;
#else
    return false;
#endif
  }
};
