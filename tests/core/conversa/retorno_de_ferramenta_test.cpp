/*
 * Runs the callback that answers the model's tool calls, and the delivery of a message to another
 * conversation, with neighbours replaced by lambdas that record what reaches them. A call passes
 * the worker's profile and the protected effects before it gets to the dispatcher; its result then
 * goes into the journal and the database with the answer. Calls made with the same EstadoDaChamada
 * share its journal and protected effects, so the order of calls within a test matters. The fake
 * dispatcher looks at the fixture's estadoDaChamada, which must therefore point to the state in
 * use.
 */
#include "com_estado.h"

#include "tools/modelos/servidor_de_modelos.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

using modelos::ServidorDeModelos;

namespace {

// Stands in the unnamed namespace, so the helper of the same name in another test doesn't clash
// with it when linked.
PedidoFerramenta chamada(const QString &id, const QString &nome, Json args = Json::object()) {
  PedidoFerramenta p;
  p.id = id;
  p.nome = nome;
  p.argumentos = std::move(args);
  return p;
}

class Retorno : public ComEstado {
protected:
  // Keeps the call together with whether the execution record already existed on arrival. That
  // can't be checked afterwards, since the record is there by then in either case.
  struct Atendida {
    PedidoFerramenta pedido;
    bool tinhaExecucao = false;
  };

  // The argument chooses between a coding conversation, which keeps an execution record, and an
  // ordinary one, which doesn't.
  AppState &preparar(bool codigo = true) {
    Vizinhos v;
    v.ferramentas.atender = [this](PedidoFerramenta p, std::function<QCoro::Task<void>(CheckpointDoTurno)> aoGuardar,
                                   std::optional<CheckpointDoTurno>, QString, QString, QString,
                                   QString) -> QCoro::Task<RespostaFerramenta> {
      // Noted before anything else, so calls that throw or fail are counted too. The size of this
      // list is how the tests tell a call that ran from one answered without running.
      atendidas << Atendida{p, estadoDaChamada->resposta->execucao.has_value()};
      // A tool can fail in two ways: by throwing, as here, or by returning a result with ok false,
      // as the argument below allows. The handler treats them differently.
      if (p.nome == QStringLiteral("explode")) throw std::runtime_error("disco cheio");
      if (p.nome == QStringLiteral("escrever_arquivo")) {
        CheckpointDoTurno c;
        c.id = QStringLiteral("cp-1");
        // The checkpoint is handed over while the tool is still running, before its result exists.
        co_await aoGuardar(c);
      }
      RespostaFerramenta r;
      r.id = p.id;
      r.nome = p.nome;
      // The call's own arguments choose the outcome, so a test asks for a failure with ok false
      // and gets success when it says nothing.
      r.ok = json::booleano(p.argumentos, "ok", true);
      r.texto = QStringLiteral("feito ") + p.id;
      r.rotulo = QStringLiteral("Gravou a.txt");
      if (p.nome == QStringLiteral("capturar_tela")) r.imagens.push_back(ImagemAnexa{QStringLiteral("AAAA"), QStringLiteral("image/png")});
      co_return r;
    };
    // Effect and file change are separate questions. A command has an effect, so it is protected,
    // but only escrever_arquivo counts as changing files.
    v.ferramentas.ferramentaTemEfeito = [](QString n) { return n != QStringLiteral("ler_arquivo"); };
    v.ferramentas.ferramentaMudaArquivos = [](QString n) { return n == QStringLiteral("escrever_arquivo"); };
    v.extensoes.emitirEvento = [this](QString tipo, QString, Json, QString, QString) -> QCoro::Task<void> {
      eventosDeTrabalho << tipo;
      co_return;
    };
    // Only the conversation with the id filha belongs to a task. For the others the empty optional
    // means that no task events are recorded.
    v.tarefas.tarefaDaConversaFilha = [](QString id) -> std::optional<QString> {
      if (id == QStringLiteral("filha")) return QStringLiteral("t1");
      return std::nullopt;
    };
    v.tarefas.permiteFerramenta = [](QString, QString n) { return n != QStringLiteral("rodar_comando"); };
    v.tarefas.registrarEventoDaConversaFilha = [this](QString, QString tipo, QString texto,
                                                      QString) -> QCoro::Task<void> {
      eventosDaTarefa << tipo + QStringLiteral(": ") + texto;
      co_return;
    };
    AppState &a = criar(std::move(v));
    Conversation c = conversa(QStringLiteral("c1"));
    c.codigo = codigo;
    rodar(db->upsertConversation(c));
    estadoDaChamada = novoEstado(c);
    return a;
  }

  // Each state starts with its own answer and with no protected effects, like a new attempt. A
  // resumed attempt has to be seeded by the test.
  std::shared_ptr<EstadoDaChamada> novoEstado(const Conversation &c) {
    auto e = std::make_shared<EstadoDaChamada>();
    e->conversa = c;
    e->resposta = std::make_shared<Message>(resposta(QStringLiteral("r-") + c.id, c.id));
    e->perfil = perfil(QStringLiteral("p1"), QStringLiteral("m1"));
    e->modelo = QStringLiteral("m1");
    // The repeated spaces are deliberate: the execution record is expected to hold the request
    // with single spaces.
    e->pedido = QStringLiteral("Grave   o arquivo a.txt");
    e->modoDeUso = QStringLiteral("codigo");
    return e;
  }

  std::shared_ptr<EstadoDaChamada> estadoDaChamada;
  QList<Atendida> atendidas;
  QStringList eventosDeTrabalho;
  QStringList eventosDaTarefa;
};

TEST_F(Retorno, EscritaRepetidaNaoRodaDuasVezesEFalhaRodaDeNovo) {
  AppState &a = preparar();
  // One callback serves the whole test, as it would a whole turn, so what the first call protects
  // is known to the second.
  auto atender = a._retornoDeFerramenta(estadoDaChamada);
  const Json args{{"caminho", "a.txt"}, {"conteudo", "oi"}};
  const RespostaFerramenta primeira = rodar(atender(chamada(QStringLiteral("t1"), QStringLiteral("escrever_arquivo"), args)));
  EXPECT_TRUE(primeira.ok);
  ASSERT_EQ(atendidas.size(), 1);
  // The execution record exists before the first file-changing tool runs.
  EXPECT_TRUE(atendidas[0].tinhaExecucao);
  const ExecucaoDaTarefa &e = *estadoDaChamada->resposta->execucao;
  EXPECT_EQ(e.pedido, QStringLiteral("Grave o arquivo a.txt"));
  ASSERT_TRUE(e.checkpoint);
  EXPECT_EQ(e.checkpoint->id, QStringLiteral("cp-1"));
  ASSERT_EQ(e.diario.size(), 1);
  EXPECT_EQ(e.diario[0].estado, QStringLiteral("concluida"));

  // The same arguments in another order are the same call.
  const Json mesmos{{"conteudo", "oi"}, {"caminho", "a.txt"}};
  const RespostaFerramenta segunda = rodar(atender(chamada(QStringLiteral("t2"), QStringLiteral("escrever_arquivo"), mesmos)));
  // Still one dispatched call: the second was answered from the first one's result. The answer has
  // the new id t2, but the preserved text names t1, which shows where it came from.
  EXPECT_EQ(atendidas.size(), 1);
  EXPECT_EQ(segunda.id, QStringLiteral("t2"));
  EXPECT_TRUE(segunda.ok);
  EXPECT_EQ(segunda.texto, QStringLiteral("AÇÃO JÁ EXECUTADA E CONFIRMADA. Não repita. Resultado preservado: feito t1"));
  EXPECT_EQ(segunda.rotulo, QStringLiteral("Preservado: Gravou a.txt"));
  // The repeated call is journaled as well, although it never ran.
  EXPECT_EQ(estadoDaChamada->resposta->execucao->diario.size(), 2);

  // A failed result isn't protected, so the same failing write runs both times. With the first
  // write that makes three dispatched calls.
  const Json falha{{"caminho", "b.txt"}, {"ok", false}};
  rodar(atender(chamada(QStringLiteral("t3"), QStringLiteral("escrever_arquivo"), falha)));
  rodar(atender(chamada(QStringLiteral("t4"), QStringLiteral("escrever_arquivo"), falha)));
  EXPECT_EQ(atendidas.size(), 3);

  // All four calls announce themselves beforehand, the repeated one included. Only the three that
  // were dispatched announce an end, and a result with ok false still counts as an end.
  EXPECT_EQ(eventosDeTrabalho.count(QStringLiteral("antesFerramenta")), 4);
  EXPECT_EQ(eventosDeTrabalho.count(QStringLiteral("depoisFerramenta")), 3);
  EXPECT_EQ(eventosDeTrabalho.count(QStringLiteral("checkpoint")), 3);  // every write that ran
  // The journal reached the database with the answer.
  const auto gravada = rodar(db->listMessages(QStringLiteral("c1")));
  ASSERT_EQ(gravada.size(), 1);
  EXPECT_EQ(gravada[0].execucao->diario.size(), 4);
}

TEST_F(Retorno, TurnoRetomadoRespondePeloDiarioSemRodar) {
  AppState &a = preparar();
  const Json args{{"caminho", "a.txt"}};
  // A new callback is made for each call, but both get the same state, so the journal continues
  // from one to the next.
  rodar(a._retornoDeFerramenta(estadoDaChamada)(chamada(QStringLiteral("t1"), QStringLiteral("escrever_arquivo"), args)));
  rodar(a._retornoDeFerramenta(estadoDaChamada)(chamada(QStringLiteral("l1"), QStringLiteral("ler_arquivo"), args)));
  ASSERT_EQ(atendidas.size(), 2);

  // The interrupted attempt's record, as stored, seeds the next attempt.
  const Message interrompida = rodar(db->listMessages(QStringLiteral("c1")))[0];
  // Stands for the attempt after an interruption: an empty journal and a new answer, with nothing
  // carried over but the effects read from the stored record.
  auto retomada = novoEstado(estadoDaChamada->conversa);
  *retomada->efeitosProtegidos = efeitosProtegidos(interrompida.execucao);
  EXPECT_EQ(retomada->efeitosProtegidos->size(), 1);  // reading has no effect
  // Has to be switched before the call, because the fake dispatcher would otherwise look at the
  // earlier attempt's answer.
  estadoDaChamada = retomada;
  const RespostaFerramenta r =
      rodar(a._retornoDeFerramenta(retomada)(chamada(QStringLiteral("t9"), QStringLiteral("escrever_arquivo"), args)));
  // The count stays at the two calls of the first attempt, so the write was answered from the
  // seeded effects.
  EXPECT_EQ(atendidas.size(), 2);
  EXPECT_EQ(r.id, QStringLiteral("t9"));
  EXPECT_TRUE(r.texto.endsWith(QStringLiteral("Resultado preservado: feito t1")));
  EXPECT_TRUE(eventosDaTarefa.isEmpty());  // not a worker's conversation
}

TEST_F(Retorno, ModoConversaNaoCriaRegistroEFalhaDoDespachanteSegueAdiante) {
  AppState &a = preparar(false);
  auto atender = a._retornoDeFerramenta(estadoDaChamada);
  rodar(atender(chamada(QStringLiteral("t1"), QStringLiteral("escrever_arquivo"))));
  // Outside coding conversations a write leaves no record, neither before the tool runs nor after
  // it.
  EXPECT_FALSE(estadoDaChamada->resposta->execucao);
  EXPECT_FALSE(atendidas[0].tinhaExecucao);
  // The exception isn't turned into a result: it goes on to the caller, after the failure event
  // has been sent.
  EXPECT_THROW(rodar(atender(chamada(QStringLiteral("t2"), QStringLiteral("explode")))), std::runtime_error);
  EXPECT_EQ(eventosDeTrabalho.last(), QStringLiteral("falhaFerramenta"));

  // A result with images reaches a model that cannot see without them.
  estadoDaChamada->enxerga = false;
  // The images are removed and a note in the text says so, which keeps the model from describing a
  // picture it never received.
  const RespostaFerramenta r = rodar(atender(chamada(QStringLiteral("t3"), QStringLiteral("capturar_tela"))));
  EXPECT_TRUE(r.imagens.empty());
  EXPECT_TRUE(r.texto.endsWith(QStringLiteral("[a imagem não foi enviada: este modelo não enxerga imagens]")));
  estadoDaChamada->enxerga = true;
  // The extra argument changes the call's signature, so this can't be taken for a repetition of
  // t3, whose images had been removed.
  EXPECT_EQ(rodar(atender(chamada(QStringLiteral("t4"), QStringLiteral("capturar_tela"), Json{{"janela", 2}})))
                .imagens.size(),
            1u);
}

TEST_F(Retorno, PerfilDoTrabalhadorBarraAFerramentaSemRodar) {
  AppState &a = preparar();
  // The id is the one the fake task neighbour recognises, which makes this a worker's conversation
  // and puts it under the profile.
  Conversation filha = conversa(QStringLiteral("filha"));
  filha.segundoPlano = true;
  rodar(db->upsertConversation(filha));
  auto e = novoEstado(filha);
  estadoDaChamada = e;
  const RespostaFerramenta r = rodar(a._retornoDeFerramenta(e)(chamada(QStringLiteral("t1"), QStringLiteral("rodar_comando"))));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.texto, QStringLiteral("O perfil deste trabalhador não permite a ferramenta rodar_comando."));
  EXPECT_EQ(r.rotulo, QStringLiteral("Bloqueado pelo perfil: rodar_comando"));
  // The profile is checked before the dispatcher, so the refusal is an ordinary result with ok
  // false and nothing runs.
  EXPECT_TRUE(atendidas.isEmpty());
  rodar(a._retornoDeFerramenta(e)(chamada(QStringLiteral("t2"), QStringLiteral("rodar_testes"))));
  // A blocked tool leaves a single event and no start. An allowed one leaves a start and an end,
  // and for rodar_testes the end has the type teste.
  EXPECT_EQ(eventosDaTarefa, (QStringList{QStringLiteral("ferramenta_bloqueada: Bloqueou rodar_comando"),
                                          QStringLiteral("antes_ferramenta: Iniciou rodar_testes"),
                                          QStringLiteral("teste: Concluiu rodar_testes")}));
}

TEST_F(Retorno, GeracaoDeImagemAnexaAImagemComTamanhoPermitido) {
  // A local server plays the image provider, so the test can read the request that was really
  // sent.
  ServidorDeModelos servidor;
  ASSERT_TRUE(servidor.iniciar());
  AppState &a = preparar(false);
  QImage img(8, 8, QImage::Format_RGB32);
  // A new QImage has uninitialised pixels, so it is filled before being encoded as PNG in memory.
  img.fill(Qt::red);
  QByteArray png;
  QBuffer b(&png);
  b.open(QIODevice::WriteOnly);
  img.save(&b, "PNG");
  // The reply has to be queued before the call that will ask for it.
  servidor.enfileirar(QStringLiteral("POST /v1/images/generations"),
                      modelos::Roteiro::json(200, modelos::Json{{"data", {{{"b64_json", png.toBase64().toStdString()},
                                                                           {"revised_prompt", "um gato ruivo"}}}}}));
  estadoDaChamada->perfil.baseUrl = servidor.urlV1();
  *estadoDaChamada->texto = QStringLiteral("Aqui está.");
  // The prompt goes in with spaces around it and the size is one that isn't permitted. The request
  // must carry the trimmed prompt and auto as the size, rather than failing.
  const RespostaFerramenta r = rodar(a._retornoDeFerramenta(estadoDaChamada)(
      chamada(QStringLiteral("g1"), QStringLiteral("gerar_imagem"), Json{{"prompt", " um gato "}, {"size", "4096x4096"}})));
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.texto, QStringLiteral("Imagem gerada e anexada à resposta com o modelo m1."));
  EXPECT_EQ(r.detalhe, QStringLiteral("um gato ruivo"));
  EXPECT_EQ(servidor.ultimo().json()["size"], "auto");
  EXPECT_EQ(servidor.ultimo().json()["prompt"], "um gato");
  // Read from the database: the image is added to the answer, and the text already written in the
  // turn is kept beside it.
  const Message gravada = rodar(db->listMessages(QStringLiteral("c1")))[0];
  ASSERT_EQ(gravada.images().size(), 1);
  EXPECT_EQ(gravada.text(), QStringLiteral("Aqui está."));
  // Image generation is handled by the application state itself and never reaches the tool
  // dispatcher.
  EXPECT_TRUE(atendidas.isEmpty());

  // A prompt of spaces is empty once trimmed, and is refused with an exception.
  EXPECT_THROW(rodar(a._retornoDeFerramenta(estadoDaChamada)(
                   chamada(QStringLiteral("g2"), QStringLiteral("gerar_imagem"), Json{{"prompt", "  "}}))),
               std::exception);
  estadoDaChamada->perfil.kind = ProviderKind::anthropic;
  // Written with try and catch because the message is checked too. ADD_FAILURE covers the case
  // where nothing is thrown, which would otherwise pass unnoticed.
  try {
    rodar(a._retornoDeFerramenta(estadoDaChamada)(
        chamada(QStringLiteral("g3"), QStringLiteral("gerar_imagem"), Json{{"prompt", "gato"}})));
    ADD_FAILURE() << "an Anthropic profile generated an image";
  } catch (const std::exception &e) {
    EXPECT_STREQ(e.what(), "Este provedor não implementa geração de imagens.");
  }
}

class Entrega : public ComEstado {
protected:
  // The permission and the result are captured by value, because the callbacks run after this
  // method has returned and its parameters are gone.
  AppState &preparar(bool permitir, ResultadoEnvio resultado = ResultadoEnvio::enfileirado) {
    Vizinhos v;
    v.ferramentas.perguntarEntrega = [this, permitir](QString alvo, QString, QString origem) -> QCoro::Task<bool> {
      // Recorded before the answer, so a refused delivery still shows that the question was asked,
      // and for which pair of conversations.
      perguntas << alvo + QStringLiteral("<-") + origem;
      co_return permitir;
    };
    v.motor.enfileirarRecado = [this, resultado](QString id, QString texto, OrigemDoRecado o) -> QCoro::Task<ResultadoEnvio> {
      recados << id + QStringLiteral("|") + texto + QStringLiteral("|") + o.conversaId + QStringLiteral("|") + o.turnoId;
      co_return resultado;
    };
    AppState &a = criar(std::move(v));
    // Falls by one with each conversation, which fixes the order of the list and so the order in
    // which an ambiguous target names its candidates.
    qint64 quando = 1000;
    for (const auto &[id, titulo] : {std::pair{"x1", "Receitas de pão"}, std::pair{"x2", "Pão de queijo"},
                                     std::pair{"pão", "Outra"}, std::pair{"eu", "Conversa de agora"}}) {
      Conversation c = conversa(QString::fromUtf8(id));
      c.title = QString::fromUtf8(titulo);
      c.updatedAt = quando--;  // listed newest first
      rodar(db->upsertConversation(c));
      // The list shows only conversations that have a message.
      Message m = resposta(QStringLiteral("m-") + c.id, c.id, QStringLiteral("oi"));
      m.status = QStringLiteral("completed");
      rodar(db->upsertMessage(m));
    }
    return a;
  }
  QStringList perguntas;
  QStringList recados;
};

TEST_F(Entrega, AlvoPorIdOuTituloComPerguntaEOrigemMarcada) {
  AppState &a = preparar(true);
  // Gives the sending conversation a live answer. Its id, turno-7, travels with the message as the
  // turn of origin.
  a._sessaoDe(QStringLiteral("eu")).viva = std::make_shared<Message>(resposta(QStringLiteral("turno-7"), QStringLiteral("eu")));
  struct Caso {
    QString alvo;
    QString texto;
    QString resposta;
  };
  // "PÃO" matches two titles without regard to case, but not the id "pão", so ids are compared
  // exactly. The sender's own conversation can be found by title, and is then refused.
  const Caso casos[] = {
      {QStringLiteral(" "), QStringLiteral("oi"), QStringLiteral("Diga qual conversa e o que mandar.")},
      {QStringLiteral("bolo"), QStringLiteral("oi"), QStringLiteral("Nao achei conversa com \"bolo\".")},
      {QStringLiteral("PÃO"), QStringLiteral("oi"),
       QStringLiteral("Mais de uma conversa casa com \"PÃO\": \"Receitas de pão\", \"Pão de queijo\". Diga qual.")},
      {QStringLiteral("agora"), QStringLiteral("oi"),
       QStringLiteral("Essa e a conversa de agora — nao da para mandar para si mesma.")},
      // An exact id wins even where several titles contain it.
      {QStringLiteral("pão"), QStringLiteral(" oi "), QStringLiteral("ok:Outra")},
      {QStringLiteral("queijo"), QStringLiteral("traga"), QStringLiteral("ok:Pão de queijo")},
  };
  for (const Caso &c : casos)
    EXPECT_EQ(rodar(a._entregarEmOutroZade(c.alvo, c.texto, QStringLiteral("eu"))), c.resposta) << c.alvo.toStdString();
  // Only the last two rows get as far as asking; the other four are settled before. The question
  // carries the id that was found, x2, and not the word that was typed.
  EXPECT_EQ(perguntas, (QStringList{QStringLiteral("pão<-eu"), QStringLiteral("x2<-eu")}));
  // The delivered text opens with the title of the sending conversation, so the reader can tell
  // where it came from. The message follows after a blank line, with its outer spaces removed.
  EXPECT_EQ(recados.first(),
            QStringLiteral("pão|[recado da conversa \"Conversa de agora\"]\n\noi|eu|turno-7"));
}

TEST_F(Entrega, SemPermissaoOuComFilaCheiaNaoEntrega) {
  // Without permission the engine is never called, so the list of messages stays empty.
  AppState &a = preparar(false);
  EXPECT_EQ(rodar(a._entregarEmOutroZade(QStringLiteral("x1"), QStringLiteral("oi"), QStringLiteral("eu"))),
            QStringLiteral("A entrega para a conversa \"Receitas de pão\" não foi autorizada."));
  EXPECT_TRUE(recados.isEmpty());
  // Permission is given here, so the answer depends on what the engine returns: a full queue and
  // an unavailable engine each have a text of their own.
  AppState &b = preparar(true, ResultadoEnvio::filaCheia);
  EXPECT_EQ(rodar(b._entregarEmOutroZade(QStringLiteral("x1"), QStringLiteral("oi"), QStringLiteral("eu"))),
            QStringLiteral("A conversa \"Receitas de pão\" esta com a fila cheia agora."));
  AppState &c = preparar(true, ResultadoEnvio::indisponivel);
  EXPECT_EQ(rodar(c._entregarEmOutroZade(QStringLiteral("x1"), QStringLiteral("oi"), QStringLiteral("eu"))),
            QStringLiteral("Nao consegui entregar para a conversa \"Receitas de pão\"."));
}

} // namespace
