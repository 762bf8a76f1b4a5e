#include "core/conversa/sincronia.h"

#include "core/conversa/app_state.h"
#include "core/conversa/retomada_duravel.h"
#include "data/base/console.h"
#include "data/base/guarda.h"
#include "data/base/texto.h"
#include "llm/imagens.h"
#include "llm/llm_exception.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace sincronia {

namespace {

constexpr qint64 kTrintaDias = 2'592'000;
constexpr qint64 kUmAno = 31'536'000;
constexpr qsizetype kMaisAusentes = 2000;
constexpr qsizetype kMaisLapides = 10000;

// The newest `teto` entries of a map of stamps.
QMap<QString, qint64> osMaisNovos(const QMap<QString, qint64> &mapa, qsizetype teto) {
  if (mapa.size() <= teto) return mapa;
  QList<std::pair<QString, qint64>> lista;
  for (auto it = mapa.cbegin(); it != mapa.cend(); ++it) lista.append({it.key(), it.value()});
  std::stable_sort(lista.begin(), lista.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
  QMap<QString, qint64> r;
  for (qsizetype i = 0; i < teto; ++i) r.insert(lista[i].first, lista[i].second);
  return r;
}

} // namespace

QString identidadeDoEspelho(const Conversation &c) {
  const QString remoto = c.remoteId.value_or(QString()).trimmed();
  return c.sincroniza && !remoto.isEmpty() ? remoto : c.id;
}

bool paginaAlcancouUltimoSync(const QList<QbConversation> &pagina, qint64 lastSyncMs) {
  return lastSyncMs > 0 && !pagina.isEmpty() && lastSyncMs / 1000 >= pagina.last().updatedAt;
}

int idDoAvisoDeConversaNova(const QString &remoteId) { return 5000 + int(texto::fnv1a(remoteId) % 2000u); }

QStringList idsDeProjetosAusentes(const QList<Conversation> &locais, const QMap<QString, QString> &pastasDaConta) {
  QSet<QString> conhecidos;
  for (const Conversation &c : locais) {
    conhecidos.insert(c.id);
    const QString r = c.remoteId.value_or(QString()).trimmed();
    if (!r.isEmpty()) conhecidos.insert(r);
  }
  QStringList ids;
  for (auto it = pastasDaConta.cbegin(); it != pastasDaConta.cend(); ++it)
    if (!it.value().trimmed().isEmpty() && !conhecidos.contains(it.key())) ids << it.key();
  return ids;
}

QString origemAoReconstruir(const QString &origemLocal, const QString &origemRemota) {
  return !origemRemota.isEmpty() ? origemRemota : origemLocal;
}

QString origemRemotaAoReconstruir(const QString &clientId, const QString &localId, const QString &remoteId,
                                  const QString &origemRemotaLocal) {
  if (!origemRemotaLocal.isEmpty()) return origemRemotaLocal;
  if (!clientId.isEmpty() && clientId == localId) return QString();
  return remoteId;
}

bool codigoAoReconstruir(bool qb, const QString &projeto) { return !projeto.trimmed().isEmpty() && !qb; }

MedidoLocal::MedidoLocal(QList<Message> mensagens) : _lista(std::move(mensagens)) {
  for (qsizetype i = 0; i < _lista.size(); ++i) _porId.insert(_lista[i].id, i);
}

const Message *MedidoLocal::casar(const QString &id, const QString &role) {
  const auto it = _porId.constFind(id);
  if (it != _porId.cend()) {
    ++_posicao;
    return &_lista[*it];
  }
  if (_posicao < 0 || _posicao >= _lista.size()) {
    ++_posicao;
    return nullptr;
  }
  const Message *m = &_lista[_posicao];
  ++_posicao;
  return m->role == role ? m : nullptr;
}

void preservarMetadadosLocais(Message &nova, Message *local) {
  if (!local) return;
  if (!nova.parentId) nova.parentId = local->parentId;
  if (nova.reasoning.isEmpty()) nova.reasoning = local->reasoning;
  if (!nova.tokensIn) nova.tokensIn = local->tokensIn;
  if (!nova.tokensOut) nova.tokensOut = local->tokensOut;
  if (!nova.duracaoMs) nova.duracaoMs = local->duracaoMs;
  if (nova.sources.isEmpty() && !local->sources.isEmpty()) nova.sources = local->sources;
  if (nova.acoes.isEmpty() && !local->acoes.isEmpty()) nova.acoes = local->acoes;
  reconciliarConclusaoRemota(nova, *local);
  if (!nova.execucao) nova.execucao = local->execucao;
  nova.compacted = nova.compacted || local->compacted;
}

std::optional<qint64> revisaoDoConflito(const LlmException &e) {
  if (e.status != 409) return std::nullopt;
  QString mensagem;
  if (e.detalhes && e.detalhes->is_object()) {
    const auto it = e.detalhes->find("message");
    if (it != e.detalhes->end() && it->is_string()) mensagem = QString::fromStdString(it->get<std::string>());
  }
  static const QRegularExpression re(QStringLiteral("revis[aã]o\\s*\\(?\\s*(\\d+)"));
  const QRegularExpressionMatch m = re.match(mensagem);
  if (!m.hasMatch()) return std::nullopt;
  bool ok = false;
  const qint64 n = m.captured(1).toLongLong(&ok);
  return ok ? std::optional<qint64>(n) : std::nullopt;
}

QMap<QString, qint64> marcarAusente(QMap<QString, qint64> mapa, const QString &id, qint64 agoraSeg) {
  QMap<QString, qint64> r;
  for (auto it = mapa.cbegin(); it != mapa.cend(); ++it)
    if (it.value() >= agoraSeg - kTrintaDias) r.insert(it.key(), it.value());
  r.insert(id, agoraSeg);
  return osMaisNovos(r, kMaisAusentes);
}

bool contemAusente(const QMap<QString, qint64> &mapa, const QString &id, qint64 agoraSeg) {
  const auto it = mapa.constFind(id);
  return it != mapa.cend() && *it >= agoraSeg - kTrintaDias;
}

bool idRemotoFoiApagado(const QMap<QString, qint64> &lapides, const QString &remoteId) {
  return !remoteId.isEmpty() && lapides.contains(QStringLiteral("r:") + remoteId);
}

bool conversaRemotaFoiApagada(const QMap<QString, qint64> &lapides, const QbConversation &r) {
  return idRemotoFoiApagado(lapides, r.id) ||
         (!r.clientId.isEmpty() && lapides.contains(QStringLiteral("c:") + r.clientId));
}

QMap<QString, qint64> guardarLapides(QMap<QString, qint64> lapides, const QString &localId, const QString &remoteId,
                                     qint64 deletedAt, qint64 agoraSeg) {
  QMap<QString, qint64> r;
  for (auto it = lapides.cbegin(); it != lapides.cend(); ++it)
    if (it.value() >= agoraSeg - kUmAno) r.insert(it.key(), it.value());
  const qint64 em = deletedAt >= 1 ? deletedAt : agoraSeg;
  if (!localId.isEmpty()) r.insert(QStringLiteral("c:") + localId, em);
  if (!remoteId.isEmpty()) r.insert(QStringLiteral("r:") + remoteId, em);
  return osMaisNovos(r, kMaisLapides);
}

bool arquivoDaNuvemAceito(const QbCloudFile &f) {
  static const QRegularExpression id(QStringLiteral("^[a-f0-9]{32}$"));
  return id.match(f.id).hasMatch();
}

bool imagemEmLinhaAceita(const QString &dataUrl) {
  // Base64 grows by a third: anything longer cannot decode below the bound.
  return dataUrl.startsWith(QLatin1String("data:image/")) && dataUrl.size() <= imagens::kLimiteRemota / 3 * 4 + 128;
}

QString textoDaMensagemRemota(const QString &conteudo, bool comPartes, const QStringList &fontes) {
  QString t = conteudo;
  if (comPartes) {
    static const QRegularExpression marcador(QStringLiteral("(^|\\n)\\[imagem\\]\\s*(?=\\n|$)"));
    t.replace(marcador, QString());
    t = t.trimmed();
  }
  if (!fontes.isEmpty()) t = textoSemAImagemAnexada(t, fontes).trimmed();
  return t;
}

namespace {
qint64 agoraSeg() { return QDateTime::currentSecsSinceEpoch(); }
QString textoDe(const std::exception &e) {
  if (const auto *l = dynamic_cast<const LlmException *>(&e)) return l->mensagem;
  return QString::fromUtf8(e.what());
}
} // namespace

QCoro::Task<void> marcarRemotaAusente(AppState &estado, QString id) {
  if (id.isEmpty()) co_return;
  console::escrever(QStringLiteral("sync"), QStringLiteral("conversa ") + id +
                                                QStringLiteral(" não existe no servidor; paro de pedir"));
  co_await estado.store.setConversasAusentesNoServidor(
      marcarAusente(estado.store.conversasAusentesNoServidor(), id, agoraSeg()));
}

QCoro::Task<void> desmarcarRemotaAusente(AppState &estado, QString id) {
  QMap<QString, qint64> mapa = estado.store.conversasAusentesNoServidor();
  if (!mapa.contains(id)) co_return;
  mapa.remove(id);
  co_await estado.store.setConversasAusentesNoServidor(mapa);
}

bool remotaAusente(AppState &estado, const QString &id) {
  return contemAusente(estado.store.conversasAusentesNoServidor(), id, agoraSeg());
}

QCoro::Task<bool> aplicarExclusaoRemota(AppState &estado, QbDeletedConversation d) {
  if (d.id.isEmpty()) co_return false;
  Guarda eu(&estado, false);
  GUARDADO(eu, std::optional<Conversation> local = co_await estado.db.byRemoteId(d.id));
  if (!local && !d.clientId.isEmpty()) {
    GUARDADO(eu, local = co_await estado.db.getConversation(d.clientId));
  }
  if (!local) {
    GUARDADO(eu, co_await estado.store.setConversasApagadas(
                     guardarLapides(estado.store.conversasApagadas(), d.clientId, d.id, d.deletedAt, agoraSeg())));
    co_return false;
  }
  if (!local->sincroniza) co_return false;
  GUARDADO(eu, co_await estado.store.setConversasApagadas(
                   guardarLapides(estado.store.conversasApagadas(), local->id, d.id, 0, agoraSeg())));
  GUARDADO(eu, const bool apagou = co_await estado.deleteConversation(local->id));
  co_return apagou;
}

QCoro::Task<std::optional<QbConversation>> patchComRevisao(AppState &estado, QString remoteId, EscritaRemota escrever,
                                                           qint64 revisaoLocal, LeituraDaRevisao lerRevisao,
                                                           QString rotulo, std::function<void()> aoDesistir) {
  Guarda eu(&estado, std::optional<QbConversation>());
  std::optional<qint64> conflito;
  bool houveConflito = false;
  try {
    auto primeira = escrever(revisaoLocal >= 1 ? std::optional<qint64>(revisaoLocal) : std::nullopt);
    GUARDADO(eu, QbConversation r = co_await primeira);
    co_return r;
  } catch (const LlmException &e) {
    if (!eu) co_return std::nullopt;
    if (e.status == 404) {
      houveConflito = false;
    } else if (e.status == 409) {
      houveConflito = true;
      conflito = revisaoDoConflito(e);
    } else {
      console::escrever(QStringLiteral("sync"), QStringLiteral("nao atualizei ") + rotulo + QStringLiteral(" remoto: ") +
                                                    e.mensagem);
      co_return std::nullopt;
    }
  } catch (const std::exception &e) {
    if (!eu) co_return std::nullopt;
    console::escrever(QStringLiteral("sync"), QStringLiteral("nao atualizei ") + rotulo + QStringLiteral(" remoto: ") +
                                                  textoDe(e));
    co_return std::nullopt;
  }
  if (!houveConflito) {
    GUARDADO(eu, co_await marcarRemotaAusente(estado, remoteId));
    co_return std::nullopt;
  }
  bool ausente = false;
  QString desisto;
  try {
    if (!conflito) {
      auto leitura = lerRevisao();
      GUARDADO(eu, const qint64 lida = co_await leitura);
      conflito = lida;
    }
    auto segunda = escrever(conflito);
    GUARDADO(eu, QbConversation r = co_await segunda);
    co_return r;
  } catch (const LlmException &e) {
    if (!eu) co_return std::nullopt;
    ausente = e.status == 404;
    desisto = e.mensagem;
  } catch (const std::exception &e) {
    if (!eu) co_return std::nullopt;
    desisto = textoDe(e);
  }
  if (ausente) {
    GUARDADO(eu, co_await marcarRemotaAusente(estado, remoteId));
  } else if (aoDesistir) {
    aoDesistir();
  }
  console::escrever(QStringLiteral("sync"), rotulo + QStringLiteral(" remoto em conflito de novo; desisto: ") + desisto);
  co_return std::nullopt;
}

} // namespace sincronia
