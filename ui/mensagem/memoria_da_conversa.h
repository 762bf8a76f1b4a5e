#pragma once

#include <QHash>
#include <QSet>
#include <memory>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <functional>

// The 40 message rows drawn most recently stay alive out of view, across
// every screen of the process (`MemoriaDaConversa`).
class MemoriaDaConversa : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  explicit MemoriaDaConversa(QObject *parent = nullptr);

public:
  static MemoriaDaConversa &instancia();
  static MemoriaDaConversa *create(QQmlEngine *, QJSEngine *);
  // A fresh one for a test, with its own "after the frame" scheduler.
  static std::unique_ptr<MemoriaDaConversa> nova(std::function<void(std::function<void()>)> depoisDoQuadro);

  static constexpr int limite = 40;

  Q_INVOKABLE bool estaViva(const QString &id) const { return _vivos.contains(id); }
  void tocar(const QString &id, std::function<void()> soltar);
  Q_INVOKABLE void tocar(const QString &id) { tocar(id, {}); }
  Q_INVOKABLE void esquecer(const QString &id);
  QStringList recentes() const { return _recentes; }

Q_SIGNALS:
  // A row pushed out may now be discarded by its list when out of view.
  void solta(const QString &id);

private:
  void agendarVarredura();

  QStringList _recentes;  // oldest first
  QSet<QString> _vivos;
  QHash<QString, std::function<void()>> _soltar;
  bool _varreduraAgendada = false;
  std::function<void(std::function<void()>)> _depoisDoQuadro;
};

// Order of the selectable pieces of an answer (`DelegadoDeSelecaoSeguro`):
// screen order when both are measured, measured before unmeasured
// otherwise, with the order marked for a later exact sort.
class OrdemDeSelecao {
public:
  struct Peca {
    bool medida = false;
    double y = 0, x = 0;
  };
  int comparar(const Peca &a, const Peca &b);
  bool ordemPendente() const { return _pendente; }
  // After a frame: sorts exactly when nothing is selected and all pieces
  // are measured; answers whether it did.
  bool reordenar(QList<Peca> &pecas, bool selecionando);

private:
  bool _pendente = false;
};
