#pragma once

#include "equipe/registros_da_equipe.h"

#include <QDateTime>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>

class CaixaDaEquipe;
class Store;

// The key of the page the window's layout hosts ("sala-<id>" for a room),
// as the root knows it; assigned at boot. `mudou` when it changes.
class TelaHospedada : public QObject {
  Q_OBJECT
public:
  static TelaHospedada &instance();
  std::function<QString()> atual;
  QString chave() const;
  void notificar() { Q_EMIT mudou(); }
Q_SIGNALS:
  void mudou();
};

// The chat list's "Equipe" section: the inbox's channels, groups and direct
// rooms (at most 8 until "mais"), the archived ones in a sub-section, the
// unread total and whether it is collapsed (kept across restarts). It
// follows the inbox and the page the layout hosts.
class SecaoEquipeNaTela : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool vazia READ vazia NOTIFY mudou)
  Q_PROPERTY(QVariantList linhas READ linhas NOTIFY mudou)
  Q_PROPERTY(QVariantList arquivadas READ arquivadas NOTIFY mudou)
  Q_PROPERTY(int quantasArquivadas READ quantasArquivadas NOTIFY mudou)
  Q_PROPERTY(int escondidas READ escondidas NOTIFY mudou)
  Q_PROPERTY(int total READ total NOTIFY mudou)
  Q_PROPERTY(bool recolhida READ recolhida NOTIFY mudou)
  Q_PROPERTY(bool todas READ todas NOTIFY mudou)
  Q_PROPERTY(bool arquivadasAbertas READ arquivadasAbertas NOTIFY mudou)
  Q_PROPERTY(QString rotuloDoMais READ rotuloDoMais NOTIFY mudou)
public:
  explicit SecaoEquipeNaTela(QObject *parent = nullptr);

  static constexpr int kPrimeiras = 8;
  static inline const QString kPreferencia = QStringLiteral("secao_equipe_recolhida");

  bool vazia() const;
  QVariantList linhas() const;
  QVariantList arquivadas() const;
  int quantasArquivadas() const;
  int escondidas() const;
  int total() const;
  bool recolhida() const { return _recolhida; }
  bool todas() const { return _todas; }
  bool arquivadasAbertas() const { return _arquivadasAbertas; }
  QString rotuloDoMais() const;

  Q_INVOKABLE void alternarRecolhida();
  Q_INVOKABLE void alternarTodas();
  Q_INVOKABLE void alternarArquivadas();
  Q_INVOKABLE void abrir(const QString &sala, const QString &equipe);

  // One row as the section draws it (plain texts, cut to what a row shows).
  static QVariantMap linhaDe(const ConversaDaCaixa &c, const QString &selecionada,
                             const QDateTime &agora = QDateTime::currentDateTime());
  // The row's time: the clock today, else "dd/MM"; empty before 1.
  static QString quandoDe(qint64 segundos, const QDateTime &agora);

  // What a test gives; the process's when none.
  static CaixaDaEquipe *&caixaDeTeste();
  static Store *&storeDeTeste();

Q_SIGNALS:
  void mudou();

private:
  // None in a window without the team space (a screen test of another part).
  CaixaDaEquipe *_caixa() const;
  QList<ConversaDaCaixa> _doInbox() const;
  QList<ConversaDaCaixa> _salas() const;
  bool _recolhida = false, _todas = false, _arquivadasAbertas = false;
};
