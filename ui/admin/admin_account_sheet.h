#pragma once

#include "data/base/json.h"
#include "ui/admin/regras_da_ficha.h"
#include "ui/comum/tarefas_da_tela.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>
#include <QVariantMap>

// The account record's state (`_FichaContaState`): the detail, the action
// table and the actions. It lives with the account list, not with the
// panel, so that a bar due when the panel closed during a reload still
// shows; each opening is numbered and an action of an earlier opening stops
// after its wait.
class FichaContaAdminState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool aberta READ aberta NOTIFY abertaMudou)
  Q_PROPERTY(bool legada READ legada NOTIFY detalheMudou)
  Q_PROPERTY(bool admin READ admin NOTIFY detalheMudou)
  Q_PROPERTY(bool suspensa READ suspensa NOTIFY detalheMudou)
  Q_PROPERTY(QString contaId READ contaId NOTIFY detalheMudou)
  Q_PROPERTY(QVariantMap cabecalho READ cabecalho NOTIFY detalheMudou)
  Q_PROPERTY(QString nome READ nome NOTIFY detalheMudou)
  Q_PROPERTY(QVariantList resumo READ resumo NOTIFY detalheMudou)
  Q_PROPERTY(QVariantList uso READ uso NOTIFY detalheMudou)
  Q_PROPERTY(QVariantList acoes READ acoes NOTIFY detalheMudou)
  Q_PROPERTY(QVariantList compacta READ compacta NOTIFY detalheMudou)
  Q_PROPERTY(QVariantMap resumoConversas READ resumoConversas NOTIFY detalheMudou)

public:
  explicit FichaContaAdminState(QObject *parent = nullptr) : QObject(parent) {}

  bool aberta() const { return _aberta; }
  bool legada() const;
  bool admin() const;
  bool suspensa() const;
  QString contaId() const;
  QVariantMap cabecalho() const;
  QString nome() const { return cabecalho().value(QStringLiteral("nome")).toString(); }
  QVariantList resumo() const;
  QVariantList uso() const;
  QVariantList acoes() const;
  QVariantList compacta() const;
  QVariantMap resumoConversas() const;
  const Json &detalhe() const { return _detalhe; }
  void abrir(Json detalhe);

  // The row of the action table for "suspensao", "rotulo", "link" or
  // "coder": {acao, valor, titulo, texto, destrutiva} (texts translated).
  Q_INVOKABLE QVariantMap linhaDaAcao(const QString &operacao) const;
  // One action: its POST, the numbered reload and the bar. The dialogs and
  // confirmations are the screen's; these run once they said yes.
  Q_INVOKABLE void agir(const QString &acao, const QString &valor, const QVariantMap &dados = {});
  // "senha": sent only when the trimmed password has 8 characters.
  Q_INVOKABLE bool senhaAceita(const QString &nova, const QString &confirmacao) const;
  Q_INVOKABLE void trocarSenha(const QString &nova);
  Q_INVOKABLE void mensagem(const QString &texto);
  Q_INVOKABLE void presentear(const QString &quantidade, const QString &validade, const QString &motivo);
  Q_INVOKABLE QString linhaDoPresente(const QString &quantidade, const QString &validade) const;
  Q_INVOKABLE void fechar();
  QCoro::Task<void> _acao(QString acao, QString valor, Json dados, QString segredo);

Q_SIGNALS:
  void abertaMudou();
  void detalheMudou();
  void barra(const QString &texto);

private:
  Json _detalhe = Json::object();
  bool _aberta = false;
  int _abertura = 0;
  int _recarga = 0;
  TarefasDaTela _tarefas;
};

// One paged tab of the record: "conversas", "historico" or "faturas". Its
// loads are numbered: only the newest applies its answer and ends the
// loading state.
class AbaDaFichaAdmin : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString tipo READ tipo WRITE setTipo NOTIFY mudou)
  Q_PROPERTY(QString contaId READ contaId WRITE setContaId NOTIFY mudou)
  Q_PROPERTY(QVariantMap resumoInicial WRITE setResumoInicial READ resumoInicial NOTIFY mudou)
  Q_PROPERTY(QString busca READ busca WRITE setBusca NOTIFY mudou)
  Q_PROPERTY(QString filtro READ filtro NOTIFY mudou)
  Q_PROPERTY(QVariantList opcoes READ opcoes NOTIFY tipoMudou)
  Q_PROPERTY(QVariantList linhas READ linhas NOTIFY linhasMudaram)
  Q_PROPERTY(QStringList contadores READ contadores NOTIFY linhasMudaram)
  Q_PROPERTY(QString erro READ erro NOTIFY mudou)
  Q_PROPERTY(bool carregando READ carregando NOTIFY mudou)
  Q_PROPERTY(QString paginador READ paginador NOTIFY mudou)
  Q_PROPERTY(bool podeAnterior READ podeAnterior NOTIFY mudou)
  Q_PROPERTY(bool podeProxima READ podeProxima NOTIFY mudou)
  Q_PROPERTY(bool renovacaoCancelada READ renovacaoCancelada NOTIFY mudou)
  Q_PROPERTY(int pagina READ pagina NOTIFY mudou)

public:
  explicit AbaDaFichaAdmin(QObject *parent = nullptr) : QObject(parent) {}
  QString tipo() const { return _tipo; }
  void setTipo(const QString &t);
  QString contaId() const { return _contaId; }
  void setContaId(const QString &id);
  QVariantMap resumoInicial() const { return _resumoInicial; }
  void setResumoInicial(const QVariantMap &m);
  QString busca() const { return _busca; }
  void setBusca(const QString &b);
  QString filtro() const { return _filtro; }
  QVariantList opcoes() const;
  // The rows as the screen draws them, made once per answer applied.
  QVariantList linhas() const { return _vistas; }
  QStringList contadores() const;
  QString erro() const { return _erro; }
  bool carregando() const { return _carregando; }
  QString paginador() const { return ficha::textoDoPaginador(_pg); }
  bool podeAnterior() const { return !_carregando && _pg.pagina >= 2; }
  bool podeProxima() const { return !_carregando && _pg.pagina < _pg.paginas; }
  bool renovacaoCancelada() const;
  int pagina() const { return int(_pg.pagina); }
  int limite() const { return _tipo == u"historico" ? 12 : 10; }

  // Without a page, the current one again.
  Q_INVOKABLE void carregar(int pagina = 0);
  Q_INVOKABLE void escolherFiltro(const QString &valor);
  Q_INVOKABLE void anterior() { if (podeAnterior()) carregar(int(_pg.pagina - 1)); }
  Q_INVOKABLE void proxima() { if (podeProxima()) carregar(int(_pg.pagina + 1)); }
  Q_INVOKABLE void verComprovante(const QString &faturaId);
  Q_INVOKABLE static void copiar(const QString &texto);
  QCoro::Task<void> _carregar(int pagina);
  QCoro::Task<void> _verComprovante(QString faturaId);

Q_SIGNALS:
  void mudou();
  void tipoMudou();
  // Only when an answer changed the rows or the counters: a new list
  // rebuilds the rows on screen.
  void linhasMudaram();
  void barra(const QString &texto);
  // The receipt's seven lines ({rotulo, valor}) and its clipboard text.
  void comprovante(const QVariantList &linhas, const QString &texto);

private:
  void _iniciarSePronto();
  QVariantList _montarLinhas() const;
  QVariantList _vistas;
  QString _tipo, _contaId, _busca, _filtro, _erro, _moeda = QStringLiteral("BRL");
  QVariantMap _resumoInicial;
  std::vector<Json> _linhas;
  Json _resumo = Json::object(), _contagens = Json::object(), _assinatura = Json::object();
  ficha::Paginacao _pg;
  // One connection for the tab's pages: a page turn does not open a new one.
  QNetworkAccessManager _rede;
  bool _carregando = true;
  bool _iniciada = false;
  int _geracao = 0;
  TarefasDaTela _tarefas;
};

// The sent-notices page's state (`_AvisosGlobaisPageState`), its loads
// numbered.
class AvisosGlobaisState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool carregando READ carregando NOTIFY mudou)
  Q_PROPERTY(QString erro READ erro NOTIFY mudou)
  Q_PROPERTY(QVariantList avisos READ avisos NOTIFY mudou)

public:
  explicit AvisosGlobaisState(QObject *parent = nullptr);
  bool carregando() const { return _carregando; }
  QString erro() const { return _erro; }
  QVariantList avisos() const;
  Q_INVOKABLE void carregar();
  // After the screen's confirmation.
  Q_INVOKABLE void apagar(const QString &id);
  QCoro::Task<void> _carregar();
  QCoro::Task<void> _apagar(QString id);

Q_SIGNALS:
  void mudou();
  void barra(const QString &texto);

private:
  std::vector<Json> _avisos;
  bool _carregando = true;
  QString _erro;
  int _geracao = 0;
  TarefasDaTela _tarefas;
};

// The account list's broadcasts (`_avisoParaTodos`, `_redefinicoesParaTodos`)
// and the record's opening (`_abrir`): the dialogs are the screen's.
class DifusaoDaAdmin : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(FichaContaAdminState *ficha READ ficha CONSTANT)
  Q_PROPERTY(bool abrindo READ abrindo NOTIFY abrindoMudou)

public:
  explicit DifusaoDaAdmin(QObject *parent = nullptr) : QObject(parent) {}
  FichaContaAdminState *ficha() { return &_ficha; }
  bool abrindo() const { return _abrindo; }
  Q_INVOKABLE void avisoParaTodos(const QString &titulo, const QString &mensagem);
  // {ok, linha, quantidade, validade}; not ok: the bounds bar was shown.
  Q_INVOKABLE QVariantMap conferirPresente(const QString &quantidade, const QString &validade);
  Q_INVOKABLE void redefinicoesParaTodos(int quantidade, int validade, const QString &motivo);
  // Loads the account's detail, then `abrirFicha`; one opening at a time.
  Q_INVOKABLE void abrir(const QString &contaId);
  QCoro::Task<void> _avisoParaTodos(QString titulo, QString mensagem);
  QCoro::Task<void> _redefinicoesParaTodos(int quantidade, int validade, QString motivo);
  QCoro::Task<void> _abrir(QString contaId);

Q_SIGNALS:
  void barra(const QString &texto);
  void abrirFicha();
  void abrindoMudou();

private:
  FichaContaAdminState _ficha;
  bool _abrindo = false;
  TarefasDaTela _tarefas;
};
