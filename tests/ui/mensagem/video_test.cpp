// Generated videos: the job's texts, the client of the video endpoints over
// the service's loopback stand-in, and one card's state from queue to ready.
#include "impressao.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"
#include "tools/servico/servico_falso.h"
#include "ui/mensagem/modelo_da_mensagem.h"
#include "ui/mensagem/servicos_da_mensagem.h"
#include "ui/mensagem/video_gerado.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QCoroTimer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {
QString u(const char *s) { return QString::fromUtf8(s); }
Json j(const char *s) { return Json::parse(s); }

// A file that can't be opened reads the same as an empty one, so the tests compare the result with
// content that isn't empty.
QByteArray ler(const QString &caminho) {
  QFile f(caminho);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The fixture swaps state that outlives one test: the client singleton's two callbacks, the card's
// static poll interval and the media hooks. SetUp saves each before replacing it, and TearDown
// puts them back.
class Videos : public ComPastas {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    ASSERT_NE(servico.ouvir(), 0);
    _cliente = {cliente().acesso, cliente().pasta};
    _intervalo = EstadoDoCartaoDoVideo::intervalo;
    _midia = ServicosDaMensagem::instance().ganchos.midia;
    base = servico.baseUrl() + QStringLiteral("/v1");
    // The callback reads base, chave and semProvedor when it is called, so a test can change them
    // halfway and the next request sees it. The coroutine reaches the fixture through the
    // closure's captures, so the closure held in acesso has to live until the coroutine ends.
    cliente().acesso = [this]() -> QCoro::Task<std::optional<AcessoAoVideo>> {
      ++acessos;
      if (semProvedor) co_return std::nullopt;
      co_return AcessoAoVideo{base, chave};
    };
    pasta = temporaria(QStringLiteral("videos/gerados"));
    QDir().mkpath(pasta);
    cliente().pasta = [this] { return pasta; };
    // A short interval lets several polls fit in a short wait. A quiet wait of 200 ms, for
    // example, spans five intervals of 40 ms, long enough to show that polling has stopped.
    EstadoDoCartaoDoVideo::intervalo = std::chrono::milliseconds(40);
    // This hook takes the place of the message write. It swaps in the new video part, records the
    // resulting message and returns it, so the order of gravadas is the order in which writes
    // finished.
    ServicosDaMensagem::instance().ganchos.midia.atualizarVideoGerado =
        [this](Message m, ContentPart parte, std::optional<ContentPart> copia) -> QCoro::Task<Message> {
      // The part to replace is found by type and texto together. If none matches, the message is
      // recorded with its parts as they came.
      for (ContentPart &p : m.parts)
        if (p.type == u"video_gerado" && p.texto == parte.texto) p = parte;
      // The copy goes at the end, so for a message from mensagemCom, which has two parts, it lands
      // at parts[2].
      if (copia) m.parts << *copia;
      gravadas << m;
      co_return m;
    };
  }
  // The callbacks installed by SetUp capture this fixture. Left in the singletons, they would
  // point to a destroyed object once the test ends.
  void TearDown() override {
    cliente().acesso = _cliente.first;
    cliente().pasta = _cliente.second;
    EstadoDoCartaoDoVideo::intervalo = _intervalo;
    ServicosDaMensagem::instance().ganchos.midia = _midia;
    ComPastas::TearDown();
  }
  static ClienteDoVideo &cliente() { return ClienteDoVideo::instancia(); }
  // The video part always sits at index 1, after a text part, and the assertions on parts[1] rely
  // on that. The id argument overwrites any id already in info.
  static Message mensagemCom(const Json &info, const QString &id = QStringLiteral("job1")) {
    Message m;
    m.id = QStringLiteral("r1");
    m.conversationId = QStringLiteral("c1");
    m.role = QStringLiteral("assistant");
    m.status = QStringLiteral("completed");
    Json i = info;
    i["id"] = json::u8(id);
    m.parts = {ContentPart::text(QStringLiteral("Aqui está o vídeo.")), ContentPart::videoGerado(i)};
    return m;
  }
  // Gives one string per request in the order recorded, method first, such as "GET
  // /v1/qb/video/job1", so a whole exchange can be compared as a list.
  QStringList caminhosPedidos() const {
    QStringList r;
    for (const auto &p : servico.pedidosDeVideo()) r << QString::fromLatin1(p.metodo) + u' ' + p.caminho;
    return r;
  }

  ServicoFalso servico;
  QString base, pasta;
  QString chave = QStringLiteral("chave-da-casa");
  bool semProvedor = false;
  int acessos = 0;
  QList<Message> gravadas;

private:
  // Holds what SetUp found, acesso first and pasta second; TearDown assigns them back in that
  // order.
  std::pair<std::function<QCoro::Task<std::optional<AcessoAoVideo>>()>, std::function<QString()>> _cliente;
  std::chrono::milliseconds _intervalo{};
  GanchosDaMidia _midia;
};
} // namespace

TEST(TextosDoVideo, TituloEstimativaFormatoEDuracao) {
  // A null or absent fase falls back to estado, as the "esperando_placa" and "pronto" rows show. A
  // fase that is present but unknown, or not a string, reads as generating, while an empty map
  // reads as next in the queue.
  const struct {
    const char *info;
    const char *titulo;
  } titulos[] = {
      {"{}", "Próximo da fila"},
      {R"({"fase":"fila","posicao":3})", "3º na fila"},
      {R"({"fase":"fila","posicao":1})", "Próximo da fila"},
      {R"({"fase":null,"estado":"esperando_placa"})", "Esperando a placa"},
      {R"({"fase":"gerando"})", "Gerando o vídeo"},
      {R"({"fase":"finalizando"})", "Finalizando o vídeo"},
      {R"({"estado":"pronto"})", "Vídeo pronto"},
      {R"({"fase":"expirado"})", "Vídeo expirado"},
      {R"({"fase":"erro"})", "O vídeo não saiu"},
      {R"({"fase":"outra"})", "Gerando o vídeo"},
      {R"({"fase":7,"posicao":"x"})", "Gerando o vídeo"},
  };
  // The info text is streamed into the failure message, since otherwise a failing row could not be
  // told from the others.
  for (const auto &c : titulos) EXPECT_EQ(video::tituloDaFaseDoVideo(j(c.info)), u(c.titulo)) << c.info;

  EXPECT_EQ(video::tempoEstimadoDoVideo(std::nullopt), QString());
  EXPECT_EQ(video::tempoEstimadoDoVideo(0), QString());
  // Below 60 the estimate is shown in tens of seconds, so 45 becomes 50. The unit is picked before
  // rounding: 59.4 still says "60 s", while exactly 60 says "1 min". Minutes round up, so 61
  // already says 2.
  EXPECT_EQ(video::tempoEstimadoDoVideo(45), u("cerca de 50 s"));
  EXPECT_EQ(video::tempoEstimadoDoVideo(59.4), u("cerca de 60 s"));
  EXPECT_EQ(video::tempoEstimadoDoVideo(60), u("cerca de 1 min"));
  EXPECT_EQ(video::tempoEstimadoDoVideo(61), u("cerca de 2 min"));

  EXPECT_DOUBLE_EQ(video::proporcaoDoVideo(j("{}")), 16.0 / 9.0);
  // The ratio is width over height, 9 / 16 = 0.5625. A missing format, or one that isn't a string,
  // falls back to 16:9.
  EXPECT_DOUBLE_EQ(video::proporcaoDoVideo(j(R"({"formato":"9:16"})")), 0.5625);
  EXPECT_DOUBLE_EQ(video::proporcaoDoVideo(j(R"({"formato":"1:1"})")), 1.0);
  EXPECT_DOUBLE_EQ(video::proporcaoDoVideo(j(R"({"formato":[1]})")), 16.0 / 9.0);

  EXPECT_EQ(video::duracaoDoVideoCurta(5), u("0:05"));
  // Seconds are rounded before they are split: 125.6 becomes 126, which is 2 min 6 s. The next two
  // lines pin the ends of the range, a cap at 599:59 and a floor at zero for negative input.
  EXPECT_EQ(video::duracaoDoVideoCurta(125.6), u("2:06"));
  EXPECT_EQ(video::duracaoDoVideoCurta(99999), u("599:59"));
  EXPECT_EQ(video::duracaoDoVideoCurta(-3), u("0:00"));
  // criado is in seconds while the other two arguments are in milliseconds: 165000 - 100 * 1000
  // leaves 65000 ms, or 1:05. Without criado the second argument is the start, so 4000 - 1000
  // gives three seconds.
  EXPECT_EQ(video::relogio(j(R"({"criado":100})"), 0, 100000 + 65000), u("1:05"));
  EXPECT_EQ(video::relogio(j("{}"), 1000, 4000), u("0:03"));

  // At most eight characters of the id go into the name; a shorter id is used whole.
  EXPECT_EQ(video::nomeDoVideoGerado(u("abcdefghij")), u("video-gerado-abcdefgh.mp4"));
  EXPECT_EQ(video::nomeDoVideoGerado(u("ab")), u("video-gerado-ab.mp4"));
  EXPECT_TRUE(video::videoTerminou(j(R"({"estado":"cancelado"})")));
  EXPECT_FALSE(video::videoTerminou(j(R"({"estado":"gerando"})")));
  EXPECT_FALSE(video::videoTerminou(j(R"({"estado":1})")));
  EXPECT_EQ(video::capaDoVideo(u("/v/a.mp4")), u("/v/a.webp"));
  // Only a lower-case ".mp4" ending is swapped. Any caller has to expect the video's own path back
  // when the ending differs.
  EXPECT_EQ(video::capaDoVideo(u("/v/a.MP4")), u("/v/a.MP4"));
  for (const char *id : {"a", "job_1-X"}) EXPECT_TRUE(video::idSeguroParaArquivo(u(id))) << id;
  // The id becomes part of a file name, so separators, dots that climb folders, spaces, accented
  // letters and the empty id are all refused. The next line adds a length limit, with 129
  // characters already too long.
  for (const char *id : {"", "../x", "a/b", "a b", "é"}) EXPECT_FALSE(video::idSeguroParaArquivo(u(id))) << id;
  EXPECT_FALSE(video::idSeguroParaArquivo(QString(129, u'a')));
}

// The JSON endpoints: one slash before "qb", the client tag always, the
// key only when there is one; refusals come back as the failure map.
TEST_F(Videos, EstadoCancelarERepetirPeloServico) {
  base += QStringLiteral("//");
  chave.clear();
  servico.videos[u("job1")].estados = {{200, R"({"estado":"fila","posicao":2})"}};
  servico.videos[u("job1")].cancelar = {200, R"({"estado":"cancelado"})"};
  servico.videos[u("job1")].repetir = {409, R"({"error":"Só depois de cancelar."})"};
  servico.videos[u("lista")].estados = {{200, "[1,2]"}};
  const std::optional<Json> e = rodar(cliente().estado(u("job1")));
  ASSERT_TRUE(e);
  EXPECT_EQ((*e)["posicao"], 2);
  const std::optional<Json> c = rodar(cliente().cancelar(u("job1")));
  ASSERT_TRUE(c);
  EXPECT_EQ((*c)["estado"], "cancelado");
  // A refusal is still a value: the optional is filled and carries falha and status, so callers
  // have to look inside the map to tell it from success.
  const std::optional<Json> r = rodar(cliente().repetir(u("job1")));
  ASSERT_TRUE(r);
  EXPECT_EQ(json::texto(*r), R"({"falha":"Só depois de cancelar.","status":409})");
  // The id has a space, a question mark and a hash on purpose. They must be percent-encoded, or
  // the path would be cut at the query or fragment. No such job is set up, hence the 404.
  const std::optional<Json> sumiu = rodar(cliente().estado(u("outro job?x#y")));
  ASSERT_TRUE(sumiu);
  EXPECT_EQ(json::texto(*sumiu), R"({"falha":"Vídeo não encontrado.","status":404})");
  // An array is valid JSON but not a job's map, so it comes back as no value at all, unlike a
  // refusal.
  EXPECT_FALSE(rodar(cliente().estado(u("lista"))));

  const auto pedidos = servico.pedidosDeVideo();
  ASSERT_EQ(pedidos.size(), 5);
  // Only the first four paths are compared; the fifth request is the one for "lista".
  EXPECT_EQ(caminhosPedidos().mid(0, 4), (QStringList{u("GET /v1/qb/video/job1"), u("POST /v1/qb/video/job1/cancelar"),
                                                      u("POST /v1/qb/video/job1/repetir"),
                                                      u("GET /v1/qb/video/outro%20job%3Fx%23y")}));
  for (const auto &p : pedidos) {
    EXPECT_EQ(p.cliente, "velorin-qb");
    EXPECT_TRUE(p.autorizacao.isEmpty());
  }
  // A POST without arguments still carries an empty JSON object and its content type.
  EXPECT_EQ(pedidos[1].corpo, "{}");
  EXPECT_EQ(pedidos[1].tipoDeConteudo, "application/json");

  // With a key it goes along; without a house provider nothing is sent.
  chave = u("chave-da-casa");
  rodar(cliente().estado(u("job1")));
  EXPECT_EQ(servico.pedidosDeVideo().back().autorizacao, "Bearer chave-da-casa");
  semProvedor = true;
  EXPECT_FALSE(rodar(cliente().estado(u("job1"))));
  EXPECT_FALSE(rodar(cliente().baixar(u("job1"), std::nullopt)));
  // Five requests from the first half plus the one sent with the key make six; the two calls
  // without a provider added none.
  EXPECT_EQ(servico.pedidosDeVideo().size(), 6);
}

// A plain-http address of another computer never gets the key.
TEST_F(Videos, ChaveNaoViajaEmClaroParaOutroComputador) {
  // The host is in a range reserved for documentation. chave keeps its default, so a key is
  // present, and the call must give no value. The same key over plain http does reach the loopback
  // service in the test before.
  base = u("http://192.0.2.1:9/v1");
  EXPECT_FALSE(rodar(cliente().estado(u("job1"))));
  EXPECT_TRUE(servico.pedidosDeVideo().isEmpty());
}

// The file once per computer, through a temporary name; the library's copy
// when the job no longer has it; the cover beside it.
TEST_F(Videos, BaixarUmaVezComCapaEDaBiblioteca) {
  servico.videos[u("job1")].arquivo = {200, QByteArray("video-mp4-bytes")};
  servico.videos[u("job1")].capa = {200, QByteArray("RIFF-capa-webp")};
  // The job's file is gone, so baixar can only succeed if it is also given the id of a library
  // copy.
  servico.videos[u("job2")].arquivo = {404, R"({"error":{"message":"já foi"}})"};
  servico.arquivosDaBiblioteca[u("nuvem-9")] = QByteArray("da-biblioteca");

  const auto v1 = rodar(cliente().baixar(u("job1"), std::nullopt));
  ASSERT_TRUE(v1);
  EXPECT_EQ(*v1, QDir(pasta).filePath(u("job1.mp4")));
  EXPECT_EQ(ler(*v1), "video-mp4-bytes");
  EXPECT_EQ(ler(QDir(pasta).filePath(u("job1.webp"))), "RIFF-capa-webp");
  // The second call answers from disk with the same path; the request list just below still holds
  // one file and one cover.
  EXPECT_EQ(rodar(cliente().baixar(u("job1"), std::nullopt)), v1);
  EXPECT_EQ(caminhosPedidos(), (QStringList{u("GET /v1/qb/video/job1/arquivo"), u("GET /v1/qb/video/job1/capa")}));
  EXPECT_EQ(QDir(pasta).entryList(QDir::Files).size(), 2);  // no temporary left

  EXPECT_FALSE(rodar(cliente().baixar(u("job2"), std::nullopt)));
  const auto v2 = rodar(cliente().baixar(u("job2"), u("nuvem-9")));
  ASSERT_TRUE(v2);
  EXPECT_EQ(ler(*v2), "da-biblioteca");
  // No cover was set for job2, and its absence doesn't make the download fail.
  EXPECT_FALSE(QFile::exists(QDir(pasta).filePath(u("job2.webp"))));

  // An empty file on disk is fetched again; an id that names a path is
  // never written nor asked for.
  QFile vazio(QDir(pasta).filePath(u("job1.mp4")));
  // Truncating leaves a file that exists with zero bytes, so existence alone can't count as
  // already downloaded.
  ASSERT_TRUE(vazio.open(QIODevice::WriteOnly | QIODevice::Truncate));
  vazio.close();
  const qsizetype antes = servico.pedidosDeVideo().size();
  EXPECT_EQ(rodar(cliente().baixar(u("job1"), std::nullopt)), v1);
  EXPECT_EQ(ler(*v1), "video-mp4-bytes");
  // Only the video is asked for again, because job1.webp is still on disk; a second cover request
  // would make this antes + 2.
  EXPECT_EQ(servico.pedidosDeVideo().size(), antes + 1);
  EXPECT_FALSE(rodar(cliente().baixar(u("../fora"), std::nullopt)));
  EXPECT_FALSE(rodar(cliente().capa(u("../fora"))));
  EXPECT_EQ(servico.pedidosDeVideo().size(), antes + 1);
}

// One card from queue through progress to ready: polls, one download, the
// job and its copy written in order, and no more requests after it.
TEST_F(Videos, CartaoSegueOJobAtePronto) {
  auto &v = servico.videos[u("job1")];
  // The answers are served one per poll, and the titles gathered below check that the card passed
  // through the queue and the progress states rather than jumping to the end.
  v.estados = {{200, R"({"estado":"fila","fase":"fila","posicao":3})"},
               {200, R"({"estado":"gerando","fase":"gerando","progresso":37.6,"estimativa_s":45})"},
               {200, R"({"estado":"pronto","fase":"pronto","progresso":100,"sensivel":true})"}};
  v.arquivo = {200, QByteArray("mp4")};
  v.capa = {200, QByteArray("webp")};
  ModeloDaMensagem modelo;
  modelo.definir(mensagemCom(j(R"({"estado":"fila","duracao":8})")));
  EXPECT_EQ(modelo.videosGerados(), QStringList{u("job1")});
  EstadoDoCartaoDoVideo cartao;
  // The property name must match a declared one: setProperty with an unknown name just adds a
  // dynamic property and the card would never see the model. The model is passed as a pointer, so
  // it is declared before the card and outlives it.
  cartao.setProperty("mensagem", QVariant::fromValue(&modelo));
  cartao.setProperty("job", u("job1"));
  QStringList titulos;
  // Connected before iniciar so that no early title is missed. mudou can fire without a new title,
  // so repeats in a row are dropped.
  QObject::connect(&cartao, &EstadoDoCartaoDoVideo::mudou, [&] {
    if (titulos.isEmpty() || titulos.back() != cartao.titulo()) titulos << cartao.titulo();
  });
  cartao.iniciar();
  ASSERT_TRUE(QTest::qWaitFor([&] { return cartao.quadro() == u"pronto"; }, 10000)) << titulos.join(u'|').toStdString();
  EXPECT_TRUE(titulos.contains(u("3º na fila")));
  EXPECT_TRUE(titulos.contains(u("Gerando o vídeo")));
  EXPECT_TRUE(titulos.contains(u("Baixando o vídeo")));
  EXPECT_EQ(cartao.titulo(), u("Vídeo pronto"));
  EXPECT_TRUE(cartao.sensivel());
  EXPECT_EQ(cartao.arquivo(), QDir(pasta).filePath(u("job1.mp4")));
  // Writes finish on their own time, so the ready frame doesn't mean they are done. Exactly two
  // are expected: the queue and progress polls are not written to the message.
  ASSERT_TRUE(QTest::qWaitFor([&] { return gravadas.size() == 2; }, 5000));
  // The poll that made it final, then the download with its copy, in order.
  EXPECT_EQ(gravadas[0].parts[1].infoDoVideo()["estado"], "pronto");
  // The first write marks the job as ready before any local file is attached; path arrives only
  // with the second.
  EXPECT_FALSE(gravadas[0].parts[1].path);
  ASSERT_EQ(gravadas[1].parts.size(), 3);
  EXPECT_EQ(gravadas[1].parts[1].path, cartao.arquivo());
  // The flag came from the service's last answer and has to reach both the video part and its
  // document copy.
  EXPECT_TRUE(gravadas[1].parts[1].sensitive);
  const ContentPart &copia = gravadas[1].parts[2];
  EXPECT_EQ(copia.type, u("doc"));
  EXPECT_EQ(copia.nome, u("video-gerado-job1.mp4"));
  EXPECT_EQ(copia.mime, u("video/mp4"));
  EXPECT_EQ(copia.tamanho, 3);
  EXPECT_TRUE(copia.sensitive);
  const qsizetype pedidos = servico.pedidosDeVideo().size();
  QTest::qWait(200);
  EXPECT_EQ(servico.pedidosDeVideo().size(), pedidos);
  EXPECT_FALSE(cartao.consultando());
  EXPECT_EQ(caminhosPedidos().count(u("GET /v1/qb/video/job1/arquivo")), 1);

  // The stored message opens straight in the ready state, asking nothing.
  ModeloDaMensagem reaberta;
  // Reopening uses the last written message, which has both the final state and the local path.
  // The frame is checked right after iniciar, with no event loop run in between, so it can't
  // depend on a reply.
  reaberta.definir(gravadas[1]);
  EstadoDoCartaoDoVideo outro;
  outro.setProperty("mensagem", QVariant::fromValue(&reaberta));
  outro.setProperty("job", u("job1"));
  outro.iniciar();
  EXPECT_EQ(outro.quadro(), u("pronto"));
  QTest::qWait(150);
  EXPECT_EQ(servico.pedidosDeVideo().size(), pedidos);
  EXPECT_TRUE(reaberta.videosDeDocumento().isEmpty());  // the copy is no second player
}

// A job the service no longer knows expires on the card, without a retry
// and without a write; a failed job offers a retry only when allowed.
TEST_F(Videos, ExpiradoErroECancelamento) {
  ModeloDaMensagem modelo;
  // No job "sumido" is set up in the service, so the poll gets a 404, which the card turns into
  // the expired title instead of an error.
  modelo.definir(mensagemCom(j(R"({"estado":"gerando"})"), u("sumido")));
  EstadoDoCartaoDoVideo cartao;
  cartao.setProperty("mensagem", QVariant::fromValue(&modelo));
  cartao.setProperty("job", u("sumido"));
  cartao.iniciar();
  ASSERT_TRUE(QTest::qWaitFor([&] { return cartao.titulo() == u("Vídeo expirado"); }, 5000));
  EXPECT_EQ(cartao.quadro(), u("parado"));
  EXPECT_FALSE(cartao.podeRepetir());
  EXPECT_FALSE(cartao.consultando());
  QTest::qWait(100);
  EXPECT_TRUE(gravadas.isEmpty());

  auto &v = servico.videos[u("job1")];
  // A progress above 100 is kept in the text but clamped in the bar: porcento says "150%" while
  // progresso stays at 1.0.
  v.estados = {{200, R"({"estado":"gerando","fase":"gerando","progresso":150})"}};
  v.cancelar = {200, R"({"estado":"cancelado","fase":"cancelado"})"};
  v.repetir = {200, R"({"estado":"fila","fase":"fila"})"};
  ModeloDaMensagem m2;
  m2.definir(mensagemCom(j(R"({"estado":"gerando"})")));
  EstadoDoCartaoDoVideo c2;
  c2.setProperty("mensagem", QVariant::fromValue(&m2));
  c2.setProperty("job", u("job1"));
  c2.iniciar();
  ASSERT_TRUE(QTest::qWaitFor([&] { return c2.porcento() == u("150%"); }, 5000));
  EXPECT_TRUE(c2.determinado());
  EXPECT_DOUBLE_EQ(c2.progresso(), 1.0);
  c2.cancelar();
  ASSERT_TRUE(QTest::qWaitFor([&] { return c2.estado() == u"cancelado"; }, 5000));
  EXPECT_TRUE(c2.podeRepetir());
  c2.repetir();
  // The reply to repetir says "fila", so "gerando" can only come from a later poll. Waiting for it
  // proves that polling started again after the cancel had ended it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return c2.consultando() && c2.estado() == u"gerando"; }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return gravadas.size() >= 2; }, 5000));
  EXPECT_EQ(gravadas[0].parts[1].infoDoVideo()["estado"], "cancelado");
  EXPECT_EQ(gravadas[1].parts[1].infoDoVideo()["estado"], "fila");
  EXPECT_EQ(c2.erro(), QString());

  // A refusal shows the service's words under the card.
  v.cancelar = {409, R"({"error":{"message":"Já terminou."}})"};
  c2.cancelar();
  ASSERT_TRUE(QTest::qWaitFor([&] { return c2.erro() == u("Já terminou."); }, 5000));
}

// A ready job whose download fails says so under the frame and, without a
// cloud copy, tries again on the next poll.
TEST_F(Videos, DownloadQueFalhaTentaDeNovo) {
  auto &v = servico.videos[u("job1")];
  v.estados = {{200, R"({"estado":"pronto","fase":"pronto"})"}};
  v.arquivo = {500, {}};
  ModeloDaMensagem modelo;
  modelo.definir(mensagemCom(j(R"({"estado":"gerando","fase":"gerando"})")));
  EstadoDoCartaoDoVideo cartao;
  cartao.setProperty("mensagem", QVariant::fromValue(&modelo));
  cartao.setProperty("job", u("job1"));
  cartao.iniciar();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !cartao.erro().isEmpty(); }, 5000));
  EXPECT_EQ(cartao.erro(), u("Não consegui baixar o vídeo agora."));
  // The frame follows the local file and the title follows the job, so a finished job without its
  // file shows "Vídeo pronto" over a frame that is still "criando".
  EXPECT_EQ(cartao.quadro(), u("criando"));
  EXPECT_EQ(cartao.titulo(), u("Vídeo pronto"));
  // v refers to the service's own entry, so this changes the answer for the next attempt while the
  // card keeps polling.
  v.arquivo = {200, QByteArray("mp4")};
  ASSERT_TRUE(QTest::qWaitFor([&] { return cartao.quadro() == u"pronto"; }, 5000));
}

// Writes of one card go one after the other: a slow first write never
// lands after the second.
TEST_F(Videos, GravacoesDoCartaoEmOrdem) {
  QList<QString> ordem;
  bool primeiraLenta = true;
  // Replaces the fixture's hook for this test, so gravadas stays empty. It captures locals by
  // reference, which are declared before the card and so outlive it.
  ServicosDaMensagem::instance().ganchos.midia.atualizarVideoGerado =
      [&](Message m, ContentPart parte, std::optional<ContentPart>) -> QCoro::Task<Message> {
    const QString estado = QString::fromStdString(parte.infoDoVideo().value("estado", ""));
    // exchange returns true only on the first call, whichever write that is. Were the writes to
    // overlap, the second would append during the 150 ms sleep and ordem would start with "fila".
    if (std::exchange(primeiraLenta, false)) {
      co_await QCoro::sleepFor(std::chrono::milliseconds(150));
    }
    ordem << estado;
    co_return m;
  };
  auto &v = servico.videos[u("job1")];
  v.estados = {{200, R"({"estado":"gerando"})"}};
  v.cancelar = {200, R"({"estado":"cancelado"})"};
  v.repetir = {200, R"({"estado":"fila"})"};
  ModeloDaMensagem modelo;
  modelo.definir(mensagemCom(j(R"({"estado":"gerando"})")));
  EstadoDoCartaoDoVideo cartao;
  cartao.setProperty("mensagem", QVariant::fromValue(&modelo));
  cartao.setProperty("job", u("job1"));
  cartao.iniciar();
  cartao.cancelar();
  ASSERT_TRUE(QTest::qWaitFor([&] { return cartao.estado() == u"cancelado"; }, 5000));
  // The retry is issued as soon as the card shows the cancel, while the slow write of that cancel
  // may still be pending, which is the overlap being tested.
  cartao.repetir();
  ASSERT_TRUE(QTest::qWaitFor([&] { return ordem.size() == 2; }, 5000));
  EXPECT_EQ(ordem, (QStringList{u("cancelado"), u("fila")}));
}

// The painter draws only with a size, and only again when t or its colour
// changes.
TEST(PintorDoVideo, RepintaSoQuandoMuda) {
  PintorDoVideoSendoCriado p;
  QImage img(380, 214, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined pixels; filling it with white gives the last check a known colour
  // to differ from.
  img.fill(Qt::white);
  QPainter pintor(&img);
  // The item has no size yet, so this call must return without drawing or counting.
  p.paint(&pintor);
  EXPECT_EQ(p.pinturas(), 0);
  p.setSize(QSizeF(380, 214));
  p.setCor(Qt::black);
  p.paint(&pintor);
  EXPECT_EQ(p.pinturas(), 1);
  // The spy starts after the size and colour are set, so it counts only what follows: the first
  // setT. The repeated 0.5 and the same black change nothing and emit nothing.
  QSignalSpy mudou(&p, &PintorDoVideoSendoCriado::mudou);
  p.setT(0.5);
  p.setT(0.5);
  p.setCor(Qt::black);
  EXPECT_EQ(mudou.count(), 1);
  // The painter is ended before the image is read, so that its drawing is finished.
  pintor.end();
  EXPECT_NE(img.pixelColor(7, 23), QColor(Qt::white));  // the first dot
}

// An info map with a wrong type in every key reads as its defaults.
TEST_F(Videos, InfoComTiposErradosLeOsPadroes) {
  // Without a provider no poll brings an answer, so what the card shows comes from the stored map
  // alone.
  semProvedor = true;
  ModeloDaMensagem modelo;
  modelo.definir(mensagemCom(j(R"({"estado":[1],"fase":{"a":1},"posicao":"3","progresso":"x","duracao":[],
                                   "resolucao":7,"formato":{},"estimativa_s":"45","criado":"ontem","erro":[1],
                                   "tentar_de_novo":"sim","sensivel":1,"cloud_id":5,"info":[]})")));
  EstadoDoCartaoDoVideo cartao;
  cartao.setProperty("mensagem", QVariant::fromValue(&modelo));
  cartao.setProperty("job", u("job1"));
  cartao.iniciar();
  EXPECT_EQ(cartao.titulo(), u("Gerando o vídeo"));
  EXPECT_EQ(cartao.quadro(), u("criando"));
  EXPECT_FALSE(cartao.determinado());
  EXPECT_EQ(cartao.estimativa(), QString());
  // The array in duracao falls back to 5 seconds, but a numeric resolucao is not dropped: it is
  // shown as the text "7".
  EXPECT_TRUE(cartao.meta().startsWith(u("5 s · 7 · ")));
  EXPECT_DOUBLE_EQ(cartao.larguraMaxima(), 380);
  // Flags need a real boolean: 1 doesn't count as sensitive, nor does "sim" allow a retry.
  EXPECT_FALSE(cartao.sensivel());
  EXPECT_FALSE(cartao.podeRepetir());
}
