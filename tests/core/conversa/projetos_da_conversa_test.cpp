// A project around the conversation: a just-opened one joins only a fresh
// conversation, the reconnecting state, and the text on where commands run.
#include "com_estado.h"

#include "core/shell/ambiente.h"

#include <QCoroSignal>

using ProjetosDaConversa = ComEstado;

namespace {

std::optional<ProjetoConhecido> naRede(const QString &dono, const QString &host) {
  ProjetoConhecido p;
  p.nome = QStringLiteral("obra");
  p.ondeMora = OndeMora::rede;
  p.dono = dono;
  p.host = host;
  return p;
}

} // namespace

TEST_F(ProjetosDaConversa, ProjetoAbertoViraODaConversaVaziaEmModoCodigo) {
  AppState &a = criar();
  rodar(a.saveProvider(perfil(QStringLiteral("p1"), QStringLiteral("m1"))));
  int sincronizacoes = 0;
  a.vizinhos.conta.sincronizarEspaco = [&]() -> QCoro::Task<void> {
    ++sincronizacoes;
    co_return;
  };
  const Conversation vazia = rodar(a.newConversation());
  rodar(a.adotarProjetoAberto(QStringLiteral("obra ação")));
  ASSERT_TRUE(a.current);
  EXPECT_EQ(a.current->projeto, QStringLiteral("obra ação"));
  EXPECT_TRUE(a.current->codigo);
  const auto guardada = rodar(db->getConversation(vazia.id));
  EXPECT_EQ(guardada->projeto, QStringLiteral("obra ação"));
  EXPECT_TRUE(guardada->codigo);
  EXPECT_EQ(sincronizacoes, 1);

  // Once it has a project, another opening leaves it alone.
  rodar(a.adotarProjetoAberto(QStringLiteral("outra")));
  EXPECT_EQ(a.current->projeto, QStringLiteral("obra ação"));
}

TEST_F(ProjetosDaConversa, ConversaComMensagensQbOuSemNomeNaoMuda) {
  AppState &a = criar();
  rodar(a.saveProvider(perfil(QStringLiteral("p1"), QStringLiteral("m1"))));
  Conversation falou = conversa(QStringLiteral("falou"));
  rodar(db->upsertConversation(falou));
  Message m = resposta(QStringLiteral("m"), falou.id, QStringLiteral("oi"));
  m.status = QStringLiteral("completed");
  rodar(db->upsertMessage(m));
  rodar(a.openConversation(falou.id));
  // Only the database knows of the message.
  a.messages.clear();
  rodar(a.adotarProjetoAberto(QStringLiteral("obra")));
  EXPECT_TRUE(a.current->projeto.isEmpty());
  EXPECT_TRUE(rodar(db->getConversation(falou.id))->projeto.isEmpty());

  Conversation qb = conversa(QStringLiteral("qb"));
  qb.qb = true;
  rodar(db->upsertConversation(qb));
  rodar(a.openConversation(qb.id));
  rodar(a.adotarProjetoAberto(QStringLiteral("obra")));
  EXPECT_TRUE(a.current->projeto.isEmpty());
  rodar(a.newConversation(std::nullopt, std::nullopt, false));
  rodar(a.adotarProjetoAberto(QStringLiteral("   ")));
  EXPECT_TRUE(a.current->projeto.isEmpty());
}

TEST_F(ProjetosDaConversa, ReconectandoPeloConjuntoOuPeloTerminal) {
  AppState &a = criar();
  EXPECT_FALSE(a.reconectandoProjetoAtual());
  rodar(a.saveProvider(perfil(QStringLiteral("p1"), QStringLiteral("m1"))));
  const Conversation c = rodar(a.newConversation());
  std::optional<EstadoDoTerminal> terminal;
  a.vizinhos.terminais.terminalDe = [&](QString) { return terminal; };
  EXPECT_FALSE(a.reconectandoProjetoAtual());
  a._religando.insert(c.id);
  EXPECT_TRUE(a.reconectandoProjetoAtual());
  a._religando.clear();
  terminal = EstadoDoTerminal{true, true, false, std::nullopt};
  EXPECT_TRUE(a.reconectandoProjetoAtual());
}

TEST_F(ProjetosDaConversa, OndeRodaNoServidorComOQueASondagemAchou) {
  AppState &a = criar();
  Ambiente ambiente;
  a.ambiente = &ambiente;
  QStringList pedidos;
  a.vizinhos.terminais.sshDe = [&](QString id) -> std::optional<LugarSsh> {
    pedidos << id;
    LugarSsh l{QStringLiteral("ana"), QStringLiteral("srv.local"), 2222, {}};
    l.executar = [](QString, std::chrono::milliseconds) -> QCoro::Task<QByteArray> {
      co_return QByteArray("git|git version 2.39.2\n");
    };
    return l;
  };
  const QString texto = rodar(a._ondeRoda(QStringLiteral("c1"), std::nullopt));
  EXPECT_EQ(pedidos, QStringList{QStringLiteral("c1")});
  EXPECT_TRUE(texto.startsWith(QStringLiteral("Os comandos rodam NO SERVIDOR srv.local (shell POSIX), não nesta máquina.")))
      << texto.toStdString();
  EXPECT_TRUE(texto.contains(QStringLiteral("\nInstalado: git 2.39.2.")) || texto.contains(QStringLiteral("\nInstalado: git")))
      << texto.toStdString();
  EXPECT_TRUE(texto.contains(QStringLiteral("NÃO instalado: "))) << texto.toStdString();
  EXPECT_EQ(ambiente.paraOModelo(QStringLiteral("srv.local"), QStringLiteral("ana@srv.local:2222")), texto);
}

TEST_F(ProjetosDaConversa, PastaDeOutroAparelhoAvisaEServidorMudoNaoSeguraOTurno) {
  AppState &a = criar();
  Ambiente ambiente;
  ambiente.sistema = QStringLiteral("linux");
  a.ambiente = &ambiente;
  a.limiteDaSondagem = std::chrono::milliseconds(20);
  // A server that answers only when the test lets it.
  auto segurado = std::make_unique<SondagemEmCurso>();
  SondagemEmCurso *s = segurado.get();
  a.vizinhos.terminais.sshDe = [s](QString) -> std::optional<LugarSsh> {
    LugarSsh l{QStringLiteral("ana"), QStringLiteral("mudo"), 22, {}};
    l.executar = [s](QString, std::chrono::milliseconds) -> QCoro::Task<QByteArray> {
      co_await qCoro(s, &SondagemEmCurso::terminou);
      co_return QByteArray();
    };
    return l;
  };
  const QString mudo = rodar(a._ondeRoda(QStringLiteral("c1"), std::nullopt));
  EXPECT_EQ(mudo, QStringLiteral("Os comandos rodam NO SERVIDOR mudo (shell POSIX), não nesta máquina."));
  Q_EMIT s->terminou();

  const QString fim = QStringLiteral(
      "), alcançado pela rede local. Ler e escrever arquivo acontece lá; comando de terminal roda AQUI. "
      "Não conte com um comando daqui para ver ou mudar aqueles arquivos.");
  const QString dono = rodar(a._ondeRoda(QStringLiteral("c1"), naRede(QStringLiteral("notebook-bia"), QStringLiteral("10.0.0.7"))));
  EXPECT_TRUE(dono.endsWith(QStringLiteral("\nATENÇÃO: os ARQUIVOS deste projeto estão em OUTRO aparelho (notebook-bia") + fim))
      << dono.toStdString();
  const QString host = rodar(a._ondeRoda(QStringLiteral("c1"), naRede(QString(), QStringLiteral("10.0.0.7"))));
  EXPECT_TRUE(host.endsWith(QStringLiteral("(10.0.0.7") + fim)) << host.toStdString();
}
