/*
 * Resolves the id of a settings destination or row to the QML source that shows it. The lookup has
 * a fixed order: the table of fixed qrc paths, then the provider ids, then the opener hooks, read
 * at call time from the shared `ganchos`. Empty text is the answer both for an unknown id and for
 * an opener that offers no page, so a caller cannot tell the two apart.
 */
#include "ui/config/servicos_dos_ajustes.h"

#include <QHash>

// Created on the first call and never deleted, so connections and hooks held by it stay reachable
// while other objects are torn down at exit.
ServicosDosAjustes &ServicosDosAjustes::instance() {
  static ServicosDosAjustes *s = new ServicosDosAjustes;
  return *s;
}

// paginaDe() looks here first: an id listed here opens this page, and an opener under the same id
// would not be called.
const QHash<QString, QString> &ServicosDosAjustes::paginasDoModulo() {
  static const QHash<QString, QString> paginas{
      {QStringLiteral("sessoes"), QStringLiteral("qrc:/qt/qml/Vexora/Config/SessoesPage.qml")},
      {QStringLiteral("tecnologia"), QStringLiteral("qrc:/qt/qml/Vexora/Config/TecnologiaPage.qml")},
      {QStringLiteral("descobrir"), QStringLiteral("qrc:/qt/qml/Vexora/Config/DescobrirPage.qml")},
      {QStringLiteral("ferramentas-sistema"), QStringLiteral("qrc:/qt/qml/Vexora/Config/FerramentasSistemaPage.qml")},
      {QStringLiteral("worktrees"), QStringLiteral("qrc:/qt/qml/Vexora/Config/WorktreesPage.qml")},
  };
  return paginas;
}

QString ServicosDosAjustes::paginaDe(const QString &id) const {
  const auto &modulo = paginasDoModulo();
  if (const auto i = modulo.constFind(id); i != modulo.constEnd()) return *i;
  // The provider page, for a new provider or one profile.
  if (id == u"provedor" || id.startsWith(QLatin1String("provedor-")))
    return QStringLiteral("qrc:/qt/qml/Vexora/Conta/PaginaDoProvedor.qml");
  const GanchosDosAjustes::Paginas &p = ganchos.paginas;
  // The table holds pointers to members, not the openers themselves. It is built once, yet a hook
  // assigned after that first call is still picked up.
  static const QHash<QString, std::function<QString()> GanchosDosAjustes::Paginas::*> abridores{
      {QStringLiteral("perfil"), &GanchosDosAjustes::Paginas::perfil},
      {QStringLiteral("uso"), &GanchosDosAjustes::Paginas::uso},
      {QStringLiteral("importar"), &GanchosDosAjustes::Paginas::importar},
      {QStringLiteral("creditos"), &GanchosDosAjustes::Paginas::creditos},
      {QStringLiteral("faturas"), &GanchosDosAjustes::Paginas::faturas},
      {QStringLiteral("avisos"), &GanchosDosAjustes::Paginas::avisos},
      {QStringLiteral("biblioteca"), &GanchosDosAjustes::Paginas::biblioteca},
      {QStringLiteral("ia-local"), &GanchosDosAjustes::Paginas::iaLocal},
      {QStringLiteral("personalidade"), &GanchosDosAjustes::Paginas::personalidade},
      {QStringLiteral("comandos"), &GanchosDosAjustes::Paginas::comandos},
      {QStringLiteral("memoria"), &GanchosDosAjustes::Paginas::memoria},
      {QStringLiteral("contexto"), &GanchosDosAjustes::Paginas::contexto},
      {QStringLiteral("ssh"), &GanchosDosAjustes::Paginas::ssh},
      {QStringLiteral("tarefas-longas"), &GanchosDosAjustes::Paginas::tarefasLongas},
      {QStringLiteral("automacoes"), &GanchosDosAjustes::Paginas::automacoes},
      {QStringLiteral("agentes"), &GanchosDosAjustes::Paginas::agentes},
      {QStringLiteral("habilidades"), &GanchosDosAjustes::Paginas::habilidades},
      {QStringLiteral("pesquisa"), &GanchosDosAjustes::Paginas::pesquisa},
      {QStringLiteral("permissoes"), &GanchosDosAjustes::Paginas::permissoes},
      {QStringLiteral("navegadores"), &GanchosDosAjustes::Paginas::navegadores},
      {QStringLiteral("diagnostico"), &GanchosDosAjustes::Paginas::diagnostico},
      {QStringLiteral("novidades"), &GanchosDosAjustes::Paginas::novidades},
      {QStringLiteral("relatar"), &GanchosDosAjustes::Paginas::relatar},
      {QStringLiteral("atualizacao"), &GanchosDosAjustes::Paginas::atualizacao},
      {QStringLiteral("pareamento"), &GanchosDosAjustes::Paginas::pareamento},
  };
  const auto a = abridores.constFind(id);
  if (a == abridores.constEnd()) return {};
  // Applies the member pointer to the current hooks: "uso" finds &Paginas::uso, and `p.*` yields
  // whatever opener is assigned there now.
  const std::function<QString()> &abridor = p.*(*a);
  // Calling an empty std::function throws, so a hook that was cleared reads as no page.
  return abridor ? abridor() : QString();
}
