#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QObject>
#include <QString>
#include <QHttpServerResponder>
#include <deque>
#include <memory>
#include <vector>

class QHttpServer;

// A loopback stand-in of the maker's service for the automatic error
// report endpoint, the document extraction ("/v1/qb/extrair"), the plan's
// usage ("/v1/qb/usage"), the conversation share link
// ("/v1/qb/conversations/<id>/share", POST and DELETE), the link preview
// ("/v1/qb/link-preview"), the generated videos ("/v1/qb/video/<id>" and
// its "/cancelar", "/repetir", "/arquivo" and "/capa"), the library's files
// ("/v1/qb/library/files/<id>"), a conversation's files in the cloud
// ("/v1/qb/conversations/<id>/files" and "/media") and the MCP catalogue
// ("/mcp/catalogo.json"): records every request it receives.
class ServicoFalso : public QObject {
  Q_OBJECT
public:
  struct Relato {
    QString caminho;
    QByteArray autorizacao;
    QByteArray tipoDeConteudo;
    QByteArray corpo;
    QByteArray metodo;
    QByteArray cliente;  // "X-Vexora-Client"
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

  // The usage endpoint: each reply is taken from the front of `usos` (the
  // last one stays); `statusDoUso` other than 200 answers that status with
  // an error body; `silencioDoUso` holds the request without an answer.
  std::deque<QByteArray> usos{QByteArrayLiteral("{}")};
  int statusDoUso = 200;
  bool silencioDoUso = false;
  QList<Relato> pedidosDeUso() const { return _usos; }
  // The share endpoint: what POST answers; DELETE answers 204.
  int statusDoCompartilhamento = 200;
  QByteArray respostaDoCompartilhamento = R"({"url":"https://vexora.app/c/abc123","exige_conta":false})";
  QList<Relato> compartilhamentos() const { return _compartilhamentos; }

  // The link preview ("/v1/qb/link-preview?url="): the answer per asked
  // address (its status and body), 404 for any other; what was asked.
  struct Previa {
    int status = 200;
    QByteArray corpo;
  };
  QHash<QString, Previa> previas;
  QStringList pedidosDePrevia;

  // One scripted answer: its status and body; `calada` never answers.
  struct Resposta {
    int status = 200;
    QByteArray corpo;
    bool calada = false;
  };
  // A generated video's job: each poll takes the front of `estados` (the
  // last one stays); no job answers 404 everywhere.
  struct Video {
    std::deque<Resposta> estados;
    Resposta cancelar{200, QByteArrayLiteral("{}")};
    Resposta repetir{200, QByteArrayLiteral("{}")};
    Resposta arquivo{404, {}};
    Resposta capa{404, {}};
  };
  QHash<QString, Video> videos;  // by the id as decoded
  QHash<QString, QByteArray> arquivosDaBiblioteca;  // by cloud id
  QList<Relato> pedidosDeVideo() const { return _videos; }

  // A conversation's files in the account's cloud: PUT
  // "/v1/qb/conversations/<id>/files" answers `respostaDaNuvem`, DELETE
  // ".../media" answers 200; both recorded.
  int statusDaNuvem = 200;
  QByteArray respostaDaNuvem = R"({"uploaded":[{"id":"nuvem-1","index":0}]})";
  QList<Relato> pedidosDaNuvem() const { return _nuvem; }

Q_SIGNALS:
  void relatoRecebido();
  void usoPedido();
  void videoPedido();

private:
  std::unique_ptr<QHttpServer> _http;
  quint16 _porta = 0;
  QList<Relato> _relatos;
  QList<Relato> _extracoes;
  QList<Relato> _usos;
  QList<Relato> _compartilhamentos;
  QList<Relato> _videos;
  QList<Relato> _nuvem;
  std::vector<QHttpServerResponder> _calados;
};
