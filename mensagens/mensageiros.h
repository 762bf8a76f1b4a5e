#pragma once

#include "mensagens/modelo_mensagens.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>

// An attachment's JSON body: {"dados": the bytes in base64, then the members
// of `resto`}, the same text the JSON writer gives, built in one buffer.
QByteArray corpoComBase64(const QByteArray &bytes, const Json &resto);

struct ModelosDaConta {
  QString aviso;
  QList<Json> modelos;
};

// The sender of one channel: its send, template, read-mark and media paths,
// and how its conversations are shown.
class Mensageiro {
public:
  virtual ~Mensageiro() = default;

  virtual QString canal() const = 0;
  virtual QString rotulo() const = 0;
  virtual quint32 cor() const = 0;
  virtual QString icone() const = 0;
  // Ids are phone numbers in digits, shown with a leading "+".
  virtual bool usaTelefone() const = 0;
  // Free text only within 24 hours of the contact's last message.
  virtual bool temJanela24h() const = 0;
  QString idMostrado(const QString &conversaId) const;

  QCoro::Task<MensagemMsg> enviarTexto(ContaMensageiro conta, QString conversa, QString texto, QString aparelho,
                                       bool pelaIa = false, QString respondeA = {});
  QCoro::Task<MensagemMsg> enviarAnexo(ContaMensageiro conta, QString conversa, QByteArray bytes, QString aparelho,
                                       QString legenda, QString mime, QString nome, bool voz);
  QCoro::Task<MensagemMsg> enviarModelo(ContaMensageiro conta, QString conversa, QString aparelho, QString idioma,
                                        QString nome, QString previa, Json variaveis);
  QCoro::Task<ModelosDaConta> modelos(ContaMensageiro conta);
  QCoro::Task<QString> novaConversa(ContaMensageiro conta, QString numero);
  QCoro::Task<void> marcarLida(ContaMensageiro conta, QString conversa, QString ultima, QString aparelho);
  QCoro::Task<QByteArray> baixarMidia(ContaMensageiro conta, QString midiaId);

  // "/conta/<account>/conversa/<conversation>", each one encoded segment.
  static QString caminhoBase(const QString &contaId, const QString &conversaId);
};

class MensageiroWhatsapp : public Mensageiro {
public:
  QString canal() const override { return QStringLiteral("whatsapp"); }
  QString rotulo() const override { return QStringLiteral("WhatsApp"); }
  quint32 cor() const override { return 0xFF25D366; }
  QString icone() const override { return QStringLiteral("chat"); }
  bool usaTelefone() const override { return true; }
  bool temJanela24h() const override { return true; }
};

class MensageiroGenerico : public Mensageiro {
public:
  explicit MensageiroGenerico(QString canal) : _canal(std::move(canal)) {}
  QString canal() const override { return _canal; }
  QString rotulo() const override { return _canal; }
  quint32 cor() const override { return 0xFF64748B; }
  QString icone() const override { return QStringLiteral("forum"); }
  bool usaTelefone() const override { return false; }
  bool temJanela24h() const override { return false; }

private:
  QString _canal;
};

class Mensageiros {
public:
  Mensageiros() = delete;
  // The registered senders, in order.
  static const QList<std::shared_ptr<Mensageiro>> &registro();
  static std::shared_ptr<Mensageiro> de(const QString &canal);
};
