#pragma once

// "Personalizar": the one place where plugins, skills, connected accounts
// and MCP servers are found, with a shared search, a refresh and the list
// of what is installed; and the hub's Plugins section, the store and
// "Meus plugins" on the shared cards.

#include "ui/extensoes/acoes_de_plugins_na_tela.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class CatalogoPluginsVexora;
class Mcp;
class ManifestoPluginVexora;
class UltimoCatalogo;

namespace personalizar {

// The sections in their order: plugins, habilidades, conexoes, mcp.
const QStringList &secoes();
// One entry of the installed list: identificador, nome, icone, secao.
QList<QVariantMap> instalados(const CatalogoPluginsVexora &plugins, const QList<Json> &ultimoCatalogo, const Mcp &mcp);
// The header's wide form: in the wide layout and 520 + 140 × s wide.
bool cabecalhoLargo(bool layoutLargo, double largura, double escalaDoTexto);
// The side menu from 760 wide, tabs and the installed strip below.
bool layoutLargo(double largura);
// A plugin matches when its name, description and author contain the
// trimmed, lower-cased search.
bool corresponde(const QString &busca, const QString &nome, const QString &descricao, const QString &autor);

} // namespace personalizar

// `_PersonalizarPageState`: the current section, the shared search, the
// reload counter, the Plugins section's view and the installed list.
class PersonalizarPageState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString secaoInicial READ secao WRITE definirSecaoInicial NOTIFY mudou)
  Q_PROPERTY(QString secao READ secao NOTIFY mudou)
  Q_PROPERTY(QString busca READ busca WRITE definirBusca NOTIFY mudou)
  Q_PROPERTY(int recarga READ recarga NOTIFY mudou)
  Q_PROPERTY(bool meusPlugins READ meusPlugins WRITE definirMeusPlugins NOTIFY mudou)
  // Each section: nome, rotulo, icone, dica, subtitulo (translated).
  Q_PROPERTY(QVariantList secoes READ secoes CONSTANT)
  Q_PROPERTY(QVariantMap atual READ atual NOTIFY mudou)
  Q_PROPERTY(QVariantList instalados READ instalados NOTIFY instaladosMudaram)

public:
  explicit PersonalizarPageState(QObject *parent = nullptr);

  QString secao() const { return _secao; }
  void definirSecaoInicial(const QString &s);
  QString busca() const { return _busca; }
  void definirBusca(const QString &b);
  int recarga() const { return _recarga; }
  bool meusPlugins() const { return _meusPlugins; }
  void definirMeusPlugins(bool m);
  QVariantList secoes() const;
  QVariantMap atual() const;
  QVariantList instalados() const { return _instalados; }

  // Another section clears the search; the current one keeps it.
  Q_INVOKABLE void irPara(const QString &secao);
  Q_INVOKABLE void irParaOsPlugins(bool meusPlugins);
  // An entry of the installed list: its section, the installed plugins for
  // a plugin.
  Q_INVOKABLE void abrirInstalado(const QString &identificador);
  // Empties the last skills catalogue and makes the section's body anew.
  Q_INVOKABLE void atualizar();
  Q_INVOKABLE bool cabecalhoLargo(bool layoutLargo, double largura, double escalaDoTexto) const {
    return personalizar::cabecalhoLargo(layoutLargo, largura, escalaDoTexto);
  }
  Q_INVOKABLE bool layoutLargo(double largura) const { return personalizar::layoutLargo(largura); }

Q_SIGNALS:
  void mudou();
  void instaladosMudaram();

private:
  void _recontar();
  QString _secao = QStringLiteral("habilidades");
  QString _busca;
  int _recarga = 0;
  bool _meusPlugins = false;
  QVariantList _instalados;
  bool _recontando = false;
};

// `_SecaoPluginsState`: the store's entries and the installed plugins that
// match the hub's search, on the plugin actions.
class SecaoPluginsState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString busca READ busca WRITE definirBusca NOTIFY mudou)
  Q_PROPERTY(AcoesDePluginsNaTela *acoes READ acoes CONSTANT)
  // Cards: id, titulo, descricao, estado, instalado, habilitado, apagado.
  Q_PROPERTY(QVariantList meus READ meus NOTIFY mudou)
  Q_PROPERTY(QVariantList paraInstalar READ paraInstalar NOTIFY mudou)
  Q_PROPERTY(QVariantList jaInstalados READ jaInstalados NOTIFY mudou)
  Q_PROPERTY(int totalInstalados READ totalInstalados NOTIFY mudou)
  Q_PROPERTY(bool buscando READ buscando NOTIFY mudou)

public:
  explicit SecaoPluginsState(QObject *parent = nullptr);

  QString busca() const { return _busca; }
  void definirBusca(const QString &b);
  AcoesDePluginsNaTela *acoes() { return &_acoes; }
  QVariantList meus() const;
  QVariantList paraInstalar() const { return _daLoja(false); }
  QVariantList jaInstalados() const { return _daLoja(true); }
  int totalInstalados() const;
  bool buscando() const { return !_busca.trimmed().isEmpty(); }
  // The name of an installed plugin, for the removal's question.
  Q_INVOKABLE QString nomeDe(const QString &id) const;
  Q_INVOKABLE bool habilitado(const QString &id) const;

Q_SIGNALS:
  void mudou();

private:
  QVariantList _daLoja(bool instalados) const;
  AcoesDePluginsNaTela _acoes;
  QString _busca;
};
