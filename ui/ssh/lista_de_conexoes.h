#pragma once

// The connections page's state: one card per SSH connection among the
// recent projects, with its terminal's live state, who holds it and the
// conversations made on it; and the card's actions (connect, disconnect,
// open the terminal, attach to the session the service keeps, hand it to
// the service or take it back, delete).

#include "core/projetos/projeto.h"
#include "ui/comum/tarefas_da_tela.h"
#include "ui/ssh/regras_do_ssh.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

class NuvemTerminal;
class Terminal;
struct GanchosDoSsh;

class ListaDeConexoes : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariantList cartoes READ cartoes NOTIFY mudou)
  Q_PROPERTY(QString cabecalho READ cabecalho NOTIFY mudou)
  Q_PROPERTY(bool carregando READ carregando NOTIFY mudou)
public:
  explicit ListaDeConexoes(QObject *parent = nullptr);
  ~ListaDeConexoes() override;

  QVariantList cartoes() const { return _cartoes; }
  QString cabecalho() const;
  bool carregando() const { return _carregando; }
  const QList<Projeto> &conexoes() const { return _conexoes; }

  // Listens to the projects, the application state and the terminals, and
  // reads the sessions the service keeps.
  Q_INVOKABLE void iniciar();
  Q_INVOKABLE void olhar();
  Q_INVOKABLE void conectarNovo();
  // The card's main button, its "Desconectar" and its menu ("editar",
  // "nuvem", "tirar-nuvem", "excluir"; "excluir" asks first).
  Q_INVOKABLE void principal(int cartao);
  Q_INVOKABLE void desconectar(int cartao);
  Q_INVOKABLE void acao(int cartao, const QString &valor);
  Q_INVOKABLE void excluir(int cartao);
  Q_INVOKABLE void abrirConversa(const QString &id);
  // The cloud terminal's page closed: let go of its attachment.
  Q_INVOKABLE void soltar(QObject *nuvem);

  // The actions themselves, for the page and for tests.
  QCoro::Task<void> olharAgora();
  QCoro::Task<void> conectar(Projeto p);
  QCoro::Task<void> porNaNuvem(Projeto p);
  QCoro::Task<void> tirarDaNuvem(Projeto p, bool calado = false);
  QCoro::Task<void> excluirAgora(Projeto p);
  void reconstruir();

Q_SIGNALS:
  void mudou();
  // A reading of the service's sessions ended.
  void olhado();
  void abrirTerminal(const QString &conversaId, const QString &titulo);
  void anexar(QObject *nuvem, const QString &titulo);
  void perguntarExclusao(int cartao, const QString &nome);
  // A conversation opened: the page goes back to its first screen.
  void voltarAoInicio();

private:
  GanchosDoSsh &g() const;
  std::optional<Projeto> _de(int cartao) const;
  QVariantMap _cartao(const Projeto &p) const;
  QVariantList _conversasDe(const Projeto &p) const;
  void _aviso(const QString &texto) const;
  void _escutarTerminais();
  void _aoMudar();
  QCoro::Task<void> _trocarDono(Projeto p, QString dono);
  QCoro::Task<void> _anexar(Projeto p, Json sessao);

  QString _esteComputador;
  regras_ssh::IndiceDeSessoes _sessoes;
  bool _carregando = false;
  std::optional<QString> _contaVista;
  bool _iniciada = false;
  QList<Projeto> _conexoes;
  QVariantList _cartoes;
  QList<QMetaObject::Connection> _escutas;
  QList<QMetaObject::Connection> _escutasDosTerminais;
  TarefasDaTela _tarefas;
};
