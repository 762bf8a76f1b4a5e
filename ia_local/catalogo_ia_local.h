#pragma once

// The curated catalogue of GGUF models (the service's document, its cached
// copy, the copy built into the program) and the Hugging Face search that
// turns any public repository's file tree into downloadable options.

#include "ia_local/baixador.h"

#include <QCoroTask>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

struct ResultadoDaBusca {
  QString id;
  qint64 downloads = 0;
  bool operator==(const ResultadoDaBusca &) const = default;
};

struct OpcaoDoRepositorio {
  QString rotulo;
  // Sorted by name: one file, or every part of a split model.
  QList<ArquivoDoModelo> arquivos;
  qint64 tamanho() const;
};

struct RepositorioHf {
  QString repo;
  // Smallest first.
  QList<OpcaoDoRepositorio> opcoes;
  QString licenca;
  QString licencaUrl;
  // Hugging Face asks for sign-in and the licence's acceptance.
  bool restrito = false;
  ModeloParaBaixar paraBaixar(const OpcaoDoRepositorio &opcao) const;
};

// The valid entries of a catalogue document; throws std::runtime_error for
// another "formato" or a field of the wrong kind.
QList<ModeloParaBaixar> lerCatalogo(const QString &texto);
// Throws std::runtime_error for an answer that is not what Hugging Face sends.
RepositorioHf lerRepositorioHf(const QString &id, const QString &metadados, const QString &arvore);
// What a repository's tree publishes for one file (its size and digest), or
// nothing when the file is not in it.
std::optional<ArquivoDoModelo> arquivoNaArvore(const QString &arvore, const QString &nome);
bool licencaPermissiva(const QString &licenca);
// An address a licence link may open: http or https with a host.
bool enderecoDeLicencaValido(const QString &endereco);
QList<ModeloParaBaixar> catalogoEmbutido();
// Local runs point the Hugging Face site ("VEXORA_HUGGINGFACE") and the
// catalogue document ("VEXORA_CATALOGO_IA_LOCAL") elsewhere; only https
// addresses are taken, others are refused with a console line.
void aplicarEnderecosDaIaLocal(const QProcessEnvironment &ambiente);

class CatalogoIaLocal {
public:
  using Buscar = std::function<QCoro::Task<std::optional<QString>>(QUrl)>;
  explicit CatalogoIaLocal(QString arquivoDeCache = {});

  Buscar buscar;
  // None for the instances the catalogue tab makes for a search.
  QString arquivoDeCache;

  // https only; tests and local runs point it at a stand-in.
  static QUrl &enderecoDoCatalogo();

  // Never empty while the built-in document is valid.
  QCoro::Task<QList<ModeloParaBaixar>> carregar();
  QCoro::Task<QList<ResultadoDaBusca>> buscarNoHuggingFace(QString texto);
  QCoro::Task<RepositorioHf> abrirRepositorio(QString id);
  // For the downloader: the size and digest the repository publishes.
  QCoro::Task<std::optional<ArquivoDoModelo>> publicado(QString repo, QString nome);

  // The text at an address, or nothing (a line on the console says why).
  static QCoro::Task<std::optional<QString>> _buscarDeVerdade(QUrl endereco);
  // A body past this is no answer.
  static constexpr qint64 kMaiorResposta = 16 << 20;
};
