#pragma once

#include "ui/comum/tarefas_da_tela.h"

#include <QAbstractListModel>
#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>

class MensagensEstado;

// What the conversation list's messenger section takes from the program
// (assigned by the wiring, and by each test).
struct GanchosDaSecaoMensagens {
  // "secao_mensagens_recolhida": true when collapsed; false when absent or
  // not a boolean.
  std::function<bool()> lerRecolhida;
  std::function<void(bool)> gravarRecolhida;
  // Opens the messenger page, on a conversation when both ids are given.
  std::function<void(QString contaId, QString conversaId)> abrirMensagens;
};

// One row of the section, as the list shows it.
struct FilaDaSecaoMensagens {
  QString chave, contaId, conversaId, nome, previa, hora, iniciais, corAvatar, canal;
  int naoLidas = 0;
  // What the texts were made from, so that an event remakes only its row's.
  QString nomeInteiro;
  qint64 ultimoEm = 0;
};

// The section's rows, changed in place: a conversation that moves up is
// moved, one that comes in takes the place of the one that left, and only
// the roles that differ are announced, so that an event rebinds one row and
// makes none.
class FilasDaSecaoMensagens : public QAbstractListModel {
  Q_OBJECT
  QML_ANONYMOUS

public:
  enum Papel { Chave = Qt::UserRole + 1, ContaId, ConversaId, Nome, Previa, Hora, NaoLidas, Iniciais, CorAvatar, Canal };
  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex &pai = {}) const override { return pai.isValid() ? 0 : int(_filas.size()); }
  QVariant data(const QModelIndex &i, int papel) const override;
  QHash<int, QByteArray> roleNames() const override;
  // Brings the rows to `novas`, in their order.
  void aplicar(const QList<FilaDaSecaoMensagens> &novas);
  const QList<FilaDaSecaoMensagens> &filas() const { return _filas; }
  const FilaDaSecaoMensagens *achar(const QString &chave) const;

private:
  void _trocar(int linha, const FilaDaSecaoMensagens &nova);
  QList<FilaDaSecaoMensagens> _filas;
};

// The view model of `SecaoMensagens`: the unread total and the six
// conversations with the latest activity, shown only while the person has a
// messenger account; collapsed or open across runs. Rows are read again
// only when the messenger's `revisao` moves and the section is open.
class SecaoDeMensagens : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool visivel READ visivel NOTIFY mudou)
  Q_PROPERTY(bool recolhida READ recolhida NOTIFY mudou)
  Q_PROPERTY(int naoLidas READ naoLidas NOTIFY mudou)
  // The rows have their own model: the header's changes leave them be.
  Q_PROPERTY(FilasDaSecaoMensagens *filas READ filas CONSTANT)
  Q_PROPERTY(int quantas READ quantas NOTIFY quantasMudou)

public:
  explicit SecaoDeMensagens(QObject *parent = nullptr);

  bool visivel() const;
  bool recolhida() const { return _recolhida; }
  int naoLidas() const;
  FilasDaSecaoMensagens *filas() { return &_filas; }
  int quantas() const { return _filas.rowCount(); }

  Q_INVOKABLE void alternar();
  // Empty ids: the page without a conversation.
  Q_INVOKABLE void abrir(const QString &contaId, const QString &conversaId);

  static GanchosDaSecaoMensagens &ganchos();
  static constexpr int kLinhas = 6;
  // Reloads over, applied or dropped (the benchmark waits on it).
  int recargas() const { return _recargas; }

Q_SIGNALS:
  void mudou();
  void quantasMudou();

private:
  QCoro::Task<void> _recarregar();
  void _mudou();

  QPointer<MensagensEstado> _estado;
  bool _recolhida = false, _lendo = false, _deNovo = false;
  // What the header last showed.
  bool _visivelVisto = false;
  int _naoLidasVistas = 0;
  int _revisaoVista = -1, _recargas = 0;
  QDate _diaDasHoras;
  FilasDaSecaoMensagens _filas;
  TarefasDaTela _tarefas;
};
