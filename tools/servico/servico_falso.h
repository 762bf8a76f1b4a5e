#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>

class QHttpServer;

// A loopback stand-in of the maker's service for the automatic error
// report endpoint, the document extraction ("/v1/qb/extrair") and the MCP
// catalogue ("/mcp/catalogo.json"): records every request it receives.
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
  // The MCP catalogue document and its status; how many times it was asked.
  QByteArray catalogoMcp = R"({"servidores":[]})";
  int statusDoCatalogo = 200;
  int pedidosDoCatalogo = 0;
  // A catalogue with an item of every shape the client reads: a remote one
  // at `urlRemota`, local ones that run `comandoLocal`, a managed npm one of
  // `pacote`@`versao` (bin `bin`), one that needs configuration, one not yet
  // available, one without platforms, a closed one and the house server.
  static QByteArray catalogoDeExemplo(const QString &urlRemota, const QString &comandoLocal,
                                      const QString &pacote, const QString &versao, const QString &bin);

Q_SIGNALS:
  void relatoRecebido();

private:
  std::unique_ptr<QHttpServer> _http;
  quint16 _porta = 0;
  QList<Relato> _relatos;
  QList<Relato> _extracoes;
};
