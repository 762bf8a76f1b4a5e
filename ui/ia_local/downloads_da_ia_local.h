#pragma once

// The downloads card of the local AI page (overview, models and catalogue
// tabs): one block per download not finished, with its progress, state and
// the buttons of that state.

#include "ui/comum/linhas_da_lista.h"
#include "ui/comum/tarefas_da_tela.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class IaLocal;
struct Download;

class DownloadsDaIaLocal : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // One row per download not finished, updated in place: "dados" is
  // {id, nome, progressoTexto, progresso, status, comErro, ativo}.
  Q_PROPERTY(QObject *linhas READ linhas CONSTANT)
  Q_PROPERTY(bool temDownloads READ temDownloads NOTIFY mudou)
public:
  explicit DownloadsDaIaLocal(QObject *parent = nullptr);
  explicit DownloadsDaIaLocal(IaLocal &ia, QObject *parent = nullptr);

  QVariantList downloads() const;
  QObject *linhas() { return &_linhas; }
  bool temDownloads() const;
  Q_INVOKABLE void pausar(const QString &id);
  Q_INVOKABLE void continuar(const QString &id);
  Q_INVOKABLE void cancelar(const QString &id);

  // "1.5 / 4.2 GB", then " · 3.2 MB/s" while transferring.
  static QString progressoTexto(const Download &d);
  static QString status(const Download &d);

Q_SIGNALS:
  void mudou();

private:
  IaLocal *_ia() const;
  void _atualizar();
  void _avisar();
  QPointer<IaLocal> _iaPropria;
  LinhasDaLista _linhas{{"chave", "dados"}};
  TarefasDaTela _tarefas;
};
