/*
 * Turns a catalogue entry into a start command, installing the npm package first when it is not
 * already in place. instalar drives the sequence: names are checked, Node is probed, the registry
 * gives an address and a digest, the archive is downloaded and hashed, npm installs it into a
 * temporary folder, and a rename puts that folder under the slug and version. Each step throws
 * ErroDaInstalacaoMcp through falhar, and once folders have been created instalar catches the
 * failure, cleans up and throws it again. The order matters: npm only sees an archive whose digest
 * has matched, and the final folder only receives a tree that already holds the executable.
 * Settings come from one process-wide Opcoes, and progress goes out through avisar.
 */
#include "core/extensoes/instalador_mcp_local.h"

#include "core/extensoes/arvore_mcp.h"
#include "data/base/console.h"
#include "data/base/espera_de_processo.h"
#include "data/base/pastas.h"
#include "data/preferencias/store.h"
#include "llm/http.h"

#include <atomic>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

using namespace std::chrono_literals;

namespace {

const QByteArray kAgente = QByteArrayLiteral("VexoraZade MCP installer");

[[noreturn]] void falhar(const QString &texto) { throw ErroDaInstalacaoMcp(texto); }

// An empty callback is allowed and reports nothing. A missing fraction together with total 0 means
// the size is unknown.
void avisar(const InstaladorMcpLocal::Progresso &p, const QString &etapa, const QString &detalhe = {},
            std::optional<double> fracao = std::nullopt, qint64 recebidos = 0, qint64 total = 0) {
  if (p) p(ProgressoInstalacaoMcp{etapa, detalhe, fracao, recebidos, total});
}

QString registroEmUso() {
  QString r = InstaladorMcpLocal::opcoes().registro.trimmed();
  if (r.isEmpty() && !Store::instance().caminhoDoArquivo().isEmpty())
    r = Store::instance().lerTexto(QStringLiteral("mcp_registro_npm")).value_or(QString()).trimmed();
  if (r.isEmpty()) r = InstaladorMcpLocal::registroPadrao();
  while (r.endsWith(u'/')) r.chop(1);
  return r;
}

QString suporteEmUso() {
  const QString s = InstaladorMcpLocal::opcoes().suporte;
  return s.isEmpty() ? Pastas::atuais().suporte : s;
}

// A path that stays inside `raiz` once "." and ".." are resolved.
bool dentroDe(const QString &raiz, const QString &caminho) {
  const QString r = QDir::cleanPath(QDir(raiz).absolutePath());
  const QString c = QDir::cleanPath(QDir(caminho).absolutePath());
  // The slash is part of the prefix so that a sibling such as /data/mcp2 does not count as being
  // inside /data/mcp. The root itself does count, which is why instalar refuses it separately.
  return c.startsWith(r + u'/') || c == r;
}

// Removes a file, a folder or a link, and does nothing when the path is empty or absent, so the
// cleanup can call it for paths that were never created.
void apagar(const QString &caminho) {
  if (caminho.isEmpty()) return;
  QFileInfo i(caminho);
  // A link to a folder is removed as a link, so the folder it points to keeps its content. The
  // next line asks isSymLink as well because exists() is false for a link whose target is gone.
  if (i.isDir() && !i.isSymLink()) QDir(caminho).removeRecursively();
  else if (i.exists() || i.isSymLink()) QFile::remove(caminho);
}

bool temExecutavel(const QString &pasta, const QString &bin) {
  return QFileInfo::exists(plataforma_mcp::executavelEm(pasta, bin));
}

// LlmException is asked for its own message and an installer error for its text; any other
// exception falls back to what().
QString textoDoErro(const std::exception &e) {
  if (const auto *i = dynamic_cast<const ErroDaInstalacaoMcp *>(&e)) return i->texto();
  if (const auto *l = dynamic_cast<const LlmException *>(&e)) return l->mensagem;
  return QString::fromStdString(e.what());
}

} // namespace

// One object for the whole process, returned by reference. Each step reads its limit when it needs
// it, so a change also reaches an install that is already running.
InstaladorMcpLocal::Opcoes &InstaladorMcpLocal::opcoes() {
  static Opcoes o;
  return o;
}

// Replaces each character outside the set with one underscore: "acme/files" gives "acme_files".
// Dots are kept, so "." and ".." come through unchanged and are refused in recusaDosNomes.
QString InstaladorMcpLocal::slugSeguro(const QString &slug) {
  static const QRegularExpression fora(QStringLiteral("[^A-Za-z0-9_.-]"));
  QString s = slug;
  return s.replace(fora, QStringLiteral("_"));
}

std::optional<QString> InstaladorMcpLocal::recusaDosNomes(const ItemDaLoja &item) {
  // npm's semantic versions: no separator and no ".." can appear.
  static const QRegularExpression versao(QStringLiteral(
      "^\\d{1,9}\\.\\d{1,9}\\.\\d{1,9}(?:-[0-9A-Za-z-]+(?:\\.[0-9A-Za-z-]+)*)?(?:\\+[0-9A-Za-z-]+(?:\\.[0-9A-Za-z-]+)*)?$"));
  static const QRegularExpression pacote(
      QStringLiteral("^(?:@[a-z0-9-~][a-z0-9-._~]*/)?[a-z0-9-~][a-z0-9-._~]*$"));
  if (!versao.match(item.versaoNpm).hasMatch()) return kRecusaDosNomesMcp;
  if (item.pacoteNpm.size() > 214 || !pacote.match(item.pacoteNpm).hasMatch()) return kRecusaDosNomesMcp;
  const QString &bin = item.binNpm;
  // This name becomes the last part of a path below node_modules/.bin, so separators, drive
  // colons, control characters and ".." are refused.
  if (bin.isEmpty() || bin == u"." || bin == u".." || bin.contains(QLatin1String("..")) || bin.size() > 214)
    return kRecusaDosNomesMcp;
  for (QChar c : bin)
    if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20 || c.unicode() == 0x7f)
      return kRecusaDosNomesMcp;
  const QString slug = slugSeguro(item.slug);
  // "downloads" is refused because the slug's folder sits beside the shared downloads folder, and
  // the two would be the same.
  if (slug.isEmpty() || slug == u"." || slug == u".." || slug == u"downloads") return kRecusaDosNomesMcp;
  return std::nullopt;
}

// The sizes are compared first, so b[i] stays in range. After that the loop covers every byte and
// gathers the differences in acc instead of stopping at the first one.
bool InstaladorMcpLocal::_iguais(const QByteArray &a, const QByteArray &b) {
  if (a.size() != b.size()) return false;
  unsigned char acc = 0;
  for (qsizetype i = 0; i < a.size(); ++i) acc |= static_cast<unsigned char>(a[i] ^ b[i]);
  return acc == 0;
}

QString InstaladorMcpLocal::_argumentosDepoisDoPacote(const QString &comando, const QString &pacote) {
  const QRegularExpression re(QRegularExpression::escape(pacote) + QStringLiteral("(?:@[^\\s]+)?"));
  const auto m = re.match(comando);
  if (!m.hasMatch()) return {};
  return comando.mid(m.capturedEnd()).trimmed();
}

// Swaps the launcher and package of the catalogue's command for the installed executable and keeps
// the arguments. Only the executable's path is quoted here; the arguments are appended as the
// command had them.
QString InstaladorMcpLocal::_comandoFinal(const QString &executavel, const QString &comando, const QString &pacote) {
  const QString resto = _argumentosDepoisDoPacote(comando, pacote);
  return _citar(executavel) + (resto.isEmpty() ? QString() : QLatin1Char(' ') + resto);
}

QString InstaladorMcpLocal::_linhaDoNpm(const QString &linha) { return linha.trimmed().left(180); }

// Runs node with --version and returns only for exit code 0 and a major version of 20 or more. A
// program that does not start, is not found or does not finish in time gives the same sentence
// asking for Node.
QCoro::Task<void> InstaladorMcpLocal::_validarNode() {
  const QString semNode = QStringLiteral("Instale o Node.js 20 ou mais recente para usar este MCP.");
  ProcessoFilho p(new QProcess);
  arvore_mcp::preparar(*p, plataforma_mcp::node() + QStringLiteral(" --version"));
  p->setProcessChannelMode(QProcess::MergedChannels);
  p->start();
  const int limite = int(opcoes().limiteDoNode.count());
  QElapsedTimer relogio;
  relogio.start();
  const bool iniciou = co_await processoIniciado(p.get(), limite);
  if (!iniciou) falhar(semNode);
  void *arvore = arvore_de_processos::adotar(*p);
  const qint64 pid = p->processId();
  // Starting and finishing share one limit: if starting took 300 of 8000 ms, 7700 remain. The
  // floor of 1 keeps the wait positive when starting used it all up.
  const bool terminou = co_await processoTerminado(p.get(), std::max<int>(1, limite - int(relogio.elapsed())));
  if (!terminou) {
    arvore_de_processos::encerrar(pid, arvore);
    arvore_de_processos::soltar(arvore);
    falhar(semNode);
  }
  arvore_de_processos::soltar(arvore);
  // A crash has no meaningful exit code, so it becomes -1 and cannot pass for success.
  const int codigo = p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1;
  if (plataforma_mcp::naoEncontrado(codigo)) falhar(semNode);
  const QString saida = QString::fromUtf8(p->readAll().left(4096)).trimmed();
  static const QRegularExpression versao(QStringLiteral("v?(\\d+)"));
  const auto m = versao.match(saida);
  // Takes the first run of digits, so "v20.11.1" gives 20. Six digits at most keep toInt within
  // range, and output without digits gives 0, which is refused.
  const int maior = m.hasMatch() ? m.captured(1).left(6).toInt() : 0;
  if (codigo == 0 && maior >= 20) co_return;
  falhar(QStringLiteral("Este MCP exige Node.js 20 ou mais recente. Encontrado: ") +
         (saida.isEmpty() ? QStringLiteral("não instalado") : saida.left(200)) + u'.');
}

// Returns the archive's address and its published integrity for one exact version. Missing fields
// come back as empty texts, which instalar then refuses.
QCoro::Task<std::pair<QString, QString>> InstaladorMcpLocal::_metadata(QString registro, ItemDaLoja item) {
  ClienteHttp cliente = newClient();
  PedidoHttp pedido;
  // The name is percent-encoded as one path segment: "@a/srv" becomes "%40a%2Fsrv", so the slash
  // of a scope does not split the path.
  pedido.url = QUrl(registro + u'/' + QString::fromLatin1(QUrl::toPercentEncoding(item.pacoteNpm)) + u'/' +
                    QString::fromLatin1(QUrl::toPercentEncoding(item.versaoNpm)), QUrl::StrictMode);
  pedido.cabecalhos << cabecalho("user-agent", kAgente);
  pedido.seguirRedirecoes = false;
  auto resposta = co_await sendOrThrow(*cliente, pedido, {}, 20000ms);
  if (resposta->status() != 200)
    falhar(QStringLiteral("Registry respondeu HTTP ") + QString::number(resposta->status()) + u'.');
  const QByteArray corpo = co_await resposta->lerTudo(20000ms, 8 * 1024 * 1024);
  QStringDecoder estrito(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString texto = estrito(corpo);
  if (estrito.hasError()) falhar(QStringLiteral("A resposta do registry não é UTF-8 válido."));
  const auto doc = json::ler(texto);
  if (!doc || !doc->is_object()) falhar(QStringLiteral("A resposta do registry não é um objeto JSON."));
  const auto d = doc->find("dist");
  // A missing or non-object "dist" becomes an empty object, so the lookups below need no special
  // case.
  const Json dist = d == doc->end() || !d->is_object() ? Json::object() : *d;
  co_return std::pair<QString, QString>(json::str(dist, "tarball"), json::str(dist, "integrity"));
}

// Writes the archive to arquivo and returns the SHA-512 of the bytes received, hashed as they
// arrive so the file is not read back. The callback is a reference into instalar's frame, so this
// task must be awaited there and not outlive it. A failure leaves a partial file for instalar to
// delete.
QCoro::Task<QByteArray> InstaladorMcpLocal::_baixar(QString endereco, QString arquivo, const Progresso &progresso) {
  ClienteHttp cliente = newClient();
  PedidoHttp pedido;
  pedido.url = QUrl(endereco, QUrl::StrictMode);
  pedido.cabecalhos << cabecalho("user-agent", kAgente);
  // A redirect could lead to another host: it fails like any other status.
  pedido.seguirRedirecoes = false;
  auto resposta = co_await sendOrThrow(*cliente, pedido, {}, 25000ms);
  if (resposta->status() != 200)
    falhar(QStringLiteral("Download respondeu HTTP ") + QString::number(resposta->status()) + u'.');
  bool ok = false;
  const qint64 tamanho = resposta->cabecalho("content-length").toLongLong(&ok);
  // A missing, unreadable or non-positive length counts as unknown, and progress is then sent
  // without a fraction.
  const qint64 total = ok && tamanho > 0 ? tamanho : 0;
  QFile f(arquivo);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    falhar(QStringLiteral("Não foi possível gravar o pacote: ") + f.errorString());
  QCryptographicHash sha(QCryptographicHash::Sha512);
  qint64 recebidos = 0;
  QElapsedTimer desde;
  bool primeiro = true;
  while (true) {
    const auto pedaco = co_await resposta->proximoPedaco(opcoes().pausaDoDownload);
    if (!pedaco) break;
    if (f.write(*pedaco) != pedaco->size())
      falhar(QStringLiteral("Não foi possível gravar o pacote: ") + f.errorString());
    sha.addData(*pedaco);
    recebidos += pedaco->size();
    // Reports the first chunk, then at most one every 100 ms, and also when the announced size is
    // reached so that the bar gets to its end.
    if (primeiro || desde.elapsed() >= 100 || (total > 0 && recebidos >= total)) {
      primeiro = false;
      desde.restart();
      std::optional<double> fracao;
      // With 524288 of 2097152 bytes the fraction is 0.25. The clamp holds it at 1 when the body
      // is longer than announced.
      if (total > 0) fracao = std::clamp(double(recebidos) / double(total), 0.0, 1.0);
      avisar(progresso, QStringLiteral("Baixando pacote"), {}, fracao, recebidos, total);
    }
  }
  // Buffered bytes may only fail to reach the disk here, so the flush is checked before the digest
  // is returned.
  if (!f.flush()) falhar(QStringLiteral("Não foi possível gravar o pacote: ") + f.errorString());
  f.close();
  co_return sha.result();
}

// Installs the archive under pasta and shows npm's output as progress. Success is exit code 0
// alone; whether the expected executable exists is checked by instalar. As in _baixar, progresso
// belongs to the caller's frame.
QCoro::Task<void> InstaladorMcpLocal::_npmInstall(QString arquivo, QString pasta, const Progresso &progresso) {
  using plataforma_mcp::citar;
  const QString linhaDeComando = plataforma_mcp::npm() + QStringLiteral(" install --prefix ") + citar(pasta) +
                                 QStringLiteral(" --no-audit --no-fund --progress=false ") + citar(arquivo);
  ProcessoFilho p(new QProcess);
  arvore_mcp::preparar(*p, linhaDeComando);
  p->setProcessChannelMode(QProcess::MergedChannels);
  QString ultima;
  QString pendente;
  bool cortando = false;
  QElapsedTimer desde;
  desde.start();
  bool primeiro = true;
  // The decoder keeps its state between reads, so a character split over two chunks is still
  // decoded whole.
  QStringDecoder decodificar(QStringDecoder::Utf8);
  const QString etapa = QStringLiteral("Instalando dependências");
  auto linha = [&](const QString &l) {
    const QString c = _linhaDoNpm(l);
    if (c.isEmpty()) return;
    // Stored before the 100 ms check, so the failure sentence carries the last line even when it
    // was not shown.
    ultima = c;
    // A flood of lines repaints the dialog at most every 100 ms.
    if (primeiro || desde.elapsed() >= 100) {
      primeiro = false;
      desde.restart();
      avisar(progresso, etapa, c);
    }
  };
  // Splits the output into lines. pendente holds a line until its newline comes: "ab" and then
  // "c\nd" reports "abc" and keeps "d". Once a line passes 4096 characters it is reported and
  // cortando discards the rest of it up to the next newline.
  auto chegou = [&](const QByteArray &bytes) {
    const QString t = decodificar(bytes);
    qsizetype inicio = 0;
    while (true) {
      const qsizetype fim = t.indexOf(u'\n', inicio);
      if (fim < 0) break;
      if (!cortando) linha(pendente + t.mid(inicio, fim - inicio));
      pendente.clear();
      cortando = false;
      inicio = fim + 1;
    }
    if (!cortando) pendente += t.mid(inicio);
    // Only the start of an endless line is ever shown.
    if (pendente.size() > 4096) {
      linha(pendente);
      pendente.clear();
      cortando = true;
    }
  };
  QObject::connect(p.get(), &QProcess::readyRead, p.get(), [&] { chegou(p->readAll()); });
  p->start();
  const bool iniciou = co_await processoIniciado(p.get(), 30000);
  if (!iniciou) falhar(QStringLiteral("Node.js/npm não foi encontrado neste computador."));
  void *arvore = arvore_de_processos::adotar(*p);
  const qint64 pid = p->processId();
  const bool terminou = co_await processoTerminado(p.get(), int(opcoes().limiteDoNpm.count()));
  if (!terminou) {
    // The slot uses locals declared after p, which are destroyed before it. Disconnecting first
    // keeps late output from reaching them while the process is torn down.
    QObject::disconnect(p.get(), nullptr, nullptr, nullptr);
    arvore_de_processos::encerrar(pid, arvore);
    arvore_de_processos::soltar(arvore);
    // The default of 900000 ms reads as 15 minutes, and a limit below one minute is worded as 1.
    const qint64 minutos = std::max<qint64>(1, opcoes().limiteDoNpm.count() / 60000);
    falhar(QStringLiteral("O npm não terminou em ") + QString::number(minutos) +
           QStringLiteral(" minutos e foi interrompido."));
  }
  // Children npm left behind go with the tree.
  arvore_de_processos::encerrar(pid, arvore);
  arvore_de_processos::soltar(arvore);
  // Collects output that arrived after the last signal; the line after the disconnect reports a
  // final line that had no newline.
  chegou(p->readAll());
  QObject::disconnect(p.get(), nullptr, nullptr, nullptr);
  if (!cortando && !pendente.isEmpty()) linha(pendente);
  const int codigo = p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1;
  if (codigo == 0) co_return;
  if (plataforma_mcp::naoEncontrado(codigo)) falhar(QStringLiteral("Node.js/npm não foi encontrado neste computador."));
  falhar(QStringLiteral("npm terminou com código ") + QString::number(codigo) +
         (ultima.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + ultima));
}

// Gives the command that starts the server. An entry that npm does not manage gets its own command
// back, trimmed. The parameters are taken by value so that they live in this frame through every
// await.
QCoro::Task<QString> InstaladorMcpLocal::instalar(ItemDaLoja item, Progresso progresso, QString comando) {
  if (!item.instalacaoNpmGerenciada()) co_return comando.trimmed();
  if (const auto r = recusaDosNomes(item)) falhar(*r);
  co_await _validarNode();
  avisar(progresso, QStringLiteral("Conferindo o pacote revisado"));

  const QString registro = registroEmUso();
  const std::pair<QString, QString> dist = co_await _metadata(registro, item);
  const QString tarball = dist.first, integridade = dist.second;
  const QUrl deRegistro(registro);
  const QUrl deTarball(tarball, QUrl::StrictMode);
  const QString esquema = deTarball.scheme().toLower();
  // https to the registry's own host; plain http only when the registry
  // itself is this computer over http.
  const bool esquemaOk = esquema == u"https" ||
                         (esquema == u"http" && deRegistro.scheme() == u"http" &&
                          CercaMcp::ehDaPropriaMaquina(deRegistro.host()));
  // The ports must match as written: one address with an explicit port and one without differ,
  // even when that port is the scheme's default. Empty metadata fails here too, having neither a
  // host nor the "sha512-" prefix.
  if (!deTarball.isValid() || !esquemaOk || deTarball.host().compare(deRegistro.host(), Qt::CaseInsensitive) != 0 ||
      deTarball.port() != deRegistro.port() || !integridade.startsWith(QLatin1String("sha512-")))
    falhar(QStringLiteral("O registry não devolveu um pacote verificável."));

  const QString raiz = QDir(suporteEmUso()).filePath(QStringLiteral("mcp"));
  const QString slug = slugSeguro(item.slug);
  const QString pastaDoSlug = QDir(raiz).filePath(slug);
  const QString final = QDir(pastaDoSlug).filePath(item.versaoNpm);
  // Two installs begun in the same millisecond must not share their files.
  static std::atomic<quint64> vez{0};
  const QString carimbo = QString::number(QDateTime::currentMSecsSinceEpoch() * 1000) + u'-' +
                          QString::number(QCoreApplication::applicationPid()) + u'-' + QString::number(++vez);
  // Built beside the final folder, so putting it in place is a rename within one parent and not a
  // copy, and an unfinished npm tree is never seen under the version's name.
  const QString temporaria = QDir(pastaDoSlug).filePath(QStringLiteral(".install-") + carimbo);
  const QString downloads = QDir(raiz).filePath(QStringLiteral("downloads"));
  const QString parcial = QDir(downloads).filePath(slug + u'-' + carimbo + QStringLiteral(".tgz.parcial"));
  const QString arquivo = QDir(downloads).filePath(slug + u'-' + item.versaoNpm + u'-' + carimbo + QStringLiteral(".tgz"));
  const QString deLado = final + QStringLiteral(".anterior-") + carimbo;
  // Checks the paths as finally composed, before anything is created or deleted, so the cleanup
  // below works only on paths under the root.
  for (const QString &c : {final, temporaria, parcial, arquivo, deLado, plataforma_mcp::executavelEm(final, item.binNpm)})
    if (!dentroDe(raiz, c) || c == raiz) falhar(kRecusaDosNomesMcp);

  const QString executavel = plataforma_mcp::executavelEm(final, item.binNpm);
  // The executable's presence marks a finished install of this version, which is reused without a
  // download. A folder without it goes through the full install and is replaced.
  if (temExecutavel(final, item.binNpm)) {
    avisar(progresso, QStringLiteral("Pacote instalado"), {}, 1.0);
    co_return _comandoFinal(executavel, comando, item.pacoteNpm);
  }

  // True while the previous folder is parked under deLado, which tells the code after the try
  // whether there is something to put back.
  bool fezDeLado = false;
  std::optional<QString> erro;
  try {
    if (!QDir().mkpath(temporaria) || !QDir().mkpath(downloads))
      falhar(QStringLiteral("Não foi possível criar a pasta de instalação do MCP."));
    const QByteArray digesto = co_await _baixar(tarball, parcial, progresso);
    avisar(progresso, QStringLiteral("Verificando integridade"));
    // Skips the 7 characters of "sha512-". Strict decoding turns a malformed digest into an error
    // of its own instead of a shorter value to compare.
    const auto esperado = QByteArray::fromBase64Encoding(integridade.mid(7).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!esperado) falhar(QStringLiteral("A integridade publicada pelo registry não é Base64 válido."));
    if (!_iguais(digesto, *esperado)) falhar(QStringLiteral("O pacote baixado não confere com o SHA-512 publicado."));
    // The archive loses its ".parcial" ending only after the digest matched, and npm is given this
    // name.
    if (!QFile::rename(parcial, arquivo)) falhar(QStringLiteral("Não foi possível guardar o pacote verificado."));
    avisar(progresso, QStringLiteral("Instalando dependências"),
           QStringLiteral("O npm está montando o servidor numa pasta privada do Vexora."));
    co_await _npmInstall(arquivo, temporaria, progresso);
    if (!temExecutavel(temporaria, item.binNpm))
      falhar(QStringLiteral("O pacote terminou sem criar o executável ") + item.binNpm + u'.');
    // Looked at again because another install may have finished during the awaits. A complete one
    // is kept and ours dropped; one without the executable is moved aside first, so that it can be
    // restored if the swap fails.
    if (QFileInfo::exists(final)) {
      if (temExecutavel(final, item.binNpm)) {
        apagar(temporaria);  // another attempt finished first
      } else {
        if (!QDir().rename(final, deLado)) falhar(QStringLiteral("Não foi possível substituir a instalação anterior."));
        fezDeLado = true;
        if (!QDir().rename(temporaria, final)) {
          if (!QFileInfo::exists(final) && QFileInfo::exists(deLado)) {
            QDir().rename(deLado, final);
            fezDeLado = false;
          }
          falhar(QStringLiteral("Não foi possível pôr a nova instalação no lugar."));
        }
      }
    } else if (!QDir().rename(temporaria, final)) {
      falhar(QStringLiteral("Não foi possível pôr a nova instalação no lugar."));
    }
    if (!temExecutavel(final, item.binNpm)) falhar(QStringLiteral("A instalação segura não encontrou o executável final."));
    // The previous folder is deleted only after the new one was seen to hold the executable.
    if (fezDeLado) apagar(deLado);
  } catch (const std::exception &e) {
    // Keeps only the text, so that the cleanup below is written once and runs after success and
    // failure alike.
    erro = textoDoErro(e);
  }
  // Covers a failure after the swap, such as the executable missing from the final folder: the new
  // tree is removed and the previous one takes its name back. When the swap itself already
  // restored it, fezDeLado is false and this is skipped.
  if (erro && fezDeLado && QFileInfo::exists(deLado)) {
    apagar(final);
    QDir().rename(deLado, final);
  }
  // After a success the first two names have usually been renamed away, and removing them again
  // does nothing.
  apagar(temporaria);
  apagar(parcial);
  apagar(arquivo);
  // An empty downloads folder is what no attempt in progress left.
  QDir().rmdir(downloads);
  if (erro) {
    console::escrever(QStringLiteral("mcp"), QStringLiteral("instalação de ") + item.slug + QStringLiteral(" falhou: ") + *erro);
    // Thrown again as ErroDaInstalacaoMcp whatever the first type was, so failures from the
    // download, npm or the swap reach the caller as one type with a readable sentence.
    falhar(*erro);
  }
  avisar(progresso, QStringLiteral("Pacote instalado"), {}, 1.0);
  co_return _comandoFinal(executavel, comando, item.pacoteNpm);
}
