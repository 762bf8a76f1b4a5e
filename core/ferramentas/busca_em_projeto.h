#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The folder names every text search skips (and the remote finder prunes).
const QStringList &pastasExcluidasDaBusca();

struct GlobParaFind {
  QString pastaInicial;
  QString padrao;
  bool caminhoInteiro = false;
};
GlobParaFind traduzirGlobParaFind(const QString &glob);
QString comandoDeEncontrarNoServidor(const QString &glob);
QString comandoDeBuscaNoServidor(const QString &texto, bool diferenciar, int limite, const QString &globDeArquivo,
                                 bool regex);
QString aspasDeShell(const QString &s);
// ripgrep's arguments for one search.
QStringList argumentosDoRg(const QString &texto, bool diferenciar, const QString &globDeArquivo, bool regex);
