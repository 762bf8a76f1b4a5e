/*
 * Keeps the person's hooks in step between memory, one JSON file and the event bus. carregar reads
 * the file on a worker thread and fills the list; salvar, definirHabilitado and remover first
 * write the wanted list through _persistir and only then change _hooks, rebuild the bus and emit
 * mudou. hookDeJson and hookParaJson are the two sides of the file format, so a field added to one
 * needs the other. Those four operations hold a QPointer, which tells after a suspension whether
 * the catalogue still exists before its members are touched.
 */
#include "core/extensoes/catalogo_hooks_vexora.h"

#include "data/arquivos/arquivo_atomico.h"
#include "data/base/console.h"
#include "data/base/pastas.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QUrl>
#include <QtConcurrent>

namespace {

const char kSchema[] = "vexora.hooks.v1";

// Text stays as it is, null becomes empty and other values become their JSON text: the number 30
// gives "30".
QString comoTexto(const Json &v) {
  if (v.is_string()) return json::qs(v.get<std::string>());
  if (v.is_null()) return {};
  return json::qtexto(v);
}

struct Leitura {
  bool existe = false;
  QList<HookVexora> hooks;
  QString falha;
};

// Runs on a pool thread, so it gets the path and hands back a value without touching the catalogue
// object. A missing file is an empty list with no falha. Entries that are not objects are skipped,
// but one that hookDeJson refuses, or a repeated id, empties the whole list and fills falha.
Leitura lerCatalogo(const QString &caminho) {
  Leitura l;
  QFile f(caminho);
  if (!f.exists()) return l;
  l.existe = true;
  if (!f.open(QIODevice::ReadOnly)) {
    l.falha = QStringLiteral("Não consegui ler o catálogo de hooks.");
    return l;
  }
  const std::optional<Json> doc = json::ler(f.readAll().toStdString());
  try {
    if (!doc || !doc->is_object() || !doc->contains("schema") || (*doc)["schema"] != kSchema)
      throw ErroDeHook(QStringLiteral("Catálogo de hooks incompatível."));
    const auto lista = doc->find("hooks");
    if (lista != doc->end() && !lista->is_array()) throw ErroDeHook(QStringLiteral("Catálogo de hooks incompatível."));
    QSet<QString> vistos;
    if (lista != doc->end())
      for (const Json &e : *lista) {
        if (!e.is_object()) continue;
        HookVexora h = CatalogoHooksVexora::hookDeJson(e);
        if (vistos.contains(h.id)) throw ErroDeHook(QStringLiteral("Hook duplicado: ") + h.id + QLatin1Char('.'));
        vistos.insert(h.id);
        l.hooks << std::move(h);
      }
  } catch (const std::exception &x) {
    l.hooks.clear();
    l.falha = QString::fromUtf8(x.what());
  }
  return l;
}

} // namespace

CatalogoHooksVexora::CatalogoHooksVexora(EventosVexora &barramento, QString arquivo, QObject *parent)
    : QObject(parent), _barramento(barramento),
      _caminho(arquivo.isEmpty() ? QDir(Pastas::atuais().suporte).filePath(QStringLiteral("hooks/catalogo.json"))
                                 : arquivo) {}

CatalogoHooksVexora &CatalogoHooksVexora::instance() {
  static auto *c = new CatalogoHooksVexora(EventosVexora::instance());
  return *c;
}

// Most fields are read leniently; an unknown action or the lack of a known event throws, and
// lerCatalogo then rejects the catalogue. The form of the id is not checked here but by the bus on
// registration.
HookVexora CatalogoHooksVexora::hookDeJson(const Json &j) {
  HookVexora h;
  const auto ev = j.find("eventos");
  // Unknown names are skipped and repeats kept once: "teste", "x", "teste" leaves one event.
  if (ev != j.end() && ev->is_array())
    for (const Json &n : *ev)
      if (const auto t = eventos::deNome(comoTexto(n)); t && !h.eventos.contains(*t)) h.eventos << *t;
  const auto acao = eventos::acaoDeNome(j.contains("acao") ? comoTexto(j["acao"]) : QString());
  if (!acao) throw ErroDeHook(QStringLiteral("Ação de hook inválida."));
  h.acao = *acao;
  if (h.eventos.isEmpty()) throw ErroDeHook(QStringLiteral("Hook sem evento válido."));
  h.id = j.contains("id") ? comoTexto(j["id"]).trimmed() : QString();
  // Values are stored as text because HookVexora::config returns only strings; a number kept as a
  // number would read as empty.
  const auto cfg = j.find("configuracao");
  if (cfg != j.end() && cfg->is_object())
    for (auto it = cfg->begin(); it != cfg->end(); ++it) h.configuracao[it.key()] = json::u8(comoTexto(it.value()));
  const auto per = j.find("permissoes");
  if (per != j.end() && per->is_array())
    for (const Json &p : *per)
      if (const QString t = comoTexto(p); !h.permissoes.contains(t)) h.permissoes << t;
  h.conversaId = j.contains("conversa_id") ? comoTexto(j["conversa_id"]).trimmed() : QString();
  h.projetoId = j.contains("projeto_id") ? comoTexto(j["projeto_id"]).trimmed() : QString();
  // Only a JSON true switches the hook on; a missing field or the text "true" leaves it off.
  h.habilitado = j.contains("habilitado") && j["habilitado"].is_boolean() && j["habilitado"].get<bool>();
  return h;
}

Json CatalogoHooksVexora::hookParaJson(const HookVexora &h) {
  Json j = Json::object();
  j["id"] = json::u8(h.id);
  Json ev = Json::array();
  for (TipoEventoVexora t : h.eventos) ev.push_back(json::u8(eventos::nome(t)));
  j["eventos"] = ev;
  j["acao"] = json::u8(eventos::nome(h.acao));
  if (h.configuracao.is_object() && !h.configuracao.empty()) j["configuracao"] = h.configuracao;
  if (!h.permissoes.isEmpty()) {
    Json p = Json::array();
    for (const QString &s : h.permissoes) p.push_back(json::u8(s));
    j["permissoes"] = p;
  }
  if (!h.conversaId.isEmpty()) j["conversa_id"] = json::u8(h.conversaId);
  if (!h.projetoId.isEmpty()) j["projeto_id"] = json::u8(h.projetoId);
  j["habilitado"] = h.habilitado;
  return j;
}

QSet<QString> CatalogoHooksVexora::idsDisponiveis() const {
  QSet<QString> r;
  for (const HookVexora &h : _hooks) r.insert(h.id);
  return r;
}

QCoro::Task<void> CatalogoHooksVexora::carregar() {
  QPointer<CatalogoHooksVexora> eu(this);
  _hooks.clear();
  const QString caminho = _caminho;
  QFuture<Leitura> f = QtConcurrent::run(lerCatalogo, caminho);
  const Leitura l = co_await f;
  if (!eu) co_return;
  // The rejected file is put aside before the empty list takes over; otherwise the next save would
  // write over what the person had.
  if (!l.falha.isEmpty()) {
    const QString copia = ArquivoAtomico::preservarInvalido(caminho);
    console::escrever(QStringLiteral("hooks"),
                      QStringLiteral("catálogo posto de lado (%1): %2").arg(l.falha, copia));
  }
  _hooks = l.hooks;
  _sincronizarBarramento();
  Q_EMIT mudou();
}

// Checks only what the action needs: an https URL with a host, or a command that is not blank. A
// notification has no requirement here.
void CatalogoHooksVexora::_validarConfiguracao(const HookVexora &h) {
  if (h.acao == TipoAcaoHookVexora::http) {
    const QUrl u(h.config("url").trimmed());
    if (!u.isValid() || u.scheme().toLower() != u"https" || u.host().isEmpty())
      throw ErroDeHook(QStringLiteral("Hook de HTTP exige uma URL https."));
  } else if (h.acao == TipoAcaoHookVexora::shell) {
    if (h.config("comando").trimmed().isEmpty()) throw ErroDeHook(QStringLiteral("Hook de comando precisa de um comando."));
  }
}

QCoro::Task<HookVexora> CatalogoHooksVexora::salvar(HookVexora hook) {
  QPointer<CatalogoHooksVexora> eu(this);
  // mcp and agente are known names that a catalogue file may carry, but saving a hook with them is
  // refused.
  if (hook.acao != TipoAcaoHookVexora::notificacao && hook.acao != TipoAcaoHookVexora::shell &&
      hook.acao != TipoAcaoHookVexora::http)
    throw ErroDeHook(QStringLiteral("Ação sem executor disponível: ") + eventos::nome(hook.acao) + QLatin1Char('.'));
  if (hook.eventos.isEmpty()) throw ErroDeHook(QStringLiteral("Escolha ao menos um evento."));
  if (!idDeHookValido(hook.id)) throw ErroDeHook(QStringLiteral("ID de hook inválido."));
  _validarConfiguracao(hook);
  co_await _persistir(hook, std::nullopt);
  if (!eu) co_return hook;
  bool trocado = false;
  for (HookVexora &h : _hooks)
    if (h.id == hook.id) {
      h = hook;
      trocado = true;
    }
  if (!trocado) _hooks << hook;
  _sincronizarBarramento();
  Q_EMIT mudou();
  co_return hook;
}

QCoro::Task<void> CatalogoHooksVexora::definirHabilitado(QString id, bool habilitado) {
  QPointer<CatalogoHooksVexora> eu(this);
  qsizetype i = -1;
  for (qsizetype k = 0; k < _hooks.size(); ++k)
    if (_hooks[k].id == id) i = k;
  if (i < 0) throw ErroDeHook(QStringLiteral("Hook não encontrado: ") + id + QLatin1Char('.'));
  HookVexora copia = _copiar(_hooks[i]);
  copia.habilitado = habilitado;
  co_await _persistir(copia, std::nullopt);
  if (!eu) co_return;
  // Looked up again by id, since the list may have changed while the write was suspended and i
  // could point elsewhere.
  for (HookVexora &h : _hooks)
    if (h.id == id) h = copia;
  _sincronizarBarramento();
  Q_EMIT mudou();
}

QCoro::Task<void> CatalogoHooksVexora::remover(QString id) {
  QPointer<CatalogoHooksVexora> eu(this);
  if (!idsDisponiveis().contains(id)) co_return;
  co_await _persistir(std::nullopt, id);
  if (!eu) co_return;
  _hooks.removeIf([&](const HookVexora &h) { return h.id == id; });
  _sincronizarBarramento();
  Q_EMIT mudou();
}

// Builds the file from a copy of _hooks: alem replaces the hook with its id or goes last, and
// exceto is left out. With hooks a and b listed, exceto b writes only a. _hooks itself stays
// untouched, so a failed write leaves memory as it was.
QCoro::Task<void> CatalogoHooksVexora::_persistir(std::optional<HookVexora> alem, std::optional<QString> exceto) {
  QList<HookVexora> copia = _hooks;
  if (alem) {
    bool trocado = false;
    for (HookVexora &h : copia)
      if (h.id == alem->id) {
        h = *alem;
        trocado = true;
      }
    if (!trocado) copia << *alem;
  }
  if (exceto) copia.removeIf([&](const HookVexora &h) { return h.id == *exceto; });
  Json doc = Json::object();
  doc["schema"] = kSchema;
  Json lista = Json::array();
  for (const HookVexora &h : copia) lista.push_back(hookParaJson(h));
  doc["hooks"] = lista;
  co_await ArquivoAtomico::gravarTexto(_caminho, json::qtexto(doc));
}

// The bus is emptied and filled again because registrarHook refuses an id it already holds, so an
// edited hook could not replace its old self. Hooks registered on this bus from elsewhere are
// removed too.
void CatalogoHooksVexora::_sincronizarBarramento() {
  for (const HookVexora &h : _barramento.hooks()) _barramento.removerHook(h.id);
  for (const HookVexora &h : _hooks) {
    if (!h.habilitado) continue;
    try {
      _barramento.registrarHook(h);
    } catch (const ErroDeHook &e) {
      // A hand-edited entry the bus refuses stays listed and switched on,
      // but runs nothing; the others still register.
      console::escrever(QStringLiteral("hooks"), e.texto() + QStringLiteral(" (") + h.id + QLatin1Char(')'));
    }
  }
}
