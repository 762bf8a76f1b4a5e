#pragma once

#include "data/base/json.h"
#include "equipe/acoes_da_conversa.h"
#include "equipe/registros_da_equipe.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class EquipeEstado;

// The share picker's state: with which team (all of it or chosen members)
// or with up to four people (known ones or invited by e-mail) a chat goes.
// It sends nothing itself; `confirmar` gives the choice.
class SeletorComQuemNaTela : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool soEquipe MEMBER _soEquipe NOTIFY mudou)
  Q_PROPERTY(bool preferirEquipe MEMBER _preferirEquipe NOTIFY mudou)
  Q_PROPERTY(QString escolhida READ escolhida NOTIFY mudou)
  Q_PROPERTY(QVariantList opcoes READ opcoes NOTIFY mudou)
  Q_PROPERTY(QStringList emails READ emails NOTIFY mudou)
  Q_PROPERTY(QString erro READ erro NOTIFY mudou)
  Q_PROPERTY(bool cheia READ cheia NOTIFY mudou)
  Q_PROPERTY(QString linhaDaContagem READ linhaDaContagem NOTIFY mudou)
public:
  explicit SeletorComQuemNaTela(QObject *parent = nullptr) : QObject(parent) {}
  ~SeletorComQuemNaTela() override;

  static constexpr int kMaximo = 4;

  QString escolhida() const { return _escolhida.value_or(QString()); }
  QVariantList opcoes() const;
  QStringList emails() const { return _emails; }
  QString erro() const { return _erro; }
  int contagem() const { return acoes_equipe::contagemDePessoas(int(_marcados.size()), int(_emails.size())); }
  bool cheia() const { return contagem() >= kMaximo; }
  QString linhaDaContagem() const;

  // Opens: the first choice, and the known people (unless teams only).
  Q_INVOKABLE void iniciar();
  Q_INVOKABLE void escolher(const QString &valor);
  Q_INVOKABLE void marcar(const QString &id, bool marcado);
  // True when the field empties (added, or already there).
  Q_INVOKABLE bool adicionarEmail(const QString &texto);
  Q_INVOKABLE void tirarEmail(const QString &email);
  // The choice ({equipeId (null for people), equipeNome, membros, pessoas,
  // emails}); empty while it must stay open.
  Q_INVOKABLE QVariantMap confirmar();
  // Closed: late answers change nothing.
  Q_INVOKABLE void encerrar() {
    _encerrado = true;
    ++_abertura;
  }

  std::optional<acoes_equipe::DestinoDoCompartilhar> destino() const { return _destino; }
  static acoes_equipe::DestinoDoCompartilhar destinoDe(const QVariantMap &m);

  // What a test gives; the process's when none.
  EquipeEstado *estado = nullptr;

Q_SIGNALS:
  void mudou();

private:
  QList<ResumoEquipe> _ativas() const;
  QString _eu() const;
  void _carregarMembros(const QString &equipeId);
  QVariantMap _pessoa(const Json &p, bool limitada) const;
  // The chosen team left the active ones: the choice goes, and the error says so.
  void _conferirEquipe();

  bool _soEquipe = false, _preferirEquipe = false, _encerrado = false;
  // Each opening's answers are its own: one that comes after the picker
  // closed, or opened again, is dropped.
  int _abertura = 0;
  QMetaObject::Connection _aoMudarAsEquipes;
  std::optional<QString> _escolhida;
  QStringList _marcados;
  QStringList _emails;
  QList<Json> _conhecidos;
  QHash<QString, QList<Json>> _membros;
  QString _erro;
  std::optional<acoes_equipe::DestinoDoCompartilhar> _destino;
  std::shared_ptr<bool> _vivo = std::make_shared<bool>(true);
};
