#pragma once

// What every "test" button of a web page, an SVG drawing or a PHP page
// shares: whether a file or a code block can be previewed, the preview
// files written for content that is not served, the person's default
// target, and opening an address in a browser of this computer.

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

enum class DestinoPrevia { vexora, navegadorPadrao, edge, chrome };

class Previa {
public:
  // The targets in their order, and each one's stored name.
  static const QList<DestinoPrevia> &destinos();
  static QString nome(DestinoPrevia d);

  // Writes the text (UTF-8) to a new file "previa-<ms>.<extensao>" in the
  // folder "previas" of the application-support folder, after leaving at
  // most the 10 newest files there. Throws std::runtime_error with the
  // system's reason when the folder or the file cannot be written.
  static QString gravar(const QString &conteudo, const QString &extensao);
  static bool ehArquivoVisivel(const QString &nomeOuCaminho);
  static bool ehVisivel(const QString &linguagem, const QString &conteudo);
  static DestinoPrevia destinoPadrao();
  static QCoro::Task<void> definirDestinoPadrao(DestinoPrevia d);
  // Without a preference, the system's default browser; with one, that
  // browser only (Edge wins when both are asked). True when a browser was
  // started; never throws. Only http, https and file addresses are opened.
  static bool abrirUriFora(const QUrl &uri, bool preferirChrome = false, bool preferirEdge = false);

  // The browsers' programs on this computer (platform layer).
  static std::optional<QString> _edgeNoComputador();
  static std::optional<QString> _chromeNoComputador();
  // Leaves the 10 most recently modified files of the folder.
  static void _limpar(const QString &pasta);

  // The platform's URL launcher (the default browser); tests stand in for it.
  static std::function<bool(const QUrl &)> &abridorDoSistema();
};
