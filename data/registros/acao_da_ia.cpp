/*
 * Converts a tool action to and from its JSON object and prepares tool output for recording. Empty
 * optional texts are left out when writing and read back as empty strings, so a round trip gives
 * an equal record.
 */
#include "data/registros/acao_da_ia.h"

#include "data/base/texto.h"

AcaoDaIa AcaoDaIa::fromJson(const Json &j) {
  AcaoDaIa a;
  a.ferramenta = json::comoTexto(j, "ferramenta", QString());
  a.rotulo = json::comoTexto(j, "rotulo", QString());
  a.detalhe = json::comoTexto(j, "detalhe", QString());
  a.ok = json::booleano(j, "ok", true);
  a.diferenca = json::comoTexto(j, "diferenca", QString());
  a.diff = json::comoTexto(j, "diff", QString());
  a.saida = json::comoTexto(j, "saida", QString());
  a.aposTexto = json::inteiroOpt(j, "apos_texto");
  return a;
}

Json AcaoDaIa::toJson() const {
  Json o = Json::object();
  o["ferramenta"] = json::u8(ferramenta);
  o["rotulo"] = json::u8(rotulo);
  if (!detalhe.isEmpty()) o["detalhe"] = json::u8(detalhe);
  o["ok"] = ok;
  if (!diferenca.isEmpty()) o["diferenca"] = json::u8(diferenca);
  if (!diff.isEmpty()) o["diff"] = json::u8(diff);
  if (!saida.isEmpty()) o["saida"] = json::u8(saida);
  // Tests the optional, not the number, so an offset of 0 is still written.
  if (aposTexto) o["apos_texto"] = *aposTexto;
  return o;
}

QString AcaoDaIa::cortar(const QString &t) {
  // Control sequences go first, so they don't use up the limit and the cut can't leave half of one
  // behind.
  return texto::cortarCom(texto::limparControlesDeTerminal(t), 2000, QStringLiteral("\n[...]"));
}
