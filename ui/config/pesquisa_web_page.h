#pragma once

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The page "Servidores de pesquisa" (`_PesquisaWebPageState`) and its
// server form. A key is typed into a hidden field, goes only to the vault
// and is never read back: the form only knows that one is stored.
class PesquisaWebState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariantList servidores READ servidores NOTIFY mudou)
  Q_PROPERTY(QVariantList opcoes READ opcoes NOTIFY mudou)
  Q_PROPERTY(int indiceAtivo READ indiceAtivo NOTIFY mudou)
  Q_PROPERTY(QString idAtivo READ idAtivo NOTIFY mudou)
  Q_PROPERTY(bool usaCasa READ usaCasa NOTIFY mudou)
  Q_PROPERTY(QString modoWeb READ modoWeb NOTIFY mudou)
  Q_PROPERTY(QStringList tipos READ tipos CONSTANT)
  // The open form.
  Q_PROPERTY(bool novo READ novo NOTIFY mudouOFormulario)
  Q_PROPERTY(int tipo READ tipo NOTIFY mudouOFormulario)
  Q_PROPERTY(QString nome READ nome NOTIFY mudouOFormulario)
  Q_PROPERTY(QString endereco READ endereco NOTIFY mudouOFormulario)
  Q_PROPERTY(QString ajuda READ ajuda NOTIFY mudouOFormulario)
  Q_PROPERTY(QString notaDoEndereco READ notaDoEndereco NOTIFY mudouOFormulario)
  Q_PROPERTY(QString dicaDaChave READ dicaDaChave NOTIFY mudouOFormulario)
  Q_PROPERTY(QString mensagem READ mensagem NOTIFY mudouOFormulario)
  Q_PROPERTY(bool testando READ testando NOTIFY mudouOFormulario)
  Q_PROPERTY(bool salvando READ salvando NOTIFY mudouOFormulario)
public:
  explicit PesquisaWebState(QObject *parent = nullptr);
  // id, nome, descricao (kind · address), ativo.
  QVariantList servidores() const;
  // The selector: the house's search, then every active server.
  QVariantList opcoes() const;
  int indiceAtivo() const;
  QString idAtivo() const;
  bool usaCasa() const;
  QString modoWeb() const;
  QStringList tipos() const;

  bool novo() const { return _id.isEmpty(); }
  int tipo() const { return _tipo; }
  QString nome() const { return _nome; }
  QString endereco() const { return _endereco; }
  QString ajuda() const;
  QString notaDoEndereco() const;
  QString dicaDaChave() const;
  QString mensagem() const { return _mensagem; }
  bool testando() const { return _testando; }
  bool salvando() const { return _salvando; }

  Q_INVOKABLE void selecionar(const QString &id);
  Q_INVOKABLE void definirModoWeb(const QString &modo);
  // Opens the form, empty or for a server; `formularioAberto` follows.
  Q_INVOKABLE void editar(const QString &id);
  Q_INVOKABLE void trocarTipo(int indice, const QString &enderecoAtual);
  Q_INVOKABLE void testar(const QString &nome, const QString &endereco, const QString &chave);
  Q_INVOKABLE void salvar(const QString &nome, const QString &endereco, const QString &chave);
  Q_INVOKABLE void remover(const QString &id);

Q_SIGNALS:
  void mudou();
  void mudouOFormulario();
  void formularioAberto();
  void formularioFechado();
  void aviso(const QString &texto);

private:
  QCoro::Task<void> _editar(QString id);
  QCoro::Task<void> _testar(QString nome, QString endereco, QString chave);
  QCoro::Task<void> _salvar(QString nome, QString endereco, QString chave);
  QCoro::Task<void> _selecionar(QString id);
  QCoro::Task<void> _remover(QString id);
  QString _id;
  int _tipo = 0;
  QString _nome, _endereco, _mensagem;
  bool _temChave = false, _testando = false, _salvando = false;
};
