#pragma once

// Model downloads: one model at a time in the order asked, each file resumed
// from "<file>.part", its SHA-256 fed while it streams, and moved to its final
// name only once its size and digest match. Unfinished downloads are kept in
// "downloads.json" across restarts.

#include "data/base/json.h"
#include "ia_local/cabimento.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class ClienteHttpIaLocal;
class RespostaHttp;

// A value of the local AI's documents as text: a text as it is, null as
// empty, anything else in its JSON form; under a key, empty when absent.
QString textoDe(const Json &v);
QString textoEm(const Json &j, const char *chave);

struct ArquivoDoModelo {
  // "/"-separated path inside the repository.
  QString nome;
  qint64 tamanho = 0;
  // Lower-case hexadecimal; empty until known.
  QString sha256;

  static ArquivoDoModelo fromJson(const Json &j);
  Json toJson() const;
  // A size above 0 and 64 lower-case hexadecimal digits.
  bool conferivel() const;
  bool operator==(const ArquivoDoModelo &) const = default;
};

struct ModeloParaBaixar {
  QString id;
  QString nome;
  QString repo;
  QList<ArquivoDoModelo> arquivos;
  QString familia;
  QString licenca;
  QString licencaUrl;
  std::optional<double> parametrosB;
  std::optional<int> camadas;
  std::optional<qint64> kvBytesPorToken;
  std::optional<int> contextoMaximo;
  QStringList tags;
  QMap<QString, QString> descricao;
  bool curado = false;

  // Throws std::runtime_error for a value of the wrong kind.
  static ModeloParaBaixar fromJson(const Json &j, bool curado);
  Json toJson() const;
  qint64 tamanho() const;
  FichaDoModelo ficha() const;
  // For a language code: that one, else "en", else "pt", else empty.
  QString descricaoNoIdioma(const QString &idioma) const;
  bool operator==(const ModeloParaBaixar &) const = default;
};

// "owner/name", each part a letter or digit then up to 95 of letters, digits,
// ".", "_" and "-": the only repository ids that go into addresses and folders.
bool repoValido(const QString &repo);
// False for an empty path, a leading "/", a backslash, ":" or an empty, "."
// or ".." segment.
bool nomeDeArquivoSeguro(const QString &caminho);

enum class EstadoDoDownload { naFila, baixando, conferindo, pausado, concluido, erro };
QString nomeDoEstado(EstadoDoDownload e);

struct Download {
  ModeloParaBaixar modelo;
  QString pasta;
  EstadoDoDownload estado = EstadoDoDownload::naFila;
  qint64 baixados = 0;
  QString erro;
  double velocidade = 0;

  QString id() const { return modelo.id; }
  qint64 total() const { return modelo.tamanho(); }
  double progresso() const;

  static std::optional<Download> fromJson(const Json &j);
  Json toJson() const;
};

// A failure told to the person as it is.
class FalhaDoDownload : public std::runtime_error {
public:
  explicit FalhaDoDownload(QString mensagem)
      : std::runtime_error(mensagem.toStdString()), mensagem(std::move(mensagem)) {}
  QString mensagem;
};

class Baixador : public QObject {
  Q_OBJECT
public:
  using DiscoLivre = std::function<QCoro::Task<std::optional<qint64>>(QString pasta)>;
  using Endereco = std::function<QUrl(const QString &repo, const QString &nome)>;
  // What the repository publishes for one of its files (size and digest);
  // nothing when it publishes no such file; throws when it cannot be asked.
  using Publicado = std::function<QCoro::Task<std::optional<ArquivoDoModelo>>(QString repo, QString nome)>;

  explicit Baixador(DiscoLivre discoLivre, Endereco endereco = {}, QObject *parent = nullptr);
  ~Baixador() override;

  DiscoLivre discoLivre;
  Endereco endereco;
  Publicado publicado;
  std::function<std::unique_ptr<ClienteHttpIaLocal>()> criarCliente;
  QString arquivoDoRegistro;
  // Every record's folder lies inside it; a registry record elsewhere is
  // skipped.
  std::function<QString()> raiz;
  std::function<void(std::shared_ptr<Download>)> aoConcluir;

  QList<std::shared_ptr<Download>> downloads;
  std::shared_ptr<Download> atual;

  QCoro::Task<void> carregarRegistro();
  // The record at once (none for an entry whose files cannot be stored).
  std::shared_ptr<Download> baixar(const ModeloParaBaixar &modelo, const QString &pastaDeModelos);
  void pausar(const QString &id);
  void retomar(const QString &id);
  QCoro::Task<void> cancelar(QString id);
  QCoro::Task<void> esquecerConcluidos(std::function<bool(const Download &)> filtro);
  QCoro::Task<void> ocioso();
  // Resolves once every registry save asked so far is on disk.
  QCoro::Task<void> gravarRegistro();
  std::shared_ptr<Download> registro(const QString &id) const;

  static QUrl enderecoNoHuggingFace(const QString &repo, const QString &nome);
  // The site's base address; https only (tests and local runs point it at a
  // stand-in).
  static QUrl &siteDoHuggingFace();
  static QString _destino(const Download &d, const ArquivoDoModelo &f);
  static QString _mensagemHttp(int status);

  // The least time between two progress notifications while copying.
  std::chrono::milliseconds intervaloDosAvisos{250};
  // How many bytes one piece of a part's re-hash reads.
  qint64 pedacoDaConferencia = 8 << 20;

Q_SIGNALS:
  void mudou();
  void gravou();

private:
  struct Parte;
  void _processar();
  QCoro::Task<void> _laco();
  QCoro::Task<void> _baixarModelo(std::shared_ptr<Download> d);
  QCoro::Task<void> _completarConferencia(std::shared_ptr<Download> d);
  QCoro::Task<void> _baixarArquivo(std::shared_ptr<Download> d, ArquivoDoModelo f, qint64 antes);
  QCoro::Task<std::unique_ptr<RespostaHttp>> _abrir(QUrl url, qint64 desde);
  QCoro::Task<void> _copiar(std::shared_ptr<Download> d, RespostaHttp &r, std::shared_ptr<Parte> p, qint64 a,
                            qint64 limite);
  QCoro::Task<void> _esvaziar(RespostaHttp &r);
  QCoro::Task<void> _conferirEFinalizar(std::shared_ptr<Download> d, const ArquivoDoModelo &f, QString parte,
                                        QString final, QString digest);
  void _avisarComCalma();
  void _fecharCliente();
  void _pedirGravacao();

  std::unique_ptr<ClienteHttpIaLocal> _cliente;
  QString _host;
  bool _pausando = false;
  bool _ocupado = false;
  qint64 _ultimoAviso = 0;
  quint64 _gravacaoPedida = 0;
  quint64 _gravacaoFeita = 0;
  bool _gravando = false;
  bool _registroLido = false;
};
