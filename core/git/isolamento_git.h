#pragma once

// Isolated work areas of a code task: a detached worktree of a clean
// repository, or a private copy of the project. The task works there; its
// changes reach the real project as a whole, or not at all, after the turn's
// verification passed.

#include "core/conversa/fechamento_de_tarefa.h"
#include "core/projetos/processo_git.h"
#include "core/projetos/projeto.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

struct _GitResult {
  bool ok = false;
  QString saida;
};

class AreaIsoladaDeTarefa : public AreaIsolada {
public:
  Projeto projetoReal;
  QString raizReal;
  QString caminho;
  bool aplicada = false;

  virtual QString tipo() const = 0;
  QString rotulo() const override;
  QString pasta() const override { return caminho; }
  QString destino() const { return projetoReal.nome; }
  // The project the turn works on: the real one, in the area's folder.
  Projeto projeto() const;
  QString noProjetoReal(const QString &texto) const override;
};

class AreaIsoladaGit : public AreaIsoladaDeTarefa {
public:
  QString base;
  QString tipo() const override { return QStringLiteral("worktree"); }
  QCoro::Task<InspecaoDaAreaIsolada> inspecionar(bool validarDestino) override;
  QCoro::Task<QStringList> aplicar() override;
  QCoro::Task<_GitResult> _gitApply(QByteArray patch, bool checar);
  QCoro::Task<void> _limpar();
};

class AreaIsoladaCopia : public AreaIsoladaDeTarefa {
public:
  // Relative path → SHA-256 of the project's file at preparation, in the
  // order they were copied.
  QList<std::pair<QString, QString>> hashesIniciais;
  std::optional<QString> notasIniciais;
  bool temGit = false;

  QString tipo() const override { return QStringLiteral("cofre"); }
  QCoro::Task<InspecaoDaAreaIsolada> inspecionar(bool validarDestino) override;
  QCoro::Task<QStringList> aplicar() override;

  struct _MudancaCofre {
    QString status;
    QString caminho;
  };
  QCoro::Task<QList<_MudancaCofre>> _mudancas();
  QCoro::Task<QList<_MudancaCofre>> _mudancasComGit();
  QCoro::Task<QList<_MudancaCofre>> _mudancasPorHashes();
  bool _mesclarNotasVexora(const QString &arquivoDaArea, const QString &arquivoReal);

  static QCoro::Task<std::shared_ptr<AreaIsoladaCopia>> preparar(Projeto projeto, QString tarefa, QString raiz);
  static QString _hash(const QString &arquivo);
  static bool _ignorar(const QString &relativo);
  static bool _ehNotasVexora(const QString &relativo);
  std::optional<QString> _hashInicial(const QString &relativo) const;
};

struct WorktreeGerenciada {
  QString caminho;
  QDateTime modificadaEm;
  bool preservada = false;
  bool ehWorktree = false;
};

struct OpcoesDaArea {
  bool buscarUpstream = true;
  qint64 manterLimpas = 15;
  bool limpezaAutomatica = true;
  QString raizWorktrees;
  // Folders of areas a live turn holds: the cleanup never touches them.
  std::function<QSet<QString>()> emUso = [] { return QSet<QString>(); };
};

class IsolamentoGit {
public:
  static QCoro::Task<std::shared_ptr<AreaIsoladaDeTarefa>> preparar(Projeto projeto, QString tarefa, OpcoesDaArea opcoes);
  static QString resolverRaiz(const QString &raizWorktrees);
  static QCoro::Task<QList<WorktreeGerenciada>> listar(QString raiz);
  static QCoro::Task<int> limparAntigas(QString raiz, qint64 limite, QSet<QString> emUso = {});
  static QCoro::Task<bool> remover(WorktreeGerenciada area);
  static QCoro::Task<bool> limparAreaAplicadaComRetentativa(QString pasta);
  static QCoro::Task<_GitResult> _git(QString pasta, QStringList argumentos);

  static QString canonica(const QString &caminho);
  static QString nomeSeguro(const QString &tarefa);
  static QString nomeDaArea(const QString &pastaCanonica, const QString &tarefa, bool copia);
  // Only folders named like an area are areas: a root pointed at a folder
  // of projects never makes their repositories areas.
  static bool temFormaDeArea(const QString &nome);
  // The mark a copy area carries, skipped by the change lists.
  static constexpr const char *kMarcaDaCopia = ".vexora/area-isolada";
  // Git, as this computer names it; a test may point it elsewhere.
  static QString &programaGit();
};

// The paths of a "-z" name-status listing, as they are.
QList<std::pair<QString, QString>> listaNomeStatusZ(const QByteArray &saida);
