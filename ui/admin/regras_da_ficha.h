#pragma once

#include "data/base/json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The account record's text and colour rules, pure and tested by tables.
// Colours are either "#RRGGBB" or a theme role ("primary", "error",
// "muted", "tertiary") that the screen resolves.
namespace ficha {

// A count: a number's integer part, an integer text parsed, else 0; written
// by the shared integer formatter. A number no integer holds (1e300) reads 0.
qint64 inteiroDe(const Json &v);
QString numero(const Json &v);
// The elements of a list that are objects, copied; anything else: none.
std::vector<Json> mapas(const Json &v);
// The object at `chave`, or an empty one.
Json mapa(const Json &detalhe, const char *chave);
// The largest integer `chave` over a list of objects (0 for none).
qint64 maximo(const std::vector<Json> &lista, const char *chave);

QString papelBonito(const Json &detalhe);
QString data(qint64 segundos);
QString quando(qint64 segundos, const QDateTime &agora);
QString duracao(qint64 segundos);
// Nothing (empty) below 1 second.
QString reiniciaEm(const Json &reinicia);
// The plan's name: "nome", else "code", else "—"; a bare text is the code.
QString nomeDoPlano(const Json &plano);
QStringList gruposParaMostrar(const Json &detalhe);

// The icon is a name of the program's icon set.
struct Visual {
  QString cor, icone, rotulo;
};
Visual visualHistorico(const QString &categoria);
QString corEstadoHistorico(const QString &estado);
Visual statusFatura(const QString &status);

// The receipt's five lines for the clipboard.
QString textoDoRecibo(const Json &recibo, const QString &moeda);
// The seven lines of the receipt dialog: label (translated) and value.
std::vector<std::pair<QString, QString>> linhasDoRecibo(const Json &recibo, const QString &moeda);

// An id that may go into a request path: not empty, not "." or "..".
bool idValido(const QString &id);
inline constexpr char kIdInvalido[] = "Identificador inválido.";

// A gift's quantity (1..20) and validity (1..365) read as whole numbers.
struct Presente {
  int quantidade = 0, validade = 0;
};
std::optional<Presente> lerPresente(const QString &quantidade, const QString &validade);
inline constexpr char kForaDosLimites[] = "Informe quantidade de 1 a 20 e validade de 1 a 365 dias.";
// "5 × Redefinições completas · 30 dias" (words translated).
QString linhaDoPresente(const Presente &p);
// "reset-uso-" and a new version-4 UUID.
QString novoPedidoDeRedefinicao();

// The page numbers of a tab's answer: "paginacao"'s integer parts, or page
// 1 of 1 with the rows received as the total.
struct Paginacao {
  qint64 pagina = 1, paginas = 1, total = 0;
};
Paginacao lerPaginacao(const Json &resposta, qint64 linhas);
// "Página 2 de 5 · 47".
QString textoDoPaginador(const Paginacao &p);

// The text a failure shows in a bar, with every occurrence of `segredo`
// scrubbed out.
QString semSegredo(QString texto, const QString &segredo);

} // namespace ficha
