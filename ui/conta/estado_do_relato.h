#pragma once

#include "sync/relatos.h"
#include "ui/comum/tarefas_da_tela.h"

#include <QObject>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

// Who registers a report: the account's origin and key, and its e-mail.
struct ContaDoRelato {
  std::optional<QUrl> base;
  QString chave;
  QString email;
};

// The report page's outside things: the desk, the image picker, the signed-in
// account (none for a guest), the app's version and the passing bar.
struct GanchosDoRelato {
  std::function<QCoro::Task<RespostaDoRelato>(Json)> conversar = &Relatos::conversar;
  std::function<QCoro::Task<void>(std::optional<QUrl>, QString, QString, QString, QString, QString,
                                  std::optional<Json>, QString)>
      criar = &Relatos::criar;
  std::function<QCoro::Task<std::optional<QString>>()> escolherImagem;
  std::function<QCoro::Task<std::optional<ContaDoRelato>>()> conta;
  std::function<QString()> versao;
  std::function<void(QString)> mostrarBarra;
};
GanchosDoRelato &ganchosDoRelato();

// A picture above this is not read: it is ignored like an unreadable one.
inline constexpr qint64 kMaximoDoPrint = qint64(50) << 20;

// The problem-report chat: a short conversation with the report desk, an
// optional screenshot and the registration once the desk has a ticket.
// Nothing is stored: leaving the page drops it all.
class EstadoDoRelato : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariantList conversa READ conversa NOTIFY mudou)
  Q_PROPERTY(bool temTicket READ temTicket NOTIFY mudou)
  Q_PROPERTY(bool temAnexo READ temAnexo NOTIFY mudou)
  Q_PROPERTY(bool ocupado READ ocupado NOTIFY mudou)
  Q_PROPERTY(bool feito READ feito NOTIFY mudou)

public:
  explicit EstadoDoRelato(QObject *parent = nullptr);

  QVariantList conversa() const;
  bool temTicket() const { return _ticket.has_value(); }
  bool temAnexo() const { return !_anexo.isEmpty(); }
  bool ocupado() const { return _ocupado; }
  bool feito() const { return _feito; }
  const QString &anexo() const { return _anexo; }
  const Json &mensagens() const { return _conversa; }

  // One chat turn with what was typed; false when nothing was sent (blank,
  // or a turn already running), so the field keeps its text.
  Q_INVOKABLE bool enviar(const QString &texto);
  Q_INVOKABLE void anexar();
  Q_INVOKABLE void removerAnexo();
  Q_INVOKABLE void criar();

  // The running steps, for tests.
  QCoro::Task<void> _enviar(QString texto);
  QCoro::Task<void> _anexar();
  QCoro::Task<void> _criar();

Q_SIGNALS:
  void mudou();
  // A new entry: the view scrolls to the end.
  void aoFim();

private:
  void _acrescentar(const char *papel, const QString &texto);

  Json _conversa = Json::array();
  std::optional<Json> _ticket;
  QString _anexo;
  bool _ocupado = false;
  bool _feito = false;
  TarefasDaTela _tarefas;
};
