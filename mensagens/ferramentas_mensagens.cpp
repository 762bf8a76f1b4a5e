/*
 * Answers the assistant's calls to the inbox tools: especs() publishes their schemas, and
 * executar() takes a tool name with JSON arguments and gives back a label and a text for the
 * model. A call passes from executar(), which checks that the inbox is visible and not denied, to
 * _executar(), which asks the permission gate for the reading tools and picks the method. Work on
 * a single conversation starts in _achar(), which turns an id or a name into exactly one
 * ConversaMsg. Failures travel as a falha() result or as an exception that executar() turns into
 * one.
 */
#include "mensagens/ferramentas_mensagens.h"

#include "core/ferramentas/permissoes.h"
#include "data/base/erros.h"
#include "mensagens/mensageiros.h"
#include "mensagens/mensagens_api.h"
#include "mensagens/mensagens_estado.h"

#include <QMap>
#include <cmath>

namespace {

// One tool as the model sees it. `obrigatorios` must name keys of `propriedades`, and `escreve`
// makes especs() hide the tool when no account may answer.
struct Definicao {
  const char *nome;
  const char *descricao;
  Json propriedades;
  std::vector<std::string> obrigatorios;
  bool escreve;
};

// Built once, on the first call. The names are matched literally in _executar(), so a new tool
// needs an entry here and a branch there, and one that writes also belongs in escreve(). The
// minimum and maximum values only inform the model: each method clamps again with its own numbers,
// and the two must be changed together.
const std::vector<Definicao> &definicoes() {
  static const std::vector<Definicao> d{
      {"mensagens_listar_conversas",
       "Lista as conversas da caixa Mensagens da pessoa (WhatsApp Business e outros mensageiros conectados), da mais "
       "recente para a mais antiga, com canal, conta, nome, não lidas, hora e a última mensagem. Use para \"quem me "
       "mandou mensagem\", \"tenho mensagens não lidas?\".",
       Json{{"filtro",
             {{"type", "string"},
              {"enum", {"todas", "nao_lidas", "atribuidas_a_mim"}},
              {"description", "Quais conversas (padrão: todas)."}}},
            {"limite", {{"type", "integer"}, {"minimum", 1}, {"maximum", 50}}}},
       {},
       false},
      {"mensagens_ler_conversa",
       "Lê as últimas mensagens de UMA conversa (com hora, quem falou e as notas internas da equipe marcadas como [nota "
       "interna]). Passe o id ou o nome do contato como aparece na lista.",
       Json{{"conversa", {{"type", "string"}, {"description", "Id (número) ou nome do contato."}}},
            {"conta", {{"type", "string"}, {"description", "Id da conta (opcional, quando o contato está em mais de uma)."}}},
            {"limite", {{"type", "integer"}, {"minimum", 1}, {"maximum", 200}}}},
       {"conversa"},
       false},
      {"mensagens_buscar", "Procura nas conversas guardadas neste aparelho por nome ou por texto.",
       Json{{"consulta", {{"type", "string"}, {"description", "Palavras a procurar."}}},
            {"limite", {{"type", "integer"}, {"minimum", 1}, {"maximum", 40}}}},
       {"consulta"},
       false},
      {"mensagens_do_dia",
       "Traz todas as mensagens de um dia (padrão: hoje), agrupadas por conversa, para você resumir o dia da pessoa: "
       "quem falou, o que pediram e o que falta responder.",
       Json{{"dias_atras",
             {{"type", "integer"}, {"minimum", 0}, {"maximum", 30}, {"description", "0 = hoje, 1 = ontem…"}}}},
       {},
       false},
      {"mensagens_rascunhar",
       "Deixa um RASCUNHO de resposta pronto no campo da conversa, para a pessoa revisar e enviar ela mesma. Não envia "
       "nada.",
       Json{{"conversa", {{"type", "string"}, {"description", "Id ou nome do contato."}}},
            {"conta", {{"type", "string"}, {"description", "Id da conta (opcional)."}}},
            {"texto", {{"type", "string"}, {"description", "O rascunho."}}}},
       {"conversa", "texto"},
       true},
      {"mensagens_enviar",
       "Envia uma mensagem de texto a um contato pela conta conectada. A pessoa SEMPRE vê a prévia e confirma antes; se "
       "ela recusar, nada sai. Só use quando ela pedir para enviar. Fora da janela de 24 horas do WhatsApp não envia (a "
       "regra da Meta pede modelo aprovado).",
       Json{{"conversa", {{"type", "string"}, {"description", "Id ou nome do contato."}}},
            {"conta", {{"type", "string"}, {"description", "Id da conta (opcional)."}}},
            {"texto", {{"type", "string"}, {"description", "A mensagem exata."}}}},
       {"conversa", "texto"},
       true},
  };
  return d;
}

// A model's argument as text: a text as it is, a number its digits,
// anything else (an object, a list) nothing.
QString argTexto(const Json &a, const char *k) {
  // A missing key and an unusable value both give an empty text, so callers only test for empty.
  const auto it = a.find(k);
  if (it == a.end()) return {};
  if (it->is_string()) return json::qs(it->get<std::string>());
  if (it->is_number()) return json::qtexto(*it);
  return {};
}

// A whole number, also written as text; anything else is the default.
qint64 argInt(const Json &a, const char *k, qint64 padrao) {
  // Models sometimes quote their numbers: " 7 " gives 7, while "2.5" or "sete" fails the
  // conversion and gives the default. The range is not checked here; callers clamp the result.
  const auto it = a.find(k);
  if (it == a.end()) return padrao;
  if (it->is_string()) {
    bool ok = false;
    const qint64 n = json::qs(it->get<std::string>()).trimmed().toLongLong(&ok);
    return ok ? n : padrao;
  }
  return json::comoInteiro(*it).value_or(padrao);
}

// Pads to two digits: 7 gives "07", 12 stays "12".
QString dois(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// Seconds since the epoch as day/month hour:minute in the device's time zone, such as "05/03
// 09:07". The year is left out.
QString hora(qint64 s) {
  const QDateTime t = QDateTime::fromSecsSinceEpoch(s).toLocalTime();
  return dois(t.date().day()) + u'/' + dois(t.date().month()) + u' ' + dois(t.time().hour()) + u':' +
         dois(t.time().minute());
}

// Keeps only ASCII 0 to 9, so "+12 (34) 5678-90" becomes "1234567890" and can be compared with an
// id made of digits.
QString somenteDigitos(const QString &s) {
  QString r;
  for (const QChar c : s)
    if (c >= u'0' && c <= u'9') r += c;
  return r;
}

// A refusal with a label of its own. Throwing ErroDeEstado instead ends under the general label
// "Falhou", so this is for outcomes the activity list should tell apart.
ResultadoDeMensagens falha(const QString &rotulo, const QString &saida) { return {false, rotulo, saida}; }

} // namespace

// Json holds UTF-8 while the fields are QString, hence the conversion of both texts.
Json ResultadoDeMensagens::paraDespachante() const {
  return Json{{"ok", ok}, {"rotulo", json::u8(rotulo)}, {"saida", json::u8(saida)}};
}

// Both objects are kept by reference, so they must outlive this one and every task it has started.
FerramentasDeMensagens::FerramentasDeMensagens(MensagensEstado &estado, Permissoes &permissoes)
    : _estado(estado), _permissoes(permissoes) {}

// Depends on the state at the moment of the call: accounts and permissions can change afterwards,
// which is why executar() and _enviar() check again instead of relying on a tool having been
// offered.
std::vector<FerramentaSpec> FerramentasDeMensagens::especs() const {
  std::vector<FerramentaSpec> r;
  if (!_estado.visivel() || _permissoes.de(Capacidade::mensagens) == Permissao::negar) return r;
  // One account that may answer is enough to offer the writing tools. Whether the account of the
  // chosen conversation may answer is settled later, in _enviar().
  const bool responde = std::any_of(_estado.contas.begin(), _estado.contas.end(),
                                    [](const ContaMensageiro &c) { return c.possoResponder(); });
  for (const Definicao &d : definicoes()) {
    if (d.escreve && !responde) continue;
    // Started as an array so that a tool without required arguments publishes [] and not null.
    Json obrigatorios = Json::array();
    for (const std::string &o : d.obrigatorios) obrigatorios.push_back(o);
    r.push_back(FerramentaSpec{QString::fromUtf8(d.nome), QString::fromUtf8(d.descricao),
                               Json{{"type", "object"}, {"properties", d.propriedades}, {"required", obrigatorios}}});
  }
  return r;
}

// Has to name the same tools as the entries flagged `escreve` in definicoes(); nothing ties the
// two together.
bool FerramentasDeMensagens::escreve(const QString &nome) {
  return nome == u"mensagens_enviar" || nome == u"mensagens_rascunhar";
}

// The parameters are taken by value because the task can suspend: the copies live in its frame,
// whereas a reference could outlast the caller's object.
QCoro::Task<ResultadoDeMensagens> FerramentasDeMensagens::executar(QString nome, Json argumentos) {
  // Null, a list or a bare text counts as no arguments, so tools without required ones still run
  // with their defaults and the lookups below always work on an object.
  if (!argumentos.is_object()) argumentos = Json::object();
  if (!_estado.visivel())
    co_return falha(QStringLiteral("Mensagens não conectado"),
                    QStringLiteral("Nenhum mensageiro está conectado. A pessoa conecta o WhatsApp Business em Ajustes › "
                                   "Conexões."));
  // Covers every tool, including the two that do not call exigir() in _executar().
  if (_permissoes.de(Capacidade::mensagens) == Permissao::negar)
    co_return falha(QStringLiteral("Mensagens bloqueado"),
                    QStringLiteral("O acesso às Mensagens está bloqueado nas permissões."));
  // The await has to stay inside the try: an exception from a suspended tool comes out at
  // co_await, not where the task is created. Handlers are tried in order, so a refused permission
  // gets its own wording before the general one is considered.
  try {
    auto passo = _executar(nome, std::move(argumentos));
    ResultadoDeMensagens r = co_await passo;
    co_return r;
  } catch (const SemPermissao &) {
    co_return falha(QStringLiteral("Não autorizado"), QStringLiteral("A pessoa não autorizou. Nada foi lido nem enviado."));
  } catch (const std::exception &e) {
    co_return falha(QStringLiteral("Falhou"), QStringLiteral("Falhou: ") + textoDoErroDeMensagens(e));
  }
}

// For the reading tools the gate is awaited before the store is touched. Its answer is not tested
// as a value: an exception from it leaves this method before the tool starts, and executar() words
// the reply.
QCoro::Task<ResultadoDeMensagens> FerramentasDeMensagens::_executar(QString nome, Json args) {
  if (nome == u"mensagens_listar_conversas") {
    auto g = _permissoes.exigir(Capacidade::mensagens, QStringLiteral("listar conversas"));
    co_await g;
    auto r = _listar(std::move(args));
    ResultadoDeMensagens x = co_await r;
    co_return x;
  }
  if (nome == u"mensagens_ler_conversa") {
    // The name is read from `args` for the gate's text before `args` is moved into _ler(); the
    // other order would read a moved-from value.
    auto g = _permissoes.exigir(Capacidade::mensagens, QStringLiteral("ler a conversa ") + argTexto(args, "conversa"));
    co_await g;
    auto r = _ler(std::move(args));
    ResultadoDeMensagens x = co_await r;
    co_return x;
  }
  if (nome == u"mensagens_buscar") {
    auto g = _permissoes.exigir(Capacidade::mensagens,
                                QStringLiteral("buscar \"") + argTexto(args, "consulta") + QStringLiteral("\""));
    co_await g;
    auto r = _buscar(std::move(args));
    ResultadoDeMensagens x = co_await r;
    co_return x;
  }
  if (nome == u"mensagens_do_dia") {
    auto g = _permissoes.exigir(Capacidade::mensagens, QStringLiteral("mensagens do dia"));
    co_await g;
    auto r = _doDia(std::move(args));
    ResultadoDeMensagens x = co_await r;
    co_return x;
  }
  // No exigir() here: the draft is stored without a question, and only a denied permission, caught
  // in executar(), stops it.
  if (nome == u"mensagens_rascunhar") {
    auto r = _rascunhar(std::move(args));
    ResultadoDeMensagens x = co_await r;
    co_return x;
  }
  // The question to the person is put inside _enviar(), because its preview needs the conversation
  // and account found there.
  if (nome == u"mensagens_enviar") {
    auto r = _enviar(std::move(args));
    ResultadoDeMensagens x = co_await r;
    co_return x;
  }
  co_return falha(QStringLiteral("Desconhecida"), QStringLiteral("Ferramenta desconhecida: ") + nome + u'.');
}

// Channel label and nickname, joined by a dot. An account no longer listed shows its bare id.
// Mensageiros::de() always returns an object, a generic one for an unknown channel, so its result
// is used without a test.
QString FerramentasDeMensagens::_conta(const QString &contaId) const {
  const std::optional<ContaMensageiro> c = _estado.conta(contaId);
  if (!c) return contaId;
  return Mensageiros::de(c->canal())->rotulo() + QStringLiteral(" · ") + c->apelido();
}

// One line of a transcript: time, speaker, preview. `quem` is the contact's name and stays as the
// speaker only when the message is neither a note nor ours.
QString FerramentasDeMensagens::_linha(const MensagemMsg &m, const QString &quem) const {
  QString falante = quem;
  // Tested before `minha`, so that a note which is also ours is still marked as internal and the
  // model does not take it for something the contact received.
  if (m.interna)
    falante = QStringLiteral("[nota interna de ") + (m.porNome.isEmpty() ? QStringLiteral("você") : m.porNome) + u']';
  else if (m.minha)
    falante = m.porNome.isEmpty() ? QStringLiteral("Eu") : QStringLiteral("Eu (") + m.porNome + u')';
  return hora(m.ts) + u' ' + falante + QStringLiteral(": ") + m.previa();
}

// Finds the one conversation meant by "conversa", narrowed by "conta" when given, and throws if
// there is none or more than one, so callers never act on a guess. `args` is a reference: the
// caller must keep it alive until the await ends, as the tool methods do with their own parameter.
QCoro::Task<ConversaMsg> FerramentasDeMensagens::_achar(const Json &args) {
  auto busca = _estado.banco();
  const std::shared_ptr<BancoMensagens> b = co_await busca;
  const QString conversa = argTexto(args, "conversa").trimmed();
  const QString conta = argTexto(args, "conta").trimmed();
  // Needed for the name search below: every name contains the empty text, so a blank argument
  // would match all conversations.
  if (conversa.isEmpty()) throw ErroDeEstado(QStringLiteral("Diga qual conversa."));
  QList<ConversaMsg> candidatas;
  // Without a store the list stays empty and the search ends in the "Não achei" error.
  if (b) {
    auto lista = b->conversas(_estado.idsDasContas());
    const QList<ConversaMsg> todas = co_await lista;
    for (const ConversaMsg &c : todas)
      if (conta.isEmpty() || c.contaId == conta) candidatas << c;
  }
  // A phone number may come with punctuation, so its digits are compared with the id too, but only
  // from 8 digits up. A name such as "Loja 24" yields just "24" and is not taken for an id.
  const QString digitos = somenteDigitos(conversa);
  QList<ConversaMsg> achadas;
  for (const ConversaMsg &c : std::as_const(candidatas))
    if (c.conversaId == conversa || (digitos.size() >= 8 && c.conversaId == digitos)) achadas << c;
  const QString baixo = conversa.toLower();
  // Each looser pass runs only when the stricter ones found nothing: id, then whole name, then
  // part of a name, both ignoring case. With contacts "Ana" and "Ana Paula", asking for "ana"
  // finds only the first, while "an" matches both and is ambiguous.
  if (achadas.isEmpty())
    for (const ConversaMsg &c : std::as_const(candidatas))
      if (c.nome().toLower() == baixo) achadas << c;
  if (achadas.isEmpty())
    for (const ConversaMsg &c : std::as_const(candidatas))
      if (c.nome().toLower().contains(baixo)) achadas << c;
  if (achadas.size() == 1) co_return achadas[0];
  if (achadas.isEmpty())
    throw ErroDeEstado(QStringLiteral("Não achei a conversa \"") + conversa + QStringLiteral("\" neste aparelho."));
  // The error lists up to five matches with id and account, which is what the model needs to
  // repeat the call without ambiguity. The same id under two accounts also ends up here, and
  // "conta" resolves it.
  QStringList itens;
  for (const ConversaMsg &c : achadas.mid(0, 5))
    itens << c.nome() + QStringLiteral(" (id ") + c.conversaId + QStringLiteral(", conta ") + c.contaId + u')';
  throw ErroDeEstado(QStringLiteral("Mais de uma conversa combina com \"") + conversa + QStringLiteral("\": ") +
                     itens.join(QStringLiteral("; ")) + QStringLiteral(". Passe o id e a conta."));
}

QCoro::Task<ResultadoDeMensagens> FerramentasDeMensagens::_listar(Json args) {
  // Only the two values tested in the loop filter anything; any other text lists every
  // conversation, as "todas" does.
  const QString filtro = args.contains("filtro") ? argTexto(args, "filtro") : QStringLiteral("todas");
  // Clamped while still 64 bits wide, then narrowed, so a huge number becomes 50 and cannot wrap
  // around in the int. 0 or a negative number becomes 1.
  const int limite = int(std::clamp<qint64>(argInt(args, "limite", 20), 1, 50));
  auto busca = _estado.banco();
  const std::shared_ptr<BancoMensagens> b = co_await busca;
  QList<ConversaMsg> todas;
  if (b) {
    auto lista = b->conversas(_estado.idsDasContas());
    todas = co_await lista;
  }
  const QString eu = _estado.meuId();
  QStringList linhas;
  for (const ConversaMsg &c : std::as_const(todas)) {
    // Counts the lines written and not the conversations seen, so the limit applies after the
    // filter: with limit 5 and "nao_lidas", read conversations do not use up places.
    if (linhas.size() >= limite) break;
    const std::optional<Json> atribuida = _estado.atribuidaA(c.contaId, c.conversaId);
    if (filtro == u"nao_lidas" && c.naoLidas <= 0) continue;
    // An empty own id matches nobody. Otherwise an assignment without an "id", which reads as
    // empty too, would count as assigned to this person.
    if (filtro == u"atribuidas_a_mim" && !(atribuida && json::comoTexto(*atribuida, "id", QString()) == eu && !eu.isEmpty()))
      continue;
    QString l = QStringLiteral("- ") + c.nome() + QStringLiteral(" (id ") + c.conversaId + QStringLiteral(", conta ") +
                c.contaId + QStringLiteral(", ") + _conta(c.contaId) + QStringLiteral(") · ") +
                (c.naoLidas == 0 ? QStringLiteral("lida") : QString::number(c.naoLidas) + QStringLiteral(" não lida(s)")) +
                QStringLiteral(" · ") + hora(c.ultimoEm) + QStringLiteral(" · ") +
                (c.previaMinha ? QStringLiteral("Você: ") : QString()) + c.previa;
    if (atribuida) l += QStringLiteral(" · atribuída a ") + json::comoTexto(*atribuida, "nome", QString());
    linhas << l;
  }
  // Nothing to list is a successful answer, also when there is no store, so the model can tell the
  // person instead of reporting a failure.
  if (linhas.isEmpty())
    co_return ResultadoDeMensagens{true, QStringLiteral("Nenhuma conversa"),
                                   QStringLiteral("Nenhuma conversa nesse filtro neste aparelho.")};
  co_return ResultadoDeMensagens{true, QStringLiteral("Listou %1 conversas").arg(linhas.size()), linhas.join(u'\n')};
}

// Resolves the conversation first, then reads up to `limite` messages under a header that tells
// the model the id, the account and whether a free text can still be sent.
QCoro::Task<ResultadoDeMensagens> FerramentasDeMensagens::_ler(Json args) {
  auto achar = _achar(args);
  const ConversaMsg c = co_await achar;
  const int limite = int(std::clamp<qint64>(argInt(args, "limite", 60), 1, 200));
  auto busca = _estado.banco();
  const std::shared_ptr<BancoMensagens> b = co_await busca;
  // The store is asked for again, since _achar() returns only the conversation. A null one is an
  // error here, as an empty transcript would wrongly suggest there are no messages.
  if (!b) throw ErroDeEstado(QStringLiteral("banco local indisponível"));
  auto leitura = b->mensagens(c.contaId, c.conversaId, limite);
  const QList<MensagemMsg> ms = co_await leitura;
  QString janela;
  // Left empty for channels without the 24-hour rule, and the header then simply ends after the
  // account.
  if (Mensageiros::de(c.canal())->temJanela24h()) {
    const qint64 resta = c.janelaS(_agoraS());
    // The hours left are rounded up: 3601 seconds give (3601 + 3599) / 3600 = 2, and a single
    // second still shows 1, so an open window never reads as 0 h.
    janela = resta < 1 ? QStringLiteral("Janela de 24 h FECHADA: só modelo aprovado.")
                       : QStringLiteral("Janela de 24 h aberta (fecha em %1 h).").arg((resta + 3599) / 3600);
  }
  QStringList linhas{QStringLiteral("Conversa com ") + c.nome() + QStringLiteral(" (id ") + c.conversaId +
                     QStringLiteral(", conta ") + c.contaId + QStringLiteral(", ") + _conta(c.contaId) +
                     QStringLiteral("). ") + janela};
  if (ms.isEmpty()) linhas << QStringLiteral("(sem mensagens neste aparelho)");
  for (const MensagemMsg &m : ms) linhas << _linha(m, c.nome());
  co_return ResultadoDeMensagens{true, QStringLiteral("Leu %1 mensagens de %2").arg(ms.size()).arg(c.nome()),
                                 linhas.join(u'\n')};
}

// The search covers only the accounts currently listed, and the limit is applied by the store.
QCoro::Task<ResultadoDeMensagens> FerramentasDeMensagens::_buscar(Json args) {
  const int limite = int(std::clamp<qint64>(argInt(args, "limite", 20), 1, 40));
  auto busca = _estado.banco();
  const std::shared_ptr<BancoMensagens> b = co_await busca;
  QList<AchadoMsg> achados;
  if (b) {
    auto procura = b->buscar(argTexto(args, "consulta"), _estado.idsDasContas(), limite);
    achados = co_await procura;
  }
  if (achados.isEmpty()) co_return ResultadoDeMensagens{true, QStringLiteral("Nada encontrado"), QStringLiteral("Nada encontrado.")};
  QStringList linhas;
  for (const AchadoMsg &a : std::as_const(achados)) {
    // A hit without a message is a match on the conversation itself, so only its name and ids are
    // shown; the other kind quotes the message through _linha().
    if (!a.mensagem)
      linhas << QStringLiteral("- conversa ") + a.conversa.nome() + QStringLiteral(" (id ") + a.conversa.conversaId +
                    QStringLiteral(", conta ") + a.conversa.contaId + u')';
    else
      linhas << QStringLiteral("- ") + a.conversa.nome() + QStringLiteral(" (id ") + a.conversa.conversaId +
                    QStringLiteral("): ") + _linha(*a.mensagem, a.conversa.nome());
  }
  co_return ResultadoDeMensagens{true, QStringLiteral("Achou %1").arg(achados.size()), linhas.join(u'\n')};
}

// Groups one day's messages by conversation so that the model can sum up each in turn. The groups
// follow the order in which each conversation first appears in the period.
QCoro::Task<ResultadoDeMensagens> FerramentasDeMensagens::_doDia(Json args) {
  const int dias = int(std::clamp<qint64>(argInt(args, "dias_atras", 0), 0, 30));
  // Local midnight of the day asked for: 0 is today, 1 is yesterday. It is counted from `agora`,
  // which can be replaced to fix the clock.
  const qint64 inicio = agora().date().addDays(-dias).startOfDay().toSecsSinceEpoch();
  const qint64 fim = inicio + 86400;
  auto busca = _estado.banco();
  const std::shared_ptr<BancoMensagens> b = co_await busca;
  if (!b) throw ErroDeEstado(QStringLiteral("banco local indisponível"));
  const QSet<QString> contas = _estado.idsDasContas();
  // Bounded by the day's end, so a busy day's limit is met within the day.
  auto periodo = b->doPeriodo(inicio, fim, contas, kLimiteDoDia);
  const PeriodoMsg p = co_await periodo;
  if (p.mensagens.isEmpty())
    co_return ResultadoDeMensagens{true, QStringLiteral("Dia vazio"), QStringLiteral("Nenhuma mensagem nesse dia.")};
  auto lista = b->conversas(contas);
  const QList<ConversaMsg> conversas = co_await lista;
  // Keyed by account and conversation together, because the same contact id can exist under two
  // accounts.
  QHash<QPair<QString, QString>, QString> nomes;
  for (const ConversaMsg &c : conversas) nomes.insert({c.contaId, c.conversaId}, c.nome());
  // QHash keeps no order, so the keys are also listed as they first appear; iterating over
  // `grupos` would shuffle the conversations.
  QList<QPair<QString, QString>> ordem;
  QHash<QPair<QString, QString>, QList<MensagemMsg>> grupos;
  for (const MensagemMsg &m : p.mensagens) {
    const QPair<QString, QString> k{m.contaId, m.conversaId};
    if (!grupos.contains(k)) ordem << k;
    grupos[k] << m;
  }
  QStringList linhas;
  for (const auto &k : std::as_const(ordem)) {
    // A conversation with messages but no entry in the list is titled with its id.
    const QString nome = nomes.value(k, k.second);
    linhas << QStringLiteral("## ") + nome + QStringLiteral(" (id ") + k.second + QStringLiteral(", conta ") + k.first + u')';
    for (const MensagemMsg &m : grupos.value(k)) linhas << _linha(m, nome);
  }
  // Tells the model that the day is incomplete, so that a summary is not presented as the whole of
  // it.
  if (p.cortado)
    linhas << QStringLiteral("(Só vieram as primeiras %1 mensagens desse dia; as mais tardias ficaram de fora.)")
                  .arg(kLimiteDoDia);
  co_return ResultadoDeMensagens{true, QStringLiteral("%1 mensagens do dia").arg(p.mensagens.size()), linhas.join(u'\n')};
}

QCoro::Task<ResultadoDeMensagens> FerramentasDeMensagens::_rascunhar(Json args) {
  auto achar = _achar(args);
  const ConversaMsg c = co_await achar;
  const QString texto = argTexto(args, "texto").trimmed();
  // Checked before writing, so a blank argument never reaches the stored draft.
  if (texto.isEmpty()) throw ErroDeEstado(QStringLiteral("Rascunho vazio."));
  auto busca = _estado.banco();
  const std::shared_ptr<BancoMensagens> b = co_await busca;
  if (!b) throw ErroDeEstado(QStringLiteral("banco local indisponível"));
  auto gravacao = b->guardarRascunho(c.contaId, c.conversaId, texto);
  co_await gravacao;
  // Comes after the write is awaited, so whoever reacts to the notice can already read the new
  // draft.
  _estado.avisarMudanca();
  co_return ResultadoDeMensagens{true, QStringLiteral("Rascunho para ") + c.nome(),
                                 QStringLiteral("Rascunho pronto na conversa com ") + c.nome() +
                                     QStringLiteral(", em Mensagens. NADA foi enviado: a pessoa revisa e envia ela mesma.")};
}

// The checks run from cheapest to final: account, right to answer, text, window, and only then the
// person's confirmation. Nobody is asked about a message that these checks would refuse anyway.
QCoro::Task<ResultadoDeMensagens> FerramentasDeMensagens::_enviar(Json args) {
  auto achar = _achar(args);
  const ConversaMsg c = co_await achar;
  const std::optional<ContaMensageiro> conta = _estado.conta(c.contaId);
  const QString texto = argTexto(args, "texto").trimmed();
  // Has to precede every use of `conta`, which is empty when the account is no longer listed.
  if (!conta) throw ErroDeEstado(QStringLiteral("Esta conta não está mais conectada."));
  if (!conta->possoResponder())
    co_return falha(QStringLiteral("Sem permissão para responder"),
                    QStringLiteral("A pessoa só pode VER esta caixa; quem compartilhou não liberou responder."));
  if (texto.isEmpty()) throw ErroDeEstado(QStringLiteral("Mensagem vazia."));
  const std::shared_ptr<Mensageiro> m = Mensageiros::de(c.canal());
  if (m->temJanela24h() && c.janelaS(_agoraS()) == 0)
    co_return falha(QStringLiteral("Fora da janela de 24 h"),
                    QStringLiteral("Já passaram 24 horas desde a última mensagem de ") + c.nome() +
                        QStringLiteral(". Pela regra da Meta, agora só um modelo aprovado pode ser enviado — a pessoa "
                                       "escolhe o modelo na conversa, em Mensagens. Nada foi enviado."));
  // Shows the same trimmed `texto` that is sent below, with the channel, the account and the
  // recipient. Anything that alters the text must happen before this line, or the person would
  // confirm something else.
  const QString previa = QStringLiteral("Enviar pelo ") + m->rotulo() + QStringLiteral(" (") + conta->apelido() +
                         QStringLiteral(") para ") + c.nome() + QStringLiteral(" (") + m->idMostrado(c.conversaId) +
                         QStringLiteral("):\n\n") + texto;
  // Asked whatever the gate says; no prompt or no answer is a no.
  bool confirmado = false;
  if (_permissoes.aoPedirAutorizacao) {
    auto pergunta = _permissoes.aoPedirAutorizacao(
        Capacidade::mensagens, Permissoes::textoDeConfirmacao(QStringLiteral("mensagem para um contato"), previa));
    const std::optional<bool> r = co_await pergunta;
    confirmado = r.value_or(false);
  }
  // Written for a yes and for a no, and awaited before the send: if the note throws, the message
  // does not go out.
  auto nota = _permissoes.anotar(Capacidade::mensagens, QStringLiteral("enviar para ") + c.nome(),
                                 confirmado ? QStringLiteral("envio aprovado uma vez") : QStringLiteral("envio negado"));
  co_await nota;
  if (!confirmado)
    co_return falha(QStringLiteral("Envio cancelado"), QStringLiteral("A pessoa não confirmou. Nada foi enviado."));
  // The final `true` sets "pela_ia" in the request, which marks the message as written with the
  // AI.
  auto envio = m->enviarTexto(*conta, c.conversaId, texto, _estado.aparelho, true);
  const MensagemMsg enviada = co_await envio;
  // Stores the message as the service returned it, with its id.
  auto guarda = _estado.guardarEnviada(enviada);
  co_await guarda;
  co_return ResultadoDeMensagens{true, QStringLiteral("Enviou para ") + c.nome(),
                                 QStringLiteral("Enviada para ") + c.nome() + QStringLiteral(" (") +
                                     json::qs(json::texto(Json(json::u8(enviada.id)))) + QStringLiteral(").")};
}
