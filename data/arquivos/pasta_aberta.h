#pragma once

#include "data/arquivos/arquivo_atomico.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

// A folder opened once, and every act on a path beneath it made from that
// handle without following any link: a folder swapped for a link after the
// checks can only fail the call, never lead it somewhere else. Paths given
// here are relative to the folder, "/"-separated, without "." or ".." (the
// empty path is the folder itself).
class PastaAberta {
public:
  enum class Tipo { nenhum, arquivo, pasta, link, outro };
  struct Entrada {
    QString nome;
    Tipo tipo = Tipo::nenhum;
    qint64 tamanho = 0;
  };

  // The folder is named by its real path; failing to open it is an
  // ErroDeArquivo.
  static std::shared_ptr<PastaAberta> abrir(const QString &pasta);
  ~PastaAberta();
  PastaAberta(const PastaAberta &) = delete;
  PastaAberta &operator=(const PastaAberta &) = delete;

  const QString &caminho() const { return _caminho; }

  // What is at the path, the last name not followed.
  Entrada estado(const QString &relativo) const;
  // The bytes of a plain file, at most `limite` of them (-1: all); nothing
  // when there is no plain file there.
  std::optional<QByteArray> ler(const QString &relativo, qint64 limite = -1) const;
  // Replaces the file atomically, creating the missing folders; an existing
  // file keeps its mode and, where the system lets us, its owner.
  void gravar(const QString &relativo, const QByteArray &bytes) const;
  // Removes a plain file (a link, a folder or anything else is refused).
  void remover(const QString &relativo) const;
  void criarPasta(const QString &relativo) const;
  QList<Entrada> listar(const QString &relativo) const;
  void renomear(const QString &de, const QString &para) const;
  // A name a program started while this object lives reaches as the folder
  // at the path, found now without links, whatever is renamed or linked in
  // its place meanwhile (the folder is held open); nothing when there is no
  // folder there.
  std::optional<QString> nomeParaProgramas(const QString &relativo) const;

  // The real path of an absolute path: every link on the way followed, the
  // last one too when `seguirUltimo`, dangling ones included, the part that
  // does not exist kept as written. Nothing for a path no file can have or
  // a loop of links.
  static std::optional<QString> caminhoReal(const QString &caminho, bool seguirUltimo = true);

  struct Nativo;

private:
  PastaAberta(QString caminho, std::unique_ptr<Nativo> nativo);
  QString _caminho;
  std::unique_ptr<Nativo> _nativo;
};

// A link, or something that is not a folder, met on the way: the tree
// changed after it was checked, and nothing was done.
class CaminhoMudou : public ErroDeArquivo {
public:
  using ErroDeArquivo::ErroDeArquivo;
};
