#pragma once

#include "core/conversa/vizinhos.h"
#include "data/base/json.h"
#include "llm/http.h"

#include <QObject>
#include <QUrl>
#include <QCoroTask>
#include <optional>

class Store;

enum class TipoServidorPesquisa { searxng, openWebUi, brave, tavily };
QString nomeDe(TipoServidorPesquisa t);

// One search server the person configured; its key lives in the vault.
struct ServidorPesquisa {
  QString id;
  QString nome;
  TipoServidorPesquisa tipo = TipoServidorPesquisa::searxng;
  QString endpoint;
  bool ativo = true;

  Json paraJson() const;
  static ServidorPesquisa deJson(const Json &j);
};

// The person's own web search servers and the active choice; "vexora_auto"
// leaves searching to the provider or the account's service.
class PesquisaWeb : public QObject {
  Q_OBJECT
public:
  static inline const QString kDaCasa = QStringLiteral("vexora_auto");
  static constexpr qint64 kMaximoDaResposta = 2 * 1024 * 1024;

  explicit PesquisaWeb(QObject *parent = nullptr);
  static PesquisaWeb &instance();

  void carregar(Store &store);
  bool carregado() const { return _carregado; }

  std::optional<ServidorPesquisa> servidorAtivo() const;
  bool usaPesquisaDaCasa() const { return !servidorAtivo(); }
  bool usaServidorPersonalizado() const { return servidorAtivo().has_value(); }
  QList<ServidorPesquisa> servidores() const { return _servidores; }
  QString idAtivo() const { return _ativo; }

  QCoro::Task<void> selecionar(QString id);
  QCoro::Task<void> salvar(ServidorPesquisa s, std::optional<QString> chave = std::nullopt);
  QCoro::Task<void> remover(QString id);
  QCoro::Task<bool> possuiChave(QString id);

  void _validar(const ServidorPesquisa &s) const;
  QCoro::Task<QList<ResultadoPesquisa>> testar(ServidorPesquisa s, QString chave);
  QCoro::Task<QList<ResultadoPesquisa>> pesquisar(QString consulta, int limite);

  QCoro::Task<QList<ResultadoPesquisa>> _pesquisarNo(ServidorPesquisa s, QString consulta, QString chave, int limite);
  static QUrl _endpoint(const ServidorPesquisa &s, const QString &consulta);
  // The address a server of that kind saved without one uses.
  static QString enderecoPadrao(TipoServidorPesquisa t);
  static QList<ResultadoPesquisa> _resultados(const ServidorPesquisa &s, const Json &resposta);
  static QString _limpar(const QString &texto);
  static QString _cortar(const QString &texto, int n);

  // How long an answer may take to arrive whole; tests shorten it.
  std::chrono::milliseconds limiteDaCabeca{35000};
  std::chrono::milliseconds limiteDoCorpo{35000};

Q_SIGNALS:
  void mudou();

private:
  QCoro::Task<Json> _pedir(QByteArray metodo, QUrl uri, Cabecalhos cabecalhos, std::optional<Json> corpo);
  QCoro::Task<void> _gravarLista();
  Store &_loja() const;

  Store *_store = nullptr;
  QList<ServidorPesquisa> _servidores;
  QString _ativo = kDaCasa;
  bool _carregado = false;
};

// One search result as the tool hands it to the model.
Json resultadoParaJson(const ResultadoPesquisa &r);
