// The automations page as a person reaches it from the account menu, in the
// program's own root composition, over a real store, database and
// automations document, on a clock the test moves; the executor records
// what it is asked to run.
#include "../../core/conversa/falsos.h"

#include "core/conversa/app_state.h"
#include "core/extensoes/automacoes.h"
#include "data/arquivos/log_local.h"
#include "data/banco/db.h"
#include "data/preferencias/cofre_seguro.h"
#include "data/preferencias/store.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"
#include "ui/config/servicos_dos_ajustes.h"
#include "ui/extensoes/regras_das_automacoes.h"
#include "ui/extensoes/servicos_das_extensoes.h"
#include "ui/modulos_qml.h"
#include "ui/raiz/controle_da_tela.h"
#include "ui/raiz_na_tela.h"
#include "ui/zade/servicos_do_zade.h"

#include <QAccessible>
#include <QDateTime>
#include <QInputMethodEvent>
#include <QQmlApplicationEngine>
#include <gtest/gtest.h>

namespace {

using namespace regras_automacoes;

// Eight in the morning of the sixth of March 2030, local time.
const qint64 kBase = QDateTime(QDate(2030, 3, 6), QTime(8, 0), Qt::LocalTime).toMSecsSinceEpoch();
// Milliseconds, the unit kBase is in, so the two add up directly: 60 * 60 * 1000 = 3600000, and
// kBase + kHora reads 09:00.
constexpr qint64 kHora = 3600000;

// Builds a record in memory without the service, leaving frequency, engine and profile at their
// defaults. The instruction comes from the title ("Backup" gives "Faça Backup"), and the search
// cases lean on that. Text goes through fromUtf8 because titles carry accents.
Automacao automacao(const char *id, const char *titulo, const char *conversa, qint64 proxima, bool ativa = true) {
  Automacao a;
  a.id = QString::fromUtf8(id);
  a.titulo = QString::fromUtf8(titulo);
  a.instrucao = QStringLiteral("Faça ") + a.titulo;
  a.conversaId = QString::fromUtf8(conversa);
  a.proximaExecucao = proxima;
  a.ativa = ativa;
  return a;
}

// Reduces a list to its ids in the same order, so one comparison checks both which cards came out
// and how they are sorted.
QStringList ids(const QList<Automacao> &l) {
  QStringList r;
  for (const Automacao &a : l) r << a.id;
  return r;
}

} // namespace

// Which cards show and in what order: the mode, the conversation (none,
// empty, trimmed), the search over title and instruction in any case, and
// the filter, all at once.
TEST(RegrasDasAutomacoes, CartoesVisiveis) {
  // The moments are picked to force the order: "b" and "d" tie at 100 and are expected in list
  // order, then "c" at 200 and "a" at 300. "b" and "c" are paused, and "c" belongs to another
  // conversation, so mode, conversation and filter each drop something different.
  const QList<Automacao> todas = {
      automacao("a", "Relatório", "c1", 300), automacao("b", "Backup", "c1", 100, false),
      automacao("c", "relatório semanal", "c2", 200, false), automacao("d", "Lembrete", "c1", 100)};
  // An absent conversation and an empty one are separate rows, since optional tells them apart;
  // with todas false both must give no cards.
  const struct {
    std::optional<QString> conversa;
    bool todas;
    const char *busca;
    Filtro filtro;
    QStringList esperados;
  } casos[] = {
      {std::nullopt, false, "", Filtro::todas, {}},
      {QString(), false, "", Filtro::todas, {}},
      {QStringLiteral(" c1 "), false, "", Filtro::todas, {"b", "d", "a"}},
      {std::nullopt, true, "", Filtro::todas, {"b", "d", "c", "a"}},
      {std::nullopt, true, "  RELAT ", Filtro::todas, {"c", "a"}},
      {std::nullopt, true, "relat", Filtro::pausadas, {"c"}},
      {QStringLiteral("c1"), false, "", Filtro::ativas, {"d", "a"}},
      // The instruction counts too ("Faça Backup").
      {QStringLiteral("c1"), false, "faça b", Filtro::todas, {"b"}},
  };
  // Traced for "  RELAT " in the mode that shows all: the trimmed, caseless text matches "a" and
  // "c", and 200 sorts before 300, so "c", "a" is expected. The search text is printed with a
  // failure to tell the rows apart.
  for (const auto &c : casos)
    EXPECT_EQ(ids(cartoes(todas, c.conversa, c.todas, QString::fromUtf8(c.busca), c.filtro)), c.esperados)
        << c.busca;
}

// How a card reads and what the dialog starts from and hands back.
TEST(RegrasDasAutomacoes, CartaoMotorEValoresDoDialogo) {
  // Day, month, hour and minute are padded to two digits and the year is left out: 7 March, 9:07
  // gives "07/03 09:07".
  EXPECT_EQ(momento(QDateTime(QDate(2025, 3, 7), QTime(9, 7), Qt::LocalTime).toMSecsSinceEpoch()),
            QStringLiteral("07/03 09:07"));
  // The month counts from 1, so 3 is March, and the parts are read as local time, the same as the
  // card text above.
  EXPECT_EQ(compor(2025, 3, 7, 9, 7), QDateTime(QDate(2025, 3, 7), QTime(9, 7), Qt::LocalTime).toMSecsSinceEpoch());
  Automacao a = automacao("a", "A", "c1", 1);
  // One row has a run in progress, the others have ended; both failure texts must give the same
  // colour, and so must "interrompida" and "parada".
  const struct {
    bool executando;
    const char *estado, *cor;
  } cores[] = {{true, "rodando", "ambar"}, {false, "terminou", "verde"}, {false, "falhou ao iniciar", "erro"},
               {false, "falhou", "erro"}, {false, "interrompida", "fraco"}, {false, "parada", "fraco"}};
  // The same record is reused, so both fields are set again on each pass and nothing carries over
  // from the row before.
  for (const auto &c : cores) {
    a.executando = c.executando;
    a.ultimoEstado = QString::fromUtf8(c.estado);
    EXPECT_EQ(corDoEstado(a), QString::fromUtf8(c.cor)) << c.estado;
  }

  // The split is at the first bar: "p1" is the provider and the rest, bars included, is the model.
  // Splitting at the last bar would break model names that contain one.
  EXPECT_EQ(dividirMotor(QStringLiteral("p1|modelo|com barra")),
            (std::pair{QStringLiteral("p1"), QStringLiteral("modelo|com barra")}));
  // Without a bar there is no provider to name, so both halves come back empty instead of the text
  // being taken for a model.
  EXPECT_EQ(dividirMotor(QStringLiteral("sem-barra")), (std::pair{QString(), QString()}));

  // Two providers offering the same model give two entries; each model once.
  ProviderProfile p1, p2;
  // "m1" is both the profile's chosen model and the second entry of its list. It must come out
  // once, and ahead of "m2", although the list has "m2" first.
  p1.id = QStringLiteral("p1");
  p1.model = QStringLiteral("m1");
  p1.models = {QStringLiteral("m2"), QStringLiteral("m1")};
  // This provider has no chosen model, so its single entry comes from the list alone.
  p2.id = QStringLiteral("p2");
  p2.models = {QStringLiteral("m1")};
  const QList<OpcaoDoMotor> opcoes = opcoesDoMotor({p1, p2}, {{QStringLiteral("rev"), QStringLiteral("Revisor")}});
  QStringList valores;
  for (const OpcaoDoMotor &o : opcoes) valores << o.valor;
  // The empty value leads and stands for the conversation's own engine; provider and model pairs
  // follow in provider order, and profiles close the list with the "perfil:" prefix, which keeps
  // them apart from the pairs.
  EXPECT_EQ(valores, (QStringList{"", "p1|m1", "p1|m2", "p2|m1", "perfil:rev"}));
  // The first argument is a bare profile id and the second a "provider|model" pair; the result is
  // the value of the matching option, so "rev" comes back as "perfil:rev".
  EXPECT_EQ(valorMostrado(QStringLiteral("rev"), QString(), opcoes), QStringLiteral("perfil:rev"));
  EXPECT_EQ(valorMostrado(QString(), QStringLiteral("p2|m1"), opcoes), QStringLiteral("p2|m1"));
  // A profile or model removed since: the conversation's own engine.
  EXPECT_EQ(valorMostrado(QStringLiteral("sumiu"), QString(), opcoes), QString());
  EXPECT_EQ(valorMostrado(QString(), QStringLiteral("p3|m9"), opcoes), QString());

  // The template is taken by position, so reordering the list behind modelos() changes which one
  // this part checks; the title below pins it.
  const ModeloAutomacao &monitor = modelos()[1];
  // The arguments are the template, the quick text, the automation being edited and the present
  // moment. Text made of spaces counts as none, so the template's instruction stays, and the
  // proposed moment is 1000 + 3600000 = 3601000.
  ValoresDoDialogo v = valoresIniciais(&monitor, QStringLiteral("   "), nullptr, 1000);
  EXPECT_EQ(v.titulo, QStringLiteral("Monitor de mensagens"));
  EXPECT_EQ(v.instrucao, monitor.instrucao);
  EXPECT_EQ(v.frequencia, FrequenciaAutomacao::aCadaHora);
  EXPECT_EQ(v.quando, 1000 + kHora);
  // Typed text takes the place of the template's instruction, with the spaces around it trimmed.
  v = valoresIniciais(&monitor, QStringLiteral(" Lembre "), nullptr, 0);
  EXPECT_EQ(v.instrucao, QStringLiteral("Lembre"));
  // With no template, text or automation the dialog starts blank and set to run once.
  v = valoresIniciais(nullptr, QString(), nullptr, 0);
  EXPECT_EQ(v.frequencia, FrequenciaAutomacao::umaVez);
  EXPECT_TRUE(v.titulo.isEmpty() && v.motor.isEmpty() && v.perfil.isEmpty());
  a.frequencia = FrequenciaAutomacao::semanalmente;
  a.provedorId = QStringLiteral("p1");
  a.modelo = QStringLiteral("m2");
  a.perfil = QStringLiteral("rev");
  // An automation being edited wins over both the template and the text. Its own moment, 1, is
  // kept as well, where the proposal for a new one would have been an hour from 0.
  v = valoresIniciais(&monitor, QStringLiteral("outra"), &a, 0);
  EXPECT_EQ(v.instrucao, a.instrucao);
  EXPECT_EQ(v.frequencia, FrequenciaAutomacao::semanalmente);
  EXPECT_EQ(v.quando, 1);
  // The stored provider and model are joined back into the "p1|m2" form that dividirMotor takes
  // apart.
  EXPECT_EQ(v.motor, QStringLiteral("p1|m2"));
  EXPECT_EQ(v.perfil, QStringLiteral("rev"));
}

namespace {

// Opens the root window once per test over a real store, database and service. The page finds
// these through hooks kept in process-wide singletons, so the fixture points the hooks at its own
// members before opening the window and takes them back before those members go. The parameter is
// the colour mode.
class TelaDasAutomacoes : public ComPastas, public ::testing::WithParamInterface<const char *> {
protected:
  // Order matters: the store is read first, AppState is built on the store and the database, the
  // service is loaded with its executor in place, the hooks are set, and the window comes last
  // because the page may call the hooks as soon as it exists.
  void SetUp() override {
    ComPastas::SetUp();
    tela::prepararGraficos();
    cofre = std::make_shared<CofreEmMemoria>();
    store = std::make_unique<Store>(pastas.suporte, cofre);
    rodar(store->init());
    db = std::make_unique<Db>(pastas.suporte);
    estado = std::make_unique<AppState>(*store, *db);
    ProviderProfile p;
    p.id = QStringLiteral("p1");
    p.name = QStringLiteral("Local");
    p.model = QStringLiteral("m1");
    p.models = {QStringLiteral("m1"), QStringLiteral("m2")};
    // One provider with two models, which the engine list turns into "p1|m1" and "p1|m2".
    estado->providers = {p};
    log = std::make_unique<LogLocal>(suporte(QStringLiteral("logs")));
    Automacoes::Servicos s;
    s.log = log.get();
    // Ids are made of the moment: each creation gets a microsecond of its own.
    s.agoraUs = [this] { return (kBase + relogio.agora) * 1000 + micro++; };
    // The timers come from the same fake clock as the moments, so a scheduled check happens when a
    // test advances the clock and not after a real wait.
    s.temporizacao = relogio.temporizacao();
    servico = std::make_unique<Automacoes>(s);
    // Given before loading and creating; the first test expects to find "pc" on the automation it
    // creates.
    servico->aparelhoId = QStringLiteral("pc");
    // Stands in for the real start of a run: it keeps a copy of what was asked and answers at once
    // with "t1", "t2" and so on, by order of request. A test reports the end of a run under that
    // same id.
    servico->iniciarExecucao = [this](Automacao a) -> QCoro::Task<QString> {
      pedidos << a;
      co_return QStringLiteral("t%1").arg(pedidos.size());
    };
    rodar(servico->carregar());

    // These hooks are saved and put back afterwards, while the settings and extension hooks are
    // simply reset to empty ones.
    _zade = ServicosDoZade::instance().ganchos;
    ServicosDoZade::instance().ganchos = GanchosDoZade();
    ServicosDoZade::instance().ganchos.estado.configurado = [] { return true; };
    ServicosDosAjustes::instance().ganchos = GanchosDosAjustes();
    ServicosDosAjustes::instance().ganchos.estado = [this]() -> AppState & { return *estado; };
    // A reference into the singleton, so the assignments below take effect there. Resetting it
    // first drops whatever an earlier test had set.
    GanchosDasExtensoes &x = ServicosDasExtensoes::instance().ganchos;
    x = GanchosDasExtensoes();
    x.estado = [this]() -> AppState & { return *estado; };
    x.automacoes = [this]() -> Automacoes & { return *servico; };
    x.perfis = [] { return QList<std::pair<QString, QString>>{{QStringLiteral("rev"), QStringLiteral("Revisor")}}; };

    // A null window ends SetUp here, and GoogleTest then skips the test body but still runs
    // TearDown.
    janela = tela::abrirRaiz(motor, controle, avisos, QSize(1100, 800), modo());
    ASSERT_TRUE(janela);
  }
  // Taken down in the reverse direction: the page closes while its hooks still answer, then the
  // hooks are cleared, the service is ended, the store finishes writing, and the base class
  // finishes after that. Clearing hooks under an open page would leave its bindings calling empty
  // functions.
  void TearDown() override {
    // Whatever was collected in avisos since the window opened fails the test, and the joined text
    // is printed so the message can be read in the log.
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(u'\n').toStdString();
    controle.fecharPagina();
    tela::assentar(janela);
    motor.deleteLater();
    // The controller is a member that ends with the fixture, so the installed pointer is cleared
    // first.
    ControleDaTela::instalar(nullptr);
    ServicosDoZade::instance().ganchos = _zade;
    ServicosDosAjustes::instance().ganchos = GanchosDosAjustes();
    ServicosDasExtensoes::instance().ganchos = GanchosDasExtensoes();
    // The checks are for a SetUp that stopped early, when these pointers may still be null. The
    // service goes before the store so that what it does on ending is over when the store's writes
    // are awaited.
    if (servico) rodar(servico->encerrar());
    if (store) rodar(store->gravado());
    ComPastas::TearDown();
  }

  QString modo() const { return QString::fromLatin1(GetParam()); }
  // Looks among the visible items, so null means "not on screen now". The tests use it both to
  // reach a control and to check that one is absent.
  QQuickItem *item(const QString &nome) const { return tela::itemVisivel(janela, nome); }
  // Runs the event loop while it waits, which the page needs in order to create its items.
  bool esperarItem(const QString &nome, int ms = 5000) {
    return QTest::qWaitFor([&] { return item(nome) != nullptr; }, ms);
  }
  bool clicar(const QString &nome) { return tela::clicar(janela, item(nome)); }
  // Prefers the "texto" property, for components that define one, and falls back on "text". An
  // item that is not shown gives an empty string, the same as an empty field.
  QString textoDe(const QString &nome) const {
    QQuickItem *i = item(nome);
    return !i ? QString() : i->property("texto").isValid() ? i->property("texto").toString() : i->property("text").toString();
  }
  bool marcado(const QString &nome) const { return item(nome) && item(nome)->property("checked").toBool(); }
  // In Qt Quick isEnabled is the effective state, so a control inside a disabled parent also reads
  // as disabled. A control that is not shown reads as disabled too.
  bool ligado(const QString &nome) const { return item(nome) && item(nome)->isEnabled(); }
  // The mode is part of the name, for example "automacoes_vazio_claro", so the two runs of a test
  // keep separate pictures.
  void foto(const QString &nome) { tela::foto(janela, QStringLiteral("automacoes_") + nome + u'_' + modo()); }
  // Writes the text as one input method commit, which carries accents whole and needs no key for
  // each letter. Everything is selected beforehand, so the commit replaces the old content instead
  // of adding to it.
  void digitar(const QString &nome, const QString &texto) {
    QQuickItem *campo = item(nome);
    // An ASSERT in a helper returns from the helper alone; the test goes on to its next line with
    // the failure recorded.
    ASSERT_TRUE(campo) << nome.toStdString();
    campo->forceActiveFocus();
    QMetaObject::invokeMethod(campo, "selectAll");
    QInputMethodEvent escrita;
    escrita.setCommitString(texto);
    QCoreApplication::sendEvent(campo, &escrita);
    tela::assentar(janela);
  }
  // Puts a bare conversation in the state and notifies the listeners, so it works before the page
  // opens and also while it is on screen.
  void abrirConversa(const char *id) {
    Conversation c;
    c.id = QString::fromUtf8(id);
    estado->current = c;
    estado->notifyListeners();
  }
  void abrir() {
    controle.abrirPagina(QStringLiteral("automacoes"));
    ASSERT_TRUE(esperarItem(QStringLiteral("AutomacoesPage")));
    tela::assentar(janela);
  }
  // Reads the popup's own "opened", which Qt holds false until the popup is fully open. The tests
  // therefore wait for it to open before they wait for false to know that it closed.
  bool dialogoAberto(const char *nome = "automacao-dialogo") {
    QObject *d = tela::achar(janela, QString::fromUtf8(nome));
    return d && d->property("opened").toBool();
  }
  // Picks an engine by value rather than by position. In this fixture the options are "", "p1|m1",
  // "p1|m2" and "perfil:rev", so "p1|m2" is found at index 2.
  void escolherMotor(const QString &valor) {
    QQuickItem *l = item(QStringLiteral("automacao-motor"));
    ASSERT_TRUE(l);
    const QVariantList opcoes = tela::achar(janela, QStringLiteral("automacao-dialogo"))->property("opcoes").toList();
    int i = 0;
    while (i < opcoes.size() && opcoes[i].toMap().value(QStringLiteral("valor")).toString() != valor) ++i;
    // Stops when the value is not offered, before an index past the end is set.
    ASSERT_LT(i, opcoes.size()) << valor.toStdString();
    // Setting currentIndex from code does not emit "activated", which a ComboBox sends on a
    // person's choice, so the signal is raised by hand for its handlers to run.
    l->setProperty("currentIndex", i);
    QMetaObject::invokeMethod(l, "activated", Q_ARG(int, i));
    tela::assentar(janela);
  }
  // Asks the service again at each call, unlike the copies the tests keep; an automation that no
  // longer exists reads as a default one.
  Automacao agora(const QString &id) const { return servico->porId(id).value_or(Automacao()); }
  // Creates through the service, so the id comes from there and the one in the argument is
  // ignored, as are any engine and profile. A paused automation takes a second step, and it is
  // found as the last in the list, where new ones are added.
  void criar(const Automacao &a) {
    NovaAutomacao n;
    n.conversaId = a.conversaId;
    n.titulo = a.titulo;
    n.instrucao = a.instrucao;
    n.frequencia = a.frequencia;
    n.quando = a.proximaExecucao;
    rodar(servico->criar(n));
    if (!a.ativa) rodar(servico->definirAtiva(servico->tudo().last().id, false));
  }
  // Screen-reader names and actions of every control shown now.
  QStringList semNomeOuAcao() {
    // The faults are collected by object name, so one failure lists all the controls at fault
    // instead of stopping at the first.
    QStringList faltas;
    tela::cadaObjeto(janela, [&](QObject *o) {
      auto *i = qobject_cast<QQuickItem *>(o);
      if (!tela::visivel(i) || i->opacity() == 0) return;
      // Matched by class name, since these classes have no public C++ header. Item delegates are
      // buttons by inheritance but are left out of the check.
      const bool botao = i->inherits("QQuickAbstractButton") && !i->inherits("QQuickItemDelegate");
      if (!botao && !i->inherits("QQuickTextField") && !i->inherits("QQuickTextArea") && !i->inherits("QQuickSpinBox") &&
          !i->inherits("QQuickComboBox"))
        return;
      // Combo boxes and spin boxes hold a text field of their own; the outer control is the one
      // that must carry the name.
      if (i->parentItem() && (i->parentItem()->inherits("QQuickComboBox") || i->parentItem()->inherits("QQuickSpinBox")))
        return;
      QAccessibleInterface *a = QAccessible::queryAccessibleInterface(i);
      const QString nome = a ? a->text(QAccessible::Name) : QString();
      // A control without an accessible interface counts as unnamed. Buttons must also offer press
      // or toggle, either one being enough, and a control is listed for one fault at most.
      if (nome.trimmed().isEmpty()) faltas << i->objectName() + QStringLiteral(": sem nome");
      else if (botao && (!a->actionInterface() ||
                         (!a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()) &&
                          !a->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()))))
        faltas << i->objectName() + QStringLiteral(": sem ação");
    });
    return faltas;
  }

  // Members are destroyed in reverse order, so servico goes before the log and the clock it was
  // given, and estado goes before the database and the store it was built on. Keep that in mind
  // when moving a line.
  RelogioFalso relogio;
  // Added to the clock's microseconds and raised at each reading, so two creations at the same
  // moment still differ by one. Up to 1000 readings stay within the same millisecond.
  qint64 micro = 0;
  std::shared_ptr<CofreEmMemoria> cofre;
  std::unique_ptr<Store> store;
  std::unique_ptr<Db> db;
  std::unique_ptr<AppState> estado;
  std::unique_ptr<LogLocal> log;
  std::unique_ptr<Automacoes> servico;
  // What the executor was asked to run, in order; entry 0 belongs to the run answered with "t1".
  QList<Automacao> pedidos;
  ControleDaTela controle{false};
  QQmlApplicationEngine motor;
  QQuickWindow *janela = nullptr;
  QStringList avisos;

private:
  GanchosDoZade _zade;
};

} // namespace

// From the suggestions: the template fills the dialog (its title, its
// instruction, every hour, one hour from now), the engine goes to a fixed
// model, and "Agendar" stores it for the open conversation. The clock
// makes it due; the executor gets its conversation, instruction and engine
// and the card shows the run; the worker's end and a restart in the middle
// of a run read on the card.
TEST_P(TelaDasAutomacoes, CriadaPeloPainelVenceNoRelogio) {
  abrirConversa("c1");
  abrir();
  EXPECT_TRUE(item(QStringLiteral("automacoes-vazio")));
  EXPECT_EQ(textoDe(QStringLiteral("automacoes-contagem")), QStringLiteral("0 resultado(s)"));
  // With no automations stored, the suggestions are open from the start and need no click.
  ASSERT_TRUE(item(QStringLiteral("usar-modelo-Monitor de mensagens")));
  foto(QStringLiteral("vazio"));
  ASSERT_TRUE(clicar(QStringLiteral("usar-modelo-Monitor de mensagens")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("automacao-dialogo")));
  tela::assentar(janela);
  EXPECT_EQ(textoDe(QStringLiteral("automacao-titulo")), QStringLiteral("Monitor de mensagens"));
  EXPECT_TRUE(textoDe(QStringLiteral("automacao-instrucao")).startsWith(QStringLiteral("Revise as mensagens")));
  // The chips are numbered: 0 is once, 1 is every hour, 3 is weekly.
  EXPECT_TRUE(marcado(QStringLiteral("automacao-frequencia-1")));
  EXPECT_FALSE(marcado(QStringLiteral("automacao-frequencia-0")));
  // An hour after 08:00, shown as "06/03 09:00".
  EXPECT_EQ(textoDe(QStringLiteral("automacao-momento")), momento(kBase + kHora));
  EXPECT_EQ(item(QStringLiteral("automacao-motor"))->property("currentText").toString(),
            QStringLiteral("Como esta conversa"));
  EXPECT_EQ(textoDe(QStringLiteral("salvar-automacao")), QStringLiteral("Agendar"));
  // A profile, then a model: only the model stays.
  escolherMotor(QStringLiteral("perfil:rev"));
  EXPECT_EQ(item(QStringLiteral("automacao-motor"))->property("currentText").toString(), QStringLiteral("Perfil: Revisor"));
  escolherMotor(QStringLiteral("p1|m2"));
  foto(QStringLiteral("dialogo"));
  ASSERT_TRUE(clicar(QStringLiteral("salvar-automacao")));
  // Saving goes through the service and finishes later than the click, so the result is waited
  // for.
  ASSERT_TRUE(QTest::qWaitFor([&] { return servico->tudo().size() == 1; }, 5000));
  // A copy from before the first run, kept to compare with what the executor receives.
  const Automacao criada = servico->tudo().first();
  EXPECT_EQ(criada.conversaId, QStringLiteral("c1"));
  EXPECT_EQ(criada.titulo, QStringLiteral("Monitor de mensagens"));
  EXPECT_EQ(criada.frequencia, FrequenciaAutomacao::aCadaHora);
  EXPECT_EQ(criada.proximaExecucao, kBase + kHora);
  // The profile chosen first must be gone: an automation made in this dialog carries a profile or
  // a model, not both.
  EXPECT_TRUE(criada.perfil.isEmpty());
  EXPECT_EQ(criada.provedorId, QStringLiteral("p1"));
  EXPECT_EQ(criada.modelo, QStringLiteral("m2"));
  EXPECT_EQ(criada.aparelhoId, QStringLiteral("pc"));
  const QString cartao = QStringLiteral("automacao-") + criada.id;
  ASSERT_TRUE(esperarItem(cartao));
  EXPECT_FALSE(item(QStringLiteral("automacoes-vazio")));
  EXPECT_EQ(textoDe(QStringLiteral("automacoes-contagem")), QStringLiteral("1 resultado(s)"));
  EXPECT_EQ(textoDe(QStringLiteral("automacao-resumo-") + criada.id),
            QStringLiteral("A cada hora · ") + momento(kBase + kHora));

  // Not due a check before its moment; due at the first check after it.
  relogio.avancar(kHora - 20000);
  // Lets any work already queued by the clock take place, so that an empty list really means
  // nothing was started.
  QCoreApplication::processEvents();
  EXPECT_TRUE(pedidos.isEmpty());
  // 3580000 + 20000 = 3600000, which brings the clock to exactly 09:00, the stored moment.
  relogio.avancar(20000);
  ASSERT_TRUE(QTest::qWaitFor([&] { return agora(criada.id).ultimoEstado == u"rodando"; }, 5000));
  // An ASSERT, because the lines below read entry 0.
  ASSERT_EQ(pedidos.size(), 1);
  EXPECT_EQ(pedidos[0].conversaId, QStringLiteral("c1"));
  EXPECT_EQ(pedidos[0].instrucao, criada.instrucao);
  EXPECT_EQ(pedidos[0].titulo, criada.titulo);
  EXPECT_EQ(pedidos[0].provedorId, QStringLiteral("p1"));
  EXPECT_EQ(pedidos[0].modelo, QStringLiteral("m2"));
  ASSERT_TRUE(esperarItem(QStringLiteral("automacao-rodando-") + criada.id));
  EXPECT_EQ(textoDe(QStringLiteral("automacao-ultima-") + criada.id), QStringLiteral("Última: rodando"));
  EXPECT_FALSE(ligado(QStringLiteral("automacao-ativa-") + criada.id));
  // The next run, an hour on.
  EXPECT_EQ(textoDe(QStringLiteral("automacao-resumo-") + criada.id),
            QStringLiteral("A cada hora · ") + momento(kBase + 2 * kHora));
  foto(QStringLiteral("rodando"));
  ASSERT_TRUE(clicar(QStringLiteral("automacao-menu-") + criada.id));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("automacao-menu")));
  tela::assentar(janela);
  // Editing is locked while a run goes on, like the switch on the card, but running again and
  // deleting stay available.
  EXPECT_FALSE(ligado(QStringLiteral("menu-editar")));
  EXPECT_TRUE(ligado(QStringLiteral("menu-executar")));
  EXPECT_TRUE(ligado(QStringLiteral("menu-excluir")));
  QTest::keyClick(janela, Qt::Key_Escape);
  tela::assentar(janela);

  // "t1" is the id the executor gave back for this run; the service uses it to find the automation
  // that ended.
  rodar(servico->registrarConclusao(QStringLiteral("t1"), QStringLiteral("terminou")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return textoDe(QStringLiteral("automacao-ultima-") + criada.id) ==
                                           QStringLiteral("Última: terminou"); }, 5000));
  EXPECT_EQ(textoDe(QStringLiteral("automacao-execucoes-") + criada.id), QStringLiteral("1 execução(ões)"));
  EXPECT_TRUE(ligado(QStringLiteral("automacao-ativa-") + criada.id));
  foto(QStringLiteral("lista"));

  // The program stops while a run goes on: read again, it was interrupted.
  rodar(servico->executarAgora(criada.id));
  EXPECT_TRUE(agora(criada.id).executando);
  // Loading again on the same service plays the restart: the document still says the run is going,
  // and nothing is left to finish it, so it is read as interrupted.
  rodar(servico->carregar());
  ASSERT_TRUE(QTest::qWaitFor([&] { return textoDe(QStringLiteral("automacao-ultima-") + criada.id) ==
                                           QStringLiteral("Última: interrompida"); }, 5000));
  EXPECT_FALSE(agora(criada.id).executando);
}

// The quick entry (spaces kept, a text emptied even when cancelled), search
// and filter together, pausing from the switch, editing that keeps the
// conversation, and deleting after the confirmation only.
TEST_P(TelaDasAutomacoes, PedidoRapidoBuscaEdicaoEExclusao) {
  // Stored in the order 11:00, 09:00, 10:00, so the order on screen, 1, 2, 0, differs from the
  // order of creation.
  criar(automacao("", "Relatório de vendas", "c1", kBase + 3 * kHora));
  criar(automacao("", "Backup", "c1", kBase + kHora));
  criar(automacao("", "relatório semanal", "c2", kBase + 2 * kHora, false));
  // A copy for its ids and positions; later changes in the service do not reach it.
  const QList<Automacao> todas = servico->tudo();
  abrirConversa("c1");
  abrir();
  // With automations anywhere, the suggestions start closed.
  EXPECT_FALSE(item(QStringLiteral("usar-modelo-Resumo diário")));
  // "c1" is open, yet the automation of "c2" is counted too: the page starts with the automations
  // of all conversations.
  EXPECT_EQ(textoDe(QStringLiteral("automacoes-contagem")), QStringLiteral("3 resultado(s)"));
  // Earliest next run first.
  EXPECT_LT(item(QStringLiteral("automacao-") + todas[1].id)->mapToScene({}).y(),
            item(QStringLiteral("automacao-") + todas[2].id)->mapToScene({}).y());
  EXPECT_LT(item(QStringLiteral("automacao-") + todas[2].id)->mapToScene({}).y(),
            item(QStringLiteral("automacao-") + todas[0].id)->mapToScene({}).y());

  digitar(QStringLiteral("automacao-pedido-rapido"), QStringLiteral("   "));
  QTest::keyClick(janela, Qt::Key_Return);
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("automacao-dialogo")));
  tela::assentar(janela);
  EXPECT_TRUE(textoDe(QStringLiteral("automacao-instrucao")).isEmpty());
  // The dialog opens even on blank text, but without an instruction there is nothing to schedule
  // and the button stays off.
  EXPECT_FALSE(ligado(QStringLiteral("salvar-automacao")));
  ASSERT_TRUE(clicar(QStringLiteral("automacao-cancelar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogoAberto(); }, 3000));
  // Blank text was not taken into the dialog, so the field keeps it; the real text below is taken,
  // and the field is emptied even though the dialog is then dismissed.
  EXPECT_EQ(textoDe(QStringLiteral("automacao-pedido-rapido")), QStringLiteral("   "));
  digitar(QStringLiteral("automacao-pedido-rapido"), QStringLiteral(" Lembre do relatório "));
  ASSERT_TRUE(clicar(QStringLiteral("automacao-pedido-rapido-agendar")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("automacao-dialogo")));
  tela::assentar(janela);
  EXPECT_EQ(textoDe(QStringLiteral("automacao-instrucao")), QStringLiteral("Lembre do relatório"));
  EXPECT_TRUE(marcado(QStringLiteral("automacao-frequencia-0")));
  QTest::keyClick(janela, Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogoAberto(); }, 3000));
  EXPECT_TRUE(textoDe(QStringLiteral("automacao-pedido-rapido")).isEmpty());
  // Two dialogs were opened and dismissed, and neither left an automation behind.
  EXPECT_EQ(servico->tudo().size(), 3);

  // Matches both titles that begin with "Relatório", whatever their case, and leaves out "Backup".
  digitar(QStringLiteral("buscar-automacoes"), QStringLiteral("RELAT"));
  EXPECT_EQ(textoDe(QStringLiteral("automacoes-contagem")), QStringLiteral("2 resultado(s)"));
  // Chip 2 shows the paused ones. Of the two matches one is paused, so the count falls from 2 to
  // 1.
  ASSERT_TRUE(clicar(QStringLiteral("automacoes-filtro-2")));
  EXPECT_TRUE(marcado(QStringLiteral("automacoes-filtro-2")));
  EXPECT_FALSE(marcado(QStringLiteral("automacoes-filtro-0")));
  EXPECT_EQ(textoDe(QStringLiteral("automacoes-contagem")), QStringLiteral("1 resultado(s)"));
  EXPECT_TRUE(item(QStringLiteral("automacao-") + todas[2].id));
  // Clearing the search leaves the filter on: the count stays at 1 because a single automation of
  // the three is paused.
  ASSERT_TRUE(clicar(QStringLiteral("buscar-automacoes-limpar")));
  EXPECT_EQ(textoDe(QStringLiteral("automacoes-contagem")), QStringLiteral("1 resultado(s)"));
  ASSERT_TRUE(clicar(QStringLiteral("automacoes-filtro-0")));
  EXPECT_EQ(textoDe(QStringLiteral("automacoes-contagem")), QStringLiteral("3 resultado(s)"));

  ASSERT_TRUE(clicar(QStringLiteral("automacao-ativa-") + todas[1].id));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !agora(todas[1].id).ativa; }, 5000));

  // Edit: its values, and only what the dialog holds changes.
  ASSERT_TRUE(clicar(QStringLiteral("automacao-menu-") + todas[2].id));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("automacao-menu")));
  tela::assentar(janela);
  ASSERT_TRUE(clicar(QStringLiteral("menu-editar")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("automacao-dialogo")));
  tela::assentar(janela);
  QObject *d = tela::achar(janela, QStringLiteral("automacao-dialogo"));
  EXPECT_EQ(d->property("title").toString(), QStringLiteral("Editar automação"));
  EXPECT_EQ(textoDe(QStringLiteral("salvar-automacao")), QStringLiteral("Salvar"));
  EXPECT_EQ(textoDe(QStringLiteral("automacao-titulo")), QStringLiteral("relatório semanal"));
  EXPECT_EQ(textoDe(QStringLiteral("automacao-momento")), momento(kBase + 2 * kHora));
  digitar(QStringLiteral("automacao-titulo"), QStringLiteral("Relatório da semana"));
  ASSERT_TRUE(clicar(QStringLiteral("automacao-frequencia-3")));
  ASSERT_TRUE(clicar(QStringLiteral("salvar-automacao")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return agora(todas[2].id).titulo == u"Relatório da semana"; }, 5000));
  // Still "c2" although "c1" is the open conversation: an edit does not move the automation to the
  // conversation on screen.
  EXPECT_EQ(agora(todas[2].id).conversaId, QStringLiteral("c2"));
  EXPECT_EQ(agora(todas[2].id).frequencia, FrequenciaAutomacao::semanalmente);
  // One save from the dialog gives revision 1; the pause made when the automation was set up did
  // not count.
  EXPECT_EQ(agora(todas[2].id).revisao, 1);
  // Saving an edit must not wake a paused automation.
  EXPECT_FALSE(agora(todas[2].id).ativa);

  // Delete: cancelled first, then confirmed.
  for (const char *botao : {"automacao-excluir-cancelar", "automacao-excluir-confirmar"}) {
    // Both passes use the card of the same automation, so the second can begin only if cancelling
    // in the first left it in place.
    ASSERT_TRUE(clicar(QStringLiteral("automacao-menu-") + todas[0].id));
    ASSERT_TRUE(tela::aberto(janela, QStringLiteral("automacao-menu")));
    tela::assentar(janela);
    ASSERT_TRUE(clicar(QStringLiteral("menu-excluir")));
    ASSERT_TRUE(tela::aberto(janela, QStringLiteral("automacao-excluir-dialogo")));
    tela::assentar(janela);
    if (QString::fromUtf8(botao).endsWith(u"confirmar")) foto(QStringLiteral("exclusao"));
    ASSERT_TRUE(clicar(QString::fromUtf8(botao)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogoAberto("automacao-excluir-dialogo"); }, 3000));
  }
  // The dialog closes before the deletion is known to be done, so the service is waited for, and
  // then the card on screen separately.
  ASSERT_TRUE(QTest::qWaitFor([&] { return servico->tudo().size() == 2; }, 5000));
  EXPECT_FALSE(servico->porId(todas[0].id));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !item(QStringLiteral("automacao-") + todas[0].id); }, 3000));
}

// With no conversation open the page lists every automation and offers no
// creation.
TEST_P(TelaDasAutomacoes, SemConversaAbertaSoLista) {
  // Belongs to a conversation that is never opened here, which shows that the list does not depend
  // on one being open.
  criar(automacao("", "Backup", "c9", kBase + kHora));
  abrir();
  EXPECT_TRUE(item(QStringLiteral("automacao-") + servico->tudo().first().id));
  EXPECT_FALSE(ligado(QStringLiteral("nova-automacao")));
  EXPECT_FALSE(ligado(QStringLiteral("automacao-pedido-rapido")));
  EXPECT_FALSE(ligado(QStringLiteral("automacao-pedido-rapido-agendar")));
  // The page is already on screen, so the button must follow the notification, without the page
  // being opened again.
  abrirConversa("c1");
  EXPECT_TRUE(QTest::qWaitFor([&] { return ligado(QStringLiteral("nova-automacao")); }, 3000));
}

// "Alterar": a day from the month grid by the keyboard, then an hour; a
// cancelled picker leaves the moment as it was. Saved on a profile and run
// now from its card's menu, the worker is asked for that profile.
TEST_P(TelaDasAutomacoes, MomentoEscolhidoPeloTeclado) {
  abrirConversa("c1");
  abrir();
  ASSERT_TRUE(clicar(QStringLiteral("nova-automacao")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("automacao-dialogo")));
  tela::assentar(janela);
  const QString antes = textoDe(QStringLiteral("automacao-momento"));
  EXPECT_EQ(antes, momento(kBase + kHora));
  ASSERT_TRUE(clicar(QStringLiteral("automacao-alterar-momento")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("seletor-de-data")));
  tela::assentar(janela);
  // Escape must close the picker on top and leave the automation dialog beneath it open.
  QTest::keyClick(janela, Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogoAberto("seletor-de-data"); }, 3000));
  EXPECT_TRUE(dialogoAberto());
  EXPECT_EQ(textoDe(QStringLiteral("automacao-momento")), antes);

  ASSERT_TRUE(clicar(QStringLiteral("automacao-alterar-momento")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("seletor-de-data")));
  tela::assentar(janela);
  // The grid has the focus as soon as the picker opens, so the arrow keys below need no click or
  // Tab first.
  EXPECT_TRUE(item(QStringLiteral("seletor-de-data-grade"))->hasActiveFocus());
  // Today is the earliest day: left stays, right moves on.
  QTest::keyClick(janela, Qt::Key_Left);
  // From the 6th, Left has no earlier day to go to and Right lands on the 7th. Had Left moved to
  // the 5th, Right would end on the 6th and the final moment would be a day short.
  QTest::keyClick(janela, Qt::Key_Right);
  tela::assentar(janela);
  foto(QStringLiteral("data"));
  QTest::keyClick(janela, Qt::Key_Return);
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("seletor-de-hora")));
  tela::assentar(janela);
  // The hour starts from the proposed moment, 09:00, and not from the clock, which says 08:00.
  EXPECT_EQ(item(QStringLiteral("seletor-de-hora-hora"))->property("value").toInt(), 9);
  EXPECT_TRUE(item(QStringLiteral("seletor-de-hora-hora"))->hasActiveFocus());
  QTest::keyClick(janela, Qt::Key_Tab);
  tela::assentar(janela);
  EXPECT_TRUE(item(QStringLiteral("seletor-de-hora-minuto"))->hasActiveFocus());
  // Seven steps up from minute 0 give 7, and with the day and hour already chosen the moment
  // becomes "07/03 09:07".
  for (int i = 0; i < 7; ++i) QTest::keyClick(janela, Qt::Key_Up);
  QTest::keyClick(janela, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogoAberto("seletor-de-hora"); }, 3000));
  EXPECT_EQ(textoDe(QStringLiteral("automacao-momento")), QStringLiteral("07/03 09:07"));
  // This dialog began blank, so an instruction is written before saving; the title is left empty
  // on purpose for the check below.
  digitar(QStringLiteral("automacao-instrucao"), QStringLiteral("Confira o backup"));
  escolherMotor(QStringLiteral("perfil:rev"));
  ASSERT_TRUE(clicar(QStringLiteral("salvar-automacao")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return servico->tudo().size() == 1; }, 5000));
  const Automacao a = servico->tudo().first();
  EXPECT_EQ(a.proximaExecucao, QDateTime(QDate(2030, 3, 7), QTime(9, 7), Qt::LocalTime).toMSecsSinceEpoch());
  // An empty title is stored under this general name, so the card has something to show.
  EXPECT_EQ(a.titulo, QStringLiteral("Automação"));
  EXPECT_EQ(a.perfil, QStringLiteral("rev"));
  EXPECT_TRUE(a.provedorId.isEmpty() && a.modelo.isEmpty());

  // Run now from its menu: the worker follows the profile.
  ASSERT_TRUE(esperarItem(QStringLiteral("automacao-menu-") + a.id));
  ASSERT_TRUE(clicar(QStringLiteral("automacao-menu-") + a.id));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("automacao-menu")));
  tela::assentar(janela);
  ASSERT_TRUE(clicar(QStringLiteral("menu-executar")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return pedidos.size() == 1; }, 5000));
  EXPECT_EQ(pedidos[0].perfil, QStringLiteral("rev"));
  EXPECT_EQ(pedidos[0].instrucao, QStringLiteral("Confira o backup"));
  // A run asked for by hand leaves the schedule alone: the next moment is still the one picked,
  // not one counted from now.
  EXPECT_EQ(agora(a.id).proximaExecucao, a.proximaExecucao);
}

// Keyboard and screen reader over the panel and the dialog: every control
// named and pressable, Tab walks the dialog in reading order, Escape closes
// it with nothing saved.
TEST_P(TelaDasAutomacoes, TecladoELeitorDeTela) {
  criar(automacao("", "Backup", "c1", kBase + kHora));
  abrirConversa("c1");
  abrir();
  // An automation exists, so the suggestions start closed; they are opened for their buttons to be
  // part of the check.
  ASSERT_TRUE(clicar(QStringLiteral("automacoes-recomendadas")));
  EXPECT_TRUE(esperarItem(QStringLiteral("usar-modelo-Pesquisa periódica")));
  // Compared with an empty list rather than tested for emptiness, so a failure prints the controls
  // concerned.
  EXPECT_EQ(semNomeOuAcao(), QStringList());
  ASSERT_TRUE(clicar(QStringLiteral("nova-automacao")));
  ASSERT_TRUE(tela::aberto(janela, QStringLiteral("automacao-dialogo")));
  tela::assentar(janela);
  EXPECT_EQ(semNomeOuAcao(), QStringList());
  EXPECT_TRUE(item(QStringLiteral("automacao-titulo"))->hasActiveFocus());
  // Starting from the title, which has the focus on opening, each Tab must reach the next control
  // in this order.
  for (const char *proximo : {"automacao-instrucao", "automacao-motor", "automacao-frequencia-0"}) {
    QTest::keyClick(janela, Qt::Key_Tab);
    tela::assentar(janela);
    EXPECT_TRUE(item(QString::fromUtf8(proximo))->hasActiveFocus()) << proximo;
  }
  // A chip pressed by the screen reader is chosen like a click.
  QAccessibleInterface *ficha = QAccessible::queryAccessibleInterface(item(QStringLiteral("automacao-frequencia-2")));
  // Both are checked because the next line goes through them.
  ASSERT_TRUE(ficha && ficha->actionInterface());
  ficha->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  tela::assentar(janela);
  // The chips exclude one another: choosing 2 must also release 0, the choice a new automation
  // starts with.
  EXPECT_TRUE(marcado(QStringLiteral("automacao-frequencia-2")));
  EXPECT_FALSE(marcado(QStringLiteral("automacao-frequencia-0")));
  QAccessibleInterface *dialogo = QAccessible::queryAccessibleInterface(item(QStringLiteral("automacao-instrucao")));
  EXPECT_EQ(dialogo->text(QAccessible::Name), QStringLiteral("O que o agente deve fazer"));
  QTest::keyClick(janela, Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogoAberto(); }, 3000));
  // The one left is the automation created at the start; Escape dropped the dialog together with
  // the chip chosen in it.
  EXPECT_EQ(servico->tudo().size(), 1);
}

// Runs each TEST_P of the fixture twice, in "claro" and in "escuro". The value reaches the window
// and the picture names through modo(); the plain TESTs above run once.
INSTANTIATE_TEST_SUITE_P(Temas, TelaDasAutomacoes, ::testing::Values("claro", "escuro"));
