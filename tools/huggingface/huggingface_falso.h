#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <deque>
#include <memory>
#include <optional>

class QSslServer;
class QSslSocket;

// A loopback HTTPS stand-in of Hugging Face: the model search
// ("/api/models"), a repository's metadata ("/api/models/<id>") and file tree
// ("/api/models/<id>/tree/main?recursive=true"), and "/<id>/resolve/main/
// <file>", which answers 302 to a second origin (another port) that serves
// the bytes with ranges. Files are seeded byte streams of any size or files
// on disk, with their SHA-256 published as the tree's "lfs.oid". Faults are
// scripted per download request, front first.
class HuggingFaceFalso : public QObject {
  Q_OBJECT
public:
  struct Arquivo {
    QString caminho;
    qint64 tamanho = 0;
    // Bytes from a seed (any size), or the file on disk at this path.
    quint64 semente = 1;
    QString noDisco;
    // In the tree: without "lfs" (no digest), or with another size.
    bool semLfs = false;
    std::optional<qint64> tamanhoNaArvore;
    bool semTamanhoNaArvore = false;
    QString sha256() const;
    // The bytes [de, ate) as served.
    QByteArray bytes(qint64 de, qint64 ate) const;
    mutable QString _sha;
  };
  struct Repositorio {
    QString id;
    qint64 downloads = 0;
    // "false", "\"auto\"" or "\"manual\"" as JSON.
    QByteArray gated = "false";
    QString licenca;
    QString licencaLink;
    QStringList tags;
    QList<Arquivo> arquivos;
  };
  enum class Falha {
    ignorarFaixa, // 200 with the whole file to a ranged request
    r416,
    cortar,      // the connection drops after `bytesAteOCorte` bytes of body
    pausar,      // stops after `bytesAteOCorte` bytes until `soltar`
    faixaErrada, // 206 whose Content-Range starts elsewhere
    s401,
    s403,
    s404,
    s500,
    paraHttp,       // the redirect goes to http:
    paraFile,       // the redirect goes to file:
    semLocation,    // a 302 without "location"
    noveRedirecoes, // nine redirects in a row
    bytesDemais,    // twice the file's bytes
    byteTrocado,    // one byte of the body flipped
  };
  struct Pedido {
    QString origem;                           // "site" or "arquivos"
    QString alvo;                             // path and query as sent
    QHash<QByteArray, QByteArray> cabecalhos; // lower-case names
  };

  explicit HuggingFaceFalso(QObject *parent = nullptr);
  ~HuggingFaceFalso() override;

  // Both origins on 127.0.0.1; false when a port could not be bound.
  bool ouvir(const QSslCertificate &certificado, const QSslKey &chave, quint16 portaDoSite = 0,
             quint16 portaDosArquivos = 0);
  QUrl site() const;
  QUrl arquivos() const;

  QList<Repositorio> repositorios;
  // Files served as they are on the site's origin, with ranges, under their
  // full path ("/ggml-org/llama.cpp/releases/download/b11696/<file>").
  QList<Arquivo> lancamentos;
  std::deque<Falha> falhas;
  // A fault every download of that repository meets once the queue above
  // is empty.
  QHash<QString, Falha> falhasPorRepositorio;
  qint64 bytesAteOCorte = 1 << 20;
  // Body bytes served per second on every download, in tenths of a second;
  // 0 serves as fast as the reader takes them. Read at each tick.
  qint64 bytesPorSegundo = 0;
  // Search answers: as built from the repositories, or this text as is.
  std::optional<QByteArray> buscaCrua;
  QList<Pedido> pedidos;
  void soltar();

  // The body of the tree and the search as served (for readers' tests).
  QByteArray arvore(const Repositorio &r) const;

Q_SIGNALS:
  void pedido(const QString &origem, const QString &alvo);
  void parou();

private:
  struct Conexao;
  void _aceitar(QSslServer *servidor, const QString &origem);
  void _tratar(std::shared_ptr<Conexao> c);
  void _responderSite(std::shared_ptr<Conexao> c, const QUrl &url);
  void _responderArquivos(std::shared_ptr<Conexao> c, const QUrl &url);
  void _servirBytes(std::shared_ptr<Conexao> c, const Arquivo *f, std::optional<Falha> falha);
  void _enviar(std::shared_ptr<Conexao> c, int status, const QByteArray &tipo, const QByteArray &corpo,
               const QList<QPair<QByteArray, QByteArray>> &extras = {});
  void _continuar(std::shared_ptr<Conexao> c);
  const Repositorio *_repo(const QString &id) const;

  std::unique_ptr<QSslServer> _site;
  std::unique_ptr<QSslServer> _arquivos;
  QList<std::shared_ptr<Conexao>> _conexoes;
};
