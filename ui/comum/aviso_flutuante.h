#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <deque>
#include <functional>
#include <optional>

class QQmlEngine;
class QJSEngine;

// A failure with a remedy: its text and the button that fixes it.
struct AvisoFlutuante {
  QString mensagem;
  QString rotuloDaAcao;  // empty: no button
  std::function<void()> acao;
};

// The window's floating toast (`avisoFlutuante`): one shown at a time, the
// next waiting behind it. It persists: its 8 s bar runs out and it stays
// until its action is pressed, it is swiped away, or code hides it; a
// passing one goes once its own bar has run out.
class AvisosFlutuantes : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool temAviso READ temAviso NOTIFY mudou)
  Q_PROPERTY(QString mensagem READ mensagem NOTIFY mudou)
  Q_PROPERTY(QString rotuloDaAcao READ rotuloDaAcao NOTIFY mudou)
  Q_PROPERTY(int chave READ chave NOTIFY mudou)
  Q_PROPERTY(int duracao READ duracao NOTIFY mudou)
  Q_PROPERTY(bool passageiro READ passageiro NOTIFY mudou)

public:
  // No default constructor: Qt 6.4 would prefer it to create().
  explicit AvisosFlutuantes(QObject *parent) : QObject(parent) {}
  static AvisosFlutuantes &instance();
  static AvisosFlutuantes *create(QQmlEngine *, QJSEngine *);

  // Shown at once when nothing is, else after the one shown.
  void mostrar(AvisoFlutuante aviso);
  // A notice without action that goes by itself after `ms`.
  void passar(const QString &mensagem, int ms);
  // Hides the current toast first, as most bars do before they show.
  void substituir(AvisoFlutuante aviso);

  bool temAviso() const { return _atual.has_value(); }
  QString mensagem() const { return _atual ? _atual->mensagem : QString(); }
  QString rotuloDaAcao() const { return _atual ? _atual->rotuloDaAcao : QString(); }
  int chave() const { return _chave; }
  int duracao() const { return _passageiroMs ? *_passageiroMs : 8000; }
  bool passageiro() const { return _passageiroMs.has_value(); }
  int esperando() const { return int(_fila.size()); }

  // The action button: closes the toast, then runs its action.
  Q_INVOKABLE void agir();
  // A swipe, or code hiding the current bar.
  Q_INVOKABLE void esconderAtual();
  void limpar();

Q_SIGNALS:
  void mudou();

private:
  void _proximo();
  void _mostrado();
  void _entrar(AvisoFlutuante aviso, std::optional<int> passageiroMs);
  std::optional<AvisoFlutuante> _atual;
  std::optional<int> _passageiroMs;  // of the current one
  std::deque<std::pair<AvisoFlutuante, std::optional<int>>> _fila;
  int _chave = 0;
};
