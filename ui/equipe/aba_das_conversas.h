#pragma once

#include "core/conversa/temporizador.h"
#include "data/base/json.h"
#include "ui/comum/tarefas_da_tela.h"

#include <QAbstractListModel>
#include <QDate>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>

// Rows of the tab, each named by a key: `definir` turns the rows shown into
// the new ones by removing, moving and inserting rows and by telling the
// view only the roles that changed, so a view keeps every row that stays.
class LinhasDasSalas : public QAbstractListModel {
  Q_OBJECT
  QML_ANONYMOUS
public:
  struct Linha {
    QString chave;
    // One value per role, in the roles' order.
    QVariantList valores;
  };
  explicit LinhasDasSalas(QList<QByteArray> papeis, QObject *parent = nullptr)
      : QAbstractListModel(parent), _papeis(std::move(papeis)) {}
  int rowCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : int(_linhas.size()); }
  QVariant data(const QModelIndex &i, int papel) const override;
  QHash<int, QByteArray> roleNames() const override;
  // The keys of `novas` are unique.
  void definir(QList<Linha> novas);
  const QList<Linha> &linhas() const { return _linhas; }

private:
  void _atualizar(int i, Linha &&nova);
  QList<Linha> _linhas;
  QList<QByteArray> _papeis;
};

// The "Conversas" tab of the hub: the active team's rooms in four sections
// and an archived group, searched by name, reloaded every 15 s and on every
// change of the inbox; creating rooms of each kind.
class AbaDasConversas : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString equipeId READ equipeId WRITE definirEquipeId NOTIFY mudou)
  Q_PROPERTY(bool souAdmin READ souAdmin WRITE definirSouAdmin NOTIFY mudou)
  Q_PROPERTY(QString busca READ busca WRITE definirBusca NOTIFY mudou)
  Q_PROPERTY(QString salaSelecionada READ salaSelecionada WRITE definirSalaSelecionada NOTIFY mudou)
  Q_PROPERTY(bool arquivadasAbertas READ arquivadasAbertas WRITE definirArquivadasAbertas NOTIFY mudou)
  Q_PROPERTY(QString erro READ erro NOTIFY mudou)
  // The four sections' headers, and the archived rooms (in the service's order).
  Q_PROPERTY(LinhasDasSalas *secoes READ secoes CONSTANT)
  Q_PROPERTY(LinhasDasSalas *arquivadas READ arquivadas CONSTANT)
  // What the list shows, in order: each section's rooms (pinned first, then
  // by activity) or its one empty row ("tipoDaLinha" "vazia"), then the
  // archived group's row ("arquivadas") and, while it is open, its rooms;
  // "secao" names each row's section ("arquivadas" for the last ones).
  Q_PROPERTY(LinhasDasSalas *lista READ lista CONSTANT)
  // Each section's header by its kind: the roles of `secoes` as a map.
  Q_PROPERTY(QVariantMap cabecalhos READ cabecalhos NOTIFY cabecalhosMudaram)
  Q_PROPERTY(int quantasArquivadas READ quantasArquivadas NOTIFY mudou)
  Q_PROPERTY(QVariantList membros READ membros NOTIFY membrosMudou)
public:
  explicit AbaDasConversas(QObject *parent = nullptr);
  ~AbaDasConversas() override;

  QString equipeId() const { return _equipeId; }
  void definirEquipeId(const QString &id);
  QString busca() const { return _busca; }
  void definirBusca(const QString &b);
  QString salaSelecionada() const { return _salaSelecionada; }
  void definirSalaSelecionada(const QString &id);
  bool souAdmin() const { return _souAdmin; }
  void definirSouAdmin(bool sim);
  QString erro() const { return _erro; }
  LinhasDasSalas *secoes() const { return _secoes.get(); }
  LinhasDasSalas *arquivadas() const { return _arquivadas.get(); }
  LinhasDasSalas *lista() const { return _lista.get(); }
  QVariantMap cabecalhos() const { return _cabecalhos; }
  bool arquivadasAbertas() const { return _arquivadasAbertas; }
  void definirArquivadasAbertas(bool abertas);
  int quantasArquivadas() const { return int(_arquivadas->rowCount()); }
  QVariantList membros() const;
  // A room's record as the service sent it, for its menu.
  Q_INVOKABLE QVariant registro(const QString &id) const;

  Q_INVOKABLE void carregar() { _tarefas.iniciar(_carregar()); }
  // Beside the list in a wide tab (not an AI room); else its own page.
  Q_INVOKABLE void abrir(const QString &id, bool largo);
  Q_INVOKABLE void carregarMembros() { _tarefas.iniciar(_carregarMembros()); }
  // `alvo`: the name or subject; a group's members; a direct room's "com".
  Q_INVOKABLE void criar(const QString &tipo, const QString &alvo, const QStringList &membros, bool largo);

  // The room list as the last load left it; loads answered so far.
  QList<Json> salas;
  int cargasTerminadas = 0;
  static constexpr std::chrono::seconds kIntervalo{15};
  // Timers for a test; Qt's unless set before the id.
  Temporizacao temporizacao = temporizacaoDoQt();

Q_SIGNALS:
  void mudou();
  void membrosMudou();
  void cabecalhosMudaram();
  void aviso(const QString &texto);

private:
  // The texts made for each row's record, made again only when it changes.
  struct Feita {
    Json registro;
    QVariantList textos;
    qint64 quando = 0;
    // The time shown, and the day it was made on (a time of today reads as a date tomorrow).
    QString hora;
    QDate dia;
  };
  QCoro::Task<void> _carregar();
  QCoro::Task<void> _carregarMembros();
  QCoro::Task<void> _criar(QString tipo, QString alvo, QStringList membros, bool largo);
  // The rows' texts of a record (all but the time and the selection).
  Feita _feita(const Json &s) const;
  bool _passa(const Json &s) const;
  // Every model from `salas`, the search and the selection.
  void _refazer();

  QString _equipeId, _busca, _salaSelecionada, _erro;
  bool _souAdmin = false, _arquivadasAbertas = false;
  std::unique_ptr<LinhasDasSalas> _secoes, _arquivadas, _lista;
  QVariantMap _cabecalhos;
  QHash<QString, Feita> _feitas;
  QList<Json> _membros;
  std::unique_ptr<Temporizador> _relogio;
  QMetaObject::Connection _caixa;
  quint64 _geracao = 0;
  TarefasDaTela _tarefas;
};
