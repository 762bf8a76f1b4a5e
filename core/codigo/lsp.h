#pragma once

// The language-server client: for one file of a local project it picks the
// server installed for the file's language, runs one operation in a fresh
// session and ends it. It keeps no state and never writes files.

#include "core/codigo/protocolo_lsp.h"

#include <QCoroTask>
#include <QList>
#include <functional>
#include <optional>

class _SessaoLsp;
class QDeadlineTimer;

class Lsp {
public:
  static Lsp &instance();

  // Replaceable, so that a test decides what is installed.
  static std::function<std::optional<QString>(const QString &nome)> acharExecutavel;

  static QStringList executaveisPara(const QString &arquivo);
  static std::optional<ServidorLsp> descobrir(const QString &arquivo);
  static QStringList marcadoresDeRaizPara(const QString &arquivo);
  static QString raizDaSessao(const QString &raizDoProjeto, const QString &alvo);
  static QString mensagemIndisponivel(const QString &arquivo);
  static QList<Json> capacidadesInstaladas();

  QCoro::Task<ResultadoLsp> definicao(QString arquivo, qint64 linha, qint64 coluna, QString raiz);
  QCoro::Task<ResultadoLsp> hover(QString arquivo, qint64 linha, qint64 coluna, QString raiz);
  QCoro::Task<ResultadoLsp> referencias(QString arquivo, qint64 linha, qint64 coluna, QString raiz);
  QCoro::Task<ResultadoLsp> simbolos(QString arquivo, QString raiz);
  QCoro::Task<ResultadoLsp> diagnosticar(QString arquivo, QString raiz);
  QCoro::Task<ResultadoLsp> chamadas(QString arquivo, qint64 linha, qint64 coluna, QString raiz, bool entrada,
                                     bool saida);
  QCoro::Task<RenomeacaoLsp> prepararRenomeacao(QString arquivo, qint64 linha, qint64 coluna, QString novoNome,
                                                QString raiz);

  static constexpr int limiteCurto = 12000;
  static constexpr int limiteLongo = 15000;

  // What the steps of one operation get: the session, and the time left of
  // the operation's limit (counted from the end of the initialize exchange).
  struct Passos {
    _SessaoLsp &sessao;
    const QDeadlineTimer &limite;
    int ms() const;
  };
  using Etapas = std::function<QCoro::Task<Json>(Passos &)>;

private:
  struct Alvo {
    QString caminho;  // canonical
    ServidorLsp servidor;
    QString raizDaSessao;
  };
  static Alvo _alvo(const QString &arquivo, const QString &raiz);
  static QCoro::Task<Json> _comSessao(Alvo alvo, int limiteMs, Etapas etapas);
  // A server that runs the project's code asks the person first, once per
  // folder; a refusal reaches the caller and nothing starts.
  static QCoro::Task<void> _concordarComOCodigo(ServidorLsp servidor, QString pasta);
  QCoro::Task<ResultadoLsp> _naPosicao(QString metodo, QString operacao, QString arquivo, qint64 linha,
                                       qint64 coluna, QString raiz, Json extra);
};

// The canonical target of an operation, refused outside the project or when
// missing.
QString _alvoLocal(const QString &arquivo, const QString &raiz);
