#pragma once

#include "data/base/json.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <optional>
#include <QtQml/qqmlregistration.h>

// The devices the account was opened on, as the service reports them.
namespace aparelhos {

struct Aparelho {
  QString id, nome, plataforma, versao;
  double vistaEm = 0;  // seconds since the epoch; 0 when unknown
  bool este = false;
};

// The answer's "data" list: entries that are not objects are skipped, a
// "vista_em" that is not a finite number counts as 0, texts lose control
// and direction-changing characters and are cut.
QList<Aparelho> ler(const Json &resposta);
// "agora", "5 min atrás", "3 h atrás", "12 dias atrás" or the date.
QString quando(qint64 agoraS, double vistaEm, const std::function<QString(const QString &)> &t);
// The glyph of a platform word; any other word gets the generic one.
QString icone(const QString &plataforma);
// The service's path that forgets one device: its id as one path segment;
// none for an id that cannot be one (empty, "." or "..", or with a
// separator).
std::optional<QString> caminhoDeEsquecer(const QString &id);

} // namespace aparelhos

// The page "Aparelhos" (`_SessoesPageState`).
class SessoesState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool carregando READ carregando NOTIFY mudou)
  Q_PROPERTY(QString erro READ erro NOTIFY mudou)
  Q_PROPERTY(QVariantList aparelhos READ aparelhos NOTIFY mudou)
  Q_PROPERTY(bool podeEsquecer READ podeEsquecer NOTIFY mudou)
public:
  explicit SessoesState(QObject *parent = nullptr);
  bool carregando() const { return _carregando; }
  QString erro() const { return _erro; }
  QVariantList aparelhos() const { return _aparelhos; }
  bool podeEsquecer() const;

  Q_INVOKABLE void carregar();
  // After the confirmation: whatever the outcome, the list is read again.
  Q_INVOKABLE void esquecer(const QString &id);

Q_SIGNALS:
  void mudou();

private:
  QCoro::Task<void> _carregar();
  QCoro::Task<void> _esquecer(QString id);
  bool _carregando = true;
  QString _erro;
  QVariantList _aparelhos;
};
