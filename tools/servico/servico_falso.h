#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>

class QHttpServer;

// A loopback stand-in of the maker's service for the automatic error
// report endpoint and the document extraction ("/v1/qb/extrair"): records
// every request it receives.
class ServicoFalso : public QObject {
  Q_OBJECT
public:
  struct Relato {
    QString caminho;
    QByteArray autorizacao;
    QByteArray tipoDeConteudo;
    QByteArray corpo;
  };

  explicit ServicoFalso(QObject *parent = nullptr);
  ~ServicoFalso() override;

  // Listens on 127.0.0.1; 0 picks a free port. Answers the port (0 on failure).
  quint16 ouvir(quint16 porta = 0);
  QString baseUrl() const;  // "http://127.0.0.1:<port>"

  QList<Relato> relatos() const { return _relatos; }
  // The extraction endpoint: what it answers, and what reached it.
  int statusDaExtracao = 200;
  QByteArray respostaDaExtracao = R"({"ok":true,"texto":"texto lido"})";
  QList<Relato> extracoes() const { return _extracoes; }
  // The status the endpoint answers with (the client does not look at it).
  int statusDaResposta = 204;

Q_SIGNALS:
  void relatoRecebido();

private:
  std::unique_ptr<QHttpServer> _http;
  quint16 _porta = 0;
  QList<Relato> _relatos;
  QList<Relato> _extracoes;
};
