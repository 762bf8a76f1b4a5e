#pragma once

// The maker's MCP catalogue: its items as the client reads them, the fetch,
// which items are offered, and how items and account skills meet installed
// servers.

#include "core/extensoes/servidor_mcp.h"
#include "data/base/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct FerramentaDaLoja {
  QString nome;
  QString descricao;
  // Throws std::invalid_argument for a value that is not an object.
  static FerramentaDaLoja fromJson(const Json &j);
};

struct ItemDaLoja {
  QString slug;
  QString nome;
  QString descricao;
  QString categoria;
  QString visibilidade = QStringLiteral("fechada");
  QString url;
  QString comando;
  QString pacoteNpm;
  QString versaoNpm;
  QString binNpm;
  bool usaConta = false;
  bool recomendado = false;
  bool exclusivo = false;
  bool permiteProjetoLocal = false;
  bool permiteProjetoRemoto = false;
  QList<FerramentaDaLoja> ferramentas;
  QString revisor;
  QString revisadoEm;
  QStringList plataformas;
  QString requisitos;
  bool exigeConfiguracao = false;
  QString estado = QStringLiteral("disponivel");

  bool local() const { return !comando.isEmpty(); }
  bool instalacaoNpmGerenciada() const {
    return !comando.isEmpty() && !pacoteNpm.isEmpty() && !versaoNpm.isEmpty() && !binNpm.isEmpty();
  }
  bool compativelCom(const QString &plataforma) const;
  bool disponivel() const { return estado == u"disponivel"; }

  // Throws std::invalid_argument for an element, tool list, tool or
  // platform list of the wrong kind.
  static ItemDaLoja fromJson(const Json &j);
};

struct ResultadoLojaMcp {
  QList<ItemDaLoja> itens;
  std::optional<QString> erro;
};

inline const QString kFalhaDaLojaMcp = QStringLiteral("Não foi possível carregar o catálogo MCP");

// The bytes of a catalogue document as the offered items; any fault of the
// document gives the failure result.
ResultadoLojaMcp lerLojaMcp(const QByteArray &corpo);
// "{scheme}://{host}[:{port}]/mcp/catalogo.json" of a base address; empty
// when the address does not parse or is not https (http only to this
// computer).
QString enderecoDaLojaMcp(const QString &baseUrl);
// Fetches and reads the catalogue; never fails.
QCoro::Task<ResultadoLojaMcp> buscarLojaMcpDetalhado(QString baseUrl);
// Longest catalogue body read, in bytes.
inline constexpr qint64 kMaximoDaLojaMcp = 8 * 1024 * 1024;

bool itemPertenceAoCatalogoMcp(const ItemDaLoja &item);

QString _identidadeMcp(const QString &texto);
std::optional<QString> servidorMcpDaHabilidade(const Json &habilidade);
bool habilidadePertenceAoServidorMcp(const Json &habilidade, const ServidorMcp &servidor);
