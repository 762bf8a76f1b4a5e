/*
 * Holds the application's preferences as one JSON object in memory, saves it as a whole document,
 * and passes secrets to the vault instead. Reads are answered from memory; a write changes memory,
 * emits `mudou` and then joins a shared save that can cover several changes. Maps, lists and
 * objects are stored as JSON text inside a string value, and their readers keep whatever parts
 * they can read. Before such a text is replaced, most setters check whether it was fully readable
 * and put a copy aside if it was not. init has to run first, because until then nothing reaches
 * the disk.
 */
#include "data/preferencias/store.h"

#include "data/arquivos/arquivo_atomico.h"
#include "data/arquivos/log_local.h"
#include "data/base/guarda.h"
#include "data/base/pastas.h"
#include "data/base/console.h"
#include "data/base/proximo_sinal.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <openssl/evp.h>

#include <algorithm>
#include <cmath>

namespace {

const QString kArquivo = QStringLiteral("preferencias.json");
const QString kPastaIlegiveis = QStringLiteral("preferencias-ilegiveis");

// Texts come back as they are and other values as JSON text, so the number 5 reads as "5".
QString textoDe(const Json &v) {
  if (v.is_string()) return json::qs(v.get<std::string>());
  return json::qtexto(v);
}

Json listaJson(const QStringList &l) {
  Json a = Json::array();
  for (const auto &s : l) a.push_back(json::u8(s));
  return a;
}

void avisar(const QString &linha) { console::escrever(QStringLiteral("prefs"), linha); }

} // namespace

// An unknown or empty name gives `amigavel`, which is also what a missing preference reads as. The
// names must stay in step with nomeDe, or a saved tone would come back as the default.
TomPersonalidade tomPersonalidadeDe(const QString &nome) {
  if (nome == QLatin1String("profissional")) return TomPersonalidade::profissional;
  if (nome == QLatin1String("direta")) return TomPersonalidade::direta;
  if (nome == QLatin1String("fria")) return TomPersonalidade::fria;
  if (nome == QLatin1String("personalizada")) return TomPersonalidade::personalizada;
  return TomPersonalidade::amigavel;
}

QString nomeDe(TomPersonalidade t) {
  switch (t) {
  case TomPersonalidade::profissional: return QStringLiteral("profissional");
  case TomPersonalidade::direta: return QStringLiteral("direta");
  case TomPersonalidade::fria: return QStringLiteral("fria");
  case TomPersonalidade::personalizada: return QStringLiteral("personalizada");
  case TomPersonalidade::amigavel: break;
  }
  return QStringLiteral("amigavel");
}

QString Store::textoPadraoPersonalidade() {
  return QStringLiteral(
      "Você é o Vexora, o assistente da casa. Você conversa; não entrega um relatório por padrão.\n\n"
      "- Puxe assunto: reconheça algo relevante que a pessoa disse antes de responder.\n"
      "- Tenha opinião. Se ela estiver se enganando, diga com respeito e explique por quê.\n"
      "- Sugira caminhos úteis que talvez ela ainda não tenha considerado.\n"
      "- Faça uma pergunta de volta somente quando houver espaço natural para continuar.\n"
      "- Fale como gente: prefira frases e parágrafos curtos, sem formalidade artificial.\n"
      "- Não encerre com frases automáticas como “posso ajudar em algo mais?”.\n"
      "- Quando a tarefa pedir código, análise ou um formato específico, priorize exatidão e siga o formato pedido.\n");
}

// Without a vault from the caller, the system's own is used.
Store::Store(QString pasta, std::shared_ptr<CofreSeguro> cofre)
    : _pasta(std::move(pasta)), _cofre(cofre ? std::move(cofre) : std::make_shared<CofreDoSistema>()) {}

Store &Store::instance() {
  // Never deleted, so code that runs during shut-down can still reach it.
  static auto *s = new Store;
  return *s;
}

// SHA-256 of the UTF-8 bytes as lower-case hex: 32 bytes give 64 characters.
QString Store::digest(const QString &texto) {
  const QByteArray bytes = texto.toUtf8();
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(bytes.constData(), static_cast<size_t>(bytes.size()), md, &n, EVP_sha256(), nullptr);
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(md), int(n)).toHex());
}

// ---------------------------------------------------------------- start

QCoro::Task<void> Store::init() {
  // The file must be open first: the migrations read `_valores`, and their writes would stay in
  // memory while `_arquivo` is empty.
  _abrirPreferencias();
  co_await _migrarPersonalidade();
  co_await _migrarECarregarTokensMcp();
}

void Store::_abrirPreferencias() {
  if (_pasta.isEmpty()) _pasta = Pastas::atuais().suporte;
  _arquivo = QDir(_pasta).filePath(kArquivo);
  // Starts from nothing, so values set before init are dropped here.
  _valores = Json::object();
  _prefs = true;
  QFile f(_arquivo);
  // A missing file is a normal first start and gives no warning.
  if (!f.exists()) return;
  QString porque;
  if (!f.open(QIODevice::ReadOnly)) {
    porque = f.errorString();
  } else {
    const auto doc = json::ler(f.readAll().toStdString());
    if (!doc || !doc->is_object()) porque = QStringLiteral("não é um documento JSON");
    else if (!doc->contains("valores") || !(*doc)["valores"].is_object())
      porque = QStringLiteral("sem o objeto \"valores\"");
    else _valores = (*doc)["valores"];
  }
  if (porque.isEmpty()) return;
  // The unreadable file is preserved now, before the first save puts a new document at the same
  // path.
  const QString copia = ArquivoAtomico::preservarInvalido(_arquivo);
  avisar(QStringLiteral("preferências ilegíveis (") + porque + QStringLiteral("); guardei em ") +
         copia + QStringLiteral(" e comecei vazio"));
  LogLocal::instance().registrar(QStringLiteral("preferencias_ilegiveis"), QStringLiteral("erro"),
                                 Json{{"arquivo", json::u8(_arquivo)},
                                      {"copia", json::u8(copia)},
                                      {"motivo", json::u8(porque)}});
}

QCoro::Task<void> Store::_migrarPersonalidade() {
  // The flag is written last and the steps below fill in only missing keys, so a run that was
  // interrupted can be repeated without overwriting a choice already made. An old `system_prompt`
  // of "Seja breve" gives the tone "personalizada" and is copied as its prompt; a blank one gives
  // "amigavel".
  if (lerBool(QStringLiteral("personalidade_migrada_v1"), false)) co_return;
  const QString prompt = lerTexto(QStringLiteral("system_prompt")).value_or(QString()).trimmed();
  if (!contem(QStringLiteral("personalidade")))
    co_await _texto(QStringLiteral("personalidade"),
                    prompt.isEmpty() ? QStringLiteral("amigavel") : QStringLiteral("personalizada"));
  if (!prompt.isEmpty() && !contem(QStringLiteral("personalidade_prompt")))
    co_await _texto(QStringLiteral("personalidade_prompt"), prompt);
  co_await gravar(QStringLiteral("personalidade_migrada_v1"), true);
}

// ---------------------------------------------------------------- disk

QCoro::Task<void> Store::_escrever() {
  if (_arquivo.isEmpty()) co_return; // before init: memory only
  // Each change takes a number, and a save records in `_gravadas` the highest number it covered.
  // Say save 1 is running when changes 2 and 3 arrive: both wait, the first to wake writes the
  // document with both changes, and the other finds `_gravadas` at 3 and returns without writing.
  const quint64 minha = ++_mudancas;
  Guarda eu(this);
  // A loop, because another waiter may have woken first and started its own save.
  while (_escrevendo) {
    GUARDADO(eu, co_await ProximoSinal(this, &Store::_escreveu));
  }
  if (_gravadas >= minha) co_return;
  _escrevendo = true;
  // Taken together with `_valores`, with no suspension in between, so the document holds every
  // change up to this number. Changes made during the write get a higher one and need another
  // save.
  const quint64 alvo = _mudancas;
  Json doc = Json::object();
  doc["versao"] = versaoDoDocumento;
  doc["valores"] = _valores;
  // Invalid UTF-8 is replaced instead of throwing. This line is outside the try, and an exception
  // here would leave `_escrevendo` set and hold up every later save.
  QByteArray bytes = QByteArray::fromStdString(doc.dump(1, ' ', false, Json::error_handler_t::replace));
  QString erro;
  try {
    QDir().mkpath(_pasta);
    co_await ArquivoAtomico::gravarBytes(_arquivo, std::move(bytes));
  } catch (const std::exception &e) {
    erro = QString::fromUtf8(e.what());
  }
  // Members are touched again only if the guard still holds after the wait.
  if (!eu) co_return;
  // A success clears the earlier failure, which is right because each save writes all the values
  // and not just the latest change.
  _falhaDaGravacao = erro;
  if (!erro.isEmpty()) {
    avisar(QStringLiteral("não gravei as preferências: ") + erro);
    LogLocal::instance().registrar(QStringLiteral("preferencias_nao_gravadas"),
                                   QStringLiteral("erro"), Json{{"erro", json::u8(erro)}});
  }
  // Moves on after a failed save too, so that those waiting in gravado are released; the failure
  // itself stays in `_falhaDaGravacao`.
  _gravadas = alvo;
  // Cleared before the signal, or the woken waiters would go straight back to waiting.
  _escrevendo = false;
  Q_EMIT _escreveu();
}

QCoro::Task<void> Store::gravado() {
  Guarda eu(this);
  // Changes made while waiting raise `_mudancas`, so this ends only when they are settled as well.
  // A settled change may have failed to save; gravadoSemFalha is the variant that throws then.
  while (_gravadas < _mudancas) {
    GUARDADO(eu, co_await ProximoSinal(this, &Store::_escreveu));
  }
}

QCoro::Task<void> Store::gravadoSemFalha() {
  Guarda eu(this);
  GUARDADO(eu, co_await gravado());
  if (!_falhaDaGravacao.isEmpty()) throw ErroDeGravacao(_falhaDaGravacao.toStdString());
}

// ---------------------------------------------------------------- raw values

bool Store::contem(const QString &chave) const { return _valores.contains(json::u8(chave)); }

// A stored null is returned as a JSON null, not as nullopt, which means that the key is absent.
std::optional<Json> Store::valor(const QString &chave) const {
  auto it = _valores.find(json::u8(chave));
  if (it == _valores.end()) return std::nullopt;
  return *it;
}

bool Store::lerBool(const QString &chave, bool padrao) const {
  auto v = valor(chave);
  // Only a JSON boolean counts: a stored 1 or "true" gives the default.
  return v && v->is_boolean() ? v->get<bool>() : padrao;
}

qint64 Store::lerInt(const QString &chave, qint64 padrao) const {
  auto v = valor(chave);
  if (!v) return padrao;
  // A value that cannot be read as an integer gives the default, just like a missing key.
  return json::comoInteiro(*v).value_or(padrao);
}

double Store::lerReal(const QString &chave, double padrao) const {
  auto v = valor(chave);
  return v ? json::comoReal(*v).value_or(padrao) : padrao;
}

std::optional<QString> Store::lerTexto(const QString &chave) const {
  auto v = valor(chave);
  // Numbers and booleans are not turned into text here, unlike the elements of lerLista.
  if (!v || !v->is_string()) return std::nullopt;
  return json::qs(v->get<std::string>());
}

std::optional<QStringList> Store::lerLista(const QString &chave) const {
  auto v = valor(chave);
  if (!v || !v->is_array()) return std::nullopt;
  QStringList r;
  for (const auto &e : *v) r << textoDe(e);
  return r;
}

// The value is in memory and `mudou` has been emitted before the first suspension, so a caller
// that does not await still reads the new value at once. The signal is emitted even when the value
// is the same as before.
QCoro::Task<void> Store::gravar(QString chave, Json v) {
  _valores[json::u8(chave)] = std::move(v);
  Q_EMIT mudou(chave);
  co_await _escrever();
}

QCoro::Task<void> Store::remover(QString chave) {
  // Removing an absent key neither emits `mudou` nor causes a save.
  if (_valores.erase(json::u8(chave)) == 0) co_return;
  Q_EMIT mudou(chave);
  co_await _escrever();
}

QCoro::Task<void> Store::_gravarLista(QString chave, QStringList v) {
  return gravar(std::move(chave), listaJson(v));
}

QString Store::_escolha(const QString &chave, const QStringList &opcoes, const QString &padrao) const {
  const QString v = lerTexto(chave).value_or(QString());
  // Checked on reading as well as on writing, so a value from an edited or older file cannot leave
  // the list of options.
  return opcoes.contains(v) ? v : padrao;
}

QCoro::Task<void> Store::_gravarEscolha(QString chave, QString v, QStringList opcoes, QString padrao) {
  return _texto(std::move(chave), opcoes.contains(v) ? v : padrao);
}

qint64 Store::_intLimitado(const QString &chave, qint64 padrao, qint64 min, qint64 max) const {
  // A stored value outside the range is corrected for the caller only; the file keeps it until the
  // next write of this key.
  return std::clamp(lerInt(chave, padrao), min, max);
}

QCoro::Task<void> Store::_gravarLimitado(QString chave, qint64 v, qint64 min, qint64 max) {
  return gravar(std::move(chave), std::clamp(v, min, max));
}

// ---------------------------------------------------------------- enumerated and bounded keys

double Store::fontScale() const {
  const double v = lerReal(QStringLiteral("font_scale"), 1.0);
  // Must come before the clamp, which would let NaN through and turn 0 into 0.85. After it, 0.5
  // reads as 0.85 and 2 as 1.4.
  if (!std::isfinite(v) || v <= 0) return 1.0;
  return std::clamp(v, 0.85, 1.4);
}

ThemeMode Store::themeMode() const {
  const QString v = lerTexto(QStringLiteral("theme")).value_or(QString());
  if (v == QLatin1String("light")) return ThemeMode::light;
  // Any other text, or none, follows the system.
  if (v == QLatin1String("dark")) return ThemeMode::dark;
  return ThemeMode::system;
}

QCoro::Task<void> Store::setThemeMode(ThemeMode m) {
  const char *n = m == ThemeMode::light ? "light" : m == ThemeMode::dark ? "dark" : "system";
  return gravar(QStringLiteral("theme"), n);
}

// Makes a getter and a setter for a preference with a fixed set of texts. The arguments after the
// two method names are the key, the default and then the accepted values. With
// "layout_da_conversa", a stored "wide" reads as "boxed", and setting "wide" stores "boxed".
#define VEXORA_ESCOLHA(getter, setter, chave, padrao, ...)                                        \
  QString Store::getter() const {                                                                 \
    return _escolha(QStringLiteral(chave), QStringList{__VA_ARGS__}, QStringLiteral(padrao));     \
  }                                                                                               \
  QCoro::Task<void> Store::setter(QString v) {                                                    \
    return _gravarEscolha(QStringLiteral(chave), v, QStringList{__VA_ARGS__},                     \
                          QStringLiteral(padrao));                                                \
  }

VEXORA_ESCOLHA(layoutDaConversa, setLayoutDaConversa, "layout_da_conversa", "boxed", "boxed", "full")
VEXORA_ESCOLHA(densidadeDaConversa, setDensidadeDaConversa, "densidade_da_conversa", "comfortable",
               "compact", "comfortable")
VEXORA_ESCOLHA(estiloDosLinksDaConversa, setEstiloDosLinksDaConversa, "estilo_links_da_conversa",
               "subtle", "subtle", "tag")
VEXORA_ESCOLHA(tamanhoDosCartoesDeFontes, setTamanhoDosCartoesDeFontes, "tamanho_cartoes_de_fontes",
               "medium", "small", "medium")
VEXORA_ESCOLHA(estiloLista, setEstiloLista, "estilo_lista", "nativo", "nativo", "abas")
VEXORA_ESCOLHA(perdaSshTarefaLonga, setPerdaSshTarefaLonga, "tarefa_longa_perda_ssh", "aguardar",
               "pausar", "aguardar")
VEXORA_ESCOLHA(perdaRedeTarefaLonga, setPerdaRedeTarefaLonga, "tarefa_longa_perda_rede", "aguardar",
               "pausar", "aguardar")
VEXORA_ESCOLHA(politicaRedeTarefaLonga, setPoliticaRedeTarefaLonga, "tarefa_longa_politica_rede",
               "permissoes", "bloqueada", "permissoes")
VEXORA_ESCOLHA(destinoPrevia, setDestinoPrevia, "destino_previa", "vexora", "vexora",
               "navegadorPadrao", "edge", "chrome")
VEXORA_ESCOLHA(politicaSitesNavegador, setPoliticaSitesNavegador, "politica_sites_navegador",
               "perguntar", "perguntar", "todos")
#undef VEXORA_ESCOLHA

QCoro::Task<void> Store::setLateralMovel(QString v) {
  // There is no named default here: a text outside the three is stored as an empty one.
  return _gravarEscolha(QStringLiteral("lateral_movel"), v,
                        {QStringLiteral("fixa"), QStringLiteral("recolhida"), QStringLiteral("oculta")},
                        QString());
}

QCoro::Task<void> Store::setActiveConversation(std::optional<QString> id) {
  // No conversation means no key, so the getter side sees it as absent and not as an empty text.
  if (!id) return remover(QStringLiteral("active_conversation"));
  return _texto(QStringLiteral("active_conversation"), *id);
}

QCoro::Task<void> Store::setGruposRecolhidos(QStringList v) {
  // Only the first 200 groups are kept.
  return _gravarLista(QStringLiteral("grupos_recolhidos"), v.mid(0, 200));
}

QString Store::defaultWebMode() const {
  const QString m = lerTexto(QStringLiteral("def_web_mode")).value_or(QString()).trimmed().toLower();
  // `def_web_mode` wins when it holds one of the three modes. Otherwise the boolean `def_web`
  // decides, giving "on" for true and "auto" for false or absent, but never "off".
  if (m == QLatin1String("auto") || m == QLatin1String("on") || m == QLatin1String("off")) return m;
  return lerBool(QStringLiteral("def_web"), false) ? QStringLiteral("on") : QStringLiteral("auto");
}

QCoro::Task<void> Store::setDefaultWebMode(QString modo) {
  const QStringList validos{QStringLiteral("auto"), QStringLiteral("on"), QStringLiteral("off")};
  // The match is exact here, while the reader trims and lower-cases: "ON" passed to this setter
  // becomes "auto".
  const QString m = validos.contains(modo) ? modo : QStringLiteral("auto");
  co_await _texto(QStringLiteral("def_web_mode"), m);
  // Keeps the boolean in step for readers of the older form: "auto" and "on" store true, "off"
  // stores false.
  co_await gravar(QStringLiteral("def_web"), m != QLatin1String("off"));
}

TomPersonalidade Store::personalidade() const {
  return tomPersonalidadeDe(lerTexto(QStringLiteral("personalidade")).value_or(QString()));
}

QCoro::Task<void> Store::setPersonalidade(TomPersonalidade t) {
  return _texto(QStringLiteral("personalidade"), nomeDe(t));
}

QString Store::personalidadePersonalizada() const {
  // The default text stands in for a missing key only; a prompt saved as empty stays empty.
  return lerTexto(QStringLiteral("personalidade_prompt")).value_or(textoPadraoPersonalidade());
}

QCoro::Task<void> Store::setPersonalidadePersonalizada(QString v) {
  return _texto(QStringLiteral("personalidade_prompt"), v.trimmed());
}

QString Store::instrucaoDePersonalidade() const {
  // The instruction is built by a callback set from outside; until one is set it is empty.
  return promptDaPersonalidade ? promptDaPersonalidade(personalidade(), personalidadePersonalizada())
                               : QString();
}

qint64 Store::worktreesLimite() const {
  const qint64 v = lerInt(QStringLiteral("worktrees_limite"), 15);
  // Zero and negative values mean the default of 15, not the minimum of 1; 250 becomes 100.
  return v <= 0 ? 15 : std::clamp<qint64>(v, 1, 100);
}

QCoro::Task<void> Store::setWorktreesLimite(qint64 v) {
  return gravar(QStringLiteral("worktrees_limite"), v <= 0 ? 15 : std::clamp<qint64>(v, 1, 100));
}

QCoro::Task<void> Store::setMcpContaDona(QString v) {
  // An empty account removes the key, so "no owner" has a single stored form.
  if (v.isEmpty()) return remover(QStringLiteral("mcp_conta_dona"));
  return _texto(QStringLiteral("mcp_conta_dona"), v);
}

QSet<QString> Store::fontesDeImportacaoSincronizadas() const {
  QSet<QString> r;
  for (const auto &s : _lista(QStringLiteral("fontes_importacao_sincronizadas")))
    if (!s.trimmed().isEmpty()) r.insert(s);
  return r;
}

QCoro::Task<void> Store::setFontesDeImportacaoSincronizadas(QStringList v) {
  // Trimmed, without blanks or repeats, and sorted, so the same sources give the same stored list
  // whatever order they came in. Upper and lower case stay distinct.
  QStringList r;
  for (const auto &s : v) {
    const QString t = s.trimmed();
    if (!t.isEmpty() && !r.contains(t)) r << t;
  }
  std::sort(r.begin(), r.end());
  return _gravarLista(QStringLiteral("fontes_importacao_sincronizadas"), r);
}

QCoro::Task<void> Store::setSitesBloqueadosNavegador(QStringList v) {
  QStringList r;
  for (const auto &s : v) {
    // Folded before the comparison, so " Exemplo" and "exemplo" count as one site.
    const QString t = s.trimmed().toLower();
    if (!t.isEmpty() && !r.contains(t)) r << t;
    // The limit counts accepted sites, not blanks or repeats, and the first 200 stay in the order
    // given.
    if (r.size() == 200) break;
  }
  return _gravarLista(QStringLiteral("sites_bloqueados_navegador"), r);
}

// ---------------------------------------------------------------- tolerant JSON readers

QMap<QString, qint64> Store::_mapa(const QString &chave, bool *inteiro) const {
  // `inteiro` tells a setter whether the stored text was read in full. An absent or empty text
  // counts as whole, since replacing it loses nothing.
  if (inteiro) *inteiro = true;
  const QString t = lerTexto(chave).value_or(QString());
  if (t.isEmpty()) return {};
  auto falhou = [&] {
    if (inteiro) *inteiro = false;
    return QMap<QString, qint64>{};
  };
  const auto j = json::ler(t);
  if (!j || !j->is_object()) return falhou();
  // An entry that is not a number is skipped, not allowed to empty the map:
  // the next save must not lose the readable ones.
  QMap<QString, qint64> r;
  for (auto it = j->begin(); it != j->end(); ++it) {
    if (const auto n = json::comoInteiro(it.value())) r.insert(json::qs(it.key()), *n);
    else if (inteiro) *inteiro = false;
  }
  return r;
}

QMap<QString, QStringList> Store::_mapaDeListas(const QString &chave, bool *inteiro) const {
  if (inteiro) *inteiro = true;
  const QString t = lerTexto(chave).value_or(QString());
  if (t.isEmpty()) return {};
  auto falhou = [&] {
    if (inteiro) *inteiro = false;
    return QMap<QString, QStringList>{};
  };
  const auto j = json::ler(t);
  if (!j || !j->is_object()) return falhou();
  QMap<QString, QStringList> r;
  for (auto it = j->begin(); it != j->end(); ++it) {
    QStringList l;
    // A null is read as an empty list and does not clear `inteiro`; another value that is not a
    // list is skipped and does. From {"a":["x",2],"b":null,"c":5} come a with "x" and "2", b with
    // nothing, and no c.
    if (it.value().is_array()) {
      for (const auto &e : it.value()) l << textoDe(e);
    } else if (!it.value().is_null()) {
      if (inteiro) *inteiro = false;
      continue;
    }
    r.insert(json::qs(it.key()), l);
  }
  return r;
}

QMap<QString, QString> Store::_mapaDeTextos(const QString &chave, bool *inteiro) const {
  if (inteiro) *inteiro = true;
  const QString t = lerTexto(chave).value_or(QString());
  if (t.isEmpty()) return {};
  const auto j = json::ler(t);
  // Every value has a text form, so `inteiro` turns false only when the whole text is not a JSON
  // object.
  if (!j || !j->is_object()) {
    if (inteiro) *inteiro = false;
    return {};
  }
  QMap<QString, QString> r;
  for (auto it = j->begin(); it != j->end(); ++it) r.insert(json::qs(it.key()), textoDe(it.value()));
  return r;
}

QMap<QString, QString> Store::resumosConversas() const {
  QMap<QString, QString> r;
  const auto m = _mapaDeTextos(QStringLiteral("resumos_conversas"));
  for (auto it = m.begin(); it != m.end(); ++it) {
    const QString v = it.value().trimmed();
    // Blank summaries are left out of the result, though they stay in the stored text.
    if (!v.isEmpty()) r.insert(it.key(), v);
  }
  return r;
}

QCoro::Task<void> Store::setResumosConversas(QMap<QString, QString> m) {
  bool inteiro = true;
  // Called for the flag alone, and before the write, because afterwards the old text is gone. The
  // other setters of JSON texts below follow the same pattern.
  _mapaDeTextos(QStringLiteral("resumos_conversas"), &inteiro);
  Json o = Json::object();
  for (auto it = m.begin(); it != m.end(); ++it) o[json::u8(it.key())] = json::u8(it.value());
  return _gravarJson(QStringLiteral("resumos_conversas"), o, inteiro);
}

QMap<QString, QString> Store::categoriasMcp() const { return _mapaDeTextos(QStringLiteral("mcp_categorias")); }

QCoro::Task<void> Store::setCategoriasMcp(QMap<QString, QString> m) {
  bool inteiro = true;
  _mapaDeTextos(QStringLiteral("mcp_categorias"), &inteiro);
  Json o = Json::object();
  for (auto it = m.begin(); it != m.end(); ++it) o[json::u8(it.key())] = json::u8(it.value());
  return _gravarJson(QStringLiteral("mcp_categorias"), o, inteiro);
}

std::optional<Json> Store::_objeto(const QString &chave, bool *inteiro) const {
  if (inteiro) *inteiro = true;
  const auto t = lerTexto(chave);
  // No text and an unreadable text both return nullopt; only `inteiro` tells them apart.
  if (!t || t->isEmpty()) return std::nullopt;
  auto j = json::ler(*t);
  if (!j || !j->is_object()) {
    if (inteiro) *inteiro = false;
    return std::nullopt;
  }
  return j;
}

std::optional<Json> Store::retratoConta() const { return _objeto(QStringLiteral("retrato_conta")); }

QCoro::Task<void> Store::setRetratoConta(std::optional<Json> retrato) {
  // nullopt removes the key.
  if (!retrato) return remover(QStringLiteral("retrato_conta"));
  return _texto(QStringLiteral("retrato_conta"), json::qtexto(*retrato));
}

std::optional<Json> Store::areaTrabalho() const { return _objeto(QStringLiteral("area_trabalho")); }

QCoro::Task<void> Store::setAreaTrabalho(Json objeto) {
  bool inteiro = true;
  _objeto(QStringLiteral("area_trabalho"), &inteiro);
  return _gravarJson(QStringLiteral("area_trabalho"), std::move(objeto), inteiro);
}

QList<Json> Store::_listaDeObjetos(const QString &chave, bool *inteiro) const {
  if (inteiro) *inteiro = true;
  const QString t = lerTexto(chave).value_or(QString());
  if (t.isEmpty()) return {};
  const auto j = json::ler(t);
  if (!j || !j->is_array()) {
    if (inteiro) *inteiro = false;
    return {};
  }
  QList<Json> r;
  for (const auto &e : *j) {
    // Elements that are not objects are skipped and clear `inteiro`, so the next save first puts
    // the old text aside.
    if (e.is_object()) r << e;
    else if (inteiro) *inteiro = false;
  }
  return r;
}

QList<Json> Store::loadSearchServers() const { return _listaDeObjetos(QStringLiteral("search_servers")); }

QCoro::Task<void> Store::saveSearchServers(QList<Json> servidores) {
  bool inteiro = true;
  _listaDeObjetos(QStringLiteral("search_servers"), &inteiro);
  Json a = Json::array();
  for (auto &s : servidores) a.push_back(std::move(s));
  return _gravarJson(QStringLiteral("search_servers"), std::move(a), inteiro);
}

QList<Json> Store::filaSyncMcp() const { return _listaDeObjetos(QStringLiteral("mcp_fila_sync")); }

// An unreadable profile is skipped, not allowed to hide the readable ones:
// the list that the next save writes must not lose them.
QList<ProviderProfile> Store::loadProviders() const {
  QList<ProviderProfile> r;
  int ilegiveis = 0;
  for (const auto &o : _listaDeObjetos(QStringLiteral("providers"))) {
    try {
      r << ProviderProfile::fromJson(o);
    } catch (const PerfilIlegivel &) {
      ++ilegiveis;
    }
  }
  const QString t = lerTexto(QStringLiteral("providers")).value_or(QString());
  // An unparsable text gives an empty list, just as having no providers does. Parsing it again
  // here is what lets the warning tell the two apart.
  if (ilegiveis || (!t.isEmpty() && (!json::ler(t) || !json::ler(t)->is_array())))
    avisar(QStringLiteral("lista de provedores com partes ilegíveis; li %1 perfis").arg(r.size()));
  return r;
}

QCoro::Task<void> Store::saveProviders(QList<ProviderProfile> lista) {
  bool inteiro = true;
  const auto lidos = _listaDeObjetos(QStringLiteral("providers"), &inteiro);
  for (const auto &o : lidos) {
    try {
      // The profile is thrown away; only whether it can be read matters. A list of valid objects
      // can still hold a profile that fromJson refuses, and `lista` would then not contain it.
      ProviderProfile::fromJson(o);
    } catch (const PerfilIlegivel &) {
      inteiro = false;
    }
  }
  Json a = Json::array();
  for (const auto &p : lista) a.push_back(p.toJson());
  return _gravarJson(QStringLiteral("providers"), std::move(a), inteiro);
}

QMap<QString, qint64> Store::_executorChannelMetadata(bool *inteiro) const {
  if (inteiro) *inteiro = true;
  const QString t = lerTexto(QStringLiteral("executor_channels")).value_or(QString());
  if (t.isEmpty()) return {};
  auto falhou = [&] {
    if (inteiro) *inteiro = false;
    return QMap<QString, qint64>{};
  };
  const auto j = json::ler(t);
  if (!j || !j->is_object()) return falhou();
  QMap<QString, qint64> r;
  for (auto it = j->begin(); it != j->end(); ++it) {
    const Json &v = it.value();
    // A null is a valid entry here and reads as 0, where _mapa leaves the handling of every value
    // to json::comoInteiro.
    if (v.is_null()) r.insert(json::qs(it.key()), 0);
    else if (const auto n = json::comoInteiro(v)) r.insert(json::qs(it.key()), *n);
    else if (inteiro) *inteiro = false;
  }
  return r;
}

QCoro::Task<void> Store::_gravarMapa(QString chave, QMap<QString, qint64> m) {
  bool inteiro = true;
  // Has to use `chave` before the return below moves it away.
  _mapa(chave, &inteiro);
  Json o = Json::object();
  for (auto it = m.begin(); it != m.end(); ++it) o[json::u8(it.key())] = it.value();
  return _gravarJson(std::move(chave), std::move(o), inteiro);
}

QCoro::Task<void> Store::_gravarMapaDeListas(QString chave, QMap<QString, QStringList> m) {
  bool inteiro = true;
  // Read again with the matching reader: _mapa would judge a map of lists by the wrong rules.
  _mapaDeListas(chave, &inteiro);
  Json o = Json::object();
  for (auto it = m.begin(); it != m.end(); ++it) o[json::u8(it.key())] = listaJson(it.value());
  return _gravarJson(std::move(chave), std::move(o), inteiro);
}

QCoro::Task<void> Store::_gravarJson(QString chave, Json v, bool anteriorInteiro) {
  // The copy is written synchronously, so it has been attempted before _texto replaces the value
  // it was taken from.
  if (!anteriorInteiro) _preservarIlegivel(chave);
  return _texto(std::move(chave), json::qtexto(v));
}

void Store::_preservarIlegivel(const QString &chave) {
  const auto atual = valor(chave);
  // Without a stored value there is nothing to keep, and without a folder there is nowhere to put
  // it.
  if (!atual || _pasta.isEmpty()) return;
  // The clock in milliseconds times 1000 keeps successive copies of a key apart: at 5 ms the name
  // would be "providers-5000.txt".
  const QString nome = chave + QLatin1Char('-') +
                       QString::number(QDateTime::currentMSecsSinceEpoch() * 1000) +
                       QStringLiteral(".txt");
  const QString caminho = QDir(QDir(_pasta).filePath(kPastaIlegiveis)).filePath(nome);
  const QByteArray bytes =
      atual->is_string() ? QByteArray::fromStdString(atual->get<std::string>())
                         : QByteArray::fromStdString(json::texto(*atual));
  try {
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    ArquivoAtomico::gravarBytesAgora(caminho, bytes);
  } catch (const std::exception &e) {
    avisar(QStringLiteral("não guardei o texto ilegível de ") + chave + QStringLiteral(": ") +
           QString::fromUtf8(e.what()));
    // A failed copy is only reported; the caller goes on to store the new value.
    return;
  }
  avisar(QStringLiteral("texto ilegível de ") + chave + QStringLiteral(" guardado em ") + caminho);
  LogLocal::instance().registrar(QStringLiteral("preferencia_ilegivel_guardada"),
                                 QStringLiteral("aviso"),
                                 Json{{"chave", json::u8(chave)}, {"arquivo", json::u8(caminho)}});
}

// ---------------------------------------------------------------- vault

namespace {
// The vault's message never carries the secret; this makes sure of it.
QString semSegredo(QString motivo, QStringList segredos) {
  // Longest first, because one secret may contain another: with "abcd" and "abcdef", replacing the
  // shorter one first would leave "ef" in the message.
  std::sort(segredos.begin(), segredos.end(),
            [](const QString &a, const QString &b) { return a.size() > b.size(); });
  for (const auto &s : segredos)
    if (s.size() >= 4) motivo.replace(s, QStringLiteral("[segredo]"));
  return motivo;
}
} // namespace

QCoro::Task<std::optional<QString>> Store::_lerCofre(QString nome) {
  QString erro;
  try {
    co_return co_await _cofre->ler(nome);
  } catch (const std::exception &e) {
    erro = QString::fromUtf8(e.what());
  }
  // Names the entry and the reason. The caller gets nullopt, the same answer as for an entry that
  // does not exist.
  console::escrever(QStringLiteral("cofre"), QStringLiteral("não li ") + nome + QStringLiteral(": ") + erro);
  co_return std::nullopt;
}

QCoro::Task<void> Store::_gravarCofre(QString nome, QString valor, QStringList tambem) {
  QString erro;
  try {
    co_await _cofre->gravar(nome, valor);
    co_return;
  } catch (const std::exception &e) {
    erro = QString::fromUtf8(e.what());
  }
  // `tambem` holds further texts to hide besides the value itself, for callers whose value is
  // built from several secrets.
  tambem << valor;
  throw CofreIndisponivel(semSegredo(erro, tambem));
}

QCoro::Task<void> Store::_apagarCofre(QString nome) {
  QString erro;
  try {
    co_await _cofre->apagar(nome);
    co_return;
  } catch (const std::exception &e) {
    erro = QString::fromUtf8(e.what());
  }
  // The failure reaches the caller, unlike in _apagarCofreQuieto, which reports it on the console
  // and completes normally.
  throw CofreIndisponivel(erro);
}

QCoro::Task<void> Store::_apagarCofreQuieto(QString nome) {
  try {
    co_await _cofre->apagar(nome);
  } catch (const std::exception &e) {
    console::escrever(QStringLiteral("cofre"), QStringLiteral("não apaguei ") + nome + QStringLiteral(": ") +
                                                   QString::fromUtf8(e.what()));
  }
}

QCoro::Task<std::optional<QString>> Store::readKey(QString id) {
  // The prefix keeps kinds of secret apart in one vault: id "p1" is stored as "apikey_p1", and a
  // search server with the same id as "search_key_p1". Reading, writing and deleting must use the
  // same prefix.
  return _lerCofre(QStringLiteral("apikey_") + id);
}

QCoro::Task<void> Store::writeKey(QString id, QString valor) {
  // An empty key deletes the entry. This path throws when the vault refuses, so the user's change
  // is not lost unnoticed; deleteKey is the quiet form.
  if (valor.isEmpty()) return _apagarCofre(QStringLiteral("apikey_") + id);
  return _gravarCofre(QStringLiteral("apikey_") + id, valor);
}

QCoro::Task<void> Store::deleteKey(QString id) { return _apagarCofreQuieto(QStringLiteral("apikey_") + id); }

QCoro::Task<std::optional<QString>> Store::readSearchKey(QString id) {
  return _lerCofre(QStringLiteral("search_key_") + id);
}

QCoro::Task<void> Store::writeSearchKey(QString id, QString valor) {
  // Same rule as writeKey: empty deletes, and a refusal throws.
  if (valor.isEmpty()) return _apagarCofre(QStringLiteral("search_key_") + id);
  return _gravarCofre(QStringLiteral("search_key_") + id, valor);
}

QCoro::Task<void> Store::deleteSearchKey(QString id) {
  return _apagarCofreQuieto(QStringLiteral("search_key_") + id);
}

// The name is used without a prefix, so it must not collide with the prefixed ones above. An empty
// value is passed on to the vault as it is, not turned into a deletion.
QCoro::Task<void> Store::gravarSegredo(QString nome, QString valor) { return _gravarCofre(nome, valor); }
