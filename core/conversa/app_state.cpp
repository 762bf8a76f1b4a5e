#include "core/conversa/app_state.h"

#include "core/config/cerebro.h"

#include <QDateTime>
#include <QUuid>

QStringList AppState::frasesJaLegiveis;
QHash<QString, QString> AppState::chavesDaSessao;
QSet<QString> AppState::provedoresQueSaemDoAr;

QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }
qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

AppState::AppState(Store &store, Db &db, Vizinhos vizinhos, Temporizacao temporizacao, Pausa pausa,
                   TemposDoEstado tempos, QObject *parent)
    : QObject(parent), store(store), db(db), vizinhos(std::move(vizinhos)),
      _temporizacao(std::move(temporizacao)), _pausa(std::move(pausa)), _tempos(tempos) {}

AppState::~AppState() = default;

AppState &AppState::instance() {
  static AppState *unico = new AppState(Store::instance(), Db::instance());
  return *unico;
}

QString AppState::contaDasConversas() { return store.contaLocal().trimmed().toLower(); }

qint64 AppState::_instanteDepois(qint64 maior) {
  const qint64 agora = nowMs();
  return agora > maior ? agora : maior + 1;
}

qint64 AppState::_maiorInstante(const QList<Message> &lista) {
  qint64 maior = 0;
  for (const Message &m : lista) maior = std::max(maior, m.createdAt);
  return maior;
}

qint64 AppState::_instanteDepoisDe(const QList<Message> &lista) { return _instanteDepois(_maiorInstante(lista)); }

Message AppState::_mensagemDoUsuario(const QString &conversaId, const QString &texto,
                                     const QList<ContentPart> &anexos,
                                     qint64 ultimoInstante) {
  Message m;
  m.id = newId();
  m.conversationId = conversaId;
  m.role = QStringLiteral("user");
  if (!texto.isEmpty()) m.parts << ContentPart::text(texto);
  m.parts << anexos;
  m.status = QStringLiteral("completed");
  m.createdAt = _instanteDepois(ultimoInstante);
  m.updatedAt = nowMs();
  m.syncState = QStringLiteral("local");
  return m;
}

QString AppState::erroParaTela(const std::optional<QString> &erro) {
  return regras::erroParaTela(erro, vizinhos.conta.souAdmin(), frasesJaLegiveis);
}
