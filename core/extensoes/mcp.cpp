/*
 * Keeps the registered MCP servers, their open channels and tool lists, and runs the calls a model
 * makes against them. carregar fills the list from the store; the editing methods change it in
 * memory, save it with _gravar and queue the change for the account with _enfileirarConta.
 * conectar opens a channel and fills maps keyed by slug, which especsPara reads to describe tools
 * and executar uses to route calls. Since the work suspends often, methods test a guard after
 * waiting, and channel callbacks count only while their channel is the slug's current one.
 */
#include "core/extensoes/mcp.h"

#include "core/ferramentas/permissoes.h"
#include "core/projetos/casa_vexora.h"
#include "core/projetos/falhas.h"
#include "data/arquivos/arquivo_atomico.h"
#include "data/base/console.h"
#include "data/base/guarda.h"
#include "data/base/texto.h"
#include "data/base/pastas.h"
#include "data/preferencias/cofre_seguro.h"
#include "data/preferencias/store.h"

#include <QDir>
#include <QPointer>
#include <QRegularExpression>

namespace {
Mcp *instalado = nullptr;

const QString kSemCredencial = QStringLiteral("Credencial MCP indisponível no cofre seguro deste aparelho.");

QString textoDaExcecao(const std::exception &e) {
  // Stored errors keep the kind of a plain failure.
  const QString t = QString::fromUtf8(e.what());
  if (dynamic_cast<const ErroDeEstado *>(&e)) return QStringLiteral("Bad state: ") + t;
  return QStringLiteral("Exception: ") + t;
}

// Removes the 11 characters of "Exception: ", which textoDaExcecao and _cair put in front. A "Bad
// state: " text keeps its prefix.
QString semPrefixo(QString t) {
  if (t.startsWith(QLatin1String("Exception: "))) t.remove(0, 11);
  return t;
}

// Runs a task that nobody waits for, keeping its failures on the console.
void soltar(QCoro::Task<void> t) {
  // The task is a parameter, not a capture: parameters move into the coroutine's frame, while
  // captures would die with this temporary lambda at the first suspension.
  [](QCoro::Task<void> t) -> QCoro::Task<void> {
    try {
      co_await std::move(t);
    } catch (const std::exception &e) {
      console::escrever(QStringLiteral("mcp"),
                        texto::cortarCom(QString::fromUtf8(e.what()), CanalProcesso::tetoDoErro, QStringLiteral("…")));
    }
  }(std::move(t));
}

// Missing and null read as empty, and values that are not strings go through json::qtexto, so
// callers need no type checks before building text.
QString textoDe(const Json &j, const char *chave) {
  if (!j.is_object() || !j.contains(chave) || j[chave].is_null()) return {};
  return j[chave].is_string() ? json::qs(j[chave].get<std::string>()) : json::qtexto(j[chave]);
}
} // namespace

Mcp::Mcp(Store &store, Permissoes &permissoes) : _store(store), _permissoes(permissoes) {
  // The default writer of the snapshot starts the write and does not wait, so a failure there
  // reaches the console and not the save that caused it.
  gravarRetrato = [](QString texto) {
    soltar(CasaVexora::instance().gravarRetrato(QStringLiteral("mcps"), QStringLiteral("servidores.json"), texto));
  };
}

Mcp &Mcp::instance() {
  // Built on first use, unless instalar has put an object in place before.
  if (!instalado) instalado = new Mcp(Store::instance(), Permissoes::instance());
  return *instalado;
}

// Only the pointer changes: the previous object is not deleted here, and after a null the next
// instance() builds a new one.
void Mcp::instalar(Mcp *m) { instalado = m; }

QString textoDoEstadoMcp(EstadoMcp e) {
  switch (e) {
  case EstadoMcp::desligado: return QStringLiteral("desligado");
  case EstadoMcp::incompativel: return QStringLiteral("incompativel");
  case EstadoMcp::conectando: return QStringLiteral("conectando");
  case EstadoMcp::pronto: return QStringLiteral("pronto");
  case EstadoMcp::erro: return QStringLiteral("erro");
  }
  return {};
}

// ------------------------------------------------------------------ records

void Mcp::carregar() {
  // The maps are cleared with the list, so a reload keeps no state or error of a server that is
  // gone.
  servidores.clear();
  estados.clear();
  erros.clear();
  const std::optional<QString> texto = _store.servidoresMcp();
  if (!texto || texto->trimmed().isEmpty()) return;
  const std::optional<Json> lista = json::ler(*texto);
  // Set when the whole text is unusable and, below, when a single element is. Either way the
  // original text is put aside.
  bool ilegivel = !lista || !lista->is_array();
  if (lista && lista->is_array()) {
    for (const Json &e : *lista) {
      // An unreadable element is skipped alone; the records after it stay.
      if (!e.is_object()) {
        ilegivel = true;
        console::escrever(QStringLiteral("mcp"), QStringLiteral("registro de servidor ilegível ignorado"));
        continue;
      }
      const ServidorMcp lido = ServidorMcp::fromJson(e);
      // The credential is looked up by slug and joined to the record; if there is none, the token
      // is empty.
      const ServidorMcp s = lido.comToken(_store.tokenMcp(lido.slug()).value_or(QString()));
      servidores << s;
      // The record says its token is in the vault, yet none came back. Marking the error now also
      // keeps acordar from connecting without a credential.
      if (s.tokenNoCofre && s.token.isEmpty()) {
        estados[s.slug()] = EstadoMcp::erro;
        erros[s.slug()] = kSemCredencial;
      }
    }
  }
  if (ilegivel) {
    // Kept aside before the next save writes only what could be read.
    const QString caminho = QDir(Pastas::atuais().suporte)
                                .filePath(QStringLiteral("mcp_servidores.") +
                                          QString::number(QDateTime::currentMSecsSinceEpoch()) +
                                          QStringLiteral(".ilegivel.json"));
    // Failing to keep the copy is only logged: the servers that could be read stay usable.
    try {
      ArquivoAtomico::gravarBytesAgora(caminho, texto->toUtf8());
    } catch (const std::exception &e) {
      console::escrever(QStringLiteral("mcp"), QStringLiteral("não guardei a lista ilegível: ") + QString::fromUtf8(e.what()));
    }
  }
}

// Returns a copy, so changing the result does not change the registered server.
std::optional<ServidorMcp> Mcp::porSlug(const QString &slug) const {
  for (const ServidorMcp &s : servidores)
    if (s.slug() == slug) return s;
  return std::nullopt;
}

QList<ServidorMcp> Mcp::externos() const {
  QList<ServidorMcp> r;
  for (const ServidorMcp &s : servidores)
    if (s.slug() != kSlugDaCasa) r << s;
  return r;
}

// The order decides: a local reference is incompatible whatever else is recorded, and a stored
// error shows even when the server is switched off. Only then does the switch count, so a server
// that is off but still recorded as pronto reads as desligado.
EstadoMcp Mcp::estadoDe(const ServidorMcp &s) const {
  if (s.referenciaLocal) return EstadoMcp::incompativel;
  const auto it = estados.find(s.slug());
  if (it != estados.end() && it->second == EstadoMcp::erro) return EstadoMcp::erro;
  if (!s.ligado) return EstadoMcp::desligado;
  return it == estados.end() ? EstadoMcp::desligado : it->second;
}

QString Mcp::erroDe(const ServidorMcp &s) const {
  const auto it = erros.find(s.slug());
  return it == erros.end() ? QString() : it->second;
}

QList<FerramentaMcp> Mcp::ferramentasDe(const ServidorMcp &s) const {
  const auto it = ferramentas.find(s.slug());
  return it == ferramentas.end() ? QList<FerramentaMcp>() : it->second;
}

// Builds two documents from the list: the full records for the store, and a reduced snapshot with
// names, kind and switches but no address or token. The snapshot is written and listeners are told
// only after the store call has finished.
QCoro::Task<void> Mcp::_gravar() {
  Json lista = Json::array();
  Json retrato = Json::array();
  for (const ServidorMcp &s : servidores) {
    lista.push_back(s.toJson());
    Json r = Json::object();
    r["nome"] = json::u8(s.nome);
    r["slug"] = json::u8(s.slug());
    r["tipo"] = s.processoLocal() ? "processo_local" : "remoto";
    r["ligado"] = s.ligado;
    r["executavel_neste_aparelho"] = !s.referenciaLocal;
    if (!s.aparelhoOrigem.isEmpty()) r["aparelho_origem"] = json::u8(s.aparelhoOrigem);
    retrato.push_back(r);
  }
  Guarda eu(this);
  GUARDADO(eu, co_await _store.setServidoresMcp(json::qtexto(lista)));
  if (gravarRetrato) gravarRetrato(QString::fromStdString(retrato.dump(2)));
  _notificar();
}

// Editing methods ask this before changing anything, because a change that could not be queued
// would stay on this device only. The house server is not queued, so it always has room.
bool Mcp::_semLugarNaFila(const QString &slug) const {
  if (slug == kSlugDaCasa) return false;
  const QList<Json> fila = _store.filaSyncMcp();
  // With a full queue, a slug that already has an entry still passes, since _enfileirarConta
  // replaces that entry and the size stays the same.
  if (fila.size() < Store::kTetoDaFilaMcp) return false;
  // Its own entry is replaced, not added.
  for (const Json &e : fila)
    if (textoDe(e, "slug") == slug) return false;
  if (filaCheia) filaCheia(kFilaCheia);
  return true;
}

// Keeps one entry per slug, the latest: a "salvar" followed by an "apagar" leaves only the
// "apagar".
QCoro::Task<void> Mcp::_enfileirarConta(QString operacao, ServidorMcp s) {
  const QString slug = s.slug();
  if (slug == kSlugDaCasa) co_return;
  QList<Json> fila = _store.filaSyncMcp();
  fila.erase(std::remove_if(fila.begin(), fila.end(), [&](const Json &e) { return textoDe(e, "slug") == slug; }),
             fila.end());
  Json e = Json::object();
  e["id"] = QDateTime::currentDateTimeUtc().toMSecsSinceEpoch() * 1000;
  e["operacao"] = json::u8(operacao);
  e["slug"] = json::u8(slug);
  // Only "salvar" carries the server's data; for a deletion the slug is enough.
  if (operacao == u"salvar") e["servidor"] = s.paraSincronia(_store.idAparelho());
  fila << e;
  Guarda eu(this);
  GUARDADO(eu, co_await _store.setFilaSyncMcp(fila));
  // The sync starts after the queue is stored, so it finds the new entry there.
  if (sincronizarConta) sincronizarConta();
}

// Clears the list and three maps but not canais, so callers run _desconectar first.
void Mcp::_removerSlug(const QString &slug) {
  servidores.erase(std::remove_if(servidores.begin(), servidores.end(),
                                  [&](const ServidorMcp &x) { return x.slug() == slug; }),
                   servidores.end());
  estados.erase(slug);
  erros.erase(slug);
  ferramentas.erase(slug);
}

// Returns the sentence to show on refusal or failure, and nullopt otherwise. With aguardarConexao
// the connection serves as a test, and a failed one rolls back to the earlier server or to none.
// Without it the server is saved first and connected in the background.
QCoro::Task<std::optional<QString>> Mcp::adicionar(ServidorMcp s, bool aguardarConexao) {
  Guarda eu(this, std::optional<QString>());
  if (!s.url.isEmpty()) {
    const auto recusa = CercaMcp::recusa(s.url, !s.token.isEmpty());
    if (recusa) co_return recusa;
  }
  const QString slug = s.slug();
  // Asked before the vault is touched, so a refusal leaves no credential behind.
  if (_semLugarNaFila(slug)) co_return kFilaCheia;
  const std::optional<ServidorMcp> anterior = porSlug(slug);
  // The house server's token is the account key, which the account keeps:
  // it lives in memory only and comes again at each start.
  const bool daCasa = slug == kSlugDaCasa;
  // The credential goes to the vault before the list changes; if the vault is unavailable, the
  // earlier server stays as it was.
  if (!s.token.isEmpty() && !daCasa) {
    bool cofreFalhou = false;
    try {
      co_await _store.salvarTokenMcp(slug, s.token);
    } catch (const CofreIndisponivel &) {
      cofreFalhou = true;
    }
    if (cofreFalhou) co_return QStringLiteral("Não foi possível proteger a credencial MCP no cofre seguro deste aparelho.");
  }
  if (!eu) co_return std::nullopt;
  // A server with the same slug is being replaced, so its channel is closed before the new record
  // takes its place.
  if (anterior) {
    GUARDADO(eu, co_await _desconectar(slug));
  }
  const ServidorMcp novo = s.comToken(s.token);
  servidores.erase(std::remove_if(servidores.begin(), servidores.end(),
                                  [&](const ServidorMcp &x) { return x.slug() == slug; }),
                   servidores.end());
  servidores << novo;
  if (aguardarConexao) {
    GUARDADO(eu, co_await conectar(novo));
    // conectar does not throw when opening fails; it records the outcome, which is why the state
    // is read here.
    if (estadoDe(novo) == EstadoMcp::erro) {
      // Copied now, because _removerSlug below erases the error text.
      const QString texto = semPrefixo(erroDe(novo));
      GUARDADO(eu, co_await _desconectar(slug));
      _removerSlug(slug);
      // With nothing to return to, the credential, the record and the account's copy go. Otherwise
      // the earlier record comes back in the same three places.
      if (!anterior) {
        if (novo.tokenNoCofre) {
          GUARDADO(eu, co_await _store.apagarTokenMcp(slug));
        }
        GUARDADO(eu, co_await _gravar());
        GUARDADO(eu, co_await _enfileirarConta(QStringLiteral("apagar"), novo));
      } else {
        servidores << *anterior;
        // The vault already holds the new token under this slug, so the earlier one must be
        // written over it.
        if (!anterior->token.isEmpty()) {
          GUARDADO(eu, co_await _store.salvarTokenMcp(slug, anterior->token));
        }
        GUARDADO(eu, co_await _gravar());
        GUARDADO(eu, co_await _enfileirarConta(QStringLiteral("salvar"), *anterior));
        // The test closed the earlier connection, so a server that was on is connected again.
        if (anterior->ligado && !anterior->referenciaLocal) {
          GUARDADO(eu, co_await conectar(*anterior));
        }
      }
      _notificar();
      co_return texto.isEmpty() ? QStringLiteral("O servidor MCP não respondeu ao teste.") : texto;
    }
  }
  GUARDADO(eu, co_await _gravar());
  GUARDADO(eu, co_await _enfileirarConta(QStringLiteral("salvar"), novo));
  if (!aguardarConexao) soltar(conectar(novo));
  co_return std::nullopt;
}

// A vault that fails does not stop the removal: the record goes and the deletion is queued first,
// and the failure is thrown at the end so the caller still learns of it.
QCoro::Task<void> Mcp::remover(ServidorMcp s) {
  Guarda eu(this);
  const QString slug = s.slug();
  if (_semLugarNaFila(slug)) co_return;
  GUARDADO(eu, co_await _desconectar(slug));
  std::optional<QString> cofre;
  if (!s.token.isEmpty() || s.tokenNoCofre) {
    try {
      co_await _store.apagarTokenMcp(slug);
    } catch (const CofreIndisponivel &e) {
      // Only the message is kept, because the steps that follow have to wait and co_await is not
      // allowed inside a catch block.
      cofre = QString::fromUtf8(e.what());
    }
  }
  if (!eu) co_return;
  _removerSlug(slug);
  GUARDADO(eu, co_await _gravar());
  GUARDADO(eu, co_await _enfileirarConta(QStringLiteral("apagar"), s));
  if (cofre) throw CofreIndisponivel(*cofre);
}

QCoro::Task<void> Mcp::alternar(ServidorMcp s, bool ligado) {
  // A local reference cannot run on this device, so its switch is left as it is.
  if (s.referenciaLocal) co_return;
  Guarda eu(this);
  const QString slug = s.slug();
  if (_semLugarNaFila(slug)) co_return;
  std::optional<ServidorMcp> atual;
  for (ServidorMcp &x : servidores)
    if (x.slug() == slug) {
      x.ligado = ligado;
      // The copy comes from the list and not from the argument, so the saved and queued record has
      // the fields as they are now.
      if (!atual) atual = x;
    }
  if (!atual) co_return;
  GUARDADO(eu, co_await _gravar());
  GUARDADO(eu, co_await _enfileirarConta(QStringLiteral("salvar"), *atual));
  // Switching on does not wait for the connection; its outcome shows up later in estados.
  if (ligado) {
    soltar(conectar(*atual));
  } else {
    GUARDADO(eu, co_await _desconectar(slug));
    // Written explicitly because estadoDe puts a stored error before the switch: without this, a
    // server that had failed would still show erro after being turned off.
    estados[slug] = EstadoMcp::desligado;
    _notificar();
  }
}

// nullopt means nothing was renamed: the name was blank, the queue had no room or the slug is not
// registered. On success the updated record is returned.
QCoro::Task<std::optional<ServidorMcp>> Mcp::renomear(ServidorMcp s, QString nome) {
  const QString aparado = nome.trimmed();
  if (aparado.isEmpty()) co_return std::nullopt;
  const QString slug = s.slug();
  if (_semLugarNaFila(slug)) co_return std::nullopt;
  std::optional<ServidorMcp> novo;
  for (ServidorMcp &x : servidores)
    if (x.slug() == slug && !novo) {
      // The trimmed name is cut to a limit of 100 before it is stored.
      x = x.comNome(texto::cortar(aparado, 100));
      novo = x;
    }
  if (!novo) co_return std::nullopt;
  Guarda eu(this, std::optional<ServidorMcp>());
  GUARDADO(eu, co_await _gravar());
  GUARDADO(eu, co_await _enfileirarConta(QStringLiteral("salvar"), *novo));
  co_return novo;
}

// Replaces the account's share of the list. Servers that run on this device stay, as does the
// house server when manterCasa is set; the others leave unless the account's list brings them
// back. A vault failure while deleting credentials is thrown only at the end, after the new list
// is saved.
QCoro::Task<void> Mcp::substituirRemotosDaConta(QList<ServidorMcp> conta, bool manterCasa) {
  Guarda eu(this);
  QList<ServidorMcp> daConta;
  for (const ServidorMcp &s : conta)
    if (s.slug() != kSlugDaCasa) daConta << s;
  // Taken before the list is replaced, so a token held in memory survives when the account sends
  // the server without one.
  QMap<QString, QString> tokens;
  for (const ServidorMcp &s : servidores)
    if (!s.token.isEmpty()) tokens[s.slug()] = s.token;
  QList<ServidorMcp> unidos;
  for (const ServidorMcp &s : daConta) {
    QString token;
    // The account's token comes first and is also written to the vault; next comes the one in
    // memory, then the one in the vault.
    if (!s.token.isEmpty()) {
      token = s.token;
      GUARDADO(eu, co_await _store.salvarTokenMcp(s.slug(), token));
    } else if (tokens.contains(s.slug())) {
      token = tokens[s.slug()];
    } else {
      token = _store.tokenMcp(s.slug()).value_or(QString());
    }
    unidos << s.comToken(token);
  }
  const auto fica = [&](const ServidorMcp &s) {
    return (s.local() && !s.referenciaLocal) || (manterCasa && s.slug() == kSlugDaCasa);
  };
  QList<ServidorMcp> saem;
  QList<ServidorMcp> ficam;
  for (const ServidorMcp &s : servidores) (fica(s) ? ficam : saem) << s;
  // Servers that will come back are disconnected too, because their address or token may have
  // changed. The loop near the end reconnects those that are switched on.
  for (const ServidorMcp &s : saem) {
    GUARDADO(eu, co_await _desconectar(s.slug()));
    estados.erase(s.slug());
    erros.erase(s.slug());
    ferramentas.erase(s.slug());
  }
  servidores = ficam;
  for (const ServidorMcp &m : unidos) {
    bool tomouNome = false;
    // The account knows a server of this device only as a reference. If the real record is here it
    // takes just the new name; replacing it with the reference would make it unable to run.
    if (m.referenciaLocal)
      for (ServidorMcp &x : servidores)
        if (x.slug() == m.slug() && x.local() && !x.referenciaLocal) {
          x = x.comNome(m.nome);
          tomouNome = true;
        }
    if (tomouNome) continue;
    servidores.erase(std::remove_if(servidores.begin(), servidores.end(),
                                    [&](const ServidorMcp &x) { return x.slug() == m.slug(); }),
                     servidores.end());
    servidores << m;
  }
  std::optional<QString> cofre;
  for (const ServidorMcp &s : saem) {
    // Runs after the merge because porSlug must see the new list: a credential is deleted only if
    // its slug did not return.
    if (porSlug(s.slug()) || (s.token.isEmpty() && !s.tokenNoCofre)) continue;
    try {
      co_await _store.apagarTokenMcp(s.slug());
    } catch (const CofreIndisponivel &e) {
      // The first failure is kept and the loop goes on, so the remaining credentials are still
      // deleted.
      if (!cofre) cofre = QString::fromUtf8(e.what());
    }
    if (!eu) co_return;
  }
  GUARDADO(eu, co_await _gravar());
  for (const ServidorMcp &s : servidores) {
    if (s.local() || s.referenciaLocal || s.slug() == kSlugDaCasa || !s.ligado) continue;
    // Connects when no vault token is expected or one is at hand. Otherwise the server is marked
    // with an error, as in carregar.
    if (!s.tokenNoCofre || !s.token.isEmpty()) {
      soltar(conectar(s));
    } else {
      estados[s.slug()] = EstadoMcp::erro;
      erros[s.slug()] = kSemCredencial;
    }
  }
  _notificar();
  if (cofre) throw CofreIndisponivel(*cofre);
}

// ------------------------------------------------------------------ categories

CategoriaMcp Mcp::categoriaDe(const QString &slug) const {
  // "sistema" is the default and is not stored: definirCategoria removes the slug for it, and a
  // text other than "utilidade" reads as sistema.
  return _store.categoriasMcp().value(slug) == u"utilidade" ? CategoriaMcp::utilidade : CategoriaMcp::sistema;
}

QCoro::Task<void> Mcp::definirCategoria(QString slug, CategoriaMcp c) {
  QMap<QString, QString> m = _store.categoriasMcp();
  if (c == CategoriaMcp::sistema) m.remove(slug);
  else m[slug] = QStringLiteral("utilidade");
  Guarda eu(this);
  GUARDADO(eu, co_await _store.setCategoriasMcp(m));
  _notificar();
}

// ------------------------------------------------------------------ connections

QCoro::Task<void> Mcp::conectar(ServidorMcp s) {
  // A failure to open the channel or list the tools is not thrown: it lands in estados and erros,
  // where callers such as adicionar and _canalDe look for it.
  if (!s.ligado || s.referenciaLocal) co_return;
  Guarda eu(this);
  const QString slug = s.slug();
  // An earlier channel of this slug is closed first, so the map holds one per server.
  GUARDADO(eu, co_await _desconectar(slug));
  estados[slug] = EstadoMcp::conectando;
  erros.erase(slug);
  _notificar();
  std::shared_ptr<CanalMcp> canal = canalPara(s);
  // The raw pointer serves only as an identity to compare. Capturing the shared pointer in the
  // channel's own callbacks would form a cycle that keeps it alive.
  CanalMcp *bruto = canal.get();
  QPointer<Mcp> mcp(this);
  canal->aoAvisar = [mcp, slug, bruto](QString metodo) {
    if (mcp) mcp->_aoAvisar(slug, bruto, metodo);
  };
  canal->aoCair = [mcp, slug, bruto](QString motivo) {
    if (mcp) mcp->_cair(slug, bruto, motivo);
  };
  std::optional<QString> falha;
  try {
    co_await canal->abrir();
    if (!eu) co_return;
    // Registered once open but before the tools are read, so a drop or notice during the listing
    // is recognised as coming from the current channel.
    canais[slug] = canal;
    QList<FerramentaMcp> lista = co_await _listarFerramentas(s, canal);
    if (!eu) co_return;
    ferramentas[slug] = lista;
    // Starts the age that relerFerramentasSeVelhas measures.
    lidasEm[slug] = QDateTime::currentDateTime();
    estados[slug] = EstadoMcp::pronto;
  } catch (const std::exception &e) {
    falha = textoDaExcecao(e);
  }
  if (!eu) co_return;
  // Handled outside the catch block, because closing the channel has to wait.
  if (falha) {
    estados[slug] = EstadoMcp::erro;
    erros[slug] = *falha;
    const auto it = canais.find(slug);
    // Another connection may have taken the slug during the wait; only an entry that is still this
    // channel is removed.
    if (it != canais.end() && it->second == canal) canais.erase(it);
    co_await canal->fechar();
    if (!eu) co_return;
  }
  _notificar();
}

// A drop reported by a channel that was replaced or closed on purpose no longer matches the map
// and is ignored, so it cannot mark a working server as failed.
void Mcp::_cair(const QString &slug, CanalMcp *canal, const QString &motivo) {
  const auto it = canais.find(slug);
  if (it == canais.end() || it->second.get() != canal) return;
  const std::shared_ptr<CanalMcp> c = it->second;
  canais.erase(it);
  estados[slug] = EstadoMcp::erro;
  // The same prefix that textoDaExcecao gives, so stored errors look alike and semPrefixo can
  // strip them.
  erros[slug] = QStringLiteral("Exception: ") + motivo;
  soltar(c->fechar());
  _notificar();
}

QCoro::Task<void> Mcp::_desconectar(QString slug) {
  const auto it = canais.find(slug);
  if (it == canais.end()) co_return;
  const std::shared_ptr<CanalMcp> c = it->second;
  // Taken out of the map before closing, so that a drop reported while it closes finds no match in
  // _cair and is not recorded as an error. The state is left to the caller.
  canais.erase(it);
  co_await c->fechar();
}

// Starts the connections without waiting for them. Servers already in error are passed over, among
// them those that carregar found without their credential.
void Mcp::acordar() {
  for (const ServidorMcp &s : servidores)
    if (s.ligado && !s.referenciaLocal && estadoDe(s) != EstadoMcp::erro) soltar(conectar(s));
  // Created once, however often this runs, and owned by this object. It fires every 600 seconds.
  if (!relogioReleitura) {
    relogioReleitura = new QTimer(this);
    relogioReleitura->setInterval(600 * 1000);
    connect(relogioReleitura, &QTimer::timeout, this, &Mcp::relerFerramentasSeVelhas);
    relogioReleitura->start();
  }
}

void Mcp::relerFerramentasSeVelhas() {
  const QDateTime agora = QDateTime::currentDateTime();
  // A copy, because a refresh started in the loop may change canais while it is being walked.
  std::vector<std::pair<QString, std::shared_ptr<CanalMcp>>> lista(canais.begin(), canais.end());
  for (const auto &[slug, canal] : lista) {
    const auto it = lidasEm.find(slug);
    // A list with no recorded reading counts as old. One read a second after a tick is 599 seconds
    // old at the next and waits for the one after.
    if (it == lidasEm.end() || it->second.secsTo(agora) >= 600) soltar(_atualizarFerramentas(slug, canal));
  }
}

QCoro::Task<void> Mcp::fecharTodos() {
  // Moved out first, so a drop reported during closing finds nothing in canais. The clear makes
  // the moved-from map certainly empty.
  auto todos = std::move(canais);
  canais.clear();
  for (auto &[slug, canal] : todos) {
    // One channel that fails to close must not keep the others open.
    try {
      co_await canal->fechar();
    } catch (const std::exception &) {
    }
  }
  for (auto &[slug, estado] : estados) estado = EstadoMcp::desligado;
}

QCoro::Task<QList<FerramentaMcp>> Mcp::_listarFerramentas(ServidorMcp s, std::shared_ptr<CanalMcp> canal) {
  QList<FerramentaMcp> r;
  QString cursor;
  // At most 20 pages, so a server that keeps sending a cursor cannot hold the loop forever. A
  // missing, non-text or empty cursor ends it sooner.
  for (int pedido = 0; pedido < 20; ++pedido) {
    Json params = Json::object();
    if (pedido > 0) params["cursor"] = json::u8(cursor);
    const Json resultado = co_await canal->chamar(QStringLiteral("tools/list"), params);
    if (resultado.contains("tools") && resultado["tools"].is_array())
      for (const Json &t : resultado["tools"]) {
        const auto f = FerramentaMcp::deJson(s.slug(), t);
        // Entries that FerramentaMcp::deJson turns down are left out, and the rest of the page is
        // kept.
        if (f) r << *f;
      }
    if (!resultado.contains("nextCursor") || !resultado["nextCursor"].is_string()) break;
    cursor = json::qs(resultado["nextCursor"].get<std::string>());
    if (cursor.isEmpty()) break;
  }
  co_return r;
}

// Joined with characters 0 and 1 so that fields do not run together: name "ab" with description
// "c" differs from "a" with "bc". Order counts too, so a reordered list is a changed one.
QString Mcp::_assinatura(const QList<FerramentaMcp> &l) {
  QStringList partes;
  for (const FerramentaMcp &f : l)
    partes << f.nome + QChar(0) + f.descricao + QChar(0) + json::qtexto(f.esquema);
  return partes.join(QChar(1));
}

QCoro::Task<void> Mcp::_atualizarFerramentas(QString slug, std::shared_ptr<CanalMcp> canal) {
  if (!porSlug(slug)) co_return;
  // A flood of list-changed notices costs one refresh at a time and one
  // after it, never one each.
  if (_relendo.contains(slug)) {
    _releituraPedida.insert(slug);
    co_return;
  }
  _relendo.insert(slug);
  Guarda eu(this);
  for (;;) {
    // Cleared before the request goes out, so a notice that arrives during the wait asks for
    // another pass. Ten notices during one reading cost one more reading, not ten.
    _releituraPedida.remove(slug);
    // Looked up again on each pass, since the server may have been removed during the wait.
    const std::optional<ServidorMcp> s = porSlug(slug);
    if (!s) break;
    std::optional<QString> falha;
    QList<FerramentaMcp> nova;
    try {
      nova = co_await _listarFerramentas(*s, canal);
    } catch (const std::exception &e) {
      falha = QString::fromUtf8(e.what());
    }
    if (!eu) co_return;
    const auto it = canais.find(slug);
    // The answer of a channel that was replaced meanwhile is dropped.
    const bool doCanalAtual = it != canais.end() && it->second == canal;
    // A failed refresh keeps the old tools and the old reading time, so the periodic check still
    // sees the list as due.
    if (doCanalAtual && falha) {
      console::escrever(QStringLiteral("mcp ") + slug,
                        texto::cortarCom(QStringLiteral("releitura das ferramentas falhou: ") + *falha,
                                         CanalProcesso::tetoDoErro, QStringLiteral("…")));
    } else if (doCanalAtual) {
      lidasEm[slug] = QDateTime::currentDateTime();
      const auto antes = ferramentas.find(slug);
      const QString velha = antes == ferramentas.end() ? QString() : _assinatura(antes->second);
      const bool mudouLista = velha != _assinatura(nova);
      ferramentas[slug] = nova;
      // Listeners are told only when the signature differs, so a routine refresh with the same
      // tools stays silent.
      if (mudouLista) _notificar();
    }
    if (!_releituraPedida.contains(slug)) break;
    // A refresh asked meanwhile reads the slug's current channel.
    const auto atual = canais.find(slug);
    if (atual == canais.end()) break;
    canal = atual->second;
  }
  // Each way out of the loop ends here; a slug left in _relendo would turn every later refresh
  // into a mere request.
  _relendo.remove(slug);
}

void Mcp::_aoAvisar(const QString &slug, CanalMcp *canal, const QString &metodo) {
  const auto it = canais.find(slug);
  // Notices from a channel that is no longer the slug's current one are dropped.
  if (it == canais.end() || it->second.get() != canal) return;
  // Tools are cached and must be read again. Resources and prompts are fetched anew on each
  // request, so for them it is enough to tell listeners.
  if (metodo == u"notifications/tools/list_changed") soltar(_atualizarFerramentas(slug, it->second));
  else if (metodo == u"notifications/resources/list_changed" || metodo == u"notifications/prompts/list_changed")
    _notificar();
}

// ------------------------------------------------------------------ the model's side

bool Mcp::anuncia(const ServidorMcp &s, const char *capacidade) const {
  // Presence of the key is what counts: {"resources": {}} announces resources although the object
  // is empty.
  const auto it = canais.find(s.slug());
  return it != canais.end() && it->second->capacidades.is_object() && it->second->capacidades.contains(capacidade);
}

QString Mcp::descricaoComServidor(const ServidorMcp &s, const QString &descricao) {
  const QString prefixo = QStringLiteral("[Servidor MCP: ") + s.nome + QStringLiteral("]");
  // A description that already has the prefix is returned unchanged, so applying this twice does
  // not double it.
  if (descricao.startsWith(prefixo)) return descricao;
  if (descricao.trimmed().isEmpty()) return prefixo;
  return prefixo + QLatin1Char(' ') + descricao;
}

namespace {
Json campoServidor(const QStringList &slugs) {
  Json e = Json::array();
  for (const QString &s : slugs) e.push_back(json::u8(s));
  return Json{{"type", "string"},
              {"enum", e},
              {"description", json::u8(QStringLiteral("Servidor MCP (slug): ") + slugs.join(QStringLiteral(", ")) +
                                       QStringLiteral("."))}};
}
FerramentaSpec ferramentaGenerica(const char *nome, const QString &descricao, Json propriedades, Json requeridos) {
  FerramentaSpec f;
  f.nome = QString::fromUtf8(nome);
  f.descricao = descricao;
  Json p = Json::object();
  p["type"] = "object";
  p["properties"] = std::move(propriedades);
  // A null requeridos leaves "required" out of the schema altogether, as the two listing tools do.
  if (!requeridos.is_null()) p["required"] = std::move(requeridos);
  f.parametros = p;
  return f;
}
} // namespace

// Describes the tools of servers that are in slugs, switched on and ready. Besides the servers'
// own tools it adds generic ones for resources and prompts, but only when one of these servers
// announces them.
std::vector<FerramentaSpec> Mcp::especsPara(const QStringList &slugs) {
  std::vector<FerramentaSpec> r;
  QStringList comRecursos;
  QStringList comPrompts;
  for (const ServidorMcp &s : servidores) {
    const QString slug = s.slug();
    if (!slugs.contains(slug) || s.referenciaLocal || !s.ligado) continue;
    const auto e = estados.find(slug);
    if (e == estados.end() || e->second != EstadoMcp::pronto) continue;
    for (const FerramentaMcp &f : ferramentasDe(s)) {
      FerramentaSpec x;
      x.nome = f.nomeCompleto();
      // A name the provider would refuse goes out under an alias, and _apelidos keeps the way
      // back. _nomeReal relies on that entry when the model calls the tool.
      if (!nomeAceitoPeloFornecedor(x.nome)) {
        x.nome = apelidoDeFerramenta(x.nome);
        _apelidos[x.nome] = f.nomeCompleto();
      }
      // The house server's tools appear without the server's name in front.
      x.descricao = slug == kSlugDaCasa ? f.descricao : descricaoComServidor(s, f.descricao);
      x.parametros = f.esquema;
      r.push_back(std::move(x));
    }
    // The enum of the generic tools is built from these lists, so the model is offered only
    // servers that support the request.
    if (anuncia(s, "resources")) comRecursos << slug;
    if (anuncia(s, "prompts")) comPrompts << slug;
  }
  if (!comRecursos.isEmpty()) {
    r.push_back(ferramentaGenerica("mcp_listar_recursos",
                     QStringLiteral("Lista os recursos (arquivos, documentos, registros) que servidores MCP desta "
                                    "conversa oferecem para leitura, com o URI de cada um. Sem \"servidor\", lista de todos."),
                     Json{{"servidor", campoServidor(comRecursos)}}, Json()));
    r.push_back(ferramentaGenerica("mcp_ler_recurso",
                     QStringLiteral("Lê um recurso de um servidor MCP pelo URI (veja mcp_listar_recursos). Texto volta "
                                    "como texto; imagem volta como imagem."),
                     Json{{"servidor", campoServidor(comRecursos)},
                          {"uri", Json{{"type", "string"}, {"description", "URI exato do recurso."}}}},
                     Json::array({"servidor", "uri"})));
  }
  if (!comPrompts.isEmpty()) {
    r.push_back(ferramentaGenerica("mcp_listar_prompts",
                     QStringLiteral("Lista os prompts prontos (roteiros) que servidores MCP desta conversa oferecem, "
                                    "com os argumentos de cada um. Sem \"servidor\", lista de todos."),
                     Json{{"servidor", campoServidor(comPrompts)}}, Json()));
    r.push_back(ferramentaGenerica("mcp_usar_prompt",
                     QStringLiteral("Obtém as mensagens de um prompt de servidor MCP (veja mcp_listar_prompts), já "
                                    "preenchido com os argumentos."),
                     Json{{"servidor", campoServidor(comPrompts)},
                          {"nome", Json{{"type", "string"}, {"description", "Nome do prompt."}}},
                          {"argumentos",
                           Json{{"type", "object"}, {"description", "Argumentos do prompt: nome → valor em texto."}}}},
                     Json::array({"servidor", "nome"})));
  }
  return r;
}

namespace {
const QStringList &genericas() {
  static const QStringList l = {QStringLiteral("mcp_listar_recursos"), QStringLiteral("mcp_ler_recurso"),
                                QStringLiteral("mcp_listar_prompts"), QStringLiteral("mcp_usar_prompt")};
  return l;
}
} // namespace

// Decides by the form of the name alone; whether the server or tool exists is found out in
// executar.
bool Mcp::minha(const QString &nome) const {
  return nome.startsWith(QLatin1String("mcp__")) || genericas().contains(nome);
}

// A name that is not an alias comes back unchanged.
QString Mcp::_nomeReal(const QString &nome) const { return _apelidos.value(nome, nome); }

QString Mcp::nomeCurto(const QString &nome) const {
  if (genericas().contains(nome)) return nome;
  // "mcp__agenda__criar__evento" splits into four parts; dropping the first two and joining the
  // rest gives "criar__evento", so a tool name may itself contain the separator.
  const QStringList partes = _nomeReal(nome).split(QStringLiteral("__"));
  return partes.mid(2).join(QStringLiteral("__"));
}

// Recognises a missing tool by the wording of the error, in English or Portuguese. The words must
// stand close together on one line: "tool" and "not found" may be at most 80 characters apart.
bool Mcp::_ferramentaSumiu(const QString &texto) {
  static const QRegularExpression re(
      QStringLiteral("unknown tool|no such tool|tool[^\\n]{0,80}not found|not found[^\\n]{0,20}tool|"
                     "ferramenta[^\\n]{0,80}n[ãa]o (existe|encontrada)"),
      QRegularExpression::CaseInsensitiveOption);
  return re.match(texto).hasMatch();
}

QCoro::Task<std::shared_ptr<CanalMcp>> Mcp::_canalDe(ServidorMcp s) {
  const QString slug = s.slug();
  // An open channel is used as it is. Otherwise one connection is tried and the map is searched
  // again, because the wait may have changed it and conectar reports failure through erroDe.
  auto it = canais.find(slug);
  if (it != canais.end()) co_return std::shared_ptr<CanalMcp>(it->second);
  Guarda eu(this, [] { return std::shared_ptr<CanalMcp>(); });
  GUARDADO(eu, co_await conectar(s));
  it = canais.find(slug);
  if (it != canais.end()) co_return std::shared_ptr<CanalMcp>(it->second);
  const QString erro = erroDe(s);
  throw Falha(QStringLiteral("Sem conexão com ") + s.nome + QStringLiteral(": ") +
              (erro.isEmpty() ? QStringLiteral("não conectou") : erro));
}

// Runs one tool call in a fixed order: resolve the name, check the conversation's scope, get a
// channel, find the tool, ask permission, call, then log. Errors reach the caller as exceptions
// whose text explains what to do next.
QCoro::Task<ResultadoMcp> Mcp::executar(QString nomeDado, Json argumentos, QString conversaId) {
  if (genericas().contains(nomeDado)) {
    ResultadoMcp g = co_await _executarGenerica(nomeDado, std::move(argumentos), conversaId);
    co_return g;
  }
  // Arguments that are not an object are replaced by an empty one, since "arguments" must be an
  // object in the request.
  if (!argumentos.is_object()) argumentos = Json::object();
  const QString nome = _nomeReal(nomeDado);
  const QStringList partes = nome.split(QStringLiteral("__"));
  // At least three parts are needed: the prefix, the slug and the tool.
  if (partes.size() < 3) throw Falha(QStringLiteral("Nome de ferramenta MCP inválido: ") + nome);
  const QString slug = partes[1];
  const QString ferramenta = partes.mid(2).join(QStringLiteral("__"));
  const std::optional<ServidorMcp> achado = porSlug(slug);
  if (!achado) throw Falha(QStringLiteral("Servidor MCP \"") + slug + QStringLiteral("\" não está cadastrado."));
  const ServidorMcp s = *achado;
  Guarda eu(this, [] { return ResultadoMcp(); });
  // Tested before the channel is fetched, so a server outside the conversation's scope is not even
  // connected.
  if (!conversaId.isEmpty() && escopoDaConversa) {
    GUARDADO(eu, const std::optional<QStringList> escopo = co_await escopoDaConversa(conversaId));
    if (escopo && !escopo->contains(slug))
      throw Falha(QStringLiteral("O servidor MCP ") + s.nome +
                  QStringLiteral(" não está ligado nesta conversa; nada foi executado. Para usá-lo, abra uma nova "
                                 "conversa com este MCP."));
  }
  GUARDADO(eu, const std::shared_ptr<CanalMcp> canal = co_await _canalDe(s));
  const auto procurar = [&]() -> std::optional<FerramentaMcp> {
    for (const FerramentaMcp &f : ferramentasDe(s))
      if (f.nome == ferramenta) return f;
    return std::nullopt;
  };
  std::optional<FerramentaMcp> f = procurar();
  // The cached list may be stale, so it is read once more before permission is asked: whether the
  // tool needs confirmation is known only from the list.
  if (!f) {
    GUARDADO(eu, co_await _atualizarFerramentas(slug, canal));
    f = procurar();
  }
  const QString pedido = s.nome + QStringLiteral(": ") + ferramenta + QLatin1Char(' ') + resumirArgumentosMcp(argumentos);
  if (f && f->pedeConfirmacao) {
    GUARDADO(eu, co_await _permissoes.exigirConfirmacao(Capacidade::mcp, pedido, QStringLiteral("ação externa sensível")));
  } else {
    GUARDADO(eu, co_await _permissoes.exigir(Capacidade::mcp, pedido));
  }
  // Rereads the tools and then throws a message with the names available now, so the model can
  // choose another. The captures stay valid across the waits because the lambda itself lives in
  // this coroutine's frame until it is awaited.
  const auto sumiu = [this, s, ferramenta, slug, canal]() -> QCoro::Task<ResultadoMcp> {
    Guarda eu2(this, [] { return ResultadoMcp(); });
    GUARDADO(eu2, co_await _atualizarFerramentas(slug, canal));
    QStringList nomes;
    for (const FerramentaMcp &x : ferramentasDe(s)) nomes << x.nomeCompleto();
    throw Falha(QStringLiteral("O servidor ") + s.nome + QStringLiteral(" não tem a ferramenta \"") + ferramenta +
                QStringLiteral("\". A lista foi relida; disponíveis agora: ") +
                (nomes.isEmpty() ? QStringLiteral("nenhuma") : nomes.join(QStringLiteral(", "))) + QStringLiteral("."));
  };
  Json params = Json::object();
  params["name"] = json::u8(ferramenta);
  params["arguments"] = argumentos;
  Json resultado;
  bool faltou = false;
  try {
    resultado = co_await canal->chamar(QStringLiteral("tools/call"), params);
  } catch (const std::exception &e) {
    // Other failures pass through unchanged. A missing tool only sets a flag, because the refresh
    // has to wait and cannot do so inside the catch block.
    if (!_ferramentaSumiu(QString::fromUtf8(e.what()))) throw;
    faltou = true;
  }
  if (!eu) co_return ResultadoMcp();
  if (faltou) {
    ResultadoMcp r = co_await sumiu();
    co_return r;
  }
  // Logged as soon as the server has answered, so calls that the tool itself reports as failed are
  // recorded too.
  GUARDADO(eu, co_await _permissoes.anotar(Capacidade::mcp, s.nome + QStringLiteral(": ") + ferramenta,
                                           QStringLiteral("executado pela IA")));
  const ResultadoMcp convertido =
      conteudoMcpParaOModelo(resultado.contains("content") ? resultado["content"] : Json::array());
  const bool erro = resultado.contains("isError") && resultado["isError"].is_boolean() && resultado["isError"].get<bool>();
  if (!erro) {
    // A result with no text or image after conversion is handed over as raw JSON, so the model
    // does not receive an empty answer.
    if (convertido.texto.isEmpty() && convertido.imagens.isEmpty()) {
      ResultadoMcp cru;
      cru.texto = json::qtexto(resultado);
      co_return cru;
    }
    co_return convertido;
  }
  // Some servers report a missing tool as an ordinary result marked isError instead of a protocol
  // error; both lead to the same message.
  if (_ferramentaSumiu(convertido.texto)) {
    ResultadoMcp r = co_await sumiu();
    co_return r;
  }
  throw Falha(convertido.texto.isEmpty() ? QStringLiteral("O servidor devolveu erro.") : convertido.texto);
}

QCoro::Task<QList<Json>> Mcp::_paginar(std::shared_ptr<CanalMcp> canal, QString metodo, const char *chave) {
  QList<Json> itens;
  QString cursor;
  // The item limit is tested only between pages: 150 items followed by a page of 100 returns 250.
  // Callers that need a strict limit cut the list themselves.
  for (int pedidos = 0; pedidos < 10 && itens.size() < 200; ++pedidos) {
    Json params = Json::object();
    if (pedidos > 0) params["cursor"] = json::u8(cursor);
    const Json r = co_await canal->chamar(metodo, params);
    if (r.contains(chave) && r[chave].is_array())
      for (const Json &i : r[chave])
        if (i.is_object()) itens << i;
    if (!r.contains("nextCursor") || !r["nextCursor"].is_string()) break;
    cursor = json::qs(r["nextCursor"].get<std::string>());
    if (cursor.isEmpty()) break;
  }
  co_return itens;
}

QCoro::Task<QString> Mcp::_listarRecursos(ServidorMcp s, std::shared_ptr<CanalMcp> canal) {
  const QList<Json> recursos = co_await _paginar(canal, QStringLiteral("resources/list"), "resources");
  QList<Json> modelos;
  // Templates are an extra: a server that does not answer this request is treated as having none,
  // while a failure to list resources is passed on.
  try {
    modelos = co_await _paginar(canal, QStringLiteral("resources/templates/list"), "resourceTemplates");
  } catch (const std::exception &) {
    modelos.clear();
  }
  QStringList l;
  l << QStringLiteral("Servidor ") + s.slug() + QStringLiteral(" (") + s.nome + QStringLiteral("):");
  if (recursos.isEmpty() && modelos.isEmpty()) l << QStringLiteral("(nenhum recurso)");
  // Enforces the strict limit of 200 that _paginar leaves open; the line after the loop tells the
  // model that some were left out.
  for (int i = 0; i < recursos.size() && i < 200; ++i) {
    const Json &r = recursos[i];
    // The title stands in for a resource without a name.
    QString nome = textoDe(r, "name");
    if (nome.isEmpty()) nome = textoDe(r, "title");
    QStringList detalhes;
    if (!textoDe(r, "mimeType").isEmpty()) detalhes << textoDe(r, "mimeType");
    if (r.contains("size") && r["size"].is_number()) detalhes << json::qtexto(r["size"]) + QStringLiteral(" bytes");
    QString linha = QStringLiteral("- ") + textoDe(r, "uri") + QStringLiteral(" — ") + nome;
    if (!detalhes.isEmpty()) linha += QStringLiteral(" (") + detalhes.join(QStringLiteral(", ")) + QStringLiteral(")");
    if (!textoDe(r, "description").isEmpty()) linha += QStringLiteral(": ") + textoDe(r, "description");
    l << linha;
  }
  if (recursos.size() > 200) l << QStringLiteral("[mais recursos omitidos; a lista passou de 200]");
  if (!modelos.isEmpty()) {
    l << QStringLiteral("Modelos de URI (troque os {campos}):");
    for (int i = 0; i < modelos.size() && i < 200; ++i) {
      const Json &m = modelos[i];
      QString linha = QStringLiteral("- ") + textoDe(m, "uriTemplate") + QStringLiteral(" — ") + textoDe(m, "name");
      if (!textoDe(m, "description").isEmpty()) linha += QStringLiteral(": ") + textoDe(m, "description");
      l << linha;
    }
  }
  co_return l.join(QLatin1Char('\n'));
}

// Lists each prompt with its arguments and marks the required ones, so the model can fill in
// mcp_usar_prompt from this text.
QCoro::Task<QString> Mcp::_listarPrompts(ServidorMcp s, std::shared_ptr<CanalMcp> canal) {
  const QList<Json> prompts = co_await _paginar(canal, QStringLiteral("prompts/list"), "prompts");
  QStringList l;
  l << QStringLiteral("Servidor ") + s.slug() + QStringLiteral(" (") + s.nome + QStringLiteral("):");
  if (prompts.isEmpty()) l << QStringLiteral("(nenhum prompt)");
  for (const Json &p : prompts) {
    QString linha = QStringLiteral("- ") + textoDe(p, "name");
    if (!textoDe(p, "description").isEmpty()) linha += QStringLiteral(": ") + textoDe(p, "description");
    l << linha;
    QStringList args;
    if (p.contains("arguments") && p["arguments"].is_array())
      for (const Json &a : p["arguments"]) {
        if (!a.is_object()) continue;
        QString t = textoDe(a, "name");
        if (a.contains("required") && a["required"].is_boolean() && a["required"].get<bool>()) t += QStringLiteral(" (obrigatório)");
        if (!textoDe(a, "description").isEmpty()) t += QStringLiteral(" — ") + textoDe(a, "description");
        args << t;
      }
    if (!args.isEmpty()) l << QStringLiteral("  argumentos: ") + args.join(QStringLiteral("; "));
  }
  co_return l.join(QLatin1Char('\n'));
}

ResultadoMcp Mcp::_mensagensDoPrompt(const Json &resposta) {
  ResultadoMcp r;
  QStringList partes;
  if (!textoDe(resposta, "description").isEmpty()) partes << textoDe(resposta, "description");
  if (resposta.contains("messages") && resposta["messages"].is_array())
    for (const Json &m : resposta["messages"]) {
      if (!m.is_object()) continue;
      Json conteudo = m.contains("content") ? m["content"] : Json();
      // A message may hold one content object or an array of them; a single one is wrapped so that
      // both take the same conversion.
      if (!conteudo.is_array()) conteudo = Json::array({conteudo});
      const ResultadoMcp c = conteudoMcpParaOModelo(conteudo);
      QString papel = textoDe(m, "role");
      if (papel.isEmpty()) papel = QStringLiteral("user");
      partes << QStringLiteral("[") + papel + QStringLiteral("]\n") + c.texto;
      // At most 4 images are kept over the whole prompt, not per message; the text of later
      // messages is still included.
      for (const ImagemMcp &i : c.imagens)
        if (r.imagens.size() < 4) r.imagens << i;
    }
  if (partes.isEmpty()) partes << QStringLiteral("O prompt não trouxe mensagens.");
  r.texto = partes.join(QStringLiteral("\n\n"));
  return r;
}

// Serves the four generic tools. It first settles which servers are meant and checks the
// arguments, then asks permission once for the whole request, and only then sends the request
// itself.
QCoro::Task<ResultadoMcp> Mcp::_executarGenerica(QString nome, Json argumentos, QString conversaId) {
  if (!argumentos.is_object()) argumentos = Json::object();
  const bool recursos = nome == u"mcp_listar_recursos" || nome == u"mcp_ler_recurso";
  const char *capacidade = recursos ? "resources" : "prompts";
  const QString palavra = recursos ? QStringLiteral("recursos") : QStringLiteral("prompts");
  const QString pedido = textoDe(argumentos, "servidor").trimmed();
  Guarda eu(this, [] { return ResultadoMcp(); });
  std::optional<QStringList> escopo;
  if (escopoDaConversa) {
    GUARDADO(eu, const std::optional<QStringList> lido = co_await escopoDaConversa(conversaId));
    escopo = lido;
  }
  // These tools need a known scope: without one it is unclear which servers belong to the
  // conversation, so the request stops here.
  if (!escopo)
    throw Falha(QStringLiteral("Não foi possível confirmar os servidores MCP desta conversa; nada foi consultado."));
  QList<std::pair<ServidorMcp, std::shared_ptr<CanalMcp>>> alvos;
  if (!pedido.isEmpty()) {
    // The slug is tried first; a display name works too if it matches exactly, and the first
    // server with that name is taken.
    std::optional<ServidorMcp> s = porSlug(pedido);
    if (!s)
      for (const ServidorMcp &x : servidores)
        if (x.nome == pedido) {
          s = x;
          break;
        }
    if (!s) throw Falha(QStringLiteral("Servidor MCP \"") + pedido + QStringLiteral("\" não está cadastrado."));
    if (!escopo->contains(s->slug())) {
      QStringList aqui;
      // Only registered servers are suggested, since the scope may name slugs that are no longer
      // here.
      for (const QString &x : *escopo)
        if (porSlug(x)) aqui << x;
      throw Falha(QStringLiteral("O servidor MCP ") + s->nome + QStringLiteral(" não está ativo nesta conversa. Disponíveis aqui: ") +
                  aqui.join(QStringLiteral(", ")) + QStringLiteral("."));
    }
    if (!s->ligado || s->referenciaLocal)
      throw Falha(QStringLiteral("O servidor MCP ") + s->nome + QStringLiteral(" não está ligado aqui."));
    // The channel must come first, because anuncia reads the capabilities from the open channel
    // and would answer false without one.
    GUARDADO(eu, const std::shared_ptr<CanalMcp> canal = co_await _canalDe(*s));
    if (!anuncia(*s, capacidade))
      throw Falha(QStringLiteral("O servidor MCP ") + s->nome + QStringLiteral(" não oferece ") + palavra + QStringLiteral("."));
    alvos << std::make_pair(*s, canal);
  } else {
    // Reading a resource or using a prompt concerns one server. Only the listing tools may leave
    // the server out and cover several.
    if (nome == u"mcp_ler_recurso" || nome == u"mcp_usar_prompt")
      throw Falha(QStringLiteral("Informe \"servidor\" (o slug do servidor MCP)."));
    for (const ServidorMcp &s : servidores) {
      if (!escopo->contains(s.slug()) || s.referenciaLocal || !s.ligado) continue;
      // Listing across servers uses those that are ready and does not open new connections.
      if (estadoDe(s) != EstadoMcp::pronto || !anuncia(s, capacidade)) continue;
      // anuncia has just confirmed that the entry exists, so the subscript does not insert an
      // empty channel.
      alvos << std::make_pair(s, canais[s.slug()]);
    }
    if (alvos.isEmpty()) throw Falha(QStringLiteral("Nenhum servidor MCP conectado oferece ") + palavra + QStringLiteral("."));
  }
  const QString uri = textoDe(argumentos, "uri").trimmed();
  const QString prompt = textoDe(argumentos, "nome").trimmed();
  if (nome == u"mcp_ler_recurso" && uri.isEmpty()) throw Falha(QStringLiteral("Informe \"uri\" (veja mcp_listar_recursos)."));
  if (nome == u"mcp_usar_prompt" && prompt.isEmpty())
    throw Falha(QStringLiteral("Informe \"nome\" do prompt (veja mcp_listar_prompts)."));
  // Prompt arguments are strings in MCP, so other values are converted to text: the number 3 is
  // sent as "3".
  Json argsDoPrompt = Json::object();
  if (argumentos.contains("argumentos") && argumentos["argumentos"].is_object())
    for (auto it = argumentos["argumentos"].begin(); it != argumentos["argumentos"].end(); ++it)
      argsDoPrompt[it.key()] = it.value().is_string() ? it.value().get<std::string>() : json::texto(it.value());
  QStringList nomes;
  for (const auto &[s, c] : alvos) nomes << s.nome;
  // The same sentence is used for the permission request and for the log, so both name the servers
  // and the action alike.
  QString descricao = nomes.join(QStringLiteral(", "));
  if (nome == u"mcp_listar_recursos") descricao += QStringLiteral(": listar recursos");
  else if (nome == u"mcp_ler_recurso") descricao += QStringLiteral(": ler recurso ") + uri;
  else if (nome == u"mcp_listar_prompts") descricao += QStringLiteral(": listar prompts");
  else descricao += QStringLiteral(": usar prompt ") + prompt + QLatin1Char(' ') + resumirArgumentosMcp(argsDoPrompt);
  GUARDADO(eu, co_await _permissoes.exigir(Capacidade::mcp, descricao));
  ResultadoMcp r;
  if (nome == u"mcp_listar_recursos" || nome == u"mcp_listar_prompts") {
    QStringList blocos;
    for (const auto &[s, c] : alvos) {
      QString bloco;
      if (nome == u"mcp_listar_recursos") {
        GUARDADO(eu, bloco = co_await _listarRecursos(s, c));
      } else {
        GUARDADO(eu, bloco = co_await _listarPrompts(s, c));
      }
      blocos << bloco;
    }
    // With several servers their blocks follow one another, each starting with its own heading
    // line.
    r.texto = blocos.join(QStringLiteral("\n\n"));
  } else if (nome == u"mcp_ler_recurso") {
    Json params = Json::object();
    params["uri"] = json::u8(uri);
    // The checks above guarantee exactly one target here, so first() is the server that was asked
    // for.
    GUARDADO(eu, const Json lido = co_await alvos.first().second->chamar(QStringLiteral("resources/read"), params));
    Json itens = Json::array();
    // Each piece is wrapped as a content item of type "resource", the form that
    // conteudoMcpParaOModelo is given for tool results as well.
    if (lido.contains("contents") && lido["contents"].is_array())
      for (const Json &c : lido["contents"])
        if (c.is_object()) itens.push_back(Json{{"type", "resource"}, {"resource", c}});
    r = conteudoMcpParaOModelo(itens);
    // An empty resource gets a sentence of its own, so the model can tell it from a failed
    // reading.
    if (r.texto.isEmpty() && r.imagens.isEmpty()) r.texto = QStringLiteral("O recurso ") + uri + QStringLiteral(" veio vazio.");
  } else {
    Json params = Json::object();
    params["name"] = json::u8(prompt);
    // Without arguments the field is left out of the request.
    if (!argsDoPrompt.empty()) params["arguments"] = argsDoPrompt;
    GUARDADO(eu, const Json resposta = co_await alvos.first().second->chamar(QStringLiteral("prompts/get"), params));
    r = _mensagensDoPrompt(resposta);
  }
  // Reached only when the requests above succeeded; a call that threw leaves no entry in the log.
  GUARDADO(eu, co_await _permissoes.anotar(Capacidade::mcp, descricao, QStringLiteral("executado pela IA")));
  co_return r;
}
