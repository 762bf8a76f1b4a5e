#pragma once

// Read-only access of the paired executor channel to a conversation's
// project: one folder listed or one text file read, inside the project, away
// from credentials and other sensitive files, within the person's file gate
// and folder fence, at most 200 entries and 409,600 bytes. Every failure is
// an ErroDeFormato whose text is one of the channel's codes.

#include "core/projetos/projeto.h"
#include "data/base/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

class Permissoes;

// What the channel needs of an SSH project's files, over an SFTP session of
// its connected terminal: attributes without following links, a folder's
// entries with theirs, and the head of a file.
struct AtributosRemotos {
  enum class Tipo { arquivo, pasta, link, outro };
  Tipo tipo = Tipo::outro;
  qint64 tamanho = 0;
};
struct EntradaRemota {
  QString nome;
  AtributosRemotos atributos;
};
class SftpDoExecutor {
public:
  virtual ~SftpDoExecutor() = default;
  // None when nothing is there.
  virtual QCoro::Task<std::optional<AtributosRemotos>> examinar(QString caminho) = 0;
  virtual QCoro::Task<QList<EntradaRemota>> listar(QString pasta) = 0;
  virtual QCoro::Task<QByteArray> lerInicio(QString caminho, qint64 maximo) = 0;
};

class ArquivosDoExecutor {
public:
  static constexpr int kMaximoDeEntradas = 200;
  static constexpr qint64 kMaximoDeBytes = 409600;

  // `sftp` only for an SSH project; `permissoes` null: the process's.
  static QCoro::Task<Json> listar(Projeto projeto, QString relativo, SftpDoExecutor *sftp,
                                  const Permissoes *permissoes = nullptr);
  static QCoro::Task<Json> ler(Projeto projeto, QString relativo, SftpDoExecutor *sftp,
                               const Permissoes *permissoes = nullptr);

  static QString normalizarRelativo(const QString &caminho);
  static bool sensivel(const QString &caminho);
  static bool textoPermitido(const QString &caminho);

  // The kept bytes of a read as text: strict UTF-8, an incomplete last
  // character of a cut read dropped first.
  static QString _texto(QByteArray bytes, bool cortado);
};
