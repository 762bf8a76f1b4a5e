/*
 * Turns one room's JSON into the map that a side panel shows, and sends the two edits the panel
 * makes itself. The free functions work from their arguments, while the object keeps the room, its
 * media and the finished map, and rebuilds the whole map whenever the room or the media is set.
 * Both edits pass through one PATCH helper, which counts running requests, reports errors as
 * notices and signals success. An edit never alters the map directly: the new photo or text shows
 * once the holder sets the room again.
 */
#include "ui/equipe/painel_na_tela.h"

#include "data/base/guarda.h"
#include "data/base/traducao.h"
#include "equipe/caixa_da_equipe.h"
#include "equipe/equipe_api.h"
#include "equipe/equipe_estado.h"
#include "equipe/operacoes_da_equipe.h"
#include "equipe/registros_da_equipe.h"
#include "equipe/sala_da_equipe.h"
#include "ui/equipe/acoes_na_tela.h"
#include "ui/equipe/sala_na_tela.h"
#include "ui/mensagem/links_da_conversa.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>
#include <QtConcurrent>
#include <QCoroFuture>

using traducao::traduzir;

namespace painel_equipe {
namespace {

QString t(const char *s) { return traduzir(QString::fromUtf8(s)); }

QVariantMap acao(const QString &rotulo, const char *icone, const char *chave, const char *nome, bool ativa = false) {
  return {{QStringLiteral("rotulo"), rotulo},
          {QStringLiteral("icone"), QString::fromUtf8(icone)},
          {QStringLiteral("chave"), QString::fromUtf8(chave)},
          {QStringLiteral("acao"), QString::fromUtf8(nome)},
          {QStringLiteral("ativa"), ativa}};
}
// Same shape as acao, with a perigo flag in place of ativa. The flag is true for leaving, clearing
// and deleting.
QVariantMap rodape(const QString &rotulo, const char *icone, const char *chave, const char *nome, bool perigo) {
  return {{QStringLiteral("rotulo"), rotulo},
          {QStringLiteral("icone"), QString::fromUtf8(icone)},
          {QStringLiteral("chave"), QString::fromUtf8(chave)},
          {QStringLiteral("acao"), QString::fromUtf8(nome)},
          {QStringLiteral("perigo"), perigo}};
}
// The size is cut to whole KB and a negative one counts as zero: 1536 bytes give "1 KB" and 1023
// give "0 KB".
QVariantMap anexo(const AnexoDaSala &a) {
  return {{QStringLiteral("id"), a.id},
          {QStringLiteral("nome"), a.nome},
          {QStringLiteral("tipo"), a.tipo},
          {QStringLiteral("tamanho"), QString(QString::number(std::max<qint64>(a.tamanho, 0) / 1024) + QStringLiteral(" KB"))}};
}
// A numeric total_pessoas wins over the length of the list. The checks run in this order so that
// the key is read only once it is known to exist.
qint64 contagemDePessoas(const Json &sala) {
  if (sala.is_object() && sala.contains("total_pessoas") && sala["total_pessoas"].is_number()) return equipe::numero(sala, "total_pessoas");
  return equipe::mapas(sala, "pessoas").size();
}

} // namespace

// A direct conversation gets "online", the last-seen text or nothing. Other kinds get parts joined
// by a dot: a grupo of the team Vendas with total_pessoas 5 and two listed people online gives
// "Grupo · Vendas · 5 pessoas · 2 online".
QString subtitulo(const Json &sala) {
  const ConversaGerenciavel c(sala);
  const QString tipo = c.tipo();
  if (tipo == u"direta") {
    // The contact is wrapped in a one-element array so that mapas can read it like any other list;
    // an empty result is taken as no contact.
    const QList<Json> contato = equipe::mapas(Json::array({sala.is_object() && sala.contains("contato") ? sala["contato"] : Json()}));
    if (contato.isEmpty()) return {};
    if (equipe::verdade(contato[0], "online")) return t("online");
    const qint64 visto = equipe::numero(contato[0], "visto_em");
    return visto >= 1 ? textoDoVistoPorUltimo(visto) : QString();
  }
  QStringList partes;
  partes << (tipo == u"canal"   ? t("Canal")
             : tipo == u"grupo" ? t("Grupo")
             : c.pessoal()      ? t("Conversa compartilhada")
                                : t("Conversa de IA"));
  if (!c.pessoal() && !c.equipeNome().isEmpty()) partes << c.equipeNome();
  // A grupo or a pessoal conversation gets a number even when toda_equipe is set; only the
  // remaining kinds can say "a equipe toda".
  if (!equipe::verdade(sala, "toda_equipe") || c.pessoal() || tipo == u"grupo")
    partes << QString::number(contagemDePessoas(sala)) + u' ' + t("pessoas");
  else
    partes << t("a equipe toda");
  // Counted from the listed people, whereas the total above may come from total_pessoas, so the
  // two numbers can have different sources.
  qint64 online = 0;
  for (const Json &p : equipe::mapas(sala, "pessoas"))
    if (equipe::verdade(p, "online")) ++online;
  if (online > 0) partes << QString::number(online) + u' ' + t("online");
  return partes.join(QStringLiteral(" · "));
}

// Letter case is ignored and the file's bytes are not looked at: "a.b.PNG" gives image/png, while
// a name with no dot or another extension falls back to image/jpeg.
QString tipoDaFoto(const QString &nome) {
  const qsizetype ponto = nome.lastIndexOf(u'.');
  const QString ext = ponto < 0 ? QString() : nome.mid(ponto + 1).toLower();
  if (ext == u"png") return QStringLiteral("image/png");
  if (ext == u"webp") return QStringLiteral("image/webp");
  return QStringLiteral("image/jpeg");
}

std::optional<QUrl> linkAbrivel(const QString &texto) { return links::uriWebSeguraDaConversa(texto); }

// Every key is set on each call, with an empty or false value where it doesn't apply, so a rebuilt
// map never lacks a key that an earlier one had.
QVariantMap dadosDoPainel(const Json &sala, const equipe::MidiasDaConversa &midias, const QString &eu,
                          const QList<ResumoEquipe> &equipes) {
  const ConversaGerenciavel c(sala);
  const QString tipo = c.tipo();
  const bool direta = tipo == u"direta";
  const QList<Json> contatos = equipe::mapas(Json::array({sala.is_object() && sala.contains("contato") ? sala["contato"] : Json()}));
  // An empty object takes the place of a missing contact, so the reads below need no separate
  // check.
  const Json contato = contatos.isEmpty() ? Json::object() : contatos[0];
  QVariantMap d;
  d[QStringLiteral("titulo")] = direta ? t("Dados do contato") : t("Dados da conversa");
  d[QStringLiteral("nome")] = tipo == u"canal" ? QStringLiteral("# ") + c.nome() : c.nome();
  d[QStringLiteral("fotoCaminho")] = equipe::texto(sala, "foto");
  const QString idDoContato = equipe::texto(contato, "id");
  // The contact's id comes first, so the seed follows the person rather than the room; without a
  // contact the room's id is used.
  d[QStringLiteral("fotoSemente")] = idDoContato.isEmpty() ? c.id() : idDoContato;
  d[QStringLiteral("fotoNome")] = c.nome();
  d[QStringLiteral("fotoOnline")] = direta && equipe::verdade(contato, "online");
  d[QStringLiteral("fotoIcone")] = direta ? QString() : tipo == u"canal" ? QStringLiteral("#") : tipo == u"ia" ? QStringLiteral("brilho") : QStringLiteral("equipe");
  d[QStringLiteral("subtitulo")] = subtitulo(sala);
  d[QStringLiteral("subtituloVerde")] = direta && equipe::verdade(contato, "online");
  d[QStringLiteral("temDescricao")] = !direta;
  d[QStringLiteral("descricao")] = direta ? QString() : equipe::texto(sala, "descricao");
  // A direct conversation is never editable here, even if podeGerenciar is true. The gerencia key
  // further down follows podeGerenciar alone.
  const bool editavel = c.podeGerenciar() && !direta;
  d[QStringLiteral("editavel")] = editavel;

  QVariantList acoes;
  if (c.temPessoas()) acoes << acao(t("Pessoas"), "equipe", "painel-acao-pessoas", "pessoas");
  // The label and the active flag both describe the present state, while the action name stays
  // "fixar" either way, so the receiver has to work out the direction itself.
  acoes << acao(c.fixada() ? t("Fixada") : t("Fixar"), "pino", "painel-acao-fixar", "fixar", c.fixada());
  acoes << acao(c.silenciada() ? t("Silenciada") : t("Silenciar"), c.silenciada() ? "sinoMudo" : "sino",
                "painel-acao-silenciar", "silenciar", c.silenciada());
  // Unlike the two entries above, this label names what a press would do; ativa still tells the
  // present state.
  acoes << acao(c.arquivada() ? t("Desarquivar") : t("Arquivar"), "arquivar",
                "painel-acao-arquivar", "arquivar", c.arquivada());
  d[QStringLiteral("acoes")] = acoes;

  QVariantList imagens, arquivos, links;
  // The sections are previews of at most six images, four files and four links. midiaTotal comes
  // from midias.total(), not from these cut lists, so it can exceed what is shown.
  for (const AnexoDaSala &a : midias.imagens.mid(0, 6)) imagens << anexo(a);
  for (const AnexoDaSala &a : midias.arquivos.mid(0, 4)) arquivos << anexo(a);
  for (const QString &l : midias.links.mid(0, 4)) links << l;
  d[QStringLiteral("midiaTotal")] = qint64(midias.total());
  d[QStringLiteral("imagens")] = imagens;
  d[QStringLiteral("arquivos")] = arquivos;
  d[QStringLiteral("links")] = links;

  d[QStringLiteral("temPessoas")] = c.temPessoas();
  // The value -1 marks a room open to the whole team and must not be printed as a count.
  d[QStringLiteral("contagemDePessoas")] = equipe::verdade(sala, "toda_equipe") ? qint64(-1) : contagemDePessoas(sala);
  d[QStringLiteral("gerencia")] = c.podeGerenciar();
  d[QStringLiteral("acaoDasPessoas")] = c.podeGerenciar() ? t("Gerenciar") : t("Ver todas");
  QVariantList pessoas;
  const QString dono = equipe::texto(sala, "dono_conversa");
  for (const Json &p : equipe::mapas(sala, "pessoas")) {
    // Only the first eight people become rows: with twelve in the room, the count above can say 12
    // while the list holds 8.
    if (pessoas.size() == 8) break;
    const QString id = equipe::texto(p, "id");
    const bool online = equipe::verdade(p, "online");
    // An empty eu or dono is ruled out before comparing, or a person without an id would be taken
    // for the user or the owner. Being the owner outranks being online in the subtitle, and the
    // online key still carries the presence.
    pessoas << QVariantMap{{QStringLiteral("id"), id},
                           {QStringLiteral("nome"), equipe::texto(p, "nome")},
                           {QStringLiteral("titulo"), !eu.isEmpty() && id == eu ? t("Você") : equipe::texto(p, "nome")},
                           {QStringLiteral("subtitulo"), !dono.isEmpty() && id == dono ? t("Dono da conversa") : online ? t("online") : QString()},
                           {QStringLiteral("foto"), equipe::texto(p, "foto")},
                           {QStringLiteral("online"), online}};
  }
  d[QStringLiteral("pessoas")] = pessoas;

  QVariantList r;
  if (c.podeTirarDaEquipe()) r << rodape(t("Tirar da equipe"), "sair", "painel-tirar", "tirar", false);
  if (c.podeLevarParaEquipe(equipes)) r << rodape(t("Levar para a equipe"), "equipe", "painel-levar", "levar", false);
  // canalArquivado is the channel's state for the team, a different question from c.arquivada() in
  // the quick actions.
  if (tipo == u"canal" && c.souAdminDaEquipe())
    r << rodape(c.canalArquivado() ? t("Desarquivar o canal para a equipe") : t("Arquivar o canal para a equipe"), "arquivar",
                "painel-arquivar-canal", "arquivar-canal", false);
  if (c.podeSair()) r << rodape(t("Sair da conversa"), "sair", "painel-sair", "sair", true);
  // This clears the conversation for the user alone, so its kind decides and no permission is
  // asked.
  if (direta || tipo == u"grupo") r << rodape(t("Excluir para mim"), "lixeira", "painel-limpar", "limpar", true);
  if (c.podeExcluir())
    r << rodape(tipo == u"canal" ? t("Excluir canal") : t("Excluir conversa"), "lixeira", "painel-excluir", "excluir", true);
  d[QStringLiteral("rodape")] = r;
  return d;
}

} // namespace painel_equipe

// Both forms are kept: the map is what the property hands back, and the JSON is what the rules
// read.
void PainelNaTela::definirSala(const QVariantMap &s) {
  _salaQml = s;
  _sala = AcoesDaConversaNaTela::paraJson(s);
  _refazer();
}

void PainelNaTela::definirMidias(equipe::MidiasDaConversa m) {
  _midias = std::move(m);
  _refazer();
}

// Takes the media as they are at the time of the call, so a later change needs another call. Null
// or an object of another class leaves the current media in place.
void PainelNaTela::usarMidiasDe(QObject *estadoDaSala) {
  if (auto *s = qobject_cast<SalaPageState *>(estadoDaSala)) definirMidias(s->midias());
}

// The account id and the teams are read at this moment; a change to either shows only after the
// next rebuild. With no account the id is empty, and no row is titled "Você".
void PainelNaTela::_refazer() {
  _dados = painel_equipe::dadosDoPainel(_sala, _midias, EquipeApi::contaId().value_or(QString()),
                                        EquipeEstado::instance().equipes);
  Q_EMIT mudouDados();
}

// Gives true only when the request succeeded. Callers need not report a failure, because the
// notice has already been emitted here.
QCoro::Task<bool> PainelNaTela::_patch(Json corpo) {
  Guarda eu(this, false);
  const QString id = equipe::texto(_sala, "id");
  if (id.isEmpty()) {
    Q_EMIT aviso(traduzir(acoes_equipe::kSemId));
    co_return false;
  }
  // A counter rather than a flag, since a photo and a description may be on their way together:
  // with two running, the first to end leaves 1 and ocupado stays true.
  ++_ocupacoes;
  Q_EMIT ocupadoMudou();
  // The outcome is remembered instead of returned from the catch, so that success and failure both
  // reach the decrement below. Otherwise a failed request would leave ocupado true for good.
  bool certo = true;
  try {
    OpcoesDaEquipe o;
    o.corpo = std::move(corpo);
    auto pedido = EquipeApi::pedir("PATCH", QStringLiteral("/sala/") + QbSync::segmento(id), std::move(o));
    GUARDADO(eu, co_await pedido);
  } catch (const std::exception &e) {
    // The panel may have been destroyed during the wait, so this comes before any member is
    // touched.
    if (!eu) co_return false;
    Q_EMIT aviso(textoDoErroDaEquipe(e));
    certo = false;
  }
  --_ocupacoes;
  Q_EMIT ocupadoMudou();
  if (!certo) co_return false;
  (caixa ? *caixa : CaixaDaEquipe::instance()).reiniciar();
  Q_EMIT mudou();
  co_return true;
}

void PainelNaTela::mudarFoto() {
  // The lambda captures nothing and takes the pointer as a parameter: parameters are copied into
  // the coroutine's frame, while captures would die with the lambda when mudarFoto returns. The
  // QPointer turns null if the panel is destroyed while the picker is open.
  auto correr = [](QPointer<PainelNaTela> eu) -> QCoro::Task<void> {
    const auto &escolher = SalaNaTela::ganchos().escolherImagem;
    if (!escolher) co_return;
    auto escolha = escolher();
    const std::optional<QString> caminho = co_await escolha;
    if (!eu || !caminho) co_return;
    auto envio = eu->_enviarFoto(*caminho);
    co_await envio;
  };
  correr(this);
}

QCoro::Task<void> PainelNaTela::_enviarFoto(QString caminho) {
  Guarda eu(this);
  const QFileInfo info(caminho);
  // Measured before anything is read; a pipe or a device is never opened.
  if (!info.exists() || !info.isFile()) {
    Q_EMIT aviso(traduzir(QStringLiteral("Não deu para ler esse arquivo.")));
    co_return;
  }
  // The limit applies to the raw bytes, and a file of exactly 4,194,304 passes. Its base64 text is
  // a third longer, 5,592,408 characters.
  if (info.size() > kMaiorFoto) {
    Q_EMIT aviso(traduzir(kFotoGrande));
    co_return;
  }
  // Read on a pool thread so that a slow disk doesn't hold up the interface. The task has its own
  // copy of the path and never touches the panel. No value means the file didn't open, and an
  // empty array means there is nothing fit to send.
  auto leitura = QtConcurrent::run([caminho]() -> std::optional<QByteArray> {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    // One byte past the limit is enough to notice a file that has grown, without loading all of
    // it.
    QByteArray bytes = f.read(kMaiorFoto + 1);
    if (bytes.size() > kMaiorFoto) return QByteArray();
    return bytes.toBase64();
  });
  std::optional<QByteArray> base64;
  GUARDADO(eu, base64 = co_await leitura);
  if (!base64) {
    Q_EMIT aviso(traduzir(QStringLiteral("Não deu para ler esse arquivo.")));
    co_return;
  }
  if (base64->isEmpty()) {
    // Empty, or grown past the limit since it was measured.
    Q_EMIT aviso(traduzir(info.size() > 0 ? kFotoGrande : QStringLiteral("Não deu para ler esse arquivo.")));
    co_return;
  }
  Json corpo{{"foto", Json{{"base64", base64->toStdString()}, {"tipo", json::u8(painel_equipe::tipoDaFoto(info.fileName()))}}}};
  auto envio = _patch(std::move(corpo));
  co_await envio;
}

// An empty text whose change failed still counts, because the optional tells it apart from no
// failure at all.
QString PainelNaTela::descricaoParaEditar() const {
  return _descricaoQueFalhou ? *_descricaoQueFalhou : equipe::texto(_sala, "descricao");
}

void PainelNaTela::mudarDescricao(const QString &texto) { _enviarDescricao(texto); }

QCoro::Task<void> PainelNaTela::_enviarDescricao(QString texto) {
  Guarda eu(this);
  // The trimmed text is sent, but a failure keeps the untrimmed one. A room without an id also
  // ends as a failure, so the text survives that too.
  auto envio = _patch(Json{{"descricao", json::u8(texto.trimmed())}});
  bool certo = false;
  GUARDADO(eu, certo = co_await envio);
  // A failed change keeps what was typed for the next try.
  if (certo) _descricaoQueFalhou.reset();
  else _descricaoQueFalhou = texto;
}

// True only when the address passes the gate, a browser hook is set and that hook reports success.
bool PainelNaTela::abrirLink(const QString &texto) {
  const std::optional<QUrl> url = painel_equipe::linkAbrivel(texto);
  if (!url) return false;
  const auto &abrir = SalaNaTela::ganchos().abrirNoNavegador;
  return abrir && abrir(*url);
}
