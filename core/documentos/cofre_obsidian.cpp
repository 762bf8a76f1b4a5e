/*
 * Gives a language model a set of tools over a person's Obsidian vault: search, read, list,
 * create, append, daily note and saving a conversation. A call enters at executar, which picks a
 * store from the saved root, checks the permission hook and turns exceptions into results; _rodar
 * does the work. Paths given by the model go through caminhoSeguro as text, and the folder store
 * then checks them again against the real file system on a worker thread. Writes ask for approval
 * first and are read back afterwards. Searches share a text cache keyed by relative path and
 * modification time, which must be dropped when the vault changes.
 */
#include "core/documentos/cofre_obsidian.h"

#include "data/arquivos/arquivo_atomico.h"

#include <QCoroFuture>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QtConcurrent>

#include <algorithm>
#include <array>
#include <variant>

namespace {

QString q(const QString &s) { return u'"' + s + u'"'; }

// What a worker answers: the value, or the failure to raise on the caller's
// thread (QFuture keeps only its own exception types).
template <typename T> struct Feito {
  // Empty means the work threw. The falha text then holds the message.
  std::optional<T> valor;
  QString falha;
  // Set when the failure was a CaminhoForaDoCofre, so the caller gets that type back and executar
  // can report a refused path instead of a general error.
  bool fora = false;
};

// Callers build the work and the task as named locals before awaiting: GCC
// 12 destroys twice a capturing lambda built inside a co_await expression.
template <typename T> QCoro::Task<T> noFundo(std::function<T()> trabalho) {
  // The work is copied into the worker's lambda, so it must own or copy what it uses. No exception
  // derived from std::exception leaves the lambda; it comes back as data in Feito.
  const QFuture<Feito<T>> f = QtConcurrent::run([trabalho]() -> Feito<T> {
    Feito<T> r;
    try {
      r.valor = trabalho();
    } catch (const CaminhoForaDoCofre &e) {
      r.falha = e.mensagem;
      r.fora = true;
    } catch (const std::exception &e) {
      r.falha = QString::fromUtf8(e.what());
    }
    return r;
  });
  Feito<T> r = co_await f;
  // Tested before the value: a path refusal also leaves valor empty and would otherwise be raised
  // as a plain runtime_error.
  if (r.fora) throw CaminhoForaDoCofre(r.falha);
  if (!r.valor) throw std::runtime_error(r.falha.toStdString());
  co_return std::move(*r.valor);
}

[[noreturn]] void falhar(const QString &m) { throw std::runtime_error(m.toStdString()); }

QString lerUtf8(const QString &abs, const QString &caminho) {
  QFile f(abs);
  if (!f.open(QIODevice::ReadOnly)) falhar(QStringLiteral("Não consegui abrir ") + q(caminho) + QStringLiteral(": ") + f.errorString());
  const QByteArray bytes = f.readAll();
  // Refused instead of decoded with replacement characters: appending rewrites the whole note from
  // this text, so a lossy decode would damage the parts nobody meant to touch.
  if (!QUtf8StringView(bytes).isValidUtf8())
    falhar(QStringLiteral("A nota ") + q(caminho) + QStringLiteral(" não está em UTF-8."));
  return QString::fromUtf8(bytes);
}

// Reads one note for the workers. `abs` is the path already checked by _abs, while `caminho` is
// the relative one and serves only for the messages. The size is checked before the file is
// opened, so a huge note is never loaded into memory.
QString lerNota(const QString &abs, const QString &caminho) {
  const QFileInfo i(abs);
  if (!i.isFile()) falhar(QStringLiteral("Não existe nota em ") + q(caminho) + u'.');
  if (i.size() > ArmazemPasta::kTetoDaNota) falhar(QStringLiteral("Nota grande demais: ") + q(caminho) + u'.');
  return lerUtf8(abs, caminho);
}

// The entry stands there, a link to nowhere included.
bool haAlgo(const QString &p) {
  const QFileInfo i(p);
  return i.exists() || i.isSymLink();
}

// Reads an argument as text without failing on its type: a missing key, a null or arguments that
// are not an object give an empty string, and a value that is not a string is given as its JSON
// text, so the number 12 becomes "12".
QString textoDe(const Json &args, const char *chave) {
  if (!args.is_object()) return {};
  const auto i = args.find(chave);
  if (i == args.end() || i->is_null()) return {};
  if (i->is_string()) return json::qs(i->get<std::string>());
  return json::qtexto(*i);
}

// Anything but an array gives no tags. Each entry loses its # signs and outer spaces, so "#ideia "
// becomes "ideia", and an entry left blank, such as "#", is dropped.
QStringList listaDeTags(const Json &args, const char *chave) {
  QStringList r;
  if (!args.is_object() || !args.contains(chave) || !args[chave].is_array()) return r;
  for (const Json &e : args[chave]) {
    QString t = e.is_string() ? json::qs(e.get<std::string>()) : json::qtexto(e);
    t = t.remove(u'#').trimmed();
    if (!t.isEmpty()) r << t;
  }
  return r;
}

// Starts from an explicit object so that an empty list still gives {} and not null, as a schema's
// "properties" needs.
Json objeto(std::initializer_list<std::pair<const char *, Json>> props) {
  Json o = Json::object();
  for (const auto &[k, v] : props) o[k] = v;
  return o;
}

Json texto(const char *descricao = nullptr) {
  Json o{{"type", "string"}};
  if (descricao) o["description"] = descricao;
  return o;
}

Json listaDeTexto(const char *descricao = nullptr) {
  Json o{{"type", "array"}, {"items", {{"type", "string"}}}};
  if (descricao) o["description"] = descricao;
  return o;
}

// One tool as the model sees it, plus whether it may write. The table gives the model its schema
// and answers escreve; the behaviour for each name is in _rodar.
struct FerramentaCofre {
  const char *nome;
  const char *descricao;
  Json propriedades;
  std::vector<std::string> obrigatorios;
  // True also for a tool that writes only with some arguments: obsidian_nota_do_dia just reads
  // when it gets no text.
  bool escreve;
};

const std::vector<FerramentaCofre> &ferramentas() {
  // Built on the first call and shared from then on. A name added here also needs its branch in
  // _rodar, or the model is offered a tool that answers "Ferramenta desconhecida".
  static const std::vector<FerramentaCofre> f{
      {"obsidian_buscar",
       "Busca nas notas do cofre do Obsidian da pessoa (nome e conteúdo). Devolve caminho e um trecho de cada nota "
       "encontrada. Use antes de responder qualquer coisa sobre as anotações dela.",
       objeto({{"consulta", texto("Palavras a procurar.")},
               {"pasta", texto("Só dentro desta pasta do cofre (opcional).")},
               {"tag", texto("Só notas com esta tag, sem # (opcional).")},
               {"limite", Json{{"type", "integer"}, {"minimum", 1}, {"maximum", 30}}}}),
       {"consulta"},
       false},
      {"obsidian_ler",
       "Lê uma nota do cofre do Obsidian pelo caminho relativo ao cofre (ex.: \"Projetos/Ideias.md\").",
       objeto({{"caminho", texto()}}),
       {"caminho"},
       false},
      {"obsidian_listar", "Lista pastas e notas do cofre do Obsidian (ou de uma pasta dele).",
       objeto({{"pasta", texto("Pasta (opcional).")}}), {}, false},
      {"obsidian_criar",
       "Cria uma nota NOVA no cofre do Obsidian. Recusa se já existir — para completar uma nota existente use "
       "obsidian_anexar. A pessoa aprova antes de gravar.",
       objeto({{"caminho", texto("Caminho relativo, terminando em .md.")},
               {"conteudo", texto("Texto em Markdown.")},
               {"tags", listaDeTexto("Tags para o frontmatter (opcional).")}}),
       {"caminho", "conteudo"},
       true},
      {"obsidian_anexar",
       "Acrescenta texto no FIM de uma nota existente do cofre do Obsidian. A pessoa aprova antes de gravar.",
       objeto({{"caminho", texto()}, {"texto", texto()}}),
       {"caminho", "texto"},
       true},
      {"obsidian_nota_do_dia",
       "Acrescenta texto na nota diária de hoje do Obsidian (cria se não existir), respeitando a pasta e o formato "
       "configurados no Obsidian. Sem texto, só devolve o conteúdo da nota de hoje.",
       objeto({{"texto", texto("O que anotar (opcional).")}}),
       {},
       true},
      {"obsidian_salvar_conversa",
       "Salva um resumo desta conversa como nota nova no cofre do Obsidian (pasta \"Vexora\" por padrão), com data e "
       "tags no frontmatter. Escreva você o conteúdo — resumo, decisões, próximos passos. A pessoa aprova antes de "
       "gravar.",
       objeto({{"titulo", texto()}, {"conteudo", texto()}, {"pasta", texto()}, {"tags", listaDeTexto()}}),
       {"titulo", "conteudo"},
       true},
  };
  return f;
}

// A refusal by the person, kept apart from every other failure.
struct Recusado {};

// One search hit. The score only orders the results and is not shown to the model.
struct AchadoNoCofre {
  QString caminho;
  int pontos = 0;
  QString trecho;
};

} // namespace

// ---- path rule ----

QString caminhoSeguro(const QString &dado, bool nota) {
  // The rule works on the text alone and touches no disk. It brings the path to one form and then
  // refuses what could leave the vault: with `nota` set, ".\Projetos\\Ideias" becomes
  // "Projetos/Ideias.md", while "../x", "/x" and "C:/x" throw. Backslashes are turned first, so
  // that the later checks need to know only one separator.
  QString p = dado.trimmed();
  p.replace(u'\\', u'/');
  while (p.startsWith(QLatin1String("./"))) p.remove(0, 2);
  static const QRegularExpression barras(QStringLiteral("/+"));
  p.replace(barras, QStringLiteral("/"));
  // Runs of slashes are already one, so a single chop is enough. A lone "/" becomes empty here and
  // is refused below.
  if (p.endsWith(u'/')) p.chop(1);
  const QString recusa = QStringLiteral("Caminho ") + q(dado) +
                         QStringLiteral(" recusado: use um caminho relativo ao cofre, sem \"..\".");
  // A letter and a colon at the start is refused on every platform, even where it would be a legal
  // file name.
  const bool drive = p.size() >= 2 && p.at(1) == u':' &&
                     ((p.at(0) >= u'A' && p.at(0) <= u'Z') || (p.at(0) >= u'a' && p.at(0) <= u'z'));
  // A NUL would cut the name where the system reads it.
  if (p.isEmpty() || p.startsWith(u'/') || drive || p.contains(QChar(0))) throw CaminhoForaDoCofre(recusa);
  const QStringList segmentos = p.split(u'/');
  // Only whole segments count: "a/../b" is refused, while a name such as "notas..md" passes.
  for (const QString &s : segmentos)
    if (s.isEmpty() || s == u"." || s == u"..") throw CaminhoForaDoCofre(recusa);
  // Only the first segment is compared, because these folders sit at the vault's root. The app
  // itself reads its settings through lerConfiguracao, which does not pass this rule.
  if (segmentos.first() == u".obsidian" || segmentos.first() == u".trash")
    throw CaminhoForaDoCofre(QStringLiteral("A pasta ") + q(segmentos.first()) +
                             QStringLiteral(" é do próprio Obsidian e fica fora do alcance."));
  // The extension is added after the checks, and its case is ignored when looking for it:
  // "Ideias.MD" stays as it is.
  if (nota && !p.toLower().endsWith(QLatin1String(".md"))) p += QStringLiteral(".md");
  return p;
}

// ---- stores ----

QCoro::Task<QHash<QString, QString>> ArmazemDoCofre::lerVarias(QStringList caminhos) {
  // The general form reads one note after another. A note that fails is left out of the result, so
  // callers must look each path up and not expect one entry for each path asked.
  QHash<QString, QString> r;
  for (const QString &c : caminhos) {
    try {
      const QString t = co_await ler(c);
      r.insert(c, t);
    } catch (const std::exception &) {
    }
  }
  co_return r;
}

// The root with its links resolved, or empty when it does not exist; _abs takes an empty one as a
// refusal.
QString ArmazemPasta::_raizReal() const { return QFileInfo(QDir::cleanPath(_raiz)).canonicalFilePath(); }

QString ArmazemPasta::_abs(const QString &caminho) const { return _abs(caminho, _raizReal()); }

// Turns a relative path into an absolute one and refuses it if it leaves the vault, first by its
// text and then by where its links lead. The root's real path is a parameter so that lerVarias
// resolves it once for a whole batch. What is returned is the cleaned path, with its links not
// resolved.
QString ArmazemPasta::_abs(const QString &caminho, const QString &raizReal) const {
  const QString base = QDir::cleanPath(_raiz);
  const QString alvo = QDir::cleanPath(base + u'/' + caminho);
  // The slash after the base matters: without it a root "/x/cofre" would also accept
  // "/x/cofre2/nota.md".
  if (alvo != base && !alvo.startsWith(base + u'/'))
    throw CaminhoForaDoCofre(QStringLiteral("Caminho ") + q(caminho) + QStringLiteral(" sai do cofre."));
  // The nearest entry that stands, however deep the missing part: a folder
  // made later under a link would otherwise land wherever the link points.
  QString existente = alvo;
  // Climbs from the target to the first entry that stands. For "A/B/c.md" where only "A" exists,
  // it is the real place of "A" that gets checked. A link to nowhere stops the climb too; its
  // canonical path is empty, so the path is refused below.
  while (!haAlgo(existente) && existente != base && existente.size() > base.size())
    existente = QFileInfo(existente).path();
  const QString real = QFileInfo(existente).canonicalFilePath();
  if (raizReal.isEmpty() || real.isEmpty() || (real != raizReal && !real.startsWith(raizReal + u'/')))
    throw CaminhoForaDoCofre(QStringLiteral("Caminho ") + q(caminho) + QStringLiteral(" aponta para fora do cofre."));
  return alvo;
}

QCoro::Task<QList<ItemDoCofre>> ArmazemPasta::listar(QString dentroDe, int teto) {
  const QString raiz = _raiz;
  // With the slash, the folder "Proj" does not take in notes of "Projetos".
  const QString prefixo = dentroDe.isEmpty() ? QString() : dentroDe + u'/';
  const std::function<QList<ItemDoCofre>()> trabalho = [raiz, prefixo, teto] {
    if (!QFileInfo(raiz).isDir()) falhar(QStringLiteral("A pasta do cofre não existe mais: ") + raiz);
    QList<ItemDoCofre> r;
    const QDir base(raiz);
    // Linked folders are not entered, since the iterator follows links only when told to; linked
    // files are skipped below. Together this keeps the walk inside the vault and free of cycles.
    QDirIterator it(raiz, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    // The ceiling counts the notes kept, not the files seen. When it cuts the walk, which notes
    // are in the list depends on the file system's order.
    while (it.hasNext() && r.size() < teto) {
      it.next();
      const QFileInfo i = it.fileInfo();
      if (i.isSymLink()) continue;
      const QString rel = base.relativeFilePath(i.filePath()).replace(u'\\', u'/');
      const QString primeiro = rel.section(u'/', 0, 0);
      // Checked on the first segment of the relative path, so only these folders at the root are
      // left out.
      if (primeiro == u".obsidian" || primeiro == u".trash" || primeiro == u".git") continue;
      if (!rel.endsWith(QLatin1String(".md")) || !rel.startsWith(prefixo)) continue;
      // In UTC as the file system keeps it: the local time the file's info
      // gives costs two time-zone look-ups a note (a file read each here).
      r.append({rel, QFile(i.filePath()).fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch()});
    }
    return r;
  };
  auto tarefa = noFundo<QList<ItemDoCofre>>(trabalho);
  co_return co_await tarefa;
}

QCoro::Task<QString> ArmazemPasta::ler(QString caminho) {
  // The worker gets its own copy of the store, so it does not depend on this object outliving the
  // awaited work.
  const ArmazemPasta eu = *this;
  const std::function<QString()> trabalho = [eu, caminho] { return lerNota(eu._abs(caminho), caminho); };
  auto tarefa = noFundo<QString>(trabalho);
  co_return co_await tarefa;
}

// Reads the whole batch in one worker job instead of one job a note, with the root resolved once.
// As in the general form, a note that fails is simply absent.
QCoro::Task<QHash<QString, QString>> ArmazemPasta::lerVarias(QStringList caminhos) {
  const ArmazemPasta eu = *this;
  const std::function<QHash<QString, QString>()> trabalho = [eu, caminhos] {
    QHash<QString, QString> r;
    const QString raizReal = eu._raizReal();
    for (const QString &c : caminhos) {
      try {
        r.insert(c, lerNota(eu._abs(c, raizReal), c));
      } catch (const std::exception &) {
      }
    }
    return r;
  };
  auto tarefa = noFundo<QHash<QString, QString>>(trabalho);
  co_return co_await tarefa;
}

QCoro::Task<bool> ArmazemPasta::existe(QString caminho) {
  const ArmazemPasta eu = *this;
  const std::function<bool()> trabalho = [eu, caminho] { return QFileInfo::exists(eu._abs(caminho)); };
  auto tarefa = noFundo<bool>(trabalho);
  co_return co_await tarefa;
}

QCoro::Task<void> ArmazemPasta::gravar(QString caminho, QString texto, ModoGravacao modo) {
  const ArmazemPasta eu = *this;
  // The work answers a bool only because noFundo carries a value back, and an optional cannot hold
  // void. The value is ignored; failures arrive as exceptions.
  const std::function<bool()> trabalho = [eu, caminho, texto, modo] {
    const QString abs = eu._abs(caminho);
    // The tools have already asked existe, but the person's approval comes between that answer and
    // this write, and a note may have appeared meanwhile. haAlgo also counts a link to nowhere as
    // taken.
    if (modo == ModoGravacao::criar && haAlgo(abs)) falhar(QStringLiteral("Já existe: ") + q(caminho) + u'.');
    // Runs after the first _abs, so that no folder is made for a path that the fence refuses.
    if (!QDir().mkpath(QFileInfo(abs).path())) falhar(QStringLiteral("Não consegui criar a pasta de ") + q(caminho) + u'.');
    // Made folders may not have moved the fence: check again before writing.
    eu._abs(caminho);
    // The whole file is written each time; an append arrives here as the complete new text, joined
    // beforehand by juntar.
    ArquivoAtomico::gravarBytesAgora(abs, texto.toUtf8());
    return true;
  };
  auto tarefa = noFundo<bool>(trabalho);
  co_await tarefa;
}

QCoro::Task<QString> ArmazemPasta::lerConfiguracao(QString nome) {
  // Only the last component of the name is used, so the file read is always directly in
  // ".obsidian": "x/daily-notes.json" reads ".obsidian/daily-notes.json".
  const QString arquivo = QDir(_raiz).filePath(QStringLiteral(".obsidian/") + QFileInfo(nome).fileName());
  const std::function<QString()> trabalho = [arquivo, nome] { return lerUtf8(arquivo, nome); };
  auto tarefa = noFundo<QString>(trabalho);
  co_return co_await tarefa;
}

namespace {
[[noreturn]] void semCanal() {
  throw std::runtime_error("Este aparelho não abre cofres por endereço de conteúdo; escolha a pasta do cofre.");
}
} // namespace

QCoro::Task<QList<ItemDoCofre>> ArmazemAndroid::listar(QString, int) {
  // The co_return after each throw in this class makes the method a coroutine. The exception is
  // then kept in the task and raised where it is awaited, instead of leaving the call itself.
  semCanal();
  co_return {};
}
QCoro::Task<QString> ArmazemAndroid::ler(QString) {
  semCanal();
  co_return {};
}
QCoro::Task<bool> ArmazemAndroid::existe(QString) {
  semCanal();
  co_return false;
}
QCoro::Task<void> ArmazemAndroid::gravar(QString, QString, ModoGravacao) {
  semCanal();
  co_return;
}
QCoro::Task<QString> ArmazemAndroid::lerConfiguracao(QString) {
  semCanal();
  co_return {};
}

// ---- connection ----

Json ResultadoDoCofre::paraDespachante() const {
  return Json{{"ok", ok}, {"rotulo", json::u8(rotulo)}, {"saida", json::u8(saida)}};
}

CofreObsidian &CofreObsidian::instance() {
  // Allocated once and not deleted, so it stays valid until the process ends, whatever the order
  // in which other statics are destroyed.
  static CofreObsidian *c = new CofreObsidian;
  return *c;
}

void CofreObsidian::carregar(const QString &texto) {
  // Cleared before parsing, so that empty text, broken JSON or JSON that is not an object leaves
  // no vault configured instead of keeping the previous one.
  _config = Json::object();
  if (texto.isEmpty()) return;
  const auto j = json::ler(texto);
  if (j && j->is_object()) _config = *j;
}

QString CofreObsidian::raiz() const { return json::comoTexto(_config, "raiz", QString()); }
QString CofreObsidian::nome() const { return json::comoTexto(_config, "nome", QString()); }

QCoro::Task<void> CofreObsidian::definir(QString nome, QString raiz) {
  // The object may be destroyed while the preference is being saved. After the await only this
  // guarded pointer is used.
  QPointer<CofreObsidian> eu(this);
  _config = Json::object();
  _config["raiz"] = json::u8(raiz);
  _config["nome"] = json::u8(nome);
  // The keys are paths relative to the vault, so the same name in another vault could otherwise
  // answer with the old vault's text.
  _cache.clear();
  // The text is made before the await, so what is saved is this choice even if the configuration
  // changes in the meantime.
  const QString texto = json::qtexto(_config);
  if (ganchos.gravarPreferencia) co_await ganchos.gravarPreferencia(texto);
  if (eu) Q_EMIT eu->mudou();
}

QCoro::Task<void> CofreObsidian::desconectar() {
  QPointer<CofreObsidian> eu(this);
  _config = Json::object();
  _cache.clear();
  // An empty preference is what carregar reads as no vault.
  if (ganchos.gravarPreferencia) co_await ganchos.gravarPreferencia(QString());
  if (eu) Q_EMIT eu->mudou();
}

// Makes a new store for each use, from the root as it is now. Null means that no vault is chosen,
// and callers must test for it.
std::unique_ptr<ArmazemDoCofre> CofreObsidian::_armazem() const {
  const QString r = raiz();
  if (r.isEmpty()) return nullptr;
  // The form of the root decides the store: a content address goes to the Android one, anything
  // else is taken as a folder path.
  if (r.startsWith(QLatin1String("content://"))) return std::make_unique<ArmazemAndroid>(r);
  return std::make_unique<ArmazemPasta>(r);
}

QCoro::Task<TesteDoCofre> CofreObsidian::testar() {
  std::unique_ptr<ArmazemDoCofre> a = _armazem();
  if (!a) throw std::runtime_error("Nenhum cofre escolhido.");
  const QList<ItemDoCofre> notas = co_await a->listar();
  TesteDoCofre t;
  for (const ItemDoCofre &i : notas)
    if (i.caminho.endsWith(QLatin1String(".md"))) ++t.notas;
  // The store's own fence, not the path rule: ".obsidian" is asked directly.
  const bool pareceCofre = co_await a->existe(QStringLiteral(".obsidian"));
  t.pareceCofre = pareceCofre;
  co_return t;
}

// ---- tools ----

std::vector<FerramentaSpec> CofreObsidian::especs() const {
  std::vector<FerramentaSpec> r;
  // With no permission hook set the tools are not offered: a missing hook counts as a denial, here
  // and in executar.
  if (!configurado() || !ganchos.portaNegada || ganchos.portaNegada()) return r;
  for (const FerramentaCofre &f : ferramentas()) {
    FerramentaSpec s;
    s.nome = QString::fromUtf8(f.nome);
    s.descricao = QString::fromUtf8(f.descricao);
    Json obrigatorios = Json::array();
    for (const std::string &o : f.obrigatorios) obrigatorios.push_back(o);
    s.parametros = Json{{"type", "object"}, {"properties", f.propriedades}, {"required", obrigatorios}};
    r.push_back(std::move(s));
  }
  return r;
}

bool CofreObsidian::escreve(const QString &nome) {
  for (const FerramentaCofre &f : ferramentas())
    if (nome == QLatin1String(f.nome)) return f.escreve;
  // A name that is not in the table counts as writing, the more cautious answer for whoever asks.
  return true;
}

QCoro::Task<ResultadoDoCofre> CofreObsidian::executar(QString nome, Json argumentos) {
  // The store lives in this coroutine's frame and is lent by reference to _rodar and the methods
  // below it, so they must be awaited before this returns.
  std::unique_ptr<ArmazemDoCofre> a = _armazem();
  if (!a)
    co_return ResultadoDoCofre{false, QStringLiteral("Obsidian não conectado"),
                               QStringLiteral("Nenhum cofre do Obsidian está conectado. A pessoa conecta em Habilidades → "
                                              "Conexões → Obsidian.")};
  // Asked again at the call, since the permission may have changed after especs offered the tools.
  if (!ganchos.portaNegada || ganchos.portaNegada())
    co_return ResultadoDoCofre{false, QStringLiteral("Obsidian bloqueado"),
                               QStringLiteral("O acesso ao Obsidian está bloqueado nas permissões.")};
  // The methods below look keys up directly in the arguments, so they need an object even when the
  // model sent something else.
  if (!argumentos.is_object()) argumentos = Json::object();
  ResultadoDoCofre r;
  try {
    r = co_await _rodar(nome, std::move(argumentos), *a);
  } catch (const Recusado &) {
    r = {false, QStringLiteral("Recusado no Obsidian"),
         QStringLiteral("A pessoa não aprovou a gravação no Obsidian. Nada foi gravado.")};
  } catch (const CaminhoForaDoCofre &e) {
    r = {false, QStringLiteral("Caminho recusado"), e.mensagem};
  } catch (const std::exception &e) {
    r = {false, QStringLiteral("Falhou"), QStringLiteral("Erro no Obsidian: ") + QString::fromUtf8(e.what())};
  }
  co_return r;
}

QCoro::Task<void> CofreObsidian::_autorizar(QString acao, QString conteudo) {
  // The person sees at most 600 units of the text. When it is longer, cortar adds how many were
  // left out, so a shortened request is seen to be one.
  const QString pedido = acao + QStringLiteral(":\n") + obsidian::cortar(conteudo, 600);
  bool sim = false;
  // Without a hook the answer stays no, and the write is refused. Callers must await this before
  // gravar.
  if (ganchos.autorizar) sim = co_await ganchos.autorizar(pedido);
  if (!sim) throw Recusado{};
}

QCoro::Task<ResultadoDoCofre> CofreObsidian::_conferir(ArmazemDoCofre &a, QString caminho, QString escrito,
                                                       QString rotulo) {
  // Dropped before reading back: two writes close together could leave the same modification time,
  // and the search would go on using the old text.
  _cache.remove(caminho);
  QString lido;
  try {
    lido = co_await a.ler(caminho);
  } catch (const std::exception &) {
  }
  // The note only has to contain the text, because an append leaves the earlier content around it.
  // Outer spaces are trimmed since juntar trims them too. A failed read leaves `lido` empty, so
  // written text then counts as not confirmed.
  if (lido.contains(escrito.trimmed()))
    co_return ResultadoDoCofre{true, rotulo, QStringLiteral("Gravado e conferido em ") + q(caminho) + u'.'};
  co_return ResultadoDoCofre{false, QStringLiteral("Não confirmado: ") + caminho,
                             QStringLiteral("A gravação em ") + q(caminho) +
                                 QStringLiteral(" não pôde ser confirmada lendo de volta. Diga à pessoa para conferir no Obsidian.")};
}

QCoro::Task<ResultadoDoCofre> CofreObsidian::_rodar(QString nome, Json args, ArmazemDoCofre &a) {
  if (nome == u"obsidian_ler") {
    const QString p = caminhoSeguro(textoDe(args, "caminho"), true);
    const QString t = co_await a.ler(p);
    co_return ResultadoDoCofre{true, QStringLiteral("Leu ") + p, obsidian::cortar(t, kTetoDoTexto)};
  }
  if (nome == u"obsidian_listar") co_return co_await _listar(args, a);
  if (nome == u"obsidian_buscar") co_return co_await _buscar(args, a);
  if (nome == u"obsidian_nota_do_dia") co_return co_await _notaDoDia(args, a);
  if (nome == u"obsidian_criar") {
    const QString p = caminhoSeguro(textoDe(args, "caminho"), true);
    const QString t = obsidian::comFrontmatter(textoDe(args, "conteudo"), listaDeTags(args, "tags"));
    // Asked before the approval, so that the person is not shown a request that could not be
    // carried out.
    const bool ja = co_await a.existe(p);
    if (ja)
      co_return ResultadoDoCofre{false, QStringLiteral("Já existe: ") + p,
                                 QStringLiteral("Já existe uma nota em ") + q(p) +
                                     QStringLiteral(". Nada foi gravado. Para completar essa nota use obsidian_anexar, ou escolha outro nome.")};
    co_await _autorizar(QStringLiteral("Criar a nota ") + q(p) + QStringLiteral(" no Obsidian"), t);
    co_await a.gravar(p, t, ModoGravacao::criar);
    co_return co_await _conferir(a, p, t, QStringLiteral("Criou ") + p);
  }
  if (nome == u"obsidian_anexar") {
    const QString p = caminhoSeguro(textoDe(args, "caminho"), true);
    const QString acrescimo = textoDe(args, "texto");
    const bool ja = co_await a.existe(p);
    if (!ja)
      co_return ResultadoDoCofre{false, QStringLiteral("Não existe: ") + p,
                                 QStringLiteral("Não existe nota em ") + q(p) +
                                     QStringLiteral(". Nada foi gravado. Para criar use obsidian_criar.")};
    co_await _autorizar(QStringLiteral("Acrescentar na nota ") + q(p) + QStringLiteral(" do Obsidian"), acrescimo);
    // Read after the approval, not before: the person may take a while to answer, and edits made
    // to the note meanwhile would be lost when the whole text is replaced.
    const QString atual = co_await a.ler(p);
    co_await a.gravar(p, obsidian::juntar(atual, acrescimo), ModoGravacao::substituir);
    co_return co_await _conferir(a, p, acrescimo, QStringLiteral("Acrescentou em ") + p);
  }
  if (nome == u"obsidian_salvar_conversa") {
    const QString pastaDada = textoDe(args, "pasta");
    const QString pasta = pastaDada.trimmed().isEmpty() ? QStringLiteral("Vexora") : pastaDada;
    // A missing or null title becomes "Conversa" in both the file name and the heading. A given
    // one is cleaned for the file name only and stays as written in the heading.
    const bool temTitulo = args.contains("titulo") && !args["titulo"].is_null();
    const QString arquivo = obsidian::nomeDeArquivo(temTitulo ? textoDe(args, "titulo") : QStringLiteral("Conversa"));
    const QString data = agora().date().toString(QStringLiteral("yyyy-MM-dd"));
    QString p = caminhoSeguro(pasta + u'/' + data + u' ' + arquivo + QStringLiteral(".md"), true);
    // Looks for a free name: if "Plano.md", after its date, is taken, it tries "Plano (2).md",
    // then "(3)". Each candidate goes through the path rule again, since the folder came from the
    // model.
    for (int n = 2;; ++n) {
      const bool ja = co_await a.existe(p);
      if (!ja) break;
      p = caminhoSeguro(pasta + u'/' + data + u' ' + arquivo + QStringLiteral(" (") + QString::number(n) + QStringLiteral(").md"), true);
    }
    const QString corpo = QStringLiteral("# ") + (temTitulo ? textoDe(args, "titulo") : arquivo) + QStringLiteral("\n\n") +
                          textoDe(args, "conteudo");
    // The "vexora" tag always comes first, and the model's tags follow it.
    const QString t = obsidian::comFrontmatter(corpo, QStringList{QStringLiteral("vexora")} + listaDeTags(args, "tags"),
                                               {{QStringLiteral("fonte"), QStringLiteral("vexora")}, {QStringLiteral("data"), data}});
    co_await _autorizar(QStringLiteral("Salvar a conversa em ") + q(p) + QStringLiteral(" no Obsidian"), t);
    co_await a.gravar(p, t, ModoGravacao::criar);
    co_return co_await _conferir(a, p, t, QStringLiteral("Salvou ") + p);
  }
  co_return ResultadoDoCofre{false, nome, QStringLiteral("Ferramenta desconhecida: ") + nome};
}

QCoro::Task<ResultadoDoCofre> CofreObsidian::_listar(Json args, ArmazemDoCofre &a) {
  const QString dada = textoDe(args, "pasta").trimmed();
  // No folder means the whole vault. It must not reach caminhoSeguro, which refuses an empty path.
  const std::optional<QString> pasta = dada.isEmpty() ? std::nullopt : std::optional<QString>(caminhoSeguro(dada));
  const QList<ItemDoCofre> todas = co_await a.listar();
  int total = 0;
  QSet<QString> pastas;
  QStringList notas;
  for (const ItemDoCofre &i : todas) {
    QString resto = i.caminho;
    if (pasta) {
      if (!resto.startsWith(*pasta + u'/')) continue;
      resto = resto.mid(pasta->size() + 1);
    }
    // Counts the notes at every depth, while the entries show only the first level. For "Projetos"
    // with "A.md", "App/x.md" and "App/y.md" the total is 3 and the entries are "App/" and "A.md";
    // the set keeps "App/" from being repeated.
    ++total;
    if (!resto.contains(u'/') && resto.endsWith(QLatin1String(".md"))) notas << resto;
    else pastas.insert(resto.section(u'/', 0, 0) + u'/');
  }
  QStringList entradas = pastas.values();
  std::sort(entradas.begin(), entradas.end());
  std::sort(notas.begin(), notas.end());
  // Folders come before notes, each group sorted on its own. Only the first 300 entries are shown,
  // but the total covers all of them.
  entradas += notas;
  QString t;
  if (entradas.isEmpty()) {
    t = QStringLiteral("Pasta vazia ou inexistente: ") + q(pasta.value_or(QStringLiteral("/"))) + u'.';
  } else {
    t = pasta.value_or(QStringLiteral("Cofre")) + QStringLiteral(": ") + QString::number(total) +
        QStringLiteral(" nota(s) no total.\n") + entradas.mid(0, 300).join(u'\n');
  }
  co_return ResultadoDoCofre{true, QStringLiteral("Listou ") + pasta.value_or(QStringLiteral("o cofre")), t};
}

QCoro::Task<ResultadoDoCofre> CofreObsidian::_buscar(Json args, ArmazemDoCofre &a) {
  const QString consulta = textoDe(args, "consulta").trimmed();
  QStringList termos;
  static const QRegularExpression espacos(QStringLiteral("\\s+"));
  // Terms of one character are dropped, as they would match almost every note: "a casa" searches
  // only "casa". If nothing is left, the search is refused.
  for (const QString &t : obsidian::normalizar(consulta).split(espacos, Qt::SkipEmptyParts))
    if (t.size() >= 2) termos << t;
  if (termos.isEmpty()) co_return ResultadoDoCofre{false, QStringLiteral("Busca vazia"), QStringLiteral("Diga o que procurar.")};
  const QString dada = textoDe(args, "pasta").trimmed();
  const std::optional<QString> pasta = dada.isEmpty() ? std::nullopt : std::optional<QString>(caminhoSeguro(dada));
  // Lower-cased because temTag compares with lower-cased text. Accents are kept here, unlike in
  // the terms.
  const QString tag = textoDe(args, "tag").remove(u'#').trimmed().toLower();
  int limite = 10;
  if (args.contains("limite") && !args["limite"].is_null()) {
    const auto n = json::comoReal(args["limite"]);
    if (!n) throw std::runtime_error("limite precisa ser um número.");
    // Clamped as a real number first, since converting one outside the range of int is undefined.
    // The range offered to the model is applied next: 0 becomes 1 and 100 becomes 30.
    limite = int(std::clamp(*n, -1e9, 1e9));
  }
  limite = std::clamp(limite, 1, 30);

  // The walk stops at the notes the search reads, instead of listing the
  // whole vault first.
  const QList<ItemDoCofre> candidatas = co_await a.listar(pasta.value_or(QString()), kTetoDaBusca);
  QStringList faltam;
  for (const ItemDoCofre &i : candidatas) {
    const auto c = _cache.constFind(i.caminho);
    // Only notes that are new or have another modification time are read again, so repeating a
    // search over an unchanged vault reads no note that is already cached.
    if (c == _cache.constEnd() || c->modificado != i.modificado) faltam << i.caminho;
  }
  if (!faltam.isEmpty()) {
    const QHash<QString, QString> lidas = co_await a.lerVarias(faltam);
    for (const ItemDoCofre &i : candidatas)
      if (const auto l = lidas.constFind(i.caminho); l != lidas.constEnd()) _cache.insert(i.caminho, {i.modificado, *l});
  }
  QList<QPair<QString, QString>> notas;
  notas.reserve(candidatas.size());
  for (const ItemDoCofre &i : candidatas) {
    const auto c = _cache.constFind(i.caminho);
    // A note that could not be read goes on with empty text, and so can still be found by its
    // name. The time is compared again so that an older cached text does not stand in for it.
    notas.append({i.caminho, c != _cache.constEnd() && c->modificado == i.modificado ? c->texto : QString()});
  }
  // Thousands of notes are scored away from the caller's thread (the
  // window's, for the model's tools).
  const std::function<QList<AchadoNoCofre>()> pontuar = [notas, termos, tag] {
    QList<AchadoNoCofre> r;
    for (const auto &[caminho, textoDaNota] : notas) {
      if (!tag.isEmpty() && !obsidian::temTag(textoDaNota, tag)) continue;
      const QString nomeN = obsidian::normalizar(caminho);
      const QString corpo = obsidian::normalizar(textoDaNota);
      int pontos = 0;
      bool todos = true;
      for (const QString &t : termos) {
        const bool noNome = nomeN.contains(t);
        int vezes = 0;
        // Counts occurrences that do not overlap and stops at 20 for each term, so that a long
        // note repeating one word does not outweigh all the others.
        for (qsizetype p = corpo.indexOf(t); p >= 0 && vezes < 20; p = corpo.indexOf(t, p + t.size())) ++vezes;
        // A term in the path is worth 5 once. With "plano" in the path and twice in the text, and
        // "casa" once in the text, the score is 5 + 2 + 1 = 8.
        pontos += (noNome ? 5 : 0) + vezes;
        // Each term must appear in the path or in the text. One missing term discards the note,
        // whatever its score.
        if (!noNome && vezes == 0) todos = false;
      }
      if (pontos > 0 && todos) r.append({caminho, pontos, obsidian::trechoEm(textoDaNota, termos)});
    }
    return r;
  };
  auto pontuacao = noFundo<QList<AchadoNoCofre>>(pontuar);
  QList<AchadoNoCofre> achados = co_await pontuacao;
  // Stable, so notes with equal scores keep the order of the listing.
  std::stable_sort(achados.begin(), achados.end(),
                   [](const AchadoNoCofre &x, const AchadoNoCofre &y) { return x.pontos > y.pontos; });
  const qsizetype mostrados = std::min<qsizetype>(limite, achados.size());
  QString t;
  if (achados.isEmpty()) {
    t = QStringLiteral("Nenhuma nota com ") + q(consulta) + QStringLiteral(" (procurei em ") +
        QString::number(candidatas.size()) + QStringLiteral(" notas).");
  } else {
    QStringList linhas;
    for (qsizetype n = 0; n < mostrados; ++n)
      linhas << QStringLiteral("• ") + achados[n].caminho + QStringLiteral("\n  ") + achados[n].trecho;
    t = QString::number(achados.size()) + QStringLiteral(" nota(s) com ") + q(consulta) + QStringLiteral(" (de ") +
        QString::number(candidatas.size()) + QStringLiteral("); as ") + QString::number(mostrados) +
        QStringLiteral(" mais relevantes:\n\n") + linhas.join(u'\n');
  }
  co_return ResultadoDoCofre{true, QStringLiteral("Buscou ") + q(consulta) + QStringLiteral(" no Obsidian"), t};
}

QCoro::Task<ResultadoDoCofre> CofreObsidian::_notaDoDia(Json args, ArmazemDoCofre &a) {
  QString pasta;
  // Used when the settings are missing, cannot be read or give no format; the note then goes in
  // the vault's root. Failing to read them is not an error for the tool.
  QString formato = QStringLiteral("YYYY-MM-DD");
  try {
    const QString conf = co_await a.lerConfiguracao(QStringLiteral("daily-notes.json"));
    const auto j = json::ler(conf);
    if (j && j->is_object()) {
      pasta = json::comoTexto(*j, "folder", QString()).trimmed();
      const QString f = json::comoTexto(*j, "format", QString()).trimmed();
      if (!f.isEmpty()) formato = f;
    }
  } catch (const std::exception &) {
  }
  const QString nomeDaNota = obsidian::formatarDataObsidian(agora().date(), formato);
  // Without a folder the slash must go too, since the path rule refuses a path that starts with
  // one. The folder and format from the settings obey that rule like any path from the model. A
  // format with "/" gives subfolders.
  const QString p = pasta.isEmpty() ? caminhoSeguro(nomeDaNota + QStringLiteral(".md"), true)
                                    : caminhoSeguro(pasta + u'/' + nomeDaNota + QStringLiteral(".md"), true);
  const QString texto = textoDe(args, "texto");
  const bool existe = co_await a.existe(p);
  // Blank text means reading only, with no approval asked. A note that does not exist yet is still
  // a successful answer.
  if (texto.trimmed().isEmpty()) {
    if (!existe)
      co_return ResultadoDoCofre{true, QStringLiteral("Leu a nota de hoje"),
                                 QStringLiteral("A nota de hoje (") + q(p) + QStringLiteral(") ainda não existe.")};
    const QString t = co_await a.ler(p);
    co_return ResultadoDoCofre{true, QStringLiteral("Leu a nota de hoje"), obsidian::cortar(t, kTetoDoTexto)};
  }
  if (existe) {
    // The same order as in obsidian_anexar: approval, then a new read, then the write.
    co_await _autorizar(QStringLiteral("Acrescentar na nota de hoje ") + q(p), texto);
    const QString atual = co_await a.ler(p);
    co_await a.gravar(p, obsidian::juntar(atual, texto), ModoGravacao::substituir);
  } else {
    co_await _autorizar(QStringLiteral("Criar a nota de hoje ") + q(p), texto);
    co_await a.gravar(p, texto.trimmed() + u'\n', ModoGravacao::criar);
  }
  co_return co_await _conferir(a, p, texto, QStringLiteral("Anotou na nota de hoje"));
}

// ---- rules ----

namespace obsidian {

namespace {

// Lower-cases and removes accents, so that "Ação" and "acao" compare equal. The two strings below
// pair by position and must keep the same length. Lower-casing comes first because only the small
// accented letters are listed.
QString normalizarPorInteiro(const QString &t) {
  static const QString de = QStringLiteral("áàâãäéèêëíìîïóòôõöúùûüçñ");
  static const QString para = QStringLiteral("aaaaaeeeeiiiiooooouuuucn");
  QString r = t.toLower();
  for (QChar &c : r) {
    const qsizetype i = de.indexOf(c);
    if (i >= 0) c = para.at(i);
  }
  return r;
}

// Marks a unit for which the table has no single answer. No lower-cased Latin-1 letter has this
// value.
constexpr char16_t kSemAtalho = 0xFFFF;

// The general rule's answer for each Latin-1 unit, asked of it once: in that
// range lower case is one unit for one unit and needs no context.
const std::array<char16_t, 256> &latinos() {
  // Filled on first use. The language makes this initialisation safe across threads, which matters
  // because searches call it from a worker as well as from the caller's thread.
  static const std::array<char16_t, 256> t = [] {
    std::array<char16_t, 256> a{};
    for (int c = 0; c < 256; ++c) {
      const QString r = normalizarPorInteiro(QString(QChar(char16_t(c))));
      a[std::size_t(c)] = r.size() == 1 ? r.at(0).unicode() : kSemAtalho;
    }
    return a;
  }();
  return t;
}

} // namespace

QString normalizar(const QString &t) {
  // Every note of a search goes through here: most are Latin-1 text, one
  // table look-up a unit; any other unit takes the general rule.
  const std::array<char16_t, 256> &tabela = latinos();
  // Left uninitialised because each unit is written below before the string is returned.
  QString r(t.size(), Qt::Uninitialized);
  char16_t *saida = reinterpret_cast<char16_t *>(r.data());
  const char16_t *entrada = reinterpret_cast<const char16_t *>(t.utf16());
  for (qsizetype i = 0; i < t.size(); ++i) {
    const char16_t c = entrada[i];
    // The partial result is dropped and the whole text done again: outside the table, lower-casing
    // may change the number of units, which filling one unit for one unit cannot follow.
    if (c > 0xFF || tabela[c] == kSemAtalho) return normalizarPorInteiro(t);
    saida[i] = tabela[c];
  }
  return r;
}

QString cortar(const QString &t, int limite) {
  if (t.size() <= limite) return t;
  qsizetype corte = limite;
  // Steps back when the cut would fall between the two halves of a surrogate pair, which would
  // leave a broken character at the end.
  if (corte > 0 && t.at(corte - 1).isHighSurrogate()) --corte;
  // The notice is added beyond the limit: 650 units cut at 600 give the first 600 and a note of 50
  // left out.
  return t.left(corte) + QStringLiteral("\n[… cortado: ") + QString::number(t.size() - corte) + QStringLiteral(" caracteres]");
}

// Looks for the tag first as #tag in the text and then as a word in the frontmatter. `tag` must
// come lower-cased and without #. For "projeto", "#projeto" and "#projeto/app" match, but
// "#projetos" and "x#projeto" do not.
bool temTag(const QString &texto, const QString &tag) {
  const QString baixo = texto.toLower();
  // The tag is the model's text: taken literally, never as a pattern.
  const QString literal = QRegularExpression::escape(tag);
  // Edges as lookarounds: the same as "\\b" for a tag that ends in a letter,
  // and still an edge for one that ends in a sign ("c++").
  const QRegularExpression solta(QStringLiteral("(^|\\s)#") + literal + QStringLiteral("(?!\\w)"),
                                 QRegularExpression::UseUnicodePropertiesOption);
  if (solta.match(baixo).hasMatch()) return true;
  // The block counts only when it opens the note, and the lazy match ends it at the first closing
  // line, so a rule of dashes further down is not taken for its end.
  static const QRegularExpression frente(QStringLiteral("^---\\n([\\s\\S]*?)\\n---"));
  const QRegularExpressionMatch m = frente.match(baixo);
  if (!m.hasMatch()) return false;
  const QRegularExpression palavra(QStringLiteral("(?<!\\w)") + literal + QStringLiteral("(?!\\w)"),
                                   QRegularExpression::UseUnicodePropertiesOption);
  return palavra.match(m.captured(1)).hasMatch();
}

QString trechoEm(const QString &texto, const QStringList &termos) {
  // Line breaks and runs of spaces become one space, so the excerpt fits on one line of the
  // results.
  const QString plano = texto.simplified();
  const QString sonda = normalizar(plano);
  qsizetype pos = -1;
  for (const QString &t : termos) {
    // The first term in the order of the search that appears decides the place, even if another
    // one comes earlier in the note.
    pos = sonda.indexOf(t);
    if (pos >= 0) break;
  }
  // Reached when the terms were found only in the path: the excerpt is then the start of the note.
  if (pos < 0) return plano.size() <= 160 ? plano : plano.left(160) + QStringLiteral("…");
  // Takes 70 units before the term and 110 from its start. With the term at 100 in a text of 300
  // it shows 30 to 210 with an ellipsis on both sides; at 20 it starts at 0 with none on the left.
  const qsizetype inicio = std::clamp<qsizetype>(pos - 70, 0, plano.size());
  const qsizetype fim = std::clamp<qsizetype>(pos + 110, 0, plano.size());
  return (inicio > 0 ? QStringLiteral("…") : QString()) + plano.mid(inicio, fim - inicio) +
         (fim < plano.size() ? QStringLiteral("…") : QString());
}

QString comFrontmatter(const QString &texto, const QStringList &tags, const QList<QPair<QString, QString>> &campos) {
  const QString aparado = texto.trimmed();
  if (tags.isEmpty() && campos.isEmpty()) return aparado + u'\n';
  // Text that brings its own frontmatter is kept as it is, and the fields and tags given here are
  // not added: a second block below the first would be read as plain text.
  if (aparado.startsWith(QLatin1String("---"))) return aparado + u'\n';
  QStringList linhas;
  for (const auto &[k, v] : campos) linhas << k + QStringLiteral(": ") + v;
  if (!tags.isEmpty()) {
    linhas << QStringLiteral("tags:");
    for (const QString &t : tags) linhas << QStringLiteral("  - ") + t;
  }
  return QStringLiteral("---\n") + linhas.join(u'\n') + QStringLiteral("\n---\n\n") + aparado + u'\n';
}

// Joins with exactly one blank line and ends with one line break, however the note ended before:
// "a\n\n\n" and " b " give "a\n\nb\n". A blank note becomes just the addition.
QString juntar(const QString &atual, const QString &acrescimo) {
  QString a = atual;
  while (!a.isEmpty() && a.back().isSpace()) a.chop(1);
  if (a.isEmpty()) return acrescimo.trimmed() + u'\n';
  return a + QStringLiteral("\n\n") + acrescimo.trimmed() + u'\n';
}

// Writes a date in the format of the daily notes setting, with Portuguese names. "[dia] D MMM" on
// 5 March gives "dia 5 mar". The date must be valid, since its month and weekday index the lists
// below.
QString formatarDataObsidian(const QDate &d, const QString &f) {
  static const QStringList meses{QStringLiteral("janeiro"), QStringLiteral("fevereiro"), QStringLiteral("março"),
                                 QStringLiteral("abril"),   QStringLiteral("maio"),      QStringLiteral("junho"),
                                 QStringLiteral("julho"),   QStringLiteral("agosto"),    QStringLiteral("setembro"),
                                 QStringLiteral("outubro"), QStringLiteral("novembro"),  QStringLiteral("dezembro")};
  static const QStringList dias{QStringLiteral("segunda"), QStringLiteral("terça"), QStringLiteral("quarta"),
                                QStringLiteral("quinta"),  QStringLiteral("sexta"), QStringLiteral("sábado"),
                                QStringLiteral("domingo")};
  const QString mes = meses.at(d.month() - 1);
  // Qt numbers the weekdays from 1 for Monday, which is why the list starts with "segunda".
  const QString dia = dias.at(d.dayOfWeek() - 1);
  auto dois = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
  // The order matters: the first token that fits wins, so longer ones must come before their own
  // beginnings. With "M" ahead of "MM", March would come out as "33" instead of "03".
  const QList<QPair<QString, QString>> fichas{
      {QStringLiteral("YYYY"), QString::number(d.year())}, {QStringLiteral("YY"), dois(d.year() % 100)},
      {QStringLiteral("MMMM"), mes},                       {QStringLiteral("MMM"), mes.left(3)},
      {QStringLiteral("MM"), dois(d.month())},             {QStringLiteral("M"), QString::number(d.month())},
      {QStringLiteral("DD"), dois(d.day())},               {QStringLiteral("D"), QString::number(d.day())},
      {QStringLiteral("dddd"), dia},                       {QStringLiteral("ddd"), dia.left(3)},
  };
  QString r;
  qsizetype i = 0;
  while (i < f.size()) {
    // Text in brackets is copied without them and its letters are not read as tokens. A bracket
    // that never closes is copied like any other character.
    if (f.at(i) == u'[') {
      const qsizetype fecha = f.indexOf(u']', i + 1);
      if (fecha > 0) {
        r += f.mid(i + 1, fecha - i - 1);
        i = fecha + 1;
        continue;
      }
    }
    bool trocou = false;
    for (const auto &[ficha, valor] : fichas) {
      if (QStringView(f).mid(i).startsWith(ficha)) {
        r += valor;
        i += ficha.size();
        trocou = true;
        break;
      }
    }
    // Whatever is no token passes through unchanged, such as "-", "/" or a single "d".
    if (!trocou) r += f.at(i++);
  }
  return r;
}

// Makes a title usable as a file name. Each listed sign becomes a space and the spaces are then
// merged, so "Plano: fase 1/2" gives "Plano fase 1 2"; replacing "/" also keeps a title from
// adding folders to the path.
QString nomeDeArquivo(const QString &titulo) {
  QString r = titulo;
  for (QChar &c : r)
    if (QStringLiteral("\\/:*?\"<>|#^[]").contains(c)) c = u' ';
  r = r.simplified();
  // Trimmed again because the cut may fall right after a space.
  if (r.size() > 80) r = r.left(80).trimmed();
  return r.isEmpty() ? QStringLiteral("Conversa") : r;
}

} // namespace obsidian
