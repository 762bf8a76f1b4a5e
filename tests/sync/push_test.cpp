// Notices to the other devices through the account stand-in, the notice of a
// long mission's change, and "vexora" links as outside data.
#include "data/base/texto.h"
#include "data/preferencias/cofre_seguro.h"
#include "data/preferencias/store.h"
#include "support/pastas_de_teste.h"
#include "support/rodar.h"
#include "sync/push.h"
#include "sync/qb_sync.h"
#include "tools/servico/servico_da_conta.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QCoroTimer>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// A version 4 UUID, the form a conversation link needs; kEquipe is 32 lower-case hex digits
// without hyphens, the form of team and room ids.
const QString kUuid = QStringLiteral("3f2b8c1e-9a4d-4e7b-8c2d-1a2b3c4d5e6f");
const QString kEquipe = QStringLiteral("0123456789abcdef0123456789abcdef");

DestinoDoAviso destino(TipoDeDestino t) {
  DestinoDoAviso d;
  d.tipo = t;
  return d;
}

} // namespace

// Damage has two outcomes. A bad optional part, such as the tab or the room, is dropped and the
// link still opens; a bad required part refuses the whole link. So "?aba=Longa" gives the tasks
// without a tab, while a malformed conversation id gives nothing.
TEST(DestinoDoLink, SoAsFormasDaTabela) {
  using T = TipoDeDestino;
  DestinoDoAviso conversaLonga = destino(T::conversa);
  // Conversation ids are accepted in upper case and kept as written, unlike team ids, which are
  // refused in upper case.
  conversaLonga.conversaId = kUuid.toUpper();
  conversaLonga.aba = QStringLiteral("longa");
  DestinoDoAviso conversaSemAba = conversaLonga;
  // What remains of the same link when its tab is not accepted.
  conversaSemAba.aba.reset();
  DestinoDoAviso tarefasLonga = destino(T::tarefas);
  tarefasLonga.aba = QStringLiteral("longa");
  DestinoDoAviso daEquipe = destino(T::equipe);
  daEquipe.equipeId = kEquipe;
  DestinoDoAviso daSala = daEquipe;
  daSala.salaId = kEquipe;
  DestinoDoAviso convite = destino(T::equipe);
  // Sixteen characters, with an underscore and a hyphen among them; the case with its last two cut
  // off, fourteen, is refused.
  convite.convite = QStringLiteral("Abcdefgh_1234-56");
  DestinoDoAviso zap = destino(T::mensagens);
  // Thirteen digits; the cases with five and with sixteen are refused.
  zap.contato = QStringLiteral("5511987654321");
  DestinoDoAviso mensageiro = destino(T::mensagens);
  mensageiro.contaMensageiro = QStringLiteral("whatsapp:conta.1");
  mensageiro.contato = QStringLiteral("ana@ex.com");

  struct Caso {
    QString link;
    std::optional<DestinoDoAviso> esperado;
  };
  // The scheme and the host match in any case. Extra segments after a complete address are
  // ignored, as in "/.." behind the conversation id, but dots before the id, plain or with an
  // encoded slash, refuse the link. The version digit counts: the UUID whose third group starts
  // with 0 is refused. So are a user name, a port, another scheme, a missing "//" and an invisible
  // direction mark inside the host.
  const Caso casos[] = {
      {QStringLiteral("vexora://avisos"), destino(T::avisos)},
      {QStringLiteral("  vexora://creditos/qualquer/coisa  "), destino(T::creditos)},
      {QStringLiteral("vexora://atualizar"), destino(T::atualizar)},
      {QStringLiteral("vexora://tarefas?aba=longa"), tarefasLonga},
      {QStringLiteral("vexora://tarefas?aba=Longa"), destino(T::tarefas)},
      {QStringLiteral("vexora://tarefas?aba=abcdefghijklmnopqrstu"), destino(T::tarefas)},
      {QStringLiteral("vexora://conversa/") + kUuid.toUpper() + QStringLiteral("?aba=longa"), conversaLonga},
      {QStringLiteral("vexora://conversa/") + kUuid.toUpper() + QStringLiteral("?aba=LONGA"), conversaSemAba},
      {QStringLiteral("vexora://conversa/") + kUuid.toUpper() + QStringLiteral("?aba=l0nga"), conversaSemAba},
      {QStringLiteral("vexora://conversa/") + kUuid.toUpper() + QStringLiteral("/..?aba=longa"), conversaLonga},
      {QStringLiteral("vexora://conversa/3f2b8c1e-9a4d-0e7b-8c2d-1a2b3c4d5e6f"), std::nullopt},
      {QStringLiteral("vexora://conversa/..%2F") + kUuid, std::nullopt},
      {QStringLiteral("vexora://conversa"), std::nullopt},
      {QStringLiteral("VEXORA://EQUIPE/") + kEquipe, daEquipe},
      {QStringLiteral("vexora://equipe/") + kEquipe.toUpper(), std::nullopt},
      {QStringLiteral("vexora://equipe/") + kEquipe + QStringLiteral("/sala/") + kEquipe, daSala},
      {QStringLiteral("vexora://equipe/") + kEquipe + QStringLiteral("/sala/xyz"), daEquipe},
      {QStringLiteral("vexora://equipe"), destino(T::equipe)},
      {QStringLiteral("vexora://equipe/../") + kEquipe, std::nullopt},
      {QStringLiteral("vexora://equipe/convite/Abcdefgh_1234-56"), convite},
      {QStringLiteral("vexora://equipe/convite/Abcdefgh_1234-"), std::nullopt},
      {QStringLiteral("vexora://conexao?provedor=whatsapp&status=success"), destino(T::mensagens)},
      {QStringLiteral("vexora://conexao?provedor=whatsapp&status=error"), std::nullopt},
      {QStringLiteral("vexora://whatsapp"), destino(T::mensagens)},
      {QStringLiteral("vexora://whatsapp/5511987654321"), zap},
      {QStringLiteral("vexora://whatsapp/12345"), std::nullopt},
      {QStringLiteral("vexora://whatsapp/1234567890123456"), std::nullopt},
      {QStringLiteral("vexora://mensagens"), destino(T::mensagens)},
      {QStringLiteral("vexora://mensagens/whatsapp:conta.1/ana@ex.com"), mensageiro},
      {QStringLiteral("vexora://mensagens/WhatsApp:conta.1/ana@ex.com"), std::nullopt},
      {QStringLiteral("vexora://foo"), std::nullopt},
      {QStringLiteral("vexora://pessoa@avisos"), std::nullopt},
      {QStringLiteral("vexora://avisos:99"), std::nullopt},
      {QStringLiteral("https://avisos/"), std::nullopt},
      {QStringLiteral("vexora:avisos"), std::nullopt},
      {QStringLiteral("vexora://ava\u202Eisos"), std::nullopt},
      {QString(), std::nullopt},
  };
  for (const Caso &c : casos) {
    const auto d = destinoDoLink(c.link);
    EXPECT_EQ(d, c.esperado) << c.link.toStdString() << " -> " << (d ? d->texto().toStdString() : "nenhum");
  }
  // texto() writes an unset field as null, so the tab keeps its place in the text.
  EXPECT_EQ(tarefasLonga.texto(), QStringLiteral("DestinoDoAviso(TipoDeDestino.tarefas, null, longa)"));
}

// The arguments are the previous state, the mission as it is now, and the conversation's title. A
// notice comes out only for a change into a state that needs the person.
TEST(EventoDaTarefaLonga, SoAMudancaQuePrecisaDaPessoa) {
  MissaoDoAviso m;
  m.id = QStringLiteral("ml-1-c");
  m.conversaId = kUuid;
  m.pedido = QStringLiteral("  Refatorar o módulo  ");
  m.ciclo = 3;
  // The state has changed from "ativa", yet waiting for the network asks nothing of the person, so
  // there is no notice.
  m.estado = QStringLiteral("aguardandoRede");
  EXPECT_FALSE(eventoDaTarefaLonga(QStringLiteral("ativa"), m, QStringLiteral("T")));
  m.estado = QStringLiteral("pausada");
  // Paused before and paused now is no change, so storing the same mission again does not notify
  // twice.
  EXPECT_FALSE(eventoDaTarefaLonga(QStringLiteral("pausada"), m, QStringLiteral("T")));

  // Paused without a next step: the title, or the request when it is blank.
  auto e = eventoDaTarefaLonga(QStringLiteral("ativa"), m, QStringLiteral("   "));
  ASSERT_TRUE(e);
  // The request is trimmed before use. The key is id, cycle and state joined by '#', here
  // "ml-1-c#3#pausada", so a repeat within the same cycle has the same key while a later cycle
  // gets a new one.
  EXPECT_EQ(*e, (EventoDeTarefaLonga{QStringLiteral("Tarefa longa pausada"), QStringLiteral("Refatorar o módulo"),
                                     QStringLiteral("ml-1-c#3#pausada"),
                                     QStringLiteral("vexora://conversa/") + kUuid + QStringLiteral("?aba=longa")}));
  // An unknown previous state counts as a change. The title is cut at 80 characters: 81 letters
  // become 80 and an ellipsis.
  e = eventoDaTarefaLonga(std::nullopt, m, QString(81, QLatin1Char('a')));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->texto, QString(80, QLatin1Char('a')) + QStringLiteral("…"));

  // Once there is a next step it takes the place of the title, with its own limit of 140: 141
  // letters become 140 and an ellipsis.
  m.proximoPasso = QString(141, QLatin1Char('p'));
  // This id would be refused by destinoDoLink as a conversation, so the link falls back to the
  // list of long tasks.
  m.conversaId = QStringLiteral("local-sem-uuid");
  m.estado = QStringLiteral("parada");
  e = eventoDaTarefaLonga(QStringLiteral("ativa"), m, QStringLiteral("T"));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->titulo, QStringLiteral("Tarefa longa interrompida"));
  EXPECT_EQ(e->texto, QString(140, QLatin1Char('p')) + QStringLiteral("…"));
  EXPECT_EQ(e->chave, QStringLiteral("ml-1-c#3#parada"));
  EXPECT_EQ(e->link, QStringLiteral("vexora://tarefas?aba=longa"));

  m.estado = QStringLiteral("limiteAtingido");
  e = eventoDaTarefaLonga(QStringLiteral("ativa"), m, QStringLiteral("T"));
  ASSERT_TRUE(e);
  // The next step is still set here, but reaching the limit uses a fixed sentence. Its key ends in
  // "limite", not in the state's own name.
  EXPECT_EQ(e->texto, QStringLiteral("Toque para revisar e decidir se continua."));
  EXPECT_EQ(e->chave, QStringLiteral("ml-1-c#3#limite"));
  m.estado = QStringLiteral("concluida");
  e = eventoDaTarefaLonga(QStringLiteral("ativa"), m, QStringLiteral("Título"));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->titulo, QStringLiteral("Tarefa longa concluída"));
  // A finished mission shows the title even though proximoPasso still holds text.
  EXPECT_EQ(e->texto, QStringLiteral("Título"));
}

namespace {

// The push service of a fresh store, sending through the account stand-in.
class PushNoServico : public ComPastas {
protected:
  // The order matters: the store is initialised before PushVexora is built on it, and the service
  // must listen before its address is used. A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    ComPastas::SetUp();
    _store = std::make_unique<Store>(pastas.suporte, std::make_shared<CofreEmMemoria>());
    rodar(store().init());
    _push = std::make_unique<PushVexora>(store());
    PushVexora &push = *_push;
    ASSERT_NE(servico.ouvir(), 0);
    chave = servico.criarConta(QStringLiteral("ana@ex.com"), QStringLiteral("segredo123"));
    // The callbacks capture the fixture and read chave, conta and naFrente when called, so a test
    // changes the situation by assigning a member. The client lives in this coroutine's frame,
    // which co_await keeps until the answer is in.
    push.enviar = [this](QByteArray metodo, QString caminho, Json corpo) -> QCoro::Task<Json> {
      QbSync q(servico.baseUrl(), chave, 20s);
      co_return co_await q.push(metodo, caminho, corpo);
    };
    push.contaAtual = [this] { return conta; };
    push.idDoAparelho = []() -> QCoro::Task<QString> { co_return QStringLiteral("ab12"); };
    push.emFrente = [this] { return naFrente; };
    push.mostrarAviso = [this](QString titulo, QString texto, int id) -> QCoro::Task<void> {
      // Recorded as id, title, text, whereas avisarDoAparelho takes the text before the title.
      mostrados << QStringLiteral("%1|%2|%3").arg(id).arg(titulo, texto);
      co_return;
    };
  }
  Store &store() { return *_store; }
  PushVexora &push() { return *_push; }
  ServicoDaConta servico;
  QString chave;
  QString conta = QStringLiteral("u1");
  bool naFrente = false;
  QStringList mostrados;

private:
  // Members are destroyed in reverse order, so _push goes before the store it was built on.
  std::unique_ptr<Store> _store;
  std::unique_ptr<PushVexora> _push;
};

} // namespace

TEST_F(PushNoServico, AvisoLongeDaJanelaVaiAoComputadorEAosOutrosAparelhos) {
  rodar(push().avisarDoAparelho(QStringLiteral("ml#1#pausada"), QStringLiteral("vexora://tarefas?aba=longa"),
                              QStringLiteral("Falta revisar"), QStringLiteral("Tarefa longa pausada")));
  // The key's hash modulo 500 is added to 4400, so ids fall in 4400 to 4899 and depend on the key
  // alone. Two keys may share an id.
  const int id = 4400 + int(texto::fnv1a(QStringLiteral("ml#1#pausada")) % 500);
  EXPECT_EQ(PushVexora::idDoAviso(QStringLiteral("ml#1#pausada")), id);
  EXPECT_EQ(mostrados, QStringList{QStringLiteral("%1|Tarefa longa pausada|Falta revisar").arg(id)});
  const QJsonArray enviados = servico.eventosDePush(chave);
  ASSERT_EQ(enviados.size(), 1);
  const QJsonObject e = enviados[0].toObject();
  EXPECT_EQ(e.value(QStringLiteral("caminho")).toString(), QStringLiteral("evento"));
  EXPECT_EQ(e.value(QStringLiteral("metodo")).toString(), QStringLiteral("POST"));
  // The body names the sending device, from idDoAparelho, beside the notice's own fields.
  EXPECT_EQ(e.value(QStringLiteral("corpo")).toObject(),
            (QJsonObject{{QStringLiteral("tipo"), QStringLiteral("tarefa")},
                         {QStringLiteral("titulo"), QStringLiteral("Tarefa longa pausada")},
                         {QStringLiteral("texto"), QStringLiteral("Falta revisar")},
                         {QStringLiteral("link"), QStringLiteral("vexora://tarefas?aba=longa")},
                         {QStringLiteral("chave"), QStringLiteral("ml#1#pausada")},
                         {QStringLiteral("aparelho_id"), QStringLiteral("ab12")}}));
  // The same key, the same notice id.
  rodar(push().avisarDoAparelho(QStringLiteral("ml#1#pausada"), {}, QStringLiteral("de novo"), QStringLiteral("t")));
  ASSERT_EQ(mostrados.size(), 2);
  EXPECT_TRUE(mostrados[1].startsWith(QString::number(id) + QLatin1Char('|')));
}

// Three levels: with the window in front nothing happens, without an account the notice stays on
// this computer, and with both conditions met it is shown and sent. Failures end inside
// avisarDoAparelho.
TEST_F(PushNoServico, NaFrenteNadaSemContaSoOComputadorEFalhasSaoEngolidas) {
  naFrente = true;
  rodar(push().avisarDoAparelho(QStringLiteral("k"), {}, QStringLiteral("x"), QStringLiteral("t")));
  EXPECT_TRUE(mostrados.isEmpty());
  push().emFrente = nullptr;  // unwired counts as in front
  rodar(push().avisarDoAparelho(QStringLiteral("k"), {}, QStringLiteral("x"), QStringLiteral("t")));
  EXPECT_TRUE(mostrados.isEmpty());
  // Being in front stops the sending too, not just the notice on this computer.
  EXPECT_TRUE(servico.eventosDePush(chave).isEmpty());

  push().emFrente = [] { return false; };
  // The empty account is checked before sending: the local notice appears, and the service gets no
  // request it records.
  conta.clear();
  rodar(push().avisarDoAparelho(QStringLiteral("k"), {}, QStringLiteral("x"), QStringLiteral("t")));
  EXPECT_EQ(mostrados.size(), 1);
  EXPECT_TRUE(servico.eventosDePush(chave).isEmpty());

  // A notice that cannot be shown, a device id that fails, a service that
  // refuses: nothing reaches the caller.
  conta = QStringLiteral("u1");
  // The co_return after the throw is not reached, but it makes the lambda a coroutine, so the
  // exception comes out of the awaited task and not out of the call itself.
  push().mostrarAviso = [](QString, QString, int) -> QCoro::Task<void> {
    throw std::runtime_error("sem serviço de avisos");
    co_return;
  };
  push().idDoAparelho = []() -> QCoro::Task<QString> {
    throw std::runtime_error("sem id");
    co_return QString();
  };
  rodar(push().avisarDoAparelho(QStringLiteral("k2"), {}, QStringLiteral("x"), QStringLiteral("t")));
  // The steps fail independently: the local notice threw, and the event still went out, with an
  // empty device id in place of the one that failed.
  ASSERT_EQ(servico.eventosDePush(chave).size(), 1);
  EXPECT_EQ(servico.eventosDePush(chave)[0].toObject().value(QStringLiteral("corpo")).toObject()
                .value(QStringLiteral("aparelho_id")).toString(),
            QString());
  // enviar reads chave at the time of the call, so this wrong key is used for the next send and
  // the service refuses it.
  chave = QStringLiteral("vx-chave-errada");
  EXPECT_NO_THROW(rodar(push().avisarDoAparelho(QStringLiteral("k3"), {}, QStringLiteral("x"), QStringLiteral("t"))));
}

TEST_F(PushNoServico, RegistroEmFilaUmPassoDepoisDoOutroEDesregistroLimpaAPreferencia) {
  QStringList ordem;
  bool aberto = false;
  // Writes its start and end into ordem. Without a queue, the pause in the first step would let
  // the second one in, and "inicio 0" would come before "fim 1".
  push().passoDeRegistro = [&](bool forcar) -> QCoro::Task<void> {
    ordem << QStringLiteral("inicio %1").arg(forcar);
    if (!aberto) {
      aberto = true;
      co_await QCoro::sleepFor(0ms);  // the first step yields before it ends
    }
    ordem << QStringLiteral("fim %1").arg(forcar);
    // The first step also fails after its end, which must neither block the second nor reach the
    // caller of registrar.
    if (forcar) throw std::runtime_error("falhou");
  };
  auto a = push().registrar(true);
  auto b = push().registrar(false);
  // The later registration is awaited first: it has to finish by itself, with the earlier one's
  // failure behind it. Awaiting the earlier one afterwards must not throw.
  rodar(std::move(b));
  rodar(std::move(a));
  EXPECT_EQ(ordem, (QStringList{QStringLiteral("inicio 1"), QStringLiteral("fim 1"), QStringLiteral("inicio 0"),
                                QStringLiteral("fim 0")}));

  rodar(store().gravar(QStringLiteral("push_registro"), "token"));
  rodar(push().desregistrar());
  // The preference must exist and be empty; a missing one would give "?" and fail the comparison.
  EXPECT_EQ(store().lerTexto(QStringLiteral("push_registro")).value_or(QStringLiteral("?")), QString());
}
