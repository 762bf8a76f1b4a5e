/*
 * Defines the rules of a team plan and its JSON form, without touching files or starting workers.
 * validar() judges the shape of the plan: its fronts, their dependencies and the scopes they own.
 * Progress then goes through iniciar() and concluir(), which both rely on prontas() to compute
 * from the dependencies what may run. Times come in as arguments, and refused operations throw
 * ErroDeEquipe before the plan is altered. Reading is tolerant of missing fields but throws on a
 * list or number of the wrong type, which rejects the whole plan being read.
 */
#include "core/tarefas/equipes_agentes.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <functional>

namespace {

// FrenteAgente::fromJson() searches this table, so a new state has to be added here as well as in
// nomeDe() to be read back.
const EstadoFrenteAgente kEstados[] = {EstadoFrenteAgente::pendente, EstadoFrenteAgente::pronta,
                                       EstadoFrenteAgente::rodando,  EstadoFrenteAgente::pausada,
                                       EstadoFrenteAgente::concluida, EstadoFrenteAgente::falhou,
                                       EstadoFrenteAgente::cancelada};
const TipoMensagemEquipe kTipos[] = {TipoMensagemEquipe::progresso, TipoMensagemEquipe::pergunta,
                                     TipoMensagemEquipe::decisao, TipoMensagemEquipe::artefato,
                                     TipoMensagemEquipe::handoff};

// A text field: missing reads empty, any other value its text form.
QString texto(const Json &j, const char *chave) {
  if (!j.contains(chave) || j[chave].is_null()) return {};
  const Json &v = j[chave];
  return v.is_string() ? json::qs(v.get<std::string>()) : json::qtexto(v);
}

// Missing and null both give no value, which the callers here turn into 0. A number written as
// text is refused by the is_number() test.
std::optional<qint64> numero(const Json &j, const char *chave) {
  if (!j.contains(chave) || j[chave].is_null()) return std::nullopt;
  const std::optional<qint64> v = json::comoInteiro(j[chave]);
  if (!v || !j[chave].is_number()) throw std::runtime_error(std::string("\"") + chave + "\" não é um número");
  return v;
}

// Returns a reference, so the empty list is static and outlives the call. Unlike in texto(), an
// explicit null is an error here, because null is not an array.
const Json &lista(const Json &j, const char *chave) {
  static const Json vazia = Json::array();
  if (!j.contains(chave)) return vazia;
  if (!j[chave].is_array()) throw std::runtime_error(std::string("\"") + chave + "\" não é uma lista");
  return j[chave];
}

// A list of scopes or ids: each item as text, trimmed, blanks dropped, each once.
QStringList conjunto(const Json &j, const char *chave) {
  QStringList r;
  for (const Json &v : lista(j, chave)) {
    const QString s = (v.is_string() ? json::qs(v.get<std::string>()) : json::qtexto(v)).trimmed();
    if (!s.isEmpty() && !r.contains(s)) r << s;
  }
  return r;
}

// Works on its own copy, so the plan keeps its order while the file gets a sorted list. The same
// set of items thus gives the same text.
Json ordenada(QStringList l) {
  std::sort(l.begin(), l.end());
  Json r = Json::array();
  for (const QString &s : l) r.push_back(json::u8(s));
  return r;
}

// Order matters: backslashes become slashes first, so that mixed runs collapse to one, and then a
// single chop is enough for the end. For example "./src//ui/" becomes "./src/ui/", then "src/ui/",
// then "src/ui". Letter case is kept.
QString normalizado(QString s) {
  s = s.trimmed();
  s.replace(u'\\', u'/');
  static const QRegularExpression barras(QStringLiteral("/+"));
  s.replace(barras, QStringLiteral("/"));
  if (s.startsWith(QLatin1String("./"))) s.remove(0, 2);
  if (s.endsWith(u'/')) s.chop(1);
  return s;
}

} // namespace

// These words are the stored format: toJson() writes them and fromJson() compares against them.
// Renaming one makes saved fronts in that state fall back to the default state.
QString nomeDe(EstadoFrenteAgente e) {
  switch (e) {
  case EstadoFrenteAgente::pendente: return QStringLiteral("pendente");
  case EstadoFrenteAgente::pronta: return QStringLiteral("pronta");
  case EstadoFrenteAgente::rodando: return QStringLiteral("rodando");
  case EstadoFrenteAgente::pausada: return QStringLiteral("pausada");
  case EstadoFrenteAgente::concluida: return QStringLiteral("concluida");
  case EstadoFrenteAgente::falhou: return QStringLiteral("falhou");
  case EstadoFrenteAgente::cancelada: return QStringLiteral("cancelada");
  }
  return QStringLiteral("pendente");
}

QString nomeDe(TipoMensagemEquipe t) {
  switch (t) {
  case TipoMensagemEquipe::progresso: return QStringLiteral("progresso");
  case TipoMensagemEquipe::pergunta: return QStringLiteral("pergunta");
  case TipoMensagemEquipe::decisao: return QStringLiteral("decisao");
  case TipoMensagemEquipe::artefato: return QStringLiteral("artefato");
  case TipoMensagemEquipe::handoff: return QStringLiteral("handoff");
  }
  return QStringLiteral("progresso");
}

std::optional<TipoMensagemEquipe> tipoMensagemDe(const QString &nome) {
  for (TipoMensagemEquipe t : kTipos)
    if (nomeDe(t) == nome) return t;
  return std::nullopt;
}

// Lengths count UTF-16 units, and the ellipsis comes on top of the limit: with a maximum of 2000,
// a text of 2000 stays whole and one of 2001 becomes 2000 units plus the ellipsis.
QString _limitar(const QString &t, qsizetype maximo) {
  const QString s = t.trimmed();
  if (s.size() <= maximo) return s;
  qsizetype n = maximo;
  // Never half of a surrogate pair.
  if (n > 0 && s.at(n - 1).isHighSurrogate()) --n;
  return s.left(n) + QChar(0x2026);
}

// The slash added before the prefix test keeps whole path segments together: "src/ui" overlaps
// "src/ui/menu.cpp" but not "src/uikit". A scope that is empty after normalizing overlaps nothing.
bool _escoposSobrepostos(const QString &a, const QString &b) {
  const QString x = normalizado(a), y = normalizado(b);
  if (x.isEmpty() || y.isEmpty()) return false;
  return x == y || x.startsWith(y + u'/') || y.startsWith(x + u'/');
}

Json FrenteAgente::toJson() const {
  Json j = Json::object();
  j["id"] = json::u8(id);
  j["titulo"] = json::u8(titulo);
  // Empty optional fields are left out, and texto() reads a missing key as empty, so both
  // directions agree.
  if (!perfilId.isEmpty()) j["perfil_id"] = json::u8(perfilId);
  j["dependencias"] = ordenada(dependencias);
  j["ownership"] = ordenada(ownership);
  j["orcamento_tokens"] = orcamentoTokens;
  j["estado"] = json::u8(nomeDe(estado));
  if (!tarefaId.isEmpty()) j["tarefa_id"] = json::u8(tarefaId);
  if (!resumo.isEmpty()) j["resumo"] = json::u8(resumo);
  return j;
}

FrenteAgente FrenteAgente::fromJson(const Json &j) {
  FrenteAgente f;
  f.id = texto(j, "id");
  f.titulo = texto(j, "titulo");
  f.perfilId = texto(j, "perfil_id");
  f.dependencias = conjunto(j, "dependencias");
  f.ownership = conjunto(j, "ownership");
  f.orcamentoTokens = numero(j, "orcamento_tokens").value_or(0);
  const QString e = texto(j, "estado");
  for (EstadoFrenteAgente x : kEstados)
    if (nomeDe(x) == e) f.estado = x;
  f.tarefaId = texto(j, "tarefa_id");
  f.resumo = texto(j, "resumo");
  return f;
}

// The limit sits in the constructor, so messages read from disk pass through it too. A summary
// already cut is not damaged by that: its 2001 units lose the ellipsis and get it back.
MensagemEquipeAgentes::MensagemEquipeAgentes(QString de_, QString para_, QString resumo_, TipoMensagemEquipe tipo_,
                                             qint64 quando_)
    : de(std::move(de_)), para(std::move(para_)), tipo(tipo_), resumo(_limitar(resumo_, 2000)), quando(quando_) {}

Json MensagemEquipeAgentes::toJson() const {
  Json j = Json::object();
  j["de"] = json::u8(de);
  j["para"] = json::u8(para);
  j["tipo"] = json::u8(nomeDe(tipo));
  j["resumo"] = json::u8(resumo);
  j["quando"] = quando;
  return j;
}

MensagemEquipeAgentes MensagemEquipeAgentes::fromJson(const Json &j) {
  return MensagemEquipeAgentes(texto(j, "de"), texto(j, "para"), texto(j, "resumo"),
                               tipoMensagemDe(texto(j, "tipo")).value_or(TipoMensagemEquipe::progresso),
                               numero(j, "quando").value_or(0));
}

Json PlanoEquipeAgentes::toJson() const {
  Json j = Json::object();
  j["schema"] = kSchema;
  j["id"] = json::u8(id);
  j["conversa_id"] = json::u8(conversaId);
  Json f = Json::array(), m = Json::array();
  for (const FrenteAgente &x : frentes) f.push_back(x.toJson());
  for (const MensagemEquipeAgentes &x : mensagens) m.push_back(x.toJson());
  j["frentes"] = std::move(f);
  j["mensagens"] = std::move(m);
  j["criado_em"] = criadoEm;
  j["atualizado_em"] = atualizadoEm;
  return j;
}

PlanoEquipeAgentes PlanoEquipeAgentes::fromJson(const Json &j) {
  if (!j.is_object() || texto(j, "schema") != QLatin1String(kSchema))
    throw ErroDeEquipe(QStringLiteral("Contrato de equipe incompatível."));
  PlanoEquipeAgentes p;
  p.id = texto(j, "id");
  p.conversaId = texto(j, "conversa_id");
  // Entries that are not objects are skipped, and validar() then judges what remains. A dependency
  // on a skipped front shows up there as missing.
  for (const Json &f : lista(j, "frentes"))
    if (f.is_object()) p.frentes << FrenteAgente::fromJson(f);
  for (const Json &m : lista(j, "mensagens"))
    if (m.is_object()) p.mensagens << MensagemEquipeAgentes::fromJson(m);
  p.criadoEm = numero(j, "criado_em").value_or(0);
  p.atualizadoEm = numero(j, "atualizado_em").value_or(0);
  return p;
}

FrenteAgente *PlanoEquipeAgentes::porId(const QString &i) {
  for (FrenteAgente &f : frentes)
    if (f.id == i) return &f;
  return nullptr;
}

const FrenteAgente *PlanoEquipeAgentes::porId(const QString &i) const {
  for (const FrenteAgente &f : frentes)
    if (f.id == i) return &f;
  return nullptr;
}

// Follows dependencies, direct or not, from inicio. If c depends on b and b on a, c reaches a but
// a does not reach c. vistos makes the walk end even in a circular plan, which matters because
// validar() still calls this after finding a cycle. A front does not count as reaching itself.
bool PlanoEquipeAgentes::_alcanca(const QString &inicio, const QString &alvo) const {
  QStringList pilha{inicio};
  QSet<QString> vistos;
  while (!pilha.isEmpty()) {
    const QString id = pilha.takeLast();
    if (vistos.contains(id)) continue;
    vistos.insert(id);
    if (id == alvo && id != inicio) return true;
    const FrenteAgente *f = porId(id);
    if (!f) continue;
    for (const QString &d : f->dependencias) {
      if (d == alvo && alvo != inicio) return true;
      pilha << d;
    }
  }
  return false;
}

bool PlanoEquipeAgentes::_temCiclo() const {
  QSet<QString> vistos, caminho;
  std::function<bool(const FrenteAgente &)> visitar = [&](const FrenteAgente &f) {
    // The path is tested before vistos, since a front on the current path is in both sets. With a
    // -> b -> a, the second a is still on the path, so it is a cycle. When b and c both depend on
    // a, the second visit finds a in vistos but off the path, and that is allowed.
    if (caminho.contains(f.id)) return true;
    if (vistos.contains(f.id)) return false;
    vistos.insert(f.id);
    caminho.insert(f.id);
    for (const QString &d : f.dependencias) {
      const FrenteAgente *x = porId(d);
      if (x && visitar(*x)) return true;
    }
    caminho.remove(f.id);
    return false;
  };
  for (const FrenteAgente &f : frentes)
    if (visitar(f)) return true;
  return false;
}

ResultadoValidacaoEquipe PlanoEquipeAgentes::validar() const {
  // Errors are gathered instead of stopping at the first, so the caller can show them together.
  // One mistake may appear twice: a front that depends on itself is also reported as a cycle.
  ResultadoValidacaoEquipe r;
  if (id.trimmed().isEmpty() || conversaId.trimmed().isEmpty()) r.erros << QStringLiteral("Equipe sem identidade ou conversa.");
  if (frentes.size() < 2 || frentes.size() > 4) r.erros << QStringLiteral("A equipe precisa ter de 2 a 4 frentes.");
  static const QRegularExpression idValido(QStringLiteral("^[a-z0-9][a-z0-9._-]{0,79}$"));
  QSet<QString> ids;
  for (const FrenteAgente &f : frentes) {
    if (!idValido.match(f.id).hasMatch()) r.erros << QStringLiteral("ID de frente inválido: ") + f.id + u'.';
    if (ids.contains(f.id)) r.erros << QStringLiteral("Frente duplicada: ") + f.id + u'.';
    ids.insert(f.id);
    if (f.titulo.trimmed().isEmpty()) r.erros << QStringLiteral("Frente sem título: ") + f.id + u'.';
    if (f.orcamentoTokens < 0) r.erros << QStringLiteral("Orçamento inválido: ") + f.id + u'.';
    if (f.ownership.isEmpty()) r.erros << QStringLiteral("Ownership ausente: ") + f.id + u'.';
  }
  for (const FrenteAgente &f : frentes)
    for (const QString &d : f.dependencias) {
      if (!porId(d)) r.erros << QStringLiteral("Dependência ausente: ") + f.id + QStringLiteral(" -> ") + d + u'.';
      if (d == f.id) r.erros << QStringLiteral("Frente depende dela mesma: ") + f.id + u'.';
    }
  if (_temCiclo()) r.erros << QStringLiteral("O plano possui dependência circular.");
  // Two fronts may own overlapping scopes only when one depends on the other, directly or through
  // others, because prontas() then never offers both at once. If a owns "src" and b owns "src/ui",
  // the plan is refused unless b waits for a or a waits for b.
  for (qsizetype i = 0; i < frentes.size(); ++i)
    for (qsizetype k = i + 1; k < frentes.size(); ++k) {
      const FrenteAgente &a = frentes[i], &b = frentes[k];
      QStringList pares;
      for (const QString &x : a.ownership)
        for (const QString &y : b.ownership)
          if (_escoposSobrepostos(x, y)) {
            const QString par = x.trimmed() + QStringLiteral(" ↔ ") + y.trimmed();
            if (!pares.contains(par)) pares << par;
          }
      if (!pares.isEmpty() && !_alcanca(a.id, b.id) && !_alcanca(b.id, a.id))
        r.erros << QStringLiteral("Ownership paralelo em conflito: ") + a.id + QStringLiteral(" e ") + b.id +
                       QStringLiteral(" (") + pares.join(QStringLiteral(", ")) + QStringLiteral(").");
    }
  return r;
}

// Readiness is computed from the dependencies each time; a stored "pronta" alone is not enough. A
// front without dependencies is ready at once, and a dependency that is not found blocks it. The
// result holds copies, so changes to the plan must go through porId().
QList<FrenteAgente> PlanoEquipeAgentes::prontas() const {
  QList<FrenteAgente> r;
  for (const FrenteAgente &f : frentes) {
    if (f.estado != EstadoFrenteAgente::pendente && f.estado != EstadoFrenteAgente::pronta) continue;
    bool todas = true;
    for (const QString &d : f.dependencias) {
      const FrenteAgente *x = porId(d);
      todas = todas && x && x->estado == EstadoFrenteAgente::concluida;
    }
    if (todas) r << f;
  }
  return r;
}

void PlanoEquipeAgentes::iniciar(const QString &frente, const QString &tarefaId, qint64 agora) {
  const ResultadoValidacaoEquipe v = validar();
  if (!v.valido()) throw ErroDeEquipe(v.erros.join(u' '));
  FrenteAgente *f = porId(frente);
  if (!f) throw ErroDeEquipe(QStringLiteral("Frente não encontrada: ") + frente + u'.');
  bool pronta = false;
  // This also refuses a front that is already running or ended, since prontas() lists only pending
  // and ready ones. A second start therefore throws and keeps the first task id.
  for (const FrenteAgente &x : prontas()) pronta = pronta || x.id == frente;
  if (!pronta) throw ErroDeEquipe(QStringLiteral("Dependências ainda não concluídas: ") + frente + u'.');
  f->estado = EstadoFrenteAgente::rodando;
  f->tarefaId = tarefaId;
  atualizadoEm = agora;
}

void PlanoEquipeAgentes::concluir(const QString &frente, const QString &texto, qint64 agora) {
  FrenteAgente *f = porId(frente);
  if (!f) throw ErroDeEquipe(QStringLiteral("Frente não encontrada: ") + frente + u'.');
  // Paused is accepted because a front loaded from disk as running was turned into paused, and its
  // end may still be reported.
  if (f->estado != EstadoFrenteAgente::rodando && f->estado != EstadoFrenteAgente::pausada)
    throw ErroDeEquipe(QStringLiteral("Frente não está em execução: ") + frente + u'.');
  f->estado = EstadoFrenteAgente::concluida;
  f->resumo = _limitar(texto, 4000);
  // Runs after the state above is set, so that prontas() counts this front as concluded. If c
  // depends on a and b, the end of a leaves c pending and the end of b makes it ready.
  for (const FrenteAgente &x : prontas())
    if (FrenteAgente *y = porId(x.id); y && y->estado == EstadoFrenteAgente::pendente) y->estado = EstadoFrenteAgente::pronta;
  atualizadoEm = agora;
}

void PlanoEquipeAgentes::registrarMensagem(const MensagemEquipeAgentes &m, qint64 agora) {
  // "coordenador" is accepted as a destination only; the sender has to be the id of a front.
  if (!porId(m.de) || (m.para != u"coordenador" && !porId(m.para)))
    throw ErroDeEquipe(QStringLiteral("Mensagem possui remetente ou destino fora da equipe."));
  // Beyond 500 messages the oldest go first, so the 501st pushes out the first.
  mensagens << m;
  while (mensagens.size() > 500) mensagens.removeFirst();
  atualizadoEm = agora;
}

// A plan with only pending fronts is neither active nor finished, so this is not the opposite of
// finalizado().
bool PlanoEquipeAgentes::ativo() const {
  for (const FrenteAgente &f : frentes)
    if (f.estado == EstadoFrenteAgente::rodando || f.estado == EstadoFrenteAgente::pausada) return true;
  return false;
}

bool PlanoEquipeAgentes::finalizado() const {
  if (frentes.isEmpty()) return false;
  for (const FrenteAgente &f : frentes)
    if (f.estado != EstadoFrenteAgente::concluida && f.estado != EstadoFrenteAgente::falhou &&
        f.estado != EstadoFrenteAgente::cancelada)
      return false;
  return true;
}

// Empty until every front has ended, whether well or not. Then there is one entry per front in
// plan order, such as "Testes [falhou]: sem resumo".
QString PlanoEquipeAgentes::sinteseFinal() const {
  if (!finalizado()) return {};
  QStringList l;
  for (const FrenteAgente &f : frentes)
    l << f.titulo + QStringLiteral(" [") + nomeDe(f.estado) + QStringLiteral("]: ") +
             (f.resumo.trimmed().isEmpty() ? QStringLiteral("sem resumo") : f.resumo.trimmed());
  return l.join(u'\n');
}
