#pragma once

#include "core/projetos/projeto.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSyntaxHighlighter>
#include <QTextLayout>
#include <QTimer>
#include <QVariantList>
#include <limits>
#include <optional>

class QTextDocument;

// Colours laid on the editor's document as formats, never as text: the
// caret, the selection and the undo history stay as they are. Each line
// keeps its last colours until new ones arrive.
class RealceDoEditor : public QSyntaxHighlighter {
  Q_OBJECT
public:
  using QSyntaxHighlighter::QSyntaxHighlighter;
  // Lines whose colours differ from `porLinha`, to be laid on by `aplicar`,
  // among lines [de, ate).
  QList<int> mudancas(const QList<QList<QTextLayout::FormatRange>> &porLinha, int de = 0,
                      int ate = std::numeric_limits<int>::max()) const;
  // Lays the colours of these lines, at most `ate` of them; gives how many.
  int aplicar(QList<int> &pendentes, const QList<QList<QTextLayout::FormatRange>> &porLinha, int ate);
  void limpar();
  // Moves a line's colours past an edit of that line alone, until the
  // highlighter's next answer.
  void deslocar(const QTextBlock &linha, int coluna, int removidos, int inseridos);

protected:
  void highlightBlock(const QString &texto) override;
};

// The file open in the project panel's editor: its text lives in the QML
// text field's document; this keeps what was saved, the file's line end,
// the caret's place, the colours and the tools' state.
class EditorDoProjeto : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("do painel do projeto")
  Q_PROPERTY(bool aberto READ aberto NOTIFY arquivoMudou)
  Q_PROPERTY(QString nome READ nome NOTIFY arquivoMudou)
  Q_PROPERTY(QString caminho READ caminho NOTIFY arquivoMudou)
  Q_PROPERTY(QString tipo READ tipo NOTIFY arquivoMudou)
  Q_PROPERTY(QString linguagem READ linguagem NOTIFY arquivoMudou)
  // Why the file cannot be saved as it is, or empty.
  Q_PROPERTY(QString aviso READ aviso NOTIFY arquivoMudou)
  Q_PROPERTY(bool somenteLeitura READ somenteLeitura NOTIFY arquivoMudou)
  Q_PROPERTY(QString fimDeLinha READ rotuloDoFimDeLinha NOTIFY arquivoMudou)
  Q_PROPERTY(bool alterado READ alterado NOTIFY textoMudou)
  Q_PROPERTY(int linhas READ linhas NOTIFY textoMudou)
  Q_PROPERTY(int caracteres READ caracteres NOTIFY textoMudou)
  Q_PROPERTY(QString regua READ regua NOTIFY reguaMudou)
  Q_PROPERTY(int linhaDoCursor READ linhaDoCursor NOTIFY cursorMudou)
  Q_PROPERTY(int colunaDoCursor READ colunaDoCursor NOTIFY cursorMudou)
  Q_PROPERTY(bool salvando READ salvando NOTIFY estadoMudou)
  Q_PROPERTY(QString erro READ erro NOTIFY estadoMudou)
  Q_PROPERTY(bool realcado READ realcado NOTIFY realceMudou)
  Q_PROPERTY(bool escuro READ escuro WRITE setEscuro NOTIFY realceMudou)
  Q_PROPERTY(QColor corDoTexto READ corDoTexto NOTIFY realceMudou)
  Q_PROPERTY(QColor corDeFundo READ corDeFundo NOTIFY realceMudou)
  // Find: the term, the occurrences and the one selected.
  Q_PROPERTY(bool buscaAberta READ buscaAberta NOTIFY buscaMudou)
  Q_PROPERTY(QString busca READ busca NOTIFY buscaMudou)
  Q_PROPERTY(int ocorrencias READ ocorrencias NOTIFY buscaMudou)
  Q_PROPERTY(int indiceDaBusca READ indiceDaBusca NOTIFY buscaMudou)
  Q_PROPERTY(bool minimapa READ minimapa NOTIFY minimapaMudou)
  Q_PROPERTY(QVariantList barras READ barras NOTIFY minimapaMudou)
public:
  explicit EditorDoProjeto(QObject *parent = nullptr);
  ~EditorDoProjeto() override;

  // What the panel opened: the item and the file's text as read.
  struct Abertura {
    ItemArquivo item;
    QString texto;
    QString aviso;  // read-only because of how the file was read
  };
  void abrir(Abertura a, const QString &chaveDaPosicao);
  void fechar();

  bool aberto() const { return _item.has_value(); }
  // Counts the files opened, so a late save knows whether its file is still the one.
  int vez() const { return _vez; }
  const std::optional<ItemArquivo> &item() const { return _item; }
  QString nome() const { return _item ? _item->nome : QString(); }
  QString caminho() const { return _item ? _item->caminho : QString(); }
  QString tipo() const;
  QString linguagem() const { return _linguagem; }
  QString aviso() const { return _aviso; }
  bool somenteLeitura() const { return !_aviso.isEmpty(); }
  QString rotuloDoFimDeLinha() const { return _fim == u"\r\n" ? QStringLiteral("CRLF") : QStringLiteral("LF"); }
  bool alterado() const { return _alterado; }
  int linhas() const;
  int caracteres() const;
  QString regua() const { return _regua; }
  int linhaDoCursor() const { return _linha; }
  int colunaDoCursor() const { return _coluna; }
  bool salvando() const { return _salvando; }
  QString erro() const { return _erro; }
  bool realcado() const { return _realcado; }
  bool escuro() const { return _escuro; }
  void setEscuro(bool e);
  QColor corDoTexto() const;
  QColor corDeFundo() const;
  bool buscaAberta() const { return _buscaAberta; }
  QString busca() const { return _busca; }
  int ocorrencias() const { return int(_ocorrencias.size()); }
  int indiceDaBusca() const;
  bool minimapa() const { return _minimapa; }
  QVariantList barras() const;

  // The text as the editor holds it ("\n" line ends), and as it goes to
  // the file.
  QString texto() const;
  QString textoParaGravar() const;
  QString salvo() const { return _salvo; }
  QString fimDeLinhaDoArquivo() const { return _fim; }
  void definirSalvando(bool s);
  void definirErro(const QString &e);
  // The save of `texto` landed.
  void gravado(const QString &texto);

  // QML: the text field that shows the file, once it exists.
  Q_INVOKABLE void ligar(QQuickItem *campo);
  Q_INVOKABLE void cursorEm(int posicao);
  // Where the view is scrolled, remembered per conversation, project and file.
  Q_INVOKABLE void rolou(double x, double y);
  Q_INVOKABLE QPointF posicaoGuardada() const;
  // The caret to a line and column from 1, the view scrolled to it.
  Q_INVOKABLE void irPara(int linha, int coluna);
  Q_INVOKABLE void alternarBusca();
  Q_INVOKABLE void buscar(const QString &termo);
  Q_INVOKABLE void proxima(int direcao);
  Q_INVOKABLE void alternarMinimapa();
  // The unsaved changes as rows: sign, numbers and text.
  Q_INVOKABLE QVariantMap diff() const;

  // The field's document, for the benchmark and tests.
  QTextDocument *documento() const { return _doc; }
  RealceDoEditor *realce() const { return _realce; }
  // Milliseconds without typing before the colours are redone.
  int pausaDoRealce = 150;

Q_SIGNALS:
  void arquivoMudou();
  void textoMudou();
  void reguaMudou();
  void cursorMudou();
  void estadoMudou();
  void realceMudou();
  void buscaMudou();
  void minimapaMudou();
  // To the view: move the caret (and select up to `fim`), then show it;
  // the text takes the focus unless find keeps it.
  void posicionar(int inicio, int fim, bool focar);
  // The colours of the current text are all laid on.
  void realceAplicado();

private:
  void _carregarNoCampo();
  void _editou(int de, int removidos, int adicionados);
  void _recontar();
  void _pedirRealce();
  void _aplicarLote();
  void _contarBusca();
  void _selecionarOcorrencia(int direcao);

  std::optional<ItemArquivo> _item;
  int _vez = 0;
  QString _linguagem;
  QString _salvo;
  QString _fim = QStringLiteral("\n");
  QString _aviso;
  QString _chaveDaPosicao;
  bool _alterado = false;
  QString _regua = QStringLiteral("1");
  int _blocos = 1;
  int _linha = 1, _coluna = 1;
  bool _salvando = false;
  QString _erro;
  bool _escuro = false;
  QPointer<QQuickItem> _campo;
  QPointer<QTextDocument> _doc;
  QPointer<RealceDoEditor> _realce;
  QString _pendenteNoCampo;
  bool _carregando = false;
  int _revisao = -1;
  // Colours: the newest request wins; lines are laid on in batches.
  QTimer _pausa;
  quint64 _geracao = 0;
  bool _realcado = false;
  QList<QList<QTextLayout::FormatRange>> _porLinha;
  // The text `_porLinha` colours, as the highlighter's session knows it
  // (version -1: none); an edit is coloured from its lines.
  const int _sessao;
  int _versoes = 0;
  int _versaoDoRealce = -1;
  QString _textoDoRealce;
  // Every line of `_porLinha` is laid on the document.
  bool _tudoAplicado = false;
  QList<int> _pendentes;
  bool _aplicando = false;
  bool _buscaAberta = false;
  QString _busca;
  QList<qsizetype> _ocorrencias;
  int _indice = 0;
  bool _minimapa = false;
  static QHash<QString, QPointF> _posicoes;
};
