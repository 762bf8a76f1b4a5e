#pragma once

#include "ui/mensagem/modelo_da_mensagem.h"
#include "ui/mensagem/regras_da_mensagem.h"

#include <QAbstractListModel>
#include <QDate>
#include <memory>
#include <vector>

// What every row of one rebuild shares besides its message.
struct EntradaDaLista {
  std::optional<QString> emStreaming;
  QList<std::pair<qint64, QString>> ferramentasIntercaladas;
  std::optional<QString> escrevendoAgora;
  QString densidade;
  QString estiloDosLinks;
  bool mostrarFontes = true;
  QString tamanhoDasFontes;
  QDate hoje = QDate::currentDate();
};

// The conversation column's message list: one row per message that is not
// queued, each with its message view model, its turn divider and its day
// label. A rebuild signals only the rows whose signature changed, so one
// streamed piece repaints one row.
class ModeloDasMensagens : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("feito pela página")
  Q_PROPERTY(int quantidade READ quantidade NOTIFY quantidadeMudou)
public:
  enum Papel { Modelo = Qt::UserRole + 1, Id, PapelDaMensagem, Divisor, Dia };

  explicit ModeloDasMensagens(QObject *parent = nullptr);
  ~ModeloDasMensagens() override;

  int rowCount(const QModelIndex &pai = {}) const override;
  QVariant data(const QModelIndex &indice, int papel) const override;
  QHash<int, QByteArray> roleNames() const override;

  // The conversation's messages in memory (queued ones are left out); a new
  // conversation id starts the list and the streaming memory again.
  void atualizar(const QString &conversaId, const QList<Message> &mensagens, const EntradaDaLista &e);
  int quantidade() const { return int(_linhas.size()); }
  const Message *mensagem(const QString &id) const;

  // The row's signature: every field a person can see change.
  static QString assinatura(const Message &m, bool continua, bool termina, const QString &textoVisual,
                            const EntradaDaLista &e);

Q_SIGNALS:
  void quantidadeMudou();
  // An action the message view asks of the page ("regenerate", "edit", …).
  void acao(const QString &mensagemId, const QString &nome);

private:
  struct Linha {
    QString id;
    QString assinatura;
    bool divisor = false;
    QString dia;
    bool transmitindo = false;
    std::unique_ptr<ModeloDaMensagem> modelo;
  };
  std::unique_ptr<ModeloDaMensagem> novoModelo(const QString &id);

  QString _conversaId;
  std::vector<Linha> _linhas;
  mensagem::EstadoVisualMonotonicoDaConversa _visual;
};
