// libFuzzer entry: any bytes as a model's answer. Besides what the sanitiser
// catches, the parse must keep its bounds: output in proportion to the
// input, paragraphs cut to pieces, rich text nested no deeper than allowed.
#include "ui/mensagem/markdown.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void falhar(const char *porque, qsizetype valor) {
  std::fprintf(stderr, "limite quebrado: %s (%lld)\n", porque, static_cast<long long>(valor));
  std::abort();
}

// Deepest markup of the rich text: every tag but <br/> opens or closes.
int profundidade(const QString &html) {
  int agora = 0, maior = 0;
  for (qsizetype i = 0; i + 1 < html.size(); ++i) {
    if (html[i] != u'<') continue;
    if (html[i + 1] == u'/') --agora;
    else if (!QStringView(html).sliced(i).startsWith(u"<br/>")) maior = std::max(maior, ++agora);
  }
  return maior;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho) {
  if (tamanho > 256 * 1024) return 0;
  const QString texto = QString::fromUtf8(reinterpret_cast<const char *>(dados), qsizetype(tamanho));
  EstiloMd estilo;
  estilo.linksEmEtiqueta = tamanho % 2;
  const DocumentoMd d = markdown::analisar(texto, estilo);

  qsizetype total = 0, links = 0, celulas = 0;
  for (const BlocoMd &b : d.blocos) {
    total += b.html.size() + b.plano.size() + b.codigo.size();
    links += b.links.size();
    for (const auto &linha : b.linhas) {
      if (linha.size() > markdown::colunasGuardadas) falhar("colunas", linha.size());
      celulas += linha.size();
      for (const CelulaMd &c : linha) {
        // The limit, a surrogate pair's second half and the ellipsis.
        if (c.plano.size() > markdown::maiorCelula + 2) falhar("célula", c.plano.size());
        total += c.html.size() + c.plano.size();
      }
    }
    if ((b.tipo == TipoDeBloco::paragrafo || b.tipo == TipoDeBloco::titulo) &&
        b.plano.size() > markdown::corteDoParagrafo + markdown::maiorRotulo + 600)
      falhar("parágrafo", b.plano.size());
    // Markup past the limit is dropped; a header cell's bold, a link and a
    // citation badge come on top.
    if (profundidade(b.html) > markdown::aninhamentoDoTextoRico + 3) falhar("aninhamento", profundidade(b.html));
  }
  if (links > markdown::linksGuardados) falhar("links", links);
  if (celulas > markdown::celulasGuardadas) falhar("células", celulas);
  if (total > 64 * qsizetype(tamanho) + 1024 * 1024) falhar("saída", total);
  return 0;
}
