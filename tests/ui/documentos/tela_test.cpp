// The import page and the Obsidian card as a person reaches them: the
// settings hub's destinations in the program's own root composition, over a
// real store and database, history folders written into a temporary home
// and a vault folder made by the test.
#include "core/conversa/app_state.h"
#include "core/documentos/cofre_obsidian.h"
#include "core/documentos/importador.h"
#include "core/extensoes/mcp.h"
#include "core/ferramentas/permissoes.h"
#include "data/banco/db.h"
#include "data/preferencias/cofre_seguro.h"
#include "data/preferencias/store.h"
#include "support/historicos_reais.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"
#include "ui/config/servicos_dos_ajustes.h"
#include "ui/conta/servicos_da_conta.h"
#include "ui/provedores/servicos_dos_provedores.h"
#include "ui/documentos/cartao_obsidian.h"
#include "ui/documentos/importar_page.h"
#include "ui/extensoes/servicos_das_extensoes.h"
#include "ui/documentos/servicos_dos_documentos.h"
#include "ui/raiz/controle_da_tela.h"
#include "ui/raiz_na_tela.h"
#include "ui/zade/servicos_do_zade.h"

#include <QInputMethodEvent>
#include <QQmlApplicationEngine>
#include <gtest/gtest.h>

namespace {

// One line of a Claude history. The type doubles as the message's role, and dump without an indent
// keeps the object on a single line, so results can be joined with + into a file of one record per
// line.
QByteArray linhaClaude(const char *tipo, const QString &texto, const QString &sessao) {
  Json j{{"type", tipo}, {"sessionId", json::u8(sessao)}, {"message", {{"role", tipo}, {"content", json::u8(texto)}}}};
  return QByteArray::fromStdString(j.dump()) + '\n';
}

// Each test runs once per theme, the parameter being the theme's name. The service singletons
// outlive the fixture, so SetUp points their hooks at this object's members and TearDown must take
// them back.
class TelaDosDocumentos : public ComPastas, public ::testing::WithParamInterface<const char *> {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    tela::prepararGraficos();
    cofre = std::make_shared<CofreEmMemoria>();
    store = std::make_unique<Store>(pastas.suporte, cofre);
    // The store is initialised to the end before anything is built on it; the permissions load
    // from it a few lines below.
    rodar(store->init());
    db = std::make_unique<Db>(pastas.suporte);
    estado = std::make_unique<AppState>(*store, *db);
    casa = home(QStringLiteral("historicos"));
    // The importer looks for histories under this test's own folder, so what escrever puts there
    // is what the page can find.
    importador = std::make_unique<Importador>(casa, casa + QStringLiteral("/dados"));
    permissoes = std::make_unique<Permissoes>(*store);
    permissoes->carregar();
    mcp = std::make_unique<Mcp>(*store, *permissoes);
    // An empty hook, so nothing is written when Mcp hands over its text.
    mcp->gravarRetrato = [](QString) {};
    GanchosDasExtensoes &x = ServicosDasExtensoes::instance().ganchos;
    // Hooks are put back to their defaults before being filled, so none set by an earlier test
    // stays behind. The same is done for the other services below.
    x = GanchosDasExtensoes();
    x.estado = [this]() -> AppState & { return *estado; };
    x.mcp = [this]() -> Mcp & { return *mcp; };
    // What the vault asks to save goes to the real store, which lets the Obsidian test read it
    // back. The coroutine reaches this through the stored lambda, so the hook must stay in place
    // until a write under way has ended.
    CofreObsidian::instance().ganchos.gravarPreferencia = [this](QString t) -> QCoro::Task<void> {
      co_await store->setCofreObsidian(t);
    };

    ServicosDaConta::instance().ganchos = GanchosDaConta();

    ServicosDosProvedores::instance().ganchos = GanchosDosProvedores();
    ServicosDaConta::instance().ganchos.estado = [this]() -> AppState & { return *estado; };
    ServicosDosProvedores::instance().ganchos.estado = [this]() -> AppState & { return *estado; };
    // Unlike the other services, these hooks are kept aside and put back by TearDown instead of
    // being left at their defaults.
    _zade = ServicosDoZade::instance().ganchos;
    ServicosDoZade::instance().ganchos = GanchosDoZade();
    ServicosDoZade::instance().ganchos.estado.configurado = [] { return true; };
    GanchosDosAjustes &g = ServicosDosAjustes::instance().ganchos;
    g = GanchosDosAjustes();
    g.estado = [this]() -> AppState & { return *estado; };
    g.paginas.importar = [] { return QStringLiteral("qrc:/qt/qml/Vexora/Documentos/ImportarPage.qml"); };
    g.paginas.habilidades = [] { return QStringLiteral("qrc:/qt/qml/Vexora/Extensoes/HabilidadesPage.qml"); };
    GanchosDosDocumentos &d = ServicosDosDocumentos::instance().ganchos;
    d.estado = [this]() -> AppState & { return *estado; };
    d.importador = [this]() -> const Importador & { return *importador; };
    // Stands in for the folder picker: it records the confirm label it was given and answers with
    // escolhida, where an empty optional means the person cancelled. A test sets escolhida before
    // it clicks.
    d.escolherPasta = [this](QString confirmar) -> QCoro::Task<std::optional<QString>> {
      confirmacoes << confirmar;
      co_return escolhida;
    };

    // The window is opened last, once every hook is in place, because the interface may call them
    // as soon as it loads. Warnings are gathered in avisos from here on.
    janela = tela::abrirRaiz(motor, controle, avisos, QSize(1180, 800), modo());
    ASSERT_TRUE(janela);
  }
  void TearDown() override {
    // Any warning gathered during the test fails it, even when the test's own checks passed.
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(u'\n').toStdString();
    // The page is closed and the window settles while the hooks still answer; clearing them first
    // could leave the page calling empty ones.
    controle.fecharPagina();
    tela::assentar(janela);
    motor.deleteLater();
    // The controller is a member of this fixture, so the global pointer to it must not outlive the
    // test.
    ControleDaTela::instalar(nullptr);
    ServicosDoZade::instance().ganchos = _zade;
    ServicosDaConta::instance().ganchos = GanchosDaConta();
    ServicosDosProvedores::instance().ganchos = GanchosDosProvedores();
    ServicosDosAjustes::instance().ganchos = GanchosDosAjustes();
    ServicosDosDocumentos::instance().ganchos = GanchosDosDocumentos();
    ServicosDasExtensoes::instance().ganchos = GanchosDasExtensoes();
    // Disconnecting comes before the hooks are cleared, since it empties the saved vault through
    // gravarPreferencia, and before the store goes.
    rodar(CofreObsidian::instance().desconectar());
    CofreObsidian::instance().ganchos = CofreObsidian::Ganchos();
    // The pointers are tested because TearDown also runs after a SetUp that threw before creating
    // them.
    if (mcp) rodar(mcp->fecharTodos());
    // Pending writes are waited for before the base class finishes with the folders they go to.
    if (store) rodar(store->gravado());
    ComPastas::TearDown();
  }

  // Writes a file under casa, creating its parent folders and replacing earlier content. A failed
  // ASSERT leaves only this helper, not the test that called it.
  void escrever(const QString &rel, const QByteArray &bytes) {
    const QString caminho = QDir(casa).filePath(rel);
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }
  // Three Claude conversations over two project folders, one of Codex and one of Gemini. The
  // counts the tests expect, such as "3 conversas encontradas", come from these files, so adding
  // one changes them.
  void historicos() {
    escrever(QStringLiteral(".claude/projects/-obra/a.jsonl"),
             linhaClaude("user", QStringLiteral("Corrigir o build do instalador"), QStringLiteral("s-a")) +
                 linhaClaude("assistant", QStringLiteral("Vou olhar o CMake."), QStringLiteral("s-a")));
    // The word "migração" appears only here, in the second question and not in the first, so the
    // search test can tell a match on message text from a match on a title.
    escrever(QStringLiteral(".claude/projects/-obra/b.jsonl"),
             linhaClaude("user", QStringLiteral("Escrever testes da fila"), QStringLiteral("s-b")) +
                 linhaClaude("assistant", QStringLiteral("Certo."), QStringLiteral("s-b")) +
                 linhaClaude("user", QStringLiteral("E a migração do banco?"), QStringLiteral("s-b")));
    escrever(QStringLiteral(".claude/projects/-site/c.jsonl"),
             linhaClaude("user", QStringLiteral("Trocar a cor do botão"), QStringLiteral("s-c")));
    escrever(QStringLiteral(".codex/sessions/2026/12/01/rollout-1.jsonl"),
             "{\"type\":\"session_meta\",\"payload\":{\"id\":\"cx\"}}\n"
             "{\"type\":\"event_msg\",\"payload\":{\"type\":\"user_message\",\"message\":\"liste os arquivos\"}}\n");
    escrever(QStringLiteral(".gemini/tmp/h/chats/session-1.jsonl"),
             "{\"sessionId\":\"g\"}\n{\"type\":\"user\",\"content\":[{\"text\":\"oi\"}]}\n{\"type\":\"gemini\",\"content\":\"olá\"}\n");
  }

  QString modo() const { return QString::fromLatin1(GetParam()); }
  QQuickItem *item(const QString &nome) const { return tela::itemVisivel(janela, nome); }
  // qWaitFor keeps the event loop turning, so loads and animations go on while the item is
  // awaited.
  bool esperarItem(const QString &nome, int ms = 5000) {
    return QTest::qWaitFor([&] { return item(nome) != nullptr; }, ms);
  }
  bool clicar(const QString &nome) { return tela::clicar(janela, item(nome)); }
  // A missing item and an item with no text both give an empty string; a test that cares about the
  // difference checks item itself.
  QString textoDe(const QString &nome) { return item(nome) ? item(nome)->property("text").toString() : QString(); }
  // Reads the name a screen reader would get. A missing item yields no interface, hence an empty
  // string.
  QString nomeAcessivel(const QString &nome) {
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(item(nome));
    return a ? a->text(QAccessible::Name) : QString();
  }
  void foto(const QString &nome) {
    tela::assentar(janela);
    tela::foto(janela, QStringLiteral("importar_") + nome + u'_' + modo());
  }
  // Selecting everything first makes the committed text replace what was there. It arrives as one
  // input method event, so accented letters need no key sequence or keyboard layout.
  void digitar(const QString &nome, const QString &texto) {
    QQuickItem *campo = item(nome);
    ASSERT_TRUE(campo) << nome.toStdString();
    campo->forceActiveFocus();
    QMetaObject::invokeMethod(campo, "selectAll");
    QInputMethodEvent escrita;
    escrita.setCommitString(texto);
    QCoreApplication::sendEvent(campo, &escrita);
    tela::assentar(janela);
  }
  // Looked up again on each call, since the page comes and goes with navigation; null while it is
  // not there.
  ImportarState *vm() const {
    QObject *p = tela::achar(janela, QStringLiteral("ImportarPage"));
    return p ? p->property("estado").value<ImportarState *>() : nullptr;
  }
  // Requires the page to exist as well as to have stopped loading, so a page not yet created does
  // not count as ready.
  bool esperarPronto() {
    return QTest::qWaitFor([&] { return vm() && !vm()->carregando(); }, 10000);
  }
  // The text is sought inside the import page, so a bar of the same name elsewhere in the window
  // is not taken for it. With no page or no bar it is empty.
  QString barra() {
    QObject *p = tela::achar(janela, QStringLiteral("ImportarPage"));
    QObject *t = p ? tela::achar(p, QStringLiteral("textoDaBarra")) : nullptr;
    return t ? t->property("text").toString() : QString();
  }
  // Histories that the first search should find must be written before this call. Its ASSERTs end
  // only the helper, so tests go on to check an item of the page.
  void abrirPagina() {
    controle.abrirPagina(QStringLiteral("ajustes-importar"));
    ASSERT_TRUE(esperarItem(QStringLiteral("ImportarPage")));
    ASSERT_TRUE(esperarPronto());
    tela::assentar(janela);
  }

  // Members are destroyed in reverse order, so mcp, permissoes, importador and estado go before
  // the database and the store they were built from. Keep that order when adding one.
  std::shared_ptr<CofreEmMemoria> cofre;
  std::unique_ptr<Store> store;
  std::unique_ptr<Db> db;
  std::unique_ptr<AppState> estado;
  std::unique_ptr<Importador> importador;
  std::unique_ptr<Permissoes> permissoes;
  std::unique_ptr<Mcp> mcp;
  std::optional<QString> escolhida;
  QStringList confirmacoes;
  QString casa;
  ControleDaTela controle{false};
  QQmlApplicationEngine motor;
  QQuickWindow *janela = nullptr;
  QStringList avisos;
  GanchosDoZade _zade;
};

} // namespace

TEST_P(TelaDosDocumentos, SemHistoricosDizOQueProcuraEProcuraDeNovo) {
  abrirPagina();
  EXPECT_TRUE(item(QStringLiteral("importar-nada")));
  EXPECT_TRUE(item(QStringLiteral("importar-sincronizar")));
  foto(QStringLiteral("vazia"));
  historicos();
  // The page was opened over an empty home, so the sources can only appear through this new
  // search.
  ASSERT_TRUE(clicar(QStringLiteral("importar-procurar-novamente")));
  ASSERT_TRUE(esperarItem(QStringLiteral("importar-fonte-gemini-cli")));
  EXPECT_FALSE(item(QStringLiteral("importar-nada")));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("importar-fonte-claude-code")),
            QStringLiteral("Claude Code, 3 conversas encontradas"));
  EXPECT_EQ(nomeAcessivel(QStringLiteral("importar-procurar-novamente")), QStringLiteral("Procurar novamente"));
  foto(QStringLiteral("fontes"));
}

TEST_P(TelaDosDocumentos, EscolheBuscaImportaENaoDuplica) {
  historicos();
  abrirPagina();
  ASSERT_TRUE(item(QStringLiteral("importar-fonte-codex")));
  // Keeping imports up to date marks the source once it is imported.
  ASSERT_TRUE(clicar(QStringLiteral("importar-sincronizar")));
  // The choice reaches the store some time after the click, so it is polled rather than read at
  // once.
  ASSERT_TRUE(QTest::qWaitFor([&] { return store->sincronizarImportacoes(); }, 3000));
  ASSERT_TRUE(clicar(QStringLiteral("importar-fonte-claude-code")));
  ASSERT_TRUE(esperarPronto());
  ASSERT_TRUE(esperarItem(QStringLiteral("importar-conversa-2")));
  EXPECT_FALSE(item(QStringLiteral("importar-procurar-novamente")));
  EXPECT_EQ(textoDe(QStringLiteral("importar-contagem")), QStringLiteral("3 conversas"));

  // A message's words find its conversation, the title's too.
  digitar(QStringLiteral("importar-busca"), QStringLiteral("MIGRAÇÃO"));
  EXPECT_EQ(textoDe(QStringLiteral("importar-contagem")), QStringLiteral("1 conversas"));
  ASSERT_TRUE(clicar(QStringLiteral("importar-conversa-0")));
  EXPECT_EQ(vm()->selecionadas(), 1);
  ASSERT_TRUE(clicar(QStringLiteral("importar-limpar-busca")));
  EXPECT_EQ(textoDe(QStringLiteral("importar-contagem")), QStringLiteral("3 conversas"));
  // One conversation is still selected from the filtered list. Selecting the visible ones must add
  // the other two and leave it selected: a toggle would give 2 and a double count 4.
  ASSERT_TRUE(clicar(QStringLiteral("importar-selecionar-visiveis")));
  EXPECT_EQ(vm()->selecionadas(), 3);
  EXPECT_EQ(textoDe(QStringLiteral("importar-botao")), QStringLiteral("Importar 3"));
  foto(QStringLiteral("fonte"));
  ASSERT_TRUE(clicar(QStringLiteral("importar-botao")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return barra() == QStringLiteral("3 conversas novas ou atualizadas"); }, 10000));
  // A finished import empties the selection, and the footer that holds the button goes with it.
  // The rows stay, now marked as already imported.
  EXPECT_EQ(vm()->selecionadas(), 0);
  EXPECT_FALSE(item(QStringLiteral("importar-rodape")));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(item(QStringLiteral("importar-ja-importada-%1").arg(i))) << i;
  EXPECT_TRUE(nomeAcessivel(QStringLiteral("importar-conversa-0")).contains(QStringLiteral("Já importada")));
  const QList<Conversation> guardadas = rodar(db->listConversations());
  EXPECT_EQ(guardadas.size(), 3);
  foto(QStringLiteral("importadas"));

  // The same three again write nothing.
  ASSERT_TRUE(clicar(QStringLiteral("importar-selecionar-visiveis")));
  ASSERT_TRUE(clicar(QStringLiteral("importar-botao")));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return barra() == QStringLiteral("Nada duplicado: este histórico já estava no Vexora."); }, 10000));

  ASSERT_TRUE(clicar(QStringLiteral("importar-voltar")));
  ASSERT_TRUE(esperarItem(QStringLiteral("importar-sincronizada-claude-code")));
  // Only the source that was actually imported is marked. Codex was found as well, but turning the
  // option on does not enrol it.
  EXPECT_FALSE(item(QStringLiteral("importar-sincronizada-codex")));
  EXPECT_EQ(store->fontesDeImportacaoSincronizadas(), QSet<QString>{QStringLiteral("claude-code")});
}

// The three tools themselves wrote the histories: the page lists the
// three sources and imports each one's conversation with its roles, title
// and texts, and a second import writes nothing.
TEST_P(TelaDosDocumentos, ImportaOQueAsFerramentasDeVerdadeEscreveram) {
  // The tools get casa as their home, the same folder the importer searches.
  HistoricosReais clis(aoLadoDoTeste(VEXORA_CLIS), casa);
  ASSERT_TRUE(clis.instaladas()) << "run scripts/setup to install the tools of tools/clis/npm";
  const QList<std::array<QString, 3>> casos{
      {QStringLiteral("claude-code"), QStringLiteral("Revise o instalador"), QStringLiteral("O instalador está certo.")},
      {QStringLiteral("codex"), QStringLiteral("Conte as linhas do README"), QStringLiteral("São 120 linhas.")},
      {QStringLiteral("gemini-cli"), QStringLiteral("Traduza bom dia"), QStringLiteral("Good morning.")},
  };
  // Every tool runs before the page opens, so its first search already sees the three histories.
  // On failure the tool's own output is printed.
  for (const auto &[fonte, pergunta, resposta] : casos)
    ASSERT_TRUE(rodar(clis.turno(fonte, pergunta, resposta))) << fonte.toStdString() << ": " << clis.saida.toStdString();
  abrirPagina();
  for (const auto &[fonte, pergunta, resposta] : casos) {
    SCOPED_TRACE(fonte.toStdString());
    ASSERT_TRUE(esperarItem(QStringLiteral("importar-fonte-") + fonte));
    ASSERT_TRUE(clicar(QStringLiteral("importar-fonte-") + fonte));
    ASSERT_TRUE(esperarPronto());
    ASSERT_TRUE(esperarItem(QStringLiteral("importar-conversa-0")));
    // One turn must give exactly one conversation: a second row would mean a session was split or
    // counted twice.
    EXPECT_FALSE(item(QStringLiteral("importar-conversa-1")));
    EXPECT_TRUE(nomeAcessivel(QStringLiteral("importar-conversa-0")).contains(pergunta));
    if (fonte == u"codex") foto(QStringLiteral("fonte_real"));
    // The same clicks are made twice; the first pass must report one new conversation and the
    // second nothing duplicated.
    for (const char *vez : {"primeira", "segunda"}) {
      ASSERT_TRUE(clicar(QStringLiteral("importar-selecionar-visiveis")));
      ASSERT_TRUE(clicar(QStringLiteral("importar-botao")));
      const QString esperado = std::string(vez) == "primeira"
                                   ? QStringLiteral("1 conversas novas ou atualizadas")
                                   : QStringLiteral("Nada duplicado: este histórico já estava no Vexora.");
      ASSERT_TRUE(QTest::qWaitFor([&] { return barra() == esperado; }, 10000)) << vez << ": " << barra().toStdString();
    }
    // The history is read again straight from the importer to work out the local id. Finding the
    // conversation in the database under it shows that the id comes out the same on a separate
    // read, which is what keeps repeated imports from duplicating.
    const QList<ConversaDeFora> lidas = rodar(importador->ler(fonte));
    ASSERT_EQ(lidas.size(), 1);
    const QString id = Importador::idLocal(lidas[0]);
    const auto c = rodar(db->getConversation(id));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->title, pergunta);
    QStringList textos;
    for (const Message &m : rodar(db->listMessages(id))) textos << m.role + u':' + m.text();
    // The whole list is compared, so an extra message, such as context a tool adds by itself,
    // fails the test just as a wrong role or order does.
    EXPECT_EQ(textos, (QStringList{QStringLiteral("user:") + pergunta, QStringLiteral("assistant:") + resposta}));
    // Back to the list of sources, where the next turn of the loop finds its button.
    ASSERT_TRUE(clicar(QStringLiteral("importar-voltar")));
  }
  // One conversation per tool, even though each was imported twice.
  EXPECT_EQ(rodar(db->listConversations()).size(), 3);
}

TEST_P(TelaDosDocumentos, CartaoDoObsidianConectaTestaETiraOCofre) {
  controle.abrirPagina(QStringLiteral("ajustes-habilidades"));
  ASSERT_TRUE(esperarItem(QStringLiteral("HabilidadesPage")));
  ASSERT_TRUE(clicar(QStringLiteral("habilidades-aba-conexao")));
  // A longer wait than the default five seconds, for a tab that is only now being opened.
  ASSERT_TRUE(esperarItem(QStringLiteral("obsidian-cartao"), 15000));
  EXPECT_EQ(textoDe(QStringLiteral("obsidian-nome")), QStringLiteral("Nenhum cofre conectado"));
  EXPECT_FALSE(item(QStringLiteral("obsidian-testar")));
  foto(QStringLiteral("obsidian_nenhum"));
  auto esperarMensagem = [&](const QString &m) {
    return QTest::qWaitFor([&] { return textoDe(QStringLiteral("obsidian-mensagem")) == m; }, 5000);
  };

  // This local path hides the fixture's member of the same name, which is the in-memory vault
  // given to the store.
  const QString cofre = home(QStringLiteral("Meu Cofre"));
  QDir().mkpath(cofre + QStringLiteral("/.obsidian"));
  // One note lies in a subfolder, so the expected 3 also shows that the count goes down into
  // folders. The files are empty and still count.
  for (const char *n : {"a.md", "b/c.md", "d.md"}) {
    QDir().mkpath(QFileInfo(cofre + u'/' + QString::fromUtf8(n)).path());
    QFile f(cofre + u'/' + QString::fromUtf8(n));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  escolhida = cofre;
  ASSERT_TRUE(clicar(QStringLiteral("obsidian-escolher")));
  ASSERT_TRUE(esperarMensagem(QStringLiteral("3 notas encontradas.")));
  EXPECT_EQ(confirmacoes, QStringList{QStringLiteral("Usar esta pasta")});
  EXPECT_EQ(textoDe(QStringLiteral("obsidian-nome")), QStringLiteral("Meu Cofre"));
  EXPECT_EQ(textoDe(QStringLiteral("obsidian-escolher")), QStringLiteral("Trocar pasta"));
  EXPECT_TRUE(store->cofreObsidian().contains(QStringLiteral("Meu Cofre")));
  foto(QStringLiteral("obsidian_conectado"));

  // A cancelled picker changes nothing and clears the message.
  escolhida.reset();
  ASSERT_TRUE(clicar(QStringLiteral("obsidian-escolher")));
  // The message item itself must go, not just its text, so its absence is awaited.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !item(QStringLiteral("obsidian-mensagem")); }, 3000));
  EXPECT_EQ(CofreObsidian::instance().raiz(), cofre);

  // A folder without .obsidian is accepted with a warning rather than refused: it becomes the
  // connected vault, which the next steps rely on.
  const QString solta = home(QStringLiteral("solta"));
  QDir().mkpath(solta);
  escolhida = solta;
  ASSERT_TRUE(clicar(QStringLiteral("obsidian-escolher")));
  ASSERT_TRUE(esperarMensagem(QStringLiteral("0 notas encontradas. Esta pasta não tem a configuração do Obsidian "
                                             "(.obsidian) — confira se escolheu a pasta do cofre.")));
  foto(QStringLiteral("obsidian_aviso"));
  // The folder is removed while connected, so the test button meets a path that no longer exists.
  QDir(solta).removeRecursively();
  ASSERT_TRUE(clicar(QStringLiteral("obsidian-testar")));
  ASSERT_TRUE(esperarMensagem(QStringLiteral("Não consegui ler a pasta. Escolha de novo.")));
  // A failed reading reports the problem but keeps the vault configured; only disconnecting clears
  // it, on screen and in the store.
  EXPECT_TRUE(CofreObsidian::instance().configurado());
  EXPECT_EQ(nomeAcessivel(QStringLiteral("obsidian-desconectar")), QStringLiteral("Desconectar"));

  ASSERT_TRUE(clicar(QStringLiteral("obsidian-desconectar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return textoDe(QStringLiteral("obsidian-nome")) == QStringLiteral("Nenhum cofre conectado"); }, 3000));
  EXPECT_FALSE(item(QStringLiteral("obsidian-testar")));
  EXPECT_FALSE(item(QStringLiteral("obsidian-mensagem")));
  EXPECT_TRUE(store->cofreObsidian().isEmpty());
}

// These values become the theme passed to the window and the ending of each picture's name, so the
// two runs do not overwrite each other's pictures.
INSTANTIATE_TEST_SUITE_P(Temas, TelaDosDocumentos, ::testing::Values("claro", "escuro"));
