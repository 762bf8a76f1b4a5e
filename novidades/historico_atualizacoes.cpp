/*
 * Downloads one numbered page of the release history and turns its JSON into typed records.
 * `carregar` builds the address, reads the document through `lerDocumentoPublicado` and hands the
 * parsed object to the `fromJson` functions; a malformed number in any release throws there and so
 * rejects the whole page. Closing is a shared flag, checked before the request and again after it.
 */
#include "novidades/historico_atualizacoes.h"

#include "novidades/busca.h"

namespace {

const Json *valorDe(const Json &j, const char *chave) {
  const auto it = j.find(chave);
  if (it == j.end() || it->is_null()) return nullptr;
  return &*it;
}

FalhaDeAtualizacao invalido() { return FalhaDeAtualizacao(QStringLiteral("histórico inválido")); }

qint64 inteiro(const Json &j, const char *chave, qint64 padrao) {
  const Json *v = valorDe(j, chave);
  if (!v) return padrao;
  const auto n = json::comoInteiro(*v);
  if (!n) throw invalido();
  return *n;
}

const char *chaveOu(const Json &j, const char *primeira, const char *segunda) {
  return valorDe(j, primeira) ? primeira : segunda;
}

} // namespace

LancamentoVexora LancamentoVexora::fromJson(const Json &j) {
  LancamentoVexora l;
  const qint64 s = inteiro(j, "quando", 0);
  // Beyond a year 9999 the moment is not one a person can read.
  if (s < -62135596800LL || s > 253402300799LL) throw invalido();
  // `quando` is in seconds since 1970 UTC; an absent one reads as 0, the start of 1970, and is
  // kept in the computer's own time zone.
  l.quando = QDateTime::fromSecsSinceEpoch(s).toLocalTime();
  l.versionName = json::comoTexto(j, "version_name", QString());
  l.versionCode = inteiro(j, "version_code", 0);
  l.notas = json::comoTexto(j, chaveOu(j, "notas", "notes"), QString()).trimmed();
  if (const Json *d = valorDe(j, chaveOu(j, "detalhes", "details"))) l.detalhes = SecaoDetalhesLancamento::listaDoJson(*d);
  return l;
}

PaginaHistoricoAtualizacoes PaginaHistoricoAtualizacoes::fromJson(const Json &j) {
  PaginaHistoricoAtualizacoes p;
  if (const Json *v = valorDe(j, "versoes"); v && v->is_array())
    for (const Json &e : *v)
      if (e.is_object()) p.versoes.append(LancamentoVexora::fromJson(e));
  p.plataforma = json::comoTexto(j, "plataforma", QString());
  p.pagina = inteiro(j, "pagina", 1);
  // The defaults for `porPagina` and `total` are the number of releases kept above, so these lines
  // must stay after the loop.
  p.porPagina = inteiro(j, "por_pagina", p.versoes.size());
  p.total = inteiro(j, "total", p.versoes.size());
  p.totalPaginas = inteiro(j, "total_paginas", 1);
  return p;
}

HistoricoAtualizacoes::HistoricoAtualizacoes(QUrl base, std::chrono::milliseconds limite)
    : _base(std::move(base)), _limite(limite) {}

HistoricoAtualizacoes::~HistoricoAtualizacoes() { fechar(); }

QUrl HistoricoAtualizacoes::urlDaPagina(qint64 n) const {
  // Resolving replaces the last path segment: base ".../app/manifesto.json" with n = 3 gives
  // ".../app/historico/pagina-3.json". An n below 1 asks for page 1.
  return _base.resolved(QUrl(QStringLiteral("historico/pagina-") + QString::number(n < 1 ? 1 : n) +
                             QStringLiteral(".json")));
}

void HistoricoAtualizacoes::fechar() { *_fechado = true; }

QCoro::Task<PaginaHistoricoAtualizacoes> HistoricoAtualizacoes::carregar(qint64 n) {
  // This copy keeps the flag alive if the object is destroyed while the download is suspended; the
  // destructor sets it, and past the await only locals are used.
  const std::shared_ptr<bool> fechado = _fechado;
  if (*fechado) throw FalhaDeAtualizacao(QStringLiteral("histórico fechado"));
  const QUrl url = urlDaPagina(n);
  const Cabecalhos cabecalhos{cabecalho("Accept", "application/json")};
  const auto limite = _limite;
  const DocumentoPublicado doc = co_await lerDocumentoPublicado(url, cabecalhos, limite, kMaximoDaPagina);
  if (*fechado) throw FalhaDeAtualizacao(QStringLiteral("histórico fechado"));
  if (doc.status != 200) throw FalhaDeAtualizacao(QStringLiteral("histórico respondeu ") + QString::number(doc.status));
  const auto lido = json::ler(doc.corpo.toStdString());
  if (!lido || !lido->is_object()) throw invalido();
  co_return PaginaHistoricoAtualizacoes::fromJson(*lido);
}
