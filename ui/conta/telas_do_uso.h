#pragma once

#include "data/base/json.h"
#include "ui/comum/tarefas_da_tela.h"
#include "ui/conta/regras_do_uso.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QDate>
#include <QObject>
#include <QQuickWindow>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppState;
class QbSync;

// What the usage, notices and invoice screens share: the account's client
// (the signed-in profile, or the house's where a screen allows it, with its
// key and a deadline) and the clock of the notices' ages.
namespace telas_da_conta {
std::chrono::milliseconds &prazo();  // 20 s
std::function<qint64()> &agoraEmSegundos();
// Nothing when signed out.
QCoro::Task<std::shared_ptr<QbSync>> cliente(AppState &estado, bool tambemDaCasa);
// The person's sentence of a failure, without any class prefix.
QString mensagem(std::exception_ptr falha);
} // namespace telas_da_conta

// "Uso e limites": one usage document, three tabs, the window chips and
// the redemption of usage resets.
class UsoPageState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool temDocumento READ temDocumento NOTIFY mudou)
  Q_PROPERTY(QString erro READ erro NOTIFY mudou)
  Q_PROPERTY(int janela READ janela NOTIFY mudou)
  Q_PROPERTY(QString rotuloPersonalizado READ rotuloPersonalizado NOTIFY mudou)
  Q_PROPERTY(QVariant resumo READ resumoQml NOTIFY mudou)
  Q_PROPERTY(QVariant modelos READ modelosQml NOTIFY mudou)
  Q_PROPERTY(QVariant custos READ custosQml NOTIFY mudou)
  Q_PROPERTY(QString redimindo READ redimindo NOTIFY mudou)
public:
  explicit UsoPageState(QObject *parent = nullptr);
  bool temDocumento() const { return _documento.has_value(); }
  QString erro() const { return _erro; }
  int janela() const { return int(_janela); }
  QString rotuloPersonalizado() const { return uso::rotuloDoPersonalizado(_janela, _faixa); }
  QVariantMap resumo() const { return _resumo; }
  QVariant resumoQml() const { return _resumo; }
  QVariantMap modelos() const { return _modelos; }
  QVariant modelosQml() const { return _modelos; }
  QVariantMap custos() const { return _custos; }
  QVariant custosQml() const { return _custos; }
  QString redimindo() const { return _redimindo.value_or(QString()); }

  Q_INVOKABLE void carregar() { _tarefas.iniciar(_carregar()); }
  // 0 "Hoje", 1 "7 dias", 2 "30 dias".
  Q_INVOKABLE void escolherJanela(int j);
  // What the range picker opens on: {"minimo", "maximo", "de", "ate"} as
  // dates; empty when both series are empty (the chip does nothing).
  Q_INVOKABLE QVariant faixaParaEscolher() const;
  Q_INVOKABLE void definirFaixa(const QDate &de, const QDate &ate);
  // Whether a reset's button may ask: an id and no redemption running.
  Q_INVOKABLE bool podeRedefinir(const QString &id) const { return !id.isEmpty() && !_redimindo; }
  // After the person confirmed.
  Q_INVOKABLE void usarRedefinicao(const QString &id) { _tarefas.iniciar(_usarRedefinicao(id)); }
  // A model's mark: {"cor", "brilho", "letras"}.
  static QVariantMap marca(const QString &modelo);

  QCoro::Task<void> _carregar();
  QCoro::Task<void> _usarRedefinicao(QString id);
  std::optional<uso::Faixa> faixa() const { return _faixa; }

Q_SIGNALS:
  void mudou();
  void barra(const QString &texto);

private:
  void _reconstruir();
  std::optional<Json> _documento;
  QString _erro;
  uso::Janela _janela = uso::Janela::semana;
  std::optional<uso::Faixa> _faixa;
  std::optional<QString> _redimindo;
  QVariantMap _resumo, _modelos, _custos;
  quint64 _geracao = 0;
  TarefasDaTela _tarefas;
};

// The usage screen's pure rules that its drawing parts call.
class RegrasDoUsoQml : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(RegrasDoUso)
  QML_SINGLETON
public:
  using QObject::QObject;
  Q_INVOKABLE static QVariantMap marca(const QString &modelo) { return UsoPageState::marca(modelo); }
};

// The visible notices as the inbox's list draws them. A row's texts are
// made when the list asks for them: 2,000 notices cost only the rows in
// sight.
class LinhasDosAvisos : public QAbstractListModel {
  Q_OBJECT
  QML_ANONYMOUS
public:
  enum Papel { titulo = Qt::UserRole + 1, texto, lida, quando, grupo, leitura, selo };
  using QAbstractListModel::QAbstractListModel;
  // The notices `avisos` (objects inside `resposta`, which this keeps),
  // their ages counted from `agora`. The same notices in the same order
  // signal only the rows that changed; anything else resets the list.
  // Each row names its group (the list draws a heading where it changes),
  // what a screen reader says of it, and its badge: the kind of notice,
  // "presente", "quimbo" or any other, times two, plus one when read.
  void trocar(std::shared_ptr<const Json> resposta, std::vector<const Json *> avisos, qint64 agora);
  int rowCount(const QModelIndex &pai = {}) const override;
  QVariant data(const QModelIndex &i, int papel) const override;
  QHash<int, QByteArray> roleNames() const override;
  // The row as the list and the sheet show it; empty outside the list.
  Q_INVOKABLE QVariantMap linha(int i) const;

private:
  QString _grupo(size_t i) const;
  // A heading above the first row and wherever the group changes.
  QString _cabecalho(size_t i) const;
  std::shared_ptr<const Json> _resposta;
  std::vector<const Json *> _avisos;
  qint64 _agora = 0;
};

// "Meus avisos": the service's notices under headings by age.
class InboxPageState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool carregando READ carregando NOTIFY mudou)
  Q_PROPERTY(QString erro READ erro NOTIFY mudou)
  Q_PROPERTY(LinhasDosAvisos *linhas READ linhas CONSTANT)
  Q_PROPERTY(bool vazio READ vazio NOTIFY mudou)
  Q_PROPERTY(bool algumaNaoLida READ algumaNaoLida NOTIFY mudou)
  Q_PROPERTY(bool soNaoLidas READ soNaoLidas WRITE definirSoNaoLidas NOTIFY mudou)
public:
  explicit InboxPageState(QObject *parent = nullptr);
  bool carregando() const { return _carregando; }
  QString erro() const { return _erro; }
  LinhasDosAvisos *linhas() { return &_linhas; }
  // The visible rows, each as `linha` gives it.
  QVariantList visiveis() const;
  bool vazio() const { return _avisos.empty(); }
  bool algumaNaoLida() const { return _algumaNaoLida; }
  bool soNaoLidas() const { return _soNaoLidas; }
  void definirSoNaoLidas(bool v);

  Q_INVOKABLE void carregar();
  // The page's first load, the page shown in `janela`: with the rows the
  // state held on screen, it starts once the frame that draws them is out.
  Q_INVOKABLE void primeiraCarga(QQuickWindow *janela);
  // The sheet of the notice at that index of the visible ones was closed.
  Q_INVOKABLE void fechouAviso(const QString &id, bool eraLida) { _tarefas.iniciar(_fechou(id, eraLida)); }
  Q_INVOKABLE void marcarTudo() { _tarefas.iniciar(_marcarTudo()); }

  // The first load keeps the rows the state held, drawn as the page was
  // made, until its own answer comes.
  QCoro::Task<void> _carregar();
  QCoro::Task<void> _fechou(QString id, bool eraLida);
  QCoro::Task<void> _marcarTudo();
  // A notice as the list and the sheet show it.
  static QVariantMap linha(const Json &aviso, qint64 agora);

Q_SIGNALS:
  void mudou();

private:
  void _mostrar(std::shared_ptr<const Json> resposta);
  // The visible rows, set once per change of the list or the filter.
  void _refazer();
  // The answer on screen, shared with the application state's copy, and
  // its notices.
  std::shared_ptr<const Json> _resposta;
  std::vector<const Json *> _avisos;
  LinhasDosAvisos _linhas;
  bool _carregando = true;
  bool _soNaoLidas = false;
  bool _algumaNaoLida = false;
  // The first load waiting for the window's frame.
  QMetaObject::Connection _espera;
  QString _erro;
  quint64 _geracao = 0;
  TarefasDaTela _tarefas;
};

// "Faturas": the subscription card, the charges by tab and their receipts.
class FaturasPageState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool carregando READ carregando NOTIFY mudou)
  Q_PROPERTY(QString erro READ erro NOTIFY mudou)
  Q_PROPERTY(QVariant cartao READ cartaoQml NOTIFY mudou)
  Q_PROPERTY(bool semCobrancas READ semCobrancas NOTIFY mudou)
  Q_PROPERTY(QVariantList abas READ abas NOTIFY mudou)
  Q_PROPERTY(int aba READ aba NOTIFY mudou)
  Q_PROPERTY(QVariantList linhas READ linhas NOTIFY mudou)
  Q_PROPERTY(QString carregarMaisTexto READ carregarMaisTexto NOTIFY mudou)
  Q_PROPERTY(QString totalTexto READ totalTexto NOTIFY mudou)
public:
  explicit FaturasPageState(QObject *parent = nullptr);
  bool carregando() const { return _carregando; }
  QString erro() const { return _erro; }
  QVariantMap cartao() const;
  QVariant cartaoQml() const { return cartao(); }
  bool semCobrancas() const { return _faturas.isEmpty(); }
  QVariantList abas() const;
  int aba() const { return int(_aba); }
  QVariantList linhas() const;
  QString carregarMaisTexto() const;
  QString totalTexto() const;

  Q_INVOKABLE void carregar() { _tarefas.iniciar(_carregar()); }
  Q_INVOKABLE void escolherAba(int a);
  Q_INVOKABLE void carregarMais();
  Q_INVOKABLE void verComprovante(const QString &id) { _tarefas.iniciar(_verComprovante(id)); }
  // Copies the receipt last opened and says so.
  Q_INVOKABLE void copiarComprovante();

  QCoro::Task<void> _carregar();
  QCoro::Task<void> _verComprovante(QString id);
  // The panel's fields of a receipt.
  static QVariantMap camposDoComprovante(const Json &c);
  QString textoCopiado() const { return uso::textoDoComprovante(_comprovante); }
  // Overrides the admin check (tests and the root's harness leave it alone).
  std::function<bool()> souAdmin;

Q_SIGNALS:
  void mudou();
  void comprovante(const QVariantMap &campos);
  void barra(const QString &texto);

private:
  QList<Json> _faturas;
  Json _assinatura = Json::object();
  bool _carregando = true;
  QString _erro;
  uso::AbaFatura _aba = uso::AbaFatura::todas;
  int _mostrando = 20;
  std::shared_ptr<QbSync> _cliente;
  Json _comprovante = Json::object();
  quint64 _geracao = 0;
  TarefasDaTela _tarefas;
};
