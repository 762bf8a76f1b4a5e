/*
 * Turns the application state and the turn engine, both reached through a table of hooks, into the
 * properties, signals and commands of the chat page. A change signal runs reconstruir, which reads
 * the state, updates the message and queue models, builds the maps for the empty page, the strip
 * and the meter, and emits mudou if a property tied to it differs. Commands go the other way,
 * through hooks that are often coroutines, and report by aviso. The page may be destroyed while
 * one waits, which is why they take a guard before the first wait.
 */
#include "ui/zade/zade_page.h"

#include "core/conversa/regras.h"
#include "core/conversa/traducao.h"
#include "data/base/guarda.h"
#include "ui/zade/anexos.h"
#include "ui/zade/regras_do_zade.h"
#include "ui/zade/regras_das_folhas.h"
#include "ui/zade/mcp_conversa.h"
#include "ui/zade/folha_de_modelos.h"
#include <QQmlEngine>
#include "llm/llm_exception.h"

#include <QClipboard>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QGuiApplication>
#include <QTimer>

ZadePageState::ZadePageState(QObject *parent) : QObject(parent) {
  connect(&ServicosDoZade::instance(), &ServicosDoZade::mudou, this, &ZadePageState::reconstruir);
  connect(&SugestoesDeZade::instance(), &SugestoesDeZade::mudou, this, &ZadePageState::reconstruir);
  connect(&_mensagens, &ModeloDasMensagens::acao, this, &ZadePageState::acaoDaMensagem);
  _ligarODesfazer();
  // The signal reaches every page connected to it, so each compares the id with its own
  // conversation; an empty id matches none.
  connect(&ServicosDoZade::instance(), &ServicosDoZade::compartilhamentoPedido, this, [this](const QString &id) {
    if (!id.isEmpty() && id == conversaId()) compartilhar();
  });
  reconstruir();
}

// Leaves out the suggestions, the undo question and the share request, and does not rebuild:
// values stay at their defaults until the hooks next signal a change or reconstruir is called.
ZadePageState::ZadePageState(QObject *parent, DoPainel) : QObject(parent) {
  connect(&ServicosDoZade::instance(), &ServicosDoZade::mudou, this, &ZadePageState::reconstruir);
  connect(&_mensagens, &ModeloDasMensagens::acao, this, &ZadePageState::acaoDaMensagem);
}

GanchosDoZade &ZadePageState::g() { return ServicosDoZade::instance().ganchos; }

void ZadePageState::_ligarODesfazer() {
  // Both lambdas look the hook up when they run, so one assigned after this page was built is
  // still used. preverDesfazerTurno has no default, and calling an empty std::function throws;
  // acaoDaMensagem therefore tests it before it puts the question.
  _perguntaDoDesfazer.prever = [](QString c, QString m) {
    return ServicosDoZade::instance().ganchos.trabalho.preverDesfazerTurno(c, m);
  };
  _perguntaDoDesfazer.desfazer = [](QString c, QString m) {
    return ServicosDoZade::instance().ganchos.trabalho.desfazerTurno(c, m);
  };
  connect(&_perguntaDoDesfazer, &PerguntaDoDesfazer::aviso, this,
          [this](const QString &texto, bool erro) { Q_EMIT aviso(texto, erro, false); });
}

void ZadePageState::definirJanelaFlutuante(bool f) {
  // The flag matters to reconstruir, which greets the person only outside a floating window, hence
  // the rebuild on a change.
  if (f == _flutuante) return;
  _flutuante = f;
  reconstruir();
}

void ZadePageState::definirTexto(const QString &t) {
  // Equal text emits nothing, so a two-way binding settles instead of echoing the value back and
  // forth.
  if (t == _texto) return;
  _texto = t;
  Q_EMIT textoMudou();
}

// A part without a name shows the last segment of its path: "fotos/mar.png" gives "mar.png". With
// neither, the name is empty.
QVariantList ZadePageState::anexos() const {
  QVariantList l;
  for (const ContentPart &p : _anexos)
    l << QVariantMap{{QStringLiteral("tipo"), p.type},
                     {QStringLiteral("nome"), p.nome.value_or(p.path.value_or(QString()).section(QLatin1Char('/'), -1))},
                     {QStringLiteral("caminho"), p.path.value_or(QString())}};
  return l;
}

void ZadePageState::definirAnexos(const QList<ContentPart> &a) {
  _anexos = a;
  Q_EMIT anexosMudou();
}

void ZadePageState::definirSeguindoOFim(bool s) {
  if (s == _seguindoOFim) return;
  _seguindoOFim = s;
  Q_EMIT seguindoMudou();
}

QString ZadePageState::tituloDaConversa() const {
  const QString t = _conversa ? _conversa->title.trimmed() : QString();
  return t.isEmpty() ? traduzir("Nova conversa") : t;
}

QString ZadePageState::tituloCurto() const { return zade::tituloCurtoMobile(tituloDaConversa()); }

QString ZadePageState::dicaDoEnviar() const {
  if (_gerando) return traduzir("Mandar para a fila");
  return traduzir("Enviar") + (_enviarComEnter ? QStringLiteral(" (Enter)") : QStringLiteral(" (Ctrl+Enter)"));
}

// Collects, through the meta-object, the value of each property whose notify signal is mudou;
// reconstruir compares two such lists to decide whether to emit. A new property declared with that
// signal joins the comparison by itself, and one with another signal stays out. Starting at this
// class's offset skips what QObject declares, while the count also takes in the properties of a
// derived class.
QVariantList ZadePageState::retrato() const {
  QVariantList r;
  const QMetaObject *mo = metaObject();
  const QMetaMethod sinal = QMetaMethod::fromSignal(&ZadePageState::mudou);
  for (int i = ZadePageState::staticMetaObject.propertyOffset(); i < mo->propertyCount(); ++i) {
    const QMetaProperty p = mo->property(i);
    if (p.notifySignal() == sinal) r << p.read(this);
  }
  return r;
}

void ZadePageState::dispensarAvisoDeComandos() {
  // The id goes into the set so that later rebuilds keep the warning down for this conversation;
  // other conversations still get theirs.
  _comandosDispensados.insert(conversaId());
  _avisoDeComandos = false;
  Q_EMIT mudou();
}

// The order of steps matters: _conversa, _gerando, _configurado and _semNenhumaMensagem must be
// set before montarVazio and montarFaixa, which read them, and the snapshot is taken once
// everything is built.
void ZadePageState::reconstruir() {
  GanchosDoZade &h = g();
  _conversa = h.estado.conversaAtual();
  const QList<Message> todas = h.estado.mensagens();
  _semNenhumaMensagem = todas.isEmpty();
  _gerando = h.estado.gerando();
  _politica = h.politica.atual();
  _portas.clear();
  for (const auto &[nome, valor] : h.politica.portas())
    _portas << QVariantMap{{QStringLiteral("nome"), nome}, {QStringLiteral("valor"), valor}};
  QString ultimoPedido;
  // Walks from the newest message back to the last request with text. A user message whose text is
  // empty does not stop the search.
  for (auto it = todas.crbegin(); it != todas.crend() && ultimoPedido.isEmpty(); ++it)
    if (it->role == u"user") ultimoPedido = it->text();
  // An open conversation is judged by its own code flag; the mode chosen in the state counts only
  // when there is none.
  _avisoDeComandos = !_comandosDispensados.contains(conversaId()) &&
                     regras::avisarComandosFechados(h.politica.comandosFechados(),
                                                     _conversa ? _conversa->codigo : h.estado.modoCodigo(), ultimoPedido);
  _leNoServidor = anexos::vizinhos().temProvedorDaCasa();
  _niveis = h.raciocinio.niveis();
  _nivel = h.raciocinio.nivel();
  _nivelPadrao = h.raciocinio.padrao();
  _configurado = h.estado.configurado();
  _enviarComEnter = h.preferencias.enviarComEnter();

  EntradaDaLista e;
  e.emStreaming = h.estado.mensagemEmStreaming();
  e.ferramentasIntercaladas = h.estado.ferramentasEmCurso();
  // Without a file being written, both fields keep the defaults of the entry.
  if (const auto escrevendo = h.estado.escrevendoAgora()) {
    e.escrevendoAgora = escrevendo->first;
    e.linhasEscritas = escrevendo->second;
  }
  e.densidade = h.preferencias.densidade();
  e.estiloDosLinks = h.preferencias.estiloDosLinks();
  // The undo needs both its preview and its action. The action has a default that restores
  // nothing, so its presence alone does not show that an undo can be done.
  e.podeDesfazer = bool(h.trabalho.desfazerTurno) && bool(h.trabalho.preverDesfazerTurno);
  _mensagens.atualizar(conversaId(), todas, e);

  if (_conversa) {
    const auto parada = h.motor.filaParadaDe(_conversa->id);
    std::optional<std::pair<QString, QString>> legivel;
    if (parada) {
      // The first half of the pair is the reason's name and passes through unchanged. Only the
      // detail is put into words for the screen, and a blank one stays empty instead of being sent
      // through erroParaTela.
      const QString detalhe = parada->second.trimmed().isEmpty()
                                  ? QString()
                                  : h.estado.erroParaTela(parada->second).trimmed();
      legivel = std::pair(parada->first, detalhe);
    }
    _fila.atualizar(h.motor.filaDe(_conversa->id), legivel);
  } else {
    // Clears the queue, so that the entries of the conversation shown before do not linger.
    _fila.atualizar({}, std::nullopt);
  }

  // The unavailable banner: why the chat cannot go on, with its one action.
  _motivo.clear();
  if (const auto m = h.estado.porQueNaoDaParaConversar()) {
    const bool reconectando = h.estado.reconectandoProjeto();
    // isNull is narrower than isEmpty: a name that is empty but not null no longer counts as being
    // restored.
    const bool restaurando = h.estado.restaurandoConta() && h.estado.nomeDaConta().isNull();
    const bool ocupado = reconectando || restaurando;
    // The action is recognised by its translated text, here and in resolverIndisponivel. Whoever
    // changes the wording where the reason is made must change both, or the button falls through
    // to the provider page.
    const bool religar = m->acao == traduzir("Reconectar");
    const bool atencao = ocupado || religar;
    // The text of a failed reconnection replaces the general detail only in the conversation where
    // it failed; after a switch to another one, that one's own detail shows.
    const QString detalhe = religar && !_falhaDaReligacao.isEmpty() && _conversaDaFalha == conversaId()
                                ? _falhaDaReligacao
                                : m->detalhe;
    // The key follows the banner's content: title T with detail D gives "zade-indisponivel-T-D",
    // so a new failure text also makes a new key. When both are under way, reconnecting takes
    // precedence over restoring the account.
    _motivo = {{QStringLiteral("titulo"), m->titulo},
               {QStringLiteral("detalhe"), detalhe},
               {QStringLiteral("acao"), m->acao.value_or(QString())},
               {QStringLiteral("tom"), atencao ? QStringLiteral("atencao") : QStringLiteral("erro")},
               {QStringLiteral("ocupado"), ocupado},
               {QStringLiteral("chave"), reconectando   ? QStringLiteral("zade-reconectando")
                                         : restaurando ? QStringLiteral("zade-restaurando-conta")
                                                       : QStringLiteral("zade-indisponivel-") + m->titulo +
                                                             QLatin1Char('-') + detalhe}};
  }
  _avisoDoMotor = _conversa ? h.estado.avisoDoMotor(_conversa->id).value_or(QString()) : QString();
  _convites.clear();
  if (_conversa)
    for (const SugestaoDeZade &c : SugestoesDeZade::instance().de(_conversa->id))
      _convites << QVariantMap{{QStringLiteral("id"), c.id},
                               {QStringLiteral("titulo"), c.titulo},
                               {QStringLiteral("motivo"), c.motivo},
                               {QStringLiteral("projeto"), c.pasta}};

  // With no conversation this is false, so a missing folder does not hide the composer.
  // montarVazio works out its own value, which then falls back to the mode in the state.
  const bool esperandoPasta = _conversa && zade::aguardandoLugarDoCodigo(_conversa->codigo, h.estado.qb(),
                                                                         _conversa->projeto, _semNenhumaMensagem);
  _mostrarCompositor = !h.estado.precisaEscolherModo() && !esperandoPasta;
  const QString modelo = h.estado.modeloDaConversa();
  _rotuloDoModelo = modelo.isEmpty() ? traduzir("Modelo") : h.estado.rotuloDoModelo(modelo);
  _semContato = h.estado.semContato();
  montarVazio();
  montarFaixa(todas);
  montarMedidorEMcp();
  QVariantList agora = retrato();
  if (agora != _retrato) {
    // Stored before the signal, so that a slot leading back into reconstruir compares with the new
    // values and does not announce the same change twice.
    _retrato = std::move(agora);
    Q_EMIT mudou();
  }

  // The name may arrive long after the page was built. Each rebuild tries again until there is
  // one, and the flag then limits the greeting to once per page object.
  if (!_flutuante && !_boasVindasMostradas) {
    const QString nome = zade::nomeLimpo(h.estado.nomeDaConta());
    if (!nome.isEmpty()) {
      _boasVindasMostradas = true;
      const QString texto = traduzir("Bem-vindo de volta") + QStringLiteral(", ") + nome + QStringLiteral("!");
      // The first rebuild runs inside the constructor, when nobody can be connected yet. The zero
      // timer delays the signal until the event loop runs, and having the page as its context
      // cancels it if the page goes first.
      QTimer::singleShot(0, this, [this, texto] { Q_EMIT boasVindas(texto); });
    }
  }
  acompanharAResposta();
}

// This hook has no default: an empty one means that the program has no task panel. Calling it
// would throw, so abrirTarefas asks here first.
bool ZadePageState::podeAbrirTarefas() const {
  return bool(ServicosDoZade::instance().ganchos.trabalho.abrirPainelDeTarefas);
}

void ZadePageState::abrirTarefas() {
  if (podeAbrirTarefas()) g().trabalho.abrirPainelDeTarefas();
}

bool ZadePageState::podeAbrirArquivosDoProjeto() const {
  return bool(ServicosDoZade::instance().ganchos.faixa.mostrarPainelDoProjeto);
}

void ZadePageState::abrirArquivosDoProjeto(const QString &projeto) {
  if (!podeAbrirArquivosDoProjeto()) return;
  _tarefas.iniciar([](QPointer<ZadePageState> eu, QString projeto) -> QCoro::Task<void> {
    // The switch is awaited before the panel is shown, so that the panel opens on the project
    // asked for. The hook is looked up and tested again afterwards, as it may have been replaced
    // during the wait.
    co_await ServicosDoZade::instance().ganchos.faixa.irPara(projeto);
    if (eu && ServicosDoZade::instance().ganchos.faixa.mostrarPainelDoProjeto)
      ServicosDoZade::instance().ganchos.faixa.mostrarPainelDoProjeto();
  }(this, projeto));
}

void ZadePageState::acompanharAResposta() {
  if (g().preferencias.acompanharResposta() && _seguindoOFim) agendarRolagem();
}

// Merges the requests of one pass of the event loop: ten rebuilds before the timer fires give one
// scroll. The flag is cleared before the signal so that a slot can schedule the next, and
// _seguindoOFim is tested again because the person may have scrolled back in between.
void ZadePageState::agendarRolagem() {
  if (_rolagemAgendada) return;
  _rolagemAgendada = true;
  QTimer::singleShot(0, this, [this] {
    _rolagemAgendada = false;
    if (_seguindoOFim) Q_EMIT rolarParaOFim(false);
  });
}

void ZadePageState::montarVazio() {
  GanchosDoZade &h = g();
  const bool escolher = h.estado.precisaEscolherModo();
  // The QB mode wins when both flags are set. montarFaixa makes the same choice in the same order,
  // so the empty page and the strip name the same mode.
  const QString modo = h.estado.qb() ? QStringLiteral("qbSuporte")
                       : h.estado.modoCodigo() ? QStringLiteral("vibeCoding")
                                               : QStringLiteral("zadeAgent");
  const bool esperandoPasta = zade::aguardandoLugarDoCodigo(
      _conversa ? _conversa->codigo : h.estado.modoCodigo(), h.estado.qb(),
      _conversa ? _conversa->projeto : QString(), _semNenhumaMensagem);
  QString subtitulo;
  // The first two tests are also the first two for corpo below, which keeps the sentence and the
  // body in agreement.
  if (!_configurado) subtitulo = traduzir("Conecte um provedor para começar");
  else if (escolher) subtitulo = traduzir("Como você quer usar o Vexora hoje?");
  else if (modo == u"vibeCoding") subtitulo = traduzir("Me conte o que você quer criar, corrigir ou testar.");
  else if (modo == u"qbSuporte") subtitulo = traduzir("Me conte como a QB pode ajudar você hoje.");
  else subtitulo = traduzir("Me conte o que você quer conversar, escrever ou entender.");
  // The first unmet need decides: a provider, then the mode, then the folder. A page with no
  // provider that also has no mode chosen gives "chave", not "bifurcacao". _escolherCodar reads
  // this value to know whether to open the folder picker.
  const QString corpo = !_configurado ? QStringLiteral("chave")
                        : escolher    ? QStringLiteral("bifurcacao")
                        : esperandoPasta ? QStringLiteral("pasta")
                                         : QStringLiteral("sugestoes");

  // The tables hold source texts and the loop translates them on each rebuild, so static storage
  // does not tie them to one language. The prompts end in a colon and a space for the person to go
  // on typing.
  struct Sugestao {
    const char *rotulo, *icone, *prompt;
  };
  static const Sugestao qb[] = {
      {"Consultar vendas", "📊", "Consulte as vendas e me mostre: "},
      {"Gerenciar eventos", "📅", "Preciso cuidar deste evento: "},
      {"Hospedagem e suporte", "🎧", "Preciso de ajuda com hospedagem ou suporte: "},
      {"Criar um relatório", "📈", "Crie um relatório sobre: "}};
  static const Sugestao conversa[] = {
      {"Explicar um assunto", "🎓", "Me explique de um jeito claro e no meu nível: "},
      {"Escrever ou revisar", "✎", "Escreva ou revise este texto: "},
      {"Resumir e organizar", "☰", "Resuma e organize em tópicos: "},
      {"Planejar uma ideia", "💡", "Me ajude a planejar esta ideia: "}};
  static const Sugestao codigo[] = {
      {"Criar uma funcionalidade", "⊞", "Quero criar esta funcionalidade: "},
      {"Corrigir um bug", "🐞", "Encontre, corrija e teste este problema: "},
      {"Revisar um projeto", "✔", "Revise este projeto e sugira melhorias: "},
      {"Testar e melhorar", "⚗", "Teste o que já existe e corrija as falhas: "}};
  const Sugestao *lista = modo == u"qbSuporte" ? qb : modo == u"vibeCoding" ? codigo : conversa;
  QVariantList sugestoes;
  // The count is fixed, so each of the three tables must have four entries; a shorter one would be
  // read past its end.
  for (int i = 0; i < 4; ++i)
    sugestoes << QVariantMap{{QStringLiteral("rotulo"), traduzir(lista[i].rotulo)},
                             {QStringLiteral("icone"), QString::fromUtf8(lista[i].icone)},
                             {QStringLiteral("prompt"), traduzir(lista[i].prompt)}};

  QVariantList escolhas;
  // The keys conversar, codar and qb are the names that escolherModo compares, so they have to
  // change together.
  auto escolha = [&](const char *chave, const char *titulo, const char *descricao, const char *icone,
                     const char *cor) {
    escolhas << QVariantMap{{QStringLiteral("chave"), QString::fromLatin1(chave)},
                            {QStringLiteral("titulo"), traduzir(titulo)},
                            {QStringLiteral("descricao"), traduzir(descricao)},
                            {QStringLiteral("icone"), QString::fromUtf8(icone)},
                            {QStringLiteral("cor"), QString::fromLatin1(cor)}};
  };
  escolha("conversar", "Vou só conversar",
          "Perguntar, escrever, resumir, entender. Sem mexer em nada na sua máquina.", "💬", "#F59E0B");
  escolha("codar", "Vou codar",
          "A IA mexe em arquivos e roda comando. Você escolhe a pasta: deste aparelho, de um servidor ou de "
          "outro aparelho seu.",
          ">_", "#2563EB");
  if (h.estado.podeQb())
    escolha("qb", "Vou falar com a QB",
            "Atendimento, eventos, vendas e serviços da sua conta, com as ferramentas da QB.", "★", "#16A34A");
  if (h.estado.temMcpExterno())
    escolha("mcp", "Vou usar um MCP",
            "Escolha quais conectores e ferramentas externas ficam disponíveis nesta conversa.", "⌘", "#0F766E");

  _vazio = {{QStringLiteral("escolherModo"), escolher},
            {QStringLiteral("nome"), zade::primeiroNome(h.estado.nomeDaConta())},
            {QStringLiteral("modo"), modo},
            {QStringLiteral("subtitulo"), subtitulo},
            {QStringLiteral("corpo"), corpo},
            {QStringLiteral("sugestoes"), sugestoes},
            {QStringLiteral("escolhas"), escolhas}};
}

// A QCoro task starts when it is called and goes on without being awaited. The caller returns at
// the first wait, and the outcome arrives later through aviso.
void ZadePageState::enviar() { _send(); }

bool ZadePageState::colarTextoGrande() {
  const QString t = anexos::vizinhos().textoNaAreaDeTransferencia();
  // Long text is kept beside the composer instead of inside it: 99,999 characters return false and
  // are left to the caller, 100,000 are taken. A second large paste is added after a blank line.
  if (t.size() < 100'000) return false;
  _colado += _colado.isEmpty() ? t : QStringLiteral("\n\n") + t;
  Q_EMIT textoMudou();
  return true;
}

void ZadePageState::acrescentarAnexos(const QList<ContentPart> &novos) {
  if (novos.isEmpty()) return;
  _anexos << novos;
  Q_EMIT anexosMudou();
}

namespace {
// The page's bar while the page is there; dropped once it is gone.
anexos::Aviso avisoDa(ZadePageState *pagina) {
  return [p = QPointer<ZadePageState>(pagina)](const QString &texto, bool erro) {
    if (p) Q_EMIT p->aviso(texto, erro, false);
  };
}
} // namespace

QCoro::Task<void> ZadePageState::_anexarArquivos() {
  Guarda eu(this);
  GUARDADO(eu, const QList<ContentPart> novos = co_await anexos::anexarArquivos(avisoDa(this)));
  // Appends to whatever is attached when the wait ends, so changes made to the list in the
  // meantime are kept.
  acrescentarAnexos(novos);
}

QCoro::Task<void> ZadePageState::_colar(int inicio, int fim) {
  Guarda eu(this);
  GUARDADO(eu, const anexos::ColagemDeAnexos r = co_await anexos::anexarDaAreaDeTransferencia(avisoDa(this)));
  // The clipboard is tried in order: attachments, large text, ordinary text. When tinha is set the
  // paste ends here, even if partes is empty and nothing is added.
  if (r.tinha) {
    acrescentarAnexos(r.partes);
  } else if (!colarTextoGrande()) {
    const QString colado = anexos::vizinhos().textoNaAreaDeTransferencia();
    if (!colado.isEmpty()) {
      const auto [texto, cursor] = anexos::colarTexto(_texto, inicio, fim, colado);
      // The text goes first because the cursor position counts in the new text; in the old one it
      // could lie beyond the end.
      definirTexto(texto);
      Q_EMIT cursorDoCompositor(cursor);
    }
  }
}

QString ZadePageState::rotuloDoNivel(const QString &id) const { return zade::rotuloDoNivelDeRaciocinio(id); }
QString ZadePageState::fraseDoNivel(const QString &id) const { return folhas::fraseDoNivelDeRaciocinio(id); }

QObject *ZadePageState::novaFolhaDeModelos(const QString &conversaId) {
  auto *f = new FolhaDeModelos;
  f->definirConversaId(conversaId);
  // The sheet has no parent, so nothing in C++ deletes it. With JavaScript ownership the engine
  // collects it once no script refers to it, and C++ code must not keep a pointer to it.
  QQmlEngine::setObjectOwnership(f, QQmlEngine::JavaScriptOwnership);
  return f;
}

void ZadePageState::montarFaixa(const QList<Message> &todas) {
  GanchosDoZade &h = g();
  if (h.estado.precisaEscolherModo()) {
    // The other keys are missing in this case, and a missing key reads as an empty string, which
    // is what _acaoDoLugar then gets.
    _faixa = {{QStringLiteral("mostrar"), false}};
    return;
  }
  AppState *s = h.folhas.estado();
  const auto aberto = h.faixa.projetoAberto();
  const QString modo = h.estado.qb() ? QStringLiteral("qbSuporte")
                       : h.estado.modoCodigo() ? QStringLiteral("vibeCoding")
                                               : QStringLiteral("zadeAgent");
  const bool codigo = modo == u"vibeCoding";
  QString projeto = aberto ? aberto->first : QString();
  // The open project names the strip; the project stored in the conversation only fills in when
  // none is open.
  if (projeto.isEmpty() && _conversa) projeto = _conversa->projeto;
  const auto emStreaming = h.estado.mensagemEmStreaming();
  const auto registro = zade::execucaoDaFaixa(_gerando, emStreaming, todas);
  const bool aguardando = codigo && projeto.trimmed().isEmpty();
  const std::optional<QString> etapa = registro ? std::optional<QString>(registro->etapaEfetiva()) : std::nullopt;
  // An answer in progress without an execution record has no step to show, so the strip is told
  // only that a reply is being written.
  const bool respondendo = _gerando && !registro;
  QString lugar;
  if (codigo && !aguardando) {
    // Either sign makes the place remote: a project on an SSH server, or a terminal connected to
    // one. The server's nickname is shown if it has one; a project on a server with a local
    // terminal reads "Remoto".
    const auto servidor = h.faixa.servidorDoTerminal();
    if ((aberto && aberto->second) || servidor)
      lugar = servidor && !servidor->trimmed().isEmpty() ? *servidor : traduzir("Remoto");
    else
      lugar = traduzir("Neste aparelho");
  }
  const QString mcp = s ? folhas::rotuloMcpDaConversa(*s, _conversa) : QString();
  // A missing state counts as a missing provider, and testing it first keeps the null pointer from
  // being followed.
  const zade::EtapaDaFaixa passo =
      zade::etapaDaFaixa(aguardando, !s || !s->provedorDaConversa(_conversa), etapa, respondendo);
  const bool travado = s && s->lugarTravado(_conversa);
  // A pill acts only where its neighbour is there: without the workspace's
  // picker there is nothing to choose from.
  QString acaoLugar;
  // A locked conversation can only open its project, even when a picker exists. Otherwise the pill
  // offers the picker, or does nothing without one.
  if (codigo && !aguardando) acaoLugar = travado ? QStringLiteral("abrir") : h.faixa.escolherProjeto ? QStringLiteral("escolher") : QString();
  const bool acaoEtapa = codigo && aguardando && h.faixa.escolherProjeto;
  const QString textoLugar = codigo && !aguardando ? folhas::textoDoLugar(projeto, lugar) : QString();
  _faixa = {{QStringLiteral("mostrar"), true},
            {QStringLiteral("modo"), modo},
            {QStringLiteral("lugar"), textoLugar},
            {QStringLiteral("mcp"), mcp.trimmed()},
            {QStringLiteral("cravado"), s && s->mcpCravadoNaConversa(_conversa)},
            {QStringLiteral("etapa"), passo.rotulo},
            {QStringLiteral("emCurso"), passo.emCurso},
            {QStringLiteral("tom"), passo.tom},
            {QStringLiteral("acaoLugar"), acaoLugar},
            {QStringLiteral("acaoEtapa"), acaoEtapa},
            {QStringLiteral("falado"), folhas::rotuloFaladoDaFaixa(modo, textoLugar, mcp, passo.rotulo)}};
}

void ZadePageState::montarMedidorEMcp() {
  GanchosDoZade &h = g();
  AppState *s = h.folhas.estado();
  // Both maps start hidden, so the early return without a state leaves no figures of an earlier
  // conversation on the page.
  _medidor = {{QStringLiteral("mostrar"), false}};
  _mcp = {{QStringLiteral("mostrar"), false}, {QStringLiteral("naFolha"), false}};
  if (!s) return;
  const auto provedor = s->provedorDaConversa(s->current);
  if (provedor) {
    // The conversation's own model comes before the provider's, and the usage and the automatic
    // flag are computed for the one chosen here.
    const QString modelo = s->current && !s->current->model.isEmpty() ? s->current->model : provedor->model;
    const UsoDoContextoDetalhado u = s->usoContextoDetalhadoDe(s->messages, s->current, modelo);
    const bool viaApi = !s->usoGerenciadoPeloVexora();
    const bool automatico = s->modeloGerenciaOProprioContexto(modelo);
    _medidor = {{QStringLiteral("mostrar"), true},
                {QStringLiteral("rotulo"), folhas::rotuloDoMedidor(viaApi, automatico, u.janela, u.fracao)},
                {QStringLiteral("tom"), folhas::tomDoMedidor(automatico, u.fracao)},
                {QStringLiteral("icone"), viaApi ? QStringLiteral("chave") : automatico ? QStringLiteral("arvore")
                                                                                        : QStringLiteral("duvida")},
                {QStringLiteral("viaApi"), viaApi}};
  }
  const bool temExternos = !h.mcp.externos().isEmpty();
  const QList<regras::FichaMcp> ativos = s->mcpsAtivosDe(s->current);
  const bool cravado = s->mcpCravadoNaConversa(s->current);
  const QString escolher = traduzir("Escolher MCPs desta conversa");
  // The two flags differ on purpose of use: mostrar asks the state's mode and naFolha the current
  // conversation. A pinned MCP decides the hint before the number of active ones does; with two
  // active and none pinned, the hint ends in "(2)".
  _mcp = {{QStringLiteral("mostrar"), temExternos && !s->qb()},
          {QStringLiteral("naFolha"), temExternos && !(s->current && s->current->qb)},
          {QStringLiteral("ligado"), !ativos.isEmpty()},
          {QStringLiteral("cravado"), cravado},
          {QStringLiteral("dica"), cravado ? traduzir("MCP fixo nesta conversa")
                                   : ativos.isEmpty() ? escolher
                                                      : QString(escolher + QStringLiteral(" (") +
                                                                QString::number(ativos.size()) + QLatin1Char(')'))},
          {QStringLiteral("valor"), ativos.isEmpty() ? QString() : cravado ? traduzir("MCP fixo") : QStringLiteral("MCP")}};
}

QCoro::Task<void> ZadePageState::_escolherProjeto() {
  Guarda eu(this);
  GanchosDoZade &h = g();
  if (!h.faixa.escolherProjeto) co_return;
  GUARDADO(eu, co_await h.faixa.escolherProjeto());
  AppState *s = h.folhas.estado();
  if (!s) co_return;
  // The picker returns nothing, so the choice is read from the open project afterwards. With none
  // open, the conversation's project is set to an empty name.
  const auto aberto = h.faixa.projetoAberto();
  GUARDADO(eu, co_await s->definirProjetoDaConversa(aberto ? aberto->first : QString()));
  if (aberto && h.faixa.mostrarPainelDoProjeto) h.faixa.mostrarPainelDoProjeto();
}

QCoro::Task<void> ZadePageState::_acaoDoLugar() {
  Guarda eu(this);
  GanchosDoZade &h = g();
  // Every value but "abrir", the empty one included, goes to the picker, which returns at once
  // when its hook is not there.
  if (_faixa.value(QStringLiteral("acaoLugar")).toString() != u"abrir") {
    co_await _escolherProjeto();
    co_return;
  }
  QString projeto = _conversa ? _conversa->projeto : QString();
  // The open project is used only when the conversation has none of its own.
  if (const auto aberto = h.faixa.projetoAberto(); aberto && projeto.isEmpty()) projeto = aberto->first;
  GUARDADO(eu, co_await h.faixa.irPara(projeto));
  if (h.faixa.mostrarPainelDoProjeto) h.faixa.mostrarPainelDoProjeto();
}

QCoro::Task<void> ZadePageState::_compartilhar() {
  Guarda eu(this);
  AppState *s = g().folhas.estado();
  std::optional<Json> r;
  QString erro;
  try {
    if (s) r = co_await s->compartilharConversa();
  } catch (const LlmException &e) {
    erro = e.mensagem;
  } catch (const std::exception &e) {
    erro = QString::fromUtf8(e.what());
  }
  if (!eu) co_return;
  // The prefix has 11 characters: "Exception: sem rede" becomes "sem rede".
  if (erro.startsWith(QLatin1String("Exception: "))) erro = erro.mid(11);
  // Only an https address is shown, copied or opened.
  const std::optional<QUrl> link = r ? folhas::linkDeCompartilhamento(*r) : std::nullopt;
  // No error and no link also ends here, for instance without a state or when the address was
  // refused; the general sentence is then shown.
  if (!erro.isEmpty() || !link) {
    Q_EMIT aviso(erro.isEmpty() ? traduzir("Não consegui compartilhar.") : erro, true, false);
    co_return;
  }
  // A missing key or a value that is not a boolean counts as false. The tests must come before
  // get, which throws on another type, and r holds a value here because there is a link.
  const bool exige = r->contains("exige_conta") && (*r)["exige_conta"].is_boolean() && (*r)["exige_conta"].get<bool>();
  Q_EMIT painelDeCompartilhamento(link->toString(QUrl::FullyEncoded), exige);
}

void ZadePageState::copiarLink(const QString &link) {
  const QUrl u(link, QUrl::StrictMode);
  // The string comes from the view, so it is checked again: anything but a valid https address
  // with a host is ignored without a word.
  if (!u.isValid() || u.scheme() != u"https" || u.host().isEmpty()) return;
  if (QClipboard *c = QGuiApplication::clipboard()) c->setText(link);
  Q_EMIT fecharCompartilhamento();
  Q_EMIT aviso(traduzir("Link copiado"), false, true);
}

QCoro::Task<void> ZadePageState::_pararDeCompartilhar() {
  Guarda eu(this);
  AppState *s = g().folhas.estado();
  try {
    if (s) co_await s->descompartilharConversa();
  } catch (const std::exception &) {
    // Taking the link down reports nothing but its bar.
  }
  if (!eu) co_return;
  Q_EMIT fecharCompartilhamento();
  Q_EMIT aviso(traduzir("Link derrubado."), false, false);
}

void ZadePageState::descartarColagem() {
  _colado.clear();
  Q_EMIT textoMudou();
}

QString ZadePageState::rotuloDaColagem() const {
  if (_colado.isEmpty()) return {};
  // Whole thousands of 1024 characters, not bytes: a paste of 100,000 characters reads "97 k".
  return traduzir("Texto colado") + QStringLiteral(" · ") + QString::number(_colado.size() / 1024) + QStringLiteral(" k");
}

double ZadePageState::larguraDasPastilhas(double largura) const { return zade::larguraMaximaDasPastilhas(largura); }

// Takes the draft, clears the composer before the wait and puts the draft back when the message
// was not accepted. The local copies exist for that return.
QCoro::Task<void> ZadePageState::_send() {
  Guarda eu(this);
  const QString digitado = _texto;
  const QString colado = _colado;
  const QString expandido = g().estado.expandirComando(digitado);
  // Typed "a" with pasted "b" sends "a", a blank line and "b". With only one of them, it goes
  // alone, without the separator.
  const QString texto = colado.isEmpty() ? expandido
                        : expandido.trimmed().isEmpty() ? colado
                                                        : expandido + QStringLiteral("\n\n") + colado;
  if (expandido != digitado) g().estado.contarUsoDeRecurso(QStringLiteral("comando_salvo"));
  // Attachments alone are enough to send.
  if (texto.trimmed().isEmpty() && _anexos.isEmpty()) co_return;
  // Tested before anything is cleared, so the draft is still there when the person comes back from
  // the provider page.
  if (!g().estado.configurado()) {
    abrirAjustes();
    co_return;
  }
  const QList<ContentPart> anexos = _anexos;
  // Emptying the composer before the wait also means that a second call finds no text and no
  // attachments and ends early, so one draft is not sent twice.
  _colado.clear();
  definirTexto(QString());
  definirAnexos({});
  definirSeguindoOFim(true);
  std::optional<ResultadoEnvio> r;
  QString falha;
  try {
    GUARDADO(eu, const ResultadoEnvio resultado = co_await g().motor.send(texto, anexos));
    r = resultado;
  } catch (const std::exception &e) {
    falha = QString::fromUtf8(e.what());
  }
  if (!eu) co_return;
  // Without a result, send threw, and the whole draft returns along with the reason.
  if (!r) {
    _colado = colado;
    definirTexto(digitado);
    definirAnexos(anexos);
    Q_EMIT aviso(traduzir("Não consegui enviar") + QStringLiteral(": ") + falha, true, false);
    co_return;
  }
  switch (*r) {
  case ResultadoEnvio::enfileiradoEmPausa:
    Q_EMIT aviso(traduzir("Entrou na fila — mas a fila está em pausa. Toque em Continuar."), false, false);
    break;
  // The typed form returns, so a saved command is again "/name" and is expanded anew at the next
  // attempt.
  case ResultadoEnvio::filaCheia:
    _colado = colado;
    definirTexto(digitado);
    definirAnexos(anexos);
    Q_EMIT aviso(traduzir("A fila está cheia") + QStringLiteral(" (") + QString::number(5) + QStringLiteral("). ") +
                     traduzir("Espere terminar ou limpe a fila."),
                 true, false);
    break;
  // Here the expanded text returns, not the command as typed, and no bar is raised.
  case ResultadoEnvio::indisponivel:
    _colado = colado;
    definirTexto(expandido);
    definirAnexos(anexos);
    break;
  // With any other result the composer stays empty.
  default: break;
  }
}

void ZadePageState::parar() { g().motor.stop(); }

void ZadePageState::usarTexto(const QString &t) {
  definirTexto(t);
  Q_EMIT focarCompositor();
}

void ZadePageState::removerAnexo(int i) {
  // The index comes from the view, which may still show a row that is already gone.
  if (i < 0 || i >= _anexos.size()) return;
  _anexos.removeAt(i);
  Q_EMIT anexosMudou();
}

void ZadePageState::acaoDaMensagem(const QString &id, const QString &acao) {
  const Message *m = _mensagens.mensagem(id);
  // An action can arrive after its message has left the list; it is then ignored.
  if (!m) return;
  if (acao == u"regenerate") {
    // Set before the engine runs, so that the rebuilds it causes already scroll along with the new
    // answer.
    definirSeguindoOFim(true);
    g().motor.regenerate();
  } else if (acao == u"delete") {
    g().motor.deleteMessage(id);
  } else if (acao == u"edit") {
    Q_EMIT pedirEdicao(id, m->text());
  } else if (acao == u"ativar_internet") {
    definirSeguindoOFim(true);
    g().motor.ativarInternetEContinuarEm(m->conversationId, id);
  } else if (acao == u"undo") {
    // The question needs the checkpoint recorded with the execution and the preview hook; without
    // either, the action does nothing.
    if (m->execucao && m->execucao->checkpoint && g().trabalho.preverDesfazerTurno)
      _perguntaDoDesfazer.perguntar(m->conversationId, id, *m->execucao->checkpoint);
  } else if (acao == u"configurar_internet") {
    if (_conversa && !_conversa->providerId.isEmpty())
      g().telas.abrirTela(QStringLiteral("provedor-") + _conversa->providerId);
  }
}

void ZadePageState::editarEReenviar(const QString &id, const QString &texto) {
  const Message *m = _mensagens.mensagem(id);
  if (!m || texto.trimmed().isEmpty()) return;
  definirSeguindoOFim(true);
  // The hook takes the message by value, so its task works on a copy and does not depend on the
  // model's list, which rebuilds update.
  g().motor.editAndResend(*m, texto);
}

void ZadePageState::resolverIndisponivel() {
  // Reads the action of the banner as last built, so the button does what its label said. An
  // action that matches none of the texts, or an empty one, leads to the provider page.
  const QString acao = _motivo.value(QStringLiteral("acao")).toString();
  if (acao == traduzir("Reconectar")) {
    _reconectar();
    return;
  }
  if (acao == traduzir("Escolher pasta")) {
    _escolherPasta();
    return;
  }
  if (acao == traduzir("Entrar")) {
    g().telas.abrirTela(QStringLiteral("conta-entrar"));
    return;
  }
  abrirAjustes();
}

QCoro::Task<void> ZadePageState::_escolherPasta() {
  Guarda eu(this);
  QString falha;
  try {
    GUARDADO(eu, co_await g().estado.escolherPastaDoProjeto());
  } catch (const std::exception &e) {
    falha = QString::fromUtf8(e.what());
  }
  if (!eu) co_return;
  // Only an exception raises the bar; a dismissed picker ends without one.
  if (!falha.isEmpty()) Q_EMIT aviso(traduzir("Não consegui abrir a pasta") + QStringLiteral(": ") + falha, true, false);
}

QCoro::Task<void> ZadePageState::_escolherCodar() {
  Guarda eu(this);
  GUARDADO(eu, co_await g().estado.escolherCodar());
  // The picker follows at once while the folder request is what shows.
  reconstruir();
  // The choice may leave something else to ask for first: without a provider the body is "chave",
  // and the picker stays closed.
  if (_vazio.value(QStringLiteral("corpo")).toString() == u"pasta") co_await _escolherPasta();
}

void ZadePageState::dispensarConvite(const QString &id) { SugestoesDeZade::instance().dispensar(id); }

QCoro::Task<void> ZadePageState::_abrirConvite(QString id) {
  if (!_conversa) co_return;
  std::optional<SugestaoDeZade> convite;
  // The invitation is copied before the wait, because the list it comes from can change while the
  // chat is being opened, and its prompt is needed afterwards.
  for (const SugestaoDeZade &c : SugestoesDeZade::instance().de(_conversa->id))
    if (c.id == id) convite = c;
  if (!convite) co_return;
  Guarda eu(this);
  QString falha;
  bool abriu = false;
  try {
    GUARDADO(eu, abriu = co_await g().estado.abrirSugestaoDeZade(*convite));
  } catch (const std::exception &e) {
    falha = QString::fromUtf8(e.what());
  }
  if (!eu) co_return;
  if (!falha.isEmpty()) {
    Q_EMIT aviso(traduzir("Não consegui abrir o chat sugerido") + QStringLiteral(": ") + falha, true, false);
    co_return;
  }
  if (!abriu) co_return;
  // The page moves to the new conversation first; then the prompt is placed in the composer, where
  // the person can still change it before sending.
  reconstruir();
  usarTexto(convite->prompt);
}

QCoro::Task<void> ZadePageState::_reconectar() {
  if (!_conversa) co_return;
  Guarda eu(this);
  // The id is copied because another conversation may be open when the wait ends, and the failure
  // belongs to the one that asked.
  const QString id = _conversa->id;
  bool ligado = false;
  QString falha;
  try {
    GUARDADO(eu, const bool r = co_await g().estado.conectarProjetoRemoto(id, _conversa->projeto, true));
    ligado = r;
  } catch (const std::exception &e) {
    falha = QString::fromUtf8(e.what());
  }
  if (!eu) co_return;
  // A failure shows no bar: the banner stays, with the new detail.
  _conversaDaFalha = id;
  // A success stores an empty text, which removes the detail of an earlier failure. The rebuild
  // has to follow, since it reads both fields for the banner.
  _falhaDaReligacao = falha;
  reconstruir();
  if (ligado) Q_EMIT aviso(traduzir("Conexão restabelecida."), false, true);
}

void ZadePageState::dispensarAvisoDoMotor() {
  if (_conversa) g().estado.dispensarAvisoDoMotor(_conversa->id);
}

void ZadePageState::escolherModo(const QString &modo) {
  if (modo == u"conversar") g().estado.escolherSoConversar();
  else if (modo == u"codar") _escolherCodar();
  else if (modo == u"qb") g().estado.escolherQb();
}

void ZadePageState::abrirProvedor() {
  const QString id = g().estado.provedorDaConversa();
  // A conversation whose provider is "x" opens "provedor-x"; without a provider the page for a new
  // one opens.
  g().telas.abrirTela(id.isEmpty() ? QStringLiteral("provedor") : QStringLiteral("provedor-") + id);
}

// No settings hub in this version: every entry that asks for a provider
// opens the provider page for a new one.
void ZadePageState::abrirAjustes() { g().telas.abrirTela(QStringLiteral("provedor")); }

void ZadePageState::irParaOFim() {
  definirSeguindoOFim(true);
  // The direct request emits at once and passes true, where the merged one in agendarRolagem
  // passes false.
  Q_EMIT rolarParaOFim(true);
}

void ZadePageState::rolou(bool paraTras, double posicao, double maxima, bool terminou) {
  // Moving back stops the following at once, but it resumes only when a movement ends near the
  // bottom. With a maximum of 1000, stopping at 880 resumes it and stopping at 879 does not. The
  // gap keeps the page from pulling the person down in the middle of a movement.
  if (_seguindoOFim && paraTras && !terminou) definirSeguindoOFim(false);
  else if (!_seguindoOFim && terminou && posicao >= maxima - 120) definirSeguindoOFim(true);
}

void ZadePageState::retomarFila() {
  if (_conversa) g().motor.retomarFilaEm(_conversa->id);
}

void ZadePageState::alternarFila() {
  if (!_conversa) return;
  // Goes by the queue as last rebuilt: a disabled one is resumed, any other is disabled.
  if (_fila.desativada()) g().motor.retomarFilaEm(_conversa->id);
  else g().motor.desativarFilaEm(_conversa->id);
}

void ZadePageState::orientar(const QString &id) { _orientar(id); }

// The id is taken by value, as in the two queue coroutines below: a reference could outlive the
// caller's string during the wait.
QCoro::Task<void> ZadePageState::_orientar(QString id) {
  if (!_conversa) co_return;
  Guarda eu(this);
  GUARDADO(eu, const bool ok = co_await g().motor.redirecionarMensagemDaFila(_conversa->id, id));
  // Neither outcome is shown as an error: false means that the message has priority but still
  // waits for the current answer.
  Q_EMIT aviso(ok ? traduzir("Mensagem priorizada e enviada como próxima.")
                  : traduzir("A mensagem foi priorizada e aguarda a resposta atual encerrar."),
               false, true);
}

void ZadePageState::cancelarNaFila(const QString &id) {
  if (_conversa) g().motor.removerDaFilaEm(_conversa->id, id);
}

void ZadePageState::moverParaBaixo(const QString &id) { _moverParaBaixo(id); }

QCoro::Task<void> ZadePageState::_moverParaBaixo(QString id) {
  if (!_conversa) co_return;
  Guarda eu(this);
  GUARDADO(eu, const bool ok = co_await g().motor.moverMensagemDaFilaParaBaixo(_conversa->id, id));
  // Success needs no bar; a refusal is read as the message already being last.
  if (!ok) Q_EMIT aviso(traduzir("Esta já é a última mensagem da fila."), false, true);
}

void ZadePageState::editarNaFila(const QString &id, const QString &texto) { _editarNaFila(id, texto); }

QCoro::Task<void> ZadePageState::_editarNaFila(QString id, QString texto) {
  if (!_conversa) co_return;
  Guarda eu(this);
  GUARDADO(eu, const bool ok = co_await g().motor.editarMensagemNaFila(_conversa->id, id, texto));
  // A refusal by the engine is reported as empty text; the text is not checked here beforehand.
  if (!ok) Q_EMIT aviso(traduzir("A mensagem vazia não foi salva."), false, true);
}
