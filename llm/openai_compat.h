#pragma once

#include "llm/fluxo_http.h"
#include "llm/http.h"
#include "llm/llm_transport.h"
#include "llm/montador_de_chamadas.h"

#include <functional>
#include <map>
#include <set>
#include <utility>

using ParesDeImagem = std::set<std::pair<int, int>>;

// The tool results (message index, result index) whose images still travel:
// only those of the current turn, and of those the four most recent.
ParesDeImagem resultadosComImagemQueViajam(const std::vector<OutMessage> &mensagens);

// The service's own chunk keys, read before usage and choices.
void lerExtensoesDoServico(const Json &chunk, std::vector<LlmEvent> &saida);

// The state of one streamed answer. Throws LlmException for an error inside
// the stream or a chunk of an unexpected shape.
class LeitorDeStreamOpenAi : public LeitorDeStream {
public:
  void linha(const std::string &linha, std::vector<LlmEvent> &saida) override;
  bool terminou() const override { return _terminou; }
  // The end of the answer: the finished calls, then "done".
  void fechar(std::vector<LlmEvent> &saida) override;

private:
  void _chunk(const Json &chunk, std::vector<LlmEvent> &saida);
  MontadorDeChamadas _montador;
  std::map<int, int> _ultimaContagem;
  std::optional<Json> _usage;
  std::string _finish;
  bool _terminou = false;
};

// An image a provider generated: its bytes as they came, the provider's
// rewritten prompt and whether it marked the image sensitive.
struct ImagemGerada {
  QByteArray bytes;
  QString promptRevisado;
  bool sensivel = false;
};

class OpenAiCompat : public TransporteDeFerramentas {
public:
  OpenAiCompat(QString cliente, QString versao) : _cliente(std::move(cliente)), _versao(std::move(versao)) {}

  FluxoLlm zade(QString apiKey, std::vector<OutMessage> mensagens, QString modelo, ZadeOptions options,
                PerfilDoTransporte profile, std::optional<QString> system = std::nullopt,
                std::optional<double> temperature = std::nullopt,
                std::vector<FerramentaSpec> ferramentas = {}) override;
  QCoro::Task<QStringList> models(QString apiKey, PerfilDoTransporte &profile) override;
  bool suportaFerramentas(const PerfilDoTransporte &profile, const QString &modelo) const override;

  static bool ehServidorDaCasa(const PerfilDoTransporte &profile);
  static QString modoDoPedido(const ZadeOptions &options);
  static QUrl endereco(const PerfilDoTransporte &profile, const QString &caminho);

  Cabecalhos _headers(const QString &apiKey, const PerfilDoTransporte &profile, bool sse = false) const;
  Cabecalhos cabecalhosDoZade(const QString &apiKey, const PerfilDoTransporte &profile,
                              const ZadeOptions &options) const;
  static Json _mensagens(const std::vector<OutMessage> &mensagens, const std::optional<QString> &system,
                         bool builtin);
  static Json corpoDoZade(const std::vector<OutMessage> &mensagens, const QString &modelo,
                          const ZadeOptions &options, const PerfilDoTransporte &profile,
                          const std::optional<QString> &system, std::optional<double> temperature,
                          const std::vector<FerramentaSpec> &ferramentas);
  static std::vector<LlmEvent> _wholeJson(const QByteArray &corpo);

  // One request to "/images/generations", then, when the provider answers
  // with an address, a guarded download of it (https, no key, 20 MB).
  QCoro::Task<ImagemGerada> gerarImagem(QString apiKey, QString modelo, QString prompt, PerfilDoTransporte profile,
                                        QString size);
  // The waits of a generation (180 s) and of its download (120 s); tests
  // shorten them.
  static std::chrono::milliseconds &limiteDaGeracao();
  static std::chrono::milliseconds &limiteDoDownload();
  static constexpr qint64 kMaximoDaImagem = 20'971'520;

  // This device's id ("id_aparelho"), read at each request; assigned at boot.
  static std::function<QString()> &idDoAparelho();

private:
  QString _cliente;
  QString _versao;
};
