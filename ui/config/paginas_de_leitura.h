#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The read-only pages of the settings: what the person can do and where
// (`DescobrirPage`), and how this installation works (`TecnologiaPage`).
// Texts come translated for the display language.
class PaginasDeLeitura : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
public:
  using QObject::QObject;
  // {id, titulo, descricao, caminho, icone}, eight, in order.
  Q_INVOKABLE static QVariantList recursos();
  // {plataforma, nome, icone, canal, runtime, limites, tags, atual, aviso}.
  Q_INVOKABLE static QVariantList plataformas();
  // {icone, titulo, texto, tags}.
  Q_INVOKABLE static QVariantList blocos();
  // The running version, as loaded at start.
  Q_INVOKABLE static QString versao();
  // The platform this system runs on: the product is a Windows client.
  static QString plataformaAtual() { return QStringLiteral("windows"); }
};
