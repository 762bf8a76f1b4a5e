#pragma once

// The MCP server record, the address fence and the plain values the MCP
// client hands around: a listed tool and one answer for the model.

#include "data/base/json.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

class ServidorMcp {
public:
  QString nome;
  QString slugGuardado;
  QString url;
  QString token;  // memory only
  bool tokenNoCofre = false;
  QString comando;
  QString versaoCatalogo;
  bool referenciaLocal = false;
  QString aparelhoOrigem;
  bool ligado = true;
  bool exclusivo = false;
  bool permiteProjetoLocal = false;
  bool permiteProjetoRemoto = false;
  qint64 timeoutFerramentaSegundos = 300;

  QString slug() const;
  bool local() const { return !comando.isEmpty(); }
  bool processoLocal() const { return local() || referenciaLocal; }

  static ServidorMcp fromJson(const Json &j);
  Json toJson() const;
  // What the account keeps: a local process goes as a reference of this
  // device, without its command.
  Json paraSincronia(const QString &idAparelho) const;
  ServidorMcp comToken(const QString &novo) const;
  ServidorMcp comNome(const QString &novo) const;
};

// The slug a name gives: lower case, runs outside a-z0-9 become "_".
QString slugDeNome(const QString &nome);

inline const QString kSlugDaCasa = QStringLiteral("vexora_casa");

enum class EstadoMcp { desligado, incompativel, conectando, pronto, erro };

namespace CercaMcp {
std::optional<QString> recusa(const QString &endereco, bool comToken);
bool ehDaPropriaMaquina(const QString &host);
std::optional<QString> aviso(const QString &endereco);
} // namespace CercaMcp

struct FerramentaMcp {
  QString servidor;
  QString nome;
  QString descricao;
  Json esquema = Json::object();
  bool pedeConfirmacao = false;
  QString nomeCompleto() const { return QStringLiteral("mcp__") + servidor + QStringLiteral("__") + nome; }
  // One element of a "tools/list" answer; none for a non-object.
  static std::optional<FerramentaMcp> deJson(const QString &servidor, const Json &t);
};

struct ImagemMcp {
  QByteArray b64;  // up to 5 MiB of base64 text: kept as bytes, never widened
  QString mime;
};

struct ResultadoMcp {
  QString texto;
  QList<ImagemMcp> imagens;
  // The dispatcher's form: {"texto", "imagens": [{"b64", "mime"}]}.
  Json paraDespachante() const;
};

// Content items of an answer to text and at most four images, with a note
// for every piece the model does not get.
ResultadoMcp conteudoMcpParaOModelo(const Json &itens);
// The bounded preview of a call's arguments (permission question, history).
QString resumirArgumentosMcp(const Json &argumentos);
QString _tamanhoDoBase64(qsizetype caracteres);

// Seconds a method may take: the slow ones the record's limit within
// 30..1800, the others 30.
int timeoutMcpPara(const QString &metodo, qint64 timeoutDoServidor);

// The name a vendor accepts for a tool ("[A-Za-z0-9_-]{1,64}"): a name that
// fits is kept, any other gets a short alias stable across runs.
bool nomeAceitoPeloFornecedor(const QString &nome);
QString apelidoDeFerramenta(const QString &nomeCompleto);
