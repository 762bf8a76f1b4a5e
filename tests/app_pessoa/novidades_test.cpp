// What's new as a person meets it in the shipped program: after an update,
// the pop-up shortly after the chat page with the running version's item
// first; closed, it stays closed at the next start; a fresh installation
// shows none and counts what is current as seen.
#include "sessao.h"

#include "data/preferencias/store.h"
#include "tools/site/servidor_de_arquivos.h"

namespace {

// Every language gets the same texts, so a check on the title holds whichever of the three the
// program shows.
Json itemDoFeed(const std::string &versao, const std::string &titulo, Json extra = Json::object()) {
  Json textos = Json::object();
  for (const char *l : {"pt", "en", "ja"})
    textos[l] = {{"titulo", titulo}, {"frase", "O que mudou."}, {"itens", {"Uma coisa", "Outra coisa"}}};
  Json o = {{"versao", versao}, {"textos", textos}, {"publicado_em", "2026-12-01T10:00:00Z"}};
  // Merged last, so a key in extra replaces one set above and new keys, such as tipo and id, are
  // added.
  o.update(extra);
  return o;
}

void semear(const QString &suporte, std::optional<const char *> vista) {
  QDir().mkpath(suporte);
  Store store(suporte);
  rodar(store.init());
  rodar(store.gravar(QStringLiteral("pula_boasvindas"), true));
  if (vista) rodar(store.gravar(QStringLiteral("novidades_app_versao_vista_v1"), Json(*vista)));
  rodar(store.gravado());
}

// Each session serves the site's feed on a port of its own, named in the
// profile before the program starts.
class Novidades : public pessoa::Sessao {
protected:
  // The feed must be published and its address stored before the base SetUp runs at the end.
  // GTEST_SKIP returns at once, so outside a session neither happens.
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty(pessoa::variavelDoPerfil)) GTEST_SKIP() << "a session of PessoaNoPrograma";
    const Json feed = {{"versoes", {itemDoFeed("0.1.0", "Nesta versão"), itemDoFeed("0.0.9", "Na versão anterior"),
                                    itemDoFeed("", "Do serviço", {{"tipo", "servidor"}, {"id", "s1"}})}}};
    site.publicar("/novidades/novidades.json", QByteArray::fromStdString(feed.dump()), "application/json");
    {
      // The scope ends this Store before the base SetUp, so two of them are not open on the
      // profile together. The address is written again for each session because the server's port
      // can change.
      Store store(QDir(qEnvironmentVariable(pessoa::variavelDoPerfil)).filePath(QStringLiteral("suporte")));
      rodar(store.init());
      rodar(store.gravar(QStringLiteral("site_da_casa"), Json(site.url(QStringLiteral("/")).toString().toStdString())));
      rodar(store.gravado());
    }
    pessoa::Sessao::SetUp();
  }
  bool comNovidades() const override { return true; }
  // Gives an empty string while no title is on screen, so the waits below can poll it during a
  // page change.
  QString titulo() {
    QQuickItem *i = visivel(QStringLiteral("tituloDaNovidade"));
    return i ? i->property("text").toString() : QString();
  }
  // Reads through the running program's own Store. It is empty until a version has been recorded.
  std::optional<QString> vista() { return Store::instance().lerTexto(QStringLiteral("novidades_app_versao_vista_v1")); }

  site::ServidorDeArquivos site;
};

// Relies on the "0.0.8" seeded by the launching test. The pages come as 0.1.0, 0.0.9 and then the
// service item, which has no version.
TEST_F(Novidades, DepoisDeAtualizar) {
  ASSERT_TRUE(aparece(QStringLiteral("tituloDoPopupNovidades"), 15000));
  EXPECT_EQ(titulo(), u"Nesta versão");
  EXPECT_TRUE(visivel(QStringLiteral("marcasDasPaginas")));
  fotos(QStringLiteral("novidades_popup"));
  tocar(QStringLiteral("novidades-ok"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return titulo() == u"Na versão anterior"; }, 5000));
  tocar(QStringLiteral("novidades-anterior"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return titulo() == u"Nesta versão"; }, 5000));
  // The step back left the pop-up on the first page, so two taps are needed to reach the third.
  tocar(QStringLiteral("novidades-ok"));
  tocar(QStringLiteral("novidades-ok"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return titulo() == u"Do serviço"; }, 5000));
  // On the last page the same button changes its text, and its next tap closes the pop-up instead
  // of turning a page.
  EXPECT_EQ(visivel(QStringLiteral("novidades-ok"))->property("text").toString(), u"Entendi");
  tocar(QStringLiteral("novidades-ok"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !visivel(QStringLiteral("tituloDoPopupNovidades")); }, 5000));
  // Closing records the running version in place of 0.0.8. The write is awaited so that the next
  // session, a new process, finds it.
  EXPECT_TRUE(QTest::qWaitFor([&] { return vista() == u"0.1.0"; }, 5000));
  rodar(Store::instance().gravado());
}

TEST_F(Novidades, NadaNoReinicio) {
  ASSERT_TRUE(aparece(QStringLiteral("ZadePage"), 15000));
  // The check has run once its feed was asked for; nothing opens after it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return site.pedidosDe("/novidades/novidades.json") > 0; }, 15000));
  assentar();
  EXPECT_FALSE(visivel(QStringLiteral("tituloDoPopupNovidades")));
}

// Nothing seeded a seen version for this profile, so 0.1.0 can only have been written by the
// program.
TEST_F(Novidades, InstalacaoNova) {
  ASSERT_TRUE(QTest::qWaitFor([&] { return vista() == u"0.1.0"; }, 15000));
  // The service item is remembered by its id with a prefix: "s1" in the feed becomes "srv:s1".
  EXPECT_EQ(Store::instance().lerLista(QStringLiteral("novidades_app_servidor_vistas_v1")),
            QStringList{QStringLiteral("srv:s1")});
  assentar();
  EXPECT_FALSE(visivel(QStringLiteral("tituloDoPopupNovidades")));
}

} // namespace

// Both sessions share one ambiente, and the second depends on what the first stored, so their
// order is fixed.
TEST(PessoaNoPrograma, NovidadesUmaVezDepoisDeAtualizar) {
  if (!qEnvironmentVariableIsEmpty(pessoa::variavelDoPerfil)) GTEST_SKIP();
  if (!pessoa::Ambiente::disponivel()) GTEST_SKIP() << "sem dbus-daemon ou gnome-keyring";
  pessoa::Ambiente ambiente;
  ASSERT_TRUE(ambiente.iniciar()) << ambiente.falha;
  semear(QDir(ambiente.perfil()).filePath(QStringLiteral("suporte")), "0.0.8");
  ambiente.sessao(QStringLiteral("Novidades.DepoisDeAtualizar"));
  ambiente.sessao(QStringLiteral("Novidades.NadaNoReinicio"));
}

// The profile is not seeded here. Before start-up it holds only the feed's address, written by
// SetUp.
TEST(PessoaNoPrograma, NovidadesNadaNaInstalacaoNova) {
  if (!qEnvironmentVariableIsEmpty(pessoa::variavelDoPerfil)) GTEST_SKIP();
  if (!pessoa::Ambiente::disponivel()) GTEST_SKIP() << "sem dbus-daemon ou gnome-keyring";
  pessoa::Ambiente ambiente;
  ASSERT_TRUE(ambiente.iniciar()) << ambiente.falha;
  ambiente.sessao(QStringLiteral("Novidades.InstalacaoNova"));
}
