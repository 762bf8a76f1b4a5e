/*
 * Checks a batch of file changes given as JSON and works out the resulting texts in memory; the
 * disk is not touched here. planejar first has caminhos validate the shape of the list, then
 * applies the items in order to a copy of the state it was given, and finally compares that copy
 * with the original to build the plan.
 */
#include "core/ferramentas/patch_estruturado.h"

namespace {

// A value as text: null is empty, a string as it is, anything else its JSON.
QString comoTexto(const Json &v) {
  if (v.is_null()) return {};
  if (v.is_string()) return json::qs(v.get<std::string>());
  return json::qtexto(v);
}

// A missing key and a null both give an empty text, so an edit without "trecho_novo" deletes the
// old excerpt.
QString campo(const Json &item, const char *chave) {
  const auto it = item.find(chave);
  return it == item.end() ? QString() : comoTexto(*it);
}

} // namespace

QStringList PatchEstruturado::caminhos(const Json &alteracoes) {
  if (!alteracoes.is_array() || alteracoes.empty())
    throw ErroDeFormato(QStringLiteral("O patch precisa ter ao menos uma alteração."));
  QStringList r;
  for (const Json &item : alteracoes) {
    if (!item.is_object()) throw ErroDeFormato(QStringLiteral("Cada alteração do patch precisa ser um objeto."));
    const QString c = campo(item, "caminho").trimmed();
    if (c.isEmpty()) throw ErroDeFormato(QStringLiteral("Toda alteração precisa informar o caminho."));
    // Paths come out once, in order of first appearance, and planejar returns its plan in that
    // order.
    if (!r.contains(c)) r << c;
  }
  return r;
}

QList<ArquivoDoPatch> PatchEstruturado::planejar(const Json &alteracoes, const Estado &atual) {
  const QStringList lista = caminhos(alteracoes);
  // Later items see the result of earlier ones: a batch may create a file and then edit it. The
  // original state stays intact for the final comparison.
  Estado copia = atual;
  for (const Json &item : alteracoes) {
    const QString c = campo(item, "caminho").trimmed();
    const auto m = item.find("modo");
    const QString modo = m == item.end() ? QStringLiteral("editar") : comoTexto(*m).trimmed().toLower();
    // A path that the state does not hold reads as an empty optional, the same as a file known to
    // be absent.
    const std::optional<QString> texto = copia.value(c);
    if (modo == QLatin1String("criar")) {
      if (texto) throw ErroDeFormato(QStringLiteral("Não criei ") + c + QStringLiteral(": o arquivo já existe."));
      const auto conteudo = item.find("conteudo");
      if (conteudo == item.end())
        throw ErroDeFormato(QStringLiteral("Não criei ") + c + QStringLiteral(": faltou o conteúdo."));
      copia[c] = comoTexto(*conteudo);
    } else if (modo == QLatin1String("editar")) {
      if (!texto) throw ErroDeFormato(QStringLiteral("Não editei ") + c + QStringLiteral(": o arquivo não existe."));
      const QString antigo = campo(item, "trecho_antigo");
      if (antigo.isEmpty())
        throw ErroDeFormato(QStringLiteral("Não editei ") + c + QStringLiteral(": trecho_antigo não pode ser vazio."));
      const qsizetype onde = texto->indexOf(antigo);
      if (onde < 0)
        throw ErroDeFormato(QStringLiteral("Não editei ") + c + QStringLiteral(": o trecho antigo não foi encontrado."));
      // A second occurrence would leave it unclear which one is meant, so the edit is refused
      // instead of taking the first.
      if (texto->indexOf(antigo, onde + antigo.size()) >= 0)
        throw ErroDeFormato(QStringLiteral("Não editei ") + c +
                            QStringLiteral(": o trecho antigo aparece mais de uma vez. Inclua mais linhas de contexto."));
      QString novo = *texto;
      novo.replace(onde, antigo.size(), campo(item, "trecho_novo"));
      copia[c] = novo;
    } else if (modo == QLatin1String("remover")) {
      if (!texto) throw ErroDeFormato(QStringLiteral("Não removi ") + c + QStringLiteral(": o arquivo não existe."));
      copia[c] = std::nullopt;
    } else {
      throw ErroDeFormato(QStringLiteral("Modo inválido em ") + c + QStringLiteral(": use criar, editar ou remover."));
    }
  }
  QList<ArquivoDoPatch> plano;
  for (const QString &c : lista) {
    const std::optional<QString> antes = atual.value(c), depois = copia.value(c);
    // Only the net effect counts: a file created and removed in the same batch is left out.
    if (antes != depois) plano << ArquivoDoPatch{c, antes, depois};
  }
  return plano;
}
