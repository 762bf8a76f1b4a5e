#include "banco_apoio.h"

#include <QMutexLocker>
#include <SQLiteCpp/Statement.h>
#include <set>
#include <sqlite3.h>

namespace {

// A Db that records the text of every statement its connection runs.
class DbObservado : public Db {
public:
  using Db::Db;

  void observar() {
    rodar(aguardar(naConexao([this](SQLite::Database &c) {
      sqlite3_trace_v2(c.getHandle(), SQLITE_TRACE_STMT, &DbObservado::anotar, this);
    })));
  }
  std::set<std::string> sqls() {
    QMutexLocker l(&_trava);
    return _sqls;
  }
  // How many times statements containing `trecho` ran.
  int execucoes(const std::string &trecho) {
    QMutexLocker l(&_trava);
    int n = 0;
    for (const std::string &s : _execucoes) n += s.find(trecho) != std::string::npos ? 1 : 0;
    return n;
  }

private:
  static int anotar(unsigned, void *eu, void *stmt, void *) {
    auto *d = static_cast<DbObservado *>(eu);
    QMutexLocker l(&d->_trava);
    const char *sql = sqlite3_sql(static_cast<sqlite3_stmt *>(stmt));
    d->_sqls.insert(sql);
    d->_execucoes.push_back(sql);
    return 0;
  }
  QMutex _trava;
  std::set<std::string> _sqls;
  std::vector<std::string> _execucoes;
};

std::vector<std::string> plano(SQLite::Database &c, const std::string &sql) {
  SQLite::Statement q(c, "EXPLAIN QUERY PLAN " + sql);
  std::vector<std::string> linhas;
  while (q.executeStep()) linhas.push_back(q.getColumn(3).getString());
  return linhas;
}

// A step that reads one of our tables (by name or by the aliases the
// queries use) without an index search.
bool varreTabela(const std::string &passo) {
  static const QRegularExpression re(
      QStringLiteral("^(SCAN|SEARCH) (conversations|messages|memories|c|m)\\b"));
  const QString p = QString::fromStdString(passo);
  const auto achado = re.match(p);
  return achado.hasMatch() && achado.captured(1) == QLatin1String("SCAN");
}

class Planos : public ComBanco {
protected:
  // Runs every operation of the open and list paths and answers the
  // statements they ran.
  std::set<std::string> executarOperacoes() {
    DbObservado d(pastas.suporte, temposCurtos());
    rodar(d.db());
    d.observar();
    Conversation c;
    c.id = QStringLiteral("c1");
    c.conta = QStringLiteral("ana");
    c.createdAt = c.updatedAt = 5;
    rodar(d.upsertConversation(c));
    Message m;
    m.id = QStringLiteral("m1");
    m.conversationId = c.id;
    m.role = QStringLiteral("assistant");
    m.status = QStringLiteral("streaming");
    m.parts = {ContentPart::text(QStringLiteral("olá"))};
    rodar(d.upsertMessage(m));

    const QString conta = QStringLiteral("ana");
    for (const QString &busca : {QString(), QStringLiteral("zebra"), QStringLiteral("café")}) {
      FiltroDeConversas f;
      f.conta = conta;
      f.query = busca;
      rodar(d.listConversations(f));
      f.limit = 51;
      rodar(d.listConversations(f));
      f.projetos = QStringList{QStringLiteral("p1"), QStringLiteral("p2")};
      f.incluirZadeSolto = true;
      rodar(d.listConversations(f));
      rodar(d.contarSoltasPorModo(conta, busca));
      rodar(d.contarPorProjeto(conta, busca));
    }
    rodar(d.listConversations());
    rodar(d.conversaVazia());
    rodar(d.listConversasEmSegundoPlano());
    rodar(d.getConversation(c.id));
    rodar(d.byRemoteId(QStringLiteral("r1")));
    rodar(d.conversationExists(c.id));
    rodar(d.listConversationsDaConta(conta));
    rodar(d.listPendentesDeVinculo(conta, 0));
    rodar(d.listVinculadasEntre(conta, 0, 10));
    rodar(d.listMessages(c.id));
    rodar(d.listMessagesEmAndamento());
    rodar(d.listarImagensDaBiblioteca(conta, c.id, 24));
    rodar(d.listarImagensDaBiblioteca(conta, std::nullopt, 24));
    rodar(d.countMemorias(conta));
    rodar(d.listMemorias(conta));
    rodar(d.listMemorias(conta, true));
    rodar(d.memoriaPorRemoto(QStringLiteral("r1"), conta));
    rodar(d.touchConversation(c.id));
    rodar(d.deleteFrom(c.id, 100));
    rodar(d.marcarCompactadas(c.id, 100));
    rodar(d.deleteMessage(m.id));
    rodar(d.deleteConversation(c.id));
    // Before the close, whose backup counts whole tables on purpose.
    auto sqls = d.sqls();
    rodar(d.fechar());
    return sqls;
  }

  void verificarPlanos() {
    const auto sqls = executarOperacoes();
    ASSERT_GT(sqls.size(), 20u);
    auto con = abrirDireto();
    int listas = 0, bibliotecas = 0;
    for (const std::string &sql : sqls) {
      if (sql.rfind("SELECT", 0) != 0 && sql.rfind("UPDATE", 0) != 0 &&
          sql.rfind("DELETE", 0) != 0)
        continue;
      SCOPED_TRACE(sql);
      const auto passos = plano(*con, sql);
      // Every conversation's library has no search to make: it walks the
      // messages that hold a file newest first, in the order of their own
      // index, and stops after its page.
      const bool bibliotecaInteira =
          sql.find("titulo_da_conversa") != std::string::npos && sql.find("m.conversation_id = ?") == std::string::npos;
      bibliotecas += bibliotecaInteira ? 1 : 0;
      for (const std::string &p : passos) {
        if (bibliotecaInteira) {
          EXPECT_EQ(p.find("TEMP B-TREE"), std::string::npos) << p;
          if (p.rfind("SCAN m USING INDEX ix_msg_midia", 0) == 0) continue;
        }
        EXPECT_FALSE(varreTabela(p)) << p;
      }
      // The list is read in index order, so a page stops after its rows.
      if (sql.find("ORDER BY c.pinned DESC, c.updated_at DESC") != std::string::npos) {
        ++listas;
        for (const std::string &p : passos) EXPECT_EQ(p.find("TEMP B-TREE"), std::string::npos) << p;
      }
    }
    EXPECT_GT(listas, 0);
    EXPECT_GT(bibliotecas, 0);
  }
};

} // namespace

TEST_F(Planos, ListasEConsultasDeArquivoNovoUsamIndice) { verificarPlanos(); }

TEST_F(Planos, ArquivoAntigoSemOsIndicesDoEsquemaGanhaSubstitutos) {
  rodar(banco().db());
  rodar(banco().fechar());
  {
    // What an upgraded file looks like: neither schema index nor ours.
    auto c = abrirDireto(true);
    std::vector<std::string> nomes;
    SQLite::Statement q(*c, "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL");
    while (q.executeStep()) nomes.push_back(q.getColumn(0).getString());
    ASSERT_FALSE(nomes.empty());
    for (const std::string &n : nomes) c->exec("DROP INDEX " + n);
  }
  verificarPlanos();
  auto c = abrirDireto();
  EXPECT_EQ(c->execAndGet("PRAGMA user_version").getInt(), 15);
  EXPECT_EQ(c->execAndGet("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'idx_%'").getInt(), 0);
}

TEST_F(Planos, ExcluirMidiasProcuraAsReferenciasNumaSoPassada) {
  DbObservado d(pastas.suporte, temposCurtos());
  Conversation c;
  c.id = QStringLiteral("c");
  c.createdAt = c.updatedAt = 1;
  rodar(d.upsertConversation(c));
  QList<ItemDaBiblioteca> itens;
  for (int i = 0; i < 6; ++i) {
    Message m;
    m.id = QStringLiteral("m%1").arg(i);
    m.conversationId = c.id;
    m.role = QStringLiteral("user");
    m.createdAt = m.updatedAt = i;
    ContentPart p;
    p.type = QStringLiteral("image");
    // Two messages share each file; the last file is shared with a message
    // that stays.
    p.path = QStringLiteral("/fotos/%1.png").arg(i / 2);
    m.parts = {p};
    rodar(d.upsertMessage(m));
    if (i < 5) {
      ItemDaBiblioteca it;
      it.mensagemId = m.id;
      it.indice = 0;
      itens << it;
    }
  }
  d.observar();
  EXPECT_EQ(rodar(d.excluirMidiasDaBiblioteca(itens)),
            (QStringList{QStringLiteral("/fotos/0.png"), QStringLiteral("/fotos/0.png"),
                         QStringLiteral("/fotos/1.png"), QStringLiteral("/fotos/1.png")}));
  EXPECT_EQ(d.execucoes("instr(m.content_json"), 1);
  rodar(d.fechar());
}
