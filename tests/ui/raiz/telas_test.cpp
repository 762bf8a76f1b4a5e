// What a person reaches from the chat page, in the program's own window and
// root composition: the chat page's hooks are stand-ins for the application
// state, the provider page works over a real store, vault and database with
// the loopback model stand-in as the provider.
#include "core/conversa/app_state.h"
#include "core/conversa/midias_da_conversa.h"
#include "data/preferencias/cofre_seguro.h"
#include "support/pastas_de_teste.h"
#include "support/png_de_teste.h"
#include "support/rodar.h"
#include "tools/modelos/servidor_de_modelos.h"
#include "ui/config/servicos_dos_ajustes.h"
#include "ui/area/area_trabalho.h"
#include "ui/conta/servicos_da_conta.h"
#include "ui/provedores/servicos_dos_provedores.h"
#include "ui/mensagem/servicos_da_mensagem.h"
#include "ui/mensagem/formulas.h"
#include "ui/mensagem/previas_de_link.h"
#include "ui/mensagem/video_gerado.h"
#include "ui/mensagem/visualizadores_de_arquivo.h"
#include "ui/permissoes/pedidos_de_autorizacao.h"
#include "sync/qb_sync.h"
#include "data/base/formatos.h"
#include "tools/servico/servico_falso.h"
#include "ui/raiz/controle_da_tela.h"
#include "ui/raiz_na_tela.h"
#include "ui/zade/estado_das_sanfonas.h"
#include "ui/zade/servicos_do_zade.h"

#include <QBuffer>
#include <QInputMethodEvent>
#include <QQmlExpression>
#include <QQmlApplicationEngine>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using modelos::Json;
using modelos::ServidorDeModelos;

Message mensagem(const QString &id, const QString &papel, const QString &texto, const QString &status) {
  Message m;
  m.id = id;
  m.conversationId = QStringLiteral("c1");
  m.role = papel;
  m.status = status;
  m.parts = {ContentPart::text(texto)};
  m.createdAt = QDateTime(QDate(2024, 5, 1), QTime(9, 5)).toMSecsSinceEpoch();
  m.updatedAt = m.createdAt;
  return m;
}

class TelasDaRaiz : public ComPastas, public ::testing::WithParamInterface<const char *> {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    tela::prepararGraficos();
    cofre = std::make_shared<CofreEmMemoria>();
    store = std::make_unique<Store>(pastas.suporte, cofre);
    rodar(store->init());
    db = std::make_unique<Db>(pastas.suporte);
    estado = std::make_unique<AppState>(*store, *db);
    ServicosDaConta::instance().ganchos = GanchosDaConta();
    ServicosDosProvedores::instance().ganchos = GanchosDosProvedores();
    ServicosDaConta::instance().ganchos.estado = [this]() -> AppState & { return *estado; };
    ServicosDosProvedores::instance().ganchos.estado = [this]() -> AppState & { return *estado; };
    ServicosDosAjustes::instance().ganchos = GanchosDosAjustes();
    ServicosDosAjustes::instance().ganchos.estado = [this]() -> AppState & { return *estado; };

    _zade = ServicosDoZade::instance().ganchos;
    GanchosDoZade &z = ServicosDoZade::instance().ganchos;
    z = GanchosDoZade();
    z.estado.configurado = [this] { return configurado; };
    z.estado.conversaAtual = [this] { return conversa; };
    z.estado.mensagens = [this] { return mensagens; };
    z.estado.precisaEscolherModo = [this] { return escolherModo; };
    z.estado.modoCodigo = [this] { return conversa && conversa->codigo; };
    z.estado.mensagemEmStreaming = [this] { return emStreaming; };
    z.estado.gerando = [this] { return emStreaming.has_value(); };
    z.estado.ferramentasEmCurso = [this] { return emCurso; };
    z.estado.modeloDaConversa = [this] { return modelo; };
    // As the program wires them: pages open in the layout, the folder
    // comes from the root view's picker.
    z.telas.abrirTela = [this](const QString &chave) { controle.abrirPagina(chave); };
    _mensagem = ServicosDaMensagem::instance().ganchos;
    ServicosDaMensagem::instance().ganchos.vizinhos.abrirNoNavegador = [this](const QUrl &u) {
      navegados << u.toString();
      return true;
    };

    janela = tela::abrirRaiz(motor, controle, avisos, QSize(1100, 720), modo());
    ASSERT_TRUE(janela);
  }
  void TearDown() override {
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(QLatin1Char('\n')).toStdString();
    motor.deleteLater();
    ControleDaTela::instalar(nullptr);
    ServicosDoZade::instance().ganchos = _zade;
    ServicosDaMensagem::instance().ganchos = _mensagem;
    ServicosDaConta::instance().ganchos = GanchosDaConta();
    ServicosDosProvedores::instance().ganchos = GanchosDosProvedores();
    ServicosDosAjustes::instance().ganchos = GanchosDosAjustes();
    ComPastas::TearDown();
  }

  QString modo() const { return QString::fromLatin1(GetParam() ? GetParam() : "claro"); }
  QQuickItem *item(const char *nome) const { return tela::itemVisivel(janela, QString::fromLatin1(nome)); }
  bool esperarItem(const char *nome) { return QTest::qWaitFor([&] { return item(nome) != nullptr; }, 3000); }
  bool clicar(const char *nome) { return tela::clicar(janela, item(nome)); }
  // A control that may sit below the fold of a page, pressed as a screen
  // reader does.
  bool apertar(const char *nome) {
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(item(nome));
    if (!a || !a->actionInterface()) return false;
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    tela::assentar(janela);
    return true;
  }
  // Scrolls the provider page, as its scroll bar would, until `i` is in view.
  void rolarAte(QQuickItem *i) {
    ASSERT_TRUE(i);
    QQuickItem *vista = item("rolagemDoProvedor");
    ASSERT_TRUE(vista);
    auto *f = vista->property("contentItem").value<QQuickItem *>();
    ASSERT_TRUE(f);
    const QRectF r = i->mapRectToItem(f, QRectF(0, 0, i->width(), i->height()));
    const qreal y = f->property("contentY").toReal();
    if (r.top() < 0 || r.bottom() > f->height())
      f->setProperty("contentY", std::max<qreal>(0, y + r.center().y() - f->height() / 2));
    tela::assentar(janela);
  }
  void foto(const QString &nome) { tela::foto(janela, nome + QLatin1Char('_') + modo()); }
  // Picture i of three (green, red, blue) saved under the support folder as
  // an image part; the second one is sensitive. None when it cannot be saved.
  std::optional<ContentPart> foto3(const QString &nome, int i) const {
    const QColor cores[] = {QColor("#2E9D55"), QColor("#D93025"), QColor("#2965F1")};
    QImage img(320, 200, QImage::Format_RGB32);
    img.fill(cores[i]);
    const QString caminho = QDir(pastas.suporte).filePath(nome + QString::number(i) + QStringLiteral(".png"));
    if (!img.save(caminho)) return std::nullopt;
    ContentPart p;
    p.type = QStringLiteral("image");
    p.path = caminho;
    p.mime = QStringLiteral("image/png");
    p.sensitive = i == 1;
    return p;
  }
  void notificar() {
    ServicosDoZade::instance().notificar();
    tela::assentar(janela);
  }
  // Types into a text field as a person would, through its focus.
  // "Buscar modelos" opens the default-model sheet; its row of that id,
  // pressed, closes it with the id in "Modelo padrão".
  void escolherNaFolha(const QString &id) {
    rolarAte(item("buscarModelos"));
    ASSERT_TRUE(clicar("buscarModelos"));
    ASSERT_TRUE(tela::aberto(janela, QStringLiteral("folhaDeModelos"), 10000));
    const QByteArray nome = (QStringLiteral("modelo-") + id).toUtf8();
    ASSERT_TRUE(esperarItem(nome.constData()));
    tela::assentar(janela);
    ASSERT_TRUE(clicar(nome.constData()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tela::achar(janela, QStringLiteral("folhaDeModelos"))->property("visible").toBool(); }, 3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return item("campoModelo")->property("texto").toString() == id; }, 3000));
  }
  void digitar(const char *nome, const QString &texto) {
    QQuickItem *campo = item(nome);
    ASSERT_TRUE(campo) << nome;
    QQuickItem *entrada = campo->property("entrada").value<QQuickItem *>();
    if (!entrada) entrada = campo;
    entrada->forceActiveFocus();
    QMetaObject::invokeMethod(entrada, "selectAll");
    // What an input method commits, as typing does: the field says it was edited.
    QInputMethodEvent escrita;
    escrita.setCommitString(texto);
    QCoreApplication::sendEvent(entrada, &escrita);
    tela::assentar(janela);
  }

  std::shared_ptr<CofreEmMemoria> cofre;
  std::unique_ptr<Store> store;
  std::unique_ptr<Db> db;
  std::unique_ptr<AppState> estado;

  bool configurado = true;
  bool escolherModo = false;
  std::optional<Conversation> conversa;
  QList<Message> mensagens;
  QString modelo;
  std::optional<QString> emStreaming;
  QList<std::pair<qint64, QString>> emCurso;
  QStringList navegados;

  ControleDaTela controle{false};
  QQmlApplicationEngine motor;
  QQuickWindow *janela = nullptr;
  QStringList avisos;

private:
  GanchosDoZade _zade;
  GanchosDaMensagem _mensagem;
};

} // namespace

// A web link in an answer opens the link dialog of the program's root view,
// and its copy bar shows there too.
TEST_P(TelasDaRaiz, LinkDeUmaRespostaAbreODialogoEAvisosAparecem) {
  Conversation c;
  c.id = QStringLiteral("c1");
  c.title = QStringLiteral("Links");
  conversa = c;
  mensagens = {mensagem(QStringLiteral("u1"), QStringLiteral("user"), QStringLiteral("Qual é o site?"), QStringLiteral("completed")),
               mensagem(QStringLiteral("r1"), QStringLiteral("assistant"),
                        QStringLiteral("Veja [o site](https://example.com/p)."), QStringLiteral("completed"))};
  notificar();
  ASSERT_TRUE(esperarItem("textoMd"));
  QMetaObject::invokeMethod(item("textoMd"), "linkActivated", Q_ARG(QString, QStringLiteral("vx:0")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("link-acoes")));
  tela::assentar(janela);
  EXPECT_TRUE(navegados.isEmpty());  // nothing opens before the dialog's choice
  foto(QStringLiteral("dialogo_do_link"));
  ASSERT_TRUE(clicar("link-acoes-abrir"));
  EXPECT_EQ(navegados, QStringList{QStringLiteral("https://example.com/p")});

  // "Copiar" on the answer: the bar says "Copiado" over the page.
  ASSERT_TRUE(esperarItem("acao-copiar"));
  ASSERT_TRUE(clicar("acao-copiar"));
  ASSERT_TRUE(esperarItem("avisoDeCopia"));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(item("avisoDeCopia"))->text(QAccessible::Name), QStringLiteral("Copiado"));
}

// "Adicionar chave de API" opens the provider page in the layout: a custom
// server saved by hand keeps the first model the server lists; the saved
// profile opens again filled, to be edited.
TEST_P(TelasDaRaiz, ProvedorAdicionadoPelaChaveDeApiEDepoisEditado) {
  ServidorDeModelos servidor;
  ASSERT_TRUE(servidor.iniciar());
  servidor.definirModelos(Json::array({Json{{"id", "modelo-a"}}, Json{{"id", "modelo-b"}}}));
  configurado = false;
  notificar();
  ASSERT_TRUE(esperarItem("adicionarChaveDeApi"));
  foto(QStringLiteral("sem_provedor"));
  ASSERT_TRUE(clicar("adicionarChaveDeApi"));
  EXPECT_EQ(controle.paginaNoLayout(), QStringLiteral("provedor"));
  // The picker comes first; the custom server is one of its rows.
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("SeletorDeProvedor")));
  foto(QStringLiteral("novo_provedor_seletor"));
  ASSERT_TRUE(esperarItem("preset-custom"));
  ASSERT_TRUE(apertar("preset-custom"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !tela::achar(janela, QStringLiteral("SeletorDeProvedor"))->property("visible").toBool(); }, 3000));
  ASSERT_TRUE(esperarItem("tituloDoProvedor"));
  EXPECT_EQ(item("tituloDoProvedor")->property("text").toString(), QStringLiteral("Novo provedor"));
  digitar("campoNome", QStringLiteral("Meu servidor"));
  digitar("campoUrlBase", servidor.urlV1());
  digitar("campoChave", QStringLiteral("sk-local"));
  foto(QStringLiteral("novo_provedor"));
  ASSERT_TRUE(apertar("salvarProvedor"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return controle.paginaNoLayout().isEmpty(); }, 10000)) << controle.paginaNoLayout().toStdString();
  ASSERT_EQ(estado->providers.size(), 1);
  const ProviderProfile salvo = estado->providers.first();
  EXPECT_EQ(salvo.name, QStringLiteral("Meu servidor"));
  EXPECT_EQ(salvo.model, QStringLiteral("modelo-a"));
  EXPECT_EQ(salvo.models, (QStringList{QStringLiteral("modelo-a"), QStringLiteral("modelo-b")}));
  EXPECT_EQ(cofre->entradas.at(QStringLiteral("apikey_") + salvo.id), QStringLiteral("sk-local"));

  // Edited: its page opens with its fields and key; another model from the
  // server's list is kept.
  controle.abrirPagina(QStringLiteral("provedor-") + salvo.id);
  ASSERT_TRUE(QTest::qWaitFor([&] { return item("tituloDoProvedor") &&
                                       item("tituloDoProvedor")->property("text").toString() == u"Editar provedor"; }, 3000));
  ASSERT_TRUE(esperarItem("campoNome"));
  auto *campoNome = item("campoNome");
  ASSERT_TRUE(campoNome);
  EXPECT_EQ(campoNome->property("texto").toString(), QStringLiteral("Meu servidor"));
  EXPECT_EQ(item("campoUrlBase")->property("texto").toString(), servidor.urlV1());
  ASSERT_TRUE(QTest::qWaitFor([&] { return item("campoChave")->property("texto").toString() == u"sk-local"; }, 3000));
  EXPECT_EQ(item("modelosQueAparecem")->property("text").toString(), QStringLiteral("Todos (2)"));
  EXPECT_EQ(item("modelosQueAparecem")->property("icone").toString(), QStringLiteral("ajustes"));
  escolherNaFolha(QStringLiteral("modelo-b"));
  tela::assentar(janela);
  foto(QStringLiteral("editar_provedor"));
  digitar("campoNome", QStringLiteral("Servidor da sala"));
  ASSERT_TRUE(apertar("salvarProvedor"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return controle.paginaNoLayout().isEmpty(); }, 10000));
  ASSERT_EQ(estado->providers.size(), 1);
  EXPECT_EQ(estado->providers.first().name, QStringLiteral("Servidor da sala"));
  EXPECT_EQ(estado->providers.first().model, QStringLiteral("modelo-b"));
}

// The provider page opened from the picker for a server found on this
// computer keeps its actions in view: "Salvar" sits inside the window and a
// click there presses it, at 800 and at 600 pixels of height.
TEST_P(TelasDaRaiz, SalvarDoProvedorEncontradoFicaNaJanela) {
  ServidorDeModelos servidor;
  ASSERT_TRUE(servidor.iniciar());
  auto &g = ServicosDaConta::instance().ganchos;
  g.alvosLocais = {AlvoLocal{servidor.urlV1(), QStringLiteral("LM Studio"), QStringLiteral("lmstudio"),
                             servidor.urlV1() + QStringLiteral("/models")}};
  for (const int altura : {800, 600}) {
    janela->resize(1280, altura);
    controle.abrirPagina(QStringLiteral("provedor"));
    ASSERT_TRUE(tela::aberto(janela, QStringLiteral("SeletorDeProvedor")));
    ASSERT_TRUE(esperarItem("encontrarServidor"));
    ASSERT_TRUE(clicar("encontrarServidor"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tela::achar(janela, QStringLiteral("SeletorDeProvedor"))->property("visible").toBool(); }, 5000));
    ASSERT_TRUE(esperarItem("salvarProvedor"));
    tela::assentar(janela);
    QQuickItem *salvar = item("salvarProvedor");
    const QRectF naJanela = salvar->mapRectToScene(QRectF(0, 0, salvar->width(), salvar->height()));
    EXPECT_TRUE(QRectF(0, 0, janela->width(), janela->height()).contains(naJanela)) << altura << ": " << naJanela.bottom();
    if (altura == 800) foto(QStringLiteral("provedor_encontrado"));
    QSignalSpy apertado(salvar, SIGNAL(clicked()));
    ASSERT_TRUE(clicar("salvarProvedor"));
    EXPECT_EQ(apertado.count(), 1) << altura;
    ASSERT_TRUE(QTest::qWaitFor([&] { return controle.paginaNoLayout().isEmpty(); }, 10000)) << altura;
  }
}

// The root's folder picker chooses the folder one is in, also a leaf one
// (no subfolders), by mouse and by the keyboard alone; its rows and its
// button above have names, its dates are in the program's language.
TEST_P(TelasDaRaiz, EscolhaDePastaEscolheAPastaEmQueSeEsta) {
  const QDir base(home(QStringLiteral("obras")));
  for (const char *p : {"alfa", "beta/gama"}) ASSERT_TRUE(base.mkpath(QString::fromLatin1(p)));
  auto tecla = [&](Qt::Key k) {
    QTest::keyClick(janela, k);
    tela::assentar(janela);
  };
  auto focado = [&](const char *nome) {
    QQuickItem *f = janela->activeFocusItem();
    return f && f->objectName() == QLatin1String(nome);
  };
  for (const bool peloTeclado : {false, true}) {
    auto escolha = controle.escolherPasta(QStringLiteral("Escolha a pasta do projeto"), base.path());
    ASSERT_TRUE(tela::aberto(janela, QStringLiteral("escolhaDePasta")));
    ASSERT_TRUE(esperarItem("pasta-beta"));
    ASSERT_TRUE(esperarItem("pasta-alfa"));
    const QString quando = formatarData(QFileInfo(base.filePath(QStringLiteral("alfa"))).lastModified(), true, true);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(item("pasta-alfa"))->text(QAccessible::Name),
              QStringLiteral("Pasta alfa, modificada em ") + quando);
    // Day before month, as Portuguese writes it.
    const QDate hoje = QFileInfo(base.filePath(QStringLiteral("alfa"))).lastModified().date();
    EXPECT_TRUE(quando.startsWith(QStringLiteral("%1/%2/").arg(hoje.day(), 2, 10, QLatin1Char('0')).arg(hoje.month(), 2, 10, QLatin1Char('0'))))
        << quando.toStdString();
    EXPECT_EQ(item("quando-alfa")->property("text").toString(), quando);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(item("pastaAcima"))->text(QAccessible::Name), QStringLiteral("Pasta acima"));
    QString esperada;
    if (!peloTeclado) {
      foto(QStringLiteral("escolha_de_pasta"));
      ASSERT_TRUE(clicar("pasta-alfa"));
      ASSERT_TRUE(esperarItem("semSubpastas"));
      // Up and back down by mouse.
      ASSERT_TRUE(clicar("pastaAcima"));
      ASSERT_TRUE(esperarItem("pasta-alfa"));
      ASSERT_TRUE(clicar("pasta-alfa"));
      ASSERT_TRUE(esperarItem("semSubpastas"));
      foto(QStringLiteral("escolha_de_pasta_folha"));
      ASSERT_TRUE(clicar("escolherPasta"));
      esperada = base.filePath(QStringLiteral("alfa"));
    } else {
      for (int i = 0; i < 12 && !focado("pasta-beta"); ++i) tecla(Qt::Key_Tab);
      ASSERT_TRUE(focado("pasta-beta"));
      tecla(Qt::Key_Return);
      ASSERT_TRUE(QTest::qWaitFor([&] { return focado("pasta-gama"); }, 3000));
      tecla(Qt::Key_Return);
      ASSERT_TRUE(esperarItem("semSubpastas"));
      ASSERT_TRUE(QTest::qWaitFor([&] { return focado("escolherPasta"); }, 3000));
      // Tab around the leaf folder's dialog reaches the button again.
      tecla(Qt::Key_Tab);
      for (int i = 0; i < 6 && !focado("escolherPasta"); ++i) tecla(Qt::Key_Tab);
      ASSERT_TRUE(focado("escolherPasta"));
      tecla(Qt::Key_Return);
      esperada = base.filePath(QStringLiteral("beta/gama"));
    }
    EXPECT_EQ(rodar(std::move(escolha)), std::optional<QString>(esperada));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tela::achar(janela, QStringLiteral("escolhaDePasta"))->property("visible").toBool(); }, 3000));
  }
}

// The settings hub's providers section lists the providers: each opens its
// page, inside the hub, to be edited, and a new one can be added.
TEST_P(TelasDaRaiz, AjustesListamOsProvedoresQueAbremSuaPagina) {
  ProviderProfile p;
  p.id = QStringLiteral("p1");
  p.name = QStringLiteral("Servidor da sala");
  p.baseUrl = QStringLiteral("http://127.0.0.1:1/v1");
  p.model = QStringLiteral("m1");
  rodar(estado->saveProvider(p));
  controle.abrirPagina(QStringLiteral("ajustes-provedores"));
  ASSERT_TRUE(esperarItem("cartao-provedor-p1"));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(item("cartao-provedor-p1"))->text(QAccessible::Name),
            QStringLiteral("Servidor da sala, Local, em uso, Nenhum modelo carregado ainda."));
  foto(QStringLiteral("ajustes"));
  ASSERT_TRUE(clicar("cartao-provedor-p1"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item("campoNome") && item("campoNome")->property("texto").toString() == u"Servidor da sala"; }, 3000));
  EXPECT_EQ(item("tituloDoProvedor")->property("text").toString(), QStringLiteral("Editar provedor"));
  EXPECT_EQ(controle.paginaNoLayout(), QStringLiteral("ajustes-provedores"));

  ASSERT_TRUE(clicar("ajustes-pagina-voltar"));
  ASSERT_TRUE(esperarItem("ajustes-adicionar-provedor"));
  ASSERT_TRUE(clicar("ajustes-adicionar-provedor"));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("SeletorDeProvedor")));
}

// A page of the layout whose screens are not built says so.
TEST_P(TelasDaRaiz, PaginaSemTelaDizQueNaoEstaNestaVersao) {
  controle.abrirPagina(QStringLiteral("pagina-de-outra-versao"));
  ASSERT_TRUE(esperarItem("paginaIndisponivel"));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(item("paginaIndisponivel"))->text(QAccessible::Name),
            QStringLiteral("Esta tela ainda não está disponível nesta versão do Vexora."));
  controle.abrirPagina(QStringLiteral("ajustes"));
  ASSERT_TRUE(esperarItem("ajustes-menu-lateral"));
  EXPECT_FALSE(item("paginaIndisponivel"));
}

// The composer's model button opens the model sheet.
TEST_P(TelasDaRaiz, BotaoDoModeloAbreOsModelosDoProvedor) {
  Conversation c;
  c.id = QStringLiteral("c1");
  c.providerId = QStringLiteral("p1");
  conversa = c;
  notificar();
  ASSERT_TRUE(esperarItem("compositor-rotulo-modelo"));
  EXPECT_EQ(item("compositor-rotulo-modelo")->property("text").toString(), QStringLiteral("Modelo"));
  ASSERT_TRUE(clicar("compositor-seletor-modelo"));
  // The model sheet opens; without the application state it lists no provider.
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("folhaDeModelos")));
  foto(QStringLiteral("modelos_do_provedor"));
}

// While a tool runs, the answer shows its progress label, read by a screen
// reader too.
TEST_P(TelasDaRaiz, FerramentaEmCursoMostraSeuRotuloNaResposta) {
  // The card starts closed: the other theme's run opened it, and the
  // process remembers.
  EstadoDasSanfonas::esquecerTudo();
  Conversation c;
  c.id = QStringLiteral("c1");
  conversa = c;
  mensagens = {mensagem(QStringLiteral("u1"), QStringLiteral("user"), QStringLiteral("Crie notas.txt"), QStringLiteral("completed")),
               mensagem(QStringLiteral("r1"), QStringLiteral("assistant"), QStringLiteral("Vou criar o arquivo."),
                        QStringLiteral("streaming"))};
  emStreaming = QStringLiteral("r1");
  emCurso = {{20, QStringLiteral("Gravando notas.txt")}};
  notificar();
  // Closed, the tools card's header carries the running label; open, its row.
  ASSERT_TRUE(esperarItem("sanfona-ferramentas-cabecalho"));
  QAccessibleInterface *a = QAccessible::queryAccessibleInterface(item("sanfona-ferramentas-cabecalho"));
  EXPECT_EQ(a->role(), QAccessible::Button);
  EXPECT_TRUE(a->text(QAccessible::Name).contains(QStringLiteral("Gravando notas.txt"))) << a->text(QAccessible::Name).toStdString();
  ASSERT_TRUE(clicar("sanfona-ferramentas-cabecalho"));
  ASSERT_TRUE(esperarItem("linha-em-curso"));
  foto(QStringLiteral("ferramenta_em_curso"));
  emStreaming.reset();
  emCurso.clear();
  mensagens.last().status = QStringLiteral("completed");
  notificar();
}

// The frameless window's edges and corners hand the resize to the system.
TEST_P(TelasDaRaiz, BordasECantosRedimensionamAJanela) {
  QSignalSpy pedidos(&controle, &ControleDaTela::redimensionamentoPedido);
  const int w = janela->width(), h = janela->height();
  const std::pair<QPoint, int> casos[] = {
      {{1, h / 2}, Qt::LeftEdge},
      {{w - 2, h / 2}, Qt::RightEdge},
      {{w / 2, h - 2}, Qt::BottomEdge},
      {{w / 2, 1}, Qt::TopEdge},
      {{1, 1}, Qt::LeftEdge | Qt::TopEdge},
      {{w - 2, h - 2}, Qt::RightEdge | Qt::BottomEdge},
      {{w - 2, 1}, Qt::RightEdge | Qt::TopEdge},
      {{1, h - 2}, Qt::LeftEdge | Qt::BottomEdge},
  };
  for (const auto &[ponto, bordas] : casos) {
    pedidos.clear();
    QTest::mousePress(janela, Qt::LeftButton, {}, ponto);
    QTest::mouseRelease(janela, Qt::LeftButton, {}, ponto);
    ASSERT_EQ(pedidos.count(), 1) << ponto.x() << "," << ponto.y();
    EXPECT_EQ(pedidos.first().first().toInt(), bordas) << ponto.x() << "," << ponto.y();
  }
  // Inside the window a press is the page's.
  pedidos.clear();
  QTest::mouseClick(janela, Qt::LeftButton, {}, QPoint(w / 2, h / 2));
  EXPECT_EQ(pedidos.count(), 0);
}

// The welcome screen's account entries say that they are not in this
// version, and a screen reader reads it.
TEST_P(TelasDaRaiz, CriarContaEEntrarDizemQueNaoEstaoNestaVersao) {
  controle.definirAparencia(modo(), 1.0, false);
  tela::assentar(janela);
  ASSERT_TRUE(esperarItem("criarConta"));
  EXPECT_FALSE(item("avisoDasBoasVindas"));
  ASSERT_TRUE(clicar("criarConta"));
  ASSERT_TRUE(esperarItem("avisoDasBoasVindas"));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(item("avisoDasBoasVindas"))->text(QAccessible::Name),
            QStringLiteral("Criar conta ainda não está disponível nesta versão do Vexora."));
  foto(QStringLiteral("boas_vindas_criar_conta"));
  ASSERT_TRUE(clicar("entrarNaConta"));
  EXPECT_EQ(item("avisoDasBoasVindas")->property("text").toString(),
            QStringLiteral("Entrar na conta ainda não está disponível nesta versão do Vexora."));
}

// A person at the welcome screen with the pointer: another provider's key,
// the custom server, "Testar", the model chosen in the list's popup and
// "Salvar", after which the chat page takes the welcome screen's place; the
// popup's rows, which a screen reader reads, go with the page unharmed.
TEST_P(TelasDaRaiz, ProvedorDasBoasVindasComOModeloEscolhidoNaListaAberta) {
  ServidorDeModelos servidor;
  ASSERT_TRUE(servidor.iniciar());
  servidor.definirModelos(Json::array({Json{{"id", "modelo-a"}}, Json{{"id", "modelo-b"}}}));
  controle.definirAparencia(modo(), 1.0, false);
  tela::assentar(janela);
  ASSERT_TRUE(esperarItem("tenhoAChave"));
  ASSERT_TRUE(clicar("tenhoAChave"));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("SeletorDeProvedor")));
  ASSERT_TRUE(esperarItem("preset-custom"));
  ASSERT_TRUE(apertar("preset-custom"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !tela::achar(janela, QStringLiteral("SeletorDeProvedor"))->property("visible").toBool(); }, 3000));
  ASSERT_TRUE(esperarItem("campoUrlBase"));
  digitar("campoUrlBase", servidor.urlV1());
  digitar("campoChave", QStringLiteral("sk-local"));
  ASSERT_TRUE(apertar("testarProvedor"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item("textoDaMensagemDoProvedor") != nullptr; }, 10000));
  tela::assentar(janela);
  // The sheet's rows are read by a screen reader by their model id.
  rolarAte(item("buscarModelos"));
  ASSERT_TRUE(clicar("buscarModelos"));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("folhaDeModelos"), 10000));
  ASSERT_TRUE(esperarItem("modelo-modelo-b"));
  for (const char *nome : {"modelo-modelo-a", "modelo-modelo-b"}) {
    QQuickItem *linha = item(nome);
    ASSERT_TRUE(linha) << nome;
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(linha);
    ASSERT_TRUE(a) << nome;
    EXPECT_EQ(a->text(QAccessible::Name), QString::fromLatin1(nome).mid(7)) << nome;
  }
  foto(QStringLiteral("boas_vindas_lista_de_modelos"));
  ASSERT_TRUE(clicar("modelo-modelo-b"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !tela::achar(janela, QStringLiteral("folhaDeModelos"))->property("visible").toBool(); }, 3000));
  EXPECT_EQ(item("campoModelo")->property("texto").toString(), QStringLiteral("modelo-b"));
  foto(QStringLiteral("boas_vindas_modelo_escolhido"));

  rolarAte(item("salvarProvedor"));
  ASSERT_TRUE(clicar("salvarProvedor"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item("ZadePage") != nullptr; }, 10000));
  // The welcome screen, its provider page and its list are gone by now.
  tela::assentar(janela);
  EXPECT_FALSE(tela::achar(janela, QStringLiteral("OnboardingPage")));
  ASSERT_EQ(estado->providers.size(), 1);
  EXPECT_EQ(estado->providers.first().model, QStringLiteral("modelo-b"));
}

// Texts a person must read in an answer reach the screen reader: a stopped
// answer, a message's time, an account's refusal, the delete question.
TEST_P(TelasDaRaiz, TextosDaRespostaSaoLidosPeloLeitorDeTela) {
  Conversation c;
  c.id = QStringLiteral("c1");
  conversa = c;
  Message interrompida = mensagem(QStringLiteral("r2"), QStringLiteral("assistant"), QStringLiteral("Comecei a"), QStringLiteral("cancelled"));
  mensagens = {mensagem(QStringLiteral("u1"), QStringLiteral("user"), QStringLiteral("oi"), QStringLiteral("completed")), interrompida};
  notificar();
  ASSERT_TRUE(esperarItem("interrompida"));
  ASSERT_TRUE(esperarItem("horaDaMensagem"));
  for (const char *nome : {"interrompida", "horaDaMensagem"}) {
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(item(nome));
    ASSERT_TRUE(a) << nome;
    EXPECT_EQ(a->role(), QAccessible::StaticText) << nome;
    EXPECT_FALSE(a->text(QAccessible::Name).isEmpty()) << nome;
  }
  EXPECT_EQ(QAccessible::queryAccessibleInterface(item("interrompida"))->text(QAccessible::Name),
            QStringLiteral("Interrompido por você."));

  // A refusal of the account under a failed answer.
  Message recusada = mensagem(QStringLiteral("r3"), QStringLiteral("assistant"), QString(), QStringLiteral("failed"));
  recusada.error = QStringLiteral("daily_limit_reached: Você usou o limite de hoje. Volta amanhã.");
  mensagens << recusada;
  notificar();
  ASSERT_TRUE(esperarItem("caminhoDaRecusa"));
  QAccessibleInterface *r = QAccessible::queryAccessibleInterface(item("textoDaFalha"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->role(), QAccessible::StaticText);
  EXPECT_TRUE(r->text(QAccessible::Name).contains(QStringLiteral("Você usou o limite de hoje. Volta amanhã.")))
      << r->text(QAccessible::Name).toStdString();

  // The delete question's body.
  ASSERT_TRUE(clicar("acao-mais"));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("menuDaMensagem")));
  ASSERT_TRUE(esperarItem("menu-delete"));
  ASSERT_TRUE(clicar("menu-delete"));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("confirmarApagar")));
  ASSERT_TRUE(esperarItem("corpoDoApagar"));
  QAccessibleInterface *corpo = QAccessible::queryAccessibleInterface(item("corpoDoApagar"));
  EXPECT_EQ(corpo->role(), QAccessible::StaticText);
  EXPECT_EQ(corpo->text(QAccessible::Name), QStringLiteral("Esta mensagem sai da conversa e não volta."));
  // The program's dialog frame: a rounded card, "Apagar" a filled red pill
  // at the same inner room as the text.
  tela::assentar(janela);
  QObject *dialogo = tela::achar(janela, QStringLiteral("confirmarApagar"));
  EXPECT_GT(dialogo->property("background").value<QQuickItem *>()->property("radius").toDouble(), 0);
  QQuickItem *apagar = item("confirmarApagarSim");
  EXPECT_TRUE(apagar->property("highlighted").toBool());
  EXPECT_TRUE(apagar->property("perigo").toBool());
  EXPECT_NEAR(tela::folgaAMaisADireita(dialogo, apagar), 0, 0.5);
  EXPECT_EQ(tela::foraDoQuadro(janela, dialogo, apagar), QString());
  foto(QStringLiteral("apagar_mensagem"));
}

namespace {
WebSource fonteWeb(const char *titulo, const char *link, const char *site) {
  WebSource f;
  f.title = QString::fromUtf8(titulo);
  f.link = QString::fromUtf8(link);
  f.siteName = QString::fromUtf8(site);
  f.snippet = QStringLiteral("Resumo da página");
  return f;
}
void moverPara(QQuickWindow *janela, QQuickItem *i) {
  QTest::mouseMove(janela, i->mapToScene(QPointF(i->width() / 2, i->height() / 2)).toPoint());
  tela::assentar(janela);
}
} // namespace

// An answer that searched the web: its markers are chips with a hover card
// that stays open across the gap to it, its repeated bibliography is cut,
// and its sources stand in a strip of cards under it.
TEST_P(TelasDaRaiz, CitacoesViramFichasComCartaoEFaixaDeFontes) {
  Conversation c;
  c.id = QStringLiteral("c1");
  conversa = c;
  Message r = mensagem(QStringLiteral("r1"), QStringLiteral("assistant"),
                       QStringLiteral("A vacina foi aprovada [1] e distribuída [2]; veja `[1]`.\n\n"
                                      "Referências:\n[1] saude.gov.br\n[2] who.int"),
                       QStringLiteral("completed"));
  r.sources = {fonteWeb("Vacina aprovada pela agência nacional de saúde", "https://www.saude.gov.br/noticia", ""),
               fonteWeb("WHO news", "https://who.int/news/1", "World Health Organization")};
  mensagens = {mensagem(QStringLiteral("u1"), QStringLiteral("user"), QStringLiteral("E a vacina?"), QStringLiteral("completed")), r};
  notificar();
  ASSERT_TRUE(esperarItem("citacao-2"));
  QQuickItem *chip = item("citacao-1");
  ASSERT_TRUE(chip);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(chip)->text(QAccessible::Name),
            QStringLiteral("saude.gov.br: Vacina aprovada pela agência nacional de saúde"));
  EXPECT_GT(chip->width(), 20);
  QQuickItem *texto = item("textoMd");
  ASSERT_TRUE(texto);
  const QString lido = QAccessible::queryAccessibleInterface(texto)->text(QAccessible::Name);
  EXPECT_FALSE(lido.contains(QStringLiteral("Referências"))) << lido.toStdString();
  EXPECT_TRUE(lido.contains(QStringLiteral("[1]")));  // the one inside code stays as typed

  // The card opens on the pointer, is kept while the pointer crosses to it,
  // and closes after it leaves both.
  moverPara(janela, chip);
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("cartaoDaCitacao")));
  auto *cartao = tela::achar<QObject>(janela, QStringLiteral("cartaoDaCitacao"));
  QObject *fechamento = tela::achar<QObject>(cartao, QStringLiteral("fechamentoDaCitacao"));
  ASSERT_TRUE(fechamento);
  EXPECT_EQ(tela::achar<QQuickItem>(cartao, QStringLiteral("numeroDoCartaoDaCitacao"))->property("text").toString(),
            QStringLiteral("1/2"));
  QQuickItem *itemDoCartao = tela::achar<QQuickItem>(cartao, QStringLiteral("itemDaCitacao"));
  QTest::mouseMove(janela, QPoint(5, 5));
  tela::assentar(janela);
  EXPECT_TRUE(fechamento->property("running").toBool());
  moverPara(janela, itemDoCartao);
  EXPECT_FALSE(fechamento->property("running").toBool());
  EXPECT_TRUE(cartao->property("opened").toBool());
  foto(QStringLiteral("citacao_cartao"));
  QTest::mouseMove(janela, QPoint(5, 5));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !cartao->property("opened").toBool(); }, 3000));

  // The strip: medium cards, each a third of the row at this width.
  QQuickItem *faixa = item("fontes-cartoes-medios");
  ASSERT_TRUE(faixa);
  QQuickItem *primeiro = item("cartaoFonte-1");
  ASSERT_TRUE(primeiro);
  const double w = faixa->width();
  const double esperado = w >= 720 ? std::clamp((w - 16) / 3, 220.0, 276.0) : std::clamp(0.82 * w, 220.0, 260.0);
  EXPECT_DOUBLE_EQ(primeiro->width(), esperado);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(item("cartaoFonte-2"))->text(QAccessible::Name),
            QStringLiteral("World Health Organization: WHO news"));
  ASSERT_TRUE(clicar("cartaoFonte-2"));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("link-acoes")));
  foto(QStringLiteral("citacoes_e_fontes"));
}

// Without sources, a typed bibliography of links leaves the text for a row
// of chips; one of prose stays.
TEST_P(TelasDaRaiz, BibliografiaDigitadaViraUmaFileiraDeFichas) {
  Conversation c;
  c.id = QStringLiteral("c1");
  conversa = c;
  mensagens = {mensagem(QStringLiteral("r1"), QStringLiteral("assistant"),
                        QStringLiteral("O rio nasce na serra.\n\nFontes:\n- [Atlas dos rios](https://atlas.org/rio)\n"
                                       "- [Guia](https://www.guia.com.br/serra)"),
                        QStringLiteral("completed"))};
  notificar();
  ASSERT_TRUE(esperarItem("bibliografia-textual-compacta"));
  ASSERT_TRUE(item("chipDeCitacao-2"));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(item("chipDeCitacao-2"))->text(QAccessible::Name),
            QStringLiteral("guia.com.br: Guia"));
  EXPECT_FALSE(QAccessible::queryAccessibleInterface(item("textoMd"))->text(QAccessible::Name).contains(QStringLiteral("Fontes")));
  EXPECT_FALSE(item("fontesDaResposta"));
  ASSERT_TRUE(clicar("chipDeCitacao-1"));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("cartaoDaCitacao")));
  foto(QStringLiteral("bibliografia_digitada"));
}

// "Visualizar" on an answer's table opens it as a sheet in the viewer page;
// a file link opens its file at the line, and two files show two tabs.
TEST_P(TelasDaRaiz, TabelaEArquivoAbremNoVisualizador) {
  Conversation c;
  c.id = QStringLiteral("c1");
  conversa = c;
  QDir(pastas.suporte).mkpath(QStringLiteral("proj/src"));
  const QString raizDoProjeto = QDir(pastas.suporte).filePath(QStringLiteral("proj"));
  {
    QFile f(raizDoProjeto + QStringLiteral("/src/main.py"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    for (int i = 1; i <= 80; ++i) f.write(QByteArray("valor_") + QByteArray::number(i) + " = " + QByteArray::number(i * i) + "\n");
  }
  GanchosDosVizinhos &v = ServicosDaMensagem::instance().ganchos.vizinhos;
  v.projetoDaConversa = [&](const QString &) { return std::optional<links::ProjetoDoLink>({raizDoProjeto, true}); };
  // As the program wires it.
  v.abrirArquivo = [](const QString &conversaId, const QString &caminho, std::optional<int> linha) {
    VisualizadoresDeArquivo::instance().mostrarCaminho(conversaId, caminho, linha);
  };
  mensagens = {mensagem(QStringLiteral("r1"), QStringLiteral("assistant"),
                        QStringLiteral("| Cidade | População |\n|---|---|\n| Lima | 10 mi |\n| Quito | 2 mi |\n\n"
                                       "Veja [main.py:40](src/main.py#L40)."),
                        QStringLiteral("completed"))};
  notificar();
  ASSERT_TRUE(esperarItem("visualizar-tabela-chat"));
  ASSERT_TRUE(clicar("visualizar-tabela-chat"));
  ASSERT_TRUE(esperarItem("visualizadorArquivoPage"));
  ASSERT_TRUE(esperarItem("visualizador-planilha"));
  EXPECT_EQ(item("visualizador-nome")->property("text").toString(), QStringLiteral("tabela-da-conversa.tsv"));
  EXPECT_EQ(VisualizadoresDeArquivo::instance().de(QStringLiteral("c1"))->texto,
            QStringLiteral("Cidade\tPopulação\nLima\t10 mi\nQuito\t2 mi"));
  foto(QStringLiteral("visualizador_tabela"));
  ASSERT_TRUE(clicar("visualizador-voltar"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !item("visualizadorArquivoPage"); }, 3000));

  QQuickItem *texto = nullptr;
  tela::cadaObjeto(janela, [&](QObject *o) {
    if (auto *i = qobject_cast<QQuickItem *>(o); i && o->objectName() == u"textoMd" && tela::visivel(i) &&
                                                 i->property("plano").toString().contains(QStringLiteral("main.py")))
      texto = i;
  });
  ASSERT_TRUE(texto);
  QMetaObject::invokeMethod(texto, "linkActivated", Q_ARG(QString, QStringLiteral("vx:0")));
  ASSERT_TRUE(esperarItem("visualizador-codigo"));
  const QString identidade = QFileInfo(raizDoProjeto + QStringLiteral("/src/main.py")).canonicalFilePath();
  QQuickItem *visualizador = item(("visualizador-" + identidade).toUtf8().constData());
  ASSERT_TRUE(visualizador);
  auto *modelo = visualizador->property("modelo").value<QObject *>();
  EXPECT_EQ(modelo->property("linha").toInt(), 40);
  EXPECT_EQ(modelo->property("nome").toString(), QStringLiteral("main.py"));
  ASSERT_TRUE(esperarItem("abas-de-arquivos"));  // the table and the file
  EXPECT_TRUE(item(("aba-arquivo-" + identidade).toUtf8().constData()));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(item("aba-arquivo-tabela-da-conversa.tsv"))->text(QAccessible::Name),
            QStringLiteral("tabela-da-conversa.tsv"));
  EXPECT_TRUE(item("visualizador-caminho"));
  foto(QStringLiteral("visualizador_codigo"));
  ASSERT_TRUE(clicar("aba-arquivo-tabela-da-conversa.tsv"));
  ASSERT_TRUE(esperarItem("visualizador-planilha"));
  ASSERT_TRUE(clicar(("aba-fechar-" + identidade).toUtf8().constData()));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !item("abas-de-arquivos"); }, 3000));
  QTest::keyClick(janela, Qt::Key_Escape);
  tela::assentar(janela);
  VisualizadoresDeArquivo::instance().fecharPagina();
  VisualizadoresDeArquivo::instance().fechar(QStringLiteral("tabela-da-conversa.tsv"), QStringLiteral("c1"));
}

// A message with three pictures, the second sensitive: blurred in its tile
// until revealed, the lightbox counts and swipes, and never offers the
// sensitive one for download.
TEST_P(TelasDaRaiz, ImagensComConteudoSensivelEOLightbox) {
  Conversation c;
  c.id = QStringLiteral("c1");
  conversa = c;
  Message r = mensagem(QStringLiteral("r1"), QStringLiteral("assistant"), QStringLiteral("Aqui estão."), QStringLiteral("completed"));
  for (int i = 0; i < 3; ++i) {
    const std::optional<ContentPart> p = foto3(QStringLiteral("foto"), i);
    ASSERT_TRUE(p);
    r.parts << *p;
  }
  // As the account's work will wire it: pictures then offer the cloud.
  MidiasDaConversa midias(*estado);
  GanchosDaMidia &g = ServicosDaMensagem::instance().ganchos.midia;
  g.alternarNuvemDaImagem = [&](Message m, int i) { return midias.alternarNuvemDaImagem(std::move(m), i); };
  g.ultimoErroDoServico = [&] { return midias.erro; };
  mensagens = {r};
  notificar();
  ASSERT_TRUE(esperarItem("imagensDaMensagem"));
  ASSERT_TRUE(esperarItem("verConteudoSensivel"));
  QList<QQuickItem *> tiles;
  tela::cadaObjeto(janela, [&](QObject *o) {
    if (auto *i = qobject_cast<QQuickItem *>(o); i && o->objectName() == u"imagemDaConversa" && tela::visivel(i)) tiles << i;
  });
  ASSERT_EQ(tiles.size(), 3);
  // The tiles in their group's order.
  std::sort(tiles.begin(), tiles.end(), [](QQuickItem *a, QQuickItem *b) { return a->property("indice").toInt() < b->property("indice").toInt(); });
  EXPECT_EQ(QAccessible::queryAccessibleInterface(tiles[1])->text(QAccessible::Name), QStringLiteral("Revelar conteúdo sensível"));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(tiles[0])->text(QAccessible::Name), QStringLiteral("Abrir imagem"));
  foto(QStringLiteral("imagens_sensivel"));

  ASSERT_TRUE(tela::clicar(janela, tiles[0]));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("lightboxDeImagens")));
  tela::assentar(janela);
  EXPECT_EQ(item("contadorDoLightbox")->property("text").toString(), QStringLiteral("1/3"));
  EXPECT_TRUE(item("baixarNoLightbox"));
  auto *paginas = tela::achar<QObject>(janela, QStringLiteral("paginasDoLightbox"));
  ASSERT_TRUE(paginas);
  QMetaObject::invokeMethod(paginas, "incrementCurrentIndex");
  tela::assentar(janela);
  EXPECT_EQ(item("contadorDoLightbox")->property("text").toString(), QStringLiteral("2/3"));
  EXPECT_FALSE(item("baixarNoLightbox"));
  ASSERT_TRUE(esperarItem("revelarNoLightbox"));
  foto(QStringLiteral("lightbox_sensivel"));
  ASSERT_TRUE(clicar("revelarNoLightbox"));
  EXPECT_FALSE(item("revelarNoLightbox"));
  EXPECT_FALSE(item("baixarNoLightbox"));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(item("fecharLightbox"))->text(QAccessible::Name), QStringLiteral("Fechar"));
  QTest::keyClick(janela, Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !tela::achar<QObject>(janela, QStringLiteral("lightboxDeImagens"))->property("opened").toBool(); }, 3000));
  // The tile reveals in place, and still offers no download.
  ASSERT_TRUE(clicar("verConteudoSensivel"));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(tiles[1])->text(QAccessible::Name), QStringLiteral("Abrir imagem"));

  // "Salvar na nuvem" under an answer's picture asks the state's media
  // service, whose reason the bar shows.
  ASSERT_TRUE(esperarItem("ondeMoraAImagem"));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(item("ondeMoraAImagem"))->text(QAccessible::Name), QStringLiteral("Salvar na nuvem"));
  ServicosDaMensagem::instance().ultimoAviso.clear();
  ASSERT_TRUE(clicar("ondeMoraAImagem"));
  EXPECT_TRUE(QTest::qWaitFor([&] {
    return ServicosDaMensagem::instance().ultimoAviso == QStringLiteral("Não encontrei este arquivo na Biblioteca desta conversa.");
  }, 5000)) << ServicosDaMensagem::instance().ultimoAviso.toStdString();
}

// An answer's picture at this computer's own server fails in its tile and
// in the lightbox it opens alike: neither asks the server.
TEST_P(TelasDaRaiz, ImagemDaRespostaAbreNoLightboxPelaMesmaCerca) {
  modelos::ServidorDeModelos local;
  ASSERT_TRUE(local.iniciar(0));
  local.definirPadrao(QStringLiteral("GET /a.png"), modelos::Roteiro::texto(200, pngDe(Qt::red), "image/png"));
  Conversation c;
  c.id = QStringLiteral("c1");
  conversa = c;
  const QString endereco = QStringLiteral("http://127.0.0.1:%1/a.png").arg(local.porta());
  mensagens = {mensagem(QStringLiteral("r1"), QStringLiteral("assistant"), QStringLiteral("Veja: ![foto](") + endereco + u')',
                        QStringLiteral("completed"))};
  notificar();
  ASSERT_TRUE(esperarItem("imagemDaConversa"));
  ASSERT_TRUE(clicar("imagemDaConversa"));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("lightboxDeImagens")));
  tela::assentar(janela);
  auto *quadro = tela::achar<QObject>(janela, QStringLiteral("quadroDoLightbox"));
  ASSERT_TRUE(quadro);
  EXPECT_EQ(quadro->property("fonte").toString(), endereco);
  EXPECT_TRUE(QTest::qWaitFor([&] { return quadro->property("estado").toString() != u"carregando"; }, 10000));
  EXPECT_EQ(quadro->property("estado").toString(), QStringLiteral("falhou"));
  EXPECT_TRUE(local.pedidos().isEmpty());
  QTest::keyClick(janela, Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !tela::achar<QObject>(janela, QStringLiteral("lightboxDeImagens"))->property("opened").toBool(); }, 3000));
}

// An attached document opens on a page with exactly the text the model
// received (its ".txt" copy); without the copy it is read again; one that
// was never read says the AI sees only its name.
TEST_P(TelasDaRaiz, DocumentoAnexadoMostraOTextoQueAIARecebeu) {
  Conversation c;
  c.id = QStringLiteral("c1");
  conversa = c;
  const QString pdf = QDir(pastas.suporte).filePath(QStringLiteral("relatorio.pdf"));
  const QString recebido = QStringLiteral("Relatório trimestral\n\nReceita: 10 mi\nCusto: 4 mi  \n");
  auto escrever = [](const QString &caminho, const QByteArray &b) {
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly)) return false;
    return f.write(b) == b.size();
  };
  ASSERT_TRUE(escrever(pdf, "%PDF-1.4 sem texto"));
  ASSERT_TRUE(escrever(pdf + QStringLiteral(".txt"), recebido.toUtf8()));
  const QString nota = QDir(pastas.suporte).filePath(QStringLiteral("nota.txt"));
  ASSERT_TRUE(escrever(nota, "lido de novo"));
  auto doc = [](const QString &nome, const QString &caminho, bool lido) {
    ContentPart p;
    p.type = QStringLiteral("doc");
    p.nome = nome;
    p.path = caminho;
    p.tamanho = 1536;
    p.lido = lido;
    if (!lido) p.motivo = QStringLiteral("o arquivo parece danificado");
    return p;
  };
  Message m = mensagem(QStringLiteral("u1"), QStringLiteral("user"), QStringLiteral("Resuma"), QStringLiteral("completed"));
  m.parts << doc(QStringLiteral("relatorio.pdf"), pdf, true) << doc(QStringLiteral("nota.txt"), nota, true)
          << doc(QStringLiteral("velho.doc"), QDir(pastas.suporte).filePath(QStringLiteral("velho.doc")), false);
  mensagens = {m};
  notificar();
  ASSERT_TRUE(esperarItem("documentosDaMensagem"));
  QList<QQuickItem *> fichas;
  tela::cadaObjeto(janela, [&](QObject *o) {
    if (auto *i = qobject_cast<QQuickItem *>(o); i && o->objectName() == u"fichaDoc" && tela::visivel(i)) fichas << i;
  });
  ASSERT_EQ(fichas.size(), 3);
  auto ficha = [&](const QString &nome) -> QQuickItem * {
    for (QQuickItem *f : fichas)
      if (QAccessible::queryAccessibleInterface(f)->text(QAccessible::Name).startsWith(nome)) return f;
    return nullptr;
  };
  ASSERT_TRUE(ficha(QStringLiteral("relatorio.pdf")));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(ficha(QStringLiteral("relatorio.pdf")))->text(QAccessible::Name),
            QStringLiteral("relatorio.pdf, PDF · 2 KB"));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(ficha(QStringLiteral("velho.doc")))->text(QAccessible::Name),
            QStringLiteral("velho.doc, a IA não vai conseguir ler"));
  foto(QStringLiteral("fichas_de_documento"));

  ASSERT_TRUE(tela::clicar(janela, ficha(QStringLiteral("relatorio.pdf"))));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item("documento-texto") != nullptr; }, 5000));
  EXPECT_EQ(item("documento-texto")->property("text").toString(), recebido);
  foto(QStringLiteral("documento_texto"));
  ASSERT_TRUE(clicar("documento-voltar"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !item("visualizadorDoc"); }, 3000));

  ASSERT_TRUE(tela::clicar(janela, ficha(QStringLiteral("nota.txt"))));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item("documento-texto") != nullptr; }, 5000));
  EXPECT_EQ(item("documento-texto")->property("text").toString(), QStringLiteral("lido de novo"));
  ASSERT_TRUE(clicar("documento-voltar"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !item("visualizadorDoc"); }, 3000));

  ASSERT_TRUE(tela::clicar(janela, ficha(QStringLiteral("velho.doc"))));
  ASSERT_TRUE(esperarItem("documento-falha"));
  foto(QStringLiteral("documento_sem_texto"));
  QTest::keyClick(janela, Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !item("visualizadorDoc"); }, 3000));
}

// Resting on a web link shows the service's preview above it, asked for
// once however often the link is hovered.
TEST_P(TelasDaRaiz, LinkDaRespostaMostraAPreviaDoServicoUmaVez) {
  ServicoFalso servico;
  ASSERT_NE(servico.ouvir(), 0);
  const QString endereco = QStringLiteral("https://example.com/p");
  servico.previas[endereco] = {200, R"({"title":"Página de exemplo","description":"Um domínio para documentos.","site_name":"Example"})"};
  const auto antes = PreviasDeLink::instance().pedir;
  PreviasDeLink::instance().limpar();
  PreviasDeLink::instance().pedir = [&](QString e) -> QCoro::Task<std::optional<Json>> {
    QbSync qb(servico.baseUrl() + QStringLiteral("/v1"), QStringLiteral("chave-da-casa"), std::chrono::seconds(8));
    const Json j = co_await qb.previaDeLink(e);
    co_return j;
  };
  Conversation c;
  c.id = QStringLiteral("c1");
  conversa = c;
  mensagens = {mensagem(QStringLiteral("r1"), QStringLiteral("assistant"), QStringLiteral("Veja [o site de exemplo](https://example.com/p) agora."),
                        QStringLiteral("completed"))};
  notificar();
  ASSERT_TRUE(esperarItem("textoMd"));
  QQuickItem *texto = item("textoMd");
  QRectF r;
  QMetaObject::invokeMethod(texto, "positionToRectangle", Q_RETURN_ARG(QRectF, r), Q_ARG(int, 8));
  const QPoint sobreOLink = texto->mapToScene(r.center()).toPoint();
  for (int vez = 0; vez < 2; ++vez) {
    QTest::mouseMove(janela, QPoint(2, 2));
    tela::assentar(janela);
    QTest::mouseMove(janela, sobreOLink);
    ASSERT_TRUE(tela::aberto(janela, QStringLiteral("previaAoPassar"))) << vez;
    ASSERT_TRUE(QTest::qWaitFor([&] { return tela::achar<QObject>(janela, QStringLiteral("link-previa-rica")) != nullptr; }, 5000));
  }
  // The card stands whole inside the window, at its own width.
  auto *cartao = tela::achar<QObject>(janela, QStringLiteral("previaAoPassar"))->property("contentItem").value<QQuickItem *>();
  ASSERT_TRUE(cartao);
  EXPECT_EQ(cartao->width(), 300);
  EXPECT_GE(cartao->mapToScene(QPointF(0, 0)).y(), 0);
  foto(QStringLiteral("previa_do_link"));
  EXPECT_EQ(servico.pedidosDePrevia, QStringList{endereco});
  QTest::mouseMove(janela, QPoint(2, 2));
  PreviasDeLink::instance().pedir = antes;
  PreviasDeLink::instance().limpar();
}

INSTANTIATE_TEST_SUITE_P(Temas, TelasDaRaiz, ::testing::Values("claro", "escuro"));

// A generated video followed through the service's stand-in: the
// being-created frame while the job waits and runs, one download into the
// videos folder with its cover, the job and its copy written into the
// stored message, opened again ready without a request; a job the service
// no longer knows shows "Vídeo expirado".
TEST_P(TelasDaRaiz, VideoGeradoDaFilaAoProntoEExpirado) {
  ServicoFalso servico;
  ASSERT_NE(servico.ouvir(), 0);
  const QString pastaDosVideos = QDir(pastas.suporte).filePath(QStringLiteral("videos/gerados"));
  QDir().mkpath(pastaDosVideos);
  ClienteDoVideo &cliente = ClienteDoVideo::instancia();
  const auto acessoAntes = cliente.acesso;
  const auto pastaAntes = cliente.pasta;
  const auto intervaloAntes = EstadoDoCartaoDoVideo::intervalo;
  cliente.acesso = [&]() -> QCoro::Task<std::optional<AcessoAoVideo>> {
    co_return AcessoAoVideo{servico.baseUrl() + QStringLiteral("/v1"), QStringLiteral("chave-da-casa")};
  };
  cliente.pasta = [&] { return pastaDosVideos; };
  EstadoDoCartaoDoVideo::intervalo = std::chrono::milliseconds(400);
  MidiasDaConversa midias(*estado);
  ServicosDaMensagem::instance().ganchos.midia.atualizarVideoGerado = [&](Message m, ContentPart p, std::optional<ContentPart> c) {
    return midias.atualizarVideoGerado(std::move(m), std::move(p), std::move(c));
  };
  QImage capa(640, 360, QImage::Format_RGB32);
  capa.fill(QColor("#1F6FEB"));
  QByteArray webp;
  {
    QBuffer b(&webp);
    b.open(QIODevice::WriteOnly);
    ASSERT_TRUE(capa.save(&b, "WEBP"));
  }
  auto &job = servico.videos[QStringLiteral("job1")];
  job.estados = {{200, R"({"estado":"fila","fase":"fila","posicao":2,"duracao":8,"resolucao":"720p"})"},
                 {200, R"({"estado":"gerando","fase":"gerando","progresso":42,"estimativa_s":45})"},
                 {200, R"({"estado":"gerando","fase":"gerando","progresso":42,"estimativa_s":45})"},
                 {200, R"({"estado":"pronto","fase":"pronto","progresso":100})"}};
  job.arquivo = {200, QByteArray("um vídeo qualquer")};
  job.capa = {200, webp};

  Conversation c;
  c.id = QStringLiteral("c1");
  c.sincroniza = false;
  rodar(db->upsertConversation(c));
  conversa = c;
  Message r = mensagem(QStringLiteral("r1"), QStringLiteral("assistant"), QStringLiteral("Estou gerando o vídeo."), QStringLiteral("completed"));
  r.parts << ContentPart::videoGerado(Json{{"id", "job1"}, {"estado", "fila"}});
  rodar(db->upsertMessage(r));
  estado->current = c;
  estado->messages = {r};
  mensagens = {r};
  notificar();
  ASSERT_TRUE(esperarItem("videoSendoCriado"));
  int cartoes = 0;
  tela::cadaObjeto(janela, [&](QObject *o) { cartoes += o->objectName() == u"cartaoDoVideo"; });
  EXPECT_EQ(cartoes, 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return item("estimativaDoVideo") != nullptr; }, 5000));
  EXPECT_EQ(item("tituloDoVideo")->property("text").toString(), QStringLiteral("Gerando o vídeo"));
  EXPECT_TRUE(item("metaDoVideo")->property("text").toString().startsWith(QStringLiteral("8 s · 720p · ")));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(item("cancelarVideo"))->text(QAccessible::Name), QStringLiteral("Cancelar"));
  // The bar stands where its label says, not empty and filling later.
  EXPECT_EQ(item("subtituloDoVideo")->property("text").toString(), QStringLiteral("42%"));
  EXPECT_NEAR(item("progressoDoVideo")->property("visualPosition").toDouble(), 0.42, 0.01);
  foto(QStringLiteral("video_sendo_criado"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item("reprodutorDoVideo") != nullptr; }, 10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item("capaDoVideo") != nullptr; }, 5000));
  for (const char *b : {"baixarVideo", "compartilharVideo", "abrirVideo"}) EXPECT_TRUE(item(b)) << b;
  EXPECT_EQ(QAccessible::queryAccessibleInterface(item("abrirVideo"))->text(QAccessible::Name), QStringLiteral("Abrir no reprodutor"));
  foto(QStringLiteral("video_pronto"));

  const QString arquivo = QDir(pastaDosVideos).filePath(QStringLiteral("job1.mp4"));
  EXPECT_TRUE(QFileInfo(QDir(pastaDosVideos).filePath(QStringLiteral("job1.webp"))).size() > 0);
  Message gravada;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    const QList<Message> lidas = rodar(db->listMessages(QStringLiteral("c1")));
    if (lidas.isEmpty() || lidas[0].parts.size() < 3) return false;
    gravada = lidas[0];
    return true;
  }, 5000));
  EXPECT_EQ(gravada.parts[1].path, arquivo);
  EXPECT_EQ(gravada.parts[1].infoDoVideo()["estado"], "pronto");
  EXPECT_EQ(gravada.parts[2].nome, QStringLiteral("video-gerado-job1.mp4"));
  QStringList arquivos;
  for (const auto &p : servico.pedidosDeVideo())
    if (p.caminho.endsWith(QStringLiteral("/arquivo"))) arquivos << p.caminho;
  EXPECT_EQ(arquivos.size(), 1);

  // Opened again: ready at once, nothing asked.
  mensagens = {};
  notificar();
  const qsizetype pedidos = servico.pedidosDeVideo().size();
  mensagens = {gravada};
  notificar();
  ASSERT_TRUE(esperarItem("reprodutorDoVideo"));
  QTest::qWait(600);
  EXPECT_EQ(servico.pedidosDeVideo().size(), pedidos);

  // A job the service lost.
  Message velha = mensagem(QStringLiteral("r2"), QStringLiteral("assistant"), QStringLiteral("Outro vídeo."), QStringLiteral("completed"));
  velha.parts << ContentPart::videoGerado(Json{{"id", "sumido"}, {"estado", "gerando"}, {"formato", "9:16"}});
  mensagens = {velha};
  notificar();
  ASSERT_TRUE(QTest::qWaitFor([&] { return item("videoParado") != nullptr; }, 5000));
  EXPECT_EQ(item("tituloDoVideo")->property("text").toString(), QStringLiteral("Vídeo expirado"));
  EXPECT_FALSE(item("repetirVideo"));
  foto(QStringLiteral("video_expirado"));

  cliente.acesso = acessoAntes;
  cliente.pasta = pastaAntes;
  EstadoDoCartaoDoVideo::intervalo = intervaloAntes;
}

// TeX formulas of an answer are drawn by MathJax in the text and on a line
// of their own; their plain form is what a screen reader reads.
TEST_P(TelasDaRaiz, FormulasDesenhadasNaResposta) {
  Conversation c;
  c.id = QStringLiteral("c1");
  conversa = c;
  const int antes = ProvedorDeFormulas::desenhadas.load();
  mensagens = {mensagem(QStringLiteral("r1"), QStringLiteral("assistant"),
                        QStringLiteral("A energia é $E = mc^2$, e a gaussiana integra a\n\n"
                                       "$$\\int_{-\\infty}^{\\infty} e^{-x^2}\\,dx = \\sqrt{\\pi}$$\n\n"
                                       "para qualquer $\\sigma > 0$."),
                        QStringLiteral("completed"))};
  notificar();
  ASSERT_TRUE(esperarItem("textoMd"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return ProvedorDeFormulas::desenhadas.load() >= antes + 3; }, 30000));
  tela::assentar(janela);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(item("textoMd"))->text(QAccessible::Name),
            QStringLiteral("A energia é E = mc^2, e a gaussiana integra a"));
  foto(QStringLiteral("formulas"));
}

namespace {

// A turn of the mouse wheel (angle) or a touchpad's stroke (pixels, in
// phases) over the item's centre. Events come 20 ms apart, as a device
// sends them: the list reckons its speed from their times.
void rodarARoda(QQuickWindow *janela, QQuickItem *sobre, int graus, bool touchpad) {
  static quint64 quando = 1000;
  const QPointF p = sobre->mapToScene(QPointF(sobre->width() / 2, sobre->height() / 2));
  auto enviar = [&](QPoint pixels, QPoint angulo, Qt::ScrollPhase fase) {
    QWheelEvent e(p, janela->mapToGlobal(p), pixels, angulo, Qt::NoButton, Qt::NoModifier, fase, false,
                  touchpad ? Qt::MouseEventSynthesizedBySystem : Qt::MouseEventNotSynthesized);
    e.setTimestamp(quando += 20);
    QCoreApplication::sendEvent(janela, &e);
  };
  if (!touchpad) {
    enviar({}, QPoint(0, graus), Qt::NoScrollPhase);
    return;
  }
  enviar({}, {}, Qt::ScrollBegin);
  for (int i = 0; i < 5; ++i) enviar(QPoint(0, graus / 5), QPoint(0, graus / 5), Qt::ScrollUpdate);
  enviar({}, {}, Qt::ScrollEnd);
}

} // namespace

// The conversation scrolls by the wheel and by the touchpad: towards older
// messages it leaves the end and stops following, and back down it reaches
// the bottom of the last card again.
TEST_P(TelasDaRaiz, ListaDaConversaRolaPelaRodaEPeloTouchpad) {
  Conversation c;
  c.id = QStringLiteral("c1");
  conversa = c;
  const QString longa = QStringLiteral("Uma linha da resposta que ocupa a largura.\n\n").repeated(8);
  for (int i = 0; i < 10; ++i)
    mensagens << mensagem(QStringLiteral("m%1").arg(i), i % 2 ? QStringLiteral("assistant") : QStringLiteral("user"),
                          i % 2 ? longa : QStringLiteral("Pergunta %1?").arg(i), QStringLiteral("completed"));
  notificar();
  ASSERT_TRUE(esperarItem("listaDeMensagens"));
  QQuickItem *lista = item("listaDeMensagens");
  auto y = [&] { return lista->property("contentY").toReal(); };
  auto fim = [&] {
    return lista->property("contentHeight").toReal() - lista->height() + lista->property("originY").toReal();
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return fim() > 400 && y() >= fim() - 1; }, 5000));
  auto *pagina = tela::achar<QQuickItem>(janela, QStringLiteral("ZadePage"));
  ASSERT_TRUE(pagina);
  QObject *estadoDaPagina = pagina->property("estado").value<QObject *>();
  ASSERT_TRUE(estadoDaPagina);

  for (const bool touchpad : {false, true}) {
    SCOPED_TRACE(touchpad ? "touchpad" : "roda");
    const qreal antes = y();
    rodarARoda(janela, lista, 240, touchpad);
    EXPECT_TRUE(QTest::qWaitFor([&] { return y() < antes - 20 && !lista->property("moving").toBool(); }, 3000))
        << antes << " " << y();
    EXPECT_FALSE(estadoDaPagina->property("seguindoOFim").toBool());
    for (int i = 0; i < 20 && y() < fim() - 1; ++i) {
      rodarARoda(janela, lista, -480, touchpad);
      (void)QTest::qWaitFor([&] { return !lista->property("moving").toBool(); }, 2000);
    }
    EXPECT_GE(y(), fim() - 1);
    tela::assentar(janela);
  }
}

// While a gate's question waits for the person, the live answer says it
// waits for them, not that it is thinking; answered, it goes back.
TEST_P(TelasDaRaiz, RespostaAguardaAPessoaEnquantoAPortaPergunta) {
  Conversation c;
  c.id = QStringLiteral("c1");
  conversa = c;
  mensagens = {mensagem(QStringLiteral("u1"), QStringLiteral("user"), QStringLiteral("Rode os testes"), QStringLiteral("completed")),
               mensagem(QStringLiteral("r1"), QStringLiteral("assistant"), QString(), QStringLiteral("streaming"))};
  emStreaming = QStringLiteral("r1");
  notificar();
  ASSERT_TRUE(esperarItem("textoDeEspera"));
  auto texto = [&] { return item("textoDeEspera") ? item("textoDeEspera")->property("text").toString() : QString(); };
  EXPECT_FALSE(texto().startsWith(QStringLiteral("aguardando"))) << texto().toStdString();

  bool feito = false;
  QCoro::connect(PedidosDeAutorizacao::instance().pedirAutorizacao(Capacidade::terminalLocal, QStringLiteral("npm test")),
                 &controle, [&](bool) { feito = true; });
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("DialogoDeAutorizacao")));
  EXPECT_TRUE(QTest::qWaitFor([&] { return texto() == QStringLiteral("aguardando sua resposta..."); }, 3000))
      << texto().toStdString();
  QAccessibleInterface *a = QAccessible::queryAccessibleInterface(item("textoDeEspera"));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("aguardando sua resposta..."));
  foto(QStringLiteral("aguardando_a_pessoa"));
  ASSERT_TRUE(apertar("recusar"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return feito; }, 3000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !texto().startsWith(QStringLiteral("aguardando")); }, 3000)) << texto().toStdString();
  emStreaming.reset();
  mensagens.last().status = QStringLiteral("completed");
  notificar();
}

// The summary panel's thumbnails open the lightbox over all the
// conversation's pictures, at the one tapped; a sensitive one is not shown
// in the panel and stays covered in the lightbox. Its web sources are
// links.
TEST_P(TelasDaRaiz, MiniaturasDoResumoAbremOLightboxNaImagemTocada) {
  Conversation c;
  c.id = QStringLiteral("c1");
  conversa = c;
  QList<Message> lista;
  for (int i = 0; i < 3; ++i) {
    Message m = mensagem(QStringLiteral("m%1").arg(i), i == 1 ? QStringLiteral("assistant") : QStringLiteral("user"),
                         QStringLiteral("Foto %1").arg(i), QStringLiteral("completed"));
    const std::optional<ContentPart> p = foto3(QStringLiteral("resumo"), i);
    ASSERT_TRUE(p);
    m.parts << *p;
    if (i == 1)
      m.sources = {fonteWeb("Guia de viagem", "https://guia.exemplo.com/roteiro", "Guia"),
                   fonteWeb("Roteiro escondido", "javascript:alert(1)", "Guia")};
    lista << m;
  }
  mensagens = lista;
  estado->current = c;
  estado->messages = lista;
  ServicosDoZade::instance().ganchos.folhas.estado = [this] { return estado.get(); };
  AreaTrabalho &a = AreaTrabalho::instance();
  const GanchosDaAreaTrabalho antes = a.ganchos;
  a.ganchos = GanchosDaAreaTrabalho();
  a.ganchos.estado.idDaConversaAtual = [] { return std::optional<QString>(QStringLiteral("c1")); };
  a.ganchos.estado.codigoAtual = [] { return false; };
  a.ganchos.estado.modoQbAtual = [] { return false; };
  a.ganchos.paineis.resumo = [] { return QUrl(QStringLiteral("qrc:/qt/qml/Vexora/Zade/ResumoPainel.qml")); };
  a.conversaPodeTerMudado();
  notificar();
  a.abrirPainelEm(QStringLiteral("resumo"));
  ASSERT_TRUE(esperarItem("resumo-imagem-2"));
  // Without the account's cloud no picture offers it.
  EXPECT_TRUE(item("imagensDaMensagem"));
  EXPECT_FALSE(item("ondeMoraAImagem"));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(item("resumo-imagem-0"))->text(QAccessible::Name), QStringLiteral("Abrir imagem"));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(item("resumo-imagem-1"))->text(QAccessible::Name),
            QStringLiteral("Abrir imagem sensível"));
  EXPECT_TRUE(QTest::qWaitFor([&] {
    QQuickItem *f = item("resumo-foto-2");
    return f && f->property("status").toInt() == 1;  // Image.Ready
  }, 5000));
  EXPECT_FALSE(item("resumo-foto-1"));  // the sensitive one is not drawn
  tela::assentar(janela);
  foto(QStringLiteral("resumo_com_imagens"));

  // A source is heard as a link, and a press or a click opens its page
  // once; one whose address is not a web page opens nothing.
  QAccessibleInterface *fonte = QAccessible::queryAccessibleInterface(item("resumo-fonte-0"));
  ASSERT_TRUE(fonte);
  EXPECT_EQ(fonte->role(), QAccessible::Link);
  EXPECT_EQ(fonte->text(QAccessible::Name), QStringLiteral("Guia de viagem, guia.exemplo.com"));
  ASSERT_TRUE(apertar("resumo-fonte-0"));
  EXPECT_EQ(navegados, QStringList{QStringLiteral("https://guia.exemplo.com/roteiro")});
  ASSERT_TRUE(clicar("resumo-fonte-0"));
  EXPECT_EQ(navegados.size(), 2);
  ASSERT_TRUE(apertar("resumo-fonte-1"));
  tela::clicar(janela, item("resumo-fonte-1"));
  EXPECT_EQ(navegados.size(), 2);

  ASSERT_TRUE(clicar("resumo-imagem-2"));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("lightboxDeImagens")));
  tela::assentar(janela);
  EXPECT_EQ(item("contadorDoLightbox")->property("text").toString(), QStringLiteral("3/3"));
  QTest::keyClick(janela, Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !tela::achar<QObject>(janela, QStringLiteral("lightboxDeImagens"))->property("opened").toBool(); }, 3000));
  // Pressed as a screen reader does, the sensitive one opens covered.
  ASSERT_TRUE(apertar("resumo-imagem-1"));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("lightboxDeImagens")));
  tela::assentar(janela);
  EXPECT_EQ(item("contadorDoLightbox")->property("text").toString(), QStringLiteral("2/3"));
  EXPECT_TRUE(item("revelarNoLightbox"));
  foto(QStringLiteral("resumo_lightbox_sensivel"));
  QTest::keyClick(janela, Qt::Key_Escape);

  a.abrirPainelEm(QStringLiteral("resumo"));
  a.ganchos = antes;
  a.conversaPodeTerMudado();
  estado->current.reset();
  estado->messages.clear();
  tela::assentar(janela);
}

// A coding conversation whose terminal gate is closed gets no command tool:
// the composer says so, once, with the way to open the gate; the custom
// policy's note lists the gates it speaks of.
TEST_P(TelasDaRaiz, PortaDoTerminalFechadaEAvisadaNoCompositor) {
  Conversation c;
  c.id = QStringLiteral("c1");
  c.codigo = true;
  conversa = c;
  mensagens = {mensagem(QStringLiteral("u1"), QStringLiteral("user"), QStringLiteral("Crie o projeto"), QStringLiteral("completed"))};
  bool fechado = true;
  int aberturas = 0;
  GanchosDoZade::Politica &p = ServicosDoZade::instance().ganchos.politica;
  p.comandosFechados = [&] { return fechado; };
  p.abrirComandos = [&]() -> QCoro::Task<void> {
    ++aberturas;
    fechado = false;
    ServicosDoZade::instance().notificar();
    co_return;
  };
  p.atual = [] { return QString(); };
  p.portas = [&] {
    return QList<std::pair<QString, QString>>{{QStringLiteral("Terminal deste computador"), fechado ? QStringLiteral("negar") : QStringLiteral("perguntar")},
                                              {QStringLiteral("Arquivos"), QStringLiteral("perguntar")}};
  };
  notificar();
  ASSERT_TRUE(esperarItem("avisoDeComandos"));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(item("textoDoAvisoDeComandos"))->text(QAccessible::Name),
            QStringLiteral("Os comandos estão bloqueados: a IA não vai rodar nada no terminal nesta conversa."));
  foto(QStringLiteral("aviso_de_comandos"));

  // The custom policy lists its gates.
  ASSERT_TRUE(apertar("chip-politica"));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("escolhaDePolitica")));
  ASSERT_TRUE(esperarItem("politica-porta-1"));
  EXPECT_EQ(item("politica-porta-0")->property("text").toString(), QStringLiteral("Terminal deste computador: Bloqueado"));
  EXPECT_EQ(item("politica-porta-1")->property("text").toString(), QStringLiteral("Arquivos: Perguntar sempre"));
  foto(QStringLiteral("politica_personalizada"));
  QTest::keyClick(janela, Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !tela::achar<QObject>(janela, QStringLiteral("escolhaDePolitica"))->property("opened").toBool(); }, 3000));

  ASSERT_TRUE(clicar("permitirComandos"));
  EXPECT_EQ(aberturas, 1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !item("avisoDeComandos"); }, 3000));

  // Put away, it stays away in this conversation though the gate closes again.
  fechado = true;
  notificar();
  ASSERT_TRUE(esperarItem("dispensarAvisoDeComandos"));
  ASSERT_TRUE(clicar("dispensarAvisoDeComandos"));
  notificar();
  EXPECT_FALSE(item("avisoDeComandos"));
  EXPECT_EQ(aberturas, 1);
}
