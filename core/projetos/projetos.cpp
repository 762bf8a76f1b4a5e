#include "core/projetos/projetos.h"

#include "core/projetos/falhas.h"
#include "core/projetos/ganchos_de_permissoes.h"
#include "data/arquivos/arquivo_atomico.h"
#include "data/preferencias/store.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QRegularExpression>
#include <QStringDecoder>

using json::qs;
using json::u8;

namespace {

Projetos *instalado = nullptr;

const QString arquivos = QStringLiteral("arquivos");

bool ehWindows(const Projeto &p) {
  static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:[\\\\/]"));
  return drive.match(p.caminho).hasMatch() || p.caminho.contains(QLatin1Char('\\'));
}

bool ehAbsoluto(const QString &c) {
  static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:[\\\\/]"));
  return c.startsWith(QLatin1Char('/')) || c.startsWith(QLatin1String("\\\\")) || drive.match(c).hasMatch();
}

QString normalizar(const QString &caminho, bool windows) {
  QString c = caminho;
  if (windows) c.replace(QLatin1Char('/'), QLatin1Char('\\'));
  const QChar sep = windows ? QLatin1Char('\\') : QLatin1Char('/');
  QString prefixo;
  if (windows && c.startsWith(QLatin1String("\\\\"))) prefixo = QStringLiteral("\\\\");
  else if (c.startsWith(sep)) prefixo = sep;
  const QStringList partes = c.mid(prefixo.size()).split(sep, Qt::SkipEmptyParts);
  QStringList out;
  for (const QString &p : partes) {
    if (p == u".") continue;
    if (p == u"..") {
      if (!out.isEmpty() && out.last() != u"..") out.removeLast();
      else if (prefixo.isEmpty()) out << p;
      continue;
    }
    out << p;
  }
  return prefixo + out.join(sep);
}

QString decodificar(const QByteArray &b) { return QString::fromUtf8(b); }

std::optional<QString> utf8Estrito(const QByteArray &b) {
  QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString t = d.decode(b);
  if (d.hasError()) return std::nullopt;
  return t;
}

// Windows device names are refused in every path segment, whatever the
// extension, so a project stays usable on the person's main platform.
bool nomeReservado(const QString &segmento) {
  static const QRegularExpression re(QStringLiteral("^(con|prn|aux|nul|com[1-9]|lpt[1-9])(\\..*)?$"),
                                     QRegularExpression::CaseInsensitiveOption);
  return re.match(segmento.trimmed()).hasMatch();
}

QString baseDe(const QString &c) {
  const QStringList p = QString(c).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'), Qt::SkipEmptyParts);
  return p.isEmpty() ? c : p.last();
}


// The longest part of the path that exists, canonical (links resolved).
QString canonicoDoQueExiste(const QString &caminho) {
  QString c = QDir::cleanPath(caminho);
  QString resto;
  while (!c.isEmpty()) {
    QFileInfo fi(c);
    if (fi.exists()) {
      const QString can = fi.canonicalFilePath();
      return resto.isEmpty() ? can : can + QLatin1Char('/') + resto;
    }
    const qsizetype i = c.lastIndexOf(QLatin1Char('/'));
    if (i < 0) return caminho;
    resto = resto.isEmpty() ? c.mid(i + 1) : c.mid(i + 1) + QLatin1Char('/') + resto;
    c = i == 0 ? QStringLiteral("/") : c.left(i);
    if (c == u"/") {
      if (!QFileInfo::exists(c)) return caminho;
    }
  }
  return caminho;
}

bool dentroDe(const QString &caminho, const QString &raiz) {
  if (raiz.isEmpty()) return false;
  const QString r = raiz.endsWith(QLatin1Char('/')) ? raiz : raiz + QLatin1Char('/');
  return caminho == raiz || caminho.startsWith(r);
}

} // namespace

Projetos::Projetos(Store *store, QObject *parent) : QObject(parent), _store(store) {
  agoraEmSegundos = [] { return QDateTime::currentSecsSinceEpoch(); };
}

Projetos &Projetos::instance() {
  if (!instalado) instalado = new Projetos(&Store::instance());
  return *instalado;
}

void Projetos::instalar(Projetos *p) { instalado = p; }

// ---------------------------------------------------------------- lists

void Projetos::carregar() {
  if (!_store) return;
  const auto texto = _store->lerTexto(QStringLiteral("projetos"));
  if (!texto) return;
  try {
    const auto doc = json::ler(*texto);
    if (!doc || !doc->is_object()) throw ErroDeFormato(QStringLiteral("projetos ilegível"));
    QList<Projeto> lidos;
    if (doc->contains("recentes")) {
      for (const Json &j : (*doc)["recentes"]) {
        if (!j.is_object()) throw ErroDeFormato(QStringLiteral("recente ilegível"));
        lidos << Projeto::fromJson(j);
      }
    }
    if (doc->contains("conhecidos") && (*doc)["conhecidos"].is_array())
      for (const Json &j : (*doc)["conhecidos"])
        if (j.is_object()) {
          const Projeto p = Projeto::fromJson(j);
          if (!p.nome.trimmed().isEmpty()) _lembrar(p);
        }
    recentes = lidos;
    for (const Projeto &p : recentes) _lembrar(p);
    if (doc->contains("atual") && (*doc)["atual"].is_object()) atual = Projeto::fromJson((*doc)["atual"]);
  } catch (const std::exception &) {
    recentes.clear();
    atual.reset();
  }
}

void Projetos::_lembrar(const Projeto &p) {
  if (p.nome.trimmed().isEmpty()) return;
  for (Projeto &c : conhecidos)
    if (c.nome == p.nome) {
      c = p;
      return;
    }
  conhecidos << p;
  if (conhecidos.size() > 200) conhecidos.removeFirst();
}

QCoro::Task<void> Projetos::_gravar() {
  if (_store) {
    Json doc = Json::object();
    doc["atual"] = atual ? atual->toJson() : Json();
    Json r = Json::array(), c = Json::array();
    for (const Projeto &p : recentes.mid(0, 12)) r.push_back(p.toJson());
    for (const Projeto &p : conhecidos) c.push_back(p.toJson());
    doc["recentes"] = r;
    doc["conhecidos"] = c;
    co_await _store->gravar(QStringLiteral("projetos"), Json(json::texto(doc)));
  }
  Q_EMIT mudou();
}

QCoro::Task<void> Projetos::registrarSemAbrir(Projeto p) {
  if (_store) {
    const qint64 agora = agoraEmSegundos();
    Json em = _store->valor(QStringLiteral("projetos_em")).value_or(Json::object());
    if (!em.is_object()) em = Json::object();
    const Json apagados = _store->valor(QStringLiteral("projetos_apagados")).value_or(Json::object());
    qint64 apagado = 0;
    if (apagados.is_object() && apagados.contains(u8(p.nome)))
      apagado = json::comoInteiro(apagados[u8(p.nome)]).value_or(0);
    em[u8(p.nome)] = agora > apagado ? agora : apagado + 1;
    co_await _store->gravar(QStringLiteral("projetos_em"), em);
  }
  recentes.removeIf([&](const Projeto &r) { return r.caminho == p.caminho && r.host == p.host; });
  recentes.prepend(p);
  while (recentes.size() > 12) recentes.removeLast();
  _lembrar(p);
  co_await _gravar();
  if (aoMudarEspaco) aoMudarEspaco();
}

QCoro::Task<void> Projetos::abrir(Projeto p) {
  co_await registrarSemAbrir(p);
  atual = p;
  co_await _gravar();
}

QCoro::Task<void> Projetos::substituirRecentes(QList<Projeto> lista) {
  for (const Projeto &p : lista) _lembrar(p);
  recentes = lista.mid(0, 12);
  co_await _gravar();
}

QCoro::Task<void> Projetos::irPara(QString nome) {
  if (nome == (atual ? atual->nome : QString())) co_return;
  std::optional<Projeto> novo;
  if (!nome.isEmpty()) novo = porNome(nome);
  atual = novo;
  co_await _gravar();
}

QCoro::Task<void> Projetos::esquecerTudo() {
  atual.reset();
  recentes.clear();
  conhecidos.clear();
  co_await _gravar();
}

std::optional<Projeto> Projetos::porNome(const QString &nome) const {
  for (const Projeto &p : recentes)
    if (p.nome == nome) return p;
  for (const Projeto &p : conhecidos)
    if (p.nome == nome) return p;
  if (atual && atual->nome == nome) return atual;
  return std::nullopt;
}

std::optional<Projeto> Projetos::porIdentidade(const QString &texto) const {
  QString t = texto.trimmed();
  if (t.startsWith(QLatin1String("project:"))) t = t.mid(8);
  if (t.isEmpty()) return std::nullopt;
  auto casa = [&](const Projeto &p) { return p.identidadeEstavel() == t || p.nome == t; };
  for (const Projeto &p : recentes)
    if (casa(p)) return p;
  for (const Projeto &p : conhecidos)
    if (casa(p)) return p;
  if (atual && casa(*atual)) return atual;
  return std::nullopt;
}

QString Projetos::pastaDeTrabalhoDe(const std::optional<Projeto> &p) {
  if (p && p->onde == OndeMora::local && QFileInfo(p->caminho).isDir()) return p->caminho;
  const QString perfil = qEnvironmentVariable("USERPROFILE");
  return perfil.isEmpty() ? QStringLiteral("C:\\") : perfil;
}

// ---------------------------------------------------------------- paths

std::optional<Projeto> Projetos::_projetoDe(const Acesso &a) const { return a.projeto ? a.projeto : atual; }

QString Projetos::resolver(const QString &caminho, const std::optional<Projeto> &projeto_, bool porIA) const {
  QString c = caminho.trimmed();
  if (c.isEmpty()) return {};
  const std::optional<Projeto> projeto = projeto_ ? projeto_ : atual;
  if (!projeto || projeto->caminho.isEmpty()) return c;
  if (ehAbsoluto(c)) return c;
  if (porIA) c = _tirarRaizSemanticaDaIa(c, *projeto);
  QString raiz = projeto->caminho;
  const QChar sep = raiz.contains(QLatin1Char('\\')) && !raiz.contains(QLatin1Char('/')) ? QLatin1Char('\\')
                                                                                           : QLatin1Char('/');
  if (raiz.endsWith(sep)) raiz.chop(1);
  qsizetype i = 0;
  while (i < c.size() && (c[i] == QLatin1Char('/') || c[i] == QLatin1Char('\\'))) ++i;
  return raiz + sep + c.mid(i);
}

QString Projetos::_tirarRaizSemanticaDaIa(const QString &caminho, const Projeto &projeto) {
  QString c = caminho;
  while (c.startsWith(QLatin1String("./")) || c.startsWith(QLatin1String(".\\"))) c = c.mid(2);
  const qsizetype a = c.indexOf(QLatin1Char('/')), b = c.indexOf(QLatin1Char('\\'));
  const qsizetype i = a < 0 ? b : b < 0 ? a : std::min(a, b);
  if (i < 0) return c;
  const QString primeiro = c.left(i).trimmed().toLower();
  bool tirar = primeiro == u"projeto" || primeiro == u"project" || primeiro == u"workspace" ||
               primeiro == u"pasta do projeto";
  const QString nome = projeto.nome.trimmed().toLower();
  if (!tirar && !nome.isEmpty() && nome == primeiro) tirar = true;
  if (!tirar) {
    const QStringList seg = projeto.caminho.trimmed().split(QRegularExpression(QStringLiteral("[/\\\\]")),
                                                             Qt::SkipEmptyParts);
    if (!seg.isEmpty() && seg.last().toLower() == primeiro) tirar = true;
  }
  if (!tirar) return c;
  QString resto = c.mid(i + 1);
  qsizetype k = 0;
  while (k < resto.size() && (resto[k] == QLatin1Char('/') || resto[k] == QLatin1Char('\\'))) ++k;
  return resto.mid(k);
}

QString Projetos::_normalizarNoProjeto(const QString &caminho, const Projeto &projeto) {
  return normalizar(caminho, ehWindows(projeto));
}

bool Projetos::_mesmoCaminho(const QString &a, const QString &b, const Projeto &projeto) {
  QString x = _normalizarNoProjeto(a, projeto), y = _normalizarNoProjeto(b, projeto);
  if (ehWindows(projeto)) {
    x = x.toLower();
    y = y.toLower();
  }
  return x == y;
}

bool Projetos::_dentroDoProjeto(const QString &caminho, const Projeto &projeto) {
  const bool w = ehWindows(projeto);
  QString c = _normalizarNoProjeto(caminho, projeto), r = _normalizarNoProjeto(projeto.caminho, projeto);
  if (w) {
    c = c.toLower();
    r = r.toLower();
  }
  if (c == r) return true;
  const QChar sep = w ? QLatin1Char('\\') : QLatin1Char('/');
  return c.startsWith(r.endsWith(sep) ? r : r + sep);
}

void Projetos::_exigirCaminhoDoProjeto(const QString &caminho, const Projeto &projeto, bool raizPermitida) {
  if (!_dentroDoProjeto(caminho, projeto)) throw Falha(QStringLiteral("A operação precisa ficar dentro do projeto."));
  if (!raizPermitida && _mesmoCaminho(caminho, projeto.caminho, projeto))
    throw Falha(QStringLiteral("A pasta raiz do projeto é protegida."));
}

QString Projetos::validarNome(const QString &nome) {
  const QString n = nome.trimmed();
  if (n.isEmpty() || n == u"." || n == u"..") throw Falha(QStringLiteral("Digite um nome válido."));
  for (const QChar c : n)
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32 || c.unicode() == 127)
      throw Falha(QStringLiteral("Use somente o nome, sem /, \\ ou caracteres de controle."));
  return n;
}

QString Projetos::caminhoFilho(const QString &pai, const QString &nome, const Projeto &projeto) {
  const bool w = ehWindows(projeto);
  const QString base = _normalizarNoProjeto(pai, projeto);
  const QChar sep = w ? QLatin1Char('\\') : QLatin1Char('/');
  const QString filho = (base.endsWith(sep) ? base : base + sep) + validarNome(nome);
  _exigirCaminhoDoProjeto(filho, projeto, false);
  return filho;
}

// ---------------------------------------------------------------- gate

namespace {

// The agent's paths on this computer: one that climbs out of the project
// with "..", or passes through a link to a place outside it, is refused, as
// are device names and names longer than file systems keep.
void conferirCaminhoDaIa(const QString &dado, const QString &resolvido, const std::optional<Projeto> &p) {
  for (const QString &seg : QString(resolvido).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'))) {
    if (nomeReservado(seg))
      throw Falha(QStringLiteral("O nome \"") + seg + QStringLiteral("\" é reservado pelo sistema e não pode ser usado: ") +
                  resolvido);
    if (seg.toUtf8().size() > 255)
      throw Falha(QStringLiteral("Um nome do caminho passa de 255 bytes, o limite dos sistemas de arquivos: ") +
                  resolvido.left(120) + QStringLiteral("…"));
  }
  if (!p || p->onde != OndeMora::local || p->caminho.trimmed().isEmpty()) return;
  if (!ehAbsoluto(dado.trimmed()) && !Projetos::_dentroDoProjeto(resolvido, *p))
    throw Falha(QStringLiteral("O caminho sai da pasta do projeto: ") + dado.trimmed());
  if (!Projetos::_dentroDoProjeto(resolvido, *p)) return;
  const QString raiz = QFileInfo(p->caminho).canonicalFilePath();
  if (raiz.isEmpty()) return;
  const QString real = canonicoDoQueExiste(normalizar(resolvido, false));
  if (!dentroDe(real, raiz))
    throw Falha(QStringLiteral("O caminho passa por um link que leva para fora do projeto: ") + resolvido);
}

} // namespace

QCoro::Task<QString> Projetos::_portaoDeLeitura(QString caminho, const Acesso &a, bool porIA, bool exigeProjeto,
                                                const QString &bloqueado) {
  const std::optional<Projeto> p = _projetoDe(a);
  const QString r = resolver(caminho, p, porIA);
  GanchosDePermissoes &g = ganchosDePermissoes();
  if (porIA) {
    conferirCaminhoDaIa(caminho, r, p);
    co_await g.exigir(arquivos, r);
  } else if (g.de(arquivos) == u"negar") {
    throw Falha(bloqueado);
  }
  if (exigeProjeto && !p) throw Falha(QStringLiteral("Abra um projeto primeiro."));
  if ((!p || p->onde != OndeMora::rede) && !g.dentroDaCerca(r))
    throw Falha(QStringLiteral("Fora das pastas permitidas: ") + r);
  co_return r;
}

QCoro::Task<QString> Projetos::_portaoDeEscrita(QString caminho, const Acesso &a) {
  const std::optional<Projeto> p = _projetoDe(a);
  const QString r = resolver(caminho, p, true);
  conferirCaminhoDaIa(caminho, r, p);
  GanchosDePermissoes &g = ganchosDePermissoes();
  co_await g.exigir(arquivos, r);
  if ((!p || p->onde != OndeMora::rede) && !g.dentroDaCerca(r))
    throw Falha(QStringLiteral("Fora das pastas permitidas: ") + r);
  co_return r;
}

namespace {

ClienteDeArquivos &clienteDe(const std::optional<Projeto> &p, const Acesso &a) {
  if (p->onde == OndeMora::rede) {
    if (!a.rede) throw Falha(QStringLiteral("Sem ligação com o outro aparelho."));
    return *a.rede;
  }
  if (!a.sftp) throw Falha(QStringLiteral("Sem conexão com o servidor."));
  return *a.sftp;
}

bool remoto(const std::optional<Projeto> &p) { return p && p->onde != OndeMora::local; }

QList<ItemArquivo> ordenar(QList<ItemArquivo> l) {
  std::stable_sort(l.begin(), l.end(), [](const ItemArquivo &a, const ItemArquivo &b) {
    if (a.pasta != b.pasta) return a.pasta;
    return a.nome.toLower() < b.nome.toLower();
  });
  return l;
}

} // namespace

QCoro::Task<bool> Projetos::_existe(QString r, Acesso a) {
  const std::optional<Projeto> p = _projetoDe(a);
  if (remoto(p)) {
    const bool sim = co_await clienteDe(p, a).existe(r);
    co_return sim;
  }
  const QFileInfo fi(r);
  co_return fi.exists() || fi.isSymLink();
}

QCoro::Task<EstadoDoArquivo> Projetos::_estadoAtual(QString r, Acesso a) {
  const std::optional<Projeto> p = _projetoDe(a);
  if (remoto(p)) {
    const std::optional<QByteArray> b = co_await clienteDe(p, a).lerBytesSeExistir(r);
    co_return b ? EstadoDoArquivo{*b, true} : EstadoDoArquivo{};
  }
  const QFileInfo fi(r);
  if (!fi.exists() || fi.isDir()) co_return EstadoDoArquivo{};
  QFile f(r);
  if (!f.open(QIODevice::ReadOnly)) throw Falha(QStringLiteral("Não consegui ler ") + r + QStringLiteral(": ") + f.errorString());
  co_return EstadoDoArquivo{f.readAll(), true};
}

QCoro::Task<bool> Projetos::existe(QString caminho, Acesso a, bool porIA) {
  const QString r = co_await _portaoDeLeitura(caminho, a, porIA, true,
                                              QStringLiteral("Arquivos bloqueados. Libere em Ajustes → Permissões."));
  const bool sim = co_await _existe(r, a);
  co_return sim;
}

QCoro::Task<QList<ItemArquivo>> Projetos::listar(QString caminho, Acesso a, bool porIA) {
  const QString r = co_await _portaoDeLeitura(caminho, a, porIA, false,
                                              QStringLiteral("Arquivos bloqueado. Libere em Ajustes → Permissões."));
  const std::optional<Projeto> p = _projetoDe(a);
  if (remoto(p)) {
    const QList<ItemArquivo> l = co_await clienteDe(p, a).listar(r);
    co_return ordenar(l);
  }
  const QFileInfo fi(r);
  if (!fi.isDir()) throw Falha(QStringLiteral("Pasta não encontrada: ") + r);
  QList<ItemArquivo> l;
  const QDir d(r);
  for (const QFileInfo &e : d.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
    ItemArquivo it;
    it.nome = e.fileName();
    it.caminho = e.filePath();
    it.pasta = e.isDir() && !e.isSymLink();
    it.tamanho = it.pasta ? 0 : e.size();
    l << it;
  }
  co_return ordenar(l);
}

QString _globParaRegex(const QString &padrao) {
  QString r = QStringLiteral("^");
  for (qsizetype i = 0; i < padrao.size(); ++i) {
    const QChar c = padrao[i];
    if (c == QLatin1Char('*') && i + 1 < padrao.size() && padrao[i + 1] == QLatin1Char('*')) {
      if (i + 2 < padrao.size() && padrao[i + 2] == QLatin1Char('/')) {
        r += QStringLiteral("(?:.*/)?");
        i += 2;
      } else {
        r += QStringLiteral(".*");
        i += 1;
      }
    } else if (c == QLatin1Char('*')) {
      r += QStringLiteral("[^/]*");
    } else if (c == QLatin1Char('?')) {
      r += QStringLiteral("[^/]");
    } else if (QStringLiteral(".\\+()[]{}^$|").contains(c)) {
      r += QLatin1Char('\\');
      r += c;
    } else {
      r += c;
    }
  }
  return r + QLatin1Char('$');
}

bool _ignorar(const QString &caminho) {
  static const QStringList fora{QStringLiteral("/node_modules/"), QStringLiteral("/.git/"), QStringLiteral("/build/"),
                                QStringLiteral("/.dart_tool/"), QStringLiteral("/proc/"), QStringLiteral("/sys/"),
                                QStringLiteral("/dev/"), QStringLiteral("/run/"), QStringLiteral("/.cache/"),
                                QStringLiteral("/__pycache__/"), QStringLiteral("/site-packages/"),
                                QStringLiteral("/.venv/"), QStringLiteral("/vendor/")};
  const QString c = QString(caminho).replace(QLatin1Char('\\'), QLatin1Char('/'));
  for (const QString &f : fora)
    if (c.contains(f)) return true;
  return false;
}

QString _relativo(const QString &caminho, const QString &raiz) {
  const QString c = QString(caminho).replace(QLatin1Char('\\'), QLatin1Char('/'));
  QString r = QString(raiz).replace(QLatin1Char('\\'), QLatin1Char('/'));
  while (r.size() > 1 && r.endsWith(QLatin1Char('/'))) r.chop(1);
  if (!r.endsWith(QLatin1Char('/'))) r += QLatin1Char('/');
  return c.startsWith(r) ? c.mid(r.size()) : c;
}

namespace {

const QString avisoDasPastas = QStringLiteral(
    "Parei depois de 2000 pastas — a busca era grande demais. Aponte um caminho mais fundo ou um padrão mais estreito.");
const QString avisoDoTempo = QStringLiteral(
    "Parei no tempo limite — a busca era grande demais. Aponte um caminho mais fundo ou um padrão mais estreito.");

struct LimiteDaBusca {
  QElapsedTimer relogio;
  int contador = 0;
  std::optional<QString> aviso;
  LimiteDaBusca() { relogio.start(); }
  bool estourou() {
    if (aviso) return true;
    if (contador >= 2000) aviso = avisoDasPastas;
    else if (relogio.elapsed() > 20000) aviso = avisoDoTempo;
    return aviso.has_value();
  }
};

} // namespace

QCoro::Task<void> caminhar(Caminhada c, QString raiz) {
  struct Pasta {
    QString caminho;
    int profundidade;
  };
  // Children are pushed in reverse so that they come off in listing order.
  QList<Pasta> pilha{{raiz, 0}};
  bool primeira = true;
  while (!pilha.isEmpty()) {
    if (c.continuar && !c.continuar()) co_return;
    const Pasta p = pilha.takeLast();
    QList<ItemArquivo> itens;
    if (primeira) {
      primeira = false;
      itens = co_await c.listar(p.caminho);
    } else {
      std::exception_ptr falha;
      try {
        itens = co_await c.listar(p.caminho);
      } catch (...) {
        falha = std::current_exception();
      }
      if (falha) continue;
    }
    QList<Pasta> filhas;
    for (const ItemArquivo &it : itens) {
      if (it.nome == u"." || it.nome == u"..") continue;
      if (it.pasta) {
        if (p.profundidade + 1 > c.profundidadeMaxima) continue;
        if (c.pularPasta && c.pularPasta(it)) continue;
        filhas.prepend({it.caminho, p.profundidade + 1});
        continue;
      }
      const bool segue = co_await c.arquivo(it);
      if (!segue) co_return;
    }
    pilha << filhas;
  }
}

QCoro::Task<ResultadoDaBuscaDeArquivos> Projetos::encontrar(QString padrao, std::optional<QString> pasta, Acesso a) {
  GanchosDePermissoes &g = ganchosDePermissoes();
  co_await g.exigir(arquivos, padrao);
  const std::optional<Projeto> p = _projetoDe(a);
  QString base = pasta ? pasta->trimmed() : QString();
  if (base.isEmpty()) base = p && !p->caminho.isEmpty() ? p->caminho : pastaDeTrabalhoDe(p);
  if ((!p || p->onde != OndeMora::rede) && !g.dentroDaCerca(base))
    throw Falha(QStringLiteral("Fora das pastas permitidas: ") + base);
  const QRegularExpression re(_globParaRegex(padrao));
  QStringList achados;
  LimiteDaBusca lim;
  if (remoto(p)) {
    ClienteDeArquivos *cli = &clienteDe(p, a);
    Caminhada c;
    c.profundidadeMaxima = 12;
    c.listar = [cli, &lim](QString pasta) -> QCoro::Task<QList<ItemArquivo>> {
      ++lim.contador;
      QList<ItemArquivo> itens = co_await cli->listar(pasta);
      // The server's entries are named inside the folder asked for.
      for (ItemArquivo &i : itens)
        i.caminho = pasta.endsWith(QLatin1Char('/')) ? QString(pasta + i.nome) : QString(pasta + QLatin1Char('/') + i.nome);
      co_return itens;
    };
    c.pularPasta = [](const ItemArquivo &i) { return _ignorar(i.caminho + QLatin1Char('/')); };
    c.continuar = [&achados, &lim] { return achados.size() < 200 && !lim.estourou(); };
    c.arquivo = [&achados, &re, &lim, base](ItemArquivo i) -> QCoro::Task<bool> {
      if (!_ignorar(i.caminho) && re.match(_relativo(i.caminho, base)).hasMatch()) achados << i.caminho;
      co_return achados.size() < 200 && !lim.estourou();
    };
    co_await caminhar(std::move(c), base);
  } else {
    if (!QFileInfo(base).isDir()) throw Falha(QStringLiteral("Pasta não encontrada: ") + base);
    QDirIterator it(base, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString c = it.next();
      if (lim.aviso) break;
      if (lim.contador >= 2000) {
        lim.aviso = avisoDasPastas;
        break;
      }
      if (lim.relogio.elapsed() > 20000) {
        lim.aviso = avisoDoTempo;
        break;
      }
      const QFileInfo fi = it.fileInfo();
      if (!fi.isFile() || fi.isSymLink()) continue;
      if (_ignorar(c)) continue;
      ++lim.contador;
      if (re.match(_relativo(c, base)).hasMatch()) {
        achados << c;
        if (achados.size() >= 200) break;
      }
    }
  }
  achados.sort();
  if (!lim.aviso && achados.size() >= 200) lim.aviso = QStringLiteral("Parei nos primeiros 200 arquivos; pode haver mais.");
  co_return ResultadoDaBuscaDeArquivos{achados, lim.aviso};
}

QCoro::Task<QString> Projetos::ler(QString caminho, Acesso a, bool porIA) {
  const QString r = co_await _portaoDeLeitura(caminho, a, porIA, false,
                                              QStringLiteral("Arquivos bloqueado. Libere em Ajustes → Permissões."));
  const std::optional<Projeto> p = _projetoDe(a);
  QByteArray b;
  bool cortado = false;
  if (remoto(p)) {
    const std::optional<QByteArray> lido = co_await clienteDe(p, a).lerBytesSeExistir(r);
    if (!lido) throw Falha(QStringLiteral("Arquivo não encontrado: ") + r);
    b = *lido;
    cortado = b.size() > corteDeLeitura;
    if (cortado) b.truncate(corteDeLeitura);
  } else {
    // Only the part that is shown is read: a huge log costs its first 400 KB.
    QFile f(r);
    if (!QFileInfo(r).isFile() || !f.open(QIODevice::ReadOnly))
      throw Falha(QStringLiteral("Arquivo não encontrado: ") + r);
    b = f.read(corteDeLeitura + 1);
    cortado = b.size() > corteDeLeitura;
    if (cortado) b.truncate(corteDeLeitura);
  }
  QString t = decodificar(b);
  if (cortado) t += QStringLiteral("\n\n[... arquivo cortado em 400 KB ...]");
  co_return t;
}

QCoro::Task<QByteArray> Projetos::lerBytes(QString caminho, Acesso a, bool porIA) {
  const QString r = co_await _portaoDeLeitura(caminho, a, porIA, false,
                                              QStringLiteral("Arquivos bloqueados. Libere em Ajustes → Permissões."));
  const EstadoDoArquivo e = co_await _estadoAtual(r, a);
  if (!e.existia) throw Falha(QStringLiteral("Arquivo não encontrado: ") + r);
  co_return e.bytes;
}

QCoro::Task<std::optional<qint64>> Projetos::tamanho(QString caminho, Acesso a, bool porIA) {
  const QString r = co_await _portaoDeLeitura(caminho, a, porIA, false,
                                              QStringLiteral("Arquivos bloqueados. Libere em Ajustes → Permissões."));
  const std::optional<Projeto> p = _projetoDe(a);
  if (remoto(p)) co_return std::nullopt;
  const QFileInfo fi(r);
  if (!fi.isFile()) co_return std::nullopt;
  co_return fi.size();
}

// ---------------------------------------------------------------- changes

QCoro::Task<void> Projetos::_gravarBytes(QString r, QByteArray bytes, const Acesso &a) {
  const std::optional<Projeto> p = _projetoDe(a);
  if (remoto(p)) {
    co_await clienteDe(p, a).gravarBytes(r, bytes);
    co_return;
  }
  // A project folder that vanished is not silently created again.
  if (p && !p->caminho.trimmed().isEmpty() && _dentroDoProjeto(r, *p) && !QFileInfo(p->caminho).isDir())
    throw Falha(QStringLiteral("A pasta do projeto não existe mais: ") + p->caminho);
  co_await ArquivoAtomico::gravarBytes(r, bytes);
}

QCoro::Task<void> Projetos::_conferirQueChegou(QString r, const Acesso &a) {
  if (!_projetoDe(a)) co_return;
  bool chegou = true;
  try {
    chegou = co_await _existe(r, a);
  } catch (...) {
    co_return;
  }
  if (!chegou)
    throw Falha(QStringLiteral("A gravação não chegou ao destino: ") + r +
                QStringLiteral(". O arquivo não está lá depois de gravar — nada foi criado."));
}

QCoro::Task<void> Projetos::gravar(QString caminho, QString texto, Acesso a, AntesDeMudar antes, bool porIA) {
  if (porIA) {
    co_await gravarBytes(caminho, texto.toUtf8(), a, antes);
    co_return;
  }
  const std::optional<Projeto> p = _projetoDe(a);
  const QString r = resolver(caminho, p, false);
  GanchosDePermissoes &g = ganchosDePermissoes();
  if (g.de(arquivos) != u"permitir") throw Falha(QStringLiteral("Escrever em arquivo precisa de permissão liberada."));
  if ((!p || p->onde != OndeMora::rede) && !g.dentroDaCerca(r))
    throw Falha(QStringLiteral("Fora das pastas permitidas: ") + r);
  EstadoDoArquivo antigo = co_await _estadoAtual(r, a);
  if (antes) co_await antes(antigo.existia, antigo.bytes);
  co_await _gravarBytes(r, texto.toUtf8(), a);
  g.anotar(arquivos, r, QStringLiteral("gravado"));
}

QCoro::Task<void> Projetos::gravarBytes(QString caminho, QByteArray bytes, Acesso a, AntesDeMudar antes) {
  const QString r = co_await _portaoDeEscrita(caminho, a);
  const EstadoDoArquivo antigo = co_await _estadoAtual(r, a);
  if (antes) co_await antes(antigo.existia, antigo.bytes);
  co_await _gravarBytes(r, bytes, a);
  std::exception_ptr naoChegou;
  try {
    co_await _conferirQueChegou(r, a);
  } catch (...) {
    naoChegou = std::current_exception();
  }
  if (naoChegou) {
    // The write did not land: the earlier bytes come back before the failure
    // is told.
    try {
      if (antigo.existia) co_await _gravarBytes(r, antigo.bytes, a);
    } catch (...) {
    }
    std::rethrow_exception(naoChegou);
  }
  ganchosDePermissoes().anotar(arquivos, r, QStringLiteral("gravado"));
}

QCoro::Task<ResultadoDaEdicao> Projetos::editar(QString caminho, QString antigo, QString novo, AntesDeMudar antes,
                                                Acesso a, bool todas) {
  const QString r = co_await _portaoDeEscrita(caminho, a);
  if (antigo.isEmpty()) throw Falha(QStringLiteral("O trecho a trocar não pode ser vazio."));
  const EstadoDoArquivo e = co_await _estadoAtual(r, a);
  if (!e.existia) throw Falha(QStringLiteral("Arquivo não encontrado: ") + r);
  // A file that is not UTF-8 would come back with replacement characters
  // outside the snippet: it is left untouched.
  const std::optional<QString> lido = utf8Estrito(e.bytes);
  if (!lido)
    throw Falha(QStringLiteral("O arquivo ") + r +
                QStringLiteral(" não é texto UTF-8 válido; editar por trecho trocaria bytes fora dele. Nada foi alterado."));
  const QString texto = *lido;
  auto contar = [&](const QString &s) {
    int n = 0;
    for (qsizetype i = texto.indexOf(s); i >= 0; i = texto.indexOf(s, i + s.size())) ++n;
    return n;
  };
  ResultadoDaEdicao res;
  int n = contar(antigo);
  if (n == 0) {
    const std::optional<QString> sem = semNumeroDeLinha(antigo);
    if (sem && !sem->isEmpty() && contar(*sem) > 0) {
      antigo = *sem;
      const std::optional<QString> s2 = semNumeroDeLinha(novo);
      if (s2) novo = *s2;
      n = contar(antigo);
      res.tirouNumeracao = true;
    }
  }
  if (n == 0)
    throw Falha(QStringLiteral(
        "Não achei esse trecho no arquivo. Copie um pedaço EXATO do que está lá, com os espaços e a indentação iguais."));
  if (n >= 2 && !todas)
    throw Falha(QStringLiteral("Achei ") + QString::number(n) +
                QStringLiteral(" ocorrências desse trecho — me dê mais contexto em volta (linhas antes e depois) para eu "
                               "saber qual trocar, ou use substituir_todas: true se a ideia é trocar todas."));
  co_await antes(true, e.bytes);
  QString saida;
  if (todas) {
    saida = texto;
    saida.replace(antigo, novo);
  } else {
    const qsizetype i = texto.indexOf(antigo);
    saida = texto.left(i) + novo + texto.mid(i + antigo.size());
  }
  co_await _gravarBytes(r, saida.toUtf8(), a);
  ganchosDePermissoes().anotar(arquivos, r, QStringLiteral("gravado"));
  res.conteudo = saida;
  res.trocas = todas ? n : 1;
  co_return res;
}

namespace {
void exigirEscritaDaPessoa(const QString &titulo) {
  if (ganchosDePermissoes().de(arquivos) != u"permitir")
    throw Falha(titulo + QStringLiteral(" precisa de permissão de arquivos liberada."));
}
} // namespace

QCoro::Task<ItemArquivo> Projetos::mover(ItemArquivo item, QString destino, Acesso a) {
  exigirEscritaDaPessoa(QStringLiteral("Mover item"));
  const std::optional<Projeto> p = _projetoDe(a);
  if (!p) throw Falha(QStringLiteral("Abra um projeto primeiro."));
  const QString de = _normalizarNoProjeto(item.caminho, *p), para = _normalizarNoProjeto(destino, *p);
  _exigirCaminhoDoProjeto(de, *p, false);
  _exigirCaminhoDoProjeto(para, *p, false);
  if (_mesmoCaminho(de, para, *p)) co_return item;
  const QChar sep = ehWindows(*p) ? QLatin1Char('\\') : QLatin1Char('/');
  if (item.pasta) {
    Projeto dentro = *p;
    dentro.caminho = de;
    if (_dentroDoProjeto(para, dentro))
      throw Falha(QStringLiteral("Uma pasta não pode ser movida para dentro dela mesma."));
  }
  const bool origem = co_await _existe(de, a);
  if (!origem) throw Falha(QStringLiteral("O item não existe mais. Recarregue o projeto."));
  const bool jaHa = co_await _existe(para, a);
  if (jaHa) throw Falha(QStringLiteral("Já existe um item com esse nome no destino."));
  const qsizetype i = para.lastIndexOf(sep);
  const QString paiDoDestino = i <= 0 ? para : para.left(i);
  const bool paiExiste = co_await _existe(paiDoDestino, a);
  if (!paiExiste) throw Falha(QStringLiteral("A pasta de destino não existe mais."));
  GanchosDePermissoes &g = ganchosDePermissoes();
  if (p->onde != OndeMora::rede && (!g.dentroDaCerca(de) || !g.dentroDaCerca(para)))
    throw Falha(QStringLiteral("A operação saiu das pastas permitidas."));
  if (remoto(p)) {
    co_await clienteDe(p, a).mover(de, para);
  } else if (!QDir().rename(de, para)) {
    throw Falha(QStringLiteral("Não consegui mover ") + de + QStringLiteral(" para ") + para + QLatin1Char('.'));
  }
  g.anotar(arquivos, de + QStringLiteral(" → ") + para, QStringLiteral("movido"));
  co_return ItemArquivo{baseDe(para), para, item.pasta, item.tamanho};
}

QCoro::Task<ItemArquivo> Projetos::criarPasta(QString pai, QString nome, Acesso a) {
  const std::optional<Projeto> p = _projetoDe(a);
  if (!p) throw Falha(QStringLiteral("Abra um projeto primeiro."));
  exigirEscritaDaPessoa(QStringLiteral("Criar pasta"));
  const QString n = validarNome(nome);
  const QString c = caminhoFilho(pai, n, *p);
  const bool ja = co_await _existe(c, a);
  if (ja) throw Falha(QStringLiteral("Já existe um item com esse nome."));
  GanchosDePermissoes &g = ganchosDePermissoes();
  if (p->onde != OndeMora::rede && !g.dentroDaCerca(c)) throw Falha(QStringLiteral("Fora das pastas permitidas: ") + c);
  if (remoto(p)) co_await clienteDe(p, a).criarPasta(c);
  else if (!QDir().mkpath(c)) throw Falha(QStringLiteral("Não consegui criar a pasta ") + c + QLatin1Char('.'));
  g.anotar(arquivos, c, QStringLiteral("criado"));
  co_return ItemArquivo{n, c, true, 0};
}

QCoro::Task<void> Projetos::remover(QString caminho, Acesso a, AntesDeMudar antes) {
  const QString r = co_await _portaoDeEscrita(caminho, a);
  const std::optional<Projeto> p = _projetoDe(a);
  const EstadoDoArquivo e = co_await _estadoAtual(r, a);
  if (!e.existia) throw Falha(QStringLiteral("Arquivo não encontrado: ") + r);
  if (antes) co_await antes(true, e.bytes);
  if (remoto(p)) {
    co_await clienteDe(p, a).remover(r);
  } else {
    const QFileInfo fi(r);
    if (fi.isSymLink() || !fi.isFile())
      throw Falha(QStringLiteral("Só é seguro remover arquivos, não pastas: ") + r);
    if (!QFile::remove(r)) throw Falha(QStringLiteral("Não consegui remover ") + r + QLatin1Char('.'));
  }
  ganchosDePermissoes().anotar(arquivos, r, QStringLiteral("removido"));
}

// ---------------------------------------------------------------- numbering

QString numerarLinhas(const QStringList &linhas, int primeira) {
  if (linhas.isEmpty()) return {};
  const qint64 ultima = qint64(primeira) + linhas.size() - 1;
  const int largura = std::max(6, int(QString::number(ultima).size()));
  QStringList out;
  out.reserve(linhas.size());
  for (qsizetype i = 0; i < linhas.size(); ++i)
    out << QString::number(qint64(primeira) + i).rightJustified(largura, QLatin1Char(' ')) + QLatin1Char('\t') +
               linhas[i];
  return out.join(QLatin1Char('\n'));
}

std::optional<QString> semNumeroDeLinha(const QString &texto) {
  static const QRegularExpression prefixo(QStringLiteral("^ *(\\d+)\\t"));
  const QStringList linhas = texto.split(QLatin1Char('\n'));
  QStringList out;
  qint64 anterior = -1;
  bool comEspaco = false;
  for (const QString &l : linhas) {
    const auto m = prefixo.match(l);
    if (!m.hasMatch()) return std::nullopt;
    const qint64 n = m.captured(1).toLongLong();
    if (anterior >= 0 && n != anterior + 1) return std::nullopt;
    anterior = n;
    if (l.startsWith(QLatin1Char(' '))) comEspaco = true;
    out << l.mid(m.capturedLength());
  }
  if (!comEspaco) return std::nullopt;
  return out.join(QLatin1Char('\n'));
}

bool pareceNumeracaoDeLeitura(const QString &texto) {
  QStringList linhas = texto.split(QLatin1Char('\n'));
  while (!linhas.isEmpty() && linhas.last().isEmpty()) linhas.removeLast();
  return linhas.size() >= 3 && semNumeroDeLinha(linhas.join(QLatin1Char('\n'))).has_value();
}
