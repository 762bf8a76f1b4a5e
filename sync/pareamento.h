#pragma once

#include "data/base/json.h"
#include "data/registros/provider_profile.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <chrono>
#include <exception>
#include <functional>
#include <string>

// A failure of provider pairing, with the person's sentence.
class PareamentoErro : public std::exception {
public:
  enum class Tipo { CodigoErrado, PareamentoExpirado, PareamentoIlegivel, RendezvousErro };
  PareamentoErro(Tipo tipo, QString mensagem) : tipo(tipo), mensagem(std::move(mensagem)), _texto(this->mensagem.toStdString()) {}
  Tipo tipo;
  QString mensagem;
  const char *what() const noexcept override { return _texto.c_str(); }

private:
  std::string _texto;
};

// A failure of the pairing mailbox: the service's sentence, its error type
// and the HTTP status.
class RendezvousErro : public PareamentoErro {
public:
  RendezvousErro(QString mensagem, QString tipoDoServico, int status)
      : PareamentoErro(Tipo::RendezvousErro, std::move(mensagem)), tipoDoServico(std::move(tipoDoServico)),
        status(status) {}
  QString tipoDoServico;
  int status = 0;
  bool naoEncontrado() const { return tipoDoServico == u"pairing_not_found" || status == 404; }
};

// What one pairing passes: a provider profile (without its model list and
// model information), its key, and when it stops being valid.
struct Pacote {
  ProviderProfile provedor;
  QString chave;
  qint64 criadoEm = 0;
  qint64 expiraEm = 0;
  QString origem;

  static Pacote deProvedor(const ProviderProfile &p, const QString &chave, const QString &origem);
  Json toJson() const;
  // Throws when "provedor" is not a profile.
  static Pacote fromJson(const Json &j);
  bool vencido() const;
};

// The pairing code, the sealed envelope and the mailbox id derived from the
// code (PBKDF2-HMAC-SHA256 and AES-256-GCM). No state but the clock.
class Pareamento {
public:
  static inline const QString kAlfabeto = QStringLiteral("0123456789ABCDEFGHJKMNPQRSTVWXYZ");
  static constexpr int kIteracoes = 210'000;
  static inline const QByteArray kRotuloDoAad = QByteArrayLiteral("vexora-pareamento/");
  static inline const QByteArray kSalDaCaixa = QByteArrayLiteral("dezira-acoplagem/nq/w42");
  static inline const QString kAlgoritmo = QStringLiteral("pbkdf2-sha256/aes-gcm-256");
  // An envelope longer than this is no envelope of ours.
  static constexpr qsizetype kMaiorEnvelope = 256 * 1024;

  // Epoch milliseconds; the system clock unless a test sets it.
  static std::function<qint64()> &relogio();
  static qint64 agoraMs();

  static QString novoCodigo();
  static QString normalizar(const QString &texto);
  static QString formatar(const QString &texto);
  static bool codigoCompleto(const QString &texto);
  static QString _exigirCodigo(const QString &texto);
  static QString textoDoQr(const QString &codigo, const QString &envelope);

  static QCoro::Task<QString> idDaCaixa(QString codigo);
  static QCoro::Task<QString> cifrar(Pacote pacote, QString codigo);
  static QCoro::Task<Pacote> decifrar(QString envelope, QString codigo);

  // Unpadded URL-safe base64, with or without its "=": throws on malformed text.
  static QByteArray _deB64(const QString &texto);
  static QString _paraB64(const QByteArray &bytes);

  // 32 bytes, on a worker thread.
  static QCoro::Task<QByteArray> _derivar(QString codigo, QByteArray sal, int iteracoes);
  static QByteArray _pbkdf2(const QByteArray &senha, const QByteArray &sal, int iteracoes);
  struct Cabecalho {
    qint64 v = 1;
    QString k;
    qint64 it = 0;
    QString s, n;
    qint64 x = 0;
  };
  static QByteArray _aad(const Cabecalho &c);
  static QByteArray _aleatorio(int n);
  // The ciphertext followed by the 16-byte tag; decryption throws when the
  // tag does not match.
  static QByteArray _selar(const QByteArray &chave, const QByteArray &nonce, const QByteArray &aad,
                           const QByteArray &claro);
  static QByteArray _abrir(const QByteArray &chave, const QByteArray &nonce, const QByteArray &aad,
                           const QByteArray &selado);
};

// The pairing mailbox on the service: no account, ids only the code gives.
class Rendezvous {
public:
  explicit Rendezvous(QString base);
  // How long each request may take before the page gives up on the service.
  static std::chrono::milliseconds &limite();

  QCoro::Task<QDateTime> publicar(QString envelope, QString id);
  QCoro::Task<QString> buscar(QString id);
  // Never fails.
  QCoro::Task<void> apagar(QString id);

  QUrl _url(const QString &caminho = {}) const;
  static Json _corpo(int status, const QByteArray &resposta);

private:
  QCoro::Task<Json> _pedir(QByteArray metodo, QString id, QByteArray corpo);
  QString _base;
};
