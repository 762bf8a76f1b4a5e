#include "novidades/apoio.h"

// The readings of a manifest, one row each.
TEST(Manifesto, LeituraDosCampos) {
  const UpdateInfo a = UpdateInfo::fromJson(Json::parse(R"({
    "version_code": 12.9, "version_name": 3, "url": "https://h/p.exe", "sha256": "ABCDEF",
    "notas": "", "notes": "ignorada", "details": [{"title": " T ", "itens": [" a ", "", "  "]},
      {"titulo": "sem itens", "itens": []}, "texto", {"itens": ["sem título"]}],
    "tamanho": null, "obrigatoria": null, "instalador": "texto"})"));
  EXPECT_EQ(a.versionCode, 12);
  EXPECT_EQ(a.versionName, QStringLiteral("3"));
  EXPECT_EQ(a.sha256, QStringLiteral("abcdef"));
  EXPECT_EQ(a.notas, QString()); // an empty "notas" wins over "notes"
  ASSERT_EQ(a.detalhes.size(), 1);
  EXPECT_EQ(a.detalhes[0].titulo, QStringLiteral("T"));
  EXPECT_EQ(a.detalhes[0].itens, QStringList{QStringLiteral("a")});
  EXPECT_EQ(a.tamanho, 0);
  EXPECT_FALSE(a.obrigatoria);
  EXPECT_TRUE(a.instalador.is_object() && a.instalador.empty());
  EXPECT_EQ(a.pacoteWindows().url, QStringLiteral("https://h/p.exe"));

  const UpdateInfo b = UpdateInfo::fromJson(Json::parse(R"({"notas": null, "notes": " n ", "version_code": -5,
    "instalador": {"url": "https://h/i.exe", "tamanho": 7.5}})"));
  EXPECT_EQ(b.notas, QStringLiteral(" n "));
  EXPECT_EQ(b.versionCode, -5);
  // An installer with a url but no digest: the package never verifies.
  EXPECT_EQ(b.pacoteWindows().url, QStringLiteral("https://h/i.exe"));
  EXPECT_EQ(b.pacoteWindows().sha256, QString());
  EXPECT_EQ(b.pacoteWindows().tamanho, 7);

  for (const char *ruim : {R"({"version_code": "12"})", R"({"version_code": 1e300})", R"({"tamanho": "1"})",
                           R"({"obrigatoria": "sim"})", R"([1, 2])"})
    EXPECT_THROW(UpdateInfo::fromJson(Json::parse(ruim)), FalhaDeAtualizacao) << ruim;
}

TEST(Manifesto, EnderecosAceitos) {
  for (const char *bom : {"https://h/p.zip", "http://127.0.0.1:8/p", "http://localhost/p"})
    EXPECT_TRUE(manifesto::enderecoAceito(QUrl(QString::fromLatin1(bom)))) << bom;
  for (const char *ruim : {"file:///etc/passwd", "javascript:alert(1)", "https:///p", "http://outro.host/p", ""})
    EXPECT_FALSE(manifesto::enderecoAceito(QUrl(QString::fromLatin1(ruim)))) << ruim;
  EXPECT_TRUE(manifesto::somaValida(QString(64, QLatin1Char('a'))));
  EXPECT_FALSE(manifesto::somaValida(QString(63, QLatin1Char('a'))));
  EXPECT_FALSE(manifesto::somaValida(QString(64, QLatin1Char('g'))));
}

using Verificacao = ComAtualizador;

// A manifest signed by the trusted key is read; every other one ends in the
// signature sentence before any field is read, with no notice and no
// request for the package.
TEST_F(Verificacao, SoUmManifestoAssinadoPelaChaveConfiavelELido) {
  struct Caso {
    const char *nome;
    std::function<void(const QByteArray &corpo)> estragar;
  };
  const QList<Caso> casos = {
      {"alterado depois de assinado",
       [this](const QByteArray &corpo) { host.publicar(kManifesto, QByteArray(corpo).replace("1.1.0", "1.1.1")); }},
      {"assinado por outra chave",
       [this](const QByteArray &corpo) { host.publicar(kManifesto + ".sig", _outra->assinar(corpo)); }},
      {"sem .sig", [this](const QByteArray &) { host.retirar(kManifesto + ".sig"); }},
      {"assinatura ilegível", [this](const QByteArray &) { host.publicar(kManifesto + ".sig", "não é base64!"); }},
      {"assinatura com um byte a mais",
       [this](const QByteArray &corpo) {
         host.publicar(kManifesto + ".sig", QByteArray::fromBase64(_chave->assinar(corpo)).append('x').toBase64());
       }},
  };
  for (const Caso &c : casos) {
    publicarPacote(1000);
    const QByteArray corpo = publicar(Json::parse(R"({"version_code": 11, "version_name": "1.1.0"})"), _chave);
    c.estragar(corpo);
    host.esquecerPedidos();
    avisos.clear();
    auto u = novo();
    rodar(u->verificarEBaixar(true));
    EXPECT_EQ(u->fase, UpdateFase::erro) << c.nome;
    EXPECT_EQ(u->erro.value_or(QString()),
              QStringLiteral("A atualização publicada não tem uma assinatura válida; nada foi baixado."))
        << c.nome;
    EXPECT_FALSE(u->info.has_value()) << c.nome;
    EXPECT_TRUE(avisos.isEmpty()) << c.nome;
    EXPECT_EQ(host.pedidosDe(kPacote), 0) << c.nome;
  }

  publicarPacote(1000);
  auto u = novo();
  rodar(u->verificarEBaixar(true));
  EXPECT_EQ(u->fase, UpdateFase::pronto) << u->erro.value_or(QString()).toStdString();
  ASSERT_TRUE(u->info.has_value());
  EXPECT_EQ(u->info->versionCode, 11);
  EXPECT_EQ(host.pedidos().value(0).cabecalhos.value("user-agent"), QByteArray("VexoraZade/1.0.0"));
}

// A build without a trusted key never asks the host.
TEST_F(Verificacao, SemChaveConfiavelNaoProcura) {
  publicarPacote(100);
  Updater::Config c = config();
  c.chaves.clear();
  Updater u(c, ganchos());
  EXPECT_FALSE(u.disponivel());
  rodar(u.verificarEBaixar(true));
  u.vigiar();
  EXPECT_FALSE(u.vigiando());
  EXPECT_EQ(u.fase, UpdateFase::parado);
  EXPECT_TRUE(host.pedidos().isEmpty());
}

// A body whose content type names no character set is UTF-8; a named one
// is honoured.
TEST_F(Verificacao, CorpoSemCharsetEUtf8) {
  const QString notas = QStringLiteral("Correções de acentuação e ícones");
  Json m = {{"version_code", 10}, {"notas", json::u8(notas)}};
  publicar(m, _chave, "application/json");
  auto u = novo();
  rodar(u->verificarEBaixar());
  ASSERT_TRUE(u->info.has_value()) << u->erro.value_or(QString()).toStdString();
  EXPECT_EQ(u->info->notas, notas);
  EXPECT_EQ(u->fase, UpdateFase::parado);

  const QByteArray latin1 = "{\"version_code\": 10, \"notas\": \"Corre\xe7\xf5" "es\"}";
  host.publicar(kManifesto, latin1, "application/json; charset=ISO-8859-1");
  host.publicar(kManifesto + ".sig", _chave->assinar(latin1));
  rodar(u->verificarEBaixar());
  ASSERT_TRUE(u->info.has_value());
  EXPECT_EQ(u->info->notas, QStringLiteral("Correções"));
}

// Manifests that cannot be read end in `erro` and keep the last one read.
TEST_F(Verificacao, ManifestoIlegivelTerminaEmErroEGuardaOAnterior) {
  publicar(Json{{"version_code", 10}}, _chave);
  auto u = novo();
  rodar(u->verificarEBaixar());
  ASSERT_TRUE(u->verificadoEm.has_value());
  const QDateTime antes = *u->verificadoEm;
  for (const QByteArray &corpo : {QByteArray("não é json"), QByteArray("[1]"), QByteArray(5 * 1024 * 1024, ' '),
                                  QByteArray(R"({"version_code": "12"})")}) {
    host.publicar(kManifesto, corpo);
    host.publicar(kManifesto + ".sig", _chave->assinar(corpo));
    rodar(u->verificarEBaixar());
    EXPECT_EQ(u->fase, UpdateFase::erro) << corpo.left(20).toStdString();
    EXPECT_FALSE(u->erro.value_or(QString()).isEmpty());
    EXPECT_EQ(u->info->versionCode, 10);
    EXPECT_EQ(*u->verificadoEm, antes);
  }
  host.falhar(kManifesto, {site::Falha::Tipo::status, 0, 500});
  rodar(u->verificarEBaixar());
  EXPECT_EQ(u->erro.value_or(QString()), QStringLiteral("manifesto respondeu 500"));
}

// A digest that cannot verify, or an address we do not fetch from, fails
// before any request for the package.
TEST_F(Verificacao, PacoteSemSomaOuEnderecoRecusadoNaoEPedido) {
  const QString u8Url = host.url(QString::fromLatin1(kPacote)).toString();
  struct Caso {
    Json extra;
    QString erro;
  };
  const QList<Caso> casos = {
      {{{"sha256", ""}}, manifesto::semSomaDoPacote()},
      {{{"sha256", std::string(63, 'a')}}, manifesto::semSomaDoPacote()},
      {{{"instalador", {{"url", json::u8(u8Url)}}}}, manifesto::semSomaDoPacote()},
      {{{"url", "file:///etc/passwd"}}, QStringLiteral("endereço do pacote recusado: file:///etc/passwd")},
      {{{"url", "http://exemplo.com/p.zip"}}, QStringLiteral("endereço do pacote recusado: http://exemplo.com/p.zip")},
  };
  for (const Caso &c : casos) {
    publicarPacote(100, 11, c.extra);
    host.esquecerPedidos();
    auto u = novo();
    rodar(u->verificarEBaixar(true));
    EXPECT_EQ(u->fase, UpdateFase::erro);
    EXPECT_EQ(u->erro.value_or(QString()), c.erro);
    EXPECT_EQ(host.pedidosDe(kPacote), 0);
  }
  // Capitals are only a spelling of the same digest.
  const QByteArray p = publicarPacote(100);
  publicarPacote(100, 11, {{"sha256", json::u8(somaDe(p).toUpper())}});
  auto u = novo();
  rodar(u->verificarEBaixar(true));
  EXPECT_EQ(u->fase, UpdateFase::pronto);
}

// The notice comes once per version; automatic download off leaves the
// version waiting for the person, and a forced check downloads it.
TEST_F(Verificacao, AvisoUmaVezPorVersaoEDownloadManual) {
  publicarPacote(100);
  autoUpdate = false;
  auto u = novo();
  rodar(u->verificarEBaixar());
  EXPECT_EQ(u->fase, UpdateFase::parado);
  EXPECT_TRUE(u->baixaManual);
  EXPECT_EQ(host.pedidosDe(kPacote), 0);
  QTest::qWaitFor([&] { return !registros.isEmpty(); }, 5000);
  EXPECT_EQ(avisos, QStringList{QStringLiteral("Zade Vexora IA 1.1.0 chegou | Clique para atualizar. | Atualizar")});
  EXPECT_EQ(avisada, 11);
  EXPECT_EQ(registros.value(0), QStringLiteral("atualizacao_aviso_sistema info {\"versao\":11,\"mostrou\":true}"));
  rodar(u->verificarEBaixar());
  EXPECT_EQ(avisos.size(), 1);
  rodar(u->verificarEBaixar(true));
  EXPECT_EQ(u->fase, UpdateFase::pronto);
  EXPECT_FALSE(u->baixaManual);

  // Dismissed, it stays so for that version and comes back for another.
  u->dispensar();
  rodar(u->verificarEBaixar(true));
  EXPECT_TRUE(u->dispensada);
  publicarPacote(100, 12);
  rodar(u->verificarEBaixar(true));
  EXPECT_FALSE(u->dispensada);
}

// The swap mark of the run before: only a newer code is remembered, and it
// blocks that version until a forced check.
TEST_F(Verificacao, MarcaDeTrocaDaExecucaoAnterior) {
  publicarPacote(100);
  for (const QByteArray &marca : {QByteArray("abc"), QByteArray("1000000000000000000000000000000"),
                                  QByteArray(1024 * 1024, '9'), QByteArray("10"), QByteArray("0")}) {
    auto u = novo();
    ArquivoAtomico::gravarBytesAgora(u->_marcaDeTroca(), marca);
    rodar(u->verificarEBaixar());
    EXPECT_FALSE(QFile::exists(u->_marcaDeTroca()));
    EXPECT_FALSE(u->versaoDaTrocaFalha.has_value()) << marca.left(10).toStdString();
    EXPECT_EQ(u->fase, UpdateFase::pronto);
    QFile::remove(pacoteFinal());
  }
  host.esquecerPedidos();
  auto u = novo();
  ArquivoAtomico::gravarBytesAgora(u->_marcaDeTroca(), " 11\n");
  rodar(u->verificarEBaixar());
  EXPECT_EQ(u->versaoDaTrocaFalha, 11);
  EXPECT_TRUE(u->trocaFalhou);
  EXPECT_EQ(u->fase, UpdateFase::erro);
  EXPECT_EQ(u->erro.value_or(QString()),
            QStringLiteral("a atualização para 1.1.0 não terminou. Feche outras janelas do Vexora e toque em Tentar de "
                           "novo; o instalador oficial será aplicado por aqui."));
  EXPECT_EQ(host.pedidosDe(kPacote), 0);
  rodar(u->verificarEBaixar(true));
  EXPECT_FALSE(u->trocaFalhou);
  EXPECT_EQ(u->fase, UpdateFase::pronto);
}

// Codes are compared whole: a build from 1000 on is not "older" than its
// own manifest.
TEST_F(Verificacao, CodigosAcimaDeMilComparadosInteiros) {
  publicarPacote(100, 1234);
  Updater::Config c = config();
  c.buildAtual = 1234;
  Updater u(c, ganchos());
  rodar(u.verificarEBaixar());
  EXPECT_EQ(u.fase, UpdateFase::parado);
  EXPECT_FALSE(u.haVersaoNova());
  EXPECT_EQ(host.pedidosDe(kPacote), 0);
  publicarPacote(100, 1235);
  rodar(u.verificarEBaixar());
  EXPECT_TRUE(u.haVersaoNova());
}

// The periodic tick checks once a period and leaves a ready package alone.
TEST_F(Verificacao, VigiaPeriodica) {
  publicar(Json{{"version_code", 10}}, _chave);
  Updater::Config c = config();
  c.intervaloDaVigia = std::chrono::milliseconds(30);
  Updater u(c, ganchos());
  u.vigiar();
  EXPECT_TRUE(QTest::qWaitFor([&] { return host.pedidosDe(kManifesto) >= 2; }, 5000));
  u.pararDeVigiar();
  EXPECT_FALSE(u.vigiando());
}
