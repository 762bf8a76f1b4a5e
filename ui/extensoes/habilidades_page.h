#pragma once

// The skills page's view models: the frame with its tabs, search and
// filters, the account's skills and connected accounts; the MCP tab's
// section of configured servers and the catalogue; and the install dialog
// of an npm catalogue server.

#include "core/extensoes/instalador_mcp_local.h"
#include "core/extensoes/loja_mcp.h"
#include "core/extensoes/servidor_mcp.h"
#include "ui/comum/linhas_da_lista.h"
#include "ui/comum/tarefas_da_tela.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class Mcp;

// `HabilidadesPage.ultimoCatalogo`: the last skills catalogue the page
// stored, for the whole process; other screens read it and may empty it.
class UltimoCatalogo : public QObject {
  Q_OBJECT
public:
  const QList<Json> &lista() const { return _lista; }
  void definir(QList<Json> lista) {
    _lista = std::move(lista);
    Q_EMIT mudou();
  }
  void esvaziar() { definir({}); }

Q_SIGNALS:
  void mudou();

private:
  QList<Json> _lista;
};

// `HabilidadesPage`'s state: the tab, the search shared by the tabs, each
// tab's filter and the counters; the account's catalogue with its rows,
// cards and detail, one switch at a time; the connections by provider with
// their status marks, the one busy flag of the connect and disconnect
// flows, and the questions those flows put to the page's dialogs.
class HabilidadesPageState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int abaInicial READ aba WRITE definirAbaInicial NOTIFY mudou)
  Q_PROPERTY(int aba READ aba WRITE definirAba NOTIFY mudou)
  Q_PROPERTY(QString categoriaFixa READ categoriaFixa WRITE definirCategoriaFixa NOTIFY mudou)
  Q_PROPERTY(QString busca READ busca WRITE definirBusca NOTIFY mudou)
  Q_PROPERTY(int colunas READ colunas WRITE definirColunas NOTIFY mudou)
  Q_PROPERTY(bool carregando READ carregando NOTIFY mudou)
  Q_PROPERTY(QString erroDaCarga READ erroDaCarga NOTIFY mudou)
  Q_PROPERTY(int ativas READ ativas NOTIFY mudou)
  Q_PROPERTY(int conexoes READ conexoes NOTIFY mudou)
  Q_PROPERTY(QVariantMap resumo READ resumo NOTIFY mudou)
  Q_PROPERTY(int mcpLigados READ mcpLigados NOTIFY mudou)
  Q_PROPERTY(int mcpServidores READ mcpServidores NOTIFY mudou)
  Q_PROPERTY(int mcpFerramentas READ mcpFerramentas NOTIFY mudou)
  Q_PROPERTY(QVariantList habilidadesMcp READ habilidadesMcp NOTIFY mudou)
  Q_PROPERTY(QVariantMap filtros READ filtros NOTIFY mudou)
  Q_PROPERTY(QString filtroMcp READ filtroMcp NOTIFY mudou)
  Q_PROPERTY(LinhasDaLista *linhasDasHabilidades READ linhasDasHabilidades CONSTANT)
  Q_PROPERTY(LinhasDaLista *linhasDasConexoes READ linhasDasConexoes CONSTANT)
  Q_PROPERTY(bool semHabilidades READ semHabilidades NOTIFY mudou)
  Q_PROPERTY(bool semConexoes READ semConexoes NOTIFY mudou)
  Q_PROPERTY(QString alternando READ alternando NOTIFY mudou)
  Q_PROPERTY(bool ocupado READ ocupado NOTIFY mudou)
  // The official connectors' list to show, "" for none.
  Q_PROPERTY(QString conectoresOficiais READ conectoresOficiais CONSTANT)

public:
  explicit HabilidadesPageState(QObject *parent = nullptr);

  static UltimoCatalogo &ultimoCatalogo();

  int aba() const { return _aba; }
  void definirAbaInicial(int a);
  void definirAba(int a);
  QString categoriaFixa() const { return _categoriaFixa; }
  void definirCategoriaFixa(const QString &c);
  QString busca() const { return _busca; }
  void definirBusca(const QString &b);
  int colunas() const { return _colunas; }
  void definirColunas(int c);
  bool carregando() const { return _carregando; }
  QString erroDaCarga() const { return _erro; }
  // Switched-on entries of every category.
  int ativas() const;
  // Provider groups with a connected entry.
  int conexoes() const;
  // The tabs' summaries: disponiveis, total, contas, ativasConexao.
  QVariantMap resumo() const;
  int mcpLigados() const;
  int mcpServidores() const;
  int mcpFerramentas() const;
  // The MCP entries of the skills catalogue that match the search.
  QVariantList habilidadesMcp() const;
  QVariantMap filtros() const { return _filtros; }
  QString filtroMcp() const { return filtroDe(QStringLiteral("mcp")); }
  LinhasDaLista *linhasDasHabilidades() { return &_linhasDasHabilidades; }
  LinhasDaLista *linhasDasConexoes() { return &_linhasDasConexoes; }
  bool semHabilidades() const { return _semHabilidades; }
  bool semConexoes() const { return _semConexoes; }
  QString alternando() const { return _alternando.value_or(QString()); }
  bool ocupado() const { return _ocupado; }
  QString conectoresOficiais() const;
  const QList<Json> &catalogo() const { return _catalogo; }

  Q_INVOKABLE QString filtroDe(const QString &categoria) const;
  Q_INVOKABLE void escolherFiltro(const QString &categoria, const QString &chave);
  Q_INVOKABLE void recarregar();

  // The detail dialog of an entry, read again at every change: nome,
  // icone, estado, verde, descricao, detalhe, capacidades, motivo, acao
  // ("Ligar", "Desligar" or "").
  Q_INVOKABLE QVariantMap ficha(const QString &id) const;
  // Switches an entry; ignored while another switch runs.
  Q_INVOKABLE void alternar(const QString &id, bool ligar);

  // A provider's sheet, read again at every change: nome, conectado,
  // conta, itens ({id, icone, nome, descricao, disponivel, ligada}),
  // conectar (its label, "" when not offered), outroNumero, desconectar
  // (its label, "" when not offered).
  Q_INVOKABLE QVariantMap fichaDoProvedor(const QString &nome) const;
  Q_INVOKABLE void conectar(const QString &nome);
  Q_INVOKABLE void desconectar(const QString &nome);
  // The WhatsApp mode chooser (the sheet's "Conectar outro número").
  Q_INVOKABLE void conectarWhatsapp();
  // A dialog's answer to the question `vez`; null when it was dismissed.
  Q_INVOKABLE void responder(int vez, const QVariant &resposta);

  // Replaces the service call of the load (a test's or a benchmark's).
  std::function<QCoro::Task<Json>()> carregarCatalogo;

  static int abaLimitada(int a) { return a < 0 ? 0 : a > 2 ? 2 : a; }

Q_SIGNALS:
  void mudou();
  // A transient notice; `tipo` "erro", "ok" or "" (plain).
  void avisar(const QString &texto, const QString &tipo);
  // A flow asks the page: "numero" (opcoes {rotulo, valor, chave}),
  // "confirmar" (titulo, texto), "modoWhatsapp", "whatsappApi", "banco",
  // "email"; the page answers through `responder`.
  void pergunta(int vez, const QString &tipo, const QVariantMap &dados);
  void respondido(int vez, const QVariant &resposta);

private:
  friend struct FluxosDeConexao;
  // The load's failure text, none when it stored.
  QCoro::Task<std::optional<QString>> _carregar();
  void _guardar(const Json &resposta);
  QCoro::Task<QVariant> _perguntar(QString tipo, QVariantMap dados);
  void _marcarConexao(const QString &chave, const QString &texto, bool erro = false, bool avisar = false);
  void _definirOcupado(bool o);
  void _definirAlternando(std::optional<QString> id);
  bool _temCliente() const;
  void _reconstruir();
  void _reconstruirAgora();
  QList<Json> _daCategoria(const QString &categoria) const;
  QList<Json> _mostradas(const QString &categoria) const;

  int _aba = 0;
  QString _categoriaFixa;
  QString _busca;
  int _colunas = 1;
  QVariantMap _filtros;
  QList<Json> _catalogo;
  // Beside each entry: its category and its lower-cased search text, read
  // once per load so a keystroke only compares.
  QStringList _categorias, _buscaveis;
  // Each entry's card and row, built at its first showing after a load (or
  // a change of language): a keystroke of the search reuses them.
  mutable QList<QVariantMap> _cartoesProntos, _linhasProntas;
  mutable QString _idiomaDosCartoes;
  const QVariantMap &_cartaoPronto(qsizetype i) const;
  const QVariantMap &_linhaPronta(qsizetype i) const;
  QList<qsizetype> _indicesMostrados(const QString &categoria) const;
  bool _carregando = true;
  QString _erro;
  int _vez = 0;
  std::optional<QString> _alternando;
  bool _ocupado = false;
  QHash<QString, QString> _marcas;
  QHash<QString, bool> _marcasDeErro;
  int _perguntas = 0;
  LinhasDaLista _linhasDasHabilidades{{"tipo", "chave", "id", "titulo", "subtitulo", "icone", "ligada", "fim", "dica",
                                        "contagem", "compacto", "cartoes"}};
  LinhasDaLista _linhasDasConexoes{{"tipo", "chave", "nome", "icone", "status", "cor", "acao", "dica"}};
  bool _semHabilidades = true;
  bool _semConexoes = true;
  bool _reconstruindo = false;
  TarefasDaTela _tarefas;
};

// `_MeusServidoresMcpState`: the servers, the catalogue and the operations
// that change them.
class MeusServidoresMcpState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString busca READ busca WRITE definirBusca NOTIFY mudou)
  Q_PROPERTY(QString filtro READ filtro WRITE definirFiltro NOTIFY mudou)
  Q_PROPERTY(QVariantList habilidades READ habilidades WRITE definirHabilidades NOTIFY mudou)
  Q_PROPERTY(LinhasDaLista *linhas READ linhas CONSTANT)
  Q_PROPERTY(int listados READ listados NOTIFY mudou)
  Q_PROPERTY(QString nuvem READ nuvem NOTIFY mudou)
  Q_PROPERTY(QString dicaDaNuvem READ dicaDaNuvem NOTIFY mudou)
  Q_PROPERTY(bool nuvemComErro READ nuvemComErro NOTIFY mudou)
  Q_PROPERTY(bool podeSincronizar READ podeSincronizar NOTIFY mudou)
  Q_PROPERTY(bool carregando READ carregando NOTIFY mudou)
  Q_PROPERTY(bool conectado READ conectado NOTIFY mudou)

public:
  explicit MeusServidoresMcpState(QObject *parent = nullptr);
  ~MeusServidoresMcpState() override;

  QString busca() const { return _busca; }
  void definirBusca(const QString &b);
  QString filtro() const { return _filtro; }
  void definirFiltro(const QString &f);
  QVariantList habilidades() const { return _habilidades; }
  void definirHabilidades(const QVariantList &h);
  LinhasDaLista *linhas() { return &_linhas; }
  int listados() const { return _listados; }
  QString nuvem() const;
  QString dicaDaNuvem() const;
  bool nuvemComErro() const;
  bool podeSincronizar() const;
  bool carregando() const { return _carregando; }
  // A sync provider exists (signed in).
  bool conectado() const;

  Q_INVOKABLE void carregarLoja();
  Q_INVOKABLE void sincronizar();
  Q_INVOKABLE void alternar(const QString &slug, bool ligado);
  Q_INVOKABLE void reconectar(const QString &slug);
  Q_INVOKABLE void remover(const QString &slug);
  Q_INVOKABLE void renomear(const QString &slug, const QString &nome);
  Q_INVOKABLE QString nomeDe(const QString &slug) const;
  // The details sheet of a server, read once when it opens.
  Q_INVOKABLE QVariantMap ficha(const QString &slug) const;
  // The details sheet of a catalogue item.
  Q_INVOKABLE QVariantMap cartao(const QString &slug) const;
  // The form's first values for a server (may be empty) and an item (may
  // be empty).
  Q_INVOKABLE QVariantMap formulario(const QString &servidor, const QString &item) const;
  Q_INVOKABLE bool gerenciado(const QString &item) const;
  // The catalogue command of an item.
  Q_INVOKABLE QString comandoDoItem(const QString &item) const;
  // The options menu of a row, in order ({icone, rotulo, valor, perigo}).
  Q_INVOKABLE QVariantList itensDoMenu(bool reconectar, bool atualizar) const;
  // Saves the form; `comando` is the installer's result for a managed
  // item of the local kind, else the typed command.
  Q_INVOKABLE void salvar(const QVariantMap &valores, const QString &servidor, const QString &item,
                          const QString &comando);
  // Installs a catalogue item with the command (the installer's result for
  // a managed npm item).
  Q_INVOKABLE void instalar(const QString &item, const QString &comando);

  std::optional<ItemDaLoja> item(const QString &slug) const;
  QList<ItemDaLoja> itens() const { return _itens; }
  // Where the catalogue comes from: the sync provider's base address, else
  // the house provider's, else the built-in one.
  QString baseDaLoja() const;

Q_SIGNALS:
  void mudou();
  void avisar(const QString &texto);

private:
  void _reconstruir();
  void _reconstruirAgora();
  QCoro::Task<void> _carregar(QString base);
  QCoro::Task<void> _salvar(QVariantMap valores, QString servidor, QString item, QString comando);
  QCoro::Task<void> _instalar(QString item, QString comando);
  QList<Json> _adicionaisDe(const ServidorMcp &s) const;
  void _mostrar(const QString &texto);

  LinhasDaLista _linhas{{"tipo", "chave", "slug", "titulo", "subtitulo", "cor", "icone", "ligado", "realce", "alternavel",
                         "atualizacao", "reconectar", "acao", "rotuloDaAcao", "dicaSemAcao", "local"}};
  QString _busca;
  QString _filtro = QStringLiteral("todos");
  QVariantList _habilidades;
  QList<ItemDaLoja> _itens;
  bool _carregando = true;
  std::optional<QString> _erroDaLoja;
  int _listados = 0;
  bool _reconstruindo = false;
};

// `_DialogoInstalacaoMcp`'s state: one run of the installer at a time.
class InstalacaoMcpState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(MeusServidoresMcpState *secao READ secao WRITE definirSecao NOTIFY mudou)
  Q_PROPERTY(QString item MEMBER _item NOTIFY mudou)
  Q_PROPERTY(QString comando MEMBER _comando NOTIFY mudou)
  Q_PROPERTY(QString nome READ nome NOTIFY mudou)
  Q_PROPERTY(QString etapa READ etapa NOTIFY mudou)
  Q_PROPERTY(QString detalhe READ detalhe NOTIFY mudou)
  Q_PROPERTY(double fracao READ fracao NOTIFY mudou)
  Q_PROPERTY(QString bytes READ bytes NOTIFY mudou)
  Q_PROPERTY(QString resultado READ resultado NOTIFY mudou)
  Q_PROPERTY(QString erro READ erro NOTIFY mudou)
  Q_PROPERTY(bool rodando READ rodando NOTIFY mudou)

public:
  using QObject::QObject;
  MeusServidoresMcpState *secao() const { return _secao; }
  void definirSecao(MeusServidoresMcpState *s) {
    _secao = s;
    Q_EMIT mudou();
  }
  QString nome() const;
  QString etapa() const { return _progresso.etapa; }
  QString detalhe() const { return _progresso.detalhe; }
  // -1 while the progress cannot be measured.
  double fracao() const { return _progresso.fracao.value_or(-1); }
  QString bytes() const;
  QString resultado() const { return _resultado.value_or(QString()); }
  QString erro() const { return _erro.value_or(QString()); }
  bool rodando() const { return !_resultado && !_erro; }

  Q_INVOKABLE void iniciar();

Q_SIGNALS:
  void mudou();

private:
  QCoro::Task<void> _iniciar();
  QPointer<MeusServidoresMcpState> _secao;
  QString _item, _comando;
  ProgressoInstalacaoMcp _progresso = [] {
    ProgressoInstalacaoMcp p;
    p.etapa = QStringLiteral("Preparando instalação");
    return p;
  }();
  std::optional<QString> _resultado, _erro;
  int _vez = 0;
};
