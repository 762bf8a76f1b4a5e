// "Segurança e diagnóstico" in the program's own window, opened as its
// layout page: the switches and the isolation question, the scoreboard's
// cards, the offline self-test and the sanitised export, by mouse and by
// keyboard, in both themes.
#include "core/codigo/metricas_coding.h"
#include "core/ferramentas/permissoes.h"
#include "data/preferencias/store.h"
#include "support/rodar.h"
#include "ui/codigo/diagnostico_coding.h"
#include "ui/raiz/controle_da_tela.h"
#include "ui/tela.h"
#include "ui/zade/motor_falso.h"

#include <QFile>
#include <QJsonDocument>
#include <QQmlApplicationEngine>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// An audit that behaves as the closing's should: an edit not followed by a
// test run is not verified.
AuditoriaDaTarefa auditoriaDeReferencia(const QList<AcaoDaIa> &acoes) {
  AuditoriaDaTarefa a;
  for (const AcaoDaIa &acao : acoes) {
    // An edit sets the count back to zero, so only commands run after the last edit count. Run
    // then edit ends at 0 and is pending; edit then run ends at 1 and is not. Any command counts,
    // whatever it ran.
    if (acao.ferramenta == u"editar_arquivo") a.comandosDeVerificacao = 0;
    else if (acao.ferramenta == u"rodar_comando") ++a.comandosDeVerificacao;
  }
  if (a.comandosDeVerificacao == 0) a.pendencias << QStringLiteral("não verificado");
  return a;
}

// Every test runs once per theme, against singletons that outlive it. SetUp therefore puts the
// settings, scoreboard and hooks back to a known start, while the window, engine and controller
// are new each time.
class TelaDoDiagnostico : public ::testing::TestWithParam<const char *> {
protected:
  static void SetUpTestSuite() {
    // The page works on the process's store, scoreboard and permissions.
    pastasDoPrograma = new QTemporaryDir;
    // The folders are set before the store and the permissions load, so that what these two read
    // and write starts under the temporary directory.
    Pastas::definir(pastasSob(pastasDoPrograma->path()));
    rodar(Store::instance().init());
    Permissoes::instance().carregar();
  }

  void SetUp() override {
    tela::prepararGraficos();
    Store &s = Store::instance();
    // The tests count on these starting values: isolation off before the first click, sharing off
    // and secret protection on before the keyboard test toggles them, and metrics on so that
    // registered turns are counted.
    rodar(s.setProtegerSegredosApis(true));
    rodar(s.setMetricasCodingSincronizadas(false));
    rodar(s.setIsolamentoGit(false));
    rodar(s.setMetricasCoding(true));
    rodar(MetricasCoding::instance().limpar());
    GanchosDoDiagnostico &g = ganchosDoDiagnostico();
    // Assigning a fresh object drops a hook left by an earlier test. The self-test's 4/6 result
    // depends on auditarAcoes being unset here.
    g = GanchosDoDiagnostico();
    // Stands in for the save dialog: it notes the suggested name and answers with destino, where
    // nullopt means the user cancelled.
    g.escolherOndeSalvar = [this](QString sugestao) -> QCoro::Task<std::optional<QString>> {
      sugestoes << sugestao;
      // A copy: GCC 12 moves a member named by co_return.
      co_return std::optional<QString>(destino);
    };
    motor.instalar();
    ControleDaTela::instalar(&controle);
    prepararMotorQml(qml);
    // Connected before the load, so errors in Main.qml itself are collected and can be shown by
    // the assertion on rootObjects.
    QObject::connect(&qml, &QQmlEngine::warnings, [this](const QList<QQmlError> &erros) {
      for (const QQmlError &e : erros) avisos << e.toString();
    });
    qml.load(QUrl(QStringLiteral("qrc:/qt/qml/Vexora/Raiz/Main.qml")));
    // A fatal failure in SetUp skips the test body but still runs TearDown, which for that reason
    // doesn't touch janela.
    ASSERT_FALSE(qml.rootObjects().isEmpty()) << avisos.join(QLatin1Char('\n')).toStdString();
    janela = qobject_cast<QQuickWindow *>(qml.rootObjects().first());
    janela->resize(1200, 1180);
    janela->show();
    janela->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(janela));
    controle.definirVersao(QStringLiteral("0.1.0"));
    controle.definirAparencia(QString::fromLatin1(GetParam()), 1.0, true);
    controle.definirFase(QStringLiteral("raiz"));
    controle.abrirPagina(QStringLiteral("diagnostico"));
    // The page may appear only after events are processed. qWaitFor runs the event loop until the
    // item is visible or five seconds pass.
    ASSERT_TRUE(QTest::qWaitFor([&] { return item("DiagnosticoCodingPage") != nullptr; }, 5000))
        << avisos.join(QLatin1Char('\n')).toStdString();
    tela::assentar(janela);
  }
  void TearDown() override {
    // One QML warning at any point, from the load to the end of the test, is enough to fail it.
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(QLatin1Char('\n')).toStdString();
    // The save hook captured this fixture and the installed controller is one of its members, so
    // both are detached before the fixture is destroyed.
    ganchosDoDiagnostico() = GanchosDoDiagnostico();
    ControleDaTela::instalar(nullptr);
  }

  QQuickItem *item(const QString &nome) const { return tela::itemVisivel(janela, nome); }
  // A missing item gives an empty string, so a comparison with the expected text fails with a
  // readable message instead of dereferencing null.
  QString texto(const QString &nome) const {
    QQuickItem *i = item(nome);
    return i ? i->property("text").toString() : QString();
  }
  // The cards as "value label" pairs, in order.
  QStringList valores() const {
    // Reads only the valor of each card. A card that is not found adds "?", which keeps the list
    // at eight entries and shows in the failure which position is missing.
    QStringList r;
    for (int i = 0; i < 8; ++i) {
      QQuickItem *c = item(QStringLiteral("diagnostico-cartao-%1").arg(i));
      r << (c ? c->property("valor").toString() : QStringLiteral("?"));
    }
    return r;
  }
  bool clicar(const QString &nome) { return tela::clicar(janela, item(nome)); }
  // The bar keeps its text apart from its opacity, so a bar at opacity 0 is reported as empty:
  // only a message on screen counts.
  QString barra() const {
    QQuickItem *b = tela::achar<QQuickItem>(janela, QStringLiteral("diagnostico-barra"));
    return b && b->property("opacity").toDouble() > 0 ? b->property("texto").toString() : QString();
  }
  // Every turn has the same duration, rounds and tests, so the averages stay 1.5 s and 2.0 however
  // many are registered. Without custo the turn has no known cost, which is not the same as a cost
  // of zero.
  void registrar(const QString &status, std::optional<qint64> custo = std::nullopt) {
    MetricasDoTurno t;
    t.status = status;
    t.duracaoMs = 1500;
    t.rodadas = 2;
    t.testes = 1;
    t.custoCentavos = custo;
    rodar(MetricasCoding::instance().registrar(t));
  }

  static inline QTemporaryDir *pastasDoPrograma = nullptr;
  // Members are destroyed in reverse order: the engine, with the window it loaded, goes before the
  // controller and motor declared above it.
  MotorFalso motor;
  ControleDaTela controle{false};
  QQmlApplicationEngine qml;
  QQuickWindow *janela = nullptr;
  QStringList avisos;
  QStringList sugestoes;
  // Empty unless a test sets it, so an export is cancelled by default. Set it before clicking,
  // since the hook reads it when called.
  std::optional<QString> destino;
};

TEST_P(TelaDoDiagnostico, CartoesDoPlacarDesteAparelho) {
  EXPECT_EQ(texto(QStringLiteral("diagnostico-titulo")), QStringLiteral("Segurança e diagnóstico"));
  // With no turns the rate and averages must read as zero rather than fail on a division by zero,
  // and the cost says it was not provided instead of showing R$ 0.00.
  EXPECT_EQ(valores(), (QStringList{QStringLiteral("0"), QStringLiteral("0%"), QStringLiteral("0"), QStringLiteral("0"),
                                    QStringLiteral("0"), QStringLiteral("0.0 s"), QStringLiteral("0.0"),
                                    QStringLiteral("Não fornecido pela API")}));
  // 3 of 7 completed, one failed, one cost of 1234 cents in all.
  for (int i = 0; i < 3; ++i) registrar(QStringLiteral("completed"));
  registrar(QStringLiteral("failed"), 1234);
  for (int i = 0; i < 3; ++i) registrar(QStringLiteral("cancelled"));
  tela::assentar(janela);
  // 3 / 7 = 42.86%, shown as 43%. One test per turn gives 7, and 7 × 1500 ms over 7 turns gives
  // 1.5 s. The cost is 1234 cents as 12.34; the six turns without a cost add nothing.
  EXPECT_EQ(valores(), (QStringList{QStringLiteral("7"), QStringLiteral("43%"), QStringLiteral("7"), QStringLiteral("1"),
                                    QStringLiteral("0"), QStringLiteral("1.5 s"), QStringLiteral("2.0"),
                                    QStringLiteral("R$ 12.34")}));
  QQuickItem *cartao = item(QStringLiteral("diagnostico-cartao-1"));
  ASSERT_TRUE(cartao);
  QAccessibleInterface *a = QAccessible::queryAccessibleInterface(cartao);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Conclusão: 43%"));
  tela::foto(janela, QStringLiteral("diagnostico-placar-") + QString::fromLatin1(GetParam()));

  ASSERT_TRUE(clicar(QStringLiteral("diagnostico-limpar-placar")));
  // The zero must reach the card, and then the store must hold no record at all, not merely an
  // empty one.
  ASSERT_TRUE(QTest::qWaitFor([&] { return valores().first() == u"0"; }, 3000));
  EXPECT_FALSE(Store::instance().eventosMetricasCoding().has_value());
}

TEST_P(TelaDoDiagnostico, AreaIsoladaSoSaiDepoisDeConfirmar) {
  Store &s = Store::instance();
  // On asks nothing.
  ASSERT_TRUE(clicar(QStringLiteral("diagnostico-isolamento")));
  tela::assentar(janela);
  EXPECT_TRUE(s.isolamentoGit());
  EXPECT_FALSE(tela::aberto(janela, QStringLiteral("diagnostico-confirmar-edicao-direta"), 200));
  EXPECT_TRUE(item(QStringLiteral("diagnostico-isolamento"))->property("checked").toBool());

  // Off asks; keeping the safe mode leaves it on.
  ASSERT_TRUE(clicar(QStringLiteral("diagnostico-isolamento")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("diagnostico-confirmar-edicao-direta")));
  tela::assentar(janela);
  tela::foto(janela, QStringLiteral("diagnostico-edicao-direta-") + QString::fromLatin1(GetParam()));
  // The safe choice has the focus; Escape is a no.
  EXPECT_TRUE(item(QStringLiteral("diagnostico-manter-modo-seguro"))->hasActiveFocus());
  QTest::keyClick(janela, Qt::Key_Escape);
  tela::assentar(janela);
  // The stored setting and the switch are checked separately, because a refusal must leave both on
  // and in agreement.
  EXPECT_TRUE(s.isolamentoGit());
  EXPECT_TRUE(item(QStringLiteral("diagnostico-isolamento"))->property("checked").toBool());
  // The question is opened again to show that the button refuses just as Escape does.
  ASSERT_TRUE(clicar(QStringLiteral("diagnostico-isolamento")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("diagnostico-confirmar-edicao-direta")));
  ASSERT_TRUE(clicar(QStringLiteral("diagnostico-manter-modo-seguro")));
  EXPECT_TRUE(s.isolamentoGit());

  // Only "Usar edição direta" turns it off.
  ASSERT_TRUE(clicar(QStringLiteral("diagnostico-isolamento")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("diagnostico-confirmar-edicao-direta")));
  ASSERT_TRUE(clicar(QStringLiteral("diagnostico-usar-edicao-direta")));
  tela::assentar(janela);
  EXPECT_FALSE(s.isolamentoGit());
  EXPECT_FALSE(item(QStringLiteral("diagnostico-isolamento"))->property("checked").toBool());
}

TEST_P(TelaDoDiagnostico, ChavesPeloTecladoELidasPeloLeitorDeTela) {
  Store &s = Store::instance();
  QQuickItem *segredos = item(QStringLiteral("diagnostico-proteger-segredos"));
  ASSERT_TRUE(segredos);
  // Key events go to the item with active focus, so the switch takes it first, with the reason a
  // real Tab would give.
  segredos->forceActiveFocus(Qt::TabFocusReason);
  QTest::keyClick(janela, Qt::Key_Space);
  tela::assentar(janela);
  EXPECT_FALSE(s.protegerSegredosApis());
  // Tab goes on to the next switch, which Space turns on.
  QTest::keyClick(janela, Qt::Key_Tab);
  tela::assentar(janela);
  // Focus is checked before Space is pressed, so a changed tab order is reported here and not as a
  // wrong setting.
  EXPECT_TRUE(item(QStringLiteral("diagnostico-compartilhar"))->hasActiveFocus());
  QTest::keyClick(janela, Qt::Key_Space);
  tela::assentar(janela);
  EXPECT_TRUE(s.metricasCodingSincronizadas());
  for (const char *nome : {"diagnostico-proteger-segredos", "diagnostico-compartilhar", "diagnostico-isolamento",
                           "diagnostico-metricas-locais", "diagnostico-limpar-placar", "diagnostico-executar-avaliacao",
                           "diagnostico-exportar"}) {
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(item(QString::fromLatin1(nome)));
    ASSERT_TRUE(a) << nome;
    EXPECT_FALSE(a->text(QAccessible::Name).isEmpty()) << nome;
  }
  EXPECT_EQ(QAccessible::queryAccessibleInterface(item(QStringLiteral("diagnostico-metricas-locais")))->text(QAccessible::Name),
            QStringLiteral("Guardar métricas locais de confiabilidade"));
  // Off, a finished turn is not counted.
  ASSERT_TRUE(clicar(QStringLiteral("diagnostico-metricas-locais")));
  EXPECT_FALSE(s.metricasCoding());
  // The turn is registered directly, not through the page, so it is the scoreboard itself that
  // must ignore it while the setting is off.
  registrar(QStringLiteral("completed"));
  tela::assentar(janela);
  EXPECT_EQ(valores().first(), QStringLiteral("0"));
}

TEST_P(TelaDoDiagnostico, AvaliacaoLocalMostraCadaCaso) {
  EXPECT_FALSE(item(QStringLiteral("diagnostico-resultado")));
  // Without the completion audit, its two cases fail.
  ASSERT_TRUE(clicar(QStringLiteral("diagnostico-executar-avaliacao")));
  EXPECT_EQ(texto(QStringLiteral("diagnostico-resultado")), QStringLiteral("4/6 · Reprovado"));
  // Cases are numbered from zero: this is the fifth of the six, one of the two that need the
  // audit.
  QAccessibleInterface *caso = QAccessible::queryAccessibleInterface(item(QStringLiteral("diagnostico-caso-4")));
  ASSERT_TRUE(caso);
  EXPECT_EQ(caso->text(QAccessible::Name),
            QStringLiteral("Falhou: Conclusão sem teste. Editar e parar não pode ser apresentado como concluído."));
  tela::foto(janela, QStringLiteral("diagnostico-avaliacao-") + QString::fromLatin1(GetParam()));
  // The hook is set with the page already open, so the next run must pick it up and replace the
  // old result. Editing and stopping now leaves a pending item, and both audit cases pass.
  ganchosDoDiagnostico().auditarAcoes = auditoriaDeReferencia;
  ASSERT_TRUE(clicar(QStringLiteral("diagnostico-executar-avaliacao")));
  EXPECT_EQ(texto(QStringLiteral("diagnostico-resultado")), QStringLiteral("6/6 · Aprovado"));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(item(QStringLiteral("diagnostico-caso-0")))->text(QAccessible::Name),
            QStringLiteral("Passou: Segredos de API. Valor sensível é substituído antes da chamada externa."));
}

TEST_P(TelaDoDiagnostico, ExportaUmArquivoSanitizadoSemGuardarAAvaliacao) {
  // Seeds the export must leave out: a permission entry naming a person's
  // mail and folder.
  rodar(Permissoes::instance().anotar(Capacidade::arquivos, QStringLiteral("ler /home/ana/segredo.txt de ana@exemplo.test"),
                                      QStringLiteral("gravado")));
  registrar(QStringLiteral("completed"), 250);
  tela::assentar(janela);
  QTemporaryDir saida;
  destino = saida.filePath(QStringLiteral("escolhido.json"));
  ASSERT_TRUE(clicar(QStringLiteral("diagnostico-exportar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(*destino) && item(QStringLiteral("diagnostico-exportar")); }, 5000))
      << barra().toStdString();
  // Comparing the whole list also proves that the destination was asked for exactly once.
  EXPECT_EQ(sugestoes, QStringList{QStringLiteral("vexora-diagnostico-coding.json")});
  EXPECT_TRUE(QTest::qWaitFor([&] { return barra() == u"Diagnóstico sanitizado exportado."; }, 2000)) << barra().toStdString();
  // A fresh self-test went into the file; the card still holds none.
  EXPECT_FALSE(item(QStringLiteral("diagnostico-resultado")));

  QFile f(*destino);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bruto = f.readAll();
  // Indentation is lost in parsing, so it is checked on the raw bytes.
  EXPECT_TRUE(bruto.contains("\n  \"formato\": 1")) << bruto.left(200).data();
  const Json d = Json::parse(bruto.toStdString());
  std::vector<std::string> chaves;
  for (auto it = d.begin(); it != d.end(); ++it) chaves.push_back(it.key());
  // The expected keys are not in alphabetical order, so this also fixes the order in which the
  // sections are written.
  EXPECT_EQ(chaves, (std::vector<std::string>{"formato", "aplicativo", "preferencias", "metricas", "replay_sanitizado",
                                              "decisoes_de_permissao", "avaliacao_local", "missoes_longas"}));
  EXPECT_EQ(d["aplicativo"]["plataforma"].get<std::string>(), "linux");
  EXPECT_EQ(d["preferencias"]["protecao_de_segredos_em_api_externa"].get<bool>(), true);
  EXPECT_EQ(d["metricas"]["tarefas"].get<int>(), 1);
  EXPECT_EQ(d["metricas"]["custo_centavos"].get<int>(), 250);
  EXPECT_EQ(d["replay_sanitizado"].size(), 1u);
  // At least one, not exactly one: SetUp clears the scoreboard but not the permission record, and
  // this test runs once per theme in the same process.
  EXPECT_GE(d["decisoes_de_permissao"]["gravado"].get<int>(), 1);
  EXPECT_EQ(d["avaliacao_local"]["total"].get<int>(), 6);
  EXPECT_EQ(d["missoes_longas"]["total"].get<int>(), 0);
  // Searching the raw bytes catches a leak in any section, including ones not read above.
  EXPECT_FALSE(bruto.contains("ana@exemplo.test"));
  EXPECT_FALSE(bruto.contains("/home/ana"));
  EXPECT_FALSE(bruto.contains(pastasDoPrograma->path().toUtf8()));
}

TEST_P(TelaDoDiagnostico, CancelarNaoGravaEUmDestinoRuimAvisaSemSobras) {
  // destino is still empty, so this click is a cancelled export: the question was asked once and
  // no message follows.
  ASSERT_TRUE(clicar(QStringLiteral("diagnostico-exportar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("diagnostico-exportar")) != nullptr; }, 3000));
  EXPECT_EQ(sugestoes.size(), 1);
  EXPECT_TRUE(barra().isEmpty());

  // A file where the folder should be: no one can write there.
  QTemporaryDir saida;
  const QString bloqueio = saida.filePath(QStringLiteral("arquivo"));
  QFile b(bloqueio);
  ASSERT_TRUE(b.open(QIODevice::WriteOnly));
  b.close();
  // The parent of this path is a regular file, so creating the target fails whatever rights the
  // user running the test has.
  destino = bloqueio + QStringLiteral("/diagnostico.json");
  ASSERT_TRUE(clicar(QStringLiteral("diagnostico-exportar")));
  // Only the start is compared, leaving the reason that follows free to vary.
  ASSERT_TRUE(QTest::qWaitFor([&] { return barra().startsWith(u"Não foi possível exportar: "); }, 5000)) << barra().toStdString();
  // Hidden entries are listed too, so a temporary file left by the failed write would show up.
  EXPECT_EQ(QDir(saida.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("arquivo")});
  EXPECT_EQ(QFileInfo(bloqueio).size(), 0);
  QQuickItem *aviso = tela::achar<QQuickItem>(janela, QStringLiteral("diagnostico-barra"));
  ASSERT_TRUE(aviso);
  // barra() accepts any opacity above zero, so the bar may still be fading in; the picture waits
  // until it is fully opaque.
  ASSERT_TRUE(QTest::qWaitFor([&] { return aviso->property("opacity").toDouble() >= 1; }, 2000));
  tela::foto(janela, QStringLiteral("diagnostico-exportar-falhou-") + QString::fromLatin1(GetParam()));
}

// The values serve both as the theme given to definirAparencia and as the suffix that keeps each
// theme's pictures apart.
INSTANTIATE_TEST_SUITE_P(Temas, TelaDoDiagnostico, ::testing::Values("claro", "escuro"));

}  // namespace
