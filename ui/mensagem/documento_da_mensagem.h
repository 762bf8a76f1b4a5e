#pragma once

#include "ui/comum/tarefas_da_tela.h"

#include <QObject>
#include <QQmlEngine>
#include <QVariantMap>

// The page of a document attached to a message: exactly the text the model
// received of it (its ".txt" copy, else read again), or why it has none.
class ModeloDoDocumento : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // "nome", "caminho", "tamanho", "lido", "motivo" of the message's part.
  Q_PROPERTY(QVariantMap parte READ parte WRITE setParte NOTIFY parteMudou)
  Q_PROPERTY(QString nome READ nome NOTIFY parteMudou)
  Q_PROPERTY(QString segundaLinha READ segundaLinha NOTIFY parteMudou)
  Q_PROPERTY(bool carregando READ carregando NOTIFY textoMudou)
  Q_PROPERTY(QString texto READ texto NOTIFY textoMudou)
  Q_PROPERTY(bool temTexto READ temTexto NOTIFY textoMudou)
public:
  using QObject::QObject;
  QVariantMap parte() const { return _parte; }
  void setParte(const QVariantMap &p);
  QString nome() const;
  QString segundaLinha() const;
  bool carregando() const { return _carregando; }
  QString texto() const { return _texto; }
  bool temTexto() const { return !_texto.trimmed().isEmpty(); }
  Q_INVOKABLE void abrirFora();

Q_SIGNALS:
  void parteMudou();
  void textoMudou();

private:
  QCoro::Task<void> carregar(QVariantMap parte);
  QVariantMap _parte;
  bool _carregando = true;
  QString _texto;
  TarefasDaTela _tarefas;
};
