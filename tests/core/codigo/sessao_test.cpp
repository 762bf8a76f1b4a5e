/*
 * Checks the language-server client from raw bytes up to whole sessions. The Quadros and Uris
 * tests call the frame reader, the message writer and the path helpers directly, with no process
 * involved. The Sessao tests start a fake server executable whose argument selects how it behaves,
 * send it requests through the session and look at the answer or the exception. Coroutines are
 * carried to their end by rodar, so the test bodies read in order. Checks that a process is gone
 * need its pid, which is read while the session still exists.
 */
#include "core/codigo/lsp.h"
#include "core/codigo/achar_executavel.h"
#include "core/codigo/sessao_lsp.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"
#include "apoio.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

ServidorLsp falso(const QString &modo) {
  return ServidorLsp{QStringLiteral("falso"), aoLadoDoTeste(VEXORA_LSP_FALSO), {modo}};
}

// prazo is in milliseconds. A server that never answers initialize makes this throw instead of
// returning a session, which the "mudo" case relies on.
std::unique_ptr<_SessaoLsp> abrir(const QString &modo, const QString &raiz, int prazo = 5000) {
  return rodar(_SessaoLsp::iniciar(falso(modo), raiz, prazo));
}

// Turns the outcome of a task into one string, so a single EXPECT_EQ checks both the exception
// type and its text. A wrong type or a missing failure yields a different sentence, which then
// shows up in the test output. The handler for E has to come first, or the std::exception one
// would also take the errors derived from it.
template <class E> QString falhaDe(QCoro::Task<Json> &&t) {
  try {
    rodar(std::move(t));
  } catch (const E &e) {
    return e.texto();
  } catch (const std::exception &e) {
    return QStringLiteral("outro tipo: ") + QString::fromUtf8(e.what());
  }
  return QStringLiteral("não falhou");
}

} // namespace

TEST(Quadros, SoEntregaMensagensInteirasEmOrdem) {
  const QByteArray corpo = QStringLiteral(R"({"id":1,"result":"ação"})").toUtf8();
  // The length counts UTF-8 bytes, not characters: the body has 24 characters, but ç and ã take
  // two bytes each, so the header says 26.
  const QByteArray um = "Content-Length: " + QByteArray::number(corpo.size()) + "\r\n\r\n" + corpo;
  LeitorDeQuadros l;
  // Split inside the two-byte "ç": nothing before the last byte.
  for (qsizetype i = 0; i + 1 < um.size(); ++i) {
    l.acrescentar(um.mid(i, 1));
    ASSERT_FALSE(l.proximo()) << i;
  }
  // One append finishes the first frame and brings two more, so the reader must keep what follows
  // a complete message. The third frame also has a lower-case header name, no space after the
  // colon and a second header.
  l.acrescentar(um.right(1) + um + "content-length:2\r\nContent-Type: x\r\n\r\n{}");
  // The declarators are initialised left to right, so a, b and c hold the messages in order of
  // arrival.
  auto a = l.proximo(), b = l.proximo(), c = l.proximo();
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ((*a)["result"], "ação");
  EXPECT_EQ(*a, *b);
  EXPECT_EQ(*c, Json::object());
  EXPECT_FALSE(l.proximo());
  // A header block without a length is skipped.
  l.acrescentar("X-Nada: 1\r\n\r\nContent-Length: 2\r\n\r\n[]");
  auto d = l.proximo();
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->is_array());
}

// Each row must fail with its own reason. The 70000000 length is refused from the header alone,
// with one body byte received, and 9000 bytes without a blank line count as an endless header. The
// bytes ED A0 80 encode the surrogate U+D800 and C0 AF is an overlong "/"; both are invalid UTF-8
// even inside a JSON string.
TEST(Quadros, OQueEstouraOTetoOuNaoEJsonQuebraOLeitor) {
  struct Caso {
    const char *nome;
    QByteArray bytes;
    const char *falha;
  } casos[] = {
      {"comprimento", "Content-Length: 70000000\r\n\r\n{", "acima do limite"},
      {"sem fim", QByteArray(9000, 'a'), "cabeçalho sem fim"},
      {"utf8", "Content-Length: 3\r\n\r\n\xff{}", "não é UTF-8"},
      {"surrogate inside a text", "Content-Length: 5\r\n\r\n\"\xed\xa0\x80\"", "não é UTF-8"},
      {"overlong", "Content-Length: 4\r\n\r\n\"\xc0\xaf\"", "não é UTF-8"},
      {"json", "Content-Length: 3\r\n\r\n{x}", "não é JSON"},
  };
  for (const Caso &c : casos) {
    LeitorDeQuadros l;
    l.acrescentar(c.bytes);
    EXPECT_FALSE(l.proximo()) << c.nome;
    EXPECT_TRUE(l.falha().contains(QString::fromUtf8(c.falha))) << c.nome << " " << l.falha().toStdString();
    // A broken reader also lets go of its buffer, so a bad stream holds no memory.
    EXPECT_EQ(l.guardados(), 0) << c.nome;
  }
}

TEST(Quadros, MensagensSaemNaOrdemDasChavesECompactas) {
  // The comparison is byte for byte and the expected order is not alphabetical, so it breaks if
  // Json starts sorting its keys or adds spaces.
  const QByteArray q = emQuadro(PedidoLsp{7, QStringLiteral("textDocument/hover"), Json::object()}.paraJson());
  EXPECT_EQ(q, QByteArray("Content-Length: 66\r\n\r\n"
                          R"({"jsonrpc":"2.0","id":7,"method":"textDocument/hover","params":{}})"));
  EXPECT_EQ(renderizarLsp(Json::parse(R"({"code":-32601,"message":"method not found"})")),
            QStringLiteral("{code: -32601, message: method not found}"));
}

TEST(Uris, SoArquivoLocalSemHostConsultaOuFragmentoViraCaminho) {
  EXPECT_EQ(caminhoDeUri(QStringLiteral("file:///tmp/a%20b.cpp")), QStringLiteral("/tmp/a b.cpp"));
  EXPECT_EQ(caminhoDeUri(QStringLiteral("file://localhost/tmp/a.cpp")), QStringLiteral("/tmp/a.cpp"));
  // A path comes back only when the URI names nothing more than a local file: another host, a
  // query, a fragment, another scheme or a relative path all give an empty result.
  for (const char *u : {"file://outro/tmp/a.cpp", "file:///tmp/a.cpp?x=1", "file:///tmp/a.cpp#l1",
                        "untitled:Untitled-1", "https://x/a.cpp", "file:relativo"})
    EXPECT_FALSE(caminhoDeUri(QString::fromUtf8(u))) << u;
  EXPECT_EQ(linguagemLsp(QStringLiteral("a.H")), QStringLiteral("cpp"));
  EXPECT_EQ(linguagemLsp(QStringLiteral("Makefile")), QStringLiteral("plaintext"));
}

// Each test gets its own temporary folder. Sessions are locals of the test body, so they are
// destroyed before the folder is removed.
class Sessao : public ::testing::Test {
protected:
  QTemporaryDir pasta;
};

TEST_F(Sessao, RespondeEmQualquerFormaDeQuadro) {
  for (const char *modo : {"normal", "partido", "juntos", "minusculo"}) {
    auto s = abrir(QString::fromUtf8(modo), pasta.path());
    EXPECT_EQ(s->capacidades()["callHierarchyProvider"], true) << modo;
    Json p = Json::object();
    p["texto"] = "ção";
    const Json r = rodar(s->pedir(QStringLiteral("eco"), p));
    EXPECT_EQ(r["metodo"], "eco") << modo;
    EXPECT_EQ(r["params"]["texto"], "ção") << modo;
    const qint64 pid = s->pid();
    rodar(s->fechar());
    s.reset();
    EXPECT_TRUE(processoSumiu(pid)) << modo;
  }
}

TEST_F(Sessao, ErroDoServidorEhFalhaDeEstadoComOErroEscrito) {
  auto s = abrir(QStringLiteral("normal"), pasta.path());
  EXPECT_EQ(falhaDe<ErroDeEstadoLsp>(s->pedir(QStringLiteral("falhar"), Json::object())),
            QStringLiteral("{code: -32601, message: method not found}"));
}

TEST_F(Sessao, RespostaAtrasadaEhDescartadaEAProximaChega) {
  auto s = abrir(QStringLiteral("normal"), pasta.path());
  EXPECT_EQ(falhaDe<ErroDeTempoLsp>(s->pedir(QStringLiteral("atrasar"), Json::object(), 200)),
            QStringLiteral("O servidor de linguagem não respondeu a atrasar."));
  // The session survives the timeout, and this answer must be the one to eco, not the late one to
  // atrasar.
  const Json r = rodar(s->pedir(QStringLiteral("eco"), Json::object()));
  EXPECT_EQ(r["metodo"], "eco");
}

TEST_F(Sessao, QuedaComExplicacaoFalhaOPedidoComEla) {
  auto s = abrir(QStringLiteral("normal"), pasta.path());
  const qint64 pid = s->pid();
  EXPECT_EQ(falhaDe<ErroDeEstadoLsp>(s->pedir(QStringLiteral("cair"), Json::object())),
            QStringLiteral("falhou: o índice está corrompido"));
  EXPECT_TRUE(s->encerrada());
  // Later requests fail at once with the same sentence.
  EXPECT_EQ(falhaDe<ErroDeEstadoLsp>(s->pedir(QStringLiteral("eco"), Json::object())),
            QStringLiteral("falhou: o índice está corrompido"));
  // Closing a session whose server has already died must still finish normally.
  rodar(s->fechar());
  EXPECT_TRUE(processoSumiu(pid));
}

TEST_F(Sessao, MensagemInvalidaEncerraASessaoNaHoraNomeandoOServidor) {
  for (const char *metodo : {"lixo", "grande", "semfim"}) {
    auto s = abrir(QStringLiteral("normal"), pasta.path(), 60000);
    const qint64 pid = s->pid();
    QElapsedTimer t;
    t.start();
    const QString f = falhaDe<ErroDeEstadoLsp>(s->pedir(QString::fromUtf8(metodo), Json::object()));
    EXPECT_TRUE(f.startsWith(QStringLiteral("O servidor de linguagem falso mandou uma mensagem inválida (")))
        << metodo << " " << f.toStdString();
    EXPECT_LT(t.elapsed(), 30000) << metodo;  // not the request's 60 s limit
    // No fechar here: destroying the session must be enough to end the process.
    s.reset();
    EXPECT_TRUE(processoSumiu(pid)) << metodo;
  }
}

// Here the server asks and the client answers; "respostas" returns what the client sent back. Two
// configuration items get two nulls, and an unsupported method gets -32601, the JSON-RPC code for
// method not found.
TEST_F(Sessao, PedidosDoServidorSaoRespondidos) {
  auto s = abrir(QStringLiteral("pedidos"), pasta.path());
  EXPECT_TRUE(s->progredindo());
  const Json r = rodar(s->pedir(QStringLiteral("respostas"), Json::object()));
  ASSERT_EQ(r.size(), 3u) << r.dump();
  EXPECT_EQ(r[0]["id"], 900);
  EXPECT_TRUE(r[0]["result"].is_null());
  EXPECT_EQ(r[1]["result"], Json::parse("[null,null]"));
  EXPECT_EQ(r[2]["id"], 1);
  EXPECT_EQ(r[2]["error"]["code"], -32601);
  rodar(s->pedir(QStringLiteral("fimDoProgresso"), Json::object()));
  EXPECT_TRUE(rodar(s->esperarFimDoProgresso(1000)));
}

// rust-analyzer runs a project's build scripts and procedural macros to
// read it: it starts with them off, and its configuration requests get the
// same settings back rather than an empty answer that would mean defaults.
TEST_F(Sessao, RustAnalyzerComecaSemRodarCodigoDoProjeto) {
  Lsp::acharExecutavel = [](const QString &nome) -> std::optional<QString> {
    if (nome == u"rust-analyzer") return aoLadoDoTeste(VEXORA_LSP_FALSO);
    return std::nullopt;
  };
  std::optional<ServidorLsp> servidor = Lsp::descobrir(QStringLiteral("src/main.rs"));
  // Restored before the first ASSERT, because a failed ASSERT leaves the test at once and later
  // tests would inherit the replaced lookup.
  Lsp::acharExecutavel = _acharNoPath;
  ASSERT_TRUE(servidor);
  // Only the arguments change, so the session still starts with the options that descobrir chose.
  // The fake server echoes them in its capabilities.
  servidor->argumentos = {QStringLiteral("pedidos")};
  auto s = rodar(_SessaoLsp::iniciar(*servidor, pasta.path(), 5000));
  const Json esperado = Json::parse(R"({"cargo":{"buildScripts":{"enable":false}},"procMacro":{"enable":false},"checkOnSave":false})");
  EXPECT_EQ(s->capacidades()["experimental"]["opcoesRecebidas"], esperado);
  const Json r = rodar(s->pedir(QStringLiteral("respostas"), Json::object()));
  ASSERT_EQ(r.size(), 3u) << r.dump();
  EXPECT_EQ(r[1]["result"], Json::array({esperado, nullptr}));
}

TEST_F(Sessao, DiagnosticosTardiosSubstituemALista) {
  escrever(pasta.filePath(QStringLiteral("a.py")), "x = 1\n");
  auto s = abrir(QStringLiteral("normal"), pasta.path());
  rodar(s->abrirDocumento(pasta.filePath(QStringLiteral("a.py"))));
  // Asked by another spelling of the same place.
  const Json d = rodar(s->esperarDiagnosticos(pasta.path() + QStringLiteral("/./a.py"), 5000));
  ASSERT_EQ(d.size(), 1u) << d.dump();
  EXPECT_EQ(d[0]["message"], "erro de verdade");
}

// The document is never opened, so no diagnostics arrive. An empty list would read as a file
// without errors, hence the exception.
TEST_F(Sessao, DiagnosticosQueNaoVemSaoTempoEsgotadoNaoListaVazia) {
  escrever(pasta.filePath(QStringLiteral("a.py")), "x = 1\n");
  auto s = abrir(QStringLiteral("normal"), pasta.path());
  EXPECT_EQ(falhaDe<ErroDeTempoLsp>(s->esperarDiagnosticos(pasta.filePath(QStringLiteral("a.py")), 200)),
            QStringLiteral("O servidor falso não publicou os diagnósticos de a.py a tempo."));
}

TEST_F(Sessao, ServidorQueNaoIniciaOuNaoFechaEhMorto) {
  // initialize never answered: the failure comes, the server goes.
  try {
    auto s = abrir(QStringLiteral("mudo"), pasta.path(), 300);
    FAIL() << "iniciou";
  } catch (const ErroDeTempoLsp &e) {
    EXPECT_EQ(e.texto(), QStringLiteral("O servidor de linguagem não respondeu a initialize."));
  }
  // The failed start left no session to ask for a pid, so the process is looked up by its command
  // line. The check repeats for up to 10 s because the process may take a moment to go.
  EXPECT_TRUE(QTest::qWaitFor([] {
    QProcess ps;
    ps.start(QStringLiteral("pgrep"), {QStringLiteral("-f"), QStringLiteral("vexora-lsp-falso mudo")});
    ps.waitForFinished();
    return ps.readAllStandardOutput().trimmed().isEmpty();
  }, 10000));
  auto s = abrir(QStringLiteral("surdo"), pasta.path());
  const qint64 pid = s->pid();
  rodar(s->fechar());
  EXPECT_FALSE(processoVivo(pid) && QFileInfo::exists(QStringLiteral("/proc/%1/cmdline").arg(pid)) &&
               s->pid() != 0);
  s.reset();
  EXPECT_TRUE(processoSumiu(pid));
}
