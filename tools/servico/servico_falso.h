#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QObject>
#include <QString>
#include <QHttpServerResponder>
#include <QSslCertificate>
#include <QSslKey>
#include "tools/servico/conexoes_falsas.h"
#include "tools/servico/caixa_do_executor.h"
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
// ("/v1/qb/library/files/<id>"), a conversation's files on the account (the
// conversation, its link, media deletion, file upload and the storage
// figures) and the MCP catalogue ("/mcp/catalogo.json"): records every
// request it receives.
class ServicoFalso : public QObject {
  Q_OBJECT
public:
  struct Relato {
    QString caminho;
    QByteArray autorizacao;
    QByteArray tipoDeConteudo;
    QByteArray corpo;
    QByteArray metodo;
    QByteArray cliente;   // "X-Vexora-Client"
    QByteArray seRevisao; // the "If-Match" header, empty when absent
  };

  explicit ServicoFalso(QObject *parent = nullptr);
  ~ServicoFalso() override;

  // Listens on 127.0.0.1; 0 picks a free port. Answers the port (0 on failure).
  quint16 ouvir(quint16 porta = 0);
  // The same over HTTPS with the given certificate.
  quint16 ouvirComTls(const QSslCertificate &certificado, const QSslKey &chave, quint16 porta = 0);
  QString baseUrl() const;  // "http://127.0.0.1:<port>" (https after ouvirComTls)
  // For the stand-ins that add routes of their own (nuvem_ssh_falsa.h).
  QHttpServer &http() { return *_http; }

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
  // The local AI's catalogue ("/ia-local/catalogo.json") and its status.
  QByteArray catalogoIaLocal = R"({"formato":"vexora.ia-local.catalogo.v1","modelos":[]})";
  int statusDoCatalogoIaLocal = 200;
  int pedidosDoCatalogoIaLocal = 0;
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

  // The account's conversations: revision by remote id ("/v1/qb/
  // conversations/<id>" answers it; any other id is a 404). A media
  // deletion ("DELETE …/<id>/media") or an upload ("PUT …/<id>/files")
  // whose "If-Match" differs from the revision answers 409; a write that
  // passes adds one to it. An upload answers one "uploaded" entry per file
  // ("arq-1", "arq-2", … at the next index of the conversation).
  QHash<QString, qint64> revisoes;
  // Statuses the next media deletions or uploads answer instead, front first.
  std::deque<int> statusDasEscritas;
  QList<Relato> exclusoesDeMidia() const { return _exclusoes; }
  QList<Relato> envios() const { return _envios; }
  // "/v1/qb/link?client_id=": the remote id of a client's conversation
  // (404 for any other).
  QHash<QString, QString> vinculos;
  // "/v1/qb/storage": its answer and status; how many times it was asked.
  QByteArray armazenamento = R"({"unlimited":false,"used_bytes":0,"limit_bytes":0})";
  int statusDoArmazenamento = 200;
  int pedidosDoArmazenamento = 0;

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

  // The account's skills and connected accounts.
  ConexoesFalsas conexoes;
  // The executor-pairing mailbox and its paired panel (caixa_do_executor.h).
  CaixaDoExecutorFalsa &caixaDoExecutor() { return *_caixaDoExecutor; }

Q_SIGNALS:
  void relatoRecebido();
  void usoPedido();
  void videoPedido();

private:
  std::unique_ptr<QHttpServer> _http;
  quint16 _porta = 0;
  bool _tls = false;
  QList<Relato> _relatos;
  QList<Relato> _extracoes;
  QList<Relato> _usos;
  QList<Relato> _compartilhamentos;
  QList<Relato> _exclusoes;
  QList<Relato> _envios;
  int _arquivos = 0;
  QHash<QString, int> _indices;
  QList<Relato> _videos;
  std::vector<QHttpServerResponder> _calados;
  std::unique_ptr<CaixaDoExecutorFalsa> _caixaDoExecutor;
};
