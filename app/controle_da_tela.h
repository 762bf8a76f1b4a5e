/*
 * Holds the start-up phase, appearance, version and open page as read-only properties for QML, and
 * relays dialog questions and answers as signals. C++ code writes a group of values through one
 * method, which emits the notify signal that group shares. A question leaves through a "pedir"
 * signal, and the answer returns when a view calls the matching "responder" method; neither is
 * stored here.
 */
#pragma once

#include <QObject>
#include <QString>

// What the QML views read of start-up and the root view, and how they
// answer its dialogs.
class ControleDaTela : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString fase READ fase NOTIFY faseMudou)
  Q_PROPERTY(QString erro READ erro NOTIFY faseMudou)
  Q_PROPERTY(QString pilha READ pilha NOTIFY faseMudou)
  Q_PROPERTY(bool flutuante READ flutuante CONSTANT)
  Q_PROPERTY(bool entrou READ entrou NOTIFY aparenciaMudou)
  Q_PROPERTY(QString modoTema READ modoTema NOTIFY aparenciaMudou)
  Q_PROPERTY(double escalaDaFonte READ escalaDaFonte NOTIFY aparenciaMudou)
  Q_PROPERTY(QString versao READ versao NOTIFY versaoMudou)
  Q_PROPERTY(QString paginaNoLayout READ paginaNoLayout NOTIFY paginaNoLayoutMudou)
public:
  // The floating mode is fixed here for the object's whole life, which is what lets its property
  // be CONSTANT and have no notify signal.
  explicit ControleDaTela(bool flutuante, QObject *parent = nullptr)
      : QObject(parent), _flutuante(flutuante) {}

  QString fase() const { return _fase; }
  QString erro() const { return _erro; }
  QString pilha() const { return _pilha; }
  bool flutuante() const { return _flutuante; }
  bool entrou() const { return _entrou; }
  QString modoTema() const { return _modoTema; }
  double escalaDaFonte() const { return _escala; }
  QString versao() const { return _versao; }
  QString paginaNoLayout() const { return _pagina; }

  // Error and stack default to empty, so entering a phase without them also clears what an earlier
  // failure left.
  void definirFase(const QString &fase, const QString &erro = {}, const QString &pilha = {});
  // The root rebuilds only when one of the three values changes.
  void definirAparencia(const QString &modo, double escala, bool entrou);
  void definirVersao(const QString &v) {
    _versao = v;
    Q_EMIT versaoMudou();
  }
  // Emits even when the key is already the open one, unlike definirAparencia.
  void abrirPagina(const QString &chave) {
    _pagina = chave;
    Q_EMIT paginaNoLayoutMudou();
  }

  Q_INVOKABLE QString t(const QString &fonte) const;
  Q_INVOKABLE void responderAlertaSaida(bool sair) { Q_EMIT alertaSaidaRespondido(sair); }
  Q_INVOKABLE void responderPareamento(bool sim) { Q_EMIT pareamentoRespondido(sim); }
  Q_INVOKABLE void acaoDaMoldura(const QString &acao) { Q_EMIT acaoPedida(acao); }
  // Closing stores an empty key, the same value the field has before any page is opened.
  Q_INVOKABLE void fecharPagina() { abrirPagina({}); }

Q_SIGNALS:
  void faseMudou();
  void aparenciaMudou();
  void versaoMudou();
  void paginaNoLayoutMudou();
  void pedirAlertaSaida(int quantidade, const QString &texto);
  void alertaSaidaRespondido(bool sair);
  void pedirPareamento(const QString &texto);
  void pareamentoRespondido(bool sim);
  void mostrarBarra(const QString &texto);
  void acaoPedida(const QString &acao);

private:
  bool _flutuante;
  QString _fase = QStringLiteral("arranque");
  QString _erro, _pilha;
  // The starting values take part in the comparison in definirAparencia: a first call with false,
  // "sistema" and 1.0 emits nothing.
  bool _entrou = false;
  QString _modoTema = QStringLiteral("sistema");
  double _escala = 1.0;
  QString _versao;
  QString _pagina;
};
