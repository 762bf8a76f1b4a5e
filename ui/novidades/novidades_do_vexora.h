#pragma once

#include "novidades/novidades_do_app.h"
#include "ui/comum/tarefas_da_tela.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>
#include <memory>

class QQmlEngine;
class QJSEngine;
class Store;

// The small label line of an item: "Versão 3.2.0 · 05/03/2025".
QString rotuloNovidade(const Novidade &n, const QString &lingua);
// The date of that line in the label language, in local time.
QString _data(const QDateTime &quando, const QString &lingua);
// The pop-up's and the page's own labels, in "pt", "en" or "ja" (never
// through the translation lookup).
QVariantMap rotulosNovidades(const QString &lingua);
// Where a picture may come from: https (plain http only to this computer)
// or the program's own resources under "novidades/"; empty for anything
// else, which shows the fallback panel.
QUrl enderecoDaImagemNovidade(const QString &imagem);
// What QML draws of one item.
QVariantMap itemNovidadeParaTela(const Novidade &n, const QString &lingua);

// The start-up check and the pop-up it opens, for the main window.
class NovidadesDoVexora : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool aberto READ aberto NOTIFY popupMudou)
  Q_PROPERTY(QVariantList itens READ itens NOTIFY popupMudou)
  Q_PROPERTY(bool comVerTodas READ comVerTodas NOTIFY popupMudou)
  Q_PROPERTY(QVariantMap rotulos READ rotulos NOTIFY popupMudou)
  Q_PROPERTY(QString lingua READ lingua NOTIFY popupMudou)

public:
  struct Ganchos {
    std::function<Store *()> store;
    // The product site's base address.
    std::function<QString()> siteDaCasa;
    // The display language of the screens.
    std::function<QString()> idioma;
    std::function<bool()> emTeste;
    std::function<QString()> versaoAtual;
    std::function<bool()> jaEmUso;
    // Opens the full list as the hosted page "novidades".
    std::function<void()> abrirPagina;
    // Has the root build the pop-up's layer (at the first pop-up).
    std::function<void()> mostrarPopup;
  };

  static NovidadesDoVexora &instance();
  static NovidadesDoVexora *create(QQmlEngine *, QJSEngine *);
  explicit NovidadesDoVexora(QObject *parent) : QObject(parent) {}

  static constexpr const char *kAsset = ":/vexora/assets/novidades/history.json";

  void usar(Ganchos g);
  const Ganchos &ganchos() const { return _ganchos; }
  Store &store() const;
  // The process's one source; a test may put its own in.
  FonteNovidades &fonte();
  void usarFonte(std::unique_ptr<FonteNovidades> f) { _fonte = std::move(f); }
  QString lingua() const;
  bool emTeste() const { return _ganchos.emTeste && _ganchos.emTeste(); }
  // The wait after the chat page's first frame.
  std::chrono::milliseconds espera{1200};

  // At most once per run; `contexto` is the chat page: gone, nothing shows.
  QCoro::Task<void> conferirNaAbertura(QPointer<QObject> contexto);
  QCoro::Task<void> verificarNovidades(QPointer<QObject> contexto, bool comVerTodas, FonteNovidades &fonte,
                                       QString lingua, bool jaEmUso, QString versaoAtual);
  // Completes when the pop-up closes, however it closes.
  QCoro::Task<void> mostrarNovidades(QString lingua, QList<Novidade> itens, bool comVerTodas);
  // Opens the full list.
  Q_INVOKABLE void abrir();
  // One item of the full list, in the pop-up without the link to the list;
  // nothing is recorded.
  void mostrarUma(const Novidade &n, const QString &lingua);

  bool aberto() const { return !_itens.isEmpty(); }
  QVariantList itens() const;
  bool comVerTodas() const { return _comVerTodas; }
  QVariantMap rotulos() const { return rotulosNovidades(_linguaDoPopup.isEmpty() ? lingua() : _linguaDoPopup); }

  // The pop-up's buttons, the close icon and a tap outside.
  Q_INVOKABLE void fechar();
  // "Ver todas as novidades": closes, then opens the page.
  Q_INVOKABLE void verTodas();

  // Process-wide flag; tests start a fresh run with it.
  void esquecerQueRodou() { _jaRodou = false; }

Q_SIGNALS:
  void popupMudou();
  void popupFechado();

private:
  Ganchos _ganchos;
  std::unique_ptr<FonteNovidades> _fonte;
  QList<Novidade> _itens;
  QString _linguaDoPopup;
  bool _comVerTodas = false;
  bool _jaRodou = false;
  TarefasDaTela _tarefas;
};

// The full list's state: loads every complete item for this platform, seen
// or not, and reloads on a pull.
class EstadoDaTelaNovidades : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool carregando READ carregando NOTIFY mudou)
  Q_PROPERTY(QVariantList itens READ itens NOTIFY mudou)
  Q_PROPERTY(QVariantMap rotulos READ rotulos CONSTANT)

public:
  explicit EstadoDaTelaNovidades(QObject *parent = nullptr);

  bool carregando() const { return _carregando; }
  QVariantList itens() const;
  QVariantMap rotulos() const { return rotulosNovidades(_lingua); }

  Q_INVOKABLE void recarregar();
  // A card's tap: that one item in the pop-up, without the link to the list.
  Q_INVOKABLE void abrirItem(int indice);

Q_SIGNALS:
  void mudou();

private:
  QCoro::Task<void> _carregar(int geracao);

  QString _lingua;
  QList<Novidade> _lista;
  bool _carregando = false;
  int _geracao = 0;
  TarefasDaTela _tarefas;
};
