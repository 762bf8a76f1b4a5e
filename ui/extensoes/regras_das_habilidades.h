#pragma once

// The skills page's rules over the account's catalogue, as pure functions:
// how an entry is read, searched, filtered and drawn (row, card, detail),
// how connections group by provider, and what the connection flows send and
// make of the service's answers.

#include "data/base/json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <optional>

namespace habilidades {

// A field counts as true only when it holds the boolean true.
bool verdade(const Json &e, const char *campo);
// "habilidade" when missing; any other value as text.
QString categoriaDe(const Json &e);
QString idDe(const Json &e);
QString textoDe(const Json &e, const char *campo);
// A failure's text without a leading "Exception: ".
QString semException(QString texto);

// The search: the trimmed, lower-cased query is in the lower-cased text.
bool corresponde(const QString &busca, const QString &texto);
// Name, description and account joined by single spaces.
QString textoDeBusca(const Json &e);
// The tab's filter key; an unknown key lets everything pass.
bool passaFiltro(const QString &categoria, const QString &filtro, const Json &e);

QString icone(const QString &id);
// Portuguese sources, translated where they are shown.
QString detalhe(const QString &id);
// "ver", "criar", "editar", "excluir" translated; any other text as it is.
QString rotuloCapacidade(const QString &capacidade);

// What ends a row of the full page.
enum class FimDaLinha { integrada, chave, info };
FimDaLinha fimDaLinha(const Json &e);
// What ends a card of the embedded grid.
enum class FimDoCartao { progresso, integrada, ativa, ligar, info };
FimDoCartao fimDoCartao(const Json &e, bool alternando);
// "Ativa", "Desligada" or "Indisponível nesta conta" (sources).
QString estadoDoCartao(const Json &e);
bool cartaoApagado(const Json &e);
// The tooltip of an unavailable entry: its reason, or the sentence.
QString motivoOuIndisponivel(const Json &e);

struct SecaoDaGrade {
  QString titulo;  // source text
  QList<qsizetype> indices;  // into the catalogue
  bool compacto = false;
};
// "Ativas", "Disponíveis", "Indisponíveis nesta conta", each only with
// entries, in catalogue order, of the catalogue's entries at `indices`.
QList<SecaoDaGrade> secoesDaGrade(const QList<Json> &catalogo, const QList<qsizetype> &indices);

} // namespace habilidades

namespace conexoes {

QString provedorDe(const Json &e);
int ordemDoProvedor(const QString &nome);
// "Google" for every name that begins with it.
QString chaveDoProvedor(const QString &nome);
bool conectavel(const QString &nome);
QString rotuloConectar(const QString &nome, bool ocupado);
QString rotuloDesconectar(const QString &nome);
QString iconeDoProvedor(const QString &nome);
QString textoDaConfirmacao(const QString &nome);

struct GrupoDeProvedor {
  QString nome;
  QList<Json> itens;
  QString conta;
  bool faltaConectar = false;
  bool algumConectado() const;
};
// Grouped in order of first appearance, then sorted by rank (stable).
QList<GrupoDeProvedor> porProvedor(const QList<Json> &itens);

// Over the whole catalogue.
bool whatsappPodeMais(const QList<Json> &catalogo);
QList<Json> numerosWhatsapp(const QList<Json> &catalogo);
QString rotuloDoNumero(const Json &numero);

// A port typed in a form, trimmed and read as a whole number; the fallback
// when it is not one.
qint64 portaDe(const QString &texto, qint64 padrao);
// The bodies the forms send, keys in the service's order. The password and
// the token stay as typed (the token trimmed).
Json corpoDoWhatsapp(const QVariantMap &v);
Json corpoDoBanco(const QVariantMap &v);
Json corpoDoEmail(const QVariantMap &v);

// A follow's verdicts: "success", "pending" or "error:" and a reason.
QString veredictoDoEstado(const Json &resposta);
// Sets `ultimoErro` to the latest problem of a running authorisation.
QString veredictoDaCoexistencia(const Json &resposta, QString *ultimoErro);

// The address of an authorisation answer, only when it is a web address.
std::optional<QUrl> enderecoDaAutorizacao(const QString &texto);

} // namespace conexoes
