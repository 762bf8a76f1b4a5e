// The agent's work cards on the chat page: a turn that edited three real
// files (with and without Git) under its checkpoint, the tool card with its
// running rows, the edits card's inline review, the task card and its undo
// dialog, and the open-state memory across rebuilds and conversations.
#include "core/projetos/checkpoints.h"
#include "core/projetos/ganchos_de_permissoes.h"
#include "motor_falso.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"
#include "ui/tela.h"
#include "ui/zade/estado_das_sanfonas.h"
#include "ui/zade/objetivo_da_conversa.h"
#include "ui/zade/zade_page.h"

#include <QAccessible>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickWindow>
#include <gtest/gtest.h>

namespace {

QByteArray ler(const QString &c) {
  QFile f(c);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void gravar(const QString &c, const QByteArray &b) {
  QFile f(c);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(b);
}

QByteArray digesto(const QByteArray &b) { return QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex(); }

QString git(const QString &pasta, const QStringList &args) {
  QProcess p;
  p.setWorkingDirectory(pasta);
  p.start(QStringLiteral("git"), QStringList{QStringLiteral("-c"), QStringLiteral("user.name=t"), QStringLiteral("-c"),
                                             QStringLiteral("user.email=t@t")} +
                                     args);
  p.waitForFinished(20000);
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// `git diff --no-index` of two texts, as the oracle of what a diff shows.
QString diffDoGit(const QString &pasta, const QByteArray &antes, const QByteArray &depois) {
  gravar(pasta + QStringLiteral("/a"), antes);
  gravar(pasta + QStringLiteral("/b"), depois);
  QProcess p;
  p.setWorkingDirectory(pasta);
  p.start(QStringLiteral("git"), {QStringLiteral("diff"), QStringLiteral("--no-index"), QStringLiteral("--no-color"),
                                  QStringLiteral("a"), QStringLiteral("b")});
  p.waitForFinished(20000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

QString nomeAcessivel(QQuickItem *i) {
  QAccessibleInterface *a = i ? QAccessible::queryAccessibleInterface(i) : nullptr;
  return a ? a->text(QAccessible::Name) : QString();
}

class TelaDosCartoes : public ComPastas {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    tela::prepararGraficos();
    EstadoDasSanfonas::esquecerTudo();
    antes = ganchosDePermissoes();
    GanchosDePermissoes &g = ganchosDePermissoes();
    g.exigir = [](QString, QString) -> QCoro::Task<void> { co_return; };
    g.autorizar = [](QString, QString) -> QCoro::Task<bool> { co_return true; };
    g.confirmar = [](QString, QString, QString, QString) -> QCoro::Task<void> { co_return; };
    g.naPastaPermitida = [](QString) { return true; };
    g.de = [](QString) { return QStringLiteral("permitir"); };
    g.dentroDaCerca = [](QString) { return true; };
    g.anotar = [](QString, QString, QString) {};
    projeto = raiz.path() + QStringLiteral("/proj");
    QDir().mkpath(projeto + QStringLiteral("/src"));
    checkpoints = std::make_unique<Checkpoints>(pastas.suporte + QStringLiteral("/checkpoints"));
    motor.instalar();
    // The undo goes straight to the checkpoint store, as the application
    // state's does.
    ServicosDoZade::instance().ganchos.trabalho.desfazerTurno = [this](QString, QString) -> QCoro::Task<ResultadoDeRestauracao> {
      ++desfeitos;
      ResultadoDeRestauracao r = co_await checkpoints->restaurar(*turno, Acesso{}, {});
      co_return r;
    };
  }
  void TearDown() override {
    janela.reset();
    qml.reset();
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(QLatin1Char('\n')).toStdString();
    ServicosDoZade::instance().ganchos = GanchosDoZade();
    checkpoints.reset();
    ganchosDePermissoes() = antes;
    EstadoDasSanfonas::esquecerTudo();
    ComPastas::TearDown();
  }

  // The turn changes `relativo` from `de` to `para`, as a write tool does.
  AcaoDaIa editar(const char *relativo, const QByteArray &de, const QByteArray &para, const char *diferenca) {
    const QString c = projeto + QLatin1Char('/') + QString::fromUtf8(relativo);
    gravar(c, de);
    turno = rodar(checkpoints->guardarAntes(turno, de, c, true, QStringLiteral("t1"), true));
    gravar(c, para);
    checkpoints->guardarDepois(*turno, c, para);
    AcaoDaIa a;
    a.ferramenta = QStringLiteral("editar_arquivo");
    a.rotulo = QStringLiteral("Editou ") + QString::fromUtf8(relativo);
    a.detalhe = c;
    a.diferenca = QString::fromUtf8(diferenca);
    a.diff = diffDoGit(raiz.path(), de, para);
    a.aposTexto = 6;
    return a;
  }

  // Three files edited by one agentic answer under a checkpoint.
  void turnoDeTresArquivos() {
    acoes << editar("src/a.txt", "um\ndois\n", "um\n2\ndois\ntres\nquatro\n", "+3 -1")
          << editar("src/b.txt", "b\n", "b\nb2\n", "+10 -0") << editar("c.txt", "c\n", "C\n", "mudou");
    for (const AcaoDaIa &a : acoes) originais << digesto(ler(a.detalhe));
    motor.mensagens << motor.nova(QStringLiteral("user"), QStringLiteral("Mude os três arquivos"),
                                  QStringLiteral("completed"));
    Message r = motor.nova(QStringLiteral("assistant"), QStringLiteral("Feito. Os três arquivos mudaram."),
                           QStringLiteral("completed"));
    AcaoDaIa leitura;
    leitura.ferramenta = QStringLiteral("ler_arquivo");
    leitura.rotulo = QStringLiteral("Leu src/a.txt");
    leitura.detalhe = projeto + QStringLiteral("/src/a.txt");
    leitura.aposTexto = 6;
    r.acoes = QList<AcaoDaIa>{leitura} + acoes;
    ExecucaoDaTarefa e;
    e.etapa = QStringLiteral("concluida");
    e.pedido = QStringLiteral("Mude os três arquivos");
    e.checkpoint = *turno;
    e.criterios = {QStringLiteral("Executar a ação no projeto desta conversa")};
    e.evidencias = {QStringLiteral("OK · npm test"), QStringLiteral("Tarefa 7f3 terminou com código 0.")};
    r.execucao = e;
    resposta = r.id;
    motor.mensagens << r;
  }
  QString antesDe(int i) const { return QString::fromLatin1(originais[i]); }

  void abrir(bool escuro = false) {
    qml = std::make_unique<QQmlEngine>();
    prepararMotorQml(*qml);
    QObject::connect(qml.get(), &QQmlEngine::warnings, [this](const QList<QQmlError> &erros) {
      for (const QQmlError &e : erros) avisos << e.toString();
    });
    QQmlComponent c(qml.get());
    c.setData(QByteArrayLiteral("import QtQuick\nimport QtQuick.Window\nimport Vexora.Comum\nimport Vexora.Zade\n"
                                "Window { id: j; property bool escuro: false; color: Tema.fundo\n"
                                "  Binding { target: Tema; property: \"escuro\"; value: j.escuro }\n"
                                "  ZadePage { anchors.fill: parent } }"),
              QUrl(QStringLiteral("qrc:/teste/Janela.qml")));
    janela.reset(qobject_cast<QQuickWindow *>(c.create()));
    ASSERT_TRUE(janela) << c.errorString().toStdString();
    janela->setProperty("escuro", escuro);
    janela->resize(1280, 800);
    janela->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(janela.get()));
    tela::assentar(janela.get());
  }
  QQuickItem *item(const QString &nome) { return tela::itemVisivel(janela.get(), nome); }
  QQuickItem *item(const char *nome) { return item(QString::fromUtf8(nome)); }
  bool clicar(const char *nome) { return tela::clicar(janela.get(), item(nome)); }
  int contar(const char *nome) {
    int n = 0;
    tela::cadaObjeto(janela.get(), [&](QObject *o) {
      if (o->objectName() == QLatin1String(nome) && tela::visivel(qobject_cast<QQuickItem *>(o))) ++n;
    });
    return n;
  }
  QString barra() {
    QObject *t = tela::achar(janela.get(), QStringLiteral("textoDaBarraDoZade"));
    return t ? t->property("text").toString() : QString();
  }
  void reconstruir() {
    ServicosDoZade::instance().notificar();
    tela::assentar(janela.get());
  }
  void foto(const QString &nome) {
    tela::assentar(janela.get());
    tela::foto(janela.get(), nome);
  }

  MotorFalso motor;
  GanchosDePermissoes antes;
  QString projeto;
  std::unique_ptr<Checkpoints> checkpoints;
  std::optional<CheckpointDoTurno> turno;
  QList<AcaoDaIa> acoes;
  QList<QByteArray> originais;
  QString resposta;
  int desfeitos = 0;
  std::unique_ptr<QQmlEngine> qml;
  std::unique_ptr<QQuickWindow> janela;
  QStringList avisos;
};

} // namespace

TEST_F(TelaDosCartoes, EdicoesRevisadasEmLinhaEDesfeitasComGitPorDigesto) {
  ASSERT_FALSE(git(projeto, {QStringLiteral("init"), QStringLiteral("-q")}).contains(QStringLiteral("fatal")));
  gravar(projeto + QStringLiteral("/src/a.txt"), "um\ndois\n");
  git(projeto, {QStringLiteral("add"), QStringLiteral("-A")});
  git(projeto, {QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("base")});
  const QString head = git(projeto, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")});
  const QByteArray indice = digesto(ler(projeto + QStringLiteral("/.git/index")));
  turnoDeTresArquivos();
  for (const bool escuro : {false, true}) {
    EstadoDasSanfonas::esquecerTudo();
    abrir(escuro);
    const QString tema = escuro ? QStringLiteral("escuro") : QStringLiteral("claro");
    foto(QStringLiteral("cartoes-fechados-") + tema);

    QQuickItem *edicoes = item("sanfona-arquivos-cabecalho");
    ASSERT_TRUE(edicoes);
    EXPECT_EQ(edicoes->property("titulo").toString(), QStringLiteral("Editou 3 arquivos"));
    EXPECT_EQ(nomeAcessivel(item("diff-total")), QStringLiteral("+13 -1"));
    EXPECT_EQ(item("sanfona-ferramentas-cabecalho")->property("titulo").toString(), QStringLiteral("4 ferramentas"));
    EXPECT_EQ(contar("linhasDoDiff"), 0);

    // Without the code review at hand, "Revisar" shows every diff here.
    ASSERT_TRUE(clicar("revisarEdicoes"));
    tela::assentar(janela.get());
    EXPECT_EQ(contar("linhasDoDiff"), 3);
    EXPECT_EQ(item("revisarEdicoes")->property("text").toString(), QStringLiteral("Recolher"));
    ASSERT_TRUE(clicar("cartao-tarefa-cabecalho"));
    ASSERT_TRUE(clicar("sanfona-ferramentas-cabecalho"));
    foto(QStringLiteral("cartoes-abertos-") + tema);
    ASSERT_TRUE(clicar("revisarEdicoes"));
    tela::assentar(janela.get());
    EXPECT_EQ(contar("linhasDoDiff"), 0);
    EXPECT_EQ(contar("linhaDeAcao"), 3 + 4);
    janela.reset();
  }

  EstadoDasSanfonas::esquecerTudo();
  abrir();
  ASSERT_TRUE(clicar("cartao-tarefa-cabecalho"));
  // "Cancelar" leaves every file as the turn left it.
  ASSERT_TRUE(clicar("desfazerTurno"));
  ASSERT_TRUE(tela::aberto(janela.get(), QStringLiteral("confirmarDesfazerTurno")));
  EXPECT_EQ(tela::achar(janela.get(), QStringLiteral("textoDoDesfazer"))->property("text").toString(),
            QStringLiteral("3 arquivo(s) voltarão ao estado anterior. Se algum deles mudou depois, o Vexora não vai "
                           "sobrescrever."));
  foto(QStringLiteral("dialogo-desfazer-claro"));
  ASSERT_TRUE(clicar("cancelarDesfazer"));
  tela::assentar(janela.get());
  EXPECT_EQ(desfeitos, 0);
  ASSERT_TRUE(clicar("desfazerTurno"));
  ASSERT_TRUE(tela::aberto(janela.get(), QStringLiteral("confirmarDesfazerTurno")));
  ASSERT_TRUE(clicar("confirmarDesfazer"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !barra().isEmpty(); }, 10000));
  EXPECT_EQ(barra(), QStringLiteral("3 arquivo(s) restaurado(s)."));
  EXPECT_EQ(digesto(ler(projeto + QStringLiteral("/src/a.txt"))), digesto("um\ndois\n"));
  EXPECT_EQ(digesto(ler(projeto + QStringLiteral("/src/b.txt"))), digesto("b\n"));
  EXPECT_EQ(digesto(ler(projeto + QStringLiteral("/c.txt"))), digesto("c\n"));
  EXPECT_EQ(git(projeto, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}), head);
  EXPECT_EQ(digesto(ler(projeto + QStringLiteral("/.git/index"))), indice);
}

// A file the person changed after the turn is left alone, and the bar says so.
TEST_F(TelaDosCartoes, ArquivoMudadoDepoisDoTurnoFicaSemPastaDeGit) {
  turnoDeTresArquivos();
  gravar(projeto + QStringLiteral("/src/b.txt"), "mudado pela pessoa\n");
  abrir();
  ASSERT_TRUE(clicar("cartao-tarefa-cabecalho"));
  ASSERT_TRUE(clicar("desfazerTurno"));
  ASSERT_TRUE(tela::aberto(janela.get(), QStringLiteral("confirmarDesfazerTurno")));
  ASSERT_TRUE(clicar("confirmarDesfazer"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !barra().isEmpty(); }, 10000));
  EXPECT_EQ(barra(), QStringLiteral("Não desfiz: há arquivo alterado depois deste turno."));
  EXPECT_EQ(ler(projeto + QStringLiteral("/src/b.txt")), QByteArray("mudado pela pessoa\n"));
  EXPECT_FALSE(QFileInfo::exists(projeto + QStringLiteral("/.git")));
}

// Cards opened come back open after a rebuild and after the conversation is
// left and reopened.
TEST_F(TelaDosCartoes, CartoesAbertosVoltamAbertos) {
  turnoDeTresArquivos();
  abrir();
  ASSERT_TRUE(clicar("sanfona-arquivos-cabecalho"));
  ASSERT_TRUE(clicar("sanfona-ferramentas-cabecalho"));
  tela::assentar(janela.get());
  EXPECT_TRUE(EstadoDasSanfonas::lida(resposta + QStringLiteral("#arquivos"), false));
  EXPECT_TRUE(EstadoDasSanfonas::lida(resposta + QStringLiteral("#ferramentas-0"), false));

  const QList<Message> guardadas = motor.mensagens;
  motor.conversa.id = QStringLiteral("c2");
  motor.mensagens = {motor.nova(QStringLiteral("user"), QStringLiteral("outra"), QStringLiteral("completed"))};
  reconstruir();
  EXPECT_FALSE(item("sanfona-arquivos-cabecalho"));
  motor.conversa.id = QStringLiteral("c1");
  motor.mensagens = guardadas;
  reconstruir();
  ASSERT_TRUE(item("sanfona-arquivos-cabecalho"));
  EXPECT_TRUE(item("sanfona-arquivos-cabecalho")->property("aberto").toBool());
  EXPECT_TRUE(item("sanfona-ferramentas-cabecalho")->property("aberto").toBool());
  EXPECT_FALSE(item("cartao-tarefa-cabecalho")->property("aberto").toBool());
}

// While the answer runs, the tool card counts the lines of the file being
// written and its running rows read as a live counter.
TEST_F(TelaDosCartoes, LinhaEmCursoContaAsLinhasRecebidas) {
  ServicosDoZade::instance().ganchos.preferencias.recolherFerramentasConcluidas = [] { return false; };
  motor.mensagens << motor.nova(QStringLiteral("user"), QStringLiteral("Escreva"), QStringLiteral("completed"));
  motor.comecarResposta(QStringLiteral("Vou escrever."));
  qint64 linhas = 40;
  ServicosDoZade::instance().ganchos.estado.ferramentasEmCurso = [] {
    return QList<std::pair<qint64, QString>>{{13, QStringLiteral("Escrevendo index.html")}};
  };
  ServicosDoZade::instance().ganchos.estado.escrevendoAgora = [&linhas] {
    return std::optional<std::pair<QString, qint64>>({QStringLiteral("index.html"), linhas});
  };
  abrir();
  ASSERT_TRUE(item("linha-em-curso"));
  EXPECT_EQ(item("sanfona-ferramentas-cabecalho")->property("titulo").toString(), QStringLiteral("Usando 1 ferramenta"));
  const auto mostrado = [&] { return item("linha-em-curso")->property("mostrado").toInt(); };
  ASSERT_TRUE(QTest::qWaitFor([&] { return mostrado() == 40; }, 5000));
  linhas = 120;
  reconstruir();
  ASSERT_TRUE(QTest::qWaitFor([&] { return mostrado() == 120; }, 5000));
  EXPECT_EQ(nomeAcessivel(item("avisoDeLinhas")), QStringLiteral("120 linhas recebidas"));
  foto(QStringLiteral("linha-em-curso-claro"));
  // The answer ends: the running rows go.
  motor.gerando = false;
  motor.emStreaming.reset();
  motor.mensagens.last().status = QStringLiteral("completed");
  ServicosDoZade::instance().ganchos.estado.ferramentasEmCurso = [] { return QList<std::pair<qint64, QString>>(); };
  reconstruir();
  EXPECT_FALSE(item("linha-em-curso"));
}

// Task cards read from a table of execution records.
TEST_F(TelaDosCartoes, CartaoDeTarefaPorRegistro) {
  struct Caso {
    const char *etapa;
    bool retomada;
    const char *titulo;
  } casos[] = {
      {"executando", false, "Parou antes de terminar"},
      {"planejando", true, "Execução pronta para retomar"},
      {"desfeita", false, "Alterações desfeitas"},
      {"falhou", false, "A tarefa falhou"},
  };
  motor.mensagens << motor.nova(QStringLiteral("user"), QStringLiteral("Faça"), QStringLiteral("completed"));
  QStringList ids;
  for (const Caso &c : casos) {
    Message r = motor.nova(QStringLiteral("assistant"), QStringLiteral("Resposta"), QStringLiteral("completed"));
    ExecucaoDaTarefa e;
    e.etapa = QString::fromUtf8(c.etapa);
    e.retomadaDisponivel = c.retomada;
    e.pedido = QStringLiteral("Arrume o build");
    e.pendencias = {QStringLiteral("Falta rodar os testes")};
    RegistroDoDiario d;
    d.rotulo = QStringLiteral("Escreveu a.txt");
    d.estado = QStringLiteral("preservada");
    e.diario = {d};
    r.execucao = e;
    ids << r.id;
    motor.mensagens << r;
  }
  abrir();
  QStringList titulos;
  tela::cadaObjeto(janela.get(), [&](QObject *o) {
    if (o->objectName() == u"cartao-tarefa-cabecalho") titulos << o->property("titulo").toString();
  });
  QStringList esperados;
  for (const Caso &c : casos) esperados << QString::fromUtf8(c.titulo);
  EXPECT_EQ(titulos, esperados);
  ASSERT_TRUE(clicar("cartao-tarefa-cabecalho"));
  tela::assentar(janela.get());
  EXPECT_TRUE(item("secao-O que ainda falta"));
  // Resuming belongs to the tasks' service, not in this program yet.
  EXPECT_FALSE(item("continuarComSeguranca"));
  EXPECT_FALSE(item("desfazerTurno"));
  foto(QStringLiteral("cartao-tarefa-claro"));
}

// The goal bar of a long task, running and paused; gone once it is
// discarded. A tap asks the tasks panel for its long-task tab.
TEST_F(TelaDosCartoes, BarraDoObjetivoRodandoEPausada) {
  MissaoNaTela missao{QStringLiteral("Publicar o site"), QStringLiteral("ativa"), QString(), 59'000};
  int aberturas = 0;
  GanchosDoZade::Trabalho &t = ServicosDoZade::instance().ganchos.trabalho;
  t.missaoDaConversa = [&](const QString &c) {
    return c == u"c1" ? std::optional<MissaoNaTela>(missao) : std::nullopt;
  };
  t.abrirPainelDeTarefas = [&] { ++aberturas; };
  motor.mensagens << motor.nova(QStringLiteral("user"), QStringLiteral("Publique"), QStringLiteral("completed"));
  for (const bool escuro : {false, true}) {
    missao.estado = QStringLiteral("ativa");
    missao.duracaoMs = 59'000;
    abrir(escuro);
    const QString tema = escuro ? QStringLiteral("escuro") : QStringLiteral("claro");
    QQuickItem *pilula = item("objetivo-da-conversa");
    ASSERT_TRUE(pilula);
    EXPECT_EQ(nomeAcessivel(pilula), QStringLiteral("Tarefa longa · em andamento, 59s"));
    foto(QStringLiteral("objetivo-rodando-") + tema);
    missao.estado = QStringLiteral("pausada");
    missao.proximoPasso = QStringLiteral("Pausada pela pessoa.");
    missao.duracaoMs = 3'600'000;
    reconstruir();
    EXPECT_EQ(nomeAcessivel(pilula), QStringLiteral("Tarefa longa · pausada, 1h 0min"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(pilula)->text(QAccessible::Description),
              QStringLiteral("Publicar o site\nPausada pela pessoa.\nAbrir no painel de Tarefas"));
    foto(QStringLiteral("objetivo-pausado-") + tema);
    janela.reset();
  }
  abrir();
  PedidoDeAbaDasTarefas::instance().definirAba(QString());
  ASSERT_TRUE(clicar("objetivo-da-conversa"));
  EXPECT_EQ(PedidoDeAbaDasTarefas::instance().aba(), QStringLiteral("longa"));
  EXPECT_EQ(aberturas, 1);
  missao.estado = QStringLiteral("parada");
  reconstruir();
  EXPECT_FALSE(item("objetivo-da-conversa"));
}
