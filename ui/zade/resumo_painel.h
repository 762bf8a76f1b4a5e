#pragma once

#include "data/registros/message.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AppState;

// The summary panel's state: the conversation's running summary, the web
// sources its answers cited (each link once, only links that may open) and
// the images sent in it. Asks for the summary when the conversation has
// none; rebuilds on every change of the application state.
class ResumoDaConversa : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The conversation; empty for the current one.
  Q_PROPERTY(QString conversaId READ conversaId WRITE definirConversaId NOTIFY mudou)
  Q_PROPERTY(bool semMensagens READ semMensagens NOTIFY mudou)
  Q_PROPERTY(bool emCurso READ emCurso NOTIFY mudou)
  Q_PROPERTY(QString resumo READ resumo NOTIFY mudou)
  Q_PROPERTY(QVariantList fontes READ fontes NOTIFY mudou)
  Q_PROPERTY(QStringList imagens READ imagens NOTIFY mudou)
  // One flag per picture: a sensitive one is not shown in the panel.
  Q_PROPERTY(QVariantList sensiveis READ sensiveis NOTIFY mudou)

public:
  explicit ResumoDaConversa(QObject *parent = nullptr);

  QString conversaId() const { return _dado; }
  void definirConversaId(const QString &id);
  bool semMensagens() const { return _semMensagens; }
  bool emCurso() const { return _emCurso; }
  QString resumo() const { return _resumo; }
  QVariantList fontes() const { return _fontes; }
  QStringList imagens() const { return _imagens; }
  QVariantList sensiveis() const { return _sensiveis; }

  // A source row: its link in the browser, only for http and https.
  Q_INVOKABLE bool abrirFonte(int i);
  // A thumbnail: the lightbox over all the conversation's pictures, at it.
  Q_INVOKABLE void abrirImagem(int i);
  void reconstruir();
  void _garantirResumo();

  // The sources of the messages in order, the first of each link, without
  // empty links; and the image parts with a local path.
  static QList<WebSource> fontesDe(const QList<Message> &mensagens);
  static QStringList imagensDe(const QList<Message> &mensagens);
  static QList<ContentPart> partesDeImagem(const QList<Message> &mensagens);

Q_SIGNALS:
  void mudou();

private:
  AppState *estado() const;
  QString _id() const;
  QString _dado;
  QString _pedidoPara;
  bool _semMensagens = true;
  bool _emCurso = false;
  QString _resumo;
  QVariantList _fontes;
  QStringList _imagens;
  QVariantList _sensiveis;
  QStringList _mimes;
};
