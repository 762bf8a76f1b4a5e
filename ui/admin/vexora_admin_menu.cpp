/*
 * Builds the administration destinations from a fixed table and tells QML which page a title
 * opens. fonteDe turns each row's untranslated title and section into a QML address;
 * atalhosDisponiveis then filters the resulting list and paginaDe searches it. The list is rebuilt
 * on each call, so translated titles are looked up afresh every time.
 */
#include "ui/admin/vexora_admin_menu.h"

#include "data/base/traducao.h"

namespace {
// The screens of this version, by title; the others land later.
QString fonteDe(const QString &titulo, const char *secao) {
  if (titulo == u"Visão geral") return admin::kFonteDoPainel;
  if (titulo == u"Gerenciamento de contas") return admin::kFonteDaLista;
  if (titulo == u"Cobranças") return admin::kFonteDasFaturas;
  if (titulo == u"Relatos") return admin::kFonteDosRelatos;
  if (titulo == u"Qualidade das respostas") return admin::kFonteDaQualidade;
  // Any title not matched above that has a section opens the shared service panel: "Motores" with
  // "motores" ends here. A row with neither a matched title nor a section gets an empty source,
  // which makes atalhosDisponiveis leave it out.
  if (*secao) return admin::kFonteDoPainelDeServico;
  return {};
}
} // namespace

QList<AtalhoAdministracao> atalhosAdministracaoVexora() {
  struct Linha {
    const char *icone;  // a name of the program's icon set
    const char *titulo;
    const char *secao;
  };
  static const Linha linhas[] = {
      {"painel", "Visão geral", ""},
      {"equipe", "Gerenciamento de contas", ""},
      {"recibo", "Cobranças", ""},
      {"relatar", "Relatos", ""},
      {"estrela", "Qualidade das respostas", ""},
      {"hub", "Servidores MCP", "mcps"},
      {"robo", "Frota de agentes", "frota"},
      {"maquina", "Motores", "motores"},
      {"escudo", "Regras e ferramentas", "regras"},
      {"tarefas", "Tarefas", "tarefas"},
      {"uso", "Uso e custos", "uso"},
      {"brilho", "Runtime", "runtime"},
  };
  QList<AtalhoAdministracao> r;
  for (const Linha &l : linhas) {
    AtalhoAdministracao a;
    a.icone = QString::fromUtf8(l.icone);
    a.titulo = QString::fromUtf8(l.titulo);
    // fonteDe and paginaDe compare the Portuguese title, so a.titulo must stay untranslated; only
    // tituloDoPainel carries the translation.
    a.pagina.fonte = fonteDe(a.titulo, l.secao);
    a.pagina.secao = QString::fromUtf8(l.secao);
    if (!a.pagina.secao.isEmpty()) a.pagina.tituloDoPainel = traducao::traduzir(a.titulo);
    r << a;
  }
  return r;
}

QList<AtalhoAdministracao> atalhosDisponiveis() {
  QList<AtalhoAdministracao> r;
  for (const AtalhoAdministracao &a : atalhosAdministracaoVexora())
    if (a.pagina.disponivel()) r << a;
  return r;
}

MenuDaAdmin &MenuDaAdmin::instance() {
  static MenuDaAdmin *m = new MenuDaAdmin;
  return *m;
}

MenuDaAdmin *MenuDaAdmin::create(QQmlEngine *, QJSEngine *) {
  // Without this the QML engine would own the shared object and delete it with itself, leaving
  // instance() with a dangling pointer.
  QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
  return &instance();
}

QVariantMap MenuDaAdmin::paginaDe(const QString &titulo) {
  for (const AtalhoAdministracao &a : atalhosAdministracaoVexora())
    if (a.titulo == titulo)
      return {{QStringLiteral("fonte"), a.pagina.fonte},
              {QStringLiteral("titulo"), traducao::traduzir(a.titulo)},
              {QStringLiteral("secao"), a.pagina.secao}};
  return {{QStringLiteral("fonte"), QString()}, {QStringLiteral("titulo"), QString()}, {QStringLiteral("secao"), QString()}};
}
