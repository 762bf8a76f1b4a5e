// The tool-call callback of a turn: the worker's filter, the task and work
// events, the execution record's journal, reuse of confirmed results, image
// generation and the hand-over to the dispatcher; the turn-checkpoint
// callback; and delivery of a message into another conversation.
#include "core/conversa/retorno_de_ferramenta.h"

#include "core/conversa/app_state.h"
#include "core/conversa/traducao.h"
#include "data/base/guarda.h"
#include "llm/imagens.h"
#include "llm/openai_compat.h"
#include "llm/transporte_protegido.h"

#include <QRegularExpression>
#include <nlohmann/json.hpp>

namespace {

// Work-event data, built outside the awaiting statement (GCC 12 cannot
// build an initialiser list inside one).
Json dadosDoEvento(const QString &ferramenta, const char *chave, const Json &valor) {
  Json d = Json::object();
  d["ferramenta"] = json::u8(ferramenta);
  // A null chave leaves only the tool name in the event, as _aoGuardarCheckpoint does.
  if (chave) d[chave] = valor;
  return d;
}

// Rethrows the stored exception to reach its type, and the last handler lets nothing escape. The
// pointer must not be null, since rethrow_exception has no defined behaviour for that.
QString textoDoErro(const std::exception_ptr &e) {
  try {
    std::rethrow_exception(e);
  } catch (const LlmException &x) {
    return x.mensagem;
  } catch (const std::exception &x) {
    return QString::fromUtf8(x.what());
  } catch (...) {
    return QStringLiteral("erro desconhecido");
  }
}

QString nomeDaExcecao(const std::exception_ptr &e) {
  try {
    std::rethrow_exception(e);
  } catch (const LlmException &) {
    return QStringLiteral("LlmException");
  } catch (const std::exception &x) {
    // typeid on the reference gives the dynamic type, but the text depends on the compiler: GCC
    // returns a mangled name, not the one in the source.
    return QString::fromUtf8(typeid(x).name());
  } catch (...) {
    return QStringLiteral("desconhecida");
  }
}

class FalhaDeImagem : public std::runtime_error {
public:
  // toStdString writes UTF-8 and textoDoErro reads what() back as UTF-8, so accents in the message
  // survive.
  explicit FalhaDeImagem(const QString &m) : std::runtime_error(m.toStdString()) {}
};

} // namespace

bool ferramentaDeTeste(const QString &f) {
  // Matches "test" anywhere and in any case, so "rodar_testes" counts, and so would a name
  // containing "latest". The two command tools count whatever command they run.
  return f.toLower().contains(QLatin1String("test")) || f == QLatin1String("rodar_comando") ||
         f == QLatin1String("rodar_em_segundo_plano");
}

QCoro::Task<ResultadoEnvio> recadoSemFila(QString, QString, OrigemDoRecado) {
  // _entregarEmOutroZade takes this value as a failed delivery and tells the caller so.
  co_return ResultadoEnvio::indisponivel;
}

QCoro::Task<RespostaFerramenta> semDespachante(PedidoFerramenta p,
                                               std::function<QCoro::Task<void>(CheckpointDoTurno)>,
                                               std::optional<CheckpointDoTurno>, QString, QString, QString,
                                               QString) {
  // Answers with a failed result instead of throwing, so the turn can go on and the model reads
  // why. The id is kept so that the answer pairs with its call.
  RespostaFerramenta r;
  r.id = p.id;
  r.nome = p.nome;
  r.ok = false;
  r.texto = QStringLiteral("Esta versão do aplicativo não executa a ferramenta ") + p.nome + QStringLiteral(".");
  r.rotulo = QStringLiteral("Falhou: ") + p.nome;
  co_return r;
}

ExecucaoDaTarefa execucaoInicial(bool porAlteracao, qint64 agora, QString pedido) {
  ExecucaoDaTarefa e;
  e.etapa = porAlteracao ? QStringLiteral("planejando") : QStringLiteral("executando");
  QString p = pedido.simplified();
  // Counted in UTF-16 units after runs of whitespace have become single spaces: 217 units stay
  // whole, while 300 become 217 plus the ellipsis, 218 in all.
  if (p.size() > 217) p = p.left(217) + QStringLiteral("…");
  e.pedido = p;
  e.exigeAlteracao = porAlteracao;
  e.atualizadaEm = agora;
  return e;
}

ExecutarFerramenta AppState::_retornoDeFerramenta(std::shared_ptr<EstadoDaChamada> e) {
  QPointer<AppState> eu(this);
  // A plain lambda that returns the method's task, not a coroutine itself, so nothing in the task
  // depends on the lambda's captures staying alive. If the AppState is gone, the exception comes
  // out of the call itself, before there is a task to await.
  return [eu, e](PedidoFerramenta p) -> QCoro::Task<RespostaFerramenta> {
    if (!eu) throw std::runtime_error("o aplicativo está encerrando");
    return eu->_atenderFerramenta(e, std::move(p));
  };
}

QCoro::Task<void> AppState::_eventoDaTarefa(std::shared_ptr<EstadoDaChamada> e, QString tipo, QString texto,
                                            QString detalhe) {
  // Does nothing for a foreground conversation or one that is not the child of a task, so callers
  // need not check.
  if (!e->conversa.segundoPlano || !vizinhos.tarefas.tarefaDaConversaFilha(e->conversa.id)) co_return;
  co_await vizinhos.tarefas.registrarEventoDaConversaFilha(e->conversa.id, tipo, texto, detalhe);
}

QCoro::Task<void> AppState::_eventoDeTrabalho(std::shared_ptr<EstadoDaChamada> e, QString tipo, Json dados) {
  // Unlike _eventoDaTarefa, this event is emitted for foreground conversations too, with an empty
  // task id.
  const auto tarefa = e->conversa.segundoPlano ? vizinhos.tarefas.tarefaDaConversaFilha(e->conversa.id)
                                               : std::nullopt;
  co_await vizinhos.extensoes.emitirEvento(tipo, e->conversa.id, dados, e->conversa.projeto,
                                           tarefa.value_or(QString()));
}

QCoro::Task<void> AppState::_salvarRespostaDaChamada(std::shared_ptr<EstadoDaChamada> e) {
  co_await _persistirMensagemAgora(_sessaoDe(e->conversa.id), e->resposta);
}

QCoro::Task<RespostaFerramenta> AppState::_atenderFerramenta(std::shared_ptr<EstadoDaChamada> e,
                                                             PedidoFerramenta p) {
  Guarda eu(this, [] { return RespostaFerramenta{}; });
  const QString n = p.nome;
  // The reference stays valid across the awaits because the coroutine holds its own shared_ptr in
  // e.
  Message &resposta = *e->resposta;

  // The profile filter comes before everything else, so a refused call gets no "antes_ferramenta"
  // event and no journal entry.
  if (e->conversa.segundoPlano) {
    const auto tarefa = vizinhos.tarefas.tarefaDaConversaFilha(e->conversa.id);
    if (tarefa && !vizinhos.tarefas.permiteFerramenta(*tarefa, n)) {
      GUARDADO(eu, co_await _eventoDaTarefa(e, QString::fromUtf8("ferramenta_bloqueada"),
                                            QString::fromUtf8("Bloqueou ") + n, QString()));
      RespostaFerramenta r;
      r.id = p.id;
      r.nome = n;
      r.ok = false;
      r.texto = QStringLiteral("O perfil deste trabalhador não permite a ferramenta ") + n + QStringLiteral(".");
      r.rotulo = QStringLiteral("Bloqueado pelo perfil: ") + n;
      co_return r;
    }
  }

  GUARDADO(eu, co_await _eventoDaTarefa(e, QString::fromUtf8("antes_ferramenta"), QString::fromUtf8("Iniciou ") + n,
                                        QString()));
  GUARDADO(eu, co_await _eventoDeTrabalho(e, QString::fromUtf8("antesFerramenta"),
                                          dadosDoEvento(n, "modo", json::u8(e->modoDeUso))));

  // The record starts with the first call that needs one: a tool that changes files or, in a long
  // mission, one that counts as material. A code conversation that only reads, outside such a
  // mission, gets no record here, and the journal steps below are skipped.
  if (!resposta.execucao && modoCodigoDe(e->conversa)) {
    const bool altera = vizinhos.ferramentas.ferramentaMudaArquivos(n);
    if (altera || (vizinhos.tarefas.temMissaoLonga(e->conversa.id) && vizinhos.tarefas.materialDaMissao(n))) {
      resposta.execucao = vizinhos.tarefas.iniciarExecucao(altera, nowMs(), e->pedido);
      GUARDADO(eu, co_await _salvarRespostaDaChamada(e));
      _schedulePaint(_sessaoDe(e->conversa.id));
    }
  }

  const QString assinatura = assinaturaDuravel(p);
  const auto guardado = e->efeitosProtegidos->find(assinatura);
  // Looked up before the journal entry is opened and before the tool runs. Confirmed results and
  // refused uncertain calls both end here; the stored ok tells respostaProtegida which text to
  // give.
  if (guardado != e->efeitosProtegidos->end()) {
    const RespostaFerramenta r = respostaProtegida(p, guardado->second);
    e->reutilizadas->insert(p.id);
    if (resposta.execucao) {
      registrarReutilizacaoNoDiario(*resposta.execucao, p, r, nowMs(), vizinhos.ferramentas.ferramentaTemEfeito(n));
      GUARDADO(eu, co_await _salvarRespostaDaChamada(e));
    }
    GUARDADO(eu, co_await _eventoDaTarefa(e, QString::fromUtf8("resultado_reutilizado"),
                                          QString::fromUtf8("Reutilizou resultado confirmado"), n));
    co_return r;
  }

  if (resposta.execucao) {
    iniciarNoDiario(*resposta.execucao, p, nowMs(), vizinhos.ferramentas.rotuloEmCurso(p),
                    vizinhos.ferramentas.ferramentaTemEfeito(n));
    // The open entry must be saved before the tool runs. If the program ends during the call,
    // prepararInterrupcao finds it as "iniciada" and marks it uncertain; without this save, a
    // resume would not know that the call had started.
    GUARDADO(eu, co_await _salvarRespostaDaChamada(e));
  }

  RespostaFerramenta r;
  // C++ does not allow co_await inside a catch block, so the exception is kept here and the steps
  // that await run after the try.
  std::exception_ptr falha;
  try {
    if (n == QLatin1String("gerar_imagem")) {
      GUARDADO(eu, r = co_await _gerarImagemDaFerramenta(e, p));
    } else {
      QPointer<AppState> dono(this);
      auto aoGuardar = [dono, e, n](CheckpointDoTurno c) -> QCoro::Task<void> {
        // The tool may store a checkpoint after the AppState is gone; it then gets a task that
        // completes at once.
        if (!dono) return []() -> QCoro::Task<void> { co_return; }();
        return dono->_aoGuardarCheckpoint(e, n, std::move(c));
      };
      // Copied before the run, because _aoGuardarCheckpoint may replace the record's checkpoint
      // while the tool is working.
      const std::optional<CheckpointDoTurno> checkpoint =
          resposta.execucao ? resposta.execucao->checkpoint : std::nullopt;
      GUARDADO(eu, r = co_await vizinhos.ferramentas.atender(p, aoGuardar, checkpoint, e->conversa.id, e->projeto,
                                                             e->conversa.projeto, resposta.id));
    }
  } catch (...) {
    falha = std::current_exception();
  }
  if (falha) {
    // The entry is closed as "falhou" and saved before the exception goes on. Left open, it would
    // later pass for a call with an uncertain outcome.
    if (resposta.execucao) {
      RespostaFerramenta f;
      f.id = p.id;
      f.nome = n;
      f.ok = false;
      f.texto = QStringLiteral("Erro ao executar ") + n + QStringLiteral(": ") + textoDoErro(falha);
      f.rotulo = QStringLiteral("Falhou: ") + n;
      concluirNoDiario(*resposta.execucao, p, f, nowMs(), vizinhos.ferramentas.ferramentaTemEfeito(n));
      GUARDADO(eu, co_await _salvarRespostaDaChamada(e));
    }
    GUARDADO(eu, co_await _eventoDaTarefa(e, QString::fromUtf8("falha_ferramenta"), QString::fromUtf8("Falhou ") + n,
                                          QString()));
    GUARDADO(eu, co_await _eventoDeTrabalho(e, QString::fromUtf8("falhaFerramenta"),
                                            dadosDoEvento(n, "classe", json::u8(nomeDaExcecao(falha)))));
    // The caller gets the original exception, and protegerEfeito is never reached, so the same
    // call may be tried again in this turn.
    std::rethrow_exception(falha);
  }

  if (resposta.execucao) {
    concluirNoDiario(*resposta.execucao, p, r, nowMs(), vizinhos.ferramentas.ferramentaTemEfeito(n));
    GUARDADO(eu, co_await _salvarRespostaDaChamada(e));
  }
  // Protects the result for the rest of the turn, so an identical call is answered from the map.
  // Failures and tools without effect stay out, which lets a file be read again. When the tool
  // changed files, earlier confirmed results leave the map, and a test run before an edit runs for
  // real after it.
  if (r.ok && vizinhos.ferramentas.ferramentaTemEfeito(n)) protegerEfeito(*e->efeitosProtegidos, n, assinatura, r);
  const QString fim = (r.ok ? QStringLiteral("Concluiu ") : QStringLiteral("Falhou ")) + n;
  if (ferramentaDeTeste(n)) {
    GUARDADO(eu, co_await _eventoDaTarefa(e, QString::fromUtf8("teste"), fim, QString()));
    GUARDADO(eu, co_await _eventoDeTrabalho(e, QString::fromUtf8("teste"), dadosDoEvento(n, "ok", r.ok)));
  } else {
    GUARDADO(eu, co_await _eventoDaTarefa(e, QString::fromUtf8("depois_ferramenta"), fim, QString()));
    GUARDADO(eu, co_await _eventoDeTrabalho(e, QString::fromUtf8("depoisFerramenta"),
                                            dadosDoEvento(n, "ok", r.ok)));
  }
  // Images are taken out only when e->enxerga is false; the journal entry was already written from
  // the full result.
  if (r.imagens.empty() || e->enxerga) co_return r;
  co_return r.semImagens();
}

QCoro::Task<RespostaFerramenta> AppState::_gerarImagemDaFerramenta(std::shared_ptr<EstadoDaChamada> e,
                                                                   PedidoFerramenta p) {
  Guarda eu(this, [] { return RespostaFerramenta{}; });
  const PerfilDoTransporte perfil = PerfilDoTransporte::deJson(e->perfil.toJson());
  std::shared_ptr<LlmTransport> t;
  try {
    t = transportFor(perfil);
  } catch (...) {
  }
  // openai is a bare pointer, so t has to stay in scope until gerarImagem has finished.
  auto *openai = dynamic_cast<OpenAiCompat *>(nucleoDe(t.get()));
  if (!openai) throw FalhaDeImagem(QStringLiteral("Este provedor não implementa geração de imagens."));
  QString descricao = p.argumentos.is_object() ? json::str(p.argumentos, "prompt").trimmed() : QString();
  // The description goes out past the transport's own redaction.
  if (t.get() != openai) descricao = TransporteProtegido::redigir(descricao);
  if (descricao.isEmpty()) throw FalhaDeImagem(QStringLiteral("A ferramenta não informou a descrição da imagem."));
  QString tamanho = p.argumentos.is_object() ? json::str(p.argumentos, "size", QStringLiteral("auto"))
                                             : QStringLiteral("auto");
  static const QStringList tamanhos = {QStringLiteral("auto"), QStringLiteral("1024x1024"),
                                       QStringLiteral("1536x1024"), QStringLiteral("1024x1536")};
  // A size outside the list, such as "512x512", becomes "auto" instead of failing the call.
  if (!tamanhos.contains(tamanho)) tamanho = QStringLiteral("auto");
  GUARDADO(eu, const ImagemGerada gerada = co_await openai->gerarImagem(e->chave, e->modelo, descricao, perfil, tamanho));
  GUARDADO(eu, const ImagemSalva salva = co_await guardarImagemCompactada(gerada.bytes));
  ContentPart parte = ContentPart::fromJson(Json{{"type", "image"}});
  parte.path = salva.caminho;
  parte.mime = salva.mime;
  parte.sensitive = gerada.sensivel;
  parte.storage = QStringLiteral("local");
  parte.lido = false;
  // The new part has to go into e->midias as well as the answer: parts is rebuilt from the text
  // and the full media list, so a second image in the same turn keeps the first.
  QList<ContentPart> midias = *e->midias;
  midias << parte;
  *e->midias = midias;
  e->resposta->parts = combinarTextoEMidias(*e->texto, midias);
  GUARDADO(eu, co_await _salvarRespostaDaChamada(e));
  RespostaFerramenta r;
  r.id = p.id;
  r.nome = p.nome;
  r.ok = true;
  r.texto = QStringLiteral("Imagem gerada e anexada à resposta com o modelo ") + e->modelo + QStringLiteral(".");
  r.rotulo = traduzir("Gerou uma imagem");
  // Shows the description the provider says it used, or the one sent when that comes back blank.
  r.detalhe = gerada.promptRevisado.trimmed().isEmpty() ? descricao : gerada.promptRevisado;
  co_return r;
}

QCoro::Task<void> AppState::_aoGuardarCheckpoint(std::shared_ptr<EstadoDaChamada> e, QString ferramenta,
                                                 CheckpointDoTurno c) {
  Guarda eu(this);
  // Without an execution record there is nowhere to keep the checkpoint, and it is dropped without
  // an event.
  if (!e->resposta->execucao) co_return;
  e->resposta->execucao->checkpoint = c;
  e->resposta->execucao->atualizadaEm = nowMs();
  // Saved before the events, since they announce the checkpoint as persisted.
  GUARDADO(eu, co_await _salvarRespostaDaChamada(e));
  GUARDADO(eu, co_await _eventoDaTarefa(e, QString::fromUtf8("checkpoint"), QString::fromUtf8("Checkpoint persistido"),
                                        ferramenta));
  GUARDADO(eu, co_await _eventoDeTrabalho(e, QString::fromUtf8("checkpoint"), dadosDoEvento(ferramenta, nullptr, Json())));
  _schedulePaint(_sessaoDe(e->conversa.id));
}

QCoro::Task<QString> AppState::_entregarEmOutroZade(QString alvo, QString texto, QString conversaId) {
  Guarda eu(this, QString());
  const QString t = alvo.trimmed();
  QString x = texto.trimmed();
  if (t.isEmpty() || x.isEmpty()) co_return QStringLiteral("Diga qual conversa e o que mandar.");
  GUARDADO(eu, const QList<Conversation> todas = co_await db.listConversations());
  std::optional<Conversation> destino;
  for (const Conversation &c : todas)
    if (c.id == t) destino = c;
  auto entreAspas = [](const QString &s) -> QString { return QStringLiteral("\"") + s + QStringLiteral("\""); };
  if (!destino) {
    QList<Conversation> casam;
    for (const Conversation &c : todas)
      if (c.title.toLower().contains(t.toLower())) casam << c;
    if (casam.isEmpty()) co_return QString(QStringLiteral("Nao achei conversa com ") + entreAspas(t) + QStringLiteral("."));
    // Titles match by substring, ignoring case. "notas" fits both "Notas de aula" and "Minhas
    // notas", and the answer then lists up to five titles instead of choosing one.
    if (casam.size() > 1) {
      QStringList titulos;
      for (qsizetype i = 0; i < casam.size() && i < 5; ++i) titulos << entreAspas(casam[i].title);
      co_return QString(QStringLiteral("Mais de uma conversa casa com ") + entreAspas(t) + QStringLiteral(": ") +
          titulos.join(QStringLiteral(", ")) + QStringLiteral(". Diga qual."));
    }
    destino = casam.first();
  }
  if (destino->id == conversaId)
    co_return QStringLiteral("Essa e a conversa de agora — nao da para mandar para si mesma.");
  for (const Conversation &c : todas)
    if (c.id == conversaId) {
      // The origin is put in front before the question below, so the text submitted for approval
      // is exactly the text queued.
      x = QStringLiteral("[recado da conversa ") + entreAspas(c.title) + QStringLiteral("]\n\n") + x;
      break;
    }
  // A message into another conversation is another conversation's turn:
  // the person is asked first.
  GUARDADO(eu, const bool permitido = co_await vizinhos.ferramentas.perguntarEntrega(destino->id, x, conversaId));
  if (!permitido)
    co_return QString(QStringLiteral("A entrega para a conversa ") + entreAspas(destino->title) +
        QStringLiteral(" não foi autorizada."));
  // Read after the question, which may take long, so the origin names the message live at the time
  // of sending. With none live, its id is empty.
  const auto viva = mensagemViva(conversaId);
  const OrigemDoRecado origem{conversaId, viva ? viva->id : QString()};
  GUARDADO(eu, const ResultadoEnvio r = co_await vizinhos.motor.enfileirarRecado(destino->id, x, origem));
  if (r == ResultadoEnvio::filaCheia)
    co_return QString(QStringLiteral("A conversa ") + entreAspas(destino->title) + QStringLiteral(" esta com a fila cheia agora."));
  // Queued, queued while paused and sent all count as delivered; any other result is reported as a
  // failure.
  if (r != ResultadoEnvio::enfileirado && r != ResultadoEnvio::enfileiradoEmPausa && r != ResultadoEnvio::enviado)
    co_return QString(QStringLiteral("Nao consegui entregar para a conversa ") + entreAspas(destino->title) + QStringLiteral("."));
  // The "ok:" prefix sets success apart from the other returns, which are sentences explaining a
  // refusal.
  co_return QString(QStringLiteral("ok:") + destino->title);
}
