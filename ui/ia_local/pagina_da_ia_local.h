#pragma once

// The local AI page ("IA local"): its header with the state and the switch,
// the overview and the models tab. A view over the coordinator: it keeps no
// copy of its state, reads it at every notification and calls it for every
// action.

#include "ia_local/modelos_no_pc.h"
#include "ui/comum/tarefas_da_tela.h"
#include "ui/lista/regras_do_trilho.h"

#include <QCoroTask>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class IaLocal;
class AppState;

// The coordinator as the rail and this page read it.
trilho::EstadoDaIaLocal estadoParaOTrilho(const IaLocal &ia);

class PaginaDaIaLocal : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // "desligado", "carregando", "ligado" or "erro".
  Q_PROPERTY(QString estadoVisivel READ estadoVisivel NOTIFY mudou)
  Q_PROPERTY(QString linhaDoEstado READ linhaDoEstado NOTIFY mudou)
  Q_PROPERTY(bool ativo READ ativo NOTIFY mudou)
  Q_PROPERTY(bool ocupado READ ocupado NOTIFY mudou)
  // The engine card: its error banner, address, context, speed and buttons.
  Q_PROPERTY(QString erroDoMotor READ erroDoMotor NOTIFY mudou)
  Q_PROPERTY(bool motorLigado READ motorLigado NOTIFY mudou)
  Q_PROPERTY(QString endereco READ endereco NOTIFY mudou)
  Q_PROPERTY(QString contexto READ contexto NOTIFY mudou)
  Q_PROPERTY(QString velocidade READ velocidade NOTIFY mudou)
  Q_PROPERTY(bool podeReligar READ podeReligar NOTIFY mudou)
  // The active model card: its name and origin with size (empty without
  // one), and the text without one.
  Q_PROPERTY(QString nomeDoModeloAtivo READ nomeDoModeloAtivo NOTIFY mudou)
  Q_PROPERTY(QString detalheDoModeloAtivo READ detalheDoModeloAtivo NOTIFY mudou)
  Q_PROPERTY(QString semModeloAtivo READ semModeloAtivo NOTIFY mudou)
  // Its fit badge (`seloParaATela`).
  Q_PROPERTY(QVariantMap vereditoDoModeloAtivo READ vereditoDoModeloAtivo NOTIFY mudou)
  // The models tab: {apelido, nome, origem, rotuloDaOrigem, detalhe,
  // emUso, podeUsar, removivel, dicaDeRemover, veredito}.
  Q_PROPERTY(QVariantList modelos READ modelos NOTIFY mudou)
  // The consent to count local AI use in the account's statistics
  // ("contar_uso_ia_local"), as stored.
  Q_PROPERTY(bool contarUso READ contarUso NOTIFY mudou)
public:
  explicit PaginaDaIaLocal(QObject *parent = nullptr);
  PaginaDaIaLocal(IaLocal &ia, AppState &estado, QObject *parent = nullptr);

  QString estadoVisivel() const;
  QString linhaDoEstado() const;
  bool ativo() const;
  bool ocupado() const { return _ocupado; }
  QString erroDoMotor() const;
  bool motorLigado() const;
  QString endereco() const;
  QString contexto() const;
  QString velocidade() const;
  bool podeReligar() const;
  QString nomeDoModeloAtivo() const;
  QString detalheDoModeloAtivo() const;
  QString semModeloAtivo() const;
  QVariantMap vereditoDoModeloAtivo() const;
  QVariantList modelos() const;

  // On open: the coordinator starts (once) and the models are searched.
  Q_INVOKABLE void carregar();
  Q_INVOKABLE void alternar(bool ligar);
  Q_INVOKABLE void religar();
  Q_INVOKABLE void usarNoZade();
  Q_INVOKABLE void usar(const QString &apelido);
  Q_INVOKABLE void procurarDeNovo();
  // Asks "Remover do PC?" (`perguntarRemocao`); the answer comes to `remover`.
  Q_INVOKABLE void pedirRemocao(const QString &apelido);
  Q_INVOKABLE void remover(const QString &apelido);
  // The engine's last lines (the tail in memory, else the file's end, read
  // off the window's thread); `registroPronto` brings them.
  Q_INVOKABLE void verRegistro();
  Q_INVOKABLE void copiarCaminhoDoRegistro();
  bool contarUso() const;
  // Stores the switch; the page then shows the stored value.
  Q_INVOKABLE void definirContarUso(bool ligado);

  // "{n} GB": one decimal below 10, none from 10 up (2^30 bytes).
  static QString gb(qint64 bytes);

Q_SIGNALS:
  void mudou();
  void aviso(const QString &texto);
  void perguntarRemocao(const QString &apelido, const QString &texto);
  void registroPronto(const QString &texto, const QString &arquivo);

private:
  IaLocal *_ia() const;
  AppState *_estado() const;
  std::optional<ModeloNoPc> _modelo(const QString &apelido) const;
  QCoro::Task<void> _carregar();
  QCoro::Task<void> _alternar(bool ligar);
  QCoro::Task<void> _religar();
  QCoro::Task<void> _usarNoZade();
  QCoro::Task<void> _usar(QString apelido);
  QCoro::Task<void> _remover(QString apelido);
  QCoro::Task<void> _verRegistro();
  QCoro::Task<void> _definirContarUso(bool ligado);
  void _ocupar(bool v);

  QPointer<IaLocal> _iaPropria;
  QPointer<AppState> _estadoProprio;
  bool _ocupado = false;
  TarefasDaTela _tarefas;
};
