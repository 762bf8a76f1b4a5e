#pragma once

#include "core/projetos/projeto.h"

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>
#include <QCoroTask>
#include <functional>
#include <optional>

enum class FiltroDoSeletorProjeto { todos, local, remoto };

QList<Projeto> projetosDoSeletor(const QList<Projeto> &projetos, FiltroDoSeletorProjeto filtro);
// The open project and a row are the same place (the user and port aside).
bool mesmoProjeto(const std::optional<Projeto> &aberto, const Projeto &p);
// Where a project lives, in the person's language.
QString origemDoProjeto(const Projeto &p, bool daquiMesmo);
// A new local project's name: the last part of its path, split at either
// separator once trailing ones are dropped; a root is named by its path.
QString nomeDoProjetoLocal(const QString &caminho);
// A new SSH project's name: the last non-empty segment, or the whole path.
QString nomeDoProjetoSsh(const QString &caminho);

// What the selector reaches of the projects and the terminal; app/ assigns
// these at start-up. The new SSH connection and another device's shared
// folder are offered only once their screens exist.
struct GanchosDoSeletorDeProjeto {
  struct Projetos {
    std::function<QList<Projeto>()> recentes;
    std::function<std::optional<Projeto>()> atual;
    std::function<bool(const Projeto &)> daquiMesmo;
    std::function<QCoro::Task<void>(Projeto)> abrir;
    std::function<QCoro::Task<void>()> fechar;
  } projetos;
  struct Telas {
    std::function<QCoro::Task<std::optional<QString>>()> escolherPasta;
    // The current conversation's terminal closed and opened again.
    std::function<QCoro::Task<void>()> reiniciarTerminal;
    std::function<QCoro::Task<void>()> novaConexaoSsh;
    std::function<QCoro::Task<std::optional<Projeto>>()> pastaDeOutroAparelho;
  } telas;
};

// The one place a project is picked: the recent ones, a new local folder,
// a new SSH connection, another device's shared folder, or none. The QML
// dropdown draws it and answers through `escolher`.
class SeletorDeProjeto : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool aberto READ aberto NOTIFY mudou)
  Q_PROPERTY(QString titulo READ titulo NOTIFY mudou)
  Q_PROPERTY(bool remoto READ remoto NOTIFY mudou)
  Q_PROPERTY(bool comBusca READ comBusca NOTIFY mudou)
  Q_PROPERTY(QString busca READ busca WRITE definirBusca NOTIFY mudou)
  Q_PROPERTY(QVariantList linhas READ linhas NOTIFY mudou)
  Q_PROPERTY(QVariantList acoes READ acoes NOTIFY mudou)
  Q_PROPERTY(QString semLinhas READ semLinhas NOTIFY mudou)
public:
  // No default: QML would build a second one instead of asking `create`.
  explicit SeletorDeProjeto(QObject *parent);
  static SeletorDeProjeto &instance();
  static SeletorDeProjeto *create(QQmlEngine *, QJSEngine *);

  GanchosDoSeletorDeProjeto ganchos;

  // Opens the dropdown and acts on the answer; ends when it is done.
  QCoro::Task<void> escolherProjeto(FiltroDoSeletorProjeto filtro = FiltroDoSeletorProjeto::todos);
  QCoro::Task<void> abrirNovoProjetoLocal();

  Q_INVOKABLE void pedir(const QString &filtro);
  // The dropdown's answer: a row's index, an action's name, or -1 / "" for
  // dismissed.
  Q_INVOKABLE void escolher(int linha);
  Q_INVOKABLE void agir(const QString &acao);
  Q_INVOKABLE void dispensar();

  bool aberto() const { return _aberto; }
  QString titulo() const;
  bool remoto() const { return _filtro == FiltroDoSeletorProjeto::remoto; }
  bool comBusca() const { return _lista.size() > 6; }
  QString busca() const { return _busca; }
  void definirBusca(const QString &b);
  QVariantList linhas() const;
  QVariantList acoes() const;
  QString semLinhas() const;

Q_SIGNALS:
  void mudou();
  // The dropdown is to open.
  void abrir();
  // The dropdown has its answer and closes.
  void respondido();

private:
  QList<Projeto> _correspondentes() const;

  bool _aberto = false;
  FiltroDoSeletorProjeto _filtro = FiltroDoSeletorProjeto::todos;
  QList<Projeto> _lista;
  std::optional<Projeto> _atual;
  QString _busca;
  // The answer: a project, or "local", "rede", "ssh", "nenhum"; none for dismissed.
  std::optional<Projeto> _projeto;
  QString _acao;
};
