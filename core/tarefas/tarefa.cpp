#include "core/tarefas/tarefa.h"

#include "data/base/texto.h"

#include <stdexcept>

namespace {

const QString kCorte = QStringLiteral("[... início cortado ...]\n");
// The widest span of dates a stored time may name (a JavaScript Date's).
constexpr qint64 kMaiorData = 8640000000000000LL;

QString textoDe(const Json &j, const char *chave, const QString &padrao = {}) {
  return json::comoTexto(j, chave, padrao);
}

// A number field: absent or null is none; any number is truncated; any
// other value makes the entry unreadable.
std::optional<qint64> numeroDe(const Json &j, const char *chave) {
  if (!j.contains(chave) || j[chave].is_null()) return std::nullopt;
  const std::optional<qint64> v = json::comoInteiro(j[chave]);
  if (!v) throw std::runtime_error(std::string("campo \"") + chave + "\" não é um número");
  return v;
}

std::optional<qint64> dataDe(const Json &j, const char *chave) {
  const std::optional<qint64> v = numeroDe(j, chave);
  if (v && (*v > kMaiorData || *v < -kMaiorData))
    throw std::runtime_error(std::string("campo \"") + chave + "\" fora das datas possíveis");
  return v;
}

QString cortarSaida(const QString &s) {
  if (s.size() <= Tarefa::kLimiteDaSaida) return s;
  return kCorte + texto::finalDe(s, Tarefa::kLimiteDaSaida);
}

} // namespace

QString nomeDe(TipoTarefa t) { return t == TipoTarefa::agente ? QStringLiteral("agente") : QStringLiteral("comando"); }

QString nomeDe(EstadoTarefa e) {
  switch (e) {
  case EstadoTarefa::rodando: return QStringLiteral("rodando");
  case EstadoTarefa::pausada: return QStringLiteral("pausada");
  case EstadoTarefa::terminou: return QStringLiteral("terminou");
  case EstadoTarefa::falhou: return QStringLiteral("falhou");
  case EstadoTarefa::parada: return QStringLiteral("parada");
  }
  return QStringLiteral("parada");
}

Json EventoTarefa::toJson() const {
  Json j = Json::object();
  j["tipo"] = json::u8(tipo);
  j["rotulo"] = json::u8(rotulo);
  if (!detalhe.isEmpty()) j["detalhe"] = json::u8(detalhe);
  j["quando"] = quando;
  return j;
}

EventoTarefa EventoTarefa::fromJson(const Json &j) {
  EventoTarefa e;
  e.tipo = textoDe(j, "tipo");
  e.rotulo = textoDe(j, "rotulo");
  e.detalhe = textoDe(j, "detalhe");
  e.quando = dataDe(j, "quando").value_or(0);
  return e;
}

void Tarefa::_escrever(const QString &texto) { _saida = cortarSaida(_saida + texto); }

void Tarefa::_substituirSaida(const QString &texto) { _saida = cortarSaida(texto); }

qint64 Tarefa::duracao(qint64 agora) const { return fim.value_or(agora) - inicio; }

Json Tarefa::resumo(qint64 agora) const {
  Json j = Json::object();
  j["id"] = json::u8(id);
  j["titulo"] = json::u8(titulo);
  j["estado"] = json::u8(nomeDe(estado));
  j["segundos"] = duracao(agora) / 1000;
  if (codigoSaida) j["codigo_saida"] = *codigoSaida;
  j["tipo"] = json::u8(nomeDe(tipo));
  if (!modelo.isEmpty()) j["modelo"] = json::u8(modelo);
  if (pid) j["pid"] = *pid;
  if (!escopo.isEmpty()) j["escopo"] = json::u8(escopo);
  if (orcamentoTokens > 0) j["orcamento_tokens"] = orcamentoTokens;
  j["tokens_usados"] = tokensUsados;
  if (perfilAgente && perfilAgente->is_object()) {
    const QString nome = textoDe(*perfilAgente, "nome");
    j["perfil_agente"] = json::u8(nome.isEmpty() ? textoDe(*perfilAgente, "id") : nome);
  }
  j["eventos"] = eventos.size();
  j["isolamento"] = json::u8(nivelIsolamento);
  j["mecanismo_isolamento"] = json::u8(mecanismoIsolamento);
  j["politica_rede"] = json::u8(politicaRede);
  return j;
}

bool Tarefa::permiteFerramenta(const QString &ferramenta) const {
  if (ferramentasHerdadas && !ferramentasHerdadas->contains(ferramenta)) return false;
  if (perfilAgente && perfilAgente->is_object() && perfilAgente->contains("ferramentas_permitidas")) {
    const Json &lista = (*perfilAgente)["ferramentas_permitidas"];
    if (lista.is_null()) return true;
    if (!lista.is_array()) return true;
    for (const Json &n : lista)
      if (n.is_string() && json::qs(n.get<std::string>()) == ferramenta) return true;
    return false;
  }
  return true;
}

void Tarefa::_adicionarEvento(const QString &tipo, const QString &rotulo, const QString &detalhe, qint64 agora) {
  eventos.append(EventoTarefa{tipo, rotulo, detalhe, agora});
  while (eventos.size() > kLimiteDeEventos) eventos.removeFirst();
}

Json Tarefa::toJson() const {
  Json j = Json::object();
  j["id"] = json::u8(id);
  j["titulo"] = json::u8(titulo);
  j["comando"] = json::u8(comando);
  j["conversa_id"] = json::u8(conversaId);
  j["remota"] = remota;
  j["tipo"] = json::u8(nomeDe(tipo));
  j["conversa_filha_id"] = json::u8(conversaFilhaId);
  j["modelo"] = json::u8(modelo);
  j["estado"] = json::u8(nomeDe(estado));
  j["codigo_saida"] = codigoSaida ? Json(*codigoSaida) : Json(nullptr);
  j["inicio"] = inicio;
  j["fim"] = fim ? Json(*fim) : Json(nullptr);
  j["pid"] = pid ? Json(*pid) : Json(nullptr);
  if (identidadePid.conhecida()) {
    Json i = Json::object();
    i["inicio"] = json::u8(identidadePid.inicio);
    i["executavel"] = json::u8(identidadePid.executavel);
    j["identidade_pid"] = i;
  }
  j["saida_arquivo"] = json::u8(saidaArquivo);
  j["estado_arquivo"] = json::u8(estadoArquivo);
  j["pasta_trabalho"] = json::u8(pastaTrabalho);
  j["politica_rede"] = json::u8(politicaRede);
  j["nivel_isolamento"] = json::u8(nivelIsolamento);
  j["mecanismo_isolamento"] = json::u8(mecanismoIsolamento);
  j["diagnostico_isolamento"] = json::u8(diagnosticoIsolamento);
  j["alvo_isolamento"] = json::u8(alvoIsolamento);
  j["escopo"] = json::u8(escopo);
  j["orcamento_tokens"] = orcamentoTokens;
  j["tokens_usados"] = tokensUsados;
  if (perfilAgente) j["perfil_agente"] = *perfilAgente;
  if (ferramentasHerdadas) {
    Json l = Json::array();
    for (const QString &n : *ferramentasHerdadas) l.push_back(json::u8(n));
    j["ferramentas_herdadas"] = l;
  }
  Json p = Json::object();
  for (auto it = permissoesHerdadas.cbegin(); it != permissoesHerdadas.cend(); ++it)
    p[json::u8(it.key())] = json::u8(it.value());
  j["permissoes_herdadas"] = p;
  Json ev = Json::array();
  for (const EventoTarefa &e : eventos) ev.push_back(e.toJson());
  j["eventos"] = ev;
  if (tipo == TipoTarefa::agente) j["saida"] = json::u8(_saida);
  return j;
}

Tarefa Tarefa::fromJson(const Json &j) {
  if (!j.is_object()) throw std::runtime_error("a tarefa não é um objeto");
  Tarefa t;
  t.id = textoDe(j, "id");
  t.titulo = textoDe(j, "titulo");
  t.comando = textoDe(j, "comando");
  t.conversaId = textoDe(j, "conversa_id");
  t.remota = j.contains("remota") && j["remota"].is_boolean() && j["remota"].get<bool>();
  t.tipo = textoDe(j, "tipo") == u"agente" ? TipoTarefa::agente : TipoTarefa::comando;
  t.conversaFilhaId = textoDe(j, "conversa_filha_id");
  t.modelo = textoDe(j, "modelo");
  const QString estado = textoDe(j, "estado");
  t.estado = EstadoTarefa::parada;
  for (EstadoTarefa e : {EstadoTarefa::rodando, EstadoTarefa::pausada, EstadoTarefa::terminou,
                         EstadoTarefa::falhou, EstadoTarefa::parada})
    if (nomeDe(e) == estado) t.estado = e;
  t.codigoSaida = numeroDe(j, "codigo_saida");
  t.inicio = dataDe(j, "inicio").value_or(0);
  t.fim = dataDe(j, "fim");
  t.pid = numeroDe(j, "pid");
  if (j.contains("identidade_pid") && j["identidade_pid"].is_object()) {
    t.identidadePid.inicio = textoDe(j["identidade_pid"], "inicio");
    t.identidadePid.executavel = textoDe(j["identidade_pid"], "executavel");
  }
  t.saidaArquivo = textoDe(j, "saida_arquivo");
  t.estadoArquivo = textoDe(j, "estado_arquivo");
  t.pastaTrabalho = textoDe(j, "pasta_trabalho");
  t.politicaRede = textoDe(j, "politica_rede", QStringLiteral("permissoes"));
  t.nivelIsolamento = textoDe(j, "nivel_isolamento", QStringLiteral("monitorado"));
  t.mecanismoIsolamento = textoDe(j, "mecanismo_isolamento", QStringLiteral("monitor Vexora"));
  t.diagnosticoIsolamento = textoDe(j, "diagnostico_isolamento");
  t.alvoIsolamento = textoDe(j, "alvo_isolamento");
  t.escopo = textoDe(j, "escopo");
  t.orcamentoTokens = numeroDe(j, "orcamento_tokens").value_or(0);
  t.tokensUsados = numeroDe(j, "tokens_usados").value_or(0);
  if (j.contains("perfil_agente") && j["perfil_agente"].is_object()) t.perfilAgente = j["perfil_agente"];
  if (j.contains("ferramentas_herdadas")) {
    QStringList l;
    const Json &f = j["ferramentas_herdadas"];
    if (f.is_array())
      for (const Json &n : f) {
        const QString s = n.is_string() ? json::qs(n.get<std::string>()) : json::qtexto(n);
        if (!l.contains(s)) l << s;
      }
    t.ferramentasHerdadas = l;
  }
  if (j.contains("permissoes_herdadas") && j["permissoes_herdadas"].is_object())
    for (auto it = j["permissoes_herdadas"].begin(); it != j["permissoes_herdadas"].end(); ++it)
      t.permissoesHerdadas.insert(json::qs(it.key()),
                                  it->is_string() ? json::qs(it->get<std::string>()) : json::qtexto(*it));
  if (j.contains("eventos") && j["eventos"].is_array())
    for (const Json &e : j["eventos"])
      if (e.is_object()) t.eventos.append(EventoTarefa::fromJson(e));
  const QString saida = textoDe(j, "saida");
  if (!saida.isEmpty()) t._escrever(saida);
  return t;
}

QString rotuloDaConsultaDeTarefa(const Tarefa &t) {
  QString palavra;
  const bool comCodigo = t.codigoSaida && *t.codigoSaida != 0;
  const QString falhouCom = QStringLiteral("falhou (saída ") + QString::number(t.codigoSaida.value_or(0)) + u')';
  switch (t.estado) {
  case EstadoTarefa::rodando: palavra = QStringLiteral("rodando"); break;
  case EstadoTarefa::pausada: palavra = QStringLiteral("pausada"); break;
  case EstadoTarefa::terminou: palavra = comCodigo ? falhouCom : QStringLiteral("concluída"); break;
  case EstadoTarefa::falhou: palavra = comCodigo ? falhouCom : QStringLiteral("falhou"); break;
  case EstadoTarefa::parada: palavra = QStringLiteral("parada"); break;
  }
  return t.titulo + QStringLiteral(" — ") + palavra;
}
