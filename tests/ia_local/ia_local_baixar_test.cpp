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

int portaLivre() {
  QTcpServer s;
  s.listen(QHostAddress::LocalHost, 0);
  return s.serverPort();
}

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
  void TearDown() override {
    if (ia) rodar(ia->motor.desligar());
    ia.reset();
    Baixador::siteDoHuggingFace() = siteAntes;
    CatalogoIaLocal::enderecoDoCatalogo() = catalogoAntes;
    AppState::provedoresQueSaemDoAr.clear();
    AppState::chavesDaSessao.clear();
    ComEstado::TearDown();
  }
  void novo(bool comServidor = true) {
    if (ia) rodar(ia->motor.desligar());
    ia.reset();
    ia = std::make_unique<IaLocal>(*estado);
    ia->ambiente = QProcessEnvironment::systemEnvironment();
    ia->ambiente.insert(QStringLiteral("HOME"), home());
    ia->ambiente.remove(QStringLiteral("OLLAMA_MODELS"));
    if (comServidor) ia->ambiente.insert(QStringLiteral("VEXORA_LLAMA_SERVER"), motorDeTeste::servidor(VEXORA_CACHE_DO_MOTOR));
    else ia->ambiente.remove(QStringLiteral("VEXORA_LLAMA_SERVER"));
    ia->motor.ambiente = ia->ambiente;
    ia->motor.acharPorta = [] { return portaLivre(); };
    ia->motor.intervaloDeCarga = std::chrono::milliseconds(50);
  }
  ModeloParaBaixar modelo() const {
    RepositorioHf r;
    r.repo = hf.repositorios[0].id;
    r.licenca = QStringLiteral("mit");
    const auto &a = hf.repositorios[0].arquivos[0];
    OpcaoDoRepositorio o{QStringLiteral("Q8_0"), {{a.caminho, a.tamanho, a.sha256()}}};
    return r.paraBaixar(o);
  }
  QString modelos(const QString &rel = {}) const { return home(QStringLiteral("VexoraIA/modelos/") + rel); }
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
  EXPECT_TRUE(ia->licencaJaAceita(m));
  EXPECT_TRUE(ate([&] { return parado(m.id); }));
  ASSERT_EQ(d->estado, EstadoDoDownload::concluido) << d->erro.toStdString();
  // The rescan after a finished download finds it.
  EXPECT_TRUE(ate([&] { return ia->jaBaixado(m).has_value(); }));
  EXPECT_EQ(ia->jaBaixado(m)->caminho, modelos(QStringLiteral("dono/Minimo-GGUF/minimo-Q8_0.gguf")));
  rodar(ia->salvar());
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
  ASSERT_TRUE(ate([&] { return QFileInfo(modelos(QStringLiteral("dono/Minimo-GGUF/minimo-Q8_0.gguf.part"))).size() == 4096; }));
  // The program goes while transferring.
  novo();
  rodar(ia->iniciar());
  const auto d = ia->baixador().registro(m.id);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->estado, EstadoDoDownload::pausado);
  hf.soltar();
  hf.pedidos.clear();
  ia->baixador().retomar(m.id);
  EXPECT_TRUE(ate([&] { return parado(m.id); }));
  EXPECT_EQ(d->estado, EstadoDoDownload::concluido) << d->erro.toStdString();
  bool comFaixa = false;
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
  rodar(ia->desativar());
  EXPECT_EQ(d->estado, EstadoDoDownload::pausado);
  EXPECT_FALSE(ia->baixador().atual);
}

TEST_F(BaixarNoCoordenador, CatalogoDoServicoDoCacheOuEmbutido) {
  rodar(ia->iniciar());
  servico.statusDoCatalogoIaLocal = 500;
  rodar(ia->carregarCatalogo());
  EXPECT_EQ(ia->catalogo.size(), 19);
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
  EXPECT_EQ(ia->catalogo[0].id, QStringLiteral("s"));
}

TEST_F(BaixarNoCoordenador, DiscoLivreDaPastaExistenteMaisProxima) {
  const std::optional<qint64> livre = rodar(ia->_discoLivre(home(QStringLiteral("nao/existe/ainda"))));
  ASSERT_TRUE(livre);
  const qint64 direto = QStorageInfo(home()).bytesAvailable();
  EXPECT_LT(std::abs(*livre - direto), qint64(64) << 20);
}

} // namespace
