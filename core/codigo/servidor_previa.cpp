#include "core/codigo/servidor_previa.h"

#include "core/codigo/regras_do_mapa.h"
#include "data/base/console.h"
#include "data/base/espera.h"
#include "data/base/espera_de_processo.h"
#include "data/base/espera_de_socket.h"
#include "data/base/pastas.h"

#include <QAbstractHttpServer>
#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QProcess>
#include <QPromise>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

using Status = QHttpServerResponder::StatusCode;

constexpr Qt::CaseSensitivity kCaixaDoDisco =
#ifdef Q_OS_WIN
    Qt::CaseInsensitive;
#else
    Qt::CaseSensitive;
#endif

// Both canonical; the file is the root or lies under it.
bool dentroDaRaiz(const QString &raiz, const QString &caminho) {
  if (caminho.compare(raiz, kCaixaDoDisco) == 0) return true;
  const QString prefixo = raiz.endsWith(u'/') ? raiz : raiz + QLatin1Char('/');
  return caminho.startsWith(prefixo, kCaixaDoDisco);
}

QString relativoA(const QString &raiz, const QString &caminho) {
  return QDir(raiz).relativeFilePath(caminho);
}

QUrl enderecoDe(quint16 porta, const QString &segredo, const QString &relativo) {
  QString caminho = QLatin1Char('/') + segredo;
  for (const QString &s : relativo.split(u'/', Qt::SkipEmptyParts))
    caminho += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(s));
  QUrl u;
  u.setScheme(QStringLiteral("http"));
  u.setHost(QStringLiteral("127.0.0.1"));
  u.setPort(porta);
  u.setPath(caminho, QUrl::TolerantMode);
  return u;
}

QString valorDoCookie(const QHttpServerRequest &pedido, const QString &nome) {
  for (const auto &[chave, valor] : pedido.headers()) {
    if (chave.compare("cookie", Qt::CaseInsensitive) != 0) continue;
    for (const QByteArray &par : valor.split(';')) {
      const QByteArray p = par.trimmed();
      const qsizetype igual = p.indexOf('=');
      if (igual > 0 && p.left(igual).trimmed() == nome.toUtf8()) return QString::fromUtf8(p.mid(igual + 1).trimmed());
    }
  }
  return {};
}

// The request's path as decoded segments; a "\" separates like "/" (it does
// on Windows). None when a segment holds a NUL, which file APIs would cut.
std::optional<QStringList> segmentosDe(const QHttpServerRequest &pedido) {
  QStringList r;
  for (const QString &s : pedido.url().path(QUrl::FullyEncoded).split(u'/', Qt::SkipEmptyParts)) {
    const QString decodificado = QUrl::fromPercentEncoding(s.toUtf8());
    if (decodificado.contains(QChar(0))) return std::nullopt;
    static const QRegularExpression separadores(QStringLiteral("[/\\\\]"));
    for (const QString &parte : decodificado.split(separadores, Qt::SkipEmptyParts))
      r << parte;
  }
  return r;
}

}  // namespace

QString mensagemFalhaServidorPrevia(const QString &codigo) {
  if (codigo == u"php_nao_instalado")
    return QStringLiteral("PHP não está instalado neste aparelho. Instale o PHP para executar a prévia.");
  if (codigo == u"php_nao_salvo")
    return QStringLiteral("Salve o arquivo PHP antes de abrir a prévia, para executar exatamente o conteúdo do projeto.");
  if (codigo == u"php_projeto_nao_local")
    return QStringLiteral("A prévia PHP precisa de um projeto local neste aparelho. Projetos SSH ou de rede continuam "
                          "disponíveis no editor.");
  if (codigo == u"php_nao_iniciou") return QStringLiteral("O PHP está instalado, mas o servidor local de prévia não iniciou.");
  if (codigo == u"arquivo_fora_do_projeto")
    return QStringLiteral("O arquivo está fora da pasta do projeto e não pode ser servido.");
  if (codigo == u"arquivo_inexistente") return QStringLiteral("O arquivo da prévia não existe mais.");
  if (codigo == u"raiz_inexistente") return QStringLiteral("A pasta do projeto não existe mais neste aparelho.");
  return QStringLiteral("Não consegui iniciar a prévia local (") + codigo + QStringLiteral(").");
}

QString mensagemFalhaServidorPrevia(const FalhaServidorPrevia &falha) { return mensagemFalhaServidorPrevia(falha.codigo); }

// One root's static server. Each connection is answered on its own: a file
// goes out in chunks as the client reads it, so a client that stops reading
// holds only its own connection.
class ServidorPrevia::Estatico : public QAbstractHttpServer {
public:
  QString raiz;
  QString segredo;
  QString nomeDoCookie;
  quint16 porta = 0;
  std::map<QString, QString> conteudos;

protected:
  bool handleRequest(const QHttpServerRequest &pedido, QTcpSocket *socket) override {
    QHttpServerResponder r = makeResponder(pedido, socket);
    try {
      atender(pedido, r, socket);
    } catch (const std::exception &e) {
      console::escrever(QStringLiteral("previa"), QStringLiteral("falha ao responder: ") + QString::fromUtf8(e.what()));
      if (!_respondido) r.write(Status::InternalServerError);
    }
    _respondido = false;
    return true;
  }
  void missingHandler(const QHttpServerRequest &, QTcpSocket *) override {}

private:
  bool _respondido = false;

  void atender(const QHttpServerRequest &pedido, QHttpServerResponder &r, QTcpSocket *socket) {
    const std::optional<QStringList> segmentos = segmentosDe(pedido);
    const bool peloEndereco = segmentos && !segmentos->isEmpty() && _segredoIgual(segmentos->first(), segredo);
    const bool peloCookie = _segredoIgual(valorDoCookie(pedido, nomeDoCookie), segredo);
    // Without the secret nothing tells the page apart from no page at all.
    if (!peloEndereco && !peloCookie) return responder(r, Status::NotFound, false);
    if (!segmentos) return responder(r, Status::NotFound);
    if (pedido.method() != QHttpServerRequest::Method::Get) return responder(r, Status::MethodNotAllowed);
    QStringList partes = *segmentos;
    if (peloEndereco) partes.removeFirst();
    const QString relativo = partes.isEmpty() ? QStringLiteral("index.html") : partes.join(u'/');
    QString candidato = QDir::cleanPath(raiz + QLatin1Char('/') + relativo);
    if (!dentroDaRaiz(raiz, candidato)) return responder(r, Status::Forbidden);
    if (regras_do_mapa::caminhoSecreto(relativo)) return responder(r, Status::NotFound);
    if (QFileInfo(candidato).isDir()) candidato += QStringLiteral("/index.html");
    const QFileInfo arquivo(candidato);
    if (arquivo.exists()) {
      candidato = arquivo.canonicalFilePath();
      if (!dentroDaRaiz(raiz, candidato)) return responder(r, Status::Forbidden);
      if (regras_do_mapa::caminhoSecreto(relativoA(raiz, candidato))) return responder(r, Status::NotFound);
    }
    const QByteArray cookie = cabecalhoDoCookie();
    const QByteArray tipo = _mime(candidato);
    if (const auto c = conteudos.find(candidato); c != conteudos.end()) {
      _respondido = true;
      return r.write(c->second.toUtf8(), {{"content-type", tipo}, {"set-cookie", cookie}}, Status::Ok);
    }
    if (!arquivo.exists() || !QFileInfo(candidato).isFile()) return responder(r, Status::NotFound);
    auto envio = std::make_unique<Envio>(candidato, socket);
    if (!envio->arquivo.open(QIODevice::ReadOnly)) return responder(r, Status::NotFound);
    _respondido = true;
    socket->write("HTTP/1.1 200 OK\r\ncontent-type: " + tipo + "\r\ncontent-length: " +
                  QByteArray::number(envio->arquivo.size()) + "\r\nset-cookie: " + cookie + "\r\n\r\n");
    envio.release()->continuar();
  }

  // One file going out on one connection, a few chunks ahead of what the
  // client has read. It belongs to the socket: a client that goes away
  // takes it along.
  class Envio : public QObject {
  public:
    Envio(const QString &caminho, QTcpSocket *socket) : QObject(socket), arquivo(caminho), _socket(socket) {
      connect(socket, &QIODevice::bytesWritten, this, &Envio::continuar);
    }
    void continuar() {
      constexpr qint64 kAdiante = 256 * 1024;
      while (_socket->bytesToWrite() < kAdiante && !arquivo.atEnd()) {
        const QByteArray pedaco = arquivo.read(64 * 1024);
        if (pedaco.isEmpty()) {
          // The file shrank or failed under us: the promised length cannot
          // be kept, so the connection ends.
          _socket->abort();
          return;
        }
        _socket->write(pedaco);
      }
      if (arquivo.atEnd()) deleteLater();
    }
    QFile arquivo;

  private:
    QTcpSocket *_socket;
  };

  QByteArray cabecalhoDoCookie() const {
    return nomeDoCookie.toUtf8() + '=' + segredo.toUtf8() + "; Path=/; HttpOnly; SameSite=Strict";
  }

  void responder(QHttpServerResponder &r, Status s, bool comCookie = true) {
    _respondido = true;
    if (comCookie) r.write(QByteArray(), {{"set-cookie", cabecalhoDoCookie()}}, s);
    else r.write(s);
  }
};

struct ServidorPrevia::Php {
  quint16 porta = 0;
  ProcessoFilho processo;
  QString segredo;
  QString roteador;
};

ServidorPrevia::ServidorPrevia(QObject *parent) : QObject(parent) {}
ServidorPrevia::~ServidorPrevia() = default;

ServidorPrevia &ServidorPrevia::instance() {
  static ServidorPrevia *s = new ServidorPrevia;
  return *s;
}

QString ServidorPrevia::_novoSegredo() {
  quint32 palavras[6];
  QRandomGenerator::system()->fillRange(palavras);
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(palavras), sizeof(palavras)).toHex());
}

QString ServidorPrevia::_nomeCookie(quint16 porta) { return QStringLiteral("vexora_preview_") + QString::number(porta); }

bool ServidorPrevia::_segredoIgual(const QString &a, const QString &b) {
  if (a.size() != b.size()) return false;
  char16_t diferenca = 0;
  for (qsizetype i = 0; i < a.size(); ++i) diferenca |= a.at(i).unicode() ^ b.at(i).unicode();
  return diferenca == 0;
}

QByteArray ServidorPrevia::_mime(const QString &caminho) {
  const QString nome = QFileInfo(caminho).fileName().toLower();
  const qsizetype ponto = nome.lastIndexOf(u'.');
  const QString ext = ponto < 0 ? QString() : nome.mid(ponto);
  static const std::map<QString, QByteArray> tipos = {
      {QStringLiteral(".html"), "text/html; charset=utf-8"},
      {QStringLiteral(".htm"), "text/html; charset=utf-8"},
      {QStringLiteral(".xhtml"), "text/html; charset=utf-8"},
      {QStringLiteral(".css"), "text/css; charset=utf-8"},
      {QStringLiteral(".js"), "text/javascript; charset=utf-8"},
      {QStringLiteral(".mjs"), "text/javascript; charset=utf-8"},
      {QStringLiteral(".json"), "application/json; charset=utf-8"},
      {QStringLiteral(".svg"), "image/svg+xml"},
      {QStringLiteral(".png"), "image/png"},
      {QStringLiteral(".jpg"), "image/jpeg"},
      {QStringLiteral(".jpeg"), "image/jpeg"},
      {QStringLiteral(".gif"), "image/gif"},
      {QStringLiteral(".webp"), "image/webp"},
      {QStringLiteral(".ico"), "image/x-icon"},
      {QStringLiteral(".wasm"), "application/wasm"},
  };
  const auto t = tipos.find(ext);
  return t == tipos.end() ? QByteArray("application/octet-stream") : t->second;
}

ServidorPrevia::Estatico &ServidorPrevia::_servidorEstatico(const QString &raiz) {
  if (const auto s = _estaticos.find(raiz); s != _estaticos.end()) return *s->second;
  auto s = std::make_unique<Estatico>();
  s->porta = s->listen(QHostAddress::LocalHost, 0);
  if (s->porta == 0) throw std::runtime_error("não consegui abrir a porta local da prévia");
  s->raiz = raiz;
  s->segredo = _novoSegredo();
  s->nomeDoCookie = _nomeCookie(s->porta);
  Estatico &r = *s;
  _estaticos[raiz] = std::move(s);
  return r;
}

QCoro::Task<ResultadoServidorPrevia> ServidorPrevia::abrir(QString arquivo, QString raiz,
                                                           std::optional<QString> conteudoAtual) {
  const QFileInfo pasta(QDir::cleanPath(QFileInfo(raiz).absoluteFilePath()));
  if (!pasta.isDir()) throw FalhaServidorPrevia(QStringLiteral("raiz_inexistente"));
  const QString raizReal = pasta.canonicalFilePath();
  const QFileInfo alvo(QDir::cleanPath(QFileInfo(arquivo).absoluteFilePath()));
  if (!alvo.isFile()) throw FalhaServidorPrevia(QStringLiteral("arquivo_inexistente"));
  const QString arquivoReal = alvo.canonicalFilePath();
  if (!dentroDaRaiz(raizReal, arquivoReal)) throw FalhaServidorPrevia(QStringLiteral("arquivo_fora_do_projeto"));
  const QString relativo = relativoA(raizReal, arquivoReal);
  const QString ext = alvo.suffix().toLower();
  if (ext == u"php" || ext == u"phtml") {
    if (conteudoAtual) throw FalhaServidorPrevia(QStringLiteral("php_nao_salvo"));
    const std::shared_ptr<Php> php = co_await _servidorPhp(raizReal);
    co_return ResultadoServidorPrevia{enderecoDe(php->porta, php->segredo, relativo)};
  }
  Estatico &s = _servidorEstatico(raizReal);
  if (conteudoAtual) s.conteudos[arquivoReal] = *conteudoAtual;
  else s.conteudos.erase(arquivoReal);
  co_return ResultadoServidorPrevia{enderecoDe(s.porta, s.segredo, relativo)};
}

QCoro::Task<std::shared_ptr<ServidorPrevia::Php>> ServidorPrevia::_servidorPhp(QString raiz) {
  if (_phpIniciando.count(raiz)) {
    const QFuture<std::shared_ptr<Php>> pendente = _phpIniciando[raiz].futuro;
    co_return co_await pendente;
  }
  QPromise<std::shared_ptr<Php>> promessa;
  const QFuture<std::shared_ptr<Php>> futuro = promessa.future();
  promessa.start();
  const quint64 numero = ++_inicios;
  _phpIniciando[raiz] = Iniciando{numero, futuro};
  QPointer<ServidorPrevia> eu(this);
  std::exception_ptr erro;
  std::shared_ptr<Php> php;
  try {
    php = co_await _criarOuReusarServidorPhp(raiz);
    promessa.addResult(php);
  } catch (...) {
    erro = std::current_exception();
    promessa.setException(erro);
  }
  promessa.finish();
  if (eu) {
    const auto p = _phpIniciando.find(raiz);
    if (p != _phpIniciando.end() && p->second.numero == numero) _phpIniciando.erase(p);
  }
  if (erro) std::rethrow_exception(erro);
  co_return php;
}

QCoro::Task<bool> ServidorPrevia::_portaAtiva(quint16 porta) {
  QTcpSocket s;
  s.connectToHost(QHostAddress::LocalHost, porta);
  EsperaDeSocket conectou(&s, EsperaDeSocket::conexao, 250);
  const bool ok = co_await conectou;
  s.abort();
  co_return ok;
}

void ServidorPrevia::_pararPhp(Php &php) {
  if (php.processo) php.processo->terminate();
  php.processo.reset();
  if (!php.roteador.isEmpty()) QFile::remove(php.roteador);
}

QCoro::Task<std::shared_ptr<ServidorPrevia::Php>> ServidorPrevia::_criarOuReusarServidorPhp(QString raiz) {
  QPointer<ServidorPrevia> eu(this);
  if (_php.count(raiz)) {
    const std::shared_ptr<Php> antigo = _php[raiz];
    const bool ativa = co_await _portaAtiva(antigo->porta);
    if (!eu) throw FalhaServidorPrevia(QStringLiteral("php_nao_iniciou"));
    if (ativa) co_return antigo;
    _pararPhp(*antigo);
    if (_php.count(raiz) && _php[raiz] == antigo) _php.erase(raiz);
  }
  std::optional<QString> programa;
  if (localizarPhp) {
    programa = co_await localizarPhp();
  } else {
    programa = co_await _localizarPhp();
  }
  if (!eu) throw FalhaServidorPrevia(QStringLiteral("php_nao_iniciou"));
  if (!programa) throw FalhaServidorPrevia(QStringLiteral("php_nao_instalado"));

  auto php = std::make_shared<Php>();
  php->segredo = _novoSegredo();
  php->roteador = _criarRoteadorPhp();
  {
    QTcpServer escolha;
    if (!escolha.listen(QHostAddress::LocalHost, 0)) {
      QFile::remove(php->roteador);
      throw std::runtime_error(escolha.errorString().toStdString());
    }
    php->porta = escolha.serverPort();
  }
  php->processo.reset(new QProcess);
  QProcess &p = *php->processo;
  p.setProgram(*programa);
  p.setArguments({QStringLiteral("-S"), QStringLiteral("127.0.0.1:") + QString::number(php->porta),
                  QStringLiteral("-t"), raiz, php->roteador});
  p.setWorkingDirectory(raiz);
  QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
  ambiente.insert(QStringLiteral("VEXORA_PREVIEW_TOKEN"), php->segredo);
  ambiente.insert(QStringLiteral("VEXORA_PREVIEW_COOKIE"), _nomeCookie(php->porta));
  ambiente.insert(QStringLiteral("VEXORA_PREVIEW_ROOT"), raiz);
  p.setProcessEnvironment(ambiente);
  p.setStandardOutputFile(QProcess::nullDevice());
  p.setStandardErrorFile(QProcess::nullDevice());
  prepararFilhoPreso(p);
  p.start();
  if (p.state() == QProcess::NotRunning) {
    const QString erro = p.errorString();
    _pararPhp(*php);
    throw std::runtime_error(erro.toStdString());
  }
  prenderFilho(p);
  _php[raiz] = php;
  for (int tentativa = 0; tentativa < 30; ++tentativa) {
    const bool ativa = co_await _portaAtiva(php->porta);
    if (!eu) throw FalhaServidorPrevia(QStringLiteral("php_nao_iniciou"));
    if (ativa) co_return php;
    if (!php->processo || php->processo->state() == QProcess::NotRunning) break;
    const std::function<void(QObject *, Espera::Chegou)> nada = [](QObject *, Espera::Chegou) {};
    Espera pausa(this, 100, nada);
    co_await pausa;
    if (!eu) throw FalhaServidorPrevia(QStringLiteral("php_nao_iniciou"));
  }
  _pararPhp(*php);
  if (_php.count(raiz) && _php[raiz] == php) _php.erase(raiz);
  throw FalhaServidorPrevia(QStringLiteral("php_nao_iniciou"));
}

QCoro::Task<void> ServidorPrevia::encerrar() {
  QPointer<ServidorPrevia> eu(this);
  std::vector<QFuture<std::shared_ptr<Php>>> pendentes;
  for (const auto &[raiz, f] : _phpIniciando) pendentes.push_back(f.futuro);
  for (const QFuture<std::shared_ptr<Php>> &f : pendentes) {
    try {
      co_await f;
    } catch (...) {
    }
  }
  if (!eu) co_return;
  _phpIniciando.clear();
  std::map<QString, std::unique_ptr<Estatico>> estaticos;
  estaticos.swap(_estaticos);
  estaticos.clear();
  std::map<QString, std::shared_ptr<Php>> php;
  php.swap(_php);
  for (auto &[raiz, s] : php) {
    if (!s->processo) continue;
    QProcess *p = s->processo.get();
    p->terminate();
    bool terminou = co_await processoTerminado(p, 2000);
    if (!terminou) {
      p->kill();
      terminou = co_await processoTerminado(p, 2000);
    }
    if (!terminou) console::escrever(QStringLiteral("previa"), QStringLiteral("o PHP da prévia não terminou"));
    s->processo.reset();
  }
  for (auto &[raiz, s] : php) QFile::remove(s->roteador);
}

QList<qint64> ServidorPrevia::_processosPhp() const {
  QList<qint64> r;
  for (const auto &[raiz, s] : _php)
    if (s->processo && s->processo->state() != QProcess::NotRunning) r << s->processo->processId();
  return r;
}

QStringList ServidorPrevia::_roteadores() const {
  QStringList r;
  for (const auto &[raiz, s] : _php) r << s->roteador;
  return r;
}

QString ServidorPrevia::_criarRoteadorPhp() {
  const QString pasta = Pastas::atuais().temporaria.isEmpty() ? QDir::tempPath() : Pastas::atuais().temporaria;
  const QString caminho = QDir(pasta).filePath(QStringLiteral("vexora-preview-") + _novoSegredo() + QStringLiteral(".php"));
  QFile f(caminho);
  // A new file only this user can read: the shared temporary folder is
  // everyone's, and a file someone placed there first must not be used.
  if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
    throw std::runtime_error(f.errorString().toStdString());
  const QByteArray texto = textoDoRoteadorPhp().toUtf8();
  if (f.write(texto) != texto.size() || !f.flush()) {
    const QString erro = f.errorString();
    f.close();
    QFile::remove(caminho);
    throw std::runtime_error(erro.toStdString());
  }
  return caminho;
}

QString ServidorPrevia::textoDoRoteadorPhp() {
  return QString::fromUtf8(R"php(<?php
// Router of the Vexora preview: every request of PHP's built-in server
// passes here. Only the secret opens it, nothing outside the project root
// is served, and the project's secrets never are.
function vexora_segredo($relativo) {
  foreach (preg_split('#[/\\\\]+#', $relativo, -1, PREG_SPLIT_NO_EMPTY) as $parte) {
    $n = strtolower($parte);
    if ($n === '.git' || $n === '.vexora' || $n === '.env' || strncmp($n, '.env.', 5) === 0 ||
        $n === 'credentials' || strncmp($n, 'credentials.', 12) === 0 || strpos($n, 'secret') !== false ||
        $n === 'id_rsa' || $n === 'id_ed25519') {
      return true;
    }
  }
  $nome = strtolower(basename(str_replace('\\', '/', $relativo)));
  $ponto = strrpos($nome, '.');
  return $ponto !== false && $ponto > 0 &&
      in_array(substr($nome, $ponto), ['.pem', '.key', '.p12', '.pfx', '.keystore', '.jks'], true);
}

function vexora_rota() {
  $token = (string) getenv('VEXORA_PREVIEW_TOKEN');
  $cookie = (string) getenv('VEXORA_PREVIEW_COOKIE');
  $raiz = realpath((string) getenv('VEXORA_PREVIEW_ROOT'));
  $caminho = parse_url(isset($_SERVER['REQUEST_URI']) ? $_SERVER['REQUEST_URI'] : '/', PHP_URL_PATH);
  $caminho = is_string($caminho) ? rawurldecode($caminho) : '/';
  $prefixo = '/' . $token;
  $comPrefixo = $token !== '' && ($caminho === $prefixo || strncmp($caminho, $prefixo . '/', strlen($prefixo) + 1) === 0);
  $recebido = isset($_COOKIE[$cookie]) && is_string($_COOKIE[$cookie]) ? $_COOKIE[$cookie] : '';
  $autorizado = $comPrefixo || ($token !== '' && hash_equals($token, $recebido));
  if (!$autorizado || $raiz === false) {
    http_response_code(404);
    return null;
  }
  setcookie($cookie, $token, ['path' => '/', 'httponly' => true, 'samesite' => 'Strict']);
  if ($comPrefixo) {
    $caminho = substr($caminho, strlen($prefixo));
    if ($caminho === '' || $caminho === false) $caminho = '/';
  }
  $s = DIRECTORY_SEPARATOR;
  $relativo = ltrim(str_replace(['/', '\\'], $s, $caminho), $s);
  if (strpos($relativo, "\0") !== false || vexora_segredo($relativo)) {
    http_response_code(404);
    return null;
  }
  $candidato = realpath($raiz . $s . $relativo);
  $igual = function ($a, $b) use ($s) {
    return $s === '\\' ? strtolower($a) === strtolower($b) : $a === $b;
  };
  $prefixoDaRaiz = rtrim($raiz, $s) . $s;
  $dentro = $candidato !== false && ($igual($candidato, $raiz) ||
      $igual(substr($candidato, 0, strlen($prefixoDaRaiz)), $prefixoDaRaiz));
  if (!$dentro || !is_file($candidato) || vexora_segredo(substr($candidato, strlen($raiz)))) {
    http_response_code(404);
    return null;
  }
  $extensao = strtolower(pathinfo($candidato, PATHINFO_EXTENSION));
  if ($extensao === 'php' || $extensao === 'phtml') {
    $_SERVER['SCRIPT_FILENAME'] = $candidato;
    $_SERVER['SCRIPT_NAME'] = $caminho;
    $_SERVER['PHP_SELF'] = $caminho;
    chdir(dirname($candidato));
    return $candidato;
  }
  $tipos = ['css' => 'text/css; charset=utf-8', 'js' => 'text/javascript; charset=utf-8',
      'mjs' => 'text/javascript; charset=utf-8', 'html' => 'text/html; charset=utf-8',
      'htm' => 'text/html; charset=utf-8', 'json' => 'application/json; charset=utf-8',
      'svg' => 'image/svg+xml', 'png' => 'image/png', 'jpg' => 'image/jpeg', 'jpeg' => 'image/jpeg',
      'gif' => 'image/gif', 'webp' => 'image/webp', 'ico' => 'image/x-icon', 'wasm' => 'application/wasm'];
  header('Content-Type: ' . (isset($tipos[$extensao]) ? $tipos[$extensao] : 'application/octet-stream'));
  header('Content-Length: ' . filesize($candidato));
  readfile($candidato);
  return null;
}

$vexora_script = vexora_rota();
if ($vexora_script !== null) {
  unset($vexora_script);
  require $_SERVER['SCRIPT_FILENAME'];
}
return true;
)php");
}
