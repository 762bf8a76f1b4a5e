// The account's other data through the program's own hooks against the
// account stand-in: the memory merge run once at a time, forgetting on the
// account, the MCP sync with the house server, the house cloud, and links
// whose id is not a conversation id.
#include "programa_ligado.h"

#include "core/extensoes/mcp.h"
#include "data/preferencias/cofre_seguro.h"
#include "data/registros/presets.h"
#include "sync/enderecos.h"
#include "tools/servico/servico_da_conta.h"
#include "ui/extensoes/servicos_das_extensoes.h"
#include "ui/tarefas/pagina_de_tarefas_longas.h"

#include <QJsonArray>
#include <QJsonObject>

TEST_F(ProgramaLigado, DadosDaContaPelosGanchosDoPrograma) {
  ASSERT_TRUE(pronto);
  ServicoDaConta servico;
  ASSERT_NE(servico.ouvir(), 0);
  const Preset casa = *presetById(QStringLiteral("vexora"));
  ASSERT_FALSE(EnderecosDoServico::definir(servico.baseUrl()));
  Preset::definirCasa(servico.baseUrl(), servico.raiz() + QStringLiteral("/conta"));
  AppState &s = AppState::instance();
  const QList<ProviderProfile> perfisAntes = s.providers;
  const QString chave = servico.criarConta(QStringLiteral("rui@exemplo.test"), QStringLiteral("senha-1"), QStringLiteral("Rui"));
  ProviderProfile p = presetById(QStringLiteral("vexora"))->toProfile(QStringLiteral("conta-do-rui"));
  p.qbSync = true;
  rodar(s.saveProvider(p));
  AppState::chavesDaSessao.insert(p.id, chave);
  rodar(s.vizinhos.conta.carregarConta(true));
  ASSERT_TRUE(s.conta);

  // Two merges asked at once create the new memory on the account once.
  Memoria m;
  m.id = QStringLiteral("mem-local-1");
  m.texto = QStringLiteral("Gosto de café!");
  m.conta = s.contaDasConversas();
  m.syncState = QStringLiteral("local");
  m.origem = QStringLiteral("você escreveu");
  rodar(s.db.upsertMemoria(m));
  auto primeira = s.sincronizarMemorias();
  auto segunda = s.sincronizarMemorias();
  rodar(std::move(primeira));
  rodar(std::move(segunda));
  ASSERT_EQ(servico.memorias(chave).size(), 1);
  EXPECT_TRUE(s.avisoDaMemoria.isEmpty()) << s.avisoDaMemoria.toStdString();
  const QList<Memoria> locais = rodar(s.db.listMemorias(s.contaDasConversas()));
  ASSERT_EQ(locais.size(), 1);
  ASSERT_TRUE(locais[0].remoteId);
  // Forgotten here, forgotten on the account.
  rodar(s.esquecerMemoria(locais[0]));
  EXPECT_EQ(servico.memorias(chave).size(), 0);
  EXPECT_EQ(s.memorias, 0);

  // The MCP sync of the skills page, and the house server it keeps.
  GanchosDasExtensoes::Conta &x = ServicosDasExtensoes::instance().ganchos.conta;
  ASSERT_TRUE(x.sincronizarMcps);
  rodar(s.vizinhos.conta.sincronizarMcps());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !x.sincronizandoMcps(); }, 10000));
  EXPECT_TRUE(x.erroDaSincronizacaoMcp().isEmpty()) << x.erroDaSincronizacaoMcp().toStdString();
  const std::optional<ServidorMcp> daCasa = Mcp::instance().porSlug(kSlugDaCasa);
  ASSERT_TRUE(daCasa);
  EXPECT_EQ(daCasa->token, chave);
  EXPECT_EQ(daCasa->url, servico.raiz() + QStringLiteral("/mcp/casa"));
  rodar(x.recarregarFerramentasDaCasa());
  EXPECT_TRUE(QTest::qWaitFor([&] { return Mcp::instance().estadoDe(*daCasa) == EstadoMcp::pronto; }, 10000));
  EXPECT_EQ(Mcp::instance().ferramentasDe(*daCasa).size(), 2);

  // The house cloud: an address of another computer is refused, nothing kept.
  servico.definirNuvem(chave, QStringLiteral("http://10.1.2.3:9000"), QStringLiteral("tok"));
  EXPECT_FALSE(rodar(ganchosDaPaginaDeTarefasLongas().conectarNuvemDaCasa()).isEmpty());
  EXPECT_FALSE(rodar(s.store.readKey(CatalogoExecutoresExternos::kNuvemDaCasa)).has_value());

  // A conversation only the account holds opens from its link, written here
  // as the sync writes any other.
  const QString soNaConta = QStringLiteral("3f1c2b9a-7d4e-4c1a-9b2f-0a1b2c3d4e5f");
  ASSERT_EQ(servico.outroAparelhoCriaConversa(
                chave, QStringLiteral("Só na conta"),
                QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                       {QStringLiteral("content"), QStringLiteral("Onde guardo as sementes?")}}},
                {}, soNaConta),
            soNaConta);
  EXPECT_TRUE(rodar(s.vizinhos.conta.abrirConversaPorLink(soNaConta)));
  ASSERT_TRUE(s.current);
  EXPECT_EQ(s.current->title, QStringLiteral("Só na conta"));
  EXPECT_EQ(s.current->remoteId.value_or(QString()), soNaConta);

  // A link's id that is no conversation id never reaches the service (the
  // program's own background reads may go on meanwhile).
  servico.limparPedidos();
  for (const QString &id : {QStringLiteral("0123456789abcdef0123456789abcde"), QStringLiteral(".."),
                            QStringLiteral("../../qb/me")})
    EXPECT_FALSE(rodar(s.vizinhos.conta.abrirConversaPorLink(id)));
  QByteArrayList feitos;
  for (const auto &p : servico.pedidos()) {
    const QByteArray alvo = p.alvo.toLower();
    if (alvo.contains("0123456789abcdef0123456789abcde") || alvo.contains("..") || alvo.contains("%2e%2e") ||
        alvo.contains("%2f"))
      feitos << p.metodo + ' ' + p.alvo;
  }
  EXPECT_TRUE(feitos.isEmpty()) << feitos.join(", ").toStdString();

  // Signing out takes the account's servers and the house server off this
  // device.
  // (This session's vault cannot forget what it never held; the list is
  // replaced all the same.)
  try {
    rodar(s.vizinhos.conta.esquecerMcpsDaConta());
  } catch (const CofreIndisponivel &) {
  }
  EXPECT_FALSE(Mcp::instance().porSlug(kSlugDaCasa));

  Mcp::instance().servidores.clear();
  rodar(Mcp::instance()._gravar());
  rodar(s.store.setFilaSyncMcp({}));
  rodar(s.store.remover(QStringLiteral("mcp_conta_dona")));
  s.conta.reset();
  AppState::chavesDaSessao.remove(p.id);
  for (const ProviderProfile &x : QList<ProviderProfile>(s.providers)) rodar(s.removeProvider(x.id));
  for (const ProviderProfile &x : perfisAntes) rodar(s.saveProvider(x));
  EnderecosDoServico::restaurar();
  Preset::definirCasa(casa.baseUrl, casa.keyUrl.value_or(QString()));
}
