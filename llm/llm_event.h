#pragma once

#include "data/base/json.h"
#include "data/registros/web_source.h"

#include <QString>
#include <QUrl>
#include <optional>
#include <vector>

struct ImagemAnexa {
  QString b64;
  QString mime;
  bool operator==(const ImagemAnexa &) const = default;
};

struct DocumentoAnexo {
  QString b64;
  QString mime;
  QString nome;
  bool operator==(const DocumentoAnexo &) const = default;
};

// One tool call requested by a model.
struct PedidoFerramenta {
  QString id;
  QString nome;
  Json argumentos = Json::object();
  bool argumentosInvalidos = false;
  QString argumentosBrutos;
  bool operator==(const PedidoFerramenta &) const = default;
};

// The result of one tool call.
struct RespostaFerramenta {
  QString id;
  QString nome;
  bool ok = false;
  QString texto;
  QString rotulo;
  QString detalhe;
  QString diferenca;
  QString diff;
  std::vector<ImagemAnexa> imagens;

  // The copy handed to a model that cannot see images.
  RespostaFerramenta semImagens() const;
  bool operator==(const RespostaFerramenta &) const = default;
};

// A file the service prepared for download.
struct ArquivoDoServidor {
  QString nome;
  QString url;
  QString detalhe;

  static std::optional<ArquivoDoServidor> deJson(const Json &valor);
  bool operator==(const ArquivoDoServidor &) const = default;
};

// One event of a streamed answer. Each kind sets only its own fields; every
// other field keeps its default. The kind texts are compared by every producer
// and by the engine, so they are fixed.
struct LlmEvent {
  QString type;
  QString text;
  QString reasoning;
  std::vector<WebSource> sources;
  std::vector<PedidoFerramenta> pedidos;
  std::vector<Json> blocos;
  std::optional<RespostaFerramenta> resposta;
  std::optional<Json> usage;
  bool cortada = false;
  int retirar = 0;
  QString ferramenta;
  int linhas = 0;
  std::optional<qint64> duracaoMs;
  QStringList ferramentasRemotas;
  std::optional<QString> error;
  std::optional<QUrl> imagem;
  bool sensivel = false;
  std::vector<ArquivoDoServidor> arquivos;
  std::optional<Json> video;

  static LlmEvent de(QString tipo) {
    LlmEvent e;
    e.type = std::move(tipo);
    return e;
  }
  static LlmEvent delta(QString texto);
  static LlmEvent raciocinio(QString texto);
  static LlmEvent retirarTexto(int quantos);
  static LlmEvent ferramentas(std::vector<PedidoFerramenta> pedidos, std::vector<Json> blocos = {});
  static LlmEvent acao(RespostaFerramenta resposta);
  static LlmEvent escrevendo(QString arquivo, QString ferramenta, int linhas);
  static LlmEvent fontes(std::vector<WebSource> fontes);
  static LlmEvent arquivosDoServidorProntos(std::vector<ArquivoDoServidor> arquivos);
  static LlmEvent imagemDoServidor(QUrl endereco, bool sensivel);
  static LlmEvent videoDoServidorIniciado(Json video);
  static LlmEvent metadadosRemotos(std::optional<qint64> duracaoMs, QStringList ferramentas);
  static LlmEvent modeloReal(QString modelo);
  static LlmEvent done(std::optional<Json> usage, bool cortada = false);
  static LlmEvent erro(QString mensagem);
};
