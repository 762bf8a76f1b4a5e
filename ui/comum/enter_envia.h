#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

// Enter sends from the text field it is attached to: Enter or the keypad's
// Enter with no modifier emits `enviar` and types no line break; Shift+Enter
// and the other combinations reach the field. While an input method is
// composing, Enter commits the composition and sends nothing.
//
//   TextArea { EnterEnvia.ativo: true; EnterEnvia.onEnviar: responder(text) }
class EnterEnvia : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("attached to a text field")
  QML_ATTACHED(EnterEnvia)
  Q_PROPERTY(bool ativo READ ativo WRITE definirAtivo NOTIFY ativoMudou)
public:
  explicit EnterEnvia(QObject *campo);
  static EnterEnvia *qmlAttachedProperties(QObject *campo) { return new EnterEnvia(campo); }

  bool ativo() const { return _ativo; }
  void definirAtivo(bool a);

Q_SIGNALS:
  void enviar();
  void ativoMudou();

protected:
  bool eventFilter(QObject *alvo, QEvent *evento) override;

private:
  QQuickItem *_campo = nullptr;
  bool _ativo = false;
};
