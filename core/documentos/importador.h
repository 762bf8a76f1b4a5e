#pragma once

// Reads the chat histories that other AI coding tools keep on this computer
// into conversations from outside. It only reads: the other tools' files are
// never changed, and nothing is kept between calls.

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

// One source found on this computer, with its number of candidate files.
struct FonteDeImportacao {
  QString id;
  QString rotulo;
  int quantidade = 0;
  bool operator==(const FonteDeImportacao &) const = default;
};

// One conversation read from one history file. Roles are "user" or
// "assistant"; texts are trimmed and never empty; the list is never empty.
struct ConversaDeFora {
  QString fonte;
  QString rotulo;
  QString titulo;
  QString arquivo;
  QString chave;
  QDateTime modificadaEm;
  QList<QPair<QString, QString>> mensagens;

  QString chaveEstavel() const;
  QString assinaturaConteudo() const;
  static QString _normalizar(const QString &texto);
};

class Importador {
public:
  // Home and application data folders: on Windows USERPROFILE and APPDATA,
  // here the home folder and the XDG config folder.
  Importador();
  Importador(QString home, QString dadosAplicativo);
  static Importador &instance();

  QCoro::Task<QList<FonteDeImportacao>> procurar() const;
  QCoro::Task<QList<ConversaDeFora>> ler(QString fonteId) const;
  static QString idLocal(const ConversaDeFora &c);

  // Reading one file, as `ler` does for each (no conversation: nullopt).
  std::optional<ConversaDeFora> lerArquivo(const QString &fonteId, const QString &caminho) const;

  QString home() const { return _home; }
  QString dadosAplicativo() const { return _dadosAplicativo; }

  static constexpr int kArquivosPorLeitura = 500;
  // A JSON line longer than this is skipped rather than held in memory.
  static constexpr qint64 kTetoDaLinha = qint64(16) << 20;

  struct _Fonte {
    QString id;
    QString rotulo;
    QStringList pastas;
    QStringList extensoes;
  };
  QList<_Fonte> _fontes() const;
  QStringList _arquivosDe(const _Fonte &f) const;

private:
  // One file of a source already looked up, with the time already read.
  std::optional<ConversaDeFora> _lerArquivo(const _Fonte &fonte, const QString &caminho,
                                            const QDateTime &modificadaEm) const;

  QString _home;
  QString _dadosAplicativo;
};
