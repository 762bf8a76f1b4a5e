#pragma once

// The person's hooks: one catalogue file, and the event bus kept holding
// exactly its enabled hooks.

#include "core/extensoes/eventos_vexora.h"

#include <QObject>
#include <QSet>

class CatalogoHooksVexora : public QObject {
  Q_OBJECT
public:
  // `arquivo` empty: "hooks/catalogo.json" in the support folder.
  explicit CatalogoHooksVexora(EventosVexora &barramento, QString arquivo = {}, QObject *parent = nullptr);
  static CatalogoHooksVexora &instance();

  QCoro::Task<void> carregar();
  // Throw ErroDeHook with the sentence, or the file system's error; memory
  // changes only once the file is written.
  QCoro::Task<HookVexora> salvar(HookVexora hook);
  QCoro::Task<void> definirHabilitado(QString id, bool habilitado);
  QCoro::Task<void> remover(QString id);

  QList<HookVexora> itens() const { return _hooks; }
  QSet<QString> idsDisponiveis() const;
  QString _arquivo() const { return _caminho; }

  static HookVexora hookDeJson(const Json &j);
  static Json hookParaJson(const HookVexora &h);
  static HookVexora _copiar(const HookVexora &h) { return h; }

Q_SIGNALS:
  void mudou();

private:
  QCoro::Task<void> _persistir(std::optional<HookVexora> alem, std::optional<QString> exceto);
  void _sincronizarBarramento();
  static void _validarConfiguracao(const HookVexora &h);

  EventosVexora &_barramento;
  QString _caminho;
  QList<HookVexora> _hooks;
};
