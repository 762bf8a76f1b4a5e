#pragma once

// The SSH and folder-sharing screens as the rest of the program calls them:
// each call shows its dialog or panel over the root view and waits for the
// person. The root view hosts them (TelasDoSshNaRaiz.qml); its first screen
// takes the terminal's host-identity question. A screen's state reads what
// its call carries here and answers here, in C++: keys and passwords never
// pass through QML beyond the field the person types in.

#include "core/terminal/cliente_de_pasta.h"
#include "core/terminal/falhas_ssh.h"
#include "core/terminal/terminal.h"
#include "ui/comum/tarefas_da_tela.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

class AppState;
class Projetos;
class QbSync;
class QQmlEngine;
class QJSEngine;
class ServidorDePasta;

// The account's service as the connections page reaches it.
struct ContaDoServico {
  QString base;  // the provider's base address
  QString chave;
  std::shared_ptr<QbSync> qb;
};

// What the screens reach of other services; app/ assigns them.
struct GanchosDoSsh {
  std::function<AppState &()> estado;
  std::function<Projetos &()> projetos;
  std::function<Terminais &()> terminais;
  std::function<ServidorDePasta &()> servidorDePasta;
  std::function<QString()> esteComputador;
  // The signed-in account's id; none while signed out.
  std::function<std::optional<QString>()> conta;
  // The service client of the provider linked to the account (20 s); none
  // while signed out.
  std::function<QCoro::Task<std::optional<ContaDoServico>>()> servico;
  std::function<QCoro::Task<bool>(QString conversaId, QString conexao, bool forcar)> conectarProjetoRemoto;
  std::function<QCoro::Task<void>(Projeto)> esquecerConexao;
  std::function<QCoro::Task<void>()> sincronizarEspaco;
  std::function<QCoro::Task<void>(QString conversaId)> abrirConversa;
  // The platform's file picker for one file; none when dismissed.
  std::function<QCoro::Task<std::optional<QString>>(QString titulo)> escolherArquivo;
  std::function<void(QString)> copiar;
  std::function<void(QString)> aviso;
  std::function<QCoro::Task<std::optional<QString>>(Servidor, std::optional<QString> senha,
                                                    std::optional<QString> senhaDaChave)>
      testar;
  std::function<QCoro::Task<QList<AparelhoNaRede>>()> procurar;
  std::function<QCoro::Task<ResultadoDoPareamento>(QString codigo, QString host, int porta)> parear;
  std::function<void(QString nome)> fecharPastaEmRede;
};

// The connection form's answer.
struct FormularioRespondido {
  Servidor servidor;
  std::optional<QString> senha;
  std::optional<QString> senhaDaChave;
};

// The cloud host dialog's answer.
struct DadosHostNaNuvem {
  QString chavePem;
  QString senhaDaChave;
};

class TelasDoSsh : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
public:
  static TelasDoSsh &instance();
  static TelasDoSsh *create(QQmlEngine *, QJSEngine *);
  GanchosDoSsh ganchos;

  // The terminal panel's destination menu, the connection dialog, the
  // host-identity question, the remote folder picker, the folder-sharing
  // panels and the cloud host dialog.
  QCoro::Task<bool> conectarSsh(Terminal &terminal, std::optional<Servidor> pre = std::nullopt);
  QCoro::Task<bool> perguntarIdentidade(DesafioDeIdentidade desafio);
  QCoro::Task<std::optional<QString>> escolherPastaRemota(ClienteSsh *conexao, QString inicial, QString titulo);
  QCoro::Task<void> compartilharPasta(QString pasta);
  QCoro::Task<std::optional<Projeto>> abrirPastaDeOutroAparelho();
  QCoro::Task<std::optional<DadosHostNaNuvem>> hostNaNuvem(QString rotulo, CredencialSshNuvem credencial);
  // A project folder on an SSH server: connects the current conversation's
  // terminal, then asks for the folder there (typed, or picked over SFTP).
  QCoro::Task<std::optional<Projeto>> novaConexaoSsh();

  // The root view takes the screens, and the terminal's question with them.
  Q_INVOKABLE void assumir(QObject *anfitriao);
  // An answer from QML (a choice, a path, a project as JSON) or none.
  Q_INVOKABLE void responder(int pedido, const QVariant &valor);
  Q_INVOKABLE void avisar(const QString &texto);
  // The server-folder panel's "Procurar no servidor": the remote picker
  // over its terminal's connection, answered by `pastaDoServidor`.
  Q_INVOKABLE void procurarNoServidor(int pedido, const QString &texto);

  // What a screen's state reads of its call, and its answers.
  Q_INVOKABLE QVariantMap dadosDe(int pedido) const { return _dados.value(pedido); }
  Q_INVOKABLE void copiar(const QString &texto);
  std::optional<CredencialSshNuvem> credencialDe(int pedido) const;
  QPointer<ClienteSsh> conexaoDe(int pedido) const;
  void responderFormulario(int pedido, FormularioRespondido r);
  void responderHost(int pedido, DadosHostNaNuvem d);

  bool temAnfitriao() const { return bool(_anfitriao); }

Q_SIGNALS:
  // A screen to show: "conectar", "identidade", "pastaRemota",
  // "compartilhar", "procurar", "hostNaNuvem", "abrirNoServidor".
  void pedido(int pedido, const QString &tipo);
  void respondido(int pedido, const QVariant &valor);
  void pastaDoServidor(int pedido, const QString &caminho);

private:
  explicit TelasDoSsh(QObject *parent = nullptr);
  // A request's id; what it carries is kept under it until `_esquecer`.
  int _novoPedido() { return _proximo++; }
  // Shows the screen and waits; none without a host or when the host went.
  QCoro::Task<std::optional<QVariant>> _pedir(int pedido, QString tipo, QVariantMap dados);
  void _esquecer(int pedido);
  void _responder(int pedido, const QVariant &valor);

  QPointer<QObject> _anfitriao;
  int _proximo = 1;
  QHash<int, QVariantMap> _dados;
  QSet<int> _respondidos;
  QHash<int, CredencialSshNuvem> _credenciais;
  QHash<int, QPointer<ClienteSsh>> _conexoes;
  QHash<int, FormularioRespondido> _formularios;
  QHash<int, DadosHostNaNuvem> _hosts;
  QHash<int, QPointer<Terminal>> _terminais;
  TarefasDaTela _tarefas;
};
