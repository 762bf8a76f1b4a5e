/*
 * Turns the agent's actions and a task's record into the words, icons, colours and states its
 * cards draw, without touching widgets or changing its input. Tool names and stage ids are matched
 * as exact, case-sensitive strings, and the first rule that fits wins, so the order of the tests
 * is part of the result. The small tests feed the larger ones: the file-edit test decides what can
 * be previewed and which files a summary counts, and the evidence reader supplies the tones the
 * criteria are judged by. The header's stage is the one state carried between calls: the caller
 * keeps the returned value and hands it back on the next rebuild.
 */
#include "ui/zade/regras_dos_cartoes.h"

#include "core/conversa/traducao.h"
#include "core/ferramentas/despachante.h"
#include "data/base/traducao.h"
#include "ui/zade/regras_do_zade.h"

#include <QColor>
#include <QRegularExpression>
#include <QSet>

namespace cartoes {

namespace {

QString tr(const char *texto) { return traduzir(texto); }

using traducao::contagem;

bool algumContem(const QStringList &lista, const QString &trecho) {
  for (const QString &s : lista)
    if (s.contains(trecho)) return true;
  return false;
}

} // namespace

// Tests run from broad to exact: the prefix first, then substrings, then whole names. A name that
// fits several takes the earliest, so one that starts with "mcp" and also contains "terminal" gets
// the hub icon. A new tool whose name contains a listed fragment never reaches the exact names
// below.
Icone estiloDaFerramenta(const QString &f) {
  const auto eh = [&](std::initializer_list<const char16_t *> nomes) {
    for (const char16_t *n : nomes)
      if (f == QStringView(n)) return true;
    return false;
  };
  const auto contem = [&](std::initializer_list<const char16_t *> trechos) {
    for (const char16_t *t : trechos)
      if (f.contains(QStringView(t))) return true;
    return false;
  };
  const QString r = QStringLiteral("rounded"), o = QStringLiteral("outlined");
  if (f.startsWith(u"mcp")) return {QStringLiteral("hub"), o, 0xFF0F8A83};
  if (contem({u"comando", u"terminal"})) return {QStringLiteral("terminal"), r, azul};
  if (contem({u"imagem", u"aparelho"})) return {QStringLiteral("image"), o, 0xFFB87534};
  if (contem({u"pesquis", u"busca", u"navega", u"pagina"})) return {QStringLiteral("travel_explore"), o, 0xFF16858B};
  if (eh({u"ler_arquivo"})) return {QStringLiteral("description"), o, azul};
  if (eh({u"escrever_arquivo", u"editar_arquivo", u"aplicar_patch"})) return {QStringLiteral("edit_note"), r, verde};
  if (eh({u"criar_planilha", u"editar_planilha"})) return {QStringLiteral("table_chart"), o, verde};
  if (eh({u"criar_documento", u"editar_documento"})) return {QStringLiteral("article"), o, azul};
  if (eh({u"criar_apresentacao", u"editar_apresentacao"})) return {QStringLiteral("slideshow"), o, 0xFFB87534};
  if (eh({u"listar_pasta"})) return {QStringLiteral("folder"), o, 0xFFB87534};
  if (eh({u"remover_arquivo"})) return {QStringLiteral("delete_outline"), r, 0xFFB87534};
  if (eh({u"validar_projeto", u"plano_de_trabalho"})) return {QStringLiteral("fact_check"), o, verde};
  // Unknown and empty names end here, so the result has an icon name for any input.
  return {QStringLiteral("auto_awesome"), o, roxo};
}

// Failure is tested before the theme, so the error colour comes back exactly as given, even in the
// dark theme.
QRgb corDoIcone(QRgb base, bool falhou, bool escuro, QRgb corDeErro) {
  if (falhou) return corDeErro;
  if (!escuro) return base;
  // Each channel moves 30% of its distance to 255, and the added 0.5 rounds it: 132 becomes 132 +
  // 36.9 + 0.5, cut to 169. Alpha is left out of the mix.
  const auto mistura = [](int c) { return int(c + (255 - c) * 0.3 + 0.5); };
  return qRgba(mistura(qRed(base)), mistura(qGreen(base)), mistura(qBlue(base)), qAlpha(base));
}


// Finished and running tools are counted together, so two finished and one running give a title
// for three. Failures stay out of the header until nothing is running; then they fill the summary
// and set its error flag, whether the card is open or closed.
CabecalhoDeFerramentas cabecalhoDeFerramentas(const QList<AcaoDaIa> &acoes, const QStringList &emCurso, bool aberto) {
  CabecalhoDeFerramentas c;
  const bool rodando = !emCurso.isEmpty();
  const qsizetype total = acoes.size() + emCurso.size();
  qsizetype falhas = 0;
  for (const AcaoDaIa &a : acoes) falhas += a.ok ? 0 : 1;
  c.titulo = contagem(total, QStringLiteral("ferramenta"), QStringLiteral("ferramentas"));
  if (rodando) c.titulo = tr("Usando") + u' ' + c.titulo;
  // `last()` needs a list that is not empty, which `rodando` guarantees. An open card gets no
  // running summary and no spinner.
  if (rodando && !aberto) c.resumo = emCurso.last() + QStringLiteral("...");
  else if (!rodando && falhas >= 1) c.resumo = contagem(falhas, "falha", "falhas");
  c.resumoEmErro = !rodando && falhas >= 1;
  // A single tool's icon is used only when one action has finished and none is running; otherwise
  // the field stays empty.
  if (!rodando && acoes.size() == 1) c.ferramentaDoIcone = acoes.first().ferramenta;
  c.girando = rodando && !aberto;
  return c;
}

// Both ends of a jump pass through this clamp before the duration is worked out, so negative or
// huge counts can't overflow the arithmetic there.
qint64 alvoDoContador(qint64 linhas) { return std::clamp<qint64>(linhas, 0, 999999999); }

int duracaoDoContador(qint64 de, qint64 para) {
  const qint64 salto = std::abs(alvoDoContador(para) - alvoDoContador(de));
  // Nine milliseconds a line on top of 320, kept within 380 and 1450. A jump of 6 gives 374 and is
  // raised to 380, one of 50 gives 770, and from 126 lines on the upper limit holds.
  return int(std::clamp<qint64>(salto * 9 + 320, 380, 1450));
}

// The change text is required as well as the tool name, so a write that recorded no difference
// does not count as an edit. The preview test and the changed-file count in the task summary both
// depend on this.
bool acaoEhEdicaoDeArquivo(const AcaoDaIa &a) {
  if (a.diferenca.trimmed().isEmpty()) return false;
  return a.ferramenta == u"escrever_arquivo" || a.ferramenta == u"editar_arquivo" ||
         a.ferramenta == u"aplicar_patch" || a.ferramenta == u"remover_arquivo";
}

bool acaoExpansivel(const AcaoDaIa &a) {
  return !a.detalhe.trimmed().isEmpty() || !a.saida.trimmed().isEmpty() || !a.diff.trimmed().isEmpty();
}

bool podeTestar(const AcaoDaIa &a) {
  // For an edit action `detalhe` is read as the file's path, trimmed because the check is made on
  // the path itself.
  return a.ok && acaoEhEdicaoDeArquivo(a) && ehArquivoVisivel(a.detalhe.trimmed());
}

QString caminhoDeAreaParaExibicao(const QString &texto) {
  // Most texts hold no such path; this cheap search spares them the expression and returns them
  // unchanged.
  if (!texto.contains(u"areas_de_tarefa", Qt::CaseInsensitive)) return texto;
  // From the drive letter or the path's first separator: the words before
  // the path are not part of it.
  static const QRegularExpression padrao(
      QStringLiteral(R"((?:[A-Za-z]:)?[\\/](?:[^\\/\r\n]*[\\/])*?areas_de_tarefa[\\/][^\\/\r\n]+([\\/]))"),
      QRegularExpression::CaseInsensitiveOption);
  // The replacement covers everything up to the separator after the task's own folder, and that
  // separator is put back from the capture, so "\" or "/" stays as it was written. For
  // `C:\x\areas_de_tarefa\t1\src\a.cpp` the label is followed by `\src\a.cpp`. A path that stops
  // at the task's folder, with no separator after it, is not matched and stays whole.
  const QString troca = tr("Área temporária do Vexora") + QStringLiteral(" → ") + tr("Projeto");
  QString saida;
  qsizetype de = 0;
  auto it = padrao.globalMatch(texto);
  while (it.hasNext()) {
    const auto m = it.next();
    // Copies the text between the previous match and this one; `de` then moves past the match, so
    // several paths in one text are each replaced.
    saida += QStringView(texto).mid(de, m.capturedStart() - de);
    saida += troca + m.captured(1);
    de = m.capturedEnd();
  }
  // The rest after the last match, or the whole text when nothing matched.
  saida += QStringView(texto).mid(de);
  return saida;
}

// Keeps the first word found for each sign and ignores later ones, in whichever order they come.
// "+12 -3" gives "+12" and "-3", signs included; "+12" alone leaves the second part empty.
std::pair<QString, QString> partesDaDiferenca(const QString &texto) {
  QString mais, menos;
  for (const QString &p : texto.split(u' ')) {
    if (mais.isEmpty() && p.startsWith(u'+')) mais = p;
    if (menos.isEmpty() && p.startsWith(u'-')) menos = p;
  }
  return {mais, menos};
}

int tipoDaLinhaDoDiff(const QString &linha) {
  if (linha.startsWith(u'+')) return 1;
  if (linha.startsWith(u'-')) return -1;
  return 0;
}

// Sums only texts that hold both numbers, plus before minus: "+12 -3" and "+5 -0" give 17 and 3,
// while "+4" alone adds nothing.
std::pair<qint64, qint64> totais(const QList<AcaoDaIa> &edicoes) {
  static const QRegularExpression padrao(QStringLiteral(R"(\+(\d+)\s+-([0-9]+))"));
  qint64 mais = 0, menos = 0;
  for (const AcaoDaIa &a : edicoes) {
    const auto m = padrao.match(a.diferenca);
    if (!m.hasMatch()) continue;
    bool ok1 = false, ok2 = false;
    const qint64 x = m.captured(1).toLongLong(&ok1), y = m.captured(2).toLongLong(&ok2);
    // Past what a sum can hold, the number counts as unreadable.
    constexpr qint64 teto = qint64(1) << 52;
    // Each side is judged by itself, so an unreadable plus count does not discard a good minus
    // count.
    if (ok1 && x < teto) mais += x;
    if (ok2 && y < teto) menos += y;
  }
  return {mais, menos};
}

QString tituloDasEdicoes(qsizetype n) {
  if (n == 1) return tr("Editou 1 arquivo");
  return tr("Editou") + u' ' + contagem(n, QStringLiteral("arquivo"), QStringLiteral("arquivos"));
}

bool temRevisaoProfissional(const std::optional<ExecucaoDaTarefa> &e, bool temAsQuatroChamadas) {
  return temAsQuatroChamadas && !arquivosAlterados(e).isEmpty();
}

// A missing record and a record without a checkpoint both give an empty list, which is also what
// keeps the professional review from being offered.
QStringList arquivosAlterados(const std::optional<ExecucaoDaTarefa> &e) {
  QStringList r;
  if (!e || !e->checkpoint) return r;
  for (const ArquivoDoCheckpoint &a : e->checkpoint->arquivosDaRevisao()) r << a.caminho;
  return r;
}

std::optional<QList<PassoDoPlano>> PassoDoPlano::doUltimoPlano(const QList<AcaoDaIa> &acoes) {
  // Points into `acoes`, so it holds only while the list is alive and unchanged. The loop doesn't
  // stop at the first hit because the latest successful plan replaces the earlier ones.
  const AcaoDaIa *plano = nullptr;
  for (const AcaoDaIa &a : acoes)
    if (a.ferramenta == u"plano_de_trabalho" && a.ok) plano = &a;
  if (!plano) return std::nullopt;
  // The two-character break comes first in the alternation; otherwise "\r\n" would split twice and
  // leave an empty line between.
  static const QRegularExpression quebra(QStringLiteral("\r\n|\r|\n"));
  QList<PassoDoPlano> passos;
  for (const QString &bruta : plano->saida.split(quebra)) {
    const QString linha = bruta.trimmed();
    // Three characters of mark and at least one of text. A bare "[x]" is skipped, and so are lines
    // that start with no known mark.
    if (linha.size() < 4) continue;
    const QStringView marca = QStringView(linha).left(3);
    QString estado;
    if (marca == u"[x]") estado = QStringLiteral("feito");
    else if (marca == u"[>]") estado = QStringLiteral("fazendo");
    else if (marca == u"[ ]") estado = QStringLiteral("pendente");
    else continue;
    passos.push_back({linha.mid(3).trimmed(), estado});
  }
  // A latest plan with no readable step gives no plan at all; an older plan is not tried in its
  // place.
  if (passos.isEmpty()) return std::nullopt;
  return passos;
}

QRgb corDoTom(TomDaLinha tom, QRgb mudo, QRgb erro) {
  switch (tom) {
  case TomDaLinha::sucesso: return verde;
  case TomDaLinha::neutro: return mudo;
  case TomDaLinha::atencao: return ambar;
  case TomDaLinha::falha: return erro;
  }
  // Reached only by a value outside the enumerators, since each of them returns above.
  return mudo;
}

// Matches fragments anywhere in the lowercased text, so "Analyze" and "flutter analyze" both count
// through "analy".
bool ehVerificacao(const QString &texto) {
  const QString t = texto.toLower();
  for (const char16_t *p : {u"test", u"build", u"analy", u"lint", u"valid", u"verific", u"pytest", u"tsc"})
    if (t.contains(QStringView(p))) return true;
  return false;
}

// Gathers the facts from the receipt, the actions, the diary, the pending items and the evidence
// first, then judges each criterion by how its text starts. The result keeps the criteria's order
// and original wording. A valid receipt fulfils all of them, whatever the other facts say.
QList<ResultadoDoCriterio> estadoDosCriterios(const ExecucaoDaTarefa &e, const QList<AcaoDaIa> &acoes) {
  const auto &prova = e.comprovante;
  const bool valido = prova && prova->valido();
  const QString etapa = e.etapaEfetiva();
  const bool falhou = etapa == u"falhou" || etapa == u"bloqueada" || etapa == u"cancelada";
  // The three sources are simply added, so one action may be counted in more than one of them.
  // Only "at least one" is asked below; the sum is not a number to show.
  qint64 confirmadas = prova ? prova->acoesConfirmadas : 0;
  for (const AcaoDaIa &a : acoes) confirmadas += a.ok ? 1 : 0;
  for (const RegistroDoDiario &r : e.diario) confirmadas += r.estado == u"concluida" ? 1 : 0;
  QStringList problemas = prova ? prova->falhas : QStringList();
  // Pending items are recognised by their wording, case included. Changing these phrases where the
  // items are written, and not here, would hide the problem from the criteria.
  for (const QString &p : e.pendencias)
    if (p.contains(u"não foi recuperada") || p.contains(u"falhou")) problemas << p;
  const bool pendenteSemVerificar = algumContem(e.pendencias, QStringLiteral("ainda não foram verificadas"));
  bool verificado = false;
  // The receipt's checks are enough; evidence is read only without them. A line must then both
  // read as a success and name a check: "OK · npm test" counts, "OK · npm test: falhou" does not.
  if (prova && !prova->verificacoes.isEmpty()) verificado = true;
  else
    for (const QString &ev : e.evidencias)
      if (lerEvidencia(ev).tom == TomDaLinha::sucesso && ehVerificacao(ev)) verificado = true;
  const bool protegido =
      (e.checkpoint && !e.checkpoint->arquivos.isEmpty()) || (prova && !prova->arquivosPersistidos.isEmpty());

  QList<ResultadoDoCriterio> r;
  for (const QString &criterio : e.criterios) {
    // Only the comparison is lowercased; `criterio` itself goes into the result. In the branch for
    // "verificar", changes still unverified outrank a passed check, and a passed check fulfils the
    // criterion only when there are no problems.
    const QString c = criterio.toLower();
    EstadoDoCriterio s;
    if (valido) s = EstadoDoCriterio::cumprido;
    else if (c.startsWith(u"atender ao pedido"))
      s = falhou || !problemas.isEmpty() ? EstadoDoCriterio::naoCumprido : EstadoDoCriterio::naoVerificado;
    else if (c.startsWith(u"executar"))
      s = confirmadas >= 1 ? EstadoDoCriterio::cumprido
          : falhou         ? EstadoDoCriterio::naoCumprido
                           : EstadoDoCriterio::naoVerificado;
    else if (c.startsWith(u"proteger"))
      s = protegido ? EstadoDoCriterio::cumprido : EstadoDoCriterio::naoVerificado;
    else if (c.startsWith(u"verificar"))
      s = pendenteSemVerificar                  ? EstadoDoCriterio::naoCumprido
          : verificado && problemas.isEmpty() ? EstadoDoCriterio::cumprido
          : !problemas.isEmpty()              ? EstadoDoCriterio::naoCumprido
                                              : EstadoDoCriterio::naoVerificado;
    else s = falhou ? EstadoDoCriterio::naoCumprido : EstadoDoCriterio::naoVerificado;
    r.push_back({s, criterio});
  }
  return r;
}

// Tries the process sentence, then the "OK" and "FALHA" prefixes; any other text is shown trimmed
// in the neutral tone. "Tarefa t7 terminou com código 0." becomes a success naming t7, and any
// other code, "desconhecido" included, a failure that shows the code.
Linha lerEvidencia(const QString &bruto) {
  const QString texto = bruto.trimmed();
  static const QRegularExpression processo(
      QStringLiteral(R"(^Tarefa (\S+) terminou com código (-?\d+|desconhecido)\.?$)"));
  if (const auto m = processo.match(texto); m.hasMatch()) {
    const QString id = m.captured(1), codigo = m.captured(2);
    if (codigo == u"0") return {tr("Processo") + u' ' + id + u' ' + tr("terminou bem"), TomDaLinha::sucesso};
    return {tr("Processo") + u' ' + id + u' ' + tr("terminou com erro") + QStringLiteral(" (") + tr("saída") + u' ' +
                codigo + u')',
            TomDaLinha::falha};
  }
  static const QString ok = QStringLiteral("OK · "), falha = QStringLiteral("FALHA · ");
  if (texto.startsWith(ok)) {
    const QString resto = texto.mid(ok.size()).trimmed();
    // An ending can overrule the "OK" prefix: "OK · npm test: falhou" becomes "npm test — falhou"
    // with the failure tone, and ": parada" gives the neutral one. The greedy group splits at the
    // last colon that fits, so colons inside a command stay in its text.
    static const QRegularExpression parada(QStringLiteral(R"(^(.*):\s*(falhou|parada)$)"));
    if (const auto m = parada.match(resto); m.hasMatch()) {
      const bool falhou = m.captured(2) == u"falhou";
      return {m.captured(1).trimmed() + QStringLiteral(" — ") + tr(falhou ? "falhou" : "parada"),
              falhou ? TomDaLinha::falha : TomDaLinha::neutro};
    }
    return {resto, TomDaLinha::sucesso};
  }
  if (texto.startsWith(falha)) return {texto.mid(falha.size()).trimmed(), TomDaLinha::falha};
  return {texto, TomDaLinha::neutro};
}

// The persistence line is always present and first, so the list is never empty. The others appear
// only when the receipt has something to put in them.
QList<Linha> itensDoResumoVerificavel(const ComprovanteDaTarefa &c) {
  QList<Linha> r;
  r.push_back(c.persistenciaConfirmada ? Linha{tr("Persistência confirmada"), TomDaLinha::sucesso}
                                       : Linha{tr("Persistência não confirmada"), TomDaLinha::falha});
  if (c.acoesConfirmadas > 0)
    r.push_back({contagem(c.acoesConfirmadas, "ação confirmada", "ações confirmadas"), TomDaLinha::sucesso});
  if (!c.arquivosPersistidos.isEmpty())
    r.push_back({contagem(c.arquivosPersistidos.size(), "arquivo persistido", "arquivos persistidos") +
                     QStringLiteral(": ") + c.arquivosPersistidos.join(QStringLiteral(", ")),
                 TomDaLinha::sucesso});
  for (const QString &v : c.verificacoes) r.push_back({tr("Verificado") + QStringLiteral(" · ") + v, TomDaLinha::sucesso});
  // The warning is for code changes alone, and a transferred task is spared it; that one gets the
  // handoff line at the end instead.
  if (c.tipo == u"alteracao_codigo" && c.verificacoes.isEmpty() && c.estado != u"transferida")
    r.push_back({tr("Nenhuma verificação aprovada depois da última alteração"), TomDaLinha::atencao});
  for (const QString &f : c.falhas) r.push_back({f, TomDaLinha::falha});
  if (c.estado == u"transferida") r.push_back({tr("Handoff recuperável"), TomDaLinha::neutro});
  return r;
}

bool etapaEmExecucao(const QString &e) {
  return e == u"analisando" || e == u"planejando" || e == u"executando" || e == u"verificando" ||
         e == u"revisando" || e == u"recuperando";
}

bool etapaFinal(const QString &e) { return e == u"concluida" || e == u"desfeita"; }

// Once a final stage has been seen, a later record with a stage that isn't final leaves the header
// alone: after "concluida", "verificando" changes nothing. Another final stage still replaces it,
// which is how "concluida" turns into "desfeita".
EtapaVista etapaAposReconstruir(const EtapaVista &antes, const QString &efetiva) {
  if (etapaFinal(efetiva)) return {efetiva, true};
  if (antes.conclusaoVista) return antes;
  return {efetiva, false};
}

VisualDoCabecalho visualDoCabecalho(const EtapaVista &v, const QString &efetiva, bool transmitindo) {
  const QString r = QStringLiteral("rounded");
  // Comes before the streaming test so that a card already seen finished doesn't spin again.
  // "desfeita" also carries `conclusaoVista`, so it is excluded here to reach its own icon below.
  if (v.conclusaoVista && v.etapa != u"desfeita") return {{QStringLiteral("task_alt"), r, verde}, TomDaLinha::sucesso};
  // The spinner follows the record's current stage, while the tests below use the stage being
  // shown.
  if (transmitindo && etapaEmExecucao(efetiva)) {
    VisualDoCabecalho c{estiloDaFerramenta(QStringLiteral("validar_projeto")), TomDaLinha::neutro};
    c.girando = true;
    return c;
  }
  if (v.etapa == u"falhou") {
    // Colour 0 is not meant to be drawn: `falhou` is what tells the caller to take the error
    // colour, as `corDoIcone` does.
    VisualDoCabecalho c{{QStringLiteral("error_outline"), r, 0}, TomDaLinha::falha};
    c.falhou = true;
    return c;
  }
  if (v.etapa == u"transferida") return {{QStringLiteral("redo"), r, azul}, TomDaLinha::neutro};
  if (v.etapa == u"desfeita") return {{QStringLiteral("undo"), r, azul}, TomDaLinha::neutro};
  if (v.etapa == u"cancelada") return {{QStringLiteral("block"), r, azul}, TomDaLinha::neutro};
  // Takes whatever is left, including a running stage with nothing streaming, which the title
  // describes as stopped or ready to resume.
  return {{QStringLiteral("pause_circle_outline"), r, ambar}, TomDaLinha::atencao};
}

QString tituloVisivel(const ExecucaoDaTarefa &e, const EtapaVista &v, bool transmitindo) {
  // A stage that should be in progress while no answer streams means the run was interrupted, so
  // the stage's own label would mislead. `retomadaDisponivel` picks between the two texts.
  if (!transmitindo && etapaEmExecucao(e.etapaEfetiva()))
    return tr(e.retomadaDisponivel ? "Execução pronta para retomar" : "Parou antes de terminar");
  return zade::rotuloDaEtapa(v.etapa);
}

QString resumoDaTarefa(const ExecucaoDaTarefa &e, const QList<AcaoDaIa> &acoes) {
  QStringList partes;
  // With a receipt the summary comes from it alone and `acoes` is not read; the counting below is
  // for tasks that have none.
  if (const auto &p = e.comprovante) {
    partes << tr(p->persistenciaConfirmada ? "Persistência confirmada" : "Persistência não confirmada");
    if (!p->arquivosPersistidos.isEmpty())
      partes << contagem(p->arquivosPersistidos.size(), "arquivo persistido", "arquivos persistidos");
    if (!p->verificacoes.isEmpty())
      partes << contagem(p->verificacoes.size(), "verificação aprovada", "verificações aprovadas");
    if (p->estado == u"transferida") partes << tr("Handoff recuperável");
    return partes.join(QStringLiteral(" · "));
  }
  qint64 ok = 0, falhas = 0;
  QSet<QString> arquivos;
  for (const AcaoDaIa &a : acoes) {
    if (!a.ok) {
      ++falhas;
      continue;
    }
    ++ok;
    const QString d = a.detalhe.trimmed();
    // A set, so repeated edits of one path count once: three successful actions, two of them edits
    // of the same file, give three confirmed actions and one changed file.
    if (acaoEhEdicaoDeArquivo(a) && !d.isEmpty()) arquivos.insert(d);
  }
  if (ok > 0) partes << contagem(ok, "ação confirmada", "ações confirmadas");
  if (!arquivos.isEmpty()) partes << contagem(arquivos.size(), "arquivo alterado", "arquivos alterados");
  if (falhas > 0) partes << contagem(falhas, "falha", "falhas");
  // With nothing to count, the card falls back to the person's request.
  if (partes.isEmpty()) return e.pedido;
  return partes.join(QStringLiteral(" · "));
}

QString rotuloDaPromocao(const QString &estado) {
  // The table lives as long as the program, so it holds the untranslated words and `tr` runs at
  // each call; storing translated text would freeze the language of the first call. An unknown
  // state is returned as it came.
  static const QList<std::pair<QString, const char *>> rotulos{
      {QStringLiteral("trabalhando"), "Trabalhando na área isolada"},
      {QStringLiteral("conferindo"), "Conferindo o destino"},
      {QStringLiteral("aplicando"), "Aplicando ao projeto"},
      {QStringLiteral("aplicada"), "Aplicada ao projeto"},
      {QStringLiteral("preservada"), "Área preservada para revisão"},
      {QStringLiteral("conflito"), "Conflito preservado"},
      {QStringLiteral("direta"), "Edição direta no projeto"},
  };
  for (const auto &[chave, rotulo] : rotulos)
    if (chave == estado) return tr(rotulo);
  return estado;
}

QString rotuloEstadoDiario(const QString &estado) {
  if (estado == u"concluida") return tr("Confirmado");
  if (estado == u"falhou") return tr("Falhou");
  if (estado == u"incerta") return tr("Estado incerto");
  if (estado == u"preservada") return tr("Preservado");
  // Any state not named above, unknown ones included, reads as still running.
  return tr("Em execução");
}

QString rotuloDaMudanca(const QString &entrada) {
  // A letter, a tab and a path: "A\tsrc/x.cpp" gives "criado · src/x.cpp". Splitting yields at
  // least one part even for empty text, so `first()` is valid. Later tabs are joined back into the
  // path, and an entry with no tab is shown whole as "editado".
  const QStringList partes = entrada.split(u'\t');
  const QString letra = partes.first();
  const QString caminho = partes.size() >= 2 ? partes.mid(1).join(u'\t') : entrada;
  const char *palavra = letra == u"A" ? "criado" : letra == u"D" ? "removido" : "editado";
  return tr(palavra) + QStringLiteral(" · ") + caminho;
}

QString estadoDaTarefaLonga(const QString &estado) {
  static const QList<std::pair<QString, const char *>> textos{
      {QStringLiteral("ativa"), "em andamento"},
      {QStringLiteral("aguardandoTarefa"), "aguardando processo"},
      {QStringLiteral("aguardandoRede"), "aguardando rede"},
      {QStringLiteral("aguardandoSsh"), "aguardando SSH"},
      {QStringLiteral("pausada"), "pausada"},
      {QStringLiteral("concluida"), "concluída"},
      {QStringLiteral("limiteAtingido"), "no limite"},
      {QStringLiteral("parada"), "descartada"},
  };
  for (const auto &[chave, texto] : textos)
    if (chave == estado) return tr(texto);
  return estado;
}

// Reaching the limit counts as paused. "concluida" and "parada" belong neither here nor to the
// running group, so "not paused" does not mean "running".
bool tarefaLongaPausada(const QString &e) { return e == u"pausada" || e == u"limiteAtingido"; }

bool tarefaLongaRodando(const QString &e) {
  return e == u"ativa" || e == u"aguardandoTarefa" || e == u"aguardandoRede" || e == u"aguardandoSsh";
}

// Negative times count as zero and fractions of a second are dropped. 3725000 ms is 3725 s: h = 1,
// m = 62 - 60 = 2, s = 3725 - 3720 = 5, shown as "1h 2min" because seconds are left out from one
// hour on. 65000 ms gives "1min 5s" and 42000 ms "42s".
QString tempo(qint64 ms) {
  const qint64 seg = std::max<qint64>(0, ms) / 1000;
  const qint64 h = seg / 3600, m = seg / 60 - 60 * h, s = seg - 60 * (seg / 60);
  if (h > 0) return QStringLiteral("%1h %2min").arg(h).arg(m);
  if (m < 1) return QStringLiteral("%1s").arg(s);
  return QStringLiteral("%1min %2s").arg(m).arg(s);
}

} // namespace cartoes
