#pragma once

#include "ui/comum/tarefas_da_tela.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// A generated video's page in the library's full-screen viewer: its file
// when it is on this computer, else the download that brings it.
class VideoNaTelaCheiaState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The library row of the video ("caminho", "videoId", "cloudId"), read once.
  Q_PROPERTY(QVariantMap item READ item WRITE setItem NOTIFY mudou)
  Q_PROPERTY(QString caminho READ caminho NOTIFY mudou)
  Q_PROPERTY(bool baixando READ baixando NOTIFY mudou)
  Q_PROPERTY(bool falhou READ falhou NOTIFY mudou)
public:
  explicit VideoNaTelaCheiaState(QObject *parent = nullptr) : QObject(parent) {}
  QVariantMap item() const { return _item; }
  void setItem(const QVariantMap &item);
  QString caminho() const { return _caminho; }
  bool baixando() const { return _baixando; }
  bool falhou() const { return _falhou; }

  Q_INVOKABLE void baixar();

Q_SIGNALS:
  void mudou();

private:
  QCoro::Task<void> _baixar();
  QVariantMap _item;
  QString _caminho;
  bool _baixando = false;
  bool _falhou = false;
  TarefasDaTela _tarefas;
};

// A generated video's cover: asked for once, by the video's id.
class CapaDoVideoState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString videoId READ videoId WRITE setVideoId NOTIFY mudou)
  // The cover's file, empty while it is asked for or when there is none.
  Q_PROPERTY(QString capa READ capa NOTIFY mudou)
public:
  explicit CapaDoVideoState(QObject *parent = nullptr) : QObject(parent) {}
  QString videoId() const { return _videoId; }
  void setVideoId(const QString &id);
  QString capa() const { return _capa; }

Q_SIGNALS:
  void mudou();

private:
  QCoro::Task<void> _pedir();
  QString _videoId;
  QString _capa;
  TarefasDaTela _tarefas;
};
