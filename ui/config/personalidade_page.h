#pragma once

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The page "Personalidade" (`_PersonalidadePageState`): the tone and the
// custom text are edited here and stored only on save.
class PersonalidadeState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int tom READ tom NOTIFY mudou)
  Q_PROPERTY(QStringList rotulos READ rotulos CONSTANT)
  Q_PROPERTY(QString descricao READ descricao NOTIFY mudou)
  Q_PROPERTY(bool personalizada READ personalizada NOTIFY mudou)
  Q_PROPERTY(QString prompt READ prompt NOTIFY mudouOTexto)
  Q_PROPERTY(QStringList atalhos READ atalhos CONSTANT)
  Q_PROPERTY(bool alterado READ alterado NOTIFY mudou)
  Q_PROPERTY(bool salvando READ salvando NOTIFY mudou)
  Q_PROPERTY(int limite READ limite CONSTANT)
public:
  explicit PersonalidadeState(QObject *parent = nullptr);
  int tom() const { return _tom; }
  QStringList rotulos() const;
  QString descricao() const;
  bool personalizada() const;
  QString prompt() const { return _prompt; }
  QStringList atalhos() const;
  bool alterado() const { return _alterado; }
  bool salvando() const { return _salvando; }
  int limite() const { return 8000; }

  Q_INVOKABLE void escolherTom(int indice);
  // The field's text, cut to the limit; answers what was kept.
  Q_INVOKABLE QString definirPrompt(const QString &texto);
  Q_INVOKABLE void usarModelo();
  Q_INVOKABLE void aplicarAtalho(int indice);
  Q_INVOKABLE void salvar();

Q_SIGNALS:
  void mudou();
  // A text the page set itself: the field takes it, cursor at the end.
  void mudouOTexto();
  void aviso(const QString &texto);

private:
  QCoro::Task<void> _salvar();
  void _trocarTexto(const QString &t);
  int _tom = 0;
  QString _prompt;
  bool _alterado = false;
  bool _salvando = false;
};
