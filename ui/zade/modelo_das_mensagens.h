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
  qint64 linhasEscritas = 0;
  QString densidade;
  QString estiloDosLinks;
  bool mostrarFontes = true;
  QString tamanhoDasFontes;
  QDate hoje = QDate::currentDate();
  // A side panel's list: no day labels, and no edit, regenerate or delete.
  bool doPainel = false;
  // The page offers the undo of a turn's files.
  bool podeDesfazer = false;

  // What every row's look depends on besides the messages.
  bool mesmosAjustes(const EntradaDaLista &o) const {
    return densidade == o.densidade && estiloDosLinks == o.estiloDosLinks && mostrarFontes == o.mostrarFontes &&
           tamanhoDasFontes == o.tamanhoDasFontes && hoje == o.hoje && doPainel == o.doPainel &&
           podeDesfazer == o.podeDesfazer;
  }
};

// The conversation column's message list: one row per message that is not
// queued, each with its message view model, its turn divider and its day
// label. A rebuild signals only the rows whose signature changed, so one
// streamed piece repaints one row; a row whose message, neighbours and
// settings are as it last saw them is passed over without building its
// signature, so a piece costs little more than the rows it changes.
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
    // What the row was last built from: its message as it came (shared, not
    // copied), its neighbours' ids, whether it continued the answer above
    // and whether it was the live one.
    Message vista;
    bool visto = false;
    QString anterior;
    QString proximo;
    bool continua = false;
    bool aoVivo = false;
    std::unique_ptr<ModeloDaMensagem> modelo;
  };
  std::unique_ptr<ModeloDaMensagem> novoModelo(const QString &id);

  QString _conversaId;
  std::vector<Linha> _linhas;
  mensagem::EstadoVisualMonotonicoDaConversa _visual;
  std::optional<EntradaDaLista> _entrada;
};
