// The shipped program getting models, read and driven over the
// accessibility bus: the service's catalogue and Hugging Face are loopback
// HTTPS stand-ins whose test authority the program trusts only through the
// system's trust store, which it sees in a private mount namespace
// (`unshare --mount`) so that the machine's own store is never changed.
#include "programa.h"

#include "data/preferencias/cofre_seguro.h"
#include "data/preferencias/store.h"
#include "support/motor_de_teste.h"
#include "support/rodar.h"
#include "tools/executor/executor_falso.h"
#include "tools/huggingface/huggingface_falso.h"
#include "tools/servico/servico_falso.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <csignal>
#include <functional>
#include <optional>

namespace {

using Falha = HuggingFaceFalso::Falha;

// Whether this machine lets a child see a file system of its own.
bool montagemPrivada() {
  QProcess p;
  p.start(QStringLiteral("unshare"), {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
                                      QStringLiteral("sh"), QStringLiteral("-c"),
                                      QStringLiteral("mount -t tmpfs tmpfs /mnt")});
  return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// What a tool printed, or nothing when it failed.
std::optional<QString> rodarAte(const QString &programa, const QStringList &args) {
  QProcess p;
  p.start(programa, args);
  if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QByteArray sha256De(const QString &caminho) {
  QFile f(caminho);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash h(QCryptographicHash::Sha256);
  h.addData(&f);
  return h.result().toHex();
}

QString lerTexto(const QString &caminho) {
  QFile f(caminho);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// One catalogue entry as the service publishes it; `sha256` empty leaves
// the digest to the repository's tree.
nlohmann::json entrada(const QString &id, const QString &nome, const QString &repo, const QString &licenca,
                       const QString &licencaUrl, double parametrosB, const QStringList &tags, const QString &arquivo,
                       qint64 tamanho, const QString &sha256 = {}) {
  nlohmann::json a = {{"nome", arquivo.toStdString()}, {"tamanho", tamanho}};
  if (!sha256.isEmpty()) a["sha256"] = sha256.toStdString();
  nlohmann::json t = nlohmann::json::array();
  for (const QString &x : tags) t.push_back(x.toStdString());
  return {{"id", id.toStdString()},
          {"nome", nome.toStdString()},
          {"familia", "Teste"},
          {"repo", repo.toStdString()},
          {"licenca", licenca.toStdString()},
          {"licencaUrl", licencaUrl.toStdString()},
          {"parametrosB", parametrosB},
          {"camadas", 8},
          {"kvBytesPorToken", 4096},
          {"contextoMaximo", 4096},
          {"tags", t},
          {"descricao", {{"pt", "Modelo de teste."}}},
          {"arquivos", nlohmann::json::array({a})}};
}

QByteArray catalogo(const nlohmann::json &modelos) {
  return QByteArray::fromStdString(
      nlohmann::json{{"formato", "vexora.ia-local.catalogo.v1"}, {"modelos", modelos}}.dump());
}

HuggingFaceFalso::Repositorio repositorio(const QString &id, const QString &arquivo, const QString &noDisco) {
  HuggingFaceFalso::Repositorio r;
  r.id = id;
  r.licenca = QStringLiteral("mit");
  HuggingFaceFalso::Arquivo a;
  a.caminho = arquivo;
  a.noDisco = noDisco;
  a.tamanho = QFileInfo(noDisco).size();
  r.arquivos = {a};
  return r;
}

class ProgramaBaixandoModelos : public ProgramaReal {
protected:
  void SetUp() override {
    ProgramaReal::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!BarramentoAcessivel::existe()) GTEST_SKIP() << "sem at-spi2-core ou python3-pyatspi";
    certificados = CertificadosDeTeste::gerar(raiz.filePath(QStringLiteral("certificados")), {QStringLiteral("IP:127.0.0.1")});
    ASSERT_TRUE(certificados.erro.isEmpty()) << certificados.erro.toStdString();
    ASSERT_TRUE(hf.ouvir(certificados.servidor, certificados.chave));
    ASSERT_NE(servico.ouvirComTls(certificados.servidor, certificados.chave), 0);
    {
      Store store(raiz.filePath(QStringLiteral("dados/Vexora/VexoraZade")), std::make_shared<CofreEmMemoria>());
      rodar(store.init());
      rodar(store.setPulaBoasVindas());
      // This version's news already seen: its pop-up would take the keys.
      rodar(store.gravar(QStringLiteral("novidades_app_versao_vista_v1"), Json(std::string(VEXORA_VERSAO))));
      rodar(store.gravado());
    }
    modelos = raiz.filePath(QStringLiteral("home/VexoraIA/modelos"));
    ASSERT_TRUE(QDir().mkpath(modelos));
  }

  // The system's trust store with the stand-ins' authority beside its roots:
  // as a file of its own under its hash name, and in the bundle.
  QString lojaDeConfianca() {
    const QString loja = raiz.filePath(QStringLiteral("confianca"));
    if (QFileInfo(loja).isDir()) return loja;
    if (!rodarAte(QStringLiteral("cp"), {QStringLiteral("-a"), QStringLiteral("/etc/ssl/certs/."), loja})) return {};
    const QString ca = raiz.filePath(QStringLiteral("certificados/ca.pem"));
    const std::optional<QString> hash =
        rodarAte(QStringLiteral("openssl"), {QStringLiteral("x509"), QStringLiteral("-hash"), QStringLiteral("-noout"),
                                             QStringLiteral("-in"), ca});
    const QString propria = loja + QStringLiteral("/vexora-teste.pem");
    if (!hash || hash->isEmpty() || !QFile::copy(ca, propria) ||
        !QFile::link(propria, loja + u'/' + *hash + QStringLiteral(".0")))
      return {};
    QFile pacote(loja + QStringLiteral("/ca-certificates.crt"));
    if (pacote.exists() && pacote.open(QIODevice::Append)) pacote.write(certificados.autoridade.toPem());
    return loja;
  }

  // The program with the stand-ins' addresses, the cached engine and the
  // reader's bus; `confiar` runs it where the trust store holds the test
  // authority, `espacoMiB` with the models folder on a volume that small.
  void iniciar(Programa &p, BarramentoAcessivel &a11y, bool confiar, int espacoMiB = 0) {
    a11y.ligar(p);
    QProcessEnvironment e = p.processo().processEnvironment();
    e.insert(QStringLiteral("VEXORA_HUGGINGFACE"), hf.site().toString());
    e.insert(QStringLiteral("VEXORA_CATALOGO_IA_LOCAL"), servico.baseUrl() + QStringLiteral("/ia-local/catalogo.json"));
    e.insert(QStringLiteral("VEXORA_LLAMA_SERVER"), motorDeTeste::servidor(VEXORA_CACHE_DO_MOTOR));
    e.remove(QStringLiteral("OLLAMA_MODELS"));
    p.processo().setProcessEnvironment(e);
    if (!confiar && espacoMiB == 0) return p.iniciar();
    QString roteiro = QStringLiteral("set -e; ");
    if (confiar) roteiro += QStringLiteral("mount --bind \"$2\" /etc/ssl/certs; ");
    if (espacoMiB > 0)
      roteiro += QStringLiteral("mount -t tmpfs -o size=%1m tmpfs \"$3\"; ").arg(espacoMiB);
    roteiro += QStringLiteral("exec \"$1\"");
    const QString programa = p.processo().program();
    p.processo().setProgram(QStringLiteral("unshare"));
    p.iniciar({QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"), QStringLiteral("sh"),
               QStringLiteral("-c"), roteiro, QStringLiteral("sh"), programa, confiar ? lojaDeConfianca() : QString(),
               modelos});
  }

  // One run of the program with the reader's phase `args` over it ("{pid}"
  // is the program's process id), then
  // `depois` while it still runs; the reader's output, and the program's
  // when the reader did not end well.
  QString rodada(const QStringList &args, bool confiar, int espacoMiB = 0,
                 const std::function<void(Programa &)> &depois = {}) {
    BarramentoAcessivel a11y;
    if (!a11y.pronto) return QStringLiteral("(sem barramento de acessibilidade)");
    Programa p(raiz.path(), aoLadoDoTeste(VEXORA_PROGRAMA));
    iniciar(p, a11y, confiar, espacoMiB);
    if (!p.esperar(QStringLiteral("[arranque] raiz desenhada"))) return QStringLiteral("(programa não desenhou)\n") + p.saida;
    QStringList comPid = args;
    comPid.replaceInStrings(QStringLiteral("{pid}"), QString::number(p.processo().processId()));
    QString saida = a11y.rodarScript(aoLadoDoTeste(VEXORA_LEITOR_MODELOS), comPid, 240000);
    if (depois) depois(p);
    if (!saida.contains(QStringLiteral("modelos: ok"))) saida += QStringLiteral("\n--- programa ---\n") + p.saida;
    return saida;
  }

  bool pedidoAosArquivos(const QString &pedaco, QByteArray *faixa = nullptr) const {
    for (const auto &p : hf.pedidos)
      if (p.origem == u"arquivos" && p.alvo.contains(pedaco)) {
        if (faixa) *faixa = p.cabecalhos.value("range");
        return true;
      }
    return false;
  }

  CertificadosDeTeste certificados;
  HuggingFaceFalso hf;
  ServicoFalso servico;
  QString modelos;
};

// The service's entries with their badges and filters, the licence gate, the
// downloads card with pause and resume; the program killed mid-transfer
// comes back paused and continues from its part's length, and the model it
// verified runs in the real engine.
TEST_F(ProgramaBaixandoModelos, BaixaMorreNoMeioContinuaDeOndeParouERodaNoMotor) {
  if (!montagemPrivada()) GTEST_SKIP() << "unshare --mount não funciona aqui (precisa de root)";
  const QString arquivoDoMotor = motorDeTeste::modelo(VEXORA_CACHE_DO_MOTOR, "teste-medio");
  hf.repositorios = {repositorio(QStringLiteral("dono/Medio-GGUF"), QStringLiteral("teste-medio-Q8_0.gguf"), arquivoDoMotor)};
  const qint64 total = hf.repositorios[0].arquivos[0].tamanho;
  const QString sha = QString(64, u'a');
  servico.catalogoIaLocal = catalogo(nlohmann::json::array(
      {entrada(QStringLiteral("teste-medio"), QStringLiteral("Teste Médio"), QStringLiteral("dono/Medio-GGUF"),
               QStringLiteral("MIT"), QStringLiteral("https://example.org/licenca-mit"), 0.05, {QStringLiteral("leve")},
               QStringLiteral("teste-medio-Q8_0.gguf"), total),
       entrada(QStringLiteral("leve-4gb"), QStringLiteral("Leve de 4 GB"), QStringLiteral("dono/Leve-GGUF"),
               QStringLiteral("Apache 2.0"), {}, 4, {QStringLiteral("leve")}, QStringLiteral("leve-Q8_0.gguf"),
               qint64(4200) << 20, sha),
       entrada(QStringLiteral("grande-70b"), QStringLiteral("Grande 70B"), QStringLiteral("dono/Grande-GGUF"),
               QStringLiteral("Apache 2.0"), {}, 70, {QStringLiteral("raciocinio")}, QStringLiteral("grande-Q4_K_M.gguf"),
               qint64(42) << 30, sha)}));
  // Slow enough that the card shows its speed and the program dies mid-file.
  hf.bytesPorSegundo = 512 << 10;
  const QString parte = modelos + QStringLiteral("/dono/Medio-GGUF/teste-medio-Q8_0.gguf.part");
  const QString final = modelos + QStringLiteral("/dono/Medio-GGUF/teste-medio-Q8_0.gguf");
  qint64 tamanhoDaParte = 0;
  const QString primeira = rodada({QStringLiteral("baixar")}, true, 0, [&](Programa &p) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(parte).size() > (1 << 20); }, 20000));
    p.processo().kill();
    ASSERT_TRUE(p.processo().waitForFinished(10000));
    tamanhoDaParte = QFileInfo(parte).size();
  });
  ASSERT_TRUE(primeira.contains(QStringLiteral("modelos: ok"))) << primeira.toStdString();
  ASSERT_GT(tamanhoDaParte, 0);
  ASSERT_LT(tamanhoDaParte, total);
  EXPECT_FALSE(QFileInfo::exists(final));
  EXPECT_EQ(servico.pedidosDoCatalogoIaLocal, 1);

  hf.bytesPorSegundo = 0;
  hf.pedidos.clear();
  // "Usar" with the local AI on: the engine is the cached server, on this file.
  const QString servidor = QFileInfo(motorDeTeste::servidor(VEXORA_CACHE_DO_MOTOR)).canonicalFilePath();
  QString visto, motor;
  bool noMotor = false;
  const QString segunda = rodada({QStringLiteral("continuar")}, true, 0, [&](Programa &p) {
    const QString pid = QString::number(p.processo().processId());
    noMotor = QTest::qWaitFor([&] {
      visto.clear();
      for (const QString &d : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        const QString status = lerTexto(QStringLiteral("/proc/") + d + QStringLiteral("/status"));
        if (!status.contains(QStringLiteral("\nPPid:\t") + pid + u'\n')) continue;
        const QString exe = QFileInfo(QStringLiteral("/proc/") + d + QStringLiteral("/exe")).symLinkTarget();
        const QString linha = lerTexto(QStringLiteral("/proc/") + d + QStringLiteral("/cmdline")).replace(QChar(0), u' ');
        visto += exe + QStringLiteral(": ") + linha + u'\n';
        if (exe == servidor && linha.contains(final)) {
          motor = d;
          return true;
        }
      }
      return false;
    }, 60000);
  });
  // The program was killed, so its engine outlived it: ended here, once it
  // is still that engine (a pid is reused).
  if (!motor.isEmpty() &&
      QFileInfo(QStringLiteral("/proc/") + motor + QStringLiteral("/exe")).symLinkTarget() == servidor &&
      lerTexto(QStringLiteral("/proc/") + motor + QStringLiteral("/cmdline")).contains(final))
    ::kill(pid_t(motor.toInt()), SIGKILL);
  EXPECT_TRUE(segunda.contains(QStringLiteral("modelos: ok"))) << segunda.toStdString();
  EXPECT_TRUE(noMotor) << visto.toStdString();
  QByteArray faixa;
  EXPECT_TRUE(pedidoAosArquivos(QStringLiteral("teste-medio-Q8_0.gguf"), &faixa));
  EXPECT_EQ(faixa, "bytes=" + QByteArray::number(tamanhoDaParte) + '-');
  EXPECT_FALSE(QFileInfo::exists(parte));
  EXPECT_EQ(sha256De(final), sha256De(arquivoDoMotor));
}

// Each refusal says why and leaves no file under a final name: one flipped
// byte, a redirect to http:, a 403, a file whose digest the repository does
// not publish (never transferred); on a volume too small, nothing is queued
// and no licence is recorded. The licence link shows only for http(s).
TEST_F(ProgramaBaixandoModelos, RecusasDizemPorqueENadaFicaComNomeFinal) {
  if (!montagemPrivada()) GTEST_SKIP() << "unshare --mount não funciona aqui (precisa de root)";
  const QString minimo = motorDeTeste::modelo(VEXORA_CACHE_DO_MOTOR, "teste-minimo");
  const qint64 t = QFileInfo(minimo).size();
  const QStringList nomes = {QStringLiteral("Trocado"), QStringLiteral("Http"), QStringLiteral("Fechado"),
                             QStringLiteral("SemDigest")};
  nlohmann::json modelosDoCatalogo = nlohmann::json::array();
  for (const QString &n : nomes) {
    const QString repo = QStringLiteral("dono/") + n + QStringLiteral("-GGUF");
    const QString arquivo = n.toLower() + QStringLiteral("-Q8_0.gguf");
    hf.repositorios.append(repositorio(repo, arquivo, minimo));
    const QString nome = n == u"SemDigest" ? QStringLiteral("Modelo Sem Digest") : QStringLiteral("Modelo ") + n;
    const QString link = n == u"Trocado" ? QStringLiteral("httpx://example.org/mit") : QStringLiteral("https://example.org/mit");
    modelosDoCatalogo.push_back(entrada(n.toLower(), nome, repo, QStringLiteral("MIT"), link, 0.05, {QStringLiteral("leve")},
                                        arquivo, t));
  }
  hf.repositorios.last().arquivos[0].semLfs = true;
  hf.falhasPorRepositorio = {{QStringLiteral("dono/Trocado-GGUF"), Falha::byteTrocado},
                             {QStringLiteral("dono/Http-GGUF"), Falha::paraHttp},
                             {QStringLiteral("dono/Fechado-GGUF"), Falha::s403}};
  modelosDoCatalogo.push_back(entrada(QStringLiteral("enorme"), QStringLiteral("Modelo Enorme"),
                                      QStringLiteral("dono/Enorme-GGUF"), QStringLiteral("MIT"),
                                      QStringLiteral("https://example.org/mit"), 0.5, {QStringLiteral("leve")},
                                      QStringLiteral("enorme-Q8_0.gguf"), qint64(4) << 30, QString(64, u'b')));
  servico.catalogoIaLocal = catalogo(modelosDoCatalogo);

  // Room for the small ones and the gigabyte kept free, not for 4 GB more.
  const QString saida = rodada({QStringLiteral("falhas")}, true, 2048);
  EXPECT_TRUE(saida.contains(QStringLiteral("modelos: ok"))) << saida.toStdString();
  // The program saw a volume of its own; nothing of it is left here.
  QDirIterator it(modelos, QDir::Files, QDirIterator::Subdirectories);
  QStringList sobras;
  while (it.hasNext()) sobras << it.next();
  EXPECT_TRUE(sobras.isEmpty()) << sobras.join(u' ').toStdString();
  for (const auto &p : hf.pedidos) EXPECT_FALSE(p.alvo.contains(QStringLiteral("semdigest-Q8_0.gguf"))) << p.alvo.toStdString();
  EXPECT_TRUE(pedidoAosArquivos(QStringLiteral("trocado-Q8_0.gguf")));
  const QString config = lerTexto(achar(QStringLiteral("config.json")));
  EXPECT_TRUE(config.contains(QStringLiteral("dono/Trocado-GGUF|MIT"))) << config.toStdString();
  EXPECT_FALSE(config.contains(QStringLiteral("Enorme"))) << config.toStdString();
  EXPECT_FALSE(lerTexto(achar(QStringLiteral("downloads.json"))).contains(QStringLiteral("enorme")));
}

// The service's catalogue is reached only through the trust store: without
// the test authority the program shows its built-in entries and no request
// reaches the service; trusted, the service's entries, which are kept, and a
// Hugging Face search with its repository sheets; with the service failing,
// the kept copy.
TEST_F(ProgramaBaixandoModelos, CatalogoDoServicoPelaConfiancaDoSistemaCacheEEmbutido) {
  if (!montagemPrivada()) GTEST_SKIP() << "unshare --mount não funciona aqui (precisa de root)";
  servico.catalogoIaLocal = catalogo(nlohmann::json::array(
      {entrada(QStringLiteral("so-do-servico"), QStringLiteral("Só do Serviço"), QStringLiteral("dono/Servico-GGUF"),
               QStringLiteral("MIT"), {}, 1, {QStringLiteral("leve")}, QStringLiteral("servico-Q8_0.gguf"), 1 << 30,
               QString(64, u'c'))}));
  HuggingFaceFalso::Repositorio mini;
  mini.id = QStringLiteral("dono/qwen-mini-GGUF");
  mini.downloads = 1234;
  for (int i = 1; i <= 3; ++i) {
    HuggingFaceFalso::Arquivo a;
    a.caminho = QStringLiteral("qwen-mini-Q4_K_M-%1-of-00003.gguf").arg(i, 5, 10, QLatin1Char('0'));
    a.tamanho = 2 << 20;
    a.semente = quint64(i);
    mini.arquivos.append(a);
  }
  HuggingFaceFalso::Arquivo q8;
  q8.caminho = QStringLiteral("qwen-mini-Q8_0.gguf");
  q8.tamanho = 10 << 20;
  q8.semente = 9;
  mini.arquivos.append(q8);
  HuggingFaceFalso::Repositorio fechado = mini;
  fechado.id = QStringLiteral("dono/qwen-fechado-GGUF");
  fechado.downloads = 99;
  fechado.gated = "\"auto\"";
  fechado.licenca = QStringLiteral("other");
  fechado.arquivos = {q8};
  HuggingFaceFalso::Repositorio outro = mini;
  outro.id = QStringLiteral("dono/mistral-GGUF");
  hf.repositorios = {mini, fechado, outro};
  const QString embutido = QStringLiteral("Qwen3.5 2B");
  const QString semConfianca = rodada({QStringLiteral("catalogo"), embutido, QStringLiteral("Só do Serviço")}, false);
  EXPECT_TRUE(semConfianca.contains(QStringLiteral("modelos: ok"))) << semConfianca.toStdString();
  EXPECT_EQ(servico.pedidosDoCatalogoIaLocal, 0);

  const QString comConfianca =
      rodada({QStringLiteral("catalogo"), QStringLiteral("Só do Serviço"), embutido, QStringLiteral("{pid}")}, true);
  EXPECT_TRUE(comConfianca.contains(QStringLiteral("modelos: ok"))) << comConfianca.toStdString();
  EXPECT_EQ(servico.pedidosDoCatalogoIaLocal, 1);

  servico.statusDoCatalogoIaLocal = 500;
  const QString doCache = rodada({QStringLiteral("catalogo"), QStringLiteral("Só do Serviço"), embutido}, true);
  EXPECT_TRUE(doCache.contains(QStringLiteral("modelos: ok"))) << doCache.toStdString();
  EXPECT_EQ(servico.pedidosDoCatalogoIaLocal, 2);
}

}  // namespace
