/*
 * Runs the start and the exit of the application through the hooks in _g, testing that each exists
 * before calling it. executarBlocoGuardado loads the version and then the state, and turns
 * exceptions into a result; registrarPronto logs the times it measured, and iniciarDepoisDoQuadro
 * launches services whose failures only reach the console. On the way out, confirmarSaidaDoVexora
 * asks about running work and limpezaAntesDeSair shuts things down in order. The remaining
 * functions build notices, titles and window geometry, mostly without touching the object's state.
 */
#include "core/shell/arranque.h"

#include "core/shell/idioma.h"
#include "core/shell/processo.h"
#include "core/shell/relato_automatico.h"
#include "data/arquivos/arquivo_atomico.h"
#include "data/arquivos/log_local.h"
#include "data/base/guarda.h"
#include "data/base/texto.h"
#include "data/base/console.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <cmath>

namespace {

QString plataforma() {
#if defined(_WIN32)
  return QStringLiteral("windows");
#else
  return QStringLiteral("linux");
#endif
}

// Starts a service without waiting; its failure leaves one console line.
QCoro::Task<void> semEsperar(GanchosDoArranque::Passo passo, const char *nome) {
  // passo is taken by value so the callable and its captures live in the coroutine frame until it
  // ends, since callers drop the task. nome is only a pointer and must outlast the step; the
  // callers pass literals.
  if (!passo) co_return;
  try {
    co_await passo();
  } catch (const std::exception &e) {
    console::escrever(QStringLiteral("arranque"), QString::fromUtf8(nome) + QStringLiteral(" falhou: ") + QString::fromUtf8(e.what()));
  }
}

// Takes a reference and lets exceptions through, so the caller must keep the function alive until
// the await ends and handle its failure.
QCoro::Task<void> aguardar(const GanchosDoArranque::Passo &passo) {
  if (passo) co_await passo();
}

} // namespace

Arranque::Arranque(GanchosDoArranque ganchos, QObject *parent)
    : QObject(parent), _g(std::move(ganchos)) {
  // total_ms in registrarPronto counts from this construction.
  _total.start();
}

void Arranque::instalarGanchosDeErro() {
  ArquivoAtomico::relator = [](const QString &evento, const Json &dados) {
    LogLocal::instance().registrar(evento, QStringLiteral("erro"), dados);
  };
}

// The log keeps the message and the stack; onde and tipo go only to the automatic report.
void Arranque::registrarErroSolto(const QString &evento, const QString &erro, const QString &pilha,
                                  const QString &onde, const QString &tipo) {
  LogLocal::instance().registrar(evento, QStringLiteral("erro"),
                                 Json{{"erro", json::u8(erro)}, {"pilha", json::u8(pilha)}});
  RelatoAutomatico::instance().contar(erro, pilha, onde, tipo);
}

QCoro::Task<ResultadoDoArranque> Arranque::executarBlocoGuardado(
    bool flutuante, std::optional<ConfigJanelaFlutuante> config) {
  // The object may be destroyed during an await; "encerrado" is the result prepared for that case.
  Guarda eu(this, ResultadoDoArranque{false, QStringLiteral("encerrado"), {}});
  try {
    LogLocal::instance().registrar(QStringLiteral("aplicativo_inicio"), QStringLiteral("info"),
                                   Json{{"janela_flutuante", flutuante}});
    QElapsedTimer cron;
    cron.start();
    if (_g.transportes.carregarVersao) {
      GUARDADO(eu, const auto v = co_await _g.transportes.carregarVersao());
      _versao = v.first;
      _build = v.second;
    } else {
      _versao = QCoreApplication::applicationVersion();
      _build = QStringLiteral("0");
    }
    // restart returns the time so far and sets the clock to zero, so _bootMs below covers the boot
    // alone.
    _versaoMs = cron.restart();
    // Must finish before the welcome check below, which reads the state. If it throws, the rest of
    // the start is skipped and the message goes into the result.
    GUARDADO(eu, co_await aguardar(_g.estado.boot));
    _bootMs = cron.elapsed();

    Processo::atual().passouDasBoasVindas =
        (_g.estado.configurado && _g.estado.configurado()) ||
        (_g.preferencias.pulaBoasVindas && _g.preferencias.pulaBoasVindas());

    if (flutuante && config) {
      const QString id = config->conversationId;
      if (_g.estado.abrirConversaFlutuante) {
        GUARDADO(eu, co_await _g.estado.abrirConversaFlutuante(id));
      }
      auto *t = new QTimer(this);
      t->setInterval(2000);
      // The id is captured by value because config belongs to the coroutine frame, which ends long
      // before the timer. As a child of this object the timer stops with it.
      connect(t, &QTimer::timeout, this, [this, id] {
        if (!_g.estado.recarregarConversaExterna) return;
        semEsperar([this, id] { return _g.estado.recarregarConversaExterna(id); }, "recarga da conversa");
      });
      t->start();
    }

    if (_g.atualizacoes.ganchosDoAtualizador) {
      // The callbacks hold their own copy of the hooks, so they do not need this object to be
      // alive.
      const GanchosDoArranque g = _g;
      _g.atualizacoes.ganchosDoAtualizador(
          [g] { return g.estado.algoAndando ? g.estado.algoAndando() : false; },
          [g]() -> QCoro::Task<void> {
            // The state closes last, after the browser integration and the local AI have stopped.
            co_await aguardar(g.navegador.parar);
            co_await aguardar(g.iaLocal.encerrar);
            co_await aguardar(g.estado.encerrar);
          });
    }
    // Not awaited: a slow or failing load of either one does not delay or change the successful
    // result.
    semEsperar(_g.permissoes.carregar, "permissoes");
    semEsperar(_g.areaDeTrabalho.carregar, "area de trabalho");
    co_return ResultadoDoArranque{};
  } catch (const std::exception &e) {
    co_return ResultadoDoArranque{false, QString::fromUtf8(e.what()), {}};
  } catch (...) {
    co_return ResultadoDoArranque{false, QStringLiteral("erro desconhecido"), {}};
  }
}

void Arranque::registrarPronto(bool flutuante) {
  LogLocal::instance().registrar(QStringLiteral("aplicativo_pronto"), QStringLiteral("info"),
                                 Json{{"total_ms", _total.elapsed()},
                                      {"versao", json::u8(_versao + QLatin1Char('+') + _build)},
                                      {"versao_ms", _versaoMs},
                                      {"boot_ms", _bootMs},
                                      {"plataforma", json::u8(plataforma())},
                                      {"janela_flutuante", flutuante}});
}

// A floating window starts only the browser integration; the other three services belong to the
// main window's process.
void Arranque::iniciarDepoisDoQuadro(bool flutuante) {
  if (!flutuante) {
    semEsperar(_g.iaLocal.iniciar, "ia local");
    semEsperar(_g.provedores.iniciar, "atualizador de provedores");
    semEsperar(_g.recebidos.iniciar, "compartilhado");
  }
  semEsperar(_g.navegador.iniciar, "integracao do navegador");
}

// Answers true only when leaving is allowed: no chat is working, or the person confirmed. Without
// a way to ask, or when the alert closes with no choice, the answer is false and the application
// stays open.
QCoro::Task<bool> Arranque::confirmarSaidaDoVexora(
    std::function<void()> mostrarJanela,
    std::function<QCoro::Task<std::optional<bool>>(int)> abrirAlerta) {
  const int n = _g.estado.conversasComTrabalho ? _g.estado.conversasComTrabalho() : 0;
  if (n <= 0) co_return true;
  if (mostrarJanela) mostrarJanela();
  if (!abrirAlerta) co_return false;
  const auto r = co_await abrirAlerta(n);
  co_return r.value_or(false);
}

QCoro::Task<void> Arranque::limpezaAntesDeSair(JanelasFlutuantes &janelas) {
  // A copy, so the later steps still have their hooks if this object goes away during an await.
  // janelas is a reference and must outlive the first one.
  const GanchosDoArranque g = _g;
  co_await janelas.fecharTodas();
  co_await aguardar(g.iaLocal.encerrar);
  co_await aguardar(g.estado.encerrar);
}

QString Arranque::textoDoAvisoDeEspera(const QString &texto) {
  static const QRegularExpression brancos(QStringLiteral("\\s+"));
  QString s = texto.trimmed();
  // Runs of spaces and line breaks are collapsed before the cut, so they do not use up the 140
  // characters.
  s.replace(brancos, QStringLiteral(" "));
  return texto::cortarCom(s, 140, QStringLiteral("…"));
}

void Arranque::avisarQuePrecisaDeVoce(const QString &texto) {
  // A missing hook counts as not being in the foreground, so the notice is still sent.
  if (_g.estado.emPrimeiroPlano && _g.estado.emPrimeiroPlano()) return;
  if (!_g.avisos.avisarDoAparelho) return;
  const QString limpo = textoDoAvisoDeEspera(texto);
  const QString conversa = _g.estado.conversaAtual ? _g.estado.conversaAtual() : QString();
  // The key joins conversation, text hash and clock minute: the same text at 12:00:05 and 12:00:50
  // has one key, and at 12:01:00 a new one.
  const QString chave = QStringLiteral("aprovacao#") + conversa + QLatin1Char('#') +
                        QString::number(texto::fnv1a(limpo)) + QLatin1Char('#') +
                        QString::number(QDateTime::currentMSecsSinceEpoch() / 60000);
  _g.avisos.avisarDoAparelho(chave, QStringLiteral("vexora://conversa/") + conversa, limpo,
                      t(QStringLiteral("O Vexora está esperando você")));
}

QString Arranque::tituloDaJanelaPrincipal(const QString &versao, const QDateTime &modificado) {
  return QStringLiteral("Vexora  ·  v") + versao + QStringLiteral("  ·  ") +
         modificado.toLocalTime().toString(QStringLiteral("dd/MM HH:mm"));
}

QString Arranque::tituloDaJanelaFlutuante(const QString &tituloDaConversa) {
  const QString t0 = tituloDaConversa.trimmed();
  return (t0.isEmpty() ? QStringLiteral("Conversa") : t0) + QStringLiteral(" · Vexora");
}

// valida tells only that an object was stored; size and position are separate and may both be
// missing.
Arranque::Geometria Arranque::geometriaGuardada(const std::optional<Json> &janela) {
  Geometria g;
  if (!janela || !janela->is_object()) return g;
  g.valida = true;
  const Json &j = *janela;
  // A maximized window needs no more; any stored size is ignored.
  if (json::booleano(j, "max")) {
    g.maximizar = true;
    return g;
  }
  auto num = [&](const char *k) -> std::optional<double> {
    if (!j.contains(k) || !j[k].is_number()) return std::nullopt;
    return j[k].get<double>();
  };
  const auto l = num("l"), a = num("a"), x = num("x"), y = num("y");
  // Limits are checked on the doubles before the casts, since converting an out-of-range double to
  // int is undefined. A width of 899 discards the size and, with it, the position.
  if (l && a && *l >= 900 && *l < 20000 && *a >= 640 && *a < 20000) {
    g.tamanho = QSize(int(*l), int(*a));
    if (x && y && *x > -100 && *y > -100 && *x < 100000 && *y < 100000) g.posicao = QPoint(int(*x), int(*y));
  }
  return g;
}

Arranque::NaTela Arranque::geometriaNaTela(QSize desejado, QSize minimo, const QRect &area,
                                          std::optional<QPoint> posicao) {
  // With no known screen there is nothing to fit into, so the wanted size and position are used as
  // they are.
  if (!area.isValid()) return {QRect(posicao.value_or(QPoint(0, 0)), desejado), minimo};
  const QSize tamanho = desejado.boundedTo(area.size());
  const QSize menor = minimo.boundedTo(area.size());
  // Centred by default: 1200x800 in a 1920x1040 area at the origin lands at (360, 120).
  QPoint canto = area.topLeft() + QPoint((area.width() - tamanho.width()) / 2, (area.height() - tamanho.height()) / 2);
  // The saved corner is used only if the whole window fits there. In that same area x = 1000 would
  // end at 2200, so the window stays centred.
  if (posicao && area.contains(QRect(*posicao, tamanho))) canto = *posicao;
  return {QRect(canto, tamanho), menor};
}

void Arranque::abrirNaTela(QWindow &janela, QSize desejado, QSize minimo, std::optional<QPoint> posicao) {
  const QRect area = janela.screen() ? janela.screen()->availableGeometry() : QRect();
  const NaTela n = geometriaNaTela(desejado, minimo, area, posicao);
  janela.setMinimumSize(n.minimo);
  janela.setGeometry(n.geometria);
}

// The keys must match those that geometriaGuardada reads.
Json Arranque::geometriaParaGuardar(bool maximizada, const QRect &r) {
  if (maximizada) return Json{{"max", true}};
  return Json{{"max", false},
              {"l", double(r.width())},
              {"a", double(r.height())},
              {"x", double(r.x())},
              {"y", double(r.y())}};
}

QString Arranque::textoAlertaSaida(int quantidade) {
  // The number goes in after t has run, so the text passed to t is the same for every count.
  QString frase = quantidade == 1
                      ? t(QStringLiteral("Você tem 1 chat trabalhando agora."))
                      : t(QStringLiteral("Você tem {quantidade} chats trabalhando agora."))
                            .replace(QStringLiteral("{quantidade}"), QString::number(quantidade));
  return frase + QStringLiteral("\n\n") +
         t(QStringLiteral("Se sair, as respostas e ferramentas em execução serão interrompidas. "
                          "Realmente deseja fechar o Vexora?"));
}
