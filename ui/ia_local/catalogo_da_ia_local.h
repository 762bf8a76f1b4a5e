#pragma once

// The catalogue tab of the local AI page: the curated models filtered by use
// and size with their fit, the Hugging Face search and a repository's
// options, and the gate every download passes (the licence, then the free
// space). A view over the coordinator: it keeps only the tab's own state.

#include "ia_local/catalogo_ia_local.h"
#include "ui/comum/linhas_da_lista.h"
#include "ui/comum/tarefas_da_tela.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class IaLocal;

class CatalogoDaIaLocal : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // "todos", "cabem", "leves", "codigo", "raciocinio".
  Q_PROPERTY(QString filtroDeUso READ filtroDeUso NOTIFY mudou)
  // "qualquer", "pequeno", "medio", "grande".
  Q_PROPERTY(QString filtroDeTamanho READ filtroDeTamanho NOTIFY mudou)
  Q_PROPERTY(bool carregando READ carregando NOTIFY mudou)
  // How many entries the catalogue holds, filters aside.
  Q_PROPERTY(int total READ total NOTIFY mudou)
  // The entries that pass both filters, updated in place: "dados" is {id,
  // nome, linha, descricao, selo, rotuloDoSelo, explicacao, sugestao, noPc,
  // porcentagem, podeBaixar}.
  Q_PROPERTY(QObject *linhas READ linhas CONSTANT)
  Q_PROPERTY(int quantas READ quantas NOTIFY mudou)
  Q_PROPERTY(QString textoDaBusca READ textoDaBusca WRITE definirTextoDaBusca NOTIFY mudou)
  Q_PROPERTY(bool buscando READ buscando NOTIFY mudou)
  Q_PROPERTY(QString erroDaBusca READ erroDaBusca NOTIFY mudou)
  // {id, downloads} of the last successful search.
  Q_PROPERTY(QVariantList resultados READ resultados NOTIFY mudou)
  Q_PROPERTY(bool semResultados READ semResultados NOTIFY mudou)
public:
  explicit CatalogoDaIaLocal(QObject *parent = nullptr);
  explicit CatalogoDaIaLocal(IaLocal &ia, QObject *parent = nullptr);

  QString filtroDeUso() const { return _uso; }
  QString filtroDeTamanho() const { return _tamanho; }
  bool carregando() const;
  int total() const;
  QVariantList entradas() const;
  QObject *linhas() { return &_linhas; }
  int quantas() const { return int(_linhas.linhas().size()); }
  QString textoDaBusca() const { return _texto; }
  void definirTextoDaBusca(const QString &t);
  bool buscando() const { return _buscando; }
  QString erroDaBusca() const { return _erroDaBusca; }
  QVariantList resultados() const;
  bool semResultados() const { return _resultados && _resultados->isEmpty(); }

  // On opening: the catalogue is loaded when the coordinator holds none.
  Q_INVOKABLE void carregar();
  Q_INVOKABLE void definirUso(const QString &uso);
  Q_INVOKABLE void definirTamanho(const QString &tamanho);
  Q_INVOKABLE void buscar();
  Q_INVOKABLE void abrirRepositorio(const QString &id);
  Q_INVOKABLE void baixarEntrada(const QString &id);
  // The option of the sheet last shown.
  Q_INVOKABLE void baixarOpcao(int indice);
  // The answer of the licence dialog last shown.
  Q_INVOKABLE void responderLicenca(bool aceita);
  Q_INVOKABLE void abrirLicenca();

  // Whether an entry passes the filters, given its verdict's seal ("" for none).
  static bool passaNoFiltro(const ModeloParaBaixar &m, const QString &selo, const QString &uso, const QString &tamanho);
  // How a link is opened in the system's browser (tests record it).
  std::function<bool(const QUrl &)> abrirNoNavegador;

Q_SIGNALS:
  void mudou();
  void aviso(const QString &texto);
  // {titulo, frase, aviso, temLink}
  void licencaPedida(const QVariantMap &dialogo);
  // {repo, licenca, restrito, restricao, semOpcoes, opcoes: [{icone, rotulo, subtitulo, podeBaixar}]}
  void folhaAberta(const QVariantMap &folha);

private:
  IaLocal *_ia() const;
  QString _selo(const ModeloParaBaixar &m) const;
  void _pedirLicencaEBaixar(const ModeloParaBaixar &m);
  void _baixarSeCouber(const ModeloParaBaixar &m);
  QCoro::Task<void> _carregar();
  QCoro::Task<void> _buscar();
  QCoro::Task<void> _abrir(QString id);

  void _atualizar();
  void _avisar();
  QPointer<IaLocal> _iaPropria;
  LinhasDaLista _linhas{{"chave", "dados"}};
  QString _uso = QStringLiteral("todos");
  QString _tamanho = QStringLiteral("qualquer");
  QString _texto;
  bool _buscando = false;
  QString _erroDaBusca;
  std::optional<QList<ResultadoDaBusca>> _resultados;
  std::optional<RepositorioHf> _folha;
  std::optional<ModeloParaBaixar> _aguardandoLicenca;
  TarefasDaTela _tarefas;
};
