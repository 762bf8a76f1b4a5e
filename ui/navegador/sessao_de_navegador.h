#pragma once

#include "ui/navegador/controle_de_web_view.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QCoroTask>
#include <functional>
#include <memory>
#include <optional>

// One tab: its web view, address field and page state. The session owns it.
class AbaDeNavegador : public QObject {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(QString titulo READ titulo NOTIFY mudou)
  Q_PROPERTY(QString endereco READ endereco NOTIFY mudou)
  Q_PROPERTY(QString textoDoCampo READ textoDoCampo WRITE setTextoDoCampo NOTIFY mudou)
  Q_PROPERTY(bool pronta READ pronta NOTIFY mudou)
  Q_PROPERTY(bool preparando READ preparando NOTIFY mudou)
  Q_PROPERTY(bool carregando READ carregando NOTIFY mudou)
  Q_PROPERTY(QString erro READ erroTexto NOTIFY mudou)
public:
  explicit AbaDeNavegador(QObject *parent = nullptr);
  ~AbaDeNavegador() override;

  ControleDeWebView *controle() const { return _controle.get(); }
  // A new view in place of the old one (after the runtime's installation).
  void trocarControle();

  void escutarControle(std::function<void()> aoMudar);
  QCoro::Task<void> atualizarTitulo(std::function<void()> aoMudar);

  QString titulo() const { return _titulo; }
  QString endereco() const { return _endereco; }
  QString textoDoCampo() const { return _textoDoCampo; }
  void setTextoDoCampo(const QString &t);
  bool pronta() const { return _pronta; }
  bool preparando() const { return _preparando; }
  bool carregando() const { return _carregando; }
  bool instalacaoTentada() const { return _instalacaoTentada; }
  std::optional<QString> enderecoPendente() const { return _pendente; }
  std::optional<QString> erro() const { return _erro; }
  QString erroTexto() const { return _erro.value_or(QString()); }

  // Kept public for the session and the panel, which drive the tab.
  bool _pronta = false;
  bool _preparando = false;
  bool _carregando = false;
  bool _instalacaoTentada = false;
  QString _titulo = QStringLiteral("Nova aba");
  QString _endereco;
  QString _textoDoCampo;
  std::optional<QString> _pendente;
  std::optional<QString> _erro;

Q_SIGNALS:
  void mudou();

private:
  std::unique_ptr<ControleDeWebView> _controle;
  QPointer<ControleDeWebView> _escutado;
  QMetaObject::Connection _assinaturaDoEndereco, _assinaturaDaCarga;
};

// A conversation's browser: at most eight tabs, never none.
class SessaoDeNavegador : public QObject {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(int indiceAtivo READ indiceAtivo NOTIFY mudouSinal)
  Q_PROPERTY(int quantidade READ quantidade NOTIFY mudouSinal)
public:
  static constexpr int kMaximoDeAbas = 8;
  // The page report is the page's own answer: no more of it is kept.
  static constexpr qsizetype kMaiorRelatorio = 256 * 1024;

  explicit SessaoDeNavegador(QObject *parent = nullptr);

  AbaDeNavegador *ativa() const;
  const QList<AbaDeNavegador *> &abas() const { return _abas; }
  int indiceAtivo() const { return std::clamp(_ativa, 0, int(_abas.size()) - 1); }
  int quantidade() const { return int(_abas.size()); }
  Q_INVOKABLE AbaDeNavegador *aba(int i) const { return i >= 0 && i < _abas.size() ? _abas[i] : nullptr; }

  Q_INVOKABLE bool criarAba();
  Q_INVOKABLE void selecionar(int indice);
  Q_INVOKABLE void fechar(int indice);
  QCoro::Task<void> abrirUrl(QString endereco);
  void mudou() { Q_EMIT mudouSinal(); }
  QCoro::Task<std::optional<QString>> conteudoDaAbaAtiva();

  // The script the page report runs in the page.
  static QString scriptDoRelatorio();

Q_SIGNALS:
  void mudouSinal();

private:
  AbaDeNavegador *_nova();
  QList<AbaDeNavegador *> _abas;
  int _ativa = 0;
};

// Every conversation's browser session, by conversation id; "_avulsa" for
// none. A session lives until its conversation is deleted.
class Navegadores : public QObject {
  Q_OBJECT
public:
  static Navegadores &instance();
  explicit Navegadores(QObject *parent = nullptr) : QObject(parent) {}

  SessaoDeNavegador *de(const QString &chave);
  SessaoDeNavegador *existente(const QString &chave) const { return _sessoes.value(chaveDe(chave)); }
  void descartar(const QString &chave);
  static QString chaveDe(const QString &chave) { return chave.trimmed().isEmpty() ? QStringLiteral("_avulsa") : chave; }

Q_SIGNALS:
  void mudou();

private:
  QHash<QString, SessaoDeNavegador *> _sessoes;
};
