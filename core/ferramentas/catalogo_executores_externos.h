#pragma once

// The machines outside this computer that run a command on a revision of a
// repository for the person (the executor protocol), and the house cloud once
// the account has connected it. One catalogue file, rewritten whole.

#include "data/base/json.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>

// One executor. Its token never lives here: only the name it has in the
// secret store ("apikey_" + vaultReference).
struct ConfiguracaoExecutorExterno {
  QString id;
  QString name;
  QUrl endpoint;
  QString vaultReference;
  bool networkAllowed = false;

  // Throws ErroDeFormato with the person's sentence.
  void validar() const;
  Json toJson() const;
  // Reads leniently, then validates (ErroDeFormato).
  static ConfiguracaoExecutorExterno fromJson(const Json &j);
  bool operator==(const ConfiguracaoExecutorExterno &) const = default;
};

class CatalogoExecutoresExternos : public QObject {
  Q_OBJECT
public:
  static inline const QString kSchema = QStringLiteral("vexora.executor-catalog.v1");
  static inline const QString kNuvemDaCasa = QStringLiteral("quimbo-nuvem");

  // `arquivo` empty: "executores/catalogo.json" in the support folder.
  explicit CatalogoExecutoresExternos(QString arquivo = {}, QObject *parent = nullptr);
  static CatalogoExecutoresExternos &instance();

  // A bad file is kept aside and the catalogue starts empty; never fails.
  QCoro::Task<void> carregar();
  QList<ConfiguracaoExecutorExterno> itens() const { return _itens; }
  std::optional<ConfiguracaoExecutorExterno> porId(const QString &id) const;
  // Validation fails before anything changes; a failed write reaches the
  // caller after the change in memory, without a notification.
  QCoro::Task<void> salvar(ConfiguracaoExecutorExterno c);
  QCoro::Task<void> remover(QString id);
  // The house cloud's entry at that base address (its token is stored by
  // the caller under the same name first).
  QCoro::Task<ConfiguracaoExecutorExterno> registrarNuvemDaCasa(QUrl base);

  QString arquivo() const { return _arquivo; }

Q_SIGNALS:
  void mudou();

private:
  QCoro::Task<void> _gravar();
  QString _arquivo;
  QList<ConfiguracaoExecutorExterno> _itens;
};
