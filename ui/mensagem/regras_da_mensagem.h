#pragma once

#include "data/registros/acao_da_ia.h"
#include "data/registros/message.h"
#include "data/registros/provider_profile.h"
#include "core/conversa/edicao_de_mensagens.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

// Rules of how a message looks, as pure functions: the views and the tests
// share one version.
namespace mensagem {

// Streaming state.
bool mensagemTemEstadoVisualFinal(const Message &m);
bool respostaEstaVisualmenteEmStreaming(const Message &m, bool aoVivo);

// Per screen: a message once seen final never looks streaming again.
class EstadoVisualMonotonicoDaConversa {
public:
  bool estaTransmitindo(const Message &m, bool aoVivo);

private:
  QSet<QString> _finais;
};

// Streamed text.
qsizetype fronteiraDoTextoAssentado(const QString &texto);
qsizetype proximoTamanhoDaTranscricao(qsizetype visiveis, qsizetype alvo);
qsizetype limiteSeguro(const QString &texto, qsizetype n);
bool aindaEhAContinuacao(const QString &corpo, const QStringList &pedacos, qsizetype assentado);

// Header and action row.
QString hora(qint64 epochMs);
std::optional<QString> demora(const Message &m);
bool ehFaltaDeSaldo(const std::optional<QString> &erro);

enum class MarcaProvedor {
  vexora, openai, anthropic, gemini, copilot, meta, qwen, ollama, mistral, deepseek, openrouter, generico
};
MarcaProvedor marcaProvedorDaResposta(const QString &modelo, const std::optional<ProviderProfile> &perfil);
QString nomeDaMarca(MarcaProvedor m);

// Waiting placeholder.
enum class ForjaNaResposta { nada, imagem, imagemEditada, modelo3d, documento, video };
// While a question of a gate waits for the person, the turn waits on them.
QString textoDeEspera(const QString &passo, bool pesquisando, bool semTexto, bool comRaciocinio,
                      qint64 segundos, bool aguardandoVoce = false);
QString relogio(qint64 segundos);
int segundosTipicos(ForjaNaResposta f);
double fracaoDaForja(ForjaNaResposta f, double segundos);
// "~40s" or "quase lá" (the caller translates the latter).
QString quantoFalta(ForjaNaResposta f, double segundos);
QString tituloDaForja(ForjaNaResposta f);

// Reasoning readings.
QString passoVivoDoRaciocinio(const QString &raciocinio);
ForjaNaResposta forjaDoRaciocinio(const QString &raciocinio);

// Width of the copy bar.
double larguraDoAvisoDeCopia(qsizetype tamanhoDoTexto, double larguraDaTela);

// Deleted media badge text (already translated words passed in).
QString textoDasMidiasExcluidas(int n);

// Fenced blocks: text meant to be reused word for word is the engine's rule,
// so the view counts the same blocks the edit replaces.
using ::linguagemDeTextoEditavel;

// Work cards between passages.
struct BlocoDeAcoesIntercaladas {
  qsizetype posicao = 0;
  QList<AcaoDaIa> acoes;
  QStringList emCurso;
  bool operator==(const BlocoDeAcoesIntercaladas &) const = default;
};
QList<BlocoDeAcoesIntercaladas> blocosDeAcoesIntercaladas(const QList<AcaoDaIa> &acoes,
                                                         const QList<std::pair<qint64, QString>> &emCurso,
                                                         qsizetype tamanho);

} // namespace mensagem
