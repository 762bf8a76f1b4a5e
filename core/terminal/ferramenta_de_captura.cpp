/*
 * Registers the handler that turns a tool call into a screenshot of a local page. The handler
 * reads the address and the held sizes, picks the local project's folder, and passes the address
 * through the capture fence. A file address is checked a second time on resolved paths. Only then
 * does it ask for the permission, look for a browser and capture. Refusals, a missing browser and
 * a failed capture come back as unsuccessful actions carrying the address as given.
 */
#include "core/terminal/ferramenta_de_captura.h"

#include "core/ferramentas/despachante.h"
#include "core/projetos/ganchos_de_permissoes.h"
#include "core/projetos/projetos.h"
#include "core/terminal/captura_local.h"

#include <QFileInfo>
#include <QUrl>
#include <cmath>

namespace {

// A number truncated, else its text parsed; the default when neither; then
// held within the bounds.
int limitado(const Json &args, const char *chave, int minimo, int maximo, int padrao) {
  int n = padrao;
  const auto it = args.find(chave);
  if (it != args.end() && it->is_number()) {
    const double v = it->get<double>();
    // Bounded before the cast, since converting a double outside int's range is undefined: 1e12
    // becomes 1e9 here and, for the width, 3840 at the end. NaN and infinities take the default.
    n = std::isfinite(v) ? int(std::clamp(std::trunc(v), -1e9, 1e9)) : padrao;
  } else if (it != args.end()) {
    bool ok = false;
    // Whole numbers only: "1024" is taken, while "12.5" fails to parse and leaves the default.
    const int t = _comoTexto(*it).trimmed().toInt(&ok);
    if (ok) n = t;
  }
  return std::clamp(n, minimo, maximo);
}

} // namespace

void registrarCapturaDePaginaLocal(Ferramentas &f) {
  // The handler keeps this pointer, so f must outlive it.
  Ferramentas *fp = &f;
  f.registrarRamo(QStringLiteral("capturar_pagina_local"), [fp](Quadro &q) -> QCoro::Task<Acao> {
    const QString url = q.argumentos.contains("url") && !q.argumentos["url"].is_null()
                            ? _comoTexto(q.argumentos["url"]).trimmed()
                            : QString();
    const int largura = limitado(q.argumentos, "largura", 320, 3840, 1280);
    const int altura = limitado(q.argumentos, "altura", 240, 4320, 800);
    const int espera = limitado(q.argumentos, "esperar_ms", 0, 15000, 0);
    // The project of the call's context wins over the one currently open.
    const std::optional<Projeto> projeto = q.contexto.projeto ? q.contexto.projeto : fp->projetos().atual;
    std::optional<QString> pasta;
    if (projeto && projeto->onde == OndeMora::local && !projeto->caminho.trimmed().isEmpty()) pasta = projeto->caminho;
    GanchosDePermissoes &g = ganchosDePermissoes();
    const std::function<bool(QString)> cerca = [&g](QString c) { return !g.dentroDaCerca || g.dentroDaCerca(c); };
    std::optional<QString> recusa = CercaDeCapturaLocal::recusa(url, cerca, pasta);
    QString endereco = url;
    std::optional<QString> pastaDaPagina;
    if (!recusa && QUrl(url).scheme().toLower() == u"file") {
      // Again on real paths: a link inside the project may lead outside.
      QUrl semHost(url);
      semHost.setHost(QString());
      const QString arquivo = semHost.toLocalFile();
      // Checked first because canonicalFilePath is empty for a file that does not exist.
      if (!QFileInfo::exists(arquivo)) {
        recusa = QStringLiteral("Arquivo não encontrado: ") + arquivo;
      } else {
        const QString real = QFileInfo(arquivo).canonicalFilePath();
        const QString pastaReal = QFileInfo(*pasta).canonicalFilePath();
        // The page then reads nothing outside that folder.
        pastaDaPagina = pastaReal.isEmpty() ? *pasta : pastaReal;
        // File and folder are both resolved, so a project itself reached through a link still
        // matches its own files.
        recusa = CercaDeCapturaLocal::recusa(QUrl::fromLocalFile(real).toString(), cerca, *pastaDaPagina);
        // The browser opens the very path just checked; a query or fragment in the given address
        // is dropped.
        endereco = QUrl::fromLocalFile(real).toString();
      }
    }
    if (recusa) co_return Acao::da(q, false, QStringLiteral("Endereço recusado"), *recusa, url);
    co_await g.exigir(q.ferramenta.capacidade, QStringLiteral("capturar página local: ") + url);
    const std::optional<QString> navegador = CapturaLocal::localizar();
    if (!navegador)
      co_return Acao::da(q, false, QStringLiteral("Nenhum navegador encontrado"),
                          QStringLiteral("Não encontrei Google Chrome, Microsoft Edge, Brave nem Chromium instalado neste "
                                         "computador, então não há como tirar o print. Peça à pessoa para instalar um "
                                         "deles (ou apontar a variável VEXORA_NAVEGADOR para o executável) e não repita "
                                         "a chamada antes disso."),
                          url);
    const CapturaDePagina c = co_await CapturaLocal::capturar(*navegador, endereco, largura, altura, espera, pastaDaPagina);
    if (!c.png)
      co_return Acao::da(q, false, QStringLiteral("Não capturou a página local"),
                          c.erro.value_or(QStringLiteral("O navegador não gerou o print.")), url);
    int w = 0, h = 0;
    // w and h receive the attached image's size, reported beside the requested one.
    const ImagemAnexa imagem = co_await imagemParaOModelo(*c.png, &w, &h);
    const QUrl u(url);
    const QString alvo = !u.host().isEmpty() ? u.host() + (u.port() >= 0 ? QLatin1Char(':') + QString::number(u.port()) : QString())
                                             : _base(url);
    Acao a = Acao::da(q, true, QStringLiteral("Capturou ") + alvo,
                       QStringLiteral("Print de ") + url + QStringLiteral(" em ") + QString::number(largura) +
                           QLatin1Char('x') + QString::number(altura) + QStringLiteral(" anexado abaixo (") +
                           QString::number(w) + QLatin1Char('x') + QString::number(h) + QStringLiteral(")."),
                       url);
    a.imagens.push_back(imagem);
    co_return a;
  });
}
