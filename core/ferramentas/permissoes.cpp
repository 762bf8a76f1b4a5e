/*
 * Decides whether the assistant may use a capability, and keeps the person's choices, remembered
 * approvals, folder fence and decision history in one JSON document in the Store. carregar fills
 * the memory state from that document, the setters change the state and _gravar writes the whole
 * of it back. A check reads the gate first, then may look for a remembered approval or ask through
 * aoPedirAutorizacao, and refusals go to the history. File paths take another route: dentroDaCerca
 * resolves them with the functions of namespace cerca and compares them with the permitted
 * folders.
 */
#include "core/ferramentas/permissoes.h"

#include "core/ferramentas/classificador_de_comando.h"
#include "data/arquivos/arquivo_atomico.h"
#include "data/arquivos/log_local.h"
#include "data/arquivos/pasta_aberta.h"
#include "data/base/console.h"
#include "data/preferencias/store.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <QtEndian>
#include <filesystem>

// ------------------------------------------------------------------ gates

namespace {

// One row of the gate table. The id is the key used in the saved document and in remembered
// approvals, so changing it detaches what people have already saved; nome and descricao are text
// to show.
struct Linha {
  Capacidade c;
  const char *id;
  const char16_t *nome;
  Permissao padrao;
  const char16_t *descricao;
};

// The row order must follow the numeric values of Capacidade, because linha() indexes the table by
// them. It is also the order in which todas() lists the gates.
const Linha kPortas[] = {
    {Capacidade::terminalLocal, "terminal_local", u"Terminal deste computador", Permissao::negar,
     u"Rodar comandos neste computador. É a porta mais perigosa: comando errado apaga arquivo de verdade, e não há desfazer."},
    {Capacidade::terminalSsh, "terminal_ssh", u"Terminal por SSH", Permissao::negar,
     u"Rodar comandos no servidor conectado. Mesmo aviso, com o agravante de que ali costuma estar o que está no ar."},
    {Capacidade::redeExterna, "rede_externa", u"Rede externa em tarefas", Permissao::perguntar,
     u"Permitir que comandos de uma tarefa acessem internet, repositórios, registros de pacotes ou outros serviços. Em “Perguntar”, a autorização vale somente para o destino e a tarefa atuais."},
    {Capacidade::navegador, "navegador", u"Navegador integrado", Permissao::perguntar,
     u"Deixar a IA abrir um endereço e ler o texto da página. Ela só alcança sites da internet — nunca a sua rede de casa nem o próprio aparelho."},
    {Capacidade::aplicativos, "aplicativos", u"Navegador e programas externos", Permissao::perguntar,
     u"Abrir arquivos e links em aplicativos instalados, como o navegador padrão ou o Google Chrome. Isto não libera terminal nem permite instalar programas."},
    {Capacidade::controleAparelho, "controle_aparelho", u"Controle do computador e celular", Permissao::negar,
     u"Ler os controles visíveis e usar mouse, teclado ou gestos em outros aplicativos. Campos de senha nunca são lidos."},
    {Capacidade::arquivos, "arquivos", u"Arquivos", Permissao::perguntar,
     u"Ler e escrever arquivos nas pastas que você abrir."},
    {Capacidade::controleRemoto, "controle_remoto", u"Controle remoto pelo celular", Permissao::negar,
     u"Abrir terminal e projeto de um servidor pelo celular. É a mesma porta do SSH, com um agravante: o aparelho anda com você e pode ser perdido."},
    {Capacidade::mcp, "mcp", u"Ferramentas MCP", Permissao::perguntar,
     u"Usar ferramentas de servidores MCP que você cadastrou. O que elas fazem é código de terceiro: confie no servidor antes de liberar a porta."},
    {Capacidade::agentes, "agentes", u"Agentes em segundo plano", Permissao::permitir,
     u"Delegar uma parte do pedido a outro ciclo de IA enquanto esta conversa continua. O trabalhador herda o motor, o projeto, os MCPs e todas as portas desta conversa; também consome o seu plano ou a sua API."},
    {Capacidade::obsidian, "obsidian", u"Notas do Obsidian", Permissao::perguntar,
     u"Buscar e ler notas do cofre do Obsidian que você conectou. Gravar no cofre (criar nota, acrescentar, nota do dia) passa por esta porta."},
    {Capacidade::mensagens, "mensagens", u"Mensagens (WhatsApp e outros)", Permissao::perguntar,
     u"Ler e resumir as conversas da sua caixa Mensagens, que ficam neste aparelho. Enviar uma mensagem a um contato sempre mostra a prévia e espera o seu sim, em qualquer política."},
};

const Linha &linha(Capacidade c) { return kPortas[int(c)]; }

// The first 8 bytes of the SHA-256, read big-endian and written as a decimal number. The result is
// stored inside remembered approvals, so another way of computing it would make the saved ones
// stop matching.
QString digest(const QString &texto) {
  const QByteArray h = QCryptographicHash::hash(texto.toUtf8(), QCryptographicHash::Sha256);
  return QString::number(qFromBigEndian<quint64>(h.constData()));
}

} // namespace

const QList<Capacidade> &CapacidadeInfo::todas() {
  static const QList<Capacidade> l = [] {
    QList<Capacidade> r;
    for (const Linha &x : kPortas) r << x.c;
    return r;
  }();
  return l;
}
QString CapacidadeInfo::id(Capacidade c) { return QString::fromLatin1(linha(c).id); }
QString CapacidadeInfo::nome(Capacidade c) { return QString::fromUtf16(linha(c).nome); }
QString CapacidadeInfo::descricao(Capacidade c) { return QString::fromUtf16(linha(c).descricao); }
Permissao CapacidadeInfo::padrao(Capacidade c) { return linha(c).padrao; }
// Unlike linha(), this searches by text, so an unknown id gives none instead of reading outside
// the table.
std::optional<Capacidade> CapacidadeInfo::deId(const QString &id) {
  for (const Linha &x : kPortas)
    if (id == QLatin1String(x.id)) return x.c;
  return std::nullopt;
}

// These words are the saved form of a permission and permissaoDe reads them back, case included. A
// value outside the enum falls through to "negar", the closed side.
QString nomeDe(Permissao p) {
  switch (p) {
  case Permissao::negar: return QStringLiteral("negar");
  case Permissao::perguntar: return QStringLiteral("perguntar");
  case Permissao::permitir: return QStringLiteral("permitir");
  }
  return QStringLiteral("negar");
}

std::optional<Permissao> permissaoDe(const QString &nome) {
  for (Permissao p : {Permissao::negar, Permissao::perguntar, Permissao::permitir})
    if (nomeDe(p) == nome) return p;
  return std::nullopt;
}

const QList<Politica> &PoliticaInfo::todas() {
  static const QList<Politica> l{Politica::solicitar, Politica::aprovarPorMim, Politica::acessoCompleto};
  return l;
}

// The complete set of gates for a policy, starting from "perguntar" for all of them.
// acessoCompleto raises all to "permitir"; aprovarPorMim raises just navegador, arquivos and
// agentes. No policy contains "negar".
QList<QPair<Capacidade, Permissao>> PoliticaInfo::portas(Politica p) {
  QList<QPair<Capacidade, Permissao>> r;
  for (Capacidade c : CapacidadeInfo::todas()) {
    Permissao v = Permissao::perguntar;
    if (p == Politica::acessoCompleto) v = Permissao::permitir;
    if (p == Politica::aprovarPorMim &&
        (c == Capacidade::navegador || c == Capacidade::arquivos || c == Capacidade::agentes))
      v = Permissao::permitir;
    r << qMakePair(c, v);
  }
  return r;
}

QString PoliticaInfo::nome(Politica p) {
  switch (p) {
  case Politica::solicitar: return QStringLiteral("Solicitar aprovação");
  case Politica::aprovarPorMim: return QStringLiteral("Aprovar por mim");
  case Politica::acessoCompleto: return QStringLiteral("Acesso completo");
  }
  return {};
}

QString PoliticaInfo::descricao(Politica p) {
  switch (p) {
  case Politica::solicitar:
    return QStringLiteral("Pedir sua aprovação para tudo: rodar comando, mexer em arquivo e abrir a internet.");
  case Politica::aprovarPorMim:
    return QStringLiteral("Ler arquivos e abrir páginas sai direto. Rodar comando continua passando por você.");
  case Politica::acessoCompleto:
    return QStringLiteral(
        "A IA faz tudo sem perguntar, inclusive rodar comando no seu computador. Não há desfazer.");
  }
  return {};
}

// ------------------------------------------------------------------ records

Json Registro::toJson() const {
  // The time is saved as milliseconds since the epoch, which keeps the instant free of time zone
  // and text format.
  return Json{{"c", json::u8(porta)},
              {"p", json::u8(pedido)},
              {"d", json::u8(decisao)},
              {"q", quando.toMSecsSinceEpoch()}};
}

// Only the time is indispensable: without a usable "q" the record is rejected. A missing text
// becomes the word "null" and a value that is not a string becomes its JSON, so the rest of the
// record still shows.
std::optional<Registro> Registro::fromJson(const Json &j) {
  if (!j.is_object()) return std::nullopt;
  const auto q = j.find("q");
  if (q == j.end() || !q->is_number()) return std::nullopt;
  const auto ms = json::comoInteiro(*q);
  // Beyond a few hundred thousand years QDateTime cannot show a date.
  if (!ms || *ms < -8'000'000'000'000'000LL || *ms > 8'000'000'000'000'000LL) return std::nullopt;
  const QDateTime quando = QDateTime::fromMSecsSinceEpoch(*ms);
  if (!quando.isValid()) return std::nullopt;
  auto texto = [&](const char *k) {
    const auto v = j.find(k);
    if (v == j.end()) return QStringLiteral("null");
    return v->is_string() ? json::qs(v->get<std::string>()) : json::qtexto(*v);
  };
  return Registro{texto("c"), texto("p"), texto("d"), quando};
}

// Both values go into a single arg() call, so a "%2" inside the request is not taken for a
// placeholder. The base class is built before the members, hence the message can still read p
// before it is moved into pedido.
SemPermissao::SemPermissao(Capacidade c, QString p)
    : std::runtime_error(QStringLiteral("Sem permissão para \"%1\": a porta \"%2\" recusou.")
                             .arg(p, CapacidadeInfo::nome(c))
                             .toStdString()),
      capacidade(c), pedido(std::move(p)) {}

QString SemPermissao::texto() const { return QString::fromUtf8(what()); }

QString semSenhasEmEnderecos(const QString &texto) {
  static const QRegularExpression re(QStringLiteral("([a-z][a-z0-9+.-]*://[^\\s/@:?#]*):[^\\s/@]*@"),
                                     QRegularExpression::CaseInsensitiveOption);
  QString r = texto;
  return r.replace(re, QStringLiteral("\\1:***@"));
}

// ------------------------------------------------------------------ service

const QString Permissoes::kMarcaConfirmacao = QStringLiteral("[CONFIRMAÇÃO OBRIGATÓRIA — ");
const QString Permissoes::kMarcaRede = QStringLiteral("[REDE DESTA TAREFA — ");

Permissoes::Permissoes(Store &store, QObject *parent) : QObject(parent), _store(store) {}

Permissoes &Permissoes::instance() {
  // Created on first use and never deleted, so it is still there while other static objects are
  // destroyed at exit. The constructor reads nothing; saved choices take effect once carregar has
  // run.
  static Permissoes *p = new Permissoes(Store::instance());
  return *p;
}

void Permissoes::_padroes() {
  _portas.clear();
  for (Capacidade c : CapacidadeInfo::todas()) _portas << qMakePair(CapacidadeInfo::id(c), CapacidadeInfo::padrao(c));
}

// Keeps the raw text in a folder beside the preferences file, because the next _gravar replaces
// the stored document with what could be read. The millisecond count in the name keeps copies from
// different moments apart.
void Permissoes::_guardarIlegivel(const QString &texto, const QString &motivo) {
  const QString pasta = QFileInfo(_store.caminhoDoArquivo()).absolutePath();
  QString caminho;
  if (!_store.caminhoDoArquivo().isEmpty()) {
    caminho = QDir(pasta).filePath(QStringLiteral("preferencias-ilegiveis/permissoes-") +
                                   QString::number(QDateTime::currentMSecsSinceEpoch()) + QStringLiteral(".txt"));
    try {
      QDir().mkpath(QFileInfo(caminho).absolutePath());
      ArquivoAtomico::gravarBytesAgora(caminho, texto.toUtf8());
    } catch (const std::exception &e) {
      console::escrever(QStringLiteral("permissoes"),
                        QStringLiteral("não guardei o documento ilegível: ") + QString::fromUtf8(e.what()));
      // The copy is not essential to loading, so a failed write is only reported. Clearing the
      // path keeps the console line and the log entry below from naming a file that was not
      // written.
      caminho.clear();
    }
  }
  console::escrever(QStringLiteral("permissoes"), QStringLiteral("documento de permissões ilegível (") + motivo +
                                                      QStringLiteral(")") +
                                                      (caminho.isEmpty() ? QString() : QStringLiteral(", guardado em ") + caminho));
  LogLocal::instance().registrar(QStringLiteral("permissoes_ilegiveis"), QStringLiteral("erro"),
                                 Json{{"motivo", json::u8(motivo)}, {"arquivo", json::u8(caminho)}});
  // The notice is kept as well as sent, since aoAvisar may not be set yet when the document is
  // loaded.
  _avisoDeCarga = QStringLiteral(
      "Não consegui ler parte das suas permissões salvas. Guardei uma cópia, e o que não deu para ler ficou "
      "bloqueado. Confira em Ajustes → Permissões.");
  if (aoAvisar) aoAvisar(_avisoDeCarga);
}

// An unreadable part never widens what the person set: a gate that cannot be
// read is shut, the fence stays on when its switch cannot be read, and the
// document is kept aside for the person.
void Permissoes::carregar() {
  _padroes();
  // Network approvals belong to running tasks and live in memory alone, so loading starts without
  // them.
  _redeLiberadaNaTarefa.clear();
  _avisoDeCarga.clear();
  const auto texto = _store.permissoes();
  if (!texto) return;
  const auto doc = json::ler(*texto);
  if (!doc || !doc->is_object()) {
    // With nothing readable, the defaults are not good enough: some of them ask and agentes
    // allows. Shutting the gates, forgetting approvals and turning the fence on with no folders
    // leaves every path outside it.
    for (auto &p : _portas) p.second = Permissao::negar;
    _sempre.clear();
    _historico.clear();
    _cerca = true;
    _pastas.clear();
    _guardarIlegivel(*texto, doc ? QStringLiteral("não é um objeto") : QStringLiteral("não é JSON"));
    return;
  }
  QStringList falhas;
  const Json &d = *doc;

  const auto portas = d.find("portas");
  if (portas != d.end() && !portas->is_object()) {
    for (auto &p : _portas) p.second = Permissao::negar;
    falhas << QStringLiteral("portas");
  } else if (portas != d.end()) {
    for (auto it = portas->begin(); it != portas->end(); ++it) {
      const QString chave = json::qs(it.key());
      auto pos = std::find_if(_portas.begin(), _portas.end(), [&](const auto &p) { return p.first == chave; });
      // A value that is not a string or not one of the three words gives none. For example,
      // "agentes" with an unknown word drops from its default "permitir" to "perguntar", while
      // "terminal_local" stays at "negar".
      const auto v = it.value().is_string() ? permissaoDe(json::qs(it.value().get<std::string>())) : std::nullopt;
      if (!v) {
        // A value that names no permission keeps the default, never more
        // than asking.
        if (pos != _portas.end() && pos->second == Permissao::permitir) pos->second = Permissao::perguntar;
        continue;
      }
      // An id that the table does not know is kept with its value, so that _gravar writes it back
      // instead of losing it. The functions that go by Capacidade do not look at it.
      if (pos == _portas.end()) _portas << qMakePair(chave, *v);
      else pos->second = *v;
    }
  }

  QStringList sempre;
  const auto s = d.find("sempre");
  // A list of the wrong type counts as empty, which only means that the person is asked again.
  if (s != d.end() && !s->is_array()) falhas << QStringLiteral("sempre");
  else if (s != d.end())
    for (const auto &e : *s) {
      const QString t = e.is_string() ? json::qs(e.get<std::string>()) : json::qtexto(e);
      if (!sempre.contains(t)) sempre << t;
    }
  _sempre = sempre;

  const auto c = d.find("cerca");
  // An absent switch means the fence is off; only a switch that is present but not a boolean turns
  // it on.
  if (c == d.end()) _cerca = false;
  else if (c->is_boolean()) _cerca = c->get<bool>();
  else {
    _cerca = true;
    falhas << QStringLiteral("cerca");
  }

  QStringList pastas;
  const auto p = d.find("pastas");
  if (p != d.end() && !p->is_array()) falhas << QStringLiteral("pastas");
  else if (p != d.end())
    for (const auto &e : *p) pastas << (e.is_string() ? json::qs(e.get<std::string>()) : json::qtexto(e));
  _pastas = pastas;

  QList<Registro> historico;
  const auto h = d.find("historico");
  if (h != d.end() && !h->is_array()) falhas << QStringLiteral("historico");
  else if (h != d.end())
    for (const auto &e : *h) {
      const auto r = Registro::fromJson(e);
      // A bad record is skipped and the good ones stay. The part is named once in the failure
      // list, however many records are bad.
      if (r) historico << *r;
      else if (!falhas.contains(QStringLiteral("historico"))) falhas << QStringLiteral("historico");
    }
  // The newest records come first, so cutting the tail drops the oldest.
  _historico = historico.mid(0, kMaxHistorico);

  if (!falhas.isEmpty()) _guardarIlegivel(*texto, falhas.join(QStringLiteral(", ")));
}

// The default covers a gate with no entry, which is the case for all of them until carregar has
// filled the list.
Permissao Permissoes::de(Capacidade c) const {
  const QString id = CapacidadeInfo::id(c);
  for (const auto &p : _portas)
    if (p.first == id) return p.second;
  return CapacidadeInfo::padrao(c);
}

// The policy is not stored but deduced: it is the one whose gates all equal the present ones. Shut
// one gate after applying a policy and the result is none. The defaults also match none, since
// terminal_local starts at "negar" and no policy uses that.
std::optional<Politica> Permissoes::politica() const {
  for (Politica p : PoliticaInfo::todas()) {
    bool igual = true;
    for (const auto &[c, v] : PoliticaInfo::portas(p)) igual = igual && de(c) == v;
    if (igual) return p;
  }
  return std::nullopt;
}

QList<QPair<QString, QString>> Permissoes::fotografia() const {
  QList<QPair<QString, QString>> r;
  for (Capacidade c : CapacidadeInfo::todas()) r << qMakePair(CapacidadeInfo::id(c), nomeDe(de(c)));
  return r;
}

// The document is built completely before the wait, so it is a consistent picture of the state at
// the call; a change made during the write needs its own save. The signal comes after the store
// has finished, and listeners then read the state in memory.
QCoro::Task<void> Permissoes::_gravar() {
  Json portas = Json::object();
  for (const auto &p : _portas) portas[json::u8(p.first)] = json::u8(nomeDe(p.second));
  Json sempre = Json::array();
  for (const QString &s : _sempre) sempre.push_back(json::u8(s));
  Json pastas = Json::array();
  for (const QString &s : _pastas) pastas.push_back(json::u8(s));
  Json historico = Json::array();
  for (const Registro &r : _historico.mid(0, kMaxHistorico)) historico.push_back(r.toJson());
  const Json doc{{"portas", portas}, {"sempre", sempre}, {"cerca", _cerca}, {"pastas", pastas}, {"historico", historico}};
  co_await _store.setPermissoes(json::qtexto(doc));
  Q_EMIT mudou();
}

void Permissoes::_removerSempreDe(Capacidade c) {
  // The separator is part of the prefix, so a gate whose id merely begins with the same letters is
  // not affected. Entries look like "terminal_local|git status".
  const QString prefixo = CapacidadeInfo::id(c) + QLatin1Char('|');
  _sempre.erase(std::remove_if(_sempre.begin(), _sempre.end(), [&](const QString &s) { return s.startsWith(prefixo); }),
                _sempre.end());
}

// Changes a gate in memory only, so that aplicar and bloquearTudo can change many gates and save
// once. The caller must call _gravar afterwards.
void Permissoes::_definirSemGravar(Capacidade c, Permissao v) {
  const QString id = CapacidadeInfo::id(c);
  auto pos = std::find_if(_portas.begin(), _portas.end(), [&](const auto &p) { return p.first == id; });
  if (pos == _portas.end()) _portas << qMakePair(id, v);
  else pos->second = v;
  // Moving a gate to "perguntar" or "negar" forgets its remembered approvals; otherwise a gate set
  // to ask would go on letting old requests through in silence.
  if (v != Permissao::permitir) _removerSempreDe(c);
}

QCoro::Task<void> Permissoes::definir(Capacidade c, Permissao p) {
  _definirSemGravar(c, p);
  co_await _gravar();
}

QCoro::Task<void> Permissoes::aplicar(Politica p) {
  for (const auto &[c, v] : PoliticaInfo::portas(p)) _definirSemGravar(c, v);
  co_await _gravar();
}

QCoro::Task<void> Permissoes::liberarTudo() { return aplicar(Politica::acessoCompleto); }

QCoro::Task<void> Permissoes::bloquearTudo() {
  for (Capacidade c : CapacidadeInfo::todas()) _definirSemGravar(c, Permissao::negar);
  // The loop has already removed the approvals of the known gates; this also drops entries under
  // ids that the table does not have.
  _sempre.clear();
  co_await _gravar();
}

QCoro::Task<void> Permissoes::ligarCerca(bool ligada) {
  _cerca = ligada;
  co_await _gravar();
}

// The folder is stored in canonical form, so two spellings of one path, such as "/a/b/../c" and
// "/a/c", make one entry. A path without a canonical form, a blank one and a repeated one end here
// without saving.
QCoro::Task<void> Permissoes::adicionarPasta(QString caminho) {
  const auto c = cerca::formaCanonica(caminho);
  if (!c || c->isEmpty() || _pastas.contains(*c)) co_return;
  _pastas << *c;
  co_await _gravar();
}

QCoro::Task<void> Permissoes::removerPasta(QString caminho) {
  // Uses the same form as adicionarPasta, otherwise another spelling of the folder would not find
  // its entry.
  const auto c = cerca::formaCanonica(caminho);
  if (c) _pastas.removeOne(*c);
  co_await _gravar();
}

QCoro::Task<void> Permissoes::limparHistorico() {
  _historico.clear();
  co_await _gravar();
}

// ------------------------------------------------------------------ checks

QString Permissoes::textoDeConfirmacao(const QString &motivo, const QString &pedido) {
  return kMarcaConfirmacao + motivo + QStringLiteral("]\n") + pedido;
}

QString Permissoes::textoDeRede(const QString &destinos, const QString &comando) {
  return kMarcaRede + destinos + QStringLiteral("]\n") + comando;
}

// What a remembered terminal approval covers. A simple command is reduced to its first two words
// in lower case: "git push origin main" gives "git push", and the approval then holds for other
// arguments too.
QString Permissoes::assinatura(const QString &pedido) {
  const QString t = pedido.trimmed();
  // Chaining, pipes, output redirection, backquotes, line breaks and "$(" can bring in a second
  // command that the first two words do not show. Such text is remembered by the digest of the
  // whole, so only the same text matches. Trimming comes first, so a final line break alone does
  // not make a command complex.
  static const QRegularExpression complexo(QStringLiteral("[&|;>`\\n\\r]|\\$\\("));
  if (complexo.match(t).hasMatch()) return QStringLiteral("complex:") + digest(t);
  QStringList partes = t.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
  return partes.mid(0, 2).join(QLatin1Char(' ')).toLower();
}

// Outside the terminals two words say too little about a request, so only the same text, apart
// from spaces at its ends, counts as approved. The "exato:" prefix marks this kind of entry.
QString Permissoes::assinaturaPara(Capacidade c, const QString &pedido) {
  if (CapacidadeInfo::ehTerminal(c)) return assinatura(pedido);
  return QStringLiteral("exato:") + digest(pedido.trimmed());
}

// Must build the entry exactly as lembrarSempre does, from gate id, separator and signature. An
// approval given for one gate therefore does not count for another.
bool Permissoes::jaLiberado(Capacidade c, const QString &pedido) const {
  return _sempre.contains(CapacidadeInfo::id(c) + QLatin1Char('|') + assinaturaPara(c, pedido));
}

QCoro::Task<void> Permissoes::lembrarSempre(Capacidade c, QString pedido) {
  const QString e = CapacidadeInfo::id(c) + QLatin1Char('|') + assinaturaPara(c, pedido);
  if (!_sempre.contains(e)) _sempre << e;
  co_await _gravar();
}

// None means that nobody could be asked or that no decision came; callers turn it into a refusal
// with value_or(false).
QCoro::Task<std::optional<bool>> Permissoes::_perguntar(Capacidade c, QString texto) {
  if (!aoPedirAutorizacao) co_return std::nullopt;
  const auto gancho = aoPedirAutorizacao;  // the hook may be replaced while it waits
  const std::optional<bool> r = co_await gancho(c, texto);
  co_return r;
}

// The ordinary check. An open gate and a remembered approval pass without a question or a history
// record; refusals are recorded as "bloqueado" when the gate is shut and "negado" when the person
// did not say yes. A yes counts for this call alone, since remembering is left to lembrarSempre.
QCoro::Task<bool> Permissoes::autorizar(Capacidade c, QString pedido) {
  const Permissao v = de(c);
  if (v == Permissao::permitir) co_return true;
  if (v == Permissao::negar) {
    co_await anotar(c, pedido, QStringLiteral("bloqueado"));
    co_return false;
  }
  if (jaLiberado(c, pedido)) co_return true;
  const std::optional<bool> r = co_await _perguntar(c, pedido);
  const bool sim = r.value_or(false);
  if (!sim) co_await anotar(c, pedido, QStringLiteral("negado"));
  co_return sim;
}

QCoro::Task<void> Permissoes::exigir(Capacidade c, QString pedido) {
  const bool ok = co_await autorizar(c, pedido);
  if (!ok) throw SemPermissao(c, pedido);
}

// The check for sensitive requests. It does not consult jaLiberado: when the gate asks, the person
// is asked even if the same signature was approved for good. An open gate still passes without a
// question but, unlike in autorizar, leaves a record.
QCoro::Task<void> Permissoes::exigirConfirmacao(Capacidade c, QString pedido, QString motivo) {
  const Permissao v = de(c);
  if (v == Permissao::permitir) {
    co_await anotar(c, pedido, QStringLiteral("liberado sem perguntar"));
    co_return;
  }
  if (v == Permissao::negar) {
    co_await anotar(c, pedido, QStringLiteral("bloqueado"));
    throw SemPermissao(c, pedido);
  }
  const std::optional<bool> r = co_await _perguntar(c, textoDeConfirmacao(motivo, pedido));
  const bool sim = r.value_or(false);
  co_await anotar(c, pedido, sim ? QStringLiteral("ação sensível aprovada uma vez") : QStringLiteral("ação sensível negada"));
  if (!sim) throw SemPermissao(c, pedido);
}

// Stricter than exigirConfirmacao: even an open gate leads to the question, and only a shut gate
// settles the matter without it. The result comes back as a bool; exigirConfirmacaoSempre is the
// variant that throws.
QCoro::Task<bool> Permissoes::confirmarSempre(Capacidade c, QString pedido, QString motivo, QString aviso) {
  if (de(c) == Permissao::negar) {
    co_await anotar(c, pedido, QStringLiteral("bloqueado"));
    co_return false;
  }
  // The notice is added only to what the person sees; the history records the bare request.
  const QString mostrado = aviso.isEmpty() ? pedido : pedido + QStringLiteral("\n\n") + aviso;
  const std::optional<bool> r = co_await _perguntar(c, textoDeConfirmacao(motivo, mostrado));
  const bool sim = r.value_or(false);
  co_await anotar(c, pedido, sim ? QStringLiteral("ação sensível aprovada uma vez") : QStringLiteral("ação sensível negada"));
  co_return sim;
}

QCoro::Task<void> Permissoes::exigirConfirmacaoSempre(Capacidade c, QString pedido, QString motivo, QString aviso) {
  const bool sim = co_await confirmarSempre(c, pedido, motivo, aviso);
  if (!sim) throw SemPermissao(c, pedido);
}

// The terminal gate comes first, and its refusal throws before the network is considered. A
// command that also reaches the network then has to pass the redeExterna gate, so one command can
// lead to two questions.
QCoro::Task<void> Permissoes::exigirComando(Capacidade c, QString comando, QString escopo) {
  const AnaliseDeComando a = ClassificadorDeComando::analisar(comando);
  if (a.risco == RiscoDeComando::destrutivo) co_await exigirConfirmacao(c, comando, a.motivo);
  else co_await exigir(c, comando);
  if (a.acessaRede) co_await _exigirRede(comando, a.destinos, escopo);
}

QCoro::Task<void> Permissoes::_exigirRede(QString comando, QStringList destinos, QString escopo) {
  // The joined destinations serve both as the text shown and as part of the approval key, so a
  // different list, or the same one in another order, is a new question.
  const QString texto = destinos.isEmpty() ? QStringLiteral("rede externa") : destinos.join(QStringLiteral(", "));
  const QString porta = CapacidadeInfo::id(Capacidade::redeExterna);
  const Permissao v = de(Capacidade::redeExterna);
  if (v == Permissao::permitir) co_return;
  if (v == Permissao::negar) {
    co_await _anotarPorChave(porta, texto, QStringLiteral("bloqueado"));
    throw SemPermissao(Capacidade::redeExterna, comando);
  }
  // The approval holds for one scope and one list: scope "t1" with host1 and host2 gives
  // "t1|host1, host2". Without a scope there is no key, so the approval is not reused and the next
  // command asks again.
  const QString chave = escopo.isEmpty() ? QString() : escopo + QLatin1Char('|') + texto;
  if (!chave.isEmpty() && _redeLiberadaNaTarefa.contains(chave)) co_return;
  const std::optional<bool> r = co_await _perguntar(Capacidade::redeExterna, textoDeRede(texto, comando));
  const bool sim = r.value_or(false);
  co_await _anotarPorChave(porta, texto, sim ? QStringLiteral("liberado nesta tarefa") : QStringLiteral("negado"));
  if (!sim) throw SemPermissao(Capacidade::redeExterna, comando);
  // Reached only after a yes. The set is not part of the saved document, so the approval ends with
  // the process or with the next carregar.
  if (!chave.isEmpty()) _redeLiberadaNaTarefa.insert(chave);
}

QCoro::Task<void> Permissoes::anotar(Capacidade c, QString pedido, QString decisao) {
  return _anotarPorChave(CapacidadeInfo::id(c), std::move(pedido), std::move(decisao));
}

// The one place where records are created. Passwords in addresses are masked before the text
// enters the history, and thus before it reaches the saved document. Each record saves the whole
// document and emits mudou, so a refused check also writes.
QCoro::Task<void> Permissoes::_anotarPorChave(QString porta, QString pedido, QString decisao) {
  const QDateTime agora = relogio ? relogio() : QDateTime::currentDateTime();
  _historico.prepend(Registro{porta, semSenhasEmEnderecos(pedido), decisao, agora});
  if (_historico.size() > kMaxHistorico) _historico = _historico.mid(0, kMaxHistorico);
  co_await _gravar();
}

// With the fence off every path passes; with it on and no folders listed, none does. Otherwise the
// path must lie in a permitted folder, or in an isolated area whose project lies in one. Thus a
// working copy kept elsewhere has the access of its project and loses it when that folder is
// removed.
bool Permissoes::dentroDaCerca(const QString &caminho) const {
  if (!_cerca) return true;
  if (_pastas.isEmpty()) return false;
  if (naPastaPermitida(caminho)) return true;
  if (!areasIsoladas) return false;
  const auto real = cerca::caminhoReal(caminho);
  // A path that cannot be resolved cannot be compared, so it counts as outside.
  if (!real) return false;
  for (const auto &[area, projeto] : areasIsoladas()) {
    const auto pasta = cerca::caminhoReal(area);
    if (pasta && cerca::contem(*pasta, *real) && naPastaPermitida(projeto)) return true;
  }
  return false;
}

// Both sides go through caminhoReal before the comparison, so they have the same form. A listed
// folder that cannot be resolved is passed over and permits nothing.
bool Permissoes::naPastaPermitida(const QString &caminho) const {
  const auto real = cerca::caminhoReal(caminho);
  if (!real) return false;
  for (const QString &p : _pastas) {
    const auto pasta = cerca::caminhoReal(p);
    if (pasta && cerca::contem(*pasta, *real)) return true;
  }
  return false;
}

// ------------------------------------------------------------------ fence

namespace cerca {

namespace {

// Windows reserves these names even with an extension, so only the part before the first dot is
// tested, without its final spaces: "nul.txt" and "com1 .log" match, "console" does not.
bool nomeDeDispositivo(const QString &segmento) {
  static const QRegularExpression re(QStringLiteral("^(con|prn|aux|nul|com[0-9¹²³]|lpt[0-9¹²³]|conin\\$|conout\\$)$"),
                                     QRegularExpression::CaseInsensitiveOption);
  QString base = segmento.section(QLatin1Char('.'), 0, 0);
  while (base.endsWith(QLatin1Char(' '))) base.chop(1);
  return re.match(base).hasMatch();
}

// Works on the text alone, without looking at the disk, and gives a lower-case path with
// backslashes, or none when the form is refused. The path is split into a fixed prefix, drive or
// share, and a rest whose names are resolved one by one.
std::optional<QString> canonicaWindows(QString c) {
  c.replace(QLatin1Char('/'), QLatin1Char('\\'));
  QString lc = c.toLower();
  // "\\?\" turns off the path parser; its UNC form is a share.
  if (lc.startsWith(QLatin1String("\\\\?\\unc\\"))) c = QStringLiteral("\\\\") + c.mid(8);
  else if (lc.startsWith(QLatin1String("\\\\?\\")) || lc.startsWith(QLatin1String("\\??\\"))) c = c.mid(4);
  // Computed again because removing the first prefix can uncover a device path: "\\?\UNC\.\x" has
  // just become "\\.\x".
  lc = c.toLower();
  if (lc.startsWith(QLatin1String("\\\\.\\"))) return std::nullopt;  // device namespace
  QString prefixo, resto;
  if (c.startsWith(QLatin1String("\\\\"))) {
    const QStringList p = c.mid(2).split(QLatin1Char('\\'));
    // A share needs both a server and a share name. Both go into the prefix, which ".." cannot
    // remove: "\\srv\dados\..\x" stays on the share as "\\srv\dados\x".
    if (p.size() < 2 || p[0].isEmpty() || p[1].isEmpty()) return std::nullopt;
    prefixo = QStringLiteral("\\\\") + p[0] + QLatin1Char('\\') + p[1];
    resto = p.mid(2).join(QLatin1Char('\\'));
  } else if (c.size() >= 2 && c[1] == QLatin1Char(':') && c[0].isLetter()) {
    prefixo = c.left(2);
    resto = c.mid(2);
    if (!resto.startsWith(QLatin1Char('\\'))) {
      // "c:x" is relative to the drive's current folder: take the process's.
      const QString atual = QDir::toNativeSeparators(QDir::currentPath());
      // Only the current folder of the process is known here, so a relative path on another drive
      // has no answer.
      if (!atual.startsWith(prefixo, Qt::CaseInsensitive)) return std::nullopt;
      resto = atual.mid(2) + QLatin1Char('\\') + resto;
    }
  } else {
    QString atual = QDir::currentPath();
    atual.replace(QLatin1Char('/'), QLatin1Char('\\'));
    if (c.startsWith(QLatin1Char('\\'))) {
      prefixo = atual.left(2);
      resto = c;
    } else {
      if (atual.size() < 2 || atual[1] != QLatin1Char(':')) return std::nullopt;
      prefixo = atual.left(2);
      resto = atual.mid(2) + QLatin1Char('\\') + c;
    }
  }
  // As the system normalises: a name inside the path loses one final dot;
  // only the last name, when the path does not end in a separator, loses
  // all its final dots and spaces ("proj \\a" is another folder than "proj",
  // "x\\.. " is the parent of x). "." and ".." are resolved after that.
  const bool terminaEmSeparador = resto.endsWith(QLatin1Char('\\'));
  // Skipping empty parts makes repeated separators count as one, so "a\\b" and "a\b" give the same
  // result.
  const QStringList segmentos = resto.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
  QStringList partes;
  for (qsizetype i = 0; i < segmentos.size(); ++i) {
    QString s = segmentos[i];
    if (s != QLatin1String(".") && s != QLatin1String("..")) {
      // For the last name "x. ." becomes "x", while ".. " loses its space and still means the
      // parent. In the middle of a path "a." becomes "a", but "a.." is kept as it is.
      if (i == segmentos.size() - 1 && !terminaEmSeparador) {
        while (s.endsWith(QLatin1Char(' '))) s.chop(1);
        if (s != QLatin1String(".") && s != QLatin1String(".."))
          while (s.endsWith(QLatin1Char('.')) || s.endsWith(QLatin1Char(' '))) s.chop(1);
        if (s.isEmpty()) continue;  // "x\\..." names x itself
      } else if (s.endsWith(QLatin1Char('.')) && !s.endsWith(QLatin1String(".."))) {
        s.chop(1);
      }
    }
    if (s == QLatin1String(".")) continue;
    if (s == QLatin1String("..")) {
      // At the root there is nothing left to remove, so extra ".." have no effect.
      if (!partes.isEmpty()) partes.removeLast();
      continue;
    }
    // A colon after the prefix would name an alternate data stream of a file, and a device name
    // opens no file at all. The test runs after the final dots and spaces are gone, so it sees the
    // name that the system would use.
    if (s.contains(QLatin1Char(':')) || nomeDeDispositivo(s)) return std::nullopt;
    if (s.contains(QLatin1Char('*')) || s.contains(QLatin1Char('?')) || s.contains(QLatin1Char('"')) ||
        s.contains(QLatin1Char('<')) || s.contains(QLatin1Char('>')) || s.contains(QLatin1Char('|')))
      return std::nullopt;
    partes << s;
  }
  QString r = prefixo;
  // A bare root keeps its separator: "c:\" is the root, while "c:" would mean the current folder
  // of that drive.
  if (partes.isEmpty()) r += QLatin1Char('\\');
  for (const QString &s : partes) r += QLatin1Char('\\') + s;
  // Windows names normally ignore case, so lower case lets stored folders be compared as plain
  // strings.
  return r.toLower();
}

// Resolves "." and ".." in the text alone and does not follow links: "/a/b/../c" gives "/a/c". A
// relative path starts at the current folder of the process, ".." at the root stays there, and
// case is kept.
std::optional<QString> canonicaPosix(const QString &c) {
  QString abs = c.startsWith(QLatin1Char('/')) ? c : QDir::currentPath() + QLatin1Char('/') + c;
  QStringList partes;
  for (const QString &s : abs.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    if (s == QLatin1String(".")) continue;
    if (s == QLatin1String("..")) {
      if (!partes.isEmpty()) partes.removeLast();
      continue;
    }
    partes << s;
  }
  return QLatin1Char('/') + partes.join(QLatin1Char('/'));
}

// A "file:" address stands for the path it decodes to, percent escapes
// included, as whoever opens it will read it; any other text is a path.
std::optional<QString> semEndereco(const QString &caminho, Sistema s) {
  if (!caminho.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) return caminho;
  const QUrl url(caminho);
  if (!url.isValid()) return std::nullopt;
  // Decoded before the checks, so they see the real characters: "%20" is a space and "%2e%2e" is
  // "..".
  QString local = url.path(QUrl::FullyDecoded);
  const QString host = url.host(QUrl::FullyDecoded);
  if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0) {
    if (s != Sistema::windows) return std::nullopt;  // another machine's file
    // On Windows a host becomes a network share: host srv with path "/dados/x" gives
    // "//srv/dados/x", which canonicaWindows then treats as a UNC path.
    local = QStringLiteral("//") + host + local;
  } else if (s == Sistema::windows && local.size() >= 3 && local[0] == QLatin1Char('/') && local[1].isLetter() &&
           local[2] == QLatin1Char(':'))
    local = local.mid(1);  // "/c:/x" is the drive path "c:/x"
  if (local.isEmpty()) return std::nullopt;
  return local;
}

} // namespace

// None means that the path is refused, an empty string that there was no path; callers that store
// the result must test for both. The null character is looked for after decoding, so one written
// as a percent escape is found too.
std::optional<QString> formaCanonica(const QString &caminho, Sistema s) {
  const auto c = semEndereco(caminho, s);
  if (!c || c->contains(QChar(0))) return std::nullopt;
  if (c->trimmed().isEmpty()) return QString();
  return s == Sistema::windows ? canonicaWindows(*c) : canonicaPosix(*c);
}

// The form used for fence decisions: it goes by where a path leads and not by how it is written.
// Here blank text also gives none, unlike in formaCanonica.
std::optional<QString> caminhoReal(const QString &endereco) {
  const auto decodificado = semEndereco(endereco, kNativo);
  if (!decodificado) return std::nullopt;
  const QString caminho = *decodificado;
  if (caminho.contains(QChar(0)) || caminho.trimmed().isEmpty()) return std::nullopt;
#ifdef Q_OS_WIN
  std::error_code erro;
  const auto forma = formaCanonica(caminho, Sistema::windows);
  if (!forma) return std::nullopt;
  // weakly_canonical follows links in the part that exists and accepts a tail that does not, so a
  // file about to be created can be judged too.
  const auto real = std::filesystem::weakly_canonical(std::filesystem::path(forma->toStdWString()), erro);
  if (erro) return forma;
  // The resolved path may come back in another case or with another prefix, so it is brought to
  // the canonical form again for contem to compare.
  return formaCanonica(QString::fromStdWString(real.wstring()), Sistema::windows);
#else
  return PastaAberta::caminhoReal(caminho);
#endif
}

// A plain text comparison, so both paths must already be in the same canonical form. The folder
// counts as containing itself.
bool contem(const QString &pasta, const QString &caminho, Sistema s) {
  const QChar sep = s == Sistema::windows ? QLatin1Char('\\') : QLatin1Char('/');
  const Qt::CaseSensitivity cs = s == Sistema::windows ? Qt::CaseInsensitive : Qt::CaseSensitive;
  if (caminho.compare(pasta, cs) == 0) return true;
  // The separator stops "/a/proj" from containing "/a/proj2". A root already ends in one, and a
  // second would make "/" contain nothing but itself.
  const QString base = pasta.endsWith(sep) ? pasta : pasta + sep;
  return caminho.startsWith(base, cs);
}

} // namespace cerca
