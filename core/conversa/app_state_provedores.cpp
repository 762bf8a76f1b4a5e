#include "core/conversa/app_state.h"

#include "data/base/console.h"

#include "core/conversa/traducao.h"

#include "data/base/guarda.h"
#include "data/base/texto.h"
#include "data/registros/presets.h"

#include "llm/llm_transport.h"

#include <QDebug>

QCoro::Task<QStringList> modelosPeloTransporte(ProviderProfile &perfil, QString chave) {
  PerfilDoTransporte doTransporte = PerfilDoTransporte::deJson(perfil.toJson());
  auto transporte = transportFor(doTransporte);
  QStringList modelos = co_await transporte->models(chave, doTransporte);
  perfil.model = doTransporte.model;
  perfil.modelInfo = doTransporte.modelInfo;
  co_return modelos;
}

namespace {
bool temPreset(const ProviderProfile &p, const char *id) {
  return p.presetId && *p.presetId == QLatin1String(id);
}
} // namespace

QCoro::Task<QString> AppState::keyOf(QString providerId) {
  if (auto it = chavesDaSessao.constFind(providerId); it != chavesDaSessao.constEnd())
    co_return QString(*it); // a copy: QCoro 0.8 moves from an lvalue given to co_return
  auto chave = co_await store.readKey(providerId);
  co_return chave.value_or(QString());
}

std::optional<ProviderProfile> AppState::activeProvider() {
  if (providers.isEmpty()) return std::nullopt;
  const QString id = current ? current->providerId : store.activeProviderId().value_or(QString());
  for (const auto &p : providers)
    if (p.id == id) return p;
  return providers.first();
}

std::optional<ProviderProfile> AppState::provedorDaConversa(const std::optional<Conversation> &c) {
  const QString id = c ? c->providerId : QString();
  for (const auto &p : providers)
    if (p.id == id) return p;
  return activeProvider();
}

QCoro::Task<void> AppState::setActiveProvider(QString id) {
  co_await store.setActiveProvider(id);
  notifyListeners();
}

QCoro::Task<void> AppState::salvarProvedores() {
  co_await store.saveProviders(providers);
  notifyListeners();
}

QCoro::Task<void> AppState::saveProvider(ProviderProfile p, std::optional<QString> apiKey) {
  Guarda eu(this);
  // One step: the key first (a vault that refuses leaves nothing stored),
  // then the list on disk; when the list cannot be written the list and the
  // key go back to what they were, so no key is left without its profile.
  std::optional<QString> chaveAnterior;
  if (apiKey) {
    GUARDADO(eu, chaveAnterior = co_await store.readKey(p.id));
    GUARDADO(eu, co_await store.writeKey(p.id, apiKey->trimmed()));
    // A new key may be another account's.
    esquecerAvisos();
  }
  const QList<ProviderProfile> antes = providers;
  bool trocou = false;
  for (auto &existente : providers) {
    if (existente.id == p.id) {
      existente = p;
      trocou = true;
      break;
    }
  }
  if (!trocou) providers << p;
  std::exception_ptr falha;
  try {
    GUARDADO(eu, co_await store.saveProviders(providers));
    GUARDADO(eu, co_await store.gravadoSemFalha());
  } catch (...) {
    falha = std::current_exception();
  }
  if (falha) {
    providers = antes;
    if (apiKey) {
      try {
        if (chaveAnterior) {
          GUARDADO(eu, co_await store.writeKey(p.id, *chaveAnterior));
        } else {
          GUARDADO(eu, co_await store.deleteKey(p.id));
        }
      } catch (const std::exception &e) {
        console::escrever(QStringLiteral("provedores"),
                          QStringLiteral("a chave de ") + p.id + QStringLiteral(" não voltou ao que era: ") +
                              QString::fromUtf8(e.what()));
      }
    }
    // The list on disk is as it was: the store's memory follows it again.
    try {
      GUARDADO(eu, co_await store.saveProviders(providers));
    } catch (...) {
    }
    notifyListeners();
    std::rethrow_exception(falha);
  }
  if (!store.activeProviderId()) {
    GUARDADO(eu, co_await store.setActiveProvider(p.id));
  }
  notifyListeners();
  if (p.qbSync && store.autoSync() && !sincronizando) {
    [](Guarda<AppState> eu) -> QCoro::Task<void> {
      GUARDADO(eu, co_await eu->vizinhos.conta.carregarConta(true));
      GUARDADO(eu, co_await eu->vizinhos.conta.sincronizarMcps());
      GUARDADO(eu, co_await eu->vizinhos.conta.sincronizar(2));
      co_await eu->vizinhos.conta.ligarEventos();
    }(eu);
  } else if (p.qbSync && store.tempoReal()) {
    vizinhos.conta.ligarEventos();
  }
}

QCoro::Task<void> AppState::removeProvider(QString id) {
  QList<ProviderProfile> restantes;
  for (const auto &p : providers)
    if (p.id != id) restantes << p;
  providers = restantes;
  esquecerAvisos();
  co_await store.saveProviders(providers);
  co_await store.deleteKey(id);
  notifyListeners();
}

QCoro::Task<QStringList> AppState::fetchModels(ProviderProfile p) {
  Guarda eu(this, QStringList());
  GUARDADO(eu, const QString chave = co_await keyOf(p.id));
  GUARDADO(eu, const QStringList modelos = co_await vizinhos.provedores.modelosDoProvedor(p, chave));
  p.models = modelos;
  // A profile saved without a model would refuse every message: it takes
  // the first one the server lists.
  if (p.model.trimmed().isEmpty() && !modelos.isEmpty()) p.model = modelos.first();
  GUARDADO(eu, co_await detectarCapacidades(p, chave));
  for (auto &existente : providers)
    if (existente.id == p.id) existente = p;
  GUARDADO(eu, co_await store.saveProviders(providers));
  notifyListeners();
  if (p.qbSync && store.tempoReal()) vizinhos.conta.ligarEventos();
  co_return modelos;
}

QCoro::Task<void> AppState::detectarCapacidades(ProviderProfile &p, QString chave) {
  if (p.kind != ProviderKind::openai || chave.isEmpty()) {
    p.qbSync = false;
    co_return;
  }
  const auto disponibilidade = co_await vizinhos.conta.sondarConta(p, chave);
  const bool daCasa = ehDaCasa(p);
  const auto [qbSync, guest] = regras::estadoDaContaAposSondagem(
      store.contaLocal(), p.qbSync, p.guestAccess, daCasa, disponibilidade);
  p.qbSync = qbSync;
  p.guestAccess = guest;
  if (guest && daCasa) {
    p.supportsWeb = true;
    p.supportsImageGeneration = true;
  }
}

QCoro::Task<void> AppState::revisarCapacidades() {
  Guarda eu(this);
  bool mudou = false;
  const QList<ProviderProfile> copia = providers;
  for (const ProviderProfile &original : copia) {
    if (original.kind != ProviderKind::openai) continue;
    GUARDADO(eu, const QString chave = co_await keyOf(original.id));
    if (chave.isEmpty()) continue;
    ProviderProfile p = original;
    GUARDADO(eu, co_await detectarCapacidades(p, chave));
    if (p.qbSync != original.qbSync || p.guestAccess != original.guestAccess ||
        p.supportsWeb != original.supportsWeb ||
        p.supportsImageGeneration != original.supportsImageGeneration) {
      mudou = true;
      for (auto &existente : providers)
        if (existente.id == p.id) existente = p;
    }
  }
  if (!mudou) co_return;
  GUARDADO(eu, co_await store.saveProviders(providers));
  notifyListeners();
}

QCoro::Task<QString> AppState::identidadeDaChave(ProviderProfile p) {
  const QString chave = co_await keyOf(p.id);
  auto bool_ = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
  co_return QStringList{p.id, p.baseUrl, bool_(p.qbSync), bool_(p.guestAccess),
                        QString::number(texto::fnv1a(chave), 16)}
      .join(QLatin1Char('|'));
}

bool AppState::ehDaCasa(const ProviderProfile &p) {
  if (p.builtin) return true;
  const auto casa = provedorDaCasa();
  return casa && casa->id == p.id;
}

std::optional<ProviderProfile> AppState::provedorDaCasa() {
  for (const auto &p : providers)
    if (temPreset(p, "vexora")) return p;
  return std::nullopt;
}

std::optional<ProviderProfile> AppState::syncProvider() {
  for (const auto &p : providers)
    if (p.qbSync) return p;
  return std::nullopt;
}

std::optional<ProviderProfile> AppState::motorDeReserva() {
  auto candidato = [](const ProviderProfile &p) {
    return !provedoresQueSaemDoAr.contains(p.id) && !p.model.trimmed().isEmpty();
  };
  for (const auto &p : providers)
    if (temPreset(p, "vexora") && candidato(p)) return p;
  if (const auto ativo = store.activeProviderId()) {
    for (const auto &p : providers)
      if (p.id == *ativo && candidato(p)) return p;
  }
  for (const auto &p : providers)
    if (candidato(p)) return p;
  return std::nullopt;
}

bool AppState::conversaSemMotor(const std::optional<Conversation> &c) {
  if (!c || !provedoresQueSaemDoAr.contains(c->providerId)) return false;
  for (const auto &p : providers)
    if (p.id == c->providerId) return false;
  return true;
}

QCoro::Task<int> AppState::realocarConversasDoProvedor(QString aviso, QString recusa) {
  Guarda eu(this, 0);
  const QString local = QStringLiteral("vexora-local");
  QList<Conversation> alvo;
  for (const auto &c : conversations) {
    if (c.providerId != local) continue;
    bool ja = false;
    for (const auto &a : alvo) ja = ja || a.id == c.id;
    if (!ja) alvo << c;
  }
  if (current && current->providerId == local) {
    bool trocou = false;
    for (auto &a : alvo) {
      if (a.id == current->id) {
        a = *current;
        trocou = true;
      }
    }
    if (!trocou) alvo << *current;
  }
  int movidas = 0;
  for (auto &c : alvo) {
    GUARDADO(eu, const bool movida = co_await _realocarConversa(c, aviso, recusa));
    if (movida) ++movidas;
  }
  notifyListeners();
  co_return movidas;
}

QCoro::Task<bool> AppState::_realocarConversa(Conversation &c, QString aviso, QString recusa) {
  const auto reserva = motorDeReserva();
  if (!reserva) {
    _avisosDoMotor.insert(c.id, recusa);
    co_return false;
  }
  const QString id = c.id;
  c.providerId = reserva->id;
  c.model = reserva->model;
  if (current && current->id == id) {
    current->providerId = reserva->id;
    current->model = reserva->model;
  }
  for (auto &l : conversations) {
    if (l.id == id) {
      l.providerId = reserva->id;
      l.model = reserva->model;
    }
  }
  if (temPreset(*reserva, "vexora")) _avisosDoMotor.insert(id, aviso);
  else
    _avisosDoMotor.insert(id, traduzir("IA local desligada — continuando em {nome}.")
                                  .replace(QStringLiteral("{nome}"), reserva->name));
  Guarda eu(this, true);
  const QString provedor = reserva->id;
  const QString modelo = reserva->model;
  GUARDADO(eu, auto linha = co_await db.getConversation(id));
  if (linha) {
    linha->providerId = provedor;
    linha->model = modelo;
    GUARDADO(eu, co_await gravarConversa(*linha));
    vizinhos.conta.sincronizarModeloDaConversa(id);
  }
  co_return true;
}

std::optional<QString> AppState::avisoDoMotor(const std::optional<QString> &conversaId) {
  if (!conversaId) return std::nullopt;
  auto it = _avisosDoMotor.constFind(*conversaId);
  if (it == _avisosDoMotor.constEnd()) return std::nullopt;
  return *it;
}

void AppState::dispensarAvisoDoMotor(const std::optional<QString> &conversaId) {
  if (!conversaId) return;
  if (_avisosDoMotor.remove(*conversaId) > 0) notifyListeners();
}

QCoro::Task<void> AppState::_acertarMotorDe(Conversation &c, std::optional<bool> modoCodigo) {
  const bool codigo = modoCodigo.value_or(modoCodigoDe(c));
  const auto corrigido = regras::motorDaCasaCorrigido(c.model, codigo);
  if (!corrigido) co_return;
  c.model = *corrigido;
  QString provedor = c.providerId;
  if (provedor.isEmpty()) {
    const auto ativo = activeProvider();
    provedor = ativo ? ativo->id : QString();
  }
  co_await updateConversationModel(c.id, *corrigido, provedor);
}

QCoro::Task<void> AppState::updateConversationModel(QString conversaId, QString model,
                                                    QString providerId) {
  Guarda eu(this);
  GUARDADO(eu, auto linha = co_await db.getConversation(conversaId));
  if (!linha) co_return;
  linha->providerId = providerId;
  linha->model = model;
  linha->updatedAt = nowMs();
  GUARDADO(eu, co_await gravarConversa(*linha));
  if (current && current->id == conversaId) {
    current->providerId = providerId;
    current->model = model;
    current->updatedAt = linha->updatedAt;
  }
  GUARDADO(eu, co_await vizinhos.conta.refreshConversations());
  notifyListeners();
  vizinhos.conta.sincronizarModeloDaConversa(conversaId);
}

std::optional<std::pair<QString, QString>> AppState::statusDoModelo(const ProviderProfile &p,
                                                                    const QString &model) {
  const std::string chave = json::u8(model);
  if (!p.modelInfo.is_object() || !p.modelInfo.contains(chave)) return std::nullopt;
  const Json &info = p.modelInfo[chave];
  if (!info.is_object() || !info.contains("status")) return std::nullopt;
  const QString s =
      info["status"].is_string() ? json::str(info, "status") : json::qtexto(info["status"]);
  if (s.isEmpty()) return std::nullopt;
  QString dica = json::str(info, "status_hint");
  if (dica.isEmpty()) dica = json::str(info, "routes_to");
  return std::pair{s, dica};
}

QString AppState::rotuloDoModelo(const QString &model,
                                 const std::optional<QString> &provedorPreset) {
  if (model.isEmpty()) return model;
  const auto ativo = activeProvider();
  const QString preset =
      provedorPreset ? *provedorPreset : (ativo && ativo->presetId ? *ativo->presetId : QString());
  std::optional<ProviderProfile> perfil;
  if (provedorPreset) {
    for (const auto &p : providers)
      if (p.presetId && *p.presetId == *provedorPreset) {
        perfil = p;
        break;
      }
  } else {
    perfil = ativo;
  }
  auto entrada = [&]() -> Json {
    if (!perfil || !perfil->modelInfo.is_object()) return Json();
    auto it = perfil->modelInfo.find(json::u8(model));
    return it != perfil->modelInfo.end() && it->is_object() ? *it : Json();
  }();
  QString rotulo = entrada.is_object() ? json::str(entrada, "rotulo").trimmed() : QString();
  if (rotulo.isEmpty()) {
    if (auto fixo = regras::rotuloFixoDoModelo(model)) rotulo = *fixo;
    else {
      const QString legivel = vizinhos.provedores.nomeLegivelDeModeloOficial(model);
      rotulo = legivel.isEmpty() ? model : legivel;
    }
  }
  if (preset != QLatin1String("vexora")) return rotulo;
  if (vizinhos.conta.souAdmin()) return rotulo;
  if (entrada.is_object() && json::booleano(entrada, "nome_publico")) return rotulo;
  const QString n = rotulo.trimmed().toLower();
  if (n == QLatin1String("vexora") || n == QLatin1String("vexora 1.0") ||
      n == QLatin1String("qb suporte") || n == QLatin1String("borvela"))
    return rotulo;
  return QStringLiteral("Vexora 1.0");
}

QCoro::Task<void> AppState::_registrarTrocaDeMotor(RotaDeMotor anterior,
                                                   std::shared_ptr<Message> resposta, QString motivo,
                                                   RotaDeMotor nova, SessaoDeConversa &s) {
  if (!resposta->execucao) co_return;
  ExecucaoDaTarefa &e = *resposta->execucao;
  TrocaDeMotor troca;
  troca.provedorAnterior = anterior.profile.id;
  troca.modeloAnterior = anterior.modelo;
  troca.provedorNovo = nova.profile.id;
  troca.modeloNovo = nova.modelo;
  troca.motivo = motivo;
  troca.ocorreuEm = nowMs();
  QList<TrocaDeMotor> trocas = e.trocasDeMotor;
  trocas << troca;
  e.trocasDeMotor = trocas;
  e.etapa = QStringLiteral("recuperando");
  e.pendencias.clear();
  e.atualizadaEm = troca.ocorreuEm;
  resposta->model = nova.modelo;
  Guarda eu(this);
  GUARDADO(eu, co_await _persistirMensagemAgora(s, resposta));
  _schedulePaint(s);
}
