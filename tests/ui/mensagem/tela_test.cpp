#include "impressao.h"
#include "tela.h"

#include "support/contraste.h"
#include "ui/mensagem/formulas.h"
#include "ui/mensagem/markdown.h"
#include "ui/mensagem/modelos_md.h"
#include "ui/mensagem/regras_da_mensagem.h"

#include <QAbstractEventDispatcher>
#include <QAccessible>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QQmlIncubationController>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTimer>
#include <QtQuickTest/quicktest.h>
#include <ctime>

namespace {

const QByteArray telaComMensagem = R"QML(
import QtQuick
import Vexora.Comum
import Vexora.Mensagem
Rectangle {
    id: tela
    property bool escuro: false
    property alias modelo: vista.modelo
    color: Tema.fundo
    Component.onCompleted: Tema.escuro = escuro
    Flickable {
        anchors.fill: parent
        contentHeight: vista.height + 40
        MessageView { id: vista; objectName: "vista"; width: tela.width; y: 20 }
    }
}
)QML";

Message resposta(const QString &texto, const QString &status = QStringLiteral("completed")) {
  Message m;
  m.id = QStringLiteral("m1");
  m.conversationId = QStringLiteral("c1");
  m.role = QStringLiteral("assistant");
  m.status = status;
  m.model = QStringLiteral("gpt-4o");
  m.parts = {ContentPart::text(texto)};
  m.createdAt = QDateTime(QDate(2024, 5, 1), QTime(9, 5)).toMSecsSinceEpoch();
  m.updatedAt = m.createdAt + 4210;
  m.tokensIn = 120;
  m.tokensOut = 480;
  return m;
}

// Resident memory of this process, in MB.
qint64 residente() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray &l : f.readAll().split('\n'))
    if (l.startsWith("VmRSS:")) return l.mid(6).trimmed().split(' ').first().toLongLong() / 1024;
  return 0;
}

// Incubates objects a slice per frame, as the threaded render loop does
// (the software loop of the test platform incubates slice after slice
// without a frame between them).
class IncubacaoPorQuadro : public QObject, public QQmlIncubationController {
public:
  IncubacaoPorQuadro() { startTimer(16); }
  void timerEvent(QTimerEvent *) override {
    if (incubatingObjectCount()) incubateFor(5);
  }
};

// The longest stretch the UI thread could not turn to its event loop (a
// heartbeat timer's longest gap): handling events, parsing, laying out and
// drawing frames all count. Counted in the thread's own processor time, so
// that a busy shared machine taking the processor away does not count.
class VigiaDoFio {
public:
  VigiaDoFio() {
    _pulso.setTimerType(Qt::PreciseTimer);
    _pulso.setInterval(1);
    QObject::connect(&_pulso, &QTimer::timeout, [this] {
      const qint64 agora = tempoDoFio();
      maior = std::max(maior, (agora - _antes) / 1'000'000);
      _antes = agora;
    });
    _antes = tempoDoFio();
    _pulso.start();
  }
  qint64 maior = 0;  // ms

private:
  static qint64 tempoDoFio() {
#if defined(__unix__)
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
#else
    static QElapsedTimer relogio = [] { QElapsedTimer r; r.start(); return r; }();
    return relogio.nsecsElapsed();
#endif
  }
  QTimer _pulso;
  qint64 _antes = 0;
};

} // namespace

// Every construct of the renderer, drawn in both themes.
TEST_F(TelaDaMensagem, AmostrasDeMarkdownNosDoisTemas) {
  const std::pair<const char *, const char *> amostras[] = {
      {"titulos", "# Título um\n\n## Título dois\n\n### Três\n\nTexto comum depois."},
      {"enfase", "Texto **negrito**, *itálico*, ~~riscado~~, _sublinhado_ e `código em linha`."},
      {"listas", "- um\n- dois\n  - aninhado\n    1. numerado\n    2. outro\n- [x] feito\n- [ ] a fazer"},
      {"citacao", "> Uma citação\n> > dentro de outra\n\nFora."},
      {"codigo", "```cpp\n#include <iostream>\nint main() {\n  // oi\n  return 0;\n}\n```"},
      {"tabela", "| Nome | Valor | Nota |\n|:---|---:|:---:|\n| a | 1 | ok |\n| **b** | 22 | [link](https://ex.com) |"},
      {"links", "Veja [o site](https://example.com/docs), https://example.com/cru. e <https://auto.example>."},
      {"regra", "antes\n\n---\n\ndepois"},
      {"tex", "Energia $E = mc^2$ e $$\\int_0^1 x\\,dx$$"},
      {"imagem", "![um gato](https://example.com/gato.png)"},
      {"imagem-com-texto", "Um gato dormindo: ![um gato](https://example.com/gato.png) no sofá."},
      {"html", "<b>não é negrito</b> <script>alert(1)</script>"},
      {"editavel", "```email\nOlá, tudo bem?\nAté logo.\n```"},
      {"referencias", "Abra `app.py`, a pasta `src/ui`, o banco `db:x` e [o relatório](docs/relatorio.pdf)."},
  };
  for (const bool escuro : {false, true}) {
    for (const auto &[nome, md] : amostras) {
      SCOPED_TRACE(nome);
      ASSERT_TRUE(carregar(telaComMensagem, 720, 520, escuro));
      ModeloDaMensagem modelo;
      const int formulasAntes = ProvedorDeFormulas::desenhadas.load();
      modelo.definir(resposta(QString::fromUtf8(md)));
      raiz->setProperty("modelo", QVariant::fromValue(&modelo));
      assentar();
      QTest::qWait(250);
      // Both formulas drawn before the picture: the first theme's wait
      // also loads the formula engine.
      if (QByteArray(nome) == "tex") {
        EXPECT_TRUE(QTest::qWaitFor([&] { return ProvedorDeFormulas::desenhadas.load() >= formulasAntes + 2; }, 20000));
        assentar();
      }
      EXPECT_FALSE(todos(QStringLiteral("respostaTransmitida")).isEmpty());
      if (QByteArray(nome) == "codigo") EXPECT_FALSE(todos(QStringLiteral("blocoDeCodigo")).isEmpty());
      if (QByteArray(nome) == "tabela") EXPECT_FALSE(todos(QStringLiteral("tabelaMd")).isEmpty());
      if (QByteArray(nome) == "listas") EXPECT_EQ(todos(QStringLiteral("caixaDeTarefa")).size(), 2);
      if (QByteArray(nome) == "editavel") {
        EXPECT_FALSE(todos(QStringLiteral("bloco-texto-editavel")).isEmpty());
        // Its actions read as text on the block in both themes.
        const QList<QQuickItem *> editar = todos(QStringLiteral("editar-bloco-texto"));
        ASSERT_EQ(editar.size(), 1);
        const QColor fundo(escuro ? QStringLiteral("#171B23") : QStringLiteral("#FFFFFF"));
        // The colour the button draws its text and icon in.
        const QColor letra = editar[0]->property("_corDoTexto").value<QColor>();
        EXPECT_GE(contraste(letra, fundo), 4.5) << letra.name().toStdString();
      }
      if (QByteArray(nome).startsWith("imagem")) EXPECT_FALSE(todos(QStringLiteral("imagemDaConversa")).isEmpty());
      // The text stands above the picture it holds.
      if (QByteArray(nome) == "imagem-com-texto") {
        const QList<QQuickItem *> textos = todos(QStringLiteral("textoMd"));
        ASSERT_EQ(textos.size(), 1);
        EXPECT_TRUE(textos[0]->isVisible());
        EXPECT_LT(textos[0]->mapToScene({0, textos[0]->height()}).y(),
                  todos(QStringLiteral("imagemDaConversa"))[0]->mapToScene({0, 0}).y() + 1);
      }
      capturar(QStringLiteral("md-%1-%2").arg(QString::fromUtf8(nome), escuro ? QStringLiteral("escuro") : QStringLiteral("claro")));
      raiz->setProperty("modelo", QVariant());
      janela.reset();
    }
  }
}

// A code block offers its preview for a page or a drawing only; the press,
// by pointer or by the screen reader's action, hands the code over.
TEST_F(TelaDaMensagem, BlocoDeCodigoOferecePreviaSoDePaginaOuDesenho) {
  QStringList pedidos;
  ServicosDaMensagem::instance().ganchos.vizinhos.abrirPrevia = [&](QString codigo, QString ext) -> QCoro::Task<void> {
    pedidos << ext + u':' + codigo;
    co_return;
  };
  for (const bool escuro : {false, true}) {
    SCOPED_TRACE(escuro);
    pedidos.clear();
    ASSERT_TRUE(carregar(telaComMensagem, 720, 640, escuro));
    ModeloDaMensagem modelo;
    modelo.definir(resposta(QStringLiteral("```cpp\nint x;\n```\n\n```svg\n<svg/>\n```\n\n```\n<!DOCTYPE html><p>oi</p>\n```")));
    raiz->setProperty("modelo", QVariant::fromValue(&modelo));
    assentar();
    ASSERT_EQ(todos(QStringLiteral("blocoDeCodigo")).size(), 3);
    const QList<QQuickItem *> previas = todos(QStringLiteral("verNoNavegador"));
    ASSERT_EQ(previas.size(), 2);
    QTest::mouseClick(janela.get(), Qt::LeftButton, {},
                      previas[0]->mapToScene(QPointF(previas[0]->width() / 2, previas[0]->height() / 2)).toPoint());
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(previas[1]);
    ASSERT_TRUE(a && a->actionInterface());
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Ver no navegador"));
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    assentar();
    EXPECT_EQ(pedidos, (QStringList{QStringLiteral("svg:<svg/>"), QStringLiteral("html:<!DOCTYPE html><p>oi</p>")}));
    capturar(QStringLiteral("codigo-com-previa-%1").arg(escuro ? QStringLiteral("escuro") : QStringLiteral("claro")));
    raiz->setProperty("modelo", QVariant());
    janela.reset();
  }
}

// Code and tables get their scroll bars only when their content overflows
// the box, and a bar made then scrolls what it belongs to.
TEST_F(TelaDaMensagem, BlocosGanhamBarrasDeRolagemSoQuandoTransbordam) {
  auto barras = [](QQuickItem *f) {
    QList<QQuickItem *> r;
    for (QQuickItem *c : f->childItems())
      if (c->inherits("QQuickScrollBar")) r << c;
    return r;
  };
  QString alto = QStringLiteral("```cpp\n");
  for (int i = 0; i < 80; ++i) alto += QStringLiteral("int v%1 = %1;\n").arg(i);
  alto += QStringLiteral("```");
  const QString largo = QStringLiteral("```cpp\nint x = 1; // ") + QStringLiteral("muito largo ").repeated(40) + QStringLiteral("\n```");
  QString tabela = QStringLiteral("| a | b |\n|---|---|\n");
  for (int i = 0; i < 40; ++i) tabela += QStringLiteral("| %1 | y |\n").arg(i);
  for (const bool escuro : {false, true}) {
    SCOPED_TRACE(escuro);
    ASSERT_TRUE(carregar(telaComMensagem, 720, 900, escuro));
    ModeloDaMensagem modelo;
    modelo.definir(resposta(QStringLiteral("```cpp\nint x;\n```\n\n") + alto + u"\n\n" + largo + u"\n\n" + tabela));
    raiz->setProperty("modelo", QVariant::fromValue(&modelo));
    // A text this long is parsed on a worker.
    EXPECT_TRUE(QTest::qWaitFor([&] { return todos(QStringLiteral("linhasDoCodigo")).size() == 3; }, 5000));
    assentar();
    const QList<QQuickItem *> codigos = todos(QStringLiteral("linhasDoCodigo"));
    ASSERT_EQ(codigos.size(), 3);
    EXPECT_TRUE(barras(codigos[0]).isEmpty());
    ASSERT_EQ(barras(codigos[1]).size(), 1);
    EXPECT_EQ(barras(codigos[1])[0]->property("orientation").toInt(), int(Qt::Vertical));
    ASSERT_EQ(barras(codigos[2]).size(), 1);
    EXPECT_EQ(barras(codigos[2])[0]->property("orientation").toInt(), int(Qt::Horizontal));
    const QList<QQuickItem *> tabelas = todos(QStringLiteral("linhasDaTabela"));
    ASSERT_EQ(tabelas.size(), 1);
    ASSERT_EQ(barras(tabelas[0]).size(), 1);
    // The bar moves the lines, as a person dragging it would.
    QQuickItem *barra = barras(codigos[1])[0];
    EXPECT_EQ(codigos[1]->property("contentY").toDouble(), 0);
    barra->setProperty("position", 0.5);
    EXPECT_GT(codigos[1]->property("contentY").toDouble(), 100);
    EXPECT_GE(barra->x(), codigos[1]->width() - barra->width() - 1);
    // Shown as while it is dragged, for the capture.
    barra->setProperty("active", true);
    assentar();
    capturar(QStringLiteral("blocos-com-barras-%1").arg(escuro ? QStringLiteral("escuro") : QStringLiteral("claro")));
    raiz->setProperty("modelo", QVariant());
    janela.reset();
  }
}

TEST_F(TelaDaMensagem, RespostaTransmitidaRevelaNoRitmoEAssentaCadaPedacoUmaVez) {
  ASSERT_TRUE(carregar(telaComMensagem));
  // Paragraphs long enough to settle, an emoji outside the basic plane at
  // every step of the reveal.
  QString final;
  for (int i = 0; i < 8; ++i)
    final += QStringLiteral("Parágrafo %1 com 😀 emoji e texto que segue por um bom trecho para passar do limite. ").arg(i).repeated(2) +
             QStringLiteral("\n\n");
  final += QStringLiteral("Fim.");
  ModeloDaMensagem modelo;
  CamposDaMensagem campos;
  campos.aoVivo = true;
  modelo.definir(resposta(final.left(10), QStringLiteral("streaming")), campos);
  raiz->setProperty("modelo", QVariant::fromValue(&modelo));
  assentar();
  auto *vista = achar<QQuickItem>(QStringLiteral("respostaTransmitida"));
  ASSERT_TRUE(vista);
  auto *estado = vista->property("estado").value<RespostaTransmitida *>();
  ASSERT_TRUE(estado);
  EXPECT_TRUE(estado->temporizadorLigado());

  // The whole text arrives at once; the reveal follows the pace table.
  modelo.definir(resposta(final, QStringLiteral("streaming")), campos);
  assentar();
  qsizetype antes = estado->visiveis();
  int tiques = 0;
  while (estado->visiveis() < final.size() && tiques < 5000) {
    relogio.disparar(std::chrono::milliseconds(30));
    ++tiques;
    const qsizetype agora = estado->visiveis();
    const qsizetype esperado = mensagem::limiteSeguro(final, mensagem::proximoTamanhoDaTranscricao(antes, final.size()));
    ASSERT_EQ(agora, esperado);
    const QString revelado = estado->textoRevelado();
    ASSERT_FALSE(!revelado.isEmpty() && revelado.back().isHighSurrogate()) << agora;
    antes = agora;
  }
  // The tick after the last one finds nothing left and stops the timer.
  relogio.disparar(std::chrono::milliseconds(30));
  assentar();
  EXPECT_FALSE(estado->temporizadorLigado());
  const QStringList assentados = estado->pedacosAssentados();
  EXPECT_GE(assentados.size(), 2);
  // Each settled piece went through the parser exactly once.
  for (const auto &item : estado->pedacos()->_itens)
    if (item.chave.startsWith(u"assentado-")) EXPECT_EQ(item.blocos->analisesFeitas(), 1) << item.chave.toStdString();

  // Final: one piece with exactly the final text.
  modelo.definir(resposta(final), {});
  assentar();
  auto *final_ = achar<QQuickItem>(QStringLiteral("respostaTransmitida"))->property("estado").value<RespostaTransmitida *>();
  EXPECT_EQ(final_->textoRevelado(), final);
  EXPECT_TRUE(final_->pedacosAssentados().isEmpty());
  EXPECT_EQ(final_->pedacos()->rowCount(), 1);
  // The finished text is on screen at once, not fading in again.
  EXPECT_EQ(achar<QQuickItem>(QStringLiteral("respostaTransmitida"))->opacity(), 1.0);
  capturar(QStringLiteral("transmitida-final"));
}

// A streamed delta reaches the message's model on the UI thread: neither the
// growing stretch nor a settled one before a tool card is parsed again there.
TEST(ModeloDaMensagemTransmitida, PedacoNovoNaoAnalisaARespostaDeNovo) {
  QString texto;
  for (int i = 0; i < 40; ++i) texto += QStringLiteral("Passo %1.\n\n```text\nlinha %1\n```\n\n").arg(i);
  CamposDaMensagem campos;
  campos.aoVivo = true;
  for (const bool comCartao : {false, true}) {
    ModeloDaMensagem modelo;
    Message m = resposta(texto.left(100), QStringLiteral("streaming"));
    if (comCartao) {
      AcaoDaIa a;
      a.ferramenta = QStringLiteral("ler");
      a.rotulo = QStringLiteral("Leu a.txt");
      a.ok = true;
      a.aposTexto = 60;
      m.acoes = {a};
    }
    modelo.definir(m, campos);
    const qint64 antes = markdown::analises;
    for (int n = 200; n < texto.size(); n += 50) {
      m.parts.first().texto = texto.left(n);
      modelo.definir(m, campos);
    }
    EXPECT_EQ(markdown::analises - antes, 0) << comCartao;
  }
}

// Pieces dropped when the text starts over (another stretch, a text that
// is not the continuation) take their parsed blocks with them: the view
// holds only the block models of the rows it shows.
TEST_F(TelaDaMensagem, PedacosDescartadosLevamSeusBlocos) {
  RespostaTransmitida r;
  r.setAnimacoesDesligadas(true);
  r.setTransmitindo(true);
  QCoreApplication::processEvents();
  for (int i = 0; i < 6; ++i) {
    const QString n = QString::number(i);
    r.setIdentidade(QStringLiteral("trecho-") + n);
    const QString longo = QStringLiteral(" com texto que segue por um bom trecho para passar do limite.").repeated(8);
    r.setTexto(QStringLiteral("Versão ") + n + longo + QStringLiteral("\n\nSegundo parágrafo ") + n + longo +
               QStringLiteral("\n\nTerceiro, ainda chegando ") + n);
    ASSERT_FALSE(r.pedacosAssentados().isEmpty()) << i;
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(r.findChildren<ModeloDeBlocos *>().size(), r.pedacos()->rowCount());
}

// Every shown block binds to the look; a streamed piece must not tell
// them the look changed, or each piece re-evaluates all of them.
TEST_F(TelaDaMensagem, PedacoTransmitidoNaoAvisaAAparencia) {
  RespostaTransmitida r;
  r.setTransmitindo(true);
  QSignalSpy texto(&r, &RespostaTransmitida::textoMudou), aparencia(&r, &RespostaTransmitida::aparenciaMudou);
  for (int i = 1; i <= 5; ++i) r.setTexto(QStringLiteral("pedaço ").repeated(i));
  EXPECT_EQ(texto.count(), 5);
  EXPECT_EQ(aparencia.count(), 0);
  r.setCompacta(true);
  r.setCompacta(true);
  r.setFontes({QVariantMap{{QStringLiteral("link"), QStringLiteral("https://example.com")}}});
  EXPECT_EQ(aparencia.count(), 3);  // compacta once; the sources, and the style they change
  EXPECT_EQ(texto.count(), 5);
}

TEST_F(TelaDaMensagem, TextoMaisCurtoForaDaTransmissaoEAdotado) {
  RespostaTransmitida r;
  r.setTransmitindo(true);
  r.setTexto(QStringLiteral("abcdef"));
  QCoreApplication::processEvents();
  r.setTexto(QStringLiteral("abc"));  // a streaming answer never shrinks
  EXPECT_EQ(r.texto(), QStringLiteral("abcdef"));
  r.setTransmitindo(false);
  r.setTexto(QStringLiteral("abc"));  // an edit made it shorter
  EXPECT_EQ(r.texto(), QStringLiteral("abc"));
  EXPECT_EQ(r.textoRevelado(), QStringLiteral("abc"));
}

// The message view hands the piece's row, not its text: the text is read
// from the row on each change of it, and only of it.
TEST_F(TelaDaMensagem, TextoVemDaLinhaDoModelo) {
  constexpr int kTexto = Qt::UserRole + 1;
  auto modelo = std::make_unique<QStandardItemModel>();
  modelo->setItemRoleNames({{kTexto, "texto"}});
  for (const char *t : {"primeira", "segunda parte"}) {
    auto *item = new QStandardItem;
    item->setData(QString::fromUtf8(t), kTexto);
    modelo->appendRow(item);
  }
  RespostaTransmitida r;
  r.setTransmitindo(true);
  r.setFonte(modelo.get());
  r.setLinha(1);
  EXPECT_EQ(r.texto(), QStringLiteral("segunda parte"));
  QSignalSpy texto(&r, &RespostaTransmitida::textoMudou);
  modelo->item(0)->setData(QStringLiteral("outra"), kTexto);
  EXPECT_EQ(texto.count(), 0);
  modelo->item(1)->setData(QStringLiteral("segunda parte, maior"), kTexto);
  EXPECT_EQ(r.texto(), QStringLiteral("segunda parte, maior"));
  modelo->item(1)->setData(QStringLiteral("segunda"), kTexto);  // a stream never shrinks on screen
  EXPECT_EQ(r.texto(), QStringLiteral("segunda parte, maior"));
  r.setTransmitindo(false);  // the row's shorter text is adopted once it ends
  EXPECT_EQ(r.texto(), QStringLiteral("segunda"));
  r.setLinha(0);
  EXPECT_EQ(r.texto(), QStringLiteral("outra"));
  modelo.reset();
  r.setLinha(1);  // its model gone, the text stays
  EXPECT_EQ(r.texto(), QStringLiteral("outra"));
}

TEST_F(TelaDaMensagem, LinksInseguroEForaDoProjetoSoMostramABarra) {
  QTemporaryDir raizDoTeste;
  const QString projeto = raizDoTeste.filePath(QStringLiteral("projeto"));
  QDir().mkpath(projeto);
  QFile dentro(projeto + QStringLiteral("/a.txt"));
  ASSERT_TRUE(dentro.open(QIODevice::WriteOnly));
  dentro.close();
  QFile fora(raizDoTeste.filePath(QStringLiteral("fora.txt")));
  ASSERT_TRUE(fora.open(QIODevice::WriteOnly));
  fora.close();
  QStringList abertos, navegados;
  auto &g = ServicosDaMensagem::instance().ganchos;
  g.vizinhos.projetoDaConversa = [&](const QString &) { return std::optional<links::ProjetoDoLink>({projeto, true}); };
  g.vizinhos.abrirArquivo = [&](const QString &, const QString &c, std::optional<int> l) { abertos << c + u':' + QString::number(l.value_or(0)); };
  g.vizinhos.abrirNoNavegador = [&](const QUrl &u) { navegados << u.toString(); return true; };
  int dialogos = 0;

  ASSERT_TRUE(carregar(telaComMensagem));
  QObject::connect(&ServicosDaMensagem::instance(), &ServicosDaMensagem::dialogoDoLink, raiz, [&] { ++dialogos; });
  ModeloDaMensagem modelo;
  modelo.definir(resposta(QStringLiteral("[x](javascript:alert(1)) [f](../fora.txt) [a](./a.txt:3) [w](https://example.com/p)")));
  raiz->setProperty("modelo", QVariant::fromValue(&modelo));
  assentar();
  QList<QQuickItem *> textos = todos(QStringLiteral("textoMd"));
  ASSERT_EQ(textos.size(), 1);
  auto clicar = [&](int n) { QMetaObject::invokeMethod(textos[0], "linkActivated", Q_ARG(QString, QStringLiteral("vx:%1").arg(n))); };

  for (int n : {0, 1}) {
    ServicosDaMensagem::instance().ultimoAviso.clear();
    clicar(n);
    EXPECT_EQ(ServicosDaMensagem::instance().ultimoAviso, QStringLiteral("Não consegui abrir este link.")) << n;
  }
  EXPECT_TRUE(abertos.isEmpty());
  EXPECT_EQ(dialogos, 0);
  EXPECT_TRUE(navegados.isEmpty());

  clicar(2);
  ASSERT_EQ(abertos.size(), 1);
  EXPECT_TRUE(abertos[0].endsWith(QStringLiteral("/projeto/a.txt:3")));

  clicar(3);
  assentar();
  EXPECT_EQ(dialogos, 1);
  EXPECT_TRUE(navegados.isEmpty());  // nothing opens before the dialog's choice
  // The dialog itself is the root view's (tests/ui/raiz).
  ServicosDaMensagem::instance().escolherNoDialogoDoLink(QStringLiteral("https://example.com/p"), QStringLiteral("abrir"));
  EXPECT_EQ(navegados, QStringList{QStringLiteral("https://example.com/p")});
  // Only checked web addresses reach the browser, whatever QML asks.
  ServicosDaMensagem::instance().escolherNoDialogoDoLink(QStringLiteral("javascript:alert(1)"), QStringLiteral("abrir"));
  ServicosDaMensagem::instance().escolherNoDialogoDoLink(QStringLiteral("file:///etc/passwd"), QStringLiteral("abrir"));
  EXPECT_EQ(navegados.size(), 1);
}

// A refused answer: the service's sentence in the failure box and, under it,
// when the quota returns; no credits button. A refusal whose return cannot
// be told shows no return line. Both themes.
TEST_F(TelaDaMensagem, RecusaDaContaDizQuandoACotaVolta) {
  for (const bool escuro : {false, true}) {
    ASSERT_TRUE(carregar(telaComMensagem, 720, 320, escuro));
    ModeloDaMensagem modelo;
    raiz->setProperty("modelo", QVariant::fromValue(&modelo));
    Message m = resposta(QString(), QStringLiteral("failed"));
    m.error = QStringLiteral("daily_limit_reached: Você usou toda a cota do plano; ela volta no dia 1.");
    modelo.definir(m);
    assentar();
    EXPECT_EQ(modelo.textoDaFalha(), QStringLiteral("Você usou toda a cota do plano; ela volta no dia 1."));
    ASSERT_EQ(todos(QStringLiteral("retornoDaCota")).size(), 1);
    QQuickItem *retorno = todos(QStringLiteral("retornoDaCota"))[0];
    EXPECT_TRUE(retorno->isVisible());
    EXPECT_EQ(retorno->property("text").toString(), QStringLiteral("A cota do plano volta no dia 1º do próximo mês."));
    EXPECT_TRUE(todos(QStringLiteral("adicionarCreditos")).isEmpty());
    capturar(QStringLiteral("resposta-recusada-%1").arg(escuro ? QStringLiteral("escuro") : QStringLiteral("claro")));

    m.error = QStringLiteral("guest_limit: Crie uma conta para continuar.");
    modelo.definir(m);
    assentar();
    EXPECT_TRUE(todos(QStringLiteral("retornoDaCota")).isEmpty());
    EXPECT_TRUE(todos(QStringLiteral("adicionarCreditos")).isEmpty());
    raiz->setProperty("modelo", QVariant());
    janela.reset();
  }
}

TEST_F(TelaDaMensagem, EstadosDaMensagemEAcoes) {
  auto &g = ServicosDaMensagem::instance().ganchos;
  QStringList avaliacoes;
  g.estado.avaliarResposta = [&](Message, QString a, QString motivo) -> QCoro::Task<bool> {
    avaliacoes << a + u':' + motivo;
    co_return true;
  };
  g.estado.souAdmin = [] { return true; };
  QStringList telas;
  g.vizinhos.abrirTela = [&](const QString &n) { telas << n; };

  ASSERT_TRUE(carregar(telaComMensagem));
  ModeloDaMensagem modelo;
  QStringList acoes;
  QObject::connect(&modelo, &ModeloDaMensagem::acao, [&](const QString &a) { acoes << a; });
  raiz->setProperty("modelo", QVariant::fromValue(&modelo));

  // Completed: its text is there in the first frame, not faded in later;
  // then the rating and action row.
  modelo.definir(resposta(QStringLiteral("Pronto.")));
  assentar();
  auto *trecho = achar(QStringLiteral("respostaTransmitida"));
  ASSERT_TRUE(trecho);
  EXPECT_EQ(trecho->property("estado").value<QObject *>()->property("textoRevelado").toString(), QStringLiteral("Pronto."));
  EXPECT_EQ(trecho->opacity(), 1.0);
  ASSERT_FALSE(todos(QStringLiteral("linhaDeAcoes")).isEmpty());
  EXPECT_FALSE(todos(QStringLiteral("acao-gostei")).isEmpty());
  EXPECT_EQ(modelo.linhaDeInformacao(), QStringLiteral("09:05 · em 4.2s · 120/480 tokens"));
  QMetaObject::invokeMethod(todos(QStringLiteral("acao-gostei")).first(), "clicked");
  assentar();
  EXPECT_EQ(avaliacoes, QStringList{QStringLiteral("up:")});
  EXPECT_EQ(ServicosDaMensagem::instance().ultimoAviso, QStringLiteral("Avaliação salva. Obrigado por ajudar a melhorar."));
  Message avaliada = resposta(QStringLiteral("Pronto."));
  avaliada.parts.push_back(ContentPart::responseFeedback(QStringLiteral("up")));
  modelo.definir(avaliada);
  modelo.avaliar(QStringLiteral("up"));
  assentar();
  EXPECT_EQ(avaliacoes.size(), 1);  // a second press does not undo it
  modelo.avaliar(QStringLiteral("down"), QStringLiteral("looped"));
  assentar();
  EXPECT_EQ(avaliacoes.last(), QStringLiteral("down:looped"));
  capturar(QStringLiteral("resposta-completa"));

  modelo.copiar();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Pronto."));
  EXPECT_EQ(ServicosDaMensagem::instance().ultimoAvisoDeCopia, QStringLiteral("Copiado"));

  // Menu of an answer: no "edit"; delete only through the confirmation.
  QStringList valores;
  for (const QVariant &v : modelo.itensDoMenu()) valores << v.toMap().value(QStringLiteral("valor")).toString();
  EXPECT_EQ(valores, (QStringList{QStringLiteral("copy"), QStringLiteral("regenerate"), QStringLiteral("delete")}));
  QMetaObject::invokeMethod(todos(QStringLiteral("acao-regenerar")).first(), "clicked");
  EXPECT_EQ(acoes, QStringList{QStringLiteral("regenerate")});
  // The menu and its dialogs are built when first asked for.
  EXPECT_FALSE(raiz->findChild<QObject *>(QStringLiteral("menuDaMensagem")));
  EXPECT_FALSE(raiz->findChild<QObject *>(QStringLiteral("confirmarApagar")));
  QMetaObject::invokeMethod(todos(QStringLiteral("acao-mais")).first(), "clicked");
  assentar();
  auto *menu = raiz->findChild<QObject *>(QStringLiteral("menuDaMensagem"));
  ASSERT_TRUE(menu);
  EXPECT_TRUE(menu->property("visible").toBool());
  QList<QQuickItem *> itens;
  percorrer(janela->contentItem(), QStringLiteral("menu-delete"), true, itens);
  ASSERT_EQ(itens.size(), 1);
  QMetaObject::invokeMethod(itens.first(), "triggered");
  assentar();
  auto *confirmar = raiz->findChild<QObject *>(QStringLiteral("confirmarApagar"));
  ASSERT_TRUE(confirmar);
  EXPECT_TRUE(confirmar->property("visible").toBool());
  QMetaObject::invokeMethod(confirmar, "close");  // dismissed: nothing deleted
  EXPECT_FALSE(acoes.contains(QStringLiteral("delete")));
  auto *sim = raiz->findChild<QObject *>(QStringLiteral("confirmarApagarSim"));
  ASSERT_TRUE(sim);
  QMetaObject::invokeMethod(sim, "clicked");
  EXPECT_TRUE(acoes.contains(QStringLiteral("delete")));

  // Failed with a credit shortage: failure box, diagnostic, credits button.
  Message falhou = resposta(QString(), QStringLiteral("failed"));
  falhou.error = QStringLiteral("HTTP 402: pagamento necessário");
  modelo.definir(falhou);
  assentar();
  EXPECT_FALSE(todos(QStringLiteral("caixaDeFalha")).isEmpty());
  EXPECT_EQ(modelo.diagnostico(), QStringLiteral("modelo: gpt-4o · 480 tokens de saída"));
  ASSERT_FALSE(todos(QStringLiteral("adicionarCreditos")).isEmpty());
  EXPECT_TRUE(todos(QStringLiteral("acao-gostei")).isEmpty());
  QMetaObject::invokeMethod(todos(QStringLiteral("adicionarCreditos")).first(), "clicked");
  EXPECT_EQ(telas, QStringList{QStringLiteral("creditos")});
  capturar(QStringLiteral("resposta-falhou"));

  // Live: waiting placeholder, stop button, no action row.
  CamposDaMensagem vivo;
  vivo.aoVivo = true;
  vivo.podeParar = true;
  Message streaming = resposta(QString(), QStringLiteral("streaming"));
  streaming.reasoning = QStringLiteral("olhando\n🔎 Lendo o repositório");
  modelo.definir(streaming, vivo);
  assentar();
  EXPECT_FALSE(todos(QStringLiteral("estadoDeEspera")).isEmpty());
  EXPECT_FALSE(todos(QStringLiteral("botaoParar")).isEmpty());
  EXPECT_TRUE(todos(QStringLiteral("linhaDeAcoes")).isEmpty());
  EXPECT_TRUE(todos(QStringLiteral("raciocinio")).isEmpty());
  auto *palavra = todos(QStringLiteral("textoDeEspera")).value(0);
  ASSERT_TRUE(palavra);
  EXPECT_EQ(palavra->property("text").toString(), QStringLiteral("🔎 Lendo o repositório"));
  capturar(QStringLiteral("resposta-ao-vivo"));

  // An execution record that reached the end counts as final.
  Message concluida = streaming;
  concluida.reasoning.clear();
  concluida.parts = {ContentPart::text(QStringLiteral("ok"))};
  modelo.definir(concluida, vivo);
  EXPECT_TRUE(modelo.transmitindo());

  // Once finished, the reasoning shows closed under its header, and opens.
  Message pensada = resposta(QStringLiteral("ok"));
  pensada.reasoning = QStringLiteral("olhando o pedido");
  modelo.definir(pensada);
  assentar();
  ASSERT_EQ(todos(QStringLiteral("cabecalhoDoRaciocinio")).size(), 1);
  EXPECT_TRUE(todos(QStringLiteral("corpoDoRaciocinio")).isEmpty());
  QMetaObject::invokeMethod(todos(QStringLiteral("cabecalhoDoRaciocinio")).first(), "clicked");
  assentar();
  const QList<QQuickItem *> corpo = todos(QStringLiteral("corpoDoRaciocinio"));
  ASSERT_EQ(corpo.size(), 1);
  EXPECT_EQ(corpo.first()->property("text").toString(), QStringLiteral("olhando o pedido"));
  capturar(QStringLiteral("raciocinio-aberto"));

  // Cancelled and the user's bubble.
  modelo.definir(resposta(QStringLiteral("Parcial"), QStringLiteral("cancelled")));
  assentar();
  EXPECT_FALSE(todos(QStringLiteral("interrompida")).isEmpty());
  EXPECT_TRUE(todos(QStringLiteral("interrompidaAoFechar")).isEmpty());
  // Left half-way by a program that ended: its text and why it stopped.
  Message largada = resposta(QStringLiteral("Metade da resposta"), QStringLiteral("blocked"));
  largada.error = QStringLiteral("execucao_interrompida: o aplicativo fechou antes da confirmação final");
  modelo.definir(largada);
  assentar();
  EXPECT_FALSE(todos(QStringLiteral("interrompidaAoFechar")).isEmpty());
  EXPECT_TRUE(todos(QStringLiteral("interrompida")).isEmpty());
  EXPECT_EQ(achar<QQuickItem>(QStringLiteral("respostaTransmitida"))->opacity(), 1.0);
  capturar(QStringLiteral("interrompida-ao-fechar"));
  Message usuario = resposta(QStringLiteral("Oi, tudo bem?"));
  usuario.role = QStringLiteral("user");
  modelo.definir(usuario);
  assentar();
  EXPECT_FALSE(todos(QStringLiteral("bolha")).isEmpty());
  EXPECT_FALSE(todos(QStringLiteral("acao-editar")).isEmpty());
  capturar(QStringLiteral("usuario"));
  usuario.status = QStringLiteral("queued");
  modelo.definir(usuario);
  assentar();
  EXPECT_TRUE(todos(QStringLiteral("acao-editar")).isEmpty());
  Message vazia = usuario;
  vazia.parts.clear();
  modelo.definir(vazia);
  EXPECT_EQ(modelo.layout(), QStringLiteral("nada"));
  vazia.parts = {ContentPart{}};
  vazia.parts[0].type = QStringLiteral("media_deleted");
  modelo.definir(vazia);
  EXPECT_EQ(modelo.layout(), QStringLiteral("usuario"));
  // The pill for what was left out, on either side, built only then.
  assentar();
  auto textoDoSelo = [&] {
    const QList<QQuickItem *> s = todos(QStringLiteral("midiasExcluidas"));
    return s.size() == 1 ? s.first()->property("texto").toString() : QString();
  };
  EXPECT_EQ(textoDoSelo(), QStringLiteral("Mídia excluída"));
  Message respostaSemMidias = resposta(QStringLiteral("Aqui está."));
  respostaSemMidias.parts << vazia.parts[0] << vazia.parts[0];
  modelo.definir(respostaSemMidias);
  assentar();
  EXPECT_EQ(textoDoSelo(), QStringLiteral("Mídias excluídas (2)"));
  capturar(QStringLiteral("resposta-com-midias-excluidas"));
  modelo.definir(resposta(QStringLiteral("Aqui está.")));
  assentar();
  EXPECT_TRUE(todos(QStringLiteral("midiasExcluidas")).isEmpty());

  // Web-access block and summary.
  Message bloqueada = resposta(QString(), QStringLiteral("blocked"));
  bloqueada.role = QStringLiteral("system");
  bloqueada.error = QStringLiteral("internet_indisponivel");
  modelo.definir(bloqueada);
  assentar();
  ASSERT_FALSE(todos(QStringLiteral("botaoDoBloqueio")).isEmpty());
  QMetaObject::invokeMethod(todos(QStringLiteral("botaoDoBloqueio")).first(), "clicked");
  EXPECT_EQ(acoes.last(), QStringLiteral("configurar_internet"));
  capturar(QStringLiteral("bloqueio"));
  Message resumo = resposta(QStringLiteral("O resumo."));
  resumo.role = QStringLiteral("summary");
  modelo.definir(resumo);
  assentar();
  EXPECT_FALSE(todos(QStringLiteral("resumo")).isEmpty());
}

TEST_F(TelaDaMensagem, EsperaContaOTempoEAForja) {
  ModeloDeEspera espera;
  espera.setProperty("forja", int(mensagem::ForjaNaResposta::documento));
  relogio.agora += 30000;
  relogio.disparar(std::chrono::seconds(1));
  EXPECT_EQ(espera.porcento(), 50);
  EXPECT_EQ(espera.quantoFalta(), QStringLiteral("~30s"));
  EXPECT_EQ(espera.relogio(), QStringLiteral("30s"));
  ModeloDeEspera palavra;
  EXPECT_FALSE(palavra.mostrarRelogio());
  relogio.agora += 3000;
  relogio.disparar(std::chrono::seconds(1));
  EXPECT_TRUE(palavra.mostrarRelogio());
  EXPECT_EQ(palavra.relogio(), QStringLiteral("3s"));
}

TEST_F(TelaDaMensagem, BlocoEditavelSalvaDesfazERefaz) {
  QStringList salvos;
  bool aceitar = true;
  ServicosDaMensagem::instance().ganchos.estado.editarBlocoDeTexto =
      [&](QString antigo, QString, QString msg, QString novo, int k) -> QCoro::Task<bool> {
    salvos << QStringLiteral("%1>%2@%3#%4").arg(antigo, novo, msg).arg(k);
    co_return aceitar;
  };
  ModeloDaMensagem mensagem;
  mensagem.definir(resposta(QStringLiteral("```text\nA\n```")));
  ModeloDoBlocoEditavel bloco;
  bloco.setMensagem(&mensagem);
  bloco.setTextoDoBloco(QStringLiteral("A"));
  bloco.setProperty("ocorrencia", 1);
  EXPECT_TRUE(bloco.podeEditar());

  bloco.comecarEdicao();
  bloco.salvar(QStringLiteral("A"));  // unchanged: closes without saving
  EXPECT_FALSE(bloco.editando());
  EXPECT_TRUE(salvos.isEmpty());
  bloco.comecarEdicao();
  bloco.salvar(QStringLiteral("B"));
  QCoreApplication::processEvents();
  bloco.comecarEdicao();
  bloco.salvar(QStringLiteral("C"));
  QCoreApplication::processEvents();
  EXPECT_EQ(salvos, (QStringList{QStringLiteral("A>B@m1#1"), QStringLiteral("B>C@m1#1")}));
  EXPECT_EQ(bloco.texto(), QStringLiteral("C"));
  bloco.desfazer();
  bloco.desfazer();
  QCoreApplication::processEvents();
  EXPECT_EQ(bloco.texto(), QStringLiteral("A"));
  EXPECT_TRUE(bloco.podeRefazer());
  bloco.refazer();
  EXPECT_EQ(bloco.texto(), QStringLiteral("B"));
  bloco.comecarEdicao();
  bloco.salvar(QStringLiteral("D"));
  EXPECT_FALSE(bloco.podeRefazer());  // a new save clears redo

  aceitar = false;
  bloco.comecarEdicao();
  bloco.salvar(QStringLiteral("E"));
  EXPECT_TRUE(bloco.editando());  // the person's text stays in the field
  EXPECT_EQ(bloco.texto(), QStringLiteral("D"));
  EXPECT_EQ(ServicosDaMensagem::instance().ultimoAviso, QStringLiteral("Não consegui salvar a edição"));

  // While the answer streams, nothing can be saved.
  CamposDaMensagem vivo;
  vivo.aoVivo = true;
  mensagem.definir(resposta(QStringLiteral("```text\nA\n```"), QStringLiteral("streaming")), vivo);
  EXPECT_FALSE(bloco.podeEditar());
}

TEST_F(TelaDaMensagem, EntradaHostilNaoTravaATela) {
  ASSERT_TRUE(carregar(telaComMensagem));
  QString tabela = QStringLiteral("| a | b |\n|---|---|\n");
  for (int i = 0; i < 50000; ++i) tabela += QStringLiteral("| %1 | y |\n").arg(i);
  QString codigo = QStringLiteral("```cpp\n");
  while (codigo.size() < 5 * 1024 * 1024) codigo += QStringLiteral("int x = 1; // linha\n");
  QString fundo;
  for (int i = 0; i < 10000; ++i) fundo += QStringLiteral("> - ");
  fundo += QStringLiteral("x");
  ModeloDaMensagem modelo;
  raiz->setProperty("modelo", QVariant::fromValue(&modelo));
  for (const QString &md : {tabela, codigo, fundo}) {
    QElapsedTimer t;
    t.start();
    modelo.definir(resposta(md));
    assentar();
    QTest::qWait(200);
    assentar();
    EXPECT_LT(t.elapsed(), 20000);
    // Only the rows in sight are built.
    for (const char *lista : {"linhasDoCodigo", "linhasDaTabela"}) {
      for (QQuickItem *l : todos(QString::fromLatin1(lista))) {
        EXPECT_GT(l->property("count").toInt(), 1000);
        auto *conteudo = l->property("contentItem").value<QQuickItem *>();
        ASSERT_TRUE(conteudo);
        EXPECT_LT(conteudo->childItems().size(), 200);
      }
    }
    capturar(QStringLiteral("hostil-%1").arg(md.size()));
  }
}

static void arvore(QAccessibleInterface *i, const std::function<void(QAccessibleInterface *)> &f) {
  if (!i || !i->isValid()) return;
  f(i);
  for (int n = 0; n < i->childCount(); ++n) arvore(i->child(n), f);
}

// The models of every text piece on screen, settled or not.
static QList<ModeloDeBlocos *> modelosNaTela(const QList<QQuickItem *> &vistas) {
  QList<ModeloDeBlocos *> r;
  for (QQuickItem *v : vistas)
    if (auto *e = v->property("estado").value<RespostaTransmitida *>())
      for (const auto &item : e->pedacos()->_itens) r << item.blocos;
  return r;
}

// A table streamed in an answer shows its cells as they arrive, and a screen
// reader reads them.
TEST_F(TelaDaMensagem, TabelaTransmitidaMostraAsCelulasEnquantoChega) {
  QAccessible::setActive(true);
  for (const bool escuro : {false, true}) {
    SCOPED_TRACE(escuro);
    ASSERT_TRUE(carregar(telaComMensagem, 720, 420, escuro));
    ModeloDaMensagem modelo;
    CamposDaMensagem campos;
    campos.aoVivo = true;
    raiz->setProperty("modelo", QVariant::fromValue(&modelo));
    QString texto = QStringLiteral("Comparação:\n\n| Cidade | População | Estado |\n|:---|---:|:---:|\n");
    const QStringList linhas = {QStringLiteral("| São Paulo | 12,3 mi | SP |\n"), QStringLiteral("| Rio de Janeiro | 6,7 mi | RJ |\n"),
                                QStringLiteral("| **Belo Horizonte** | 2,5 mi | MG |\n")};
    for (int n = 0; n < linhas.size(); ++n) {
      texto += linhas[n];
      modelo.definir(resposta(texto, QStringLiteral("streaming")), campos);
      assentar();
      // The reveal catches up with the text at its pace.
      for (int i = 0; i < 400 && relogio.disparar(std::chrono::milliseconds(30)) > 0; ++i) assentar();
      assentar();
    QQuickTest::qWaitForPolish(janela.get(), 2000);
      // A row's cells come over the next frames.
      QStringList celulas;
      (void)QTest::qWaitFor([&] {
        celulas.clear();
        for (QQuickItem *c : todos(QStringLiteral("celulaDaTabela"))) celulas << c->property("modelData").toString();
        return celulas.size() == 3 * (n + 1);
      }, 3000);
      ASSERT_EQ(celulas.size(), 3 * (n + 1)) << celulas.join(u'|').toStdString();
      EXPECT_TRUE(celulas.join(u'|').contains(QStringLiteral("São Paulo")));
      if (n == 2) {
        EXPECT_TRUE(celulas.join(u'|').contains(QStringLiteral("<b>Belo Horizonte</b>")));
      }
    }
    EXPECT_TRUE(modelo.transmitindo());
    // Header and cells, by their plain text, in the accessibility tree.
    QStringList lidos;
    arvore(QAccessible::queryAccessibleInterface(janela.get()), [&](QAccessibleInterface *i) {
      if (i->role() == QAccessible::Cell || i->role() == QAccessible::ColumnHeader) lidos << i->text(QAccessible::Name);
    });
    for (const char *esperado : {"Cidade", "População", "São Paulo", "12,3 mi", "Belo Horizonte", "MG"})
      EXPECT_TRUE(lidos.contains(QString::fromUtf8(esperado))) << esperado << " em " << lidos.join(u'|').toStdString();
    capturar(QStringLiteral("tabela-transmitida-%1").arg(escuro ? QStringLiteral("escuro") : QStringLiteral("claro")));
    raiz->setProperty("modelo", QVariant());
    janela.reset();
  }
}

// The answers that froze the window, at the size an answer may reach,
// through the real message view: the UI thread is never busy for long at a
// stretch, memory stays bounded, and a long text shows a page at a time
// behind "Mostrar mais".
class TelaHostil : public TelaDaMensagem {
protected:
  void SetUp() override {
    TelaDaMensagem::SetUp();
    engine.setIncubationController(&_incubacao);
  }

  void abrir(bool escuro = false) {
    ASSERT_TRUE(carregar(telaComMensagem, 720, 700, escuro));
    raiz->setProperty("modelo", QVariant::fromValue(&modelo));
    assentar();
  }

  bool ocupada() const {
    const QList<QQuickItem *> vistas = todos(QStringLiteral("respostaTransmitida"));
    if (vistas.isEmpty()) return true;
    for (ModeloDeBlocos *m : modelosNaTela(vistas))
      if (m->ocupado()) return true;
    return false;
  }

  // Shows the answer and waits until every piece is parsed and its page
  // drawn; answers the longest busy stretch of the UI thread meanwhile.
  qint64 mostrar(const char *nome, const QString &md) {
    // The last answer's items go before the watch starts.
    modelo.definir(resposta(QStringLiteral("ok")));
    for (int i = 0; i < 10; ++i) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      assentar();
    }
    engine.collectGarbage();
    VigiaDoFio vigia;
    QElapsedTimer t;
    t.start();
    modelo.definir(resposta(md));
    while (ocupada() && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Code comes highlighted from its worker, then is drawn again.
    EXPECT_TRUE(QTest::qWaitFor([&] {
      const auto codigos = codigosNaTela();
      return std::all_of(codigos.begin(), codigos.end(), [](ModeloDeCodigo *c) { return c->realcado(); });
    }, 10000));
    assentar();
    QQuickTest::qWaitForPolish(janela.get(), 2000);
    EXPECT_FALSE(ocupada());
    std::printf("[ hostil   ] %-22s maior trecho %3lld ms, total %5lld ms, %lld MB\n", nome, vigia.maior, t.elapsed(),
                residente());
    // A page at a time: the rest waits for "Mostrar mais".
    qint64 desenhado = 0;
    for (QQuickItem *i : todos(QStringLiteral("textoMd"))) desenhado += i->property("plano").toString().size();
    EXPECT_LE(desenhado, ModeloDeBlocos::custoPorPagina + 2 * markdown::corteDoParagrafo);
    return vigia.maior;
  }

  QList<ModeloDeCodigo *> codigosNaTela() const {
    QList<ModeloDeCodigo *> r;
    for (QQuickItem *b : todos(QStringLiteral("blocoDeCodigo"))) r << b->findChildren<ModeloDeCodigo *>();
    return r;
  }

  static QString rep(const char *s, int n) { return QString::fromUtf8(s).repeated(n); }

  ModeloDaMensagem modelo;
  // A frame is 16 ms (here the longest stretch takes at most 7); a loaded
  // machine takes the thread away for tens of milliseconds, while the
  // freezes these texts caused lasted seconds.
  static constexpr qint64 maiorTrecho = 60;

private:
  IncubacaoPorQuadro _incubacao;
};

TEST_F(TelaHostil, TabelasEReferenciasNuncaPrendemOFioDaTela) {
  const std::pair<const char *, QString> casos[] = {
      {"tabela-10000-colunas", rep("| a ", 10000) + QStringLiteral("|\n") + rep("|---", 10000) + QStringLiteral("|\n") + rep("|\n", 1500)},
      {"tabela-1000x60", rep("| a ", 1000) + QStringLiteral("|\n") + rep("|---", 1000) + QStringLiteral("|\n") +
                             QString(rep("| b ", 1000) + QStringLiteral("|\n")).repeated(60)},
      {"referencia", QStringLiteral("[x]: <https://ex.com/") + QString(50000, u'a') + QStringLiteral(">\n\n") + rep("[y][x] ", 5000)},
      {"colchetes", QStringLiteral("[a]: b\n\n") + rep("[[", 10000) + rep("]]", 10000)},
      {"codigo-de-256kb", QStringLiteral("```saida\n") + rep("int x = 1; // uma linha de código\n", 7500) + QStringLiteral("```\n")},
  };
  abrir();
  const qint64 memoriaAntes = residente();
  for (const auto &[nome, md] : casos) {
    SCOPED_TRACE(nome);
    EXPECT_LT(mostrar(nome, md), maiorTrecho);
    EXPECT_LT(residente() - memoriaAntes, 400);
  }
  ASSERT_EQ(codigosNaTela().size(), 1);
  EXPECT_TRUE(codigosNaTela().first()->realcado());
}

TEST_F(TelaHostil, TextoLongoOuFundoVemPorPaginas) {
  QString enderecos;
  for (int i = 0; i < 3000; ++i) enderecos += QStringLiteral("https://ex.com/%1 ").arg(i);
  const std::pair<const char *, QString> casos[] = {
      {"enfase", QString(100000, u'*') + u'x' + QString(100000, u'*')},
      {"linha-de-256kb", rep("palavra ", 32000)},
      {"enderecos", enderecos},
      {"utf8-invalido", QString::fromUtf8(QByteArray(256 * 1024, '\xFF'))},
  };
  abrir();
  const qint64 memoriaAntes = residente();
  for (const auto &[nome, md] : casos) {
    SCOPED_TRACE(nome);
    EXPECT_LT(mostrar(nome, md), maiorTrecho);
    EXPECT_LT(residente() - memoriaAntes, 400);
  }

  // The long line: "Mostrar mais" brings the next page, again without a
  // long stretch; the page's end and the button, in both themes.
  for (const bool escuro : {false, true}) {
    SCOPED_TRACE(escuro);
    if (escuro) abrir(true);
    mostrar("duas-paginas", rep("palavra ", 10000));
    auto *mais = visivel(QStringLiteral("mostrarMais"));
    ASSERT_TRUE(mais);
    EXPECT_EQ(mais->property("text").toString(), QStringLiteral("Mostrar mais"));
    const int antes = todos(QStringLiteral("textoMd")).size();
    auto *rolagem = qobject_cast<QQuickItem *>(achar(QStringLiteral("vista"))->parentItem()->parentItem());
    ASSERT_TRUE(rolagem);
    rolagem->setProperty("contentY", rolagem->property("contentHeight").toReal() - rolagem->height());
    assentar();
    QQuickTest::qWaitForPolish(janela.get(), 2000);
    capturar(QStringLiteral("mostrar-mais-%1").arg(escuro ? QStringLiteral("escuro") : QStringLiteral("claro")));
    engine.collectGarbage();
    assentar();
    VigiaDoFio vigia;
    QMetaObject::invokeMethod(mais, "clicked");
    EXPECT_TRUE(QTest::qWaitFor([&] { return todos(QStringLiteral("textoMd")).size() > antes && !ocupada(); }, 5000));
    EXPECT_LT(vigia.maior, maiorTrecho);
    EXPECT_GT(todos(QStringLiteral("textoMd")).size(), antes);
  }
}

// A hostile answer that streams in fast (animations off shows each delta at
// once): the moving tail is parsed again at each step, on the worker, the
// newest text next, and the UI thread stays free.
TEST_F(TelaHostil, TransmissaoHostilNaoPrendeOFio) {
  abrir();
  CamposDaMensagem campos;
  campos.aoVivo = true;
  const QString md = QString(60000, u'*') + QStringLiteral("x ") + rep("[[a](b) ", 8000) + rep("palavra ", 16000);
  modelo.definir(resposta(md.left(100), QStringLiteral("streaming")), campos);
  assentar();
  auto *estado = achar(QStringLiteral("respostaTransmitida"))->property("estado").value<RespostaTransmitida *>();
  ASSERT_TRUE(estado);
  estado->setAnimacoesDesligadas(true);
  VigiaDoFio vigia;
  const qint64 antes = markdown::analises;
  const int passos = 40;
  for (int n = 1; n <= passos; ++n) {
    modelo.definir(resposta(md.left(md.size() * n / passos), QStringLiteral("streaming")), campos);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  QElapsedTimer t;
  t.start();
  while (ocupada() && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  EXPECT_FALSE(ocupada());
  EXPECT_EQ(estado->textoRevelado().size(), modelo.textoPublico().size());
  EXPECT_TRUE(md.startsWith(estado->textoRevelado().trimmed()));
  EXPECT_TRUE(modelo.transmitindo());
  EXPECT_LT(vigia.maior, maiorTrecho);
  std::printf("[ hostil   ] transmissao            maior trecho %3lld ms, %lld análises\n", vigia.maior,
              markdown::analises - antes);
  EXPECT_FALSE(todos(QStringLiteral("textoMd")).isEmpty());
}

// Editable blocks count over the whole answer: a long stretch before a work
// card is counted on the worker, and the stretch after the card then knows
// how many times its block came before.
TEST_F(TelaDaMensagem, EditaveisDeUmTrechoLongoContamDoTrabalhador) {
  const QString antes = QStringLiteral("Texto comprido. ").repeated(100) + QStringLiteral("\n\n```text\nigual\n```\n\n");
  ASSERT_GT(antes.size(), ModeloDeBlocos::maiorAnaliseNoFio);
  Message m = resposta(antes + QStringLiteral("Depois.\n\n```text\nigual\n```\n"));
  AcaoDaIa a;
  a.ferramenta = QStringLiteral("ler");
  a.rotulo = QStringLiteral("Leu a.txt");
  a.ok = true;
  a.aposTexto = int(antes.size());
  m.acoes = {a};
  ModeloDaMensagem modelo;
  modelo.definir(m);
  auto vezesAntes = [&] {
    const QList<QVariantMap> &ls = modelo.pecas()->linhas();
    return ls.size() == 3 ? ls[2].value(QStringLiteral("ocorrenciasAnteriores")).toMap().value(QStringLiteral("igual")).toInt() : -1;
  };
  EXPECT_TRUE(QTest::qWaitFor([&] { return vezesAntes() == 1; }, 3000)) << vezesAntes();
}
