/*
 * Reads the stored certification of a model and lays it out as one cell per proof, ready for QML.
 * The signature of the present environment is computed first and handed to the evaluation with the
 * profile, which returns the proofs to show. The cells follow the full list of proofs, so one
 * without a result still gets its cell.
 */
#include "ui/provedores/matriz_certificacao.h"

#include "core/conversa/traducao.h"
#include "llm/fornecedores/certificacao_modelo.h"

#include <QVariantList>

namespace {
QString rotuloDe(ProvaCode p) {
  switch (p) {
  case ProvaCode::ferramentas: return traduzir("Ferramentas");
  case ProvaCode::streaming: return traduzir("Streaming");
  case ProvaCode::cancelamento: return traduzir("Cancelamento");
  case ProvaCode::contextoLongo: return traduzir("Contexto longo");
  case ProvaCode::timeout: return traduzir("Tempo limite");
  case ProvaCode::retomada: return traduzir("Retomada");
  }
  return {};
}
} // namespace

QVariantMap MatrizCertificacaoCode::paraQml() const {
  QVariantList l;
  for (const CelulaDaMatriz &c : celulas)
    l << QVariantMap{{QStringLiteral("prova"), c.prova},
                     {QStringLiteral("rotulo"), c.rotulo},
                     {QStringLiteral("aprovado"), c.aprovado},
                     {QStringLiteral("dica"), c.dica},
                     {QStringLiteral("nomeAcessivel"), c.nomeAcessivel}};
  QVariantMap m;
  m.insert(QStringLiteral("aprovadas"), aprovadas);
  m.insert(QStringLiteral("completa"), completa);
  // The 6 matches the proofs named in rotuloDe; a proof added there needs this total changed too.
  m.insert(QStringLiteral("pilula"), QString(QString::number(aprovadas) + QStringLiteral("/6")));
  m.insert(QStringLiteral("quando"), quando);
  m.insert(QStringLiteral("celulas"), l);
  return m;
}

std::optional<MatrizCertificacaoCode> matrizCertificacaoCode(const ProviderProfile &perfil, const QString &campoModelo,
                                                             const QString &versaoRuntime) {
  // A field of blanks falls back to the profile's model. The choice is trimmed either way, so "
  // abc " and "abc" lead to the same signature.
  const QString modelo = (campoModelo.trimmed().isEmpty() ? perfil.model : campoModelo).trimmed();
  if (modelo.isEmpty()) return std::nullopt;
  // Only an official account puts the tool version into the signature; for other profiles the
  // caller's version is ignored.
  const QString esperada =
      CertificacaoDeModelo::assinaturaAmbiente(modelo, perfil, perfil.usaContaOficial() ? versaoRuntime : QString());
  const CertificacaoCode c = CertificacaoDeModelo::avaliar(perfil, modelo, esperada);
  if (c.provas.empty()) return std::nullopt;
  MatrizCertificacaoCode m;
  m.aprovadas = c.aprovadas();
  m.completa = c.completa();
  // The stored time as it is, in UTC: the same on every device.
  if (c.quando) m.quando = c.quando->toUTC().toString(QStringLiteral("dd/MM/yyyy · HH:mm"));
  for (ProvaCode p : todasAsProvasCode()) {
    const ResultadoProvaCode *r = c.provas.achar(p);
    CelulaDaMatriz cel;
    cel.prova = nomeDe(p);
    cel.rotulo = rotuloDe(p);
    // A proof without a result is a null pointer here and counts as not approved.
    cel.aprovado = r && r->aprovado;
    cel.dica = r ? r->detalhe : traduzir("Não verificado");
    cel.nomeAcessivel = cel.rotulo + QStringLiteral(": ") + (cel.aprovado ? traduzir("Aprovado") : traduzir("Reprovado"));
    m.celulas.push_back(std::move(cel));
  }
  return m;
}
