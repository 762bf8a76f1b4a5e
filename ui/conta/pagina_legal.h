#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// A public document of the service's site in the embedded view: the view
// stays on the site's own origin; a link elsewhere goes to the system
// browser when it is http or https, never inside the view.
class PaginaLegalState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString endereco READ endereco WRITE definirEndereco NOTIFY mudou)
  Q_PROPERTY(QString fonteDaVisao READ fonteDaVisao CONSTANT)
public:
  explicit PaginaLegalState(QObject *parent = nullptr) : QObject(parent) {}
  QString endereco() const { return _endereco; }
  void definirEndereco(const QString &e) {
    _endereco = e;
    Q_EMIT mudou();
  }

  // The view's QML; empty, as on a computer without the web runtime, the
  // page shows its fallback at once (tests).
  static QString &fonteDaVisaoPadrao();
  QString fonteDaVisao() const { return fonteDaVisaoPadrao(); }

  // Whether the document is a web address (http or https) the view may load.
  Q_INVOKABLE bool enderecoWeb() const;
  // Whether the view may go there: the same scheme, host and port as the
  // document.
  Q_INVOKABLE bool mesmaOrigem(const QUrl &destino) const;
  // Opens an address outside the program: http and https only; false when
  // it did not open.
  Q_INVOKABLE bool abrirFora(const QString &destino) const;
  // The document itself in the browser (the bar's button and the fallback's).
  Q_INVOKABLE bool abrirDocumentoFora() const { return abrirFora(_endereco); }

Q_SIGNALS:
  void mudou();

private:
  QString _endereco;
};
