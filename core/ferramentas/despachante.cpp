/*
 * Routes a tool call by name to the code that carries it out and shapes the outcome into a reply
 * for the model. A call enters through atender and goes on to executar, where the MCP hook may
 * claim the name first, then the "mensagens_" and "obsidian_" prefixes, then the catalogue, whose
 * tools run through _fazer and a registered branch. _fazer gives the branch its access and the
 * callbacks that record file states in the turn's checkpoint. The last part serves a person's
 * review and undo of those checkpoints, behind checks of its own.
 */
#include "core/ferramentas/despachante.h"

#include "core/ferramentas/pesquisa_web.h"
#include "core/projetos/falhas.h"
#include "core/projetos/ganchos_de_permissoes.h"
#include "data/arquivos/pasta_aberta.h"
#include "llm/imagens.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <cmath>

using json::qs;
using json::u8;

namespace {
// Set by instalar or, on first use, by instance. Nothing here deletes it, so whoever installs an
// object must keep it alive while it is installed; installing null makes the next instance()
// create a new one.
Ferramentas *instalada = nullptr;

QString argsComoJson(const Json &a) { return qs(a.dump()); }
} // namespace

void registrarRamosDeArquivo(Ferramentas &f);
void registrarRamosDeBusca(Ferramentas &f);
void registrarRamosDeLinguagem(Ferramentas &f);
void registrarRamosDeDocumentos(Ferramentas &f);
void registrarRamosDaWeb(Ferramentas &f);
void registrarRamosDoProjeto(Ferramentas &f);
void registrarRamosDeComando(Ferramentas &f);

// ---------------------------------------------------------------- helpers

QString _base(const QString &caminho) {
  // Both separators count on every platform and empty parts are dropped: "C:\x\a.txt" gives
  // "a.txt" and "src/" gives "src". A path made only of separators comes back unchanged.
  const QStringList p = caminho.split(QRegularExpression(QStringLiteral("[/\\\\]")), Qt::SkipEmptyParts);
  return p.isEmpty() ? caminho : p.last();
}

QString _pai(const QString &caminho) {
  const qsizetype i = std::max(caminho.lastIndexOf(QLatin1Char('/')), caminho.lastIndexOf(QLatin1Char('\\')));
  // A path with no separator, or with its only one at the start, is returned whole: "/a/b" gives
  // "/a", but "/a" stays "/a".
  return i <= 0 ? caminho : caminho.left(i);
}

QString _comoTexto(const Json &v) {
  if (v.is_string()) return qs(v.get<std::string>());
  if (v.is_number_integer()) return QString::number(v.get<qint64>());
  if (v.is_number_unsigned()) return QString::number(v.get<quint64>());
  if (v.is_number()) {
    const double d = v.get<double>();
    // A whole number sent as a double loses its fraction, so 3.0 reads as "3" and can still be
    // parsed as an integer; 2.5 stays "2.5".
    return d == double(qint64(d)) ? QString::number(qint64(d)) : QString::number(d);
  }
  if (v.is_boolean()) return v.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
  if (v.is_null()) return {};
  return qs(v.dump());
}

QString _textoObrigatorio(const Json &a, const char *chave) {
  // Null counts as missing, while an empty string passes and is left for the caller to judge.
  if (!a.is_object() || !a.contains(chave) || a[chave].is_null())
    throw ErroDeFormato(QStringLiteral("Falta o argumento obrigatório ") + QString::fromLatin1(chave) +
                        QStringLiteral("; nada foi feito."));
  return _comoTexto(a[chave]);
}

std::optional<QString> _textoOpcional(const Json &a, const char *chave) {
  if (!a.is_object() || !a.contains(chave) || a[chave].is_null()) return std::nullopt;
  return _comoTexto(a[chave]);
}

std::optional<int> _inteiroOpcional(const Json &a, const char *chave) {
  if (!a.is_object() || !a.contains(chave)) return std::nullopt;
  const Json &v = a[chave];
  // The clamp comes before the cast because converting an out-of-range double to int is undefined:
  // 5e12 becomes 2000000000 and 3.9 becomes 3. Unlike _numeroOpcional, this reader never
  // complains: text such as "3.9" or a boolean simply reads as absent.
  if (v.is_number()) return int(std::clamp(v.get<double>(), -2e9, 2e9));
  if (v.is_string()) {
    bool ok = false;
    const int n = qs(v.get<std::string>()).trimmed().toInt(&ok);
    if (ok) return n;
  }
  return std::nullopt;
}

std::optional<qint64> _numeroOpcional(const Json &a, const char *chave) {
  if (!a.is_object() || !a.contains(chave) || a[chave].is_null()) return std::nullopt;
  const Json &v = a[chave];
  double d = 0;
  bool ok = false;
  if (v.is_number()) {
    d = v.get<double>();
    ok = std::isfinite(d);
  } else if (v.is_string()) {
    d = qs(v.get<std::string>()).trimmed().toDouble(&ok);
    ok = ok && std::isfinite(d);
  }
  if (!ok) throw ErroDeFormato(QString::fromLatin1(chave) + QStringLiteral(" precisa ser um número; nada foi feito."));
  // Fractions are cut toward zero, so "7.9" gives 7. The limit lies below 2^53, the range in which
  // a double holds each whole number exactly.
  return qint64(std::clamp(std::trunc(d), -9e15, 9e15));
}

int _inteiroPositivo(const Json &v, const QString &nome) {
  int n = 0;
  if (v.is_number()) n = int(std::clamp(v.get<double>(), -2e9, 2e9));
  else n = _comoTexto(v).trimmed().toInt();
  if (n <= 0) throw ErroDeFormato(nome + QStringLiteral(" precisa ser um inteiro maior que zero."));
  return n;
}

namespace {
QStringList linhasDe(const QString &t) {
  // Splitting an empty text would give one empty line, and a new file would then count a removed
  // line it never had.
  if (t.isEmpty()) return {};
  QString x = t;
  // CRLF has to go first; replacing the lone CR first would turn each CRLF into two breaks.
  // "a\r\nb\r" becomes "a\nb\n" and gives two lines, since the final break opens no line of its
  // own.
  x.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  x.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QStringList l = x.split(QLatin1Char('\n'));
  if (x.endsWith(QLatin1Char('\n'))) l.removeLast();
  return l;
}
} // namespace

std::pair<int, int> _contarLinhas(const QString &antes, const QString &depois) {
  const QStringList a = linhasDe(antes), d = linhasDe(depois);
  // Matches lines as a multiset, without regard to their order, so a line that only moved counts
  // as neither added nor removed. Before "a, b, a" and after "a, c": one "a" matches, giving 2 - 1
  // = 1 added and 3 - 1 = 2 removed.
  QHash<QString, int> restantes;
  for (const QString &l : a) ++restantes[l];
  int m = 0;
  for (const QString &l : d) {
    auto it = restantes.find(l);
    if (it != restantes.end() && *it > 0) {
      --*it;
      ++m;
    }
  }
  return {int(d.size()) - m, int(a.size()) - m};
}

QString montarDiff(const QString &antes, const QString &depois) {
  return DiffProfissional::criar(antes, depois).serializar();
}

QCoro::Task<ImagemAnexa> imagemParaOModelo(QByteArray bytes, int *largura, int *altura) {
  const ImagemCompactada c = co_await compactarImagemEmBytes(bytes);
  // Both out pointers are optional, and they are written after a suspension, so what they point to
  // must live until the task ends.
  if (largura) *largura = c.largura;
  if (altura) *altura = c.altura;
  co_return ImagemAnexa{QString::fromLatin1(c.bytes.toBase64()), QStringLiteral("image/jpeg")};
}

// ---------------------------------------------------------------- Acao

Acao Acao::da(const Quadro &q, bool ok, QString resumo, QString texto, QString detalhe) {
  Acao a;
  a.nome = q.ferramenta.nome;
  a.ok = ok;
  a.resumo = std::move(resumo);
  a.texto = std::move(texto);
  a.detalhe = std::move(detalhe);
  return a;
}

QString Acao::diferenca() const {
  // Without a count of added lines there is no label at all; a missing count of removed lines
  // shows as zero, as in "+3 -0".
  if (!adicionadas) return {};
  return QLatin1Char('+') + QString::number(*adicionadas) + QStringLiteral(" -") + QString::number(removidas.value_or(0));
}

RespostaFerramenta Acao::paraOModelo(const QString &id) const {
  RespostaFerramenta r;
  r.id = id;
  r.nome = nome;
  r.ok = ok;
  r.texto = texto;
  r.rotulo = resumo;
  r.detalhe = detalhe;
  r.diferenca = diferenca();
  r.diff = diff;
  r.imagens = imagens;
  return r;
}

// ---------------------------------------------------------------- runtime

Ferramentas::Ferramentas(Projetos *projetos, Checkpoints *checkpoints) : _projetos(projetos), _checkpoints(checkpoints) {
  // Fills the table of branches before the object can be asked for one.
  registrarRamosDeArquivo(*this);
  registrarRamosDeBusca(*this);
  registrarRamosDeLinguagem(*this);
  registrarRamosDeDocumentos(*this);
  registrarRamosDaWeb(*this);
  registrarRamosDoProjeto(*this);
  registrarRamosDeComando(*this);
}

Ferramentas &Ferramentas::instance() {
  if (!instalada) instalada = new Ferramentas();
  return *instalada;
}

void Ferramentas::instalar(Ferramentas *f) { instalada = f; }

// A null pointer from the constructor means the shared instance, looked up on each call rather
// than stored.
Projetos &Ferramentas::projetos() const { return _projetos ? *_projetos : Projetos::instance(); }
Checkpoints &Ferramentas::checkpoints() const { return _checkpoints ? *_checkpoints : Checkpoints::instance(); }

void Ferramentas::registrarRamo(const QString &nome, RamoDeFerramenta ramo, std::function<bool()> disponivel) {
  // Registering a name again replaces its branch. The old availability test must go as well when
  // no new one is given, or it would keep deciding for the new branch.
  _ramos[nome] = std::move(ramo);
  if (disponivel) _disponiveis[nome] = std::move(disponivel);
  else _disponiveis.erase(nome);
}

bool Ferramentas::temRamo(const QString &nome) const {
  if (_ramos.count(nome) == 0) return false;
  const auto d = _disponiveis.find(nome);
  // The test runs on each question, so a tool can appear or vanish while the program runs. A
  // branch without a test counts as available.
  return d == _disponiveis.end() || d->second();
}

PesquisaWeb &Ferramentas::pesquisaWeb() const { return pesquisa ? *pesquisa : PesquisaWeb::instance(); }

// Also runs while a failure is being reported, when a missing argument may be the very cause, so
// it reads arguments only through forms that do not throw on absence.
QString Ferramentas::_rotuloCurto(const Ferramenta &f, const Json &a) {
  if (f.nome == u"rodar_comando") {
    QString c = _textoOpcional(a, "comando").value_or(QString()).trimmed();
    c.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    // The cut keeps 57 characters and adds three dots, so the label never exceeds 60.
    return c.size() <= 60 ? c : c.left(57) + QStringLiteral("...");
  }
  if (f.nome == u"aplicar_patch") {
    const int n = a.is_object() && a.contains("alteracoes") && a["alteracoes"].is_array() ? int(a["alteracoes"].size()) : 0;
    return QString::number(n) + QStringLiteral(" alteração(ões)");
  }
  if (f.nome == u"validar_projeto") return QStringLiteral("projeto");
  const auto c = _textoOpcional(a, "caminho");
  return _base(c ? *c : f.nome);
}

// The request as a person reads it: _fazer passes it to the permission question and executar shows
// it as the detail of a failed call. A command appears whole here, not shortened as in
// _rotuloCurto.
QString Ferramentas::_pedidoLegivel(const Ferramenta &f, const Json &a) {
  if (f.nome == u"rodar_comando") return _textoOpcional(a, "comando").value_or(QString());
  if (f.nome == u"buscar_arquivos")
    return QStringLiteral("buscar \"") + _textoOpcional(a, "texto").value_or(QString()) + QLatin1Char('"');
  return QString(f.nome + QLatin1Char(' ') + _textoOpcional(a, "caminho").value_or(QString())).trimmed();
}

// The context is taken by value and executar changes that copy, so a checkpoint made during the
// call reaches the caller only through the context's callbacks.
QCoro::Task<RespostaFerramenta> Ferramentas::atender(PedidoFerramenta pedido, ContextoDaChamada contexto) {
  if (pedido.argumentosInvalidos) {
    RespostaFerramenta r;
    r.id = pedido.id;
    r.nome = pedido.nome;
    r.ok = false;
    r.texto = QStringLiteral("Os argumentos de ") + pedido.nome +
              QStringLiteral(" não são um JSON válido e nada foi executado. Chegou isto: ") + pedido.argumentosBrutos;
    r.rotulo = QStringLiteral("Argumentos ilegíveis");
    r.detalhe = pedido.argumentosBrutos;
    co_return r;
  }
  const Acao a = co_await executar(pedido.nome, pedido.argumentos, contexto);
  co_return a.paraOModelo(pedido.id);
}

namespace {
Acao deRegistro(const QString &nome, const Json &r, const Json &args) {
  Acao a;
  a.nome = nome;
  // A reply that is not an object counts as a failure with empty texts.
  a.ok = r.is_object() && r.value("ok", false);
  a.resumo = r.is_object() ? json::str(r, "rotulo") : QString();
  a.texto = r.is_object() ? json::str(r, "saida") : QString();
  a.detalhe = argsComoJson(args);
  return a;
}
} // namespace

QCoro::Task<Acao> Ferramentas::executar(QString nome, Json argumentos, ContextoDaChamada &contexto) {
  // From here on the hooks and branches can rely on getting an object, even when the model sent
  // null or a list.
  if (!argumentos.is_object()) argumentos = Json::object();
  if (ganchos.mcpMinha && ganchos.mcpMinha(nome)) {
    const QString curto = ganchos.mcpNomeCurto ? ganchos.mcpNomeCurto(nome) : nome;
    Acao a;
    a.nome = nome;
    a.detalhe = argsComoJson(argumentos);
    try {
      // Thrown inside the try, so a claimed name without an executor is reported as a failed call
      // like any other MCP error.
      if (!ganchos.mcpExecutar) throw Falha(QStringLiteral("As ferramentas MCP ainda não estão disponíveis neste aparelho."));
      const Json r = co_await ganchos.mcpExecutar(nome, argumentos, contexto.conversaId);
      QStringList linhas;
      const QString texto = r.is_object() ? json::str(r, "texto") : QString();
      if (!texto.isEmpty()) linhas << texto;
      int boas = 0;
      if (r.is_object() && r.contains("imagens") && r["imagens"].is_array())
        for (const Json &im : r["imagens"]) {
          const QString mime = json::str(im, "mime");
          // Each image has its own try: one that cannot be read leaves a line in the text, and the
          // remaining images and the text still go through.
          try {
            const QByteArray b = QByteArray::fromBase64(json::str(im, "b64").toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            // With the abort option, invalid Base64 decodes to an empty array, so this one test
            // catches both bad and empty data.
            if (b.isEmpty()) throw Falha(QStringLiteral("vazia"));
            ImagemAnexa ia = co_await imagemParaOModelo(b);
            a.imagens.push_back(ia);
            ++boas;
          } catch (...) {
            linhas << QStringLiteral("[imagem ") + mime + QStringLiteral(" do servidor MCP não pôde ser lida e ficou de fora]");
          }
        }
      a.texto = linhas.join(QLatin1Char('\n'));
      // Reached only when there was neither text nor an unreadable image. Two good images give "O
      // servidor devolveu 2 imagem(ns)."; an empty answer reports 0.
      if (a.texto.isEmpty()) a.texto = QStringLiteral("O servidor devolveu ") + QString::number(boas) + QStringLiteral(" imagem(ns).");
      a.ok = true;
      a.resumo = QStringLiteral("Usou ") + curto;
    } catch (...) {
      const auto e = std::current_exception();
      a.ok = false;
      // A refused permission is worded apart from an error, so the model can tell "not allowed"
      // from "did not work".
      if (ganchosDePermissoes().portaDaRecusa(e)) {
        a.resumo = QStringLiteral("Recusado: ") + curto;
        a.texto = QStringLiteral("Sem permissão para a ferramenta MCP ") + curto + QStringLiteral(": recusado.");
      } else {
        a.resumo = QStringLiteral("Falhou: ") + curto;
        a.texto = QStringLiteral("Erro em ") + curto + QStringLiteral(": ") + textoDaFalha(e);
      }
    }
    co_return a;
  }
  if (nome.startsWith(QLatin1String("mensagens_")) || nome.startsWith(QLatin1String("obsidian_"))) {
    const auto &exec = nome.startsWith(QLatin1String("mensagens_")) ? ganchos.mensagensExecutar : ganchos.obsidianExecutar;
    if (!exec) {
      Acao a;
      a.nome = nome;
      a.resumo = QStringLiteral("Indisponível: ") + nome;
      a.texto = QStringLiteral("A ferramenta ") + nome + QStringLiteral(" ainda não está disponível neste aparelho. Nada foi executado.");
      a.detalhe = argsComoJson(argumentos);
      co_return a;
    }
    const Json r = co_await exec(nome, argumentos);
    co_return deRegistro(nome, r, argumentos);
  }
  // Only names that neither the MCP hook nor the two prefixes took reach the catalogue.
  const Ferramenta *f = ferramentaPor(nome);
  if (!f) {
    Acao a;
    a.nome = nome;
    a.resumo = QStringLiteral("Ferramenta desconhecida");
    a.texto = QStringLiteral("Não existe ferramenta chamada \"") + nome + QStringLiteral("\".");
    a.detalhe = nome;
    co_return a;
  }
  const QString pedido = _pedidoLegivel(*f, argumentos);
  try {
    Acao a = co_await _fazer(*f, argumentos, contexto);
    co_return a;
  } catch (...) {
    const auto e = std::current_exception();
    Acao a;
    a.nome = nome;
    a.detalhe = pedido;
    // A set value means that the exception is a refusal and names the gate that refused, which
    // goes into the text; anything else is reported as an error with its own message.
    const std::optional<QString> porta = ganchosDePermissoes().portaDaRecusa(e);
    if (porta) {
      a.resumo = QStringLiteral("Recusado: ") + _rotuloCurto(*f, argumentos);
      a.texto = QStringLiteral("Sem permissão para ") + nome + QStringLiteral(". ") + rotuloDaPorta(*porta) +
                QStringLiteral(": recusado.");
    } else {
      a.resumo = QStringLiteral("Falhou: ") + _rotuloCurto(*f, argumentos);
      a.texto = QStringLiteral("Erro em ") + nome + QStringLiteral(": ") + textoDaFalha(e);
    }
    co_return a;
  }
}

// Widens the list of files about to be written with whatever else the write may change, so that an
// undo can cover it too. Each original entry follows the additions made for it.
QList<AntesDoCaminho> _comOQueAEscritaToca(const QList<AntesDoCaminho> &lista, const std::optional<Projeto> &projeto) {
  const QString raiz = projeto ? QDir::cleanPath(projeto->caminho) : QString();
  std::optional<Projeto> real;
  if (projeto) {
    // Link targets are resolved to canonical paths below, so the project's folder has to be
    // canonical too; otherwise a project opened through a link would seem not to contain its own
    // files. If the folder cannot be resolved, its path stays as given.
    real = *projeto;
    const QString canonica = QFileInfo(projeto->caminho).canonicalFilePath();
    if (!canonica.isEmpty()) real->caminho = canonica;
  }
  QList<AntesDoCaminho> todos;
  for (const AntesDoCaminho &x : lista) {
    const FormaLocal forma = Checkpoints::_formaLocal(x.caminho);
    if (forma.tipo == FormaLocal::Tipo::ausente) {
      // The folders a write will create on its way, outermost first.
      QStringList faltam;
      QString pai = QFileInfo(x.caminho).absolutePath();
      // Climbs until the project's root or a folder that is not absent. For /p/a/b/c.txt in
      // project /p with /p/a missing, it collects /p/a/b, then puts /p/a before it, and stops at
      // /p.
      while (!pai.isEmpty() && QDir::cleanPath(pai) != raiz && Checkpoints::_formaLocal(pai).tipo == FormaLocal::Tipo::ausente) {
        faltam.prepend(pai);
        const QString acima = QFileInfo(pai).absolutePath();
        // The root of the file system is its own parent; without this the loop could run forever.
        if (acima == pai) break;
        pai = acima;
      }
      for (const QString &p : faltam) todos << AntesDoCaminho{p, false, {}};
    } else if (forma.tipo == FormaLocal::Tipo::link) {
      // A write through a link may change its target instead of the link.
      const QString alvo = QFileInfo(x.caminho).canonicalFilePath();
      // A dangling link, a link to a folder, or a target outside the project adds nothing. Without
      // a project, any target that is a file qualifies.
      if (!alvo.isEmpty() && QFileInfo(alvo).isFile() && (!real || Projetos::_dentroDoProjeto(alvo, *real))) {
        QFile f(alvo);
        if (f.open(QIODevice::ReadOnly)) todos << AntesDoCaminho{alvo, true, f.readAll()};
      }
    }
    todos << x;
  }
  return todos;
}

QCoro::Task<Acao> Ferramentas::_fazer(const Ferramenta &f, Json argumentos, ContextoDaChamada &ctx) {
  GanchosDePermissoes &g = ganchosDePermissoes();
  const QString pedido = _pedidoLegivel(f, argumentos);
  if (f.capacidade == u"agentes") {
    // For this capability the question is asked here, before any access is built, and the project
    // check below does not apply to it.
    const bool sim = co_await g.autorizar(f.capacidade, pedido);
    if (!sim) throw RecusaDePorta(f.capacidade, pedido);
  } else if (!ctx.nomeDoProjeto.trimmed().isEmpty() && !ctx.projeto) {
    // Must stop here: further down, a missing project falls back to the current one, and the call
    // would act on a project the conversation did not name.
    throw ErroDeEstado(QStringLiteral("O projeto \"") + ctx.nomeDoProjeto +
                       QStringLiteral("\" desta conversa não está disponível neste aparelho. Nada foi executado."));
  }
  Acesso acesso;
  acesso.projeto = ctx.projeto;
  // A new set for each call, shared by the copies of this access.
  acesso.nomeados = std::make_shared<QSet<QString>>();
  if (ganchos.sftpDaConversa) {
    ClienteDeArquivos *c = co_await ganchos.sftpDaConversa(ctx.conversaId);
    acesso.sftp = c;
  }
  // The current project only helps to decide where files live; acesso.projeto keeps the
  // conversation's own project, which may be none.
  const std::optional<Projeto> doRede = ctx.projeto ? ctx.projeto : projetos().atual;
  if (ganchos.pastaEmRede && doRede && doRede->onde == OndeMora::rede) acesso.rede = ganchos.pastaEmRede(*doRede);

  const auto ramo = _ramos.find(f.nome);
  if (ramo == _ramos.end())
    throw ErroDeEstado(QStringLiteral("A ferramenta ") + f.nome +
                       QStringLiteral(" ainda não está disponível neste aparelho. Nada foi executado."));

  Quadro q{f, argumentos, ctx, acesso, ctx.checkpoint, {}, {}, {}, {}};
  Checkpoints &cps = checkpoints();
  // The callbacks below hold pointers into this coroutine's frame, so a branch must not keep them
  // beyond its own end.
  Quadro *qp = &q;
  // The checkpoint as last handed to persistirCheckpoint. Comparing with it avoids saving an
  // unchanged one again.
  std::optional<CheckpointDoTurno> persistido = ctx.checkpoint;
  auto *pp = &persistido;
  // On this computer's disk the checkpoint also keeps kinds, permission bits
  // and the folders a write creates, and takes the after-state from the disk.
  const bool noDisco = !doRede || doRede->onde == OndeMora::local;
  // Paths recorded during this call, checked against the disk once the branch ends.
  QSet<QString> tocados;
  auto *tp = &tocados;
  q.guardarVariosAntes = [qp, pp, tp, &cps, noDisco, doRede](QList<AntesDoCaminho> lista) -> QCoro::Task<void> {
    ContextoDaChamada &c = qp->contexto;
    // Without a message to attach it to, no checkpoint is started.
    if (c.mensagemId.trimmed().isEmpty() || lista.isEmpty()) co_return;
    const QList<AntesDoCaminho> todos = noDisco ? _comOQueAEscritaToca(lista, doRede) : lista;
    // Worked on as a local value, each step passing its result to the next. If one file fails, the
    // frame still holds the checkpoint from before the list.
    std::optional<CheckpointDoTurno> atual = qp->checkpoint;
    for (const AntesDoCaminho &x : todos) {
      CheckpointDoTurno novo = co_await cps.guardarAntes(atual, x.bytes, x.caminho, x.existia, c.mensagemId, noDisco);
      atual = novo;
      tp->insert(x.caminho);
    }
    qp->checkpoint = atual;
    c.checkpoint = atual;
    if (c.aoGuardarCheckpoint) c.aoGuardarCheckpoint(*atual);
    // The record must know the file before the file changes: a crash in
    // between still leaves an undo behind.
    if (c.persistirCheckpoint && *pp != atual) {
      *pp = atual;
      co_await c.persistirCheckpoint(*atual);
    }
  };
  q.guardarAntes = [qp](QString caminho, bool existia, QByteArray bytes) -> QCoro::Task<void> {
    const QList<AntesDoCaminho> um{AntesDoCaminho{caminho, existia, bytes}};
    co_await qp->guardarVariosAntes(um);
  };
  q.guardarDepois = [qp, tp, &cps](QString caminho, QByteArray bytes) {
    // No checkpoint means that no earlier state was kept, so there is nothing to pair this one
    // with. The change is announced but not saved here; the end of _fazer does that.
    if (!qp->checkpoint) return;
    tp->insert(caminho);
    cps.guardarDepois(*qp->checkpoint, caminho, bytes);
    qp->contexto.checkpoint = qp->checkpoint;
    if (qp->contexto.aoGuardarCheckpoint) qp->contexto.aoGuardarCheckpoint(*qp->checkpoint);
  };
  // The counterpart of guardarDepois for a path that no longer exists after the call.
  q.guardarAusencia = [qp, tp, &cps](QString caminho) {
    if (!qp->checkpoint) return;
    tp->insert(caminho);
    cps.guardarAusenciaDepois(*qp->checkpoint, caminho);
    qp->contexto.checkpoint = qp->checkpoint;
    if (qp->contexto.aoGuardarCheckpoint) qp->contexto.aoGuardarCheckpoint(*qp->checkpoint);
  };
  Acao a;
  // The failure is held back because a branch may have changed files before it threw, and because
  // co_await is not allowed inside a catch block. The checkpoint is completed first and the
  // exception goes on afterwards.
  std::exception_ptr falha;
  try {
    a = co_await ramo->second(q);
  } catch (...) {
    falha = std::current_exception();
  }
  if (noDisco && q.checkpoint && !tocados.isEmpty()) {
    // Copied before conferirDepois updates the checkpoint in place, so the callback fires only
    // when the check changed something.
    const std::optional<CheckpointDoTurno> antes = q.checkpoint;
    cps.conferirDepois(*q.checkpoint, tocados);
    ctx.checkpoint = q.checkpoint;
    if (q.checkpoint != antes && ctx.aoGuardarCheckpoint) ctx.aoGuardarCheckpoint(*q.checkpoint);
  }
  // Covers the states recorded after a write, which guardarDepois and guardarAusencia leave
  // unsaved.
  if (ctx.persistirCheckpoint && q.checkpoint && q.checkpoint != persistido) {
    const CheckpointDoTurno ultimo = *q.checkpoint;
    co_await ctx.persistirCheckpoint(ultimo);
  }
  if (falha) std::rethrow_exception(falha);
  co_return a;
}

std::optional<Projeto> Ferramentas::projetoDaConversa(const QString &nomeDoProjeto, const QString &projeto) const {
  Projetos &p = projetos();
  if (!nomeDoProjeto.trimmed().isEmpty()) {
    // A given project name is final: if neither its exact nor its trimmed form is known, the
    // answer is none, without trying `projeto`. _fazer then refuses the call, since it sees a name
    // with no project.
    std::optional<Projeto> r = p.porNome(nomeDoProjeto);
    if (!r) r = p.porNome(nomeDoProjeto.trimmed());
    return r;
  }
  if (projeto.trimmed().isEmpty()) return std::nullopt;
  // Here the text may be either a name or an identity, and the name is tried first.
  std::optional<Projeto> r = p.porNome(projeto);
  if (!r) r = p.porIdentidade(projeto);
  return r;
}

QCoro::Task<RespostaFerramenta> Ferramentas::atenderDoTurno(PedidoFerramenta pedido,
                                                            std::function<QCoro::Task<void>(CheckpointDoTurno)> persistir,
                                                            std::optional<CheckpointDoTurno> checkpoint,
                                                            QString conversaId, QString projeto, QString nomeDoProjeto,
                                                            QString mensagemId) {
  ContextoDaChamada c;
  c.persistirCheckpoint = std::move(persistir);
  c.checkpoint = std::move(checkpoint);
  c.conversaId = conversaId;
  // Both the project found and the name asked for go into the context; the pair lets _fazer tell
  // "no project" from "project not found".
  c.projeto = projetoDaConversa(nomeDoProjeto, projeto);
  c.nomeDoProjeto = nomeDoProjeto;
  c.mensagemId = mensagemId;
  RespostaFerramenta r = co_await atender(std::move(pedido), std::move(c));
  co_return r;
}

ExecutarFerramenta Ferramentas::executorDoTurno(ContextoDaChamada contexto) {
  // Copies of the returned function share this one context, and atender works on a copy of it per
  // call. The function also captures `this`, so the Ferramentas object must outlive it.
  auto ctx = std::make_shared<ContextoDaChamada>(std::move(contexto));
  return [this, ctx](PedidoFerramenta p) -> QCoro::Task<RespostaFerramenta> {
    auto guardado = ctx;  // the frame keeps the shared context alive
    RespostaFerramenta r = co_await atender(std::move(p), *guardado);
    co_return r;
  };
}

// ---------------------------------------------------------------- review

namespace {

// The review and the undo act by name on the paths the turn recorded: one
// inside the project is refused once a link on its way leads out of it, as
// the agent's own calls are.
void semLinkParaFora(const QString &caminho, const Projeto &p) {
  // Applies only to paths that lie by name inside a project on this disk; others are left to the
  // folder check in _acessoDaRevisao.
  if (p.onde != OndeMora::local || p.caminho.trimmed().isEmpty() || !Projetos::_dentroDoProjeto(caminho, p)) return;
  const std::optional<QString> raiz = PastaAberta::caminhoReal(QDir::cleanPath(p.caminho.trimmed()));
  const std::optional<QString> real = PastaAberta::caminhoReal(caminho, false);
  // The added slash keeps /p from matching /px/a. If either real path cannot be determined, the
  // condition fails and the path is refused.
  if (raiz && real && (*real == *raiz || real->startsWith(raiz->endsWith(QLatin1Char('/')) ? *raiz : *raiz + QLatin1Char('/'))))
    return;
  throw Falha(QStringLiteral("O caminho passa por um link que leva para fora do projeto: ") + caminho +
              QStringLiteral(". Nada foi feito."));
}

} // namespace

QCoro::Task<Acesso> Ferramentas::_acessoDaRevisao(QString conversaId, std::optional<Projeto> projeto,
                                                  const QStringList &caminhos) {
  // The common gate for review and undo. All checks come before the remote hooks, so a refused
  // path throws without opening a connection. Only the setting "negar" stops the action here; no
  // question is put to the person.
  GanchosDePermissoes &g = ganchosDePermissoes();
  if (g.de(QStringLiteral("arquivos")) == u"negar")
    throw Falha(QStringLiteral("Arquivos estão bloqueados. Libere a porta em Ajustes → Permissões."));
  const std::optional<Projeto> p = projeto ? projeto : projetos().atual;
  // The allowed folders are not applied to a network project, whose paths do not name places on
  // this disk.
  if (!p || p->onde != OndeMora::rede)
    for (const QString &c : caminhos)
      if (!g.dentroDaCerca(c)) throw Falha(QStringLiteral("Fora das pastas permitidas: ") + c);
  if (p)
    for (const QString &c : caminhos) semLinkParaFora(c, *p);
  Acesso a;
  // Carries the project as passed in, although the checks above may have used the current one in
  // its place.
  a.projeto = projeto;
  if (ganchos.sftpDaConversa) {
    ClienteDeArquivos *c = co_await ganchos.sftpDaConversa(conversaId);
    a.sftp = c;
  }
  if (ganchos.pastaEmRede && p && p->onde == OndeMora::rede) a.rede = ganchos.pastaEmRede(*p);
  co_return a;
}

QCoro::Task<ResultadoDeRestauracao> Ferramentas::desfazerCheckpoint(CheckpointDoTurno &turno, QString conversaId,
                                                                    std::optional<Projeto> projeto,
                                                                    std::optional<QSet<QString>> somente) {
  // Without `somente` every file of the turn is checked and restored. The caller's `turno` is used
  // across suspensions and must live until the task ends.
  QStringList caminhos;
  for (const ArquivoDoCheckpoint &a : turno.arquivos)
    if (!somente || somente->contains(a.caminho)) caminhos << a.caminho;
  const Acesso acesso = co_await _acessoDaRevisao(conversaId, projeto, caminhos);
  ResultadoDeRestauracao r = co_await checkpoints().restaurar(turno, acesso, somente);
  // Only what was really restored is noted in the permission log, not what was asked for.
  for (const QString &c : r.restaurados)
    ganchosDePermissoes().anotar(QStringLiteral("arquivos"), c, QStringLiteral("restaurado pela pessoa"));
  co_return r;
}

// Takes the turn by value, so a preview leaves the caller's checkpoint as it was, and it notes
// nothing in the log. It passes the same checks as the real undo.
QCoro::Task<ResultadoDeRestauracao> Ferramentas::preverDesfazerCheckpoint(CheckpointDoTurno turno, QString conversaId,
                                                                          std::optional<Projeto> projeto) {
  QStringList caminhos;
  for (const ArquivoDoCheckpoint &a : turno.arquivos) caminhos << a.caminho;
  const Acesso acesso = co_await _acessoDaRevisao(conversaId, projeto, caminhos);
  ResultadoDeRestauracao r = co_await checkpoints().preverRestauracao(turno, acesso);
  co_return r;
}

QCoro::Task<ResultadoDeRestauracao> Ferramentas::desfazerHunkDoCheckpoint(CheckpointDoTurno &turno,
                                                                          ArquivoDoCheckpoint &arquivo, int hunk,
                                                                          QString conversaId,
                                                                          std::optional<Projeto> projeto) {
  // Only this file's path has to pass the checks, so another file of the turn that would be
  // refused does not block it.
  const QStringList caminhos{arquivo.caminho};
  const Acesso acesso = co_await _acessoDaRevisao(conversaId, projeto, caminhos);
  ResultadoDeRestauracao r = co_await checkpoints().restaurarHunk(turno, arquivo, hunk, acesso);
  for (const QString &c : r.restaurados)
    ganchosDePermissoes().anotar(QStringLiteral("arquivos"), c, QStringLiteral("trecho restaurado pela pessoa"));
  co_return r;
}

QCoro::Task<QString> Ferramentas::aceitarArquivoDoCheckpoint(ArquivoDoCheckpoint &arquivo, QString conversaId,
                                                            std::optional<Projeto> projeto) {
  QStringList caminhos{arquivo.caminho};
  // When a destination is recorded, both paths must pass before anything is accepted.
  if (!arquivo.caminhoDestino.isEmpty()) caminhos << arquivo.caminhoDestino;
  const Acesso acesso = co_await _acessoDaRevisao(conversaId, projeto, caminhos);
  const QString c = co_await checkpoints().aceitar(arquivo, acesso);
  ganchosDePermissoes().anotar(QStringLiteral("arquivos"), c, QStringLiteral("alteração aceita pela pessoa"));
  co_return c;
}

QCoro::Task<ArquivoParaRevisao> Ferramentas::revisarArquivoDoCheckpoint(ArquivoDoCheckpoint &arquivo,
                                                                        QString conversaId,
                                                                        std::optional<Projeto> projeto) {
  // Reviewing goes through the same checks as changing, so a blocked file cannot be viewed this
  // way either. Nothing is logged.
  const QStringList caminhos{arquivo.caminho};
  const Acesso acesso = co_await _acessoDaRevisao(conversaId, projeto, caminhos);
  ArquivoParaRevisao r = co_await checkpoints().revisar(arquivo, acesso);
  co_return r;
}
