/*
 * Sorts a failure, given as an exception or as an already read FalhaLida, into a kind, a recovery
 * action, a code, a label and a wait. Both public overloads first settle whether the account
 * refused the work and then meet in classificar, where a refusal wins and everything else goes to
 * pelaTabela, an ordered list of tests on status and lower-cased text whose first hit decides. The
 * checkpoint and the state of the effect can still change the action. The name functions at the
 * end turn the enums into stored text and back by position, so they depend on the enum order in
 * the header.
 */
#include "core/shell/falha_operacional.h"

#include <QStringList>
#include <array>

using namespace std::chrono_literals;
using T = TipoFalhaOperacional;
using A = AcaoRecuperacaoOperacional;

// Only the exception overload asks this hook; a failure that arrives already read is checked
// against the built-in codes. It is a plain global without a lock, so it has to be set before
// other threads classify failures.
std::function<bool(const std::exception_ptr &)> reconhecerRecusaDaConta;

namespace {

// The size is written out: removing a code without lowering the 5 leaves a null pointer at the
// end, which would be read as an empty code. The order has no meaning, since one match is enough.
const std::array<const char *, 5> kCodigosDeRecusa = {
    "insufficient_credits", "plan_required", "daily_limit_reached", "external_usage_limit",
    "guest_limit"};

// A model failure must carry the code as its exact kind; any other failure must have it at the
// start of its trimmed text, followed by a colon and a space, as in "guest_limit: ...". Both
// comparisons are case-sensitive.
bool recusaPorPadrao(const FalhaLida &f) {
  for (const char *c : kCodigosDeRecusa) {
    const QString codigo = QString::fromLatin1(c);
    if (f.deModelo) {
      // The status can veto the kind: "plan_required" with 402 or with no status is a refusal,
      // while the same kind with 500 is not and goes on to the table.
      if (f.tipo == codigo && (!f.status || *f.status == 402 || *f.status == 429)) return true;
    } else if (f.texto.trimmed().startsWith(codigo + QStringLiteral(": "))) {
      return true;
    }
  }
  return false;
}

// Plain substring search, case-sensitive and without word boundaries. The callers pass lower-cased
// text, so each piece must be written in lower case too; accents are compared as written, which is
// why the lists carry both "conexão" and "conexao".
bool tem(const QString &texto, std::initializer_list<const char *> pedacos) {
  for (const char *p : pedacos)
    if (texto.contains(QString::fromUtf8(p))) return true;
  return false;
}

// A failure without a status matches no list, so it can only be recognised by its text.
bool statusEm(const FalhaLida &f, std::initializer_list<int> lista) {
  if (!f.status) return false;
  for (int s : lista)
    if (*f.status == s) return true;
  return false;
}

FalhaOperacional montar(T tipo, A acao, const char *codigo, const char *rotulo, bool recuperavel,
                        std::chrono::milliseconds atraso) {
  // The values fill FalhaOperacional by position and must follow the order in which its fields are
  // declared.
  return {tipo, acao, QString::fromUtf8(codigo), QString::fromUtf8(rotulo), recuperavel, atraso};
}

// Resume from the checkpoint when there is one; otherwise `sem`, and the
// work cannot go on alone.
FalhaOperacional pelaRegraDoCheckpoint(const OpcoesDeClassificacao &o, T tipo, A sem,
                                       const char *codigo, const char *rotulo) {
  return o.temCheckpoint ? montar(tipo, A::retomarCheckpoint, codigo, rotulo, true, 0ms)
                         : montar(tipo, sem, codigo, rotulo, false, 0ms);
}

// The order of the tests is the rule: the first match returns, so a narrower cause must stand
// above a broader one. "ssh: connect to host: connection refused" stops at the SSH row and never
// reaches the network row, though it holds a piece of both. Here `t` must be the lower-cased text
// of `f`. No match gives nullopt, and classificar chooses the fallback.
std::optional<FalhaOperacional> pelaTabela(const FalhaLida &f, const QString &t,
                                           const OpcoesDeClassificacao &o) {
  if (tem(t, {"cancelad", "cancelled"}))
    return montar(T::cancelamento, A::encerrarCancelado, "cancelado_pela_pessoa",
                  "tarefa interrompida pela pessoa", false, 0ms);
  if (tem(t, {"suspend", "hibern", "sleep/wake"}))
    return pelaRegraDoCheckpoint(o, T::suspensao, A::solicitarAcao, "sistema_suspenso",
                                 "o computador suspendeu durante a tarefa");
  if (tem(t, {"atualiza", "update during", "reinício forçado", "reinicio forcado",
              "process restart", "app reinici", "execucao_interrompida", "execução interrompida"}))
    return pelaRegraDoCheckpoint(o, T::atualizacao, A::solicitarAcao, "processo_reiniciado",
                                 "o aplicativo reiniciou durante a tarefa");
  if (tem(t, {"no space left", "disk full", "disco cheio", "espaço insuficiente",
              "espaco insuficiente"}))
    return montar(T::disco, A::solicitarAcao, "disco_sem_espaco",
                  "não há espaço suficiente para continuar", false, 0ms);
  // A busy file counts as recoverable even without a checkpoint, unlike the rows that use
  // pelaRegraDoCheckpoint; the checkpoint only decides between resuming and repeating after 2 s.
  if (tem(t, {"being used by another process", "arquivo está sendo usado",
              "arquivo esta sendo usado", "resource busy", "database is locked"}))
    return montar(T::disco, o.temCheckpoint ? A::retomarCheckpoint : A::repetirComEspera,
                  "arquivo_ocupado", "um arquivo necessário está ocupado", true, 2s);
  // This stands before the permission row, so a 403 whose text says "access denied" is reported as
  // a rejected credential and not as a missing permission.
  if (statusEm(f, {401, 403}) ||
      tem(t, {"http 401", "http 403", "unauthenticated", "invalid api key", "credencial"}))
    return montar(T::credencial, A::solicitarAcao, "credencial_rejeitada",
                  "a credencial ou o acesso foi rejeitado", false, 0ms);
  if (tem(t, {"permission denied", "access denied", "sem permissão", "sem permissao"}))
    return montar(T::permissao, A::solicitarAcao, "permissao_negada",
                  "a operação não tem permissão", false, 0ms);
  // The permission row above has already taken "permission denied", so an SSH login refused with
  // those words asks the person to act instead of waiting for the connection to return.
  if (tem(t, {"ssh", "remote host", "servidor remoto", "host key verification",
              "connection to port 22"}))
    return montar(T::ssh, A::aguardarSsh, "ssh_indisponivel", "a conexão SSH caiu", true, 8s);
  if (tem(t, {"socketexception", "connection reset", "connection refused",
              "network is unreachable", "conexão caiu", "conexao caiu", "sem conexão",
              "sem conexao"}))
    return montar(T::rede, A::aguardarRede, "rede_indisponivel", "a conexão de rede caiu", true, 8s);
  if (statusEm(f, {408, 425, 429}) ||
      tem(t, {"timeout", "timed out", "limite temporário", "limite temporario"})) {
    // Status 429 is tested again inside the branch because it needs its own code and a longer
    // wait: 429 gives 8 s, while 408 gives 2 s as a timeout.
    if (statusEm(f, {429}))
      return montar(T::transporte, A::repetirComEspera, "limite_temporario",
                    "o provedor atingiu um limite temporário", true, 8s);
    return montar(T::transporte, A::repetirComEspera, "transporte_timeout",
                  "a operação excedeu o tempo de resposta", true, 2s);
  }
  if (tem(t, {"processexception", "process exited", "exit code", "processo encerrou"}))
    return pelaRegraDoCheckpoint(o, T::processo, A::solicitarAcao, "processo_falhou",
                                 "o processo terminou com falha");
  if (tem(t, {"fallback_ferramentas_esgotadas", "ciclo de ferramentas", "limite de rodadas",
              "limite de duração", "limite de duracao", "ferramenta inválida",
              "ferramenta invalida", "tool_call", "verificacao_pendente"}))
    return pelaRegraDoCheckpoint(o, T::ferramenta, A::encerrarFalha, "ferramenta_nao_concluiu",
                                 "o ciclo de ferramentas não foi concluído");
  // Reached only when no earlier row matched: a 503 whose text says "timed out" has already left
  // as transport, a bare 503 lands here, and a bare 400 falls through to nullopt.
  if ((f.status && (*f.status == 404 || *f.status >= 500)) ||
      tem(t, {"resposta_vazia", "resposta vazia", "modelo indisponível", "modelo indisponivel"}))
    return montar(T::modelo, o.podeTrocarMotor ? A::trocarMotor : A::repetirComEspera,
                  "modelo_indisponivel", "o modelo não conseguiu concluir a resposta", true, 2s);
  return std::nullopt;
}

// The refusal comes first because its status can look temporary: a 429 of kind
// "daily_limit_reached" would otherwise match the transport row and be repeated after 8 s, though
// waiting does not restore the plan's limit.
FalhaOperacional classificar(const FalhaLida &f, bool recusa, const OpcoesDeClassificacao &o) {
  if (recusa)
    return montar(T::conta, A::solicitarAcao, "recusa_da_conta",
                  "a conta está sem saldo ou atingiu o limite do plano", false, 0ms);
  auto r = pelaTabela(f, f.texto.toLower(), o);
  if (!r)
    return montar(T::desconhecida, A::encerrarFalha, "falha_nao_classificada",
                  "a falha exige revisão antes de continuar", false, 0ms);
  // Once the effect may have happened, repeating from the start could do it twice, so a
  // recoverable failure resumes from the checkpoint. Only the action changes: "connection reset"
  // with an `incerto` effect keeps its code and its 8 s wait, but aguardarRede becomes
  // retomarCheckpoint.
  if (o.estadoEfeito != EstadoEfeitoOperacional::naoIniciado && r->recuperavel && o.temCheckpoint)
    r->acao = A::retomarCheckpoint;
  return *r;
}

// The position of each name is the value of its enumerator, so a change in the enum's order must
// be made here as well. The names are also the stored form: a renamed entry makes the old text
// read back as `desconhecida`.
const QStringList &nomesDeTipo() {
  static const QStringList n = {
      QStringLiteral("rede"),        QStringLiteral("ssh"),          QStringLiteral("credencial"),
      QStringLiteral("conta"),       QStringLiteral("permissao"),    QStringLiteral("disco"),
      QStringLiteral("processo"),    QStringLiteral("transporte"),   QStringLiteral("modelo"),
      QStringLiteral("ferramenta"),  QStringLiteral("cancelamento"), QStringLiteral("suspensao"),
      QStringLiteral("atualizacao"), QStringLiteral("desconhecida")};
  return n;
}

// Same pairing by position as nomesDeTipo, this time with AcaoRecuperacaoOperacional.
const QStringList &nomesDeAcao() {
  static const QStringList n = {
      QStringLiteral("repetirComEspera"),  QStringLiteral("aguardarRede"),
      QStringLiteral("aguardarSsh"),       QStringLiteral("trocarMotor"),
      QStringLiteral("solicitarAcao"),     QStringLiteral("retomarCheckpoint"),
      QStringLiteral("encerrarCancelado"), QStringLiteral("encerrarFalha")};
  return n;
}

} // namespace

FalhaOperacional classificarFalhaOperacional(const FalhaLida &erro,
                                             const OpcoesDeClassificacao &opcoes) {
  return classificar(erro, recusaPorPadrao(erro), opcoes);
}

FalhaOperacional classificarFalhaOperacional(const std::exception_ptr &erro,
                                             const OpcoesDeClassificacao &opcoes) {
  const FalhaLida lida = falhas::ler(erro);
  bool recusa = false;
  // The hook is foreign code and may throw. In that case `recusa` stays false and the failure goes
  // through the table; the built-in codes are not tried as a second chance.
  try {
    recusa = reconhecerRecusaDaConta ? reconhecerRecusaDaConta(erro) : recusaPorPadrao(lida);
  } catch (...) {
  }
  return classificar(lida, recusa, opcoes);
}

// QList::value answers an out-of-range index with an empty string instead of failing.
QString nomeDe(TipoFalhaOperacional t) { return nomesDeTipo().value(int(t)); }
QString nomeDe(AcaoRecuperacaoOperacional a) { return nomesDeAcao().value(int(a)); }
QString nomeDe(EstadoEfeitoOperacional e) {
  switch (e) {
  case EstadoEfeitoOperacional::naoIniciado: return QStringLiteral("naoIniciado");
  case EstadoEfeitoOperacional::incerto: return QStringLiteral("incerto");
  case EstadoEfeitoOperacional::confirmado: return QStringLiteral("confirmado");
  }
  return {};
}

// Exact, case-sensitive lookup. "disco" is found at index 5, which is T::disco; a text that is not
// in the list gives -1, which must not be cast to the enum.
TipoFalhaOperacional tipoFalhaDeNome(const QString &nome) {
  const int i = nomesDeTipo().indexOf(nome);
  return i < 0 ? T::desconhecida : T(i);
}

AcaoRecuperacaoOperacional acaoRecuperacaoDeNome(const QString &nome) {
  const int i = nomesDeAcao().indexOf(nome);
  return i < 0 ? A::encerrarFalha : A(i);
}
