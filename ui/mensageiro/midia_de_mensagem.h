#pragma once

#include "ui/comum/tarefas_da_tela.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The media of one bubble: read from the device copy or downloaded once,
// shown (a picture) or handed to the system (audio, video, documents) from
// a folder of this run, never as a type that would run.
class MidiaDeMensagem : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString contaId MEMBER _contaId)
  Q_PROPERTY(QString midiaId MEMBER _midiaId)
  Q_PROPERTY(QString tipo MEMBER _tipo NOTIFY mudou)
  Q_PROPERTY(QString mime MEMBER _mime)
  Q_PROPERTY(QString nome MEMBER _nome NOTIFY mudou)
  Q_PROPERTY(bool baixando READ baixando NOTIFY mudou)
  Q_PROPERTY(QString erro READ erro NOTIFY mudou)
  Q_PROPERTY(QUrl fonte READ fonte NOTIFY mudou)
  Q_PROPERTY(bool imagem READ imagem NOTIFY mudou)
  Q_PROPERTY(QString rotulo READ rotulo NOTIFY mudou)

public:
  explicit MidiaDeMensagem(QObject *parent = nullptr) : QObject(parent) {}

  bool baixando() const { return _baixando; }
  QString erro() const { return _erro; }
  QUrl fonte() const { return _fonte; }
  bool imagem() const { return _tipo == u"image" || _tipo == u"sticker"; }
  QString rotulo() const;

  Q_INVOKABLE void baixar();
  Q_INVOKABLE void tocarOuAbrir();
  // The name and folder it opens from (tests).
  QString ultimoArquivo;

Q_SIGNALS:
  void mudou();

private:
  QCoro::Task<std::optional<QByteArray>> _baixar();
  QCoro::Task<void> _baixarSo();
  QCoro::Task<void> _tocarOuAbrir();

  QString _contaId, _midiaId, _tipo, _mime, _nome, _erro;
  std::optional<QByteArray> _bytes;
  QUrl _fonte;
  bool _baixando = false;
  TarefasDaTela _tarefas;
};
