#pragma once

// The rules of the MCP tab as pure functions: what is listed, how a row
// reads, when an update is offered, and the records the form and the
// installation build.

#include "core/extensoes/loja_mcp.h"
#include "core/extensoes/servidor_mcp.h"
#include "data/base/json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace regras_mcp {

bool combinaBusca(const QString &busca, const QString &texto);
bool filtraServidor(const QString &filtro, const ServidorMcp &s);

// The catalogue items the section shows, in order.
QList<ItemDaLoja> itensDoCatalogo(const QList<ItemDaLoja> &itens, const QList<ServidorMcp> &servidores,
                                  const QString &filtro, const QString &busca);
// Their distinct categories in character-code order.
QStringList categorias(const QList<ItemDaLoja> &itens);

std::optional<ItemDaLoja> itemDaLoja(const QList<ItemDaLoja> &itens, const ServidorMcp &s);
bool temAtualizacao(const ServidorMcp &s, const std::optional<ItemDaLoja> &item);

// "fraco", "ambar", "verde" or "erro", and the untranslated source text (the
// tool count already written in).
struct Situacao {
  QString cor;
  QString texto;
  bool traduzir = true;
};
Situacao situacao(EstadoMcp e, int ferramentas, const QString &erro);

// What the catalogue card's action does: "" (none), "formulario" or
// "instalar".
QString acaoDoCartao(const ItemDaLoja &item);
// The card's and sheet's button label: "Configurar", "Instalar" or "Conectar".
QString rotuloDaAcao(const ItemDaLoja &item);

// The minutes text of the form as seconds: 1..30 minutes, 5 when it is not
// a whole number.
qint64 segundosDosMinutos(const QString &texto);
// The stored seconds as the form's minutes text.
QString minutosDosSegundos(qint64 segundos);

struct ValoresDoFormulario {
  QString nome, url, token, comando, minutos;
  bool local = false;
  bool exclusivo = false;
  bool utilidade = false;
  bool permiteProjetoLocal = false;
  bool permiteProjetoRemoto = false;
};
ValoresDoFormulario valoresIniciais(const std::optional<ServidorMcp> &s, const std::optional<ItemDaLoja> &item,
                                    bool utilidade);
ServidorMcp registroDoFormulario(const ValoresDoFormulario &v, const std::optional<ServidorMcp> &s,
                                 const std::optional<ItemDaLoja> &item, const QString &comandoFinal);
ServidorMcp registroDaInstalacao(const ItemDaLoja &item, const std::optional<ServidorMcp> &existente,
                                 const QString &comandoFinal, const QString &token);

// The account key goes to a catalogue server only on the service's own
// origin (scheme, host and port of the sync provider's address).
bool mesmaOrigem(const QString &endereco, const QString &base);

// The install dialog's byte text.
QString bytes(qint64 n);

} // namespace regras_mcp
