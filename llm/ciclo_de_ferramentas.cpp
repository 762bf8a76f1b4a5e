/*
 * Runs one answer of a model that may ask for tools: it calls the model, runs what was asked, adds
 * calls and results to the history and calls again until an answer comes without calls. Both paths
 * work on a shared Execucao, which holds the history, the summed usage and the counters that stop
 * repetition; zadeComFerramentas fills it and picks the path. The path without tools calls again
 * just once, after an answer that is nothing but a truncation marker. Text is passed on as it
 * arrives, so a rejected answer has to be withdrawn by a later event.
 */
#include "llm/ciclo_de_ferramentas.h"

#include "data/base/texto.h"
#include "data/base/traducao.h"
#include "llm/contexto_interno.h"

#include <QElapsedTimer>
#include <QSet>
#include <QTimer>
#include <algorithm>
#include <limits>

using namespace std::chrono_literals;

static const QString kDesistencia = QStringLiteral(
    "Não consegui concluir mesmo depois de revisar as falhas automaticamente. O que deu certo foi preservado; "
    "confira abaixo o que ainda ficou pendente.");
static const QString kBloqueioTemporario = QStringLiteral(
    "ERRO: a verificacao temporaria entrou em repeticao e foi interrompida. Nao altere nem execute outro script em "
    ".vexora/tmp para contornar este bloqueio. Use validar_projeto, o runtime real do projeto ou a verificacao no "
    "navegador.");
static const QString kRedirecionar = QStringLiteral(
    "A validacao temporaria ja consumiu duas rodadas sem alterar o arquivo pedido pela pessoa. Nao edite nem execute "
    "novamente esse validador. Use validar_projeto e o runtime declarado pelo projeto; para HTML, use a verificacao "
    "no navegador. Se o projeto nao tiver validador nativo, remova o temporario e relate objetivamente a verificacao "
    "que foi possivel fazer, sem fabricar novas rodadas.");
static const QString kEsgotado =
    QStringLiteral("fallback_ferramentas_esgotadas: o ciclo de ferramentas atingiu o limite seguro de ");

// ---------------------------------------------------------------- pieces

QString assinaturaDoPedido(const PedidoFerramenta &p) {
  // Failures are counted under this key, so the same tool with other arguments starts from zero.
  return p.nome + u':' + json::qtexto(p.argumentos);
}

// Two results with the same key count as the same outcome. Above 512 characters just the first and
// last 256 are hashed, but the full length is part of the key: an output of 2000 characters hashes
// 513 and still carries "2000". A change in the middle that keeps the length goes unnoticed.
QString assinaturaDoProgresso(const PedidoFerramenta &p, const RespostaFerramenta &r) {
  QString t = r.diff.isEmpty() ? r.texto : r.diff;
  const qsizetype tamanho = t.size();
  if (t.size() > 512) t = t.left(256) + QChar(u'\0') + t.right(256);
  return assinaturaDoPedido(p) + u':' + QString::number(tamanho) + u':' + QString::number(texto::fnv1a(t));
}

// Searches nested lists and the values of objects, not their keys. Case and slashes are evened out
// first, so "C:\App\.Vexora\TMP\a.py" matches; the endsWith test catches the folder itself.
static bool textoTocaTemporaria(const Json &v) {
  if (v.is_string()) {
    QString s = QString::fromStdString(v.get<std::string>()).toLower();
    s.replace(u'\\', u'/');
    return s.contains(QLatin1String(".vexora/tmp/")) || s.endsWith(QLatin1String(".vexora/tmp"));
  }
  if (v.is_array() || v.is_object())
    for (const Json &x : v)
      if (textoTocaTemporaria(x)) return true;
  return false;
}

bool tocaAreaTemporaria(const PedidoFerramenta &p) { return textoTocaTemporaria(p.argumentos); }

// The vendor's counters are outside input: a sum past the range stops at
// its end instead of overflowing.
static qint64 _somaSaturada(qint64 a, qint64 b) {
  // The room left is compared before adding, because signed overflow is undefined in C++.
  constexpr qint64 teto = std::numeric_limits<qint64>::max(), piso = std::numeric_limits<qint64>::min();
  if (b > 0 && a > teto - b) return teto;
  if (b < 0 && a < piso - b) return piso;
  return a + b;
}

// Adds the usage of one model call to the running total. Integers and floats are summed, other
// values are replaced by the newest: {"a":10} with {"a":5,"b":"x"} gives {"a":15,"b":"x"}. A
// nested object is replaced whole, not summed inside. A call without usage leaves the total as it
// was.
std::optional<Json> _somarUso(const std::optional<Json> &acumulado, const std::optional<Json> &novo) {
  if (!novo || !novo->is_object()) return acumulado;
  if (!acumulado) return novo;
  Json soma = *acumulado;
  for (auto it = novo->begin(); it != novo->end(); ++it) {
    auto velho = soma.find(it.key());
    if (velho != soma.end() && velho->is_number() && it->is_number()) {
      // One float is enough to make the sum a double; reading it as qint64 would drop the
      // fraction.
      if (velho->is_number_float() || it->is_number_float()) *velho = velho->get<double>() + it->get<double>();
      else *velho = _somaSaturada(velho->get<qint64>(), it->get<qint64>());
    } else {
      soma[it.key()] = *it;
    }
  }
  return soma;
}

// Builds the history for the closing answer from the conversation as it was before the first
// round, plus one internal note. The messages with tool calls and their results are left out; the
// note lists the results instead.
std::vector<OutMessage> _historicoDeRecuperacao(const std::vector<OutMessage> &original,
                                                const std::vector<RespostaFerramenta> &resultados,
                                                const QString &motivo) {
  QStringList linhas;
  if (resultados.empty()) {
    linhas << QStringLiteral("- nenhuma ferramenta terminou ainda");
  } else {
    // Keeps the latest 48 results: with 60 of them, the list starts at index 12.
    const size_t inicio = resultados.size() > 48 ? resultados.size() - 48 : 0;
    for (size_t i = inicio; i < resultados.size(); ++i) {
      const auto &r = resultados[i];
      linhas << QStringLiteral("- ") + (r.ok ? QStringLiteral("SUCESSO") : QStringLiteral("FALHA")) + u' ' + r.nome +
                    QStringLiteral(": ") + resumirSaidaInterna(r.texto, 480);
    }
  }
  const QString corpo =
      QStringLiteral("[NOTA INTERNA DE RECUPERAÇÃO 0]\nResultados preservados das ferramentas:\n") + linhas.join(u'\n') +
      QStringLiteral("\nInstrução operacional:\nFaça agora a auditoria final, sem chamar novas ferramentas. Diga "
                     "objetivamente o que foi concluído com sucesso e o que ainda ficou pendente. As ferramentas foram "
                     "encerradas somente porque o ciclo ") +
      motivo +
      QStringLiteral("; isso não significa falta de acesso ou permissão da pessoa. Nunca alegue essa limitação e nunca "
                     "diga que terminou uma ação cuja ferramenta falhou.");
  std::vector<OutMessage> h = original;
  h.emplace_back(QStringLiteral("user"), blocoDeContextoInterno(corpo, QStringLiteral("recuperacao_ferramentas")));
  return h;
}

// The result never exceeds 4096 characters, so a text already compacted passes through unchanged
// next time. The 4093 leaves room for the three characters of the separator. With a header of 93
// characters, 4000 remain: 3000 from the start and 1000 from the end.
QString _compactarResultadoAntigo(const QString &original) {
  const QString t = texto::limparControlesDeTerminal(original);
  if (t.size() <= 4096) return t;
  const QString cabecalho = QStringLiteral("[Resultado antigo compactado pelo Vexora: ") +
                            QString::number(original.size()) +
                            QStringLiteral(" caracteres; início e fim preservados]\n");
  const qsizetype espaco = 4093 - cabecalho.size();
  const qsizetype inicio = espaco * 3 / 4;
  return cabecalho + t.left(inicio) + QStringLiteral("\n…\n") + t.right(espaco - inicio);
}

// Shortens tool results from before the person's latest message; later ones stay whole because the
// current task still rests on them. Works on a copy and reports how many results and characters
// were cut.
Compactacao _compactarResultadosAntigosDeFerramentas(const std::vector<OutMessage> &historico) {
  Compactacao c{historico, 0, 0};
  int limite = -1;
  for (int i = int(historico.size()) - 1; i >= 0; --i) {
    const OutMessage &m = historico[size_t(i)];
    // Notes the cycle itself adds also have the role "user", so they are skipped when looking for
    // the person's last message.
    if (m.role == QLatin1String("user") && !mensagemDeContextoInterno(m.texto)) {
      limite = i;
      break;
    }
  }
  // -1 means no message from the person was found and 0 that nothing comes before it; both leave
  // nothing old to shorten.
  if (limite <= 0) return c;
  struct Item {
    size_t m, r;
    qsizetype tamanho;
  };
  std::vector<Item> itens;
  qint64 estimativa = 0;
  for (size_t i = 0; i < size_t(limite); ++i) {
    if (historico[i].role != QLatin1String("tool")) continue;
    for (size_t r = 0; r < historico[i].respostas.size(); ++r) {
      const qsizetype n = historico[i].respostas[r].texto.size();
      itens.push_back({i, r, n});
      estimativa += n;
    }
  }
  std::vector<bool> marcado(itens.size(), false);
  bool algum = false;
  // Results above 12288 characters are cut whatever the total is. Each one is then counted as
  // 4096, the most it can still occupy.
  for (size_t k = 0; k < itens.size(); ++k)
    if (itens[k].tamanho > 12288) {
      marcado[k] = algum = true;
      estimativa -= itens[k].tamanho - 4096;
    }
  // If the total is still too high, the oldest go first and the loop stops as soon as it fits. Ten
  // results of 8000 make 80000; each cut saves 3904, so after eight the estimate is 48768 and the
  // last two stay whole.
  for (size_t k = 0; k < itens.size() && estimativa > 49152; ++k)
    if (!marcado[k] && itens[k].tamanho > 4096) {
      marcado[k] = algum = true;
      estimativa -= itens[k].tamanho - 4096;
    }
  if (!algum) return c;
  for (size_t k = 0; k < itens.size(); ++k) {
    if (!marcado[k]) continue;
    // The positions were taken from historico and hold for its copy, since no message or result is
    // added or removed.
    RespostaFerramenta &r = c.historico[itens[k].m].respostas[itens[k].r];
    const QString novo = _compactarResultadoAntigo(r.texto);
    c.caracteres += r.texto.size() - novo.size();
    r.texto = novo;
    // The images of a shortened result are dropped as well, though they do not enter the character
    // count.
    r.imagens.clear();
    ++c.resultados;
  }
  return c;
}

static bool ehTruncamento(const QString &buffer) {
  // The markers are short: a long answer is none of them, and is not
  // folded to lower case whole to find that out.
  qsizetype letras = 0;
  // Spaces are not counted, so padding cannot push a marker over the limit; the longest marker has
  // 30 such characters.
  for (const QChar c : buffer)
    if (!c.isSpace() && ++letras > 40) return false;
  // The whole answer must be the marker: one that merely quotes it is kept, and an empty answer is
  // not a truncation either.
  const QString n = buffer.trimmed().toLower().simplified();
  return n == QLatin1String("[conversation history truncated]") || n == QLatin1String("[conversation context truncated]") ||
         n == QLatin1String("[context history truncated]");
}

// Throwing the stored exception again is how its type is recovered; the last branch covers thrown
// values that are not exceptions.
static QString textoDoErro(const std::exception_ptr &e) {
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

// ---------------------------------------------------------------- the run

namespace {

// The state of one run, held by shared_ptr so that it lives as long as the coroutine that uses it.
// The counters outlast a single model call; what belongs to one call is in Leitura.
struct Execucao {
  CicloDeFerramentas c;
  std::vector<OutMessage> historico;
  // Stays as the caller sent it, since the recovery note is built on it after historico has grown.
  std::vector<OutMessage> historicoOriginal;
  std::vector<RespostaFerramenta> resultados;
  // Failures per call signature. A success removes the entry.
  QHash<QString, int> falhas;
  // Signatures of successful results already seen; a repeated one is not progress.
  QSet<QString> progressos;
  std::optional<Json> acumulado;
  int rodadas = 0;
  int semProgressoSeguidas = 0;
  int chamadas = 0;
  int truncamentos = 0;
  int auditorias = 0;
  int rodadasTemporarias = 0;
  bool bloqueioTemporario = false;
  bool recuperando = false;
  int resultadosCompactados = 0;
  qint64 caracteresCompactados = 0;
  QElapsedTimer cronometro;

  std::chrono::milliseconds decorrido() const {
    // A clock given by the caller replaces the real one, for checarTempo as well as for the limit
    // of a streaming call.
    if (c.relogio) return c.relogio();
    return std::chrono::milliseconds(cronometro.elapsed());
  }

  void checarTempo() const {
    // A duration of zero or less means no time limit.
    if (c.duracao.count() > 0 && decorrido() >= c.duracao)
      throw LlmException(kEsgotado + QString::number(c.duracao.count() / 60000) + QStringLiteral(" minuto(s)"));
  }

  std::vector<OutMessage> mensagensDaChamada() const { return historico; }

  std::optional<QString> sistemaDaChamada() const { return c.system; }

  // Builds the one closing event from the usage summed over all calls. The counter vexora_rodadas
  // holds finished model calls, not tool rounds, so two rounds and a final answer give 3. The
  // other counters appear only when above zero.
  LlmEvent doneFinal(bool cortada) const {
    Json uso = acumulado && acumulado->is_object() ? *acumulado : Json::object();
    uso["vexora_rodadas"] = chamadas;
    if (truncamentos > 0) uso["vexora_recuperacoes_truncamento"] = truncamentos;
    if (resultadosCompactados > 0) uso["vexora_resultados_compactados"] = resultadosCompactados;
    if (caracteresCompactados > 0) uso["vexora_caracteres_compactados"] = caracteresCompactados;
    return LlmEvent::done(uso, cortada);
  }

  void compactar() {
    Compactacao k = _compactarResultadosAntigosDeFerramentas(historico);
    historico = std::move(k.historico);
    resultadosCompactados += k.resultados;
    caracteresCompactados += k.caracteres;
    // Counted even when nothing could be shortened; the callers rely on it to give up at the
    // second truncation.
    ++truncamentos;
  }

  // Swaps the history for the recovery note and makes the next call go out without tools. The
  // counter of rounds is left alone, so the ceiling still applies during recovery.
  LlmEvent iniciarRecuperacao(const QString &motivo) {
    historico = _historicoDeRecuperacao(historicoOriginal, resultados, motivo);
    recuperando = true;
    return LlmEvent::raciocinio(QStringLiteral("\n🔎 Conferindo o que foi concluído antes de encerrar…\n"));
  }

  // The result of a call that is not run.
  static RespostaFerramenta recusada(const PedidoFerramenta &p, QString texto, QString rotulo) {
    RespostaFerramenta r;
    // The call's id is copied so that the refusal answers that call in the next request.
    r.id = p.id;
    r.nome = p.nome;
    r.ok = false;
    r.texto = std::move(texto);
    r.rotulo = std::move(rotulo);
    return r;
  }
};

LlmEvent reasoningDeRevisao() {
  return LlmEvent::raciocinio(QStringLiteral("\n🔄 ") +
                              traducao::traduzir(QStringLiteral("Revendo o que falhou e continuando automaticamente…")) +
                              u'\n');
}

// One model call, its events read into the round: deltas and other events
// pass on; calls, blocks and usage stay here.
struct Leitura {
  std::vector<PedidoFerramenta> chamadas;
  std::vector<Json> blocos;
  // Filled by caminhoSimples alone, which needs its cortada flag at the end.
  std::optional<LlmEvent> done;
  bool erro = false;

  // The deltas are kept as they came and joined once, when the round's text
  // is read: growing one string per delta moved a long answer many times.
  void acrescentar(const QString &delta) { _pedacos << delta; }
  const QString &texto() {
    // Joined pieces are cleared, so asking again costs nothing and later deltas can still be
    // added.
    if (!_pedacos.isEmpty()) {
      _texto += _pedacos.join(QString());
      _pedacos.clear();
    }
    return _texto;
  }

private:
  QStringList _pedacos;
  QString _texto;
};

// Each turn of the outer loop is one model call. Its answer leads to a round of tools, a recovery,
// a compaction after a truncation marker, another attempt after the audit, or the end. The shared
// pointers are taken by value so the coroutine keeps them between events.
FluxoLlm::Gerador caminhoComFerramentas(std::shared_ptr<Execucao> x, std::shared_ptr<Cancelamento> cancel) {
  x->cronometro.start();
  while (true) {
    x->checarTempo();
    const std::vector<OutMessage> mensagens = x->mensagensDaChamada();
    const std::optional<QString> sistema = x->sistemaDaChamada();
    std::vector<FerramentaSpec> ferramentas;
    // During recovery the list stays empty, which pushes the model to answer in text.
    if (!x->recuperando) ferramentas = x->c.ferramentas;
    FluxoLlm fluxo = x->c.transport->zade(x->c.apiKey, mensagens, x->c.modelo, x->c.options, x->c.profile, sistema,
                                          x->c.temperature, ferramentas);
    // The absolute limit also inside a call that streams for ever.
    bool estourou = false;
    // Declared after fluxo and estourou, which its handler refers to, so it is destroyed before
    // them.
    QTimer limite;
    limite.setSingleShot(true);
    QObject::connect(&limite, &QTimer::timeout, &limite, [&estourou, &fluxo] {
      estourou = true;
      fluxo.cancelar();
    });
    const auto resta = x->c.duracao - x->decorrido();
    // If the time ran out meanwhile, the remainder is negative; it is raised to 0 so the timer
    // fires at the next turn of the event loop.
    if (x->c.duracao.count() > 0) limite.start(std::max(resta, 0ms));
    // The handler refers to fluxo, which ends with this turn of the loop. It is replaced by
    // nullptr before a throw or the next turn, or a later cancel would reach a destroyed stream.
    cancel->aoCancelar([&fluxo] { fluxo.cancelar(); });

    Leitura l;
    while (true) {
      std::optional<LlmEvent> ev;
      std::exception_ptr falha;
      try {
        ev = co_await fluxo.proximo();
      } catch (...) {
        // Kept instead of handled here, because cancelling or running out of time may itself make
        // the stream fail. Cancellation is looked at first, then the time limit, and only then
        // does the error count as the stream's own.
        falha = std::current_exception();
      }
      if (cancel->cancelado()) co_return;
      if (estourou) {
        cancel->aoCancelar(nullptr);
        throw LlmException(kEsgotado + QString::number(x->c.duracao.count() / 1000) + QStringLiteral(" segundo(s)"));
      }
      if (falha) {
        cancel->aoCancelar(nullptr);
        std::rethrow_exception(falha);
      }
      if (!ev) break;
      if (ev->type == QLatin1String("ferramentas")) {
        // Calls from several events add up, while the blocks of the last event replace earlier
        // ones.
        for (auto &p : ev->pedidos) l.chamadas.push_back(std::move(p));
        l.blocos = std::move(ev->blocos);
        continue;
      }
      if (ev->type == QLatin1String("done")) {
        // The end of one call is not the end of the answer, so this event is held back and its
        // usage goes to the total that doneFinal sends.
        x->acumulado = _somarUso(x->acumulado, ev->usage);
        continue;
      }
      if (ev->type == QLatin1String("delta")) l.acrescentar(ev->text);
      const bool erro = ev->type == QLatin1String("error");
      co_yield std::move(*ev);
      if (cancel->cancelado()) co_return;
      if (erro) {
        // The error event has already been passed on; the run ends after it without a done event.
        l.erro = true;
        break;
      }
    }
    limite.stop();
    cancel->aoCancelar(nullptr);
    if (l.erro) co_return;
    ++x->chamadas;

    if (!l.chamadas.empty()) {
      // Checked before running, so the calls just asked for are neither run nor stored. With a
      // limit of 3, three rounds in a row without news are allowed and the fourth request starts
      // the recovery. Zero turns the check off.
      if (x->c.semProgresso >= 1 && x->semProgressoSeguidas >= x->c.semProgresso) {
        co_yield x->iniciarRecuperacao(QStringLiteral("repetiu as mesmas ferramentas sem resultado novo"));
        // Without this reset, a call asked for during recovery would start the recovery again at
        // once.
        x->semProgressoSeguidas = 0;
        if (cancel->cancelado()) co_return;
        continue;
      }
      // With voltas at 25, 25 rounds run and the next request starts a recovery. If the model
      // still asks for tools there, the run closes with the fixed text, so it cannot go on for
      // ever.
      if (x->rodadas >= x->c.voltas) {
        if (x->recuperando) {
          co_yield LlmEvent::delta(traducao::traduzir(kDesistencia));
          if (cancel->cancelado()) co_return;
          co_yield x->doneFinal(false);
          co_return;
        }
        co_yield x->iniciarRecuperacao(QStringLiteral("atingiu o teto seguro"));
        if (cancel->cancelado()) co_return;
        continue;
      }

      // A round.
      co_yield LlmEvent::ferramentas(l.chamadas, l.blocos);
      if (cancel->cancelado()) co_return;
      // Goes into the history before the tool message below, because each result answers a call
      // that must already be there.
      OutMessage assistente(QStringLiteral("assistant"), l.texto());
      assistente.pedidos = l.chamadas;
      assistente.blocos = l.blocos;
      x->historico.push_back(std::move(assistente));
      std::vector<RespostaFerramenta> daRodada;
      bool progresso = false;
      bool algumOk = false;
      for (const PedidoFerramenta &pedido : l.chamadas) {
        x->checarTempo();
        const QString assinatura = assinaturaDoPedido(pedido);
        const bool temporaria = tocaAreaTemporaria(pedido);
        // Tools that write or run something. While the block is on, other tools may still read the
        // temporary area.
        static const QSet<QString> kEscrevem = {QStringLiteral("escrever_arquivo"), QStringLiteral("editar_arquivo"),
                                                QStringLiteral("aplicar_patch"), QStringLiteral("rodar_comando"),
                                                QStringLiteral("rodar_em_segundo_plano")};
        RespostaFerramenta r;
        if (x->bloqueioTemporario && temporaria && kEscrevem.contains(pedido.nome)) {
          r = Execucao::recusada(pedido, kBloqueioTemporario, QStringLiteral("Validação temporária interrompida"));
        } else if (pedido.argumentosInvalidos) {
          // Never run with half its arguments (a stream cut inside them).
          r = Execucao::recusada(pedido,
                                 QStringLiteral("ERRO: os argumentos de ") + pedido.nome +
                                     QStringLiteral(" chegaram incompletos ou não formam um objeto JSON, então a "
                                                    "chamada não foi executada. Envie a chamada de novo com os "
                                                    "argumentos completos."),
                                 QStringLiteral("Argumentos incompletos: ") + pedido.nome);
        } else if (x->falhas.value(assinatura) < 2) {
          // Reached while this exact call has failed fewer than two times. An exception becomes a
          // failed result, so the model reads the error and the round goes on.
          std::exception_ptr falha;
          try {
            r = co_await x->c.executarFerramenta(pedido);
          } catch (...) {
            falha = std::current_exception();
          }
          if (falha)
            r = Execucao::recusada(pedido, QStringLiteral("Erro ao executar ") + pedido.nome + QStringLiteral(": ") +
                                               textoDoErro(falha),
                                   QStringLiteral("Falhou: ") + pedido.nome);
        } else {
          // A third identical call is not run. The refusal also counts as a failure, and only a
          // success would clear the count, so this signature stays blocked until the run ends.
          r = Execucao::recusada(pedido,
                                 QStringLiteral("ERRO: esta mesma chamada de ") + pedido.nome +
                                     QStringLiteral(" ja falhou duas vezes. Nao a repita com os mesmos argumentos. "
                                                    "Releia o erro anterior e corrija os argumentos ou use outra "
                                                    "verificacao segura."),
                                 QStringLiteral("Repetição bloqueada: ") + pedido.nome);
        }
        if (cancel->cancelado()) co_return;
        if (r.ok) {
          x->falhas.remove(assinatura);
          algumOk = true;
          const QString sp = assinaturaDoProgresso(pedido, r);
          // Progress needs a result not seen before, from a call outside the temporary area.
          // Reading an unchanged file twice counts the first time only.
          if (!x->progressos.contains(sp) && !temporaria) progresso = true;
          x->progressos.insert(sp);
        } else {
          x->falhas[assinatura] += 1;
        }
        // The round's copy goes to the model and the other to the audit and the recovery note. The
        // move into the event comes last because it empties r.
        daRodada.push_back(r);
        x->resultados.push_back(r);
        co_yield LlmEvent::acao(std::move(r));
        if (cancel->cancelado()) co_return;
      }
      OutMessage ferramenta(QStringLiteral("tool"), QString());
      ferramenta.respostas = std::move(daRodada);
      x->historico.push_back(std::move(ferramenta));
      // One new result outside the temporary area lifts the block and forgets the earlier
      // temporary rounds.
      if (progresso) {
        x->bloqueioTemporario = false;
        x->rodadasTemporarias = 0;
      } else if (algumOk) {
        // Counts rounds where something succeeded, nothing was new and at least one call touched
        // the temporary area. Rounds where everything failed are not counted here.
        const auto primeira = std::find_if(l.chamadas.begin(), l.chamadas.end(), tocaAreaTemporaria);
        if (primeira != l.chamadas.end()) {
          ++x->rodadasTemporarias;
          // The second such round adds one note for the model and starts the block; the flag keeps
          // the note from being repeated while the block lasts.
          if (x->rodadasTemporarias >= 2 && !x->bloqueioTemporario) {
            x->historico.emplace_back(QStringLiteral("user"),
                                      blocoDeContextoInterno(kRedirecionar, QStringLiteral("redirecionar_validacao_temporaria")));
            x->bloqueioTemporario = true;
          }
        }
      }
      x->semProgressoSeguidas = progresso ? 0 : x->semProgressoSeguidas + 1;
      ++x->rodadas;
      continue;
    }

    // No tools asked.
    if (ehTruncamento(l.texto())) {
      if (!l.texto().isEmpty()) {
        // The marker was already passed on as deltas, so the receiver is told how many characters
        // to take back.
        co_yield LlmEvent::retirarTexto(int(l.texto().size()));
        if (cancel->cancelado()) co_return;
      }
      // Old results are compacted once per run; if a marker comes again, trying once more would
      // change nothing.
      if (x->truncamentos >= 1) throw LlmException(QStringLiteral("resposta vazia"));
      x->compactar();
      co_yield reasoningDeRevisao();
      if (cancel->cancelado()) co_return;
      continue;
    }
    QStringList pendentes;
    // The audit sees every result of the run. It is skipped in recovery, where no tools are
    // offered to settle what is pending.
    if (!x->recuperando && x->c.auditarConclusao) pendentes = x->c.auditarConclusao(x->resultados);
    // At most two answers are sent back this way; a third is accepted even with items still
    // pending.
    if (!pendentes.isEmpty() && x->auditorias < 2) {
      if (!l.texto().isEmpty()) {
        co_yield LlmEvent::retirarTexto(int(l.texto().size()));
        if (cancel->cancelado()) co_return;
      }
      co_yield LlmEvent::raciocinio(QStringLiteral("\n🔎 Conferindo se a tarefa realmente terminou…\n"));
      if (cancel->cancelado()) co_return;
      // Withdrawn from the receiver but kept in the history, so the model knows which answer the
      // following note refers to.
      x->historico.emplace_back(QStringLiteral("assistant"), l.texto());
      QStringList corpo{QStringLiteral("A tarefa ainda não pode ser concluída. Resolva estas pendências usando as "
                                       "ferramentas disponíveis:")};
      for (const QString &p : pendentes) corpo << QStringLiteral("- ") + p;
      corpo << QStringLiteral("Depois confira novamente o resultado. Não diga que terminou antes disso.");
      x->historico.emplace_back(QStringLiteral("user"),
                                blocoDeContextoInterno(corpo.join(u'\n'), QStringLiteral("auditoria_conclusao")));
      ++x->auditorias;
      continue;
    }
    // A recovery without text would leave the person with nothing to read, so the fixed sentence
    // takes its place.
    if (x->recuperando && l.texto().trimmed().isEmpty()) {
      co_yield LlmEvent::delta(traducao::traduzir(kDesistencia));
      if (cancel->cancelado()) co_return;
    }
    co_yield x->doneFinal(false);
    co_return;
  }
}

// The path for a transport, model or request without tools: one call passed straight on, repeated
// once if the answer was a truncation marker.
FluxoLlm::Gerador caminhoSimples(std::shared_ptr<Execucao> x, std::shared_ptr<Cancelamento> cancel) {
  while (true) {
    const std::vector<OutMessage> mensagens = x->mensagensDaChamada();
    const std::optional<QString> sistema = x->sistemaDaChamada();
    FluxoLlm fluxo = x->c.transport->zade(x->c.apiKey, mensagens, x->c.modelo, x->c.options, x->c.profile, sistema,
                                          x->c.temperature, {});
    cancel->aoCancelar([&fluxo] { fluxo.cancelar(); });
    Leitura l;
    while (true) {
      std::optional<LlmEvent> ev;
      std::exception_ptr falha;
      try {
        ev = co_await fluxo.proximo();
      } catch (...) {
        falha = std::current_exception();
      }
      if (cancel->cancelado()) co_return;
      if (falha) {
        cancel->aoCancelar(nullptr);
        std::rethrow_exception(falha);
      }
      if (!ev) break;
      if (ev->type == QLatin1String("done")) {
        x->acumulado = _somarUso(x->acumulado, ev->usage);
        // Held until the stream ends, because the text may turn out to be a marker and then the
        // answer is not over.
        l.done = std::move(*ev);
        continue;
      }
      if (ev->type == QLatin1String("delta")) l.acrescentar(ev->text);
      const bool erro = ev->type == QLatin1String("error");
      co_yield std::move(*ev);
      if (cancel->cancelado()) co_return;
      if (erro) {
        l.erro = true;
        break;
      }
    }
    cancel->aoCancelar(nullptr);
    if (l.erro) co_return;
    ++x->chamadas;
    if (ehTruncamento(l.texto())) {
      if (!l.texto().isEmpty()) {
        co_yield LlmEvent::retirarTexto(int(l.texto().size()));
        if (cancel->cancelado()) co_return;
      }
      if (x->truncamentos >= 1) {
        // Reported as an event here, whereas the path with tools throws the same message.
        co_yield LlmEvent::erro(QStringLiteral("resposta vazia"));
        co_return;
      }
      x->compactar();
      co_yield reasoningDeRevisao();
      if (cancel->cancelado()) co_return;
      continue;
    }
    // If the transport sent no done event, none is made up.
    if (l.done) co_yield x->doneFinal(l.done->cortada);
    co_return;
  }
}

} // namespace

FluxoLlm zadeComFerramentas(CicloDeFerramentas ciclo) {
  auto x = std::make_shared<Execucao>();
  x->c = std::move(ciclo);
  // Two copies on purpose: the first grows with each round, the second stays untouched for a
  // recovery.
  x->historico = x->c.mensagens;
  x->historicoOriginal = x->c.mensagens;
  auto cancel = std::make_shared<Cancelamento>();
  // Gives null when the transport does not implement tools, and the run then takes the simple
  // path. An empty tool list or a model without tool support leads there too.
  auto *comFerramentas = dynamic_cast<TransporteDeFerramentas *>(x->c.transport.get());
  const bool caminho = comFerramentas && !x->c.ferramentas.empty() &&
                       comFerramentas->suportaFerramentas(x->c.profile, x->c.modelo);
  // The same cancel object goes to the coroutine and to the returned stream, so cancelling the
  // stream reaches the model call in progress.
  if (caminho) return FluxoLlm(caminhoComFerramentas(std::move(x), cancel), cancel);
  return FluxoLlm(caminhoSimples(std::move(x), cancel), cancel);
}
