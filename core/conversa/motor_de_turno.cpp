/*
 * Runs one answer of a conversation from the request to the stored result. _generate claims the
 * conversation's session, _preparar picks the engine and stores an empty streaming answer, _rotas
 * tries the engines in order, _escutar turns one stream's events into text, media and actions, and
 * _terminar saves and announces the outcome. The steps share a Turno and the session, whose flags
 * keep a second turn out. Once the empty answer exists, failures of preparation or routes are
 * written on it; earlier or later ones go to _tratarFalhaDoTurno. The engine may be destroyed
 * during a co_await, so members are touched again only after a check.
 */
#include "core/conversa/motor_de_turno.h"
#include "core/conversa/sincronia.h"
#include "core/conversa/uso_da_ia_local.h"

#include "core/config/cerebro.h"
#include "core/conversa/traducao.h"
#include "core/shell/relato_automatico.h"
#include "data/base/memoria_livre.h"

#include "data/arquivos/log_local.h"
#include "data/base/console.h"
#include "data/base/formatos.h"
#include "data/base/guarda.h"
#include "data/base/texto.h"
#include "llm/anthropic_transport.h"
#include "llm/contexto_interno.h"
#include "llm/memoria_de_acoes.h"
#include "llm/openai_compat.h"
#include "llm/tetos_ferramenta.h"
#include "sync/recusa_da_conta.h"

#include <QCoroTimer>
#include <QFile>

namespace {

// A failed answer's stored error: an account refusal in the form the message
// view reads back, any other failure as its text. Called while handling `e`.
QString textoDaFalhaGravada(const std::exception &e) {
  // The refusal is read from the exception being handled, not from `e`. Outside a catch block
  // current_exception is null, so the function belongs inside one.
  if (const auto r = RecusaDaConta::de(std::current_exception())) return r->paraGravar();
  return QString::fromUtf8(e.what());
}

// Thrown by _preparar when isolation is on and no area came back. The placeholder already exists
// by then, so the sentence ends up on the failed answer and no engine is called.
const char *kSemArea =
    "O modo seguro não conseguiu criar uma área isolada. A tarefa foi interrompida antes de tocar o projeto real.";
// Raised by _rotas itself when a stream ended without an error but left only blanks. Without it a
// blank answer would be stored as completed.
const char *kRespostaVazia = "resposta_vazia: o motor terminou sem escrever uma conclusão";
// Sent as a user message right after the partial answer when a stream reports that it was cut at
// its limit.
const char *kContinuar =
    "Continue exatamente de onde parou, sem repetir nada do que já escreveu e sem recomeçar. Se "
    "estava escrevendo código ou arquivo, siga do caractere seguinte.";
const char *kSemFerramentas = "O motor ou a API não disponibilizou ferramentas de código.";
const char *kConexaoParou =
    "A conexão parou de responder. O que já chegou está salvo — se a resposta terminou no "
    "servidor, ela volta na sincronização.";
const char *kFerramentaParou =
    "Uma ferramenta parou de responder. O que já chegou está salvo — você pode retomar do último "
    "ponto seguro.";

// A zero sleep still resumes from a timer, so events already waiting get a chance to run before
// the caller goes on. _terminar uses it around its heavy saves.
QCoro::Task<void> umaVolta() { co_await QCoro::sleepFor(std::chrono::milliseconds(0)); }

// Tries the keys in the order given and skips one whose value is not a usable integer. With
// {"prompt_tokens": 1e300, "input_tokens": 12} and both keys asked for, the result is 12. No usage
// object gives nothing, which callers keep apart from a real zero.
std::optional<qint64> primeiroNumero(const std::optional<Json> &uso, std::initializer_list<const char *> chaves) {
  if (!uso || !uso->is_object()) return std::nullopt;
  for (const char *k : chaves) {
    auto it = uso->find(k);
    // A count no integer holds (1e300) is no count.
    if (it != uso->end() && it->is_number())
      if (const auto n = json::comoInteiro(*it)) return n;
  }
  return std::nullopt;
}

// Joins the text parts with line breaks and trims only the ends: parts " a" and "b " give "a\nb".
// Other kinds of part are ignored, so a message with images alone gives an empty string. A single
// part skips the join.
QString textoDe(const Message &m) {
  QStringList t;
  for (const ContentPart &p : m.parts)
    if (p.type == u"text" && p.texto) t << *p.texto;
  if (t.size() == 1) return t.front().trimmed();
  return t.join(QLatin1Char('\n')).trimmed();
}

// These names are matched in two opposite ways by _ferramentasSemLimite: a background conversation
// loses them, while an exclusive MCP server leaves them as the only catalogue tools. Renaming a
// tool in the catalogue without renaming it here breaks both rules without an error.
const QStringList &ferramentasDeDelegacao() {
  static const QStringList l = {
      QStringLiteral("delegar_em_segundo_plano"), QStringLiteral("ver_trabalhos_em_segundo_plano"),
      QStringLiteral("orientar_trabalho_em_segundo_plano"),
      QStringLiteral("cancelar_trabalho_em_segundo_plano")};
  return l;
}

// Offered only when the conversation names a project and vizinhos.linguagemPermitida accepts it;
// otherwise these names are taken out of the catalogue.
const QStringList &ferramentasDeLinguagem() {
  static const QStringList l = {
      QStringLiteral("linguagem_diagnosticar"), QStringLiteral("linguagem_simbolos"),
      QStringLiteral("linguagem_referencias"),  QStringLiteral("linguagem_renomear"),
      QStringLiteral("linguagem_definicao"),    QStringLiteral("linguagem_descricao"),
      QStringLiteral("linguagem_chamadas")};
  return l;
}

// Not part of the catalogue: _ferramentasSemLimite adds it last, and only when both the transport
// and the model can make images. The schema requires just "prompt"; "size" may be left out.
FerramentaSpec ferramentaDeImagem() {
  FerramentaSpec f;
  f.nome = QStringLiteral("gerar_imagem");
  f.descricao = QStringLiteral(
      "Gera uma imagem a partir de uma descrição e a anexa à resposta. Use quando a pessoa pedir "
      "para criar, desenhar ou gerar uma imagem. Não troque de modelo: esta ferramenta usa o motor "
      "atual.");
  f.parametros = Json::parse(R"({"type":"object","properties":{"prompt":{"type":"string","description":"Descrição completa e autocontida da imagem desejada."},"size":{"type":"string","enum":["auto","1024x1024","1536x1024","1024x1536"],"description":"Formato da imagem. Use auto quando não houver pedido."}},"required":["prompt"]})");
  return f;
}

// Gives nothing when there is no path or the file does not open, but an empty string for an empty
// file. The whole file is held in memory, once raw and once encoded, so callers bound the size
// where it matters.
std::optional<QString> emBase64(const std::optional<QString> &caminho) {
  if (!caminho || caminho->isEmpty()) return std::nullopt;
  QFile f(*caminho);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  return QString::fromLatin1(f.readAll().toBase64());
}

// Reads the text kept beside a document. Nothing means the file could not be opened, which makes
// _buildContext read the document again; an existing but empty file gives an empty string and does
// not.
std::optional<QString> textoDoDocumento(const ContentPart &p) {
  QFile f(p.caminhoDoTexto());
  if (!p.caminhoDoTexto().isEmpty() && f.open(QIODevice::ReadOnly)) return QString::fromUtf8(f.readAll());
  return std::nullopt;
}

// 8 MiB (8 * 1024 * 1024). It is compared with the size recorded for a PDF and again with the size
// worked out from its Base64 form.
constexpr qint64 kLimitePdf = 8388608;
// Characters of answer past which the turn hands freed memory back.
constexpr qsizetype kRespostaLonga = 256 * 1024;

} // namespace

// ------------------------------------------------------------------ state

struct MotorDeTurno::Turno {
  // The turn's own copy, so opening another conversation does not change what this turn answers.
  // _preparar may change its provider, and _terminar replaces it with the conversation it has just
  // written.
  Conversation conversa;
  std::optional<Message> pedido;
  // Borrowed from the application state, not owned. It is set before the first step runs, and the
  // steps use it without a null check.
  SessaoDeConversa *sessao = nullptr;
  bool modoCodigo = false;
  ProviderProfile perfil;
  QString modelo;
  // The request was sent to another profile than the conversation's. _preparar then leaves the
  // conversation's provider as it is, so the detour is not stored as the person's choice.
  bool desviado = false;
  // The history the engines receive: stored messages up to the request, without queued ones. It is
  // read before the placeholder is created, so the empty answer is not in it.
  QList<Message> armazenadas;
  std::optional<Message> ultimoPedido;
  std::shared_ptr<Message> resposta;
  // The public answer so far. It lives through retries, continuations and engine switches, and the
  // answer's parts are rebuilt from it, so text written only into the parts is lost at the next
  // rebuild.
  QString buffer;
  QString memoria;
  QString nomeDoProjeto;
  bool projetoIndisponivel = false;
  std::optional<ProjetoConhecido> projeto;
  QString instrucoes;
  QString contextoDoMapa;
  bool fallbackPermitido = false;
  // The chosen engine is at index 0; the fallback engines follow in the order they are to be
  // tried.
  std::vector<RotaDeMotor> rotas;
  // The engine tried last. The services that run after the answer use it instead of the chosen
  // one, because after a switch the chosen one is the engine that failed.
  RotaDeMotor ultimaRota;
  // Starts as a copy of doDiario and grows with each tool result of this turn. A switch of engine
  // hands it to the next one.
  std::vector<RespostaFerramenta> diario;
  // The finished entries of the record at the turn's start (a resumed
  // record's), which the completion audit reads with this turn's results.
  std::vector<RespostaFerramenta> doDiario;
  // The foreground code conversation's mission: its cycle, the resume this
  // turn continues, and whether the cycle's end was recorded.
  bool missao = false;
  std::optional<RetomadaPendente> retomada;
  std::optional<ExecucaoDaTarefa> execucaoDaMissao;
  bool missaoPersistida = false;
  // What the tool-call callback shares with the listener, for the whole
  // turn: its protected effects outlive an engine switch.
  std::shared_ptr<EstadoDaChamada> chamada;
  std::shared_ptr<AreaIsolada> area;
  QString projetoInicial;
  // Once true it stays true for later routes, since _rotas ORs it into each new value. The closing
  // of a code task is told through it whether tools were there to be used.
  bool ferramentasOferecidas = false;
  // This flag, missaoPersistida and conversaPersistida record how far _terminar got.
  // _tratarFalhaDoTurno reads them and does only the saves that did not happen.
  bool mensagemPersistida = false;
  bool conversaPersistida = false;

  QString textoDoPedido() const { return ultimoPedido ? textoDe(*ultimoPedido) : QString(); }
};

// The state of one _escutar call; a retry or a continuation gets a fresh one. The pump and the
// event handler hold it strongly. The timers and the tool callback hold it weakly, because this
// struct owns the objects that own them.
struct MotorDeTurno::Escuta {
  std::optional<FluxoLlm> fluxo;
  // Completed once, by whichever ending comes first: a done or error event, a timer, a cancel, or
  // the end of the stream. _escutar sleeps on it, and later endings must check it before acting.
  std::shared_ptr<Conclusao> conclusao = std::make_shared<Conclusao>();
  std::shared_ptr<Conclusao> bombaParou = std::make_shared<Conclusao>();
  std::optional<LlmException> erro;
  std::optional<QString> erroOutro;
  // Cleared when _escutar leaves. The pump may still receive one more event, which it then drops
  // instead of writing into an answer already being closed.
  bool ativa = true;
  bool fechadaPelaGuarda = false;
  std::unique_ptr<Temporizador> silencio;
  std::unique_ptr<Temporizador> guarda;
  // Silent periods in a row while a tool is running. Any event sets it back to zero.
  int silencios = 0;
  // The text as the engine sent it, including what the public filter takes out. Withdrawals are
  // counted in these characters, not in those of the public text.
  QString bruto;
  // Raw text received but not yet run through the filter into the answer,
  // and how much of it the filter has seen (the stream only appends to it).
  bool textoPendente = false;
  qsizetype filtradoAte = 0;
  // The public text has something besides blanks (it only grows, but for a
  // withdrawal).
  bool comTexto = false;
  std::optional<TextoPublicoProgressivo> filtro;
  QList<ContentPart> midias;

  // The first ending wins, so an error that arrives after a normal end is ignored. The error is
  // stored before the conclusion is completed because the waiter decides between success and
  // failure by reading it.
  void falhar(LlmException e) {
    if (conclusao->concluida()) return;
    erro = std::move(e);
    conclusao->completar();
    if (fluxo) fluxo->cancelar();
  }
};

namespace {

// The handle a session keeps to stop the running stream without knowing what is behind it.
class EscutaDoTurno : public EscutaDoStream {
public:
  explicit EscutaDoTurno(std::function<void()> parar) : _parar(std::move(parar)) {}
  QCoro::Task<void> cancelar() override {
    // The callback is moved out before it is called, so a second cancel finds nothing to do, even
    // one that comes from inside the callback.
    auto p = std::move(_parar);
    _parar = nullptr;
    if (p) p();
    co_return;
  }

private:
  std::function<void()> _parar;
};

} // namespace

// ------------------------------------------------------------------ object

MotorDeTurno::MotorDeTurno(AppState &estado, VizinhosDoTurno vizinhos, Temporizacao temporizacao,
                           TemposDoTurno tempos, QObject *parent)
    : QObject(parent), estado(estado), vizinhos(std::move(vizinhos)),
      _temporizacao(std::move(temporizacao)), _tempos(tempos) {}

MotorDeTurno::~MotorDeTurno() = default;

// Built on first use and never deleted, so the shared engine is not torn down at exit while
// coroutines still refer to it. Engines made through the constructor can die earlier, which is
// what the guards after each wait are for.
MotorDeTurno &MotorDeTurno::instance() {
  static MotorDeTurno *unico = new MotorDeTurno(AppState::instance());
  return *unico;
}

// Installs the engine's entry points in the application state. Each callback holds a QPointer
// instead of `this`, so a call made after the engine is gone returns a neutral value: no queue, a
// zero count, a refused send. Coroutine callbacks that use the engine after a wait test the
// pointer again.
void MotorDeTurno::ligar() {
  QPointer<MotorDeTurno> eu(this);
  Vizinhos::Motor &m = estado.vizinhos.motor;
  m.gerar = [eu](QString conversaId) -> QCoro::Task<void> {
    if (!eu) co_return;
    std::optional<Conversation> c;
    // The open conversation in memory is preferred to its stored row, which spares a read and
    // keeps changes not yet written.
    if (eu->estado.current && eu->estado.current->id == conversaId) c = eu->estado.current;
    else c = co_await eu->estado.db.getConversation(conversaId);
    if (!eu || !c) co_return;
    co_await eu->_generate(c);
  };
  m.gerarTurno = [eu](Conversation c, std::optional<Message> pedido) -> QCoro::Task<void> {
    if (eu) co_await eu->_generate(std::move(c), std::move(pedido));
  };
  m.enfileirar = [eu](Conversation c, QString texto, QList<ContentPart> anexos) -> QCoro::Task<ResultadoEnvio> {
    if (!eu) co_return ResultadoEnvio::filaCheia;
    const ResultadoEnvio r = co_await eu->_enfileirar(std::move(c), std::move(texto), std::move(anexos));
    co_return r;
  };
  m.enfileirarRecado = [eu](QString conversaId, QString texto,
                            OrigemDoRecado origem) -> QCoro::Task<ResultadoEnvio> {
    if (!eu) co_return ResultadoEnvio::indisponivel;
    const ResultadoEnvio r = co_await eu->_enfileirarRecado(std::move(conversaId), std::move(texto),
                                                            std::move(origem));
    co_return r;
  };
  m.temFila = [eu](QString id) { return eu && !eu->filaDe(id).isEmpty(); };
  m.tamanhoDaFila = [eu](QString id) { return eu ? int(eu->filaDe(id).size()) : 0; };
  m.enviar = [eu](QString texto, QList<ContentPart> anexos, bool aguardar) -> QCoro::Task<ResultadoEnvio> {
    if (!eu) co_return ResultadoEnvio::indisponivel;
    const ResultadoEnvio r = co_await eu->estado.send(std::move(texto), std::move(anexos), aguardar);
    co_return r;
  };
  m.tituloProvisorio = [eu](QString conversaId, QString texto) -> QCoro::Task<void> {
    if (!eu) co_return;
    std::optional<Conversation> c;
    if (eu->estado.current && eu->estado.current->id == conversaId) c = eu->estado.current;
    else c = co_await eu->estado.db.getConversation(conversaId);
    if (eu && c) co_await eu->estado._tituloProvisorio(*c, texto);
  };
  m.temFilaAndando = [eu] { return eu && eu->algumaFilaAndando(); };
  m.acompanhamentosAndando = [eu] { return eu ? eu->acompanhamentosAndando() : 0; };
  m.restaurarFila = [eu](QString id) {
    if (eu) eu->_restaurarFila(id);
  };
  m.esquecerFila = [eu](QString id) {
    if (eu) eu->esquecerFilaDe(id);
  };
  m.esquecerFilas = [eu] {
    if (eu) eu->esquecerFilas();
  };
  m.agendarFila = [eu] {
    if (eu) eu->_agendarFila();
  };
  m.conversasComFilaAndando = [eu] {
    QStringList r;
    if (!eu) return r;
    for (const auto &[id, l] : eu->_filas)
      if (eu->_temFilaAndando(id)) r << id;
    return r;
  };
  // Only removes the mark that the queue was stopped. Scheduling is a separate call, agendarFila.
  m.soltarFila = [eu](QString id) {
    if (eu) eu->_filasParadas.erase(id);
  };
  m.descartarFila = [eu](QString id) -> QCoro::Task<void> {
    if (!eu) co_return;
    // The loop walks its own list: each removal suspends and changes the queue, so walking the
    // live one would skip entries or use dead iterators.
    const QList<Message> fila = eu->filaDe(id);
    for (const Message &x : fila) {
      if (!eu) co_return;
      co_await eu->removerDaFilaEm(id, x.id);
    }
  };
  // Names of the tools a turn would offer right now. The model is the conversation's own, or the
  // profile's when the conversation names none.
  m.ferramentasDe = [eu](Conversation c) {
    QStringList r;
    if (!eu) return r;
    const std::optional<ProviderProfile> p = eu->estado.provedorDaConversa(c);
    if (!p) return r;
    const QString modelo = c.model.trimmed().isEmpty() ? p->model.trimmed() : c.model.trimmed();
    for (const FerramentaSpec &f : eu->ferramentasPara(*p, modelo, c)) r << f.nome;
    return r;
  };
}

// ------------------------------------------------------------------ tools

bool MotorDeTurno::modeloPodeGerarImagem(const ProviderProfile &p, const QString &modelo) {
  // Image generation needs an OpenAI-style profile that declares support. After that a model is
  // taken as able unless its own entry says otherwise, so a model with no entry gets the tool.
  if (p.kind != ProviderKind::openai || !p.supportsImageGeneration) return false;
  const std::string chave = modelo.toStdString();
  if (!p.modelInfo.is_object() || !p.modelInfo.contains(chave) || !p.modelInfo[chave].is_object())
    return true;
  const Json &info = p.modelInfo[chave];
  // The nested capabilities are read before the entry itself, and the first key found decides.
  // With "gera_imagem": false in the nested map and "image_generation": true outside it, the
  // answer is no. A value that is not a boolean also counts as no.
  std::vector<const Json *> mapas;
  if (info.contains("capacidades") && info["capacidades"].is_object()) mapas.push_back(&info["capacidades"]);
  mapas.push_back(&info);
  for (const Json *m : mapas)
    for (const char *k : {"geracao_imagem", "gera_imagem", "image_generation", "images_generation"})
      if (m->contains(k)) return (*m)[k].is_boolean() && (*m)[k].get<bool>();
  return true;
}

// The list a turn may really offer: the full set, then cut down by the state for worker
// conversations. Callers should come here and not to _ferramentasSemLimite, or that limit is
// skipped.
std::vector<FerramentaSpec> MotorDeTurno::ferramentasPara(const ProviderProfile &p,
                                                          const QString &modelo,
                                                          const Conversation &c) {
  return estado.limitarAoTrabalhador(c, _ferramentasSemLimite(p, modelo, c));
}

// Builds the list in layers: catalogue for the mode, exclusive servers, web rules, extra tools,
// image tool. It returns an empty list, not an error, when the transport cannot be made, does not
// support tools for this model, or the conversation has qb set.
std::vector<FerramentaSpec> MotorDeTurno::_ferramentasSemLimite(const ProviderProfile &p,
                                                               const QString &modelo,
                                                               const Conversation &c) {
  std::vector<FerramentaSpec> r;
  std::shared_ptr<LlmTransport> transporte;
  // A transport that cannot be built means no tools here. The call itself asks for the transport
  // again in _escutar, and there the same exception does reach the turn.
  try {
    transporte = vizinhos.transporte(p);
  } catch (const std::exception &) {
    return r;
  }
  auto *comFerramentas = dynamic_cast<TransporteDeFerramentas *>(transporte.get());
  if (!comFerramentas ||
      !comFerramentas->suportaFerramentas(PerfilDoTransporte::deJson(p.toJson()), modelo))
    return r;
  if (c.qb) return r;
  const bool linguagem = !c.projeto.isEmpty() && vizinhos.linguagemPermitida(c.projeto);
  std::vector<FerramentaSpec> base;
  for (const FerramentaSpec &f : vizinhos.catalogo(estado.modoCodigoDe(c))) {
    if (c.segundoPlano && ferramentasDeDelegacao().contains(f.nome)) continue;
    if (!linguagem && ferramentasDeLinguagem().contains(f.nome)) continue;
    base.push_back(f);
  }
  const bool comMcp = !estado.mcpsAtivosDe(c).isEmpty();
  bool exclusivo = false;
  // One exclusive server is enough. The catalogue then shrinks to the delegation tools plus the
  // extra ones, and the early return also leaves out web and image tools.
  for (const auto &m : estado.mcpsAtivosDe(c)) exclusivo = exclusivo || m.exclusivo;
  if (exclusivo) {
    for (const FerramentaSpec &f : base)
      if (ferramentasDeDelegacao().contains(f.nome)) r.push_back(f);
    for (const FerramentaSpec &f : vizinhos.ferramentasExtras(c)) r.push_back(f);
    return r;
  }
  // Reading a page needs the web switched on and allowed, and no MCP server active. Searching
  // needs the same plus something to search with: an active search server, or a synced provider
  // with an account.
  const bool web = estado.pesquisaLigadaEm(c) && estado.webPermitidaEm(c);
  const bool pesquisa = estado.vizinhos.ferramentas.temServidorDePesquisaAtivo() ||
                        (estado.syncProvider() && estado.conta);
  for (const FerramentaSpec &f : base) {
    if (f.nome == u"ler_pagina" && (!web || comMcp)) continue;
    if (f.nome == u"pesquisar_internet" && (!web || !pesquisa || comMcp)) continue;
    r.push_back(f);
  }
  for (const FerramentaSpec &f : vizinhos.ferramentasExtras(c)) r.push_back(f);
  if (dynamic_cast<OpenAiCompat *>(nucleoDe(transporte.get())) && modeloPodeGerarImagem(p, modelo))
    r.push_back(ferramentaDeImagem());
  return r;
}

// ------------------------------------------------------------------ context

bool MotorDeTurno::capacidadeDoModeloEm(const Conversation &c, const QString &capacidade) {
  // Unknown counts as able: no profile, no entry for the model or no such capability returns true.
  // A listed value other than boolean true returns false. So {"visao": false} and {"visao": "sim"}
  // both say no, while {} says yes.
  const auto p = estado.provedorDaConversa(c);
  if (!p) return true;
  const QString modelo = c.model.isEmpty() ? p->model : c.model;
  const std::string chave = modelo.toStdString();
  if (!p->modelInfo.is_object() || !p->modelInfo.contains(chave)) return true;
  const Json &info = p->modelInfo[chave];
  if (!info.is_object() || !info.contains("capacidades") || !info["capacidades"].is_object()) return true;
  const Json &caps = info["capacidades"];
  const std::string nome = capacidade.toStdString();
  if (!caps.contains(nome)) return true;
  return caps[nome].is_boolean() && caps[nome].get<bool>();
}

// Turns stored messages into what one engine can read: it drops what must not be sent, puts the
// newest summary first, then adds images, documents and action records to each message. The result
// depends on the profile, so _rotas builds it again for each engine. Arguments are taken by value
// because reading a document can suspend.
QCoro::Task<std::vector<OutMessage>> MotorDeTurno::_buildContext(ProviderProfile p, Conversation c,
                                                                 QList<Message> mensagens) {
  Guarda eu(this, std::vector<OutMessage>());
  std::vector<OutMessage> r;
  // Both the profile and the model must be able to see. Either one saying no turns images into a
  // written note.
  const bool visao = p.supportsVision && capacidadeDoModeloEm(c, QStringLiteral("visao"));
  QList<Message> resumos;
  for (const Message &m : mensagens)
    if (m.role == u"summary") resumos << m;
  // The history is the list given, filtered where it stands: a long
  // conversation is not copied message by message.
  QList<Message> historia = std::move(mensagens);
  historia.removeIf([](const Message &m) {
    return m.role == u"system" || m.role == u"summary" || m.compacted || m.status == u"failed" ||
           m.status == u"queued" || mensagemDeContextoInterno(m.text());
  });
  // An answer still being written at the end of the list is not history yet. Only the last
  // position is tested here.
  if (!historia.isEmpty() && historia.last().role == u"assistant" && historia.last().status == u"streaming")
    historia.removeLast();
  // Only the newest summary is used. It goes out as a user message with a ready assistant reply,
  // so the first real user message still follows an assistant one.
  if (!resumos.isEmpty() && !resumos.last().text().isEmpty()) {
    r.emplace_back(QStringLiteral("user"),
                   QStringLiteral("Resumo do que já foi conversado antes (não responda a isto, só use "
                                  "como contexto):\n") +
                       resumos.last().text());
    r.emplace_back(QStringLiteral("assistant"), QStringLiteral("Certo, tenho o contexto anterior."));
  }
  const QString modelo = c.model.isEmpty() ? p.model : c.model;
  const bool pdfNativo = p.kind == ProviderKind::anthropic && AnthropicTransport::aceitaDocumento(modelo);
  QStringList pdfsComoArquivo;
  const bool qbAtivo = c.qb && estado.podeQb();
  if (!pdfNativo && p.qbSync && (qbAtivo || modelo.trimmed().toLower() == u"borvela")) {
    // Walks backwards to choose at most two PDFs, the most recent first. With one PDF in an old
    // message and two in the last one, the last two are taken. An unknown size counts as 0 here,
    // so the real size is checked again once the file is encoded.
    for (qsizetype i = historia.size() - 1; i >= 0 && pdfsComoArquivo.size() < 2; --i) {
      if (historia[i].role != u"user") continue;
      const auto docs = historia[i].docs();
      for (qsizetype k = docs.size() - 1; k >= 0 && pdfsComoArquivo.size() < 2; --k)
        if (docs[k].mime == QStringLiteral("application/pdf") && docs[k].path &&
            docs[k].tamanho.value_or(0) <= kLimitePdf)
          pdfsComoArquivo << *docs[k].path;
    }
  }
  const QSet<QString> comRegistro = respostasQueLevamRegistro(historia);
  for (const Message &m : historia) {
    std::vector<ImagemAnexa> imagens;
    std::vector<DocumentoAnexo> documentos;
    QStringList extras;
    const auto figuras = m.images();
    if (visao) {
      for (const ContentPart &f : figuras)
      {
        const auto b = emBase64(f.path);
        if (b) imagens.push_back(ImagemAnexa{*b, f.mime.value_or(QStringLiteral("image/jpeg"))});
      }
    } else if (!figuras.isEmpty()) {
      extras << (figuras.size() == 1
                     ? QStringLiteral("[a pessoa anexou 1 imagem, mas o modelo escolhido não enxerga "
                                      "imagens; diga isso se a pergunta depender dela]")
                     : QStringLiteral("[a pessoa anexou %1 imagens, mas o modelo escolhido não enxerga "
                                      "imagens; diga isso se a pergunta depender delas]")
                           .arg(figuras.size()));
    }
    for (const ContentPart &d : m.docs()) {
      const QString nome = d.nome && !d.nome->isEmpty() ? *d.nome : QStringLiteral("documento");
      // An engine that reads PDFs gets the file itself and the extracted text is skipped. If the
      // file no longer opens, the code falls through to the text path.
      if (pdfNativo && d.mime == QStringLiteral("application/pdf")) {
        const auto b = emBase64(d.path);
        if (b) {
          documentos.push_back(DocumentoAnexo{*b, QStringLiteral("application/pdf"), nome});
          continue;
        }
      }
      // Unlike the native case there is no `continue`: the file is attached and the extracted text
      // is sent along with it.
      if (d.path && pdfsComoArquivo.contains(*d.path)) {
        auto b = emBase64(d.path);
        // Base64 spends 4 characters on 3 bytes, so 4,000,000 characters are measured as 3,000,000
        // bytes. Padding characters are counted as content.
        if (b && qint64(b->size()) * 3 / 4 <= kLimitePdf)
          documentos.push_back(DocumentoAnexo{*b, QStringLiteral("application/pdf"), nome});
      }
      std::optional<QString> texto = d.lido ? textoDoDocumento(d) : std::nullopt;
      // The document was read once but its stored text cannot be opened, so the file is read
      // again. The reader is copied into a local first, which keeps the function object alive
      // while its coroutine is suspended.
      if (d.lido && !texto && d.path && !d.path->isEmpty()) {
        const std::function<QCoro::Task<std::optional<QString>>(QString)> ler = vizinhos.lerDocumento;
        GUARDADO(eu, const std::optional<QString> relido = co_await ler(*d.path));
        texto = relido;
      }
      if (texto && !texto->trimmed().isEmpty()) {
        extras << vizinhos.documentoParaOModelo(nome, *texto);
      } else {
        // Blank text is treated like an unread file. The engine is told that the document exists
        // and why it could not be read, so that it says so instead of inventing the content.
        const QString motivo = d.motivo && !d.motivo->isEmpty() ? *d.motivo : traduzir("formato não suportado");
        extras << QStringLiteral("[") + traduzir("Documento anexado") + QStringLiteral(": ") + nome +
                      QStringLiteral(" — ") + traduzir("o aplicativo não conseguiu ler este arquivo") +
                      QStringLiteral(" (") + motivo + QStringLiteral("). ") +
                      traduzir("Diga isso a quem perguntou em vez de adivinhar o conteúdo.") +
                      QStringLiteral("]");
      }
    }
    QString texto = textoDe(m);
    if (m.role == u"assistant") texto = textoPublicoDoModelo(texto).trimmed();
    QStringList pecas;
    pecas << texto << extras;
    if (m.role == u"assistant" && comRegistro.contains(m.id)) pecas << registroDeAcoes(m.acoes);
    // A null QString equals an empty one, so this removes each empty piece and the join leaves no
    // stray blank lines. What has no text, image or document after that is skipped altogether.
    pecas.removeAll(QString());
    const QString conteudo = pecas.join(QStringLiteral("\n\n"));
    if (conteudo.isEmpty() && imagens.empty() && documentos.empty()) continue;
    OutMessage o(m.role == u"assistant" ? QStringLiteral("assistant") : QStringLiteral("user"), conteudo,
                 std::move(imagens));
    o.documentos = std::move(documentos);
    r.push_back(std::move(o));
  }
  co_return r;
}

// ------------------------------------------------------------------ turn

QCoro::Task<void> MotorDeTurno::_generate(std::optional<Conversation> conversa,
                                          std::optional<Message> pedido) {
  // The sequence of a whole turn. Each step may suspend long enough for the engine to be
  // destroyed, so `eu` is tested after each wait before a member is used.
  Guarda eu(this);
  if (!conversa) conversa = estado.current;
  if (!conversa || estado.apagada(conversa->id)) co_return;
  // At shutdown no turn starts; a request given with the call goes back to the queue so that it is
  // not lost.
  if (estado.encerrando) {
    if (pedido) co_await _reenfileirarAguardandoVaga(*conversa, *pedido);
    co_return;
  }
  SessaoDeConversa &s = estado._sessaoDe(conversa->id);
  if (s.ocupadaOuGerando()) {
    // Two turns never run at once in one conversation: this one waits first in line.
    if (pedido) co_await _reenfileirarAguardandoVaga(*conversa, *pedido);
    co_return;
  }
  // Nothing suspends between the busy check above and this line. That is what makes the claim
  // exclusive: a co_await placed between them would let two turns into one conversation.
  s.gerando = true;
  s.cancelada = false;
  ++_turnos;
  // Shared, because the stream's pump and its callbacks can still hold the turn after the step
  // that created them has returned.
  auto t = std::make_shared<Turno>();
  t->conversa = *conversa;
  t->pedido = pedido;
  t->sessao = &s;
  estado._cravarMcpsDe(t->conversa);
  t->modoCodigo = estado.modoCodigoDe(t->conversa);
  // A catch handler may not contain co_await, so failures leave it as text and are dealt with
  // after it. The same pattern returns through the rest of the turn.
  std::optional<QString> falha;
  try {
    // Once the placeholder exists a failure is stored on it, as the route
    // loop's are; before that the turn-wide handler records it.
    std::optional<QString> falhaDaRota;
    bool seguir = false;
    try {
      seguir = co_await _preparar(t);
    } catch (const std::exception &e) {
      if (!eu) co_return;
      if (!t->resposta) throw;
      falhaDaRota = textoDaFalhaGravada(e);
      seguir = true;
    }
    if (!eu) co_return;
    if (seguir) {
      if (!falhaDaRota) {
        try {
          co_await _rotas(t);
        } catch (const std::exception &e) {
          falhaDaRota = textoDaFalhaGravada(e);
        }
      }
      if (!eu) co_return;
      // A failure keeps what had arrived: the parts are rebuilt from the buffer, so the person
      // sees the partial text together with the error.
      if (falhaDaRota) {
        t->resposta->status = QStringLiteral("failed");
        t->resposta->error = *falhaDaRota;
        t->resposta->parts = combinarTextoEMidias(t->buffer, t->resposta->parts);
      }
      // Runs for completed, cancelled and failed answers alike. It is skipped only when _preparar
      // returned false, which means that the turn was refused or requeued there.
      co_await _terminar(t);
    }
  } catch (const std::exception &e) {
    falha = QString::fromUtf8(e.what());
  }
  if (!eu) co_return;
  if (falha) {
    try {
      co_await _tratarFalhaDoTurno(t, *falha);
    } catch (const std::exception &e) {
      console::escrever(QStringLiteral("geracao"), QString::fromUtf8(e.what()));
    }
  }
  if (!eu) co_return;
  co_await _limpar(t);
  if (!eu) co_return;
  // A conversation deleted meanwhile left its session to this turn.
  if (estado.apagada(t->conversa.id)) estado._soltarSessao(t->conversa.id);
  --_turnos;
  // Only now: the next message of a queue starts a turn once this one has
  // left the count.
  _agendarFila();
  Q_EMIT turnoTerminou(t->conversa.id);
}

// Ends a turn that is refused before its placeholder exists. The failure is stored through
// _failLast and the queue is paused, so waiting messages do not run into the same refusal. The
// caller then returns false and _generate goes on to clean up.
QCoro::Task<void> MotorDeTurno::_falharCedo(std::shared_ptr<Turno> t, QString texto) {
  // The engine's own refusals are sentences for the person: the answer
  // shows them as they are.
  if (!AppState::frasesJaLegiveis.contains(texto)) AppState::frasesJaLegiveis << texto;
  t->sessao->gerando = false;
  co_await estado._failLast(t->conversa, texto);
  _pausarFila(t->conversa.id, MotivoDaParada::falhou, texto);
  estado.notifyListeners();
}

// Does what must be settled before an engine is called, and returns false when the turn was
// refused or sent back to the queue here. Other problems are thrown. Whether t->resposta is
// already set then decides if _generate stores the failure on the answer or leaves it to the
// turn-wide handler.
QCoro::Task<bool> MotorDeTurno::_preparar(std::shared_ptr<Turno> t) {
  Guarda eu(this, false);
  SessaoDeConversa &s = *t->sessao;
  Conversation &c = t->conversa;
  if (estado.conversaSemMotor(c)) {
    const QString recusa = traduzir("A IA local está desligada. Escolha outro modelo no topo da conversa.");
    GUARDADO(eu, const bool movida = co_await estado._realocarConversa(
                     c, traduzir("IA local desligada — continuando no Vexora."), recusa));
    if (!movida) {
      if (!AppState::frasesJaLegiveis.contains(recusa)) AppState::frasesJaLegiveis << recusa;
      co_await _falharCedo(t, recusa);
      co_return false;
    }
  }
  std::optional<ProviderProfile> perfil;
  // The profile is the conversation's own, else the active one, else the first in the list. A
  // conversation whose provider was removed can therefore still be answered.
  for (const ProviderProfile &p : estado.providers)
    if (p.id == c.providerId) {
      perfil = p;
      break;
    }
  if (!perfil) perfil = estado.activeProvider();
  if (!perfil && !estado.providers.isEmpty()) perfil = estado.providers.first();
  if (perfil) t->perfil = *perfil;
  t->modelo = (c.model.isEmpty() ? t->perfil.model : c.model).trimmed();
  if (vizinhos.desvio) {
    GUARDADO(eu, const auto rota = co_await vizinhos.desvio(t->perfil, t->modelo));
    if (rota) {
      if (!rota->recusa.isEmpty()) {
        if (!AppState::frasesJaLegiveis.contains(rota->recusa)) AppState::frasesJaLegiveis << rota->recusa;
        co_await _falharCedo(t, rota->recusa);
        co_return false;
      }
      // Compared before the next line overwrites the profile; afterwards the two ids would always
      // be equal.
      t->desviado = rota->profile.id != t->perfil.id;
      t->perfil = rota->profile;
      t->modelo = rota->modelo.trimmed();
    }
  }
  // Tested after the detour because that may have supplied the model's name.
  if (!perfil || t->modelo.isEmpty()) {
    co_await _falharCedo(t, traduzir("Nenhum modelo selecionado. Escolha um modelo no topo da conversa."));
    co_return false;
  }
  {
    Json dados = Json::object();
    dados["modo"] = t->modoCodigo ? "code" : "zade";
    dados["segundo_plano"] = c.segundoPlano;
    const QString projetoId = estado._projetoIdDaConversa(c);
    // Awaited, unlike the event that _terminar sends at the end, so the turn goes no further until
    // this task has finished.
    GUARDADO(eu, co_await estado.vizinhos.extensoes.emitirEvento(QStringLiteral("promptEnviado"), c.id, dados, projetoId,
                                                         QString()));
  }
  t->missao = t->modoCodigo && !c.segundoPlano;
  if (t->missao) {
    InicioDoCicloNoTurno inicio{c, t->pedido ? textoDe(*t->pedido) : QString(), QString(), std::nullopt, t->modelo,
                                t->perfil.id};
    // Only looked at here. The entry is taken out further down, once the session is busy, so a
    // turn sent back for lack of a slot leaves it for the next one.
    const auto aRetomar = estado.retomadasPendentes.find(c.id);
    if (aRetomar != estado.retomadasPendentes.end()) inicio.retomada = aRetomar->second.execucao;
    // Each match overwrites the one before, so the last user message that is not in the queue
    // remains. The text stays empty when the conversation is not the open one.
    if (estado.current && estado.current->id == c.id)
      for (const Message &m : estado.messages)
        if (m.role == u"user" && !m.naFila()) inicio.ultimoTexto = textoDe(m);
    GUARDADO(eu, const CicloNoTurno ciclo = co_await vizinhos.missao.iniciarCiclo(inicio));
    // No slot for the mission: the request goes back in line and the turn ends before a
    // placeholder is stored, so no empty answer is left behind.
    if (ciclo.semVaga) {
      if (t->pedido) {
        GUARDADO(eu, co_await _reenfileirarAguardandoVaga(c, *t->pedido));
      }
      _agendarFila();
      co_return false;
    }
    t->execucaoDaMissao = ciclo.execucao;
  }
  // The conversation's provider was replaced by another profile, so the new choice is stored. A
  // detour is excluded because it belongs to the request, not to the conversation.
  if (c.providerId != t->perfil.id && !t->desviado) {
    c.providerId = t->perfil.id;
    GUARDADO(eu, co_await estado.gravarConversa(c));
    if (estado.current && estado.current->id == c.id) estado.current->providerId = c.providerId;
  }
  s.ocupada = true;
  // Taken with the session busy, so that no other turn takes it too.
  const auto pendente = estado.retomadasPendentes.find(c.id);
  if (pendente != estado.retomadasPendentes.end()) {
    t->retomada = std::move(pendente->second);
    estado.retomadasPendentes.erase(pendente);
  }
  // Must come before the messages are read below, so that the list already reflects what was
  // compacted.
  if (estado.current && estado.current->id == c.id) {
    GUARDADO(eu, co_await estado._compactarSePreciso(c, t->perfil, t->modelo));
  }
  GUARDADO(eu, t->armazenadas = co_await estado.db.listMessages(c.id));
  // A turn answers its own request: a message another send stored meanwhile
  // waits in the queue for the next turn.
  if (t->pedido) {
    for (qsizetype i = 0; i < t->armazenadas.size(); ++i)
      if (t->armazenadas[i].id == t->pedido->id) {
        // With stored messages [a, b, request, d] the request is at index 2 and mid(0, 3) drops d.
        // If the request is not in the list, the list stays whole.
        t->armazenadas = t->armazenadas.mid(0, i + 1);
        break;
      }
  }
  for (qsizetype i = t->armazenadas.size() - 1; i >= 0; --i)
    if (t->armazenadas[i].role == u"user" && !t->armazenadas[i].naFila()) {
      t->ultimoPedido = t->armazenadas[i];
      break;
    }
  t->armazenadas.removeIf([](const Message &m) { return m.naFila(); });

  // The placeholder is written to the database before an engine is called, so a later failure has
  // a message to land on. t->resposta is set only after that write succeeds; a failed write
  // therefore counts as a failure without an answer.
  auto resposta = std::make_shared<Message>();
  resposta->id = newId();
  resposta->conversationId = c.id;
  resposta->role = QStringLiteral("assistant");
  resposta->parts << ContentPart::text(QString());
  resposta->status = QStringLiteral("streaming");
  resposta->model = t->modelo;
  // A resumed task comes first because its record already holds finished work; the mission's cycle
  // is next, and a new record is started only when there is neither.
  if (t->retomada) resposta->execucao = t->retomada->execucao;
  else if (t->execucaoDaMissao) resposta->execucao = t->execucaoDaMissao;
  else
    resposta->execucao = vizinhos.iniciarExecucao(nowMs(), c.qb && estado.podeQb(), t->modoCodigo,
                                                  t->textoDoPedido());
  if (!t->armazenadas.isEmpty()) resposta->parentId = t->armazenadas.last().id;
  // Takes the later of the clock and the instant after the stored messages. If the clock was set
  // back, the answer still sorts after the message it answers.
  resposta->createdAt = std::max(nowMs(), AppState::_instanteDepoisDe(t->armazenadas));
  resposta->updatedAt = resposta->createdAt;
  resposta->syncState = QStringLiteral("local");
  GUARDADO(eu, co_await estado.gravarMensagem(*resposta));
  t->resposta = resposta;
  if (estado.current && estado.current->id == c.id) estado.messages << *resposta;
  s.mensagemId = resposta->id;
  s.viva = resposta;
  s.rodadas = 0;
  // Rounds and cost add up over all the calls of a turn, so they are cleared here once and not in
  // _escutar.
  s.custoCentavos.reset();
  GUARDADO(eu, co_await _reordenarFila(c));
  estado.notifyListeners();
  vizinhos.iniciarServico(estado.rotuloDoModelo(t->modelo) + QStringLiteral(" — \"") + c.title +
                          QStringLiteral("\""));

  GUARDADO(eu, t->memoria = co_await estado._cerebro().blocoDeMemoria(c));
  t->nomeDoProjeto = c.projeto.trimmed();
  if (!t->nomeDoProjeto.isEmpty()) {
    t->projeto = estado.vizinhos.projetos.projetoPorNome(t->nomeDoProjeto);
    // The conversation names a project that is not known now. The prompt is told about it, instead
    // of the name being dropped in silence.
    t->projetoIndisponivel = !t->projeto;
  }
  const bool local = t->projeto && t->projeto->ondeMora == OndeMora::local;
  t->projetoInicial = t->nomeDoProjeto;
  // Isolation applies only to a code turn on a local project that has a task record. When it is
  // wanted and no area results, the turn fails here; it does not go on in the real project.
  if (estado.store.isolamentoGit() && t->modoCodigo && local && resposta->execucao &&
      vizinhos.prepararArea) {
    GUARDADO(eu, t->area = co_await vizinhos.prepararArea(*t->projeto, resposta));
    if (!t->area)
      throw std::runtime_error(traduzir(kSemArea).toStdString());
    s.areaIsolada = t->area;
    GUARDADO(eu, co_await estado._persistirMensagemAgora(s, resposta));
  } else if (!estado.store.isolamentoGit() && t->modoCodigo && local && resposta->execucao) {
    // With isolation off the record says that edits go straight to the project, and it is saved
    // before a tool can run.
    resposta->execucao->destinoDaTarefa = t->projeto->nome;
    resposta->execucao->estadoDaPromocao = QStringLiteral("direta");
    resposta->execucao->edicaoDireta = true;
    resposta->execucao->atualizadaEm = nowMs();
    GUARDADO(eu, co_await estado._persistirMensagemAgora(s, resposta));
  }
  GUARDADO(eu, t->instrucoes = co_await vizinhos.instrucoes(t->projeto, t->textoDoPedido(), c.id));
  GUARDADO(eu, t->contextoDoMapa = co_await vizinhos.contextoDoMapa(t->projeto, t->textoDoPedido()));
  t->fallbackPermitido = estado.store.fallbackCodingAutomatico() && t->modoCodigo &&
                         !(c.qb && estado.podeQb());
  t->rotas.push_back(RotaDeMotor{t->perfil, t->modelo});
  if (t->fallbackPermitido) {
    const Conversation conversa = c;
    // A fallback engine is accepted only if it would be offered tools for this conversation; one
    // that can only write text could not carry on the code task. The lambda holds its own copy of
    // the conversation.
    auto aceita = [this, conversa](const ProviderProfile &p, const QString &m) {
      return !ferramentasPara(p, m, conversa).empty();
    };
    for (RotaDeMotor &r : planejarFallbackDeMotor(t->modelo, t->perfil, estado.providers, aceita))
      t->rotas.push_back(std::move(r));
  }
  // One object serves the whole turn. _escutar only replaces the profile, model, key and vision on
  // it for each call.
  auto chamada = std::make_shared<EstadoDaChamada>();
  chamada->conversa = c;
  chamada->resposta = resposta;
  chamada->pedido = t->textoDoPedido();
  chamada->projeto = t->nomeDoProjeto;
  chamada->modoDeUso = t->modoCodigo ? QStringLiteral("code") : QStringLiteral("zade");
  *chamada->efeitosProtegidos = efeitosProtegidos(resposta->execucao);
  t->doDiario = resultadosDoDiario(resposta->execucao);
  t->diario = t->doDiario;
  t->chamada = chamada;
  co_return true;
}

// Collects the pieces of the system prompt for one engine. It is built again for each route
// because the tools, the profile's own prompt and the official-client flag can differ between
// them.
QCoro::Task<QString> MotorDeTurno::_promptDaRota(std::shared_ptr<Turno> t, const RotaDeMotor &rota,
                                                 const std::vector<FerramentaSpec> &ferramentas) {
  const Conversation &c = t->conversa;
  PecasDoPrompt p;
  if (!ferramentas.empty()) {
    // A background conversation asks under its parent's id, so the answer about where tools run is
    // the one that belongs to the conversation that started it.
    const QString chave = c.segundoPlano && !c.conversaPaiId.isEmpty() ? c.conversaPaiId : c.id;
    p.ondeRoda = co_await vizinhos.ondeRoda(chave, t->projeto);
  }
  p.instrucaoMcp = estado._instrucaoMcpDe(c);
  p.personalidade = estado.store.instrucaoDePersonalidade();
  p.blocoDeInstrucoes = t->instrucoes;
  p.contextoDoMapa = t->contextoDoMapa;
  p.blocoDeMemoria = t->memoria;
  p.qbAutenticado = c.qb && estado.podeQb();
  p.clienteOficialEmCodigo = rota.profile.usaContaOficial() && t->modoCodigo;
  p.temFerramentas = !ferramentas.empty();
  const QString pastaDaArea = t->area ? t->area->pasta() : QString();
  p.instrucaoDeFerramentas = vizinhos.instrucaoDeFerramentas(ferramentas, t->projeto, pastaDaArea);
  for (const FerramentaSpec &f : ferramentas)
    if (f.nome == u"delegar_em_segundo_plano") p.ofereceDelegacao = true;
  p.segundoPlano = c.segundoPlano;
  // Agent profiles are listed only where the engine can delegate, so the tool list has to be
  // scanned before this test. The account is the conversation's own, else the local one, in lower
  // case.
  if (p.ofereceDelegacao && !c.segundoPlano) {
    QString conta = c.conta.trimmed().toLower();
    if (conta.isEmpty()) conta = estado.store.contaLocal().trimmed().toLower();
    p.perfisDeAgente = vizinhos.perfisDeAgente(conta, t->nomeDoProjeto);
  }
  p.areaIsolada = bool(t->area);
  p.projetoIndisponivel = t->projetoIndisponivel;
  p.nomeDoProjeto = t->nomeDoProjeto;
  p.origem = c.origem;
  p.promptDaConversa = c.systemPrompt;
  p.promptGlobal = estado.store.globalSystemPrompt();
  p.promptDoPerfil = rota.profile.systemPrompt;
  co_return montarPromptDoSistema(p);
}

// The outer loop goes through the engines and the inner one repeats a call to the same engine. The
// text already written stays in the buffer across both. The method ends by setting the answer's
// final status and parts, or by throwing the failure that no route could absorb.
QCoro::Task<void> MotorDeTurno::_rotas(std::shared_ptr<Turno> t) {
  Guarda eu(this);
  SessaoDeConversa &s = *t->sessao;
  const Conversation &c = t->conversa;
  std::optional<LlmException> ultimoErro;
  for (size_t i = 0; i < t->rotas.size(); ++i) {
    const RotaDeMotor rota = t->rotas[i];
    t->ultimaRota = rota;
    std::vector<FerramentaSpec> ferramentas;
    if (!(c.qb && estado.podeQb())) ferramentas = ferramentasPara(rota.profile, rota.modelo, c);
    // A profile with an official account counts as offering tools even when the list is empty. The
    // value reaches the turn only when a route succeeds or hands over to the next.
    const bool oferece = t->ferramentasOferecidas || !ferramentas.empty() || rota.profile.usaContaOficial();
    GUARDADO(eu, std::vector<OutMessage> contexto = co_await _buildContext(rota.profile, c, t->armazenadas));
    if (t->retomada && t->resposta->execucao)
      contexto.emplace_back(QStringLiteral("user"), notaDeRetomadaDuravel(*t->resposta->execucao));
    // From the second engine on, a note passes over the goal, the criteria, the reason for the
    // switch and the tool results so far. The goal kept in the task record is preferred to this
    // turn's text, which in a resumed task may be a short request to go on.
    if (i > 0 && ultimoErro) {
      const auto &e = t->resposta->execucao;
      QString objetivo = e && !e->pedido.isEmpty() ? e->pedido : t->textoDoPedido();
      contexto.emplace_back(QStringLiteral("user"),
                            notaDeTransferenciaDoMotor(e ? e->criterios : QStringList(),
                                                       diagnosticarFalhaDoMotor(*ultimoErro).motivo,
                                                       objetivo, t->diario));
    }
    GUARDADO(eu, const QString chave = co_await estado.keyOf(rota.profile.id));
    GUARDADO(eu, const QString prompt = co_await _promptDaRota(t, rota, ferramentas));
    t->resposta->model = rota.modelo;
    if (t->resposta->execucao) {
      ExecucaoDaTarefa &e = *t->resposta->execucao;
      if (!ferramentas.empty() || rota.profile.usaContaOficial()) {
        e.etapa = QStringLiteral("planejando");
      } else {
        // Without tools a code task cannot act, so its record is marked as blocked with the
        // reason. The call still takes place and the engine can answer in words.
        e.etapa = QStringLiteral("bloqueada");
        e.pendencias = QStringList{traduzir(kSemFerramentas)};
      }
      e.atualizadaEm = nowMs();
      GUARDADO(eu, co_await estado._persistirMensagemAgora(s, t->resposta));
    }
    // Both counters start again with each engine. A continuation raises `tentativa` too, so a
    // connection that drops after one is not retried.
    int tentativa = 1;
    int continuacoes = 0;
    std::optional<LlmException> erroDaRota;
    bool sucesso = false;
    for (;;) {
      std::optional<LlmException> falha;
      std::optional<QString> outra;
      try {
        co_await _escutar(t, contexto, ferramentas, chave, rota, prompt);
        // A cancelled answer may be blank; that is the person's choice and not a failure.
        if (t->buffer.trimmed().isEmpty() && !s.cancelada)
          throw LlmException(QString::fromUtf8(kRespostaVazia));
      } catch (const LlmException &e) {
        falha = e;
      } catch (const std::exception &e) {
        outra = QString::fromUtf8(e.what());
      }
      if (!eu) co_return;
      // Only an LlmException can lead to a retry or to another engine. Other exceptions end the
      // turn at once.
      if (outra) throw std::runtime_error(outra->toStdString());
      if (falha) {
        const DiagnosticoDoMotor d = diagnosticarFalhaDoMotor(*falha);
        // The retry needs an empty buffer, since repeating a call that had already shown text
        // would show it twice. After an engine switch the buffer may hold the earlier engine's
        // text, and then a drop is not retried either.
        const bool caiu = d.tipo == TipoDeFalhaDoMotor::conexao && t->buffer.isEmpty() && !s.cancelada;
        if (caiu && tentativa == 1) {
          console::escrever(QStringLiteral("geracao"),
                            QStringLiteral("conexão caiu, tentando de novo: ") + falha->mensagem);
          ++tentativa;
          continue;
        }
        erroDaRota = falha;
        break;
      }
      // A cut answer is continued up to four times, which makes five calls at most when no retry
      // came first. A fifth cut is accepted as the end of the answer.
      if (s.cortada && !s.cancelada && continuacoes < 4) {
        ++continuacoes;
        console::escrever(QStringLiteral("continuar"),
                          QStringLiteral("resposta cortada no teto; emendando (%1/4)").arg(continuacoes));
        s.cortada = false;
        contexto.emplace_back(QStringLiteral("assistant"), t->buffer);
        contexto.emplace_back(QStringLiteral("user"), QString::fromUtf8(kContinuar));
        ++tentativa;
        continue;
      }
      s.cortada = false;
      sucesso = true;
      break;
    }
    if (sucesso) {
      t->ferramentasOferecidas = oferece;
      ultimoErro.reset();
      break;
    }
    // Another engine is tried only for the failures that permiteTrocaAutomaticaPorCredito accepts,
    // with a route left and no cancel. Otherwise the error goes up to _generate, which stores it
    // on the answer.
    const bool troca = t->fallbackPermitido && permiteTrocaAutomaticaPorCredito(*erroDaRota) &&
                       i + 1 < t->rotas.size() && !s.cancelada;
    if (!troca) throw *erroDaRota;
    const RotaDeMotor proxima = t->rotas[i + 1];
    GUARDADO(eu, co_await estado._registrarTrocaDeMotor(rota, t->resposta,
                                                        diagnosticarFalhaDoMotor(*erroDaRota).motivo,
                                                        proxima, s));
    // The next engine's text is appended to this buffer, so a blank line keeps the two from
    // running together.
    if (!t->buffer.isEmpty() && !t->buffer.endsWith(QLatin1Char('\n'))) t->buffer += QStringLiteral("\n\n");
    t->resposta->parts = combinarTextoEMidias(t->buffer, t->resposta->parts);
    t->resposta->reasoning += QStringLiteral("\n↪ ") + traduzir("Continuando automaticamente com outro motor") +
                              QStringLiteral(": ") + rota.modelo + QStringLiteral(" → ") + proxima.modelo +
                              QStringLiteral(".\n");
    t->resposta->model = proxima.modelo;
    t->ferramentasOferecidas = oferece;
    ultimoErro = erroDaRota;
  }
  if (ultimoErro) throw *ultimoErro;
  // A cancel completes the listener without an error, so it arrives here on the success path and
  // is told apart only by the session's flag.
  t->resposta->status = s.cancelada ? QStringLiteral("cancelled") : QStringLiteral("completed");
  t->resposta->parts = combinarTextoEMidias(t->buffer, t->resposta->parts);
}

// ------------------------------------------------------------------ listener

QCoro::Task<void> MotorDeTurno::_escutar(std::shared_ptr<Turno> t, std::vector<OutMessage> contexto,
                                         std::vector<FerramentaSpec> ferramentas, QString chave,
                                         RotaDeMotor rota, QString prompt) {
  // Makes one call to an engine. It sets up the tool loop, starts a pump that applies the stream's
  // events, and sleeps until some ending completes the conclusion. The session is put back in
  // order before an error is thrown, so a retry starts from the same state as a first call.
  Guarda eu(this);
  SessaoDeConversa &s = *t->sessao;
  const Conversation c = t->conversa;
  // Deleted while the turn prepared: no call starts for it.
  if (estado.apagada(c.id)) {
    // The flag keeps _rotas from reading the empty buffer as a blank answer and reporting a
    // failure.
    s.cancelada = true;
    co_return;
  }
  const ProviderProfile &perfil = rota.profile;
  auto e = std::make_shared<Escuta>();
  // A continuation or a second engine adds to the text already written, so the raw text starts
  // from the buffer and not from nothing.
  e->bruto = t->buffer;
  e->filtro.emplace(textoPublicoDoModelo(t->buffer));
  // The parts are rebuilt from text plus this list on each update, so media from earlier calls
  // must be carried over or they would vanish with the first new text.
  for (const ContentPart &p : t->resposta->parts)
    if (p.type != u"text") e->midias << p;
  const bool qb = c.qb && estado.podeQb();
  const auto limite = qb ? _tempos.silencioQb : _tempos.silencio;
  const int permitidos = qb ? 2 : 3;

  // An official client has no base address, so one is formed from its runtime id. It serves to
  // choose the tool limits below.
  const QString endpoint = perfil.usaContaOficial() ? QStringLiteral("runtime://") + perfil.runtimeId
                                                    : perfil.baseUrl;
  std::optional<std::chrono::milliseconds> duracao;
  if (perfil.minutosCicloFerramentas)
    duracao = std::chrono::minutes(*perfil.minutosCicloFerramentas);
  std::optional<int> voltas;
  if (perfil.voltasFerramenta) voltas = int(*perfil.voltasFerramenta);
  const TetosFerramenta tetos =
      tetosPara(endpoint, duracao, t->modoCodigo ? ModoDeUso::code : ModoDeUso::zade, voltas);

  // Every call goes through the state's tool-call callback, which sees the
  // answer as the listener has it at that moment.
  std::shared_ptr<EstadoDaChamada> chamada = t->chamada;
  chamada->perfil = perfil;
  chamada->modelo = rota.modelo;
  chamada->chave = chave;
  chamada->enxerga = perfil.supportsVision && capacidadeDoModeloEm(c, QStringLiteral("visao"));
  CicloDeFerramentas ciclo;
  ciclo.apiKey = chave;
  // The listener owns the stream that calls this: holding it weakly keeps
  // the two (and the whole turn) from keeping each other alive forever.
  std::weak_ptr<Escuta> ouvinte = e;
  ciclo.executarFerramenta = [eu = QPointer<MotorDeTurno>(this), t, ouvinte, chamada](PedidoFerramenta p) {
    return _chamarFerramenta(eu, t, ouvinte.lock(), chamada, std::move(p));
  };
  if (t->modoCodigo && t->resposta->execucao) {
    ciclo.auditarConclusao = [eu = QPointer<MotorDeTurno>(this), t, chamada](const std::vector<RespostaFerramenta> &rs) {
      if (!eu || !t->resposta->execucao) return QStringList();
      // The audit reads the finished entries of the record plus this call's new results. Results
      // given again from the journal are skipped, or the same work would be counted twice. An
      // empty list returned means that nothing is pending.
      std::vector<RespostaFerramenta> todas = t->doDiario;
      for (const RespostaFerramenta &r : rs)
        if (!chamada->reutilizadas->contains(r.id)) todas.push_back(r);
      const ExecucaoDaTarefa &x = *t->resposta->execucao;
      return eu->vizinhos.fechamento.auditarRespostas(todas, x.exigeAcao, x.exigeAlteracao).pendencias;
    };
  }
  ciclo.ferramentas = ferramentas;
  ciclo.duracao = tetos.duracao;
  ciclo.voltas = tetos.voltas;
  ciclo.semProgresso = tetos.semProgresso;
  ciclo.mensagens = std::move(contexto);
  ciclo.modelo = rota.modelo;
  ZadeOptions o;
  o.thinking = estado.nivelRaciocinioDe(c);
  // An active search server of the person's own turns the provider's web search off, so only one
  // of them is used.
  const bool servidor = estado.vizinhos.ferramentas.temServidorDePesquisaAtivo();
  o.pesquisaNoServidor = estado.modoPesquisaDe(c) == u"on" && perfil.supportsWeb && !servidor &&
                         estado.webPermitidaEm(c);
  o.modoWeb = !perfil.supportsWeb || servidor
                  ? QStringLiteral("off")
                  : (estado.webPermitidaEm(c) ? estado.modoPesquisaDe(c) : QStringLiteral("off"));
  o.qb = qb;
  o.modoCodigo = estado.modoCodigoDe(c);
  // A turn of the account's provider is filed there under the mirror id.
  o.conversa = perfil.qbSync ? sincronia::identidadeDoEspelho(c) : c.id;
  if (perfil.qbSync) o.origemZade = c.origemRemota;
  o.pasta = QString();
  ciclo.options = o;
  ciclo.profile = PerfilDoTransporte::deJson(perfil.toJson());
  if (!prompt.isEmpty()) ciclo.system = prompt;
  // A temperature set on the conversation wins over the profile's. When neither is set the field
  // stays empty.
  ciclo.temperature = c.temperature ? c.temperature : perfil.temperature;
  // What goes to a provider reached with the person's own key leaves
  // without their secrets, whatever transport the neighbours hand over.
  ciclo.transport = comRedacao(vizinhos.transporte(perfil), perfil.builtin);
  e->fluxo.emplace(zadeComFerramentas(std::move(ciclo)));

  s.conclusao = e->conclusao;
  s.cancelada = false;
  std::weak_ptr<Escuta> fraca = e;
  // Completes the conclusion first and stops the stream second. An exception caused by the stop
  // then finds the conclusion done and is not recorded, which is why a cancel does not look like a
  // failure. The weak pointer keeps the session from holding the listener alive.
  s.escuta = std::make_shared<EscutaDoTurno>([fraca] {
    if (auto x = fraca.lock()) {
      if (!x->conclusao->concluida()) x->conclusao->completar();
      if (x->fluxo) x->fluxo->cancelar();
    }
  });

  auto repintar = [this, &s] { estado._schedulePaint(s); };
  auto atualizarPartes = [t, e] {
    t->resposta->parts = combinarTextoEMidias(t->buffer, e->midias);
  };
  // A text delta only grows the raw text; the public text and the answer's
  // parts follow when something reads them (a repaint, a save, any other
  // event), so each delta costs its own length rather than the answer's.
  auto sincronizar = [t, e] {
    if (!e->textoPendente) return;
    e->textoPendente = false;
    // The filter is told how much raw text it has already seen. The mark moves on only after this
    // call, so the new tail is neither skipped nor read twice.
    t->buffer = e->filtro->atualizar(e->bruto, e->filtradoAte);
    e->filtradoAte = e->bruto.size();
    t->resposta->parts = combinarTextoEMidias(t->buffer, e->midias);
  };
  s.atualizarViva = sincronizar;
  std::function<void()> cancelarGuarda = [e] { e->guarda.reset(); };
  // Arms the timer that ends a call whose answer has arrived but whose stream stays open. It needs
  // text beyond blanks and no tool in progress; a tool may be quiet for a long time. The text is
  // synchronised here only until the first visible character, so later deltas stay cheap.
  std::function<void()> armarGuarda = [this, t, e, &s, sincronizar] {
    if (!e->comTexto) {
      sincronizar();
      e->comTexto = !QStringView(t->buffer).trimmed().isEmpty();
    }
    if (!e->comTexto || !s.rotulosEmCurso.isEmpty()) {
      e->guarda.reset();
      return;
    }
    if (e->guarda && e->guarda->reiniciar()) return;
    std::weak_ptr<Escuta> fraca = e;
    // The listener owns this timer, so the callback holds it weakly; a strong copy would be a
    // cycle that is never freed. The conditions are tested again when it fires, and the call then
    // ends as a success.
    e->guarda = _temporizacao(_tempos.guardaDoFim, false, [t, fraca, &s] {
      auto e = fraca.lock();
      if (!e || e->conclusao->concluida() || !s.rotulosEmCurso.isEmpty()) return;
      e->fechadaPelaGuarda = true;
      console::escrever(QStringLiteral("stream"), t->conversa.id +
                                                      QStringLiteral(" entregou a resposta, mas não "
                                                                     "encerrou; fechando após silêncio "
                                                                     "do servidor"));
      e->conclusao->completar();
    });
  };
  // Watches for a stream that sends nothing at all. With no tool running, the first silent period
  // ends the call as a dropped connection. With one running, the periods are counted: where three
  // are permitted, the third in a row ends it.
  std::function<void()> armarSilencio = [this, e, &s, limite, permitidos] {
    if (e->silencio && e->silencio->reiniciar()) return;
    std::weak_ptr<Escuta> fraca = e;
    e->silencio = _temporizacao(limite, true, [fraca, &s, permitidos] {
      auto e = fraca.lock();
      if (!e) return;
      if (s.rotulosEmCurso.isEmpty()) {
        e->falhar(LlmException(QString::fromUtf8(kConexaoParou)));
        return;
      }
      if (++e->silencios >= permitidos) e->falhar(LlmException(traduzir(kFerramentaParou)));
    });
  };

  // The profile as the model that ran meets it: a vendor tool's alias label
  // is recorded on the stored profile of that id.
  struct {
    QString id;
    QString runtimeId;
    bool conta;
  } const oficial{perfil.id, perfil.runtimeId, perfil.usaContaOficial()};
  // Applies one event to the answer and the session. Any event proves that the stream is alive and
  // restarts the silence count. Events other than a text delta first bring the buffer up to date,
  // because the branches below measure positions in it.
  std::function<void(const LlmEvent &)> aplicar = [this, t, e, &s, repintar, atualizarPartes,
                                                   armarGuarda, cancelarGuarda, armarSilencio,
                                                   sincronizar, oficial](const LlmEvent &ev) {
    e->silencios = 0;
    armarSilencio();
    Message &r = *t->resposta;
    const QString &tipo = ev.type;
    if (tipo != u"delta") sincronizar();
    if (tipo == u"ferramentas") {
      cancelarGuarda();
      if (r.execucao) {
        r.execucao->etapa = QStringLiteral("executando");
        r.execucao->atualizadaEm = nowMs();
      }
      QStringList rotulos;
      QList<FerramentaAnunciada> anunciadas;
      for (const PedidoFerramenta &p : ev.pedidos) {
        const QString rotulo = estado.vizinhos.ferramentas.rotuloEmCurso(p);
        rotulos << rotulo;
        // The position is the length of the trimmed text when the tool was announced. With "Vou
        // ver. " in the buffer it is 8, and the finished action is shown after those 8 characters
        // even if more text arrives meanwhile.
        anunciadas << FerramentaAnunciada{QStringView(t->buffer).trimmed().size(), p.nome, p.id, rotulo};
      }
      s.rotulosEmCurso = rotulos;
      s.ferramentasAnunciadas = anunciadas;
      repintar();
    } else if (tipo == u"acao" && ev.resposta) {
      const RespostaFerramenta &res = *ev.resposta;
      t->diario.push_back(res);
      // Labels are only counted off, not matched. Once the list is empty the end guard may be
      // armed again.
      if (!s.rotulosEmCurso.isEmpty()) s.rotulosEmCurso.removeFirst();
      qint64 pos = QStringView(t->buffer).trimmed().size();
      qsizetype achado = -1;
      // The id is tried first, so two calls of the same tool each get their own place in the text.
      // The name is the second choice, for results without a matching id. With no match the action
      // goes to the current end of the text.
      for (qsizetype i = 0; i < s.ferramentasAnunciadas.size() && achado < 0; ++i)
        if (!s.ferramentasAnunciadas[i].id.isEmpty() && s.ferramentasAnunciadas[i].id == res.id) achado = i;
      for (qsizetype i = 0; i < s.ferramentasAnunciadas.size() && achado < 0; ++i)
        if (s.ferramentasAnunciadas[i].ferramenta == res.nome) achado = i;
      if (achado >= 0) {
        pos = s.ferramentasAnunciadas[achado].aposTexto;
        s.ferramentasAnunciadas.removeAt(achado);
      }
      s.escrevendo.reset();
      AcaoDaIa a;
      a.ferramenta = res.nome;
      a.rotulo = res.rotulo.isEmpty() ? res.nome : res.rotulo;
      a.ok = res.ok;
      a.detalhe = res.detalhe;
      a.diferenca = res.diferenca;
      a.diff = res.diff;
      a.saida = AcaoDaIa::cortar(res.texto);
      a.aposTexto = pos;
      r.acoes << a;
      // An answer given from the journal proves nothing new.
      if (r.execucao && !t->chamada->reutilizadas->contains(res.id))
        vizinhos.fechamento.registrarAcao(*r.execucao, a, nowMs());
      // Saved with the text, at most one partial interval behind: a round's
      // results saved at once rewrote a long answer whole once per round,
      // and that write was still running when the turn's end saved it again.
      estado._agendarPersistenciaParcial(s, t->resposta);
      repintar();
      armarGuarda();
    } else if (tipo == u"delta") {
      // The pending mark has to be set before armarGuarda runs, because that may synchronise at
      // once.
      e->bruto += ev.text;
      e->textoPendente = true;
      repintar();
      estado._agendarPersistenciaParcial(s, t->resposta);
      armarGuarda();
    } else if (tipo == u"retirar_texto") {
      // The count is clamped: from 100 raw characters, 30 leaves 70 and 500 leaves none. The
      // filter only moves forward, so it is built again from the shortened text, and comTexto is
      // cleared because what remains may be blank.
      const int n = std::clamp(ev.retirar, 0, int(e->bruto.size()));
      e->bruto.truncate(e->bruto.size() - n);
      t->buffer = textoPublicoDoModelo(e->bruto);
      e->filtro.emplace(t->buffer);
      e->filtradoAte = 0;
      e->comTexto = false;
      atualizarPartes();
      repintar();
      estado._agendarPersistenciaParcial(s, t->resposta);
    } else if (tipo == u"reasoning") {
      // The answer's own copy grows in place: a second copy kept beside it
      // made every delta copy the whole reasoning so far.
      r.reasoning += ev.reasoning;
      repintar();
      estado._agendarPersistenciaParcial(s, t->resposta);
      if (!e->comTexto) e->comTexto = !QStringView(t->buffer).trimmed().isEmpty();
      if (e->comTexto) armarGuarda();
    } else if (tipo == u"escrevendo") {
      // A file being written produces events but no text, so the end guard must not close the call
      // meanwhile.
      cancelarGuarda();
      s.escrevendo = ArquivoEmEscrita{ev.text, ev.linhas};
      // A made-up request under a fixed id, used only to obtain the label for the file. Repeated
      // events replace that one entry; they do not pile up.
      PedidoFerramenta emCurso;
      emCurso.id = QStringLiteral("em-curso");
      emCurso.nome = ev.ferramenta;
      emCurso.argumentos = Json{{"caminho", json::u8(ev.text)}};
      QString rotulo = estado.vizinhos.ferramentas.rotuloEmCurso(emCurso);
      while (!rotulo.isEmpty() && rotulo.back().isSpace()) rotulo.chop(1);
      if (s.rotulosEmCurso.isEmpty()) s.rotulosEmCurso << rotulo;
      else s.rotulosEmCurso[0] = rotulo;
      qint64 apos = QStringView(t->buffer).trimmed().size();
      QList<FerramentaAnunciada> l;
      for (const FerramentaAnunciada &f : s.ferramentasAnunciadas) {
        // Keeps the position from the first event for this file, so the entry does not move down
        // as text arrives.
        if (f.id == u"em-curso") apos = f.aposTexto;
        else l << f;
      }
      l << FerramentaAnunciada{apos, ev.ferramenta, QStringLiteral("em-curso"), rotulo};
      s.ferramentasAnunciadas = l;
      repintar();
    } else if (tipo == u"sources") {
      r.sources = QList<WebSource>(ev.sources.begin(), ev.sources.end());
      repintar();
      estado._agendarPersistenciaParcial(s, t->resposta);
      armarGuarda();
    } else if (tipo == u"arquivos_do_servidor") {
      bool novo = false;
      for (const ArquivoDoServidor &a : ev.arquivos) {
        // Files are recognised by their URL, since a stream may name the same one again. A new one
        // goes into both lists: the parts for now, and midias so that the next rebuild keeps it.
        bool tem = false;
        for (const ContentPart &p : r.parts)
          if (p.type == u"arquivo_remoto" && p.texto == a.url) tem = true;
        if (tem) continue;
        ContentPart p;
        p.type = QStringLiteral("arquivo_remoto");
        p.texto = a.url;
        p.nome = a.nome;
        p.motivo = a.detalhe;
        p.storage = QStringLiteral("remoto");
        e->midias << p;
        r.parts << p;
        novo = true;
      }
      if (novo) {
        estado._enfileirarPersistencia(s, r);
        repintar();
      }
    } else if (tipo == u"video_do_servidor" && ev.video) {
      const QString id = json::str(*ev.video, "id");
      bool tem = false;
      // The same rule as for files, with the video's id as the key. A video without an id is
      // ignored.
      for (const ContentPart &p : r.parts)
        if (p.type == u"video_gerado" && p.texto == id) tem = true;
      if (!id.isEmpty() && !tem) {
        const ContentPart p = ContentPart::videoGerado(*ev.video);
        e->midias << p;
        r.parts << p;
        estado._enfileirarPersistencia(s, r);
        repintar();
      }
    } else if (tipo == u"imagem_do_servidor" && ev.imagem) {
      // Only noted here, once per URL. Attaching them suspends, which this handler cannot do, so
      // _escutar does it after the stream has ended.
      bool tem = false;
      for (const ImagemDoServidor &i : s.imagensDoServidor) tem = tem || i.url == *ev.imagem;
      if (!tem) s.imagensDoServidor << ImagemDoServidor{ev.sensivel, *ev.imagem};
    } else if (tipo == u"metadados_remotos") {
      if (ev.duracaoMs && *ev.duracaoMs > 0) r.duracaoMs = ev.duracaoMs;
      QList<AcaoDaIa> acoes = r.acoes;
      // Adds one action per remote tool name that the answer does not list yet. If it has "x" and
      // the event names "x", "y", "y", only one "y" is added. The matching announcements are then
      // dropped, or they would be kept as tools that never reported back.
      QSet<QString> vistos;
      for (const AcaoDaIa &a : acoes) vistos << a.ferramenta;
      for (const QString &nome : ev.ferramentasRemotas) {
        if (vistos.contains(nome)) continue;
        vistos << nome;
        AcaoDaIa a;
        a.ferramenta = nome;
        a.rotulo = nome;
        a.ok = true;
        for (const FerramentaAnunciada &f : s.ferramentasAnunciadas)
          if (f.ferramenta == nome) {
            a.aposTexto = f.aposTexto;
            break;
          }
        acoes << a;
      }
      r.acoes = acoes;
      if (!ev.ferramentasRemotas.isEmpty()) {
        QList<FerramentaAnunciada> l;
        for (const FerramentaAnunciada &f : s.ferramentasAnunciadas)
          if (!ev.ferramentasRemotas.contains(f.ferramenta)) l << f;
        s.ferramentasAnunciadas = l;
        s.rotulosEmCurso.clear();
        s.escrevendo.reset();
      }
      estado._enfileirarPersistencia(s, r);
      repintar();
    } else if (tipo == u"modelo_real") {
      const QString m = ev.text.trimmed();
      if (!m.isEmpty()) {
        Vizinhos::Provedores &prov = estado.vizinhos.provedores;
        // A copy, because r.model is overwritten below and both names are still needed for the
        // comparison, the note and the profile.
        const QString pedido = r.model;
        if (!prov.modeloRodouComoPedido(pedido, m)) {
          AcaoDaIa a;
          a.ferramenta = QStringLiteral("modelo_trocado");
          a.rotulo = traduzir("Modelo trocado pelo cliente oficial");
          a.ok = false;
          a.detalhe = traduzir("pedido") + QStringLiteral(": ") + estado.rotuloDoModelo(pedido) + QStringLiteral(" · ") +
                      traduzir("rodou") + QStringLiteral(": ") + estado.rotuloDoModelo(m);
          a.aposTexto = 0;
          r.acoes << a;
          RelatoAutomatico::instance().contar(QStringLiteral("Cliente oficial trocou o modelo: pedido ") + pedido +
                                                  QStringLiteral(", rodou ") + m,
                                              QString(), oficial.runtimeId, QStringLiteral("modelo_trocado"));
        }
        if (oficial.conta) {
          for (ProviderProfile &p : estado.providers)
            if (p.id == oficial.id && prov.registrarModeloQueRodou(p, pedido, m)) {
              // The save is not awaited, so it handles its own exceptions. The task is passed as a
              // parameter, which lives in the coroutine's frame; a capture would die with the
              // temporary lambda.
              [](QCoro::Task<void> salvar) -> QCoro::Task<void> {
                try {
                  co_await std::move(salvar);
                } catch (const std::exception &x) {
                  console::escrever(QStringLiteral("modelos"),
                                    QStringLiteral("rótulo do modelo não gravado: ") + QString::fromUtf8(x.what()));
                }
              }(estado.salvarProvedores());
              break;
            }
        }
        r.model = m;
        estado._enfileirarPersistencia(s, r);
        repintar();
      }
    } else if (tipo == u"done") {
      cancelarGuarda();
      // The same count has a different key depending on the provider. Each done event replaces the
      // token counts, while the rounds and the cost below are added up.
      r.tokensIn = primeiroNumero(ev.usage, {"prompt_tokens", "input_tokens", "promptTokenCount"});
      r.tokensOut = primeiroNumero(ev.usage, {"completion_tokens", "output_tokens", "candidatesTokenCount"});
      if (t->perfil.id == u"vexora-local" || t->perfil.presetId == u"vexora-local")
        contarUsoDaIaLocal(estado, r.tokensIn.value_or(0), r.tokensOut.value_or(0));
      if (const auto rodadas = primeiroNumero(ev.usage, {"vexora_rodadas"})) s.rodadas += int(*rodadas);
      if (const auto custo = primeiroNumero(ev.usage, {"custo_centavos", "cost_centavos"}))
        s.custoCentavos = s.custoCentavos.value_or(0) + *custo;
      // Set before the conclusion is completed, because _rotas reads it afterwards to decide
      // whether to continue the answer.
      s.cortada = ev.cortada;
      if (!e->conclusao->concluida()) e->conclusao->completar();
    } else if (tipo == u"error") {
      cancelarGuarda();
      e->falhar(LlmException(ev.error && !ev.error->isEmpty() ? *ev.error : QStringLiteral("erro")));
    }
  };

  // Armed before the first event, so a server that never answers is caught as well.
  armarSilencio();
  // The pump reads the stream until it ends; what it touches lives in the
  // shared state, and it stops applying events once the listener has left.
  [](std::shared_ptr<Escuta> e, std::function<void(const LlmEvent &)> aplicar) -> QCoro::Task<void> {
    std::optional<LlmException> erro;
    std::optional<QString> outro;
    try {
      for (;;) {
        auto ev = co_await e->fluxo->proximo();
        if (!ev || !e->ativa) break;
        aplicar(*ev);
      }
    } catch (const LlmException &x) {
      erro = x;
    } catch (const std::exception &x) {
      outro = QString::fromUtf8(x.what());
    }
    // A stream that simply ends, without a done event, still wakes the waiter and counts as a
    // success. An exception that comes after another ending is dropped.
    if (e->ativa && !e->conclusao->concluida()) {
      if (erro) e->erro = erro;
      else if (outro) e->erroOutro = outro;
      e->conclusao->completar();
    }
    e->bombaParou->completar();
  }(e, std::move(aplicar));

  co_await e->conclusao->esperar();
  // With the engine gone only the listener's own state may be touched; the session and the
  // application state may no longer be there.
  if (!eu) {
    e->ativa = false;
    if (e->fluxo) e->fluxo->cancelar();
    co_return;
  }
  // Deltas since the last repaint or save are still raw text. Without this call the end of the
  // answer would be missing from the buffer that is read below.
  sincronizar();
  // The callback holds the turn and the listener, so leaving it in the session would keep both
  // alive after the call.
  s.atualizarViva = nullptr;
  const bool sucesso = !e->erro && !e->erroOutro;
  if (e->erro && e->erro->mensagem.contains(QStringLiteral("fallback_ferramentas_esgotadas")))
    console::escrever(QStringLiteral("stream"), e->erro->mensagem.section(QLatin1Char('.'), 0, 0));
  e->guarda.reset();
  e->silencio.reset();
  // Tools announced but never answered are recorded on the answer, with the call's outcome, before
  // the list is cleared below.
  if (!s.ferramentasAnunciadas.isEmpty()) {
    preservarFerramentasAnunciadas(*t->resposta, s.ferramentasAnunciadas, sucesso);
    GUARDADO(eu, co_await estado._persistirMensagemAgora(s, t->resposta));
  }
  if (sucesso && !s.imagensDoServidor.isEmpty()) {
    const QString antes = t->resposta->text();
    GUARDADO(eu, co_await estado._anexarImagensGeradas(s, t->resposta));
    // The turn rebuilds the answer from its buffer: it keeps the attached
    // images and loses their links.
    if (t->resposta->text() != antes) t->buffer = t->resposta->text();
  }
  s.imagensDoServidor.clear();
  s.rotulosEmCurso.clear();
  s.ferramentasAnunciadas.clear();
  s.escrevendo.reset();
  s.pinturaAgendada.reset();
  e->ativa = false;
  if (e->fluxo) e->fluxo->cancelar();
  s.escuta.reset();
  s.conclusao.reset();
  // Thrown last, after the timers, the session fields and the stream are dealt with, so a failed
  // call leaves no more behind than a successful one.
  if (e->erro) throw *e->erro;
  if (e->erroOutro) throw std::runtime_error(e->erroOutro->toStdString());
}

// Runs one tool with the answer as it stands now. The current text and media go into the shared
// call state, the application state runs the tool, and the media come back because a tool may have
// added some.
QCoro::Task<RespostaFerramenta> MotorDeTurno::_chamarFerramenta(QPointer<MotorDeTurno> eu, std::shared_ptr<Turno> t,
                                                                 std::shared_ptr<Escuta> e,
                                                                 std::shared_ptr<EstadoDaChamada> chamada,
                                                                 PedidoFerramenta p) {
  // The listener drives the stream, so it is there whenever a call comes.
  if (!eu || !e) throw std::runtime_error("o aplicativo está encerrando");
  // Pending deltas are applied first, so the tool sees the text written up to its own call.
  if (t->sessao->atualizarViva) t->sessao->atualizarViva();
  *chamada->texto = t->buffer;
  *chamada->midias = e->midias;
  std::exception_ptr falha;
  RespostaFerramenta r;
  try {
    r = co_await eu->estado._retornoDeFerramenta(chamada)(std::move(p));
  } catch (...) {
    falha = std::current_exception();
  }
  // Copied back on failure too, which is why the exception is held and thrown again only
  // afterwards.
  e->midias = *chamada->midias;
  if (falha) std::rethrow_exception(falha);
  co_return r;
}

// ------------------------------------------------------------------ finish

QCoro::Task<void> MotorDeTurno::_terminar(std::shared_ptr<Turno> t) {
  // Closes the turn in a fixed order: stream, code task, answer, mission, conversation, then
  // screen, notices and follow-up services. The saves come first, so a later step that fails finds
  // the answer already stored and the flags saying so.
  Guarda eu(this);
  SessaoDeConversa &s = *t->sessao;
  Message &r = *t->resposta;
  s.pinturaAgendada.reset();
  auto escuta = std::move(s.escuta);
  if (escuta) {
    // Named: GCC 12 destroys a capturing lambda built inside the co_await
    // twice, and with it this copy of the stream's handle.
    const std::function<QCoro::Task<void>()> cancelar = [escuta] { return escuta->cancelar(); };
    GUARDADO(eu, co_await cancelarEmSilencio(cancelar));
  }
  s.conclusao.reset();
  // The task is closed before the answer is saved, so the save below already carries its final
  // state.
  if (r.execucao || t->area) {
    GUARDADO(eu, co_await _fecharTarefa(t));
  }
  // A duration reported by the server is kept. Otherwise it is measured from the answer's
  // creation, with zero as the floor in case the clock was set back.
  if (!r.duracaoMs) r.duracaoMs = std::max<qint64>(0, nowMs() - r.createdAt);
  r.updatedAt = nowMs();
  GUARDADO(eu, co_await umaVolta());
  GUARDADO(eu, co_await estado._persistirMensagemAgora(s, t->resposta));
  t->mensagemPersistida = true;
  std::optional<ContinuacaoDaMissao> continuacao;
  if (t->missao) {
    GUARDADO(eu, continuacao = co_await vizinhos.missao.concluirCiclo(t->conversa, s.custoCentavos, r));
  }
  // Set even when there was no mission. It means that nothing is left to record, so the failure
  // handler does not pause a mission that was never touched.
  t->missaoPersistida = true;
  {
    // Not awaited: the person's hooks never hold the turn's end.
    const QString fimTipo = r.status == u"completed"   ? QStringLiteral("tarefaConcluida")
                            : r.status == u"cancelled" ? QStringLiteral("cancelamento")
                                                       : QStringLiteral("tarefaFalhou");
    Json dados = Json::object();
    dados["status"] = json::u8(r.status);
    dados["ferramentas"] = static_cast<qint64>(r.acoes.size());
    dados["duracao_ms"] = r.duracaoMs.value_or(0);
    estado.vizinhos.extensoes.emitirEvento(fimTipo, t->conversa.id, dados, t->conversa.projeto, QString());
  }
  GUARDADO(eu, const std::optional<Conversation> c = co_await _gravarConversaDoTurno(t));
  t->conversa = *c;
  t->conversaPersistida = true;
  estado._encerrarEstadoVisual(s);
  // The open conversation shows its own copy of the answer, so that copy is replaced with the
  // final one.
  if (estado.current && estado.current->id == c->id)
    for (qsizetype i = 0; i < estado.messages.size(); ++i)
      if (estado.messages.at(i).id == r.id) estado.messages[i] = r;
  estado.notifyListeners();
  GUARDADO(eu, co_await umaVolta());
  if (!estado.apagada(c->id)) {
    GUARDADO(eu, co_await estado.vizinhos.documentos.arquivarLocalmente(c->id));
  }
  const QString status = r.status;
  // After a failed or cancelled answer the waiting messages stay where they are; they were
  // probably written with this answer in mind.
  if (status != u"completed")
    _pausarFila(c->id, status == u"cancelled" ? MotivoDaParada::interrompida : MotivoDaParada::falhou,
                r.error.value_or(QString()));
  if (!estado._algoAndando()) vizinhos.pararServico();
  const QString texto = textoDe(r);
  if (status == u"completed" && !texto.isEmpty()) {
    if (estado.store.somAoTerminar()) vizinhos.tocarSom();
    if (estado.store.vibrarAoTerminar()) vizinhos.vibrar();
    // A notice is given only while the application is not in front, and not for background work. A
    // title of 40 characters becomes its first 34 plus three dots. The number comes from the
    // conversation's id, so it is the same for each answer of that conversation.
    if (!c->segundoPlano && !estado.emPrimeiroPlano) {
      QString titulo = c->title;
      if (titulo.size() > 34) titulo = titulo.left(34) + QStringLiteral("...");
      vizinhos.avisar(estado.rotuloDoModelo(r.model) + QStringLiteral(" — ") + titulo, texto,
                      int(texto::fnv1a(c->id) % 100000));
    }
  }
  GUARDADO(eu, co_await estado.vizinhos.conta.refreshConversations());
  estado.notifyListeners();
  if (!c->segundoPlano && t->resposta && !estado.apagada(c->id) && !estado.encerrando) {
    // Not awaited: the next turn may start while the account is told.
    const ProviderProfile doTurno = t->ultimaRota.profile.id.isEmpty() ? t->perfil : t->ultimaRota.profile;
    estado._finalizarEspelhoRemoto(doTurno, *c, *t->resposta);
  }
  // These services have to be started before the memory test below, which leaves the job to them
  // if any did start.
  const bool comAcompanhamentos =
      status == u"completed" && !estado.apagada(c->id) && _depoisDaResposta(t, *c);
  // A long answer left megabytes of freed buffers (its stream, the requests
  // that carried it, the saves of it) in the allocator's pools; they go back
  // to the system instead of staying resident after every such answer. The
  // services that read it back do that when the last of them ends, and a
  // pass over the pools now would only hold the window up.
  if (t->buffer.size() >= kRespostaLonga && !comAcompanhamentos) devolverMemoriaLivre();
  s.ocupada = false;
  // The mission goes on only after the busy mark is down; a turn it starts would otherwise be
  // turned away as a second one.
  if (continuacao) vizinhos.missao.continuar(*continuacao);
  // A worker's tokens count against its budget once its turn is idle, so
  // that a pause the budget asks for finds nothing left to stop.
  const qint64 tokens = r.tokensIn.value_or(0) + r.tokensOut.value_or(0);
  if (c->segundoPlano && tokens > 0) (void)estado.vizinhos.tarefas.registrarUsoAgente(c->id, tokens);
}

// Stamps and stores the conversation. The open one comes first, then the stored row, and the
// turn's copy is the last resort when the row is gone. The result is therefore filled whenever the
// engine is still there, and _terminar relies on that.
QCoro::Task<std::optional<Conversation>> MotorDeTurno::_gravarConversaDoTurno(std::shared_ptr<Turno> t) {
  Guarda eu(this, std::optional<Conversation>());
  // The stored row, not the turn's copy: the title may have changed meanwhile.
  std::optional<Conversation> c;
  if (estado.current && estado.current->id == t->conversa.id) {
    c = estado.current;
  } else {
    GUARDADO(eu, c = co_await estado.db.getConversation(t->conversa.id));
  }
  if (!c) c = t->conversa;
  c->updatedAt = nowMs();
  GUARDADO(eu, co_await estado.gravarConversa(*c));
  if (estado.current && estado.current->id == c->id) estado.current->updatedAt = c->updatedAt;
  co_return c;
}

// Gathers what fecharTarefaDeCodigo needs and hands it over. The callbacks reach the session only
// after testing the engine, because the closing can suspend.
QCoro::Task<void> MotorDeTurno::_fecharTarefa(std::shared_ptr<Turno> t) {
  SessaoDeConversa *s = t->sessao;
  QPointer<MotorDeTurno> eu(this);
  FechamentoDaTarefa f;
  f.resposta = t->resposta;
  f.area = t->area;
  f.projetoInicial = t->projetoInicial;
  f.esperarInspecoes = [eu, s]() -> QCoro::Task<void> {
    if (eu) co_await s->inspecaoDaArea.esperar();
  };
  f.salvarAgora = [eu, s, r = t->resposta]() -> QCoro::Task<void> {
    if (eu) co_await eu->estado._persistirMensagemAgora(*s, r);
  };
  // Drops only the session's hold on the area. The turn and this closing have their own shared
  // pointers, so the object lives until they are done.
  f.soltarArea = [eu, s](bool) {
    if (eu) s->areaIsolada.reset();
  };
  f.ferramentasDisponiveis = t->ferramentasOferecidas;
  f.rodadas = s->rodadas;
  f.custoCentavos = s->custoCentavos;
  f.modelo = t->modelo;
  f.perfil = t->perfil;
  f.agora = [] { return nowMs(); };
  co_await fecharTarefaDeCodigo(std::move(f), vizinhos.fechamento);
}

// The finishing services of a completed answer; none of them holds up the
// turn, and a background worker's conversation gets none of the person's.
// False when none started.
bool MotorDeTurno::_depoisDaResposta(std::shared_ptr<Turno> t, const Conversation &c) {
  // Nothing new starts once the program is shutting down.
  if (c.segundoPlano || estado.encerrando) return false;
  // They read the long answer back too: the last one to end hands the
  // memory back again.
  const bool longa = t->buffer.size() >= kRespostaLonga;
  // Starts a service without waiting for it. The count goes up before the coroutine begins, since
  // it may finish at once, and goes down even when it fails. An engine destroyed meanwhile is not
  // touched.
  auto soltar = [this, longa](QCoro::Task<void> tarefa) {
    ++_acompanhamentos;
    [](QPointer<MotorDeTurno> eu, QCoro::Task<void> x, bool longa) -> QCoro::Task<void> {
      try {
        co_await std::move(x);
      } catch (const std::exception &e) {
        console::escrever(QStringLiteral("geracao"), QStringLiteral("acompanhamento falhou: ") +
                                                         QString::fromUtf8(e.what()));
      }
      if (!eu) co_return;
      --eu->_acompanhamentos;
      if (longa && eu->_acompanhamentos == 0) devolverMemoriaLivre();
    }(QPointer<MotorDeTurno>(this), std::move(tarefa), longa);
  };
  // The engine that wrote the answer also does the follow-up work. The chosen one is used only
  // when no route was tried.
  const ProviderProfile perfil = t->ultimaRota.profile.id.isEmpty() ? t->perfil : t->ultimaRota.profile;
  const QString modelo = t->ultimaRota.modelo.isEmpty() ? t->modelo : t->ultimaRota.modelo;
  soltar(estado.atualizarResumoAutomatico(c.id, true));
  if (estado.store.titulosAutomaticos()) soltar(estado._titular(perfil, modelo, c));
  soltar(estado._talvezLembrar(perfil, modelo, c));
  if (t->resposta) soltar(estado._arquivarNoServidorSsh(c, *t->resposta));
  return true;
}

// Saves whatever the turn could not: answer, mission and conversation, each in its own try, so
// that one failing write does not stop the others. A failure of a write is logged and not thrown.
QCoro::Task<void> MotorDeTurno::_tratarFalhaDoTurno(std::shared_ptr<Turno> t, QString erro) {
  Guarda eu(this);
  // The text passes through sanitizar once, and only that result is stored, given to the queue and
  // logged.
  const QString e = vizinhos.sanitizar(erro);
  SessaoDeConversa &s = *t->sessao;
  // An answer that was already saved is left alone, since what failed came after it. With no
  // answer at all the failure is stored through _failLast instead.
  if (t->resposta && !t->mensagemPersistida) {
    Message &r = *t->resposta;
    r.status = QStringLiteral("failed");
    r.error = QStringLiteral("falha_finalizacao: ") + e;
    r.updatedAt = nowMs();
    if (r.execucao) {
      ExecucaoDaTarefa &x = *r.execucao;
      const QString frase = traduzir("A finalização local não foi persistida por completo.");
      x.etapa = QStringLiteral("bloqueada");
      x.pendencias << frase;
      // The task can be taken up again only if there is a point to start from: a checkpoint or a
      // recorded point.
      x.retomadaDisponivel = x.checkpoint || !x.pontoSeguro.isEmpty();
      x.atualizadaEm = nowMs();
      vizinhos.fechamento.registrarEncerramento(x, x.atualizadaEm, x.etapa, QStringList{frase}, x.pendencias, false);
      estado._frearRetomadaRepetida(x);
    }
    std::optional<QString> f;
    try {
      GUARDADO(eu, co_await estado._persistirMensagemAgora(s, t->resposta));
      t->mensagemPersistida = true;
    } catch (const std::exception &x) {
      f = QString::fromUtf8(x.what());
    }
    if (f) console::escrever(QStringLiteral("geracao"), QStringLiteral("não foi possível persistir a falha final: ") + *f);
  } else if (!t->resposta) {
    std::optional<QString> f;
    try {
      GUARDADO(eu, co_await estado._failLast(t->conversa, QStringLiteral("falha_preparacao: ") + e));
    } catch (const std::exception &x) {
      f = QString::fromUtf8(x.what());
    }
    if (f)
      console::escrever(QStringLiteral("geracao"),
                        QStringLiteral("não foi possível persistir a falha de preparação: ") + *f);
  }
  // Without an answer the failure may have come before t->missao was worked out, so the
  // conversation's mode is asked instead.
  if (!t->missaoPersistida && (t->resposta ? t->missao : estado.modoCodigoDe(t->conversa))) {
    std::optional<QString> f;
    try {
      std::optional<Message> resposta;
      if (t->resposta) resposta = *t->resposta;
      GUARDADO(eu, co_await vizinhos.missao.registrarFalha(t->conversa, s.custoCentavos, resposta,
                                                           traduzir("A finalização local não foi persistida por completo.")));
      t->missaoPersistida = true;
    } catch (const std::exception &x) {
      f = QString::fromUtf8(x.what());
    }
    if (f)
      console::escrever(QStringLiteral("geracao"), (t->resposta ? QStringLiteral("não foi possível pausar a missão: ")
                                                                : QStringLiteral("não foi possível pausar a missão sem "
                                                                                 "mensagem: ")) +
                                                       *f);
  }
  if (!t->conversaPersistida) {
    std::optional<QString> f;
    try {
      GUARDADO(eu, co_await _gravarConversaDoTurno(t));
      t->conversaPersistida = true;
    } catch (const std::exception &x) {
      f = QString::fromUtf8(x.what());
    }
    if (f) console::escrever(QStringLiteral("geracao"), QStringLiteral("não foi possível persistir a conversa: ") + *f);
  }
  _pausarFila(t->conversa.id, MotivoDaParada::falhou, e);
  // The log entry lists which of the three saves were made, which shows afterwards how much of the
  // turn reached the disk.
  Json dados = Json::object();
  dados["conversa_id"] = t->conversa.id.toStdString();
  dados["mensagem_id"] = t->resposta ? t->resposta->id.toStdString() : std::string();
  dados["mensagem_persistida"] = t->mensagemPersistida;
  dados["missao_persistida"] = t->missaoPersistida;
  dados["conversa_persistida"] = t->conversaPersistida;
  dados["erro"] = e.toStdString();
  dados["stack"] = "";
  const QString evento = QStringLiteral("geracao_finalizacao_falhou");
  const QString nivel = QStringLiteral("erro");
  GUARDADO(eu, co_await LogLocal::instance().registrar(evento, nivel, dados));
}

// Releases the session at the end of each turn, whatever its outcome. After a normal finish there
// is little left to do; the work is for turns that were refused or broke off halfway.
QCoro::Task<void> MotorDeTurno::_limpar(std::shared_ptr<Turno> t) {
  Guarda eu(this);
  SessaoDeConversa &s = *t->sessao;
  // If either mark stayed up, the conversation would refuse new turns from then on.
  if (s.gerando || s.ocupada) {
    estado._encerrarEstadoVisual(s);
    s.ocupada = false;
    estado.notifyListeners();
  }
  // Taken out of the session before the wait, so a cancel that comes meanwhile does not find a
  // handle already being closed.
  auto escuta = std::move(s.escuta);
  if (escuta) {
    // Named: GCC 12 destroys a capturing lambda built inside the co_await
    // twice, and with it this copy of the stream's handle.
    const std::function<QCoro::Task<void>()> cancelar = [escuta] { return escuta->cancelar(); };
    GUARDADO(eu, co_await cancelarEmSilencio(cancelar));
  }
  s.escuta.reset();
  s.conclusao.reset();
}
