#pragma once

#include "novidades/manifesto.h"

#include <QDateTime>
#include <QList>
#include <QUrl>
#include <QCoroTask>
#include <chrono>
#include <memory>

// One published release.
struct LancamentoVexora {
  QDateTime quando;
  QString versionName;
  qint64 versionCode = 0;
  QString notas;
  QList<SecaoDetalhesLancamento> detalhes;

  // Throws FalhaDeAtualizacao on a malformed number or moment.
  static LancamentoVexora fromJson(const Json &j);
};

// One page of the release history.
struct PaginaHistoricoAtualizacoes {
  QList<LancamentoVexora> versoes;
  QString plataforma;
  qint64 pagina = 1;
  qint64 porPagina = 0;
  qint64 total = 0;
  qint64 totalPaginas = 1;

  static PaginaHistoricoAtualizacoes fromJson(const Json &j);
};

// The client of the history pages published beside the update manifest.
class HistoricoAtualizacoes {
public:
  // Only so much of a page is read.
  static constexpr qint64 kMaximoDaPagina = qint64(4) << 20;

  // `base`: the manifest address, against which page paths resolve.
  explicit HistoricoAtualizacoes(QUrl base, std::chrono::milliseconds limite = std::chrono::seconds(20));
  ~HistoricoAtualizacoes();

  QUrl urlDaPagina(qint64 n) const;
  QCoro::Task<PaginaHistoricoAtualizacoes> carregar(qint64 n);
  // Nothing is asked after it; a load under way ends in a failure.
  void fechar();

private:
  QUrl _base;
  std::chrono::milliseconds _limite;
  std::shared_ptr<bool> _fechado = std::make_shared<bool>(false);
};
