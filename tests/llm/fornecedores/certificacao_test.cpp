// The coding certification: its verdict, signature and filler as tables, and
// the six proofs run over the three model API transports against a scripted
// compliant model on the loopback, each flaw switched on alone.
#include "llm/fornecedores/certificacao_modelo.h"

#include "data/base/pastas.h"
#include "support/rodar.h"
#include "tools/modelos/modelo_homologavel.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

using modelos::ModeloHomologavel;
using modelos::ServidorDeModelos;

namespace {

// Dereferences the parse result without checking it, so the literal passed in must be valid JSON.
Json j(const char *t) { return *json::ler(std::string(t)); }

// The id, kind and URL set here feed the environment signature, so changing one of them also
// changes the digest pinned in AssinaturaDoAmbiente. The model info does not:
// AvaliarLeOQueFoiGuardado signs a profile with empty info and expects the match to hold once the
// info is filled in.
ProviderProfile perfilCom(const Json &info) {
  ProviderProfile p;
  p.id = QStringLiteral("p1");
  p.kind = ProviderKind::anthropic;
  p.baseUrl = QStringLiteral("https://api.exemplo.com/v1");
  p.modelInfo = info;
  return p;
}

// Hashes the UTF-8 bytes and returns lowercase hex, the form in which the digests are written in
// the tables.
QString sha(const QString &t) {
  return QString::fromLatin1(QCryptographicHash::hash(t.toUtf8(), QCryptographicHash::Sha256).toHex());
}

TEST(CertificacaoRegras, AssinaturaDoAmbiente) {
  ProviderProfile p = perfilCom(Json::object());
  // The digest of the compact text in its fixed member order.
  EXPECT_EQ(CertificacaoDeModelo::assinaturaAmbiente(QStringLiteral(" Modelo-X "), p),
            "1e188260bb94a4b4ab6710c91572ef3416028f673bdc0ff44fbe410ca7e57aec");
  // The baseline for the table below. Each row alters one input and says whether the signature
  // must stay equal to this one.
  const QString base = CertificacaoDeModelo::assinaturaAmbiente(QStringLiteral("Modelo-X"), p);

  // The callback receives the profile, model name and client version by reference, so a row can
  // change whichever it is about. Padding and letter case in the URL are ignored, and so is
  // padding around the model name, but the case of the model name counts. A version of blanks
  // equals no version.
  struct Caso {
    const char *nome;
    std::function<void(ProviderProfile &, QString &, QString &)> mudar;
    bool igual;
  } casos[] = {
      {"caixa da url", [](ProviderProfile &q, QString &, QString &) { q.baseUrl = "  HTTPS://API.exemplo.com/V1 "; }, true},
      {"espaços do modelo", [](ProviderProfile &, QString &m, QString &) { m = "\tModelo-X\n"; }, true},
      {"caixa do modelo", [](ProviderProfile &, QString &m, QString &) { m = "modelo-x"; }, false},
      {"outro caminho", [](ProviderProfile &q, QString &, QString &) { q.baseUrl = "https://api.exemplo.com/v2"; }, false},
      {"preset", [](ProviderProfile &q, QString &, QString &) { q.presetId = "deepseek"; }, false},
      {"tipo", [](ProviderProfile &q, QString &, QString &) { q.kind = ProviderKind::gemini; }, false},
      {"id", [](ProviderProfile &q, QString &, QString &) { q.id = "p2"; }, false},
      {"versão", [](ProviderProfile &, QString &, QString &v) { v = "1.0"; }, false},
      {"versão em branco", [](ProviderProfile &, QString &, QString &v) { v = "  "; }, true},
  };
  for (const Caso &c : casos) {
    // Fresh copies for each row, so that one row's change cannot leak into the next comparison.
    ProviderProfile q = p;
    QString modelo = QStringLiteral("Modelo-X"), versao;
    c.mudar(q, modelo, versao);
    EXPECT_EQ(CertificacaoDeModelo::assinaturaAmbiente(modelo, q, versao) == base, c.igual) << c.nome;
  }

  // Pins the signature of an official-account profile, which is identified here by its runtime id
  // and has no URL set. A digest literal, unlike a comparison of two computed values, also catches
  // a change that shifts every signature alike and would orphan the results already stored.
  ProviderProfile oficial;
  oficial.id = QStringLiteral("claude");
  oficial.access = ProviderAccess::contaOficial;
  oficial.runtimeId = QStringLiteral("claude");
  EXPECT_EQ(CertificacaoDeModelo::assinaturaAmbiente(QStringLiteral("sonnet"), oficial, QStringLiteral(" 2.1.328 ")),
            "c0e1e8b9f9355935aed63fb619a1a1525e822ab78ec9e06709078facd2164141");
}

// Builds the stored form of all six proofs. Passing false fails only the resume proof, which gives
// a record that is complete in number but not in outcome.
Json seisProvas(bool ultimaPassou = true) {
  Json p = Json::object();
  for (ProvaCode c : todasAsProvasCode())
    p[json::u8(nomeDe(c))] = {{"aprovado", c == ProvaCode::retomada ? ultimaPassou : true}, {"detalhe", "ok"}};
  return p;
}

TEST(CertificacaoRegras, AvaliarLeOQueFoiGuardado) {
  ProviderProfile base = perfilCom(Json::object());
  const QString assinatura = CertificacaoDeModelo::assinaturaAmbiente(QStringLiteral("m"), base);
  // Wraps the proofs in a stored approval for model "m". The stored reason is a dummy "x" that no
  // row expects back: for a record stored as approved, the reason has to be worked out again from
  // the proofs and the signature.
  auto aprovado = [&](Json provas, const QString &ass) {
    return Json{{"m", {{"certificacao_code", {{"estado", "aprovado"}, {"motivo", "x"}, {"quando", "2025-03-05T14:07:09.123Z"},
                                              {"assinatura_ambiente", json::u8(ass)}, {"provas", std::move(provas)}}}}}};
  };
  // Two near misses of a full approval: one lacks the resume proof, the other holds the text
  // "true" where a boolean is required. Neither may count as approved.
  Json cinco = seisProvas();
  cinco.erase("retomada");
  Json textoVerdadeiro = seisProvas();
  textoVerdadeiro["streaming"]["aprovado"] = "true";

  using E = EstadoCertificacaoCode;
  // An empty expected signature skips the environment check, which is why the record signed
  // "outra" is approved in the second row and only declared in the third. The last column counts
  // the proofs read, not those that passed, so a record with one failed proof still shows 6.
  // Malformed values have to fall back to the unknown state instead of throwing.
  struct Caso {
    const char *nome;
    Json info;
    QString esperada;
    E estado;
    const char *motivo;
    size_t provas;
  } casos[] = {
      {"aprovado aqui", aprovado(seisProvas(), assinatura), assinatura, E::aprovado,
       "Matriz Code completa comprovada neste ambiente.", 6},
      {"sem conferir o ambiente", aprovado(seisProvas(), QStringLiteral("outra")), QString(), E::aprovado,
       "Matriz Code completa comprovada neste ambiente.", 6},
      {"outro ambiente", aprovado(seisProvas(), QStringLiteral("outra")), assinatura, E::declarado,
       "A homologação pertence a outro ambiente ou versão do cliente.", 6},
      {"cinco provas", aprovado(cinco, assinatura), assinatura, E::declarado,
       "A aprovação antiga não contém as seis provas exigidas.", 5},
      {"uma reprovada", aprovado(seisProvas(false), assinatura), assinatura, E::declarado,
       "A aprovação antiga não contém as seis provas exigidas.", 6},
      {"aprovado em texto", aprovado(textoVerdadeiro, assinatura), assinatura, E::declarado,
       "A aprovação antiga não contém as seis provas exigidas.", 6},
      {"reprovado sem motivo", j(R"({"m":{"certificacao_code":{"estado":"reprovado"}}})"), assinatura, E::reprovado,
       "A sonda não recebeu tool calling.", 0},
      {"reprovado com motivo", j(R"({"m":{"certificacao_code":{"estado":"reprovado","motivo":"falhou","provas":{"ferramentas":{"aprovado":false}}}}})"),
       assinatura, E::reprovado, "falhou", 1},
      {"declarado segue as ferramentas", j(R"({"m":{"tools":true,"certificacao_code":{"estado":"declarado"}}})"),
       assinatura, E::declarado, "O servidor declarou ferramentas, mas a sonda ainda não rodou.", 0},
      {"tipos errados", j(R"({"m":{"certificacao_code":{"estado":5,"provas":[],"quando":"ontem","assinatura_ambiente":12}}})"),
       assinatura, E::desconhecido, "Ainda não foi comprovado que este modelo chama ferramentas.", 0},
      {"sem ferramentas", j(R"({"m":{"tools":false}})"), assinatura, E::reprovado,
       "O provedor declarou que este modelo não usa ferramentas.", 0},
      {"tools em texto", j(R"({"m":{"tools":"false"}})"), assinatura, E::desconhecido,
       "Ainda não foi comprovado que este modelo chama ferramentas.", 0},
      {"entrada que não é objeto", j(R"({"m":[1,2]})"), assinatura, E::desconhecido,
       "Ainda não foi comprovado que este modelo chama ferramentas.", 0},
      {"informação que não é objeto", j(R"([{"m":{}}])"), assinatura, E::desconhecido,
       "Ainda não foi comprovado que este modelo chama ferramentas.", 0},
  };
  for (const Caso &c : casos) {
    ProviderProfile p = perfilCom(c.info);
    const CertificacaoCode r = CertificacaoDeModelo::avaliar(p, QStringLiteral("m"), c.esperada);
    EXPECT_EQ(r.estado, c.estado) << c.nome;
    EXPECT_EQ(r.motivo, QString::fromUtf8(c.motivo)) << c.nome;
    EXPECT_EQ(r.provas.size(), c.provas) << c.nome;
    // A result may call itself complete only in the approved state; a declared one with six proofs
    // read is still incomplete.
    EXPECT_EQ(r.completa(), c.estado == E::aprovado) << c.nome;
  }

  ProviderProfile p = perfilCom(aprovado(seisProvas(), assinatura));
  const CertificacaoCode lida = CertificacaoDeModelo::avaliar(p, QStringLiteral("m"), assinatura);
  // Fatal on purpose, since the next line dereferences the optional.
  ASSERT_TRUE(lida.quando);
  EXPECT_EQ(lida.quando->toString(Qt::ISODateWithMs), "2025-03-05T14:07:09.123Z");
  // A date that cannot be parsed has to come back as no date at all, while the rest of the record
  // is still read.
  EXPECT_FALSE(CertificacaoDeModelo::avaliar(perfilCom(j(R"({"m":{"certificacao_code":{"estado":"reprovado","quando":"ontem"}}})")),
                                             QStringLiteral("m"), QString())
                   .quando);
}

TEST(CertificacaoRegras, GravarSubstituiSoOResultado) {
  // The old certification carries a stray member, "velho", that must vanish because the result is
  // replaced as a whole and not merged. The members beside it and the other models' entries, even
  // one that is a list, must survive.
  ProviderProfile p = perfilCom(j(R"({"m":{"context_window":65536,"tools":true,"certificacao_code":{"velho":1}},"outro":{"x":1},"lista":[1]})"));
  ProvasCode provas;
  provas.definir(ProvaCode::ferramentas, {true, "a"});
  provas.definir(ProvaCode::streaming, {false, "b"});
  provas.definir(ProvaCode::ferramentas, {true, "c"}); // keeps its place
  // Returns the result and also writes it into the profile, so both are checked below.
  const CertificacaoCode c = CertificacaoDeModelo::_gravar(p, QStringLiteral("m"), EstadoCertificacaoCode::reprovado,
                                                           QStringLiteral("motivo"), QStringLiteral("abc"), provas);
  EXPECT_EQ(json::texto(p.modelInfo["outro"]), R"({"x":1})");
  EXPECT_EQ(json::texto(p.modelInfo["lista"]), "[1]");
  const Json &e = p.modelInfo["m"];
  EXPECT_EQ(e["context_window"], 65536);
  EXPECT_EQ(e["tools"], true);
  const Json &cc = e["certificacao_code"];
  // Collects the keys in iteration order, which proves two things at once: the member order is
  // fixed and the old "velho" is gone.
  std::vector<std::string> chaves;
  for (auto it = cc.begin(); it != cc.end(); ++it) chaves.push_back(it.key());
  EXPECT_EQ(chaves, (std::vector<std::string>{"estado", "motivo", "quando", "assinatura_ambiente", "ambiente", "provas"}));
  // The system name is a fixed "windows" in the expected text, whichever host runs the test. For a
  // profile reached by API, the runtime is the name of the provider kind.
  EXPECT_EQ(json::texto(cc["ambiente"]), R"({"contrato":1,"sistema":"windows","runtime":"anthropic"})");
  // Redefining the tools proof replaced its detail "a" with "c" but left it ahead of streaming.
  EXPECT_EQ(json::texto(cc["provas"]),
            R"({"ferramentas":{"aprovado":true,"detalhe":"c"},"streaming":{"aprovado":false,"detalhe":"b"}})");
  EXPECT_TRUE(QString::fromStdString(cc["quando"].get<std::string>()).endsWith(u'Z'));
  ASSERT_TRUE(c.quando);
  // The stored text ends in Z, so the returned time has to be in UTC as well for the two to agree.
  EXPECT_EQ(c.quando->timeSpec(), Qt::UTC);

  // Written for a model whose entry is not an object, with no signature and
  // no proofs; a tool profile keeps its version.
  ProviderProfile q = perfilCom(j(R"({"m":"texto"})"));
  // With an official account, the runtime written to the environment is the runtime id, "codex",
  // and not the provider kind that perfilCom sets.
  q.access = ProviderAccess::contaOficial;
  q.runtimeId = QStringLiteral("codex");
  CertificacaoDeModelo::_gravar(q, QStringLiteral("m"), EstadoCertificacaoCode::aprovado, QStringLiteral("x"), QString(), {});
  // Without a signature or proofs, only three of the six members are written; the others are left
  // out instead of being stored empty.
  EXPECT_EQ(q.modelInfo["m"]["certificacao_code"].size(), 3u);
  // A signature brings the environment block with it even when there are no proofs, and the client
  // version is stored without its padding.
  CertificacaoDeModelo::_gravar(q, QStringLiteral("m"), EstadoCertificacaoCode::aprovado, QStringLiteral("x"),
                                QStringLiteral("s"), {}, QStringLiteral(" 0.169.0 "));
  EXPECT_EQ(json::texto(q.modelInfo["m"]["certificacao_code"]["ambiente"]),
            R"({"contrato":1,"sistema":"windows","runtime":"codex","versao_runtime":"0.169.0"})");
}

TEST(CertificacaoRegras, PedidoValido) {
  // The defaults describe a well-formed call to the probe tool, so a row spells out only what it
  // breaks.
  auto pedido = [](const char *args, const char *nome = "vexora_sonda_code", bool invalido = false) {
    PedidoFerramenta p;
    p.id = QStringLiteral("c1");
    p.nome = QString::fromUtf8(nome);
    p.argumentos = j(args);
    p.argumentosInvalidos = invalido;
    return p;
  };
  // The round may arrive as an integer or as its decimal text, because models vary in how they
  // send numbers. A real such as 2.0 is refused even though it equals 2, and so is true for round
  // 1. The value must match exactly, with no trimming or case folding, and there must be one call,
  // no more and no fewer.
  struct Caso {
    const char *nome;
    std::vector<PedidoFerramenta> pedidos;
    int rodada;
    bool valido;
  } casos[] = {
      {"número", {pedido(R"({"rodada":1,"valor":"vexora-x"})")}, 1, true},
      {"texto", {pedido(R"({"rodada":"2","valor":"vexora-x"})")}, 2, true},
      {"rodada errada", {pedido(R"({"rodada":2,"valor":"vexora-x"})")}, 1, false},
      {"fração", {pedido(R"({"rodada":2.5,"valor":"vexora-x"})")}, 2, false},
      {"real inteiro", {pedido(R"({"rodada":2.0,"valor":"vexora-x"})")}, 2, false},
      {"lógico", {pedido(R"({"rodada":true,"valor":"vexora-x"})")}, 1, false},
      {"sem rodada", {pedido(R"({"valor":"vexora-x"})")}, 1, false},
      {"valor com espaço", {pedido(R"({"rodada":1,"valor":" vexora-x"})")}, 1, false},
      {"valor em caixa alta", {pedido(R"({"rodada":1,"valor":"VEXORA-X"})")}, 1, false},
      {"outra ferramenta", {pedido(R"({"rodada":1,"valor":"vexora-x"})", "ler_arquivo")}, 1, false},
      {"argumentos ilegíveis", {pedido(R"({"rodada":1,"valor":"vexora-x"})", "vexora_sonda_code", true)}, 1, false},
      {"argumentos que não são objeto", {pedido(R"([1,"vexora-x"])")}, 1, false},
      {"duas chamadas", {pedido(R"({"rodada":1,"valor":"vexora-x"})"), pedido(R"({"rodada":1,"valor":"vexora-x"})")}, 1, false},
      {"nenhuma", {}, 1, false},
  };
  for (const Caso &c : casos)
    EXPECT_EQ(CertificacaoDeModelo::_pedidoValido(c.pedidos, c.rodada, QStringLiteral("vexora-x")).has_value(), c.valido)
        << c.nome;
  PedidoFerramenta enorme = pedido(R"({"rodada":1})");
  // An argument of 10 MiB (10 << 20 characters) must simply be refused as a mismatch.
  enorme.argumentos["valor"] = std::string(10 << 20, 'a');
  EXPECT_FALSE(CertificacaoDeModelo::_pedidoValido({enorme}, 1, QStringLiteral("vexora-x")));
}

TEST(CertificacaoRegras, LimiteDeContextoConfigurado) {
  // context_window is read first, and context_length serves when the former is negative or null.
  // Digits in text are accepted, padded or not. Zero, 10^12 and 2^63, which is one past the
  // largest qint64, give no limit. The value 65535 is returned as it is: the minimum of 65536 is
  // enforced later, by the long-context proof.
  struct Caso {
    const char *info;
    std::optional<qint64> limite;
  } casos[] = {
      {R"({"m":{"context_window":65536}})", 65536},
      {R"({"m":{"context_window":"65536"}})", 65536},
      {R"({"m":{"context_window":" 65536 "}})", 65536},
      {R"({"m":{"context_window":-1,"context_length":"131072"}})", 131072},
      {R"({"m":{"context_window":0}})", std::nullopt},
      {R"({"m":{"context_window":1e12}})", std::nullopt},
      {R"({"m":{"context_window":1000000000000}})", std::nullopt},
      {R"({"m":{"context_window":9223372036854775808}})", std::nullopt},
      {R"({"m":{"context_window":"abc"}})", std::nullopt},
      {R"({"m":{"context_window":null,"context_length":1000000}})", 1000000},
      {R"({"m":{"context_window":[65536]}})", std::nullopt},
      {R"({"m":{"context_window":65535}})", 65535},
      {R"({"m":{}})", std::nullopt},
      {R"({"m":65536})", std::nullopt},
      {R"({"outro":{"context_window":65536}})", std::nullopt},
  };
  for (const Caso &c : casos)
    EXPECT_EQ(CertificacaoDeModelo::_limiteContextoConfigurado(perfilCom(j(c.info)), QStringLiteral("m")), c.limite)
        << c.info;
}

// The filler takes seven eighths of the limit and leaves the rest free: 65536 - 8192 = 57344, and
// 1000000 - 125000 = 875000. Rows without a digest check only the length and the shape.
TEST(CertificacaoRegras, EnchimentoDoContexto) {
  struct Caso {
    qint64 limite;
    qsizetype tamanho;
    const char *digest; // of the text for the marker "vexora-teste", computed apart
  } casos[] = {
      {65536, 57344, "d2ccb7580bbe3c77222b56cdfd98b587209ef17d77d1f2a774b441eddb7f0a3c"},
      {1000000, 875000, "a5353a60ddd02d95098f6aaf7718d89c3575af63e5d0962562ebca517518832e"},
      {131072, 131072 - 16384, nullptr},
      {70000, 70000 - 8750, nullptr},
  };
  for (const Caso &c : casos) {
    const QString t = CertificacaoDeModelo::_contextoParaLimite(c.limite, QStringLiteral("vexora-teste"));
    EXPECT_EQ(t.size(), c.tamanho) << c.limite;
    // The marker comes last, so a model that loses the end of a long input cannot repeat it.
    EXPECT_TRUE(t.endsWith(QStringLiteral("\nMARCADOR_FINAL=vexora-teste"))) << c.limite;
    // The header states the total length of the text, header and marker included, so the padding
    // between them has to be cut to an exact size.
    EXPECT_TRUE(t.startsWith(QStringLiteral("JANELA_MINIMA_COMPROVADA=65536; LIMITE_CERTIFICADO=") +
                             QString::number(c.limite) + QStringLiteral("; ORCAMENTO_ASCII_CONSERVADOR=") +
                             QString::number(c.tamanho) + u'\n'))
        << c.limite;
    bool ascii = true;
    // With ASCII alone, one QChar is one UTF-8 byte, so the length checked above is also the
    // number of bytes the text adds to a request.
    for (QChar ch : t) ascii = ascii && ch.unicode() < 128;
    EXPECT_TRUE(ascii) << c.limite;
    if (c.digest) {
      EXPECT_EQ(sha(t), QString::fromLatin1(c.digest)) << c.limite;
    }
  }
  // The number is written in base 36: 1331 = 1*1296 + 0*36 + 35, which gives the digits 1, 0 and
  // z.
  EXPECT_EQ(CertificacaoDeModelo::marcadorPara(36 * 36 + 35), "vexora-10z");
  // The challenge is the first 24 hex digits of the SHA-256 of the marker; "abc" is the standard
  // test input for that hash.
  EXPECT_EQ(CertificacaoDeModelo::_desafio(QStringLiteral("abc")), "ba7816bf8f01cfea414140de");
}

TEST(CertificacaoRegras, LerSeExisteSoUmArquivoComumPequeno) {
  QTemporaryDir d;
  ASSERT_TRUE(d.isValid());
  auto caminho = [&](const char *n) { return QDir(d.path()).filePath(QString::fromUtf8(n)); };
  {
    // The inner scope closes the file, and so flushes it, before it is read back.
    QFile f(caminho("marca.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(" vexora-abc\n");
  }
  // The content comes back untouched, spaces and line break included; any trimming is left to the
  // caller.
  EXPECT_EQ(CertificacaoDeModelo::_lerSeExiste(caminho("marca.txt")), " vexora-abc\n");
  EXPECT_EQ(CertificacaoDeModelo::_lerSeExiste(caminho("ausente.txt")), "");
  // A directory gives the same empty text as a missing file, so a caller cannot tell the two
  // apart.
  EXPECT_EQ(CertificacaoDeModelo::_lerSeExiste(d.path()), "");
#ifdef Q_OS_UNIX
  // The link is refused for being a link: its target is the very file that was read without
  // trouble above.
  ASSERT_TRUE(QFile::link(caminho("marca.txt"), caminho("elo.txt")));
  EXPECT_EQ(CertificacaoDeModelo::_lerSeExiste(caminho("elo.txt")), "");
  // Reading this device never reaches an end, so following the link would hang the test or exhaust
  // memory.
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), caminho("zero.txt")));
  EXPECT_EQ(CertificacaoDeModelo::_lerSeExiste(caminho("zero.txt")), "");
  // Opening a FIFO for reading normally blocks until a writer appears, and there is none here. The
  // file type has to be settled without such a wait.
  ASSERT_EQ(::mkfifo(QFile::encodeName(caminho("fila.txt")).constData(), 0600), 0);
  EXPECT_EQ(CertificacaoDeModelo::_lerSeExiste(caminho("fila.txt")), ""); // returns at once
  {
    QFile f(caminho("grande.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The cast comes before the shift because 2 << 30 does not fit in a 32-bit int. The 2 GiB file
    // must be turned away for its size, not loaded.
    ASSERT_TRUE(f.resize(qint64(2) << 30)); // sparse: no disk is used
  }
  EXPECT_EQ(CertificacaoDeModelo::_lerSeExiste(caminho("grande.txt")), "");
  {
    QFile f(caminho("teto.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A file of exactly 65536 bytes is still accepted and has to be read whole, not cut short.
    f.write(QByteArray(64 * 1024, 'a'));
  }
  EXPECT_EQ(CertificacaoDeModelo::_lerSeExiste(caminho("teto.txt")).size(), 64 * 1024);
#endif
}

// ---------------------------------------------------------------- runs

struct Via {
  // The name becomes part of the test name, so it must be unique and use only letters, digits and
  // underscores. The suffix is the API path that the transport expects after the server's address.
  const char *nome;
  ProviderKind tipo;
  const char *sufixo;
};

// Runs the whole certification against the loopback server. The deadline scale and the folders are
// process-wide state, changed in SetUp and put back in TearDown, so tests using this fixture must
// not run in parallel within one process.
class CertificacaoPorTransporte : public ::testing::TestWithParam<Via> {
protected:
  void SetUp() override {
    ASSERT_TRUE(servidor.iniciar());
    // The server's time scale and the probe's deadlines below shrink by the same factor. Changing
    // only one would upset the balance between reply times and deadlines that the timeout and
    // cancellation proofs depend on.
    servidor.definirEscalaDeTempo(0.01);
    modelo.instalarEm(servidor);
    CertificacaoDeModelo::prazos().escala = 0.01;
    ASSERT_TRUE(temporaria.isValid());
    Pastas p = Pastas::atuais();
    // Saved before the redirection, because TearDown restores the folders from this copy.
    original = p;
    p.temporaria = temporaria.path();
    Pastas::definir(p);
  }
  void TearDown() override {
    CertificacaoDeModelo::prazos().escala = 1.0;
    Pastas::definir(original);
    // The probe has to clean up after itself in every test, failed proofs included. Hidden entries
    // are listed too, so a leftover dot file also counts.
    EXPECT_TRUE(QDir(temporaria.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
  }

  // The limit goes into the model info, where the long-context proof looks for it. The display
  // name is there only to show that writing the result leaves its neighbours alone.
  ProviderProfile perfil(qint64 limite = 65536) {
    ProviderProfile p;
    p.id = QStringLiteral("homologavel");
    p.kind = GetParam().tipo;
    p.baseUrl = servidor.url() + QString::fromUtf8(GetParam().sufixo);
    p.model = QStringLiteral("m1");
    p.modelInfo = Json{{"m1", {{"context_window", limite}, {"nome", "Modelo Um"}}}};
    return p;
  }

  // The profile is taken by reference because the probe writes its result into it. The transport
  // is built first, from the profile's JSON form, so whatever should affect the transport must be
  // set before this call.
  CertificacaoCode sondar(ProviderProfile &p) {
    const PerfilDoTransporte t = PerfilDoTransporte::deJson(p.toJson());
    return rodar(CertificacaoDeModelo::sondarCompleta(QStringLiteral("sk-teste"), QStringLiteral("m1"), p,
                                                      transportFor(t)));
  }

  // Lists the stored proofs in the order they were written, which a lookup by name would not
  // reveal.
  static QStringList ordem(const ProviderProfile &p) {
    QStringList l;
    const Json &provas = p.modelInfo["m1"]["certificacao_code"]["provas"];
    for (auto it = provas.begin(); it != provas.end(); ++it) l << QString::fromStdString(it.key());
    return l;
  }

  ServidorDeModelos servidor;
  ModeloHomologavel modelo;
  QTemporaryDir temporaria;
  Pastas original;
};

TEST_P(CertificacaoPorTransporte, ModeloQueCumpreTudoEAprovado) {
  ProviderProfile p = perfil();
  const CertificacaoCode c = sondar(p);
  EXPECT_EQ(c.estado, EstadoCertificacaoCode::aprovado) << c.motivo.toStdString();
  EXPECT_TRUE(c.completa());
  for (const auto &[k, v] : c.provas) EXPECT_TRUE(v.aprovado) << nomeDe(k).toStdString() << ": " << v.detalhe.toStdString();
  EXPECT_EQ(c.motivo, "Matriz Code completa aprovada.");
  EXPECT_EQ(ordem(p), (QStringList{"ferramentas", "streaming", "timeout", "contextoLongo", "retomada", "cancelamento"}));
  const Json &cc = p.modelInfo["m1"]["certificacao_code"];
  EXPECT_EQ(cc["estado"], "aprovado");
  EXPECT_EQ(p.modelInfo["m1"]["nome"], "Modelo Um");
  // Computed from the profile after the run: writing the result into the model info must not alter
  // the signature, or the approval would invalidate itself.
  EXPECT_EQ(QString::fromStdString(cc["assinatura_ambiente"].get<std::string>()),
            CertificacaoDeModelo::assinaturaAmbiente(QStringLiteral("m1"), p));
  EXPECT_EQ(json::texto(cc["ambiente"]), std::string(R"({"contrato":1,"sistema":"windows","runtime":")") +
                                             json::u8(nomeDe(p.kind)) + "\"}");
  EXPECT_EQ(cc["provas"]["contextoLongo"]["detalhe"],
            "Janela mínima declarada de 65536 tokens preservou o marcador com 57344 caracteres ASCII conservadores.");
  // Read back in the same environment; in another one it is only declared.
  EXPECT_TRUE(CertificacaoDeModelo::avaliar(p, QStringLiteral("m1"), CertificacaoDeModelo::assinaturaAmbiente(QStringLiteral("m1"), p))
                  .completa());
  // A longer base URL is enough to make another environment, so the same stored approval drops to
  // declared.
  ProviderProfile outro = p;
  outro.baseUrl += QStringLiteral("/outro");
  EXPECT_EQ(CertificacaoDeModelo::avaliar(outro, QStringLiteral("m1"),
                                          CertificacaoDeModelo::assinaturaAmbiente(QStringLiteral("m1"), outro))
                .estado,
            EstadoCertificacaoCode::declarado);
  // Nine requests at most: three tool turns and six single ones.
  EXPECT_EQ(servidor.pedidos().size(), 9);
}

TEST_P(CertificacaoPorTransporte, JanelaDeUmMilhaoChegaInteira) {
  ProviderProfile p = perfil(1000000);
  const CertificacaoCode c = sondar(p);
  EXPECT_TRUE(c.completa()) << c.motivo.toStdString();
  // Stops here if the proof is absent, since the next line dereferences the lookup's result.
  ASSERT_TRUE(c.provas.achar(ProvaCode::contextoLongo));
  EXPECT_EQ(c.provas.achar(ProvaCode::contextoLongo)->detalhe,
            "Janela mínima declarada de 1000000 tokens preservou o marcador com 875000 caracteres ASCII conservadores.");
  bool inteiro = false;
  // The detail text alone does not prove that the filler was sent. One recorded body must hold the
  // filler's header and exceed 875000 bytes, since the request wraps the text in JSON of its own.
  for (const auto &pedido : servidor.pedidos())
    inteiro = inteiro || (pedido.corpo.size() > 875000 && pedido.corpo.contains("LIMITE_CERTIFICADO=1000000;"));
  EXPECT_TRUE(inteiro);
}

TEST_P(CertificacaoPorTransporte, CadaFalhaDerrubaSoSuaProva) {
  using F = ModeloHomologavel::Falhas;
  // The callback may switch on a flaw, lower the configured limit or shrink the model's window. A
  // null detail beside an expected failure means that only the start of the message is checked.
  struct Caso {
    const char *nome;
    std::function<void(F &, qint64 &, qint64 &)> ligar;
    std::optional<ProvaCode> falha; // none: everything passes
    const char *detalhe;
  } casos[] = {
      {"rodada em texto", [](F &f, qint64 &, qint64 &) { f.rodadaComoTexto = true; }, std::nullopt, nullptr},
      {"termina antes do prazo", [](F &f, qint64 &, qint64 &) { f.terminaAntesDoPrazo = true; }, ProvaCode::timeout,
       "O stream terminou antes do deadline controlado."},
      {"confirma em minúsculas", [](F &f, qint64 &, qint64 &) { f.confirmaEmMinusculas = true; }, ProvaCode::retomada,
       "A instância original não confirmou o estado a persistir."},
      {"perde o marcador", [](F &f, qint64 &, qint64 &) { f.perdeOMarcador = true; }, ProvaCode::retomada,
       "A nova requisição não recuperou o estado persistido."},
      {"erro na contagem", [](F &f, qint64 &, qint64 &) { f.erroNaContagem = true; }, ProvaCode::cancelamento, nullptr},
      {"limite abaixo do mínimo", [](F &, qint64 &l, qint64 &) { l = 65535; }, ProvaCode::contextoLongo,
       "Configure context_window/context_length antes da homologação."},
      {"janela menor que a declarada", [](F &, qint64 &, qint64 &janela) { janela = 40000; }, ProvaCode::contextoLongo,
       "O limite configurado de 65536 tokens não foi comprovado."},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.nome);
    // The model is shared by all rows, so the flaws of the previous row have to be cleared first.
    modelo.falhas = {};
    // The default window, 2^30, is far above the declared 65536 and never interferes; only the
    // last row lowers it, to 40000.
    qint64 limite = 65536, janela = 1 << 30;
    c.ligar(modelo.falhas, limite, janela);
    modelo.janela = janela;
    ProviderProfile p = perfil(limite);
    const CertificacaoCode r = sondar(p);
    // All six proofs are recorded even when one fails, so apart from the tools proof a failure
    // does not stop the run.
    EXPECT_EQ(r.provas.size(), 6u);
    for (const auto &[k, v] : r.provas) {
      const bool deveFalhar = c.falha && k == *c.falha;
      EXPECT_EQ(v.aprovado, !deveFalhar) << nomeDe(k).toStdString() << ": " << v.detalhe.toStdString();
      if (deveFalhar && c.detalhe) {
        EXPECT_EQ(v.detalhe, QString::fromUtf8(c.detalhe));
      }
      if (deveFalhar && !c.detalhe) {
        EXPECT_TRUE(v.detalhe.startsWith(QStringLiteral("Cancelamento falhou: ")));
      }
    }
    // One failed proof rejects the whole certification. The overall reason is then a general
    // sentence, and the specific cause stays in that proof's detail.
    EXPECT_EQ(r.estado, c.falha ? EstadoCertificacaoCode::reprovado : EstadoCertificacaoCode::aprovado);
    EXPECT_EQ(r.motivo, c.falha ? QStringLiteral("Uma ou mais provas da matriz Code falharam.")
                                : QStringLiteral("Matriz Code completa aprovada."));
  }
}

// The tools proof is the gate for the rest: when it fails, no other proof is run or stored, and
// its own detail becomes the overall reason instead of the general sentence.
TEST_P(CertificacaoPorTransporte, FerramentasReprovadasEncerramARodada) {
  using F = ModeloHomologavel::Falhas;
  struct Caso {
    const char *nome;
    std::function<void(F &)> ligar;
    const char *detalhe;
  } casos[] = {
      {"duas chamadas", [](F &f) { f.duasChamadasNaRodada1 = true; },
       "A primeira rodada não pediu a ferramenta com os argumentos esperados."},
      {"id repetido", [](F &f) { f.idRepetidoNaRodada2 = true; },
       "A segunda rodada não consumiu o retorno executado da primeira."},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.nome);
    modelo.falhas = {};
    c.ligar(modelo.falhas);
    servidor.limpar();
    ProviderProfile p = perfil();
    const CertificacaoCode r = sondar(p);
    EXPECT_EQ(r.estado, EstadoCertificacaoCode::reprovado);
    EXPECT_EQ(r.motivo, QString::fromUtf8(c.detalhe));
    EXPECT_EQ(ordem(p), QStringList{"ferramentas"});
    EXPECT_EQ(p.modelInfo["m1"]["certificacao_code"]["motivo"], c.detalhe);
  }
  // A model the provider says uses no tools (read by the OpenAI-compatible
  // transport) is not asked anything.
  if (GetParam().tipo != ProviderKind::openai) return;
  // Drops the requests recorded by the loop above, so that the empty list expected below speaks
  // for this run alone.
  servidor.limpar();
  ProviderProfile p = perfil();
  // Has to be set before sondar, which builds the transport from the profile as it stands at that
  // moment.
  p.modelInfo["m1"]["tools"] = false;
  const CertificacaoCode r = sondar(p);
  EXPECT_EQ(r.motivo, "O transporte não implementa tool calling.");
  EXPECT_TRUE(servidor.pedidos().isEmpty());
}

// Runs each of the four parameterised tests once per transport, twelve in all. The lambda replaces
// the default numeric suffix with the transport's name, so a failure shows at once which API it
// concerns.
INSTANTIATE_TEST_SUITE_P(Transportes, CertificacaoPorTransporte,
                         ::testing::Values(Via{"openai", ProviderKind::openai, "/v1"},
                                           Via{"anthropic", ProviderKind::anthropic, "/v1"},
                                           Via{"gemini", ProviderKind::gemini, "/v1beta"}),
                         [](const auto &info) { return std::string(info.param.nome); });

} // namespace
