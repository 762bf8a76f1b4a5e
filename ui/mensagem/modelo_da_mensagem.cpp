/*
 * Turns one stored message into what QML draws: a list of text and tool-card pieces, plus labels,
 * media, menu entries and actions. Setting the message computes its public text and streaming
 * state, builds the pieces from them, and signals the change last. Code blocks in finished
 * stretches are counted so that an editable block can be told from an identical one earlier in the
 * answer; large stretches are counted on a worker and the pieces built again. Further models drive
 * the waiting line and the edit, undo and redo of a block, whose saves go through the message
 * model and come back as a signal carrying the request's id.
 */
#include "ui/mensagem/modelo_da_mensagem.h"

#include "sync/recusa_da_conta.h"

#include "data/banco/linha.h"
#include "llm/contexto_interno.h"
#include "ui/mensagem/citacoes.h"
#include "ui/mensagem/links_da_conversa.h"
#include "ui/mensagem/markdown.h"
#include "ui/mensagem/modelos_md.h"
#include "ui/mensagem/regras_da_mensagem.h"
#include "ui/mensagem/servicos_da_mensagem.h"
#include "ui/mensagem/video_gerado.h"
#include "ui/permissoes/pedidos_de_autorizacao.h"

#include <QFutureWatcher>
#include <QJsonDocument>
#include <QPointer>
#include <QUuid>
#include <QtConcurrent>

namespace {
GanchosDaMensagem &ganchos() { return ServicosDaMensagem::instance().ganchos; }
ServicosDaMensagem &servicos() { return ServicosDaMensagem::instance(); }
} // namespace

namespace {
// The position here fixes the role number: entry n is Qt::UserRole + 1 + n, and both data and
// roleNames rely on it. A key put into a piece's map reaches QML as a role only if it is listed
// here.
const char *const papeisDasPecas[] = {"tipo", "texto", "transmitindo", "identidade", "chave",
                                      "acoes", "emCurso", "escrevendoAgora", "escopo", "ocorrenciasAnteriores"};
}

// Rows are matched by key from the front, and the first mismatch ends the shared part. Going from
// keys A, B, C to A, B, D, E compares rows 0 and 1 in place, removes C and inserts D and E. Views
// thus keep the items of the shared rows, and a row with equal contents signals nothing.
void ModeloDePecas::atualizar(const QList<QVariantMap> &novas) {
  const QString chave = QStringLiteral("chave");
  qsizetype comum = 0;
  while (comum < _linhas.size() && comum < novas.size() && _linhas[comum].value(chave) == novas[comum].value(chave))
    ++comum;
  for (qsizetype i = 0; i < comum; ++i) {
    if (_linhas[i] == novas[i]) continue;
    _linhas[i] = novas[i];
    Q_EMIT dataChanged(index(int(i)), index(int(i)));
  }
  if (comum < _linhas.size()) {
    beginRemoveRows({}, int(comum), int(_linhas.size()) - 1);
    _linhas.resize(comum);
    endRemoveRows();
  }
  if (comum < novas.size()) {
    beginInsertRows({}, int(comum), int(novas.size()) - 1);
    for (qsizetype i = comum; i < novas.size(); ++i) _linhas.push_back(novas[i]);
    endInsertRows();
  }
}

QVariant ModeloDePecas::data(const QModelIndex &i, int papel) const {
  if (!i.isValid() || i.row() >= _linhas.size()) return {};
  // Undoes the numbering of roleNames; a role outside the table gives an empty value.
  const int n = papel - Qt::UserRole - 1;
  if (n < 0 || n >= int(std::size(papeisDasPecas))) return {};
  return _linhas[i.row()].value(QString::fromLatin1(papeisDasPecas[n]));
}

QHash<int, QByteArray> ModeloDePecas::roleNames() const {
  QHash<int, QByteArray> r;
  for (int n = 0; n < int(std::size(papeisDasPecas)); ++n) r.insert(Qt::UserRole + 1 + n, papeisDasPecas[n]);
  return r;
}

ModeloDaMensagem::ModeloDaMensagem(QObject *parent) : QObject(parent) {}

// The order matters: montarPecas reads the public text, the streaming flag and the fields set
// here, and the signal goes out only when all of them agree.
void ModeloDaMensagem::definir(const Message &m, const CamposDaMensagem &campos) {
  _m = m;
  _c = campos;
  _publico = textoPublicoDoModelo(citacoes::textoSemBibliografiaDuplicada(m.text(), m.sources));
  _fontes = citacoes::mapasDasFontes(m.sources);
  _transmitindo = mensagem::respostaEstaVisualmenteEmStreaming(m, campos.aoVivo);
  montarPecas();
  Q_EMIT mudou();
}

// Bad input leaves the previous message in place. The parse does not throw but yields a discarded
// value, which is not an object; a row that cannot be converted is caught below. Missing fields
// default to false or empty, except fechaSequencia, editavel and mostrarFontes, which default to
// true.
void ModeloDaMensagem::definirDeJson(const QString &mensagemJson, const QVariantMap &campos) {
  const Json j = Json::parse(mensagemJson.toStdString(), nullptr, false);
  if (!j.is_object()) return;
  Message m;
  try {
    m = Message::fromRow(Linha::deJson(j));
  } catch (...) {
    return;
  }
  CamposDaMensagem c;
  c.aoVivo = campos.value(QStringLiteral("aoVivo")).toBool();
  c.continuaAnterior = campos.value(QStringLiteral("continuaAnterior")).toBool();
  c.fechaSequencia = campos.value(QStringLiteral("fechaSequencia"), true).toBool();
  // Left unset when the key is absent, because textoParaCopiar falls back to the message's own
  // text only then; an empty string that is present would be copied as it is.
  if (campos.contains(QStringLiteral("textoDaSequencia")))
    c.textoDaSequencia = campos.value(QStringLiteral("textoDaSequencia")).toString();
  for (const QVariant &v : campos.value(QStringLiteral("ferramentasEmCurso")).toList()) {
    const QVariantMap f = v.toMap();
    c.ferramentasEmCurso.push_back({f.value(QStringLiteral("aposTexto")).toLongLong(), f.value(QStringLiteral("rotulo")).toString()});
  }
  c.densidade = campos.value(QStringLiteral("densidade")).toString();
  c.estiloDosLinks = campos.value(QStringLiteral("estiloDosLinks")).toString();
  c.podeParar = campos.value(QStringLiteral("podeParar")).toBool();
  c.editavel = campos.value(QStringLiteral("editavel"), true).toBool();
  c.mostrarFontes = campos.value(QStringLiteral("mostrarFontes"), true).toBool();
  c.tamanhoDasFontes = campos.value(QStringLiteral("tamanhoDasFontes")).toString();
  definir(m, c);
}

// The first match wins. A user message with neither text nor media gives "nada", but a deleted
// attachment still counts as media, so that message keeps its row.
QString ModeloDaMensagem::layout() const {
  if (_m.role == u"summary") return QStringLiteral("resumo");
  const QString erro = _m.error.value_or(QString());
  if (_m.role == u"system" && _m.status == u"blocked" &&
      (erro == u"internet_desligada" || erro == u"internet_indisponivel"))
    return QStringLiteral("bloqueio");
  if (_m.role == u"user") {
    bool temMidia = false;
    for (const ContentPart &p : _m.parts)
      if (p.type == u"image" || p.type == u"doc" || p.type == u"media_deleted") temMidia = true;
    if (_publico.trimmed().isEmpty() && !temMidia) return QStringLiteral("nada");
    return QStringLiteral("usuario");
  }
  return QStringLiteral("resposta");
}

QString ModeloDaMensagem::rotuloDoModelo() const {
  if (_m.model.isEmpty()) return servicos().t(QStringLiteral("Assistente"));
  return ganchos().estado.rotuloDoModelo(_m.model);
}

QString ModeloDaMensagem::marca() const {
  return mensagem::nomeDaMarca(mensagem::marcaProvedorDaResposta(_m.model, ganchos().estado.provedorDaMensagem(_m)));
}

QString ModeloDaMensagem::hora() const { return mensagem::hora(_m.createdAt); }

// The token part needs the output count: 900 in and 120 out gives "900/120 tokens", and with the
// input unknown "-/120 tokens".
QString ModeloDaMensagem::linhaDeInformacao() const {
  QStringList partes{hora()};
  if (const auto d = mensagem::demora(_m)) partes << QStringLiteral("em ") + *d;
  if (_m.tokensOut)
    partes << (_m.tokensIn ? QString::number(*_m.tokensIn) : QStringLiteral("-")) + u'/' +
                  QString::number(*_m.tokensOut) + QStringLiteral(" tokens");
  return partes.join(QStringLiteral(" · "));
}

// Reasoning shows once the answer has stopped streaming, and only if it is not blank and the
// setting allows it.
bool ModeloDaMensagem::mostrarRaciocinio() const {
  return !_m.reasoning.trimmed().isEmpty() && ganchos().estado.mostrarRaciocinio() && !_transmitindo;
}

QString ModeloDaMensagem::textoDaFalha() const { return ganchos().estado.erroParaTela(_m.error); }

// Empty unless the user is an admin and the message has an error; an unnamed model appears as "?".
QString ModeloDaMensagem::diagnostico() const {
  if (!ganchos().estado.souAdmin() || _m.error.value_or(QString()).isEmpty()) return {};
  QString s = servicos().t(QStringLiteral("modelo")) + QStringLiteral(": ") +
              (_m.model.isEmpty() ? QStringLiteral("?") : _m.model);
  if (_m.tokensOut)
    s += QStringLiteral(" · ") + QString::number(*_m.tokensOut) + u' ' + servicos().t(QStringLiteral("tokens de saída"));
  return s;
}

bool ModeloDaMensagem::recusada() const { return _m.error && ganchos().estado.recusaDaConta(*_m.error); }

// Empty in three cases: no error, an error that is not an account refusal, or a refusal without a
// return text.
QString ModeloDaMensagem::retornoDaRecusa() const {
  if (!_m.error) return {};
  const std::optional<RecusaDaConta> r = ganchos().estado.recusaDaConta(*_m.error);
  return r ? textoDoRetorno(*r).value_or(QString()) : QString();
}

// A refusal takes precedence, so the two states are never both true for one error.
bool ModeloDaMensagem::faltaDeSaldo() const { return !recusada() && mensagem::ehFaltaDeSaldo(_m.error); }

int ModeloDaMensagem::midiasExcluidas() const {
  int n = 0;
  for (const ContentPart &p : _m.parts)
    if (p.type == u"media_deleted") ++n;
  return n;
}

// Every count but one takes the plural with the number, so three gives "(3)" at the end.
QString ModeloDaMensagem::textoDasMidiasExcluidas() const {
  const int n = midiasExcluidas();
  if (n == 1) return servicos().t(QStringLiteral("Mídia excluída"));
  return servicos().t(QStringLiteral("Mídias excluídas")) + QStringLiteral(" (%1)").arg(n);
}

QVariantList ModeloDaMensagem::arquivosProntos() const {
  QVariantList r;
  for (const ContentPart &p : _m.parts) {
    if (p.type != u"arquivo_remoto") continue;
    r.push_back(QVariantMap{{QStringLiteral("endereco"), p.texto.value_or(QString())},
                            {QStringLiteral("nome"), p.nome.value_or(QStringLiteral("arquivo"))},
                            {QStringLiteral("motivo"), p.motivo.value_or(QString())}});
  }
  return r;
}

// Tools still running count as a body, so an answer that has no text yet already has something to
// draw.
bool ModeloDaMensagem::temCorpo() const {
  return !_publico.isEmpty() || !_m.acoes.isEmpty() || !_c.ferramentasEmCurso.isEmpty();
}

// The reasoning is looked at only while there is no public text; the first visible character ends
// this state.
int ModeloDaMensagem::forja() const {
  if (!_publico.isEmpty()) return int(mensagem::ForjaNaResposta::nada);
  return int(mensagem::forjaDoRaciocinio(_m.reasoning));
}

QString ModeloDaMensagem::passo() const { return mensagem::passoVivoDoRaciocinio(_m.reasoning); }

// Cuts the public text at the positions of the tool blocks and puts a card at each cut. With 100
// characters and blocks at 0 and 40 the pieces are card, text 0 to 40, card, tail from 40.
void ModeloDaMensagem::montarPecas() {
  QList<QVariantMap> pecas;
  // Editable blocks count over the whole answer: each stretch starts from
  // the counts of the stretches before it. A stretch is counted only when
  // another follows it, so the growing one is never parsed here.
  QVariantMap contagem;
  // Collects the counts this build used and replaces the cache at the end, so stretches no longer
  // in the answer fall out of it.
  QHash<QString, QStringList> editaveis;
  QString aContar;
  auto contar = [&] {
    // Taking the text out leaves the pending slot empty, so no stretch is counted twice.
    const QString t = std::exchange(aContar, QString());
    // Without a fence marker the stretch is not parsed at all.
    if (!t.contains(QStringLiteral("```")) && !t.contains(QStringLiteral("~~~"))) return;
    auto achado = _editaveis.constFind(t);
    QStringList codigos;
    if (achado != _editaveis.cend()) {
      codigos = *achado;
    } else if (t.size() > ModeloDeBlocos::maiorAnaliseNoFio) {
      // Counted on a worker; the pieces are built again when it is done.
      contarAoLado(t);
      // Nothing is added for this stretch yet, so the pieces after it carry counts without it
      // until the worker is done.
      return;
    } else {
      codigos = editaveisDe(t);
    }
    editaveis.insert(t, codigos);
    // Counts are keyed by the code itself: two identical blocks in earlier stretches give 2 for
    // that code.
    for (const QString &c : codigos) contagem[c] = contagem.value(c).toInt() + 1;
  };
  const QString texto = _publico;
  const qsizetype l = texto.size();
  // Running tools are passed on only for a live answer; a list left over in the fields otherwise
  // yields no card.
  const auto blocos = mensagem::blocosDeAcoesIntercaladas(_m.acoes, _c.aoVivo ? _c.ferramentasEmCurso : QList<std::pair<qint64, QString>>{}, l);
  // Counting comes before the piece is built, so its map holds the stretches before it and not its
  // own. If the first stretch has one editable block X, the first piece carries no count and the
  // second carries X: 1.
  auto pedaco = [&](const QString &t, bool transmitindo, const QString &identidade, const QString &chave) {
    contar();
    pecas.push_back(QVariantMap{{QStringLiteral("tipo"), QStringLiteral("texto")},
                                {QStringLiteral("texto"), t},
                                {QStringLiteral("transmitindo"), transmitindo},
                                {QStringLiteral("identidade"), identidade},
                                {QStringLiteral("chave"), chave},
                                {QStringLiteral("ocorrenciasAnteriores"), contagem}});
    aContar = t;
  };
  // Without tools the whole text is one piece whose key depends only on the message id, so a
  // streamed answer updates the same row. Nothing precedes it, hence no counts are needed and the
  // cache can go.
  if (blocos.isEmpty()) {
    if (!texto.isEmpty()) pedaco(texto, _transmitindo, _m.id + QStringLiteral(":resposta"), _m.id + QStringLiteral(":resposta"));
    _editaveis.clear();
    _pecas.atualizar(pecas);
    return;
  }
  qsizetype b = 0;
  for (qsizetype i = 0; i < blocos.size(); ++i) {
    const auto &bloco = blocos[i];
    const qsizetype c = bloco.posicao;
    // No text piece is made when a block stands at the start or at the same position as the one
    // before it. Both offsets are in the key, since this stretch has a fixed end.
    if (b < c)
      pedaco(texto.mid(b, c - b), false, QStringLiteral("%1:trecho:%2:%3").arg(_m.id).arg(b).arg(c),
             QStringLiteral("texto-%1-%2").arg(b).arg(c));
    QVariantList acoes;
    for (const AcaoDaIa &a : bloco.acoes)
      acoes.push_back(QVariantMap{{QStringLiteral("ferramenta"), a.ferramenta}, {QStringLiteral("rotulo"), a.rotulo},
                                  {QStringLiteral("detalhe"), a.detalhe},       {QStringLiteral("ok"), a.ok},
                                  {QStringLiteral("diferenca"), a.diferenca},   {QStringLiteral("diff"), a.diff},
                                  {QStringLiteral("saida"), a.saida}});
    // The path being written and its line count go only to a card with a tool running; other cards
    // get an empty value. The key uses the block's index, so a card keeps its row while its
    // actions grow.
    pecas.push_back(QVariantMap{{QStringLiteral("tipo"), QStringLiteral("cartao")},
                                 {QStringLiteral("acoes"), acoes},
                                 {QStringLiteral("emCurso"), bloco.emCurso},
                                 {QStringLiteral("escrevendoAgora"),
                                  bloco.emCurso.isEmpty() || !_c.escrevendoAgora
                                      ? QVariant()
                                      : QVariant(QVariantMap{{QStringLiteral("caminho"), *_c.escrevendoAgora},
                                                             {QStringLiteral("linhas"), _c.linhasEscritas}})},
                                 {QStringLiteral("escopo"), QStringLiteral("%1#ferramentas-%2").arg(_m.id).arg(i)},
                                 {QStringLiteral("chave"), QStringLiteral("ferramentas-%1").arg(i)}});
    b = c;
  }
  // The tail's key leaves out its end, so growth from 40–60 to 40–90 changes the row's data
  // instead of replacing the row. When a tool block arrives at 90, the key becomes that of a
  // closed stretch and a new row takes its place.
  if (b < l)
    pedaco(texto.mid(b), _transmitindo, QStringLiteral("%1:cauda:%2").arg(_m.id).arg(b),
           QStringLiteral("texto-cauda-%1").arg(b));
  _editaveis = std::move(editaveis);
  _pecas.atualizar(pecas);
}

// Also runs on a worker thread, so it must work from its argument alone and touch no state of the
// model.
QStringList ModeloDaMensagem::editaveisDe(const QString &texto) {
  QStringList codigos;
  for (const BlocoMd &b : markdown::analisar(texto).blocos)
    if (b.tipo == TipoDeBloco::codigo && mensagem::linguagemDeTextoEditavel(b.info)) codigos << b.codigo;
  return codigos;
}

// One worker per text: montarPecas may ask for the same stretch at each rebuild while the count is
// still under way. The watcher belongs to this object, so a result arriving after its destruction
// reaches nobody.
void ModeloDaMensagem::contarAoLado(const QString &texto) {
  if (_contando.contains(texto)) return;
  _contando.insert(texto);
  auto *vigia = new QFutureWatcher<QStringList>(this);
  connect(vigia, &QFutureWatcher<QStringList>::finished, this, [this, vigia, texto] {
    vigia->deleteLater();
    _contando.remove(texto);
    // The result must be in the cache before the rebuild, or montarPecas would start another
    // worker for the same text. If the answer has changed meanwhile, the rebuild simply does not
    // keep the entry.
    _editaveis.insert(texto, vigia->result());
    montarPecas();
  });
  vigia->setFuture(QtConcurrent::run([texto] { return editaveisDe(texto); }));
}

void ModeloDaMensagem::agir(const QString &nome) { Q_EMIT acao(nome); }

// The position is the index among all parts, not among the images: for text, image, image it gives
// 1 and 2.
QVariantList ModeloDaMensagem::imagens() const {
  QVariantList r;
  for (qsizetype i = 0; i < _m.parts.size(); ++i)
    if (const ContentPart &p = _m.parts[i]; p.type == u"image")
      r << QVariantMap{{QStringLiteral("caminho"), p.path.value_or(QString())},
                       {QStringLiteral("posicao"), int(i)},
                       {QStringLiteral("mime"), p.mime.value_or(QStringLiteral("image/jpeg"))},
                       {QStringLiteral("sensivel"), p.sensitive},
                       {QStringLiteral("naNuvem"), p.naNuvem()}};
  return r;
}

QVariantList ModeloDaMensagem::documentos() const {
  QVariantList r;
  for (const ContentPart &p : _m.docs())
    r << QVariantMap{{QStringLiteral("nome"), p.nome.value_or(QString())},
                     {QStringLiteral("caminho"), p.path.value_or(QString())},
                     {QStringLiteral("tamanho"), p.tamanho.value_or(0)},
                     {QStringLiteral("lido"), p.lido},
                     {QStringLiteral("motivo"), p.motivo.value_or(QString())}};
  return r;
}

// Each address appears once, in the order of its first occurrence.
QStringList ModeloDaMensagem::videosGerados() const {
  QStringList r;
  for (const ContentPart &p : _m.parts)
    if (p.type == u"video_gerado" && !r.contains(p.texto.value_or(QString()))) r << p.texto.value_or(QString());
  return r;
}

// A generated video may also be present as a document. The names derived from the generated ones
// are gathered first, and documents bearing them are left out, so the same video is not listed
// twice.
QVariantList ModeloDaMensagem::videosDeDocumento() const {
  QSet<QString> copias;
  for (const ContentPart &p : _m.parts)
    if (p.type == u"video_gerado") copias.insert(video::nomeDoVideoGerado(p.texto.value_or(QString())));
  QVariantList r;
  for (const ContentPart &p : _m.docs())
    if (p.mime.value_or(QString()).startsWith(u"video/") && p.path && !p.path->isEmpty() &&
        !copias.contains(p.nome.value_or(QString())))
      r << QVariantMap{{QStringLiteral("caminho"), *p.path}, {QStringLiteral("sensivel"), p.sensitive}};
  return r;
}

double ModeloDaMensagem::larguraDoCartaoDeFonte(double largura) const {
  return citacoes::larguraDoCartaoDeFonte(largura, fontesPequenas());
}

// An answer may be one part of a sequence, in which case the whole sequence's text is copied. It
// goes through the same two filters as in definir, because the stored text is unfiltered.
QString ModeloDaMensagem::textoParaCopiar() const {
  if (_m.role == u"user") return _publico;
  return textoPublicoDoModelo(
      citacoes::textoSemBibliografiaDuplicada(_c.textoDaSequencia.value_or(_m.text()), _m.sources));
}

// Checking that the hook is set belongs here, since revisar calls it on the strength of this
// answer.
bool ModeloDaMensagem::podeRevisar() const {
  if (_transmitindo || !ganchos().vizinhos.revisarAlteracoes || !_m.execucao || !_m.execucao->checkpoint) return false;
  return !_m.execucao->checkpoint->arquivosDaRevisao().isEmpty();
}

void ModeloDaMensagem::revisar() {
  if (podeRevisar()) ganchos().vizinhos.revisarAlteracoes(_m.conversationId, _m.id);
}

void ModeloDaMensagem::copiar() { servicos().copiar(textoParaCopiar(), QStringLiteral("Copiado")); }

// The value of each entry comes back through escolherNoMenu. A message that is not editable offers
// only the copy; undo further needs a checkpoint that allows it and an answer that is no longer
// streaming.
QVariantList ModeloDaMensagem::itensDoMenu() const {
  auto item = [](const char *icone, bool perigo, const QString &rotulo, const char *valor) {
    return QVariantMap{{QStringLiteral("icone"), QString::fromLatin1(icone)},
                       {QStringLiteral("perigo"), perigo},
                       {QStringLiteral("rotulo"), rotulo},
                       {QStringLiteral("valor"), QString::fromLatin1(valor)}};
  };
  QVariantList r{item("copiar", false, servicos().t(QStringLiteral("Copiar texto")), "copy")};
  if (!_c.editavel) return r;
  if (_m.role == u"user") r << item("editar", false, servicos().t(QStringLiteral("Editar e reenviar")), "edit");
  else r << item("regenerar", false, servicos().t(QStringLiteral("Regenerar resposta")), "regenerate");
  if (_c.podeDesfazer && !_transmitindo && _m.execucao && _m.execucao->checkpoint &&
      _m.execucao->checkpoint->podeDesfazer())
    r << item("desfazer", false, servicos().t(QStringLiteral("Desfazer alterações deste turno")), "undo");
  r << item("apagar", true, servicos().t(QStringLiteral("Apagar mensagem")), "delete");
  return r;
}

// Copying is done here; other values go out as an action for whoever listens, so a new menu entry
// needs a handler there.
void ModeloDaMensagem::escolherNoMenu(const QString &valor) {
  if (valor.isEmpty()) return;
  if (valor == u"copy") {
    copiar();
    return;
  }
  Q_EMIT acao(valor);
}

QVariantList ModeloDaMensagem::motivosDeAvaliacao() const {
  const std::pair<const char *, const char *> motivos[] = {
      {"incorrect", "Incorreta"},           {"ignored_request", "Não seguiu o pedido"},
      {"looped", "Travou ou repetiu"},      {"tool_failed", "Ferramentas falharam"},
      {"unclear", "Confusa ou incompleta"}, {"offensive", "Ofensiva ou inadequada"},
      {"", "Enviar sem motivo"}};
  QVariantList r;
  // Labels hold accented letters and must be read as UTF-8; the values are plain ASCII codes and
  // are not translated.
  for (const auto &[valor, rotulo] : motivos)
    r.push_back(QVariantMap{{QStringLiteral("valor"), QString::fromLatin1(valor)},
                            {QStringLiteral("rotulo"), servicos().t(QString::fromUtf8(rotulo))}});
  return r;
}

// Unknown ratings and a repeat of the present one are ignored. A reason passed along with "up" is
// dropped.
void ModeloDaMensagem::avaliar(const QString &avaliacao, const QString &motivo) {
  if (avaliacao != u"up" && avaliacao != u"down") return;
  if (jaAvaliada(avaliacao)) return;
  _avaliar(avaliacao, avaliacao == u"up" ? QString() : motivo);
}

// Arguments are taken by value because the caller's references may be gone after the suspension.
// The message is copied for the same reason: definir may replace it meanwhile. The guarded pointer
// tells whether the model still exists before it signals.
QCoro::Task<void> ModeloDaMensagem::_avaliar(QString avaliacao, QString motivo) {
  QPointer<ModeloDaMensagem> eu(this);
  const Message m = _m;
  const bool ok = co_await ganchos().estado.avaliarResposta(m, avaliacao, motivo);
  if (!eu || !ok) co_return;
  servicos().avisar(QStringLiteral("Avaliação salva. Obrigado por ajudar a melhorar."));
  Q_EMIT avaliacaoSalva();
}

void ModeloDaMensagem::abrirCreditos() { ganchos().vizinhos.abrirTela(QStringLiteral("creditos")); }

void ModeloDaMensagem::baixar(const QString &endereco) {
  servicos().baixarArquivo(nullptr, endereco, QStringLiteral("application/octet-stream"));
}

void ModeloDaMensagem::salvarBloco(const QString &pedido, const QString &antigo, const QString &novo, int ocorrencia) {
  _salvarBloco(pedido, antigo, novo, ocorrencia);
}

// Each path answers with the request's id while the model lives, exceptions included; the block
// model stays in its saving state until that answer comes. The id is a copy, as the receiver
// clears its own string on receiving the signal.
QCoro::Task<void> ModeloDaMensagem::_salvarBloco(QString pedido, QString antigo, QString novo, int ocorrencia) {
  QPointer<ModeloDaMensagem> eu(this);
  bool ok = false;
  // The text is still changing during streaming, so the save is turned down before the store is
  // asked.
  if (_transmitindo) {
    Q_EMIT blocoSalvo(pedido, false);
    co_return;
  }
  try {
    ok = co_await ganchos().estado.editarBlocoDeTexto(antigo, _m.conversationId, _m.id, novo, ocorrencia);
  } catch (...) {
    ok = false;
  }
  if (eu) Q_EMIT blocoSalvo(pedido, ok);
}

void ModeloDaMensagem::abrirPrevia(const QString &linguagem, const QString &codigo) { _abrirPrevia(linguagem, codigo); }

QCoro::Task<void> ModeloDaMensagem::_abrirPrevia(QString linguagem, QString codigo) {
  QPointer<ModeloDaMensagem> eu(this);
  // Only "svg", after trimming and ignoring case, selects the svg extension: " SVG " does, while
  // any other language is opened as html.
  const QString ext = linguagem.trimmed().toLower() == u"svg" ? QStringLiteral("svg") : QStringLiteral("html");
  QString erro;
  try {
    co_await ganchos().vizinhos.abrirPrevia(codigo, ext);
  } catch (const std::exception &e) {
    erro = QString::fromUtf8(e.what());
  } catch (...) {
    erro = QStringLiteral("falha desconhecida");
  }
  // Success is silent; a failure is reported only if the model still exists.
  if (eu && !erro.isEmpty()) servicos().avisar(servicos().t(QStringLiteral("Não consegui abrir a prévia")) + QStringLiteral(": ") + erro);
}

// The start is taken at construction, so elapsed time counts from the model's creation. The number
// of pending authorisations is part of the text, hence a change in it signals at once instead of
// waiting for the next tick.
ModeloDeEspera::ModeloDeEspera(QObject *parent) : QObject(parent) {
  _inicio = ganchos().agoraMs();
  _timer = ganchos().temporizacao(std::chrono::seconds(1), true, [this] { atualizar(); });
  connect(&PedidosDeAutorizacao::instance(), &PedidosDeAutorizacao::quantidadeMudou, this, &ModeloDeEspera::mudou);
}

void ModeloDeEspera::atualizar() {
  // A clock set back would give a negative time; it is held at zero.
  _decorridoMs = std::max<qint64>(0, ganchos().agoraMs() - _inicio);
  Q_EMIT mudou();
}

QString ModeloDeEspera::texto() const {
  return mensagem::textoDeEspera(_passo, _pesquisando, _semTexto, _comRaciocinio, segundos(),
                                 PedidosDeAutorizacao::instance().quantidade() > 0);
}

QString ModeloDeEspera::relogio() const { return mensagem::relogio(segundos()); }

double ModeloDeEspera::fracao() const {
  // The division is by a floating-point number, so 1500 ms gives 1.5 s and not 1.
  return mensagem::fracaoDaForja(mensagem::ForjaNaResposta(_forja), _decorridoMs / 1000.0);
}

// Rounded to the nearest whole: 0.426 gives 43.
int ModeloDeEspera::porcento() const { return int(std::lround(fracao() * 100)); }

QString ModeloDeEspera::quantoFalta() const {
  const QString r = mensagem::quantoFalta(mensagem::ForjaNaResposta(_forja), _decorridoMs / 1000.0);
  // A text starting with "~" is passed through as it is; the others are fixed phrases to
  // translate.
  return r.startsWith(u'~') ? r : servicos().t(r);
}

QString ModeloDeEspera::tituloDaForja() const {
  return servicos().t(mensagem::tituloDaForja(mensagem::ForjaNaResposta(_forja)));
}

ModeloDoBlocoEditavel::ModeloDoBlocoEditavel(QObject *parent) : QObject(parent) {}

void ModeloDoBlocoEditavel::setTextoDoBloco(const QString &t) {
  if (t == _doBloco) return;
  _doBloco = t;
  // A redrawn answer brings the stored text; an edit in progress keeps the
  // person's text.
  if (!_editando && !_salvando) _texto = t;
  Q_EMIT mudou();
}

// The old connection is cut first, or answers from the previous message would still arrive here.
void ModeloDoBlocoEditavel::setMensagem(ModeloDaMensagem *m) {
  if (m == _mensagem) return;
  if (_ligacao) disconnect(_ligacao);
  _mensagem = m;
  if (m) {
    _ligacao = connect(m, &ModeloDaMensagem::blocoSalvo, this, [this](const QString &pedido, bool ok) {
      // The signal reaches every block model connected to this message; only the one that made the
      // request may act on it.
      if (pedido != _pedido) return;
      _pedido.clear();
      _salvando = false;
      // The stacks move only on a confirmed save. From A, saving B leaves A to undo; undoing then
      // leaves B to redo and A as the text. A new save empties the redo stack. On failure the
      // text, both stacks and the open editor stay as they were.
      if (ok) {
        switch (_passo) {
        case Passo::salvar:
          _desfazer << _texto;
          _refazer.clear();
          _editando = false;
          break;
        case Passo::desfazer:
          _desfazer.removeLast();
          _refazer << _texto;
          break;
        case Passo::refazer:
          _refazer.removeLast();
          _desfazer << _texto;
          break;
        }
        // Must follow the switch, which pushes the text from before the change.
        _texto = _emCurso;
      } else {
        ServicosDaMensagem::instance().avisar(QStringLiteral("Não consegui salvar a edição"));
      }
      Q_EMIT mudou();
    });
  }
  Q_EMIT mudou();
}

bool ModeloDoBlocoEditavel::podeEditar() const { return _mensagem && !_mensagem->transmitindo(); }

void ModeloDoBlocoEditavel::comecarEdicao() {
  if (!podeEditar()) return;
  _editando = true;
  Q_EMIT mudou();
}

// Ignored during a save, whose outcome decides whether the editor closes.
void ModeloDoBlocoEditavel::cancelarEdicao() {
  if (_salvando) return;
  _editando = false;
  Q_EMIT mudou();
}

// Unchanged text closes the editor without a request, so it leaves no step to undo.
void ModeloDoBlocoEditavel::salvar(const QString &novo) {
  if (_salvando) return;
  if (novo == _texto) {
    _editando = false;
    Q_EMIT mudou();
    return;
  }
  persistir(novo, Passo::salvar);
}

// The entry is only read here; it leaves the stack when the save is confirmed, so a failed undo
// can be tried again.
void ModeloDoBlocoEditavel::desfazer() {
  if (_desfazer.isEmpty() || _salvando) return;
  persistir(_desfazer.last(), Passo::desfazer);
}

void ModeloDoBlocoEditavel::refazer() {
  if (_refazer.isEmpty() || _salvando) return;
  persistir(_refazer.last(), Passo::refazer);
}

// All state is set before the request goes out, because the answer can arrive before salvarBloco
// returns and is recognised by the id stored here. The saving flag allows one request at a time,
// so one step and one pending text are enough.
void ModeloDoBlocoEditavel::persistir(const QString &texto, Passo passo) {
  if (!podeEditar() || _salvando) return;
  _salvando = true;
  _passo = passo;
  _emCurso = texto;
  _pedido = QUuid::createUuid().toString(QUuid::WithoutBraces);
  Q_EMIT mudou();
  // The block's text as the answer holds it now is what the store looks for.
  _mensagem->salvarBloco(_pedido, _texto, texto, _ocorrencia);
}

// While editing, what stands in the field is copied, saved or not.
void ModeloDoBlocoEditavel::copiar(const QString &doCampo) {
  ServicosDaMensagem::instance().copiar(_editando ? doCampo : _texto, QStringLiteral("Texto copiado"));
}

// Lines are newlines plus one, held within 3 to 8: one line gives 3, five give 5, twelve give 8.
int ModeloDoBlocoEditavel::linhasDoCampo(const QString &t) const {
  return std::clamp<int>(int(t.count(u'\n')) + 1, 3, 8);
}
