/*
 * Keeps the current, recent and known projects, stores them, and does file work for the person or
 * the agent on local, SSH and network projects. A path is resolved against a project and then
 * passes a gate: the person's requests yield a text path, while the agent's local ones yield a
 * folder held open and a path relative to it. Later steps branch on that result, using the open
 * folder, a remote client or plain Qt calls. The lists are shared state: `carregar` fills them,
 * `carregarFichas` then adds tokens, and `_gravar` stores them and signals `mudou`.
 */
#include "core/projetos/projetos.h"

#include "core/projetos/falhas.h"
#include "core/projetos/ganchos_de_permissoes.h"
#include "data/arquivos/arquivo_atomico.h"
#include "data/arquivos/pasta_aberta.h"
#include "data/preferencias/store.h"
#include "data/base/console.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QtConcurrent>
#include <QCoroFuture>
#include <chrono>

using json::qs;
using json::u8;

namespace {

// The one instance `instance()` hands out: created on first use, or set beforehand by `instalar`.
// Replacing it does not delete the earlier object, so that one's lifetime stays with whoever made
// it.
Projetos *instalado = nullptr;

const QString arquivos = QStringLiteral("arquivos");

// Judged from the path's own text and not from this platform, because a remote project may live on
// another system. One backslash anywhere in the path is enough.
bool ehWindows(const Projeto &p) {
  static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:[\\\\/]"));
  return drive.match(p.caminho).hasMatch() || p.caminho.contains(QLatin1Char('\\'));
}

bool ehAbsoluto(const QString &c) {
  static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:[\\\\/]"));
  return c.startsWith(QLatin1Char('/')) || c.startsWith(QLatin1String("\\\\")) || drive.match(c).hasMatch();
}

// Works on the text alone and follows no link. "C:/a/./b/../c" as Windows gives "C:\a\c", and
// "/a/../../b" gives "/b". Repeated and trailing separators disappear, so two spellings of one
// place can be compared.
QString normalizar(const QString &caminho, bool windows) {
  QString c = caminho;
  if (windows) c.replace(QLatin1Char('/'), QLatin1Char('\\'));
  const QChar sep = windows ? QLatin1Char('\\') : QLatin1Char('/');
  QString prefixo;
  // A UNC start is two separators and must be kept whole; splitting without it would turn
  // "\\srv\x" into a path under one backslash.
  if (windows && c.startsWith(QLatin1String("\\\\"))) prefixo = QStringLiteral("\\\\");
  else if (c.startsWith(sep)) prefixo = sep;
  const QStringList partes = c.mid(prefixo.size()).split(sep, Qt::SkipEmptyParts);
  QStringList out;
  for (const QString &p : partes) {
    if (p == u".") continue;
    if (p == u"..") {
      // A ".." removes the last kept part. With nothing left to remove it is dropped under a root,
      // which has no parent, and kept in a relative path: "a/../../x" becomes "../x".
      if (!out.isEmpty() && out.last() != u"..") out.removeLast();
      else if (prefixo.isEmpty()) out << p;
      continue;
    }
    out << p;
  }
  return prefixo + out.join(sep);
}

QString decodificar(const QByteArray &b) { return QString::fromUtf8(b); }

// Encoding the text again gives the same bytes: an initial byte-order mark
// is kept as a character, not dropped.
std::optional<QString> utf8Estrito(const QByteArray &b) {
  // Stateless decoding also reports a sequence cut off at the end as an error, so a half character
  // in the last bytes is not accepted.
  QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  QString t = d.decode(b);
  if (d.hasError()) return std::nullopt;
  return t;
}

// Windows device names are refused in every path segment, whatever the
// extension, so a project stays usable on the person's main platform.
bool nomeReservado(const QString &segmento) {
  // Matches the bare name or the name with an extension: "NUL" and "com1.txt" are refused,
  // "console" and "com10" are not.
  static const QRegularExpression re(QStringLiteral("^(con|prn|aux|nul|com[1-9]|lpt[1-9])(\\..*)?$"),
                                     QRegularExpression::CaseInsensitiveOption);
  return re.match(segmento.trimmed()).hasMatch();
}

QString baseDe(const QString &c) {
  const QStringList p = QString(c).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'), Qt::SkipEmptyParts);
  return p.isEmpty() ? c : p.last();
}


// Compares text, so both paths must already be real ones with "/" separators and the same case.
// The separator is added before comparing so that "/a/proj2" does not count as inside "/a/proj"; a
// root of "/" already ends in it. An empty root contains nothing.
bool dentroDe(const QString &caminho, const QString &raiz) {
  if (raiz.isEmpty()) return false;
  const QString r = raiz.endsWith(QLatin1Char('/')) ? raiz : raiz + QLatin1Char('/');
  return caminho == raiz || caminho.startsWith(r);
}

} // namespace

// The clocks and the device name are replaceable functions, read at each use. `store` may be null:
// loading then does nothing and saving only signals.
Projetos::Projetos(Store *store, QObject *parent) : QObject(parent), _store(store) {
  agoraEmSegundos = [] { return QDateTime::currentSecsSinceEpoch(); };
  esteAparelho = [] { return QHostInfo::localHostName(); };
  agoraEmMicros = [] {
    return qint64(std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count());
  };
}

Projetos &Projetos::instance() {
  if (!instalado) instalado = new Projetos(&Store::instance());
  return *instalado;
}

void Projetos::instalar(Projetos *p) { instalado = p; }

// ---------------------------------------------------------------- lists

void Projetos::carregar() {
  if (!_store) return;
  // The current and recent projects are all or nothing: one unreadable recent entry or port lands
  // in the catch below, which clears both. Known projects already added by `_lembrar` stay.
  // `recentes` is assigned only after its whole list was read.
  const auto texto = _store->lerTexto(QStringLiteral("projetos"));
  if (!texto) return;
  try {
    const auto doc = json::ler(*texto);
    if (!doc || !doc->is_object()) throw ErroDeFormato(QStringLiteral("projetos ilegível"));
    // An older document kept the pairing tokens in the clear.
    for (const char *lista : {"recentes", "conhecidos"})
      if (doc->contains(lista) && (*doc)[lista].is_array())
        for (const Json &j : (*doc)[lista])
          _fichasNoDocumento = _fichasNoDocumento || (j.is_object() && j.contains("ficha"));
    if (doc->contains("atual") && (*doc)["atual"].is_object() && (*doc)["atual"].contains("ficha"))
      _fichasNoDocumento = true;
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
          // An entry without a name is skipped because known projects are found by name.
          if (!p.nome.trimmed().isEmpty()) _lembrar(p);
        }
    recentes = lidos;
    // The recent projects are remembered after the known ones, so for a name in both lists the
    // recent version wins.
    for (const Projeto &p : recentes) _lembrar(p);
    if (doc->contains("atual") && (*doc)["atual"].is_object()) atual = Projeto::fromJson((*doc)["atual"]);
  } catch (const std::exception &) {
    recentes.clear();
    atual.reset();
  }
}

// Known projects are keyed by their exact name. The same name replaces the entry where it stands
// and does not move it to the end; a new one is appended, and past 200 the one at the front is
// dropped.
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

// Fills in the tokens of network projects from the secret store, so it runs after `carregar`. A
// token already read from the document is not overwritten. When the document held tokens, it ends
// by saving, which moves them to the secret store.
QCoro::Task<void> Projetos::carregarFichas() {
  if (!_store) co_return;
  QHash<QString, QString> lidas;
  auto preencher = [&](Projeto &p) {
    if (p.onde == OndeMora::rede && p.ficha.isEmpty() && lidas.contains(p.identidadeEstavel()))
      p.ficha = lidas.value(p.identidadeEstavel());
  };
  // A copy of the lists is walked because each read below is awaited, and the lists may change
  // meanwhile. The results are applied afterwards to the lists as they then are.
  QList<Projeto> todos = recentes + conhecidos;
  if (atual) todos << *atual;
  for (const Projeto &p : todos) {
    const QString id = p.identidadeEstavel();
    if (p.onde != OndeMora::rede || !p.ficha.isEmpty() || lidas.contains(id)) continue;
    const std::optional<QString> ficha = co_await _store->lerFichaDeProjeto(id);
    if (ficha && !ficha->isEmpty()) {
      lidas.insert(id, *ficha);
      // Remembers what the secret store already holds, so that `_gravar` does not write the same
      // token again.
      _fichasGuardadas.insert(id, *ficha);
    }
  }
  for (Projeto &p : recentes) preencher(p);
  for (Projeto &p : conhecidos) preencher(p);
  if (atual) preencher(*atual);
  if (!_fichasNoDocumento) co_return;
  // Without the secret store the document keeps its tokens until a later
  // start can move them.
  std::optional<QString> falha;
  try {
    co_await _gravar();
  } catch (const std::exception &e) {
    falha = QString::fromUtf8(e.what());
  }
  if (falha) console::escrever(QStringLiteral("projetos"), QStringLiteral("fichas não guardadas no cofre: ") + *falha);
}

// Saves the first 12 recent projects, all known ones and the current one. When a token or the
// document cannot be stored, the exception leaves before `mudou` is emitted and the caller sees
// the failure. Without a store only the signal is sent.
QCoro::Task<void> Projetos::_gravar() {
  if (_store) {
    // Each token goes to the secret store before the document that no
    // longer holds it is written.
    QList<Projeto> todos = recentes.mid(0, 12) + conhecidos;
    if (atual) todos << *atual;
    for (const Projeto &p : todos) {
      if (p.onde != OndeMora::rede || p.ficha.isEmpty()) continue;
      const QString id = p.identidadeEstavel();
      // Only a token that is new or different is written. The map is updated after the write
      // returns, so a failed write is tried again at the next save.
      if (_fichasGuardadas.value(id) == p.ficha) continue;
      co_await _store->gravarFichaDeProjeto(id, p.ficha);
      _fichasGuardadas.insert(id, p.ficha);
    }
    // `toJson` writes the token when there is one, so it is taken out here before the document is
    // built.
    auto semFicha = [](const Projeto &p) {
      Json j = p.toJson();
      j.erase("ficha");
      return j;
    };
    Json doc = Json::object();
    doc["atual"] = atual ? semFicha(*atual) : Json();
    Json r = Json::array(), c = Json::array();
    for (const Projeto &p : recentes.mid(0, 12)) r.push_back(semFicha(p));
    for (const Projeto &p : conhecidos) c.push_back(semFicha(p));
    doc["recentes"] = r;
    doc["conhecidos"] = c;
    // The document is stored as one JSON string that holds its serialized text; `carregar` reads
    // it as text and parses it.
    co_await _store->gravar(QStringLiteral("projetos"), Json(json::texto(doc)));
    // Cleared only once the document without tokens has been written; after a failure the flag
    // still stands.
    _fichasNoDocumento = false;
  }
  Q_EMIT mudou();
}

// The opening counts as later than a forgetting, whatever the clocks of the
// two devices said.
QCoro::Task<void> Projetos::_carimbarAbertura(const QString &nome) {
  if (!_store) co_return;
  const qint64 agora = agoraEmSegundos();
  // An unreadable map starts again rather than blocking the opening.
  Json em = _store->valor(QStringLiteral("projetos_em")).value_or(Json::object());
  if (!em.is_object()) em = Json::object();
  const Json apagados = _store->valor(QStringLiteral("projetos_apagados")).value_or(Json::object());
  qint64 apagado = 0;
  if (apagados.is_object() && apagados.contains(u8(nome)))
    apagado = json::comoInteiro(apagados[u8(nome)]).value_or(0);
  // With the clock at 1000 and a forgetting stamped 1005, the opening is stamped 1006. With the
  // clock at 1010 it is simply 1010.
  em[u8(nome)] = agora > apagado ? agora : apagado + 1;
  co_await _store->gravar(QStringLiteral("projetos_em"), em);
}

// Puts the project at the front of the recent list and remembers it, leaving `atual` alone. The
// sync callback runs last, after the new lists are stored.
QCoro::Task<void> Projetos::registrarSemAbrir(Projeto p) {
  co_await _carimbarAbertura(p.nome);
  // Path and host together tell recent entries apart, so opening the same folder again moves it to
  // the front instead of listing it twice, even if its name changed.
  recentes.removeIf([&](const Projeto &r) { return r.caminho == p.caminho && r.host == p.host; });
  recentes.prepend(p);
  while (recentes.size() > 12) recentes.removeLast();
  _lembrar(p);
  co_await _gravar();
  if (aoSincronizarEspaco) aoSincronizarEspaco();
}

QCoro::Task<void> Projetos::abrir(Projeto p) {
  // The owner is part of the identity hash, so it is filled in before the project is copied into
  // the lists. A local project without an owner belongs to this device.
  if (p.onde == OndeMora::local && p.dono.trimmed().isEmpty()) p.dono = esteAparelho();
  // Set before the first await, so that code running during the saves already sees the new
  // project.
  atual = p;
  co_await _carimbarAbertura(p.nome);
  recentes.removeIf([&](const Projeto &r) { return r.caminho == p.caminho && r.host == p.host; });
  recentes.prepend(p);
  while (recentes.size() > 12) recentes.removeLast();
  _lembrar(p);
  co_await _gravar();
  if (aoSincronizarEspaco) aoSincronizarEspaco();
  if (aoAbrirProjeto) aoAbrirProjeto(p.nome);
}

QCoro::Task<void> Projetos::fechar() {
  atual.reset();
  co_await _gravar();
}

// Only the recent list loses the project. It stays among the known ones, so `porNome` and
// `porIdentidade` can still find it, and it stays current if it was.
QCoro::Task<void> Projetos::esquecer(Projeto p) {
  recentes.removeIf([&](const Projeto &r) { return r.caminho == p.caminho && r.host == p.host; });
  co_await _gravar();
  if (aoSincronizarEspaco) aoSincronizarEspaco();
}

// Renames every entry with the same identity across both lists and the current project. An empty
// nickname removes it, and `nomeVisivel` falls back to the project's name. The limit of 60 counts
// UTF-16 units after trimming.
QCoro::Task<void> Projetos::renomearConexao(Projeto p, QString apelido) {
  const QString a = apelido.trimmed();
  if (a.size() > 60) throw Falha(QStringLiteral("Apelido muito longo (máximo 60 caracteres)."));
  const QString id = p.identidadeEstavel();
  auto renomeado = [&](const Projeto &x) {
    // The copy goes through the local JSON form, which carries the key and the token, so neither
    // is lost by renaming.
    Json j = x.toJson();
    if (a.isEmpty()) j.erase("apelido");
    else j["apelido"] = u8(a);
    return Projeto::fromJson(j);
  };
  bool achou = false;
  for (QList<Projeto> *lista : {&recentes, &conhecidos})
    for (Projeto &x : *lista)
      if (x.identidadeEstavel() == id) {
        x = renomeado(x);
        achou = true;
      }
  // Finding only the current project is enough; the failure is for an identity found nowhere.
  if (atual && atual->identidadeEstavel() == id) atual = renomeado(*atual);
  else if (!achou) throw Falha(QStringLiteral("Não achei essa conexão para renomear."));
  co_await _gravar();
}

// Whether the project's files can be reached as this device's own. Remote projects pass because a
// client reaches them. A local one is matched by owner, and an entry without an owner is judged by
// the form of its path.
bool Projetos::daquiMesmo(const Projeto &p) const {
  if (p.onde != OndeMora::local) return true;
  if (!p.dono.trimmed().isEmpty()) return p.dono == esteAparelho();
  return caminhoCompativelComPlataforma(p.caminho);
}

// Every project given is remembered, also those past the twelfth that the recent list drops.
QCoro::Task<void> Projetos::substituirRecentes(QList<Projeto> lista) {
  for (const Projeto &p : lista) _lembrar(p);
  recentes = lista.mid(0, 12);
  co_await _gravar();
}

// Switches the current project by name without reordering the recent list or stamping an opening.
// An empty name closes the project, and so does a name found in no list, since `porNome` then
// gives nothing.
QCoro::Task<void> Projetos::irPara(QString nome) {
  if (nome == (atual ? atual->nome : QString())) co_return;
  std::optional<Projeto> novo;
  if (!nome.isEmpty()) novo = porNome(nome);
  atual = novo;
  co_await _gravar();
}

// The identities of network projects are collected first, because after the lists are cleared
// nothing would say which tokens to erase.
QCoro::Task<void> Projetos::esquecerTudo() {
  QStringList fichas;
  QList<Projeto> todos = recentes + conhecidos;
  if (atual) todos << *atual;
  for (const Projeto &p : todos)
    if (p.onde == OndeMora::rede && !fichas.contains(p.identidadeEstavel())) fichas << p.identidadeEstavel();
  atual.reset();
  recentes.clear();
  conhecidos.clear();
  co_await _gravar();
  // The forgotten projects' tokens go with them.
  if (_store)
    for (const QString &id : fichas) {
      // Storing an empty token stands for erasing it: `carregarFichas` treats an empty one as
      // absent. The map entry goes too, so that the same token would be written again if the
      // project returned.
      co_await _store->gravarFichaDeProjeto(id, QString());
      _fichasGuardadas.remove(id);
    }
}

// Several projects may share a name, so the order decides: the current one, then the most recently
// opened, then the known ones.
std::optional<Projeto> Projetos::porNome(const QString &nome_) const {
  const QString nome = nome_.trimmed();
  if (nome.isEmpty()) return std::nullopt;
  if (atual && atual->nome == nome) return atual;
  for (const Projeto &p : recentes)
    if (p.nome == nome) return p;
  for (const Projeto &p : conhecidos)
    if (p.nome == nome) return p;
  return std::nullopt;
}

// Accepts the identity hash or the name, with or without "project:", whose 8 characters are cut.
// Each list is tried for both forms at once, and the current project comes last, unlike in
// `porNome`.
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

// Falls back to the profile folder for remote projects, for no project and for a local folder that
// is gone. "C:\" is the last resort when the variable is empty.
QString Projetos::pastaDeTrabalhoDe(const std::optional<Projeto> &p) {
  if (p && p->onde == OndeMora::local && QFileInfo(p->caminho).isDir()) return p->caminho;
  const QString perfil = qEnvironmentVariable("USERPROFILE");
  return perfil.isEmpty() ? QStringLiteral("C:\\") : perfil;
}

// ---------------------------------------------------------------- paths

std::optional<Projeto> Projetos::_projetoDe(const Acesso &a) const { return a.projeto ? a.projeto : atual; }

// Turns a path as given into one under the project, by text only: ".." stays in the result and is
// judged later by the gates. With the root "/home/a/app", "src/x.cpp" becomes
// "/home/a/app/src/x.cpp". An empty path gives an empty result, and without a project the path
// comes back trimmed.
QString Projetos::resolver(const QString &caminho, const std::optional<Projeto> &projeto_, bool porIA) const {
  QString c = caminho.trimmed();
  if (c.isEmpty()) return {};
  const std::optional<Projeto> projeto = projeto_ ? projeto_ : atual;
  if (!projeto || projeto->caminho.isEmpty()) return c;
  // An absolute path keeps its own root, which may lie outside the project; the gate that follows
  // decides about it. This comes before the agent's root word is removed, so only relative paths
  // lose one.
  if (ehAbsoluto(c)) return c;
  if (porIA) c = _tirarRaizSemanticaDaIa(c, *projeto);
  QString raiz = projeto->caminho;
  // A backslash joins only under a root written purely with backslashes; a mixed root such as
  // "C:/a\b" gets "/".
  const QChar sep = raiz.contains(QLatin1Char('\\')) && !raiz.contains(QLatin1Char('/')) ? QLatin1Char('\\')
                                                                                           : QLatin1Char('/');
  // A root of "/" becomes empty here, and the separator added below restores it: "x" gives "/x",
  // not "//x".
  if (raiz.endsWith(sep)) raiz.chop(1);
  qsizetype i = 0;
  while (i < c.size() && (c[i] == QLatin1Char('/') || c[i] == QLatin1Char('\\'))) ++i;
  return raiz + sep + c.mid(i);
}

// The agent may name the project itself as the first folder. That one segment is removed when it
// is a generic word, the project's name or the last folder of its path, ignoring case:
// "projeto/src/a.cpp" becomes "src/a.cpp". It happens once, so "app/app/x" in the project "app"
// becomes "app/x".
QString Projetos::_tirarRaizSemanticaDaIa(const QString &caminho, const Projeto &projeto) {
  QString c = caminho;
  while (c.startsWith(QLatin1String("./")) || c.startsWith(QLatin1String(".\\"))) c = c.mid(2);
  const qsizetype a = c.indexOf(QLatin1Char('/')), b = c.indexOf(QLatin1Char('\\'));
  // The first separator of either kind ends the first segment; -1 means that kind does not occur.
  const qsizetype i = a < 0 ? b : b < 0 ? a : std::min(a, b);
  // A single segment is kept even when it equals the project's name, as it may be a file or folder
  // at the root.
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

// Both paths are normalized first, and case is ignored only for Windows-style projects. Links are
// not followed, so two names of one folder reached through a link still differ.
bool Projetos::_mesmoCaminho(const QString &a, const QString &b, const Projeto &projeto) {
  QString x = _normalizarNoProjeto(a, projeto), y = _normalizarNoProjeto(b, projeto);
  if (ehWindows(projeto)) {
    x = x.toLower();
    y = y.toLower();
  }
  return x == y;
}

// A check on the text after "." and ".." are folded, so "/p/../x" is not inside "/p". It says
// nothing about links; the agent's gate compares real paths for that.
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

// The root passes only where `raizPermitida` says so, since moving, renaming or trashing it would
// take the whole project away.
void Projetos::_exigirCaminhoDoProjeto(const QString &caminho, const Projeto &projeto, bool raizPermitida) {
  if (!_dentroDoProjeto(caminho, projeto)) throw Falha(QStringLiteral("A operação precisa ficar dentro do projeto."));
  if (!raizPermitida && _mesmoCaminho(caminho, projeto.caminho, projeto))
    throw Falha(QStringLiteral("A pasta raiz do projeto é protegida."));
}

// Returns the trimmed name; callers must use that result and not what was typed. Separators are
// refused so that the name stays one path segment, and "." and ".." because they point to existing
// folders.
QString Projetos::validarNome(const QString &nome) {
  const QString n = nome.trimmed();
  if (n.isEmpty() || n == u"." || n == u"..") throw Falha(QStringLiteral("Digite um nome válido."));
  for (const QChar c : n)
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32 || c.unicode() == 127)
      throw Falha(QStringLiteral("Use somente o nome, sem /, \\ ou caracteres de controle."));
  return n;
}

// The parent may lie anywhere when it arrives; it is the finished child path that is checked, and
// it must be inside the project and not be its root. The name is validated here too, so callers
// may pass it raw.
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

// Names no file system keeps whole: device names and names longer than
// file systems keep.
void conferirNomes(const QString &resolvido) {
  for (const QString &seg : QString(resolvido).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'))) {
    if (nomeReservado(seg))
      throw Falha(QStringLiteral("O nome \"") + seg + QStringLiteral("\" é reservado pelo sistema e não pode ser usado: ") +
                  resolvido);
    // The limit counts UTF-8 bytes, not characters: 128 letters "é" are 256 bytes and are refused.
    if (seg.toUtf8().size() > 255)
      throw Falha(QStringLiteral("Um nome do caminho passa de 255 bytes, o limite dos sistemas de arquivos: ") +
                  resolvido.left(120) + QStringLiteral("…"));
  }
}

// The system cuts a name at a NUL and reads other control characters as
// their own thing: such a path means something else below than it says here.
void recusarControle(const QString &caminho) {
  // Names the first offending character in the message, as U+000A for a line feed. The whole path
  // is refused; nothing is stripped, because the shortened path would be a different place.
  for (const QChar c : caminho)
    if (c.category() == QChar::Other_Control)
      throw Falha(QStringLiteral("O caminho tem um caractere de controle (U+") +
                  QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper() +
                  QStringLiteral("), que nenhum nome de arquivo pode ter com segurança. Mande o caminho sem ele; nada "
                                 "foi feito."));
}

// Compares whole segments and ignores case: "/p/.GIT/config" is inside, "/p/.gitignore" is not.
bool emGit(const QString &real) {
  for (const QString &seg : QString(real).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/')))
    if (seg.compare(QLatin1String(".git"), Qt::CaseInsensitive) == 0) return true;
  return false;
}

// Where a real path outside the project is reached from: the file system's
// root, a drive's on Windows.
QString raizDoSistema(const QString &real) {
  static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:/"));
  return drive.match(real).hasMatch() ? real.left(3) : QStringLiteral("/");
}

// `base` must be `real` or a folder above it; nothing here checks that. "/a" and "/a/b/c" give
// "b/c", and the base itself gives an empty text, which stands for the opened folder. A base
// ending in "/" has no further separator to skip.
QString relativoA(const QString &base, const QString &real) {
  if (real == base) return {};
  return base.endsWith(QLatin1Char('/')) ? real.mid(base.size()) : real.mid(base.size() + 1);
}

const QString motivoDoGit = QStringLiteral("arquivo interno do Git");
const QString avisoDoGit = QStringLiteral(
    "Isto fica dentro de .git, onde o Git guarda a configuração e os ganchos do repositório: uma linha ali (como "
    "core.fsmonitor ou um hook) roda um comando na próxima vez que o Git for usado nesta pasta, inclusive pelo próprio "
    "programa. Só aceite se você mesmo pediu essa mudança.");
const QString motivoDeFora = QStringLiteral("fora do projeto");

QString avisoDeFora(bool muda) {
  return muda ? QStringLiteral("Este lugar fica fora do projeto desta conversa e das pastas que você liberou. A IA quer "
                               "mudar um arquivo aqui: confira se é mesmo este o lugar.")
              : QStringLiteral("Este lugar fica fora do projeto desta conversa e das pastas que você liberou. A IA quer "
                               "ler o que está aqui: confira se é mesmo este o lugar.");
}

// Whether the person named, earlier in this call, this place or a folder
// above it: reading beneath a named folder is what they allowed.
bool lidoNaChamada(const QSet<QString> &nomeados, const QString &real) {
  for (const QString &n : nomeados) {
    // Entries have the form "place|ler" or "place|muda", and only the last field is cut, so a "|"
    // inside the path itself survives. Both kinds count, so a place named for a change may be read
    // too.
    const QString lugar = n.section(QLatin1Char('|'), 0, -2);
    if (dentroDe(real, lugar)) return true;
  }
  return false;
}

// The project's root as the system reaches it, when it has one here.
std::optional<QString> raizReal(const std::optional<Projeto> &p) {
  // No value for a missing, remote or pathless project, or when the path cannot be resolved. The
  // agent's gate then has no project to be inside of and treats the place as an outside one.
  if (!p || p->onde != OndeMora::local || p->caminho.trimmed().isEmpty()) return std::nullopt;
  return PastaAberta::caminhoReal(normalizar(p->caminho.trimmed(), false));
}

// A place of the project as the person knows it: the project's folder as
// they opened it, then the real path beneath it.
QString comoNoProjeto(const Projeto &p, const QString &relativo) {
  const bool w = ehWindows(p);
  const QString raiz = normalizar(p.caminho.trimmed(), w);
  if (relativo.isEmpty()) return raiz;
  const QChar sep = w ? QLatin1Char('\\') : QLatin1Char('/');
  const QString rel = w ? QString(relativo).replace(QLatin1Char('/'), sep) : relativo;
  return raiz.endsWith(sep) ? QString(raiz + rel) : QString(raiz + sep + rel);
}

// Gives file errors the one type the callers report, with the message unchanged. Being noreturn,
// it lets a catch block end here without a value to return.
[[noreturn]] void falhaDeArquivo(const ErroDeArquivo &e) { throw Falha(QString::fromStdString(e.what())); }

} // namespace

// The gate for the person's own requests. It refuses when the files policy is "negar" and
// otherwise goes on without a question. The result is a text path, with no folder held open and no
// link resolved.
QCoro::Task<QString> Projetos::_portaoDeLeitura(QString caminho, const Acesso &a, bool porIA, bool exigeProjeto,
                                                const QString &bloqueado) {
  const std::optional<Projeto> p = _projetoDe(a);
  const QString r = resolver(caminho, p, porIA);
  GanchosDePermissoes &g = ganchosDePermissoes();
  if (g.de(arquivos) == u"negar") throw Falha(bloqueado);
  if (exigeProjeto && !p) throw Falha(QStringLiteral("Abra um projeto primeiro."));
  // A network project's path belongs to another device, so the allowed folders of this one are not
  // applied to it. For SSH they are.
  if ((!p || p->onde != OndeMora::rede) && !g.dentroDaCerca(r))
    throw Falha(QStringLiteral("Fora das pastas permitidas: ") + r);
  co_return r;
}

namespace {

// Requires a project that is not local, which callers establish with `remoto`. The reference
// belongs to the access passed in, so that access must outlive its use.
ClienteDeArquivos &clienteDe(const std::optional<Projeto> &p, const Acesso &a) {
  if (p->onde == OndeMora::rede) {
    if (!a.rede) throw Falha(QStringLiteral("Sem ligação com o outro aparelho."));
    return *a.rede;
  }
  if (!a.sftp) throw Falha(QStringLiteral("Sem conexão com o servidor."));
  return *a.sftp;
}

bool remoto(const std::optional<Projeto> &p) { return p && p->onde != OndeMora::local; }

} // namespace

// Folders come first, then names without regard to case. The sort is stable, so names that differ
// only in case, such as "A.txt" and "a.txt", keep the order they arrived in.
QList<ItemArquivo> ordenarListagem(QList<ItemArquivo> l) {
  std::stable_sort(l.begin(), l.end(), [](const ItemArquivo &a, const ItemArquivo &b) {
    if (a.pasta != b.pasta) return a.pasta;
    return QString::compare(a.nome, b.nome, Qt::CaseInsensitive) < 0;
  });
  return l;
}

// Checked and acted on are one and the same place: the path is resolved
// through every link here, and the act goes from a folder opened now, never
// again through a link, so that a link swapped in while the person answers
// can only fail it. A place outside the project and the listed folders, and
// a repository's own files, are always asked, whatever the policy.
QCoro::Task<Projetos::Alvo> Projetos::_portaoDaIa(QString caminho, const Acesso &a, Uso uso) {
  const std::optional<Projeto> p = _projetoDe(a);
  // Refused before anything resolves the path, so what is checked and shown is the whole text that
  // was asked for.
  recusarControle(caminho.trimmed());
  const QString r = resolver(caminho, p, true);
  conferirNomes(r);
  GanchosDePermissoes &g = ganchosDePermissoes();
  // Links on the other side cannot be resolved from here, so a remote path is checked as text. The
  // empty `local` tells the later steps to go through the client.
  if (remoto(p)) {
    co_await g.exigir(arquivos, r);
    if (p->onde != OndeMora::rede && !g.dentroDaCerca(r)) throw Falha(QStringLiteral("Fora das pastas permitidas: ") + r);
    co_return Alvo{r, std::nullopt};
  }
  // Asking whether something exists and removing it concern the link itself, so its last segment
  // is not followed. Reading and writing concern the file it leads to.
  const bool seguirUltimo = uso != Uso::existir && uso != Uso::remover;
  const std::optional<QString> real = PastaAberta::caminhoReal(r, seguirUltimo);
  if (!real) throw Falha(QStringLiteral("O caminho dá voltas por links demais para ser seguido: ") + r);
  const std::optional<QString> raiz = raizReal(p);
  // Decided from real paths, so a folder inside the project that is a link to "/etc" counts as
  // outside.
  const bool dentro = raiz && dentroDe(*real, *raiz);
  // A relative path claims to be in the project, so leaving it is a plain failure and no question
  // is asked. Only an absolute path may go on to be confirmed as an outside place. The two
  // messages separate a link leading out from ".." leading out.
  if (raiz && !dentro && !ehAbsoluto(caminho.trimmed())) {
    if (_dentroDoProjeto(r, *p))
      throw Falha(QStringLiteral("O caminho passa por um link que leva para fora do projeto: ") + r);
    throw Falha(QStringLiteral("O caminho sai da pasta do projeto: ") + caminho.trimmed());
  }
  AlvoLocal l;
  l.real = *real;
  // The folder to open is the project's real root, or the file system's root for an outside place.
  // Everything beneath is then addressed relative to it.
  const QString base = dentro ? *raiz : raizDoSistema(*real);
  l.relativo = relativoA(base, *real);
  l.mostrado = dentro ? comoNoProjeto(*p, l.relativo) : *real;
  try {
    // Opened before the person is asked, so the place the answer is about is the one held during
    // the wait.
    l.pasta = PastaAberta::abrir(base);
  } catch (const ErroDeArquivo &e) {
    if (dentro) throw Falha(QStringLiteral("A pasta do projeto não existe mais: ") + p->caminho);
    falhaDeArquivo(e);
  }
  const bool muda = uso == Uso::escrever || uso == Uso::remover;
  const QString paraMudar = *real + QStringLiteral("|muda"), paraLer = *real + QStringLiteral("|ler");
  // For a change only the exact place named before counts. For reading, a named folder also covers
  // what is beneath it: after "/data" was named, "/data/a/b" is read without a second question.
  const bool nomeado = a.nomeados && (muda ? a.nomeados->contains(paraMudar) : lidoNaChamada(*a.nomeados, *real));
  // Comes first and does not look at `nomeado`, so a change under .git is confirmed each time,
  // inside the project or out. Reading there falls to the branches below.
  if (muda && emGit(*real)) {
    co_await g.confirmar(arquivos, l.mostrado, motivoDoGit, avisoDoGit);
  } else if (!dentro && !g.naPastaPermitida(*real)) {
    if (!nomeado) co_await g.confirmar(arquivos, l.mostrado, motivoDeFora, avisoDeFora(muda));
    // Reached only after the confirmation returned, so a place is not recorded before the person
    // answered.
    if (a.nomeados) a.nomeados->insert(muda ? paraMudar : paraLer);
  } else {
    co_await g.exigir(arquivos, l.mostrado);
  }
  // Checked on the real path and after any confirmation: a yes does not open a place beyond the
  // allowed folders.
  if (!g.dentroDaCerca(*real)) throw Falha(QStringLiteral("Fora das pastas permitidas: ") + r);
  co_return Alvo{r, l};
}

// Picks the gate by who asks. `uso` matters only for the agent, and `bloqueado` is the message
// only the person's gate uses. Callers look at `local` in the result to know which way to read.
QCoro::Task<Projetos::Alvo> Projetos::_alvoDeLeitura(QString caminho, const Acesso &a, bool porIA, Uso uso,
                                                     QString bloqueado) {
  if (porIA) {
    Alvo alvo = co_await _portaoDaIa(caminho, a, uso);
    co_return alvo;
  }
  const QString r = co_await _portaoDeLeitura(caminho, a, false, false, bloqueado);
  co_return Alvo{r, std::nullopt};
}

QCoro::Task<EstadoDoArquivo> Projetos::_estadoDe(const Alvo &alvo, const Acesso &a) {
  if (!alvo.local) {
    EstadoDoArquivo e = co_await _estadoAtual(alvo.r, a);
    co_return e;
  }
  std::optional<QByteArray> b;
  try {
    b = alvo.local->pasta->ler(alvo.local->relativo);
  } catch (const ErroDeArquivo &e) {
    falhaDeArquivo(e);
  }
  // An empty file and a missing one differ only in `existia`; the bytes are empty in both cases.
  co_return b ? EstadoDoArquivo{*b, true} : EstadoDoArquivo{};
}

// Writes to the place the gate approved. When a folder is held open the write goes through it;
// otherwise `_gravarBytes` chooses between the client and this disk.
QCoro::Task<void> Projetos::_gravarEm(const Alvo &alvo, QByteArray bytes, const Acesso &a) {
  if (!alvo.local) {
    co_await _gravarBytes(alvo.r, bytes, a);
    co_return;
  }
  try {
    alvo.local->pasta->gravar(alvo.local->relativo, bytes);
  } catch (const ErroDeArquivo &e) {
    falhaDeArquivo(e);
  }
}

QCoro::Task<bool> Projetos::_existe(QString r, Acesso a) {
  const std::optional<Projeto> p = _projetoDe(a);
  if (remoto(p)) {
    const bool sim = co_await clienteDe(p, a).existe(r);
    co_return sim;
  }
  const QFileInfo fi(r);
  // A link whose target is gone makes `exists()` false, yet its name is taken; counting it keeps a
  // create or move from landing on it.
  co_return fi.exists() || fi.isSymLink();
}

QCoro::Task<EstadoDoArquivo> Projetos::_estadoAtual(QString r, Acesso a) {
  const std::optional<Projeto> p = _projetoDe(a);
  if (remoto(p)) {
    const std::optional<QByteArray> b = co_await clienteDe(p, a).lerBytesSeExistir(r);
    co_return b ? EstadoDoArquivo{*b, true} : EstadoDoArquivo{};
  }
  const QFileInfo fi(r);
  // A folder is reported as absent here, since only a file has bytes to give. Callers that mean
  // "is the name taken" use `_existe` instead.
  if (!fi.exists() || fi.isDir()) co_return EstadoDoArquivo{};
  QFile f(r);
  if (!f.open(QIODevice::ReadOnly)) throw Falha(QStringLiteral("Não consegui ler ") + r + QStringLiteral(": ") + f.errorString());
  co_return EstadoDoArquivo{f.readAll(), true};
}

QCoro::Task<bool> Projetos::existe(QString caminho, Acesso a, bool porIA) {
  if (porIA) {
    const Alvo alvo = co_await _portaoDaIa(caminho, a, Uso::existir);
    if (!_projetoDe(a)) throw Falha(QStringLiteral("Abra um projeto primeiro."));
    // The last link was not followed by the gate, so a link counts as existing whether or not it
    // leads anywhere.
    if (alvo.local) co_return alvo.local->pasta->estado(alvo.local->relativo).tipo != PastaAberta::Tipo::nenhum;
    const bool sim = co_await _existe(alvo.r, a);
    co_return sim;
  }
  const QString r = co_await _portaoDeLeitura(caminho, a, porIA, true,
                                              QStringLiteral("Arquivos bloqueados. Libere em Ajustes → Permissões."));
  const bool sim = co_await _existe(r, a);
  co_return sim;
}

QCoro::Task<QList<ItemArquivo>> Projetos::listar(QString caminho, Acesso a, bool porIA) {
  const Alvo alvo =
      co_await _alvoDeLeitura(caminho, a, porIA, Uso::ler, QStringLiteral("Arquivos bloqueado. Libere em Ajustes → Permissões."));
  if (alvo.local) {
    // A copy, captured by value below, so the worker uses nothing that lives in this coroutine's
    // frame and keeps the folder open by itself.
    const AlvoLocal l = *alvo.local;
    if (l.pasta->estado(l.relativo).tipo != PastaAberta::Tipo::pasta)
      throw Falha(QStringLiteral("Pasta não encontrada: ") + alvo.r);
    // Listing, stating and sorting tens of thousands of entries takes
    // longer than a frame: a worker does it, through the folder held open.
    auto futuro = QtConcurrent::run([l]() -> std::pair<QList<ItemArquivo>, std::exception_ptr> {
      QList<ItemArquivo> itens;
      try {
        for (const PastaAberta::Entrada &e : l.pasta->listar(l.relativo))
          itens << ItemArquivo{e.nome, l.mostrado + QLatin1Char('/') + e.nome, e.tipo == PastaAberta::Tipo::pasta,
                               e.tamanho};
      } catch (...) {
        // The exception travels back as a value and is raised again in the coroutine, where a file
        // error becomes a `Falha` and others keep their type.
        return {{}, std::current_exception()};
      }
      return {ordenarListagem(std::move(itens)), nullptr};
    });
    auto [itens, erro] = co_await futuro;
    if (erro) {
      try {
        std::rethrow_exception(erro);
      } catch (const ErroDeArquivo &e) {
        falhaDeArquivo(e);
      }
    }
    co_return itens;
  }
  const QString r = alvo.r;
  const std::optional<Projeto> p = _projetoDe(a);
  if (remoto(p)) {
    const QList<ItemArquivo> l = co_await clienteDe(p, a).listar(r);
    co_return ordenarListagem(l);
  }
  // The worker touches only its copy of the path. No value means the path is not a folder, which
  // is told apart from an empty folder's empty list.
  auto futuro = QtConcurrent::run([r]() -> std::optional<QList<ItemArquivo>> {
    const QFileInfo fi(r);
    if (!fi.isDir()) return std::nullopt;
    QList<ItemArquivo> l;
    const QDir d(r);
    for (const QFileInfo &e : d.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
      ItemArquivo it;
      it.nome = e.fileName();
      it.caminho = e.filePath();
      // A link to a folder is listed as an item and not as a folder, so a walk that trusts this
      // flag does not enter it and cannot go round in circles.
      it.pasta = e.isDir() && !e.isSymLink();
      it.tamanho = it.pasta ? 0 : e.size();
      l << it;
    }
    return ordenarListagem(std::move(l));
  });
  std::optional<QList<ItemArquivo>> l = co_await futuro;
  if (!l) throw Falha(QStringLiteral("Pasta não encontrada: ") + r);
  co_return std::move(*l);
}

// A program starts by name, not from an opened folder: the place is checked
// once more, one a link reaches is refused, and the program is handed a name
// of the folder held open.
QCoro::Task<std::optional<Projetos::PastaParaPrograma>> Projetos::pastaParaRodarDaIa(QString caminho, Acesso a) {
  const Alvo alvo = co_await _portaoDaIa(caminho, a, Uso::ler);
  if (!alvo.local) co_return std::nullopt;
  const AlvoLocal &l = *alvo.local;
  PastaAberta::Tipo tipo = PastaAberta::Tipo::nenhum;
  try {
    tipo = l.pasta->estado(l.relativo).tipo;
  } catch (const ErroDeArquivo &e) {
    falhaDeArquivo(e);
  }
  // The real path is worked out a second time and must still be the one approved. If "/p/out"
  // became a link to "/tmp", this gives "/tmp", which differs from the stored path.
  const std::optional<QString> agora = PastaAberta::caminhoReal(l.real);
  if (tipo == PastaAberta::Tipo::link || (tipo == PastaAberta::Tipo::pasta && agora != l.real))
    throw Falha(QStringLiteral("O caminho mudou depois de conferido (um link apareceu no lugar de uma pasta em ") +
                l.mostrado + QStringLiteral("). Nada foi feito."));
  if (tipo != PastaAberta::Tipo::pasta) throw Falha(QStringLiteral("Pasta não encontrada: ") + alvo.r);
  std::optional<QString> nome;
  try {
    nome = l.pasta->nomeParaProgramas(l.relativo);
  } catch (const ErroDeArquivo &e) {
    falhaDeArquivo(e);
  }
  if (!nome) throw Falha(QStringLiteral("Pasta não encontrada: ") + alvo.r);
  // The open folder travels with the name, because that name was obtained from it and the caller
  // needs both for as long as the program uses them.
  co_return PastaParaPrograma{l.real, *nome, l.pasta, l.relativo};
}

// Like the variant for programs but without resolving the path again: the caller reads through the
// open folder itself and not by a name. No value means a remote project.
QCoro::Task<std::optional<Projetos::PastaParaLer>> Projetos::pastaParaLerDaIa(QString caminho, Acesso a) {
  const Alvo alvo = co_await _portaoDaIa(caminho, a, Uso::ler);
  if (!alvo.local) co_return std::nullopt;
  const AlvoLocal &l = *alvo.local;
  PastaAberta::Tipo tipo = PastaAberta::Tipo::nenhum;
  try {
    tipo = l.pasta->estado(l.relativo).tipo;
  } catch (const ErroDeArquivo &e) {
    falhaDeArquivo(e);
  }
  if (tipo != PastaAberta::Tipo::pasta) throw Falha(QStringLiteral("Pasta não encontrada: ") + alvo.r);
  co_return PastaParaLer{l.pasta, l.relativo};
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
      // These have a meaning in an expression but none in this pattern language, so "{a,b}" and
      // "[x]" match only themselves.
      r += QLatin1Char('\\');
      r += c;
    } else {
      r += c;
    }
  }
  return r + QLatin1Char('$');
}

// Each entry has "/" on both sides, so "/p/build/x" is ignored and "/p/builder/x" is not. A folder
// must therefore be passed with a trailing "/", which the searches add.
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

// A path that is not under the root comes back whole, only with "/" separators. Trailing
// separators of the root are reduced to one, so "/a" and "/a/" give the same result.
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

// The bounds of one search: 2000 counted steps or 20 seconds from construction, whichever comes
// first. The notice doubles as the stop flag; once set, later checks return at once and the first
// reason is kept.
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

// Walks depth first with a stack of its own instead of recursion. A folder's files are delivered
// while it is listed, before any of its subfolders is opened. `listar` and `arquivo` must be set;
// `continuar` and `pularPasta` may be empty.
QCoro::Task<void> caminhar(Caminhada c, QString raiz) {
  struct Pasta {
    QString caminho;
    int profundidade;
  };
  // Children are pushed in reverse so that they come off in listing order.
  QList<Pasta> pilha{{raiz, 0}};
  // A failure to list the starting folder reaches the caller, since the whole search would be
  // meaningless. Deeper folders that fail are left out and the walk goes on.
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
        // The root has depth 0, so with a maximum of 12 a folder at depth 12 is still listed and
        // its subfolders are not.
        if (p.profundidade + 1 > c.profundidadeMaxima) continue;
        if (c.pularPasta && c.pularPasta(it)) continue;
        filhas.prepend({it.caminho, p.profundidade + 1});
        continue;
      }
      // A false answer ends the whole walk, not just this folder.
      const bool segue = co_await c.arquivo(it);
      if (!segue) co_return;
    }
    pilha << filhas;
  }
}

// The agent's search by pattern. The pattern passes the files policy first, then the starting
// folder is checked much as in `_portaoDaIa`. A remote project is walked through `caminhar`, a
// local one from a folder held open. Paths come back sorted, with a notice when the search stopped
// early.
QCoro::Task<ResultadoDaBuscaDeArquivos> Projetos::encontrar(QString padrao, std::optional<QString> pasta, Acesso a) {
  GanchosDePermissoes &g = ganchosDePermissoes();
  co_await g.exigir(arquivos, padrao);
  const std::optional<Projeto> p = _projetoDe(a);
  const QString dado = pasta ? pasta->trimmed() : QString();
  QString base = dado.isEmpty() ? QString() : resolver(dado, p, true);
  // No folder given means the project's root, or the working folder when there is no project with
  // a path.
  if (base.isEmpty()) base = p && !p->caminho.isEmpty() ? p->caminho : pastaDeTrabalhoDe(p);
  if ((!p || p->onde != OndeMora::rede) && !g.dentroDaCerca(base))
    throw Falha(QStringLiteral("Fora das pastas permitidas: ") + base);
  // Where the walk starts and how its names are shown: the real folder, as
  // the gate reads it, reached from an opened folder without links.
  QString abertaEm, inicio, mostrada = base;
  if (!remoto(p)) {
    // The agent's search names the files of where it looks: a folder outside
    // the project and the listed ones is the person's to name.
    recusarControle(base);
    const std::optional<QString> real = PastaAberta::caminhoReal(base);
    const std::optional<QString> raiz = raizReal(p);
    if (!real) throw Falha(QStringLiteral("O caminho dá voltas por links demais para ser seguido: ") + base);
    const bool dentro = raiz && dentroDe(*real, *raiz);
    if (raiz && !dentro && !dado.isEmpty() && !ehAbsoluto(dado)) {
      if (_dentroDoProjeto(base, *p))
        throw Falha(QStringLiteral("O caminho passa por um link que leva para fora do projeto: ") + base);
      throw Falha(QStringLiteral("O caminho sai da pasta do projeto: ") + dado);
    }
    if (!dentro && !g.naPastaPermitida(*real)) {
      if (!a.nomeados || !lidoNaChamada(*a.nomeados, *real))
        co_await g.confirmar(arquivos, *real, motivoDeFora, avisoDeFora(false));
      if (a.nomeados) a.nomeados->insert(*real + QStringLiteral("|ler"));
    }
    // A link swapped in while the person answered fails the search.
    if (PastaAberta::caminhoReal(*real) != *real)
      throw Falha(QStringLiteral("O caminho mudou depois de conferido (um link apareceu no lugar de uma pasta em ") +
                  *real + QStringLiteral("). Nada foi feito."));
    // Split as the gate does it: the folder to open, the start relative to it, and the name the
    // person knows. A project in "/p" searched from "/p/src" gives "/p", "src" and the shown path
    // of src.
    abertaEm = dentro ? *raiz : raizDoSistema(*real);
    inicio = relativoA(abertaEm, *real);
    mostrada = dentro ? comoNoProjeto(*p, inicio) : *real;
  }
  const QRegularExpression re(_globParaRegex(padrao));
  QStringList achados;
  LimiteDaBusca lim;
  if (remoto(p)) {
    ClienteDeArquivos *cli = &clienteDe(p, a);
    Caminhada c;
    c.profundidadeMaxima = 12;
    // Counts one step for each folder listed. The references captured here stay valid because
    // `caminhar` is awaited within this same function.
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
    std::shared_ptr<PastaAberta> aberta;
    try {
      aberta = PastaAberta::abrir(abertaEm);
      if (aberta->estado(inicio).tipo != PastaAberta::Tipo::pasta)
        throw Falha(QStringLiteral("Pasta não encontrada: ") + base);
    } catch (const ErroDeArquivo &e) {
      falhaDeArquivo(e);
    }
    // Joins two relative paths where either may be empty, since an empty one stands for the
    // starting folder and must not leave a leading or trailing "/".
    const auto abaixo = [](const QString &a, const QString &b) {
      return a.isEmpty() ? b : b.isEmpty() ? a : QString(a + QLatin1Char('/') + b);
    };
    const QString prefixo = mostrada.endsWith(QLatin1Char('/')) ? mostrada : mostrada + QLatin1Char('/');
    // Every folder is listed anew from the opened one: a folder swapped for a
    // link during the walk fails its own listing and is left out.
    QStringList pilha{QString()};
    while (!pilha.isEmpty() && !lim.aviso && achados.size() < 200) {
      const QString daVez = pilha.takeLast();
      QList<PastaAberta::Entrada> itens;
      try {
        itens = aberta->listar(abaixo(inicio, daVez));
      } catch (const ErroDeArquivo &e) {
        // Only the starting folder's failure is told; a deeper folder that cannot be listed is
        // passed over.
        if (daVez.isEmpty()) falhaDeArquivo(e);
        continue;
      }
      for (const PastaAberta::Entrada &e : itens) {
        // Tested for each entry and not for each folder, so a single huge folder cannot run past
        // the limits.
        if (lim.contador >= 2000) lim.aviso = avisoDasPastas;
        else if (lim.relogio.elapsed() > 20000) lim.aviso = avisoDoTempo;
        if (lim.aviso) break;
        const QString rel = abaixo(daVez, e.nome);
        if (e.tipo == PastaAberta::Tipo::pasta) {
          if (!_ignorar(prefixo + rel + QLatin1Char('/'))) pilha << rel;
          continue;
        }
        // Links are neither entered nor reported. Only plain files reach the counter and the
        // pattern.
        if (e.tipo != PastaAberta::Tipo::arquivo || _ignorar(prefixo + rel)) continue;
        ++lim.contador;
        if (re.match(rel).hasMatch()) {
          achados << prefixo + rel;
          if (achados.size() >= 200) break;
        }
      }
    }
  }
  // Sorting comes after the search stopped, so a cut result holds the first 200 found, not the
  // first 200 by name.
  achados.sort();
  if (!lim.aviso && achados.size() >= 200) lim.aviso = QStringLiteral("Parei nos primeiros 200 arquivos; pode haver mais.");
  co_return ResultadoDaBuscaDeArquivos{achados, lim.aviso};
}

// Returns text for showing, cut at `corteDeLeitura` with a visible mark at the end. Because of
// that mark and the lenient decoding, the result must not be written back as the file's content;
// `lerBytes` gives the exact bytes.
QCoro::Task<QString> Projetos::ler(QString caminho, Acesso a, bool porIA) {
  const Alvo alvo =
      co_await _alvoDeLeitura(caminho, a, porIA, Uso::ler, QStringLiteral("Arquivos bloqueado. Libere em Ajustes → Permissões."));
  const QString r = alvo.r;
  const std::optional<Projeto> p = _projetoDe(a);
  QByteArray b;
  bool cortado = false;
  if (alvo.local) {
    std::optional<QByteArray> lido;
    try {
      // One byte more than the limit is requested: getting it proves the file is longer, while a
      // file of exactly the limit is shown whole and without the mark.
      lido = alvo.local->pasta->ler(alvo.local->relativo, corteDeLeitura + 1);
    } catch (const ErroDeArquivo &e) {
      falhaDeArquivo(e);
    }
    if (!lido) throw Falha(QStringLiteral("Arquivo não encontrado: ") + r);
    b = *lido;
    cortado = b.size() > corteDeLeitura;
    if (cortado) b.truncate(corteDeLeitura);
  } else if (remoto(p)) {
    // The client hands over whole files, so here the cut shortens only what is shown, not what is
    // transferred.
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
  // Decoding is lenient: bytes that are not UTF-8, or a character split by the cut, appear as
  // replacement characters and do not fail the read.
  QString t = decodificar(b);
  if (cortado) t += QStringLiteral("\n\n[... arquivo cortado em 400 KB ...]");
  co_return t;
}

QCoro::Task<QByteArray> Projetos::lerBytes(QString caminho, Acesso a, bool porIA) {
  const Alvo alvo = co_await _alvoDeLeitura(caminho, a, porIA, Uso::ler,
                                            QStringLiteral("Arquivos bloqueados. Libere em Ajustes → Permissões."));
  const EstadoDoArquivo e = co_await _estadoDe(alvo, a);
  if (!e.existia) throw Falha(QStringLiteral("Arquivo não encontrado: ") + alvo.r);
  co_return e.bytes;
}

// No value for folders, missing files and remote projects, whose client offers no size query.
// Callers must take it as "unknown" and not as zero.
QCoro::Task<std::optional<qint64>> Projetos::tamanho(QString caminho, Acesso a, bool porIA) {
  const Alvo alvo = co_await _alvoDeLeitura(caminho, a, porIA, Uso::olhar,
                                            QStringLiteral("Arquivos bloqueados. Libere em Ajustes → Permissões."));
  const QString r = alvo.r;
  const std::optional<Projeto> p = _projetoDe(a);
  if (alvo.local) {
    const PastaAberta::Entrada e = alvo.local->pasta->estado(alvo.local->relativo);
    if (e.tipo != PastaAberta::Tipo::arquivo) co_return std::nullopt;
    co_return e.tamanho;
  }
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

// Looks again after a remote or plain write. Only a clear "not there" is a failure; when the check
// itself fails, for example on a dropped connection, the write is left as reported.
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

// The agent's writes go to `gravarBytes` with its gate and its check afterwards. The rest is the
// person's own save, which never asks: the policy must already be "permitir".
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
  // Called with the earlier content before the write. If it throws, the file has not been touched.
  if (antes) co_await antes(antigo.existia, antigo.bytes);
  co_await _gravarBytes(r, texto.toUtf8(), a);
  g.anotar(arquivos, r, QStringLiteral("gravado"));
}

// The agent's write in order: gate, read the old content, tell `antes`, write, look whether a file
// is there, note it. The same target serves each step, so a local file is read, written and
// checked through one open folder.
QCoro::Task<void> Projetos::gravarBytes(QString caminho, QByteArray bytes, Acesso a, AntesDeMudar antes) {
  const Alvo alvo = co_await _portaoDaIa(caminho, a, Uso::escrever);
  const QString r = alvo.r;
  const EstadoDoArquivo antigo = co_await _estadoDe(alvo, a);
  if (antes) co_await antes(antigo.existia, antigo.bytes);
  co_await _gravarEm(alvo, bytes, a);
  // Held until after the handler because C++ does not allow co_await inside a catch block, and
  // putting the old bytes back needs one.
  std::exception_ptr naoChegou;
  try {
    if (alvo.local) {
      if (alvo.local->pasta->estado(alvo.local->relativo).tipo != PastaAberta::Tipo::arquivo)
        throw Falha(QStringLiteral("A gravação não chegou ao destino: ") + r +
                    QStringLiteral(". O arquivo não está lá depois de gravar — nada foi criado."));
    } else {
      co_await _conferirQueChegou(r, a);
    }
  } catch (...) {
    naoChegou = std::current_exception();
  }
  if (naoChegou) {
    // The write did not land: the earlier bytes come back before the failure
    // is told.
    try {
      // A file that did not exist before has nothing to put back. A failure here is dropped so
      // that the first one is the one told.
      if (antigo.existia) co_await _gravarEm(alvo, antigo.bytes, a);
    } catch (...) {
    }
    std::rethrow_exception(naoChegou);
  }
  ganchosDePermissoes().anotar(arquivos, alvo.local ? alvo.local->mostrado : r, QStringLiteral("gravado"));
}

// Replaces a snippet in a UTF-8 file. It must occur exactly once unless `todas` is set, so a vague
// snippet changes nothing. All the checks come before `antes` and the write, and the returned
// content is the text that was written.
QCoro::Task<ResultadoDaEdicao> Projetos::editar(QString caminho, QString antigo, QString novo, AntesDeMudar antes,
                                                Acesso a, bool todas) {
  const Alvo alvo = co_await _portaoDaIa(caminho, a, Uso::escrever);
  const QString r = alvo.r;
  // An empty snippet would also make the counting below run forever, since it is found again at
  // the same position.
  if (antigo.isEmpty()) throw Falha(QStringLiteral("O trecho a trocar não pode ser vazio."));
  const EstadoDoArquivo e = co_await _estadoDe(alvo, a);
  if (!e.existia) throw Falha(QStringLiteral("Arquivo não encontrado: ") + r);
  // A file that is not UTF-8 would come back with replacement characters
  // outside the snippet: it is left untouched.
  const std::optional<QString> lido = utf8Estrito(e.bytes);
  if (!lido)
    throw Falha(QStringLiteral("O arquivo ") + r +
                QStringLiteral(" não é texto UTF-8 válido; editar por trecho trocaria bytes fora dele. Nada foi alterado."));
  const QString texto = *lido;
  // Counts without overlap, like the replacement does: "aa" occurs twice in "aaaa". The number
  // reported therefore equals the number of changes made.
  auto contar = [&](const QString &s) {
    int n = 0;
    for (qsizetype i = texto.indexOf(s); i >= 0; i = texto.indexOf(s, i + s.size())) ++n;
    return n;
  };
  ResultadoDaEdicao res;
  int n = contar(antigo);
  if (n == 0) {
    // The snippet may have been copied from a numbered listing. The numbers are removed only when
    // the text as given is absent and the stripped text is present, so a file that really holds
    // such prefixes is matched as it is.
    const std::optional<QString> sem = semNumeroDeLinha(antigo);
    if (sem && !sem->isEmpty() && contar(*sem) > 0) {
      antigo = *sem;
      // The new text loses its numbers only if it is numbered as well; otherwise it is written as
      // given.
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
  // `antes` must be set here: it is called without a test. It receives the original bytes, before
  // any change.
  co_await antes(true, e.bytes);
  QString saida;
  if (todas) {
    saida = texto;
    saida.replace(antigo, novo);
  } else {
    // Cut and joined by position so that just the one occurrence changes and the rest of the text
    // is carried over as it was.
    const qsizetype i = texto.indexOf(antigo);
    saida = texto.left(i) + novo + texto.mid(i + antigo.size());
  }
  co_await _gravarEm(alvo, saida.toUtf8(), a);
  ganchosDePermissoes().anotar(arquivos, alvo.local ? alvo.local->mostrado : r, QStringLiteral("gravado"));
  res.conteudo = saida;
  res.trocas = todas ? n : 1;
  co_return res;
}

namespace {
// For the person's changes only "permitir" will do; any other policy value fails here instead of
// opening a question. `titulo` names the action in the message.
void exigirEscritaDaPessoa(const QString &titulo) {
  if (ganchosDePermissoes().de(arquivos) != u"permitir")
    throw Falha(titulo + QStringLiteral(" precisa de permissão de arquivos liberada."));
}
} // namespace

// The agent's move inside a local project: both ends are real places of the
// project, reached from its folder without following links.
QCoro::Task<ItemArquivo> Projetos::_moverDaIa(ItemArquivo item, QString destino, Projeto p) {
  recusarControle(item.caminho);
  recusarControle(destino);
  const std::optional<QString> raiz = raizReal(p);
  // The paths as the system reads them: ".." after a link leaves from where
  // the link leads.
  const std::optional<QString> de = PastaAberta::caminhoReal(item.caminho.trimmed(), false),
                               para = PastaAberta::caminhoReal(destino.trimmed(), false);
  // Both ends must resolve to real places under the project's real root. The last segment is not
  // followed, so a link is moved as a link, even when it leads outside.
  if (!raiz || !de || !para || !dentroDe(*de, *raiz) || !dentroDe(*para, *raiz))
    throw Falha(QStringLiteral("A operação precisa ficar dentro do projeto."));
  if (*de == *raiz || *para == *raiz) throw Falha(QStringLiteral("A pasta raiz do projeto é protegida."));
  if (*de == *para) co_return item;
  // Checked on real paths; moving "/p/a" to "/p/a/b" would leave the folder beneath itself.
  if (item.pasta && dentroDe(*para, *de)) throw Falha(QStringLiteral("Uma pasta não pode ser movida para dentro dela mesma."));
  std::shared_ptr<PastaAberta> pasta;
  try {
    pasta = PastaAberta::abrir(*raiz);
  } catch (const ErroDeArquivo &) {
    throw Falha(QStringLiteral("A pasta do projeto não existe mais: ") + p.caminho);
  }
  const QString relDe = relativoA(*raiz, *de), relPara = relativoA(*raiz, *para);
  if (pasta->estado(relDe).tipo == PastaAberta::Tipo::nenhum)
    throw Falha(QStringLiteral("O item não existe mais. Recarregue o projeto."));
  if (pasta->estado(relPara).tipo != PastaAberta::Tipo::nenhum)
    throw Falha(QStringLiteral("Já existe um item com esse nome no destino."));
  // A destination without "/" sits directly in the project, and its parent is the opened folder
  // itself, written as an empty path. The parent must exist, as a move creates no folders.
  const qsizetype i = relPara.lastIndexOf(QLatin1Char('/'));
  if (pasta->estado(i < 0 ? QString() : relPara.left(i)).tipo != PastaAberta::Tipo::pasta)
    throw Falha(QStringLiteral("A pasta de destino não existe mais."));
  GanchosDePermissoes &g = ganchosDePermissoes();
  if (!g.dentroDaCerca(*de) || !g.dentroDaCerca(*para)) throw Falha(QStringLiteral("A operação saiu das pastas permitidas."));
  const QString mostrado = comoNoProjeto(p, relDe) + QStringLiteral(" → ") + comoNoProjeto(p, relPara);
  // Either end counts: moving something out of .git changes the repository as much as moving
  // something in.
  if (emGit(*de) || emGit(*para)) co_await g.confirmar(arquivos, mostrado, motivoDoGit, avisoDoGit);
  try {
    pasta->renomear(relDe, relPara);
  } catch (const ErroDeArquivo &e) {
    falhaDeArquivo(e);
  }
  g.anotar(arquivos, mostrado, QStringLiteral("movido"));
  const QString final = comoNoProjeto(p, relPara);
  co_return ItemArquivo{baseDe(final), final, item.pasta, item.tamanho};
}

QCoro::Task<ItemArquivo> Projetos::_criarPastaDaIa(QString pai, QString nome, Projeto p) {
  recusarControle(pai);
  const QString n = validarNome(nome);
  // Applies the textual rules first: a valid name, inside the project and not the root. The real
  // path below then covers what the text cannot show, a parent that is a link.
  const QString c = caminhoFilho(pai, n, p);
  const std::optional<QString> raiz = raizReal(p);
  const std::optional<QString> real = PastaAberta::caminhoReal(pai.trimmed() + QLatin1Char('/') + n, false);
  if (!raiz || !real || !dentroDe(*real, *raiz)) throw Falha(QStringLiteral("A operação precisa ficar dentro do projeto."));
  if (*real == *raiz) throw Falha(QStringLiteral("A pasta raiz do projeto é protegida."));
  std::shared_ptr<PastaAberta> pasta;
  try {
    pasta = PastaAberta::abrir(*raiz);
  } catch (const ErroDeArquivo &) {
    throw Falha(QStringLiteral("A pasta do projeto não existe mais: ") + p.caminho);
  }
  const QString rel = relativoA(*raiz, *real);
  if (pasta->estado(rel).tipo != PastaAberta::Tipo::nenhum) throw Falha(QStringLiteral("Já existe um item com esse nome."));
  GanchosDePermissoes &g = ganchosDePermissoes();
  if (!g.dentroDaCerca(*real)) throw Falha(QStringLiteral("Fora das pastas permitidas: ") + c);
  const QString mostrado = comoNoProjeto(p, rel);
  if (emGit(*real)) co_await g.confirmar(arquivos, mostrado, motivoDoGit, avisoDoGit);
  try {
    pasta->criarPasta(rel);
  } catch (const ErroDeArquivo &e) {
    falhaDeArquivo(e);
  }
  g.anotar(arquivos, mostrado, QStringLiteral("criado"));
  co_return ItemArquivo{n, mostrado, true, 0};
}

// Moves or renames one item within the project. The agent's local moves go through `_moverDaIa`;
// the rest, including remote ones, are checked as text. The target must be free and its parent
// must exist, and the returned item carries the new name and path.
QCoro::Task<ItemArquivo> Projetos::mover(ItemArquivo item, QString destino, Acesso a, bool porIA) {
  exigirEscritaDaPessoa(QStringLiteral("Mover item"));
  const std::optional<Projeto> p = _projetoDe(a);
  if (!p) throw Falha(QStringLiteral("Abra um projeto primeiro."));
  if (porIA && !remoto(p)) {
    ItemArquivo it = co_await _moverDaIa(item, destino, *p);
    co_return it;
  }
  const QString de = _normalizarNoProjeto(item.caminho, *p), para = _normalizarNoProjeto(destino, *p);
  _exigirCaminhoDoProjeto(de, *p, false);
  _exigirCaminhoDoProjeto(para, *p, false);
  // Moving onto itself returns the item untouched. Without this, the check for a taken destination
  // below would fail it. On a Windows-style project a change of case alone also ends here.
  if (_mesmoCaminho(de, para, *p)) co_return item;
  const QChar sep = ehWindows(*p) ? QLatin1Char('\\') : QLatin1Char('/');
  if (item.pasta) {
    // A copy of the project with the moved folder as its root, so that the same inside test tells
    // whether the destination lies beneath it.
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

// Refuses a name already in use by a file, folder or link instead of treating an existing folder
// as success. The returned item has size 0, as folders do in listings.
QCoro::Task<ItemArquivo> Projetos::criarPasta(QString pai, QString nome, Acesso a, bool porIA) {
  const std::optional<Projeto> p = _projetoDe(a);
  if (!p) throw Falha(QStringLiteral("Abra um projeto primeiro."));
  exigirEscritaDaPessoa(QStringLiteral("Criar pasta"));
  if (porIA && !remoto(p)) {
    ItemArquivo it = co_await _criarPastaDaIa(pai, nome, *p);
    co_return it;
  }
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

QCoro::Task<void> Projetos::_criarDiretorio(QString c, const Acesso &a) {
  const std::optional<Projeto> p = _projetoDe(a);
  if (p && p->onde == OndeMora::ssh) {
    ClienteDeArquivos &sftp = clienteDe(p, a);
    co_await sftp.criarPasta(c);
    // The server is asked afterwards whether the folder is there, so a creation that had no effect
    // is told here and not at the next step that needs the folder.
    const bool ha = co_await sftp.existe(c);
    if (!ha)
      throw Falha(QStringLiteral("Não consegui criar a pasta no servidor: ") + c +
                  QStringLiteral(". Confira a permissão de escrita nesse caminho."));
  } else if (p && p->onde == OndeMora::rede) {
    co_await clienteDe(p, a).criarPasta(c);
  } else if (!QDir().mkpath(c)) {
    throw Falha(QStringLiteral("Não consegui criar a pasta ") + c + QLatin1Char('.'));
  }
}

// Creates an empty file in the project. The early check gives a clear message for a taken name,
// and the exclusive creation covers the time between that check and the act.
QCoro::Task<ItemArquivo> Projetos::criarArquivo(QString pasta, QString nome, Acesso a) {
  const std::optional<Projeto> p = _projetoDe(a);
  if (!p) throw Falha(QStringLiteral("Abra um projeto primeiro."));
  exigirEscritaDaPessoa(QStringLiteral("Criar arquivo"));
  const QString n = validarNome(nome);
  const QString c = caminhoFilho(pasta, n, *p);
  const bool ja = co_await _existe(c, a);
  if (ja) throw Falha(QStringLiteral("Já existe um item com esse nome."));
  GanchosDePermissoes &g = ganchosDePermissoes();
  if (p->onde != OndeMora::rede && !g.dentroDaCerca(c)) throw Falha(QStringLiteral("Fora das pastas permitidas: ") + c);
  if (remoto(p)) {
    co_await clienteDe(p, a).criarArquivo(c);
  } else {
    // Exclusive: an item that appeared since the check is left as it is.
    QFile f(c);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
      throw Falha(QStringLiteral("Não consegui criar o arquivo ") + c + QStringLiteral(": ") + f.errorString());
  }
  g.anotar(arquivos, c, QStringLiteral("criado"));
  co_return ItemArquivo{n, c, false, 0};
}

// The root is accepted as input, and its parent then lies outside the project; callers build a
// child from the result, and `caminhoFilho` checks that one. "/x" has the parent "/", and a path
// without a separator is returned as it is.
QString Projetos::pastaPai(const QString &caminho, const Projeto &projeto) {
  const QString c = _normalizarNoProjeto(caminho, projeto);
  _exigirCaminhoDoProjeto(c, projeto, true);
  const QChar sep = ehWindows(projeto) ? QLatin1Char('\\') : QLatin1Char('/');
  const qsizetype i = c.lastIndexOf(sep);
  if (i < 0) return c;
  if (i == 0) return QString(sep);
  // "C:\x" has the parent "C:\", not "C:".
  if (i == 2 && c.at(1) == QLatin1Char(':')) return c.left(3);
  return c.left(i);
}

QCoro::Task<ItemArquivo> Projetos::renomear(ItemArquivo item, QString nome, Acesso a) {
  const std::optional<Projeto> p = _projetoDe(a);
  if (!p) throw Falha(QStringLiteral("Abra um projeto primeiro."));
  const QString destino = caminhoFilho(pastaPai(item.caminho, *p), nome, *p);
  // The project is fixed in the access, because `atual` may change while the move is awaited and
  // the paths were built for this one.
  a.projeto = p;
  ItemArquivo r = co_await mover(item, destino, a);
  co_return r;
}

// Moves the item into ".vexora-trash" at the project's root and returns its new path. The move is
// an ordinary `mover`, so its checks apply again, including the policy and the allowed folders.
QCoro::Task<QString> Projetos::moverParaLixeira(ItemArquivo item, Acesso a) {
  const std::optional<Projeto> p = _projetoDe(a);
  if (!p) throw Falha(QStringLiteral("Abra um projeto primeiro."));
  exigirEscritaDaPessoa(QStringLiteral("Excluir item"));
  const QString c = _normalizarNoProjeto(item.caminho, *p);
  _exigirCaminhoDoProjeto(c, *p, false);
  a.projeto = p;
  // A gone item (or a gone project) makes no trash folder on the way.
  const bool item_ = co_await _existe(c, a);
  if (!item_) throw Falha(QStringLiteral("O item não existe mais. Recarregue o projeto."));
  const QString lixeira = caminhoFilho(p->caminho, QStringLiteral(".vexora-trash"), *p);
  const bool ha = co_await _existe(lixeira, a);
  if (!ha) co_await _criarDiretorio(lixeira, a);
  const QString base = baseDe(c);
  auto micros = [this] { return QString::number(agoraEmMicros()); };
  // The time in front keeps equal names apart: "notas.txt" becomes "1700000000000000-notas.txt".
  // If that is taken, the next try carries a counter as well, "1700000000000001-1-notas.txt",
  // until a free name is found.
  QString destino = caminhoFilho(lixeira, micros() + QLatin1Char('-') + base, *p);
  for (int n = 1;; ++n) {
    const bool ocupado = co_await _existe(destino, a);
    if (!ocupado) break;
    destino = caminhoFilho(lixeira, micros() + QLatin1Char('-') + QString::number(n) + QLatin1Char('-') + base, *p);
  }
  const ItemArquivo origem{base, c, item.pasta, item.tamanho};
  const ItemArquivo movido = co_await mover(origem, destino, a);
  co_return movido.caminho;
}

// Deletes one file for good, for the agent, after handing its bytes to `antes`. Folders and links
// are refused on either local path, and the file must be readable, since its content is taken
// first.
QCoro::Task<void> Projetos::remover(QString caminho, Acesso a, AntesDeMudar antes) {
  const Alvo alvo = co_await _portaoDaIa(caminho, a, Uso::remover);
  const QString r = alvo.r;
  if (alvo.local) {
    const AlvoLocal &l = *alvo.local;
    // The gate did not follow the last link, so a link shows up here as a link and is refused
    // below instead of its target being deleted.
    const PastaAberta::Tipo tipo = l.pasta->estado(l.relativo).tipo;
    if (tipo == PastaAberta::Tipo::nenhum || tipo == PastaAberta::Tipo::pasta)
      throw Falha(QStringLiteral("Arquivo não encontrado: ") + r);
    if (tipo != PastaAberta::Tipo::arquivo) throw Falha(QStringLiteral("Só é seguro remover arquivos, não pastas: ") + r);
    const EstadoDoArquivo e = co_await _estadoDe(alvo, a);
    if (!e.existia) throw Falha(QStringLiteral("Arquivo não encontrado: ") + r);
    if (antes) co_await antes(true, e.bytes);
    try {
      l.pasta->remover(l.relativo);
    } catch (const ErroDeArquivo &x) {
      falhaDeArquivo(x);
    }
    ganchosDePermissoes().anotar(arquivos, l.mostrado, QStringLiteral("removido"));
    co_return;
  }
  const std::optional<Projeto> p = _projetoDe(a);
  const EstadoDoArquivo e = co_await _estadoAtual(r, a);
  if (!e.existia) throw Falha(QStringLiteral("Arquivo não encontrado: ") + r);
  if (antes) co_await antes(true, e.bytes);
  if (remoto(p)) {
    co_await clienteDe(p, a).remover(r);
  } else {
    // Reached only without an open folder and without a remote project.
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
  // Computed in 64 bits so that a high first number plus the line count cannot overflow an int.
  const qint64 ultima = qint64(primeira) + linhas.size() - 1;
  // At least six columns, wider when the last number needs it, so the tabs line up. Starting at 9,
  // two lines "a" and "b" give "     9", tab, "a" and "    10", tab, "b".
  const int largura = std::max(6, int(QString::number(ultima).size()));
  QStringList out;
  out.reserve(linhas.size());
  for (qsizetype i = 0; i < linhas.size(); ++i)
    out << QString::number(qint64(primeira) + i).rightJustified(largura, QLatin1Char(' ')) + QLatin1Char('\t') +
               linhas[i];
  return out.join(QLatin1Char('\n'));
}

// The inverse of `numerarLinhas`, and deliberately strict: each line must carry a number and a
// tab, and each number must follow the one before. Lines numbered 4 and 5 lose their prefixes; 4
// and 6 give no value. A text ending in a line break fails too, because its last line is empty.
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
  // Numbers without padding, as in "1", tab, "x", may be a table's own first column. At least one
  // padded line is needed before the text counts as a numbered listing.
  if (!comEspaco) return std::nullopt;
  return out.join(QLatin1Char('\n'));
}

// Asks for three or more lines, since one or two could match by chance. Empty lines at the end are
// removed first, as `semNumeroDeLinha` would reject the text because of them.
bool pareceNumeracaoDeLeitura(const QString &texto) {
  QStringList linhas = texto.split(QLatin1Char('\n'));
  while (!linhas.isEmpty() && linhas.last().isEmpty()) linhas.removeLast();
  return linhas.size() >= 3 && semNumeroDeLinha(linhas.join(QLatin1Char('\n'))).has_value();
}
