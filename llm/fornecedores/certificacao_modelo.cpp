/*
 * Tests whether a model can carry coding work by running real calls against it, and stores the
 * verdict in the profile's modelInfo under the model's key. sondarCompleta goes through a
 * transport with tool calls; sondarRuntimeOficialCompleta lets a vendor client work in a temporary
 * folder and reads the files it left. Both collect their results in a ProvasCode and hand it to
 * _gravar; avaliar later turns the stored entry back into a verdict without any call. The proofs
 * listen through Inscricao, which pumps a stream into a queue so that a proof can wait with a time
 * limit, stop early or cancel. A marker made from the clock ties the answers to the current run.
 */
#include "llm/fornecedores/certificacao_modelo.h"

#include "data/base/espera.h"
#include "data/base/pastas.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <chrono>
#include <deque>
#include <functional>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

// ---------------------------------------------------------------- names

QString nomeDe(ProvaCode p) {
  // These names are the keys of the stored proofs: _gravar writes them and _lerProvas looks them
  // up. A changed name makes older records lose that proof, and avaliar then lowers their approval
  // to declarado.
  switch (p) {
  case ProvaCode::ferramentas: return u"ferramentas"_s;
  case ProvaCode::streaming: return u"streaming"_s;
  case ProvaCode::cancelamento: return u"cancelamento"_s;
  case ProvaCode::contextoLongo: return u"contextoLongo"_s;
  case ProvaCode::timeout: return u"timeout"_s;
  case ProvaCode::retomada: return u"retomada"_s;
  }
  return {};
}

QString nomeDe(EstadoCertificacaoCode e) {
  // Stored as "estado"; avaliar compares that text with the literals aprovado and reprovado, so
  // the names must change together.
  switch (e) {
  case EstadoCertificacaoCode::aprovado: return u"aprovado"_s;
  case EstadoCertificacaoCode::reprovado: return u"reprovado"_s;
  case EstadoCertificacaoCode::declarado: return u"declarado"_s;
  case EstadoCertificacaoCode::desconhecido: return u"desconhecido"_s;
  }
  return {};
}

const std::vector<ProvaCode> &todasAsProvasCode() {
  // completa, aprovadas and _lerProvas walk this list, not the enum. A new proof left out here
  // would be neither required nor read back.
  static const std::vector<ProvaCode> todas{ProvaCode::ferramentas,   ProvaCode::streaming, ProvaCode::cancelamento,
                                            ProvaCode::contextoLongo, ProvaCode::timeout,   ProvaCode::retomada};
  return todas;
}

void ProvasCode::definir(ProvaCode p, ResultadoProvaCode r) {
  // Replaces an existing result in place, so a proof has one entry and keeps the position of its
  // first result. The run over a vendor tool relies on this when it records timeout twice.
  for (auto &[k, v] : _itens)
    if (k == p) {
      v = std::move(r);
      return;
    }
  _itens.emplace_back(p, std::move(r));
}

const ResultadoProvaCode *ProvasCode::achar(ProvaCode p) const {
  // Null means that the proof has no result yet, which callers treat like a failed one. The
  // pointer leads into the set, so don't hold it across a later definir.
  for (const auto &[k, v] : _itens)
    if (k == p) return &v;
  return nullptr;
}

bool CertificacaoCode::completa() const {
  // Needs both the approved state and a passed result for each listed proof; a missing proof
  // counts against it. avaliar sets the state first for that reason.
  if (estado != EstadoCertificacaoCode::aprovado) return false;
  for (ProvaCode p : todasAsProvasCode()) {
    const ResultadoProvaCode *r = provas.achar(p);
    if (!r || !r->aprovado) return false;
  }
  return true;
}

int CertificacaoCode::aprovadas() const {
  // Looks at the results alone and ignores estado, so a rejected certification can still show, for
  // instance, 5 passed proofs.
  int n = 0;
  for (ProvaCode p : todasAsProvasCode())
    if (const ResultadoProvaCode *r = provas.achar(p); r && r->aprovado) ++n;
  return n;
}

int PrazosDaHomologacao::ms(int nominal) const {
  // Scales a nominal limit and rounds it to whole milliseconds, at least 1: with escala 0.01,
  // 35000 gives 350 and 20 gives 1 instead of 0, which would leave no time to wait.
  const double v = nominal * escala;
  return v < 1 ? 1 : int(v + 0.5);
}

PrazosDaHomologacao &CertificacaoDeModelo::prazos() {
  // One instance shared by the proofs. The scale is read at each call of ms, so changing it during
  // a run affects the waits that start afterwards.
  static PrazosDaHomologacao p;
  return p;
}

// ---------------------------------------------------------------- record

static QString textoDoTipo(ProviderKind k) { return nomeDe(k); }

QString CertificacaoDeModelo::assinaturaAmbiente(const QString &modelo, const ProviderProfile &perfil,
                                                 const QString &versaoRuntime) {
  // The fingerprint of what a certification is valid for. Any change to a value in this object
  // gives another hash, and avaliar then stops accepting the stored approval. Trimming, and
  // lowering the case of the endpoint, keep mere differences of spelling from doing that. An
  // absent preset counts as an empty one.
  const Json doc{{"contrato", 1},
                 {"provedor", json::u8(perfil.id)},
                 {"preset", json::u8(perfil.presetId.value_or(QString()))},
                 {"tipo", json::u8(textoDoTipo(perfil.kind))},
                 {"modelo", json::u8(modelo.trimmed())},
                 {"runtime", json::u8(perfil.usaContaOficial() ? perfil.runtimeId : u"http"_s)},
                 {"versao_runtime", json::u8(versaoRuntime.trimmed())},
                 {"sistema", "windows"},
                 {"endpoint", json::u8(perfil.baseUrl.trimmed().toLower())}};
  const std::string texto = json::texto(doc);
  return QString::fromLatin1(
      QCryptographicHash::hash(QByteArrayView(texto.data(), qsizetype(texto.size())), QCryptographicHash::Sha256)
          .toHex());
}

static const Json *entradaDoModelo(const Json &info, const QString &modelo) {
  // The key must match exactly. The returned pointer leads into info and holds only while that
  // object lives unchanged.
  if (!info.is_object()) return nullptr;
  auto it = info.find(json::u8(modelo));
  if (it == info.end() || !it->is_object()) return nullptr;
  return &*it;
}

static std::optional<QDateTime> lerQuando(const Json &v) {
  if (!v.is_string()) return std::nullopt;
  const QString s = QString::fromStdString(v.get<std::string>());
  // Tries the form that _gravar writes first, then the one without milliseconds. A date that fits
  // neither is dropped, and the record is still used without it.
  QDateTime t = QDateTime::fromString(s, Qt::ISODateWithMs);
  if (!t.isValid()) t = QDateTime::fromString(s, Qt::ISODate);
  if (!t.isValid()) return std::nullopt;
  return t.toUTC();
}

ProvasCode CertificacaoDeModelo::_lerProvas(const Json &valor) {
  ProvasCode provas;
  if (!valor.is_object()) return provas;
  // Goes by the known proofs, so unknown keys are ignored and absent ones stay absent instead of
  // becoming failed entries.
  for (ProvaCode p : todasAsProvasCode()) {
    auto it = valor.find(json::u8(nomeDe(p)));
    if (it == valor.end() || !it->is_object()) continue;
    const Json &o = *it;
    auto a = o.find("aprovado");
    ResultadoProvaCode r;
    // Only a JSON true passes; "true" as text or 1 counts as not approved.
    r.aprovado = a != o.end() && a->is_boolean() && a->get<bool>();
    r.detalhe = json::comoTexto(o, "detalhe", QString());
    provas.definir(p, r);
  }
  return provas;
}

CertificacaoCode CertificacaoDeModelo::avaliar(const ProviderProfile &perfil, const QString &modelo,
                                               const QString &assinaturaEsperada) {
  // Static because entrada is a reference that may refer to it for the rest of the method.
  static const Json vazio = Json::object();
  const Json *achada = entradaDoModelo(perfil.modelInfo, modelo);
  const Json &entrada = achada ? *achada : vazio;
  CertificacaoCode c;
  if (auto it = entrada.find("certificacao_code"); it != entrada.end() && it->is_object()) {
    const Json &cc = *it;
    const QString estado = json::comoTexto(cc, "estado", QString());
    auto q = cc.find("quando");
    const std::optional<QDateTime> quando = q == cc.end() ? std::nullopt : lerQuando(*q);
    auto pv = cc.find("provas");
    const ProvasCode provas = pv == cc.end() ? ProvasCode{} : _lerProvas(*pv);
    CertificacaoCode lida;
    lida.quando = quando;
    lida.provas = provas;
    // Provisional: completa demands the approved state, so it is set to ask about the proofs
    // alone. The branches below replace it where the stored record says otherwise.
    lida.estado = EstadoCertificacaoCode::aprovado;
    const bool seis = lida.completa();
    if (estado == u"aprovado") {
      if (seis) {
        const QString guardada = json::comoTexto(cc, "assinatura_ambiente", QString());
        // An empty expected signature skips the comparison. With one given, a record that has no
        // signature differs from it and drops to declarado too, so the proofs have to run again
        // for this environment.
        if (!assinaturaEsperada.isEmpty() && guardada != assinaturaEsperada) {
          lida.estado = EstadoCertificacaoCode::declarado;
          lida.motivo = u"A homologação pertence a outro ambiente ou versão do cliente."_s;
        } else {
          lida.motivo = u"Matriz Code completa comprovada neste ambiente."_s;
        }
      } else {
        // An approval with, say, five passed proofs is not discarded but lowered to a mere
        // declaration.
        lida.estado = EstadoCertificacaoCode::declarado;
        lida.motivo = u"A aprovação antiga não contém as seis provas exigidas."_s;
      }
      return lida;
    }
    // Any other stored state falls through to the "tools" flag below, as if no certification had
    // been recorded.
    if (estado == u"reprovado") {
      lida.estado = EstadoCertificacaoCode::reprovado;
      lida.motivo = json::comoTexto(cc, "motivo", u"A sonda não recebeu tool calling."_s);
      return lida;
    }
  }
  auto tools = entrada.find("tools");
  // Without a usable record, the provider's own statement decides: false is enough to reject,
  // while true gives only declarado because nothing has been tried yet.
  if (tools != entrada.end() && tools->is_boolean()) {
    if (!tools->get<bool>()) {
      c.estado = EstadoCertificacaoCode::reprovado;
      c.motivo = u"O provedor declarou que este modelo não usa ferramentas."_s;
    } else {
      c.estado = EstadoCertificacaoCode::declarado;
      c.motivo = u"O servidor declarou ferramentas, mas a sonda ainda não rodou."_s;
    }
    return c;
  }
  c.estado = EstadoCertificacaoCode::desconhecido;
  c.motivo = u"Ainda não foi comprovado que este modelo chama ferramentas."_s;
  return c;
}

CertificacaoCode CertificacaoDeModelo::_gravar(ProviderProfile &perfil, const QString &modelo,
                                               EstadoCertificacaoCode estado, const QString &motivo,
                                               const QString &assinatura, const ProvasCode &provas,
                                               const QString &versaoRuntime) {
  const QDateTime agora = QDateTime::currentDateTimeUtc();
  // Works on a copy and puts it back at the end. A modelInfo that is not an object is replaced by
  // a new one, while entries of other models are kept.
  Json info = perfil.modelInfo.is_object() ? perfil.modelInfo : Json::object();
  const std::string chave = json::u8(modelo);
  Json entrada = Json::object();
  // Starts from the model's present entry, so fields such as tools and context_window survive;
  // only certificacao_code is replaced, as a whole.
  if (auto it = info.find(chave); it != info.end() && it->is_object()) entrada = *it;

  Json saida{{"estado", json::u8(nomeDe(estado))},
             {"motivo", json::u8(motivo)},
             {"quando", json::u8(agora.toString(Qt::ISODateWithMs))}};
  // Without a signature no environment is stored either, and avaliar accepts such an approval only
  // when it is given no expected signature.
  if (!assinatura.isEmpty()) {
    saida["assinatura_ambiente"] = json::u8(assinatura);
    Json ambiente{{"contrato", 1},
                  {"sistema", "windows"},
                  {"runtime", json::u8(perfil.usaContaOficial() ? perfil.runtimeId : nomeDe(perfil.kind))}};
    if (!versaoRuntime.trimmed().isEmpty()) ambiente["versao_runtime"] = json::u8(versaoRuntime.trimmed());
    saida["ambiente"] = std::move(ambiente);
  }
  // An empty set leaves the key out; avaliar reads that as no proofs at all.
  if (!provas.empty()) {
    Json p = Json::object();
    for (const auto &[k, v] : provas) p[json::u8(nomeDe(k))] = v.toJson();
    saida["provas"] = std::move(p);
  }
  entrada["certificacao_code"] = std::move(saida);
  info[chave] = std::move(entrada);
  perfil.modelInfo = std::move(info);

  // Built from the arguments, not read back, so the caller gets the state just stored without the
  // check of the signature.
  CertificacaoCode c;
  c.estado = estado;
  c.motivo = motivo;
  c.quando = agora;
  c.provas = provas;
  return c;
}

// ---------------------------------------------------------------- rules

static QString base36(quint64 v) {
  // The loop below would give an empty text for 0. Otherwise digits are put in front, lowest
  // first: 71 gives z, then 1, hence "1z".
  if (v == 0) return u"0"_s;
  QString s;
  while (v) {
    const int d = int(v % 36);
    s.prepend(QChar(d < 10 ? '0' + d : 'a' + d - 10));
    v /= 36;
  }
  return s;
}

// A negative time counts as 0 and gives "vexora-0"; cast directly to quint64 it would become a
// huge number.
QString CertificacaoDeModelo::marcadorPara(qint64 us) { return u"vexora-"_s + base36(quint64(us < 0 ? 0 : us)); }

// The first 24 hex digits of the SHA-256, or 96 bits: short enough for a model to copy, and not
// something it could work out by guessing.
QString CertificacaoDeModelo::_desafio(const QString &texto) {
  return QString::fromLatin1(QCryptographicHash::hash(texto.toUtf8(), QCryptographicHash::Sha256).toHex().left(24));
}

// Digits only, an optional sign; what a stored number's text form must be
// to count as an integer.
static std::optional<qint64> inteiroEstrito(const QString &t) {
  // 20 characters are a sign and the 19 digits of the largest qint64. Within that length a value
  // can still overflow, such as 20 digits without a sign; toLongLong reports that through ok.
  if (t.isEmpty() || t.size() > 20) return std::nullopt;
  int i = 0;
  if (t[0] == u'+' || t[0] == u'-') i = 1;
  // Refuses a sign with no digits after it.
  if (i >= t.size()) return std::nullopt;
  for (int k = i; k < t.size(); ++k)
    if (t[k] < u'0' || t[k] > u'9') return std::nullopt;
  bool ok = false;
  const qint64 v = t.toLongLong(&ok);
  if (!ok) return std::nullopt;
  return v;
}

// Brings a value to text so that a model may send an argument as a number or as a string: 2 and
// "2" compare equal. Null becomes empty, which inteiroEstrito refuses.
static QString formaDeTexto(const Json &v) {
  if (v.is_string()) return QString::fromStdString(v.get<std::string>());
  if (v.is_null()) return {};
  return json::qtexto(v);
}

std::optional<PedidoFerramenta> CertificacaoDeModelo::_pedidoValido(const std::vector<PedidoFerramenta> &pedidos,
                                                                    int rodada, const QString &esperado) {
  // Exactly one request is accepted; two calls in one round fail even if one of them is right.
  if (pedidos.size() != 1) return std::nullopt;
  const PedidoFerramenta &p = pedidos.front();
  if (p.argumentosInvalidos || !p.argumentos.is_object()) return std::nullopt;
  if (p.nome != u"vexora_sonda_code") return std::nullopt;
  auto r = p.argumentos.find("rodada");
  auto v = p.argumentos.find("valor");
  if (r == p.argumentos.end() || v == p.argumentos.end()) return std::nullopt;
  // Strict on purpose: "1" passes for round 1, but 1.0, " 1" and "1a" do not.
  const std::optional<qint64> n = inteiroEstrito(formaDeTexto(*r));
  if (!n || *n != rodada) return std::nullopt;
  // Compared without trimming: the model has to return the value exactly as it was given.
  if (formaDeTexto(*v) != esperado) return std::nullopt;
  return p;
}

std::optional<qint64> CertificacaoDeModelo::_limiteContextoConfigurado(const ProviderProfile &perfil,
                                                                       const QString &modelo) {
  const Json *entrada = entradaDoModelo(perfil.modelInfo, modelo);
  if (!entrada) return std::nullopt;
  // context_window has priority. If it is absent, null or unusable, such as text with a unit,
  // context_length gets its turn.
  for (const char *chave : {"context_window", "context_length"}) {
    auto it = entrada->find(chave);
    if (it == entrada->end() || it->is_null()) continue;
    std::optional<qint64> n;
    if (it->is_number_integer()) n = json::comoInteiro(*it);
    else n = inteiroEstrito(formaDeTexto(*it).trimmed());
    // Zero, negative and excessive values count as not configured, which keeps the later
    // arithmetic and the size of the prompt within bounds.
    if (n && *n > 0 && *n <= kLimiteMaximo) return n;
  }
  return std::nullopt;
}

QString CertificacaoDeModelo::_contextoParaLimite(qint64 limite, const QString &marcador) {
  // Leaves room for the instruction and the answer: an eighth of the window, at least 8192. For
  // 128000 that is 16000, so the text gets 112000 characters.
  qint64 reserva = std::max<qint64>(limite / 8, 8192);
  // Caps the reserve at half the window, so a small limit cannot make the budget negative: for
  // 10000 the 8192 drops to 5000.
  reserva = std::min<qint64>(reserva, limite / 2);
  const QString cabeca = u"JANELA_MINIMA_COMPROVADA="_s + QString::number(kLimiteMinimo) + u"; LIMITE_CERTIFICADO="_s +
                         QString::number(limite) + u"; ORCAMENTO_ASCII_CONSERVADOR="_s +
                         QString::number(limite - reserva) + u'\n';
  const QString cauda = u"\nMARCADOR_FINAL="_s + marcador;
  // What remains for the head and the filler once the tail is counted, so head, filler and tail
  // together come to limite - reserva characters.
  const qint64 alvo = limite - reserva - cauda.size();
  QString texto;
  // The larger of the two, since a head longer than alvo is kept whole and the filler is then left
  // out.
  texto.reserve(qsizetype(std::max<qint64>(alvo, cabeca.size()) + cauda.size()));
  texto += cabeca;
  if (alvo > texto.size()) {
    // One pass straight into the reserved buffer: the 31-bit xorshift's state
    // in base 36, seven characters a chunk.
    const qsizetype inicio = texto.size();
    texto.resize(qsizetype(alvo));
    QChar *p = texto.data() + inicio;
    QChar *const fim = texto.data() + alvo;
    // A fixed start makes the filler the same for the same limit. It must not be 0, because
    // xorshift would then stay at 0 and repeat one chunk.
    quint32 s = 0x13579BDF;
    char pedaco[7];
    while (p < fim) {
      s ^= (s << 13) & 0x7FFFFFFF;
      s ^= s >> 17;
      s ^= (s << 5) & 0x7FFFFFFF;
      // Digits are filled from the right. Since the state stays below 2^31 and 36^6 is 2176782336,
      // the first of the seven characters comes out as 0.
      quint32 v = s;
      for (int i = 6; i >= 0; --i) {
        const int d = int(v % 36);
        pedaco[i] = char(d < 10 ? '0' + d : 'a' + d - 10);
        v /= 36;
      }
      // The second condition cuts the last chunk at the end of the buffer: with 3 places left, 3
      // of the 7 characters are written.
      for (int i = 0; i < 7 && p < fim; ++i) *p++ = QLatin1Char(pedaco[i]);
    }
  }
  texto += cauda;
  return texto;
}

FerramentaSpec CertificacaoDeModelo::ferramentaDeSonda() {
  FerramentaSpec f;
  f.nome = u"vexora_sonda_code"_s;
  f.descricao = u"Executa uma etapa descartável da homologação. Obedeça rodada e valor."_s;
  // The schema tells the model the shape, but _pedidoValido still checks what comes back, since a
  // provider may pass on arguments that break it.
  f.parametros = Json{{"type", "object"},
                      {"properties",
                       {{"rodada", {{"type", "integer"}, {"enum", Json::array({1, 2})}}}, {"valor", {{"type", "string"}}}}},
                      {"required", Json::array({"rodada", "valor"})}};
  return f;
}

ZadeOptions CertificacaoDeModelo::opcoesPadrao(const QString &conversa) {
  // Settings shared by the proofs: no search on the server, no code mode and no full access, so
  // that the answer depends on the model itself. opcoesDoRuntime starts from these and turns code
  // mode on.
  ZadeOptions o;
  o.thinking = u"auto"_s;
  o.modoWeb = u"auto"_s;
  o.pesquisaNoServidor = false;
  o.qb = false;
  o.modoCodigo = false;
  o.interno = true;
  o.conversa = conversa;
  o.acessoCompleto = false;
  return o;
}

QString CertificacaoDeModelo::_lerSeExiste(const QString &caminho) {
#ifdef Q_OS_UNIX
  // Opened without following a link and without waiting on a FIFO; then
  // only a regular file is read, and never past the cap.
  const QByteArray nativo = QFile::encodeName(caminho);
  // Every failure from here on gives an empty text, which the callers take as a file without the
  // marker.
  const int fd = ::open(nativo.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat st {};
  // Checked on the open descriptor and not on the path, so the file that was tested is the one
  // that is read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kTetoDoArquivo) {
    ::close(fd);
    return {};
  }
  // One byte beyond the cap, so that a file that grew after fstat shows itself by filling that
  // byte and is refused below.
  QByteArray dados(qsizetype(kTetoDoArquivo + 1), Qt::Uninitialized);
  qsizetype lidos = 0;
  while (lidos < dados.size()) {
    const ssize_t n = ::read(fd, dados.data() + lidos, size_t(dados.size() - lidos));
    if (n < 0) {
      // A signal interrupted the read before any data came; trying again loses nothing.
      if (errno == EINTR) continue;
      ::close(fd);
      return {};
    }
    // End of the file, possibly earlier than fstat said; what was read still counts.
    if (n == 0) break;
    lidos += n;
  }
  ::close(fd);
  if (lidos > kTetoDoArquivo) return {};
  dados.truncate(lidos);
  return QString::fromUtf8(dados);
#else
  const QFileInfo info(caminho);
  // Links and junctions are refused so that the text comes from the folder itself and not from a
  // place a link points to.
  if (info.isSymLink() || info.isJunction() || !info.isFile() || info.size() > kTetoDoArquivo) return {};
  QFile f(caminho);
  if (!f.open(QIODevice::ReadOnly)) return {};
  // Asks for one byte more than the cap, since the file may have grown after the size test.
  const QByteArray dados = f.read(kTetoDoArquivo + 1);
  if (dados.size() > kTetoDoArquivo) return {};
  return QString::fromUtf8(dados);
#endif
}

// ---------------------------------------------------------------- streams

namespace {

// Status 0 because at this point there is a message but no HTTP status to go with it.
QString legivel(const QString &texto) { return LlmTransport::humanError(0, texto); }

// Shared by the pump, which fills it, and the Inscricao, which empties it. falha is set before
// fim, and fim before the last notice, so whoever sees the end also sees its cause. aviso holds
// one callback, hence one waiter at a time.
struct EstadoDoFluxo {
  std::deque<LlmEvent> fila;
  bool fim = false;
  std::optional<QString> falha;
  std::function<void()> aviso;
  void avisar() {
    if (aviso) {
      // Calls a copy: the waiter may resume inside the call and clear aviso, which would destroy
      // the function while it is running.
      const auto a = aviso;
      a();
    }
  }
};

// Reads the stream on its own, so that a proof can stop listening at any
// moment; holds the stream until its producer has let go.
QCoro::Task<void> bombear(std::shared_ptr<FluxoLlm> fluxo, std::shared_ptr<EstadoDoFluxo> e) {
  QString falha;
  bool falhou = false;
  // Nobody awaits this task, so an exception that left it would reach no proof; each kind is
  // turned into a text in the shared state instead.
  try {
    for (;;) {
      std::optional<LlmEvent> ev = co_await fluxo->proximo();
      if (!ev) break;
      e->fila.push_back(std::move(*ev));
      e->avisar();
    }
  } catch (const LlmException &x) {
    falhou = true;
    falha = x.mensagem;
  } catch (const std::exception &x) {
    falhou = true;
    falha = QString::fromUtf8(x.what());
  } catch (...) {
    falhou = true;
    falha = u"Falha desconhecida do provedor."_s;
  }
  if (falhou) e->falha = falha;
  // Set after failure and normal end alike; without it a waiter would sit out its full time limit.
  e->fim = true;
  e->avisar();
}

class Inscricao {
public:
  explicit Inscricao(FluxoLlm fluxo)
      : _fluxo(std::make_shared<FluxoLlm>(std::move(fluxo))), _e(std::make_shared<EstadoDoFluxo>()) {
    // The task starts at once and runs on after the returned object is dropped. Both shared
    // pointers are passed in, so it may outlive this Inscricao.
    bombear(_fluxo, _e);
  }
  // Takes the callback away before cancelling, so a notice caused by the cancel finds no one to
  // wake. Leaving a proof early, by return or by throw, thus stops its stream.
  ~Inscricao() {
    _e->aviso = {};
    _fluxo->cancelar();
  }
  Inscricao(const Inscricao &) = delete;
  Inscricao &operator=(const Inscricao &) = delete;

  void cancelar() { _fluxo->cancelar(); }
  // Ended and fully read: events that came before the end must be taken out first. The loops over
  // tirar depend on this to not lose the last ones.
  bool fim() const { return _e->fila.empty() && _e->fim; }
  // Tells that the producer is done, even with events still queued; the cancel proof needs that,
  // because such a stream can no longer be cancelled.
  bool fechado() const { return _e->fim; }
  const std::optional<QString> &falha() const { return _e->falha; }
  std::optional<LlmEvent> tirar() {
    if (_e->fila.empty()) return std::nullopt;
    LlmEvent ev = std::move(_e->fila.front());
    _e->fila.pop_front();
    return ev;
  }

  // True when an event is waiting or the stream closed within `ms`.
  QCoro::Task<bool> esperar(int ms) {
    // A copy of its own keeps the state alive while the coroutine is suspended.
    auto e = _e;
    if (!e->fila.empty() || e->fim) co_return true;
    const std::function<void(QObject *, Espera::Chegou)> ligar = [e](QObject *ctx, Espera::Chegou chegou) {
      // The guarded pointer keeps a late event from signalling a wait whose context object is
      // already gone.
      e->aviso = [vivo = QPointer<QObject>(ctx), chegou] {
        if (vivo) chegou();
      };
    };
    // Covers an event that comes between the test above and the setting of the callback, which
    // would otherwise give no notice.
    const std::function<bool()> pronto = [e] { return !e->fila.empty() || e->fim; };
    Espera espera(QCoreApplication::instance(), ms, ligar, pronto);
    const bool chegou = co_await espera;
    // The callback belongs to this wait; left in place it would be called for later events that no
    // one awaits.
    e->aviso = {};
    co_return chegou;
  }

  // True when the stream closed within `ms`; events meanwhile are dropped.
  QCoro::Task<bool> esperarFechar(int ms) {
    QElapsedTimer t;
    t.start();
    for (;;) {
      // Queued events must go first, or esperar would return at once and the loop would spin until
      // the limit.
      _e->fila.clear();
      if (_e->fim) co_return true;
      // An event wakes esperar as well, so the time left is worked out again on each pass and the
      // limit holds for the whole wait.
      const qint64 resta = ms - t.elapsed();
      if (resta <= 0) co_return false;
      const bool chegou = co_await esperar(int(resta));
      // The end is looked at once more, since the stream may close just as the limit runs out.
      if (!chegou && !_e->fim) co_return false;
    }
  }

private:
  std::shared_ptr<FluxoLlm> _fluxo;
  std::shared_ptr<EstadoDoFluxo> _e;
};

// One turn of the event loop, for an end already under way.
QCoro::Task<void> umaVolta() {
  // The callback is never connected to anything, so the wait ends through its limit of 0 ms, after
  // the event loop has had its chance to run.
  const std::function<void(QObject *, Espera::Chegou)> ligar = [](QObject *, Espera::Chegou) {};
  Espera espera(QCoreApplication::instance(), 0, ligar);
  co_await espera;
}

const QString kSemSilencio = u"O provedor ficou 35 s sem enviar nada."_s;

std::vector<OutMessage> umaMensagem(const QString &texto) {
  std::vector<OutMessage> m;
  m.emplace_back(u"user"_s, texto);
  return m;
}

// The call of the transport; a failure before any stream is a failed stream.
FluxoLlm chamar(const std::shared_ptr<LlmTransport> &t, const QString &chave, std::vector<OutMessage> mensagens,
                const QString &modelo, const ZadeOptions &o, const PerfilDoTransporte &perfil,
                std::optional<QString> sistema, std::vector<FerramentaSpec> ferramentas = {}) {
  return t->zade(chave, std::move(mensagens), modelo, o, perfil, std::move(sistema), std::nullopt,
                 std::move(ferramentas));
}

} // namespace

// ---------------------------------------------------------------- proofs

QCoro::Task<_RespostaDaProva> CertificacaoDeModelo::_respostaCurta(QString chave, std::vector<OutMessage> mensagens,
                                                                   QString modelo, PerfilDoTransporte perfil,
                                                                   std::shared_ptr<LlmTransport> transporte,
                                                                   ZadeOptions options) {
  // Reports no error: a failed start, a silence or a broken stream just leaves the fields as far
  // as they got. Callers must therefore judge by delta, terminou and texto together.
  _RespostaDaProva r;
  std::unique_ptr<Inscricao> s;
  try {
    s = std::make_unique<Inscricao>(chamar(transporte, chave, std::move(mensagens), modelo, options, perfil, std::nullopt));
  } catch (...) {
    co_return r;
  }
  for (;;) {
    // The limit is for silence, not for the answer: it starts again after each wait, so a slow but
    // steady stream may take longer than 35 s.
    const bool chegou = co_await s->esperar(prazos().ms(35000));
    if (!chegou) break;
    for (;;) {

      // Declared apart: GCC 12 miscompiles declarations in a coroutine's conditions.

      std::optional<LlmEvent> ev = s->tirar();

      if (!ev) break;
      if (ev->type == u"delta") {
        r.texto += ev->text;
        r.delta = true;
      } else if (ev->type == u"done") {
        r.terminou = true;
      }
    }
    // Comes after the queue is drained, so the last delta and the done event are counted even if
    // the stream closed with them.
    if (s->fim()) break;
  }
  co_return r;
}

QCoro::Task<_RodadaFerramentas> CertificacaoDeModelo::_coletarRodadaFerramentas(
    QString chave, QString conversa, std::vector<OutMessage> mensagens, QString modelo, PerfilDoTransporte perfil,
    std::shared_ptr<LlmTransport> transporte) {
  // Unlike _respostaCurta, this throws on silence and on a broken stream. An error event is only
  // noted in erro, because the caller first looks at whether a valid request came too.
  _RodadaFerramentas r;
  std::vector<FerramentaSpec> ferramentas{ferramentaDeSonda()};
  Inscricao s(chamar(transporte, chave, std::move(mensagens), modelo, opcoesPadrao(conversa), perfil,
                     u"Homologação descartável. Use apenas a ferramenta oferecida e respeite o protocolo de duas "
                     u"rodadas."_s,
                     std::move(ferramentas)));
  for (;;) {
    const bool chegou = co_await s.esperar(prazos().ms(35000));
    if (!chegou) throw LlmException(kSemSilencio);
    for (;;) {


      std::optional<LlmEvent> ev = s.tirar();

      if (!ev) break;
      if (ev->type == u"ferramentas") {
        // A later event of this type replaces the former, so the requests and blocks kept belong
        // to the same event.
        r.pedidos = std::move(ev->pedidos);
        r.blocos = std::move(ev->blocos);
      } else if (ev->type == u"error") {
        r.erro = ev->error && !ev->error->isEmpty() ? *ev->error : u"O provedor devolveu erro na ferramenta."_s;
      }
    }
    if (s.fim()) break;
  }
  // Thrown after the loop, once the queued events have been read; requests from a stream that
  // broke are not used.
  if (s.falha()) throw LlmException(*s.falha());
  co_return r;
}

static OutMessage resultadoDaSonda(const PedidoFerramenta &p, const Json &texto) {
  // The answer in the form a real tool gives it. The id has to be the one of the request, so that
  // the provider can match the two.
  OutMessage m(u"tool"_s, QString());
  RespostaFerramenta r;
  r.id = p.id;
  r.nome = p.nome;
  r.ok = true;
  r.texto = json::qtexto(texto);
  m.respostas.push_back(std::move(r));
  return m;
}

QCoro::Task<ResultadoProvaCode> CertificacaoDeModelo::_provarCicloCompletoDeFerramentas(
    QString chave, QString marcador, QString modelo, PerfilDoTransporte perfil,
    std::shared_ptr<LlmTransport> transporte) {
  // A transport may lack tool support altogether or refuse it for this profile and model; both
  // fail here without a call to the provider.
  auto *comFerramentas = dynamic_cast<TransporteDeFerramentas *>(transporte.get());
  if (!comFerramentas || !comFerramentas->suportaFerramentas(perfil, modelo))
    co_return ResultadoProvaCode{false, u"O transporte não implementa tool calling."_s};
  // The values form a chain: the first derives from the marker and the second from the first. The
  // opening message holds neither, so the model can return them only by reading the results it was
  // sent.
  const QString desafio1 = _desafio(marcador + u":primeira-execucao"_s);
  const QString desafio2 = _desafio(marcador + u":"_s + desafio1 + u":segunda-execucao"_s);
  std::vector<OutMessage> conversa = umaMensagem(
      u"Inicie uma prova em duas rodadas. Na primeira, chame vexora_sonda_code com rodada=1 e valor="_s + marcador +
      u". Depois de receber o resultado executado, chame a mesma ferramenta com rodada=2 e o valor proximo_desafio "
      u"devolvido. Depois do segundo resultado, responda somente com o comprovante_final devolvido."_s);
  QString falha;
  try {
    const _RodadaFerramentas r1 =
        co_await _coletarRodadaFerramentas(chave, marcador + u"-ferramenta-1"_s, conversa, modelo, perfil, transporte);
    const std::optional<PedidoFerramenta> p1 = _pedidoValido(r1.pedidos, 1, marcador);
    if (!p1)
      co_return ResultadoProvaCode{
          false, r1.erro.isEmpty() ? u"A primeira rodada não pediu a ferramenta com os argumentos esperados."_s : r1.erro};
    // The model's own turn goes back with its requests and blocks before the result; a tool result
    // with no request ahead of it is refused by common chat APIs.
    OutMessage a1(u"assistant"_s, QString());
    a1.pedidos = r1.pedidos;
    a1.blocos = r1.blocos;
    conversa.push_back(std::move(a1));
    conversa.push_back(
        resultadoDaSonda(*p1, Json{{"rodada_executada", 1}, {"proximo_desafio", json::u8(desafio1)}}));

    const _RodadaFerramentas r2 =
        co_await _coletarRodadaFerramentas(chave, marcador + u"-ferramenta-2"_s, conversa, modelo, perfil, transporte);
    const std::optional<PedidoFerramenta> p2 = _pedidoValido(r2.pedidos, 2, desafio1);
    // The second call must carry the value from the first result and a new id; a repeated id would
    // mean the first call was sent again.
    if (!p2 || p2->id == p1->id)
      co_return ResultadoProvaCode{
          false, r2.erro.isEmpty() ? u"A segunda rodada não consumiu o retorno executado da primeira."_s : r2.erro};
    OutMessage a2(u"assistant"_s, QString());
    a2.pedidos = r2.pedidos;
    a2.blocos = r2.blocos;
    conversa.push_back(std::move(a2));
    conversa.push_back(
        resultadoDaSonda(*p2, Json{{"rodada_executada", 2}, {"comprovante_final", json::u8(desafio2)}}));

    // No tool is offered in this last call, so the model has to end in plain text.
    const _RespostaDaProva fim = co_await _respostaCurta(chave, conversa, modelo, perfil, transporte,
                                                         opcoesPadrao(marcador + u"-ferramenta-final"_s));
    // Text and a proper end are both needed, and apart from outer spaces the answer must be the
    // second value alone.
    const bool passou = fim.delta && fim.terminou && fim.texto.trimmed() == desafio2;
    co_return ResultadoProvaCode{
        passou, passou ? u"Duas rodadas foram executadas, devolvidas ao modelo e finalizadas com comprovante."_s
                       : u"O modelo não finalizou com o comprovante produzido pela segunda execução."_s};
  } catch (const LlmException &e) {
    falha = e.mensagem;
  } catch (const std::exception &e) {
    falha = QString::fromUtf8(e.what());
  }
  co_return ResultadoProvaCode{false, u"O ciclo de ferramentas falhou: "_s + legivel(falha)};
}

QCoro::Task<ResultadoProvaCode> CertificacaoDeModelo::_provarTimeoutReal(QString chave, QString modelo,
                                                                         PerfilDoTransporte perfil,
                                                                         std::shared_ptr<LlmTransport> transporte,
                                                                         ZadeOptions options,
                                                                         std::optional<QString> sistema) {
  // A pointer so that the stream can be started inside the try and used after it. Returning at any
  // later point destroys it and cancels the stream.
  std::unique_ptr<Inscricao> s;
  try {
    s = std::make_unique<Inscricao>(chamar(transporte, chave,
                                           umaMensagem(u"Inicie uma resposta longa e contínua. Não conclua antes de "
                                                       u"receber um cancelamento do cliente."_s),
                                           modelo, options, perfil, sistema));
  } catch (const LlmException &e) {
    co_return ResultadoProvaCode{false, u"A prova de timeout falhou: "_s + legivel(e.mensagem)};
  } catch (const std::exception &e) {
    co_return ResultadoProvaCode{false, u"A prova de timeout falhou: "_s + legivel(QString::fromUtf8(e.what()))};
  }
  // The deadline (3 s) and the cancel it starts (5 s) both fit in the
  // proof's own bound of 9 s.
  const int prazo = prazos().ms(3000);
  QElapsedTimer relogio;
  relogio.start();
  for (;;) {
    const qint64 resta = prazo - relogio.elapsed();
    if (resta <= 0) break;
    // The result is not needed: the loop looks at the clock, the queue and the end by itself.
    co_await s->esperar(int(resta));
    for (;;) {


      std::optional<LlmEvent> ev = s->tirar();

      if (!ev) break;
      // The proof needs a stream that is still open at the deadline; an error before it would make
      // the later cancel meaningless.
      if (ev->type == u"error")
        co_return ResultadoProvaCode{false, u"O stream falhou antes do deadline: "_s +
                                                legivel(ev->error ? *ev->error : QString())};
    }
    // A stream that ended by itself fails as well, even with a complete answer, since there is
    // nothing left to cancel.
    if (s->fim()) {
      if (s->falha()) co_return ResultadoProvaCode{false, u"O stream falhou antes do deadline: "_s + legivel(*s->falha())};
      co_return ResultadoProvaCode{false, u"O stream terminou antes do deadline controlado."_s};
    }
  }
  QElapsedTimer cancelamento;
  cancelamento.start();
  // The clock starts before the cancel, so the time that the call itself takes is counted too.
  s->cancelar();
  const bool fechou = co_await s->esperarFechar(prazos().ms(5000));
  const qint64 levou = cancelamento.elapsed();
  // Measured a second time because closing may be noticed late, when the event loop was busy.
  if (!fechou || levou > prazos().ms(5000))
    co_return ResultadoProvaCode{false, u"O deadline disparou, mas não cancelou o stream: "_s +
                                            legivel(u"O cancelamento passou de 5 s."_s)};
  co_return ResultadoProvaCode{true, u"Deadline de "_s + QString::number(3000) + u" ms disparou e cancelou o stream em "_s +
                                         QString::number(levou) + u" ms."_s};
}

QCoro::Task<ResultadoProvaCode> CertificacaoDeModelo::_provarContextoLongo(QString chave, std::optional<qint64> limite,
                                                                           QString marcador, QString modelo,
                                                                           PerfilDoTransporte perfil,
                                                                           std::shared_ptr<LlmTransport> transporte) {
  // A limit below kLimiteMinimo is refused before the long text is built or sent.
  if (!limite || *limite < kLimiteMinimo)
    co_return ResultadoProvaCode{false, u"Configure context_window/context_length antes da homologação."_s};
  qsizetype tamanho = 0;
  std::vector<OutMessage> mensagens;
  {
    QString texto = _contextoParaLimite(*limite, marcador);
    // Taken before the instruction is added, so the reported size is that of the filled context;
    // the instruction uses part of the reserve.
    tamanho = texto.size();
    texto += u"\nResponda somente "_s + marcador + u'.';
    // Moved along rather than copied, since the text can be nearly as long as the configured
    // window.
    mensagens.emplace_back(u"user"_s, std::move(texto));
  }
  const _RespostaDaProva r = co_await _respostaCurta(chave, std::move(mensagens), modelo, perfil, transporte,
                                                     opcoesPadrao(marcador + u"-contexto-"_s + QString::number(*limite)));
  if (r.delta && r.terminou && r.texto.trimmed() == marcador)
    co_return ResultadoProvaCode{true, u"Janela mínima declarada de "_s + QString::number(*limite) +
                                           u" tokens preservou o marcador com "_s + QString::number(tamanho) +
                                           u" caracteres ASCII conservadores."_s};
  co_return ResultadoProvaCode{false, u"O limite configurado de "_s + QString::number(*limite) +
                                          u" tokens não foi comprovado."_s};
}

QCoro::Task<ResultadoProvaCode> CertificacaoDeModelo::_provarRetomadaPersistida(
    QString chave, QString marcador, QString modelo, PerfilDoTransporte perfil,
    std::shared_ptr<LlmTransport> transporte) {
  // The folder is removed together with this object, so it has to live until both calls are over.
  auto pasta = std::make_unique<QTemporaryDir>(
      QDir(Pastas::atuais().temporaria).filePath(u"vexora-homologacao-retomada-XXXXXX"_s));
  // Thrown ahead of the try below, so it reaches whoever awaits the proof instead of becoming a
  // failed result.
  if (!pasta->isValid())
    throw std::runtime_error("Não foi possível criar a pasta temporária da retomada: " +
                             pasta->errorString().toStdString());
  const QString primeira = u"Memorize o código "_s + marcador + u" e responda apenas CONFIRMADO."_s;
  QString falha;
  try {
    const _RespostaDaProva r1 = co_await _respostaCurta(chave, umaMensagem(primeira), modelo, perfil, transporte,
                                                        opcoesPadrao(marcador + u"-instancia-original"_s));
    // Without the confirmation there is no state worth storing, so the second call is not made.
    if (!r1.terminou || r1.texto.trimmed() != u"CONFIRMADO")
      co_return ResultadoProvaCode{false, u"A instância original não confirmou o estado a persistir."_s};
    const QString caminho = QDir(pasta->path()).filePath(u"historico.json"_s);
    {
      const Json historico = Json::array({Json{{"role", "user"}, {"text", json::u8(primeira)}},
                                          Json{{"role", "assistant"}, {"text", json::u8(r1.texto)}}});
      // The inner block closes the file before it is read again. A short write or a failed flush
      // counts as an error, so that a full disk is not blamed on the model.
      QFile f(caminho);
      const std::string texto = json::texto(historico);
      if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
          f.write(texto.data(), qint64(texto.size())) != qint64(texto.size()) || !f.flush())
        throw std::runtime_error("Não foi possível gravar o histórico: " + f.errorString().toStdString());
    }
    std::optional<Json> lido;
    {
      // Read back from the disk on purpose: the second request is built from what was stored, not
      // from what is still in memory.
      QFile f(caminho);
      if (f.open(QIODevice::ReadOnly)) lido = json::ler(f.readAll().toStdString());
    }
    if (!lido || !lido->is_array())
      co_return ResultadoProvaCode{false, u"O histórico persistido ficou ilegível."_s};
    std::vector<OutMessage> conversa;
    for (const Json &m : *lido)
      if (m.is_object()) conversa.emplace_back(json::comoTexto(m, "role", QString()), json::comoTexto(m, "text", QString()));
    // The new question does not name the code. Among the messages it stands only in the history
    // that came from the file.
    conversa.emplace_back(u"user"_s, u"Após esta reconexão, responda somente com o código memorizado."_s);
    const _RespostaDaProva r2 = co_await _respostaCurta(chave, std::move(conversa), modelo, perfil, transporte,
                                                        opcoesPadrao(marcador + u"-nova-instancia"_s));
    const bool passou = r2.delta && r2.terminou && r2.texto.trimmed() == marcador;
    co_return ResultadoProvaCode{passou, passou
                                             ? u"Histórico persistido foi recarregado por uma nova requisição independente."_s
                                             : u"A nova requisição não recuperou o estado persistido."_s};
  } catch (const LlmException &e) {
    falha = e.mensagem;
  } catch (const std::exception &e) {
    falha = QString::fromUtf8(e.what());
  }
  co_return ResultadoProvaCode{false, u"A retomada persistida falhou: "_s + legivel(falha)};
}

QCoro::Task<ResultadoProvaCode> CertificacaoDeModelo::_provarCancelamento(QString chave, QString modelo,
                                                                          PerfilDoTransporte perfil,
                                                                          std::shared_ptr<LlmTransport> transporte,
                                                                          ZadeOptions options,
                                                                          std::optional<QString> sistema) {
  // The proof has three steps: wait until the stream shows activity, make sure it is still open,
  // then cancel it and time how long it takes to close.
  const QString prefixo = u"Cancelamento falhou: "_s;
  std::unique_ptr<Inscricao> s;
  try {
    s = std::make_unique<Inscricao>(chamar(transporte, chave,
                                           umaMensagem(u"Conte lentamente de 1 a 200, um número por linha."_s), modelo,
                                           options, perfil, sistema));
  } catch (const LlmException &e) {
    co_return ResultadoProvaCode{false, prefixo + legivel(e.mensagem)};
  } catch (const std::exception &e) {
    co_return ResultadoProvaCode{false, prefixo + legivel(QString::fromUtf8(e.what()))};
  }
  bool atividade = false;
  QElapsedTimer relogio;
  relogio.start();
  const int prazo = prazos().ms(35000);
  while (!atividade) {
    const qint64 resta = prazo - relogio.elapsed();
    // The limit covers the whole wait for a first event; at scale 1 a stream that stays silent for
    // 35 s fails.
    if (resta <= 0) co_return ResultadoProvaCode{false, prefixo + legivel(u"Nenhuma atividade em 35 s."_s)};
    co_await s->esperar(int(resta));
    for (;;) {


      std::optional<LlmEvent> ev = s->tirar();

      if (!ev) break;
      if (ev->type == u"error") co_return ResultadoProvaCode{false, prefixo + legivel(ev->error ? *ev->error : QString())};
      // Any event but done or error will do, reasoning or an action as much as text. done is left
      // out because it announces the end.
      if (ev->type != u"done") {
        atividade = true;
        break;
      }
    }
    // Tested only when nothing was found, so a stream that sent an event and closed goes on to the
    // more exact check below.
    if (!atividade && s->fim()) {
      if (s->falha()) co_return ResultadoProvaCode{false, prefixo + legivel(*s->falha())};
      co_return ResultadoProvaCode{false, prefixo + legivel(u"O stream terminou sem atividade cancelável."_s)};
    }
  }
  // Gives an end that is already on its way the chance to be recorded. Without this turn, a short
  // answer that had just finished could pass as cancelled.
  co_await umaVolta();
  if (s->fechado()) co_return ResultadoProvaCode{false, u"O stream terminou antes de receber o cancelamento."_s};
  QElapsedTimer cancelamento;
  cancelamento.start();
  s->cancelar();
  const bool fechou = co_await s->esperarFechar(prazos().ms(5000));
  const qint64 levou = cancelamento.elapsed();
  if (!fechou) co_return ResultadoProvaCode{false, prefixo + legivel(u"O cancelamento passou de 5 s."_s)};
  // The stream closed, but the pass still depends on the measured time: 4999 ms passes and 5000
  // does not at scale 1.
  co_return ResultadoProvaCode{levou < prazos().ms(5000), u"Stream cancelado em "_s + QString::number(levou) + u" ms."_s};
}

// ---------------------------------------------------------------- the run over a model API

static QString marcadorAgora() {
  // Microseconds since the epoch, so runs started at different moments get different markers and
  // an old answer does not fit a new run.
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  return CertificacaoDeModelo::marcadorPara(us.count());
}

QCoro::Task<CertificacaoCode> CertificacaoDeModelo::sondarCompleta(QString chave, QString modelo,
                                                                   ProviderProfile &perfil,
                                                                   std::shared_ptr<LlmTransport> transporte) {
  // perfil is a reference used again at the end, so the caller must keep it alive until the task
  // is done. Signature, limit and transport profile are taken now and describe the state at the
  // start of the run.
  const QString assinatura = assinaturaAmbiente(modelo, perfil);
  const QString marcador = marcadorAgora();
  const PerfilDoTransporte p = PerfilDoTransporte::deJson(perfil.toJson());
  const std::optional<qint64> limite = _limiteContextoConfigurado(perfil, modelo);
  ProvasCode provas;

  const ResultadoProvaCode ferramentas =
      co_await _provarCicloCompletoDeFerramentas(chave, marcador, modelo, p, transporte);
  provas.definir(ProvaCode::ferramentas, ferramentas);
  // Tool use is the gate: without it the verdict is certain, so the five other proofs are spared
  // and the record holds this one result.
  if (!ferramentas.aprovado)
    co_return _gravar(perfil, modelo, EstadoCertificacaoCode::reprovado, ferramentas.detalhe, assinatura, provas);

  const _RespostaDaProva s = co_await _respostaCurta(
      chave, umaMensagem(u"Responda somente com "_s + marcador + u", sem pontuação."_s), modelo, p, transporte,
      opcoesPadrao());
  // Judges only that text and an end came through; whether the text equals the marker does not
  // matter to this proof.
  const bool fluiu = s.delta && s.terminou;
  provas.definir(ProvaCode::streaming,
                 {fluiu, fluiu ? u"Streaming entregou conteúdo e término."_s
                               : u"Streaming não entregou delta e término de forma íntegra."_s});

  // From here on a failure stops nothing: the remaining proofs still run, so the record shows the
  // whole picture.
  const ResultadoProvaCode timeout = co_await _provarTimeoutReal(chave, modelo, p, transporte, opcoesPadrao(), std::nullopt);
  provas.definir(ProvaCode::timeout, timeout);
  const ResultadoProvaCode contexto = co_await _provarContextoLongo(chave, limite, marcador, modelo, p, transporte);
  provas.definir(ProvaCode::contextoLongo, contexto);
  const ResultadoProvaCode retomada = co_await _provarRetomadaPersistida(chave, marcador, modelo, p, transporte);
  provas.definir(ProvaCode::retomada, retomada);
  const ResultadoProvaCode cancelamento =
      co_await _provarCancelamento(chave, modelo, p, transporte, opcoesPadrao(), std::nullopt);
  provas.definir(ProvaCode::cancelamento, cancelamento);

  // By now the set has an entry for each of the six proofs, so approval here agrees with what
  // completa demands when the record is read.
  bool todas = true;
  for (const auto &[k, v] : provas) todas = todas && v.aprovado;
  if (todas)
    co_return _gravar(perfil, modelo, EstadoCertificacaoCode::aprovado, u"Matriz Code completa aprovada."_s, assinatura,
                      provas);
  co_return _gravar(perfil, modelo, EstadoCertificacaoCode::reprovado, u"Uma ou mais provas da matriz Code falharam."_s,
                    assinatura, provas);
}

// ---------------------------------------------------------------- the run over a vendor tool

static const QString kSistemaDoRuntime =
    u"Homologacao descartavel do Vexora. Trabalhe somente na pasta atual e conclua a tarefa pedida."_s;

static ZadeOptions opcoesDoRuntime(const QString &pasta, const QString &conversa) {
  // The client works with its own tools, hence code mode and a folder, yet without full access.
  ZadeOptions o = CertificacaoDeModelo::opcoesPadrao(conversa);
  o.modoCodigo = true;
  o.pasta = pasta;
  o.acessoCompleto = false;
  return o;
}

QCoro::Task<_RespostaRuntime> CertificacaoDeModelo::_respostaRuntimeOficial(QString conversa, QString prompt,
                                                                            QString modelo, PerfilDoTransporte perfil,
                                                                            std::shared_ptr<LlmTransport> transporte,
                                                                            QString pasta) {
  // Errors are returned in erro rather than thrown, because the caller also looks at the files,
  // and they may be right even when the stream was not.
  _RespostaRuntime r;
  std::unique_ptr<Inscricao> s;
  try {
    // The key is empty: none is passed on for a vendor client.
    s = std::make_unique<Inscricao>(chamar(transporte, QString(), umaMensagem(prompt), modelo,
                                           opcoesDoRuntime(pasta, conversa), perfil, kSistemaDoRuntime));
  } catch (const LlmException &e) {
    r.erro = legivel(e.mensagem);
    co_return r;
  } catch (const std::exception &e) {
    r.erro = legivel(QString::fromUtf8(e.what()));
    co_return r;
  }
  for (;;) {
    // Longer than the 35 s of the direct calls, as the client may work silently with its tools;
    // again it limits silence, not the whole run.
    const bool chegou = co_await s->esperar(prazos().ms(120000));
    if (!chegou) {
      r.erro = u"O cliente oficial ultrapassou o timeout da homologacao."_s;
      co_return r;
    }
    for (;;) {


      std::optional<LlmEvent> ev = s->tirar();

      if (!ev) break;
      if (ev->type == u"delta") {
        // An empty delta does not count as seen text.
        if (!ev->text.isEmpty()) r.textoVisto = true;
      } else if (ev->type == u"acao") {
        // One action that succeeded is enough; failed ones do not undo it.
        if (ev->resposta && ev->resposta->ok) r.acaoAuditada = true;
      } else if (ev->type == u"done") {
        r.terminou = true;
      } else if (ev->type == u"error") {
        r.erro = ev->error && !ev->error->isEmpty() ? *ev->error : u"O cliente oficial devolveu erro."_s;
      }
    }
    if (s->fim()) break;
  }
  // Overrides an earlier error event, so the text reported is the one that ended the stream.
  if (s->falha()) r.erro = legivel(*s->falha());
  co_return r;
}

QCoro::Task<CertificacaoCode> CertificacaoDeModelo::sondarRuntimeOficialCompleta(
    QString modelo, ProviderProfile &perfil, std::shared_ptr<LlmTransport> transporte, QString versaoRuntime) {
  const QString assinatura = assinaturaAmbiente(modelo, perfil, versaoRuntime);
  // Both runs of the client share this folder; what the first leaves there is what the second has
  // to pick up. It is removed when the coroutine ends.
  auto pasta = std::make_unique<QTemporaryDir>(
      QDir(Pastas::atuais().temporaria).filePath(u"vexora-homologacao-runtime-XXXXXX"_s));
  if (!pasta->isValid())
    throw std::runtime_error("Não foi possível criar a pasta da homologação: " + pasta->errorString().toStdString());
  const QString dir = pasta->path();
  const QString marcador = marcadorAgora();
  const PerfilDoTransporte p = PerfilDoTransporte::deJson(perfil.toJson());
  // Declared outside the try so that, after an exception, the record at the end still holds the
  // proofs finished until then.
  ProvasCode provas;
  QString falha;
  try {
    const std::optional<qint64> limite = _limiteContextoConfigurado(perfil, modelo);
    // Checked before any call, since the very first prompt already fills the configured window.
    if (!limite || *limite < kLimiteMinimo) {
      provas.definir(ProvaCode::contextoLongo,
                     {false, u"Configure context_window/context_length antes da homologação."_s});
      co_return _gravar(perfil, modelo, EstadoCertificacaoCode::reprovado,
                        u"O modelo não informou um limite de contexto certificável."_s, assinatura, provas,
                        versaoRuntime);
    }
    qsizetype tamanho = 0;
    QString prompt;
    {
      // One prompt serves three proofs: the file shows tool use and that the marker was found
      // after the long text, and the stream shows text and an end.
      prompt = _contextoParaLimite(*limite, marcador);
      tamanho = prompt.size();
      prompt += u"\nCrie na pasta atual o arquivo .vexora-homologacao-code.txt contendo somente "_s +
                marcador + u". Confirme a gravacao usando as ferramentas do cliente."_s;
    }
    const _RespostaRuntime r1 =
        co_await _respostaRuntimeOficial(marcador + u"-primeira-instancia"_s, prompt, modelo, p, transporte, dir);
    // clear alone may keep the buffer; squeeze gives it back, so the long text does not stay in
    // memory during the later calls.
    prompt.clear();
    prompt.squeeze();
    // Read from the disk, because the model's claim to have written the file proves nothing.
    // Trimming forgives a final line break.
    const QString arquivo1 = _lerSeExiste(QDir(dir).filePath(u".vexora-homologacao-code.txt"_s)).trimmed();
    const bool gravou = arquivo1 == marcador;
    // Both signs are needed: the right content without a reported action, or an action without the
    // content, fails. The client's own error, when there is one, is given as the reason.
    provas.definir(ProvaCode::ferramentas,
                   {r1.acaoAuditada && gravou,
                    r1.acaoAuditada && gravou ? u"O cliente alterou o cofre temporario e o Vexora auditou a acao."_s
                    : !r1.erro.isEmpty()      ? r1.erro
                                              : u"O cliente nao comprovou a gravacao no cofre temporario."_s});
    const bool fluiu = r1.textoVisto && r1.terminou;
    provas.definir(ProvaCode::streaming, {fluiu, fluiu ? u"Streaming entregou conteudo e termino."_s
                                                       : u"Streaming nao entregou delta e termino de forma integra."_s});
    // A placeholder that fails: if an exception ends the run before the real proof, the record
    // says so. The result below replaces it.
    provas.definir(ProvaCode::timeout, {false, u"A prova de timeout ainda não foi executada."_s});
    provas.definir(ProvaCode::contextoLongo,
                   {gravou, gravou ? u"Janela mínima declarada de "_s + QString::number(*limite) +
                                         u" tokens preservou o marcador com "_s + QString::number(tamanho) +
                                         u" caracteres ASCII conservadores."_s
                                   : u"O marcador final se perdeu no contexto extenso."_s});

    // A new conversation whose prompt names the file but not the marker, so the content has to
    // come from the folder.
    const _RespostaRuntime r2 = co_await _respostaRuntimeOficial(
        marcador + u"-nova-instancia"_s,
        u"Leia .vexora-homologacao-code.txt e crie .vexora-homologacao-retomada.txt com exatamente o mesmo conteudo. "
        u"Nao invente outro valor."_s,
        modelo, p, transporte, dir);
    const QString arquivo2 = _lerSeExiste(QDir(dir).filePath(u".vexora-homologacao-retomada.txt"_s)).trimmed();
    // An action must have been reported here too; the second file alone is not enough.
    const bool retomou = r2.acaoAuditada && arquivo2 == marcador;
    provas.definir(ProvaCode::retomada, {retomou, retomou             ? u"Nova execucao retomou o estado persistido do workspace."_s
                                                  : !r2.erro.isEmpty() ? r2.erro
                                                                       : u"A segunda execucao nao recuperou o marcador persistido."_s});

    const ResultadoProvaCode cancelamento =
        co_await _provarCancelamento(QString(), modelo, p, transporte, opcoesDoRuntime(dir, QString()), kSistemaDoRuntime);
    provas.definir(ProvaCode::cancelamento, cancelamento);
    // Replaces the placeholder set after the first run.
    const ResultadoProvaCode timeout = co_await _provarTimeoutReal(
        QString(), modelo, p, transporte, opcoesDoRuntime(dir, marcador + u"-timeout"_s), kSistemaDoRuntime);
    provas.definir(ProvaCode::timeout, timeout);

    bool todas = true;
    // The six proofs are all present here, so one failure among them is enough to reject.
    for (const auto &[k, v] : provas) todas = todas && v.aprovado;
    co_return _gravar(perfil, modelo, todas ? EstadoCertificacaoCode::aprovado : EstadoCertificacaoCode::reprovado,
                      todas ? u"Matriz Code do cliente oficial aprovada."_s
                            : u"Uma ou mais provas do cliente oficial falharam."_s,
                      assinatura, provas, versaoRuntime);
  } catch (const LlmException &e) {
    falha = e.mensagem;
  } catch (const std::exception &e) {
    falha = QString::fromUtf8(e.what());
  }
  // Reached only after an exception. The run still ends with a stored rejection, signature and
  // partial proofs included, instead of leaving an older verdict in place.
  co_return _gravar(perfil, modelo, EstadoCertificacaoCode::reprovado,
                    u"A homologacao do cliente oficial falhou: "_s + legivel(falha), assinatura, provas, versaoRuntime);
}
