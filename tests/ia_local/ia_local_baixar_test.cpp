#include "core/conversa/com_estado.h"
#include "hf_de_teste.h"
#include "ia_local/catalogo_ia_local.h"
#include "ia_local/ia_local.h"
#include "support/motor_de_teste.h"
#include "tools/huggingface/huggingface_falso.h"
#include "tools/servico/servico_falso.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QTcpServer>
#include <QTest>

using Falha = HuggingFaceFalso::Falha;

namespace {

// Port 0 lets the system pick a free port. The server closes on return, which leaves that port
// open for the engine to take.
int portaLivre() {
  QTcpServer s;
  s.listen(QHostAddress::LocalHost, 0);
  return s.serverPort();
}

// A file that can't be opened gives empty bytes rather than an error.
QByteArray lerArquivo(const QString &caminho) {
  QFile f(caminho);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

template <class F> bool ate(F pronto, int ms = 60000) { return QTest::qWaitFor(pronto, ms); }

// The coordinator over the Hugging Face and service stand-ins, the real
// engine and the test models of its cache.
class BaixarNoCoordenador : public ComEstado {
protected:
  void SetUp() override {
    ComEstado::SetUp();
    ASSERT_TRUE(certificadosDoHf().erro.isEmpty());
    ASSERT_TRUE(hf.ouvir(certificadosDoHf().servidor, certificadosDoHf().chave));
    ASSERT_NE(servico.ouvirComTls(certificadosDoHf().servidor, certificadosDoHf().chave), 0);
    siteAntes = Baixador::siteDoHuggingFace();
    catalogoAntes = CatalogoIaLocal::enderecoDoCatalogo();
    Baixador::siteDoHuggingFace() = hf.site();
    CatalogoIaLocal::enderecoDoCatalogo() = QUrl(servico.baseUrl() + QStringLiteral("/ia-local/catalogo.json"));
    HuggingFaceFalso::Repositorio r;
    r.id = QStringLiteral("dono/Minimo-GGUF");
    r.licenca = QStringLiteral("mit");
    HuggingFaceFalso::Arquivo a;
    a.caminho = QStringLiteral("minimo-Q8_0.gguf");
    a.noDisco = motorDeTeste::modelo(VEXORA_CACHE_DO_MOTOR, "teste-minimo");
    a.tamanho = QFileInfo(a.noDisco).size();
    r.arquivos = {a};
    hf.repositorios = {r};
    AppState::provedoresQueSaemDoAr.clear();
    AppState::chavesDaSessao.clear();
    criar();
    novo();
  }
  // The engine is shut down while its coordinator still exists, and the coordinator goes before
  // the base teardown because it was built on *estado. The null check covers a setup that stopped
  // before novo().
  void TearDown() override {
    if (ia) rodar(ia->motor.desligar());
    ia.reset();
    Baixador::siteDoHuggingFace() = siteAntes;
    CatalogoIaLocal::enderecoDoCatalogo() = catalogoAntes;
    AppState::provedoresQueSaemDoAr.clear();
    AppState::chavesDaSessao.clear();
    ComEstado::TearDown();
  }
  // Replaces the coordinator, as a restart of the program would. With comServidor the engine comes
  // from the test cache through VEXORA_LLAMA_SERVER. Without it that variable is removed, since
  // the copied system environment might hold one, and the engine must then be found on disk.
  void novo(bool comServidor = true) {
    if (ia) rodar(ia->motor.desligar());
    // Destroyed before the new one is built. Plain assignment would construct the second
    // coordinator while the first was still alive on the same files.
    ia.reset();
    ia = std::make_unique<IaLocal>(*estado);
    ia->ambiente = QProcessEnvironment::systemEnvironment();
    // With the home folder moved and OLLAMA_MODELS taken out, models of the person running the
    // tests don't show up in the scan.
    ia->ambiente.insert(QStringLiteral("HOME"), home());
    ia->ambiente.remove(QStringLiteral("OLLAMA_MODELS"));
    if (comServidor)
      ia->ambiente.insert(QStringLiteral("VEXORA_LLAMA_SERVER"), motorDeTeste::servidor(VEXORA_CACHE_DO_MOTOR));
    else
      ia->ambiente.remove(QStringLiteral("VEXORA_LLAMA_SERVER"));
    // The engine keeps an environment of its own, so this must follow the last change made above.
    ia->motor.ambiente = ia->ambiente;
    ia->motor.acharPorta = [] { return portaLivre(); };
    ia->motor.intervaloDeCarga = std::chrono::milliseconds(50);
  }
  // Goes through paraBaixar, so the id is built as for a real repository: "dono/Minimo-GGUF" and
  // "Q8_0" give "dono--minimo-gguf-q8_0".
  ModeloParaBaixar modelo() const {
    RepositorioHf r;
    r.repo = hf.repositorios[0].id;
    r.licenca = QStringLiteral("mit");
    const auto &a = hf.repositorios[0].arquivos[0];
    OpcaoDoRepositorio o{QStringLiteral("Q8_0"), {{a.caminho, a.tamanho, a.sha256()}}};
    return r.paraBaixar(o);
  }
  QString modelos(const QString &rel = {}) const { return home(QStringLiteral("VexoraIA/modelos/") + rel); }
  // True once the download has a record that is neither waiting in the queue nor the current
  // transfer. It says nothing about success: finished, failed and paused all count, so callers
  // check the state afterwards.
  bool parado(const QString &id) const {
    const auto d = ia->baixador().registro(id);
    return d && d != ia->baixador().atual && d->estado != EstadoDoDownload::naFila;
  }

  HuggingFaceFalso hf;
  ServicoFalso servico;
  QUrl siteAntes, catalogoAntes;
  std::unique_ptr<IaLocal> ia;
};

TEST_F(BaixarNoCoordenador, BaixadoAparecemNosModelosERodaNoMotor) {
  rodar(ia->iniciar());
  const ModeloParaBaixar m = modelo();
  EXPECT_FALSE(ia->licencaJaAceita(m));
  auto d = ia->baixar(m);
  ASSERT_TRUE(d);
  // Starting the download is what records the licence as accepted. There is no separate call for
  // it.
  EXPECT_TRUE(ia->licencaJaAceita(m));
  EXPECT_TRUE(ate([&] { return parado(m.id); }));
  ASSERT_EQ(d->estado, EstadoDoDownload::concluido) << d->erro.toStdString();
  // The rescan after a finished download finds it.
  EXPECT_TRUE(ate([&] { return ia->jaBaixado(m).has_value(); }));
  EXPECT_EQ(ia->jaBaixado(m)->caminho, modelos(QStringLiteral("dono/Minimo-GGUF/minimo-Q8_0.gguf")));
  rodar(ia->salvar());
  // The acceptance is stored as the repo and the licence joined by a bar, so the same repo under
  // another licence would be a different entry.
  EXPECT_TRUE(lerArquivo(suporte(QStringLiteral("ia_local/config.json"))).contains("dono/Minimo-GGUF|mit"));

  rodar(ia->usar(*ia->jaBaixado(m)));
  rodar(ia->ativar());
  EXPECT_EQ(ia->motor.estado, EstadoDoMotor::ligado) << ia->motor.mensagem.toStdString();

  // Removed from the computer, its finished record goes too.
  rodar(ia->desativar());
  ia->config.modeloAtivo.clear();
  EXPECT_TRUE(rodar(ia->remover(*ia->jaBaixado(m))));
  EXPECT_FALSE(ia->jaBaixado(m));
  EXPECT_FALSE(ia->baixador().registro(m.id));
}

TEST_F(BaixarNoCoordenador, SemLicencaNadaFicaAceito) {
  rodar(ia->iniciar());
  ModeloParaBaixar m = modelo();
  m.licenca.clear();
  // The 404 makes the download end quickly, as only the licence record matters here.
  hf.falhas = {Falha::s404};
  ia->baixar(m);
  EXPECT_FALSE(ia->licencaJaAceita(m));
  EXPECT_TRUE(ia->config.licencasAceitas.isEmpty());
  EXPECT_TRUE(ate([&] { return parado(m.id); }));
}

TEST_F(BaixarNoCoordenador, InterrompidoVoltaPausadoEContinuaDeOndeParou) {
  rodar(ia->iniciar());
  hf.bytesAteOCorte = 4096;
  hf.falhas = {Falha::pausar};
  QSignalSpy parou(&hf, &HuggingFaceFalso::parou);
  const ModeloParaBaixar m = modelo();
  ia->baixar(m);
  ASSERT_TRUE(parou.wait(30000));
  ASSERT_TRUE(
      ate([&] { return QFileInfo(modelos(QStringLiteral("dono/Minimo-GGUF/minimo-Q8_0.gguf.part"))).size() == 4096; }));
  // The program goes while transferring.
  novo();
  rodar(ia->iniciar());
  // Looked up anew, because the earlier record belonged to the coordinator that novo() destroyed.
  // This one was restored from disk, and it comes back paused rather than starting by itself.
  const auto d = ia->baixador().registro(m.id);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->estado, EstadoDoDownload::pausado);
  hf.soltar();
  // Cleared so that the requests examined below are only those made after resuming.
  hf.pedidos.clear();
  ia->baixador().retomar(m.id);
  EXPECT_TRUE(ate([&] { return parado(m.id); }));
  EXPECT_EQ(d->estado, EstadoDoDownload::concluido) << d->erro.toStdString();
  bool comFaixa = false;
  // Bytes 0 to 4095 are already on disk, so the transfer has to ask from 4096 on. A request
  // without this range would mean starting over.
  for (const auto &p : hf.pedidos) comFaixa = comFaixa || p.cabecalhos.value("range") == "bytes=4096-";
  EXPECT_TRUE(comFaixa);
}

TEST_F(BaixarNoCoordenador, DesligarPausaOsDownloadsEEsperaOsOciosos) {
  rodar(ia->iniciar());
  hf.bytesAteOCorte = 4096;
  hf.falhas = {Falha::pausar};
  QSignalSpy parou(&hf, &HuggingFaceFalso::parou);
  auto d = ia->baixar(modelo());
  ASSERT_TRUE(parou.wait(30000));
  // The transfer is stalled at this point and would not end by itself. Once desativar returns, it
  // must be paused and no longer current.
  rodar(ia->desativar());
  EXPECT_EQ(d->estado, EstadoDoDownload::pausado);
  EXPECT_FALSE(ia->baixador().atual);
}

TEST_F(BaixarNoCoordenador, CatalogoDoServicoDoCacheOuEmbutido) {
  rodar(ia->iniciar());
  servico.statusDoCatalogoIaLocal = 500;
  rodar(ia->carregarCatalogo());
  EXPECT_EQ(ia->catalogo.size(), 19);
  // The flag must drop after a failed load too, or the catalogue would seem to be loading forever.
  EXPECT_FALSE(ia->carregandoCatalogo);
  servico.statusDoCatalogoIaLocal = 200;
  servico.catalogoIaLocal =
      R"({"formato":"vexora.ia-local.catalogo.v1","modelos":[{"id":"s","repo":"a/b","arquivos":[{"nome":"s.gguf","tamanho":5}]}]})";
  rodar(ia->carregarCatalogo());
  ASSERT_EQ(ia->catalogo.size(), 1);
  EXPECT_TRUE(QFileInfo::exists(suporte(QStringLiteral("ia_local/catalogo.json"))));
  servico.statusDoCatalogoIaLocal = 500;
  rodar(ia->carregarCatalogo());
  ASSERT_EQ(ia->catalogo.size(), 1);
  // The service fails again, but now a cached document exists, so its single entry wins over the
  // 19 built in.
  EXPECT_EQ(ia->catalogo[0].id, QStringLiteral("s"));
}

TEST_F(BaixarNoCoordenador, DiscoLivreDaPastaExistenteMaisProxima) {
  // None of these folders exist, so the answer has to come from the nearest parent that does, here
  // the home folder.
  const std::optional<qint64> livre = rodar(ia->_discoLivre(home(QStringLiteral("nao/existe/ainda"))));
  ASSERT_TRUE(livre);
  const qint64 direto = QStorageInfo(home()).bytesAvailable();
  // The two readings are taken at different moments and other programs may write in between, so a
  // difference below 64 MiB is accepted.
  EXPECT_LT(std::abs(*livre - direto), qint64(64) << 20);
}

} // namespace

namespace {

// Archives of the CUDA add-on made from the cached engine: the server in a
// "llama-b11696-bin-…" top folder, and a flat one.
class CudaNoCoordenador : public BaixarNoCoordenador {
protected:
  // Builds two archives with different layouts, so that one installation has to cope with both:
  // the server inside a top folder, and a library right at the root.
  void SetUp() override {
    BaixarNoCoordenador::SetUp();
    const QString servidor = motorDeTeste::servidor(VEXORA_CACHE_DO_MOTOR);
    const QString fonte = temporaria(QStringLiteral("fonte"));
    QDir().mkpath(fonte + QStringLiteral("/llama-b11696-bin-ubuntu-cuda-12.8-x64"));
    ASSERT_TRUE(QFile::copy(servidor, fonte + QStringLiteral("/llama-b11696-bin-ubuntu-cuda-12.8-x64/llama-server")));
    QDir().mkpath(fonte + QStringLiteral("/plano"));
    QFile lib(fonte + QStringLiteral("/plano/libcudart-falsa.so"));
    ASSERT_TRUE(lib.open(QIODevice::WriteOnly));
    lib.write("cuda");
    lib.close();
    empacotar(QStringLiteral("llama-b11696-bin-ubuntu-cuda-12.8-x64.tar.gz"), fonte,
              {QStringLiteral("llama-b11696-bin-ubuntu-cuda-12.8-x64")});
    empacotar(QStringLiteral("cudart-llama-b11696-bin-ubuntu-cuda-12.8-x64.tar.gz"), fonte + QStringLiteral("/plano"),
              {QStringLiteral("libcudart-falsa.so")});
  }
  // The -C option makes tar enter the source folder first, so the members carry names relative to
  // it and not the full temporary path.
  void empacotar(const QString &nome, const QString &de, const QStringList &o) {
    const QString arquivo = temporaria(nome);
    QProcess tar;
    tar.start(QStringLiteral("tar"), QStringList{QStringLiteral("-czf"), arquivo, QStringLiteral("-C"), de} + o);
    ASSERT_TRUE(tar.waitForFinished(60000));
    ASSERT_EQ(tar.exitCode(), 0) << tar.readAllStandardError().toStdString();
    servir(nome, arquivo);
  }
  void servir(const QString &nome, const QString &arquivo) {
    HuggingFaceFalso::Arquivo a;
    a.caminho = QStringLiteral("/ggml-org/llama.cpp/releases/download/b11696/") + nome;
    a.noDisco = arquivo;
    a.tamanho = QFileInfo(arquivo).size();
    hf.lancamentos.append(a);
  }
  void prepararCoordenador() {
    QUrl origem = hf.site();
    origem.setPath(QStringLiteral("/ggml-org/llama.cpp/releases/download/b11696/"));
    ia->origemDosPacotesCuda = origem;
    ia->pacotesCuda.clear();
    for (const auto &a : hf.lancamentos) ia->pacotesCuda.append({a.caminho.section(u'/', -1), a.tamanho, a.sha256()});
  }
  QString cuda(const QString &rel = {}) const { return suporte(QStringLiteral("ia_local/motor-cuda/") + rel); }
  // Tells only of a failed download. The waits below use it to stop early instead of running to
  // the time limit.
  bool cudaParado() const {
    const auto d = ia->baixadorCuda().registro(QStringLiteral("motor-cuda-b11696"));
    return d && d->estado == EstadoDoDownload::erro;
  }
};

// prepararCoordenador() is not called, so the coordinator has its own package list. It names two
// packages but makes no offer, and asking for the download, before or after iniciar(), leaves no
// record and sends no request.
TEST_F(CudaNoCoordenador, SemDigestsNaoHaOfertaNemDownload) {
  EXPECT_FALSE(ia->cudaDisponivel());
  EXPECT_EQ(ia->pacotesCuda.size(), 2);
  rodar(ia->baixarCuda());
  EXPECT_FALSE(rodar(ia->cudaInstalado()));
  rodar(ia->iniciar());
  rodar(ia->baixarCuda());
  EXPECT_TRUE(ia->baixadorCuda().downloads.isEmpty());
  EXPECT_TRUE(hf.pedidos.isEmpty());
}

TEST_F(CudaNoCoordenador, BaixaDesempacotaEReligaNoMotorCuda) {
  // Without the cached server in the environment, the engine started at the end can only be the
  // one unpacked here.
  novo(false);
  prepararCoordenador();
  // A model on the computer, so that the local AI can be on.
  QDir().mkpath(modelos());
  ASSERT_TRUE(
      QFile::copy(motorDeTeste::modelo(VEXORA_CACHE_DO_MOTOR, "teste-minimo"), modelos(QStringLiteral("m.gguf"))));
  rodar(ia->iniciar());
  EXPECT_FALSE(rodar(ia->cudaInstalado()));
  rodar(ia->baixarCuda());
  // Waits for success, for an installation error or for a failed download, whichever comes first.
  // The checks that follow tell them apart.
  ASSERT_TRUE(ate([&] { return ia->config.preferirCuda || !ia->erroDoCuda.isEmpty() || cudaParado(); }));
  EXPECT_EQ(ia->erroDoCuda, QString());
  // The server must sit directly in the engine folder: the archive's top folder is stripped, while
  // the flat library keeps its place beside it.
  EXPECT_TRUE(QFileInfo(cuda(QStringLiteral("llama-server"))).isExecutable());
  EXPECT_TRUE(QFileInfo::exists(cuda(QStringLiteral("libcudart-falsa.so"))));
  EXPECT_FALSE(QFileInfo::exists(cuda(QStringLiteral("llama-b11696-bin-ubuntu-cuda-12.8-x64"))));
  // Once unpacked, the archives are deleted.
  EXPECT_TRUE(QDir(suporte(QStringLiteral("ia_local/cuda-pacotes/cuda"))).isEmpty(QDir::Files));
  EXPECT_TRUE(rodar(ia->cudaInstalado()));
  // The local AI was off: nothing was started.
  EXPECT_EQ(ia->motor.estado, EstadoDoMotor::desligado);

  rodar(ia->ativar());
  ASSERT_EQ(ia->motor.estado, EstadoDoMotor::ligado) << ia->motor.mensagem.toStdString();
  const QByteArray pid = lerArquivo(suporte(QStringLiteral("ia_local/motor.pid"))).split('\n').value(0);
  // The link in /proc names the program the process really runs, so this proves that the CUDA
  // server was started and not merely chosen. The canonical path is used because /proc gives one
  // with links already resolved.
  EXPECT_EQ(QFileInfo(QStringLiteral("/proc/") + QString::fromLatin1(pid) + QStringLiteral("/exe")).symLinkTarget(),
            QFileInfo(cuda(QStringLiteral("llama-server"))).canonicalFilePath());
}

TEST_F(CudaNoCoordenador, TarQueFalhaMostraAMensagemEMantemOsPacotes) {
  novo(false);
  // A "tar.gz" that is not one, with its true digest.
  const QString falso = temporaria(QStringLiteral("quebrado.tar.gz"));
  QFile f(falso);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("isto não é um tar");
  f.close();
  // Drops the two good archives of the setup, leaving the broken one as the only package.
  hf.lancamentos.clear();
  servir(QStringLiteral("quebrado.tar.gz"), falso);
  prepararCoordenador();
  rodar(ia->iniciar());
  rodar(ia->baixarCuda());
  // The digest is taken from the broken file itself, so the download passes its check and the
  // failure comes from unpacking.
  ASSERT_TRUE(ate([&] { return !ia->erroDoCuda.isEmpty() || cudaParado(); }));
  EXPECT_TRUE(ia->erroDoCuda.startsWith(QStringLiteral("Não consegui instalar a aceleração CUDA: ")))
      << ia->erroDoCuda.toStdString();
  EXPECT_TRUE(ia->erroDoCuda.contains(QStringLiteral("tar"))) << ia->erroDoCuda.toStdString();
  EXPECT_FALSE(ia->config.preferirCuda);
  // The archive stays on disk after the failure, unlike after a successful installation.
  EXPECT_TRUE(QFileInfo::exists(suporte(QStringLiteral("ia_local/cuda-pacotes/cuda/quebrado.tar.gz"))));
}

TEST_F(CudaNoCoordenador, MembrosAbsolutosOuComPontosNaoSaemDaPasta) {
  novo(false);
  const QString hostil = temporaria(QStringLiteral("hostil.tar.gz"));
  const QString fora = temporaria(QStringLiteral("fora.txt"));
  QProcess py;
  // Python writes the member names exactly as given, where GNU tar would strip a leading slash.
  // The archive holds an absolute path, one that climbs three folders and a plain name. The size
  // is set by hand because addfile copies only that many bytes.
  py.start(QStringLiteral("/usr/bin/python3"),
           {QStringLiteral("-c"),
            QStringLiteral("import io,sys,tarfile\n"
                           "t=tarfile.open(sys.argv[1],'w:gz')\n"
                           "for n in [sys.argv[2], '../../../fora.txt', 'dentro.txt']:\n"
                           "  i=tarfile.TarInfo(n); d=b'x'; i.size=len(d); t.addfile(i, io.BytesIO(d))\n"
                           "t.close()\n"),
            hostil, fora});
  ASSERT_TRUE(py.waitForFinished(60000));
  ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
  hf.lancamentos.clear();
  servir(QStringLiteral("hostil.tar.gz"), hostil);
  prepararCoordenador();
  rodar(ia->iniciar());
  rodar(ia->baixarCuda());
  // Either outcome will do, installed or refused with an error. What counts is that no file turns
  // up outside the engine folder.
  ASSERT_TRUE(ate([&] { return ia->config.preferirCuda || !ia->erroDoCuda.isEmpty() || cudaParado(); }));
  EXPECT_FALSE(QFileInfo::exists(fora));
  EXPECT_FALSE(QFileInfo::exists(suporte(QStringLiteral("fora.txt"))));
  EXPECT_FALSE(QFileInfo::exists(temporaria(QStringLiteral("../fora.txt"))));
}

} // namespace
