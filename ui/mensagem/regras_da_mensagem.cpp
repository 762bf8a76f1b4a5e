/*
 * Decides how a chat message is shown: whether it still looks live, how far its streamed text may
 * be revealed, and which header, waiting, media and reasoning texts go with it. The functions take
 * plain values and return values, without touching widgets. The one state kept between calls is
 * the set of final message ids in EstadoVisualMonotonicoDaConversa. For streamed text, one
 * function finds the prefix that can be treated as settled, another checks that pieces already cut
 * still fit the body, and two more choose the next visible length and keep it off the middle of a
 * character.
 */
#include "ui/mensagem/regras_da_mensagem.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <map>

namespace mensagem {

// A closing status is enough by itself. Otherwise a message whose execution has reached the stage
// "concluida" counts as final even while its status says something else.
bool mensagemTemEstadoVisualFinal(const Message &m) {
  if (m.status == u"completed" || m.status == u"failed" || m.status == u"cancelled") return true;
  return m.execucao && m.execucao->etapaEfetiva() == u"concluida";
}

bool respostaEstaVisualmenteEmStreaming(const Message &m, bool aoVivo) {
  if (!aoVivo) return false;
  return m.role == u"assistant" && m.status != u"blocked" && !mensagemTemEstadoVisualFinal(m);
}

// The id is recorded before the live test, and also when aoVivo is false, so a message seen final
// off the live path stays final. If its status later goes back to a running one, the set still
// answers false.
bool EstadoVisualMonotonicoDaConversa::estaTransmitindo(const Message &m, bool aoVivo) {
  if (mensagemTemEstadoVisualFinal(m)) _finais.insert(m.id);
  if (aoVivo && !_finais.contains(m.id)) return respostaEstaVisualmenteEmStreaming(m, true);
  return false;
}

namespace {

// Spelled out rather than left to QChar::isSpace, which does not count U+FEFF, the byte order
// mark.
bool branco(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 9 && u <= 13) || u == 32 || u == 0x85 || u == 0xA0 || u == 0x1680 ||
         (u >= 0x2000 && u <= 0x200A) || u == 0x2028 || u == 0x2029 || u == 0x202F || u == 0x205F ||
         u == 0x3000 || u == 0xFEFF;
}

// Returns a view into the caller's buffer, so it is valid only while that string lives. Text made
// of blanks alone gives an empty view.
QStringView aparar(QStringView s) {
  qsizetype i = 0, f = s.size();
  while (i < f && branco(s[i])) ++i;
  while (f > i && branco(s[f - 1])) --f;
  return s.mid(i, f - i);
}

QStringView apararInicio(QStringView s) {
  qsizetype i = 0;
  while (i < s.size() && branco(s[i])) ++i;
  return s.mid(i);
}

} // namespace

// Returns the offset just after the last blank line where the text can be cut in two without
// changing how either side reads, or 0 when there is none. Text before it can be kept as it is
// while the rest still grows. No cut is made below 400 units.
qsizetype fronteiraDoTextoAssentado(const QString &texto) {
  if (texto.size() < 400) return 0;
  // A next line that is indented or starts with ">" may belong to the block above the blank line,
  // so no cut goes between them.
  static const QRegularExpression continua(QStringLiteral(R"(^(\s+|>))"));
  // After a list item, the blank line may only separate items of one list, and cutting there would
  // split the list.
  static const QRegularExpression item(QStringLiteral(R"(^\s*([-*+]\s|\d+[.)]\s))"));
  const QList<QStringView> linhas = QStringView(texto).split(u'\n');
  bool naCerca = false;
  std::optional<QStringView> anterior;
  qsizetype deslocamento = 0, resultado = 0;
  for (qsizetype i = 0; i < linhas.size(); ++i) {
    const QStringView linha = linhas[i];
    // Every line starting with three backticks flips the state, so blank lines inside a fenced
    // block are never cut points.
    if (apararInicio(linha).startsWith(QStringLiteral("```"))) naCerca = !naCerca;
    // The 1 is the newline that split removed; the offset therefore points at the start of the
    // next line.
    deslocamento += linha.size() + 1;
    const bool vazia = aparar(linha).isEmpty();
    if (vazia && !naCerca && i + 1 < linhas.size() && !aparar(linhas[i + 1]).isEmpty()) {
      const bool bloqueia = continua.match(linhas[i + 1].toString()).hasMatch() ||
                            (anterior && item.match(anterior->toString()).hasMatch()) || deslocamento < 400 ||
                            deslocamento >= texto.size();
      if (!bloqueia) resultado = deslocamento;
    }
    // Blank lines do not replace it, so after several blank lines in a row the test still sees the
    // last line with content.
    if (!vazia) anterior = linha;
  }
  return resultado;
}

// One step of the reveal: the further behind the shown text is, the bigger the step. With 100 of
// 200 shown, 100 are left, the step is 7 and the result 107. When the target shrinks below what is
// shown, the target itself is returned.
qsizetype proximoTamanhoDaTranscricao(qsizetype v, qsizetype alvo) {
  if (v >= alvo) return alvo;
  const qsizetype d = alvo - v;
  const qsizetype passo = d <= 24 ? 1 : d <= 72 ? 3 : d <= 180 ? 7 : d <= 360 ? 12 : d <= 720 ? 20 : 32;
  return std::min(alvo, v + passo);
}

// Moves a cut that falls between the two halves of a surrogate pair one unit forward. For "a"
// followed by an emoji, 3 units in all, a cut at 2 becomes 3. Values out of range are clamped
// first.
qsizetype limiteSeguro(const QString &texto, qsizetype n) {
  n = std::clamp<qsizetype>(n, 0, texto.size());
  if (n > 0 && n < texto.size() && texto.at(n - 1).isHighSurrogate() && texto.at(n).isLowSurrogate())
    return n + 1;
  return n;
}

// Tells whether the pieces already cut still match the body. Only the first piece, at the start,
// and the last, ending at assentado, are compared, which avoids reading the whole text; a change
// confined to the middle pieces is not noticed.
bool aindaEhAContinuacao(const QString &corpo, const QStringList &pedacos, qsizetype assentado) {
  if (pedacos.isEmpty()) return true;
  if (assentado > corpo.size()) return false;
  if (!corpo.startsWith(pedacos.first())) return false;
  const QString &ultimo = pedacos.last();
  // With assentado at 450 and a last piece of 50 units, this compares units 400 to 449.
  return QStringView(corpo).mid(assentado - ultimo.size(), ultimo.size()) == ultimo;
}

QString hora(qint64 epochMs) {
  return QDateTime::fromMSecsSinceEpoch(epochMs).toString(QStringLiteral("HH:mm"));
}

// Prefers the stored duration and falls back to the time between creation and last update. Zero or
// negative times give nothing.
std::optional<QString> demora(const Message &m) {
  if (m.role != u"assistant") return std::nullopt;
  const bool guardada = m.duracaoMs.has_value();
  const qint64 ms = guardada ? *m.duracaoMs : m.updatedAt - m.createdAt;
  if (ms <= 0) return std::nullopt;
  // A message updated long after it was written would show a false duration, so a derived time
  // above one hour is dropped; a stored one is kept.
  if (!guardada && ms > 3600000) return std::nullopt;
  if (ms < 1000) return QString::number(ms / 1000.0, 'f', 2) + u's';
  if (ms < 60000) return QString::number(ms / 1000.0, 'f', 1) + u's';
  const qint64 minutos = ms / 60000;
  const qint64 segundos = std::llround(double(ms % 60000) / 1000.0);
  return QStringLiteral("%1min %2s").arg(minutos).arg(segundos);
}

bool ehFaltaDeSaldo(const std::optional<QString> &erro) {
  if (!erro) return false;
  const QString t = erro->toLower();
  if (t.contains(u"insufficient_credits") || t.contains(u"402")) return true;
  if (t.contains(u"crédito") && !t.contains(u"sem crédito no provedor")) return true;
  return t.contains(u"adicione créditos") || t.contains(u"sem saldo");
}

// The profile decides before the model name does, because a model of one brand can be served
// through another. Without a match in the profile, the model name and the profile text are
// searched together.
MarcaProvedor marcaProvedorDaResposta(const QString &modelo, const std::optional<ProviderProfile> &perfil) {
  QString p;
  if (perfil) {
    p = QStringList{perfil->runtimeId.trimmed().toLower(), perfil->presetId.value_or(QString()).trimmed().toLower(),
                    perfil->id.trimmed().toLower(), perfil->name.trimmed().toLower()}
            .join(u' ');
    // The first match wins, so a profile naming both copilot and openai is copilot.
    const std::pair<const char16_t *, MarcaProvedor> passos[] = {
        {u"copilot", MarcaProvedor::copilot},    {u"codex", MarcaProvedor::openai},
        {u"openai", MarcaProvedor::openai},      {u"claude", MarcaProvedor::anthropic},
        {u"anthropic", MarcaProvedor::anthropic}, {u"gemini", MarcaProvedor::gemini},
        {u"google", MarcaProvedor::gemini}};
    for (const auto &[t, m] : passos)
      if (p.contains(QStringView(t))) return m;
    if (perfil->presetId.value_or(QString()) == u"vexora" || perfil->builtin) return MarcaProvedor::vexora;
  }
  const QString q = modelo.toLower() + u' ' + p;
  // Order matters here too: "ollama" contains "llama" and must be tested before it, and a model
  // named deepseek with llama in its name stays deepseek.
  const std::pair<QStringList, MarcaProvedor> passos[] = {
      {{QStringLiteral("claude"), QStringLiteral("anthropic")}, MarcaProvedor::anthropic},
      {{QStringLiteral("gemini")}, MarcaProvedor::gemini},
      {{QStringLiteral("copilot")}, MarcaProvedor::copilot},
      {{QStringLiteral("gpt-"), QStringLiteral("openai"), QStringLiteral("codex")}, MarcaProvedor::openai},
      {{QStringLiteral("deepseek")}, MarcaProvedor::deepseek},
      {{QStringLiteral("openrouter")}, MarcaProvedor::openrouter},
      {{QStringLiteral("mistral"), QStringLiteral("mixtral")}, MarcaProvedor::mistral},
      {{QStringLiteral("ollama")}, MarcaProvedor::ollama},
      {{QStringLiteral("qwen")}, MarcaProvedor::qwen},
      {{QStringLiteral("llama"), QStringLiteral("meta")}, MarcaProvedor::meta}};
  for (const auto &[ts, m] : passos)
    for (const QString &t : ts)
      if (q.contains(t)) return m;
  return MarcaProvedor::generico;
}

QString nomeDaMarca(MarcaProvedor m) {
  // Indexed by the enum value, so the names must keep the order of MarcaProvedor; a brand added
  // there needs its name at the same place here.
  static const char *nomes[] = {"vexora", "openai",  "anthropic", "gemini",  "copilot",    "meta",
                                "qwen",   "ollama",  "mistral",   "deepseek", "openrouter", "generico"};
  return QString::fromLatin1(nomes[int(m)]);
}

// The first case that applies wins: a pending question, then a named step, then searching, then
// text already arriving. Only after those do the elapsed seconds choose the wording.
QString textoDeEspera(const QString &passo, bool pesquisando, bool semTexto, bool comRaciocinio, qint64 s,
                      bool aguardandoVoce) {
  if (aguardandoVoce) return QStringLiteral("aguardando sua resposta...");
  if (!passo.isEmpty()) return passo;
  QString palavra;
  if (pesquisando) palavra = QStringLiteral("procurando na internet");
  else if (!semTexto) palavra = QStringLiteral("digitando");
  else if (!comRaciocinio) palavra = s < 4 ? QStringLiteral("lendo sua mensagem") : QStringLiteral("pensando");
  else if (s < 12) palavra = QStringLiteral("pensando");
  else if (s < 30) palavra = QStringLiteral("pensando com calma");
  else palavra = QStringLiteral("terminando de pensar");
  return palavra + QStringLiteral("...");
}

QString relogio(qint64 s) {
  if (s < 60) return QString::number(s) + u's';
  // Seconds are padded to two digits: 125 gives "2min 05s".
  return QStringLiteral("%1min %2s").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

int segundosTipicos(ForjaNaResposta f) {
  switch (f) {
  case ForjaNaResposta::imagem:
  case ForjaNaResposta::imagemEditada: return 80;
  case ForjaNaResposta::modelo3d: return 120;
  case ForjaNaResposta::documento: return 60;
  case ForjaNaResposta::video: return 15;
  case ForjaNaResposta::nada: break;
  }
  // Not 0, because fracaoDaForja divides by this value.
  return 1;
}

double fracaoDaForja(ForjaNaResposta f, double segundos) {
  // Time alone never fills the bar: an image at 40 s gives 0.5, and from about 74 s on it stays at
  // 0.92.
  return std::clamp(segundos / segundosTipicos(f), 0.0, 0.92);
}

QString quantoFalta(ForjaNaResposta f, double segundos) {
  const double resta = segundosTipicos(f) - segundos;
  // An image at 30 s shows "~50s"; from 72 s on, with 8 s or less left, the number gives way to
  // the phrase, so it never reaches zero or goes negative.
  if (resta > 8) return u'~' + QString::number(std::llround(resta)) + u's';
  return QStringLiteral("quase lá");
}

QString tituloDaForja(ForjaNaResposta f) {
  switch (f) {
  case ForjaNaResposta::imagem: return QStringLiteral("Gerando a imagem");
  case ForjaNaResposta::imagemEditada: return QStringLiteral("Editando a imagem");
  case ForjaNaResposta::modelo3d: return QStringLiteral("Gerando o modelo 3D");
  case ForjaNaResposta::documento: return QStringLiteral("Gerando o PDF");
  case ForjaNaResposta::video: return QStringLiteral("Preparando o vídeo");
  case ForjaNaResposta::nada: break;
  }
  return {};
}

// Only the last line with content is considered. If it is too long or does not start with a
// symbol, the result is empty and earlier lines are not tried.
QString passoVivoDoRaciocinio(const QString &raciocinio) {
  const QStringList linhas = raciocinio.split(u'\n');
  for (qsizetype i = linhas.size() - 1; i >= 0; --i) {
    const QString l = aparar(linhas[i]).toString();
    if (l.isEmpty()) continue;
    if (l.size() > 160) return {};
    const uint primeiro = l.at(0).isHighSurrogate() && l.size() > 1
                              ? QChar::surrogateToUcs4(l.at(0), l.at(1))
                              : l.at(0).unicode();
    // Latin letters, digits and common punctuation lie below U+2000 and emoji above it, so
    // ordinary prose is refused and lines led by a symbol pass.
    return primeiro <= 0x2000 ? QString() : l;
  }
  return {};
}

// The phrases are matched exactly, case included. When the reasoning holds several, the order of
// the tests decides, not their position in the text: with both image phrases present, editing
// wins.
ForjaNaResposta forjaDoRaciocinio(const QString &r) {
  if (r.contains(u"Criando o video")) return ForjaNaResposta::video;
  if (r.contains(u"Gerando o modelo 3d")) return ForjaNaResposta::modelo3d;
  if (r.contains(u"Gerando o pdf")) return ForjaNaResposta::documento;
  if (r.contains(u"Editando a imagem")) return ForjaNaResposta::imagemEditada;
  if (r.contains(u"Gerando a imagem")) return ForjaNaResposta::imagem;
  return ForjaNaResposta::nada;
}

double larguraDoAvisoDeCopia(qsizetype n, double larguraDaTela) {
  const double tela = std::max(larguraDaTela - 24, 96.0);
  // 10 units give 152; 4 units are raised to 128, and from 23 units on the width stays at 240. A
  // narrow screen can still reduce it.
  const double texto = std::clamp(7.0 * double(n) + 82, 128.0, 240.0);
  return std::min(tela, texto);
}

QString textoDasMidiasExcluidas(int n) {
  if (n == 1) return QStringLiteral("Mídia excluída");
  return QStringLiteral("Mídias excluídas (%1)").arg(n);
}

// Groups finished actions and running labels by their place in the text. The map merges those at
// the same position and returns blocks in ascending order; inside a block the input order stays.
QList<BlocoDeAcoesIntercaladas> blocosDeAcoesIntercaladas(const QList<AcaoDaIa> &acoes,
                                                         const QList<std::pair<qint64, QString>> &emCurso,
                                                         qsizetype tamanho) {
  std::map<qsizetype, BlocoDeAcoesIntercaladas> mapa;
  for (const AcaoDaIa &a : acoes) {
    // An action without a position goes to the end of the text, as does one beyond it: with
    // tamanho 50, a position of 80 lands at 50.
    const qsizetype p = std::clamp<qsizetype>(a.aposTexto.value_or(tamanho), 0, tamanho);
    mapa[p].acoes.push_back(a);
  }
  for (const auto &[pos, rotulo] : emCurso) {
    const QString r = rotulo.trimmed();
    if (r.isEmpty()) continue;
    mapa[std::clamp<qsizetype>(pos, 0, tamanho)].emCurso.push_back(r);
  }
  QList<BlocoDeAcoesIntercaladas> r;
  for (auto &[p, b] : mapa) {
    b.posicao = p;
    r.push_back(b);
  }
  return r;
}

} // namespace mensagem
