#pragma once

#include "ui/navegador/sessao_de_navegador.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <functional>

// What the browser panel asks of the rest of the program; app/ assigns
// these. Unset: the gate asks, nothing is written to the history, nothing
// opens outside and no runtime is installed.
struct GanchosDoNavegador {
  // The "navegador" gate's value: "negar", "perguntar" or "permitir".
  std::function<QString()> permissao;
  std::function<void(QString detalhe, QString resultado)> anotar;
  std::function<bool(QUrl)> abrirNoSistema;
  std::function<QCoro::Task<bool>()> instalarRuntime;
  // How long the panel waits after an installation before a new view.
  int esperaDepoisDaInstalacaoMs = 700;
};
GanchosDoNavegador &ganchosDoNavegador();

// The browser panel of one conversation: its session's tab strip, the
// toolbar and the page of the active tab, or the start page. Prepares each
// tab's web view the first time it is shown.
class EstadoDoNavegadorPainel : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  Q_PROPERTY(QString conversaId READ conversaId WRITE setConversaId NOTIFY mudou)
  Q_PROPERTY(SessaoDeNavegador *sessao READ sessao NOTIFY mudou)
  Q_PROPERTY(AbaDeNavegador *aba READ aba NOTIFY mudou)
  Q_PROPERTY(QQuickItem *vista READ vista NOTIFY mudou)
  // "erro", "preparando", "pagina" or "inicio".
  Q_PROPERTY(QString corpo READ corpo NOTIFY mudou)
public:
  explicit EstadoDoNavegadorPainel(QObject *parent = nullptr);
  ~EstadoDoNavegadorPainel() override;

  void classBegin() override {}
  void componentComplete() override;

  QString conversaId() const { return _conversaId; }
  void setConversaId(const QString &id);
  SessaoDeNavegador *sessao() const { return _sessao; }
  AbaDeNavegador *aba() const { return _sessao ? _sessao->ativa() : nullptr; }
  QQuickItem *vista() const;
  QString corpo() const;

  // False at the ninth tab; the panel then tells the person.
  Q_INVOKABLE bool novaAba();
  Q_INVOKABLE void selecionar(int i);
  Q_INVOKABLE void fechar(int i);
  Q_INVOKABLE void ir(const QString &texto);
  Q_INVOKABLE void abrirNoSistema(const QString &texto);
  Q_INVOKABLE void tentarDeNovo();
  Q_INVOKABLE void voltar();
  Q_INVOKABLE void avancar();
  Q_INVOKABLE void recarregar();

  // The address field's text as an address: http(s) as written, a bare
  // name with a dot on https, anything else a web search.
  static QString normalizar(const QString &texto);

Q_SIGNALS:
  void mudou();
  void limiteDeAbas(QString texto);

private:
  void _ligar();
  void _aoMudarSessao();
  QCoro::Task<void> _preparar(QPointer<AbaDeNavegador> a);
  static QCoro::Task<bool> _inicializar(AbaDeNavegador *a, QQmlEngine *motor);

  QString _conversaId;
  bool _completo = false;
  QPointer<SessaoDeNavegador> _sessao;
  QPointer<AbaDeNavegador> _observada;
  QMetaObject::Connection _assinatura;
};
