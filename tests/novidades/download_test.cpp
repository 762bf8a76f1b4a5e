#include "novidades/apoio.h"

#include "data/base/proximo_sinal.h"

namespace {

QByteArray lerArquivo(const QString &caminho) {
  QFile f(caminho);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(Medicao, TextosDosTamanhosETempos) {
  const QList<std::pair<double, QString>> bytes = {
      {0, QStringLiteral("0 B")},           {1023, QStringLiteral("1023 B")},
      {1024, QStringLiteral("1.0 KB")},     {1572864, QStringLiteral("1.5 MB")},
      {1073741824, QStringLiteral("1.0 GB")}, {-5, QStringLiteral("0 B")}};
  for (const auto &[n, texto] : bytes) EXPECT_EQ(Updater::formatarBytes(n), texto) << n;

  Updater u(Updater::Config{}, Updater::Ganchos{});
  struct Tempo {
    qint64 total, baixados;
    double velocidade;
    QString texto;
  };
  for (const Tempo &t : QList<Tempo>{{100, 99, 1e9, QStringLiteral("~1s")},
                                     {5900, 0, 100, QStringLiteral("~59s")},
                                     {6100, 0, 100, QStringLiteral("~2 min")},
                                     {100, 100, 10, QString()},
                                     {100, 0, 0, QString()}}) {
    u.total = t.total;
    u.baixados = t.baixados;
    u.bytesPorSegundo = t.velocidade;
    EXPECT_EQ(u.tempoRestanteTexto(), t.texto) << t.total << " " << t.baixados;
  }
  u.bytesPorSegundo = 2202009.6;
  EXPECT_EQ(u.velocidade(), QStringLiteral("2.1 MB/s"));
  const qint64 mib = 1024 * 1024;
  EXPECT_EQ(bytesNecessariosNoVolumeDeDownload(0, 100 * mib), 328 * mib);
  EXPECT_EQ(bytesNecessariosNoVolumeDeDownload(500 * mib, 100 * mib), 228 * mib);
  EXPECT_EQ(bytesNecessariosNoVolumeDeDownload(10, 0), 0);
}

using Download = ComAtualizador;

// A whole download: streamed to the partial file, verified, moved into
// place, older packages of its kind removed, and announced once; with a clock
// that does not move, the screens hear the transfer only at its end.
TEST_F(Download, BaixaVerificaEAnuncia) {
  const QByteArray pacote = publicarPacote(3 * 1024 * 1024 + 17);
  for (const char *velho : {"velorin-qb-9.zip", "velorin-qb-9.exe", "velorin-qb-8.zip.parcial"})
    ArquivoAtomico::gravarBytesAgora(suporte(QString::fromLatin1(velho)), "x");
  Updater::Ganchos g = ganchos();
  g.relogioMs = [] { return qint64(5000); };
  Updater u(config(), g);
  int baixando = 0;
  QObject::connect(&u, &Updater::mudou, [&] { baixando += u.fase == UpdateFase::baixando; });
  rodar(u.verificarEBaixar());
  ASSERT_EQ(u.fase, UpdateFase::pronto) << u.erro.value_or(QString()).toStdString();
  EXPECT_EQ(u.arquivoPronto, pacoteFinal());
  EXPECT_EQ(lerArquivo(pacoteFinal()), pacote);
  EXPECT_FALSE(QFile::exists(pacoteFinal() + QStringLiteral(".parcial")));
  EXPECT_EQ(u.progresso, 1);
  EXPECT_EQ(u.baixados, pacote.size());
  EXPECT_LE(baixando, 3);
  EXPECT_FALSE(QFile::exists(suporte(QStringLiteral("velorin-qb-9.zip"))));
  EXPECT_TRUE(QFile::exists(suporte(QStringLiteral("velorin-qb-9.exe"))));
  EXPECT_TRUE(QFile::exists(suporte(QStringLiteral("velorin-qb-8.zip.parcial"))));
  EXPECT_TRUE(QTest::qWaitFor([&] { return avisos.size() == 2; }, 5000));
  EXPECT_TRUE(avisos.contains(
      QStringLiteral("Zade Vexora IA 1.1.0 pronto para instalar | Atualização baixada. Clique para instalar. | Instalar")));

  // A package already in place is verified again, with no request.
  host.esquecerPedidos();
  rodar(u.verificarEBaixar(true));
  EXPECT_EQ(u.fase, UpdateFase::pronto);
  EXPECT_EQ(host.pedidosDe(kPacote), 0);
}

// A changed byte: the digest sentence, and no partial file left behind.
TEST_F(Download, PacoteAdulteradoNaoFica) {
  const QByteArray pacote = publicarPacote(200000);
  host.publicar(kPacote, QByteArray(pacote).replace(1000, 1, "\x01"));
  auto u = novo();
  rodar(u->verificarEBaixar());
  EXPECT_EQ(u->fase, UpdateFase::erro);
  EXPECT_EQ(u->erro, QStringLiteral("arquivo baixado não confere com a assinatura publicada"));
  EXPECT_FALSE(QFile::exists(pacoteFinal() + QStringLiteral(".parcial")));
  EXPECT_FALSE(QFile::exists(pacoteFinal()));
}

// A download cut at 40 % keeps its bytes; "Tentar de novo" resumes with a
// range and verifies. Hosts that answer a range badly restart from zero.
TEST_F(Download, RetomaComFaixaOuRecomeca) {
  struct Caso {
    const char *nome;
    site::Falha::Tipo resposta;
    bool continua;
  };
  for (const Caso &c : QList<Caso>{{"respeita a faixa", site::Falha::Tipo::nenhuma, true},
                                   {"responde 200 à faixa", site::Falha::Tipo::ignorarFaixa, false},
                                   {"responde outra faixa", site::Falha::Tipo::outraFaixa, false}}) {
    QFile::remove(pacoteFinal());
    const qint64 n = 1000000;
    const QByteArray pacote = publicarPacote(n);
    host.falhar(kPacote, {site::Falha::Tipo::cortar, n * 4 / 10});
    auto u = novo();
    rodar(u->verificarEBaixar());
    ASSERT_EQ(u->fase, UpdateFase::erro) << c.nome;
    EXPECT_FALSE(u->erro.value_or(QString()).isEmpty());
    const QString parcial = pacoteFinal() + QStringLiteral(".parcial");
    EXPECT_EQ(QFileInfo(parcial).size(), n * 4 / 10) << c.nome;

    host.esquecerPedidos();
    if (c.resposta != site::Falha::Tipo::nenhuma) host.falhar(kPacote, {c.resposta});
    rodar(u->verificarEBaixar(true));
    ASSERT_EQ(u->fase, UpdateFase::pronto) << c.nome << ": " << u->erro.value_or(QString()).toStdString();
    EXPECT_EQ(lerArquivo(pacoteFinal()), pacote) << c.nome;
    const auto pedidos = host.pedidos();
    QList<QByteArray> faixas;
    for (const auto &p : pedidos)
      if (p.caminho == kPacote) faixas.append(p.cabecalhos.value("range"));
    EXPECT_EQ(faixas.value(0), QByteArray("bytes=400000-")) << c.nome;
    // Another range is dropped and the whole file asked for again.
    EXPECT_EQ(faixas.size(), c.resposta == site::Falha::Tipo::outraFaixa ? 2 : 1) << c.nome;
    if (faixas.size() == 2) EXPECT_EQ(faixas[1], QByteArray()) << c.nome;
  }
}

// Past the announced size the transfer stops and the partial file goes.
TEST_F(Download, CorpoMaiorQueOAnunciadoPara) {
  const QByteArray pacote = publicarPacote(300000, 11, {{"tamanho", 1000}});
  auto u = novo();
  rodar(u->verificarEBaixar());
  EXPECT_EQ(u->fase, UpdateFase::erro);
  EXPECT_EQ(u->erro, QStringLiteral("O arquivo baixado é maior do que o anunciado."));
  EXPECT_FALSE(QFile::exists(pacoteFinal() + QStringLiteral(".parcial")));
  Q_UNUSED(pacote);
}

// A complete partial file is verified without a request and without the
// ready notice; a longer one than announced is dropped and fetched again.
TEST_F(Download, ParcialCompletoOuLongoDemais) {
  const QByteArray pacote = publicarPacote(50000);
  const QString parcial = pacoteFinal() + QStringLiteral(".parcial");
  ArquivoAtomico::gravarBytesAgora(parcial, pacote);
  auto u = novo();
  rodar(u->verificarEBaixar());
  EXPECT_EQ(u->fase, UpdateFase::pronto);
  EXPECT_EQ(host.pedidosDe(kPacote), 0);
  QTest::qWait(0);
  EXPECT_EQ(avisos.size(), 1); // only the new version's

  QFile::remove(pacoteFinal());
  ArquivoAtomico::gravarBytesAgora(parcial, pacote + "lixo");
  rodar(u->verificarEBaixar(true));
  EXPECT_EQ(u->fase, UpdateFase::pronto);
  EXPECT_EQ(host.pedidos().last().cabecalhos.value("range"), QByteArray());
  EXPECT_EQ(lerArquivo(pacoteFinal()), pacote);
}

// Failures of the host keep the partial file for the next attempt; lack of
// room says how much to free.
TEST_F(Download, FalhasDoHostEEspaco) {
  const qint64 n = 100000;
  publicarPacote(n);
  host.falhar(kPacote, {site::Falha::Tipo::status, 0, 404});
  auto u = novo();
  rodar(u->verificarEBaixar());
  EXPECT_EQ(u->erro, QStringLiteral("download HTTP 404"));

  host.falhar(kPacote, {site::Falha::Tipo::prometerMais, 5000});
  rodar(u->verificarEBaixar(true));
  EXPECT_EQ(u->fase, UpdateFase::erro);
  EXPECT_EQ(QFileInfo(pacoteFinal() + QStringLiteral(".parcial")).size(), n);

  host.falhar(kPacote, {site::Falha::Tipo::redirecionar, 0, 0, 1000, "http://127.0.0.2:1/p.zip"});
  QFile::remove(pacoteFinal() + QStringLiteral(".parcial"));
  rodar(u->verificarEBaixar(true));
  EXPECT_EQ(u->erro, QStringLiteral("download HTTP 302"));

  // A folder whose free space cannot be read is logged and not held back;
  // one short of room says how much to free.
  const QString pastaDoPrograma = QFileInfo(programa).absolutePath();
  qint64 livres = qint64(1) << 40;
  espaco = [&](QString pasta) -> std::optional<qint64> {
    if (pasta == pastaDoPrograma) return std::nullopt;
    return livres;
  };
  publicarPacote(n, 11, {{"tamanho", n}});
  auto v = novo();
  rodar(v->verificarEBaixar());
  EXPECT_EQ(v->fase, UpdateFase::pronto);
  EXPECT_TRUE(registros.contains(QStringLiteral("atualizacao_espaco_indisponivel aviso {\"destino\":\"") +
                                 pastaDoPrograma + QStringLiteral("\"}")));
  QFile::remove(pacoteFinal());
  livres = 100 * 1024 * 1024;
  publicarPacote(n, 11, {{"tamanho", 100 * 1024 * 1024}});
  rodar(v->verificarEBaixar(true));
  EXPECT_EQ(v->erro, QStringLiteral("Pouco espaço para atualizar. Há 100.0 MB livres; libere pelo menos 228.0 MB e "
                                    "tente novamente."));
}

// The hashing runs on a worker: the UI thread keeps turning while it works.
TEST_F(Download, VerificacaoNaoPrendeOFio) {
  const QByteArray pacote = publicarPacote(64 * 1024 * 1024);
  ArquivoAtomico::gravarBytesAgora(pacoteFinal(), pacote);
  auto u = novo();
  int voltas = 0;
  QTimer relogio;
  QObject::connect(&relogio, &QTimer::timeout, [&] { voltas += u->fase == UpdateFase::verificando; });
  relogio.start(1);
  rodar(u->verificarEBaixar());
  EXPECT_EQ(u->fase, UpdateFase::pronto);
  EXPECT_GT(voltas, 3);
}
