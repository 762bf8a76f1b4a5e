// "Testar Code" of a Qwen Code profile in the shipped program, with the real
// Qwen Code of tools/clis/npm against the compliant stand-in model, read and
// pressed by a screen reader.
#include "programa.h"

#include "data/preferencias/cofre_seguro.h"
#include "data/preferencias/store.h"
#include "data/registros/presets.h"
#include "support/historicos_reais.h"
#include "support/rodar.h"
#include "tools/modelos/modelo_homologavel.h"

#include <QStandardPaths>

namespace {

// The processes of the profile's Qwen Code: those whose environment holds
// its QWEN_HOME.
QList<qint64> processosDoQwen(const QString &casa) {
  QList<qint64> r;
  const QByteArray marca = "QWEN_HOME=" + casa.toUtf8();
  for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool ok = false;
    const qint64 n = pid.toLongLong(&ok);
    if (!ok) continue;
    QFile env(QStringLiteral("/proc/%1/environ").arg(n));
    if (!env.open(QIODevice::ReadOnly) || !env.readAll().split('\0').contains(marca)) continue;
    QFile st(QStringLiteral("/proc/%1/stat").arg(n));
    const QByteArray l = st.open(QIODevice::ReadOnly) ? st.readAll() : QByteArray();
    const qsizetype fim = l.lastIndexOf(')');
    if (fim > 0 && l.mid(fim + 2, 1) != "Z") r << n;
  }
  return r;
}

} // namespace

// The profile's model entry carries its window in the stored providers file
// before start, and its home holds Qwen Code's sign-in to the stand-in: the
// page validates the account, runs the four tool runs and stores the
// approval with the installed version; the throwaway folder is gone and no
// process of the tool is left.
TEST_F(ProgramaReal, TestarCodeDoQwenPeloLeitorDeTela) {
  const QString bin = QDir(aoLadoDoTeste(VEXORA_CLIS)).filePath(QStringLiteral("node_modules/.bin"));
  if (!BarramentoAcessivel::existe() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
    GTEST_SKIP() << "sem at-spi2-core, python3-pyatspi ou xdotool";
  if (!QFileInfo(bin + QStringLiteral("/qwen")).isExecutable() || QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
    GTEST_SKIP() << "Qwen Code não está instalado em tools/clis/npm (scripts/setup)";
  modelos::ServidorDeModelos servidor;
  ASSERT_TRUE(servidor.iniciar());
  modelos::ModeloHomologavel modelo;
  modelo.contagemEmDuasMensagens = true;
  // Its file tools take absolute paths only.
  modelo.escrita = {"write_file", "file_path", "content", true};
  modelo.leitura = {"read_file", "file_path", "", true};
  modelo.instalarEm(servidor);

  const QString suporte = raiz.filePath(QStringLiteral("dados/Vexora/VexoraZade"));
  const QString casa = suporte + QStringLiteral("/runtimes/qwen/home");
  ASSERT_TRUE(HistoricosReais::entrarNoQwen(casa, servidor.urlV1()));
  {
    Store store(suporte, std::make_shared<CofreEmMemoria>());
    rodar(store.init());
    rodar(store.setPulaBoasVindas());
    ProviderProfile q = presetById(QStringLiteral("conta-qwen"))->toProfile(QStringLiteral("qwen1"));
    q.modelInfo = Json{{"auto", {{"context_window", 200000}}}};
    rodar(store.saveProviders({q}));
    rodar(store.gravado());
  }

  BarramentoAcessivel a11y;
  ASSERT_TRUE(a11y.pronto);
  Programa p(raiz.path(), aoLadoDoTeste(VEXORA_PROGRAMA));
  a11y.ligar(p);
  p.definir(QStringLiteral("PATH"), bin + QStringLiteral(":/usr/local/bin:/usr/bin:/bin"));
  p.iniciar();
  ASSERT_TRUE(p.esperar(QStringLiteral("[arranque] raiz desenhada"))) << p.saida.toStdString();
  const QString saida = a11y.rodarScript(aoLadoDoTeste(VEXORA_LEITOR_QWEN), {QString::number(p.processo().processId())},
                                         300000);
  EXPECT_TRUE(saida.contains(QStringLiteral("qwen: ok"))) << saida.toStdString() << p.saida.toStdString();
  EXPECT_FALSE(capturarTela(QStringLiteral("testar_code_qwen.png")).isNull());

  EXPECT_TRUE(QTest::qWaitFor([&] { return processosDoQwen(casa).isEmpty(); }, 3000)) << processosDoQwen(casa).size();
  EXPECT_TRUE(QDir(raiz.filePath(QStringLiteral("tmp")))
                  .entryList({QStringLiteral("vexora-homologacao-*")}, QDir::Dirs | QDir::Hidden)
                  .isEmpty());
  p.processo().terminate();
  p.processo().waitForFinished(10000);
  Store store(suporte, std::make_shared<CofreEmMemoria>());
  rodar(store.init());
  const QList<ProviderProfile> lidos = store.loadProviders();
  ASSERT_EQ(lidos.size(), 1);
  const Json &cc = lidos.first().modelInfo["auto"]["certificacao_code"];
  EXPECT_EQ(cc.value("estado", Json()), "aprovado") << cc.dump();
  EXPECT_EQ(cc["ambiente"].value("versao_runtime", Json()), "0.24.4") << cc.dump();
  EXPECT_EQ(cc.value("provas", Json()).size(), 6u) << cc.dump();
}
