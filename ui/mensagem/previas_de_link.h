#pragma once

#include "data/base/json.h"
#include "ui/comum/tarefas_da_tela.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QCoroTask>
#include <functional>
#include <memory>
#include <optional>

// One page's preview as the account's service tells it.
struct PreviaDeLink {
  QString endereco, host, titulo, descricao, nomeDoSite;
  std::optional<QByteArray> imagem, icone;
  bool rica() const { return !titulo.isEmpty() || !descricao.isEmpty() || imagem.has_value(); }
  static PreviaDeLink doJson(const Json &j, const QString &endereco);
  // The bytes of a "data:image/…" URI, capped; none for anything else.
  static std::optional<QByteArray> bytes(const QString &valor);
  static constexpr qsizetype tetoDaImagem = qsizetype(2) << 20;
};

// The host in lower case without a leading "www.".
QString hostDoLink(const QString &endereco);

// One shared fetch of an address: cards for the same address wait on it.
class BuscaDePrevia : public QObject {
  Q_OBJECT
public:
  bool pronta = false;
  std::optional<PreviaDeLink> previa;
Q_SIGNALS:
  void terminou();
};

// The process's cache of link previews: one request per address while it
// succeeds, at most 200 kept (the oldest asked leaves first), a failed one
// forgotten so the next hover asks again.
class PreviasDeLink : public QObject {
  Q_OBJECT
public:
  static PreviasDeLink &instance();
  static constexpr int maximo = 200;
  // The service's answer for an address, or none on any failure. By
  // default there is no service: every card stays simple.
  std::function<QCoro::Task<std::optional<Json>>(QString endereco)> pedir = padrao();
  static std::function<QCoro::Task<std::optional<Json>>(QString)> padrao();

  std::shared_ptr<BuscaDePrevia> buscar(const QString &endereco);
  int entradas() const { return int(_ordem.size()); }
  bool temEntrada(const QString &endereco) const { return _mapa.contains(endereco); }
  void limpar();

private:
  QCoro::Task<void> _buscarAgora(QString endereco, std::shared_ptr<BuscaDePrevia> busca);
  QHash<QString, std::shared_ptr<BuscaDePrevia>> _mapa;
  QStringList _ordem;
  TarefasDaTela _tarefas;
};

// The hover card of a web link (`CartaoPreviaDeLink`): its fetch is fixed
// when first given an address.
class ModeloDaPrevia : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString endereco READ endereco WRITE setEndereco NOTIFY mudou)
  Q_PROPERTY(QString rotulo MEMBER _rotulo NOTIFY mudou)
  // "link-previa-carregando", "link-previa-rica", "link-previa-simples".
  Q_PROPERTY(QString estado READ estado NOTIFY mudou)
  Q_PROPERTY(QString linhaDoHost READ linhaDoHost NOTIFY mudou)
  Q_PROPERTY(QString titulo READ titulo NOTIFY mudou)
  Q_PROPERTY(QString descricao READ descricao NOTIFY mudou)
  Q_PROPERTY(QString imagem READ imagem NOTIFY mudou)
  Q_PROPERTY(QString icone READ icone NOTIFY mudou)
public:
  using QObject::QObject;
  QString endereco() const { return _endereco; }
  void setEndereco(const QString &e);
  QString estado() const;
  QString linhaDoHost() const;
  QString titulo() const;
  QString descricao() const;
  QString imagem() const;
  QString icone() const;
Q_SIGNALS:
  void mudou();
private:
  QString _endereco, _rotulo;
  std::shared_ptr<BuscaDePrevia> _busca;
};
