#pragma once

#include "data/base/json.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

// One attachment of a room message: from the service "id", "nome", "tipo"
// and "tamanho"; on a pending message only the name and type.
struct AnexoDaSala {
  QString id, nome, tipo;
  qint64 tamanho = 0;
  bool operator==(const AnexoDaSala &) const = default;
};

// The texts many messages of one reply share (kinds, authors, states),
// held once: each message keeps a reference to the one copy.
class TextosRepetidos {
public:
  const QString &de(const QString &t);

private:
  QSet<QString> _textos;
};

// One message of a team room, read once into typed fields: a room of a
// hundred thousand messages is held in a few tens of megabytes. A change
// (sent, failed, a new id) is a copy with the field changed.
class MensagemDaSala {
public:
  MensagemDaSala() = default;
  // Reads a message object of the service, or a pending one of this computer.
  static MensagemDaSala deJson(const Json &m, TextosRepetidos *repetidos = nullptr);
  // The object as the service would send it, with "_local" and "_corpo".
  Json paraJson() const;

  // An absent "id", "tipo", "autor_id" or "autor_nome" reads "null".
  const QString &id() const { return _id; }
  const QString &cid() const { return _cid; }
  qint64 ordem() const { return _ordem; }
  const QString &tipo() const { return _tipo; }
  const QString &texto() const { return _texto; }
  const QString &autorId() const { return _autorId; }
  const QString &autorNome() const { return _autorNome; }
  const QString &autorFoto() const { return _autorFoto; }
  qint64 criadaEm() const { return _criadaEm; }
  const QList<AnexoDaSala> &anexos() const { return _anexos; }
  bool apagada() const { return _apagada; }
  // Emoji to the ids of who reacted, in the service's order.
  const QList<QPair<QString, QStringList>> &reacoes() const { return _reacoes; }
  const QString &respondeA() const { return _respondeA; }
  const QString &estado() const { return _estado; }
  bool local() const { return _local; }
  // The body of a failed send, kept for the resend; null once one succeeded.
  const Json &corpo() const;

  MensagemDaSala comId(QString id) const;
  MensagemDaSala comEstado(QString estado) const;
  MensagemDaSala comCorpo(std::shared_ptr<const Json> corpo) const;

private:
  QString _id, _cid, _tipo, _texto, _autorId, _autorNome, _autorFoto, _respondeA, _estado;
  qint64 _ordem = 0, _criadaEm = 0;
  QList<AnexoDaSala> _anexos;
  QList<QPair<QString, QStringList>> _reacoes;
  std::shared_ptr<const Json> _corpo;
  bool _apagada = false, _local = false;
};
