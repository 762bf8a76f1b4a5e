#pragma once

// The rules of the SSH and folder-sharing screens, as pure functions: the
// remote picker's walk, the connections page's session index, card state
// and holder, and the folder-sharing panels' texts and results.

#include "core/projetos/projeto.h"
#include "core/terminal/cliente_de_pasta.h"
#include "data/base/json.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <chrono>
#include <optional>

namespace regras_ssh {

// The remote picker: a subfolder of `aqui`, the folder above it, and the
// names as they are listed (by their lower-case form).
QString juntar(const QString &aqui, const QString &nome);
QString acima(const QString &aqui);
QStringList ordenar(QStringList nomes);
// The picker's sentence for a listing that failed.
QString erroDaListagem(const QString &falha);

// The connections page's index of the sessions the service keeps: each
// entry under its "conexao_id" and under its endpoint key.
using IndiceDeSessoes = QHash<QString, Json>;
IndiceDeSessoes indexar(const Json &listagem);
QString chaveDoEndpoint(const QString &usuario, const QString &host, int porta);
// The session of a connection held by the service: by its id at the
// service, then its name, then its endpoint.
std::optional<Json> sessaoDe(const IndiceDeSessoes &indice, const Projeto &conexao);

enum class EstadoDoCartao { conectado, conectando, naNuvem, desconectado };
EstadoDoCartao estadoDoCartao(bool conectado, bool conectando, const std::optional<Json> &sessao);
QString rotuloDoEstado(EstadoDoCartao e);
// Who holds the connection, as its chip reads.
QString quemSegura(const Projeto &conexao, const std::optional<Json> &sessao, const QString &esteComputador);
// "user@host" and ":port" unless it is 22.
QString enderecoDoCartao(const Projeto &conexao);
QString contagemDeConexoes(int n);
QString contagemDeConversas(int n);
// "Última conexão: dd/MM hh:mm" and " · Latência: N ms" when known.
QString ultimaConexao(const QDateTime &quando, std::optional<std::chrono::milliseconds> latencia);
// The service's address without its path: scheme, host and port.
QString origemDe(const QString &base);
// The message of a failure without its trace prefix.
QString naoConsegui(const QString &falha);

// A project on a server is named by the last segment of its folder ("/"
// for the root).
QString nomeDoProjetoRemoto(const QString &caminho);

// The folder-sharing panels: the folder's name, the devices offered (this
// computer's own shared folder left out by its port), a device's line and
// the project a pairing gives.
QString nomeDaPasta(const QString &caminho);
QList<AparelhoNaRede> semOProprio(const QList<AparelhoNaRede> &achados, int portaPropria);
QString subtituloDoAparelho(const AparelhoNaRede &a);
Projeto projetoDoPareamento(const ResultadoDoPareamento &r, const AparelhoNaRede &a);

} // namespace regras_ssh
