// The library screen as a person reaches it: the rail's page in the
// program's own root composition and the work area's panel, over a real
// database seeded with files written under a temporary home, the service's
// loopback stand-in for the account and a test save dialog.
#include "core/conversa/app_state.h"
#include "data/banco/db.h"
#include "data/preferencias/cofre_seguro.h"
#include "data/preferencias/store.h"
#include "llm/imagens.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"
#include "tools/servico/servico_falso.h"
#include "ui/area/area_trabalho.h"
#include "ui/config/servicos_dos_ajustes.h"
#include "ui/conta/servicos_da_conta.h"
#include "ui/provedores/servicos_dos_provedores.h"
#include "ui/documentos/biblioteca_page.h"
#include "ui/documentos/servicos_dos_documentos.h"
#include "ui/mensagem/servicos_da_mensagem.h"
#include "ui/mensagem/video_gerado.h"
#include "ui/mensagem/visualizadores_de_arquivo.h"
#include "ui/raiz/controle_da_tela.h"
#include "ui/raiz_na_tela.h"
#include "ui/zade/servicos_do_zade.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QInputMethodEvent>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QStyleHints>
#include <gtest/gtest.h>

namespace {

// One day in milliseconds, 86,400,000. The trip's pictures are dated three of these back, which
// puts them outside the "today" filter.
constexpr qint64 kDia = 24LL * 3600 * 1000;

// Each test gets its own store, database, app state, loopback service and root window, all joined
// through hooks on process-wide singletons. SetUp fills those hooks and TearDown puts them back or
// empties them, because they would otherwise carry pointers to a dead fixture into the next test.
// The parameter is the theme's name.
class TelaDaBiblioteca : public ComPastas, public ::testing::WithParamInterface<const char *> {
protected:
  // The order matters: the data is seeded and the hooks are in place before the root window opens,
  // so nothing the window loads finds an empty hook. Hooks that capture this read estado when
  // called, so they need the app state to be alive for as long as the window is.
  void SetUp() override {
    ComPastas::SetUp();
    tela::prepararGraficos();
    ASSERT_NE(servico.ouvir(), 0);
    cofre = std::make_shared<CofreEmMemoria>();
    store = std::make_unique<Store>(pastas.suporte, cofre);
    rodar(store->init());
    db = std::make_unique<Db>(pastas.suporte);
    estado = std::make_unique<AppState>(*store, *db);
    semear();

    // Assigning a fresh set first drops whatever an earlier test left, so the hooks filled in
    // below are the only ones set.
    ServicosDaConta::instance().ganchos = GanchosDaConta();

    ServicosDosProvedores::instance().ganchos = GanchosDosProvedores();
    ServicosDaConta::instance().ganchos.estado = [this]() -> AppState & { return *estado; };
    ServicosDosProvedores::instance().ganchos.estado = [this]() -> AppState & { return *estado; };
    // These hooks are saved and later restored, unlike the account's and providers', which
    // TearDown simply empties.
    _zade = ServicosDoZade::instance().ganchos;
    ServicosDoZade::instance().ganchos = GanchosDoZade();
    ServicosDoZade::instance().ganchos.estado.configurado = [] { return true; };
    GanchosDosDocumentos &d = ServicosDosDocumentos::instance().ganchos;
    d = GanchosDosDocumentos();
    d.estado = [this]() -> AppState & { return *estado; };
    // Records the address instead of opening a browser. Returning true reports success, so the
    // tests can tell a refused address by its absence from abertos.
    d.abrirNoNavegador = [this](const QUrl &u) {
      abertos << u.toString();
      return true;
    };
    d.fecharTelas = [this] { controle.fecharPagina(); };
    // As the account's work will wire it.
    d.nuvemDaConta = [this] { return comNuvem; };
    // Just the platform part is replaced here, so just that part is saved.
    _plataforma = ServicosDaMensagem::instance().ganchos.plataforma;
    ServicosDaMensagem::instance().ganchos.plataforma.escolherOndeSalvar =
        [this](QString sugestao) -> QCoro::Task<std::optional<QString>> {
      // The suggestion is noted before the answer is chosen, so a cancelled dialog leaves its
      // trace too.
      sugestoes << sugestao;
      // No folder in salvarEm stands for a person cancelling the dialog. With one set,
      // "manual.pdf" is answered with that folder's "manual.pdf", without any question on screen.
      if (!salvarEm) co_return std::nullopt;
      co_return QDir(*salvarEm).filePath(sugestao);
    };
    // Saved because the panel test changes the work area's hooks; the other tests leave them
    // alone.
    _area = AreaTrabalho::instance().ganchos;

    janela = tela::abrirRaiz(motor, controle, avisos, QSize(1180, 800), modo());
    ASSERT_TRUE(janela);
  }
  void TearDown() override {
    // The list handed to abrirRaiz must still be empty at the end, so a test whose own checks all
    // pass can still fail here.
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(u'\n').toStdString();
    // The layout is the process's: the next test starts closed.
    AreaTrabalho &a = AreaTrabalho::instance();
    // abrirPainelEm works as a switch: asked for the panel that is already open, it closes it.
    // Hence the check first, since calling it on a closed area would open one.
    if (a.painelAberto()) a.abrirPainelEm(a.painelAtual());
    controle.fecharPagina();
    tela::assentar(janela);
    motor.deleteLater();
    // controle is a member and dies with the fixture, so the process must stop pointing at it.
    ControleDaTela::instalar(nullptr);
    AreaTrabalho::instance().ganchos = _area;
    ServicosDoZade::instance().ganchos = _zade;
    ServicosDaConta::instance().ganchos = GanchosDaConta();
    ServicosDosProvedores::instance().ganchos = GanchosDosProvedores();
    ServicosDosDocumentos::instance().ganchos = GanchosDosDocumentos();
    ServicosDaMensagem::instance().ganchos.plataforma = _plataforma;
    // The store was opened over this test's own folder, so its task is run to the end before the
    // base class tears down. The check covers a SetUp that stopped at its first ASSERT: googletest
    // calls TearDown even then, with no store made yet.
    if (store) rodar(store->gravado());
    ComPastas::TearDown();
  }

  // ------------------------------------------------------------- the files

  QString png(const QString &caminho, QColor cor) {
    // QImage::save does not create missing folders, and the temporary home starts without most of
    // the paths used here.
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QImage img(96, 96, QImage::Format_RGB32);
    img.fill(cor);
    // EXPECT rather than ASSERT, since googletest's ASSERT macros need a function that returns
    // void.
    EXPECT_TRUE(img.save(caminho));
    return caminho;
  }
  QString arquivo(const QString &caminho, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    // The bytes may still sit in QFile's buffer at this point; the destructor closes the file on
    // return, so callers find it complete on disk.
    f.write(bytes);
    return caminho;
  }
  // The display name is taken from the path, which is why the expected lists further down hold
  // bare file names such as "manual.pdf".
  static ContentPart parte(const QString &tipo, const QString &caminho, const QString &mime, bool sensivel = false) {
    ContentPart p;
    p.type = tipo;
    p.path = caminho;
    p.mime = mime;
    p.nome = QFileInfo(caminho).fileName();
    p.sensitive = sensivel;
    return p;
  }
  // A remote file has no path: its address travels in texto. An empty name leaves nome unset
  // instead of storing an empty one.
  static ContentPart remoto(const QString &endereco, const QString &nome) {
    ContentPart p;
    p.type = QStringLiteral("arquivo_remoto");
    p.texto = endereco;
    if (!nome.isEmpty()) p.nome = nome;
    return p;
  }
  // One part per message, so the screen's item ids are the message id plus ":0": message "r1:doc"
  // is shown as "r1:doc:0". The time given decides the place in the library, newest first.
  void mensagem(const QString &id, const QString &conversaId, const QString &papel, ContentPart p, qint64 quando) {
    Message m;
    m.id = id;
    m.conversationId = conversaId;
    m.role = papel;
    m.parts = {p};
    m.createdAt = m.updatedAt = quando;
    rodar(db->upsertMessage(m));
  }

  // "Obra" (an account's conversation, on the service as "r1"): today's
  // files of every kind. "Viagem": 30 pictures from three days ago.
  void semear() {
    rodar(store->gravar(QStringLiteral("conta_local"), Json("ana")));
    const qint64 agora = QDateTime::currentMSecsSinceEpoch();
    Conversation obra;
    obra.id = QStringLiteral("c1");
    obra.title = QStringLiteral("Obra do telhado");
    obra.conta = QStringLiteral("ana");
    obra.remoteId = QStringLiteral("r1");
    // The same revision is given to the service below. Deleting sends it along as the expected
    // revision, so changing one means changing the other and the "2" checked after the deletion.
    obra.revision = 2;
    obra.createdAt = obra.updatedAt = agora;
    rodar(db->upsertConversation(obra));
    // Copied from the first conversation, then stripped of account and remote id, so this one
    // exists on the device alone. Forgetting either reset would make the trip look like part of
    // the account.
    Conversation viagem = obra;
    viagem.id = QStringLiteral("c2");
    viagem.title = QStringLiteral("Viagem à serra");
    viagem.conta.clear();
    viagem.remoteId.reset();
    rodar(db->upsertConversation(viagem));
    servico.revisoes.insert(QStringLiteral("r1"), 2);
    // 996147200 / 1048576 = 950 and 1048576000 / 1048576 = 1000, which gives the gauge's "950 MB /
    // 1000 MB". At 95% full the gauge is also expected to be in its alert state.
    servico.armazenamento = R"({"unlimited":false,"used_bytes":996147200,"limit_bytes":1048576000})";

    const QString docs = pastaDaBiblioteca(QStringLiteral("documentos"));
    // 3000 bytes are about 2.9 KB, shown in the list as "3 KB". The same size is checked on the
    // saved copy.
    manual = arquivo(QDir(docs).filePath(QStringLiteral("manual.pdf")), QByteArray(3000, 'p'));
    fotoSensivel = png(QDir(pastaDaBiblioteca(QStringLiteral("imagens"))).filePath(QStringLiteral("sensivel.png")), Qt::darkRed);
    // Outside the library's folders on purpose: deleting it must mark the message and leave the
    // file on disk, while manual.pdf has to vanish.
    contrato = arquivo(home(QStringLiteral("Documentos/contrato.pdf")), "contrato");
    // The steps of one second fix the order, and the viewer tests count on it: doc is page 1, cod
    // 2, rem 3, mal 4, vid 5, sens 6 and fora 7. Inserting a file in between shifts every page
    // number they wait for.
    mensagem(QStringLiteral("r1:doc"), QStringLiteral("c1"), QStringLiteral("assistant"),
             parte(QStringLiteral("doc"), manual, QStringLiteral("application/pdf")), agora - 1000);
    mensagem(QStringLiteral("r1:cod"), QStringLiteral("c1"), QStringLiteral("user"),
             parte(QStringLiteral("doc"), arquivo(QDir(docs).filePath(QStringLiteral("script.py")), "print(1)"),
                   QStringLiteral("text/x-python")),
             agora - 2000);
    mensagem(QStringLiteral("r1:rem"), QStringLiteral("c1"), QStringLiteral("assistant"),
             remoto(QStringLiteral("https://exemplo.com/arquivos/planta.dxf"), QStringLiteral("planta.dxf")), agora - 3000);
    // An address that is not http(s), so the viewer must refuse to open it. Its name still ends in
    // .html, which places it among the code files.
    mensagem(QStringLiteral("r1:mal"), QStringLiteral("c1"), QStringLiteral("assistant"),
             remoto(QStringLiteral("javascript:alert(1)"), QStringLiteral("truque.html")), agora - 4000);
    // Seeded with an empty path, so there is no local file until the viewer downloads one. The id
    // "v1" is also the key of the service's video entry and the stem of the files saved for it.
    mensagem(QStringLiteral("r1:vid"), QStringLiteral("c1"), QStringLiteral("assistant"),
             ContentPart::videoGerado(Json::parse(R"({"id":"v1","estado":"pronto","duracao":65})"), QString()),
             agora - 5000);
    mensagem(QStringLiteral("r1:sens"), QStringLiteral("c1"), QStringLiteral("user"),
             parte(QStringLiteral("image"), fotoSensivel, QStringLiteral("image/png"), true), agora - 6000);
    mensagem(QStringLiteral("r1:fora"), QStringLiteral("c1"), QStringLiteral("user"),
             parte(QStringLiteral("doc"), contrato, QStringLiteral("application/pdf")), agora - 7000);
    const QString imagens = pastaDaBiblioteca(QStringLiteral("imagens"));
    // The library loads 24 items at a time, so 7 files plus 30 pictures give a first page holding
    // 17 of these pictures and a second page of 13.
    for (int i = 0; i < 30; ++i) {
      const QString c = QDir(imagens).filePath(QStringLiteral("viagem-%1.png").arg(i, 2, 10, QLatin1Char('0')));
      // The number is padded to two digits, 7 becoming "07". Even numbers come from the user and
      // odd ones from the assistant.
      mensagem(QStringLiteral("v%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("c2"),
               i % 2 ? QStringLiteral("assistant") : QStringLiteral("user"),
               parte(QStringLiteral("image"), png(c, QColor::fromHsv(i * 12, 160, 220)), QStringLiteral("image/png")),
               agora - 3 * kDia - i * 1000);
    }
  }

  // Signed in: the account's provider over the stand-in.
  void entrar() {
    // Call this before opening the page, as the tests do, so the first load already sees an
    // account. It replaces the whole provider list with this one profile.
    ProviderProfile p;
    p.id = QStringLiteral("casa");
    p.name = QStringLiteral("Vexora");
    p.model = QStringLiteral("Vexora");
    // The "/v1" belongs to the base address, which is why the recorded deletion reads
    // "/v1/qb/conversations/r1/media".
    p.baseUrl = servico.baseUrl() + QStringLiteral("/v1");
    p.qbSync = true;
    estado->providers = {p};
    // The key is stored apart from the profile, under the profile's id.
    rodar(store->writeKey(p.id, QStringLiteral("chave-da-casa")));
  }

  // ------------------------------------------------------------- the screen

  QString modo() const { return QString::fromLatin1(GetParam()); }
  // Finds visible items only, so a null result can mean hidden as well as absent. That is what the
  // EXPECT_FALSE(item(...)) checks rely on; tela::achar is used where a hidden object must be
  // found too.
  QQuickItem *item(const QString &nome) const { return tela::itemVisivel(janela, nome); }
  // qWaitFor keeps the event loop running and returns as soon as the item shows, so the limit
  // costs time only when the test is about to fail.
  bool esperarItem(const QString &nome, int ms = 5000) {
    return QTest::qWaitFor([&] { return item(nome) != nullptr; }, ms);
  }
  bool clicar(const QString &nome) { return tela::clicar(janela, item(nome)); }
  // A missing item gives an empty string, so a comparison fails with a readable message instead of
  // crashing.
  QString textoDe(const QString &nome) { return item(nome) ? item(nome)->property("text").toString() : QString(); }
  // Asks Qt's accessibility interface rather than a property of the item, so the tests see the
  // name a screen reader would be given. No item or no interface gives an empty name.
  QString nomeAcessivel(const QString &nome) {
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(item(nome));
    return a ? a->text(QAccessible::Name) : QString();
  }
  void foto(const QString &nome) {
    tela::assentar(janela);
    // The theme is part of the name, as in "biblioteca_grade_claro", so the second run does not
    // overwrite the first one's photo.
    tela::foto(janela, QStringLiteral("biblioteca_") + nome + u'_' + modo());
  }
  void digitar(const QString &nome, const QString &texto) {
    QQuickItem *campo = item(nome);
    ASSERT_TRUE(campo) << nome.toStdString();
    campo->forceActiveFocus();
    // Selecting everything makes the committed text replace the old one; otherwise a second call
    // would add to the first search.
    QMetaObject::invokeMethod(campo, "selectAll");
    // The text arrives as one input method commit, so the field changes once and no key events are
    // involved.
    QInputMethodEvent escrita;
    escrita.setCommitString(texto);
    QCoreApplication::sendEvent(campo, &escrita);
    tela::assentar(janela);
  }
  // Looked up again on each call, because the page and the panel come and go during a test. Null
  // while no BibliotecaPage exists.
  BibliotecaState *vm() const {
    QObject *p = tela::achar(janela, QStringLiteral("BibliotecaPage"));
    return p ? p->property("estado").value<BibliotecaState *>() : nullptr;
  }
  bool esperarCarga() {
    // Knows only whether a load is running now, so call it after the action that starts one. The
    // comma expression settles the window once the wait has succeeded and still yields true; after
    // a timeout the && skips it.
    return QTest::qWaitFor([&] { return vm() && !vm()->carregando(); }, 10000) && (tela::assentar(janela), true);
  }
  // Lists what was loaded under the current filters, in order. The search is checked through the
  // row count of modelo instead. Needs an open page, as vm() is used without a check.
  QStringList nomesCarregados() const {
    QStringList r;
    for (const ItemDaBiblioteca &it : vm()->itensCarregados()) r << it.nome;
    return r;
  }
  // The page and the viewer each have a bar whose text carries the same object name, so the owner
  // is found first and the text is searched for inside it.
  QString barra(const QString &dono = QStringLiteral("biblioteca-aviso")) {
    QObject *b = tela::achar(janela, dono);
    QObject *t = b ? tela::achar(b, QStringLiteral("textoDaBarra")) : nullptr;
    return t ? t->property("text").toString() : QString();
  }
  void abrirPagina() {
    // An ASSERT in a helper ends the helper, not the test that called it: after a failure here the
    // test's next line still runs, with the failure already recorded.
    controle.abrirPagina(QStringLiteral("biblioteca"));
    ASSERT_TRUE(esperarItem(QStringLiteral("BibliotecaPage")));
    ASSERT_TRUE(esperarCarga());
  }
  // The viewer on page `n` of `total`, its pager at rest there.
  bool esperarPagina(int n, int total) {
    // The counter alone is not enough, since a click during the slide could land on the wrong
    // page. The pager must also have stopped with contentX at (n - 1) page widths: with pages 1000
    // wide, page 3 rests at 2000, give or take less than a pixel.
    const QString contador = QString::number(n) + u'/' + QString::number(total);
    return QTest::qWaitFor([&] {
      QObject *l = tela::achar(janela, QStringLiteral("paginasDaTelaCheia"));
      return l && textoDe(QStringLiteral("tela-cheia-contador")) == contador && !l->property("moving").toBool() &&
             qAbs(l->property("contentX").toReal() - (n - 1) * l->property("width").toReal()) < 1;
    }, 3000) && (tela::assentar(janela), true);
  }
  void tecla(Qt::Key k) {
    QTest::keyClick(janela, k);
    tela::assentar(janela);
  }
  // Reads the part's type back from the database, so a deletion is checked where it is stored and
  // not just on screen. An unknown message gives an empty string.
  QString partesDe(const QString &conversa, const QString &mensagemId) {
    for (const Message &m : rodar(db->listMessages(conversa)))
      if (m.id == mensagemId) return m.parts.value(0).type;
    return {};
  }

  ServicoFalso servico;
  std::shared_ptr<CofreEmMemoria> cofre;
  std::unique_ptr<Store> store;
  std::unique_ptr<Db> db;
  // Built on references to the store and the database, so it is declared after them: members are
  // destroyed in reverse order and this one goes first.
  std::unique_ptr<AppState> estado;
  QString manual, fotoSensivel, contrato;
  // What the browser and save hooks were asked for, in order.
  QStringList abertos, sugestoes;
  std::optional<QString> salvarEm;
  ControleDaTela controle{false};
  // Declared after controle and the state it shows, so the engine is destroyed while both still
  // exist.
  QQmlApplicationEngine motor;
  QQuickWindow *janela = nullptr;
  QStringList avisos;
  GanchosDoZade _zade;
  PlataformaDaMensagem _plataforma;
  GanchosDaAreaTrabalho _area;

public:
  // Read by the nuvemDaConta hook at each call, so a test can flip it while the page is open.
  bool comNuvem = true;
};

} // namespace

// Without the account's cloud nothing offers it: no storage gauge, no
// "Adicionar à nuvem" nor "Manter só neste aparelho".
TEST_P(TelaDaBiblioteca, SemANuvemDaContaNadaOfereceANuvem) {
  // Off before the page opens, so the gauge never has a reason to appear.
  comNuvem = false;
  abrirPagina();
  // A missing gauge proves nothing on a page that has not drawn yet, so an item is awaited first.
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("imagem-biblioteca-r1:doc:0")) != nullptr; }, 5000));
  EXPECT_FALSE(item(QStringLiteral("biblioteca-armazenamento")));
  QStringList acoes;
  for (const QVariant &a : vm()->acoesDe(QStringLiteral("r1:doc:0"))) acoes << a.toMap().value(QStringLiteral("valor")).toString();
  EXPECT_FALSE(acoes.contains(QStringLiteral("adicionarNuvem"))) << acoes.join(u' ').toStdString();
  EXPECT_FALSE(acoes.contains(QStringLiteral("removerNuvem")));
  // Shows that the list of actions was really filled and the two cloud ones are missing from it,
  // not everything.
  EXPECT_TRUE(acoes.contains(QStringLiteral("excluir")));
  foto(QStringLiteral("sem_nuvem"));

  // The page is not reopened: acoesDe asks again on each call, so the offer returns with the
  // account's cloud.
  comNuvem = true;
  acoes.clear();
  for (const QVariant &a : vm()->acoesDe(QStringLiteral("r1:doc:0"))) acoes << a.toMap().value(QStringLiteral("valor")).toString();
  EXPECT_TRUE(acoes.contains(QStringLiteral("adicionarNuvem"))) << acoes.join(u' ').toStdString();
}

// 37 files over 37 messages: 24 of them, the subtitle's "+", one more page
// and the end; the grid and the list with their names for screen readers.
TEST_P(TelaDaBiblioteca, GradeListaEPaginas) {
  abrirPagina();
  EXPECT_EQ(textoDe(QStringLiteral("biblioteca-escopo")), QStringLiteral("Todas as conversas"));
  // The first page of the 37. While more remain the subtitle can state just "24+"; the exact
  // number comes with the last page.
  EXPECT_EQ(vm()->carregados(), 24);
  EXPECT_TRUE(textoDe(QStringLiteral("biblioteca-subtitulo")).endsWith(QStringLiteral(" · 24+ itens")));
  EXPECT_TRUE(item(QStringLiteral("biblioteca-carregar-mais")));
  EXPECT_TRUE(item(QStringLiteral("imagem-biblioteca-r1:doc:0")));
  // Signed out, everything stays here.
  EXPECT_EQ(nomeAcessivel(QStringLiteral("biblioteca-armazenamento")),
            QStringLiteral("Neste aparelho. Tudo fica guardado neste aparelho. A nuvem é opcional, para quem tem plano com espaço."));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("imagem-biblioteca-r1:doc:0")), QStringLiteral("manual.pdf · Recebido"));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("biblioteca-tipo-imagem")), QStringLiteral("Imagens"));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("biblioteca-modo-lista")), QStringLiteral("Lista"));
  foto(QStringLiteral("grade"));

  // The button sits after the last item, so the grid is scrolled to its end before the click.
  QMetaObject::invokeMethod(tela::achar(janela, QStringLiteral("biblioteca-grade")), "positionViewAtEnd");
  ASSERT_TRUE(clicar(QStringLiteral("biblioteca-carregar-mais")));
  ASSERT_TRUE(esperarCarga());
  // 24 from the first page and the remaining 13 from the second.
  EXPECT_EQ(vm()->carregados(), 37);
  EXPECT_FALSE(vm()->temMais());
  EXPECT_TRUE(textoDe(QStringLiteral("biblioteca-subtitulo")).endsWith(QStringLiteral(" · 37 itens")));

  ASSERT_TRUE(clicar(QStringLiteral("biblioteca-modo-lista")));
  EXPECT_EQ(vm()->visualizacao(), QStringLiteral("lista"));
  ASSERT_TRUE(esperarItem(QStringLiteral("linha-biblioteca-r1:doc:0")));
  // Start and size are checked separately, which leaves free whatever stands between them.
  EXPECT_TRUE(nomeAcessivel(QStringLiteral("linha-biblioteca-r1:doc:0"))
                  .startsWith(QStringLiteral("manual.pdf, Recebido · ")));
  // Across conversations a file names its conversation, a picture does not.
  EXPECT_TRUE(nomeAcessivel(QStringLiteral("linha-biblioteca-r1:doc:0")).contains(QStringLiteral("3 KB · Obra do telhado")));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("menu-imagem-r1:doc:0")), QStringLiteral("Mais opções: manual.pdf"));
  foto(QStringLiteral("lista"));
  // The list's end.
  QObject *l = tela::achar(janela, QStringLiteral("biblioteca-lista"));
  QMetaObject::invokeMethod(l, "positionViewAtEnd");
  // The end mark must be visible to be found, hence the scroll before this wait.
  ASSERT_TRUE(esperarItem(QStringLiteral("biblioteca-fim")));
  EXPECT_EQ(textoDe(QStringLiteral("biblioteca-fim")), QStringLiteral("Fim da biblioteca"));
}

// All filters are tried on one open page, so each step undoes its filter before the next one; a
// filter left on would change every count that follows. Types come first, then origin, period and
// search.
TEST_P(TelaDaBiblioteca, FiltrosPeriodoEBusca) {
  abrirPagina();
  // A file of no known extension goes with the documents; code does not.
  ASSERT_TRUE(clicar(QStringLiteral("biblioteca-tipo-documento")));
  ASSERT_TRUE(esperarCarga());
  // Newest first, following the seeded times. script.py and truque.html are missing because both
  // count as code.
  EXPECT_EQ(nomesCarregados(), (QStringList{"manual.pdf", "planta.dxf", "contrato.pdf"}));
  EXPECT_TRUE(tela::achar(janela, QStringLiteral("biblioteca-tipo-documento"))->property("ativa").toBool());
  foto(QStringLiteral("filtro_documentos"));
  // A second press on the active chip takes the filter off again.
  ASSERT_TRUE(clicar(QStringLiteral("biblioteca-tipo-documento")));
  ASSERT_TRUE(esperarCarga());

  ASSERT_TRUE(clicar(QStringLiteral("biblioteca-origem-geradas")));
  ASSERT_TRUE(esperarCarga());
  // Coming from the assistant is not enough to count as generated: manual.pdf and the odd-numbered
  // trip pictures have that role and are absent. What remains are the two remote files and the
  // video.
  EXPECT_EQ(nomesCarregados(), (QStringList{"planta.dxf", "truque.html", "video-gerado-v1.mp4"}));
  // The active origin again: every origin.
  ASSERT_TRUE(clicar(QStringLiteral("biblioteca-origem-geradas")));
  ASSERT_TRUE(esperarCarga());
  EXPECT_EQ(vm()->origem(), QStringLiteral("todas"));

  // Today only: the trip's pictures are three days old.
  item(QStringLiteral("biblioteca-filtro-data"))->forceActiveFocus();
  ASSERT_TRUE(clicar(QStringLiteral("biblioteca-filtro-data")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("biblioteca-menu-da-data")));
  ASSERT_TRUE(clicar(QStringLiteral("menu-hoje")));
  ASSERT_TRUE(esperarCarga());
  // The seven files of the first conversation were dated within seven seconds of the seeding, so
  // the whole conversation stays and the trip drops out.
  EXPECT_EQ(vm()->carregados(), 7);
  EXPECT_EQ(textoDe(QStringLiteral("biblioteca-data-rotulo")), QStringLiteral("Hoje"));

  // A chosen period: dates outside the range are refused, one day is kept.
  item(QStringLiteral("biblioteca-filtro-data"))->forceActiveFocus();
  ASSERT_TRUE(clicar(QStringLiteral("biblioteca-filtro-data")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("biblioteca-menu-da-data")));
  ASSERT_TRUE(clicar(QStringLiteral("menu-personalizado")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("biblioteca-dialogo-periodo")));
  const QString tresDias = QDate::currentDate().addDays(-3).toString(QStringLiteral("dd/MM/yyyy"));
  // One day before the earliest date the dialog accepts, with a valid end date, so this field
  // alone causes the refusal.
  item(QStringLiteral("biblioteca-periodo-de"))->setProperty("text", QStringLiteral("31/12/2019"));
  item(QStringLiteral("biblioteca-periodo-ate"))->setProperty("text", tresDias);
  ASSERT_TRUE(clicar(QStringLiteral("biblioteca-periodo-aplicar")));
  EXPECT_EQ(textoDe(QStringLiteral("biblioteca-periodo-erro")),
            QStringLiteral("Escolha datas de 01/01/2020 até hoje, a primeira antes da última."));
  foto(QStringLiteral("periodo"));
  item(QStringLiteral("biblioteca-periodo-de"))->setProperty("text", tresDias);
  // The refusal left the dialog open, so the corrected date is applied in place. Start and end are
  // now the same day, which only finds anything if both ends are included.
  ASSERT_TRUE(clicar(QStringLiteral("biblioteca-periodo-aplicar")));
  ASSERT_TRUE(esperarCarga());
  // All 30 pictures of the trip match, and the first page holds 24 of them.
  EXPECT_EQ(vm()->carregados(), 24);
  EXPECT_EQ(vm()->periodo(), QStringLiteral("personalizado"));
  EXPECT_EQ(textoDe(QStringLiteral("biblioteca-data-rotulo")), QStringLiteral("Período escolhido"));

  // The search narrows what is loaded: by name or by conversation.
  item(QStringLiteral("biblioteca-filtro-data"))->forceActiveFocus();
  ASSERT_TRUE(clicar(QStringLiteral("biblioteca-filtro-data")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("biblioteca-menu-da-data")));
  ASSERT_TRUE(clicar(QStringLiteral("menu-todas")));
  ASSERT_TRUE(esperarCarga());
  digitar(QStringLiteral("biblioteca-busca"), QStringLiteral("CONTRATO"));
  // The file is "contrato.pdf", so the search ignores case.
  EXPECT_EQ(vm()->modelo()->rowCount(), 1);
  digitar(QStringLiteral("biblioteca-busca"), QStringLiteral("serra"));
  // "serra" appears in the conversation's title, not in any file name. Of the 24 loaded items 7
  // belong to the other conversation, leaving 17; the 13 pictures not loaded yet are not counted.
  EXPECT_EQ(vm()->modelo()->rowCount(), 17);
  digitar(QStringLiteral("biblioteca-busca"), QStringLiteral("nada disso"));
  ASSERT_TRUE(esperarItem(QStringLiteral("biblioteca-vazia")));
  EXPECT_EQ(textoDe(QStringLiteral("biblioteca-vazia-titulo")), QStringLiteral("Nada encontrado"));
  EXPECT_FALSE(item(QStringLiteral("biblioteca-carregar-mais")));
  foto(QStringLiteral("nada_encontrado"));
  ASSERT_TRUE(clicar(QStringLiteral("biblioteca-limpar-busca")));
  // No load is awaited: clearing the search brings back the items already held.
  EXPECT_EQ(vm()->modelo()->rowCount(), 24);

  // No audio at all: eight pages read, nothing kept.
  ASSERT_TRUE(clicar(QStringLiteral("biblioteca-tipo-audio")));
  ASSERT_TRUE(esperarCarga());
  ASSERT_TRUE(esperarItem(QStringLiteral("biblioteca-vazia")));
  // An empty filter has its own title, different from a search without matches and from a library
  // without files, so the three cases must stay apart.
  EXPECT_EQ(textoDe(QStringLiteral("biblioteca-vazia-titulo")), QStringLiteral("Nada neste filtro"));
  foto(QStringLiteral("nada_no_filtro"));
}

// Keyboard: Tab leaves the search for the controls, Enter presses a chip.
TEST_P(TelaDaBiblioteca, TecladoChegaAsPastilhas) {
  abrirPagina();
  QQuickItem *busca = item(QStringLiteral("biblioteca-busca"));
  busca->forceActiveFocus();
  tecla(Qt::Key_Tab);
  // Only leaving the search field is checked; which control takes the focus next is left open.
  EXPECT_NE(janela->activeFocusItem(), busca);
  QQuickItem *pastilha = item(QStringLiteral("biblioteca-tipo-codigo"));
  pastilha->forceActiveFocus();
  tecla(Qt::Key_Return);
  ASSERT_TRUE(esperarCarga());
  EXPECT_EQ(vm()->tipos(), QStringList{QStringLiteral("codigo")});
  // A remote file is sorted by its name's extension like a local one, which is why truque.html is
  // here.
  EXPECT_EQ(nomesCarregados(), (QStringList{"script.py", "truque.html"}));
  QAccessibleInterface *a = QAccessible::queryAccessibleInterface(pastilha);
  ASSERT_TRUE(a);
  // The chip's state must reach screen readers too, not just its colour.
  EXPECT_TRUE(a->state().checked);
}

// Signed in: the account's storage, saving a selection through the save
// dialog, and deleting through the account (the part becomes a marker, the
// library's copy leaves its folder, a file elsewhere stays).
TEST_P(TelaDaBiblioteca, SelecaoSalvaEExcluiPelaConta) {
  entrar();
  abrirPagina();
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("biblioteca-armazenamento")); }, 5000));
  EXPECT_EQ(vm()->medidor().value(QStringLiteral("texto")).toString(), QStringLiteral("950 MB / 1000 MB"));
  EXPECT_TRUE(vm()->medidor().value(QStringLiteral("alerta")).toBool());
  ASSERT_TRUE(clicar(QStringLiteral("biblioteca-modo-lista")));

  // A long press starts the selection with that item.
  QQuickItem *linha = tela::itemVisivel(janela, QStringLiteral("linha-biblioteca-r1:doc:0"));
  ASSERT_TRUE(linha);
  const QPoint centro = linha->mapToScene(QPointF(linha->width() / 2, linha->height() / 2)).toPoint();
  // Pressed and held: the wait below gives the long press time to fire, and the release comes
  // after it. Releasing at once would be a plain tap, which opens the viewer. The count of 1
  // further down shows that the release does not undo the selection.
  QTest::mousePress(janela, Qt::LeftButton, {}, centro);
  ASSERT_TRUE(QTest::qWaitFor([&] { return vm()->selecionando(); }, 3000));
  QTest::mouseRelease(janela, Qt::LeftButton, {}, centro);
  tela::assentar(janela);
  EXPECT_EQ(textoDe(QStringLiteral("biblioteca-contagem-selecao")), QStringLiteral("1 selecionada(s)"));
  // In selection mode the tick takes the place of the row's menu button.
  EXPECT_TRUE(item(QStringLiteral("selecionar-imagem-r1:doc:0")));
  EXPECT_FALSE(item(QStringLiteral("menu-imagem-r1:doc:0")));
  ASSERT_TRUE(clicar(QStringLiteral("linha-biblioteca-r1:sens:0")));
  ASSERT_TRUE(clicar(QStringLiteral("linha-biblioteca-r1:fora:0")));
  EXPECT_EQ(vm()->selecionados(), 3);
  QAccessibleInterface *a = QAccessible::queryAccessibleInterface(item(QStringLiteral("linha-biblioteca-r1:sens:0")));
  EXPECT_TRUE(a && a->state().checked);
  foto(QStringLiteral("selecao"));

  // Saving: each one that is not sensitive asks where, one after the other.
  salvarEm = temporaria(QStringLiteral("salvos"));
  // The save hook just joins folder and name, so the folder has to exist beforehand.
  QDir().mkpath(*salvarEm);
  ASSERT_TRUE(clicar(QStringLiteral("biblioteca-baixar-selecionadas")));
  // contrato.pdf is the last to be asked for, so once it exists manual.pdf has been saved as well.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(QDir(*salvarEm).filePath(QStringLiteral("contrato.pdf"))); }, 5000));
  // Three items are selected but two questions were asked: the sensitive picture is skipped.
  EXPECT_EQ(sugestoes, (QStringList{"manual.pdf", "contrato.pdf"}));
  EXPECT_EQ(QFileInfo(QDir(*salvarEm).filePath(QStringLiteral("manual.pdf"))).size(), 3000);

  // Deleting: the remote file is left out; the dialog asks first.
  ASSERT_TRUE(clicar(QStringLiteral("linha-biblioteca-r1:sens:0")));
  // The tap before this one took the sensitive picture out, as a second tap deselects. The
  // selection is now doc, fora and rem.
  ASSERT_TRUE(clicar(QStringLiteral("linha-biblioteca-r1:rem:0")));
  ASSERT_TRUE(clicar(QStringLiteral("biblioteca-excluir-selecionadas")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("biblioteca-dialogo-excluir")));
  EXPECT_EQ(tela::achar(janela, QStringLiteral("biblioteca-dialogo-excluir"))->property("title").toString(),
            QStringLiteral("Excluir arquivos permanentemente?"));
  foto(QStringLiteral("excluir"));
  ASSERT_TRUE(clicar(QStringLiteral("confirmar-excluir-midia")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return barra() == QStringLiteral("Arquivos excluídos"); }, 5000));
  tela::assentar(janela);
  // Two files are deleted with one request, because both belong to the same conversation on the
  // account.
  ASSERT_EQ(servico.exclusoesDeMidia().size(), 1);
  EXPECT_EQ(servico.exclusoesDeMidia()[0].caminho, QStringLiteral("DELETE /v1/qb/conversations/r1/media"));
  // The revision the conversation was seeded with, sent as the condition for the deletion.
  EXPECT_EQ(servico.exclusoesDeMidia()[0].seRevisao, "2");
  EXPECT_EQ(partesDe(QStringLiteral("c1"), QStringLiteral("r1:doc")), QStringLiteral("media_deleted"));
  EXPECT_EQ(partesDe(QStringLiteral("c1"), QStringLiteral("r1:fora")), QStringLiteral("media_deleted"));
  EXPECT_FALSE(QFile::exists(manual));
  EXPECT_TRUE(QFile::exists(contrato));
  // The remote file stays, and stays selected.
  EXPECT_EQ(textoDe(QStringLiteral("biblioteca-contagem-selecao")), QStringLiteral("1 selecionada(s)"));
  EXPECT_FALSE(item(QStringLiteral("linha-biblioteca-r1:doc:0")));
  EXPECT_TRUE(item(QStringLiteral("linha-biblioteca-r1:rem:0")));
  // What is left selected is a remote file, which cannot be deleted here, so the button is
  // disabled.
  EXPECT_FALSE(item(QStringLiteral("biblioteca-excluir-selecionadas"))->isEnabled());
  foto(QStringLiteral("excluidos"));
  // Tapping the last one ends selection mode.
  ASSERT_TRUE(clicar(QStringLiteral("linha-biblioteca-r1:rem:0")));
  EXPECT_FALSE(vm()->selecionando());

  // A refusal of the account is told and changes nothing.
  servico.statusDasEscritas = {500};
  QQuickItem *sens = item(QStringLiteral("linha-biblioteca-r1:sens:0"));
  ASSERT_TRUE(sens);
  // A right click opens the item's menu outside selection mode, the other way to reach a deletion.
  QTest::mouseClick(janela, Qt::RightButton, {}, sens->mapToScene(QPointF(20, 20)).toPoint());
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("biblioteca-menu-do-item")));
  // The sensitive picture offers no download here either, matching the skipped save above.
  EXPECT_FALSE(item(QStringLiteral("menu-baixar")));
  ASSERT_TRUE(clicar(QStringLiteral("menu-excluir")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("biblioteca-dialogo-excluir")));
  EXPECT_EQ(tela::achar(janela, QStringLiteral("biblioteca-dialogo-excluir"))->property("title").toString(),
            QStringLiteral("Excluir arquivo permanentemente?"));
  ASSERT_TRUE(clicar(QStringLiteral("confirmar-excluir-midia")));
  // Only the start is compared, since the reason given by the account follows it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return barra().startsWith(QStringLiteral("Não apaguei a mídia: a conta não confirmou. ")); }, 5000));
  // This picture lies in the library's own folder, so a confirmed deletion would have removed it.
  // Its survival shows that the local copy goes only after the account agrees.
  EXPECT_TRUE(QFile::exists(fotoSensivel));
  EXPECT_TRUE(item(QStringLiteral("linha-biblioteca-r1:sens:0")));
}

// The viewer: a tap opens it on that item; Right pages, the counter and the
// title follow; a sensitive picture waits for its button; a remote file
// opens outside only over http(s); deleting shows the next one; Escape closes.
TEST_P(TelaDaBiblioteca, TelaCheiaAbrePaginaExcluiEFecha) {
  entrar();
  abrirPagina();
  ASSERT_TRUE(clicar(QStringLiteral("imagem-biblioteca-r1:rem:0")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("telaCheiaDaBiblioteca")));
  // rem is the third newest item. The total is the 24 loaded items, not the 37 in the database.
  ASSERT_TRUE(esperarPagina(3, 24));
  EXPECT_EQ(textoDe(QStringLiteral("tela-cheia-titulo")), QStringLiteral("planta.dxf"));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("fechar-tela-cheia")), QStringLiteral("Fechar"));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("tela-cheia-localizar")), QStringLiteral("Na conversa"));
  EXPECT_FALSE(item(QStringLiteral("tela-cheia-excluir")));
  ASSERT_TRUE(clicar(QStringLiteral("abrir-arquivo-r1:rem:0")));
  EXPECT_EQ(abertos, QStringList{QStringLiteral("https://exemplo.com/arquivos/planta.dxf")});
  foto(QStringLiteral("tela_cheia_remoto"));

  tecla(Qt::Key_Right);
  ASSERT_TRUE(esperarPagina(4, 24));
  ASSERT_TRUE(esperarItem(QStringLiteral("abrir-arquivo-r1:mal:0")));
  ASSERT_TRUE(clicar(QStringLiteral("abrir-arquivo-r1:mal:0")));
  // Still just the address opened before: the javascript: one never reached the browser hook.
  EXPECT_EQ(abertos.size(), 1);
  EXPECT_EQ(barra(QStringLiteral("avisoDaTelaCheia")), QStringLiteral("Não consegui abrir este endereço."));

  tecla(Qt::Key_Right);
  // From page 4 past the video on page 5 to the sensitive picture on page 6.
  tecla(Qt::Key_Right);
  ASSERT_TRUE(esperarPagina(6, 24));
  ASSERT_TRUE(esperarItem(QStringLiteral("revelar-biblioteca-r1:sens:0")));
  EXPECT_FALSE(item(QStringLiteral("tela-cheia-baixar")));
  foto(QStringLiteral("tela_cheia_sensivel"));
  ASSERT_TRUE(clicar(QStringLiteral("revelar-biblioteca-r1:sens:0")));
  EXPECT_FALSE(item(QStringLiteral("revelar-biblioteca-r1:sens:0")));
  // Paging away and back shows that a picture, once revealed, stays revealed while the viewer is
  // open.
  tecla(Qt::Key_Left);
  tecla(Qt::Key_Right);
  ASSERT_TRUE(esperarPagina(6, 24));
  EXPECT_FALSE(item(QStringLiteral("revelar-biblioteca-r1:sens:0")));

  // The local file outside the library: deleting it (on the account too)
  // keeps it on disk.
  tecla(Qt::Key_Right);
  ASSERT_TRUE(esperarPagina(7, 24));
  EXPECT_EQ(textoDe(QStringLiteral("tela-cheia-titulo")), QStringLiteral("contrato.pdf"));
  ASSERT_TRUE(clicar(QStringLiteral("tela-cheia-excluir")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("biblioteca-dialogo-excluir")));
  foto(QStringLiteral("tela_cheia_excluir"));
  ASSERT_TRUE(clicar(QStringLiteral("confirmar-excluir-midia")));
  // The number stays at 7 while the total drops to 23: the item after the deleted one, the first
  // trip picture, moves into its place.
  ASSERT_TRUE(esperarPagina(7, 23));
  EXPECT_EQ(partesDe(QStringLiteral("c1"), QStringLiteral("r1:fora")), QStringLiteral("media_deleted"));
  EXPECT_EQ(servico.exclusoesDeMidia().size(), 1);
  EXPECT_TRUE(QFile::exists(contrato));
  // Either sign is accepted that the viewer stayed open after the deletion: its item is visible or
  // its popup reports opened.
  EXPECT_TRUE(tela::itemVisivel(janela, QStringLiteral("telaCheiaDaBiblioteca")) ||
              tela::achar(janela, QStringLiteral("telaCheiaDaBiblioteca"))->property("opened").toBool());
  foto(QStringLiteral("tela_cheia_imagem"));

  tecla(Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !tela::achar(janela, QStringLiteral("telaCheiaDaBiblioteca"))->property("opened").toBool(); }, 3000));
  // The deletion made in the viewer also reached the page's own list.
  EXPECT_EQ(vm()->carregados(), 23);

  // A file of this computer opens in the file viewer's page, over the chat.
  ASSERT_TRUE(clicar(QStringLiteral("imagem-biblioteca-r1:doc:0")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("telaCheiaDaBiblioteca")));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("abrir-arquivo-r1:doc:0")), QStringLiteral("Abrir"));
  ASSERT_TRUE(clicar(QStringLiteral("abrir-arquivo-r1:doc:0")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return VisualizadoresDeArquivo::instance().paginaAberta(); }, 3000));
  EXPECT_EQ(VisualizadoresDeArquivo::instance().pagina().value(QStringLiteral("caminho")).toString(), manual);
  // The file viewer must also be told which conversation the file came from.
  EXPECT_EQ(VisualizadoresDeArquivo::instance().conversaDaPagina(), QStringLiteral("c1"));
  // The viewers object belongs to the process, so a page left open would cover the next steps and
  // the next test.
  VisualizadoresDeArquivo::instance().fecharPagina();
  tela::assentar(janela);

  // "Na conversa" closes the viewer, then the library's page.
  ASSERT_TRUE(clicar(QStringLiteral("imagem-biblioteca-r1:doc:0")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("telaCheiaDaBiblioteca")));
  ASSERT_TRUE(clicar(QStringLiteral("tela-cheia-localizar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return estado->current && estado->current->id == QStringLiteral("c1"); }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return controle.paginaNoLayout().isEmpty(); }, 3000));
}

// A generated video in the viewer: its cover comes from the service, "Baixar
// e tocar" brings the real file into the videos folder (after a failed try;
// the second time the file is already there) and the player takes its
// place, by mouse and by keyboard; the player opens the file.
TEST_P(TelaDaBiblioteca, VideoGeradoMostraACapaBaixaETocaNaTelaCheia) {
  const QString pastaDosVideos = QDir(pastas.suporte).filePath(QStringLiteral("videos/gerados"));
  QDir().mkpath(pastaDosVideos);
  // A real one-second video, made on the spot, so the player has something it can open. The test
  // needs ffmpeg on the PATH; waitForFinished returns false when it cannot be started.
  const QString feito = home(QStringLiteral("feito.mp4"));
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                                          QStringLiteral("-i"), QStringLiteral("testsrc=duration=1:size=160x90:rate=10"),
                                          QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-y"), feito});
  ASSERT_TRUE(ffmpeg.waitForFinished(30000));
  ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
  QFile f(feito);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray mp4 = f.readAll();
  ASSERT_GT(mp4.size(), 0);
  QImage quadro(320, 180, QImage::Format_RGB32);
  quadro.fill(QColor("#1F6FEB"));
  QByteArray webp;
  {
    // The inner scope closes the buffer before webp is handed to the service.
    QBuffer b(&webp);
    b.open(QIODevice::WriteOnly);
    ASSERT_TRUE(quadro.save(&b, "WEBP"));
  }
  // Kept as a reference because the video file is added to this same entry later. For now it holds
  // the cover alone.
  auto &job = servico.videos[QStringLiteral("v1")];
  job.capa = {200, webp};
  ClienteDoVideo &cliente = ClienteDoVideo::instancia();
  // The video client is shared by the process, and the hooks set below capture this test's locals
  // by reference, so the old ones are put back at the end.
  const auto acessoAntes = cliente.acesso;
  const auto pastaAntes = cliente.pasta;
  cliente.acesso = [&]() -> QCoro::Task<std::optional<AcessoAoVideo>> {
    co_return AcessoAoVideo{servico.baseUrl() + QStringLiteral("/v1"), QStringLiteral("chave-da-casa")};
  };
  cliente.pasta = [&] { return pastaDosVideos; };
  QStringList tocados;
  // Notes the path instead of starting a player. TearDown restores it together with the rest of
  // the platform hooks.
  ServicosDaMensagem::instance().ganchos.plataforma.abrirArquivoLocal = [&](const QString &c) {
    tocados << c;
    return true;
  };
  const QString baixado = QDir(pastaDosVideos).filePath(QStringLiteral("v1.mp4"));
  const QString id = QStringLiteral("r1:vid:0");

  abrirPagina();
  // The mouse round comes first and does the failed and the successful download; the keyboard
  // round depends on it, finding the file already in the folder.
  for (const bool peloTeclado : {false, true}) {
    ASSERT_TRUE(clicar(QStringLiteral("imagem-biblioteca-") + id));
    ASSERT_TRUE(tela::aberto(janela, QStringLiteral("telaCheiaDaBiblioteca")));
    ASSERT_TRUE(esperarPagina(5, 24));
    QQuickItem *pagina = item(QStringLiteral("video-tela-cheia-") + id);
    ASSERT_TRUE(pagina);
    // The cover the service keeps, drawn in the viewer.
    ASSERT_TRUE(QTest::qWaitFor([&] {
      auto *capa = tela::achar<QQuickItem>(pagina, QStringLiteral("imagem-capa-video-") + id);
      return capa && capa->isVisible();
    }, 10000));
    // The cover was also written to the videos folder, under the video's id.
    EXPECT_TRUE(QFileInfo(QDir(pastaDosVideos).filePath(QStringLiteral("v1.webp"))).size() > 0);
    QQuickItem *botao = item(QStringLiteral("video-baixar-e-tocar"));
    ASSERT_TRUE(botao);
    EXPECT_EQ(nomeAcessivel(QStringLiteral("video-baixar-e-tocar")), QStringLiteral("Baixar e tocar"));
    if (!peloTeclado) {
      foto(QStringLiteral("tela_cheia_video_capa"));
      // The service does not have it yet: the cover stays, with the failure;
      // the button can be pressed again.
      ASSERT_TRUE(clicar(QStringLiteral("video-baixar-e-tocar")));
      ASSERT_TRUE(esperarItem(QStringLiteral("video-falhou")));
      EXPECT_EQ(nomeAcessivel(QStringLiteral("video-falhou")), QStringLiteral("Não consegui baixar o vídeo agora."));
      // The player exists from the start but stays hidden until there is a file to show.
      EXPECT_FALSE(tela::achar<QQuickItem>(pagina, QStringLiteral("reprodutorDoVideo"))->isVisible());
      ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("video-baixar-e-tocar"))->isEnabled(); }, 3000));
      // From here on the service has the file, so the same button now succeeds.
      job.arquivo = {200, mp4};
      ASSERT_TRUE(clicar(QStringLiteral("video-baixar-e-tocar")));
    } else {
      // At most 20 Tabs, so a button that cannot be reached fails the ASSERT below instead of
      // looping forever.
      for (int i = 0; i < 20 && !botao->hasActiveFocus(); ++i) tecla(Qt::Key_Tab);
      ASSERT_TRUE(botao->hasActiveFocus());
      tecla(Qt::Key_Return);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return tela::achar<QQuickItem>(pagina, QStringLiteral("reprodutorDoVideo")) &&
                                             tela::achar<QQuickItem>(pagina, QStringLiteral("reprodutorDoVideo"))->isVisible(); }, 10000));
    QQuickItem *reprodutor = tela::achar<QQuickItem>(pagina, QStringLiteral("reprodutorDoVideo"));
    EXPECT_EQ(reprodutor->property("caminho").toString(), baixado);
    QFile v(baixado);
    ASSERT_TRUE(v.open(QIODevice::ReadOnly));
    // Compared byte for byte, so a cut or altered download is noticed.
    EXPECT_EQ(v.readAll(), mp4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tela::achar<QQuickItem>(reprodutor, QStringLiteral("capaDoVideo"))->isVisible(); }, 5000));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(reprodutor)->text(QAccessible::Name), QStringLiteral("Abrir no reprodutor"));
    if (!peloTeclado) {
      foto(QStringLiteral("tela_cheia_video_pronto"));
      ASSERT_TRUE(tela::clicar(janela, reprodutor));
    } else {
      for (int i = 0; i < 20 && !reprodutor->hasActiveFocus(); ++i) tecla(Qt::Key_Tab);
      ASSERT_TRUE(reprodutor->hasActiveFocus());
      tecla(Qt::Key_Return);
    }
    // The list is kept across both rounds, so it holds one entry after the first and two after the
    // second.
    EXPECT_EQ(tocados.size(), peloTeclado ? 2 : 1);
    EXPECT_EQ(tocados.value(tocados.size() - 1), baixado);
    tecla(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tela::achar(janela, QStringLiteral("telaCheiaDaBiblioteca"))->property("opened").toBool(); }, 3000));
  }
  QStringList arquivos;
  for (const auto &p : servico.pedidosDeVideo())
    if (p.caminho.endsWith(QStringLiteral("/arquivo"))) arquivos << p.caminho;
  // Both requests belong to the mouse round, the failed one and the one that worked. A third would
  // mean the keyboard round downloaded a file it already had.
  EXPECT_EQ(arquivos.size(), 2);
  cliente.acesso = acessoAntes;
  cliente.pasta = pastaAntes;
}

// The work area's panel: one conversation's files, embedded without a bar;
// the rail's page for that open conversation too.
TEST_P(TelaDaBiblioteca, PainelDaConversaEPaginaDaConversaAberta) {
  AreaTrabalho &area = AreaTrabalho::instance();
  // The panel takes its conversation from this hook, so no conversation has to be open in the app
  // state.
  area.ganchos.estado.idDaConversaAtual = [] { return std::optional<QString>(QStringLiteral("c1")); };
  area.ganchos.paineis.biblioteca = [] { return QUrl(QStringLiteral("qrc:/qt/qml/Vexora/Documentos/BibliotecaNoPainel.qml")); };
  // The window was open before the hook changed, so the area is told to look again.
  area.conversaPodeTerMudado();
  area.mostrarPainelEm(Painel::biblioteca);
  ASSERT_TRUE(esperarItem(QStringLiteral("BibliotecaPage")));
  ASSERT_TRUE(esperarCarga());
  EXPECT_FALSE(item(QStringLiteral("biblioteca-barra")));
  EXPECT_EQ(textoDe(QStringLiteral("biblioteca-escopo")), QStringLiteral("Arquivos desta conversa"));
  // The whole first conversation and nothing of the trip.
  EXPECT_EQ(vm()->carregados(), 7);
  foto(QStringLiteral("painel"));
  // Closes the panel, as asking for the open one does. It has to be gone before the page opens,
  // because vm() and item() search by names that both share.
  area.abrirPainelEm(Painel::biblioteca);
  tela::assentar(janela);

  rodar(estado->openConversation(QStringLiteral("c2")));
  abrirPagina();
  EXPECT_TRUE(item(QStringLiteral("biblioteca-barra")));
  EXPECT_EQ(vm()->conversaId(), QStringLiteral("c2"));
  // The trip has 30 pictures, so the page for that conversation is also cut at 24 and shows the
  // "+".
  EXPECT_EQ(vm()->carregados(), 24);
  EXPECT_EQ(textoDe(QStringLiteral("biblioteca-subtitulo")),
            QStringLiteral("Só o que nasceu nesta conversa, em todos os seus aparelhos. · 24+ itens"));
}

// The settings hub's library: every conversation's files inside the hub,
// without a bar of its own.
TEST_P(TelaDaBiblioteca, PaginaDosAjustes) {
  // These hooks are not touched by TearDown, so this test empties them itself at the end.
  GanchosDosAjustes &g = ServicosDosAjustes::instance().ganchos;
  g = GanchosDosAjustes();
  g.estado = [this]() -> AppState & { return *estado; };
  g.paginas.biblioteca = [] { return QStringLiteral("qrc:/qt/qml/Vexora/Documentos/BibliotecaNoPainel.qml"); };
  controle.abrirPagina(QStringLiteral("ajustes-biblioteca"));
  ASSERT_TRUE(esperarItem(QStringLiteral("BibliotecaPage")));
  ASSERT_TRUE(esperarCarga());
  EXPECT_FALSE(item(QStringLiteral("biblioteca-barra")));
  EXPECT_EQ(textoDe(QStringLiteral("biblioteca-escopo")), QStringLiteral("Todas as conversas"));
  EXPECT_EQ(vm()->carregados(), 24);
  foto(QStringLiteral("ajustes"));
  // The page is closed and settled before its hooks are emptied, since it still depends on them
  // while open.
  controle.fecharPagina();
  tela::assentar(janela);
  g = GanchosDosAjustes();
}

TEST_P(TelaDaBiblioteca, BibliotecaVazia) {
  // Emptied before the page opens, so the first load already finds nothing of what SetUp seeded.
  rodar(db->deleteAllConversations());
  abrirPagina();
  ASSERT_TRUE(esperarItem(QStringLiteral("biblioteca-vazia")));
  EXPECT_EQ(textoDe(QStringLiteral("biblioteca-vazia-titulo")), QStringLiteral("Nenhum arquivo por aqui"));
  // With no items there is nothing to select, so the button is off.
  EXPECT_FALSE(item(QStringLiteral("biblioteca-selecionar"))->isEnabled());
  foto(QStringLiteral("vazia"));
}

// Every test above runs twice, once per value; modo() passes the value to the window and into the
// photo names.
INSTANTIATE_TEST_SUITE_P(Temas, TelaDaBiblioteca, ::testing::Values("claro", "escuro"));
