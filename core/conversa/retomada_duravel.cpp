/*
 * Keeps the journal (diario) of an ExecucaoDaTarefa, where a tool call is opened as "iniciada" and
 * closed as "concluida" or "falhou", so that a turn cut short can go on without repeating its
 * effects. prepararInterrupcao turns entries still open into "incerta", and copiarParaRetomada
 * carries the journal into a new record. From a journal, efeitosProtegidos builds the map of calls
 * not to run again and notaDeRetomadaDuravel the text for the model. Hashes of the pending
 * problems and of the confirmed calls, compared across a resume, tell the brake whether anything
 * moved.
 */
#include "core/conversa/retomada_duravel.h"

#include "data/base/json.h"
#include "llm/contexto_interno.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <algorithm>

namespace {

QString sha256(const QString &texto) {
  return QString::fromLatin1(QCryptographicHash::hash(texto.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Keys in ascending UTF-16 code-unit order, at every depth.
Json canonico(const Json &v) {
  if (v.is_object()) {
    // The pairs point into v, so v must stay unchanged until the loop below has copied the values
    // through the recursive call.
    std::vector<std::pair<QString, const Json *>> itens;
    for (auto it = v.begin(); it != v.end(); ++it) itens.emplace_back(json::qs(it.key()), &it.value());
    std::sort(itens.begin(), itens.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    Json r = Json::object();
    for (const auto &[k, x] : itens) r[json::u8(k)] = canonico(*x);
    return r;
  }
  if (v.is_array()) {
    // Array order carries meaning and is kept: [1,2] and [2,1] give different signatures, while
    // objects inside an array still get their keys sorted.
    Json r = Json::array();
    for (const Json &x : v) r.push_back(canonico(x));
    return r;
  }
  return v;
}

RegistroDoDiario *entradaAberta(ExecucaoDaTarefa &e, const QString &id, const QString &assinatura) {
  for (qsizetype i = e.diario.size() - 1; i >= 0; --i) {
    RegistroDoDiario &d = e.diario[i];
    if (d.estado == u"iniciada" && (d.id == id || d.assinatura == assinatura)) return &d;
  }
  return nullptr;
}

RespostaFerramenta resultadoDe(const RegistroDoDiario &d) {
  RespostaFerramenta x;
  x.id = d.id;
  x.nome = d.ferramenta;
  x.ok = d.ok.value_or(false);
  x.texto = d.saida;
  x.rotulo = d.rotulo;
  x.detalhe = d.detalhe;
  x.diferenca = d.diferenca;
  x.diff = d.diff;
  return x;
}

// An entry with no recorded ok counts as not confirmed.
bool confirmada(const RegistroDoDiario &d) { return d.estado == u"concluida" && d.ok.value_or(false); }

// The family a problem belongs to, so that problems differing only in ids,
// paths or numbers are the same block.
QString familia(const QString &problema) {
  static const QRegularExpression espacos(QStringLiteral("\\s+"));
  static const QRegularExpression falhaEm(QStringLiteral("falha em ([a-z0-9_]+)"));
  static const QRegularExpression uuid(QStringLiteral("[a-f0-9]{8}(?:-[a-f0-9]{4}){3}-[a-f0-9]{12}"));
  static const QRegularExpression caminhoWindows(QStringLiteral("[a-z]:\\\\[^\\s|]+"),
                                                 QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression caminho(QStringLiteral("/[^\\s|]+"));
  static const QRegularExpression numero(QStringLiteral("\\b\\d+\\b"));
  // Lower case comes first because the phrases below and the uuid and "falha em" patterns are
  // written in lower case.
  QString t = problema.toLower();
  t.replace(espacos, QStringLiteral(" "));
  t = t.trimmed();
  const auto contem = [&t](std::initializer_list<const char *> l) {
    for (const char *x : l)
      if (t.contains(QString::fromUtf8(x))) return true;
    return false;
  };
  // The order of these tests matters. "conferir o resultado persistido" also contains "persist",
  // so this group has to be tried before the "persistencia" one or it would land in the wrong
  // family.
  if (contem({"não foram verificadas", "nao foram verificadas", "verificação depois", "verificacao depois",
              "conferir o resultado persistido"}))
    return QStringLiteral("verificacao_pendente");
  if (contem({"nenhuma ação material", "nenhuma acao material"})) return QStringLiteral("sem_acao_material");
  if (contem({"não foi recuperada", "nao foi recuperada"})) {
    // The tool name stays in the key, so failures of two tools are two blocks: "Falha em
    // rodar_testes não foi recuperada" gives "falha_nao_recuperada:rodar_testes".
    const QRegularExpressionMatch m = falhaEm.match(t);
    return QStringLiteral("falha_nao_recuperada:") + (m.hasMatch() ? m.captured(1) : QStringLiteral("ferramenta"));
  }
  if (contem({"persist", "checkpoint"})) return QStringLiteral("persistencia");
  if (contem({"interrompid"})) return QStringLiteral("interrupcao");
  // From the most specific pattern to the least: with numbers first, an all-digit group of a uuid
  // would become <n> and the uuid would no longer match. "Erro 12 em /src/a.cpp" ends as "erro <n>
  // em <caminho>". Digits joined to letters, as in "v2", stay.
  t.replace(uuid, QStringLiteral("<id>"));
  t.replace(caminhoWindows, QStringLiteral("<caminho>"));
  t.replace(caminho, QStringLiteral("<caminho>"));
  t.replace(numero, QStringLiteral("<n>"));
  return t;
}

// Hashes the list as a set: order, repeats and empty strings do not change the result. An empty
// list gives an empty string instead of the hash of nothing, and motivoParaFrearRetomada relies on
// that to tell "no block" from a block.
QString hashDaLista(QStringList l) {
  l.removeAll(QString());
  l.removeDuplicates();
  std::sort(l.begin(), l.end());
  return l.isEmpty() ? QString() : sha256(l.join(QLatin1Char('|')));
}

} // namespace

bool ferramentaDeAlteracao(const QString &f) {
  return f == u"escrever_arquivo" || f == u"editar_arquivo" || f == u"aplicar_patch" || f == u"remover_arquivo" ||
         f == u"editar_notebook" || f == u"linguagem_renomear";
}

QString assinaturaDuravel(const PedidoFerramenta &p) {
  // Arguments {"b":1,"a":2} and {"a":2,"b":1} go through canonico alike, so both calls share one
  // signature and the second can be answered from the first.
  return sha256(p.nome + QLatin1Char(':') + json::qtexto(canonico(p.argumentos)));
}

void iniciarNoDiario(ExecucaoDaTarefa &e, const PedidoFerramenta &p, qint64 agora, const QString &rotulo,
                     bool temEfeito) {
  RegistroDoDiario r;
  r.id = p.id;
  r.assinatura = assinaturaDuravel(p);
  r.ferramenta = p.nome;
  r.rotulo = rotulo.trimmed().isEmpty() ? p.nome : rotulo.trimmed();
  r.estado = QStringLiteral("iniciada");
  r.iniciouEm = agora;
  r.temEfeito = temEfeito;
  e.diario << r;
  e.atualizadaEm = agora;
}

void concluirNoDiario(ExecucaoDaTarefa &e, const PedidoFerramenta &p, const RespostaFerramenta &r, qint64 agora,
                      bool temEfeito) {
  const QString assinatura = assinaturaDuravel(p);
  // A call that was never opened gets its entry here, so the second search cannot return null. The
  // search is repeated after the append because the append may move the entries in memory.
  if (!entradaAberta(e, p.id, assinatura)) iniciarNoDiario(e, p, agora, r.rotulo, temEfeito);
  RegistroDoDiario &d = *entradaAberta(e, p.id, assinatura);
  d.estado = r.ok ? QStringLiteral("concluida") : QStringLiteral("falhou");
  d.concluiuEm = agora;
  d.ok = r.ok;
  // An empty label in the result keeps the one given when the call was opened.
  if (!r.rotulo.isEmpty()) d.rotulo = r.rotulo;
  d.saida = AcaoDaIa::cortar(r.texto);
  d.detalhe = AcaoDaIa::cortar(r.detalhe);
  d.diff = AcaoDaIa::cortar(r.diff);
  d.diferenca = r.diferenca;
  e.atualizadaEm = agora;
}

void registrarReutilizacaoNoDiario(ExecucaoDaTarefa &e, const PedidoFerramenta &p, const RespostaFerramenta &r,
                                   qint64 agora, bool temEfeito) {
  iniciarNoDiario(e, p, agora, r.rotulo, temEfeito);
  concluirNoDiario(e, p, r, agora, temEfeito);
  // concluirNoDiario searches from the end, so it has closed the entry just appended and last() is
  // that same one.
  e.diario.last().reutilizada = true;
}

void protegerEfeito(EfeitosProtegidos &mapa, const QString &ferramenta, const QString &assinatura,
                    const RespostaFerramenta &r) {
  if (ferramentaDeAlteracao(ferramenta))
    for (auto it = mapa.begin(); it != mapa.end();) it = it->second.ok ? mapa.erase(it) : std::next(it);
  // Stored after the purge, so the change itself stays protected. With a confirmed test and an
  // uncertain command in the map, a successful editar_arquivo drops the test, keeps the command,
  // whose ok is false, and adds itself.
  mapa[assinatura] = r;
}

EfeitosProtegidos efeitosProtegidos(const std::optional<ExecucaoDaTarefa> &e) {
  EfeitosProtegidos r;
  if (!e) return r;
  // A confirmed result before the last real change of the project's files
  // is stale: the change may have broken what it showed.
  qsizetype ultimaAlteracao = -1;
  for (qsizetype i = 0; i < e->diario.size(); ++i) {
    const RegistroDoDiario &d = e->diario[i];
    // A reused entry changed no file now, so it must not move this mark; counting it would drop
    // results that are still valid.
    if (!d.reutilizada && confirmada(d) && ferramentaDeAlteracao(d.ferramenta)) ultimaAlteracao = i;
  }
  for (qsizetype i = 0; i < e->diario.size(); ++i) {
    const RegistroDoDiario &d = e->diario[i];
    if (!d.temEfeito || d.assinatura.isEmpty() || d.reutilizada) continue;
    // With a test at 0, an edit at 1 and a test at 2, the mark is 1: entry 0 is dropped, 1 and 2
    // are kept. With no change the mark is -1 and every confirmed entry passes. Uncertain entries
    // ignore the mark. For equal signatures the later entry that qualifies replaces the earlier.
    if (confirmada(d) && i >= ultimaAlteracao) {
      RespostaFerramenta x = resultadoDe(d);
      x.ok = true;
      r[d.assinatura] = x;
    } else if (d.estadoIncerto()) {
      RespostaFerramenta x;
      x.id = d.id;
      x.nome = d.ferramenta;
      x.ok = false;
      x.texto = QStringLiteral(
          "AÇÃO NÃO REPETIDA: esta chamada estava em execução quando o app foi interrompido e o resultado é incerto. "
          "Inspecione o estado atual com uma ferramenta de leitura ou teste antes de continuar.");
      x.rotulo = QStringLiteral("Requer conferência: ") + d.rotulo;
      x.detalhe = d.detalhe;
      r[d.assinatura] = x;
    }
  }
  return r;
}

RespostaFerramenta respostaProtegida(const PedidoFerramenta &p, const RespostaFerramenta &g) {
  RespostaFerramenta r;
  // The id is that of the present call, not of the stored one, so the answer pairs with the
  // request the model has just made.
  r.id = p.id;
  r.nome = p.nome;
  r.ok = g.ok;
  r.texto = g.ok ? QStringLiteral("AÇÃO JÁ EXECUTADA E CONFIRMADA. Não repita. Resultado preservado: ") + g.texto
                 : g.texto;
  r.rotulo = (g.ok ? QStringLiteral("Preservado") : QStringLiteral("Conferir antes de agir")) + QStringLiteral(": ") +
             (g.rotulo.isEmpty() ? p.nome : g.rotulo);
  r.detalhe = g.detalhe;
  r.diferenca = g.diferenca;
  r.diff = g.diff;
  return r;
}

std::vector<RespostaFerramenta> resultadosDoDiario(const std::optional<ExecucaoDaTarefa> &e) {
  std::vector<RespostaFerramenta> r;
  if (!e) return r;
  for (const RegistroDoDiario &d : e->diario)
    if (d.terminou() && !d.reutilizada) r.push_back(resultadoDe(d));
  return r;
}

QString assinaturaDoProgresso(const ExecucaoDaTarefa &e) {
  QStringList l;
  // Reused answers and failures are no progress. Since hashDaLista drops repeats, confirming the
  // same call twice leaves the signature unchanged.
  for (const RegistroDoDiario &d : e.diario)
    if (confirmada(d) && !d.reutilizada) l << d.assinatura;
  return hashDaLista(l);
}

QString assinaturaDoBloqueio(const QStringList &problemas) {
  QStringList l;
  for (const QString &p : problemas) l << familia(p);
  return hashDaLista(l);
}

ExecucaoDaTarefa copiarParaRetomada(const ExecucaoDaTarefa &e, qint64 agora, const QString &mensagemId) {
  ExecucaoDaTarefa c;
  c.etapa = QStringLiteral("recuperando");
  c.pedido = e.pedido;
  c.exigeAcao = e.exigeAcao;
  c.exigeVerificacao = e.exigeVerificacao;
  c.checkpoint = e.checkpoint;
  c.pontoSeguro = e.pontoSeguro;
  c.criterios = e.criterios;
  c.evidencias = e.evidencias;
  c.trocasDeMotor = e.trocasDeMotor;
  // The whole journal goes along, so effects of earlier turns stay protected through a chain of
  // resumes.
  c.diario = e.diario;
  c.exigeAlteracao = false;
  c.retomadaDisponivel = false;
  c.origemRetomadaId = mensagemId;
  c.tentativasRetomada = e.tentativasRetomada + 1;
  // The old pendencias are not copied as a list; only their hash goes on, as the base for
  // comparison when the new turn stops.
  c.assinaturaBloqueioAnterior = assinaturaDoBloqueio(e.pendencias);
  c.assinaturaProgressoAnterior = assinaturaDoProgresso(e);
  c.atualizadaEm = agora;
  return c;
}

QString descreverPontoSeguro(const ExecucaoDaTarefa &e) {
  const RegistroDoDiario *incerta = nullptr;
  const RegistroDoDiario *ultima = nullptr;
  for (const RegistroDoDiario &r : e.diario) {
    if (r.estadoIncerto()) incerta = &r;
    if (r.terminou() && r.ok.value_or(false)) ultima = &r;
  }
  // An uncertain call outranks a confirmed one even when the confirmed one came later, because its
  // effect has to be checked first.
  if (incerta)
    return QStringLiteral("A última ação (") + incerta->rotulo +
           QStringLiteral(") não confirmou o resultado. A retomada vai primeiro conferir o estado atual e não "
                          "repetirá essa mesma chamada.");
  if (ultima)
    return QStringLiteral("Último ponto confirmado: ") + ultima->rotulo +
           QStringLiteral(". A retomada continua depois dele.");
  return QStringLiteral("Nenhuma ferramenta confirmou resultado. A retomada reavalia a tarefa desde o estado atual "
                        "do projeto.");
}

void prepararInterrupcao(Message &m, qint64 agora) {
  // The status changes just below, so a second call on the same message does nothing.
  if (m.role != u"assistant" || m.status != u"streaming") return;
  m.status = QStringLiteral("blocked");
  m.error = QStringLiteral("execucao_interrompida: o aplicativo fechou antes da confirmação final");
  m.updatedAt = agora;
  if (!m.execucao) return;
  ExecucaoDaTarefa &e = *m.execucao;
  for (RegistroDoDiario &r : e.diario) {
    if (r.estado != u"iniciada") continue;
    r.estado = QStringLiteral("incerta");
    r.concluiuEm = agora;
  }
  // Must follow the loop: the text depends on the entries already being marked "incerta".
  e.pontoSeguro = descreverPontoSeguro(e);
  e.etapa = QStringLiteral("interrompida");
  e.retomadaDisponivel = true;
  e.pendencias = QStringList{e.pontoSeguro};
  e.atualizadaEm = agora;
}

QString notaDeRetomadaDuravel(const ExecucaoDaTarefa &e) {
  QStringList linhas;
  for (const RegistroDoDiario &d : e.diario) {
    const QString estado = confirmada(d)      ? QStringLiteral("CONFIRMADO")
                           : d.estadoIncerto() ? QStringLiteral("INCERTO — VERIFICAR, NÃO REPETIR")
                                               : d.estado.toUpper();
    QString l = QStringLiteral("- ") + estado + QStringLiteral(": ") + d.rotulo;
    if (!d.saida.isEmpty()) l += QStringLiteral(" — ") + resumirSaidaInterna(d.saida);
    linhas << l;
  }
  const QString diario =
      linhas.isEmpty() ? QStringLiteral("- nenhum resultado de ferramenta foi persistido") : linhas.join(u'\n');
  const QString texto =
      QStringLiteral("[RETOMADA DURÁVEL INTERNA]\nObjetivo original: ") + e.pedido + QStringLiteral("\nPonto seguro: ") +
      e.pontoSeguro + QStringLiteral("\nDiário persistido:\n") + diario +
      QStringLiteral(
          "\nContinue a partir do estado REAL do projeto. Não repita efeitos confirmados. Para qualquer efeito "
          "incerto, primeiro leia ou teste o estado atual. Reuse verificações válidas e não recrie arquivos de teste "
          "temporários já executados. Não altere um arquivo apenas para produzir atividade. Se a mesma pendência "
          "continuar sem um caminho novo, encerre com um diagnóstico objetivo em vez de repetir o ciclo. Ao terminar, "
          "verifique o resultado e entregue uma conclusão objetiva.");
  return blocoDeContextoInterno(texto, QStringLiteral("retomada_duravel"));
}

std::optional<MotivoFreioRetomada> motivoParaFrearRetomada(const ExecucaoDaTarefa &e) {
  if (!e.origemRetomadaId || e.tentativasRetomada <= 0) return std::nullopt;
  const QString bloqueio = assinaturaDoBloqueio(e.pendencias);
  // If the last turn stopped on "Erro 12 em /a.cpp" and this one on "Erro 40 em /b.cpp", both
  // reduce to one family and the hashes agree. The brake then holds unless a new signature was
  // confirmed in between.
  if (!bloqueio.isEmpty() && bloqueio == e.assinaturaBloqueioAnterior &&
      assinaturaDoProgresso(e) == e.assinaturaProgressoAnterior)
    return MotivoFreioRetomada::bloqueioRepetido;
  // copiarParaRetomada adds one per resume, so a record copied from one with 2 attempts carries 3
  // and stops here, even if it made progress.
  if (e.tentativasRetomada >= 3) return MotivoFreioRetomada::tentativasEsgotadas;
  return std::nullopt;
}

QString textoDoFreioDeRetomada() {
  return QStringLiteral("A retomada foi pausada porque voltou ao mesmo bloqueio sem progresso verificável. Revise o "
                        "diário e envie uma nova orientação para mudar a estratégia.");
}

bool frearRetomadaRepetida(ExecucaoDaTarefa &e, qint64 agora, const QString &texto) {
  if (!e.retomadaDisponivel || !motivoParaFrearRetomada(e)) return false;
  e.retomadaDisponivel = false;
  if (!e.pendencias.contains(texto)) e.pendencias << texto;
  e.atualizadaEm = agora;
  return true;
}

void reconciliarConclusaoRemota(Message &recebida, Message &local) {
  if (!local.execucao || local.execucao->etapa != u"interrompida") return;
  if (recebida.role != u"assistant" || recebida.status != u"completed" || recebida.text().isEmpty()) return;
  ExecucaoDaTarefa &e = *local.execucao;
  const auto &r = recebida.execucao;
  // The proof must name this local message as its origin and carry a valid receipt with a hand-off
  // id. A missing piece sends the copy down the blocked path.
  const bool provada = r && r->origemRetomadaId == local.id && r->comprovante &&
                       !r->comprovante->idHandoff.isEmpty() && r->comprovante->valido();
  if (provada) {
    e.etapa = QStringLiteral("transferida");
    e.retomadaDisponivel = false;
    e.pontoSeguro = QStringLiteral("A conclusão foi reconciliada com o servidor.");
    e.pendencias.clear();
    e.atualizadaEm = recebida.updatedAt;
    return;
  }
  const QString problema = QStringLiteral("A conclusão remota chegou sem comprovante verificável do mesmo handoff. "
                                          "Confira o destino antes de retomar.");
  e.retomadaDisponivel = true;
  if (!e.pendencias.contains(problema)) e.pendencias << problema;
  ComprovanteDaTarefa c;
  c.estado = QStringLiteral("bloqueada");
  c.tipo = e.exigeVerificacao ? QStringLiteral("alteracao_codigo") : QStringLiteral("acao");
  c.persistenciaConfirmada = false;
  for (const RegistroDoDiario &d : e.diario) c.acoesConfirmadas += d.terminou() && d.ok.value_or(false) && d.temEfeito;
  c.geradoEm = recebida.updatedAt;
  c.falhas = {problema};
  c.pendencias = {problema};
  e.comprovante = c;
  e.atualizadaEm = recebida.updatedAt;
  recebida.status = QStringLiteral("blocked");
  recebida.error = QStringLiteral("handoff_sem_comprovante");
  // Done last, so the received copy takes the local record with the new pending problem and
  // receipt in it. The journal is then not lost when that copy is stored.
  recebida.execucao = local.execucao;
}
