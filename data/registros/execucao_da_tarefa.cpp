/*
 * Reads and writes the record of a task's run: its stage, checkpoint, engine changes, tool journal
 * and final receipt, nested in one JSON object. Reading tolerates damage by level: a helper that
 * meets a wrong shape throws FormaErrada, and the nearest enclosing lendo() turns it into nullopt,
 * so a bad nested record is dropped while its parent survives. Writing leaves out many values that
 * equal their reading default. A valid receipt overrides the stored stage, both when reading and
 * when writing, unless the turn was undone or blocked.
 */
#include "data/registros/execucao_da_tarefa.h"

#include <algorithm>
#include <cmath>

namespace {

// A stored key whose value has a shape the record cannot take; the reader
// that catches it drops what it was reading.
struct FormaErrada {};

// Treats a null value like a missing key. The pointer refers into `j` and must not outlive it.
const Json *campo(const Json &j, const char *k) {
  auto it = j.find(k);
  if (it == j.end() || it->is_null()) return nullptr;
  return &*it;
}

QString texto(const Json &j, const char *k, const QString &padrao = {}) {
  return json::comoTexto(j, k, padrao);
}

std::optional<qint64> inteiroOpt(const Json &j, const char *k) {
  const Json *v = campo(j, k);
  if (!v) return std::nullopt;
  if (auto i = json::comoInteiro(*v)) return i;
  // Present but not convertible to an integer: the enclosing record is given up, whereas an absent
  // key is merely empty.
  throw FormaErrada{};
}

// The 0 covers only an absent or null key; a value of the wrong shape still throws from
// inteiroOpt().
qint64 inteiro(const Json &j, const char *k) { return inteiroOpt(j, k).value_or(0); }

// Elements in their text form, blank ones dropped, the others kept as they
// are.
QStringList textos(const Json &j, const char *k) {
  const Json *v = campo(j, k);
  if (!v) return {};
  // A value that is not a list is a wrong shape, while odd elements inside a list are handled one
  // by one below.
  if (!v->is_array()) throw FormaErrada{};
  QStringList r;
  for (const Json &e : *v) {
    if (e.is_null()) continue;
    // Elements that are not strings are kept as their JSON text, so the number 3 becomes "3".
    // Trimming serves only the blank test; the text is added with its spaces.
    const QString t = e.is_string() ? json::qs(e.get<std::string>()) : json::qtexto(e);
    if (!t.trimmed().isEmpty()) r << t;
  }
  return r;
}

template <class T> QList<T> objetos(const Json &j, const char *k) {
  const Json *v = campo(j, k);
  if (!v) return {};
  if (!v->is_array()) throw FormaErrada{};
  QList<T> r;
  for (const Json &e : *v) {
    // Elements that are not objects are skipped, and so are those T::fromJson refuses. Since
    // T::fromJson catches its own wrong shapes, one bad element costs only itself and the rest of
    // the list stays, in order.
    if (!e.is_object()) continue;
    if (auto x = T::fromJson(e)) r << *x;
  }
  return r;
}

bool verdadeiro(const Json &j, const char *k) { return json::booleano(j, k, false); }

Json lista(const QStringList &l) {
  Json a = Json::array();
  for (const QString &s : l) a.push_back(json::u8(s));
  return a;
}

// Runs a reader and wraps its result in an optional. A non-object input gives nullopt before `f`
// runs, so the readers can assume an object. Only FormaErrada is caught; other exceptions pass
// through to the caller.
template <class F> auto lendo(const Json &j, F &&f) -> decltype(std::optional(f())) {
  if (!j.is_object()) return std::nullopt;
  try {
    return f();
  } catch (const FormaErrada &) {
    return std::nullopt;
  }
}

} // namespace

std::optional<ArquivoDoCheckpoint> ArquivoDoCheckpoint::fromJson(const Json &j) {
  return lendo(j, [&] {
    ArquivoDoCheckpoint a;
    a.caminho = texto(j, "caminho");
    a.caminhoDestino = texto(j, "caminho_destino");
    a.referencia = texto(j, "referencia");
    a.existia = verdadeiro(j, "existia");
    a.hashAntes = texto(j, "hash_antes");
    a.hashDepois = texto(j, "hash_depois");
    a.restaurado = verdadeiro(j, "restaurado");
    a.revisao = texto(j, "revisao", QStringLiteral("pendente"));
    a.erro = texto(j, "erro");
    a.tipoAntes = texto(j, "tipo_antes", QStringLiteral("arquivo"));
    // Clamped while still 64 bits wide, so a huge value cannot wrap when narrowed to int. The
    // bound is octal, 4095 in decimal: 5000 becomes 4095 and -1 becomes 0. Without the key the
    // mode stays unset, which differs from mode 0.
    if (const auto m = inteiroOpt(j, "modo_antes")) a.modoAntes = int(std::clamp<qint64>(*m, 0, 07777));
    a.alvoAntes = texto(j, "alvo_antes");
    return a;
  });
}

Json ArquivoDoCheckpoint::toJson() const {
  Json o = Json::object();
  o["caminho"] = json::u8(caminho);
  if (!caminhoDestino.isEmpty()) o["caminho_destino"] = json::u8(caminhoDestino);
  o["referencia"] = json::u8(referencia);
  o["existia"] = existia;
  o["hash_antes"] = json::u8(hashAntes);
  o["hash_depois"] = json::u8(hashDepois);
  o["restaurado"] = restaurado;
  // Left out when it equals the default fromJson() fills in. The literal must be the same in both
  // methods, or an omitted value would read back as another one; "tipo_antes" below follows the
  // same rule.
  if (revisao != u"pendente") o["revisao"] = json::u8(revisao);
  if (!erro.isEmpty()) o["erro"] = json::u8(erro);
  if (tipoAntes != u"arquivo") o["tipo_antes"] = json::u8(tipoAntes);
  // Tests the optional, so a mode of 0 is written.
  if (modoAntes) o["modo_antes"] = *modoAntes;
  if (!alvoAntes.isEmpty()) o["alvo_antes"] = json::u8(alvoAntes);
  return o;
}

std::optional<CheckpointDoTurno> CheckpointDoTurno::fromJson(const Json &j) {
  auto c = lendo(j, [&] {
    CheckpointDoTurno c;
    c.id = texto(j, "id").trimmed();
    c.criadoEm = inteiro(j, "criado_em");
    c.estado = texto(j, "estado", QStringLiteral("ativo"));
    // Damaged file entries are dropped one by one, but an "arquivos" value that is not a list
    // discards the whole checkpoint.
    c.arquivos = objetos<ArquivoDoCheckpoint>(j, "arquivos");
    c.restauradoEm = inteiroOpt(j, "restaurado_em");
    return c;
  });
  // A checkpoint needs an id. The id was trimmed above, so one made only of spaces is refused as
  // well.
  if (c && c->id.isEmpty()) return std::nullopt;
  return c;
}

Json CheckpointDoTurno::toJson() const {
  Json o = Json::object();
  o["id"] = json::u8(id);
  o["criado_em"] = criadoEm;
  o["estado"] = json::u8(estado);
  Json a = Json::array();
  for (const auto &f : arquivos) a.push_back(f.toJson());
  // Written even when empty, unlike the lists in ExecucaoDaTarefa that are left out.
  o["arquivos"] = std::move(a);
  if (restauradoEm) o["restaurado_em"] = *restauradoEm;
  return o;
}

// Undo is offered while at least one changed file has not been restored. With two changed files of
// which one is restored it is still true; once the checkpoint's state is "restaurado" it is false
// whatever the files say.
bool CheckpointDoTurno::podeDesfazer() const {
  if (estado == u"restaurado") return false;
  for (const auto &f : arquivos)
    if (f.foiAlterado() && !f.restaurado) return true;
  return false;
}

// Folders and unchanged entries are left out; the rest keep the checkpoint's order.
QList<ArquivoDoCheckpoint> CheckpointDoTurno::arquivosDaRevisao() const {
  QList<ArquivoDoCheckpoint> r;
  for (const ArquivoDoCheckpoint &a : arquivos)
    if (a.foiAlterado() && !a.ehPasta()) r << a;
  return r;
}

// Counts the checkpoint's entries, not the given paths, so a path repeated in `caminhos` adds
// nothing. The comparison is exact and uses `caminho`, not the destination path.
qsizetype CheckpointDoTurno::arquivosEntre(const QStringList &caminhos) const {
  qsizetype n = 0;
  for (const ArquivoDoCheckpoint &a : arquivos)
    if (!a.ehPasta() && caminhos.contains(a.caminho)) ++n;
  return n;
}

// Missing texts become empty and a missing time becomes 0; only a non-object input or a time of
// the wrong shape refuses the record.
std::optional<TrocaDeMotor> TrocaDeMotor::fromJson(const Json &j) {
  return lendo(j, [&] {
    TrocaDeMotor t;
    t.provedorAnterior = texto(j, "provedor_anterior");
    t.modeloAnterior = texto(j, "modelo_anterior");
    t.provedorNovo = texto(j, "provedor_novo");
    t.modeloNovo = texto(j, "modelo_novo");
    t.motivo = texto(j, "motivo");
    t.ocorreuEm = inteiro(j, "ocorreu_em");
    return t;
  });
}

Json TrocaDeMotor::toJson() const {
  Json o = Json::object();
  o["provedor_anterior"] = json::u8(provedorAnterior);
  o["modelo_anterior"] = json::u8(modeloAnterior);
  o["provedor_novo"] = json::u8(provedorNovo);
  o["modelo_novo"] = json::u8(modeloNovo);
  o["motivo"] = json::u8(motivo);
  o["ocorreu_em"] = ocorreuEm;
  return o;
}

std::optional<RegistroDoDiario> RegistroDoDiario::fromJson(const Json &j) {
  return lendo(j, [&] {
    RegistroDoDiario r;
    r.id = texto(j, "id");
    r.assinatura = texto(j, "assinatura");
    r.ferramenta = texto(j, "ferramenta");
    // Falls back to the tool's name, so `ferramenta` has to be read before this line.
    r.rotulo = texto(j, "rotulo", r.ferramenta);
    // A journal entry without a state is taken as uncertain, not as finished.
    r.estado = texto(j, "estado", QStringLiteral("incerta"));
    r.iniciouEm = inteiro(j, "iniciou_em");
    r.concluiuEm = inteiroOpt(j, "concluiu_em");
    r.temEfeito = verdadeiro(j, "tem_efeito");
    // Three outcomes: true, false, or unset when the key is missing or null. A value of another
    // kind, such as the text "true", drops the entire journal entry.
    if (const Json *ok = campo(j, "ok")) {
      if (!ok->is_boolean()) throw FormaErrada{};
      r.ok = ok->get<bool>();
    }
    r.saida = texto(j, "saida");
    r.detalhe = texto(j, "detalhe");
    r.diferenca = texto(j, "diferenca");
    r.diff = texto(j, "diff");
    r.reutilizada = verdadeiro(j, "reutilizada");
    return r;
  });
}

Json RegistroDoDiario::toJson() const {
  Json o = Json::object();
  o["id"] = json::u8(id);
  o["assinatura"] = json::u8(assinatura);
  o["ferramenta"] = json::u8(ferramenta);
  o["rotulo"] = json::u8(rotulo);
  o["estado"] = json::u8(estado);
  o["iniciou_em"] = iniciouEm;
  if (concluiuEm) o["concluiu_em"] = *concluiuEm;
  o["tem_efeito"] = temEfeito;
  // Tests whether a result exists, not whether it was good; a stored false is written too.
  if (ok) o["ok"] = *ok;
  if (!saida.isEmpty()) o["saida"] = json::u8(saida);
  if (!detalhe.isEmpty()) o["detalhe"] = json::u8(detalhe);
  if (!diferenca.isEmpty()) o["diferenca"] = json::u8(diferenca);
  if (!diff.isEmpty()) o["diff"] = json::u8(diff);
  if (reutilizada) o["reutilizada"] = true;
  return o;
}

std::optional<ComprovanteDaTarefa> ComprovanteDaTarefa::fromJson(const Json &j) {
  return lendo(j, [&] {
    ComprovanteDaTarefa c;
    // The defaults lean toward refusal: with the state missing, or the persistence flag missing,
    // valido() returns false.
    c.estado = texto(j, "estado", QStringLiteral("bloqueada"));
    c.tipo = texto(j, "tipo", QStringLiteral("acao"));
    c.persistenciaConfirmada = verdadeiro(j, "persistencia_confirmada");
    c.acoesConfirmadas = inteiro(j, "acoes_confirmadas");
    c.geradoEm = inteiro(j, "gerado_em");
    c.arquivosPersistidos = textos(j, "arquivos_persistidos");
    c.verificacoes = textos(j, "verificacoes");
    c.falhas = textos(j, "falhas");
    c.pendencias = textos(j, "pendencias");
    c.idHandoff = texto(j, "id_handoff");
    return c;
  });
}

Json ComprovanteDaTarefa::toJson() const {
  Json o = Json::object();
  o["estado"] = json::u8(estado);
  o["tipo"] = json::u8(tipo);
  o["persistencia_confirmada"] = persistenciaConfirmada;
  o["acoes_confirmadas"] = acoesConfirmadas;
  o["gerado_em"] = geradoEm;
  // Empty lists are left out, which textos() reads back as empty.
  if (!arquivosPersistidos.isEmpty()) o["arquivos_persistidos"] = lista(arquivosPersistidos);
  if (!verificacoes.isEmpty()) o["verificacoes"] = lista(verificacoes);
  if (!falhas.isEmpty()) o["falhas"] = lista(falhas);
  if (!pendencias.isEmpty()) o["pendencias"] = lista(pendencias);
  if (!idHandoff.isEmpty()) o["id_handoff"] = json::u8(idHandoff);
  return o;
}

// Accepts a receipt only when it is concluded, confirmed as persisted, has at least one confirmed
// action, and lists no failures or pending items. For "alteracao_codigo" it also asks for a
// persisted file and a check: 2 actions and 1 file but no checks is refused, while the same
// receipt of type "acao" passes.
bool ComprovanteDaTarefa::valido() const {
  if (estado != u"concluida" || !persistenciaConfirmada || acoesConfirmadas <= 0) return false;
  if (!falhas.isEmpty() || !pendencias.isEmpty()) return false;
  if (tipo == u"alteracao_codigo")
    return !arquivosPersistidos.isEmpty() && !verificacoes.isEmpty();
  return true;
}

// Lets a nullable stored text be passed directly; no text means no record.
std::optional<ExecucaoDaTarefa> ExecucaoDaTarefa::fromJson(const std::optional<QString> &t) {
  if (!t) return std::nullopt;
  return fromJson(*t);
}

std::optional<ExecucaoDaTarefa> ExecucaoDaTarefa::fromJson(const QString &t) {
  // Blank text and text that does not parse both give nullopt, the same answer as for a missing
  // record.
  if (t.trimmed().isEmpty()) return std::nullopt;
  auto lido = json::ler(t);
  if (!lido) return std::nullopt;
  const Json &j = *lido;
  auto e = lendo(j, [&] {
    ExecucaoDaTarefa e;
    e.etapa = texto(j, "etapa", QStringLiteral("analisando"));
    e.pedido = texto(j, "pedido");
    e.criterios = textos(j, "criterios");
    e.evidencias = textos(j, "evidencias");
    e.pendencias = textos(j, "pendencias");
    // An action is required unless the record says otherwise, while the two requirements after it
    // default to false.
    e.exigeAcao = json::booleano(j, "exige_acao", true);
    e.exigeAlteracao = verdadeiro(j, "exige_alteracao");
    e.exigeVerificacao = verdadeiro(j, "exige_verificacao");
    // A checkpoint that cannot be read leaves the member empty and the rest of the task is kept.
    // The receipt further down works the same way.
    if (const Json *c = campo(j, "checkpoint")) e.checkpoint = CheckpointDoTurno::fromJson(*c);
    e.trocasDeMotor = objetos<TrocaDeMotor>(j, "trocas_de_motor");
    e.diario = objetos<RegistroDoDiario>(j, "diario");
    e.retomadaDisponivel = verdadeiro(j, "retomada_disponivel");
    e.pontoSeguro = texto(j, "ponto_seguro");
    if (const Json *o = campo(j, "origem_retomada_id")) {
      // Checked by hand because a value that is not text here discards the whole task record.
      if (!o->is_string()) throw FormaErrada{};
      e.origemRetomadaId = json::qs(o->get<std::string>());
    }
    e.tentativasRetomada = inteiro(j, "tentativas_retomada");
    e.assinaturaBloqueioAnterior = texto(j, "assinatura_bloqueio_anterior");
    e.assinaturaProgressoAnterior = texto(j, "assinatura_progresso_anterior");
    e.tipoAreaIsolada = texto(j, "tipo_area_isolada");
    e.rotuloAreaIsolada = texto(j, "rotulo_area_isolada");
    e.destinoDaTarefa = texto(j, "destino_da_tarefa");
    e.estadoDaPromocao = texto(j, "estado_da_promocao");
    e.mudancasNaArea = textos(j, "mudancas_na_area");
    e.edicaoDireta = verdadeiro(j, "edicao_direta");
    if (const Json *c = campo(j, "comprovante")) e.comprovante = ComprovanteDaTarefa::fromJson(*c);
    e.atualizadaEm = inteiro(j, "atualizada_em");
    return e;
  });
  // Reconciles the stored fields once all of them are read. A record saved as "executando" with a
  // valid receipt comes back as "concluida", with no resume on offer and no resume point. An
  // undone or blocked stage is kept by etapaEfetiva(), but the resume fields are cleared there
  // too.
  if (e && e->comprovante && e->comprovante->valido()) {
    e->etapa = e->etapaEfetiva();
    e->retomadaDisponivel = false;
    e->pontoSeguro.clear();
  }
  return e;
}

Json ExecucaoDaTarefa::toJson() const {
  Json o = Json::object();
  // Writes a text only when it is not empty; texto() gives an empty string back for the missing
  // key.
  auto se = [&](const char *k, const QString &v) {
    if (!v.isEmpty()) o[k] = json::u8(v);
  };
  // Stores the effective stage, not the raw member, so the written stage agrees with the receipt
  // written below.
  o["etapa"] = json::u8(etapaEfetiva());
  o["pedido"] = json::u8(pedido);
  // These three lists are written even when empty, unlike "mudancas_na_area".
  o["criterios"] = lista(criterios);
  o["evidencias"] = lista(evidencias);
  o["pendencias"] = lista(pendencias);
  o["exige_acao"] = exigeAcao;
  o["exige_alteracao"] = exigeAlteracao;
  o["exige_verificacao"] = exigeVerificacao;
  if (checkpoint) o["checkpoint"] = checkpoint->toJson();
  if (!trocasDeMotor.isEmpty()) {
    Json a = Json::array();
    for (const auto &t : trocasDeMotor) a.push_back(t.toJson());
    o["trocas_de_motor"] = std::move(a);
  }
  if (!diario.isEmpty()) {
    Json a = Json::array();
    for (const auto &r : diario) a.push_back(r.toJson());
    o["diario"] = std::move(a);
  }
  if (retomadaDisponivel) o["retomada_disponivel"] = true;
  se("ponto_seguro", pontoSeguro);
  // Present but empty is still written, because the member tells "no origin" apart from an empty
  // one.
  if (origemRetomadaId) o["origem_retomada_id"] = json::u8(*origemRetomadaId);
  // Zero is left out and reads back as 0.
  if (tentativasRetomada > 0) o["tentativas_retomada"] = tentativasRetomada;
  se("assinatura_bloqueio_anterior", assinaturaBloqueioAnterior);
  se("assinatura_progresso_anterior", assinaturaProgressoAnterior);
  se("tipo_area_isolada", tipoAreaIsolada);
  se("rotulo_area_isolada", rotuloAreaIsolada);
  se("destino_da_tarefa", destinoDaTarefa);
  se("estado_da_promocao", estadoDaPromocao);
  if (!mudancasNaArea.isEmpty()) o["mudancas_na_area"] = lista(mudancasNaArea);
  if (edicaoDireta) o["edicao_direta"] = true;
  if (comprovante) o["comprovante"] = comprovante->toJson();
  o["atualizada_em"] = atualizadaEm;
  return o;
}

QString ExecucaoDaTarefa::etapaEfetiva() const {
  // The person's undo comes after the receipt: its outcome, done or refused,
  // is what the turn is now.
  if (etapa == u"desfeita" || etapa == u"bloqueada") return etapa;
  // A valid receipt outranks whatever stage was recorded, so a turn left at "verificando" counts
  // as concluded.
  if (comprovante && comprovante->valido()) return QStringLiteral("concluida");
  return etapa;
}

// Uses the effective stage, so a recorded "executando" with a valid receipt is not in progress. A
// stage outside this list, including an unknown one, counts as not running; a new running stage
// has to be added here.
bool ExecucaoDaTarefa::emAndamento() const {
  static const QStringList emCurso = {
      QStringLiteral("analisando"), QStringLiteral("planejando"), QStringLiteral("executando"),
      QStringLiteral("verificando"), QStringLiteral("revisando"), QStringLiteral("recuperando")};
  return emCurso.contains(etapaEfetiva());
}
