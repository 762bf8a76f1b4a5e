#pragma once

#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantMap>

// The screen an administration destination opens: its QML source (empty
// while that screen is not in this version) and, for the service panel, its
// section and its title translated when the list was built.
struct PaginaDaAdmin {
  QString fonte;
  QString secao;
  QString tituloDoPainel;
  bool disponivel() const { return !fonte.isEmpty(); }
};

struct AtalhoAdministracao {
  QString icone;
  PaginaDaAdmin pagina;
  QString titulo;  // Portuguese, untranslated
};

// The twelve administration destinations in their order of display; a new
// list on every call.
QList<AtalhoAdministracao> atalhosAdministracaoVexora();
// Those whose screen is in this version: what the menus show.
QList<AtalhoAdministracao> atalhosDisponiveis();

namespace admin {
inline const QString kFonteDoPainel = QStringLiteral("qrc:/qt/qml/Vexora/Admin/AdminHubPage.qml");
inline const QString kFonteDaLista = QStringLiteral("qrc:/qt/qml/Vexora/Admin/AdminPage.qml");
// The operations console's pages (Vexora.Operacoes, which builds on this
// module: named by their address only).
inline const QString kFonteDasFaturas = QStringLiteral("qrc:/qt/qml/Vexora/Operacoes/FaturasAdminPage.qml");
inline const QString kFonteDosRelatos = QStringLiteral("qrc:/qt/qml/Vexora/Operacoes/RelatosAdminPage.qml");
inline const QString kFonteDaQualidade = QStringLiteral("qrc:/qt/qml/Vexora/Operacoes/FeedbackAdminPage.qml");
inline const QString kFonteDaAtividade = QStringLiteral("qrc:/qt/qml/Vexora/Operacoes/AtividadeAdminPage.qml");
inline const QString kFonteDoRelatorioUso = QStringLiteral("qrc:/qt/qml/Vexora/Operacoes/RelatorioUsoPage.qml");
// The service panel (Vexora.Operacoes), opened with a section.
inline const QString kFonteDoPainelDeServico = QStringLiteral("qrc:/qt/qml/Vexora/Operacoes/PainelAdminPage.qml");
}

// The menu for QML: an entry's page by its untranslated title.
class MenuDaAdmin : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  explicit MenuDaAdmin(QObject *parent = nullptr) : QObject(parent) {}

public:
  static MenuDaAdmin &instance();
  static MenuDaAdmin *create(QQmlEngine *, QJSEngine *);
  // {"fonte", "titulo" (translated), "secao"}; an empty "fonte" when the
  // title names no screen of this version.
  Q_INVOKABLE static QVariantMap paginaDe(const QString &titulo);
};
