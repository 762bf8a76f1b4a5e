// Push on the account: what the push service asks of the signed-in account,
// and the long missions' notices for the desktop and the other devices.
#include "core/conversa/app_state.h"
#include "core/conversa/vigia_de_tarefas_longas.h"
#include "data/base/erros.h"
#include "sync/push.h"
#include "sync/qb_sync.h"

#include <QPointer>

using namespace std::chrono_literals;

// Turns state changes of long missions into notices, and connects the push service to the
// signed-in account. The watcher remembers the last state seen for each mission; its first pass
// only records that baseline, and later passes compare against it to build events. _ligarPush
// fills in the push callbacks, builds the watcher once and chains it to the mission listener. An
// event then goes through _avisarDaMissao, which adjusts its link before handing it to the push
// service.
void VigiaDeTarefasLongas::conferir() {
  const QList<MissaoDoAviso> lista = missoes ? missoes() : QList<MissaoDoAviso>();
  if (!preparada) {
    for (const MissaoDoAviso &m : lista) estados.insert(m.id, m.estado);
    preparada = true;
    return;
  }
  for (const MissaoDoAviso &m : lista) {
    std::optional<QString> anterior;
    if (const auto it = estados.constFind(m.id); it != estados.constEnd()) anterior = *it;
    // Recorded before any notice is decided, so the next pass compares with this state and the
    // same change is not offered twice.
    estados.insert(m.id, m.estado);
    // A mission first seen after the baseline can raise a notice only if it is "ativa"; one that
    // first appears in another state is just recorded.
    if (!anterior && m.estado != QLatin1String("ativa")) continue;
    const QString titulo = tituloDaConversa ? tituloDaConversa(m.conversaId) : QString();
    if (const auto e = eventoDaTarefaLonga(anterior, m, titulo); e && avisar) avisar(*e);
  }
}

namespace {

// The call is its own coroutine, so nothing it holds belongs to the
// callback that started it.
QCoro::Task<Json> enviarPelaConta(QPointer<AppState> estado, QByteArray metodo, QString caminho, Json corpo) {
  const std::optional<ProviderProfile> perfil = estado ? estado->syncProvider() : std::nullopt;
  if (!perfil || !estado->conta) throw ErroDeEstado(QStringLiteral("sem conta"));
  const QString chave = co_await estado->keyOf(perfil->id);
  QbSync cliente(perfil->baseUrl, chave, 20s);
  co_return co_await cliente.push(std::move(metodo), std::move(caminho), std::move(corpo));
}

} // namespace

void AppState::_ligarPush() {
  PushVexora &p = push ? *push : PushVexora::instance();
  QPointer<AppState> eu(this);
  p.enviar = [eu](QByteArray metodo, QString caminho, Json corpo) {
    return enviarPelaConta(eu, std::move(metodo), std::move(caminho), std::move(corpo));
  };
  p.contaAtual = [eu]() -> QString {
    if (!eu || !eu->conta) return {};
    return eu->conta->id;
  };
  p.idDoAparelho = [eu]() -> QCoro::Task<QString> {
    if (!eu) return []() -> QCoro::Task<QString> { co_return QString(); }();
    return eu->vizinhos.conta.garantirIdAparelho();
  };
  p.emFrente = [eu] { return !eu || eu->emPrimeiroPlano; };
  // The callbacks above are set again on each call, but a second watcher would wrap the listener
  // once more and check twice per change.
  if (vigiaDeTarefasLongas) return;

  vigiaDeTarefasLongas = std::make_shared<VigiaDeTarefasLongas>(
      [eu] { return eu ? eu->vizinhos.tarefas.missoesLongas() : QList<MissaoDoAviso>(); },
      [eu](EventoDeTarefaLonga e) {
        if (eu) eu->_avisarDaMissao(e);
      },
      [eu](QString conversaId) -> QString {
        if (!eu) return {};
        for (const Conversation &c : eu->conversations)
          if (c.id == conversaId) return c.title;
        return {};
      });
  // Takes the baseline before the listener is set, so missions already there raise no notice.
  vigiaDeTarefasLongas->conferir();
  // The missions' one listener runs the watcher after the state's own work.
  std::weak_ptr<VigiaDeTarefasLongas> vigia = vigiaDeTarefasLongas;
  _aoMudarMissoesLongas = [antes = std::move(_aoMudarMissoesLongas), vigia] {
    if (antes) antes();
    if (const auto v = vigia.lock()) v->conferir();
  };
  vizinhos.tarefas.observarMissoesLongas(_aoMudarMissoesLongas);
}

void AppState::_avisarDaMissao(const EventoDeTarefaLonga &e) {
  QString link = e.link;
  for (const Conversation &c : conversations) {
    if (!c.remoteId || c.remoteId->isEmpty()) continue;
    const QString local = QLatin1Char('/') + c.id;
    const qsizetype onde = link.indexOf(local);
    if (onde < 0) continue;
    // With local id "c1" and remote id "r9", a link holding "/c1" now holds "/r9"; with no match
    // the link goes out unchanged.
    link.replace(onde, local.size(), QLatin1Char('/') + *c.remoteId);
    break;
  }
  PushVexora &p = push ? *push : PushVexora::instance();
  p.avisarDoAparelho(e.chave, link, e.texto, e.titulo);
}
