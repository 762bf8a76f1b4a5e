// An update as a person meets it in the shipped program: the composition
// given a loopback manifest address and a test key before start-up, a
// signed manifest of a newer build found after the chat page draws,
// downloaded and verified to the banner's "pronta para instalar", and the
// update screen with its paged history and the running build tagged.
#include "sessao.h"

#include "data/preferencias/store.h"
#include "novidades/apoio.h"
#include "novidades/updater.h"

namespace {

void semearAtualizacao(const QString &suporte) {
  QDir().mkpath(suporte);
  Store store(suporte);
  rodar(store.init());
  rodar(store.gravar(QStringLiteral("pula_boasvindas"), true));
  rodar(store.gravado());
}

class Atualizacao : public pessoa::Sessao {
protected:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty(pessoa::variavelDoPerfil)) GTEST_SKIP() << "a session of PessoaNoPrograma";
    chave = ChaveDeLancamento::nova(chaves.path(), QStringLiteral("lancamento"));
    ASSERT_EQ(chave.publica.size(), 32);
    QByteArray pacote(300000, 'p');
    host.publicar("/dl/x/win/velorin.zip", pacote);
    for (int n = 1; n <= 3; ++n) {
      Json versoes = Json::array();
      for (int i = 0; i < 2; ++i) {
        const int codigo = 12 - (n - 1) * 2 - i;
        versoes.push_back({{"quando", 1741338300 - codigo * 86400}, {"version_code", codigo},
                           {"version_name", "1." + std::to_string(codigo)}, {"notas", "Correções"}});
      }
      host.publicar("/dl/x/win/historico/pagina-" + QByteArray::number(n) + ".json",
                    QByteArray::fromStdString(Json{{"pagina", n}, {"total_paginas", 3}, {"por_pagina", 2},
                                                   {"total", 6}, {"plataforma", "windows"}, {"versoes", versoes}}
                                                  .dump()));
    }
    const Json m = {{"version_code", 11}, {"version_name", "1.1.0"}, {"notas", "Atualizações com assinatura"},
                    {"url", json::u8(host.url(QStringLiteral("/dl/x/win/velorin.zip")).toString())},
                    {"sha256", json::u8(somaDe(pacote))}, {"tamanho", pacote.size()}};
    const QByteArray corpo = QByteArray::fromStdString(m.dump());
    host.publicar("/dl/x/win/update-win.json", corpo);
    host.publicar("/dl/x/win/update-win.json.sig", chave.assinar(corpo));
    // The in-process composition's own manifest address and key, set
    // before start-up as nothing in a built program can.
    const QUrl manifesto = host.url(QStringLiteral("/dl/x/win/update-win.json"));
    const QByteArray publica = chave.publica;
    Updater::configDoProcesso() = [manifesto, publica] {
      Updater::Config c = Updater::configDoBuild();
      c.manifesto = manifesto;
      c.chaves = {publica};
      c.versaoAtual = QStringLiteral("1.0.0");
      c.buildAtual = 10;
      return c;
    };
    pessoa::Sessao::SetUp();
  }

  QTemporaryDir chaves;
  ChaveDeLancamento chave;
  site::ServidorDeArquivos host;
};

} // namespace

TEST_F(Atualizacao, BannerETela) {
  ASSERT_TRUE(QTest::qWaitFor([] { return Updater::instance().fase == UpdateFase::pronto; }, 30000))
      << Updater::instance().erro.value_or(QString()).toStdString();
  ASSERT_TRUE(aparece(QStringLiteral("UpdateBanner")));
  EXPECT_TRUE(mostra(QStringLiteral("UpdateBanner"), QStringLiteral("Versão 1.1.0 pronta para instalar")));
  EXPECT_TRUE(mostra(QStringLiteral("UpdateBanner"), QStringLiteral("Reiniciar para atualizar")));
  fotos(QStringLiteral("atualizacao_banner"));

  tocar(QStringLiteral("banner-abrir"));
  ASSERT_TRUE(aparece(QStringLiteral("AtualizacaoPage")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return mostra(QStringLiteral("AtualizacaoPage"), QStringLiteral("Página 1 de 3")); },
                              15000));
  EXPECT_TRUE(mostra(QStringLiteral("AtualizacaoPage"), QStringLiteral("Versão nova disponível: 1.1.0")));
  EXPECT_TRUE(mostra(QStringLiteral("AtualizacaoPage"), QStringLiteral("Atualizações com assinatura")));
  tocar(QStringLiteral("historico-proxima"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return mostra(QStringLiteral("AtualizacaoPage"), QStringLiteral("Página 2 de 3")); },
                              15000));
  EXPECT_TRUE(aparece(QStringLiteral("etiqueta-instalada")));
  fotos(QStringLiteral("atualizacao_tela"));
  // The screen's forced check found the package already verified: one
  // download in all.
  EXPECT_EQ(host.pedidosDe("/dl/x/win/velorin.zip"), 1);
}

TEST(PessoaNoPrograma, AtualizacaoAssinadaChegaAoBannerEATela) {
  if (!qEnvironmentVariableIsEmpty(pessoa::variavelDoPerfil)) GTEST_SKIP();
  if (!pessoa::Ambiente::disponivel()) GTEST_SKIP() << "sem dbus-daemon ou gnome-keyring";
  pessoa::Ambiente ambiente;
  ASSERT_TRUE(ambiente.iniciar()) << ambiente.falha;
  semearAtualizacao(QDir(ambiente.perfil()).filePath(QStringLiteral("suporte")));
  ambiente.sessao(QStringLiteral("Atualizacao.BannerETela"));
}
