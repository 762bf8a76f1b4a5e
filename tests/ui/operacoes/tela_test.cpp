// The service panel in the program's root, against the account stand-in's
// panel routes on the loopback: the seven sections from the menu and the
// home, the actions one at a time, the capabilities, the refusals, the
// overlapping loads, the editors, the picture change and bad answers.
#include "core/conversa/app_state.h"
#include "support/pastas_de_teste.h"
#include "tools/servico/painel_falso.h"
#include "tools/servico/servico_da_conta.h"
#include "ui/admin/admin_ui.h"
#include "ui/modulos_qml.h"
#include "ui/operacoes/imagem_do_agente.h"
#include "ui/operacoes/painel_admin_page.h"
#include "ui/raiz/controle_da_tela.h"
#include "ui/raiz_da_admin.h"
#include "ui/admin/marcas_na_tela.h"
#include "ui/tela.h"

#include <QAccessible>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QQmlApplicationEngine>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Every test gets a new service, controller and engine, in each theme. The tests act on the page
// or straight on its state object, then compare the rows shown with the requests the service
// recorded, so both what a person sees and what is sent are covered.
class Painel : public ComPastas, public ::testing::WithParamInterface<const char *> {
protected:
  void SetUp() override {
    ComPastas::SetUp();
    tela::prepararGraficos();
    // The account must exist before the program is linked to it, since its key is what the link
    // uses.
    chave = raizDaAdmin::criarAdministrador(servico);
    ASSERT_FALSE(chave.isEmpty());

    raizDaAdmin::ligarConta(servico, chave);
    GanchosDaAdmin &g = ganchosDaAdmin();
    // A fixed instant keeps anything worked out from the current time the same in every run.
    g.agora = [] { return QDateTime::fromSecsSinceEpoch(1'767'000'000); };
    // Stands in for the system's file dialog, which a test could not answer. It returns whatever
    // escolhido holds when it is called, so a test fills that in before starting the picture
    // change.
    ganchosDoPainel().escolherArquivos = [this](QString) -> QCoro::Task<QStringList> {
      ++escolhas;
      co_return escolhido;
    };

    // The window is opened last, so the pages it creates already find the account linked and the
    // hooks in place.
    janela = raizDaAdmin::abrir(qml, controle, avisosQml, GetParam(), QSize(1180, 860));
    ASSERT_TRUE(janela) << avisosQml.join(QLatin1Char('\n')).toStdString();
  }
  void TearDown() override {
    raizDaAdmin::fechar(controle, janela, avisosQml);
    // The file hook captures this fixture, so it is replaced once the window that could call it is
    // closed.
    ganchosDoPainel() = GanchosDoPainel();
    ComPastas::TearDown();
  }

  PainelFalso &falso() { return servico.painel(); }
  QQuickItem *item(const QString &nome) const { return tela::itemVisivel(janela, nome); }
  bool clicar(const QString &nome) { return tela::clicar(janela, item(nome)); }
  // Each picture is also a check: a mark on screen that has no icon fails the test, named with the
  // picture it was found in.
  void foto(const QString &nome) {
    tela::assentar(janela);
    tela::foto(janela, nome + QLatin1Char('-') + QString::fromLatin1(GetParam()));
    const QStringList soltas = marcas::semIcone(janela);
    EXPECT_TRUE(soltas.isEmpty()) << nome.toStdString() << ": " << soltas.join(QLatin1Char(' ')).toStdString();
  }
  // Looked up afresh on every call because the state belongs to the open page and goes away with
  // it. It is null while no panel page is visible, so a pointer kept across a page change would
  // dangle.
  PainelAdminPageState *vm() {
    QQuickItem *p = item(QStringLiteral("PainelAdminPage"));
    return p ? p->findChild<PainelAdminPageState *>() : nullptr;
  }
  bool pronto() {
    // The null check matters while the page is still being created. A load that ends in an error
    // also counts as ready, so tests look at erro() for themselves.
    return QTest::qWaitFor([&] { return vm() && !vm()->carregando(); }, 10000);
  }
  // Opens a section as the rail opens a menu entry.
  bool abrir(const char *titulo) {
    controle.abrirPagina(QStringLiteral("admin-") + QString::fromUtf8(titulo));
    return pronto();
  }
  // An accepted action is followed by a reload, so idle means that neither of the two is still
  // running.
  bool ocioso() {
    return QTest::qWaitFor([&] { return vm() && vm()->agindo().isEmpty() && !vm()->carregando(); }, 10000);
  }
  QString texto(const QString &nome) { return item(nome) ? item(nome)->property("text").toString() : QString(); }
  // Titles of the rows after the search, the chip and the view have been applied, in the order
  // shown.
  QStringList titulos() {
    QStringList r;
    for (const LinhaDoPainel &l : vm()->linhas()->linhas()) r << l.titulo;
    return r;
  }
  // Gives -1 when no row has that title. The position is only good until the next reload or
  // filter, so tests ask again after an action.
  int linha(const QString &titulo) { return int(titulos().indexOf(titulo)); }
  // Bodies of the actions the service received for a section, in order of arrival. This is how the
  // tests prove that something was sent, or was not.
  QList<QJsonObject> acoes(const QString &secao) {
    QList<QJsonObject> r;
    for (const ServicoDaConta::Pedido &p :
         servico.pedidosDe(QStringLiteral("POST /v1/qb/admin/painel/") + secao + QStringLiteral("/acao")))
      r << p.json();
    return r;
  }
  // How often a section has been loaded. Tests compare it before and after a step to see whether
  // the step caused a reload.
  int cargas(const QString &secao) {
    return int(servico.pedidosDe(QStringLiteral("GET /v1/qb/admin/painel/") + secao).size());
  }
  QString barra() { return texto(QStringLiteral("painel-barra-texto")); }
  // The editor open now, filled with these texts, saved.
  void salvarEditor(const QHash<QString, QString> &textos) {
    ASSERT_TRUE(tela::aberto(janela, QStringLiteral("painel-editor")));
    tela::assentar(janela);
    // A key may name a one-line field or a larger text area, so both object names are tried before
    // the helper gives up. A failed assertion leaves only this helper, not the test that called
    // it.
    for (auto it = textos.begin(); it != textos.end(); ++it) {
      QQuickItem *c = item(QStringLiteral("painel-campo-") + it.key());
      if (!c) c = item(QStringLiteral("painel-area-") + it.key());
      ASSERT_TRUE(c) << it.key().toStdString();
      c->setProperty("text", it.value());
    }
    ASSERT_TRUE(clicar(QStringLiteral("painel-editor-salvar")));
  }

  // Declared first and so destroyed last: the engine and its pages are gone before the service
  // they talk to.
  ServicoDaConta servico;
  QString chave;
  ControleDaTela controle{false};
  QQmlApplicationEngine qml;
  QQuickWindow *janela = nullptr;
  QStringList avisosQml;
  QStringList escolhido;
  // Counts how often the file dialog would have opened.
  int escolhas = 0;
};

} // namespace

// Each of the seven entries opens its section with its translated title;
// the home's "Operação" tiles open the same page.
TEST_P(Painel, CadaEntradaAbreSuaSecao) {
  const struct {
    const char *titulo, *secao, *primeira;
  } entradas[] = {{"Servidores MCP", "mcps", "Busca na web"},
                  {"Frota de agentes", "frota", "Lia"},
                  {"Motores", "motores", "borvela"},
                  {"Regras e ferramentas", "regras", "Responder em português"},
                  {"Tarefas", "tarefas", "Falha ao anexar PDF"},
                  {"Uso e custos", "uso", "claude-sonnet"},
                  {"Runtime", "runtime", "cache"}};
  for (const auto &e : entradas) {
    ASSERT_TRUE(abrir(e.titulo)) << e.titulo;
    EXPECT_EQ(vm()->secao(), QString::fromLatin1(e.secao));
    EXPECT_EQ(vm()->erro(), QString()) << e.titulo;
    EXPECT_EQ(texto(QStringLiteral("admin-titulo")), QString::fromUtf8(e.titulo));
    ASSERT_FALSE(titulos().isEmpty()) << e.titulo;
    // The first row is known from the service's sample data, so a match shows that the right
    // section was loaded and kept in order.
    EXPECT_EQ(titulos().first(), QString::fromUtf8(e.primeira));
    EXPECT_TRUE(item(QStringLiteral("painel-linha-0"))) << e.titulo;
    // The search field names itself; its placeholder need not.
    QStringList faltas = tela::faltasDeAcessibilidade(janela);
    // A status tag is read by its own name; its inner text is ignored.
    QSet<QString> tags;
    // An object with both a "texto" and a "tom" property is taken for a status tag, and its text
    // is collected to recognise the complaints about its inner label.
    tela::cadaObjeto(janela, [&](QObject *o) {
      if (o->property("texto").isValid() && o->property("tom").isValid()) tags << o->property("texto").toString();
    });
    // Only placeholders and complaints that match a tag's text word for word are dropped. Other
    // unnamed items stay in the list and fail the comparison.
    faltas.removeIf([&](const QString &f) {
      if (f.startsWith(u"QQuickPlaceholderText")) return true;
      for (const QString &t : tags)
        if (f == QStringLiteral("QQuickText ") + t + QStringLiteral(": texto escondido do leitor de tela")) return true;
      return false;
    });
    EXPECT_EQ(faltas, QStringList()) << e.titulo;
    foto(QStringLiteral("painel_") + QString::fromLatin1(e.secao));
    // Closed before the next entry opens, so that vm() cannot find the former section's state and
    // take it as ready.
    controle.fecharPagina();
    tela::assentar(janela);
  }
  // The home's tile (after the usage report's), in English: the translated title.
  controle.abrirPagina(QStringLiteral("admin-Visão geral"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("admin-operacao-1")); }, 10000));
  ASSERT_TRUE(clicar(QStringLiteral("admin-operacao-1")));
  ASSERT_TRUE(pronto());
  EXPECT_EQ(vm()->secao(), QStringLiteral("mcps"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return texto(QStringLiteral("admin-titulo")) == u"Servidores MCP"; }, 3000));
  QTest::keyClick(janela, Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !vm(); }, 3000));
}

// The task queue with every capability: the menu's three entries send
// {"id"} once each; while one runs the row spins and another entry sends
// nothing; "Alteração salva." comes before the reload.
TEST_P(Painel, TarefasUmaAcaoPorVez) {
  ASSERT_TRUE(abrir("Tarefas"));
  // The last field holds the answer back until soltar is called. Without it the action could end
  // before the test has looked at the running state.
  falso().roteirizar(QStringLiteral("POST /tarefas/acao"), {200, {}, true});
  const int antes = cargas(QStringLiteral("tarefas"));
  QQuickItem *l0 = item(QStringLiteral("painel-linha-0"));
  ASSERT_TRUE(l0);
  // Every row has an item with this name, so the search starts at the first row and not at the
  // window.
  QQuickItem *menu = tela::achar<QQuickItem>(l0, QStringLiteral("painel-menu"));
  ASSERT_TRUE(tela::clicar(janela, menu));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("painel-menu-da-linha")));
  const QVariantList entradas = vm()->entradas(0);
  ASSERT_EQ(entradas.size(), 3);
  EXPECT_EQ(entradas[1].toMap().value("rotulo").toString(), QStringLiteral("Recolocar na fila"));
  // The entry is chosen on the state object, which leaves the menu open, and Escape closes it.
  vm()->escolher(0, QStringLiteral("approve"));
  QTest::keyClick(janela, Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return falso().seguradas(QStringLiteral("POST /tarefas/acao")) == 1; }, 5000));
  // The running action is known by the kind of row and its id, which is how the right row gets the
  // spinner.
  EXPECT_EQ(vm()->agindo(), QStringLiteral("tarefa:t1"));
  tela::assentar(janela);
  // The row is fetched again and not taken from l0, since the list may have rebuilt its items
  // meanwhile.
  EXPECT_TRUE(tela::visivel(tela::achar<QQuickItem>(item(QStringLiteral("painel-linha-0")), QStringLiteral("painel-progresso"))));
  vm()->escolher(1, QStringLiteral("complete"));
  // Nothing is expected to happen, so there is no event to wait for. The pause gives a wrongly
  // sent request time to arrive.
  QTest::qWait(100);
  EXPECT_EQ(acoes(QStringLiteral("tarefas")).size(), 1);
  foto(QStringLiteral("painel_tarefas_agindo"));
  ASSERT_TRUE(falso().soltar(QStringLiteral("POST /tarefas/acao")));
  ASSERT_TRUE(ocioso());
  EXPECT_EQ(barra(), QStringLiteral("Alteração salva."));
  // Exactly one more load than before: the accepted action reloads the section once, and the
  // refused second choice adds none.
  EXPECT_EQ(cargas(QStringLiteral("tarefas")), antes + 1);
  ASSERT_EQ(acoes(QStringLiteral("tarefas")).size(), 1);
  EXPECT_EQ(acoes(QStringLiteral("tarefas"))[0],
            QJsonObject({{"acao", "approve"}, {"dados", QJsonObject{{"id", "t1"}}}}));
  vm()->escolher(2, QStringLiteral("requeue"));
  ASSERT_TRUE(ocioso());
  EXPECT_EQ(acoes(QStringLiteral("tarefas")).size(), 2);
  // Read from the service's own data, which shows that the action reached it and was carried out,
  // not just that a request went out.
  EXPECT_EQ(falso().secoes["tarefas"]["bugs"].toArray()[2].toObject()["status"].toString(), QStringLiteral("pending"));
}

// Capabilities as the service lists them: a text allows nothing (telemetry
// header, no add button, empty menus); "edit" without "toggle" shows no
// switch; 100,000 tasks give 80 rows and counters of all of them.
TEST_P(Painel, CapacidadesDecidemOQueSeOferece) {
  // A text where the service should send a list. It names a real action, yet it must not allow it.
  falso().capacidades[QStringLiteral("tarefas")] = QStringLiteral("approve");
  falso().gerarTarefas(100'000);
  ASSERT_TRUE(abrir("Tarefas"));
  EXPECT_TRUE(vm()->somenteLeitura());
  EXPECT_EQ(texto(QStringLiteral("painel-cabecalho-texto")),
            QStringLiteral("Telemetria operacional em tempo real. Esta seção não altera a origem dos dados."));
  EXPECT_TRUE(vm()->entradas(0).isEmpty());
  // Only the rows are capped. The counters and the result count cover the whole list, the 100,000
  // generated tasks and the three of the sample.
  EXPECT_EQ(vm()->linhas()->rowCount(), 80);
  EXPECT_EQ(vm()->contadores()[0].toMap().value("valor").toString(), QStringLiteral("100003"));
  EXPECT_EQ(vm()->contagem(), QStringLiteral("100003 resultados"));
  // One keystroke filters the whole list.
  QQuickItem *campo = item(QStringLiteral("painel-busca"));
  ASSERT_TRUE(campo);
  campo->forceActiveFocus();
  QTest::keyClick(janela, Qt::Key_9);
  EXPECT_EQ(vm()->busca(), QStringLiteral("9"));
  // The filter must run over all the tasks and not just the 80 rows: some match the digit 9 and
  // some do not.
  EXPECT_LT(vm()->visiveisDaBase(), 100'003);
  EXPECT_GT(vm()->visiveisDaBase(), 0);
  foto(QStringLiteral("painel_tarefas_telemetria"));
  controle.fecharPagina();
  tela::assentar(janela);

  // The number 1 is kept as the text "1", so pode("1") is true and a stray element does not spoil
  // the rest of the list.
  falso().capacidades[QStringLiteral("regras")] = QJsonArray{"edit", 1};
  ASSERT_TRUE(abrir("Regras e ferramentas"));
  EXPECT_FALSE(vm()->somenteLeitura());
  EXPECT_TRUE(vm()->pode(QStringLiteral("1")));
  EXPECT_FALSE(item(QStringLiteral("painel-adicionar")));
  // The switch needs "toggle" of its own, and "edit" does not imply it. It is checked in the row's
  // data and again on screen.
  for (const LinhaDoPainel &l : vm()->linhas()->linhas()) EXPECT_FALSE(l.temSwitch);
  EXPECT_FALSE(tela::visivel(tela::achar<QQuickItem>(item(QStringLiteral("painel-linha-0")), QStringLiteral("painel-switch"))));
}

// A refused action shows its sentence on the error bar and the section
// stays as loaded; a load the person starts, held, is not the one shown
// once the action's later reload has answered.
TEST_P(Painel, RecusaERecargasSobrepostas) {
  ASSERT_TRUE(abrir("Tarefas"));
  // Answers a single action with the refusal. The later action in this test gets the service's
  // normal answer.
  falso().roteirizar(QStringLiteral("POST /tarefas/acao"),
                     {403, QByteArrayLiteral(R"({"error": {"message": "Ação negada pela auditoria.", "type": "forbidden"}})"), false});
  const int antes = cargas(QStringLiteral("tarefas"));
  vm()->escolher(0, QStringLiteral("approve"));
  ASSERT_TRUE(ocioso());
  // A refused action changed nothing, so the section is not loaded again and the rows stay.
  EXPECT_EQ(cargas(QStringLiteral("tarefas")), antes);
  EXPECT_FALSE(barra().isEmpty());
  EXPECT_NE(barra(), QStringLiteral("Alteração salva."));
  EXPECT_TRUE(item(QStringLiteral("painel-barra"))->property("erro").toBool());
  EXPECT_EQ(vm()->linhas()->rowCount(), 3);
  // The refusal belongs to the bar. The section's own error would replace the rows that are still
  // valid.
  EXPECT_EQ(vm()->erro(), QString());
  foto(QStringLiteral("painel_acao_recusada"));

  // Holds back only the next load. The reload that follows the action is answered at once, so the
  // newer answer arrives before the older one.
  falso().roteirizar(QStringLiteral("GET /tarefas"), {200, {}, true});
  vm()->carregar();
  ASSERT_TRUE(QTest::qWaitFor([&] { return falso().seguradas(QStringLiteral("GET /tarefas")) == 1; }, 5000));
  // The action itself is not allowed: the test calls the frame directly.
  vm()->agir(QStringLiteral("complete"), {{"id", "t1"}}, QStringLiteral("tarefa:t1"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return vm()->agindo().isEmpty(); }, 5000));
  EXPECT_EQ(vm()->dados()["bugs"][0]["status"], "done");
  ASSERT_TRUE(falso().soltar(QStringLiteral("GET /tarefas")));
  // Leaves time for the older answer to arrive. The state must drop it, or the finished task would
  // turn back to how it was before the action.
  QTest::qWait(200);
  EXPECT_EQ(vm()->dados()["bugs"][0]["status"], "done");
  // The dropped answer must not leave the page marked as loading either.
  EXPECT_FALSE(vm()->carregando());
}

// MCP servers: "Protegido" without "configurable"; switching off asks and
// "Cancelar" sends nothing; switching on does not ask; a new server sends
// "porta" 0 for "abc" and 8080 for " 8080 "; an edit sends three keys.
TEST_P(Painel, ServidoresMcp) {
  ASSERT_TRUE(abrir("Servidores MCP"));
  // Rows are found by title, so the checks do not depend on the order the service lists them in.
  const int nucleo = linha(QStringLiteral("Núcleo")), busca = linha(QStringLiteral("Busca na web")),
            banco = linha(QStringLiteral("Banco de dados"));
  EXPECT_TRUE(vm()->linhas()->linhas()[size_t(nucleo)].protegido);
  EXPECT_TRUE(vm()->entradas(nucleo).isEmpty());
  // The second entry is the toggle, and its label tells what it will do: a running server offers
  // "Desativar", a stopped one "Ativar".
  EXPECT_EQ(vm()->entradas(busca)[1].toMap().value("rotulo").toString(), QStringLiteral("Desativar"));
  EXPECT_EQ(vm()->entradas(banco)[1].toMap().value("rotulo").toString(), QStringLiteral("Ativar"));
  QAccessibleInterface *a = QAccessible::queryAccessibleInterface(item(QStringLiteral("painel-linha-1")));
  ASSERT_TRUE(a);
  // A server that is down must be heard as well as seen, so its state is part of the row's spoken
  // name.
  EXPECT_TRUE(a->text(QAccessible::Name).contains(QStringLiteral("Fora"))) << a->text(QAccessible::Name).toStdString();

  vm()->escolher(busca, QStringLiteral("toggle"));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("painel-confirmacao")));
  foto(QStringLiteral("painel_mcps_confirmacao"));
  ASSERT_TRUE(clicar(QStringLiteral("painel-confirmacao-cancelar")));
  // A short pause, so that a request sent in spite of the cancel would be recorded before the list
  // is checked.
  QTest::qWait(50);
  EXPECT_TRUE(acoes(QStringLiteral("mcps")).isEmpty());
  vm()->escolher(busca, QStringLiteral("toggle"));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("painel-confirmacao")));
  ASSERT_TRUE(clicar(QStringLiteral("painel-confirmacao-sim")));
  ASSERT_TRUE(ocioso());
  // The position is looked up again because the previous action reloaded the rows. This server is
  // off, so the action goes out without a question.
  vm()->escolher(linha(QStringLiteral("Banco de dados")), QStringLiteral("toggle"));
  ASSERT_TRUE(ocioso());
  auto feitas = acoes(QStringLiteral("mcps"));
  ASSERT_EQ(feitas.size(), 2);
  EXPECT_EQ(feitas[0], QJsonObject({{"acao", "toggle"}, {"dados", QJsonObject{{"slug", "busca"}}}}));
  EXPECT_EQ(feitas[1], QJsonObject({{"acao", "toggle"}, {"dados", QJsonObject{{"slug", "banco"}}}}));

  // Details: the six keys, null where missing, and the health tag.
  QSignalSpy detalhes(vm(), &PainelAdminPageState::detalhesPedidos);
  vm()->tocar(linha(QStringLiteral("Núcleo")));
  ASSERT_EQ(detalhes.size(), 1);
  // The second argument of the signal is the text of the body. A field the server lacks is written
  // as null, so the reader sees it is missing.
  EXPECT_TRUE(detalhes[0][1].toString().contains(QStringLiteral("\"porta\": null")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("painel-detalhes")));
  foto(QStringLiteral("painel_detalhes"));
  QTest::keyClick(janela, Qt::Key_Escape);

  for (const char *porta : {"abc", " 8080 "}) {
    ASSERT_TRUE(clicar(QStringLiteral("painel-adicionar")));
    // One picture of the empty editor is enough, so it is taken in the first round only.
    if (QString::fromLatin1(porta) == u"abc") {
      ASSERT_TRUE(tela::aberto(janela, QStringLiteral("painel-editor")));
      foto(QStringLiteral("painel_editor_mcp"));
    }
    // The spaces around the slug are there to be trimmed: " novo-abc " has to reach the service as
    // "novo-abc".
    salvarEditor({{"slug", QStringLiteral(" novo-%1 ").arg(QString::fromLatin1(porta).trimmed())},
                  {"nome", "Novo"}, {"porta", QString::fromLatin1(porta)}});
    ASSERT_TRUE(ocioso());
  }
  feitas = acoes(QStringLiteral("mcps"));
  // The two toggles from before and the two additions.
  ASSERT_EQ(feitas.size(), 4);
  EXPECT_EQ(feitas[2]["acao"].toString(), QStringLiteral("add"));
  EXPECT_EQ(feitas[2]["dados"].toObject()["porta"], QJsonValue(0));
  EXPECT_EQ(feitas[2]["dados"].toObject()["slug"], QJsonValue("novo-abc"));
  EXPECT_EQ(feitas[3]["dados"].toObject()["porta"], QJsonValue(8080));
  EXPECT_EQ(feitas[3]["dados"].toObject().keys().size(), 7);

  vm()->escolher(linha(QStringLiteral("Busca na web")), QStringLiteral("editar"));
  salvarEditor({{"nome", "Busca"}});
  ASSERT_TRUE(ocioso());
  feitas = acoes(QStringLiteral("mcps"));
  ASSERT_EQ(feitas.size(), 5);
  // The description was not touched but goes along with its loaded value. The port is not part of
  // an edit.
  EXPECT_EQ(feitas[4], QJsonObject({{"acao", "edit"},
                                    {"dados", QJsonObject{{"slug", "busca"}, {"nome", "Busca"},
                                                          {"descricao", "Pesquisa e extração"}}}}));
}

// Rules: 250 custom rules give 200 rows while the tile counts 250;
// "Excluir regra?" deletes; a new rule goes with "enabled" true under
// "regra:nova"; a blank title sends nothing; the protected view resets the
// chip and hides the chips.
TEST_P(Painel, RegrasEFerramentas) {
  // The JSON values read out below are copies, so the changed array is put back into "rules" and
  // that into the section. Without the two assignments the service would still answer with its own
  // two rules.
  QJsonObject &r = falso().secoes[QStringLiteral("regras")];
  QJsonObject rules = r["rules"].toObject();
  QJsonArray m = rules["managed"].toArray();
  for (int i = 0; i < 248; ++i) m.append(QJsonObject{{"id", QStringLiteral("x%1").arg(i)}, {"title", QStringLiteral("Regra %1").arg(i)}, {"body", "b"}});
  rules["managed"] = m;
  r["rules"] = rules;
  ASSERT_TRUE(abrir("Regras e ferramentas"));
  EXPECT_EQ(vm()->linhas()->rowCount(), 200);
  EXPECT_EQ(vm()->contadores()[0].toMap().value("valor").toString(), QStringLiteral("250"));
  // The added rules carry no "enabled" and count as active. One rule of the sample is off, so 249
  // of the 250 are active.
  EXPECT_EQ(vm()->contadores()[0].toMap().value("legenda").toString(), QStringLiteral("249 ativas"));

  vm()->setFiltroEstado(QStringLiteral("atencao"));
  EXPECT_EQ(titulos(), QStringList{QStringLiteral("Citar fontes")});
  ASSERT_TRUE(clicar(QStringLiteral("painel-visao-protegidas")));
  EXPECT_EQ(vm()->filtroEstado(), QStringLiteral("todos"));
  EXPECT_FALSE(item(QStringLiteral("painel-chip-todos")));
  EXPECT_EQ(titulos(), QStringList{QStringLiteral("Nunca expor segredos")});
  ASSERT_TRUE(clicar(QStringLiteral("painel-visao-ferramentas")));
  EXPECT_EQ(vm()->linhas()->linhas()[0].secundaria, QStringLiteral("caminho · arquivos"));
  EXPECT_EQ(vm()->linhas()->linhas()[1].status, QStringLiteral("Escrita"));
  ASSERT_TRUE(clicar(QStringLiteral("painel-visao-personalizadas")));

  vm()->escolher(linha(QStringLiteral("Citar fontes")), QStringLiteral("excluir"));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("painel-confirmacao")));
  ASSERT_TRUE(clicar(QStringLiteral("painel-confirmacao-sim")));
  ASSERT_TRUE(ocioso());
  // 250 less the deleted one. The counter comes from the reload that followed the action.
  EXPECT_EQ(vm()->contadores()[0].toMap().value("valor").toString(), QStringLiteral("249"));

  ASSERT_TRUE(clicar(QStringLiteral("painel-adicionar")));
  // The title is blank after trimming, so saving must not send it. The count of two actions at the
  // end, one deletion and one addition, confirms it.
  salvarEditor({{"title", "   "}, {"body", "algo"}});
  QTest::qWait(50);
  ASSERT_TRUE(clicar(QStringLiteral("painel-adicionar")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("painel-editor")));
  foto(QStringLiteral("painel_editor_regra"));
  salvarEditor({{"title", " Nova "}, {"body", " Texto "}});
  ASSERT_TRUE(ocioso());
  const auto feitas = acoes(QStringLiteral("regras"));
  ASSERT_EQ(feitas.size(), 2);
  EXPECT_EQ(feitas[0], QJsonObject({{"acao", "delete"}, {"dados", QJsonObject{{"id", "r2"}}}}));
  // Title and body go trimmed, and "scope" was never filled in by the test, so "geral" is the
  // editor's own default.
  EXPECT_EQ(feitas[1], QJsonObject({{"acao", "add"},
                                    {"dados", QJsonObject{{"title", "Nova"}, {"scope", "geral"}, {"body", "Texto"},
                                                          {"enabled", true}}}}));
}

// Engines: an edit keeps an engine that is off, off, and names it outside
// "motor"; the brand mark follows the provider.
TEST_P(Painel, MotoresEditadosGuardamOEstado) {
  ASSERT_TRUE(abrir("Motores"));
  EXPECT_EQ(vm()->linhas()->linhas()[0].marca, QStringLiteral("anthropic"));
  EXPECT_EQ(vm()->contadores()[1].toMap().value("valor").toString(), QStringLiteral("1"));
  // A screen reader reads the row's title, its secondary line and its
  // health, and the switch with its state.
  QAccessibleInterface *a = QAccessible::queryAccessibleInterface(item(QStringLiteral("painel-linha-1")));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("reserva, openai, Inativo"));
  QAccessibleInterface *chave = QAccessible::queryAccessibleInterface(
      tela::achar<QQuickItem>(item(QStringLiteral("painel-linha-1")), QStringLiteral("painel-switch")));
  ASSERT_TRUE(chave);
  // The switch repeats the engine's name, since a reader may land on it without passing the row
  // first.
  EXPECT_EQ(chave->text(QAccessible::Name), QStringLiteral("reserva, Inativo"));
  // Each row has its own pencil, so it is searched for inside the second one, the engine that is
  // off.
  QQuickItem *lapis = tela::achar<QQuickItem>(item(QStringLiteral("painel-linha-1")), QStringLiteral("painel-lapis"));
  ASSERT_TRUE(tela::clicar(janela, lapis));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("painel-editor")));
  foto(QStringLiteral("painel_editor_motor"));
  // Only the note is changed. The state and the address checked below must come from the engine as
  // it was loaded, or saving would switch it on or blank its address.
  salvarEditor({{"obs", "reserva fria"}});
  ASSERT_TRUE(ocioso());
  const auto feitas = acoes(QStringLiteral("motores"));
  ASSERT_EQ(feitas.size(), 1);
  EXPECT_EQ(feitas[0]["acao"].toString(), QStringLiteral("edit"));
  const QJsonObject d = feitas[0]["dados"].toObject();
  EXPECT_EQ(d["nome"], QJsonValue("reserva"));
  EXPECT_EQ(d["motor"].toObject()["ativo"], QJsonValue(false));
  // The name says which engine to change and sits beside "motor". Inside it, it would be stored as
  // one more setting.
  EXPECT_FALSE(d["motor"].toObject().contains("nome"));
  EXPECT_EQ(d["motor"].toObject()["obs"], QJsonValue("reserva fria")) << QJsonDocument(d).toJson().toStdString();
  EXPECT_EQ(d["motor"].toObject()["base_url"], QJsonValue("https://api.example.org/v1"));
}

// The fleet: a 4000 × 3000 PNG picked goes as a JPEG data URL under
// 300,000 bytes; changing the engine to "Seguir a frota" sends a second
// action "motor_agente" to "motores" with an empty "motor".
TEST_P(Painel, FrotaImagemEMotor) {
  QTemporaryDir pasta;
  QImage png(4000, 3000, QImage::Format_RGB32);
  // Draws a colour ramp on every hundredth row of the picture.
  for (int y = 0; y < png.height(); y += 100) for (int x = 0; x < png.width(); ++x) png.setPixel(x, y, qRgb(x % 256, y % 256, 90));
  const QString caminho = pasta.filePath(QStringLiteral("foto.png"));
  ASSERT_TRUE(png.save(caminho));
  // Read by the file hook when the avatar entry is chosen, so it is set before that.
  escolhido = {caminho};
  ASSERT_TRUE(abrir("Frota de agentes"));
  EXPECT_EQ(vm()->linhas()->linhas()[1].secundaria, QStringLiteral("Monitora filas · Oculto no catálogo"));
  EXPECT_EQ(vm()->contadores()[2].toMap().value("rotulo").toString(), QStringLiteral("persona"));
  vm()->escolher(0, QStringLiteral("avatar"));
  // The request is awaited first because the file has to be read, scaled and encoded before
  // anything is sent. Asking only for idle could succeed before the action has begun.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !acoes(QStringLiteral("frota")).isEmpty(); }, 10000));
  ASSERT_TRUE(ocioso());
  const QJsonObject d = acoes(QStringLiteral("frota"))[0]["dados"].toObject();
  const QString url = d["dataurl"].toString();
  ASSERT_TRUE(url.startsWith(QStringLiteral("data:image/jpeg;base64,")));
  // The prefix checked above is 23 characters long, and what follows it is the Base64 of the
  // picture.
  const QByteArray bytes = QByteArray::fromBase64(url.mid(23).toLatin1());
  EXPECT_TRUE(bytes.startsWith("\xFF\xD8\xFF"));
  EXPECT_LE(bytes.size(), 300'000);
  EXPECT_EQ(barra(), QStringLiteral("Alteração salva."));
  // The picture shows up in the row after the reload, so it was stored by the service and is
  // accepted by the rule for photos.
  EXPECT_FALSE(vm()->linhas()->linhas()[0].foto.isEmpty());

  vm()->tocar(0);
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("painel-editor")));
  tela::assentar(janela);
  foto(QStringLiteral("painel_editor_agente"));
  QQuickItem *motor = item(QStringLiteral("painel-motor"));
  ASSERT_TRUE(motor);
  // The agent must start with an engine of its own. Otherwise choosing the fleet's would be no
  // change and no second action would follow.
  EXPECT_TRUE(motor->property("currentText").toString().startsWith(QStringLiteral("Seguir a frota (borvela)")) == false);
  QMetaObject::invokeMethod(motor, "activated", Q_ARG(int, 0));
  motor->setProperty("currentIndex", 0);
  // Setting currentIndex from code does not make a combo box emit activated, which is reserved for
  // a person's choice. The signal is raised by hand so the editor takes the first entry as chosen.
  QMetaObject::invokeMethod(motor, "activated", Q_ARG(int, 0));
  salvarEditor({{"nome", "Lia"}});
  // The engine goes to another section's route as an action of its own, so it is awaited
  // separately from the edit of the agent.
  ASSERT_TRUE(QTest::qWaitFor([&] { return acoes(QStringLiteral("motores")).size() == 1; }, 10000));
  ASSERT_TRUE(ocioso());
  const auto edicao = acoes(QStringLiteral("frota"));
  // The picture change from before and this edit.
  ASSERT_EQ(edicao.size(), 2);
  EXPECT_EQ(edicao[1]["acao"].toString(), QStringLiteral("edit"));
  EXPECT_EQ(edicao[1]["dados"].toObject()["agent"].toObject()["cuida_de"], QJsonValue("suporte, vendas"));
  // An empty engine name means that the agent follows the fleet.
  EXPECT_EQ(acoes(QStringLiteral("motores"))[0],
            QJsonObject({{"acao", "motor_agente"}, {"dados", QJsonObject{{"agente", "lia"}, {"motor", ""}}}}));
}

// An item nested 100,000 deep fails the load with the invalid-answer
// sentence; a demoted administrator's next load shows the refusal and no
// rows or menus.
TEST_P(Painel, RespostaRuimERebaixamento) {
  QByteArray fundo = QByteArrayLiteral(R"({"bugs": [{"id": "a", "x": )");
  // Written byte by byte: the brackets open and close correctly, so the answer is refused for its
  // depth and not for broken syntax.
  fundo += QByteArray(100'000, '[') + QByteArray(100'000, ']') + "}]}";
  falso().brutas[QStringLiteral("tarefas")] = fundo;
  ASSERT_TRUE(abrir("Tarefas"));
  EXPECT_EQ(vm()->erro(), QStringLiteral("Resposta inválida do servidor."));
  EXPECT_TRUE(item(QStringLiteral("painel-tentar")));
  // With the raw answer removed the service returns its normal data, so the retry button has to
  // bring the section back to life.
  falso().brutas.clear();
  ASSERT_TRUE(clicar(QStringLiteral("painel-tentar")));
  ASSERT_TRUE(pronto());
  EXPECT_EQ(vm()->linhas()->rowCount(), 3);
  // The role changes on the service while the page is open, so the program learns of it only from
  // the refused refresh.
  servico.definirPapel(chave, QStringLiteral("user"));
  ASSERT_TRUE(clicar(QStringLiteral("painel-atualizar")));
  ASSERT_TRUE(pronto());
  EXPECT_FALSE(vm()->erro().isEmpty());
  // The sentence is meant for a person and must not start with the name of an error type.
  EXPECT_FALSE(vm()->erro().startsWith(QStringLiteral("Exception")));
  EXPECT_EQ(vm()->linhas()->rowCount(), 0);
  EXPECT_TRUE(vm()->capacidades().isEmpty());
  // The counters stay in place at zero and are not removed, so nothing of the earlier load is left
  // to read.
  EXPECT_TRUE(vm()->contadores().size() == 3 && vm()->contadores()[0].toMap().value("valor") == "0");
  foto(QStringLiteral("painel_recusado"));
}

// By keyboard alone: Tab walks the search, the views, the chips, a row's
// switch and its menu in order; Enter opens the menu and the editor,
// Escape closes them and nothing is sent.
TEST_P(Painel, PeloTeclado) {
  ASSERT_TRUE(abrir("Regras e ferramentas"));
  QQuickItem *campo = item(QStringLiteral("painel-busca"));
  ASSERT_TRUE(campo);
  campo->forceActiveFocus();
  // With a text in the search field the button that clears it appears, and it becomes the first
  // stop of the walk.
  QTest::keyClick(janela, Qt::Key_R);
  EXPECT_EQ(vm()->busca(), QStringLiteral("r"));
  tela::assentar(janela);
  QStringList ordem;
  // The limit ends the walk if the row's menu is never reached, since Tab goes round in a ring.
  for (int i = 0; i < 30; ++i) {
    QTest::keyClick(janela, Qt::Key_Tab);
    QQuickItem *f = janela->activeFocusItem();
    ordem << (f ? f->objectName() : QString());
    if (f && f->objectName() == u"painel-menu") break;
  }
  auto pos = [&](const char *n) { return ordem.indexOf(QString::fromLatin1(n)); };
  // A name that was never focused has position -1 and would pass a less-than check, so the first
  // stop is required to exist before the order is compared.
  EXPECT_GE(pos("painel-limpar"), 0) << ordem.join(u',').toStdString();
  EXPECT_LT(pos("painel-limpar"), pos("painel-visao-personalizadas"));
  EXPECT_LT(pos("painel-visao-personalizadas"), pos("painel-chip-todos"));
  EXPECT_LT(pos("painel-chip-atencao"), pos("painel-switch"));
  EXPECT_LT(pos("painel-switch"), pos("painel-menu"));
  ASSERT_EQ(janela->activeFocusItem()->objectName(), QStringLiteral("painel-menu"));
  QTest::keyClick(janela, Qt::Key_Return);
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("painel-menu-da-linha")));
  QTest::keyClick(janela, Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !tela::itemVisivel(janela, QStringLiteral("painel-menu-da-linha")); }, 3000));

  // Only the starting point is set by code. Opening the editor, moving in it and leaving it are
  // all done with keys.
  item(QStringLiteral("painel-adicionar"))->forceActiveFocus();
  QTest::keyClick(janela, Qt::Key_Return);
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("painel-editor")));
  tela::assentar(janela);
  ASSERT_TRUE(janela->activeFocusItem());
  // The editor puts the focus in its first field, so a person can type at once and Tab goes to the
  // next one.
  EXPECT_EQ(janela->activeFocusItem()->objectName(), QStringLiteral("painel-campo-title"));
  QTest::keyClick(janela, Qt::Key_Tab);
  EXPECT_EQ(janela->activeFocusItem()->objectName(), QStringLiteral("painel-campo-scope"));
  QTest::keyClick(janela, Qt::Key_Escape);
  tela::assentar(janela);
  EXPECT_TRUE(acoes(QStringLiteral("regras")).isEmpty());
  EXPECT_EQ(vm()->agindo(), QString());
}

// Values of another kind never fail: "cpu_pct" "85.4" shows 85% in the
// danger tone, "abc" 0%; "custo_usd" "abc" $0.00; "total_tools" "12.6"
// counts 13; "por_tipo" a list adds no counters; an engine and an agent
// without a name or id get the keys "motor:" and "agente:"; the views
// switch without a request.
TEST_P(Painel, ValoresDeOutroTipo) {
  auto &secoes = falso().secoes;
  // A copy is changed and stored back before the page opens, since the section is read only when
  // it loads.
  QJsonObject rt = secoes["runtime"];
  rt["maquina"] = QJsonObject{{"cpu_pct", "85.4"}};
  secoes["runtime"] = rt;
  ASSERT_TRUE(abrir("Runtime"));
  EXPECT_EQ(vm()->contadores()[0].toMap().value("valor").toString(), QStringLiteral("85%"));
  EXPECT_EQ(vm()->contadores()[0].toMap().value("tom").toString(), QStringLiteral("danger"));
  // The machine's data holds nothing but the processor figure, and a missing figure shows a dash
  // and not a zero.
  EXPECT_EQ(vm()->contadores()[1].toMap().value("valor").toString(), QStringLiteral("—"));
  // Taken before the views are switched: all three are drawn from the answer already loaded, so
  // the number must not grow.
  const int antes = cargas(QStringLiteral("runtime"));
  ASSERT_TRUE(clicar(QStringLiteral("painel-runtime-capacidades")));
  EXPECT_EQ(vm()->linhas()->linhas()[size_t(linha(QStringLiteral("visao")))].status, QStringLiteral("2 campos"));
  ASSERT_TRUE(clicar(QStringLiteral("painel-runtime-entradas")));
  EXPECT_EQ(vm()->linhas()->linhas()[size_t(linha(QStringLiteral("limites")))].status, QStringLiteral("3 itens"));
  ASSERT_TRUE(clicar(QStringLiteral("painel-runtime-maquina")));
  EXPECT_EQ(titulos(), QStringList{QStringLiteral("cpu_pct")});
  EXPECT_EQ(cargas(QStringLiteral("runtime")), antes);
  controle.fecharPagina();
  tela::assentar(janela);

  secoes["uso"] = QJsonObject{{"requests", "1234567"}, {"custo_usd", "abc"}};
  ASSERT_TRUE(abrir("Uso e custos"));
  // A number sent as text is still grouped by thousands.
  EXPECT_EQ(vm()->contadores()[0].toMap().value("valor").toString(), QStringLiteral("1.234.567"));
  EXPECT_EQ(vm()->contadores()[3].toMap().value("valor").toString(), QStringLiteral("$0.00"));
  // The field behind this counter is not sent at all and reads as zero.
  EXPECT_EQ(vm()->contadores()[4].toMap().value("valor").toString(), QStringLiteral("0.0s"));
  controle.fecharPagina();
  tela::assentar(janela);

  QJsonObject rg = secoes["regras"];
  // With an empty list the total the service states is what is left to show, and "12.6" rounds to
  // 13.
  rg["tools"] = QJsonArray{};
  rg["total_tools"] = "12.6";
  secoes["regras"] = rg;
  ASSERT_TRUE(abrir("Regras e ferramentas"));
  EXPECT_EQ(vm()->contadores()[2].toMap().value("valor").toString(), QStringLiteral("13"));
  controle.fecharPagina();
  tela::assentar(janela);

  // The 7 is no object and is skipped, which leaves one row. Its "ativo" is the text "false" and
  // not the boolean, so the engine still counts as healthy.
  secoes["motores"] = QJsonObject{{"motores", QJsonArray{QJsonObject{{"tipo", "ollama"}, {"ativo", "false"}}, 7}}};
  ASSERT_TRUE(abrir("Motores"));
  ASSERT_EQ(vm()->linhas()->rowCount(), 1);
  EXPECT_EQ(vm()->linhas()->linhas()[0].chave, QStringLiteral("motor:"));
  EXPECT_EQ(vm()->linhas()->linhas()[0].marca, QStringLiteral("ollama"));
  EXPECT_TRUE(vm()->linhas()->linhas()[0].ok);
  controle.fecharPagina();
  tela::assentar(janela);

  // The rows come from "itens" when "agents" is empty. The file address is not accepted as a
  // photo, so the row falls back to its emoji.
  secoes["frota"] = QJsonObject{{"agents", QJsonArray{}},
                                {"itens", QJsonArray{QJsonObject{{"nome", "Sem id"}, {"foto", "file:///etc/passwd"}}}},
                                {"por_tipo", QJsonArray{1, 2}}};
  ASSERT_TRUE(abrir("Frota de agentes"));
  ASSERT_EQ(vm()->linhas()->rowCount(), 1);
  EXPECT_EQ(vm()->linhas()->linhas()[0].chave, QStringLiteral("agente:"));
  EXPECT_TRUE(vm()->linhas()->linhas()[0].foto.isEmpty());
  EXPECT_EQ(vm()->linhas()->linhas()[0].emoji, QStringLiteral("\u2726"));
  // A list gives no types to count, so only the fixed counters remain.
  EXPECT_EQ(vm()->contadores().size(), 2);
}

// A section outside the seven loads like the others and shows nothing;
// its key goes as one segment of the path, whatever it holds.
TEST_P(Painel, SecaoDesconhecidaVaiComoUmSegmento) {
  // The state is used without a page, which lets the test give it a section that no menu entry
  // offers. It still reaches the service through the account linked in SetUp.
  PainelAdminPageState estado;
  estado.setSecao(QStringLiteral("../users?q=x"));
  estado.carregar();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !estado.carregando(); }, 10000));
  EXPECT_EQ(estado.erro(), QString());
  EXPECT_FALSE(estado.conhecida());
  EXPECT_EQ(estado.linhas()->rowCount(), 0);
  QList<QByteArray> alvos;
  for (const auto &p : servico.pedidos())
    if (p.caminho.startsWith("/v1/qb/admin/")) alvos << p.alvo;
  ASSERT_EQ(alvos.size(), 1);
  // The slash, the question mark and the equals sign are escaped, so the key can neither leave the
  // panel's route nor add a query to it.
  EXPECT_EQ(alvos[0], QByteArrayLiteral("/v1/qb/admin/painel/..%2Fusers%3Fq%3Dx"));
}

// One way out per administration page: its own back button, the layout's
// close button gone; the keyboard starts on the page, never on a hidden
// way out; back closes the page from the first one, and the window's
// focus ring has somewhere to go.
TEST_P(Painel, UmaSoSaidaPorPagina) {
  // Lists the ways out that are visible now. The search covers the whole window and may also find
  // a hidden button, so visibility is asked separately.
  const auto saidas = [&] {
    QStringList r;
    for (const char *nome : {"fecharPagina", "admin-voltar"})
      if (tela::visivel(tela::achar<QQuickItem>(janela, QString::fromLatin1(nome)))) r << QString::fromLatin1(nome);
    return r;
  };
  const struct {
    const char *titulo, *foto;
  } paginas[] = {{"Servidores MCP", "admin_uma_saida_painel"}, {"Visão geral", "admin_uma_saida_inicio"}};
  for (const auto &[titulo, nomeDaFoto] : paginas) {
    controle.abrirPagina(QStringLiteral("admin-") + QString::fromUtf8(titulo));
    ASSERT_TRUE(QTest::qWaitFor([&] { return item(QStringLiteral("admin-voltar")) != nullptr; }, 10000)) << titulo;
    // The focus moves while the page comes in, so the window has to settle before it is checked.
    tela::assentar(janela);
    EXPECT_EQ(saidas(), QStringList{QStringLiteral("admin-voltar")}) << titulo;
    QQuickItem *f = janela->activeFocusItem();
    ASSERT_TRUE(f) << titulo;
    // Focus on an invisible item would leave a keyboard user with no sign of where they are.
    EXPECT_TRUE(tela::visivel(f)) << titulo << " " << f->objectName().toStdString();
    EXPECT_NE(f->objectName(), QStringLiteral("fecharPagina")) << titulo;
    foto(QString::fromLatin1(nomeDaFoto));
    ASSERT_TRUE(clicar(QStringLiteral("admin-voltar"))) << titulo;
    // Back on the first administration page has nothing to return to inside it, so it leaves the
    // layout with no page open.
    ASSERT_TRUE(QTest::qWaitFor([&] { return controle.paginaNoLayout().isEmpty(); }, 3000)) << titulo;
    tela::assentar(janela);
  }
}

// Runs the whole suite in the light and in the dark theme, whose names also tell the pictures
// apart.
INSTANTIATE_TEST_SUITE_P(Temas, Painel, ::testing::Values("claro", "escuro"));
