#pragma once

#include "core/conversa/temporizador.h"
#include "data/registros/web_source.h"
#include "ui/mensagem/markdown.h"
#include "ui/mensagem/realce.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QQmlEngine>
#include <QStringList>
#include <map>
#include <memory>

class ModeloDeTabela;

// The blocks of one piece of markdown, for QML. Parses again only when the
// text or the style changes; an update keeps the rows that did not change,
// so their items (and a code block's highlighting) stay.
class ModeloDeBlocos : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("feito pela resposta")
  Q_PROPERTY(int total READ total NOTIFY mudou)
  // Blocks behind "Mostrar mais".
  Q_PROPERTY(int ocultos READ ocultos NOTIFY mudou)
  Q_PROPERTY(bool ocupado READ ocupado NOTIFY ocupadoMudou)
public:
  enum Papel {
    Tipo = Qt::UserRole + 1, Nivel, Citacao, Lista, Marcas, Html, Plano, Info, Codigo, Imagens,
    Editavel, Ocorrencia, Indice, Tabela, Continua
  };
  explicit ModeloDeBlocos(QObject *parent = nullptr);

  // Texts above this size are parsed on a worker, one parse at a time with
  // the newest text next; the rows change when it is done. Below it the
  // bounded parse of the worst text takes about a millisecond, and a short
  // answer is there in its first frame.
  static constexpr qsizetype maiorAnaliseNoFio = 1024;
  // What the view is handed per frame and per "Mostrar mais", in drawn
  // characters (a table cell, a code line count for a few).
  static constexpr qint64 custoPorQuadro = 6000;
  static constexpr qint64 custoPorPagina = 32000;
  static qint64 custo(const BlocoMd &b);

  void definirTexto(const QString &texto, const EstiloMd &estilo);
  // The moving tail becomes a settled piece of `texto` (a prefix of what it
  // showed): the rows it shares with it stay, and it counts as parsed once.
  void assentar(const QString &texto, const EstiloMd &estilo);
  void definirDocumento(DocumentoMd d);
  const QList<BlocoMd> &blocos() const { return _blocos; }
  const QString &texto() const { return _texto; }
  // Occurrence numbers of editable blocks, counted over the whole answer.
  void definirOcorrencias(QList<int> ocorrencias);

  int rowCount(const QModelIndex & = {}) const override { return _visiveis; }
  QVariant data(const QModelIndex &i, int papel) const override;
  QHash<int, QByteArray> roleNames() const override;
  int total() const { return int(_blocos.size()); }
  int ocultos() const { return int(_blocos.size()) - _pagina; }
  // A parse or a batch of rows is still on its way.
  bool ocupado() const { return _analisando || _revelando; }
  Q_INVOKABLE void mostrarMais();
  // Parses this piece went through (a settled piece: one).
  int analisesFeitas() const { return _analises; }

  Q_INVOKABLE QVariantMap link(int bloco, int indice) const;
  // The citation chips of a block, in order: "indice" (its link) and
  // "citacao" (the source's number).
  Q_INVOKABLE QVariantList citacoes(int bloco) const;
  Q_INVOKABLE ModeloDeTabela *tabela(int bloco);

Q_SIGNALS:
  void mudou();
  void ocupadoMudou();

private:
  void analisarAoLado();
  void avisarSeOcupadoMudou();
  void revelar();
  void agendarRevelacao();
  int fimDaPagina(const QList<BlocoMd> &blocos) const;
  int fimDoQuadro(const QList<BlocoMd> &blocos, int de) const;

  QList<BlocoMd> _blocos;
  QList<int> _ocorrencias;
  int _visiveis = 0;
  int _pagina = 0;   // blocks the pages asked for allow
  int _paginas = 1;
  bool _revelando = false;
  bool _analisando = false;
  bool _temTexto = false;
  QString _texto;
  EstiloMd _estilo;
  int _geracao = 0;
  int _analises = 0;
  bool _estavaOcupado = false;
  std::map<int, QPointer<ModeloDeTabela>> _tabelas;
};

// One table: its header and rows; the view builds only the rows in sight.
class ModeloDeTabela : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("feito pelos blocos")
  Q_PROPERTY(QStringList cabecalho READ cabecalho NOTIFY mudou)
  Q_PROPERTY(QStringList textosDoCabecalho READ textosDoCabecalho NOTIFY mudou)
  Q_PROPERTY(QVariantList larguras READ larguras NOTIFY mudou)
  Q_PROPERTY(QVariantList alinhamentos READ alinhamentos NOTIFY mudou)
public:
  ModeloDeTabela(const BlocoMd &b, QObject *parent);
  // A table that grows while it streams keeps its model: rows that did not
  // change keep their items.
  void atualizar(const BlocoMd &b);
  int rowCount(const QModelIndex & = {}) const override { return int(_linhas.size()); }
  QVariant data(const QModelIndex &i, int papel) const override;
  QHash<int, QByteArray> roleNames() const override;
  QStringList cabecalho() const { return _cabecalho; }
  QStringList textosDoCabecalho() const { return _textosDoCabecalho; }
  QVariantList larguras() const { return _larguras; }
  QVariantList alinhamentos() const { return _alinhamentos; }
  // The rows, header first, as the tab-separated text the viewer opens.
  Q_INVOKABLE QString textoTabulado() const;

Q_SIGNALS:
  void mudou();

private:
  QStringList _cabecalho, _textosDoCabecalho;
  QList<QStringList> _linhas, _textos;
  QVariantList _larguras;
  QVariantList _alinhamentos;
};

// The lines of a code block, highlighted on the worker; until the spans
// arrive the lines show plain.
class LinhasDeCodigo : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(QString codigo READ codigo WRITE setCodigo NOTIFY mudou)
  Q_PROPERTY(QString linguagem READ linguagem WRITE setLinguagem NOTIFY mudou)
  Q_PROPERTY(bool escuro READ escuro WRITE setEscuro NOTIFY mudou)
  Q_PROPERTY(int maiorLinha READ maiorLinha NOTIFY mudou)
  Q_PROPERTY(bool realcado READ realcado NOTIFY realcadoMudou)
public:
  explicit LinhasDeCodigo(QObject *parent = nullptr);
  // Longer code has its highlighted lines built on the worker.
  static constexpr qsizetype codigoNoFio = 4096;
  QString codigo() const { return _codigo; }
  QString linguagem() const { return _linguagem; }
  bool escuro() const { return _escuro; }
  int maiorLinha() const { return _maiorLinha; }
  bool realcado() const { return _realcado; }
  void setCodigo(const QString &c);
  void setLinguagem(const QString &l);
  void setEscuro(bool e);

  int rowCount(const QModelIndex & = {}) const override { return int(_linhas.size()); }
  QVariant data(const QModelIndex &i, int papel) const override;
  QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
  void mudou();
  void realcadoMudou();

private:
  void refazer();
  QCoro::Task<void> realcar();
  void construirLinhas(const QList<SpanDeCodigo> &spans);
  void aplicar(QStringList html);

  QString _codigo, _linguagem;
  bool _escuro = false;
  QStringList _linhas;
  QStringList _html;  // highlighted lines, or empty
  int _maiorLinha = 0;
  bool _realcado = false;
  bool _realcando = false;
  bool _sujo = false;
};

// The code block's view model for QML: its lines as a list model.
class ModeloDeCodigo : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString codigo READ codigo WRITE setCodigo NOTIFY mudou)
  Q_PROPERTY(QString linguagem READ linguagem WRITE setLinguagem NOTIFY mudou)
  Q_PROPERTY(bool escuro READ escuro WRITE setEscuro NOTIFY mudou)
  Q_PROPERTY(int maiorLinha READ maiorLinha NOTIFY mudou)
  Q_PROPERTY(bool realcado READ realcado NOTIFY mudou)
  Q_PROPERTY(QObject *linhas READ linhas CONSTANT)
public:
  explicit ModeloDeCodigo(QObject *parent = nullptr);
  QString codigo() const { return _linhas.codigo(); }
  QString linguagem() const { return _linhas.linguagem(); }
  bool escuro() const { return _linhas.escuro(); }
  int maiorLinha() const { return _linhas.maiorLinha(); }
  bool realcado() const { return _linhas.realcado(); }
  void setCodigo(const QString &c) { _linhas.setCodigo(c); }
  void setLinguagem(const QString &l) { _linhas.setLinguagem(l); }
  void setEscuro(bool e) { _linhas.setEscuro(e); }
  QObject *linhas() { return &_linhas; }
  LinhasDeCodigo &modelo() { return _linhas; }

Q_SIGNALS:
  void mudou();

private:
  LinhasDeCodigo _linhas;
};

// The rows of a streamed text: its settled pieces, each parsed once, and the
// moving tail.
class ModeloDePedacos : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("feito pela resposta")
public:
  enum Papel { Blocos = Qt::UserRole + 1, Chave };
  using QAbstractListModel::QAbstractListModel;
  int rowCount(const QModelIndex & = {}) const override { return int(_itens.size()); }
  QVariant data(const QModelIndex &i, int papel) const override;
  QHash<int, QByteArray> roleNames() const override;

  struct Item {
    QString chave;
    ModeloDeBlocos *blocos;
  };
  QList<Item> _itens;
  void acrescentar(const QString &chave, ModeloDeBlocos *b) { inserir(int(_itens.size()), chave, b); }
  void inserir(int i, const QString &chave, ModeloDeBlocos *b);
  void renomear(int i, const QString &chave);
  // The rows from `i` on leave; their block models are handed back, for the
  // caller to keep (the moving tail) or let go.
  QList<ModeloDeBlocos *> removerDesde(int i);
};

// One stretch of an answer's text as rendered markdown, revealed at a
// steady pace while it streams.
class RespostaTransmitida : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  Q_PROPERTY(QString texto READ texto WRITE setTexto NOTIFY textoMudou)
  // Or the text read straight from a row's "texto" role: a binding would
  // hand the whole streamed text to the script engine on every piece, and
  // each such copy counts towards its next collection.
  Q_PROPERTY(QAbstractItemModel *fonte READ fonte WRITE setFonte NOTIFY fonteMudou)
  Q_PROPERTY(int linha READ linha WRITE setLinha NOTIFY fonteMudou)
  Q_PROPERTY(bool transmitindo READ transmitindo WRITE setTransmitindo NOTIFY camposMudaram)
  Q_PROPERTY(QString identidade READ identidade WRITE setIdentidade NOTIFY camposMudaram)
  Q_PROPERTY(bool compacta READ compacta WRITE setCompacta NOTIFY aparenciaMudou)
  Q_PROPERTY(bool linksEmEtiqueta READ linksEmEtiqueta WRITE setLinksEmEtiqueta NOTIFY aparenciaMudou)
  Q_PROPERTY(bool escuro READ escuro WRITE setEscuro NOTIFY aparenciaMudou)
  Q_PROPERTY(bool animacoesDesligadas READ animacoesDesligadas WRITE setAnimacoesDesligadas NOTIFY camposMudaram)
  // Editable blocks of earlier stretches of the same answer, by text, so
  // that occurrence numbers count over the whole message.
  Q_PROPERTY(QVariantMap ocorrenciasAnteriores READ ocorrenciasAnteriores WRITE setOcorrenciasAnteriores NOTIFY camposMudaram)
  // The message's web sources (maps of citacoes::mapaDaFonte).
  Q_PROPERTY(QVariantList fontes READ fontes WRITE setFontes NOTIFY aparenciaMudou)
  // A typed bibliography taken out of a final answer without sources.
  Q_PROPERTY(QVariantList bibliografia READ bibliografia NOTIFY revelado)
  Q_PROPERTY(ModeloDePedacos *pedacos READ pedacos CONSTANT)
  Q_PROPERTY(int visiveis READ visiveis NOTIFY revelado)
  Q_PROPERTY(bool mostrado READ mostrado NOTIFY revelado)
  Q_PROPERTY(QString textoRevelado READ textoRevelado NOTIFY revelado)
public:
  explicit RespostaTransmitida(QObject *parent = nullptr);
  ~RespostaTransmitida() override;

  QString texto() const { return _textoEstavel; }
  QAbstractItemModel *fonte() const { return _fonte; }
  int linha() const { return _linha; }
  void setFonte(QAbstractItemModel *f);
  void setLinha(int l);
  bool transmitindo() const { return _transmitindo; }
  QString identidade() const { return _identidade; }
  bool compacta() const { return _estilo.compacta; }
  bool linksEmEtiqueta() const { return _estilo.linksEmEtiqueta; }
  bool escuro() const { return _estilo.escuro; }
  bool animacoesDesligadas() const { return _semAnimacoes; }
  QVariantMap ocorrenciasAnteriores() const { return _anteriores; }
  QVariantList fontes() const { return _mapasDasFontes; }
  void setFontes(const QVariantList &f);
  QVariantList bibliografia() const { return _bibliografia; }
  ModeloDePedacos *pedacos() { return &_pedacos; }
  int visiveis() const { return int(_visiveis); }
  bool mostrado() const { return !_corpo.isEmpty() || !_bibliografia.isEmpty(); }
  QString textoRevelado() const { return _corpo; }

  void setTexto(const QString &t);
  void setTransmitindo(bool t);
  void setIdentidade(const QString &i);
  void setCompacta(bool c);
  void setLinksEmEtiqueta(bool l);
  void setEscuro(bool e);
  void setAnimacoesDesligadas(bool d);
  void setOcorrenciasAnteriores(const QVariantMap &m);
  void setEstilo(const EstiloMd &e);

  void classBegin() override {}
  void componentComplete() override { iniciar(); }

  // The settled pieces as they stand (tests).
  QStringList pedacosAssentados() const { return _assentados; }
  bool temporizadorLigado() const { return static_cast<bool>(_timer); }

Q_SIGNALS:
  // Apart, so that a streamed piece does not re-evaluate what every shown
  // block binds to the look.
  void textoMudou();
  void fonteMudou();
  void camposMudaram();
  void aparenciaMudou();
  void revelado();

private:
  void iniciar();
  void sincronizar();
  void tique();
  void desenhar();
  void renumerar();
  void lerDaFonte();

  QString _textoEstavel;
  QPointer<QAbstractItemModel> _fonte;
  int _linha = -1;
  int _papelDoTexto = -1;
  QList<QMetaObject::Connection> _escutasDaFonte;
  QString _identidade;
  bool _transmitindo = false;
  bool _semAnimacoes = false;
  bool _iniciado = false;
  QVariantMap _anteriores;
  EstiloMd _estilo;
  QList<WebSource> _fontes;
  QVariantList _mapasDasFontes;
  QVariantList _bibliografia;
  qsizetype _visiveis = 0;
  QStringList _assentados;
  qsizetype _assentado = 0;
  QString _corpo;
  std::unique_ptr<Temporizador> _timer;
  ModeloDePedacos _pedacos;
  ModeloDeBlocos *_cauda = nullptr;
};
