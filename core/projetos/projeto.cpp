/*
 * Turns a project to and from JSON in two forms, derives its display names and its stable
 * identity, and judges whether a path belongs to this platform. Both JSON forms share `lerComum`
 * and `escreverComum`; the local form adds the key and token fields, and the sync form leaves them
 * out. The identity hash names a project in the secret store, so the fields it reads decide which
 * stored secret is found. The last function turns an exception into the sentence shown to the
 * person.
 */
#include "core/projetos/projeto.h"

#include "core/projetos/falhas.h"
#include "data/arquivos/arquivo_atomico.h"

#include <QCryptographicHash>
#include <QRegularExpression>

using json::qs;
using json::u8;

QString nomeDe(OndeMora o) {
  switch (o) {
  case OndeMora::ssh: return QStringLiteral("ssh");
  case OndeMora::rede: return QStringLiteral("rede");
  default: return QStringLiteral("local");
  }
}

namespace {

// Reads a field leniently: missing or null gives an empty text, numbers and booleans are written
// out, and an object or array comes back as its JSON dump. A "host" stored as 10 is therefore read
// as "10".
QString comoTextoDe(const Json &j, const char *chave) {
  if (!j.is_object() || !j.contains(chave) || j[chave].is_null()) return {};
  const Json &v = j[chave];
  if (v.is_string()) return qs(v.get<std::string>());
  // An integer that `comoInteiro` cannot give falls through to the double branch below instead of
  // being lost.
  if (const auto n = v.is_number_integer() ? json::comoInteiro(v) : std::nullopt) return QString::number(*n);
  if (v.is_number()) return QString::number(v.get<double>());
  if (v.is_boolean()) return v.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
  return qs(v.dump());
}

Projeto lerComum(const Json &j) {
  Projeto p;
  p.nome = comoTextoDe(j, "nome");
  p.caminho = comoTextoDe(j, "caminho");
  const QString onde = comoTextoDe(j, "onde");
  // An unknown or missing value counts as a local project.
  p.onde = onde == u"ssh" ? OndeMora::ssh : onde == u"rede" ? OndeMora::rede : OndeMora::local;
  p.host = comoTextoDe(j, "host");
  p.usuario = comoTextoDe(j, "usuario");
  // A missing or null port keeps the default of 22; a value that is present but not usable as an
  // int is an error, not a silent 22.
  if (j.contains("porta") && !j["porta"].is_null()) {
    const auto porta = json::comoInt(j["porta"]);
    if (!porta) throw ErroDeFormato(QStringLiteral("porta precisa ser um número."));
    p.porta = *porta;
  }
  p.dono = comoTextoDe(j, "dono");
  p.apelido = comoTextoDe(j, "apelido");
  return p;
}

void escreverComum(const Projeto &p, Json &j) {
  j["nome"] = u8(p.nome);
  j["caminho"] = u8(p.caminho);
  j["onde"] = u8(nomeDe(p.onde));
  j["host"] = u8(p.host);
  j["usuario"] = u8(p.usuario);
  j["porta"] = p.porta;
  if (!p.dono.isEmpty()) j["dono"] = u8(p.dono);
}

} // namespace

Json Projeto::toJson() const {
  Json j = Json::object();
  escreverComum(*this, j);
  if (!chave.isEmpty()) j["chave"] = u8(chave);
  if (!ficha.isEmpty()) j["ficha"] = u8(ficha);
  if (!apelido.trimmed().isEmpty()) j["apelido"] = u8(apelido.trimmed());
  return j;
}

Projeto Projeto::fromJson(const Json &j) {
  Projeto p = lerComum(j);
  p.chave = comoTextoDe(j, "chave");
  p.ficha = comoTextoDe(j, "ficha");
  return p;
}

// `chave` and `ficha` stay out of this form. An SSH project carries only the name under which its
// credential is kept.
Json Projeto::toSyncJson() const {
  Json j = Json::object();
  escreverComum(*this, j);
  if (!apelido.trimmed().isEmpty()) j["apelido"] = u8(apelido.trimmed());
  if (onde == OndeMora::ssh) j["credencial_ref"] = u8(referenciaCofreSsh());
  return j;
}

Projeto Projeto::fromSyncJson(const Json &j) { return lerComum(j); }

QString Projeto::nomeVisivel() const { return apelido.trimmed().isEmpty() ? nome : apelido.trimmed(); }

QString Projeto::rotulo() const {
  if (onde != OndeMora::ssh) return nomeVisivel();
  return nomeVisivel() + QStringLiteral(" — ") + usuario + QLatin1Char('@') + host;
}

QString Projeto::hostRotulo() const {
  if (hospedadoNaNuvem()) return QStringLiteral("Nuvem");
  if (!dono.isEmpty()) return dono;
  return QStringLiteral("Este aparelho");
}

// Hashes the fields that tell one place from another, joined by a NUL so that "ab"+"c" and
// "a"+"bc" differ. User and host ignore case, while the path keeps it. The name and nickname are
// not part of it, so renaming keeps the identity; changing the owner of a local project, or the
// port of an SSH one, gives a new identity.
QString Projeto::identidadeEstavel() const {
  QStringList partes;
  switch (onde) {
  case OndeMora::ssh:
    partes = {QStringLiteral("ssh"), usuario.trimmed().toLower(), host.trimmed().toLower(), QString::number(porta),
              caminho.trimmed()};
    break;
  case OndeMora::rede: partes = {QStringLiteral("rede"), dono.trimmed(), caminho.trimmed()}; break;
  default: partes = {QStringLiteral("local"), dono.trimmed(), caminho.trimmed()}; break;
  }
  return QString::fromLatin1(
      QCryptographicHash::hash(partes.join(QChar(0)).toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Accepts "C:\x", "d:/x" and UNC roots such as "\\srv\x". A bare "C:" does not match, since a
// separator must follow the colon.
bool caminhoPareceWindows(const QString &caminho) {
  static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:[\\\\/]"));
  const QString t = caminho.trimmed();
  return drive.match(t).hasMatch() || t.startsWith(QLatin1String("\\\\"));
}

// A root another system wrote cannot be opened here: drive and UNC roots
// belong to Windows, "/" roots to the others.
bool caminhoCompativelComPlataforma(const QString &caminho) {
  const QString t = caminho.trimmed();
  if (t.isEmpty()) return true;
#ifdef _WIN32
  if (caminhoPareceWindows(t)) return true;
  return !t.startsWith(QLatin1Char('/'));
#else
  return !caminhoPareceWindows(t);
#endif
}

QString textoDaFalha(std::exception_ptr e) {
  // The person's sentence only: the model and the screen read it, and a
  // runtime's class name means nothing to either.
  try {
    std::rethrow_exception(e);
  } catch (const Falha &x) {
    return x.texto();
  } catch (const ErroDeArquivo &x) {
    const QString texto = QString::fromStdString(x.what());
    // The path is added only when the message does not already hold it, so it is not shown twice.
    return x.caminho.isEmpty() || texto.contains(x.caminho) ? texto : texto + QStringLiteral(" (") + x.caminho + QLatin1Char(')');
  } catch (const std::exception &x) {
    return QString::fromStdString(x.what());
  } catch (...) {
    return QStringLiteral("Falha desconhecida.");
  }
}
