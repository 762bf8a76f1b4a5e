#pragma once

// The person's Obsidian vault: which one is connected, the note stores
// behind it, the path rules that keep every access inside it, and the seven
// tools the model reaches it through.

#include "data/base/json.h"
#include "llm/llm_transport.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>

struct ItemDoCofre {
  QString caminho;
  qint64 modificado = 0;
  bool operator==(const ItemDoCofre &) const = default;
};

enum class ModoGravacao { criar, substituir };

// A path that leaves the vault or touches Obsidian's own folders; its
// sentence goes to the model unchanged.
class CaminhoForaDoCofre : public std::runtime_error {
public:
  explicit CaminhoForaDoCofre(const QString &m) : std::runtime_error(m.toStdString()), mensagem(m) {}
  QString mensagem;
};

// The cleaned vault-relative path of the model's path text; with `nota`,
// ".md" is added when missing.
QString caminhoSeguro(const QString &caminho, bool nota = false);

class ArmazemDoCofre {
public:
  virtual ~ArmazemDoCofre() = default;
  static constexpr int kTetoDaListagem = 20000;
  // The notes, or only those under `dentroDe` ("" for all), at most `teto`.
  virtual QCoro::Task<QList<ItemDoCofre>> listar(QString dentroDe = {}, int teto = kTetoDaListagem) = 0;
  virtual QCoro::Task<QString> ler(QString caminho) = 0;
  virtual QCoro::Task<bool> existe(QString caminho) = 0;
  virtual QCoro::Task<void> gravar(QString caminho, QString texto, ModoGravacao modo) = 0;
  virtual QCoro::Task<QString> lerConfiguracao(QString nome) = 0;
  // Several notes at once; one that cannot be read is left out.
  virtual QCoro::Task<QHash<QString, QString>> lerVarias(QStringList caminhos);
};

// A vault that is a folder on this computer. Every path is fenced to the
// root after its links are resolved.
class ArmazemPasta : public ArmazemDoCofre {
public:
  explicit ArmazemPasta(QString raiz) : _raiz(std::move(raiz)) {}
  QCoro::Task<QList<ItemDoCofre>> listar(QString dentroDe = {}, int teto = kTetoDaListagem) override;
  QCoro::Task<QString> ler(QString caminho) override;
  QCoro::Task<bool> existe(QString caminho) override;
  QCoro::Task<void> gravar(QString caminho, QString texto, ModoGravacao modo) override;
  QCoro::Task<QString> lerConfiguracao(QString nome) override;
  QCoro::Task<QHash<QString, QString>> lerVarias(QStringList caminhos) override;

  // The absolute target of a vault-relative path, or CaminhoForaDoCofre.
  QString _abs(const QString &caminho) const;
  // The same, against the root's real path already resolved (a batch of
  // notes resolves it once).
  QString _abs(const QString &caminho, const QString &raizReal) const;
  QString _raizReal() const;
  static constexpr qint64 kTetoDaNota = 5242880;

private:
  QString _raiz;
};

// A vault behind a content address, reached through the platform's "/cofre"
// channel. No such channel exists on the desktop: every call fails.
class ArmazemAndroid : public ArmazemDoCofre {
public:
  explicit ArmazemAndroid(QString uri) : _uri(std::move(uri)) {}
  QCoro::Task<QList<ItemDoCofre>> listar(QString dentroDe = {}, int teto = kTetoDaListagem) override;
  QCoro::Task<QString> ler(QString caminho) override;
  QCoro::Task<bool> existe(QString caminho) override;
  QCoro::Task<void> gravar(QString caminho, QString texto, ModoGravacao modo) override;
  QCoro::Task<QString> lerConfiguracao(QString nome) override;

private:
  QString _uri;
};

struct TesteDoCofre {
  int notas = 0;
  bool pareceCofre = false;
};

// One tool call's end: success, the person's label, the model's text.
struct ResultadoDoCofre {
  bool ok = false;
  QString rotulo;
  QString saida;
  Json paraDespachante() const;
};

class CofreObsidian : public QObject {
  Q_OBJECT
public:
  explicit CofreObsidian(QObject *parent = nullptr) : QObject(parent) {}
  static CofreObsidian &instance();

  // What the vault needs of the program: app/ assigns them.
  struct Ganchos {
    // Writes the preference "cofre_obsidian".
    std::function<QCoro::Task<void>(QString texto)> gravarPreferencia;
    // The "obsidian" gate: whether it is set to deny, and asking it.
    std::function<bool()> portaNegada;
    std::function<QCoro::Task<bool>(QString pedido)> autorizar;
  } ganchos;
  // Today, for the daily note and the saved conversation.
  std::function<QDateTime()> agora = [] { return QDateTime::currentDateTime(); };

  void carregar(const QString &texto);
  QCoro::Task<void> definir(QString nome, QString raiz);
  QCoro::Task<void> desconectar();
  QCoro::Task<TesteDoCofre> testar();

  QString raiz() const;
  QString nome() const;
  bool configurado() const { return !raiz().isEmpty(); }
  Json configuracao() const { return _config; }
  std::unique_ptr<ArmazemDoCofre> _armazem() const;

  std::vector<FerramentaSpec> especs() const;
  static bool escreve(const QString &nome);
  QCoro::Task<ResultadoDoCofre> executar(QString nome, Json argumentos);

  static constexpr int kTetoDaBusca = 4000;
  static constexpr int kTetoDoTexto = 60000;

Q_SIGNALS:
  void mudou();

private:
  struct EmCache {
    qint64 modificado = 0;
    QString texto;
  };
  QCoro::Task<ResultadoDoCofre> _rodar(QString nome, Json args, ArmazemDoCofre &a);
  QCoro::Task<ResultadoDoCofre> _listar(Json args, ArmazemDoCofre &a);
  QCoro::Task<ResultadoDoCofre> _buscar(Json args, ArmazemDoCofre &a);
  QCoro::Task<ResultadoDoCofre> _notaDoDia(Json args, ArmazemDoCofre &a);
  QCoro::Task<ResultadoDoCofre> _conferir(ArmazemDoCofre &a, QString caminho, QString escrito, QString rotulo);
  QCoro::Task<void> _autorizar(QString acao, QString conteudo);

  Json _config = Json::object();
  QHash<QString, EmCache> _cache;
};

// The pure rules of the tools, exposed for their tests.
namespace obsidian {
QString normalizar(const QString &t);
QString cortar(const QString &t, int limite);
bool temTag(const QString &texto, const QString &tag);
QString trechoEm(const QString &texto, const QStringList &termos);
QString comFrontmatter(const QString &texto, const QStringList &tags,
                       const QList<QPair<QString, QString>> &campos = {});
QString juntar(const QString &atual, const QString &acrescimo);
QString formatarDataObsidian(const QDate &data, const QString &formato);
QString nomeDeArquivo(const QString &titulo);
} // namespace obsidian
