/*
 * Keeps agent profiles as one JSON list in the preference store and decides which of them apply to
 * a conversation. Text read by `carregar` becomes `_lista`; `salvar` and `remover` change that
 * list in memory first, then `_gravar` writes the whole of it and puts the former list back if the
 * write fails. Project profiles are matched by a hash of the project's location, not by its name,
 * so a name must first lead to exactly one known location. `paraContexto` does that filtering, and
 * both `resolver` and `instrucaoPara` build on it. The `projetos` callback has to be set before
 * `carregar` for older profiles without a project identity to receive one.
 */
#include "core/config/perfis_agente.h"

#include "data/arquivos/arquivo_atomico.h"
#include "data/base/console.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSet>

// These names are written to the stored JSON and compared as literals in `fromJson`; renaming one
// here alone would make saved project profiles read back as user ones.
QString nomeDe(EscopoPerfilAgente e) {
  return e == EscopoPerfilAgente::projeto ? QStringLiteral("projeto") : QStringLiteral("usuario");
}

QString nomeDe(ModeloPerfilAgente m) {
  return m == ModeloPerfilAgente::fixo ? QStringLiteral("fixo") : QStringLiteral("herdar");
}

namespace {

QString textoDe(const Json &j, const char *chave) { return json::comoTexto(j, chave, QString()); }

// Absent and null both give none, so the caller's default applies; a value that is present but not
// a number throws instead of being replaced silently.
std::optional<qint64> numeroDe(const Json &j, const char *chave) {
  const auto i = j.find(chave);
  if (i == j.end() || i->is_null()) return std::nullopt;
  const auto v = json::comoInteiro(*i);
  if (!v) throw ErroDeFormatoPerfil(QStringLiteral("\"") + QString::fromLatin1(chave) + QStringLiteral("\" não é um número"));
  return v;
}

// Three outcomes matter: a missing key gives none, which leaves tools unrestricted; an explicit
// null gives an empty list, which permits no tool; an array gives its names in order, without
// nulls or repeats. For example ["ler", null, "ler", "editar"] becomes "ler", "editar".
std::optional<QStringList> ferramentasDe(const Json &j) {
  const auto i = j.find("ferramentas_permitidas");
  if (i == j.end()) return std::nullopt;
  if (i->is_null()) return QStringList();
  if (!i->is_array()) throw ErroDeFormatoPerfil(QStringLiteral("\"ferramentas_permitidas\" não é uma lista"));
  QStringList r;
  QSet<QString> vistos;
  for (const Json &e : *i) {
    if (e.is_null()) continue;
    const QString nome = e.is_string() ? json::qs(e.get<std::string>()) : json::qtexto(e);
    if (vistos.contains(nome)) continue;
    vistos.insert(nome);
    r << nome;
  }
  return r;
}

// Only a literal boolean false turns the injection off; a missing key, a null or the string
// "false" leaves it on.
bool injetarDe(const Json &j) {
  const auto i = j.find("injetar_agents_md");
  return !(i != j.end() && i->is_boolean() && !i->get<bool>());
}

Json listaJson(const QStringList &l) {
  Json a = Json::array();
  for (const QString &s : l) a.push_back(json::u8(s));
  return a;
}

// Recognises a leading double backslash, or an ASCII letter, a colon and a slash of either kind.
// "C:\dev" and "c:/dev" qualify; "C:" and "C:dev" do not.
bool pareceWindows(const QString &caminho) {
  const QString t = caminho.trimmed();
  if (t.startsWith(QLatin1String("\\\\"))) return true;
  return t.size() >= 3 && t[0].isLetter() && t[0].unicode() < 128 && t[1] == u':' && (t[2] == u'/' || t[2] == u'\\');
}

QString chaveDeNome(const QString &s) { return s.trimmed().toLower(); }

} // namespace

// No list at all permits every name, while an empty list permits none. The comparison is exact,
// including case.
bool PerfilAgenteSnapshot::permiteFerramenta(const QString &nome) const {
  return !ferramentasPermitidas || ferramentasPermitidas->contains(nome);
}

Json PerfilAgenteSnapshot::toJson() const {
  Json j = Json::object();
  j["id"] = json::u8(id);
  j["nome"] = json::u8(nome);
  j["cor"] = cor;
  j["descricao"] = json::u8(descricao);
  j["modo_modelo"] = json::u8(nomeDe(modoModelo));
  j["provedor_id"] = json::u8(provedorId);
  j["modelo"] = json::u8(modelo);
  // The key is left out when there is no restriction. Writing null or an empty array instead would
  // read back as "no tool allowed".
  if (ferramentasPermitidas) j["ferramentas_permitidas"] = listaJson(*ferramentasPermitidas);
  j["system_prompt"] = json::u8(systemPrompt);
  j["injetar_agents_md"] = injetarAgentsMd;
  return j;
}

PerfilAgenteSnapshot PerfilAgenteSnapshot::fromJson(const Json &j) {
  if (!j.is_object()) throw ErroDeFormatoPerfil(QStringLiteral("o perfil não é um objeto"));
  PerfilAgenteSnapshot s;
  s.id = textoDe(j, "id");
  s.nome = textoDe(j, "nome");
  s.cor = quint32(numeroDe(j, "cor").value_or(0xFF5B6CFF));
  s.descricao = textoDe(j, "descricao");
  // Any text other than "fixo", including a missing one, falls back to inheriting the model.
  s.modoModelo = textoDe(j, "modo_modelo") == u"fixo" ? ModeloPerfilAgente::fixo : ModeloPerfilAgente::herdar;
  s.provedorId = textoDe(j, "provedor_id");
  s.modelo = textoDe(j, "modelo");
  s.ferramentasPermitidas = ferramentasDe(j);
  s.systemPrompt = textoDe(j, "system_prompt");
  s.injetarAgentsMd = injetarDe(j);
  return s;
}

// Accounts are compared trimmed and without case. A project profile with an empty identity never
// applies, even when the context's identity is empty too; otherwise two unknown projects would
// count as the same one.
bool PerfilAgente::aplicavel(const QString &c, const QString &identidade) const {
  if (chaveDeNome(conta) != chaveDeNome(c)) return false;
  if (escopo == EscopoPerfilAgente::usuario) return true;
  return !projetoId.isEmpty() && projetoId == identidade;
}

// Replaces the identity even with an empty one, which is how `salvar` clears it from user-scope
// profiles. The creation time is kept.
PerfilAgente PerfilAgente::copiar(const QString &identidade, qint64 agora) const {
  PerfilAgente p = *this;
  p.projetoId = identidade;
  p.atualizadoEm = agora;
  return p;
}

// The values are matched to the snapshot's fields by position, so this order must follow the
// struct's declaration. Many neighbours are strings, and swapping two of them would still compile.
PerfilAgenteSnapshot PerfilAgente::snapshot() const {
  return PerfilAgenteSnapshot{id,         nome,          cor,          descricao,      modoModelo,
                              provedorId, modelo,        ferramentasPermitidas, systemPrompt, injetarAgentsMd};
}

Json PerfilAgente::toJson() const {
  Json j = Json::object();
  j["id"] = json::u8(id);
  j["nome"] = json::u8(nome);
  j["cor"] = cor;
  j["descricao"] = json::u8(descricao);
  j["modo_modelo"] = json::u8(nomeDe(modoModelo));
  j["provedor_id"] = json::u8(provedorId);
  j["modelo"] = json::u8(modelo);
  j["escopo"] = json::u8(nomeDe(escopo));
  j["projeto"] = json::u8(projeto);
  if (!projetoId.isEmpty()) j["projeto_id"] = json::u8(projetoId);
  if (ferramentasPermitidas) j["ferramentas_permitidas"] = listaJson(*ferramentasPermitidas);
  j["system_prompt"] = json::u8(systemPrompt);
  j["injetar_agents_md"] = injetarAgentsMd;
  j["conta"] = json::u8(conta);
  j["criado_em"] = criadoEm;
  j["atualizado_em"] = atualizadoEm;
  return j;
}

// The shared fields go through the snapshot's reader, so its defaults and its exceptions hold here
// as well. An unknown scope reads as user scope.
PerfilAgente PerfilAgente::fromJson(const Json &j, qint64 agora) {
  const PerfilAgenteSnapshot s = PerfilAgenteSnapshot::fromJson(j);
  PerfilAgente p;
  p.id = s.id;
  p.nome = s.nome;
  p.cor = s.cor;
  p.descricao = s.descricao;
  p.modoModelo = s.modoModelo;
  p.provedorId = s.provedorId;
  p.modelo = s.modelo;
  p.escopo = textoDe(j, "escopo") == u"projeto" ? EscopoPerfilAgente::projeto : EscopoPerfilAgente::usuario;
  p.projeto = textoDe(j, "projeto");
  p.projetoId = textoDe(j, "projeto_id");
  p.ferramentasPermitidas = s.ferramentasPermitidas;
  p.systemPrompt = s.systemPrompt;
  p.injetarAgentsMd = s.injetarAgentsMd;
  p.conta = textoDe(j, "conta");
  p.criadoEm = numeroDe(j, "criado_em").value_or(agora);
  p.atualizadoEm = numeroDe(j, "atualizado_em").value_or(agora);
  return p;
}

// The result is stored in profiles and compared later, so changing the field order, the separator
// or any normalisation here detaches saved project profiles from their projects.
QString identidadeEstavelPerfilProjeto(const ProjetoDoPerfil &p) {
  const QString bruto = p.caminho.trimmed();
  const bool windows = pareceWindows(bruto);
  QString caminho;
  // Only a local, non-Windows path is resolved against this machine's disk, so a relative path or
  // a symbolic link yields the same identity as the real folder. Other paths are normalised as
  // text: "C:\Dev\App\" becomes "C:/Dev/App", then "c:/dev/app" through the lowercasing below.
  if (p.onde == u"local" && !bruto.isEmpty() && !windows) {
    const QString absoluto = QDir::current().absoluteFilePath(bruto);
    caminho = QFileInfo(absoluto).canonicalFilePath();
    // A folder that is gone has no canonical path; its clean absolute one
    // keeps missing projects apart.
    if (caminho.isEmpty()) caminho = QDir::cleanPath(absoluto);
  } else {
    caminho = QDir::cleanPath(QString(bruto).replace(u'\\', u'/'));
    if (caminho.isEmpty()) caminho = QStringLiteral(".");
  }
  if (windows) caminho = caminho.toLower();
  // The separator keeps neighbouring fields apart: owner "ab" with host "c" must not hash like
  // owner "a" with host "bc".
  const QChar us(0x1F);
  const QString texto = p.onde + us + p.dono.trimmed().toLower() + us + p.host.trimmed().toLower() + us +
                        p.usuario.trimmed().toLower() + us + QString::number(p.porta) + us + caminho;
  return QString::fromLatin1(QCryptographicHash::hash(texto.toUtf8(), QCryptographicHash::Sha256).toHex());
}

PerfisAgente::PerfisAgente(Store &store, QObject *parent) : QObject(parent), _store(store) {}

PerfisAgente &PerfisAgente::instance() {
  static auto *s = new PerfisAgente(Store::instance());
  return *s;
}

qint64 PerfisAgente::_agora() const { return agora ? agora() : QDateTime::currentMSecsSinceEpoch(); }

// Collects identities in a set, so one project listed as both current and recent counts once. Two
// folders that share the name "api" give two identities and therefore none, rather than an
// arbitrary pick. Names are trimmed but compared with case.
std::optional<QString> PerfisAgente::_identidadeUnicaPorNome(const QString &nome) const {
  const QString n = nome.trimmed();
  if (n.isEmpty()) return std::nullopt;
  const Projetos ps = projetos ? projetos() : Projetos();
  QSet<QString> ids;
  auto olhar = [&](const ProjetoDoPerfil &p) {
    if (p.nome.trimmed() == n) ids.insert(identidadeEstavelPerfilProjeto(p));
  };
  if (ps.atual) olhar(*ps.atual);
  for (const ProjetoDoPerfil &p : ps.recentes) olhar(p);
  for (const ProjetoDoPerfil &p : ps.conhecidos) olhar(p);
  if (ids.size() != 1) return std::nullopt;
  return *ids.begin();
}

// The list is emptied before anything is read, so an absent, blank or unreadable preference leaves
// no profiles in memory.
void PerfisAgente::carregar() {
  _lista.clear();
  const std::optional<QString> guardado = _store.perfisAgente();
  if (!guardado || guardado->trimmed().isEmpty()) return;
  const std::optional<Json> doc = json::ler(*guardado);
  if (!doc || !doc->is_array()) {
    // Kept aside before the next save writes the (empty) list over it.
    const QString base = _store.caminhoDoArquivo().isEmpty()
                             ? QDir::tempPath() + QStringLiteral("/perfis_agente.json")
                             : QFileInfo(_store.caminhoDoArquivo()).absolutePath() + QStringLiteral("/perfis_agente.json");
    _guardado = base + QStringLiteral(".corrupt-") +
                QString::number(QDateTime::currentDateTimeUtc().toMSecsSinceEpoch() * 1000);
    try {
      ArquivoAtomico::gravarBytesAgora(_guardado, guardado->toUtf8());
    } catch (const std::exception &e) {
      console::escrever(QStringLiteral("perfis"), QStringLiteral("não guardei a lista ilegível: ") +
                                                      QString::fromUtf8(e.what()));
    }
    console::escrever(QStringLiteral("perfis"), QStringLiteral("lista de perfis ilegível; guardada em ") + _guardado);
    return;
  }
  const qint64 agora = _agora();
  bool mudou = false;
  int indice = -1;
  for (const Json &e : *doc) {
    // Counted before any skip, so the number in the log is the element's zero-based position in
    // the stored array.
    ++indice;
    if (!e.is_object()) continue;
    PerfilAgente p;
    try {
      p = PerfilAgente::fromJson(e, agora);
    } catch (const ErroDeFormatoPerfil &erro) {
      console::escrever(QStringLiteral("perfis"), QStringLiteral("perfil ") + QString::number(indice) +
                                                      QStringLiteral(" ignorado: ") + erro.texto);
      continue;
    }
    if (p.id.isEmpty() || p.nome.isEmpty()) continue;
    // A project profile saved without an identity gets one when its project name is unambiguous.
    // Otherwise it stays in the list, but `aplicavel` refuses it until an identity is set.
    if (p.escopo == EscopoPerfilAgente::projeto && p.projetoId.isEmpty()) {
      if (const auto id = _identidadeUnicaPorNome(p.projeto)) {
        p = p.copiar(*id, agora);
        mudou = true;
      }
    }
    _lista << p;
  }
  if (mudou) {
    // Nothing awaits this write, so it handles its own exceptions. The lambda takes parameters
    // rather than captures because parameters live in the coroutine frame, while captures would
    // vanish with the temporary closure at the first suspension.
    [](Store &store, QString texto) -> QCoro::Task<void> {
      try {
        co_await store.setPerfisAgente(texto);
      } catch (const std::exception &e) {
        console::escrever(QStringLiteral("perfis"), QStringLiteral("não gravei os perfis: ") + QString::fromUtf8(e.what()));
      }
    }(_store, _texto());
  }
}

QString PerfisAgente::_texto() const {
  Json a = Json::array();
  for (const PerfilAgente &p : _lista) a.push_back(p.toJson());
  return json::qtexto(a);
}

// Expects `_lista` to hold the new state already and `anterior` the state before the change. The
// signal is sent only after both awaits succeed; on failure the exception goes on to the caller.
QCoro::Task<void> PerfisAgente::_gravar(QList<PerfilAgente> anterior) {
  // The object may be destroyed while the write is suspended; the pointer then turns null, and the
  // list and signal are left alone.
  QPointer<PerfisAgente> eu(this);
  const std::optional<QString> antes = _store.perfisAgente();
  try {
    co_await _store.setPerfisAgente(_texto());
    co_await _store.gravadoSemFalha();
  } catch (...) {
    // Memory goes back to what the disk holds.
    if (eu) _lista = std::move(anterior);
    // Started without waiting, since C++ does not allow co_await inside a catch handler.
    if (antes) _store.setPerfisAgente(*antes);
    throw;
  }
  if (eu) Q_EMIT mudou();
}

// Every check comes before `_lista` is touched, so a refused profile changes nothing. As this is a
// coroutine, the exceptions reach the caller when the task is awaited.
QCoro::Task<void> PerfisAgente::salvar(PerfilAgente p) {
  const QString nome = p.nome.trimmed();
  if (nome.isEmpty()) throw ErroDeFormatoPerfil(QStringLiteral("nome vazio"));
  const bool doProjeto = p.escopo == EscopoPerfilAgente::projeto;
  if (doProjeto && p.projeto.trimmed().isEmpty()) throw ErroDeFormatoPerfil(QStringLiteral("projeto vazio"));
  QString identidade;
  if (doProjeto) {
    identidade = p.projetoId.trimmed();
    // An identity already on the profile is used without a lookup; the name is consulted only when
    // there is none, and it must then point to a single location.
    if (identidade.isEmpty()) {
      const auto id = _identidadeUnicaPorNome(p.projeto);
      if (!id) throw ErroDeFormatoPerfil(QStringLiteral("projeto ambíguo"));
      identidade = *id;
    }
  }
  if (p.modoModelo == ModeloPerfilAgente::fixo && (p.provedorId.trimmed().isEmpty() || p.modelo.trimmed().isEmpty()))
    throw ErroDeFormatoPerfil(QStringLiteral("modelo fixo incompleto"));
  // Must come before the duplicate check, which compares `projetoId` and needs the resolved value.
  p = p.copiar(identidade, _agora());
  const QString conta = chaveDeNome(p.conta);
  const QString chave = nome.toLower();
  qsizetype lugar = -1;
  // Finds the profile's own place by id and goes on through the rest of the list, because a
  // duplicate name may come after it. "Revisor" and " revisor " collide within one account, scope
  // and project; the same name in another project is accepted.
  for (qsizetype i = 0; i < _lista.size(); ++i) {
    const PerfilAgente &o = _lista[i];
    if (o.id == p.id) {
      if (lugar < 0) lugar = i;
      continue;
    }
    if (chaveDeNome(o.conta) == conta && o.escopo == p.escopo && o.projetoId == p.projetoId &&
        chaveDeNome(o.nome) == chave)
      throw ErroDeFormatoPerfil(QStringLiteral("nome duplicado"));
  }
  QList<PerfilAgente> anterior = _lista;
  if (lugar >= 0)
    _lista[lugar] = p;
  else
    _lista << p;
  co_await _gravar(std::move(anterior));
}

// An unknown id returns false with no write and no signal.
QCoro::Task<bool> PerfisAgente::remover(QString id) {
  QList<PerfilAgente> anterior = _lista;
  const qsizetype n = _lista.removeIf([&](const PerfilAgente &p) { return p.id == id; });
  if (n == 0) co_return false;
  co_await _gravar(std::move(anterior));
  co_return true;
}

// An unknown or ambiguous project name becomes an empty identity, which leaves just the account's
// user-scope profiles. The list order is kept.
QList<PerfilAgente> PerfisAgente::paraContexto(const QString &conta, const QString &projeto) const {
  const QString identidade = _identidadeUnicaPorNome(projeto).value_or(QString());
  QList<PerfilAgente> r;
  for (const PerfilAgente &p : _lista)
    if (p.aplicavel(conta, identidade)) r << p;
  return r;
}

// Matches an id or a name, ignoring case and outer spaces. A user profile and a project profile
// may share a name, and then the one earlier in the list wins.
std::optional<PerfilAgente> PerfisAgente::resolver(const QString &referencia, const QString &conta,
                                                   const QString &projeto) const {
  const QString chave = referencia.trimmed().toLower();
  if (chave.isEmpty()) return std::nullopt;
  for (const PerfilAgente &p : paraContexto(conta, projeto))
    if (p.id.toLower() == chave || chaveDeNome(p.nome) == chave) return p;
  return std::nullopt;
}

// Gives an empty text when no profile applies. Otherwise each profile takes one line, such as "-
// Revisor (perfil: p1): Lê o código", with the last part dropped when the description is blank.
QString PerfisAgente::instrucaoPara(const QString &conta, const QString &projeto) const {
  const QList<PerfilAgente> ps = paraContexto(conta, projeto);
  if (ps.isEmpty()) return {};
  QStringList linhas{QStringLiteral("Perfis de trabalhadores disponíveis para esta conversa:")};
  for (const PerfilAgente &p : ps) {
    QString l = QStringLiteral("- ") + p.nome + QStringLiteral(" (perfil: ") + p.id + u')';
    const QString d = p.descricao.trimmed();
    if (!d.isEmpty()) l += QStringLiteral(": ") + d;
    linhas << l;
  }
  // The model is told to send a name or an id, the two forms `resolver` accepts. The field and
  // tool names quoted here are plain text, so renaming either elsewhere has to be repeated here.
  linhas << QStringLiteral("Quando a pessoa pedir um deles, envie o nome ou id no campo `perfil` de "
                           "`delegar_em_segundo_plano`. Sem pedido explícito, delegue sem perfil.");
  return linhas.join(u'\n');
}
