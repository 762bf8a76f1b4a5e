#pragma once

// "Tarefas longas": the policy of long missions and the resource limits of
// local tasks, as the preferences hold them; the missions kept on this
// device and the regression scenarios waiting for review. It keeps no data:
// every value is read from the preferences and the missions' store at each
// rebuild, and every change goes through their operations.

#include "core/tarefas/isolamento_tarefa.h"
#include "ui/tarefas/executores_da_pagina.h"
#include "ui/comum/tarefas_da_tela.h"

#include <QObject>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class MissoesLongas;
class Store;

struct GanchosDaPaginaDeTarefasLongas {
  // The isolation this computer can give a local task.
  std::function<QCoro::Task<DiagnosticoIsolamentoTarefa>(PoliticaRedeMissao)> diagnosticarIsolamento =
      [](PoliticaRedeMissao r) { return diagnosticarIsolamentoLocal(r); };
  // Opens "Segurança e diagnóstico", whose export is sanitised; unset, the
  // button is hidden.
  std::function<void()> abrirDiagnostico;
  // The open conversation's id when it is a Code conversation with a
  // project; empty otherwise.
  std::function<QString()> conversaDeCodigo = [] { return QString(); };
  // Connects the house cloud through the account: empty on success, else
  // the reason. Unset, the tile offers no connection.
  std::function<QCoro::Task<QString>()> conectarNuvemDaCasa;
  // Whether a person is signed in: signed out the tile offers no connection.
  std::function<bool()> comConta = [] { return true; };
  // Calls `aoMudar` (within `dono`'s life) whenever the account may have
  // changed, so an open page follows a sign-in or a sign-out.
  std::function<void(QObject *dono, std::function<void()> aoMudar)> seguirConta;
};
GanchosDaPaginaDeTarefasLongas &ganchosDaPaginaDeTarefasLongas();

class PaginaDeTarefasLongas : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool missoesAtivas READ missoesAtivas NOTIFY politicaMudou)
  Q_PROPERTY(bool continuarAutomaticamente READ continuarAutomaticamente NOTIFY politicaMudou)
  // The drop-downs' preference keys, in order; a field's shown values are
  // looked up by key, so that a write rebuilds no control (nor moves the
  // focus off it).
  Q_PROPERTY(QStringList chavesDosCampos READ chavesDosCampos CONSTANT)
  // By key: rotulo, dica, opcoes (list of rotulo), indice.
  Q_PROPERTY(QVariantMap campos READ campos NOTIFY politicaMudou)
  // Each: titulo, subtitulo.
  Q_PROPERTY(QVariantList recursos READ recursos NOTIFY politicaMudou)
  // titulo, subtitulo, forte, pronto.
  Q_PROPERTY(QVariantMap isolamento READ isolamento NOTIFY isolamentoMudou)
  // The missions' conversations, newest change first; the cards, by
  // conversation. The list changes only when missions come or go, so the
  // clock's rebuilds keep every card (and the focus) where it is.
  Q_PROPERTY(QStringList conversasDasMissoes READ conversasDasMissoes NOTIFY listaMudou)
  Q_PROPERTY(QVariantMap missoes READ missoes NOTIFY missoesMudaram)
  Q_PROPERTY(QVariantList regressoes READ regressoes NOTIFY regressoesMudaram)
  Q_PROPERTY(bool podeExportar READ podeExportar CONSTANT)
  Q_PROPERTY(ExecutoresDaPagina *executores READ executores CONSTANT)
public:
  explicit PaginaDeTarefasLongas(QObject *parent = nullptr);
  PaginaDeTarefasLongas(Store &store, MissoesLongas &missoes, CatalogoExecutoresExternos &catalogo,
                        ExecucoesExternas &execucoes, QObject *parent = nullptr);

  bool missoesAtivas() const;
  bool continuarAutomaticamente() const;
  QStringList chavesDosCampos() const;
  QVariantMap campos() const { return _campos; }
  QVariantList recursos() const { return _recursos; }
  QVariantMap isolamento() const { return _isolamento; }
  QStringList conversasDasMissoes() const { return _conversas; }
  QVariantMap missoes() const { return _missoesNaTela; }
  QVariantList regressoes() const { return _regressoesNaTela; }
  bool podeExportar() const { return bool(ganchosDaPaginaDeTarefasLongas().abrirDiagnostico); }
  ExecutoresDaPagina *executores() { return &_executores; }

  Q_INVOKABLE void definirMissoesAtivas(bool v);
  Q_INVOKABLE void definirContinuar(bool v);
  // The option at `indice` of the field with preference key `chave`.
  Q_INVOKABLE void escolher(const QString &chave, int indice);
  Q_INVOKABLE void pausar(const QString &conversaId);
  Q_INVOKABLE void parar(const QString &conversaId);
  Q_INVOKABLE void revisar(const QString &id, bool aprovar);
  Q_INVOKABLE void exportar();

  // Ticks of the page's clock so far; a test ticks it by hand.
  int segundos() const { return _segundos; }
  void _tique();

Q_SIGNALS:
  void politicaMudou();
  void isolamentoMudou();
  void missoesMudaram();
  void listaMudou();
  void regressoesMudaram();

private:
  void _montarPolitica();
  void _montarMissoes();
  void _carregarDiagnostico();
  void _depoisDeGravar(QCoro::Task<void> escrita, bool rede = false);

  Store &_store;
  MissoesLongas &_missoes;
  QTimer _relogio;
  int _segundos = 0;
  QVariantMap _campos;
  QVariantList _recursos;
  QVariantMap _isolamento;
  QStringList _conversas;
  QVariantMap _missoesNaTela;
  QVariantList _regressoesNaTela;
  ExecutoresDaPagina _executores;
  TarefasDaTela _tarefas;
};
