#pragma once

#include "data/base/json.h"
#include "ui/comum/tarefas_da_tela.h"

#include <QObject>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class AppState;

// The person's own account screen: who is signed in, this computer's
// numbers, the account's activity and usage, the key, Google Workspace and
// sign-out. It follows the application state; a load started later wins
// over one still under way.
class ProfilePageState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool entrou READ entrou NOTIFY mudou)
  // The account-linked profile's id (the linked-logins panel is built anew
  // for each).
  Q_PROPERTY(QString idDaContaLigada READ idDaContaLigada NOTIFY mudou)
  Q_PROPERTY(bool contaCarregada READ contaCarregada NOTIFY mudou)
  Q_PROPERTY(QString nome READ nome NOTIFY mudou)
  Q_PROPERTY(QString email READ email NOTIFY mudou)
  Q_PROPERTY(QString plano READ plano NOTIFY mudou)
  Q_PROPERTY(bool aoVivo READ aoVivo NOTIFY mudou)
  Q_PROPERTY(QString nomeLocal READ nomeLocal NOTIFY mudou)
  Q_PROPERTY(QString foto READ foto NOTIFY mudou)
  Q_PROPERTY(int conversas READ conversas NOTIFY mudou)
  Q_PROPERTY(int mensagens READ mensagens NOTIFY mudou)
  Q_PROPERTY(int sincronizadas READ sincronizadas NOTIFY mudou)
  Q_PROPERTY(QVariantMap atividade READ atividade NOTIFY mudou)
  Q_PROPERTY(QString subtituloDosAparelhos READ subtituloDosAparelhos NOTIFY mudou)
  Q_PROPERTY(QString subtituloDaMemoria READ subtituloDaMemoria NOTIFY mudou)
  Q_PROPERTY(QString subtituloDosProvedores READ subtituloDosProvedores NOTIFY mudou)
  Q_PROPERTY(QString privacidade READ privacidade NOTIFY mudou)
  Q_PROPERTY(QVariantMap uso READ uso NOTIFY mudou)
  Q_PROPERTY(QVariantMap sync READ sync NOTIFY mudou)
  Q_PROPERTY(QString syncTitulo READ syncTitulo NOTIFY mudou)
  Q_PROPERTY(QString syncUltima READ syncUltima NOTIFY mudou)
  Q_PROPERTY(bool sincronizando READ sincronizando NOTIFY mudou)
  Q_PROPERTY(bool online READ online NOTIFY mudou)
  Q_PROPERTY(QString tempoOnline READ tempoOnline NOTIFY mudou)
  Q_PROPERTY(QString tokensHoje READ tokensHoje NOTIFY mudou)
  Q_PROPERTY(QString aparelhosOnline READ aparelhosOnline NOTIFY mudou)
  Q_PROPERTY(QString modelos READ modelos NOTIFY mudou)
  Q_PROPERTY(QString linguagens READ linguagens NOTIFY mudou)
  Q_PROPERTY(QString planoDoUso READ planoDoUso NOTIFY mudou)
  Q_PROPERTY(QString ilimitado READ ilimitado NOTIFY mudou)
  Q_PROPERTY(QVariantList barras READ barras NOTIFY mudou)
  Q_PROPERTY(bool temAtividade READ temAtividade NOTIFY mudou)
  Q_PROPERTY(bool temChave READ temChave NOTIFY mudou)
  Q_PROPERTY(bool chaveMostrada READ chaveMostrada NOTIFY mudou)
  Q_PROPERTY(QString chaveVista READ chaveVista NOTIFY mudou)
  Q_PROPERTY(QString googleEmail READ googleEmail NOTIFY mudou)
  Q_PROPERTY(bool googleOcupado READ googleOcupado NOTIFY mudou)
  Q_PROPERTY(bool ocupado READ ocupado NOTIFY mudou)
public:
  explicit ProfilePageState(QObject *parent = nullptr);

  bool entrou() const;
  QString idDaContaLigada() const;
  bool contaCarregada() const;
  QString nome() const;
  QString email() const;
  QString plano() const;
  bool aoVivo() const;
  QString nomeLocal() const;
  // The account's picture as a data address; empty without one.
  QString foto() const;
  int conversas() const { return _stats.value(QStringLiteral("conversas")); }
  int mensagens() const { return _stats.value(QStringLiteral("mensagens")); }
  int sincronizadas() const { return _stats.value(QStringLiteral("sincronizadas")); }
  QVariantMap atividade() const;
  QString subtituloDosAparelhos() const;
  QString subtituloDaMemoria() const;
  QString subtituloDosProvedores() const;
  QString privacidade() const;
  QVariantMap uso() const;
  QVariantMap sync() const;
  QString syncTitulo() const { return sync().value(QStringLiteral("titulo")).toString(); }
  QString syncUltima() const { return sync().value(QStringLiteral("ultima")).toString(); }
  bool sincronizando() const { return sync().value(QStringLiteral("rodando")).toBool(); }
  bool online() const { return atividade().value(QStringLiteral("online")).toBool(); }
  QString tempoOnline() const { return atividade().value(QStringLiteral("tempo")).toString(); }
  QString tokensHoje() const { return atividade().value(QStringLiteral("tokens")).toString(); }
  QString aparelhosOnline() const { return atividade().value(QStringLiteral("aparelhos")).toString(); }
  QString modelos() const { return atividade().value(QStringLiteral("modelos")).toString(); }
  QString linguagens() const { return atividade().value(QStringLiteral("linguagens")).toString(); }
  QString planoDoUso() const { return uso().value(QStringLiteral("plano")).toString(); }
  QString ilimitado() const { return uso().value(QStringLiteral("ilimitado")).toString(); }
  QVariantList barras() const { return uso().value(QStringLiteral("barras")).toList(); }
  bool temAtividade() const { return !atividade().isEmpty(); }
  bool temChave() const { return !_chave.isEmpty(); }
  bool chaveMostrada() const { return _chaveMostrada; }
  QString chaveVista() const;
  QString googleEmail() const { return _google.value_or(QString()); }
  bool googleOcupado() const { return _googleOcupado; }
  bool ocupado() const { return _ocupado; }

  Q_INVOKABLE void iniciar();
  Q_INVOKABLE void carregar() { _tarefas.iniciar(_carregar()); }
  Q_INVOKABLE void editarNome(const QString &texto) { _tarefas.iniciar(_editarNome(texto)); }
  Q_INVOKABLE void trocarFoto() { _tarefas.iniciar(_trocarFoto()); }
  Q_INVOKABLE void ligarGoogle() { _tarefas.iniciar(_ligarGoogle()); }
  Q_INVOKABLE void desligarGoogle() { _tarefas.iniciar(_desligarGoogle()); }
  Q_INVOKABLE void alternarChave();
  Q_INVOKABLE void copiarChave();
  Q_INVOKABLE void sair() { _tarefas.iniciar(_sair()); }
  // The sign-in screen in either mode; signed in, the page loads again.
  Q_INVOKABLE void abrirConta(bool criando) { _tarefas.iniciar(_abrirConta(criando)); }
  QCoro::Task<void> _abrirConta(bool criando);
  // The service took the deletion: sign out and delete this account's own
  // conversations.
  Q_INVOKABLE void contaExcluida() { _tarefas.iniciar(_aposExcluir()); }

  QCoro::Task<void> _carregar();
  QCoro::Task<void> _verGoogle();
  QCoro::Task<void> _ligarGoogle();
  QCoro::Task<void> _desligarGoogle();
  QCoro::Task<void> _editarNome(QString texto);
  QCoro::Task<void> _trocarFoto();
  QCoro::Task<void> _enviarFoto(QString caminho);
  QCoro::Task<void> _sair();
  QCoro::Task<void> _aposExcluir();
  QCoro::Task<void> _lerChave();

  // A picture for the account: at most 512 px wide, a JPEG of quality 82
  // with no metadata; nullopt when the file is too large or no picture.
  static std::optional<QByteArray> fotoParaAConta(const QString &caminho);
  static constexpr qint64 kMaiorFoto = 40LL * 1024 * 1024;

  // The Google consent: time between checks and how long to wait.
  int intervaloDoGoogleMs = 2000;
  int prazoDoGoogleMs = 180000;
  // The sync watch: statistics read at most this often.
  int espacoDasEstatisticasMs = 250;
  int leiturasDeEstatisticas() const { return _leituras; }

Q_SIGNALS:
  void mudou();
  void barra(const QString &texto);
  // The deletion ended: the first page with its sentence.
  void excluida(const QString &texto);

private:
  void _aoMudarOEstado();
  void _acompanharConta();
  void _acompanharSync();
  QCoro::Task<void> _lerEstatisticas();

  QMap<QString, int> _stats;
  Json _atividade = Json::object();
  std::optional<qint64> _aparelhos;
  std::optional<QString> _google;
  bool _googleOcupado = false;
  bool _chaveMostrada = false;
  bool _ocupado = false;
  QString _chave;
  std::optional<QString> _assinatura;
  qint64 _geracao = 0;
  // The sync watch: a read in flight, another asked for meanwhile.
  bool _lendo = false;
  bool _outraLeitura = false;
  int _leituras = 0;
  QTimer _espera;
  TarefasDaTela _tarefas;
};

// The person's round avatar as the title bars draw it (`AvatarUsuario`):
// the account's picture, else the letter of the account's name or of the
// local name, else nothing (the generic icon). Follows the application
// state.
class PessoaDoAvatar : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString nome READ nome NOTIFY mudou)
  Q_PROPERTY(QString foto READ foto NOTIFY mudou)
public:
  explicit PessoaDoAvatar(QObject *parent = nullptr);
  QString nome() const;
  QString foto() const;
Q_SIGNALS:
  void mudou();
};
