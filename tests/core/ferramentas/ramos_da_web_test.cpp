// The web, memory, plan and question branches through the dispatcher, on a
// real project folder and loopback servers; the page reader in a network of
// the test's own, where a documentation-range address stands for a public
// site.

#include "core/ferramentas/despachante.h"
#include "core/ferramentas/leitor_de_pagina.h"
#include "core/ferramentas/perguntas_a_pessoa.h"
#include "core/ferramentas/pesquisa_web.h"
#include "core/projetos/ganchos_de_permissoes.h"
#include "data/registros/sugestoes_de_zade.h"
#include "permissoes_abertas.h"
#include "support/pastas_de_teste.h"
#include "support/rede_propria.h"
#include "support/rodar.h"
#include "tools/modelos/servidor_de_modelos.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QCoroTimer>
#include <QCoroSignal>
#include <gtest/gtest.h>

using modelos::Roteiro;

namespace {

// Gives each test a fresh project folder, a scripted loopback server and a tool dispatcher wired
// to both, with the permission gate swapped for one that grants and records. A test sends a call
// through chamar, then compares the answer, the recorded requests and the bytes on disk. The
// permission hooks and the question responder are shared by the process and hold lambdas that
// point into the fixture or a test body, so TearDown has to put them back before those objects
// die.
class RamosDaWeb : public ComPastas {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    // Takes a copy of the hooks before anything is changed. ganchosDePermissoes() gives access to
    // the shared set itself, so without this copy TearDown would have nothing to restore.
    antes = ganchosDePermissoes();
    abrirPermissoes(ganchosDePermissoes());
    // Set after abrirPermissoes so that this recorder is the one in force. It stores "porta:
    // pedido" before granting, which lets a test check both the exact sentence shown to the person
    // and how many times the gate was asked.
    ganchosDePermissoes().autorizar = [this](QString porta, QString pedido) -> QCoro::Task<bool> {
      pedidos << porta + QStringLiteral(": ") + pedido;
      co_return true;
    };
    pasta = raiz.path() + QStringLiteral("/proj");
    QDir().mkpath(pasta);
    Projeto p;
    p.nome = QStringLiteral("proj");
    p.caminho = pasta;
    contexto.projeto = p;
    contexto.conversaId = QStringLiteral("c1");
    contexto.mensagemId = QStringLiteral("resposta-1");
    // The turn's checkpoint is kept in memory, in the same context the next call receives. Later
    // calls of one test therefore continue the same turn, and the test can read the checkpoint
    // back to undo it.
    contexto.persistirCheckpoint = [this](CheckpointDoTurno c) -> QCoro::Task<void> {
      contexto.checkpoint = c;
      co_return;
    };
    ferramentas.pesquisa = &pesquisa;
    // A fatal failure here ends SetUp, and GoogleTest then skips the test body, so no test runs
    // against a server that did not start.
    ASSERT_TRUE(servidor.iniciar());
  }
  void TearDown() override {
    // The recorder captures this fixture by pointer. Left in place, it would be called by the next
    // test with a destroyed object behind it.
    ganchosDePermissoes() = antes;
    // PerguntaAPessoa installs a responder that refers to its own local variables. Clearing it
    // here works even when that test leaves early on a failed ASSERT.
    PerguntasAPessoa::responder() = nullptr;
    ComPastas::TearDown();
  }
  // A file that cannot be opened reads as "(ausente)" and not as empty bytes, so a comparison can
  // tell a missing file from one written with no content.
  QByteArray ler(const QString &rel) {
    QFile f(pasta + QLatin1Char('/') + rel);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(ausente)");
  }
  // ASSERT_TRUE returns from this helper alone, so the calling test is marked failed but keeps
  // running. The file is flushed and closed when f goes out of scope, before any tool looks at it.
  void escrever(const QString &rel, const QByteArray &b) {
    QFile f(pasta + QLatin1Char('/') + rel);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
  }
  // Builds the request as the dispatcher receives it and runs the coroutine to its end, so tests
  // read as plain sequential code. The same contexto goes to each call, which is how a checkpoint
  // or a changed project carries over from one call to the next.
  RespostaFerramenta chamar(const QString &nome, const Json &args) {
    PedidoFerramenta p;
    p.id = QStringLiteral("x");
    p.nome = nome;
    p.argumentos = args;
    return rodar(ferramentas.atender(p, contexto));
  }

  GanchosDePermissoes antes;
  QStringList pedidos;
  QString pasta;
  // Declaration order matters from here on: ferramentas keeps the addresses of projetos and
  // checkpoints, and SetUp gives it that of pesquisa. Members are built in this order and
  // destroyed in reverse, so the three outlive the dispatcher that points at them.
  Projetos projetos{nullptr};
  Checkpoints checkpoints{QString()};
  PesquisaWeb pesquisa;
  Ferramentas ferramentas{&projetos, &checkpoints};
  ContextoDaChamada contexto;
  modelos::ServidorDeModelos servidor;
};

} // namespace

// A download over an existing file lands through the gate, in the turn's
// checkpoint, and its undo gives the old bytes back; the cap counts every
// byte and a refused download writes nothing.
TEST_F(RamosDaWeb, DownloadNoProjetoComDesfazerETeto) {
  escrever(QStringLiteral("dados.bin"), "antigo");
  // 26214400 is 25 * 1024 * 1024, exactly the cap, so this body must still be accepted. Divided by
  // 1024 it gives the 25600.0 KB expected in the answer below.
  const QByteArray cheio(26214400, 'x');
  servidor.definirPadrao(QStringLiteral("GET /cheio"), Roteiro::texto(200, cheio, "application/octet-stream"));
  const QString url = servidor.url() + QStringLiteral("/cheio");
  const RespostaFerramenta r = chamar(QStringLiteral("baixar_arquivo"), {{"url", url.toStdString()}, {"caminho", "dados.bin"}});
  ASSERT_TRUE(r.ok) << r.texto.toStdString();
  EXPECT_EQ(r.texto, QStringLiteral("Baixado de ") + url + QStringLiteral(" para ") + pasta +
                         QStringLiteral("/dados.bin (25600.0 KB, application/octet-stream)"));
  EXPECT_EQ(r.rotulo, QStringLiteral("Baixado dados.bin"));
  EXPECT_EQ(ler(QStringLiteral("dados.bin")).size(), cheio.size());
  // One download without a redirect asks the gate exactly once, and the sentence names both the
  // target file and the full address.
  EXPECT_EQ(pedidos, QStringList{QStringLiteral("rede_externa: baixar_arquivo dados.bin de ") + url});

  ASSERT_TRUE(contexto.checkpoint);
  Acesso acesso;
  acesso.projeto = contexto.projeto;
  // The undo works on a copy of the turn, so contexto.checkpoint stays set for the calls that
  // follow.
  CheckpointDoTurno turno = *contexto.checkpoint;
  const ResultadoDeRestauracao desfeito = rodar(checkpoints.restaurar(turno, acesso));
  EXPECT_TRUE(desfeito.concluiu()) << desfeito.falhas.join(u';').toStdString();
  // The old content is back, which also prepares the next part: each refused download below is
  // aimed at this same file and must leave "antigo" in it.
  EXPECT_EQ(ler(QStringLiteral("dados.bin")), "antigo");

  // One byte more, a server error: nothing is written.
  Roteiro demais = Roteiro::texto(200, QByteArray(1024 * 1024, 'y'), "application/octet-stream");
  // The first 1 MiB body followed by 25 more pieces of 1 MiB goes past the 25 MiB cap, with just
  // one small buffer held by the test.
  demais.repetindo(QByteArray(1024 * 1024, 'y'), 25);
  servidor.definirPadrao(QStringLiteral("GET /demais"), demais);
  servidor.definirPadrao(QStringLiteral("GET /erro"), Roteiro::texto(503, "fora"));
  struct Caso {
    QString caminho;
    QString resumo;
    QString texto;
  };
  const Caso casos[] = {
      {QStringLiteral("/demais"), QStringLiteral("Arquivo grande demais"),
       QStringLiteral("ERRO: passou de 25 MB. Baixe à mão se for mesmo isso.")},
      {QStringLiteral("/erro"), QStringLiteral("Não baixou"), QStringLiteral("ERRO: o servidor respondeu 503.")},
  };
  for (const Caso &c : casos) {
    const RespostaFerramenta x = chamar(QStringLiteral("baixar_arquivo"),
                                        {{"url", QString(servidor.url() + c.caminho).toStdString()}, {"caminho", "dados.bin"}});
    EXPECT_FALSE(x.ok) << c.caminho.toStdString();
    EXPECT_EQ(x.rotulo, c.resumo) << c.caminho.toStdString();
    // Only the start of the text is compared, so the answer may carry more words after the
    // sentence.
    EXPECT_TRUE(x.texto.startsWith(c.texto)) << x.texto.toStdString();
  }
  EXPECT_EQ(ler(QStringLiteral("dados.bin")), "antigo");

  // A gzip body counts the bytes it expands to; a small one is written
  // decoded.
  const auto gzip = [](const QByteArray &claro) {
    // Uses the system's gzip program, which has to be on the PATH for this part of the test to
    // work.
    QProcess p;
    p.start(QStringLiteral("gzip"), {QStringLiteral("-c")});
    p.write(claro);
    // gzip reads until its input ends. Without closing the channel it would keep waiting for more,
    // and waitForFinished would give up on its timeout with no complete output.
    p.closeWriteChannel();
    p.waitForFinished();
    return p.readAllStandardOutput();
  };
  // 26214401 equal characters are one byte over the cap once expanded but shrink to a small
  // fraction of that when compressed. A limit applied to the bytes on the wire would let this body
  // through.
  Roteiro bomba = Roteiro::texto(200, gzip(QByteArray(26214401, '0')), "application/octet-stream");
  bomba.comCabecalho("Content-Encoding", "gzip");
  servidor.definirPadrao(QStringLiteral("GET /bomba"), bomba);
  Roteiro pequeno = Roteiro::texto(200, gzip("conteúdo claro"), "text/plain");
  pequeno.comCabecalho("Content-Encoding", "gzip");
  servidor.definirPadrao(QStringLiteral("GET /gz"), pequeno);
  const RespostaFerramenta b = chamar(QStringLiteral("baixar_arquivo"),
                                      {{"url", QString(servidor.url() + QStringLiteral("/bomba")).toStdString()},
                                       {"caminho", "dados.bin"}});
  EXPECT_EQ(b.rotulo, QStringLiteral("Arquivo grande demais"));
  EXPECT_EQ(ler(QStringLiteral("dados.bin")), "antigo");
  ASSERT_TRUE(chamar(QStringLiteral("baixar_arquivo"), {{"url", QString(servidor.url() + QStringLiteral("/gz")).toStdString()},
                                                        {"caminho", "claro.txt"}})
                  .ok);
  EXPECT_EQ(ler(QStringLiteral("claro.txt")), "conteúdo claro");

  // The target stays inside the project.
  servidor.definirPadrao(QStringLiteral("GET /pequeno"), Roteiro::texto(200, "p"));
  // The project lives in raiz/proj, so "../fora.bin" would land in raiz/fora.bin. That exact path
  // is checked afterwards, in case the file was written despite the refusal.
  const RespostaFerramenta fora = chamar(
      QStringLiteral("baixar_arquivo"), {{"url", QString(servidor.url() + QStringLiteral("/pequeno")).toStdString()},
                                         {"caminho", "../fora.bin"}});
  EXPECT_FALSE(fora.ok);
  EXPECT_TRUE(fora.texto.contains(QStringLiteral("O caminho sai da pasta do projeto"))) << fora.texto.toStdString();
  EXPECT_FALSE(QFile::exists(raiz.path() + QStringLiteral("/fora.bin")));

  // Bad addresses and no target are answered before any connection.
  const int antesDosPedidos = int(servidor.pedidos().size());
  const RespostaFerramenta ftp = chamar(QStringLiteral("baixar_arquivo"), {{"url", "ftp://x.exemplo.com/a"}, {"caminho", "a"}});
  EXPECT_EQ(ftp.rotulo, QStringLiteral("Endereço inválido"));
  EXPECT_EQ(ftp.texto, QStringLiteral("ERRO: só baixo de http:// ou https://."));
  // A target made of one blank counts as no target, so the text is judged by its content and not
  // merely by being present.
  const RespostaFerramenta semDestino = chamar(QStringLiteral("baixar_arquivo"), {{"url", url.toStdString()}, {"caminho", " "}});
  EXPECT_EQ(semDestino.rotulo, QStringLiteral("Sem destino"));
  EXPECT_EQ(servidor.pedidos().size(), antesDosPedidos);
}

// A redirect to another site asks the gate again, naming that site; a
// refusal there writes nothing.
TEST_F(RamosDaWeb, DownloadRedirecionadoParaOutroSitePerguntaDeNovo) {
  // A second server on its own port is enough to count as another site: same machine, different
  // address and port.
  modelos::ServidorDeModelos outro;
  ASSERT_TRUE(outro.iniciar());
  outro.definirPadrao(QStringLiteral("GET /f"), Roteiro::texto(200, "conteúdo"));
  Roteiro vai = Roteiro::texto(302, QByteArray());
  // The query carries a token on purpose. The gate sentence expected below ends at "/f", so the
  // query of a redirect target is used for the download but not shown in the request.
  vai.comCabecalho("Location", (outro.url() + QStringLiteral("/f?token=segredo")).toUtf8());
  servidor.definirPadrao(QStringLiteral("GET /vai"), vai);
  const QString url = servidor.url() + QStringLiteral("/vai");
  const RespostaFerramenta r = chamar(QStringLiteral("baixar_arquivo"), {{"url", url.toStdString()}, {"caminho", "f.txt"}});
  ASSERT_TRUE(r.ok) << r.texto.toStdString();
  EXPECT_EQ(ler(QStringLiteral("f.txt")), "conteúdo");
  EXPECT_EQ(pedidos, (QStringList{QStringLiteral("rede_externa: baixar_arquivo f.txt de ") + url,
                                  QStringLiteral("rede_externa: baixar_arquivo f.txt de ") + outro.url() +
                                      QStringLiteral("/f")}));

  pedidos.clear();
  // The request is appended before the size is compared, so the first question sees 1 and is
  // granted, while the second, for the redirect target, sees 2 and is refused. The refusal thus
  // falls between the two sites.
  ganchosDePermissoes().autorizar = [this](QString porta, QString pedido) -> QCoro::Task<bool> {
    pedidos << pedido;
    co_return pedidos.size() == 1;
  };
  const RespostaFerramenta recusado =
      chamar(QStringLiteral("baixar_arquivo"), {{"url", url.toStdString()}, {"caminho", "g.txt"}});
  EXPECT_FALSE(recusado.ok);
  EXPECT_TRUE(recusado.texto.startsWith(QStringLiteral("Sem permissão para baixar_arquivo."))) << recusado.texto.toStdString();
  // g.txt did not exist before, so "(ausente)" shows that not even an empty file was left behind
  // by the refused redirect.
  EXPECT_EQ(ler(QStringLiteral("g.txt")), "(ausente)");
}

// The search tool: through the person's active server, else it says how to
// get one; offered only while one of the two can answer.
TEST_F(RamosDaWeb, PesquisaSoComServidorOuContaEComOLimite) {
  // No hook is set and no search server is configured, so the tool is not offered. Calling it
  // anyway must still give a useful sentence, since a model can name a tool that was not on its
  // list.
  EXPECT_FALSE(ferramentas.temRamo(QStringLiteral("pesquisar_internet")));
  const RespostaFerramenta sem = chamar(QStringLiteral("pesquisar_internet"), {{"consulta", "qt"}});
  EXPECT_FALSE(sem.ok);
  EXPECT_TRUE(sem.texto.endsWith(QStringLiteral("Entre na conta Vexora ou configure um servidor de pesquisa.")))
      << sem.texto.toStdString();

  QList<int> limites;
  // Stands for the account's search service. It records the limit it was handed, which is the
  // value after the tool has cleaned the model's argument.
  ferramentas.ganchos.pesquisarNaCasa = [&limites](QString, int limite) -> QCoro::Task<QList<Json>> {
    limites << limite;
    co_return QList<Json>{Json{{"titulo", "T"}, {"url", "https://a.exemplo.com/"}, {"trecho", "s"}, {"fonte", "a"}}};
  };
  EXPECT_TRUE(ferramentas.temRamo(QStringLiteral("pesquisar_internet")));
  // Four ways a model may send the limit: 50 is cut to the maximum of 10, the text "3" is read as
  // 3, the unreadable "muitos" falls back to 6, and 2.9 loses its fraction and becomes 2.
  for (const Json &limite : {Json(50), Json("3"), Json("muitos"), Json(2.9)}) {
    const RespostaFerramenta r = chamar(QStringLiteral("pesquisar_internet"), {{"consulta", " qt "}, {"limite", limite}});
    ASSERT_TRUE(r.ok) << r.texto.toStdString();
  }
  EXPECT_EQ(limites, (QList<int>{10, 3, 6, 2}));
  const RespostaFerramenta r = chamar(QStringLiteral("pesquisar_internet"), {{"consulta", "qt"}});
  // The whole string is compared, so the order of the fields and the closing instruction to the
  // model are part of what this test holds fixed.
  EXPECT_EQ(r.texto, QStringLiteral("{\"consulta\":\"qt\",\"servidor\":\"Vexora\",\"resultados\":[{\"titulo\":\"T\",\"url\":"
                                    "\"https://a.exemplo.com/\",\"trecho\":\"s\",\"fonte\":\"a\"}],\"instrucao\":\"Use "
                                    "somente fontes relevantes desta lista e cite as URLs utilizadas.\"}"));
  EXPECT_EQ(r.rotulo, QStringLiteral("Pesquisou qt"));
  EXPECT_EQ(pedidos.last(), QStringLiteral("navegador: pesquisar na internet por \"qt\""));
}

// A page address refused by its text is answered without the gate.
TEST_F(RamosDaWeb, PaginaRecusadaSemPerguntar) {
  // A literal IP is refused from the text of the address alone. The person is not asked about
  // something that would be refused anyway, so pedidos has to stay empty.
  const RespostaFerramenta r = chamar(QStringLiteral("ler_pagina"), {{"url", "http://127.0.0.1:8080/"}});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.rotulo, QStringLiteral("Endereço recusado"));
  EXPECT_EQ(r.texto, QStringLiteral("Não abro endereços de IP direto, só nomes de site."));
  EXPECT_TRUE(pedidos.isEmpty());
}

// The page reader in a network namespace of its own: the stand-in site
// listens on 192.0.2.10, names are answered by the test, and the loopback
// is never reached however the page redirects.
TEST_F(RamosDaWeb, PaginaPublicaNaRedeDoTeste) {
  // The test runs twice. In the ordinary network it starts itself again by name inside a private
  // namespace and reports that result; inside the namespace this condition is false and the real
  // body below runs.
  if (!naRedePropria()) {
    const SaidaDaRedePropria r = rodarNaRedePropria(QStringLiteral("RamosDaWeb.PaginaPublicaNaRedeDoTeste"),
                                                    QStringLiteral("ip link set lo up && ip addr add 192.0.2.10/32 dev lo"));
    // A machine that does not allow network namespaces skips the test and shows the reason, so
    // that a limit of the environment does not count as a failure.
    if (!r.permitido) GTEST_SKIP() << "sem namespaces de rede aqui: " << r.saida.toStdString();
    EXPECT_TRUE(r.passou) << r.saida.toStdString();
    return;
  }
  modelos::ServidorDeModelos site;
  // Port 0 lets the system choose a free port, which is then read back and built into each address
  // below.
  ASSERT_TRUE(site.iniciar(0, QHostAddress(QStringLiteral("192.0.2.10"))));
  const QString porta = QString::number(site.porta());
  // Keeps the resolver that was in force, to be put back on the last line. Inside this test the
  // name hides the fixture's member antes, which holds the permission hooks.
  const CercaDePagina::Resolvedor antes = CercaDePagina::resolvedor();
  // "troca" answers a public address once, then the loopback: the reader
  // connects to the address it checked, never looks the name up again.
  static int trocas = 0;
  // The counter is static so that the lambda below can use it without capturing anything. It is
  // set to zero again here because a static keeps its value when the test is repeated in one
  // process.
  trocas = 0;
  CercaDePagina::resolvedor() = [](QString host) -> QCoro::Task<QList<QHostAddress>> {
    if (host == u"troca.exemplo.com")
      co_return QList<QHostAddress>{QHostAddress(trocas++ == 0 ? QStringLiteral("192.0.2.10") : QStringLiteral("127.0.0.1"))};
    if (host == u"site.exemplo.com") co_return QList<QHostAddress>{QHostAddress(QStringLiteral("192.0.2.10"))};
    if (host == u"casa.exemplo.com") co_return QList<QHostAddress>{QHostAddress(QStringLiteral("127.0.0.1"))};
    // A name the test does not know gets an empty list, as a lookup that finds nothing would, so
    // no query leaves for a real name server.
    co_return QList<QHostAddress>{};
  };
  const QString base = QStringLiteral("http://site.exemplo.com:") + porta;
  // The byte \xed is "í" in ISO-8859-1 and would be invalid there as UTF-8, so "Título" comes out
  // right only if the charset in the header is obeyed. The script must vanish and &amp; must
  // become a plain "&".
  site.definirPadrao(QStringLiteral("GET /artigo"),
                     Roteiro::texto(200, "<html><script>x()</script><h1>T\xedtulo</h1><p>Corpo &amp; alma</p></html>",
                                    "text/html; charset=iso-8859-1"));
  const auto redireciona = [&site](const char *de, const QString &para) {
    Roteiro r = Roteiro::texto(301, QByteArray());
    r.comCabecalho("Location", para.toUtf8());
    site.definirPadrao(QString::fromLatin1(de), r);
  };
  // Two routes to the loopback: one redirect names the IP directly, the other uses a host name
  // that resolves to it. Both must be stopped, so checking the text of the address is not enough.
  redireciona("GET /para-loopback", QStringLiteral("http://127.0.0.1:") + porta + QStringLiteral("/artigo"));
  redireciona("GET /para-casa", QStringLiteral("http://casa.exemplo.com:") + porta + QStringLiteral("/artigo"));
  // A relative Location has to be resolved against the page that sent it. One such hop is
  // followed, while /duas-vezes needs two and is expected to give an empty text.
  redireciona("GET /para-artigo", QStringLiteral("/artigo"));
  redireciona("GET /duas-vezes", QStringLiteral("/para-artigo"));
  Roteiro lento = Roteiro::texto(200, "<p>começo");
  // The server sends the start of the body and then keeps the connection open. The reader has to
  // stop at its body limit and return what it already has, here "começo".
  lento.pendurar = true;
  site.definirPadrao(QStringLiteral("GET /lento"), lento);
  // The limit is cut to 300 ms so that the hanging page ends quickly and does not hold the test
  // for the normal time.
  LeitorDePagina::limiteDoCorpo() = std::chrono::milliseconds(300);

  struct Caso {
    QString caminho;
    bool ok;
    QString texto;
  };
  // A redirect that is refused still counts as a successful call whose text explains the refusal.
  // In the table, the one failure is the page for which the site has no route.
  const QString recusado = QStringLiteral("Essa página redireciona para um endereço que eu não abro.");
  const Caso casos[] = {
      {QStringLiteral("/artigo"), true, QStringLiteral("Título\n Corpo & alma")},
      {QStringLiteral("/para-artigo"), true, QStringLiteral("Título\n Corpo & alma")},
      {QStringLiteral("/para-loopback"), true, recusado},
      {QStringLiteral("/para-casa"), true, recusado},
      {QStringLiteral("/duas-vezes"), true, QString()},
      {QStringLiteral("/lento"), true, QStringLiteral("começo")},
      {QStringLiteral("/sumida"), false, QStringLiteral("Não consegui abrir esse endereço.")},
  };
  for (const Caso &c : casos) {
    const RespostaFerramenta r = chamar(QStringLiteral("ler_pagina"), {{"url", QString(base + c.caminho).toStdString()}});
    EXPECT_EQ(r.ok, c.ok) << c.caminho.toStdString();
    EXPECT_EQ(r.texto, c.texto) << c.caminho.toStdString();
  }
  // The first request recorded belongs to the first case, and it names the full address with the
  // port.
  EXPECT_EQ(pedidos.first(), QStringLiteral("navegador: ler_pagina ") + base + QStringLiteral("/artigo"));
  modelos::ServidorDeModelos volta;
  ASSERT_TRUE(volta.iniciar(site.porta()));
  volta.definirPadrao(QStringLiteral("GET /artigo"), Roteiro::texto(200, "da volta"));
  const RespostaFerramenta troca = chamar(
      QStringLiteral("ler_pagina"), {{"url", QString(QStringLiteral("http://troca.exemplo.com:") + porta + QStringLiteral("/artigo")).toStdString()}});
  EXPECT_EQ(troca.texto, QStringLiteral("Título\n Corpo & alma"));
  // One lookup for the whole call: the address that was checked is the address that was used. The
  // empty request list of volta confirms it from the other side.
  EXPECT_EQ(trocas, 1);
  EXPECT_TRUE(volta.pedidos().isEmpty());
  // Here the loopback name is the first address and not a redirect target, so the answer is the
  // refusal for internal addresses, with its own label and text.
  const RespostaFerramenta casa = chamar(QStringLiteral("ler_pagina"), {{"url", "https://casa.exemplo.com/"}});
  EXPECT_EQ(casa.rotulo, QStringLiteral("Endereço recusado"));
  EXPECT_EQ(casa.texto, CercaDePagina::kInterna);
  CercaDePagina::resolvedor() = antes;
}

// The memory file is appended to and rewritten; a binary one is left alone.
TEST_F(RamosDaWeb, MemoriaDoProjeto) {
  // With no action given the tool reads. A project that has no memory file gets a label of its
  // own.
  const RespostaFerramenta vazia = chamar(QStringLiteral("memoria_do_projeto"), Json::object());
  EXPECT_EQ(vazia.rotulo, QStringLiteral("Projeto sem memória"));
  ASSERT_TRUE(chamar(QStringLiteral("memoria_do_projeto"), {{"acao", "acrescentar"}, {"texto", " usa Qt 6.4 "}}).ok);
  // The text is stored trimmed and with one line break at the end, so " usa Qt 6.4 " becomes "usa
  // Qt 6.4\n".
  EXPECT_EQ(ler(QStringLiteral("VEXORA.md")), "usa Qt 6.4\n");
  const RespostaFerramenta segunda =
      chamar(QStringLiteral("memoria_do_projeto"), {{"acao", "acrescentar"}, {"texto", "testes com gtest"}});
  EXPECT_EQ(segunda.rotulo, QStringLiteral("Guardou na memória do projeto"));
  EXPECT_FALSE(segunda.diff.isEmpty());
  // An appended note is separated from the earlier text by a blank line, and the file again ends
  // in a single line break.
  EXPECT_EQ(ler(QStringLiteral("VEXORA.md")), "usa Qt 6.4\n\ntestes com gtest\n");
  EXPECT_EQ(chamar(QStringLiteral("memoria_do_projeto"), {{"acao", "ler"}}).texto,
            QStringLiteral("usa Qt 6.4\n\ntestes com gtest\n"));
  // Blank text is refused when rewriting. Accepting it would replace the whole memory with
  // nothing.
  const RespostaFerramenta branco = chamar(QStringLiteral("memoria_do_projeto"), {{"acao", "escrever"}, {"texto", "  "}});
  EXPECT_FALSE(branco.ok);
  EXPECT_TRUE(branco.texto.endsWith(QStringLiteral("Diga o que gravar em \"texto\"."))) << branco.texto.toStdString();
  EXPECT_EQ(chamar(QStringLiteral("memoria_do_projeto"), {{"acao", "escrever"}, {"texto", "novo"}}).rotulo,
            QStringLiteral("Reescreveu a memória do projeto"));
  EXPECT_EQ(ler(QStringLiteral("VEXORA.md")), "novo\n");
  // Not part of the turn's undo.
  EXPECT_FALSE(contexto.checkpoint);

  // The length 5 is given explicitly because the content has a zero byte in the middle, where a
  // plain C string would end. The byte 0xff cannot occur in UTF-8, which makes the file unreadable
  // as text.
  escrever(QStringLiteral("VEXORA.md"), QByteArray("bin\0\xff", 5));
  const RespostaFerramenta binario =
      chamar(QStringLiteral("memoria_do_projeto"), {{"acao", "acrescentar"}, {"texto", "x"}});
  EXPECT_FALSE(binario.ok);
  EXPECT_TRUE(binario.texto.endsWith(QStringLiteral("O VEXORA.md não é um texto UTF-8 e não foi mudado.")));
  EXPECT_EQ(ler(QStringLiteral("VEXORA.md")), QByteArray("bin\0\xff", 5));
}

// Five items go in and three come out: the bare "solto" is not an object and the last one has only
// a blank text, so both are dropped. One of the three is done, hence "1/3". States are matched
// exactly, so "Feito" with a capital counts as pending. The line break inside the second step
// becomes a space, which keeps its "[x] falso" from looking like a finished step on a line of its
// own.
TEST_F(RamosDaWeb, PlanoDeTrabalho) {
  const RespostaFerramenta r = chamar(
      QStringLiteral("plano_de_trabalho"),
      {{"passos", Json::array({Json{{"texto", "ler"}, {"estado", "feito"}}, Json{{"texto", " mudar\n[x] falso "}, {"estado", "fazendo"}},
                               Json{{"texto", "testar"}, {"estado", "Feito"}}, Json("solto"), Json{{"texto", " "}}})}});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.rotulo, QStringLiteral("Plano: 1/3"));
  EXPECT_EQ(r.texto, QStringLiteral("[x] ler\n[>] mudar [x] falso\n[ ] testar"));
  EXPECT_EQ(r.detalhe, QStringLiteral("3 passos"));
  EXPECT_FALSE(chamar(QStringLiteral("plano_de_trabalho"), {{"passos", Json::array()}}).ok);
}

// The question waits for the hook without holding the event loop, and tells
// the model what to do without an answer.
TEST_F(RamosDaWeb, PerguntaAPessoa) {
  EXPECT_FALSE(ferramentas.temRamo(QStringLiteral("perguntar_a_pessoa")));
  // Options are trimmed and compared without regard to case, and empty ones are dropped. " sqlite
  // " therefore repeats "SQLite", and the four entries leave two choices, with the first spelling
  // kept.
  const Json args{{"pergunta", "Qual banco?"}, {"opcoes", Json::array({"SQLite", " sqlite ", "Postgres", ""})}};
  // With no responder the call still succeeds. The text tells the model not to ask again and to
  // pick a reversible option, so the turn goes on instead of stopping at an error.
  const RespostaFerramenta semTela = chamar(QStringLiteral("perguntar_a_pessoa"), args);
  EXPECT_TRUE(semTela.ok);
  EXPECT_EQ(semTela.texto, QStringLiteral("Ninguém pode responder agora (não há tela para perguntar nesta execução). Não "
                                          "pergunte de novo: siga com a opção mais segura e reversível entre \"SQLite\", "
                                          "\"Postgres\" e diga claramente, na resposta, qual escolheu e por quê."));

  QList<PerguntaParaPessoa> vistas;
  std::optional<QString> resposta = QStringLiteral(" Postgres ");
  // The lambda holds references to vistas and resposta, so changing resposta later changes what
  // the next question gets. TearDown removes the responder, since both variables die with this
  // test.
  PerguntasAPessoa::responder() = [&](PerguntaParaPessoa p) -> QCoro::Task<std::optional<QString>> {
    vistas << p;
    // Answered later, from the event loop, as a dialog would.
    QTimer t;
    t.setSingleShot(true);
    t.start(10);
    // The coroutine gives control back to the event loop here and resumes when the timer fires.
    // The timer lives in the coroutine's own frame, so it stays alive during the wait.
    co_await qCoro(&t, &QTimer::timeout);
    co_return resposta;
  };
  EXPECT_TRUE(ferramentas.temRamo(QStringLiteral("perguntar_a_pessoa")));
  const RespostaFerramenta escolheu = chamar(QStringLiteral("perguntar_a_pessoa"), args);
  EXPECT_EQ(escolheu.texto, QStringLiteral("A pessoa escolheu: \"Postgres\"."));
  EXPECT_EQ(escolheu.rotulo, QStringLiteral("Pessoa respondeu: Postgres"));
  ASSERT_EQ(vistas.size(), 1);
  EXPECT_EQ(vistas[0].opcoes, (QStringList{QStringLiteral("SQLite"), QStringLiteral("Postgres")}));
  EXPECT_TRUE(vistas[0].permitirOutra);
  // The answer is trimmed but then compared exactly: " Postgres " matched the option, while
  // "postgres" is reported as free text. This is stricter than the comparison used to remove
  // repeated options.
  resposta = QStringLiteral("postgres");
  EXPECT_EQ(chamar(QStringLiteral("perguntar_a_pessoa"), args).texto,
            QStringLiteral("A pessoa respondeu com texto livre (fora das opções): \"postgres\"."));

  // No answer in time.
  const auto limite = PerguntasAPessoa::limite();
  // The responder needs 10 ms and the limit is now 1 ms, so the wait runs out first. The old limit
  // is put back right after, because it is shared and the later questions need time to be
  // answered.
  PerguntasAPessoa::limite() = std::chrono::milliseconds(1);
  const RespostaFerramenta tarde = chamar(QStringLiteral("perguntar_a_pessoa"), args);
  EXPECT_EQ(tarde.rotulo, QStringLiteral("Sem resposta da pessoa"));
  EXPECT_TRUE(tarde.texto.contains(QStringLiteral("a pessoa não respondeu a tempo ou fechou a pergunta")));
  PerguntasAPessoa::limite() = limite;

  Json fechada = args;
  // The text "FALSE" is accepted as false whatever its letter case. The number 0 is not taken as a
  // boolean and leaves the default, which allows another answer.
  fechada["permitir_outra"] = "FALSE";
  chamar(QStringLiteral("perguntar_a_pessoa"), fechada);
  EXPECT_FALSE(vistas.last().permitirOutra);
  fechada["permitir_outra"] = 0;
  chamar(QStringLiteral("perguntar_a_pessoa"), fechada);
  EXPECT_TRUE(vistas.last().permitirOutra);

  // Bad options, each with its sentence.
  const std::pair<Json, QString> ruins[] = {
      {Json::array({"A", " a ", "a"}), QStringLiteral("opcoes precisa ter de 2 a 6 textos distintos (chegaram 1).")},
      {Json::array({"1", "2", "3", "4", "5", "6", "7"}), QStringLiteral("(chegaram 7)")},
      {Json::array({"curta", std::string(201, 'o')}), QStringLiteral("Cada opção deve ser curta (até 200 caracteres).")},
      {Json("A ou B"), QStringLiteral("opcoes precisa ser uma lista de 2 a 6 textos curtos.")},
  };
  // The counts in the sentences are taken after cleaning: "A", " a " and "a" are one option, not
  // three. The 201-character option is one over the limit of 200.
  for (const auto &[opcoes, frase] : ruins) {
    const RespostaFerramenta r = chamar(QStringLiteral("perguntar_a_pessoa"), {{"pergunta", "?"}, {"opcoes", opcoes}});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.texto.contains(frase)) << r.texto.toStdString();
  }
  // A line break inside an option becomes a space, so each option stays on one line. The character
  // U+202E is expected to come through unchanged.
  EXPECT_EQ(PerguntasAPessoa::opcoesValidas(Json::array({"linha\num", "b\u202e"})),
            (QStringList{QStringLiteral("linha um"), QStringLiteral("b\u202e")}));
}

// A link or project file goes to the system's opener; previews, refusals
// and missing files never reach it, and a program file is confirmed each
// time.
TEST_F(RamosDaWeb, AbrirNoAparelho) {
  EXPECT_FALSE(ferramentas.temRamo(QStringLiteral("abrir_no_aparelho")));
  QList<QUrl> abertos;
  // The hook only collects the addresses and reports success, so nothing is really opened on the
  // machine running the tests.
  ferramentas.ganchos.abrirNoAparelho = [&abertos](QUrl u) {
    abertos << u;
    return true;
  };
  EXPECT_TRUE(ferramentas.temRamo(QStringLiteral("abrir_no_aparelho")));
  QStringList exigidos, confirmados;
  // Two different gates are recorded apart: exigir is the ordinary request, confirmar the one made
  // each time for files that run. Which list an entry lands in is what the test checks.
  ganchosDePermissoes().exigir = [&exigidos](QString porta, QString pedido) -> QCoro::Task<void> {
    exigidos << porta + QStringLiteral(": ") + pedido;
    co_return;
  };
  ganchosDePermissoes().confirmar = [&confirmados](QString, QString pedido, QString, QString) -> QCoro::Task<void> {
    confirmados << pedido;
    co_return;
  };
  escrever(QStringLiteral("leia.md"), "oi");
  escrever(QStringLiteral("desenho.svg"), "<svg/>");
  escrever(QStringLiteral("instalar.sh"), "echo");
  // The link sits inside the project but leads outside it. It has to be refused, so the location
  // must be judged after following links and not from the path as written.
  QFile::link(QStringLiteral("/etc/hostname"), pasta + QStringLiteral("/fora"));

  const RespostaFerramenta link = chamar(QStringLiteral("abrir_no_aparelho"), {{"alvo", "https://exemplo.com.br/a"}});
  EXPECT_TRUE(link.ok);
  EXPECT_EQ(link.texto, QStringLiteral("Aberto no aplicativo padrão deste aparelho: https://exemplo.com.br/a"));
  const RespostaFerramenta arquivo = chamar(QStringLiteral("abrir_no_aparelho"), {{"alvo", "leia.md"}});
  EXPECT_TRUE(arquivo.ok);
  EXPECT_EQ(arquivo.rotulo, QStringLiteral("Abriu leia.md"));
  const RespostaFerramenta programa = chamar(QStringLiteral("abrir_no_aparelho"), {{"alvo", "instalar.sh"}});
  EXPECT_TRUE(programa.ok);
  // Only the web link and the document appear here. The script went through confirmar alone and is
  // not asked about twice.
  EXPECT_EQ(exigidos, (QStringList{QStringLiteral("aplicativos: abrir https://exemplo.com.br/a"),
                                   QStringLiteral("aplicativos: abrir ") + pasta + QStringLiteral("/leia.md")}));
  EXPECT_EQ(confirmados, QStringList{QStringLiteral("abrir ") + pasta + QStringLiteral("/instalar.sh")});
  ASSERT_EQ(abertos.size(), 3);
  // The opener gets the resolved path. The expected value is resolved in the same way, since the
  // temporary folder may itself be reached through a link.
  EXPECT_EQ(abertos[1], QUrl::fromLocalFile(QFileInfo(pasta + QStringLiteral("/leia.md")).canonicalFilePath()));

  // An SVG is shown as a preview in the app and does not reach the opener, which is why the count
  // of opened addresses is still three at the end.
  const RespostaFerramenta previa = chamar(QStringLiteral("abrir_no_aparelho"), {{"alvo", "desenho.svg"}});
  EXPECT_TRUE(previa.ok);
  EXPECT_EQ(previa.rotulo, QStringLiteral("Prévia pronta: desenho.svg"));
  // An ftp address is not accepted as a link, so it is treated as a file name and reported as not
  // found. The loopback address gets the same sentence the page reader uses for internal ones.
  const std::pair<const char *, QString> recusas[] = {
      {"", QStringLiteral("Informe o link ou arquivo a abrir.")},
      {"http://localhost:3000/", CercaDePagina::kInterna},
      {"ftp://x.exemplo.com/a", QStringLiteral("Arquivo não encontrado: ")},
      {"fora", QStringLiteral("Esse arquivo está fora da pasta do projeto: ")},
      {"sumido.txt", QStringLiteral("Arquivo não encontrado: ")},
  };
  for (const auto &[alvo, frase] : recusas) {
    const RespostaFerramenta r = chamar(QStringLiteral("abrir_no_aparelho"), {{"alvo", alvo}});
    EXPECT_FALSE(r.ok) << alvo;
    EXPECT_TRUE(r.texto.contains(frase)) << r.texto.toStdString();
  }
  EXPECT_EQ(abertos.size(), 3);
}

// Every type Windows (or a desktop here) runs on opening is confirmed each
// time, whatever its letter case or the dots and blanks Windows drops from
// the name's end; documents and pictures go through the gate's plain ask.
TEST_F(RamosDaWeb, AbrirNoAparelhoConfirmaTodoTipoQueRoda) {
  ferramentas.ganchos.abrirNoAparelho = [](QUrl) { return true; };
  QStringList exigidos, confirmados;
  ganchosDePermissoes().exigir = [&exigidos](QString, QString pedido) -> QCoro::Task<void> {
    exigidos << pedido;
    co_return;
  };
  ganchosDePermissoes().confirmar = [&confirmados](QString, QString pedido, QString, QString) -> QCoro::Task<void> {
    confirmados << pedido;
    co_return;
  };
  // Beside the list of types, the last entries cover letter case and name endings: "LEIA.COM" in
  // capitals, "b.exe." with a final dot and "d.cmd. ." with dots and a blank. Each must be
  // recognised as the type left once those endings are dropped.
  const char *programas[] = {
      "a.exe",  "a.com",  "a.pif",   "a.hta",   "a.wsf",   "a.cpl",  "a.msc",         "a.reg",   "a.scr",
      "a.msi",  "a.msp",  "a.jar",   "a.js",    "a.jse",   "a.vbs",  "a.vbe",         "a.ws",    "a.wsh",
      "a.ps1",  "a.psm1", "a.bat",   "a.cmd",   "a.lnk",   "a.appx", "a.msix",        "a.application",
      "a.gadget", "a.scf", "a.inf",  "a.chm",   "a.hlp",   "a.url",  "a.settingcontent-ms", "a.appref-ms",
      "a.sh",   "a.desktop", "a.AppImage", "LEIA.COM", "b.exe.", "d.cmd. .",
  };
  // The counterexamples: "exe" is a name without an extension, and in "a.exe.txt" the last
  // extension decides, so both count as documents.
  const char *documentos[] = {"a.txt", "a.png", "a.pdf", "a.docx", "exe", "a.exe.txt"};
  for (const char *nome : programas) escrever(QString::fromUtf8(nome), "x");
  for (const char *nome : documentos) escrever(QString::fromUtf8(nome), "x");
  for (const char *nome : programas) {
    // Emptied for each file, so that a size of 1 means this file was confirmed exactly once.
    confirmados.clear();
    const RespostaFerramenta r = chamar(QStringLiteral("abrir_no_aparelho"), {{"alvo", nome}});
    EXPECT_TRUE(r.ok) << nome << ": " << r.texto.toStdString();
    EXPECT_EQ(confirmados.size(), 1) << nome;
  }
  // Removes the entry left by the last program. From here the list must stay empty through all the
  // documents.
  confirmados.clear();
  for (const char *nome : documentos) {
    exigidos.clear();
    const RespostaFerramenta r = chamar(QStringLiteral("abrir_no_aparelho"), {{"alvo", nome}});
    EXPECT_TRUE(r.ok) << nome << ": " << r.texto.toStdString();
    EXPECT_EQ(exigidos.size(), 1) << nome;
  }
  EXPECT_TRUE(confirmados.isEmpty()) << confirmados.join(u',').toStdString();
}

// The browser and device branches are offered only while their hooks are
// set, ask their gates with the Parts' sentences and turn the services'
// answers into results; the device action is checked before the gate.
TEST_F(RamosDaWeb, NavegadorEAparelhoPelosGanchos) {
  const QStringList nomes = {QStringLiteral("ver_navegador_aberto"), QStringLiteral("capturar_navegador"),
                             QStringLiteral("agir_no_navegador"), QStringLiteral("ver_aparelho"),
                             QStringLiteral("controlar_aparelho")};
  // Checked before any hook is set and again after all are set, so each name is seen both hidden
  // and offered.
  for (const QString &n : nomes) EXPECT_FALSE(ferramentas.temRamo(n)) << n.toStdString();

  std::optional<QString> aba;
  // Records which conversation the dispatcher asked about; it must be the context's "c1", since
  // the open tab belongs to a conversation.
  QString vistaNaConversa;
  ferramentas.ganchos.lerAbaAberta = [&](QString conversa) -> QCoro::Task<std::optional<QString>> {
    vistaNaConversa = conversa;
    co_return std::optional<QString>(aba);  // a copy: co_return moves what it names
  };
  std::optional<QString> captura;
  ferramentas.ganchos.capturarAbaAberta = [&]() -> QCoro::Task<std::optional<QString>> {
    co_return std::optional<QString>(captura);
  };
  Json argumentosDaAba;
  QString respostaDaAba;
  ferramentas.ganchos.agirNaAba = [&](QString, Json args) -> QCoro::Task<QString> {
    argumentosDaAba = args;
    co_return QString(respostaDaAba);
  };
  Json tela{{"janela", "Bloco de notas"}, {"controles", Json::array()}};
  ferramentas.ganchos.aparelho.observar = [&]() -> QCoro::Task<Json> { co_return Json(tela); };
  Json feitoNoAparelho;
  Json respostaDoAparelho{{"ok", true}};
  ferramentas.ganchos.aparelho.agir = [&](QString acao, Json args) -> QCoro::Task<Json> {
    feitoNoAparelho = args;
    // The action name that reaches the device is stored beside the arguments in one object. A
    // later check can then compare the cleaned name with the raw one the model sent.
    feitoNoAparelho["acao_recebida"] = json::u8(acao);
    co_return Json(respostaDoAparelho);
  };
  QStringList exigidos;
  ganchosDePermissoes().exigir = [&exigidos](QString porta, QString pedido) -> QCoro::Task<void> {
    exigidos << porta + QStringLiteral(": ") + pedido;
    co_return;
  };
  for (const QString &n : nomes) EXPECT_TRUE(ferramentas.temRamo(n)) << n.toStdString();

  // The open tab.
  RespostaFerramenta r = chamar(QStringLiteral("ver_navegador_aberto"), Json::object());
  // aba is still empty, which stands for a conversation with no open page. That is a failure with
  // its own sentence and not an empty success.
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.texto, QStringLiteral("Não há uma página aberta no navegador desta conversa."));
  EXPECT_EQ(vistaNaConversa, QStringLiteral("c1"));
  aba = QStringLiteral("Título: Loja\nTexto: preços");
  r = chamar(QStringLiteral("ver_navegador_aberto"), Json::object());
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.texto, *aba);
  EXPECT_EQ(r.detalhe, QStringLiteral("Navegador conectado ao Vexora"));

  // Its picture: none, a file the capture saved, an answer that is not JSON.
  r = chamar(QStringLiteral("capturar_navegador"), Json::object());
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.rotulo, QStringLiteral("Não capturou o navegador"));
  escrever(QStringLiteral("print.png"), "\x89PNG-bytes");
  // The capture hook answers with JSON text that says where the picture was saved. The tool has to
  // read that file and attach its content in base64; the ten bytes written above must come back
  // unchanged.
  captura = QString::fromStdString(
      Json{{"path", json::u8(pasta + QStringLiteral("/print.png"))}, {"mime", "image/png"}, {"bytes", 10}}.dump());
  r = chamar(QStringLiteral("capturar_navegador"), Json::object());
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.texto, QStringLiteral("Print da aba ativa anexado abaixo."));
  ASSERT_EQ(r.imagens.size(), 1u);
  EXPECT_EQ(r.imagens[0].mime, QStringLiteral("image/png"));
  EXPECT_EQ(QByteArray::fromBase64(r.imagens[0].b64.toLatin1()), QByteArray("\x89PNG-bytes"));
  // Text that is not JSON is passed on as it is, as a successful answer without a picture.
  captura = QStringLiteral("sem print {");
  r = chamar(QStringLiteral("capturar_navegador"), Json::object());
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.texto, QStringLiteral("sem print {"));
  EXPECT_TRUE(r.imagens.empty());

  // An action in the tab: the whole map goes on; an error is a failure.
  r = chamar(QStringLiteral("agir_no_navegador"), {{"acao", " "}});
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.texto.endsWith(QStringLiteral("Informe a ação."))) << r.texto.toStdString();
  // The hook returns nothing but text, so success or failure has to be told from the sentence.
  // This one must make the call fail, and "Ação concluída." must make it succeed.
  respostaDaAba = QStringLiteral("Não foi possível agir no navegador: elemento sumiu");
  r = chamar(QStringLiteral("agir_no_navegador"), {{"acao", "clicar"}, {"seletor", "#comprar"}});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.rotulo, QStringLiteral("Falhou no navegador"));
  // The selector is not needed to describe the action, but it has to reach the tab, so the
  // arguments must be handed on whole.
  EXPECT_EQ(json::str(argumentosDaAba, "seletor"), QStringLiteral("#comprar"));
  respostaDaAba = QStringLiteral("Ação concluída.");
  r = chamar(QStringLiteral("agir_no_navegador"), {{"acao", "clicar"}});
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.detalhe, QStringLiteral("clicar"));
  // Reading, capturing and acting each have their own sentence at the browser gate. They are
  // recorded by the fixture's autorizar, while the device tools use exigir, set in this test.
  EXPECT_TRUE(pedidos.contains(QStringLiteral("navegador: ler a aba aberta no navegador")));
  EXPECT_TRUE(pedidos.contains(QStringLiteral("navegador: capturar a aba aberta no navegador")));
  EXPECT_TRUE(pedidos.contains(QStringLiteral("navegador: agir no navegador: clicar")));

  // The screen.
  r = chamar(QStringLiteral("ver_aparelho"), Json::object());
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.detalhe, QStringLiteral("Bloco de notas"));
  EXPECT_EQ(Json::parse(r.texto.toStdString()), tela);

  // Device actions: the refusals name the fault and reach neither gate nor
  // device.
  const std::pair<Json, QString> recusas[] = {
      {Json{{"acao", "apagar_tudo"}}, QStringLiteral("Ação de aparelho desconhecida: apagar_tudo")},
      {Json{{"acao", "digitar"}, {"texto", "  "}}, QStringLiteral("digitar precisa do campo texto.")},
      {Json{{"acao", "digitar"}, {"texto", std::string(8001, 'a')}},
       QStringLiteral("O texto passa do limite de 8 mil caracteres.")},
  };
  const qsizetype exigidosAntes = exigidos.size();
  for (const auto &[args, frase] : recusas) {
    r = chamar(QStringLiteral("controlar_aparelho"), args);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.texto.endsWith(frase)) << r.texto.toStdString();
  }
  EXPECT_EQ(exigidos.size(), exigidosAntes);
  // The value stays null until the device hook runs for the first time, so this shows that none of
  // the refused actions got there.
  EXPECT_TRUE(feitoNoAparelho.is_null());

  // The action is trimmed and put in lower case before use: " CLICAR " is reported, asked about
  // and sent on as "clicar". The coordinates arrive unchanged.
  r = chamar(QStringLiteral("controlar_aparelho"), {{"acao", " CLICAR "}, {"x", 10}, {"y", 20}});
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.rotulo, QStringLiteral("Executou clicar"));
  EXPECT_EQ(r.texto, QStringLiteral("Ação executada no aparelho."));
  EXPECT_EQ(json::str(feitoNoAparelho, "acao_recebida"), QStringLiteral("clicar"));
  EXPECT_EQ(feitoNoAparelho.value("x", 0), 10);
  // The text "true" is not the boolean true, so the action counts as failed. The message, trimmed,
  // becomes the answer.
  respostaDoAparelho = Json{{"ok", "true"}, {"mensagem", "  janela sem foco  "}};
  // Runs of blanks, tabs and line breaks shrink to one space in the short description, so what the
  // person sees at the gate stays on one line: "digitar: olá mundo".
  r = chamar(QStringLiteral("controlar_aparelho"), {{"acao", "digitar"}, {"texto", " olá\n\t mundo "}});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.texto, QStringLiteral("janela sem foco"));
  EXPECT_EQ(r.detalhe, QStringLiteral("digitar: olá mundo"));
  // The full list in order: one request for the reading and one for each of the two valid actions.
  // An entry from a refused action would break the comparison.
  EXPECT_EQ(exigidos, (QStringList{QStringLiteral("controle_aparelho: ler os controles visíveis da tela"),
                                   QStringLiteral("controle_aparelho: clicar"),
                                   QStringLiteral("controle_aparelho: digitar: olá mundo")}));
}

// An invitation to another chat is kept for this conversation with the
// project's name; the same title in other letters replaces the card, and the
// newest three stay.
TEST_F(RamosDaWeb, SugestaoDeOutroChat) {
  // The store is one object for the whole process, so cards outlive a test. The check for an empty
  // list below relies on no other test having left cards under "c1".
  SugestoesDeZade &s = SugestoesDeZade::instance();
  RespostaFerramenta r = chamar(QStringLiteral("sugerir_novo_zade"), {{"titulo", "Login"}, {"prompt", "  "}});
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.texto.endsWith(QStringLiteral("O convite precisa de título e prompt."))) << r.texto.toStdString();
  EXPECT_TRUE(s.de(QStringLiteral("c1")).isEmpty());

  r = chamar(QStringLiteral("sugerir_novo_zade"),
             {{"titulo", " Refatorar o login "}, {"prompt", "Refatore o login."}, {"motivo", "Outro assunto."}});
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.rotulo, QStringLiteral("Sugeriu um chat: Refatorar o login"));
  // The answer tells the model that the decision belongs to the person and that it should carry
  // on, so the turn does not wait on the card.
  EXPECT_EQ(r.texto, QStringLiteral("Ofereci à pessoa abrir \"Refatorar o login\" em proj. O card está na tela dela; "
                                    "quem decide abrir é ela. Siga com o que estava fazendo e NÃO fique esperando "
                                    "resposta disso."));
  EXPECT_EQ(r.detalhe, QStringLiteral("proj"));
  QList<SugestaoDeZade> l = s.de(QStringLiteral("c1"));
  ASSERT_EQ(l.size(), 1);
  EXPECT_TRUE(l[0].id.startsWith(QStringLiteral("sug-")));
  EXPECT_EQ(l[0].pasta, QStringLiteral("proj"));
  EXPECT_EQ(l[0].motivo, QStringLiteral("Outro assunto."));

  // The same title in capitals replaces the first card, so the count stays at one and the prompt
  // is the new one.
  chamar(QStringLiteral("sugerir_novo_zade"), {{"titulo", "REFATORAR O LOGIN"}, {"prompt", "De novo."}});
  l = s.de(QStringLiteral("c1"));
  ASSERT_EQ(l.size(), 1);
  EXPECT_EQ(l[0].prompt, QStringLiteral("De novo."));
  // With the login card already there, these three make four. The oldest is dropped, leaving
  // "Dois", "Três" and "Quatro" in order of arrival, so the first entry is the oldest one kept.
  for (const char *t : {"Dois", "Três", "Quatro"}) chamar(QStringLiteral("sugerir_novo_zade"), {{"titulo", t}, {"prompt", "p"}});
  l = s.de(QStringLiteral("c1"));
  ASSERT_EQ(l.size(), 3);
  EXPECT_EQ(l[0].titulo, QStringLiteral("Dois"));

  // Without a project the card is still accepted. The detail says so, and the sentence leaves out
  // the part with " em " that would name the project.
  contexto.projeto.reset();
  r = chamar(QStringLiteral("sugerir_novo_zade"), {{"titulo", "Sem projeto"}, {"prompt", "p"}});
  EXPECT_EQ(r.detalhe, QStringLiteral("Sem projeto"));
  EXPECT_FALSE(r.texto.contains(QStringLiteral(" em ")));
  // Dismisses the cards left under "c1", since TearDown does not touch this store and a repeated
  // run has to start with an empty list.
  for (const SugestaoDeZade &x : s.de(QStringLiteral("c1"))) s.dispensar(x.id);
}
