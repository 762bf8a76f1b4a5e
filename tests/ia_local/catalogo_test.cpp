#include "hf_de_teste.h"
#include "ia_local/catalogo_ia_local.h"
#include "ia_local/tls_ia_local.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"
#include "tools/executor/executor_falso.h"
#include "tools/huggingface/huggingface_falso.h"
#include "tools/servico/servico_falso.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Gives empty bytes when the file can't be opened, so a missing file looks like an empty one. The
// comparisons below expect non-empty content, which makes a missing file fail them.
QByteArray lerArquivo(const QString &caminho) {
  QFile f(caminho);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The text goes between the brackets as it is, so a caller can pass several entries joined by
// commas, or elements that are not objects at all.
QString documento(const QString &modelos) {
  return QStringLiteral(R"({"formato":"vexora.ia-local.catalogo.v1","atualizado":"2026-01-01","modelos":[)") + modelos +
         QStringLiteral("]}");
}

// The size is inserted without quotes, so the caller picks its JSON kind: 10 gives a number, while
// 10 wrapped in escaped quotes gives a string. Passing the four values to one arg call replaces
// them together, so a percent sign inside one is not taken for another placeholder.
QString entrada(const QString &id, const QString &repo, const QString &arquivo, const QString &tamanho) {
  return QStringLiteral(R"({"id":"%1","repo":"%2","arquivos":[{"nome":"%3","tamanho":%4}]})")
      .arg(id, repo, arquivo, tamanho);
}

TEST(Catalogo, LerCatalogoGuardaSoAsEntradasValidas) {
  // Three documents are refused outright: another format name, an array at the top and text that
  // is not JSON.
  EXPECT_THROW(lerCatalogo(QStringLiteral(R"({"formato":"outro","modelos":[]})")), std::runtime_error);
  EXPECT_THROW(lerCatalogo(QStringLiteral("[]")), std::runtime_error);
  EXPECT_THROW(lerCatalogo(QStringLiteral("não é json")), std::runtime_error);
  EXPECT_TRUE(lerCatalogo(QStringLiteral(R"({"formato":"vexora.ia-local.catalogo.v1"})")).isEmpty());
  // Thirteen elements go in and two come out. The others fail on one point each: not an object, an
  // empty id, a repo without an owner or with a ".." part, a size of zero, below zero or too large
  // for 64 bits, a name not ending in .gguf, or one with ".." or a colon. A bad value drops its
  // entry alone and leaves the neighbours in place.
  const QList<ModeloParaBaixar> lista = lerCatalogo(documento(
      entrada("b", "dono/b", "B-Q4_K_M.gguf", "10") + u',' + QStringLiteral("3,\"texto\"") + u',' +
      entrada("", "dono/x", "x.gguf", "10") + u',' + entrada("semBarra", "dono", "x.gguf", "10") + u',' +
      entrada("repoRuim", "dono/..", "x.gguf", "10") + u',' + entrada("zero", "dono/x", "x.gguf", "0") + u',' +
      entrada("negativo", "dono/x", "x.gguf", "-1") + u',' + entrada("enorme", "dono/x", "x.gguf", "1e300") + u',' +
      entrada("naoGguf", "dono/x", "x.bin", "10") + u',' + entrada("subida", "dono/x", "../x.gguf", "10") + u',' +
      entrada("dois-pontos", "dono/x", "c:x.gguf", "10") + u',' +
      QStringLiteral(
          R"({"id":"a","repo":"dono/a","arquivos":[{"nome":"pasta/A.GGUF","tamanho":5}],"descricao":["x"],"curado":false})")));
  ASSERT_EQ(lista.size(), 2);
  EXPECT_EQ(lista[0].id, QStringLiteral("b"));
  // The second survivor shows what is tolerated: a subfolder in the name and the extension in
  // capitals. Its "curado":false is overridden, since what comes from the catalogue counts as
  // curated, and a description that is a list is read as none.
  EXPECT_EQ(lista[1].id, QStringLiteral("a"));
  EXPECT_TRUE(lista[1].curado);
  EXPECT_TRUE(lista[1].descricao.isEmpty());
  // A field of the wrong kind makes the whole document unreadable.
  EXPECT_THROW(lerCatalogo(documento(entrada("b", "dono/b", "b.gguf", "\"10\""))), std::runtime_error);
  // A missing list means an empty catalogue, as checked above, but a list of the wrong kind is an
  // error.
  EXPECT_THROW(lerCatalogo(QStringLiteral(R"({"formato":"vexora.ia-local.catalogo.v1","modelos":{}})")),
               std::runtime_error);
}

TEST(Catalogo, CopiaEmbutidaTemAs19Entradas) {
  const QList<ModeloParaBaixar> lista = catalogoEmbutido();
  // Fatal on purpose: the fixed positions read below, up to 13, would run past the end of a
  // shorter list.
  ASSERT_EQ(lista.size(), 19);
  EXPECT_EQ(lista.first().id, QStringLiteral("qwen3.5-2b"));
  EXPECT_EQ(lista.first().arquivos.value(0).tamanho, 1280835840);
  EXPECT_EQ(lista.last().id, QStringLiteral("granite-4.2-8b"));
  const ModeloParaBaixar &phi = lista[13];
  EXPECT_EQ(phi.id, QStringLiteral("phi-4-mini"));
  EXPECT_EQ(phi.licenca, QStringLiteral("MIT"));
  EXPECT_EQ(phi.tags, QStringList{QStringLiteral("leve")});
  EXPECT_EQ(phi.descricaoNoIdioma(QStringLiteral("pt")),
            QStringLiteral("Pequeno da Microsoft, bom em lógica e matemática."));
  // There is no German text, so the lookup falls back to the English one.
  EXPECT_EQ(phi.descricaoNoIdioma(QStringLiteral("de")),
            QStringLiteral("Small model from Microsoft, good at logic and math."));
  for (const ModeloParaBaixar &m : lista) {
    EXPECT_TRUE(m.curado);
    EXPECT_EQ(m.descricao.size(), 3) << m.id.toStdString();
    // The id is added to the failure text because the loop would otherwise not tell which entry is
    // incomplete.
    EXPECT_TRUE(enderecoDeLicencaValido(m.licencaUrl)) << m.id.toStdString();
    EXPECT_TRUE(m.camadas && m.kvBytesPorToken && m.parametrosB && m.contextoMaximo) << m.id.toStdString();
  }
  EXPECT_EQ(lista[9].tags, QStringList());
  // The order of the tags counts in this comparison, not just their presence.
  EXPECT_EQ(lista[1].tags, (QStringList{QStringLiteral("leve"), QStringLiteral("recomendado")}));
}

TEST(Catalogo, LicencasENomesSeguros) {
  // Letter case does not matter, and "Apache 2.0" with a space passes like the hyphenated form.
  for (const char *l : {"Apache-2.0", "MIT", "bsd-3-clause", "cc-by-4.0", "CC0-1.0", "unlicense", "Apache 2.0"})
    EXPECT_TRUE(licencaPermissiva(QString::fromUtf8(l))) << l;
  // Near misses are refused: "mit-0" is not accepted for starting with "mit", nor "cc-by-nc-4.0"
  // for resembling "cc-by-4.0". An unknown licence, here an empty name, does not count as
  // permissive.
  for (const char *l : {"mit-0", "cc-by-nc-4.0", "llama3", ""})
    EXPECT_FALSE(licencaPermissiva(QString::fromUtf8(l))) << l;
  EXPECT_TRUE(nomeDeArquivoSeguro(QStringLiteral("Q4_K_M/model-Q4_K_M.gguf")));
  // A name may hold subfolders, but every part between slashes must be a real name: empty parts,
  // "." and ".." are refused, as are a leading slash, a backslash and a colon.
  for (const char *n : {"a//b.gguf", "/a.gguf", "a\\b.gguf", "c:a.gguf", "", "a/./b.gguf", "a/../b.gguf"})
    EXPECT_FALSE(nomeDeArquivoSeguro(QString::fromUtf8(n))) << n;
  for (const char *u : {"https://x.org/l", "http://x.org/l"})
    EXPECT_TRUE(enderecoDeLicencaValido(QString::fromUtf8(u)));
  // The scheme has to match whole, so "httpx" fails although it begins with "http", and an address
  // without a host fails too.
  for (const char *u : {"httpx://x.org", "javascript:alert(1)", "file:///etc/passwd", "https://", ""})
    EXPECT_FALSE(enderecoDeLicencaValido(QString::fromUtf8(u))) << u;
}

TEST(Catalogo, LerRepositorioHf) {
  HuggingFaceFalso hf;
  HuggingFaceFalso::Repositorio r;
  r.id = QStringLiteral("dono/Modelo-GGUF");
  auto arquivo = [](const char *caminho, qint64 tamanho) {
    HuggingFaceFalso::Arquivo a;
    a.caminho = QString::fromUtf8(caminho);
    a.tamanho = tamanho;
    a.semente = quint64(tamanho);
    return a;
  };
  // The F16 parts are listed as 2, 1, 3 to show that they are put in order, and the BF16 set lacks
  // its third part, so it gives no option. The mmproj file and the README are not offered as
  // models either.
  r.arquivos = {arquivo("Modelo-Q8_0.gguf", 800),
                arquivo("Modelo-Q4_K_M.gguf", 400),
                arquivo("mmproj-Modelo-F16.gguf", 100),
                arquivo("README.md", 10),
                arquivo("grande/Modelo-F16-00002-of-00003.gguf", 1000),
                arquivo("grande/Modelo-F16-00001-of-00003.gguf", 1000),
                arquivo("grande/Modelo-F16-00003-of-00003.gguf", 10),
                arquivo("meio/Modelo-BF16-00001-of-00003.gguf", 1),
                arquivo("meio/Modelo-BF16-00002-of-00003.gguf", 1),
                arquivo("sem-digest-Q2_K.gguf", 50),
                arquivo("sem-tamanho-Q3_K_M.gguf", 60),
                arquivo("estranho.gguf", 5)};
  // Index 9 is the Q2_K file. Without its LFS data it has no digest in the tree, and it is left
  // out of the options.
  r.arquivos[9].semLfs = true;
  // Index 10 is the Q3_K_M file. It loses its size in the tree entry but is still expected with 60
  // bytes, so the reader must take the size from another place in that entry.
  r.arquivos[10].semTamanhoNaArvore = true;
  const QByteArray arvore = hf.arvore(r);
  const QString metadados = QStringLiteral(
      R"({"id":"dono/Modelo-GGUF","gated":"auto","cardData":{"license_link":"httpx://mau"},"tags":["gguf","license:apache-2.0"]})");
  const RepositorioHf lido = lerRepositorioHf(r.id, metadados, QString::fromUtf8(arvore));
  EXPECT_TRUE(lido.restrito);
  // The card data names no licence, so it comes from the "license:" tag. The link in the card has
  // an unaccepted scheme and is replaced by the repository's page.
  EXPECT_EQ(lido.licenca, QStringLiteral("apache-2.0"));
  EXPECT_EQ(lido.licencaUrl, QStringLiteral("https://huggingface.co/dono/Modelo-GGUF"));
  QStringList rotulos;
  for (const OpcaoDoRepositorio &o : lido.opcoes) rotulos << o.rotulo + u'=' + QString::number(o.tamanho());
  // Options come sorted by total size, from small to large. The split model counts as one, with
  // 1000 + 1000 + 10 = 2010 bytes, and a file with no known quantization in its name is labelled
  // by the name without its extension.
  EXPECT_EQ(rotulos,
            (QStringList{QStringLiteral("estranho=5"), QStringLiteral("Q3_K_M=60"), QStringLiteral("Q4_K_M=400"),
                         QStringLiteral("Q8_0=800"), QStringLiteral("F16=2010")}));
  const OpcaoDoRepositorio &partes = lido.opcoes.last();
  ASSERT_EQ(partes.arquivos.size(), 3);
  EXPECT_EQ(partes.arquivos[0].nome, QStringLiteral("grande/Modelo-F16-00001-of-00003.gguf"));
  EXPECT_EQ(partes.arquivos[2].nome, QStringLiteral("grande/Modelo-F16-00003-of-00003.gguf"));
  // Part 1 was listed second among the F16 files, at index 5, so its digest must have moved along
  // with its name.
  EXPECT_EQ(partes.arquivos[0].sha256, r.arquivos[5].sha256());

  const ModeloParaBaixar m = lido.paraBaixar(lido.opcoes[2]);
  // The id is built from the repo and the label in lower case, with the slash turned into two
  // hyphens: "dono/Modelo-GGUF" and "Q4_K_M" give "dono--modelo-gguf-q4_k_m". The shown name keeps
  // the capitals and drops the owner.
  EXPECT_EQ(m.id, QStringLiteral("dono--modelo-gguf-q4_k_m"));
  EXPECT_EQ(m.nome, QStringLiteral("Modelo-GGUF Q4_K_M"));
  EXPECT_EQ(m.repo, r.id);
  EXPECT_EQ(m.licenca, QStringLiteral("apache-2.0"));
  EXPECT_FALSE(m.curado);
  EXPECT_FALSE(m.parametrosB);

  for (const char *gated : {"false", "null"}) {
    const QString semRestricao =
        QStringLiteral(R"({"gated":%1,"cardData":{"license":"mit","license_link":"https://l.org"}})")
            .arg(QLatin1String(gated));
    // The std::string makes this a comparison of text rather than of pointers. On that pass the
    // metadata is an empty object, so a missing "gated" field also has to mean unrestricted, and
    // an empty tree gives no options instead of an error.
    const RepositorioHf livre = lerRepositorioHf(
        r.id, gated == std::string("null") ? QStringLiteral("{}") : semRestricao, QStringLiteral("[]"));
    EXPECT_FALSE(livre.restrito) << gated;
    EXPECT_TRUE(livre.opcoes.isEmpty());
  }
  EXPECT_EQ(lerRepositorioHf(r.id, QStringLiteral(R"({"gated":"manual"})"), QStringLiteral("[]")).restrito, true);
  // The metadata has to be an object and the tree an array. Either one of the other kind throws.
  EXPECT_THROW(lerRepositorioHf(r.id, QStringLiteral("[]"), QStringLiteral("[]")), std::runtime_error);
  EXPECT_THROW(lerRepositorioHf(r.id, QStringLiteral("{}"), QStringLiteral("{}")), std::runtime_error);
}

TEST(Catalogo, EnderecosLocaisSoHttps) {
  // These are copies of program-wide values, kept so that the end of the test can put them back.
  const QUrl site = Baixador::siteDoHuggingFace();
  const QUrl doc = CatalogoIaLocal::enderecoDoCatalogo();
  QProcessEnvironment amb;
  amb.insert(QStringLiteral("VEXORA_HUGGINGFACE"), QStringLiteral("http://127.0.0.1:9"));
  amb.insert(QStringLiteral("VEXORA_CATALOGO_IA_LOCAL"), QStringLiteral("file:///etc/passwd"));
  aplicarEnderecosDaIaLocal(amb);
  // An address that is not https is ignored and the one in use stays, even for a local host.
  EXPECT_EQ(Baixador::siteDoHuggingFace(), site);
  EXPECT_EQ(CatalogoIaLocal::enderecoDoCatalogo(), doc);
  amb.insert(QStringLiteral("VEXORA_HUGGINGFACE"), QStringLiteral("https://127.0.0.1:9"));
  amb.insert(QStringLiteral("VEXORA_CATALOGO_IA_LOCAL"), QStringLiteral("https://127.0.0.1:8/ia-local/catalogo.json"));
  aplicarEnderecosDaIaLocal(amb);
  EXPECT_EQ(Baixador::siteDoHuggingFace(), QUrl(QStringLiteral("https://127.0.0.1:9")));
  EXPECT_EQ(CatalogoIaLocal::enderecoDoCatalogo(), QUrl(QStringLiteral("https://127.0.0.1:8/ia-local/catalogo.json")));
  // The checks above are non-fatal, so these lines are reached even when one fails. Without them
  // later tests in this process would go to a dead local port.
  Baixador::siteDoHuggingFace() = site;
  CatalogoIaLocal::enderecoDoCatalogo() = doc;
}

class CatalogoNaRede : public ComPastas {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    ASSERT_TRUE(certificadosDoHf().erro.isEmpty());
    ASSERT_TRUE(hf.ouvir(certificadosDoHf().servidor, certificadosDoHf().chave));
    ASSERT_NE(servico.ouvirComTls(certificadosDoHf().servidor, certificadosDoHf().chave), 0);
    siteAntes = Baixador::siteDoHuggingFace();
    catalogoAntes = CatalogoIaLocal::enderecoDoCatalogo();
    Baixador::siteDoHuggingFace() = hf.site();
    CatalogoIaLocal::enderecoDoCatalogo() = QUrl(servico.baseUrl() + QStringLiteral("/ia-local/catalogo.json"));
  }
  void TearDown() override {
    Baixador::siteDoHuggingFace() = siteAntes;
    CatalogoIaLocal::enderecoDoCatalogo() = catalogoAntes;
    ComPastas::TearDown();
  }
  HuggingFaceFalso hf;
  ServicoFalso servico;
  QUrl siteAntes, catalogoAntes;
};

TEST_F(CatalogoNaRede, CarregarCaiParaOCacheEDepoisParaAEmbutida) {
  const QString cache = suporte(QStringLiteral("ia_local/catalogo.json"));
  CatalogoIaLocal catalogo(cache);
  // Nothing cached yet and the service fails: the built-in copy.
  servico.statusDoCatalogoIaLocal = 500;
  EXPECT_EQ(rodar(catalogo.carregar()).size(), 19);
  // The built-in list is not written to the cache, so it can't later pass for something the
  // service sent.
  EXPECT_FALSE(QFileInfo::exists(cache));

  const QString doServico = documento(entrada("servido", "dono/servido", "s.gguf", "10"));
  servico.catalogoIaLocal = doServico.toUtf8();
  servico.statusDoCatalogoIaLocal = 200;
  QList<ModeloParaBaixar> lista = rodar(catalogo.carregar());
  ASSERT_EQ(lista.size(), 1);
  EXPECT_EQ(lista[0].id, QStringLiteral("servido"));
  // The cache holds the very bytes that were served, not a rewritten form of the parsed list.
  EXPECT_EQ(lerArquivo(cache), doServico.toUtf8());

  struct Caso {
    const char *nome;
    int status;
    QByteArray corpo;
  };
  // Each answer is bad in its own way, and all must leave the cached document in use. The first
  // carries the good body, so its status alone rejects it. The UTF-8 case ends with a stray 0xFF
  // byte, which is not legal anywhere in UTF-8. The last one is a readable document followed by 17
  // MiB of spaces, so only its size can reject it.
  const Caso casos[] = {
      {"500", 500, servico.catalogoIaLocal},
      {"404", 404, "{}"},
      {"outro formato", 200, R"({"formato":"vexora.ia-local.catalogo.v2","modelos":[]})"},
      {"entrada malformada", 200, documento(entrada("x", "dono/x", "x.gguf", "\"10\"")).toUtf8()},
      {"sem entradas válidas", 200, documento(entrada("x", "dono", "x.gguf", "10")).toUtf8()},
      {"não é UTF-8", 200, documento(entrada("x\xff", "dono/x", "x.gguf", "10")).toLatin1() + "\xff"},
      {"grande demais", 200, documento(entrada("x", "dono/x", "x.gguf", "10")).toUtf8() + QByteArray(17 << 20, ' ')},
  };
  for (const Caso &caso : casos) {
    SCOPED_TRACE(caso.nome);
    servico.statusDoCatalogoIaLocal = caso.status;
    servico.catalogoIaLocal = caso.corpo;
    lista = rodar(catalogo.carregar());
    ASSERT_EQ(lista.size(), 1);
    EXPECT_EQ(lista[0].id, QStringLiteral("servido"));
    // Checked on each pass, because a bad answer written to the cache would spoil the fallback for
    // the next case.
    EXPECT_EQ(lerArquivo(cache), doServico.toUtf8());
  }
}

TEST_F(CatalogoNaRede, BuscaNoHuggingFace) {
  for (const auto &[id, downloads] : {std::pair{"Qwen/Qwen3-14B-GGUF", 500}, std::pair{"unsloth/Qwen3.5-2B-GGUF", 900},
                                      std::pair{"outro/Mistral-GGUF", 1000}}) {
    HuggingFaceFalso::Repositorio r;
    r.id = QString::fromUtf8(id);
    r.downloads = downloads;
    hf.repositorios << r;
  }
  CatalogoIaLocal catalogo;
  EXPECT_TRUE(rodar(catalogo.buscarNoHuggingFace(QStringLiteral("   "))).isEmpty());
  EXPECT_TRUE(hf.pedidos.isEmpty());

  const QList<ResultadoDaBusca> achados = rodar(catalogo.buscarNoHuggingFace(QStringLiteral(" qwen ")));
  // Added as 500, 900 and 1000 downloads, the two matches come back with the most downloaded
  // first. Mistral has the highest count but doesn't match the word. The match ignores case, as
  // "qwen" finds "Qwen".
  EXPECT_EQ(achados, (QList<ResultadoDaBusca>{{QStringLiteral("unsloth/Qwen3.5-2B-GGUF"), 900},
                                              {QStringLiteral("Qwen/Qwen3-14B-GGUF"), 500}}));
  ASSERT_EQ(hf.pedidos.size(), 1);
  // The spaces around the word are gone from the request.
  EXPECT_EQ(hf.pedidos[0].alvo,
            QStringLiteral("/api/models?search=qwen&filter=gguf&sort=downloads&direction=-1&limit=30"));
  EXPECT_EQ(hf.pedidos[0].cabecalhos.value("user-agent"), "VexoraZade");

  // Odd hits are dropped one by one: an id without an owner, one with a ".." part and a bare
  // number. "modelId" stands in for a missing "id", 2.9 downloads become 2, and a missing count
  // becomes 0.
  hf.buscaCrua = R"([{"id":"semBarra","downloads":5},{"modelId":"a/b","downloads":2.9},{"id":"a/../b"},7,
                    {"id":"c/d"}])";
  EXPECT_EQ(rodar(catalogo.buscarNoHuggingFace(QStringLiteral("x"))),
            (QList<ResultadoDaBusca>{{QStringLiteral("a/b"), 2}, {QStringLiteral("c/d"), 0}}));
  // An answer that is not JSON gives an empty result, while a failed connection, tested next, is
  // thrown.
  hf.buscaCrua = "<html>";
  EXPECT_TRUE(rodar(catalogo.buscarNoHuggingFace(QStringLiteral("x"))).isEmpty());
  hf.buscaCrua.reset();
  Baixador::siteDoHuggingFace() = QUrl(QStringLiteral("https://127.0.0.1:1"));
  try {
    rodar(catalogo.buscarNoHuggingFace(QStringLiteral("x")));
    // Reached only if nothing was thrown. Without this line the test would pass in silence in that
    // case.
    ADD_FAILURE() << "sem falha";
  } catch (const LlmException &e) {
    EXPECT_EQ(e.mensagem, QStringLiteral("sem resposta"));
  }
}

TEST_F(CatalogoNaRede, RepositorioAbertoEBaixadoComODigestDaArvore) {
  HuggingFaceFalso::Repositorio r;
  r.id = QStringLiteral("dono/Pequeno-GGUF");
  r.licenca = QStringLiteral("mit");
  HuggingFaceFalso::Arquivo a;
  a.caminho = QStringLiteral("Pequeno-Q4_K_M.gguf");
  a.tamanho = 300000;
  r.arquivos = {a};
  hf.repositorios = {r};
  CatalogoIaLocal catalogo;
  const RepositorioHf lido = rodar(catalogo.abrirRepositorio(r.id));
  ASSERT_EQ(lido.opcoes.size(), 1);
  EXPECT_EQ(lido.licenca, QStringLiteral("mit"));
  EXPECT_FALSE(lido.restrito);
  // Opening a repository takes two requests in this order: the metadata, then the whole file tree.
  ASSERT_EQ(hf.pedidos.size(), 2);
  EXPECT_TRUE(hf.pedidos[0].alvo.startsWith(QStringLiteral("/api/models/dono/Pequeno-GGUF?expand")));
  EXPECT_EQ(hf.pedidos[1].alvo, QStringLiteral("/api/models/dono/Pequeno-GGUF/tree/main?recursive=true"));
  EXPECT_THROW(rodar(catalogo.abrirRepositorio(QStringLiteral("dono/Nenhum"))), LlmException);
  EXPECT_THROW(rodar(catalogo.abrirRepositorio(QStringLiteral("../x"))), LlmException);

  // A curated entry without a digest takes the one the tree publishes.
  ModeloParaBaixar m = lido.paraBaixar(lido.opcoes[0]);
  m.arquivos[0].sha256.clear();
  Baixador b([](QString) -> QCoro::Task<std::optional<qint64>> { co_return std::nullopt; });
  // The lambda keeps a reference to catalogo, which is declared before the downloader and so is
  // destroyed after it.
  b.publicado = [&catalogo](QString repo, QString nome) { return catalogo.publicado(repo, nome); };
  auto d = b.baixar(m, home(QStringLiteral("modelos")));
  // The error state also ends the wait, so a failed download shows its message at once instead of
  // using up the 30 seconds.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return d->estado == EstadoDoDownload::concluido || d->estado == EstadoDoDownload::erro; }, 30000));
  EXPECT_EQ(d->estado, EstadoDoDownload::concluido) << d->erro.toStdString();
  // The model was handed over without a digest, so this one can only have come through the
  // publicado callback.
  EXPECT_EQ(d->modelo.arquivos[0].sha256, r.arquivos[0].sha256());
}

} // namespace

namespace {

// Hugging Face's own client (npm's @huggingface/hub) reads the stand-in's
// search hit, tree entry with "lfs.oid" and gated metadata.
TEST_F(CatalogoNaRede, ClienteOficialLeOSubstituto) {
  HuggingFaceFalso::Repositorio r;
  r.id = QStringLiteral("dono/Oficial-GGUF");
  r.downloads = 77;
  // The value is raw JSON, so the inner quotes are what make it a string in the answer.
  r.gated = "\"manual\"";
  r.licenca = QStringLiteral("apache-2.0");
  HuggingFaceFalso::Arquivo a;
  a.caminho = QStringLiteral("Q4/Oficial-Q4_K_M.gguf");
  a.tamanho = 4321;
  r.arquivos = {a};
  hf.repositorios = {r};
  // Node is a separate process and doesn't see the extra root in this program's TLS context, so it
  // gets the authority as a PEM file. It reads that variable when it starts, so the file must be
  // complete and closed before then.
  const QString ca = temporaria(QStringLiteral("ca.pem"));
  QDir().mkpath(temporaria());
  QFile f(ca);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(certificadosDoHf().autoridade.toPem());
  f.close();
  QProcess node;
  QProcessEnvironment amb = QProcessEnvironment::systemEnvironment();
  amb.insert(QStringLiteral("NODE_EXTRA_CA_CERTS"), ca);
  node.setProcessEnvironment(amb);
  // The last argument is the search word. It finds "dono/Oficial-GGUF" whatever the case of its
  // letters.
  node.start(QStringLiteral("node"),
             {aoLadoDoTeste(VEXORA_SONDA_HF), hf.site().toString(), r.id, QStringLiteral("oficial")});
  // The stand-in answers from this thread's event loop meanwhile.
  ASSERT_TRUE(QTest::qWaitFor([&] { return node.state() == QProcess::NotRunning; }, 60000));
  ASSERT_EQ(node.exitCode(), 0) << node.readAllStandardError().toStdString();
  const Json j = Json::parse(node.readAllStandardOutput().toStdString());
  ASSERT_EQ(j["modelos"].size(), 1u) << j.dump();
  EXPECT_EQ(j["modelos"][0]["id"], "dono/Oficial-GGUF");
  EXPECT_EQ(j["modelos"][0]["downloads"], 77);
  EXPECT_EQ(j["modelos"][0]["gated"], "manual");
  bool achou = false;
  // The entry is looked up by path, so other entries in the tree don't disturb the test. The flag
  // makes the test fail if the loop never meets the file.
  for (const Json &e : j["arquivos"])
    if (e["path"] == "Q4/Oficial-Q4_K_M.gguf") {
      achou = true;
      EXPECT_EQ(e["type"], "file");
      EXPECT_EQ(e["size"], 4321);
      EXPECT_EQ(e["lfs"]["oid"], a.sha256().toStdString());
    }
  EXPECT_TRUE(achou) << j.dump();
  EXPECT_EQ(j["info"]["id"], "dono/Oficial-GGUF");
  EXPECT_EQ(j["info"]["gated"], "manual");
  EXPECT_EQ(j["info"]["cardData"]["license"], "apache-2.0");
}

} // namespace
