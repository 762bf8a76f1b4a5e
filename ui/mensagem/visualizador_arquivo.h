/*
 * Holds the state behind the file viewer and the list models its views draw from. QML sets a file
 * as a map, and ModeloDoVisualizador keeps it as a struct beside the loaded text, the local path,
 * the error and the loading flag. It owns its four models by value and hands QML pointers to them,
 * while corpo names the view to show. Two signals split the news: one for which file is set, the
 * other for how its loading stands.
 */
#pragma once

#include "ui/comum/tarefas_da_tela.h"
#include "ui/mensagem/modelos_md.h"
#include "ui/mensagem/visualizadores_de_arquivo.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QStringList>

namespace planilha {
struct Tabela {
  QList<QStringList> linhas;  // short rows filled with empty cells
  int colunas = 0;
  QList<double> larguras;     // per column, 88..280 px
  bool cortada = false;       // columns past the cap were left out
};
// Lines kept when not blank and not a "## " sheet heading, cut at "|" (with
// the blanks around it) or a tab.
Tabela analisar(const QString &texto);
// Columns drawn: a row of 5,000 cells would hold the window.
constexpr int colunasMostradas = 200;
} // namespace planilha

// The spreadsheet view's rows.
class ModeloDaPlanilha : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("feito pelo visualizador")
  Q_PROPERTY(int colunas READ colunas NOTIFY mudou)
  Q_PROPERTY(QVariantList larguras READ larguras NOTIFY mudou)
  Q_PROPERTY(double larguraTotal READ larguraTotal NOTIFY mudou)
  Q_PROPERTY(bool vazia READ vazia NOTIFY mudou)
public:
  using QAbstractListModel::QAbstractListModel;
  // Takes the table by value, so a caller done with its copy can move it in.
  void definir(planilha::Tabela t);
  int rowCount(const QModelIndex & = {}) const override { return int(_t.linhas.size()); }
  QVariant data(const QModelIndex &i, int papel) const override;
  QHash<int, QByteArray> roleNames() const override;
  int colunas() const { return _t.colunas; }
  QVariantList larguras() const;
  double larguraTotal() const;
  bool vazia() const { return _t.linhas.isEmpty(); }
Q_SIGNALS:
  // Notifies all four properties above. Bindings do not listen to the model's own row and reset
  // signals, so a change of table needs this one as well.
  void mudou();
private:
  // Starts with no rows and zero columns, so a model never given a table reports vazia.
  planilha::Tabela _t;
};

// The plain-text view's lines; a very long line comes in pieces, so that no
// one text item lays out megabytes.
class LinhasDeTexto : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("feito pelo visualizador")
public:
  using QAbstractListModel::QAbstractListModel;
  static constexpr qsizetype maiorPedaco = 4000;
  // Static, so the cutting needs no model instance; definir takes the finished list.
  static QStringList pedacos(const QString &texto);
  void definir(QStringList pedacos);
  // Counts pieces, not source lines: once a long line has been split, row numbers run ahead of
  // line numbers.
  int rowCount(const QModelIndex & = {}) const override { return int(_p.size()); }
  QVariant data(const QModelIndex &i, int papel) const override;
  // The one role, which a delegate reads as "texto"; data has to answer to the same number.
  QHash<int, QByteArray> roleNames() const override { return {{Qt::UserRole + 1, "texto"}}; }
private:
  QStringList _p;
};

// One file in the viewer: where its content comes from, which view shows
// it, and copy, save and export.
class ModeloDoVisualizador : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariantMap arquivo READ arquivo WRITE setArquivo NOTIFY arquivoMudou)
  Q_PROPERTY(QString conversaId READ conversaId WRITE setConversaId NOTIFY arquivoMudou)
  Q_PROPERTY(bool carregando READ carregando NOTIFY estadoMudou)
  Q_PROPERTY(QString erro READ erro NOTIFY estadoMudou)
  // "carregando", "erro", "imagem", "markdown", "planilha", "codigo", "texto".
  Q_PROPERTY(QString corpo READ corpo NOTIFY estadoMudou)
  Q_PROPERTY(QString arquivoLocal READ arquivoLocal NOTIFY estadoMudou)
  Q_PROPERTY(QString nome READ nome NOTIFY arquivoMudou)
  Q_PROPERTY(QString tipo READ tipo NOTIFY arquivoMudou)
  Q_PROPERTY(QString identidade READ identidade NOTIFY arquivoMudou)
  Q_PROPERTY(QString icone READ icone NOTIFY arquivoMudou)
  Q_PROPERTY(QColor cor READ cor NOTIFY arquivoMudou)
  Q_PROPERTY(QVariantList trilha READ trilha NOTIFY arquivoMudou)
  Q_PROPERTY(int linha READ linha NOTIFY arquivoMudou)
  Q_PROPERTY(bool escuro READ escuro WRITE setEscuro NOTIFY arquivoMudou)
  Q_PROPERTY(ModeloDaPlanilha *planilha READ planilha CONSTANT)
  Q_PROPERTY(LinhasDeTexto *linhasDeTexto READ linhasDeTexto CONSTANT)
  Q_PROPERTY(ModeloDeCodigo *codigo READ codigo CONSTANT)
  Q_PROPERTY(ModeloDeBlocos *blocos READ blocos CONSTANT)
public:
  explicit ModeloDoVisualizador(QObject *parent = nullptr);

  // Builds a new map on each read. Changing a key in it leaves the file as it was; a whole map has
  // to be assigned.
  QVariantMap arquivo() const { return _a.paraMapa(); }
  void setArquivo(const QVariantMap &m);
  void definirArquivo(const ArquivoVisualizavel &a);
  QString conversaId() const { return _conversa; }
  void setConversaId(const QString &c);
  bool carregando() const { return _carregando; }
  QString erro() const { return _erro; }
  // Has no field of its own, so bindings see a new value only when estadoMudou is emitted.
  QString corpo() const;
  QString arquivoLocal() const { return _local; }
  QString nome() const { return _a.nome; }
  QString tipo() const { return _a.tipo(); }
  QString identidade() const { return _a.identidade(); }
  QString icone() const;
  QColor cor() const;
  QVariantList trilha() const;
  // 0 stands for no line, which gives QML a plain int; a file whose line is set to 0 reads the
  // same.
  int linha() const { return _a.linha.value_or(0); }
  bool escuro() const { return _escuro; }
  void setEscuro(bool e);
  // The address of a member: it stays the same for this object's whole life, which is why the
  // property can be CONSTANT. The same holds for the next three.
  ModeloDaPlanilha *planilha() { return &_planilha; }
  LinhasDeTexto *linhasDeTexto() { return &_linhas; }
  ModeloDeCodigo *codigo() { return &_codigo; }
  ModeloDeBlocos *blocos() { return &_blocos; }
  // Gives an empty string both for an empty file and for no text loaded; only _texto tells them
  // apart.
  QString textoCarregado() const { return _texto.value_or(QString()); }

  Q_INVOKABLE void carregar();
  Q_INVOKABLE void copiar();
  Q_INVOKABLE void baixar(QQuickItem *vista);
  Q_INVOKABLE void exportar(QQuickItem *vista);

  static bool ehCodigo(const QString &extensao);
  static bool ehImagem(const QString &extensao);

Q_SIGNALS:
  void arquivoMudou();
  void estadoMudou();

private:
  QCoro::Task<void> _carregar(int geracao);
  // The view is held by QPointer because the item may be destroyed while the coroutine is
  // suspended; the pointer then reads null.
  QCoro::Task<void> _saida(QPointer<QQuickItem> vista, bool exportar);
  QString fonteParaSaida();
  void mostrar();

  ArquivoVisualizavel _a;
  bool _temArquivo = false;
  QString _conversa;
  bool _escuro = false;
  // True from the start, so a new viewer reports loading before any load has run.
  bool _carregando = true;
  QString _erro;
  QString _local;
  std::optional<QString> _texto;
  int _geracao = 0;
  ModeloDaPlanilha _planilha;
  LinhasDeTexto _linhas;
  ModeloDeCodigo _codigo;
  ModeloDeBlocos _blocos;
  // Declared last and so destroyed first: whatever it holds goes before the models and the text.
  // Keep new members above it.
  TarefasDaTela _tarefas;
};
