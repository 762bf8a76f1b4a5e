/*
 * Turns the active team's room records into the rows of the tab's three models. Setters change one
 * field, rebuild through _refazer and emit mudou; _carregar replaces `salas` and goes the same
 * way. _refazer makes complete lists of rows, and LinhasDasSalas::definir works out the removals,
 * moves and insertions that lead there. The first non-empty team id starts the timer and the inbox
 * connection, so nothing is loaded before it. Coroutines hold a Guarda, since the tab can be gone
 * when a reply arrives.
 */
#include "ui/equipe/aba_das_conversas.h"

#include "equipe/acoes_da_conversa.h"

#include "core/conversa/traducao.h"
#include "data/base/guarda.h"
#include "equipe/caixa_da_equipe.h"
#include "equipe/equipe_api.h"
#include "equipe/equipe_estado.h"
#include "equipe/operacoes_da_equipe.h"
#include "equipe/registros_da_equipe.h"
#include "ui/equipe/sala_na_tela.h"

#include <QSet>
#include <algorithm>
#include <limits>

namespace {

// A role's number is Qt::UserRole plus its position here, and PapelDaSala repeats the same order
// to index a row's values; change both together.
const QList<QByteArray> kPapeisDaSala{"sala",   "tipo",        "titulo", "nome",      "previa", "hora", "naoLidas",
                                      "silenciada", "fixada", "selecionada", "foto", "contatoId", "online"};
enum PapelDaSala {
  kSala, kTipo, kTitulo, kNome, kPrevia, kHora, kNaoLidas, kSilenciada, kFixada, kSelecionada, kFoto, kContatoId, kOnline
};
// A row of the list: a room's roles, then its section and what the row is.
const QList<QByteArray> kPapeisDaLista = kPapeisDaSala + QList<QByteArray>{"secao", "tipoDaLinha"};
// Same order as the values _refazer puts in each header row.
const QList<QByteArray> kPapeisDaSecao{"tipo", "titulo", "cor", "botao", "vazio", "botaoVazio", "temNaoLidas", "quantas"};

struct Secao {
  const char *tipo, *titulo, *cor, *botao, *vazio, *botaoVazio;
  bool soAdmin;
};
// The sections in display order. `tipo` is matched against the record's "tipo", so a room of
// another kind gets no section and shows only if archived.
const Secao kSecoes[] = {
    {"ia", "Conversas de IA compartilhadas", "#7C3AED", "Nova conversa de IA",
     "Abra uma conversa sua e toque em \"…\" › Compartilhar com a equipe, ou crie uma nova aqui.", "Criar", false},
    {"canal", "Canais", "#2563EB", "Novo canal", "Nenhum canal ainda.", "Criar canal", true},
    {"grupo", "Grupos", "#0D9488", "Novo grupo", "Grupos juntam só algumas pessoas da equipe, com nome e foto.",
     "Criar grupo", false},
    {"direta", "Conversas diretas", "#EA580C", "Nova conversa direta",
     "Converse a dois com alguém da equipe ou com a IA.", "Começar", false},
};

bool arquivada(const Json &s) { return equipe::verdade(s, "arquivada") || equipe::verdade(s, "arquivada_sala"); }

} // namespace

QHash<int, QByteArray> LinhasDasSalas::roleNames() const {
  QHash<int, QByteArray> r;
  for (int i = 0; i < _papeis.size(); ++i) r.insert(Qt::UserRole + i, _papeis[i]);
  return r;
}

QVariant LinhasDasSalas::data(const QModelIndex &i, int papel) const {
  if (!i.isValid() || i.row() >= _linhas.size()) return {};
  const int p = papel - Qt::UserRole;
  const QVariantList &v = _linhas[i.row()].valores;
  return p >= 0 && p < v.size() ? v[p] : QVariant();
}

// Compares value by value and announces only the roles that differ, so a reload with the same data
// sends the view nothing.
void LinhasDasSalas::_atualizar(int i, Linha &&nova) {
  QList<int> papeis;
  QVariantList &v = _linhas[i].valores;
  for (int p = 0; p < nova.valores.size(); ++p)
    if (p >= v.size() || v[p] != nova.valores[p]) papeis << Qt::UserRole + p;
  // A new row that is merely shorter has no differing role but must still be stored.
  if (papeis.isEmpty() && v.size() == nova.valores.size()) return;
  v = std::move(nova.valores);
  if (!papeis.isEmpty()) Q_EMIT dataChanged(index(i), index(i), papeis);
}

// Removes first, then walks the new order. From A B C D to C A E: D and B go, leaving A C; C moves
// to 0, A already matches at 1, and E is inserted at 2.
void LinhasDasSalas::definir(QList<Linha> novas) {
  QSet<QString> ficam;
  ficam.reserve(novas.size());
  for (const Linha &n : std::as_const(novas)) ficam.insert(n.chave);
  // The rows that go, each run at once, from the end.
  for (int i = int(_linhas.size()) - 1; i >= 0;) {
    if (ficam.contains(_linhas[i].chave)) {
      --i;
      continue;
    }
    const int fim = i;
    while (i >= 0 && !ficam.contains(_linhas[i].chave)) --i;
    beginRemoveRows({}, i + 1, fim);
    _linhas.remove(i + 1, fim - i);
    endRemoveRows();
  }
  // Taken after the removals, so a key in this set is certain to have a row still in the model.
  QSet<QString> atuais;
  atuais.reserve(_linhas.size());
  for (const Linha &l : std::as_const(_linhas)) atuais.insert(l.chave);
  // Every row left is among the new ones: walk them in their order, moving
  // a row kept to its place or inserting the run of new ones there.
  for (int i = 0; i < novas.size(); ++i) {
    if (i < _linhas.size() && _linhas[i].chave == novas[i].chave) {
      _atualizar(i, std::move(novas[i]));
      continue;
    }
    if (atuais.contains(novas[i].chave)) {
      // The search needs no bound: rows before i are already placed and the key is known to be
      // present, so it lies further down. This rests on the keys being unique.
      int j = i + 1;
      while (_linhas[j].chave != novas[i].chave) ++j;
      beginMoveRows({}, j, j, {}, i);
      _linhas.move(j, i);
      endMoveRows();
      _atualizar(i, std::move(novas[i]));
      continue;
    }
    // Neighbouring new rows go in as one insertion, which ends before the next key that already
    // has a row.
    int fim = i;
    while (fim + 1 < novas.size() && !atuais.contains(novas[fim + 1].chave)) ++fim;
    beginInsertRows({}, i, fim);
    for (int k = i; k <= fim; ++k) _linhas.insert(k, std::move(novas[k]));
    endInsertRows();
    i = fim;
  }
}

AbaDasConversas::AbaDasConversas(QObject *parent)
    : QObject(parent), _secoes(std::make_unique<LinhasDasSalas>(kPapeisDaSecao)),
      _arquivadas(std::make_unique<LinhasDasSalas>(kPapeisDaSala)),
      _lista(std::make_unique<LinhasDasSalas>(kPapeisDaLista)) {
  _refazer();
}

// QObject's own destructor would drop the connection only after this class's members are
// destroyed; here it is cut while they still exist.
AbaDasConversas::~AbaDasConversas() { disconnect(_caixa); }

void AbaDasConversas::definirSouAdmin(bool sim) {
  if (sim == _souAdmin) return;
  _souAdmin = sim;
  _refazer();
  Q_EMIT mudou();
}

void AbaDasConversas::definirArquivadasAbertas(bool abertas) {
  if (abertas == _arquivadasAbertas) return;
  _arquivadasAbertas = abertas;
  _refazer();
  Q_EMIT mudou();
}

QVariant AbaDasConversas::registro(const QString &id) const {
  for (const Json &s : salas)
    if (equipe::texto(s, "id") == id) return acoes_equipe::paraVariant(s);
  return QVariantMap();
}

// Everything of the former team is cleared before the new load, so its rooms and selection don't
// show under the new id.
void AbaDasConversas::definirEquipeId(const QString &id) {
  if (id == _equipeId) return;
  _equipeId = id;
  salas.clear();
  _salaSelecionada.clear();
  _erro.clear();
  _refazer();
  Q_EMIT mudou();
  if (id.isEmpty()) return;
  // Made once and kept for later teams. While the id is empty, their calls end at _carregar's
  // first check.
  if (!_relogio) {
    _relogio = temporizacao(kIntervalo, true, [this] { carregar(); });
    _caixa = connect(&CaixaDaEquipe::instance(), &CaixaDaEquipe::mudou, this, [this] { carregar(); });
  }
  carregar();
}

void AbaDasConversas::definirBusca(const QString &b) {
  if (b == _busca) return;
  _busca = b;
  _refazer();
  Q_EMIT mudou();
}

void AbaDasConversas::definirSalaSelecionada(const QString &id) {
  if (id == _salaSelecionada) return;
  _salaSelecionada = id;
  _refazer();
  Q_EMIT mudou();
}

QCoro::Task<void> AbaDasConversas::_carregar() {
  Guarda eu(this);
  if (_equipeId.isEmpty()) co_return;
  // The load started last wins: one started before a room was made may end after the next.
  const quint64 g = ++_geracao;
  const QString equipe = _equipeId;
  try {
    auto pedido = EquipeApi::pedir("GET", QStringLiteral("/") + QbSync::segmento(equipe) + QStringLiteral("/salas"));
    Json r;
    GUARDADO(eu, r = co_await pedido);
    ++cargasTerminadas;
    // Emptying the id starts no load and leaves _geracao unchanged, so the team is compared too.
    if (g != _geracao || equipe != _equipeId) co_return;
    salas = equipe::mapas(r, "data");
    _erro.clear();
    // The selection survives a reload only if its room is still in the list.
    bool ha = _salaSelecionada.isEmpty();
    for (const Json &s : std::as_const(salas)) ha = ha || equipe::texto(s, "id") == _salaSelecionada;
    if (!ha) _salaSelecionada.clear();
    _refazer();
  } catch (const std::exception &e) {
    if (!eu) co_return;
    ++cargasTerminadas;
    if (g != _geracao) co_return;
    // `salas` is left alone, so the rooms of the last good load stay on show beside the error.
    _erro = textoDoErroDaEquipe(e);
  }
  Q_EMIT mudou();
}

bool AbaDasConversas::_passa(const Json &s) const {
  const QString q = _busca.trimmed().toLower();
  return q.isEmpty() || equipe::texto(s, "nome").toLower().contains(q);
}

// The preview is the last message; without one, an AI room tells where it runs and its model, and
// other rooms their description.
AbaDasConversas::Feita AbaDasConversas::_feita(const Json &s) const {
  const QString tipo = equipe::texto(s, "tipo");
  const QString nome = equipe::texto(s, "nome");
  const auto ultima = s.find("ultima");
  QString previa;
  qint64 quando = 0;
  if (ultima != s.end() && ultima->is_object()) {
    const QString texto = equipe::texto(*ultima, "texto");
    quando = equipe::numero(*ultima, "quando");
    // Own messages and direct rooms need no author. Elsewhere the author's first word leads: "Um
    // Dois" writing "oi" gives "Um: oi".
    if (equipe::verdade(*ultima, "minha") || tipo == u"direta") previa = texto;
    else previa = equipe::texto(*ultima, "autor").section(u' ', 0, 0) + QStringLiteral(": ") + texto;
  } else if (tipo == u"ia") {
    previa = (equipe::texto(s, "onde") == u"pc" ? traduzir("PC de") + u' ' + equipe::texto(s, "host_nome")
                                                 : traduzir("Nuvem do Vexora")) +
             QStringLiteral(" · ") + equipe::texto(s, "modelo");
  } else {
    previa = equipe::texto(s, "descricao");
  }
  // Kept within 0 and the largest int, so the narrowing below can't wrap.
  const qint64 naoLidas = std::clamp<qint64>(equipe::numero(s, "nao_lidas"), 0, std::numeric_limits<int>::max());
  // kHora and kSelecionada stay unset: they change without the record changing, and _refazer fills
  // them in on each pass.
  QVariantList v(kPapeisDaSala.size());
  v[kSala] = equipe::texto(s, "id");
  v[kTipo] = tipo;
  v[kTitulo] = tipo == u"canal" ? QStringLiteral("# ") + nome : nome;
  v[kNome] = nome;
  v[kPrevia] = textoSemMarcacao(previa);
  v[kNaoLidas] = int(naoLidas);
  v[kSilenciada] = equipe::verdade(s, "silenciada");
  v[kFixada] = equipe::verdade(s, "fixada");
  v[kFoto] = equipe::texto(s, "foto");
  const auto contato = s.find("contato");
  const bool temContato = contato != s.end() && contato->is_object();
  v[kContatoId] = temContato ? equipe::texto(*contato, "id") : QString();
  v[kOnline] = temContato && equipe::verdade(*contato, "online");
  return {s, std::move(v), quando, {}, {}};
}

// Runs in passes over `salas`: gives each record a key and its texts, reused from _feitas when the
// record is equal; refreshes the times; builds sections, headers and the archived group; hands the
// rows to the models; and stores the texts for the next pass. The pointers in `todas` lead into
// `salas` and `feitas`, so neither may change while rows are being built.
void AbaDasConversas::_refazer() {
  const QDateTime agora = QDateTime::currentDateTime().toLocalTime();
  QHash<QString, int> vistas;
  // Each record with its row's key (an id the service repeats gets its
  // count after it) and texts, kept from the last pass while it is the same.
  struct Sala {
    const Json *registro;
    QString chave;
    const Feita *feita;
  };
  std::vector<Feita> feitas;
  feitas.reserve(size_t(salas.size()));
  std::vector<Sala> todas;
  todas.reserve(size_t(salas.size()));
  for (const Json &s : std::as_const(salas)) {
    const QString id = equipe::texto(s, "id");
    // The first "a7" keeps "a7" as its key; a second one gets "a7", the separator and 1, which
    // keeps keys unique as definir requires.
    const int n = vistas[id]++;
    QString chave = n == 0 ? id : id + QChar(0x1f) + QString::number(n);
    auto velha = _feitas.find(chave);
    feitas.push_back(velha != _feitas.end() && velha->registro == s ? std::move(*velha) : _feita(s));
    todas.push_back({&s, std::move(chave), nullptr});
  }
  const QDate hoje = agora.date();
  for (size_t i = 0; i < todas.size(); ++i) {
    Feita &f = feitas[i];
    // A newly made Feita has a null day, which differs from today, so its time is filled in here
    // too.
    if (f.dia != hoje) {
      f.hora = equipe::_horaDaLista(f.quando, agora);
      f.dia = hoje;
    }
    todas[i].feita = &f;
  }
  const auto linha = [&](const Sala &s) {
    LinhasDasSalas::Linha l{s.chave, s.feita->textos};
    l.valores[kHora] = s.feita->hora;
    // Compares the id, not the key, so repeated records are all marked; an empty selection marks
    // none.
    l.valores[kSelecionada] = !_salaSelecionada.isEmpty() && s.feita->textos[kSala].toString() == _salaSelecionada;
    return l;
  };

  // A row of the list: the room's roles, its section and kind of row.
  const auto naLista = [](LinhasDasSalas::Linha l, const QString &secao, const QString &tipoDaLinha) {
    l.valores << secao << tipoDaLinha;
    return l;
  };
  // A row that is no room (a section's empty row, the archived group's):
  // every room role of its type, empty.
  const auto semSala = [&](const QString &chave, const QString &secao, const QString &tipoDaLinha) {
    QVariantList v(kPapeisDaSala.size(), QString());
    v[kTipo] = secao;
    v[kNaoLidas] = 0;
    v[kSilenciada] = v[kFixada] = v[kSelecionada] = v[kOnline] = false;
    // The leading separator keeps these keys apart from a room whose id happens to be the same
    // word.
    return naLista({QChar(0x1f) + chave, std::move(v)}, secao, tipoDaLinha);
  };
  QList<LinhasDasSalas::Linha> cabecalhos, daLista;
  QVariantMap porTipo;
  for (size_t k = 0; k < std::size(kSecoes); ++k) {
    const Secao &sec = kSecoes[k];
    std::vector<const Sala *> dela;
    for (const Sala &s : todas)
      if (equipe::texto(*s.registro, "tipo") == QLatin1String(sec.tipo) && !arquivada(*s.registro) && _passa(*s.registro))
        dela.push_back(&s);
    // Pinned rooms first, then the latest activity: a pinned 5 comes before unpinned 9 and 7. Ties
    // keep the service's order.
    std::stable_sort(dela.begin(), dela.end(), [](const Sala *a, const Sala *b) {
      const bool fa = a->feita->textos[kFixada].toBool(), fb = b->feita->textos[kFixada].toBool();
      if (fa != fb) return fa;
      return equipe::numero(*a->registro, "atividade") > equipe::numero(*b->registro, "atividade");
    });
    // Counts only the rooms shown in this section, so archived ones and those the search hides
    // don't light its header. The sum is 64-bit because several capped counts could exceed an int.
    qint64 naoLidas = 0;
    QList<LinhasDasSalas::Linha> linhas;
    linhas.reserve(qsizetype(dela.size()));
    const QString tipo = QString::fromLatin1(sec.tipo);
    for (const Sala *s : dela) {
      naoLidas += s->feita->textos[kNaoLidas].toInt();
      linhas << linha(*s);
      daLista << naLista(linhas.constLast(), tipo, QStringLiteral("sala"));
    }
    // Also reached when the section has rooms but the search hides them or they are archived.
    if (linhas.isEmpty()) daLista << semSala(QStringLiteral("vazia-") + tipo, tipo, QStringLiteral("vazia"));
    // Without the right to create, the header's button texts are empty.
    const bool podeCriar = !sec.soAdmin || _souAdmin;
    cabecalhos << LinhasDasSalas::Linha{
        QString::fromLatin1(sec.tipo),
        {QString::fromLatin1(sec.tipo), traduzir(sec.titulo), QString::fromLatin1(sec.cor),
         podeCriar ? traduzir(sec.botao) : QString(), traduzir(sec.vazio), podeCriar ? traduzir(sec.botaoVazio) : QString(),
         naoLidas > 0, int(linhas.size())}};
    QVariantMap cabecalho;
    for (int p = 0; p < kPapeisDaSecao.size(); ++p)
      cabecalho.insert(QString::fromLatin1(kPapeisDaSecao[p]), cabecalhos.constLast().valores[p]);
    porTipo.insert(tipo, cabecalho);
  }
  _secoes->definir(std::move(cabecalhos));
  QList<LinhasDasSalas::Linha> guardadas;
  // Takes every kind together, in the order of `salas`, with no sorting by pin or activity.
  for (const Sala &s : todas)
    if (arquivada(*s.registro) && _passa(*s.registro)) guardadas << linha(s);
  const QString secaoGuardada = QStringLiteral("arquivadas");
  // The group's row appears, open or closed, only when an archived room passes the search.
  if (!guardadas.isEmpty()) daLista << semSala(secaoGuardada, secaoGuardada, secaoGuardada);
  // The rows are copied here before `guardadas` is moved into its own model below.
  if (_arquivadasAbertas)
    for (const LinhasDasSalas::Linha &l : std::as_const(guardadas)) daLista << naLista(l, secaoGuardada, QStringLiteral("sala"));
  _arquivadas->definir(std::move(guardadas));
  _lista->definir(std::move(daLista));
  if (porTipo != _cabecalhos) {
    _cabecalhos = std::move(porTipo);
    Q_EMIT cabecalhosMudaram();
  }
  // Comes last, since the rows above read texts through pointers into `feitas`. Clearing first
  // drops the texts of rooms that are gone.
  _feitas.clear();
  for (size_t i = 0; i < todas.size(); ++i) _feitas.insert(todas[i].chave, std::move(feitas[i]));
}

QVariantList AbaDasConversas::membros() const {
  QVariantList r;
  const QString eu = EquipeApi::contaId().value_or(QString());
  for (const Json &m : _membros)
    r << QVariantMap{{QStringLiteral("user_id"), equipe::texto(m, "user_id")},
                     {QStringLiteral("nome"), equipe::texto(m, "nome")},
                     {QStringLiteral("foto"), equipe::texto(m, "foto")},
                     {QStringLiteral("inicial"), equipe::_inicial(equipe::texto(m, "nome"))},
                     {QStringLiteral("eu"), equipe::texto(m, "user_id") == eu}};
  return r;
}

// On failure the members loaded before stay, and the error goes out as a notice.
QCoro::Task<void> AbaDasConversas::_carregarMembros() {
  Guarda eu(this);
  try {
    auto pedido = membrosDaEquipe(_equipeId);
    QList<Json> m;
    GUARDADO(eu, m = co_await pedido);
    _membros = std::move(m);
    Q_EMIT membrosMudou();
  } catch (const std::exception &e) {
    if (eu) Q_EMIT aviso(textoDoErroDaEquipe(e));
  }
}

// An id not found in `salas` has an empty kind and is treated as a room that isn't AI.
void AbaDasConversas::abrir(const QString &id, bool largo) {
  QString tipo;
  for (const Json &s : std::as_const(salas))
    if (equipe::texto(s, "id") == id) tipo = equipe::texto(s, "tipo");
  if (largo && tipo != u"ia") {
    definirSalaSelecionada(id);
    return;
  }
  SalaNaTela::abrirSalaDaEquipe(id, _equipeId);
}

void AbaDasConversas::criar(const QString &tipo, const QString &alvo, const QStringList &membros, bool largo) {
  _tarefas.iniciar(_criar(tipo, alvo, membros, largo));
}

// The arguments are copies because the coroutine outlives the call that passed them. Missing
// required input, or an unknown kind, ends it quietly before any request.
QCoro::Task<void> AbaDasConversas::_criar(QString tipo, QString alvo, QStringList membros, bool largo) {
  Guarda eu(this);
  const QString nome = alvo.trimmed();
  Json corpo = Json::object();
  corpo["tipo"] = json::u8(tipo);
  if (tipo == u"canal") {
    if (nome.isEmpty()) co_return;
    corpo["nome"] = json::u8(nome);
  } else if (tipo == u"ia") {
    if (nome.isEmpty()) co_return;
    corpo["titulo"] = json::u8(nome);
  } else if (tipo == u"grupo") {
    if (nome.isEmpty() || membros.isEmpty()) co_return;
    corpo["nome"] = json::u8(nome);
    Json m = Json::array();
    for (const QString &x : membros) m.push_back(json::u8(x));
    corpo["membros"] = std::move(m);
  } else if (tipo == u"direta") {
    if (alvo.isEmpty()) co_return;
    corpo["com"] = json::u8(alvo);
  } else {
    co_return;
  }
  QString id;
  try {
    OpcoesDaEquipe o;
    o.corpo = std::move(corpo);
    auto pedido = EquipeApi::pedir("POST", QStringLiteral("/") + QbSync::segmento(_equipeId) + QStringLiteral("/salas"),
                                   std::move(o));
    Json r;
    GUARDADO(eu, r = co_await pedido);
    id = json::comoTexto(r, "id", QString());
  } catch (const std::exception &e) {
    if (eu) Q_EMIT aviso(textoDoErroDaEquipe(e));
    co_return;
  }
  CaixaDaEquipe::instance().reiniciar();
  // Awaited before opening, because abrir looks up the kind in `salas`: a new AI room not yet
  // listed would be selected beside the list instead of getting its page.
  auto recarga = _carregar();
  GUARDADO(eu, co_await recarga);
  // A reply without an id still refreshes the list but opens nothing.
  if (!id.isEmpty()) abrir(id, largo);
}
