#pragma once

#include "data/base/json.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <stdexcept>

class Store;

// The twelve permission gates, in the order every list of them uses.
enum class Capacidade {
  terminalLocal,
  terminalSsh,
  redeExterna,
  navegador,
  aplicativos,
  controleAparelho,
  arquivos,
  controleRemoto,
  mcp,
  agentes,
  obsidian,
  mensagens,
};

enum class Permissao { negar, perguntar, permitir };

enum class Politica { solicitar, aprovarPorMim, acessoCompleto };

struct CapacidadeInfo {
  static const QList<Capacidade> &todas();
  static QString id(Capacidade c);
  static QString nome(Capacidade c);       // Portuguese label, translated at display
  static QString descricao(Capacidade c);  // long description of the permissions page
  static Permissao padrao(Capacidade c);
  static std::optional<Capacidade> deId(const QString &id);
  // Whether the gate's always-allow entries stand for a command's first two
  // words (terminals) or only for the whole request.
  static bool ehTerminal(Capacidade c) { return c == Capacidade::terminalLocal || c == Capacidade::terminalSsh; }
};

QString nomeDe(Permissao p);
std::optional<Permissao> permissaoDe(const QString &nome);

struct PoliticaInfo {
  static const QList<Politica> &todas();
  static QList<QPair<Capacidade, Permissao>> portas(Politica p);
  static QString nome(Politica p);
  static QString descricao(Politica p);
};

// One history entry.
struct Registro {
  QString porta;  // stored key of the gate ("c")
  QString pedido;
  QString decisao;
  QDateTime quando;  // local time; stored as epoch milliseconds ("q")

  Json toJson() const;
  // Nothing when the entry is not an object or "q" is no representable time.
  static std::optional<Registro> fromJson(const Json &j);
};

// Thrown by a refused gate. The text names the request and the gate's
// untranslated label.
class SemPermissao : public std::runtime_error {
public:
  SemPermissao(Capacidade capacidade, QString pedido);
  Capacidade capacidade;
  QString pedido;
  QString texto() const;
};

// A request as it may be shown and kept: the password of every address
// with user information replaced, the rest exactly as it came.
QString semSenhasEmEnderecos(const QString &texto);

// The one authority every feature that acts on the computer, on a connected
// server or outside the program asks before it acts: the gates, the
// always-allow entries, the folder fence and the history, in one document of
// the preference store.
class Permissoes : public QObject {
  Q_OBJECT
public:
  explicit Permissoes(Store &store, QObject *parent = nullptr);
  static Permissoes &instance();

  // The ask hook: (gate, request text) → yes, no or nothing (no answer).
  std::function<QCoro::Task<std::optional<bool>>(Capacidade, QString)> aoPedirAutorizacao;
  // Tells the person something about their permissions (an unreadable
  // document at start-up).
  std::function<void(QString)> aoAvisar;
  // The clock of the history; a test passes its own.
  std::function<QDateTime()> relogio;
  // The isolated work areas that live turns hold, each with its real
  // project's folder. An area lies in the program's support folder: while
  // it exists it is inside the fence when its project is.
  std::function<QList<QPair<QString, QString>>()> areasIsoladas;

  void carregar();
  // The notice of the last load, empty when the document read cleanly.
  QString avisoDeCarga() const { return _avisoDeCarga; }

  Permissao de(Capacidade c) const;
  std::optional<Politica> politica() const;
  QList<QPair<QString, QString>> fotografia() const;
  QList<Registro> historico() const { return _historico; }
  QStringList pastas() const { return _pastas; }
  bool cerca() const { return _cerca; }
  QStringList sempre() const { return _sempre; }

  QCoro::Task<void> definir(Capacidade c, Permissao p);
  QCoro::Task<void> aplicar(Politica p);
  QCoro::Task<void> liberarTudo();
  QCoro::Task<void> bloquearTudo();
  QCoro::Task<void> ligarCerca(bool ligada);
  QCoro::Task<void> adicionarPasta(QString caminho);
  QCoro::Task<void> removerPasta(QString caminho);
  QCoro::Task<void> limparHistorico();

  // The checks.
  QCoro::Task<bool> autorizar(Capacidade c, QString pedido);
  QCoro::Task<void> exigir(Capacidade c, QString pedido);
  QCoro::Task<void> exigirConfirmacao(Capacidade c, QString pedido, QString motivo);
  // Asks every time unless the gate is closed, `permitir` included, and
  // never consults or offers an always-allow entry: places, files and acts
  // the person must name themselves. `aviso` is shown under the request.
  QCoro::Task<bool> confirmarSempre(Capacidade c, QString pedido, QString motivo, QString aviso = {});
  // The same, refusing with SemPermissao.
  QCoro::Task<void> exigirConfirmacaoSempre(Capacidade c, QString pedido, QString motivo, QString aviso);
  QCoro::Task<void> exigirComando(Capacidade c, QString comando, QString escopo = {});
  bool jaLiberado(Capacidade c, const QString &pedido) const;
  // The signature of a command: its first two words in lower case, or a
  // "complex:" digest when shell characters make it more than that.
  static QString assinatura(const QString &pedido);
  // The signature an always-allow entry of the gate keeps: the command form
  // for terminals, for every other gate a digest of the whole request.
  static QString assinaturaPara(Capacidade c, const QString &pedido);
  QCoro::Task<void> lembrarSempre(Capacidade c, QString pedido);
  bool dentroDaCerca(const QString &caminho) const;
  // Whether the path lies in one of the listed folders, the switch aside.
  bool naPastaPermitida(const QString &caminho) const;
  std::function<bool(const QString &)> testeDaCerca() const {
    return [this](const QString &c) { return dentroDaCerca(c); };
  }
  QCoro::Task<void> anotar(Capacidade c, QString pedido, QString decisao);

  // Marked request texts of the question dialog.
  static QString textoDeConfirmacao(const QString &motivo, const QString &pedido);
  static QString textoDeRede(const QString &destinos, const QString &comando);
  static const QString kMarcaConfirmacao, kMarcaRede;

  static constexpr int kMaxHistorico = 200;

Q_SIGNALS:
  void mudou();

private:
  QCoro::Task<void> _exigirRede(QString comando, QStringList destinos, QString escopo);
  QCoro::Task<void> _anotarPorChave(QString porta, QString pedido, QString decisao);
  QCoro::Task<std::optional<bool>> _perguntar(Capacidade c, QString texto);
  QCoro::Task<void> _gravar();
  void _definirSemGravar(Capacidade c, Permissao p);
  void _removerSempreDe(Capacidade c);
  void _padroes();
  void _guardarIlegivel(const QString &texto, const QString &motivo);

  Store &_store;
  QList<QPair<QString, Permissao>> _portas;
  QStringList _sempre;
  QList<Registro> _historico;
  QSet<QString> _redeLiberadaNaTarefa;
  bool _cerca = false;
  QStringList _pastas;
  QString _avisoDeCarga;
};

// Paths as the fence compares them.
namespace cerca {

enum class Sistema { posix, windows };
constexpr Sistema kNativo =
#ifdef Q_OS_WIN
    Sistema::windows;
#else
    Sistema::posix;
#endif

// Absolute, "." and ".." resolved, the system's separator, lower case on
// Windows, no trailing separator; nothing for a path no file can have (a
// NUL, on Windows a device name, an alternate data stream or a device
// namespace).
std::optional<QString> formaCanonica(const QString &caminho, Sistema s = kNativo);
// The real path: the canonical form with every symbolic link on the way
// followed, dangling ones included.
std::optional<QString> caminhoReal(const QString &caminho);
// Whether `caminho` is `pasta` or lies beneath it (both canonical).
bool contem(const QString &pasta, const QString &caminho, Sistema s = kNativo);

} // namespace cerca
