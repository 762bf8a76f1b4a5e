#pragma once

#include "data/registros/acao_da_ia.h"
#include "ui/comum/tarefas_da_tela.h"
#include "ui/zade/regras_dos_cartoes.h"

#include <QAbstractListModel>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

// The cards' rules as QML reads them; everything is computed in
// regras_dos_cartoes.
class RegrasDosCartoes : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
public:
  using QObject::QObject;
  // {nome, estilo, cor} of a tool name.
  Q_INVOKABLE QVariantMap estilo(const QString &ferramenta) const;
  Q_INVOKABLE QColor corDoIcone(const QColor &base, bool falhou, bool escuro, const QColor &erro) const;
  // The tool card's header for its actions (maps with "ok") and running labels.
  Q_INVOKABLE QVariantMap cabecalhoDeFerramentas(const QVariantList &acoes, const QStringList &emCurso,
                                                 bool aberto) const;
  // The tool card's default: open only when the person turned
  // "recolher_ferramentas_concluidas" off.
  Q_INVOKABLE bool ferramentasAbertasPorPadrao() const;
  Q_INVOKABLE int alvoDoContador(double linhas) const;
  Q_INVOKABLE int duracaoDoContador(int de, int para) const { return cartoes::duracaoDoContador(de, para); }
  // {expansivel, rotulo, noVexora, noNavegador, detalhe, saida} of one
  // action row: whether it opens, its label cut to one line's worth, which
  // preview buttons it offers, its texts with temporary-area paths rewritten.
  Q_INVOKABLE QVariantMap linhaDeAcao(const QVariantMap &acao) const;
  // A preview button of a row: the file in the in-app preview or a
  // browser, or a notice that this device does not have it.
  Q_INVOKABLE void testar(const QString &detalhe, bool noVexora, QObject *linha);
  QCoro::Task<void> _testar(QString caminho, bool noVexora, QPointer<QObject> linha);
  // {mais, menos} of a change text.
  Q_INVOKABLE QVariantMap diferenca(const QString &texto) const;
  // A diff's line model owned by `dono`: made here, since the linter cannot
  // see a list model's base type when QML builds one.
  Q_INVOKABLE QObject *modeloDoDiff(QObject *dono) const;

  static AcaoDaIa acaoDe(const QVariantMap &m);
  static QVariantMap mapaDoIcone(const cartoes::Icone &i);
  static QVariantMap mapaDe(const AcaoDaIa &a);

private:
  TarefasDaTela _tarefas;
};

// The lines of a diff as a list, so that the view builds only those on
// screen. A long text is split on a worker.
class ModeloDoDiff : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(QString texto READ texto WRITE definirTexto NOTIFY textoMudou)
  // Characters of the longest line, for the band's width.
  Q_PROPERTY(int colunas READ colunas NOTIFY linhasMudaram)
  Q_PROPERTY(int linhas READ linhas NOTIFY linhasMudaram)
public:
  enum Papel { Texto = Qt::UserRole + 1, Tipo };
  using QAbstractListModel::QAbstractListModel;
  QString texto() const { return _texto; }
  void definirTexto(const QString &t);
  int colunas() const { return _colunas; }
  int linhas() const { return int(_linhas.size()); }
  int rowCount(const QModelIndex & = {}) const override { return int(_linhas.size()); }
  QVariant data(const QModelIndex &i, int papel) const override;
  QHash<int, QByteArray> roleNames() const override;
Q_SIGNALS:
  void textoMudou();
  void linhasMudaram();

private:
  struct Partes {
    QStringList linhas;
    int colunas = 0;
  };
  static Partes partir(const QString &t);
  void aplicar(Partes p);
  QString _texto;
  QStringList _linhas;
  int _colunas = 0;
  quint64 _geracao = 0;
};

