#pragma once

#include "data/base/json.h"

#include <QString>
#include <QtGlobal>

// One conversation of one messenger account, as the local store keeps it.
struct ConversaMsg {
  QString contaId, conversaId;
  QString nomePerfil, nomeAgenda, previa;
  bool previaMinha = false;
  qint64 ultimoEm = 0, naoLidas = 0, ultimaEntradaEm = 0;
  QString ultimaEntradaId, rascunho;

  QString nome() const;
  QString iniciais() const;
  QString canal() const;
  // Seconds left in the 24-hour window at `agoraS`.
  qint64 janelaS(qint64 agoraS) const;
  qint64 janelaS() const;
  Json metaJson() const;
};

// A conversation as the inbox lists it before its sealed fields are
// opened: its plain columns and a fingerprint of the sealed one, which
// changes whenever the row's texts are written again.
struct ListadaMsg {
  QString contaId, conversaId;
  qint64 ultimoEm = 0, naoLidas = 0;
  quint64 selo = 0;

  QString canal() const;
  // The record with only the plain columns (names and preview empty).
  ConversaMsg semTextos() const;
};

// One message or internal note.
struct MensagemMsg {
  QString contaId, conversaId, id;
  qint64 ts = 0;
  bool minha = false, interna = false;
  QString origem, tipo = QStringLiteral("text"), texto, midiaId, midiaMime, midiaNome;
  bool voz = false;
  QString status, erro, respondeA, reacao, porId, porNome;
  bool pelaIa = false;

  // A queue event or a send's "mensagem"; ErroDeEstado for a field of the
  // wrong kind (an id that is an object, "ts" out of range or a text,
  // "midia" or "por" that is not an object).
  static MensagemMsg deEvento(const Json &e);
  static MensagemMsg deDados(const QString &conta, const QString &conversa, const Json &dados, const QString &id,
                             bool interna, bool minha, const QString &status, qint64 ts);
  QString previa() const;
  bool temMidia() const { return !midiaId.isEmpty(); }
  Json dadosJson() const;
};

// A connected messenger account as the service lists it; the whole object
// stays for the screens.
struct ContaMensageiro {
  Json dados = Json::object();

  QString id() const;
  QString canal() const;
  QString canalNome() const;
  QString apelido() const;
  QString papel() const;
  bool possoResponder() const;
  bool souDono() const;
  bool compartilhada() const;
  quint32 cor() const;
};

// An event field as text: absent or null is empty, a number or boolean its
// JSON text; an object or a list fails (ErroDeEstado).
QString textoDoCampo(const Json &j, const char *chave);

// A conversation id that is a phone number: digits only, not empty.
bool soDigitos(const QString &s);

QString horaDaLista(qint64 segundos, qint64 agoraS);
QString horaDaLista(qint64 segundos);
QString horaCurtaDe(qint64 segundos);
quint32 corDoContato(const QString &texto);
