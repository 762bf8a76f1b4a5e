/*
 * Turns "vexora" links into places in the app, turns a long mission's change of state into a
 * notice that links back, and shows or sends such notices. A link is matched by its host, and its
 * ids are tested by pattern before they enter the destination. The links written by
 * eventoDaTarefaLonga have shapes that destinoDoLink reads. PushVexora works through callbacks
 * that may be unset and drops the failures of those it awaits. Registrations run one at a time, in
 * the order asked, by means of two counters and the passoTerminou signal.
 */
#include "sync/push.h"

#include "data/base/guarda.h"
#include "data/base/proximo_sinal.h"
#include "data/base/texto.h"
#include "data/base/traducao.h"
#include "data/preferencias/store.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

using traducao::traduzir;

namespace {

bool casa(const QRegularExpression &re, const QString &s) { return re.match(s).hasMatch(); }

bool ehAba(const QString &s) {
  static const QRegularExpression re(QStringLiteral("^[a-z]{1,20}$"));
  return casa(re, s);
}
bool ehIdDaEquipe(const QString &s) {
  static const QRegularExpression re(QStringLiteral("^[0-9a-f]{32}$"));
  return casa(re, s);
}
bool ehConvite(const QString &s) {
  static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_-]{16,64}$"));
  return casa(re, s);
}
bool ehContaDoMensageiro(const QString &s) {
  static const QRegularExpression re(QStringLiteral("^[a-z]{2,20}:[A-Za-z0-9_.-]{1,80}$"));
  return casa(re, s);
}
bool ehTelefone(const QString &s) {
  static const QRegularExpression re(QStringLiteral("^[0-9]{6,15}$"));
  return casa(re, s);
}
bool ehContato(const QString &s) {
  static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_.@+-]{1,80}$"));
  return ehTelefone(s) || casa(re, s);
}

// Split before decoding, so an encoded "/" stays inside its segment.
QStringList segmentos(const QUrl &u) {
  // The path is read still encoded: "/a%2Fb/c" splits into "a%2Fb" and "c", which then decode to
  // "a/b" and "c". The leading slash goes first, as it would give an empty first segment.
  QString p = u.path(QUrl::FullyEncoded);
  if (p.startsWith(QLatin1Char('/'))) p.remove(0, 1);
  // Splitting an empty text gives one empty segment, so without this line a bare link would fail
  // the isEmpty tests of the callers.
  if (p.isEmpty()) return {};
  QStringList s = p.split(QLatin1Char('/'));
  for (QString &x : s) x = QUrl::fromPercentEncoding(x.toUtf8());
  return s;
}

DestinoDoAviso de(TipoDeDestino tipo) {
  DestinoDoAviso d;
  d.tipo = tipo;
  return d;
}

// The switch has no default, so a compiler that checks enum switches can point out a kind added
// without a name.
QString nomeDe(TipoDeDestino t) {
  switch (t) {
  case TipoDeDestino::conversa: return QStringLiteral("conversa");
  case TipoDeDestino::avisos: return QStringLiteral("avisos");
  case TipoDeDestino::tarefas: return QStringLiteral("tarefas");
  case TipoDeDestino::creditos: return QStringLiteral("creditos");
  case TipoDeDestino::atualizar: return QStringLiteral("atualizar");
  case TipoDeDestino::equipe: return QStringLiteral("equipe");
  case TipoDeDestino::mensagens: return QStringLiteral("mensagens");
  }
  return {};
}

// The invitation is tried first because "convite" would fail the id test further down. No segments
// at all means the team screen itself, while a malformed team id gives no destination.
std::optional<DestinoDoAviso> daEquipe(const QStringList &s) {
  DestinoDoAviso d = de(TipoDeDestino::equipe);
  if (s.size() == 2 && s[0] == QLatin1String("convite") && ehConvite(s[1])) {
    d.convite = s[1];
    return d;
  }
  if (s.isEmpty()) return d;
  if (!ehIdDaEquipe(s[0])) return std::nullopt;
  d.equipeId = s[0];
  // A room that does not fit is dropped and the team kept: an id followed by "/sala/xyz" still
  // opens the team, with salaId absent.
  if (s.size() == 3 && s[1] == QLatin1String("sala") && ehIdDaEquipe(s[2])) d.salaId = s[2];
  return d;
}

} // namespace

bool ehUuidDeConversa(const QString &s) {
  static const QRegularExpression re(QStringLiteral(
      "^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[1-8][0-9a-fA-F]{3}-[89abAB][0-9a-fA-F]{3}-[0-9a-fA-F]{12}$"));
  return casa(re, s);
}

// Shows only the kind, conversation and tab, so destinations that differ in team or contact give
// the same text; operator== tells them apart.
QString DestinoDoAviso::texto() const {
  const QString nulo = QStringLiteral("null");
  return QStringLiteral("DestinoDoAviso(TipoDeDestino.") + nomeDe(tipo) + QStringLiteral(", ") +
         conversaId.value_or(nulo) + QStringLiteral(", ") + aba.value_or(nulo) + QLatin1Char(')');
}

std::optional<DestinoDoAviso> destinoDoLink(const QString &link) {
  // Strict mode leaves a malformed address invalid, where the tolerant one would try to repair it.
  const QUrl u(link.trimmed(), QUrl::StrictMode);
  if (!u.isValid() || u.scheme().compare(QLatin1String("vexora"), Qt::CaseInsensitive) != 0) return std::nullopt;
  // No shape of the table has a user or a port.
  if (!u.userInfo().isEmpty() || u.port() != -1) return std::nullopt;
  const QString host = u.host(QUrl::FullyDecoded).toLower();
  if (host == QLatin1String("avisos")) return de(TipoDeDestino::avisos);
  if (host == QLatin1String("creditos")) return de(TipoDeDestino::creditos);
  if (host == QLatin1String("atualizar")) return de(TipoDeDestino::atualizar);
  const QUrlQuery q(u);
  // A missing or malformed tab only leaves the field absent; the link keeps its destination.
  const auto aba = [&q]() -> std::optional<QString> {
    const QString a = q.queryItemValue(QStringLiteral("aba"), QUrl::FullyDecoded);
    return ehAba(a) ? std::optional<QString>(a) : std::nullopt;
  };
  if (host == QLatin1String("tarefas")) {
    DestinoDoAviso d = de(TipoDeDestino::tarefas);
    d.aba = aba();
    return d;
  }
  const QStringList s = segmentos(u);
  if (host == QLatin1String("equipe")) return daEquipe(s);
  if (host == QLatin1String("conexao")) {
    if (q.queryItemValue(QStringLiteral("provedor"), QUrl::FullyDecoded) == QLatin1String("whatsapp") &&
        q.queryItemValue(QStringLiteral("status"), QUrl::FullyDecoded) == QLatin1String("success"))
      return de(TipoDeDestino::mensagens);
    return std::nullopt;
  }
  if (host == QLatin1String("whatsapp")) {
    if (s.isEmpty()) return de(TipoDeDestino::mensagens);
    if (s.size() != 1 || !ehTelefone(s[0])) return std::nullopt;
    DestinoDoAviso d = de(TipoDeDestino::mensagens);
    d.contato = s[0];
    return d;
  }
  if (host == QLatin1String("mensagens")) {
    if (s.isEmpty()) return de(TipoDeDestino::mensagens);
    // Both segments are required, as in "canal:42/contato_7"; an account without a contact gives
    // no destination.
    if (s.size() != 2 || !ehContaDoMensageiro(s[0]) || !ehContato(s[1])) return std::nullopt;
    DestinoDoAviso d = de(TipoDeDestino::mensagens);
    d.contaMensageiro = s[0];
    d.contato = s[1];
    return d;
  }
  if (host == QLatin1String("conversa")) {
    // Only the first segment counts here; later ones are ignored.
    if (s.isEmpty() || !ehUuidDeConversa(s[0])) return std::nullopt;
    DestinoDoAviso d = de(TipoDeDestino::conversa);
    d.conversaId = s[0];
    d.aba = aba();
    return d;
  }
  return std::nullopt;
}

std::optional<EventoDeTarefaLonga> eventoDaTarefaLonga(const std::optional<QString> &estadoAnterior,
                                                       const MissaoDoAviso &m, const QString &tituloDaConversa) {
  // An absent earlier state differs from any named one, so a mission first seen already paused
  // does give a notice.
  if (estadoAnterior == m.estado) return std::nullopt;
  QString base = tituloDaConversa.trimmed();
  if (base.isEmpty()) base = m.pedido.trimmed();
  const QString texto = texto::cortarCom(base, 80, QStringLiteral("…"));
  const QString passo = texto::cortarCom(m.proximoPasso.trimmed(), 140, QStringLiteral("…"));
  // A mission without a well-formed conversation id links to the task list instead, since
  // destinoDoLink would refuse the conversation link.
  const QString link = ehUuidDeConversa(m.conversaId)
                           ? QStringLiteral("vexora://conversa/") + m.conversaId + QStringLiteral("?aba=longa")
                           : QStringLiteral("vexora://tarefas?aba=longa");
  // Mission "m1" in cycle 3 that pauses gets the key "m1#3#pausada". The same change keeps its
  // key, and with it its notice id, while a new cycle starts another.
  const QString chave = m.id + QLatin1Char('#') + QString::number(m.ciclo);
  const QString passoOuTexto = passo.isEmpty() ? texto : passo;
  if (m.estado == QLatin1String("pausada"))
    return EventoDeTarefaLonga{traduzir(QStringLiteral("Tarefa longa pausada")), passoOuTexto,
                               chave + QStringLiteral("#pausada"), link};
  if (m.estado == QLatin1String("concluida"))
    return EventoDeTarefaLonga{traduzir(QStringLiteral("Tarefa longa concluída")), texto,
                               chave + QStringLiteral("#concluida"), link};
  if (m.estado == QLatin1String("limiteAtingido"))
    return EventoDeTarefaLonga{traduzir(QStringLiteral("Tarefa longa chegou ao limite")),
                               traduzir(QStringLiteral("Toque para revisar e decidir se continua.")),
                               chave + QStringLiteral("#limite"), link};
  if (m.estado == QLatin1String("parada"))
    return EventoDeTarefaLonga{traduzir(QStringLiteral("Tarefa longa interrompida")), passoOuTexto,
                               chave + QStringLiteral("#parada"), link};
  return std::nullopt;
}

PushVexora &PushVexora::instance() {
  // Never deleted, so its destructor does not run while the program's other static objects are
  // being torn down.
  static auto *p = new PushVexora(Store::instance());
  return *p;
}

PushVexora::PushVexora(Store &store, QObject *parent) : QObject(parent), _store(store) {}

QCoro::Task<void> PushVexora::iniciar() { co_return; }

// Each call takes the next number and waits for the one before it. With nothing finished, the
// first call gets 1 and goes on, since 0 + 1 < 1 is false; the second gets 2 and waits for the
// signal that carries 1.
QCoro::Task<void> PushVexora::registrar(bool forcar) {
  Guarda eu(this);
  const quint64 meu = ++_pedidos;
  if (_terminados + 1 < meu) {
    GUARDADO(eu, co_await ProximoSinal(this, &PushVexora::passoTerminou, [meu](quint64 n) { return n + 1 == meu; }));
  }
  if (passoDeRegistro) {
    try {
      GUARDADO(eu, co_await passoDeRegistro(forcar));
    } catch (...) {
      // This object may have gone during the wait; no member may be touched then.
      if (!eu) co_return;
    }
  }
  // Reached after a failed step too, or the calls behind it would wait forever. The counter is set
  // before the signal, so a call made from a slot already sees this step as finished.
  _terminados = meu;
  Q_EMIT passoTerminou(meu);
}

QCoro::Task<void> PushVexora::desregistrar() {
  try {
    co_await _store.setPushRegistro();
  } catch (...) {
  }
}

// A hash of 1234567 leaves 67 and gives 4467. Different keys can share one of the 500 ids.
int PushVexora::idDoAviso(const QString &chave) { return 4400 + int(texto::fnv1a(chave) % 500); }

QCoro::Task<void> PushVexora::avisarDoAparelho(QString chave, QString link, QString texto, QString titulo) {
  Guarda eu(this);
  // With emFrente unset nothing is sent either, as there is no telling whether the person is at
  // the window.
  if (!emFrente || emFrente()) co_return;
  if (mostrarAviso) {
    try {
      GUARDADO(eu, co_await mostrarAviso(titulo, texto, idDoAviso(chave)));
    } catch (...) {
      if (!eu) co_return;
    }
  }
  if (!enviar || !contaAtual || contaAtual().isEmpty()) co_return;
  QString aparelho;
  if (idDoAparelho) {
    try {
      GUARDADO(eu, aparelho = co_await idDoAparelho());
    } catch (...) {
      if (!eu) co_return;
      // Without a device id the event still goes out, with "aparelho_id" empty.
      aparelho.clear();
    }
  }
  Json corpo = Json::object();
  corpo["tipo"] = "tarefa";
  corpo["titulo"] = titulo.toStdString();
  corpo["texto"] = texto.toStdString();
  corpo["link"] = link.toStdString();
  corpo["chave"] = chave.toStdString();
  corpo["aparelho_id"] = aparelho.toStdString();
  try {
    co_await enviar(QByteArrayLiteral("POST"), QStringLiteral("evento"), std::move(corpo));
  } catch (...) {
  }
}
