/*
 * Runs Baixador against a fake Hugging Face server on local TLS and checks what ends up on disk,
 * in the registry file and in the server's list of requests. The Downloads fixture serves one
 * repository with one file and points the process-wide site address at that server. A test sets up
 * part files or faults first, starts a download, spins the event loop until the record has
 * stopped, and then compares state, message and requests. The tests without the fixture cover
 * address encoding, the JSON form of a model, repository names and the TLS roots.
 */
#include "hf_de_teste.h"
#include "ia_local/baixador.h"
#include "ia_local/tls_ia_local.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"
#include "tools/executor/executor_falso.h"
#include "tools/huggingface/huggingface_falso.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using Falha = HuggingFaceFalso::Falha;

namespace {

// A file that cannot be opened reads as empty, so an empty result does not tell a missing file
// from an empty one.
QByteArray lerArquivo(const QString &caminho) {
  QFile f(caminho);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folders first, since QFile opens files but does not make directories. The
// ASSERT leaves only this helper; the calling test goes on after a failure.
void escrever(const QString &caminho, const QByteArray &conteudo) {
  QDir().mkpath(QFileInfo(caminho).absolutePath());
  QFile f(caminho);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << caminho.toStdString();
  f.write(conteudo);
}

// Waits while running the Qt event loop, which the downloader and the fake server, both in this
// process, need to make progress. Returns false after ms milliseconds.
template <class F> bool ate(F pronto, int ms = 30000) { return QTest::qWaitFor(pronto, ms); }

const QString kMib3 = QStringLiteral("modelo-Q4_K_M.gguf");
// 3158073 bytes. The odd tail keeps the size off any round block: in chunks of 256 KiB it is 12
// full ones and a last one of 12345 bytes.
constexpr qint64 kTamanho = 3 * (1 << 20) + 12345;

// Every test gets a fresh server, folder and Baixador. The helpers look at the downloader's own
// list and at the requests the server recorded, so a test can tell a file that was fetched from
// one that was already there.
class Downloads : public ComPastas {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    ASSERT_TRUE(certificadosDoHf().erro.isEmpty()) << certificadosDoHf().erro.toStdString();
    HuggingFaceFalso::Repositorio r;
    r.id = QStringLiteral("dono/Modelo-GGUF");
    HuggingFaceFalso::Arquivo a;
    a.caminho = kMib3;
    a.tamanho = kTamanho;
    a.semente = 7;
    r.arquivos = {a};
    hf.repositorios = {r};
    ASSERT_TRUE(hf.ouvir(certificadosDoHf().servidor, certificadosDoHf().chave));
    // The site address is returned by reference and shared by the whole process, so the old value
    // is kept here and put back in TearDown; otherwise later tests would still point at this
    // server.
    siteAntes = Baixador::siteDoHuggingFace();
    Baixador::siteDoHuggingFace() = hf.site();
    modelos = home(QStringLiteral("VexoraIA/modelos"));
    criar();
  }
  void TearDown() override {
    // The downloader goes first, while the server, the folders and the site address it works with
    // are still in place.
    b.reset();
    Baixador::siteDoHuggingFace() = siteAntes;
    ComPastas::TearDown();
  }
  // Replaces the downloader with a new one that has an empty list but the same registry path and
  // models folder. Calling it again in the middle of a test therefore stands for a restart of the
  // program.
  void criar() {
    // The callback reads livre each time it is called, so a test can change the free space after
    // construction. With no value the free space is unknown, and the download goes ahead.
    b = std::make_unique<Baixador>([this](QString) -> QCoro::Task<std::optional<qint64>> { co_return livre; });
    b->arquivoDoRegistro = suporte(QStringLiteral("ia_local/downloads.json"));
    // Captures the fixture and not a copy of the path, so it must not outlive the fixture.
    b->raiz = [this] { return modelos; };
    b->pedacoDaConferencia = 256 << 10;
  }
  // The tests rely on bytes() and sha256() describing exactly what the server sends: a part
  // written from bytes(0, n) has to hash correctly once the server's remaining bytes are added.
  const HuggingFaceFalso::Arquivo &arquivo() const { return hf.repositorios[0].arquivos[0]; }
  ModeloParaBaixar modelo() const {
    ModeloParaBaixar m;
    m.id = QStringLiteral("dono--modelo-gguf-q4_k_m");
    m.nome = QStringLiteral("Modelo Q4_K_M");
    m.repo = hf.repositorios[0].id;
    m.arquivos = {{kMib3, kTamanho, arquivo().sha256()}};
    return m;
  }
  QString final() const { return QDir(modelos).filePath(QStringLiteral("dono/Modelo-GGUF/") + kMib3); }
  QString parte() const { return final() + QStringLiteral(".part"); }
  // True once the record exists, is no longer the current one and is not waiting in the queue. The
  // state alone would not do, because it can change while the record is still atual and work on it
  // has not ended. An unknown id gives false, so a wait on it times out.
  bool parado(const QString &id) const {
    const auto d = b->registro(id);
    return d && d != b->atual && d->estado != EstadoDoDownload::naFila;
  }
  // Returns the record whatever the outcome, error and pause included, so the caller must check
  // estado itself.
  std::shared_ptr<Download> baixarAteParar(const ModeloParaBaixar &m) {
    auto d = b->baixar(m, modelos);
    EXPECT_TRUE(d);
    EXPECT_TRUE(ate([&] { return parado(m.id); }));
    return d;
  }
  qsizetype pedidosDe(const QString &origem) const {
    qsizetype n = 0;
    for (const auto &p : hf.pedidos) n += p.origem == origem;
    return n;
  }
  // Searches backwards for the newest request that reached the file host, skipping those to the
  // site. Empty means either that no such request exists or that it carried no Range header.
  QByteArray ultimaFaixa() const {
    for (qsizetype i = hf.pedidos.size() - 1; i >= 0; --i)
      if (hf.pedidos[i].origem == u"arquivos") return hf.pedidos[i].cabecalhos.value("range");
    return {};
  }

  HuggingFaceFalso hf;
  QUrl siteAntes;
  QString modelos;
  std::optional<qint64> livre;
  std::unique_ptr<Baixador> b;
};

// The normal path: one request to the site, a redirect to the file host, the hash check, and only
// then the rename from the .part name to the final one.
TEST_F(Downloads, BaixaPeloRedirecionamentoConfereEDaONomeFinal) {
  int concluidos = 0;
  b->aoConcluir = [&](std::shared_ptr<Download>) { ++concluidos; };
  QSignalSpy avisos(b.get(), &Baixador::mudou);
  auto d = baixarAteParar(modelo());
  EXPECT_EQ(d->estado, EstadoDoDownload::concluido) << d->erro.toStdString();
  EXPECT_EQ(concluidos, 1);
  EXPECT_EQ(d->baixados, kTamanho);
  EXPECT_DOUBLE_EQ(d->progresso(), 1.0);
  EXPECT_EQ(QCryptographicHash::hash(lerArquivo(final()), QCryptographicHash::Sha256).toHex(),
            arquivo().sha256().toLatin1());
  EXPECT_FALSE(QFileInfo::exists(parte()));
  // An ASSERT, because the next line reads the first request and would index an empty list.
  ASSERT_EQ(pedidosDe(QStringLiteral("site")), 1);
  EXPECT_EQ(hf.pedidos[0].alvo, QStringLiteral("/dono/Modelo-GGUF/resolve/main/") + kMib3);
  // A download that starts from nothing must not send Range to either host, and both hosts must
  // see the same user agent.
  for (const auto &p : hf.pedidos) {
    EXPECT_EQ(p.cabecalhos.value("user-agent"), "VexoraZade");
    EXPECT_FALSE(p.cabecalhos.contains("range"));
  }
  // A finished record is not kept across restarts, nor asked again.
  rodar(b->gravarRegistro());
  EXPECT_EQ(lerArquivo(b->arquivoDoRegistro), "[]");
  const auto pedidos = hf.pedidos.size();
  // The finished record is still in memory, so asking for the same id returns that same object
  // instead of a new one.
  EXPECT_EQ(b->baixar(modelo(), modelos), d);
  EXPECT_TRUE(ate([&] { return parado(d->id()); }));
  EXPECT_EQ(hf.pedidos.size(), pedidos);
}

// The part on disk holds the first 1048576 bytes. The hash must cover them too, so they are read
// again before the transfer, and the server is asked only for the other 2109497.
TEST_F(Downloads, RetomaUmaParteRefazendoOHashEPedindoORestante) {
  const qint64 c = 1 << 20;
  escrever(parte(), arquivo().bytes(0, c));
  QList<EstadoDoDownload> estados;
  // Keeps a state only when it differs from the last one noted, since mudou may also fire without
  // a change of state. What remains is the order of the states.
  QObject::connect(b.get(), &Baixador::mudou, [&] {
    if (b->atual && (estados.isEmpty() || estados.last() != b->atual->estado)) estados << b->atual->estado;
  });
  auto d = baixarAteParar(modelo());
  EXPECT_EQ(d->estado, EstadoDoDownload::concluido) << d->erro.toStdString();
  EXPECT_EQ(ultimaFaixa(), "bytes=1048576-");
  // value() gives a default for a missing index, so a short list fails the comparison instead of
  // crashing the test.
  EXPECT_EQ(estados.value(0), EstadoDoDownload::baixando);
  EXPECT_EQ(estados.value(1), EstadoDoDownload::conferindo);
  EXPECT_EQ(QCryptographicHash::hash(lerArquivo(final()), QCryptographicHash::Sha256).toHex(),
            arquivo().sha256().toLatin1());
}

// A part that already has the full length needs only the hash check and the rename. The server is
// never contacted.
TEST_F(Downloads, ArquivoCompletoOuParteInteiraNaoPedemNada) {
  escrever(parte(), arquivo().bytes(0, kTamanho));
  auto d = baixarAteParar(modelo());
  EXPECT_EQ(d->estado, EstadoDoDownload::concluido) << d->erro.toStdString();
  EXPECT_TRUE(QFileInfo::exists(final()));
  EXPECT_TRUE(hf.pedidos.isEmpty());

  // A final file of the expected size counts as done, unread.
  b->downloads.clear();
  // With the list emptied, baixar cannot hand back the finished record and has to decide from what
  // is on disk.
  auto outra = baixarAteParar(modelo());
  EXPECT_EQ(outra->estado, EstadoDoDownload::concluido);
  EXPECT_TRUE(hf.pedidos.isEmpty());
}

// A part 10 bytes longer than the model cannot be the start of it, so it is dropped and the
// request goes out without Range instead of asking for a position past the end.
TEST_F(Downloads, ParteMaiorQueOArquivoRecomecaDoZero) {
  escrever(parte(), QByteArray(kTamanho + 10, 'x'));
  auto d = baixarAteParar(modelo());
  EXPECT_EQ(d->estado, EstadoDoDownload::concluido) << d->erro.toStdString();
  EXPECT_EQ(ultimaFaixa(), "");
}

TEST_F(Downloads, RespostasDoServidor) {
  const QString naoRespondeu = QStringLiteral("O servidor do modelo não respondeu direito.");
  const QString login =
      QStringLiteral("Este modelo exige login e aceite de licença no site do Hugging Face. Escolha outro.");
  const QString diferente =
      QStringLiteral("O arquivo chegou diferente do original (SHA-256 não confere) e foi apagado. Baixe de novo.");
  // One server fault, the part that exists before it, and the expected end. An empty erro means
  // the download must still finish with the right hash in spite of the fault.
  struct Caso {
    const char *nome;
    Falha falha;
    qint64 parteAntes; // bytes of a part already on disk
    QString erro;      // empty: finished
    // Whether any request gets past the site to the file host. It is false where the refusal comes
    // from the site's answer or from a redirect that must not be followed.
    bool chegaAosArquivos;
  };
  // The first three faults must be absorbed. If the server ignores Range and sends the whole file,
  // appending it to the 1 MiB part would give 4206649 bytes instead of 3158073, so writing
  // restarts at zero. With 416 the part is judged as it stands, and 1 MiB is too short.
  const Caso casos[] = {
      {"faixa ignorada reescreve do zero", Falha::ignorarFaixa, 1 << 20, {}, true},
      {"Content-Range de outro ponto recomeça", Falha::faixaErrada, 1 << 20, {}, true},
      {"bytes demais param no tamanho", Falha::bytesDemais, 0, {}, true},
      {"um byte trocado", Falha::byteTrocado, 0, diferente, true},
      {"416 confere a parte como está", Falha::r416, 1 << 20,
       QStringLiteral("O arquivo chegou incompleto. Toque em \"Continuar\" para completar."), true},
      {"para http", Falha::paraHttp, 0, naoRespondeu, false},
      {"para file", Falha::paraFile, 0, naoRespondeu, false},
      {"sem location", Falha::semLocation, 0, naoRespondeu, false},
      {"nove redirecionamentos", Falha::noveRedirecoes, 0, naoRespondeu, false},
      {"401", Falha::s401, 0, login, false},
      {"403", Falha::s403, 0, login, false},
      {"404", Falha::s404, 0, QStringLiteral("O arquivo não existe mais no Hugging Face."), false},
      {"500", Falha::s500, 0, QStringLiteral("O Hugging Face respondeu com erro 500. Tente de novo em alguns minutos."),
       false},
  };
  for (const Caso &caso : casos) {
    SCOPED_TRACE(caso.nome);
    // Each case needs the record, both files and the request list cleared. A finished record or a
    // final file left by the case before would satisfy the next one without any request.
    b->downloads.clear();
    QFile::remove(final());
    QFile::remove(parte());
    if (caso.parteAntes) escrever(parte(), arquivo().bytes(0, caso.parteAntes));
    hf.pedidos.clear();
    hf.falhas = {caso.falha};
    auto d = baixarAteParar(modelo());
    if (caso.erro.isEmpty()) {
      EXPECT_EQ(d->estado, EstadoDoDownload::concluido) << d->erro.toStdString();
      EXPECT_EQ(QCryptographicHash::hash(lerArquivo(final()), QCryptographicHash::Sha256).toHex(),
                arquivo().sha256().toLatin1());
    } else {
      EXPECT_EQ(d->estado, EstadoDoDownload::erro);
      EXPECT_EQ(d->erro, caso.erro);
      // Only a file that passed the check may carry the final name, so no failure leaves one
      // behind.
      EXPECT_FALSE(QFileInfo::exists(final()));
    }
    EXPECT_EQ(pedidosDe(QStringLiteral("arquivos")) > 0, caso.chegaAosArquivos);
    // Bounds the work done for one failure. Following nine redirects to the end would take more
    // than eight requests, and so would an endless restart.
    EXPECT_LE(hf.pedidos.size(), 8);
  }
}

// A dropped connection keeps what was written. The fault is not cleared before the resume, which
// nevertheless completes, so the fake server applies it to the first attempt only.
TEST_F(Downloads, QuedaGuardaAParteEContinuarCompleta) {
  hf.bytesAteOCorte = 1 << 20;
  hf.falhas = {Falha::cortar};
  auto d = baixarAteParar(modelo());
  EXPECT_EQ(d->estado, EstadoDoDownload::erro);
  EXPECT_EQ(d->erro, QStringLiteral("A conexão caiu. Toque em \"Continuar\" para retomar de onde parou."));
  // Read before resuming, because the part is renamed at the end. The exact size is not fixed: the
  // server cuts after 1 MiB, but fewer bytes may have reached the disk. The resume must start from
  // this real size.
  const qint64 guardado = QFileInfo(parte()).size();
  EXPECT_GT(guardado, 0);
  EXPECT_LE(guardado, 1 << 20);
  b->retomar(d->id());
  EXPECT_TRUE(ate([&] { return parado(d->id()); }));
  EXPECT_EQ(d->estado, EstadoDoDownload::concluido) << d->erro.toStdString();
  EXPECT_EQ(ultimaFaixa(), "bytes=" + QByteArray::number(guardado) + "-");
}

TEST_F(Downloads, PausaNaTransferenciaENaConferencia) {
  hf.bytesAteOCorte = 1 << 20;
  hf.falhas = {Falha::pausar};
  QSignalSpy parou(&hf, &HuggingFaceFalso::parou);
  auto d = b->baixar(modelo(), modelos);
  ASSERT_TRUE(parou.wait(30000));
  // The server having stopped does not mean that its bytes have arrived. Pausing before anything
  // was counted could leave no part to check.
  EXPECT_TRUE(ate([&] { return d->baixados > 0; }));
  b->pausar(d->id());
  EXPECT_TRUE(ate([&] { return parado(d->id()); }));
  EXPECT_EQ(d->estado, EstadoDoDownload::pausado);
  EXPECT_TRUE(QFileInfo::exists(parte()));
  rodar(b->ocioso());
  rodar(b->gravarRegistro());
  EXPECT_TRUE(lerArquivo(b->arquivoDoRegistro).contains("\"estado\":\"pausado\""));

  // Resumed, then paused again while the part is hashed: no request goes out.
  hf.pedidos.clear();
  // With chunks of 1024 bytes a part of up to 1 MiB takes up to 1024 steps to hash, which leaves
  // room for the pause to land in the middle.
  b->pedacoDaConferencia = 1024;
  // The handler stays connected for the rest of the test. Without this flag it would pause the
  // last resume as well, which also passes through conferindo. It is set before pausar so that a
  // nested mudou cannot enter again.
  bool pausou = false;
  QObject::connect(b.get(), &Baixador::mudou, [&] {
    if (!pausou && b->atual && b->atual->estado == EstadoDoDownload::conferindo) {
      pausou = true;
      b->pausar(d->id());
    }
  });
  b->retomar(d->id());
  // The record was already stopped before this resume, so parado alone could be true too early;
  // pausou proves that hashing had begun.
  EXPECT_TRUE(ate([&] { return pausou && parado(d->id()); }));
  EXPECT_EQ(d->estado, EstadoDoDownload::pausado);
  EXPECT_TRUE(hf.pedidos.isEmpty());

  b->pedacoDaConferencia = 256 << 10;
  b->retomar(d->id());
  EXPECT_TRUE(ate([&] { return parado(d->id()); }));
  EXPECT_EQ(d->estado, EstadoDoDownload::concluido) << d->erro.toStdString();
}

// With 1 GiB free a file of about 3 MiB is still refused, so the downloader wants a margin beyond
// the file. The shortage is then so small that it prints as 0.0; with 512 MiB free it prints as
// 0.5.
TEST_F(Downloads, FaltaDeEspacoNaoPedeNada) {
  livre = qint64(1) << 30;
  auto d = baixarAteParar(modelo());
  EXPECT_EQ(d->estado, EstadoDoDownload::erro);
  EXPECT_EQ(d->erro, QStringLiteral("Falta espaço no disco: o modelo precisa de mais 0.0 GB livres nesta pasta."));
  livre = qint64(1) << 29;
  // Resuming asks for the free space again, so the message follows the new value and not the first
  // one.
  b->retomar(d->id());
  EXPECT_TRUE(ate([&] { return parado(d->id()); }));
  EXPECT_EQ(d->erro, QStringLiteral("Falta espaço no disco: o modelo precisa de mais 0.5 GB livres nesta pasta."));
  EXPECT_TRUE(hf.pedidos.isEmpty());
}

// Without a SHA-256 there is nothing to check the file against, so it is refused before the
// transfer unless the publicado callback can supply the digest.
TEST_F(Downloads, SemDigestPublicadoNadaETransferido) {
  const QString recusa =
      QStringLiteral("Não consegui conferir este arquivo: o Hugging Face não publica o SHA-256 dele.");
  ModeloParaBaixar m = modelo();
  m.arquivos[0].sha256.clear();
  auto d = baixarAteParar(m);
  EXPECT_EQ(d->erro, recusa);

  // The digest the repository publishes is taken just before the transfer.
  b->publicado = [this](QString repo, QString nome) -> QCoro::Task<std::optional<ArquivoDoModelo>> {
    EXPECT_EQ(repo, hf.repositorios[0].id);
    co_return ArquivoDoModelo{nome, kTamanho, arquivo().sha256()};
  };
  b->retomar(d->id());
  EXPECT_TRUE(ate([&] { return parado(d->id()); }));
  EXPECT_EQ(d->estado, EstadoDoDownload::concluido) << d->erro.toStdString();
  // The digest obtained late is stored in the record's own model. The local m still has none,
  // which the last part of this test uses.
  EXPECT_EQ(d->modelo.arquivos[0].sha256, arquivo().sha256());

  b->downloads.clear();
  QFile::remove(final());
  m.id = QStringLiteral("sem-digest");
  // Here the repository answers, but with an empty digest. That counts the same as no answer.
  b->publicado = [](QString, QString nome) -> QCoro::Task<std::optional<ArquivoDoModelo>> {
    co_return ArquivoDoModelo{nome, kTamanho, QString()};
  };
  hf.pedidos.clear();
  auto semDigest = baixarAteParar(m);
  EXPECT_EQ(semDigest->erro, recusa);
  EXPECT_TRUE(hf.pedidos.isEmpty());
}

TEST_F(Downloads, CancelarApagaAParte) {
  hf.bytesAteOCorte = 1 << 20;
  hf.falhas = {Falha::pausar};
  QSignalSpy parou(&hf, &HuggingFaceFalso::parou);
  auto d = b->baixar(modelo(), modelos);
  ASSERT_TRUE(parou.wait(30000));
  // Once the awaited cancel returns, the list, the part and the registry file are all up to date,
  // so the checks need no further wait and no call to gravarRegistro.
  rodar(b->cancelar(d->id()));
  EXPECT_TRUE(b->downloads.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(parte()));
  EXPECT_EQ(lerArquivo(b->arquivoDoRegistro), "[]");
}

TEST_F(Downloads, PastaDoRegistroFicaDentroDosModelos) {
  ModeloParaBaixar m = modelo();
  // Of the pieces between slashes only "ok" survives. The parent steps, the empty piece and those
  // holding a backslash or a colon are dropped, so the folder stays under modelos.
  m.repo = QStringLiteral("../..//a\\b/c:d/ok");
  m.id = QStringLiteral("fora");
  hf.falhas = {Falha::s404};
  auto d = b->baixar(m, modelos);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->pasta, QDir(modelos).filePath(QStringLiteral("ok")));
  EXPECT_TRUE(ate([&] { return parado(m.id); }));

  // File names are refused outright instead of being reduced: a parent step, an absolute path, a
  // backslash, a colon and an empty piece each give a null result.
  for (const QString &ruim : {QStringLiteral("../x.gguf"), QStringLiteral("/x.gguf"), QStringLiteral("a\\x.gguf"),
                              QStringLiteral("c:x.gguf"), QStringLiteral("a//x.gguf")}) {
    ModeloParaBaixar r = modelo();
    // A distinct id per name keeps baixar from answering with a record it already holds.
    r.id = ruim;
    r.arquivos[0].nome = ruim;
    EXPECT_FALSE(b->baixar(r, modelos)) << ruim.toStdString();
  }
}

TEST_F(Downloads, RegistroVoltaPausadoEIgnoraOQueNaoServe) {
  const QString registro = b->arquivoDoRegistro;
  Json m = modelo().toJson();
  // Builds one registry entry from its own copy of the model JSON, so changing the id does not
  // touch the other entries.
  auto entrada = [&](const QString &id, const char *estado, const QString &pasta) {
    Json e = Json::object();
    Json mm = m;
    mm["id"] = id.toStdString();
    e["modelo"] = mm;
    e["pasta"] = pasta.toStdString();
    e["estado"] = estado;
    e["baixados"] = 10;
    e["erro"] = "";
    return e;
  };
  const QString dentro = QDir(modelos).filePath(QStringLiteral("dono/Modelo-GGUF"));
  // Six entries, two survivors. The second "a" is a duplicate and the first wins; "b" has an
  // unknown state and comes back paused; "c" lies outside the models folder; "d" is finished; the
  // last is not an object.
  Json lista =
      Json::array({entrada(QStringLiteral("a"), "baixando", dentro), entrada(QStringLiteral("a"), "erro", dentro),
                   entrada(QStringLiteral("b"), "inventado", dentro),
                   entrada(QStringLiteral("c"), "erro", home(QStringLiteral("outra"))),
                   entrada(QStringLiteral("d"), "concluido", dentro), Json("texto")});
  lista[3]["erro"] = "falhou";
  escrever(registro, QByteArray::fromStdString(lista.dump()));
  rodar(b->carregarRegistro());
  ASSERT_EQ(b->downloads.size(), 2);
  EXPECT_EQ(b->downloads[0]->id(), QStringLiteral("a"));
  EXPECT_EQ(b->downloads[0]->estado, EstadoDoDownload::pausado);
  EXPECT_EQ(b->downloads[1]->id(), QStringLiteral("b"));
  EXPECT_EQ(b->downloads[1]->estado, EstadoDoDownload::pausado);
  EXPECT_EQ(b->downloads[0]->modelo.arquivos, modelo().arquivos);
  // The count comes from the registry as written, although no part file exists here.
  EXPECT_EQ(b->downloads[0]->baixados, 10);
}

// A registry cut off in the middle of a write must not be lost when the next save replaces it,
// even if nothing was loaded before that save.
TEST_F(Downloads, RegistroIlegivelFicaGuardadoAntesDaPrimeiraGravacao) {
  const QString registro = b->arquivoDoRegistro;
  const QByteArray truncado = "[{\"modelo\":{\"id\":\"x\",\"arqu";
  escrever(registro, truncado);
  // Saved before any load: the unreadable text is set aside first.
  hf.falhas = {Falha::s404};
  auto d = baixarAteParar(modelo());
  rodar(b->gravarRegistro());
  EXPECT_EQ(lerArquivo(registro + QStringLiteral(".ilegivel")), truncado);
  EXPECT_TRUE(lerArquivo(registro).contains(d->id().toUtf8()));

  // A new downloader reads the file just saved. An error comes back as an error with its message,
  // unlike an interrupted download, which comes back paused.
  criar();
  rodar(b->carregarRegistro());
  ASSERT_EQ(b->downloads.size(), 1);
  EXPECT_EQ(b->downloads[0]->estado, EstadoDoDownload::erro);
  EXPECT_EQ(b->downloads[0]->erro, QStringLiteral("O arquivo não existe mais no Hugging Face."));
}

// The slash inside the file name stays a separator, while space, # and ? are escaped. Left as they
// are, # would start a fragment and ? a query, cutting the path short. With no fixture here, the
// site address is restored by hand.
TEST(Baixador, EnderecoCodificaCadaParte) {
  const QUrl antes = Baixador::siteDoHuggingFace();
  Baixador::siteDoHuggingFace() = QUrl(QStringLiteral("https://hf.exemplo"));
  EXPECT_EQ(Baixador::enderecoNoHuggingFace(QStringLiteral("dono/nome"), QStringLiteral("Q4 K/a#b?.gguf")).toEncoded(),
            "https://hf.exemplo/dono/nome/resolve/main/Q4%20K/a%23b%3F.gguf");
  Baixador::siteDoHuggingFace() = antes;
}

// Reading is lenient about numbers: 5 becomes the id "5", 10.9 and 24.7 are cut to 10 and 24, and
// the tag 3 becomes text. A missing nome takes the id, the digest is lowercased, and curado comes
// from the argument, not from the JSON.
TEST(Baixador, EntradaLidaEEscrita) {
  const Json j = Json::parse(R"({"id":5,"repo":"a/b","arquivos":[{"nome":"x.gguf","tamanho":10.9,"sha256":"ABC"}],
    "parametrosB":2.5,"camadas":24.7,"tags":["leve",3],"descricao":{"pt":"olá"},"curado":false})");
  const ModeloParaBaixar m = ModeloParaBaixar::fromJson(j, true);
  EXPECT_EQ(m.id, QStringLiteral("5"));
  EXPECT_EQ(m.nome, QStringLiteral("5"));
  EXPECT_EQ(m.arquivos[0].tamanho, 10);
  EXPECT_EQ(m.arquivos[0].sha256, QStringLiteral("abc"));
  EXPECT_EQ(m.camadas, 24);
  EXPECT_EQ(m.tags, (QStringList{QStringLiteral("leve"), QStringLiteral("3")}));
  EXPECT_TRUE(m.curado);
  // Fixes the order of the keys as well as the values. Absent text fields are written as empty
  // strings.
  EXPECT_EQ(m.toJson().dump(),
            R"({"id":"5","nome":"5","repo":"a/b","arquivos":[{"nome":"x.gguf","tamanho":10,"sha256":"abc"}],)"
            R"("familia":"","licenca":"","licencaUrl":"","parametrosB":2.5,"camadas":24,"tags":["leve","3"],)"
            R"("descricao":{"pt":"olá"},"curado":true})");
  EXPECT_EQ(ModeloParaBaixar::fromJson(m.toJson(), true), m);
  // A wrong container or item type throws instead of being skipped, and so does a number given as
  // text.
  for (const char *ruim : {R"({"arquivos":{}})", R"({"arquivos":[1]})", R"({"tags":"leve"})", R"({"camadas":"3"})"})
    EXPECT_THROW(ModeloParaBaixar::fromJson(Json::parse(ruim), false), std::exception) << ruim;
  // Sizes past any real file read as unknown, never as an overflowing sum.
  const ModeloParaBaixar enorme = ModeloParaBaixar::fromJson(
      Json::parse(R"({"arquivos":[{"nome":"a.gguf","tamanho":1e300},{"nome":"b.gguf","tamanho":1e300}]})"), false);
  EXPECT_EQ(enorme.tamanho(), 0);
}

TEST(Baixador, RepositoriosValidos) {
  for (const char *bom : {"dono/nome", "Qwen/Qwen3-14B-GGUF", "a/b.c_d-e"})
    EXPECT_TRUE(repoValido(QString::fromUtf8(bom))) << bom;
  // Each entry breaks the owner/name form: a missing or extra slash, a dot segment, a leading
  // hyphen, an empty side, or a character outside the allowed set.
  for (const char *ruim : {"dono", "a/b/c", "./x", "../x", "a/..", "-a/b", "a/b c", "a/", "/b", "a/b%2f", "a:b/c"})
    EXPECT_FALSE(repoValido(QString::fromUtf8(ruim))) << ruim;
  // All the characters are allowed ones, so only the length can cause the refusal: 97 in the name,
  // 99 in all.
  EXPECT_FALSE(repoValido(QStringLiteral("a/") + QString(97, u'x')));
}

TEST(TlsIaLocal, RaizesSaoAsDoPacoteCaCertificates) {
  EXPECT_EQ(&contextoTlsIaLocal(), &contextoTlsIaLocal());
  // Both temporaries live until the end of the statement, so the second client cannot reuse the
  // first one's address. The context is shared; the clients are not.
  EXPECT_NE(clienteHttpIaLocal().get(), clienteHttpIaLocal().get());
  // The order matters: entry i is compared with the i-th certificate in the embedded PEM text.
  const char *arquivos[] = {"Amazon_Root_CA_1",
                            "Amazon_Root_CA_2",
                            "Amazon_Root_CA_3",
                            "Amazon_Root_CA_4",
                            "Starfield_Services_Root_Certificate_Authority_-_G2",
                            "ISRG_Root_X1",
                            "ISRG_Root_X2",
                            "USERTrust_ECC_Certification_Authority",
                            "USERTrust_RSA_Certification_Authority"};
  const QList<QSslCertificate> embutidas = QSslCertificate::fromData(raizesExtrasEmPem(), QSsl::Pem);
  ASSERT_EQ(embutidas.size(), 9);
  for (int i = 0; i < 9; ++i) {
    // Needs the ca-certificates package installed under this path; without it the ASSERT on the
    // next lines stops the test.
    const QString caminho = QStringLiteral("/usr/share/ca-certificates/mozilla/%1.crt").arg(QLatin1String(arquivos[i]));
    const QList<QSslCertificate> doPacote = QSslCertificate::fromPath(caminho);
    ASSERT_EQ(doPacote.size(), 1) << caminho.toStdString();
    EXPECT_EQ(embutidas[i].digest(QCryptographicHash::Sha256), doPacote[0].digest(QCryptographicHash::Sha256))
        << arquivos[i];
    // The embedded roots must come first in the context and in the same order. Further roots after
    // them are not checked.
    EXPECT_EQ(contextoTlsIaLocal().raizes[i], embutidas[i]);
  }
}

TEST(TlsIaLocal, ServidorDeAutoridadeDesconhecidaERecusado) {
  QTemporaryDir pasta;
  const CertificadosDeTeste outro = CertificadosDeTeste::gerar(pasta.path(), {QStringLiteral("IP:127.0.0.1")});
  ASSERT_TRUE(outro.erro.isEmpty());
  HuggingFaceFalso hf;
  ASSERT_TRUE(hf.ouvir(outro.servidor, outro.chave));
  auto cliente = clienteHttpIaLocal();
  QUrl u = hf.site();
  u.setPath(QStringLiteral("/api/models"));
  EXPECT_THROW(rodar(cliente->obter(u, {}, std::chrono::seconds(20))), LlmException);
  // The refusal has to come during the handshake, before the address or any header has been sent.
  EXPECT_TRUE(hf.pedidos.isEmpty());
}

} // namespace
