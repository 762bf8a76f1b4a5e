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
  if (*secao) return admin::kFonteDoPainelDeServico;
  return {};
}
} // namespace

QList<AtalhoAdministracao> atalhosAdministracaoVexora() {
  struct Linha {
    const char *icone;
    const char *titulo;
    const char *secao;
  };
  static const Linha linhas[] = {
      {"\u25A6", "Visão geral", ""},
      {"\u2699", "Gerenciamento de contas", ""},
      {"\u2630", "Cobranças", ""},
      {"\u2709", "Relatos", ""},
      {"\u21C5", "Qualidade das respostas", ""},
      {"\u2B21", "Servidores MCP", "mcps"},
      {"\u2687", "Frota de agentes", "frota"},
      {"\u25A3", "Motores", "motores"},
      {"\u2696", "Regras e ferramentas", "regras"},
      {"\u2611", "Tarefas", "tarefas"},
      {"\u2197", "Uso e custos", "uso"},
      {"\u2726", "Runtime", "runtime"},
  };
  QList<AtalhoAdministracao> r;
  for (const Linha &l : linhas) {
    AtalhoAdministracao a;
    a.icone = QString::fromUtf8(l.icone);
    a.titulo = QString::fromUtf8(l.titulo);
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
