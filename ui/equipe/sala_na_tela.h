#pragma once

#include "equipe/sala_da_equipe.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QUrl>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

#include "ui/mensagem/modelos_md.h"

// The room screen's hold on its state: made once the screen's arguments are
// set, ended with the screen. AI answers are drawn by the markdown renderer
// from a block model per message.
class SalaNaTela : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  Q_PROPERTY(QString idDaSala MEMBER _idDaSala NOTIFY prontaMudou)
  Q_PROPERTY(QString idDaEquipe MEMBER _idDaEquipe NOTIFY prontaMudou)
  Q_PROPERTY(bool embutida MEMBER _embutida NOTIFY prontaMudou)
  Q_PROPERTY(SalaPageState *estado READ estado NOTIFY prontaMudou)
public:
  explicit SalaNaTela(QObject *parent = nullptr);
  ~SalaNaTela() override;
  void classBegin() override {}
  void componentComplete() override;
  SalaPageState *estado() const { return _estado.get(); }

  Q_INVOKABLE ModeloDeBlocos *blocosDe(const QString &id, const QString &texto, bool escuro);
  // The team of a room opened as a page of its own, by its page key.
  Q_INVOKABLE static QString equipeDaSala(const QString &idDaSala);

  // Leaves the room's page of the layout.
  Q_INVOKABLE void fecharPagina();
  // Opens the room as the page "sala-" + its id of the window's layout.
  static void abrirSalaDaEquipe(const QString &idDaSala, const QString &idDaEquipe);

  // Hooks of the window, assigned at boot: the file picker, the page the
  // layout hosts and the clipboard.
  struct Ganchos {
    std::function<QCoro::Task<std::optional<QString>>()> escolherArquivo;
    std::function<void(const QString &chave)> abrirPagina;
    // The system clipboard ("Copiar" of a message).
    std::function<void(const QString &texto)> copiar;
    // The picker of one room photo (png, jpeg or webp).
    std::function<QCoro::Task<std::optional<QString>>()> escolherImagem;
    // The browser, for the conversation panel's links.
    std::function<bool(const QUrl &)> abrirNoNavegador;
  };
  static Ganchos &ganchos();

Q_SIGNALS:
  void prontaMudou();

private:
  QString _idDaSala, _idDaEquipe;
  bool _embutida = false;
  std::unique_ptr<SalaPageState> _estado;
  QHash<QString, QPointer<ModeloDeBlocos>> _blocos;
};
