#include "mensagens/banco_mensagens.h"

#include "core/conversa/sinal.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>
#include <algorithm>

namespace {

std::string s8(const QString &s) { return s.toStdString(); }
QString qs(const SQLite::Column &c) { return c.isNull() ? QString() : QString::fromStdString(c.getString()); }
qint64 i64(const SQLite::Column &c) { return c.isNull() ? 0 : c.getInt64(); }

constexpr const char *kColunasConversa =
    "conta_id, conversa_id, ultimo_em, nao_lidas, ultima_entrada_em, ultima_entrada_id, meta_c";
constexpr const char *kColunasMensagem = "conta_id, conversa_id, id, ts, minha, interna, status, dados_c";

QString textoJ(const Json &j, const char *k) {
  const auto it = j.find(k);
  return it != j.end() && it->is_string() ? json::qs(it->get<std::string>()) : QString();
}
bool verdadeJ(const Json &j, const char *k) {
  const auto it = j.find(k);
  return it != j.end() && it->is_boolean() && it->get<bool>();
}

// One statement's unit of work: a savepoint, which is its own transaction
// outside a batch and joins the batch's inside one; undone unless released.
class Ponto {
public:
  explicit Ponto(SQLite::Database &con) : _con(con) { _con.exec("SAVEPOINT ponto"); }
  ~Ponto() {
    if (_feito) return;
    try {
      _con.exec("ROLLBACK TO ponto");
      _con.exec("RELEASE ponto");
    } catch (...) {
    }
  }
  void liberar() {
    _con.exec("RELEASE ponto");
    _feito = true;
  }

private:
  SQLite::Database &_con;
  bool _feito = false;
};

// The one open store of the process and the open under way.
struct Aberto {
  std::shared_ptr<BancoMensagens> banco;
  std::optional<Conclusao> emCurso;
};
Aberto &aberto() {
  static Aberto a;
  return a;
}

} // namespace

BancoMensagens::BancoMensagens(QString conta, QString caminho, QByteArray chave)
    : _conta(std::move(conta)), _caminho(std::move(caminho)), _chave(std::move(chave)),
      _trabalhador(QStringLiteral("mensagens")) {}

BancoMensagens::~BancoMensagens() {
  _trabalhador.rodarAgora([this] {
    _preparadas.clear();
    _con.reset();
  });
}

QString BancoMensagens::radical(const QString &contaServico) {
  const QByteArray d = QCryptographicHash::hash(QByteArray(kRotuloDoArquivo + contaServico.toUtf8()), QCryptographicHash::Sha256);
  return QString::fromLatin1(d.toHex().left(24));
}

QCoro::Task<void> BancoMensagens::fechar() {
  std::shared_ptr<BancoMensagens> b = std::exchange(aberto().banco, nullptr);
  // The connection closes on its thread once the last holder lets go.
  b.reset();
  co_return;
}

QCoro::Task<std::shared_ptr<BancoMensagens>> BancoMensagens::de(LugarDoBanco lugar, QString contaServico) {
  for (;;) {
    const Aberto &a = aberto();
    if (a.banco && a.banco->contaServico() == contaServico) co_return a.banco;
    if (!a.emCurso) break;
    // One open at a time: wait for it, then look again.
    const Conclusao emCurso = *a.emCurso;
    auto espera = emCurso.esperar();
    co_await espera;
  }
  aberto().emCurso.emplace();
  std::shared_ptr<BancoMensagens> r;
  std::exception_ptr erro;
  try {
    auto abertura = _abrir(lugar, contaServico);
    r = co_await abertura;
  } catch (...) {
    erro = std::current_exception();
  }
  if (!erro) aberto().banco = r;
  Conclusao fim = *aberto().emCurso;
  aberto().emCurso.reset();
  fim.completar();
  if (erro) std::rethrow_exception(erro);
  co_return r;
}

QCoro::Task<std::shared_ptr<BancoMensagens>> BancoMensagens::_abrir(LugarDoBanco lugar, QString contaServico) {
  auto fechamento = fechar();
  co_await fechamento;
  if (!QDir().mkpath(lugar.pasta)) throw std::runtime_error("pasta das mensagens não criada");
  QFile::setPermissions(lugar.pasta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  const QString rad = radical(contaServico);
  auto leitura = segredo32DoAparelho(lugar.cofre, _chaveDa(rad), QDir(lugar.pasta).filePath(rad + ".chave"));
  const QByteArray chave = co_await leitura;
  std::shared_ptr<BancoMensagens> b(
      new BancoMensagens(contaServico, QDir(lugar.pasta).filePath(rad + QStringLiteral(".db")), chave));
  auto abertura = b->_trabalhador.rodar([bp = b.get()] {
    bp->_con = std::make_unique<SQLite::Database>(s8(bp->_caminho), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE |
                                                                         SQLite::OPEN_NOMUTEX);
    bp->_con->exec("PRAGMA journal_mode=WAL");
    // A commit waits for no disk flush; WAL keeps the file whole through a crash.
    bp->_con->exec("PRAGMA synchronous=NORMAL");
    bp->_criarEsquema();
  });
  co_await abertura;
  co_return b;
}

void BancoMensagens::_criarEsquema() {
  SQLite::Database &con = *_con;
  // The inbox walks the conversations newest first without sorting them;
  // a file made before it had this index gets it at its next open.
  auto recentes = [&con] { con.exec("CREATE INDEX IF NOT EXISTS conversas_recentes ON conversas(ultimo_em)"); };
  if (con.execAndGet("PRAGMA user_version").getInt() >= kVersao) {
    recentes();
    return;
  }
  SQLite::Transaction t(con);
  con.exec("CREATE TABLE IF NOT EXISTS conversas ("
           "conta_id TEXT NOT NULL, conversa_id TEXT NOT NULL, ultimo_em INTEGER NOT NULL DEFAULT 0, "
           "nao_lidas INTEGER NOT NULL DEFAULT 0, ultima_entrada_em INTEGER NOT NULL DEFAULT 0, "
           "ultima_entrada_id TEXT NOT NULL DEFAULT '', meta_c TEXT NOT NULL DEFAULT '', "
           "PRIMARY KEY (conta_id, conversa_id))");
  con.exec("CREATE TABLE IF NOT EXISTS mensagens ("
           "conta_id TEXT NOT NULL, conversa_id TEXT NOT NULL, id TEXT NOT NULL, ts INTEGER NOT NULL, "
           "minha INTEGER NOT NULL DEFAULT 0, interna INTEGER NOT NULL DEFAULT 0, status TEXT NOT NULL DEFAULT '', "
           "dados_c TEXT NOT NULL DEFAULT '', PRIMARY KEY (conta_id, id))");
  con.exec("CREATE INDEX IF NOT EXISTS mensagens_conversa ON mensagens(conta_id, conversa_id, ts)");
  // The unread total reads this index alone, never the sealed rows.
  con.exec("CREATE INDEX IF NOT EXISTS conversas_nao_lidas ON conversas(conta_id, nao_lidas)");
  recentes();
  con.exec("PRAGMA user_version = 1");
  t.commit();
}

SQLite::Statement &BancoMensagens::_stmt(const std::string &sql) {
  std::unique_ptr<SQLite::Statement> &s = _preparadas[sql];
  if (!s) s = std::make_unique<SQLite::Statement>(*_con, sql);
  s->reset();
  s->clearBindings();
  return *s;
}

// ---- sealed columns ----------------------------------------------------------------------

Json BancoMensagens::_abrirJson(const std::string &selado) const {
  try {
    const QString claro = CriptoMensagens::_abrirLocal(_chave, QString::fromStdString(selado));
    if (claro.isEmpty()) return Json::object();
    std::optional<Json> j = json::ler(claro);
    return j && j->is_object() ? std::move(*j) : Json::object();
  } catch (const std::exception &) {
    return Json::object();
  }
}

std::string BancoMensagens::_selarJson(const Json &j) const {
  return s8(CriptoMensagens::_selarLocal(_chave, json::qtexto(j)));
}

namespace {

ConversaMsg conversaDaLinha(const SQLite::Statement &q, const Json &meta) {
  ConversaMsg c;
  c.contaId = qs(q.getColumn(0));
  c.conversaId = qs(q.getColumn(1));
  c.ultimoEm = i64(q.getColumn(2));
  c.naoLidas = i64(q.getColumn(3));
  c.ultimaEntradaEm = i64(q.getColumn(4));
  c.ultimaEntradaId = qs(q.getColumn(5));
  c.nomePerfil = textoJ(meta, "nome_perfil");
  c.nomeAgenda = textoJ(meta, "nome_agenda");
  c.previa = textoJ(meta, "previa");
  c.previaMinha = verdadeJ(meta, "previa_minha");
  c.rascunho = textoJ(meta, "rascunho");
  return c;
}

MensagemMsg mensagemDaLinha(const SQLite::Statement &q, const Json &dados) {
  return MensagemMsg::deDados(qs(q.getColumn(0)), qs(q.getColumn(1)), dados, qs(q.getColumn(2)),
                              i64(q.getColumn(5)) == 1, i64(q.getColumn(4)) == 1, qs(q.getColumn(6)),
                              i64(q.getColumn(3)));
}

} // namespace

std::optional<ConversaMsg> BancoMensagens::_conversa(SQLite::Database &, const QString &conta,
                                                     const QString &conversa) {
  SQLite::Statement &q = _stmt(std::string("SELECT ") + kColunasConversa +
                               " FROM conversas WHERE conta_id = ? AND conversa_id = ?");
  q.bind(1, s8(conta));
  q.bind(2, s8(conversa));
  if (!q.executeStep()) return std::nullopt;
  return conversaDaLinha(q, _abrirJson(q.getColumn(6).getString()));
}

ConversaMsg BancoMensagens::_conversaOuNova(SQLite::Database &con, const QString &conta, const QString &conversa) {
  if (std::optional<ConversaMsg> c = _conversa(con, conta, conversa)) return *c;
  ConversaMsg c;
  c.contaId = conta;
  c.conversaId = conversa;
  return c;
}

void BancoMensagens::_gravarConversa(SQLite::Database &, const ConversaMsg &c) {
  SQLite::Statement &q = _stmt(std::string("INSERT OR REPLACE INTO conversas (") + kColunasConversa +
                               ") VALUES (?, ?, ?, ?, ?, ?, ?)");
  q.bind(1, s8(c.contaId));
  q.bind(2, s8(c.conversaId));
  q.bind(3, int64_t(c.ultimoEm));
  q.bind(4, int64_t(c.naoLidas));
  q.bind(5, int64_t(c.ultimaEntradaEm));
  q.bind(6, s8(c.ultimaEntradaId));
  q.bind(7, _selarJson(c.metaJson()));
  q.exec();
}

std::optional<MensagemMsg> BancoMensagens::_mensagem(SQLite::Database &, const QString &conta,
                                                     const QString &id) {
  SQLite::Statement &q = _stmt(std::string("SELECT ") + kColunasMensagem + " FROM mensagens WHERE conta_id = ? AND id = ?");
  q.bind(1, s8(conta));
  q.bind(2, s8(id));
  if (!q.executeStep()) return std::nullopt;
  return mensagemDaLinha(q, _abrirJson(q.getColumn(7).getString()));
}

void BancoMensagens::_gravarDados(SQLite::Database &, const MensagemMsg &m) {
  SQLite::Statement &q = _stmt("UPDATE mensagens SET status = ?, dados_c = ? WHERE conta_id = ? AND id = ?");
  q.bind(1, s8(m.status));
  q.bind(2, _selarJson(m.dadosJson()));
  q.bind(3, s8(m.contaId));
  q.bind(4, s8(m.id));
  q.exec();
}

void BancoMensagens::_atualizarStatus(SQLite::Database &con, const QString &conta, const QString &id,
                                      const QString &status, const QString &erro) {
  std::optional<MensagemMsg> m = _mensagem(con, conta, id);
  if (!m) return;
  // "read" is final; only a failure may follow it.
  if (m->status == u"read" && status != u"failed") return;
  m->status = status;
  if (!erro.isEmpty()) m->erro = erro;
  _gravarDados(con, *m);
}

// ---- operations --------------------------------------------------------------------------

Pendente<void> BancoMensagens::comecarLote() {
  return naConexao([](SQLite::Database &con) {
    if (con.getHandle() && sqlite3_get_autocommit(con.getHandle())) con.exec("BEGIN");
  });
}

Pendente<void> BancoMensagens::concluirLote() {
  return naConexao([](SQLite::Database &con) {
    if (!sqlite3_get_autocommit(con.getHandle())) con.exec("COMMIT");
  });
}

Pendente<std::optional<ConversaMsg>> BancoMensagens::conversa(QString conta, QString conversa) {
  return naConexao([this, conta, conversa](SQLite::Database &con) { return _conversa(con, conta, conversa); });
}

Pendente<QList<ConversaMsg>> BancoMensagens::conversas(QSet<QString> contas, int limite) {
  return naConexao([this, contas, limite](SQLite::Database &con) {
    SQLite::Statement q(con, std::string("SELECT ") + kColunasConversa +
                                 " FROM conversas WHERE ultimo_em > 0 ORDER BY ultimo_em DESC");
    QList<ConversaMsg> r;
    while ((limite < 0 || r.size() < limite) && q.executeStep()) {
      // Other accounts' rows are dropped before their sealed column is opened.
      if (!contas.contains(qs(q.getColumn(0)))) continue;
      r << conversaDaLinha(q, _abrirJson(q.getColumn(6).getString()));
    }
    return r;
  });
}

Pendente<QList<ListadaMsg>> BancoMensagens::listadas(QSet<QString> contas, int limite) {
  return naConexao([contas, limite](SQLite::Database &con) {
    // The sealed column's head is its nonce (12 bytes, 16 in Base64),
    // drawn anew at every write: the row's fingerprint, read without the
    // sealed text itself.
    SQLite::Statement q(con, "SELECT conta_id, conversa_id, ultimo_em, nao_lidas, substr(meta_c, 1, 16) "
                             "FROM conversas WHERE ultimo_em > 0 ORDER BY ultimo_em DESC LIMIT ?");
    q.bind(1, limite < 0 ? -1 : limite);
    QList<ListadaMsg> r;
    // Each account's id once in memory, however many rows name it.
    QHash<QByteArray, QString> ids;
    while (q.executeStep()) {
      const SQLite::Column conta = q.getColumn(0);
      const QByteArray bruto(static_cast<const char *>(conta.getBlob()), conta.getBytes());
      auto it = ids.find(bruto);
      if (it == ids.end()) it = ids.insert(bruto, QString::fromUtf8(bruto));
      if (!contas.contains(*it)) continue;
      ListadaMsg l;
      l.contaId = *it;
      l.conversaId = qs(q.getColumn(1));
      l.ultimoEm = i64(q.getColumn(2));
      l.naoLidas = i64(q.getColumn(3));
      const SQLite::Column meta = q.getColumn(4);
      l.selo = qHashBits(meta.getBlob(), size_t(meta.getBytes()), 0x6d656e73);
      r << std::move(l);
    }
    return r;
  });
}

Pendente<QList<ConversaMsg>> BancoMensagens::abrir(QList<std::pair<QString, QString>> pares) {
  return naConexao([this, pares](SQLite::Database &con) {
    QList<ConversaMsg> r;
    r.reserve(pares.size());
    for (const auto &[conta, conversa] : pares)
      if (std::optional<ConversaMsg> c = _conversa(con, conta, conversa)) r << std::move(*c);
    return r;
  });
}

Pendente<std::optional<MensagemMsg>> BancoMensagens::mensagem(QString conta, QString id) {
  return naConexao([this, conta, id](SQLite::Database &con) { return _mensagem(con, conta, id); });
}

Pendente<QList<MensagemMsg>> BancoMensagens::mensagens(QString conta, QString conversa, int quantas, qint64 antes) {
  return naConexao([this, conta, conversa, quantas, antes](SQLite::Database &con) {
    SQLite::Statement q(con, std::string("SELECT ") + kColunasMensagem +
                                 " FROM mensagens WHERE conta_id = ? AND conversa_id = ?" +
                                 (antes >= 1 ? " AND ts < ?" : "") + " ORDER BY ts DESC, rowid DESC LIMIT ?");
    int i = 1;
    q.bind(i++, s8(conta));
    q.bind(i++, s8(conversa));
    if (antes >= 1) q.bind(i++, int64_t(antes));
    q.bind(i++, std::max(0, quantas));
    QList<MensagemMsg> r;
    while (q.executeStep()) r << mensagemDaLinha(q, _abrirJson(q.getColumn(7).getString()));
    std::reverse(r.begin(), r.end());
    return r;
  });
}

Pendente<PeriodoMsg> BancoMensagens::doPeriodo(qint64 inicio, qint64 fim, QSet<QString> contas, int limite) {
  return naConexao([this, inicio, fim, contas, limite](SQLite::Database &con) {
    SQLite::Statement q(con, std::string("SELECT ") + kColunasMensagem + " FROM mensagens WHERE ts >= ?" +
                                 (fim > 0 ? " AND ts < ?" : "") + " ORDER BY ts ASC LIMIT ?");
    int i = 1;
    q.bind(i++, int64_t(inicio));
    if (fim > 0) q.bind(i++, int64_t(fim));
    q.bind(i++, std::max(0, limite));
    PeriodoMsg r;
    int lidas = 0;
    while (q.executeStep()) {
      ++lidas;
      if (!contas.contains(qs(q.getColumn(0)))) continue;
      r.mensagens << mensagemDaLinha(q, _abrirJson(q.getColumn(7).getString()));
    }
    r.cortado = lidas >= limite;
    return r;
  });
}

Pendente<QList<MensagemMsg>> BancoMensagens::desde(qint64 ts, QSet<QString> contas) {
  return naConexao([this, ts, contas](SQLite::Database &con) {
    SQLite::Statement q(con, std::string("SELECT ") + kColunasMensagem +
                                 " FROM mensagens WHERE ts >= ? ORDER BY ts ASC LIMIT ?");
    q.bind(1, int64_t(ts));
    q.bind(2, kLimiteDesde);
    QList<MensagemMsg> r;
    while (q.executeStep())
      if (contas.contains(qs(q.getColumn(0)))) r << mensagemDaLinha(q, _abrirJson(q.getColumn(7).getString()));
    return r;
  });
}

Pendente<QList<AchadoMsg>> BancoMensagens::buscar(QString consulta, QSet<QString> contas, int limite) {
  return naConexao([this, consulta, contas, limite](SQLite::Database &con) {
    QList<AchadoMsg> r;
    const QString q = consulta.trimmed().toLower();
    if (q.isEmpty() || limite < 1) return r;
    // The listed conversations, each once; the index points into them.
    QList<ConversaMsg> listadas;
    QHash<QString, qsizetype> indice;
    const auto chave = [](const QString &conta, const QString &conversa) -> QString {
      return conta + QChar(0x1f) + conversa;
    };
    {
      SQLite::Statement s(con, std::string("SELECT ") + kColunasConversa +
                                   " FROM conversas WHERE ultimo_em > 0 ORDER BY ultimo_em DESC");
      while (s.executeStep()) {
        if (!contas.contains(qs(s.getColumn(0)))) continue;
        listadas << conversaDaLinha(s, _abrirJson(s.getColumn(6).getString()));
        const ConversaMsg &c = listadas.last();
        indice.insert(chave(c.contaId, c.conversaId), listadas.size() - 1);
        if (c.nome().toLower().contains(q) || c.conversaId.contains(q)) r << AchadoMsg{c, std::nullopt};
      }
    }
    SQLite::Statement s(con, std::string("SELECT ") + kColunasMensagem + " FROM mensagens ORDER BY ts DESC LIMIT ?");
    s.bind(1, kLinhasDaBusca);
    while (r.size() < limite && s.executeStep()) {
      const auto it = indice.constFind(chave(qs(s.getColumn(0)), qs(s.getColumn(1))));
      if (it == indice.cend()) continue;
      MensagemMsg m = mensagemDaLinha(s, _abrirJson(s.getColumn(7).getString()));
      if (m.texto.toLower().contains(q)) r << AchadoMsg{listadas[*it], std::move(m)};
    }
    if (r.size() > limite) r = r.mid(0, limite);
    return r;
  });
}

Pendente<qint64> BancoMensagens::naoLidas(QSet<QString> contas) {
  return naConexao([contas](SQLite::Database &con) {
    SQLite::Statement q(con, "SELECT conta_id, SUM(nao_lidas) n FROM conversas GROUP BY conta_id");
    qint64 n = 0;
    while (q.executeStep())
      if (contas.contains(qs(q.getColumn(0)))) n += i64(q.getColumn(1));
    return n;
  });
}

Pendente<QSet<QString>> BancoMensagens::contasGuardadas() {
  return naConexao([](SQLite::Database &con) {
    SQLite::Statement q(con, "SELECT DISTINCT conta_id FROM conversas");
    QSet<QString> r;
    while (q.executeStep()) r << qs(q.getColumn(0));
    return r;
  });
}

Pendente<void> BancoMensagens::apagarConta(QString conta) {
  return naConexao([conta](SQLite::Database &con) {
    Ponto t(con);
    for (const char *sql : {"DELETE FROM mensagens WHERE conta_id = ?", "DELETE FROM conversas WHERE conta_id = ?"}) {
      SQLite::Statement q(con, sql);
      q.bind(1, s8(conta));
      q.exec();
    }
    t.liberar();
  });
}

Pendente<bool> BancoMensagens::gravarMensagem(MensagemMsg m, QString meuId, QString nomePerfil, bool contarNaoLida) {
  return naConexao([this, m, meuId, nomePerfil, contarNaoLida](SQLite::Database &con) {
    if (m.id.isEmpty() || m.conversaId.isEmpty()) return false;
    // The message and its conversation together: a crash between them would
    // leave a stale conversation that the redelivered event never mends.
    Ponto t(con);
    if (std::optional<MensagemMsg> guardada = _mensagem(con, m.contaId, m.id)) {
      if (!m.status.isEmpty() && guardada->status != u"read")
        _atualizarStatus(con, m.contaId, m.id, m.status, m.erro);
      t.liberar();
      return false;
    }
    {
      SQLite::Statement &q = _stmt(std::string("INSERT OR IGNORE INTO mensagens (") + kColunasMensagem +
                                   ") VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
      q.bind(1, s8(m.contaId));
      q.bind(2, s8(m.conversaId));
      q.bind(3, s8(m.id));
      q.bind(4, int64_t(m.ts));
      q.bind(5, m.minha ? 1 : 0);
      q.bind(6, m.interna ? 1 : 0);
      q.bind(7, s8(m.status));
      q.bind(8, _selarJson(m.dadosJson()));
      q.exec();
    }
    ConversaMsg c = _conversaOuNova(con, m.contaId, m.conversaId);
    if (!nomePerfil.isEmpty()) c.nomePerfil = nomePerfil;
    if (!m.interna && m.ts >= c.ultimoEm) {
      c.ultimoEm = m.ts;
      c.previa = m.previa();
      c.previaMinha = m.minha;
    } else if (c.ultimoEm == 0) {
      c.ultimoEm = m.ts;
    }
    if (!m.minha && !m.interna) {
      if (m.ts >= c.ultimaEntradaEm) {
        c.ultimaEntradaEm = m.ts;
        c.ultimaEntradaId = m.id;
      }
      if (contarNaoLida && m.origem == u"webhook") ++c.naoLidas;
    } else if (m.minha) {
      if (m.origem == u"eco") c.naoLidas = 0;
      else if (!meuId.isEmpty() && m.porId == meuId) c.naoLidas = 0;
    }
    _gravarConversa(con, c);
    t.liberar();
    return true;
  });
}

Pendente<void> BancoMensagens::atualizarStatus(QString conta, QString id, QString status, QString erro) {
  return naConexao([this, conta, id, status, erro](SQLite::Database &con) {
    _atualizarStatus(con, conta, id, status, erro);
  });
}

Pendente<void> BancoMensagens::reagir(QString conta, QString id, QString emoji) {
  return naConexao([this, conta, id, emoji](SQLite::Database &con) {
    std::optional<MensagemMsg> m = _mensagem(con, conta, id);
    if (!m) return;
    m->reacao = emoji;
    _gravarDados(con, *m);
  });
}

Pendente<void> BancoMensagens::zerarNaoLidas(QString conta, QString conversa) {
  return naConexao([conta, conversa](SQLite::Database &con) {
    SQLite::Statement q(con, "UPDATE conversas SET nao_lidas = 0 WHERE conta_id = ? AND conversa_id = ?");
    q.bind(1, s8(conta));
    q.bind(2, s8(conversa));
    q.exec();
  });
}

Pendente<void> BancoMensagens::guardarRascunho(QString conta, QString conversa, QString texto) {
  return naConexao([this, conta, conversa, texto](SQLite::Database &con) {
    Ponto t(con);
    ConversaMsg c = _conversaOuNova(con, conta, conversa);
    c.rascunho = texto;
    _gravarConversa(con, c);
    t.liberar();
  });
}

Pendente<void> BancoMensagens::nomeDaAgenda(QString conta, QString conversa, QString nome) {
  return naConexao([this, conta, conversa, nome](SQLite::Database &con) {
    Ponto t(con);
    ConversaMsg c = _conversaOuNova(con, conta, conversa);
    c.nomeAgenda = nome;
    _gravarConversa(con, c);
    t.liberar();
  });
}

Pendente<void> BancoMensagens::janelaDoServidor(QString conta, QString conversa, qint64 ts) {
  return naConexao([this, conta, conversa, ts](SQLite::Database &con) {
    Ponto t(con);
    std::optional<ConversaMsg> c = _conversa(con, conta, conversa);
    if (c && c->ultimaEntradaEm < ts) {
      c->ultimaEntradaEm = ts;
      _gravarConversa(con, *c);
    }
    t.liberar();
  });
}

Pendente<ConversaMsg> BancoMensagens::abrirConversa(QString conta, QString conversa) {
  return naConexao([this, conta, conversa](SQLite::Database &con) {
    Ponto t(con);
    ConversaMsg c = _conversaOuNova(con, conta, conversa);
    if (c.ultimoEm == 0) {
      c.ultimoEm = QDateTime::currentSecsSinceEpoch();
      _gravarConversa(con, c);
    }
    t.liberar();
    return c;
  });
}
