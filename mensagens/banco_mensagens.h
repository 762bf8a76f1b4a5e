#pragma once

#include "data/banco/trabalhador_sql.h"
#include "mensagens/cripto_mensagens.h"
#include "mensagens/modelo_mensagens.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <map>
#include <memory>
#include <string>
#include <optional>
#include <utility>

namespace SQLite {
class Database;
class Statement;
}

// Where the stores live: the "mensagens" folder and the vault of their keys.
struct LugarDoBanco {
  QString pasta;
  CofreDasMensagens cofre;
};

struct AchadoMsg {
  ConversaMsg conversa;
  std::optional<MensagemMsg> mensagem;
};

// The messages of a span of time, oldest first; `cortado` when the limit
// stopped the query before the span's end.
struct PeriodoMsg {
  QList<MensagemMsg> mensagens;
  bool cortado = false;
};

// This device's copy of the messenger inbox of one signed-in account: one
// SQLite file, its texts sealed under the store key, one connection on a
// worker thread of its own. Every read-modify-write runs there as one job,
// in one transaction.
class BancoMensagens {
public:
  ~BancoMensagens();
  BancoMensagens(const BancoMensagens &) = delete;
  BancoMensagens &operator=(const BancoMensagens &) = delete;

  // The store of `contaServico`, opened once (a single open in progress;
  // opening another account's closes the open one first).
  static QCoro::Task<std::shared_ptr<BancoMensagens>> de(LugarDoBanco lugar, QString contaServico);
  static QCoro::Task<void> fechar();
  // The file stem and the vault name of an account's store.
  static QString radical(const QString &contaServico);
  static QString _chaveDa(const QString &radical) { return QStringLiteral("mensagens_chave_") + radical; }

  const QString &contaServico() const { return _conta; }
  const QString &caminho() const { return _caminho; }

  // A queue batch's writes in one transaction: each event's own work stays
  // a unit inside it, and the batch is on disk before it is confirmed.
  Pendente<void> comecarLote();
  Pendente<void> concluirLote();

  Pendente<std::optional<ConversaMsg>> conversa(QString conta, QString conversa);
  // With `limite` from 0: at most that many, the newest (the sidebar's six).
  Pendente<QList<ConversaMsg>> conversas(QSet<QString> contas, int limite = -1);
  // Every listed conversation of `contas`, newest first, without opening a
  // sealed column: the inbox opens only the rows it draws. With `limite`
  // from 0, only the newest that many rows are read (rows of accounts not
  // in `contas` count toward it).
  Pendente<QList<ListadaMsg>> listadas(QSet<QString> contas, int limite = -1);
  // The named conversations (account id, conversation id) opened, in the
  // order asked; one no longer stored is left out.
  Pendente<QList<ConversaMsg>> abrir(QList<std::pair<QString, QString>> pares);
  Pendente<std::optional<MensagemMsg>> mensagem(QString conta, QString id);
  Pendente<QList<MensagemMsg>> mensagens(QString conta, QString conversa, int quantas, qint64 antes = 0);
  Pendente<QList<MensagemMsg>> desde(qint64 ts, QSet<QString> contas);
  // From `inicio` to before `fim`, at most `limite` messages.
  Pendente<PeriodoMsg> doPeriodo(qint64 inicio, qint64 fim, QSet<QString> contas, int limite = kLimiteDesde);
  Pendente<QList<AchadoMsg>> buscar(QString consulta, QSet<QString> contas, int limite = 40);
  Pendente<qint64> naoLidas(QSet<QString> contas);
  Pendente<QSet<QString>> contasGuardadas();
  Pendente<void> apagarConta(QString conta);
  Pendente<bool> gravarMensagem(MensagemMsg m, QString meuId, QString nomePerfil = {}, bool contarNaoLida = true);
  Pendente<void> atualizarStatus(QString conta, QString id, QString status, QString erro);
  Pendente<void> reagir(QString conta, QString id, QString emoji);
  Pendente<void> zerarNaoLidas(QString conta, QString conversa);
  Pendente<void> guardarRascunho(QString conta, QString conversa, QString texto);
  Pendente<void> nomeDaAgenda(QString conta, QString conversa, QString nome);
  Pendente<void> janelaDoServidor(QString conta, QString conversa, qint64 ts);
  Pendente<ConversaMsg> abrirConversa(QString conta, QString conversa);

  static constexpr int kVersao = 2;
  static constexpr int kLimiteDesde = 600;
  static constexpr int kLinhasDaBusca = 6000;
  // Fixed for good: it names the files.
  static inline const QByteArray kRotuloDoArquivo = QByteArrayLiteral("vexora-mensagens1");

private:
  BancoMensagens(QString conta, QString caminho, QByteArray chave);
  static QCoro::Task<std::shared_ptr<BancoMensagens>> _abrir(LugarDoBanco lugar, QString contaServico);

  template <typename F> auto naConexao(F f) {
    return _trabalhador.rodar([this, f = std::move(f)]() mutable {
      if (!_con) throw std::runtime_error("banco das mensagens fechado");
      return f(*_con);
    });
  }
  // Worker side.
  void _criarEsquema();
  std::optional<ConversaMsg> _conversa(SQLite::Database &con, const QString &conta, const QString &conversa);
  ConversaMsg _conversaOuNova(SQLite::Database &con, const QString &conta, const QString &conversa);
  void _gravarConversa(SQLite::Database &con, const ConversaMsg &c);
  std::optional<MensagemMsg> _mensagem(SQLite::Database &con, const QString &conta, const QString &id);
  void _atualizarStatus(SQLite::Database &con, const QString &conta, const QString &id, const QString &status,
                        const QString &erro);
  void _gravarDados(SQLite::Database &con, const MensagemMsg &m);
  // A statement prepared once for the connection's life, reset and unbound.
  SQLite::Statement &_stmt(const std::string &sql);
  Json _abrirJson(const std::string &selado) const;
  std::string _selarJson(const Json &j) const;

  QString _conta, _caminho;
  QByteArray _chave;
  std::unique_ptr<SQLite::Database> _con;
  std::map<std::string, std::unique_ptr<SQLite::Statement>> _preparadas;
  // Last: it finishes its queued jobs while the connection is still here.
  TrabalhadorSql _trabalhador;
};
