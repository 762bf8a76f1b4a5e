#pragma once

#include "ui/lista/regras_do_trilho.h"

#include <QCoroTask>
#include <QObject>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class QQmlEngine;
class QJSEngine;

// What the rail and the account menus need of their hosts and of
// subsystems that may not exist yet; app/ assigns them. A destination's
// action answers whether its screen opened: the defaults answer no, and the
// person is told that the screen is not in this version.
struct GanchosDoTrilho {
  // The signed-in account and the account service.
  struct Conta {
    std::function<std::optional<Json>()> conta = [] { return std::optional<Json>(); };
    std::function<int()> naoLidas = [] { return 0; };
    // "sem limite", or the share of today's allowance left; "" when none.
    std::function<QString()> resumoDoUso = [] { return QString(); };
    // An account service is linked (not local mode).
    std::function<bool()> ligada = [] { return false; };
    // The maker's built-in provider is configured.
    std::function<bool()> provedorDaCasa = [] { return false; };
    // Answers false when signing out is not possible in this program.
    std::function<QCoro::Task<bool>()> sair = []() -> QCoro::Task<bool> { co_return false; };
    std::function<QCoro::Task<void>()> atualizarNaoLidas = []() -> QCoro::Task<void> { co_return; };
    std::function<QCoro::Task<void>(bool forcar)> carregarConta = [](bool) -> QCoro::Task<void> { co_return; };
    // The base address of the administration web panel (a setting).
    std::function<QString()> painelAdmin = [] { return QString(); };
    std::function<QList<trilho::AtalhoAdmin>()> atalhosAdministracao = [] { return QList<trilho::AtalhoAdmin>(); };
  } conta;

  // Subsystems the rail shows the state of.
  struct Vizinhos {
    std::function<trilho::EstadoDaIaLocal()> iaLocal = [] { return trilho::EstadoDaIaLocal(); };
    std::function<trilho::Presenca()> equipe = [] { return trilho::Presenca(); };
    std::function<trilho::Presenca()> mensagens = [] { return trilho::Presenca(); };
  } vizinhos;

  // The rail's destinations and the rail account menu's items.
  struct Destinos {
    std::function<bool()> inicio = [] { return false; };
    std::function<bool()> biblioteca = [] { return false; };
    std::function<bool()> tarefas = [] { return false; };
    std::function<bool()> conexoes = [] { return false; };
    std::function<bool()> personalizar = [] { return false; };
    std::function<bool()> iaLocal = [] { return false; };
    std::function<bool()> equipe = [] { return false; };
    std::function<bool()> mensagens = [] { return false; };
    std::function<bool()> ajustes = [] { return false; };
    std::function<bool()> perfil = [] { return false; };
    std::function<bool()> uso = [] { return false; };
    std::function<bool()> ajuda = [] { return false; };
    // A screen of the administration menu, inside the layout.
    std::function<bool(QString nome)> abrirTela = [](QString) { return false; };
  } destinos;

  // The entries of the list's account menu (narrow windows).
  struct MenuDaLista {
    std::function<bool()> perfil = [] { return false; };
    std::function<bool()> uso = [] { return false; };
    std::function<bool()> biblioteca = [] { return false; };
    std::function<bool()> habilidades = [] { return false; };
    std::function<bool()> avisos = [] { return false; };
    std::function<bool()> automacoes = [] { return false; };
    std::function<bool()> ajustes = [] { return false; };
  } menuDaLista;

  // The system's URL launcher, outside the program; answers whether it
  // launched. Only addresses that pass the check reach it.
  std::function<bool(const QUrl &)> abrirEndereco = [](const QUrl &) { return false; };
};

// The view model of the app rail `VexoraRail` and of the account menus (the
// rail's, its administration menu and the list's `_MenuDaConta`). It keeps
// no state of its own: everything is read from the hooks when asked, and
// `mudou` tells the views to read again.
class TrilhoDoApp : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QVariantList destinos READ destinos NOTIFY mudou)
  Q_PROPERTY(bool temConta READ temConta NOTIFY mudou)
  Q_PROPERTY(QString nomeDaConta READ nomeDaConta NOTIFY mudou)
  Q_PROPERTY(QString inicial READ inicial NOTIFY mudou)
  Q_PROPERTY(QString selo READ selo NOTIFY mudou)
  Q_PROPERTY(QString corDoSelo READ corDoSelo NOTIFY mudou)
  Q_PROPERTY(QString iconeDoSelo READ iconeDoSelo NOTIFY mudou)
  Q_PROPERTY(QString dicaDoSelo READ dicaDoSelo NOTIFY mudou)
  Q_PROPERTY(bool souAdmin READ souAdmin NOTIFY mudou)
  Q_PROPERTY(int naoLidas READ naoLidas NOTIFY mudou)
  Q_PROPERTY(bool ligada READ ligada NOTIFY mudou)

public:
  // No default constructor: Qt 6.4 would prefer it to create() and give QML
  // an instance of its own.
  explicit TrilhoDoApp(GanchosDoTrilho ganchos, QObject *parent = nullptr);

  static TrilhoDoApp *atual();
  static void instalar(TrilhoDoApp *t);
  static TrilhoDoApp *create(QQmlEngine *, QJSEngine *);

  GanchosDoTrilho &ganchos() { return _ganchos; }

  QVariantList destinos() const;
  bool temConta() const;
  QString nomeDaConta() const;
  QString inicial() const;
  QString selo() const;
  QString corDoSelo() const;
  QString iconeDoSelo() const;
  QString dicaDoSelo() const;
  bool souAdmin() const;
  int naoLidas() const;
  bool ligada() const;

  // The rail's destinations.
  Q_INVOKABLE void acionar(const QString &destino);
  Q_INVOKABLE QString destinoDaPagina(const QString &chave) const { return trilho::destinoDaPagina(chave); }
  // The plan badge: the administration menu for administrators (answers
  // true), else the usage action.
  Q_INVOKABLE bool tocarNoSelo();

  // The rail's account menu: records {valor, rotulo, icone, segunda,
  // atalho, perigo, divisor, cabecalho}; "sair" asks first.
  Q_INVOKABLE QVariantList itensDoMenuConta() const;
  Q_INVOKABLE void escolherNaConta(const QString &valor);
  Q_INVOKABLE void responderSair(bool sim);

  // The administration menu: records {tipo ("secao", "divisor", "entrada"),
  // titulo, subtitulo, icone, temUrl, indice}.
  Q_INVOKABLE QVariantList itensDoMenuAdmin() const;
  Q_INVOKABLE void escolherNoAdmin(int indice);

  // The list's account menu: entries {valor, rotulo, icone, direita} and
  // the account's tools {titulo, descricao, icone, indice}.
  Q_INVOKABLE QVariantList itensDoMenuDaLista() const;
  Q_INVOKABLE QVariantList ferramentasDaLista() const;
  Q_INVOKABLE QString tituloDoMenuDaLista() const;
  Q_INVOKABLE QString subtituloDoMenuDaLista() const;
  Q_INVOKABLE void escolherNoMenuDaLista(const QString &valor);
  Q_INVOKABLE void abrirFerramentaDaLista(int indice);

  // Opens the address outside when it is a web address; a refusal or a
  // failed launch says so.
  Q_INVOKABLE bool abrirEndereco(const QString &endereco);

  // A neighbour notified: the views read again.
  Q_INVOKABLE void atualizar() { Q_EMIT mudou(); }

  // The refreshes after a page of the list's menu opened; resolves when
  // both ended.
  QCoro::Task<void> aposAbrirDoMenu();

Q_SIGNALS:
  void mudou();
  // A transient bar for the person.
  void barra(const QString &texto);
  // "Sair" was chosen: the view asks "Sair da conta?".
  void perguntarSair();
  // A page of the list's menu is about to open: the drawer closes first.
  void fecharGaveta();

private:
  void _abrir(const std::function<bool()> &acao);
  QCoro::Task<void> _sair();
  QList<trilho::AcaoDoMenuAdmin> _entradasAdmin() const;
  QList<trilho::AtalhoAdmin> _administracao() const;

  GanchosDoTrilho _ganchos;
};
