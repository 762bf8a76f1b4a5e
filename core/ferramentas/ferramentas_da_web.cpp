// The branches that reach the web: search, page reading and downloads into
// the project.
#include "core/ferramentas/corpo_comprimido.h"
#include "core/ferramentas/despachante.h"
#include "core/ferramentas/leitor_de_pagina.h"
#include "core/ferramentas/pesquisa_web.h"

#include "core/projetos/falhas.h"
#include "core/projetos/ganchos_de_permissoes.h"
#include "llm/http.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

using json::qs;
using json::u8;
using namespace std::chrono;

namespace {

// 25 × 1024 × 1024 bytes, counted after decompression and not on what crosses the network.
constexpr qsizetype kMaximoDoDownload = 26214400;

// An absent argument, a null one and one of blanks all come out empty, so the branches need a
// single isEmpty test.
QString argumento(const Json &args, const char *chave) {
  return args.contains(chave) && !args[chave].is_null() ? _comoTexto(args[chave]).trimmed() : QString();
}

// "limite": a number truncated, else its text parsed, 6 when that fails;
// kept within 1..10.
int limiteDaPesquisa(const Json &args) {
  int n = 6;
  if (args.contains("limite")) {
    const Json &v = args["limite"];
    // Brought into range before the cast, because converting a double that doesn't fit an int is
    // undefined. 3.9 becomes 3, and 1e300 becomes a million here and 10 at the return.
    if (v.is_number()) n = int(std::clamp(v.get<double>(), -1e6, 1e6));
    else {
      bool ok = false;
      // Text has to be a whole number: "8" gives 8, while "3.9" fails to parse and leaves the 6,
      // unlike the number 3.9.
      const int t = _comoTexto(v).trimmed().toInt(&ok);
      if (ok) n = t;
    }
  }
  return std::clamp(n, 1, 10);
}

// Turns a "no" into an exception, so the lines after a call to it run only with the permission
// given. The strings are taken by value because a coroutine's reference parameters could dangle
// while the question is open.
QCoro::Task<void> pedirAPorta(QString porta, QString pedido) {
  const bool sim = co_await ganchosDePermissoes().autorizar(porta, pedido);
  if (!sim) throw RecusaDePorta(porta, pedido);
}

bool mesmaOrigem(const QUrl &a, const QUrl &b) {
  // Fills in the port the address leaves out, so https without a port equals https with 443. Going
  // from http to https is still a change of origin, as the schemes differ.
  const auto porta = [](const QUrl &u) { return u.port(u.scheme().toLower() == u"https" ? 443 : 80); };
  return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
         a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && porta(a) == porta(b);
}

// The readable request of a download names where it goes and where from, so
// one "Sempre" never covers another address.
QString pedidoDoDownload(const QString &caminho, const QUrl &url) {
  return QStringLiteral("baixar_arquivo ") + caminho + QStringLiteral(" de ") + enderecoSemConsulta(url);
}

// Files the system would run rather than show: one the agent may just have
// downloaded is confirmed each time, never remembered. Windows' programs,
// installers, scripts, shortcuts, control-panel and console snap-ins,
// registry and setup files, compiled help and the Office and Windows Script
// host types it runs on opening; those of macOS and the Linux desktops.
bool rodaComoPrograma(const QString &caminho) {
  // Filled once, on the first call. Entries are written in lower case without the dot, because the
  // lookup below lowers the name's ending and cuts the dot off.
  static const QSet<QString> fins = [] {
    QSet<QString> s;
    for (const char *f :
         {"exe",      "com",        "pif",        "scr",         "bat",        "cmd",       "msi",     "msp",
          "mst",      "msu",        "msc",        "cpl",         "hta",        "htc",       "jar",     "jnlp",
          "js",       "jse",        "vb",         "vbs",         "vbe",        "vbp",       "ws",      "wsf",
          "wsh",      "wsc",        "wsb",        "sct",         "ps1",        "ps1xml",    "ps2",     "ps2xml",
          "psc1",     "psc2",       "psd1",       "psm1",        "pssc",       "msh",       "msh1",    "msh2",
          "mshxml",   "msh1xml",    "msh2xml",    "lnk",         "url",        "website",   "scf",     "shb",
          "shs",      "xnk",        "inf",        "ins",         "isp",        "reg",       "chm",     "hlp",
          "hpj",      "cnt",        "its",        "appx",       "appxbundle", "msix",      "msixbundle",
          "application", "appref-ms", "xbap",      "gadget",      "diagcab",    "settingcontent-ms",
          "library-ms", "searchconnector-ms", "theme", "themepack",  "desktopthemepackfile", "grp",
          "ade",      "adp",        "mad",        "maf",         "mag",        "mam",       "maq",     "mar",
          "mas",      "mat",        "mau",        "mav",         "maw",        "mda",       "mde",     "mdt",
          "mdw",      "mdz",        "mcf",        "ops",         "pcd",        "plg",       "prf",     "prg",
          "crt",      "cer",        "der",        "osd",         "vsmacros",   "vsw",       "xll",     "bas",
          "fxp",      "csh",        "ksh",        "pl",          "py",         "pyc",       "pyo",     "pyw",
          "pyz",      "pyzw",       "rb",         "tcl",         "printerexport", "webpnp",   "vhd",     "vhdx",
          // macOS and the Linux desktops.
          "app",      "command",    "tool",       "workflow",    "action",     "scpt",      "scptd",   "pkg",
          "mpkg",     "dmg",        "sh",         "bash",        "zsh",        "run",
          "desktop",  "appimage",   "deb",        "rpm",         "flatpakref", "snap",      "elf"})
      s.insert(QString::fromLatin1(f));
    return s;
  }();
  // The last part of the name, without what Windows drops from its end
  // (dots, blanks) or reads as a stream of the file ("a.exe::$DATA").
  QString nome = QFileInfo(caminho).fileName();
  // The stream part is cut before the trailing dots and blanks, since cutting it may uncover some:
  // "a.exe.:x" becomes "a.exe." and then "a.exe".
  const qsizetype fluxo = nome.indexOf(u':');
  if (fluxo >= 0) nome.truncate(fluxo);
  while (!nome.isEmpty() && (nome.back() == u'.' || nome.back() == u' ')) nome.chop(1);
  // Only the last ending decides: "Setup.EXE. " has lost its tail by now and gives "exe", a match,
  // while "notes.exe.txt" gives "txt".
  const qsizetype ponto = nome.lastIndexOf(u'.');
  return ponto >= 0 && fins.contains(nome.mid(ponto + 1).toLower());
}

} // namespace

// Tells the pages that abrir_no_aparelho offers as a preview instead of opening.
bool ehArquivoVisivel(const QString &caminho) {
  static const QStringList fins = {QStringLiteral("html"), QStringLiteral("htm"), QStringLiteral("xhtml"),
                                   QStringLiteral("svg"),  QStringLiteral("php"), QStringLiteral("phtml")};
  // The last part of a path written with either separator, blanks and case
  // aside.
  static const QRegularExpression separadores(QStringLiteral("[/\\\\]"));
  // Splitting an empty text still yields one empty part, so last() has something to return.
  // "C:\site\Index.HTML" gives "index.html" and matches; a path ending in a separator gives an
  // empty name and doesn't.
  const QString nome = caminho.trimmed().toLower().split(separadores).last();
  const qsizetype ponto = nome.lastIndexOf(u'.');
  return ponto >= 0 && fins.contains(nome.mid(ponto + 1));
}

// Declared ahead because registrarRamosDaWeb calls both at its end, while their bodies come after
// it.
void registrarRamosDoNavegador(Ferramentas &f);
void registrarRamosDoAparelho(Ferramentas &f);

// Applies to each request of a download separately, so a redirect starts a new wait. Assigning
// through the reference changes it for later downloads.
milliseconds &Ferramentas::limiteDaCabecaDoDownload() {
  static milliseconds m{180000};
  return m;
}

void registrarRamosDaWeb(Ferramentas &f) {
  // The lambdas keep this raw pointer, so the Ferramentas must outlive its branches. They are also
  // coroutines that read their captures from the closure, so the closure has to stay alive while
  // one of them is suspended.
  Ferramentas *fp = &f;

  // Offered while a server of the person's is active or the account's
  // search is there.
  f.registrarRamo(
      QStringLiteral("pesquisar_internet"),
      [fp](Quadro &q) -> QCoro::Task<Acao> {
        const QString consulta = argumento(q.argumentos, "consulta");
        const int limite = limiteDaPesquisa(q.argumentos);
        // Asked before a server is chosen or contacted, and with the query itself, so the person
        // sees what would be sent out.
        co_await pedirAPorta(q.ferramenta.capacidade,
                             QStringLiteral("pesquisar na internet por \"") + consulta + u'"');
        PesquisaWeb &pw = fp->pesquisaWeb();
        const std::optional<ServidorPesquisa> ativo = pw.servidorAtivo();
        Json resultados = Json::array();
        // One source or the other: when the person's own server is active, its failure is not made
        // good by a search at the house.
        if (ativo) {
          const QList<ResultadoPesquisa> r = co_await pw.pesquisar(consulta, limite);
          for (const ResultadoPesquisa &x : r) resultados.push_back(resultadoParaJson(x));
        } else {
          // Tested here as well, because the offer was decided by a separate check and may no
          // longer match the state when the branch runs.
          if (!fp->ganchos.pesquisarNaCasa)
            throw FalhaPesquisa(QStringLiteral("Entre na conta Vexora ou configure um servidor de pesquisa."));
          const QList<Json> r = co_await fp->ganchos.pesquisarNaCasa(consulta, limite);
          for (const Json &x : r) resultados.push_back(x);
        }
        const QString servidor = ativo ? ativo->nome : QStringLiteral("Vexora");
        const Json corpo{{"consulta", u8(consulta)},
                         {"servidor", u8(servidor)},
                         {"resultados", resultados},
                         {"instrucao", "Use somente fontes relevantes desta lista e cite as URLs utilizadas."}};
        co_return Acao::da(q, true, QStringLiteral("Pesquisou ") + consulta, json::qtexto(corpo), servidor);
      },
      [fp] { return fp->pesquisaWeb().usaServidorPersonalizado() || bool(fp->ganchos.pesquisarNaCasa); });

  f.registrarRamo(QStringLiteral("ler_pagina"), [](Quadro &q) -> QCoro::Task<Acao> {
    const QString endereco = argumento(q.argumentos, "url");
    // A refusal based on the text of the address comes first, so the person is not asked about a
    // page that would be turned down anyway.
    if (const std::optional<QString> r = CercaDePagina::recusa(endereco))
      co_return Acao::da(q, false, QStringLiteral("Endereço recusado"), *r, endereco);
    const QUrl url(endereco);
    // The gate is asked with the address itself: "Sempre" for one page is
    // not "Sempre" for the web.
    co_await pedirAPorta(q.ferramenta.capacidade, QStringLiteral("ler_pagina ") + enderecoSemConsulta(url));
    // The name's addresses are checked before the connection: a refusal is
    // the fence's, with its reason.
    const std::variant<QHostAddress, QString> c = co_await CercaDePagina::conferir(url);
    // Of the two alternatives, the string is a reason for refusing and the QHostAddress is the
    // address that passed.
    if (std::holds_alternative<QString>(c))
      co_return Acao::da(q, false, QStringLiteral("Endereço recusado"), std::get<QString>(c), endereco);
    // The checked address is handed over together with the URL, so the reader need not look the
    // name up again and perhaps get a different one.
    const std::optional<QString> texto = co_await LeitorDePagina::_lerPaginaEm(url, std::get<QHostAddress>(c));
    const QString host = url.host().isEmpty() ? endereco : url.host();
    co_return Acao::da(q, texto.has_value(), QStringLiteral("Leu ") + host,
                   texto.value_or(QStringLiteral("Não consegui abrir esse endereço.")), endereco);
  });

  // Asks the gate, follows redirects by hand, collects the decompressed body in memory and writes
  // it at the end. A download that breaks off halfway therefore leaves the destination as it was.
  f.registrarRamo(QStringLiteral("baixar_arquivo"), [fp](Quadro &q) -> QCoro::Task<Acao> {
    const QString endereco = argumento(q.argumentos, "url");
    const QString caminho = argumento(q.argumentos, "caminho");
    QUrl url(endereco);
    const QString esquema = url.scheme().toLower();
    // Checked before the gate, so an address this branch can't use never becomes a question. The
    // same test is repeated below for the target of a redirect.
    if (!url.isValid() || (esquema != u"http" && esquema != u"https") || url.host().isEmpty())
      co_return Acao::da(q, false, QStringLiteral("Endereço inválido"), QStringLiteral("ERRO: só baixo de http:// ou https://."),
                     endereco);
    if (caminho.isEmpty())
      co_return Acao::da(q, false, QStringLiteral("Sem destino"),
                     QStringLiteral("ERRO: diga onde gravar (caminho no projeto)."), endereco);
    co_await pedirAPorta(q.ferramenta.capacidade, pedidoDoDownload(caminho, url));

    const auto naoBaixou = [&q, &endereco](const QString &texto) {
      return Acao::da(q, false, QStringLiteral("Não baixou"), QStringLiteral("ERRO: ") + texto, endereco);
    };
    QByteArray bytes;
    QByteArray tipo;
    try {
      // The site the person last agreed to, while url moves on with every hop.
      QUrl origem = url;
      for (int salto = 0;; ++salto) {
        PedidoHttp p;
        p.url = url;
        // With automatic following off, each new target comes back to this loop, where its scheme
        // and its origin are tested before a connection is made.
        p.seguirRedirecoes = false;
        p.cabecalhos = {cabecalho("User-Agent", agenteDaWeb()), cabecalho("Accept", "*/*")};
        std::unique_ptr<RespostaHttp> r = co_await enviarEmFluxo(p, {}, Ferramentas::limiteDaCabecaDoDownload());
        const int status = r->status();
        const QByteArray local = r->cabecalho("location");
        // A 3xx without a Location has nowhere to lead and goes on below as the final answer.
        if (status >= 300 && status <= 399 && !local.isEmpty()) {
          // salto starts at 0, so five redirects are followed and a sixth is refused.
          if (salto >= 5) co_return naoBaixou(QStringLiteral("redirecionamentos demais."));
          // A relative Location is resolved against the hop that sent it, not against the address
          // first asked for.
          const QUrl proximo = url.resolved(QUrl::fromEncoded(local));
          const QString e = proximo.scheme().toLower();
          if (!proximo.isValid() || (e != u"http" && e != u"https") || proximo.host().isEmpty())
            co_return naoBaixou(QStringLiteral("o servidor redirecionou para um endereço que não é http(s)."));
          // Another site is another download: the person is asked again.
          if (!mesmaOrigem(proximo, origem)) {
            // The question covers one site at a time. Going from A to B asks, another path on B
            // doesn't, and a return to A asks again, because origem is B by then.
            co_await pedirAPorta(q.ferramenta.capacidade, pedidoDoDownload(caminho, proximo));
            origem = proximo;
          }
          url = proximo;
          continue;
        }
        if (status >= 400)
          co_return Acao::da(q, false, QStringLiteral("Não baixou"),
                         QStringLiteral("ERRO: o servidor respondeu ") + QString::number(status) + u'.', endereco);
        // Parameters are dropped, so "text/html; charset=utf-8" becomes "text/html". The type
        // serves the final message and doesn't decide what is saved.
        tipo = r->cabecalho("content-type").split(';').first().trimmed();
        const QByteArray codificacao = r->cabecalho("content-encoding");
        // One decoder for the whole body, made outside the loop, because a compressed stream goes
        // on from one piece to the next.
        CorpoComprimido corpo(codificacao);
        // An unknown encoding is refused; otherwise the compressed bytes would be saved under the
        // name of the file itself.
        if (!corpo.conhecido())
          co_return naoBaixou(QStringLiteral("o servidor mandou o arquivo comprimido em ") +
                              QString::fromLatin1(codificacao.left(40)) + QStringLiteral(", que não sei abrir."));
        while (true) {
          // A body that stalls ends the download instead of the turn.
          const std::optional<QByteArray> pedaco = co_await r->proximoPedaco(milliseconds(60000));
          // An empty optional marks the end of the body.
          if (!pedaco) break;
          QByteArray claro;
          try {
            // The second argument is the room left: with 20 MiB collected it is 5242880 bytes. It
            // matters because a small compressed piece can expand to a very large one.
            claro = corpo.alimentar(*pedaco, kMaximoDoDownload - bytes.size());
          } catch (const std::runtime_error &e) {
            co_return naoBaixou(QString::fromUtf8(e.what()) + u'.');
          }
          // Tested before the append, so bytes never grows past the cap. A file of exactly
          // 26214400 bytes is accepted.
          if (bytes.size() + claro.size() > kMaximoDoDownload)
            co_return Acao::da(q, false, QStringLiteral("Arquivo grande demais"),
                           QStringLiteral("ERRO: passou de 25 MB. Baixe à mão se for mesmo isso."), endereco);
          bytes += claro;
        }
        // The final answer leaves the loop here; a followed redirect is the one case that goes
        // round again, through its continue.
        break;
      }
    } catch (const LlmException &e) {
      co_return naoBaixou(e.mensagem);
    }

    // Written through the gate and recorded in the turn's checkpoint, so an
    // overwritten file can be undone like any other write.
    Projetos &p = fp->projetos();
    // The resolved path names the file in the checkpoint, the invalidation and the answer, while
    // gravarBytes gets the path as it was asked for.
    const QString resolvido = p.resolver(caminho, q.contexto.projeto, true);
    Quadro *qp = &q;
    // Passed to gravarBytes to receive what the file held before. It keeps its own copy of the
    // path and a pointer to the Quadro, which stays valid because the write is awaited in this
    // same branch.
    AntesDeMudar guardar = [qp, resolvido](bool existia, QByteArray antes) -> QCoro::Task<void> {
      co_await qp->guardarAntes(resolvido, existia, antes);
    };
    co_await p.gravarBytes(caminho, bytes, q.acesso, guardar);
    // Noted after the write has returned, so a write that throws leaves no "after" content
    // recorded.
    q.guardarDepois(resolvido, bytes);
    // The hook is optional. The conversation's own project comes first, and the current one stands
    // in when the context has none.
    if (fp->ganchos.invalidar) fp->ganchos.invalidar(q.contexto.projeto ? q.contexto.projeto : p.atual, resolvido);
    const QString kb = QString::number(double(bytes.size()) / 1024.0, 'f', 1);
    const QString meio = tipo.isEmpty() ? QString() : QStringLiteral(", ") + QString::fromLatin1(tipo);
    co_return Acao::da(q, true, QStringLiteral("Baixado ") + _base(caminho),
                   QStringLiteral("Baixado de ") + endereco + QStringLiteral(" para ") + resolvido + QStringLiteral(" (") +
                       kb + QStringLiteral(" KB") + meio + u')',
                   resolvido);
  });

  // Takes a web address or a file. Both ways set endereco, what is opened, and t, what the person
  // reads, and meet at the abrirNoAparelho hook below.
  f.registrarRamo(
      QStringLiteral("abrir_no_aparelho"),
      [fp](Quadro &q) -> QCoro::Task<Acao> {
        const QString alvo = argumento(q.argumentos, "alvo");
        if (alvo.isEmpty()) throw Falha(QStringLiteral("Informe o link ou arquivo a abrir."));
        GanchosDePermissoes &g = ganchosDePermissoes();
        const QUrl web(alvo);
        const QString esquema = web.scheme().toLower();
        QUrl endereco;
        QString t;
        // Anything that is not http or https with a host is treated as a path, so "readme.md",
        // which has no scheme, and a Windows path with its drive letter both go to the file side.
        if (web.isValid() && (esquema == u"https" || esquema == u"http") && !web.host().isEmpty()) {
          if (const std::optional<QString> r = CercaDePagina::recusa(alvo)) throw Falha(*r);
          endereco = web;
          t = alvo;
          co_await g.exigir(q.ferramenta.capacidade, QStringLiteral("abrir ") + t);
        } else {
          const std::optional<Projeto> projeto = q.contexto.projeto ? q.contexto.projeto : fp->projetos().atual;
          // The path of such a project belongs to another machine, so looking it up on this disk
          // could find nothing or an unrelated file.
          if (projeto && (projeto->onde == OndeMora::ssh || projeto->onde == OndeMora::rede))
            throw Falha(QStringLiteral("Arquivo remoto não pode ser aberto por um aplicativo deste aparelho. Baixe-o primeiro."));
          t = fp->projetos().resolver(alvo, q.contexto.projeto, true);
          if (!g.dentroDaCerca(t)) throw Falha(QStringLiteral("Fora das pastas permitidas: ") + t);
          // exists() follows links, so a link whose target is gone needs the second test to pass.
          // It is refused just below, where its canonical path comes out empty.
          if (!QFileInfo::exists(t) && !QFileInfo(t).isSymLink()) throw Falha(QStringLiteral("Arquivo não encontrado: ") + t);
          // What opens is the file the path leads to: through a link it must
          // still be the project's, and it is that real path that is opened.
          const QString real = QFileInfo(t).canonicalFilePath();
          if (real.isEmpty()) throw Falha(QStringLiteral("Arquivo não encontrado: ") + t);
          if (projeto && projeto->onde == OndeMora::local && !projeto->caminho.trimmed().isEmpty()) {
            Projeto realDoProjeto = *projeto;
            // Both sides of the comparison must be real paths. If the project folder is itself
            // reached through a link, its own files resolve outside the path as written and would
            // be refused. The change is made on a copy of the project.
            realDoProjeto.caminho = QFileInfo(projeto->caminho).canonicalFilePath();
            if (realDoProjeto.caminho.isEmpty() || !Projetos::_dentroDoProjeto(real, realDoProjeto))
              throw Falha(QStringLiteral("Esse arquivo está fora da pasta do projeto: ") + t);
          }
          // The fence was tested on the path as written and is tested again on where it leads,
          // since a link inside it may point outside.
          if (!g.dentroDaCerca(real)) throw Falha(QStringLiteral("Fora das pastas permitidas: ") + real);
          // Ends before any permission is asked, because nothing is opened: the answer reports
          // success and leaves the choice of viewer to the person.
          if (ehArquivoVisivel(real)) {
            co_return Acao::da(q, true, QStringLiteral("Prévia pronta: ") + _base(t),
                           QStringLiteral("O arquivo foi preparado, mas não foi aberto automaticamente. A pessoa pode "
                                          "escolher Testar no Vexora ou Testar no navegador."),
                           t);
          }
          endereco = QUrl::fromLocalFile(real);
          // Judged by the real path, so a link called "photo.png" that leads to a script is still
          // confirmed as a program.
          if (rodaComoPrograma(real))
            co_await g.confirmar(q.ferramenta.capacidade, QStringLiteral("abrir ") + t,
                                 QStringLiteral("abrir um arquivo que roda como programa"),
                                 QStringLiteral("Este arquivo roda como programa neste computador, e pode ter sido "
                                                "baixado agora pelo agente."));
          else
            co_await g.exigir(q.ferramenta.capacidade, QStringLiteral("abrir ") + t);
        }
        const bool abriu = fp->ganchos.abrirNoAparelho(endereco);
        co_return Acao::da(q, abriu, (abriu ? QStringLiteral("Abriu ") : QStringLiteral("Não abriu ")) + _base(t),
                       (abriu ? QStringLiteral("Aberto no aplicativo padrão deste aparelho: ")
                              : QStringLiteral("O sistema não encontrou um aplicativo capaz de abrir: ")) +
                           t,
                       t);
      },
      [fp] { return bool(fp->ganchos.abrirNoAparelho); });

  // Registers the browser and device branches too, so one call to this function adds all three
  // groups.
  registrarRamosDoNavegador(f);
  registrarRamosDoAparelho(f);
}

// The tab the person connected or the conversation's own browser: offered
// only while the browser bridge answers through the hooks.
void registrarRamosDoNavegador(Ferramentas &f) {
  Ferramentas *fp = &f;

  f.registrarRamo(
      QStringLiteral("ver_navegador_aberto"),
      [fp](Quadro &q) -> QCoro::Task<Acao> {
        co_await pedirAPorta(q.ferramenta.capacidade, QStringLiteral("ler a aba aberta no navegador"));
        std::optional<QString> texto;
        if (fp->ganchos.lerAbaAberta) texto = co_await fp->ganchos.lerAbaAberta(q.contexto.conversaId.trimmed());
        // No answer and an empty text are treated alike, as no page being open.
        const bool ok = texto && !texto->isEmpty();
        co_return Acao::da(q, ok, QStringLiteral("Leu a aba aberta"),
                       ok ? *texto : QStringLiteral("Não há uma página aberta no navegador desta conversa."),
                       QStringLiteral("Navegador conectado ao Vexora"));
      },
      [fp] { return bool(fp->ganchos.lerAbaAberta); });

  f.registrarRamo(
      QStringLiteral("capturar_navegador"),
      [fp](Quadro &q) -> QCoro::Task<Acao> {
        co_await pedirAPorta(q.ferramenta.capacidade, QStringLiteral("capturar a aba aberta no navegador"));
        std::optional<QString> resposta;
        if (fp->ganchos.capturarAbaAberta) resposta = co_await fp->ganchos.capturarAbaAberta();
        // Starts out with the text for a missing connection, which is what goes back without an
        // answer. With one, the text is replaced below.
        Acao a = Acao::da(q, resposta.has_value(),
                      resposta ? QStringLiteral("Capturou o navegador") : QStringLiteral("Não capturou o navegador"),
                      QStringLiteral("Não há extensão Vexora conectada a uma aba autorizada."),
                      QStringLiteral("Evidência visual da aba autorizada"));
        if (!resposta) co_return a;
        // The raw answer is the fallback; it gives way to the short notice only once the image
        // file has been read.
        a.texto = *resposta;
        try {
          // Throws when the answer is not JSON, and the handler below then leaves the raw text in
          // place. JSON that is not an object gives an empty path and ends the same way.
          const Json j = Json::parse(resposta->toStdString());
          const QString caminho = j.is_object() ? json::str(j, "path") : QString();
          QFile arquivo(caminho);
          if (!caminho.isEmpty() && arquivo.open(QIODevice::ReadOnly)) {
            const QString mime = json::str(j, "mime");
            a.imagens.push_back(ImagemAnexa{QString::fromLatin1(arquivo.readAll().toBase64()),
                                            mime.isEmpty() ? QStringLiteral("image/jpeg") : mime});
            a.texto = QStringLiteral("Print da aba ativa anexado abaixo.");
          }
        } catch (const std::exception &) {
          // An answer that is not the capture's JSON is handed on as it came.
        }
        co_return a;
      },
      [fp] { return bool(fp->ganchos.capturarAbaAberta); });

  f.registrarRamo(
      QStringLiteral("agir_no_navegador"),
      [fp](Quadro &q) -> QCoro::Task<Acao> {
        const QString acaoPedida = argumento(q.argumentos, "acao");
        if (acaoPedida.isEmpty()) throw Falha(QStringLiteral("Informe a ação."));
        co_await pedirAPorta(q.ferramenta.capacidade, QStringLiteral("agir no navegador: ") + acaoPedida);
        if (!fp->ganchos.agirNaAba)
          co_return Acao::da(q, false, QStringLiteral("Navegador não conectado"),
                         QStringLiteral("Conecte a extensão Vexora no Chrome, Edge ou Safari."), acaoPedida);
        const QString resposta = co_await fp->ganchos.agirNaAba(acaoPedida, q.argumentos);
        // The hook returns nothing but text, so failure is recognised by how it begins. Whoever
        // words those answers must keep this prefix, or a failure would be reported as done.
        const bool ok = !resposta.startsWith(QStringLiteral("Não foi possível"));
        co_return Acao::da(q, ok, ok ? QStringLiteral("Agiu no navegador") : QStringLiteral("Falhou no navegador"), resposta,
                       acaoPedida);
      },
      [fp] { return bool(fp->ganchos.agirNaAba); });
}

// The window in front through the device-control service: offered only
// while that service is there.
void registrarRamosDoAparelho(Ferramentas &f) {
  Ferramentas *fp = &f;

  f.registrarRamo(
      QStringLiteral("ver_aparelho"),
      [fp](Quadro &q) -> QCoro::Task<Acao> {
        co_await ganchosDePermissoes().exigir(q.ferramenta.capacidade, QStringLiteral("ler os controles visíveis da tela"));
        if (!fp->ganchos.aparelho.observar)
          throw Falha(QStringLiteral("A integração nativa de controle não foi carregada."));
        const Json mapa = co_await fp->ganchos.aparelho.observar();
        QString detalhe;
        if (mapa.is_object()) {
          // The window's name is preferred, the package is second, and with neither the detail
          // stays empty.
          if (mapa.contains("janela") && !mapa["janela"].is_null()) detalhe = _comoTexto(mapa["janela"]);
          else if (mapa.contains("pacote") && !mapa["pacote"].is_null()) detalhe = _comoTexto(mapa["pacote"]);
        }
        co_return Acao::da(q, true, QStringLiteral("Leu a tela do aparelho"), json::qtexto(mapa), detalhe);
      },
      [fp] { return fp->ganchos.aparelho.observar && (!fp->ganchos.aparelho.disponivel || fp->ganchos.aparelho.disponivel()); });

  f.registrarRamo(
      QStringLiteral("controlar_aparelho"),
      [fp](Quadro &q) -> QCoro::Task<Acao> {
        // A closed list, compared after lowering the case. A new action has to be added here, and
        // also to precisaDeTexto if it can't work without text.
        static const QStringList aceitas = {
            QStringLiteral("clicar"), QStringLiteral("duplo_clique"), QStringLiteral("clicar_texto"),
            QStringLiteral("mover"),  QStringLiteral("arrastar"),     QStringLiteral("rolar"),
            QStringLiteral("digitar"), QStringLiteral("tecla"),       QStringLiteral("atalho"),
            QStringLiteral("focar_janela"), QStringLiteral("voltar"), QStringLiteral("inicio"),
            QStringLiteral("recentes")};
        const QString acaoPedida = argumento(q.argumentos, "acao").toLower();
        // Not trimmed, unlike the other arguments, so the blanks count towards the length limit.
        // This copy serves the checks and the question; the service gets the original arguments.
        const QString texto = q.argumentos.contains("texto") && !q.argumentos["texto"].is_null()
                                  ? _comoTexto(q.argumentos["texto"])
                                  : QString();
        if (!aceitas.contains(acaoPedida)) throw Falha(QStringLiteral("Ação de aparelho desconhecida: ") + acaoPedida);
        // Counted in UTF-16 units, so a character outside the basic plane, such as many emoji,
        // counts as two. 8000 units pass and 8001 don't.
        if (texto.size() > 8000) throw Falha(QStringLiteral("O texto passa do limite de 8 mil caracteres."));
        const bool precisaDeTexto = acaoPedida == u"clicar_texto" || acaoPedida == u"digitar" ||
                                    acaoPedida == u"focar_janela";
        if (precisaDeTexto && texto.trimmed().isEmpty())
          throw Falha(acaoPedida + QStringLiteral(" precisa do campo texto."));
        // Runs of blanks and line breaks shrink to one space, so the question stays on one line:
        // digitar with "bom", a line break and "dia" reads "digitar: bom dia".
        const QString pedido =
            texto.trimmed().isEmpty()
                ? acaoPedida
                : acaoPedida + QStringLiteral(": ") +
                      texto.trimmed().replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
        // Asked after the checks, so the person is not troubled with an action that would be
        // rejected anyway.
        co_await ganchosDePermissoes().exigir(q.ferramenta.capacidade, pedido);
        if (!fp->ganchos.aparelho.agir) throw Falha(QStringLiteral("A integração nativa de controle não foi carregada."));
        const Json r = co_await fp->ganchos.aparelho.agir(acaoPedida, q.argumentos);
        // Counts as done only with a boolean true; a missing ok, the text "true" or the number 1
        // is reported as a refusal.
        const bool ok = r.is_object() && r.contains("ok") && r["ok"].is_boolean() && r["ok"].get<bool>();
        QString mensagem =
            r.is_object() && r.contains("mensagem") && !r["mensagem"].is_null() ? _comoTexto(r["mensagem"]).trimmed() : QString();
        // A service that sends no message, or a blank one, still gets a sentence matching the
        // outcome.
        if (mensagem.isEmpty())
          mensagem = ok ? QStringLiteral("Ação executada no aparelho.") : QStringLiteral("O aparelho recusou a ação.");
        co_return Acao::da(q, ok, (ok ? QStringLiteral("Executou ") : QStringLiteral("Não executou ")) + acaoPedida, mensagem,
                       pedido);
      },
      [fp] { return fp->ganchos.aparelho.agir && (!fp->ganchos.aparelho.disponivel || fp->ganchos.aparelho.disponivel()); });
}
