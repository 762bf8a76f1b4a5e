// The document branches: Word files, presentations, workbooks and notebooks,
// through the project gate.
#include "core/ferramentas/despachante.h"

#include "core/documentos/documentos_office.h"
#include "core/documentos/falha_de_formato.h"
#include "core/documentos/notebook_jupyter.h"
#include "core/documentos/planilhas_excel.h"
#include "core/projetos/falhas.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QStringDecoder>
#include <QtConcurrent>

namespace {

// The file is written only once every step has gone through, so a refused
// edit leaves it as it was.
template <class F> auto semFalhaDeFormato(F &&f) {
  // Only FalhaDeFormato is translated, into a Falha carrying the same text; other exceptions pass
  // through as they are. Returning f() directly also works for a callable that returns nothing,
  // which editar_notebook relies on when it changes cells.
  try {
    return f();
  } catch (const FalhaDeFormato &e) {
    throw Falha(e.texto());
  }
}

// A package built or edited on a worker: a large one holds a processor for
// a second or more. The refusal comes back as the person's sentence.
struct PacoteFeito {
  // When falha is set the bytes are empty and must not be used; when it is nullopt the bytes are
  // the finished package.
  QByteArray bytes;
  std::optional<QString> falha;
};

// Runs trabalho on a thread of the Qt pool and gives back its bytes, or throws Falha in the
// awaiting coroutine. trabalho is taken by value and copied into the worker's lambda, so it must
// own whatever it reads: a captured reference could be gone while the worker still runs.
QCoro::Task<QByteArray> pacoteNoFundo(std::function<QByteArray()> trabalho) {
  using Feito = PacoteFeito;
  const QFuture<Feito> f = QtConcurrent::run([trabalho]() -> Feito {
    // Failures leave the worker as data in Feito, not as exceptions. The handlers are tried in
    // order, so a format refusal keeps its own texto() and the what() of other standard exceptions
    // is read as UTF-8.
    try {
      return {trabalho(), std::nullopt};
    } catch (const FalhaDeFormato &e) {
      return {QByteArray(), e.texto()};
    } catch (const std::exception &e) {
      return {QByteArray(), QString::fromUtf8(e.what())};
    }
  });
  // Awaiting the future suspends this coroutine without blocking its thread, so the event loop
  // keeps turning while the package is built.
  Feito r = co_await f;
  // Thrown here, before any bytes are returned, so a branch that awaits this task stops ahead of
  // its call to gravarDocumento.
  if (r.falha) throw Falha(*r.falha);
  co_return std::move(r.bytes);
}

// The path in its text form; it must end in `extensao`, whatever its case.
QString caminhoComExtensao(const Json &argumentos, const char *extensao, const QString &falha) {
  // A missing path becomes empty text, which fails the ending test below and so gets the same
  // message as a wrong extension.
  const QString c = argumentos.contains("caminho") ? _comoTexto(argumentos["caminho"]) : QString();
  // The lower-case copy serves the test alone: "Ata.DOCX" passes for ".docx" and is returned with
  // its case untouched. extensao itself has to be given in lower case, since it is compared as it
  // stands.
  if (!c.toLower().endsWith(QLatin1String(extensao))) throw Falha(falha);
  return c;
}

// Absent and null both give empty text, so a caller cannot tell them from an empty string that was
// really sent. Other values go through _comoTexto.
QString textoOuVazio(const Json &argumentos, const char *chave) {
  return argumentos.contains(chave) && !argumentos[chave].is_null() ? _comoTexto(argumentos[chave]) : QString();
}

// Writes a document's new bytes through the gate: checkpointed first, then
// handed to the turn and to the project index.
QCoro::Task<void> gravarDocumento(Ferramentas *fp, Quadro &q, QString caminho, QString resolvido, QByteArray bytes) {
  // The callback holds a plain pointer to the caller's Quadro, which must stay alive until the
  // write has been awaited. The callback is a coroutine that reads its captures from the lambda
  // object, so that object too has to outlive any suspension.
  Quadro *qp = &q;
  AntesDeMudar guardar = [qp, resolvido](bool existia, QByteArray antes) -> QCoro::Task<void> {
    co_await qp->guardarAntes(resolvido, existia, antes);
  };
  // The gate receives the path as the call gave it, while the checkpoint and the index work with
  // the resolved one. If the write throws, the two steps below are skipped, so neither the turn
  // nor the index hears of content that was not stored.
  co_await fp->projetos().gravarBytes(caminho, bytes, q.acesso, guardar);
  q.guardarDepois(resolvido, bytes);
  // The hook is optional, hence the test. The project of the turn takes precedence, and the
  // currently open one stands in when the turn has none.
  if (fp->ganchos.invalidar)
    fp->ganchos.invalidar(q.contexto.projeto ? q.contexto.projeto : fp->projetos().atual, resolvido);
}

// "Criou" or "Substituiu", then what and the file's name.
QString criouOuSubstituiu(bool existia, const char *oque, const QString &resolvido) {
  // existia must describe the file before the write. The noun is decoded as UTF-8 because
  // "apresentação" has accented letters. A new vendas.xlsx gives "Criou planilha vendas.xlsx".
  return (existia ? QStringLiteral("Substituiu ") : QStringLiteral("Criou ")) + QString::fromUtf8(oque) + u' ' +
         _base(resolvido);
}

} // namespace

// Registers the branches by tool name. The Office ones share one order: check the arguments,
// resolve the path, read the original when editing, build the new package on a worker, then write
// and report. A failure in an earlier step throws before the file is touched. The lambdas keep a
// pointer to f, so f must outlive the branches registered on it.
void registrarRamosDeDocumentos(Ferramentas &f) {
  Ferramentas *fp = &f;

  f.registrarRamo(QStringLiteral("criar_documento"), [fp](Quadro &q) -> QCoro::Task<Acao> {
    Projetos &p = fp->projetos();
    const QString caminho =
        caminhoComExtensao(q.argumentos, ".docx", QStringLiteral("O documento precisa terminar em .docx."));
    const QString r = p.resolver(caminho, q.contexto.projeto, true);
    // completeBaseName drops just the last extension, so "ata.v2.docx" gives "ata.v2". It becomes
    // the title when the call brings none.
    const QString nomeBase = QFileInfo(r).completeBaseName();
    const QString conteudo = textoOuVazio(q.argumentos, "conteudo");
    const std::optional<QString> titulo = _textoOpcional(q.argumentos, "titulo");
    // The inputs are captured by value because the lambda runs on another thread; the worker does
    // not touch the Quadro.
    const std::function<QByteArray()> trabalho = [conteudo, titulo, nomeBase] { return DocumentosOffice::criarWord(conteudo, titulo.value_or(nomeBase)); };
    auto tarefa = pacoteNoFundo(trabalho);
    const QByteArray bytes = co_await tarefa;
    // Asked before the write: afterwards the file would exist in either case and the summary would
    // say "Substituiu" even for a new document.
    const bool existia = co_await p.existe(caminho, q.acesso, true);
    co_await gravarDocumento(fp, q, caminho, r, bytes);
    co_return Acao::da(q, true,
                    criouOuSubstituiu(existia, "documento", r),
                    QStringLiteral("Documento Word gravado: ") + r + u'.', r);
  });

  f.registrarRamo(QStringLiteral("editar_documento"), [fp](Quadro &q) -> QCoro::Task<Acao> {
    Projetos &p = fp->projetos();
    const QString caminho =
        caminhoComExtensao(q.argumentos, ".docx", QStringLiteral("O documento precisa terminar em .docx."));
    // The list may be missing or null here, which counts as no replacements, so a call can just
    // append text. editar_apresentacao has nothing to append and demands at least one replacement.
    const Json trocas = q.argumentos.contains("substituicoes") && !q.argumentos["substituicoes"].is_null()
                            ? q.argumentos["substituicoes"]
                            : Json::array();
    // Exactly 500 entries still pass. Shape and size are checked before the path is resolved or
    // the file is read.
    if (!trocas.is_array() || trocas.size() > 500)
      throw Falha(QStringLiteral("substituicoes precisa ser uma lista de até 500 trocas."));
    for (const Json &t : trocas)
      if (!t.is_object()) throw Falha(QStringLiteral("Cada substituição precisa ser um objeto."));
    const QString acrescentar = textoOuVazio(q.argumentos, "acrescentar");
    const QString r = p.resolver(caminho, q.contexto.projeto, true);
    // The whole original is loaded first, and the worker edits that copy in memory; the file on
    // disk keeps its content until gravarDocumento runs.
    const QByteArray original = co_await p.lerBytes(caminho, q.acesso, true);
    const std::function<QByteArray()> trabalho = [original, trocas, acrescentar] { return DocumentosOffice::editarWord(original, trocas, acrescentar); };
    auto tarefa = pacoteNoFundo(trabalho);
    const QByteArray bytes = co_await tarefa;
    co_await gravarDocumento(fp, q, caminho, r, bytes);
    // The number reported is that of the replacements requested, not of matches found in the text.
    // Three entries plus some text give "(3 trocas e conteúdo acrescentado)"; text made of blanks
    // alone is left out of the message.
    co_return Acao::da(q, true,
                    QStringLiteral("Editou documento ") + _base(r),
                    QStringLiteral("Documento Word editado: ") + r + QStringLiteral(" (") + QString::number(trocas.size()) +
                    QStringLiteral(" trocas") +
                (acrescentar.trimmed().isEmpty() ? QString() : QStringLiteral(" e conteúdo acrescentado")) +
                    QStringLiteral(")."), r);
  });

  f.registrarRamo(QStringLiteral("criar_apresentacao"), [fp](Quadro &q) -> QCoro::Task<Acao> {
    Projetos &p = fp->projetos();
    const QString caminho =
        caminhoComExtensao(q.argumentos, ".pptx", QStringLiteral("A apresentação precisa terminar em .pptx."));
    // A missing argument becomes a null Json, which is not an array, so it falls into the same
    // refusal as an empty list or one of 201 slides.
    const Json slides = q.argumentos.contains("slides") ? q.argumentos["slides"] : Json();
    if (!slides.is_array() || slides.empty() || slides.size() > 200)
      throw Falha(QStringLiteral("slides precisa ter entre 1 e 200 itens."));
    for (const Json &s : slides)
      if (!s.is_object()) throw Falha(QStringLiteral("Cada slide precisa ser um objeto."));
    const QString r = p.resolver(caminho, q.contexto.projeto, true);
    const std::optional<QString> titulo = _textoOpcional(q.argumentos, "titulo");
    const QString nomeBase = QFileInfo(r).completeBaseName();
    const std::function<QByteArray()> trabalho = [slides, titulo, nomeBase] { return DocumentosOffice::criarPowerPoint(slides, titulo.value_or(nomeBase)); };
    auto tarefa = pacoteNoFundo(trabalho);
    const QByteArray bytes = co_await tarefa;
    const bool existia = co_await p.existe(caminho, q.acesso, true);
    co_await gravarDocumento(fp, q, caminho, r, bytes);
    co_return Acao::da(q, true,
                    criouOuSubstituiu(existia, "apresentação", r),
                    QStringLiteral("PowerPoint gravado: ") + r + QStringLiteral(" (") + QString::number(slides.size()) +
                    QStringLiteral(" slides)."), r);
  });

  f.registrarRamo(QStringLiteral("editar_apresentacao"), [fp](Quadro &q) -> QCoro::Task<Acao> {
    Projetos &p = fp->projetos();
    const QString caminho =
        caminhoComExtensao(q.argumentos, ".pptx", QStringLiteral("A apresentação precisa terminar em .pptx."));
    // Null stands for a missing list and fails is_array below, so unlike in editar_documento the
    // argument is mandatory.
    const Json trocas = q.argumentos.contains("substituicoes") ? q.argumentos["substituicoes"] : Json();
    if (!trocas.is_array() || trocas.empty() || trocas.size() > 500)
      throw Falha(QStringLiteral("substituicoes precisa ter entre 1 e 500 trocas."));
    for (const Json &t : trocas)
      if (!t.is_object()) throw Falha(QStringLiteral("Cada substituição precisa ser um objeto."));
    const QString r = p.resolver(caminho, q.contexto.projeto, true);
    const QByteArray original = co_await p.lerBytes(caminho, q.acesso, true);
    const std::function<QByteArray()> trabalho = [original, trocas] { return DocumentosOffice::editarPowerPoint(original, trocas); };
    auto tarefa = pacoteNoFundo(trabalho);
    const QByteArray bytes = co_await tarefa;
    co_await gravarDocumento(fp, q, caminho, r, bytes);
    co_return Acao::da(q, true,
                    QStringLiteral("Editou apresentação ") + _base(r),
                    QStringLiteral("PowerPoint editado: ") + r + QStringLiteral(" (") + QString::number(trocas.size()) +
                    QStringLiteral(" trocas)."), r);
  });

  f.registrarRamo(QStringLiteral("criar_planilha"), [fp](Quadro &q) -> QCoro::Task<Acao> {
    Projetos &p = fp->projetos();
    const QString caminho =
        caminhoComExtensao(q.argumentos, ".xlsx", QStringLiteral("A planilha precisa terminar em .xlsx."));
    const Json dados = q.argumentos.contains("dados") ? q.argumentos["dados"] : Json();
    if (!dados.is_array()) throw Falha(QStringLiteral("dados precisa ser uma lista de linhas."));
    // Cells are summed row by row because rows may differ in length: rows of 3, 1 and 0 values
    // count as 4. An empty dados is accepted and reported as 0 rows and 0 cells.
    qint64 valores = 0;
    for (const Json &linha : dados) {
      if (!linha.is_array()) throw Falha(QStringLiteral("Cada linha de dados precisa ser uma lista."));
      valores += qint64(linha.size());
    }
    // The limit is inclusive: 1000 rows of 100 values make exactly 100000 and pass, and one value
    // more is refused before any workbook is built.
    if (valores > 100000) throw Falha(QStringLiteral("A planilha passa do limite de 100 mil células por criação."));
    // The default name covers a missing or null aba; an empty string sent on purpose is passed on
    // as it is.
    const QString aba = q.argumentos.contains("aba") && !q.argumentos["aba"].is_null() ? _comoTexto(q.argumentos["aba"])
                                                                                      : QStringLiteral("Planilha1");
    const QString r = p.resolver(caminho, q.contexto.projeto, true);
    const std::function<QByteArray()> trabalho = [dados, aba] { return PlanilhasExcel::criar(dados, aba); };
    auto tarefa = pacoteNoFundo(trabalho);
    const QByteArray bytes = co_await tarefa;
    const bool existia = co_await p.existe(caminho, q.acesso, true);
    co_await gravarDocumento(fp, q, caminho, r, bytes);
    co_return Acao::da(q, true,
                    criouOuSubstituiu(existia, "planilha", r),
                    QStringLiteral("Planilha gravada: ") + r + QStringLiteral(" (") + QString::number(dados.size()) +
                    QStringLiteral(" linhas, ") + QString::number(valores) + QStringLiteral(" células)."), r);
  });

  f.registrarRamo(QStringLiteral("editar_planilha"), [fp](Quadro &q) -> QCoro::Task<Acao> {
    Projetos &p = fp->projetos();
    const QString caminho =
        caminhoComExtensao(q.argumentos, ".xlsx", QStringLiteral("A planilha precisa terminar em .xlsx."));
    const Json alteracoes = q.argumentos.contains("alteracoes") ? q.argumentos["alteracoes"] : Json();
    // The limit counts the entries of the list, from 1 to 10000, whichever cells they name.
    if (!alteracoes.is_array() || alteracoes.empty() || alteracoes.size() > 10000)
      throw Falha(QStringLiteral("alteracoes precisa ter entre 1 e 10 mil células."));
    for (const Json &a : alteracoes)
      if (!a.is_object()) throw Falha(QStringLiteral("Cada alteração precisa ser um objeto."));
    // No default sheet name is filled in when editing: PlanilhasExcel::editar receives empty text
    // when the call names no sheet.
    const QString aba = textoOuVazio(q.argumentos, "aba");
    const QString r = p.resolver(caminho, q.contexto.projeto, true);
    const QByteArray original = co_await p.lerBytes(caminho, q.acesso, true);
    const std::function<QByteArray()> trabalho = [original, alteracoes, aba] { return PlanilhasExcel::editar(original, alteracoes, aba); };
    auto tarefa = pacoteNoFundo(trabalho);
    const QByteArray bytes = co_await tarefa;
    co_await gravarDocumento(fp, q, caminho, r, bytes);
    co_return Acao::da(q, true,
                    QStringLiteral("Editou planilha ") + _base(r),
                    QStringLiteral("Planilha editada: ") + r + QStringLiteral(" (") + QString::number(alteracoes.size()) +
                    QStringLiteral(" células alteradas)."), r);
  });

  // Unlike the Office branches, this one parses and edits the notebook in the coroutine itself and
  // writes it back as text. Its ler_celulas action returns early, with no checkpoint and no write.
  f.registrarRamo(QStringLiteral("editar_notebook"), [fp](Quadro &q) -> QCoro::Task<Acao> {
    Projetos &p = fp->projetos();
    const QString caminho = _textoObrigatorio(q.argumentos, "caminho").trimmed();
    // suffix() gives the part after the last dot, without the dot, so "analise.IPYNB" passes once
    // lowered.
    if (QFileInfo(caminho).suffix().toLower() != u"ipynb")
      throw Falha(QStringLiteral("editar_notebook só abre notebooks .ipynb. Para outros arquivos use editar_arquivo."));
    const QString acao = _textoOpcional(q.argumentos, "acao").value_or(QString()).trimmed();
    const QStringList acoes = {QStringLiteral("ler_celulas"), QStringLiteral("substituir_celula"),
                               QStringLiteral("inserir_celula"), QStringLiteral("remover_celula")};
    // Checked before the file is read, and needed by the chain further down, whose last else takes
    // whatever is left to be remover_celula. A missing acao arrives as empty text and is refused
    // with the list of valid names.
    if (!acoes.contains(acao))
      throw Falha(QStringLiteral("Ação desconhecida: \"") + acao + QStringLiteral("\". Use ") +
                  acoes.join(QStringLiteral(", ")) + QLatin1Char('.'));
    const QString r = p.resolver(caminho, q.contexto.projeto, true);
    const QString base = _base(r);
    // Whole and strict: a notebook with outputs is bigger than a page of
    // reading, and one not in UTF-8 would be written back corrupted.
    const QByteArray bytes = co_await p.lerBytes(caminho, q.acesso, true);
    QStringDecoder utf8(QStringDecoder::Utf8);
    // decode() converts lazily: the work happens when its result becomes a QString. hasError()
    // therefore has to be asked after this assignment, or it would report on nothing.
    const QString texto = utf8.decode(bytes);
    if (utf8.hasError())
      throw Falha(QStringLiteral("O notebook ") + base +
                  QStringLiteral(" não está em UTF-8; editá-lo aqui corromperia o texto. Nada foi mudado."));
    NotebookJupyter nb = semFalhaDeFormato([&] { return NotebookJupyter::ler(texto); });
    Acao a;
    a.nome = q.ferramenta.nome;
    a.ok = true;
    if (acao == u"ler_celulas") {
      a.resumo = QStringLiteral("Leu ") + base;
      a.texto = paginar(nb.renderizar(), q.argumentos, false, QStringLiteral("Leitura"));
      co_return a;
    }
    std::optional<int> indice;
    // indice stays empty when absent or null, which is a valid request for inserir_celula alone.
    if (q.argumentos.contains("indice") && !q.argumentos["indice"].is_null())
      indice = _inteiroPositivo(q.argumentos["indice"], QStringLiteral("indice"));
    const std::optional<QString> tipo = _textoOpcional(q.argumentos, "tipo");
    const std::optional<QString> fonte = _textoOpcional(q.argumentos, "fonte");
    // These two checks are what allow *indice and *fonte to be dereferenced below: replacing needs
    // both, inserting needs the source, removing needs the index.
    if (!indice && acao != u"inserir_celula") throw Falha(acao + QStringLiteral(" precisa do indice da célula."));
    if (!fonte && acao != u"remover_celula") throw Falha(acao + QStringLiteral(" precisa da fonte da célula."));
    // antes and depois hold the source of the one cell, not the notebook's JSON. Inserting leaves
    // antes empty and removing leaves depois empty, so the line counts and the diff show a pure
    // addition or a pure removal.
    QString antes, depois, feito;
    semFalhaDeFormato([&] {
      if (acao == u"substituir_celula") {
        // The old source has to be taken before substituir overwrites it in nb.
        antes = nb.fonteDe(*indice);
        nb.substituir(*indice, *fonte, tipo);
        depois = *fonte;
        feito = QStringLiteral("Célula ") + QString::number(*indice) + QStringLiteral(" substituída");
      } else if (acao == u"inserir_celula") {
        nb.inserir(indice, *fonte, tipo);
        depois = *fonte;
        // Without an index the position reported is the number of cells after the insertion: a
        // notebook that had 4 cells reports 5.
        feito = QStringLiteral("Célula inserida na posição ") + QString::number(indice.value_or(nb.quantidade()));
      } else {
        antes = nb.remover(*indice);
        feito = QStringLiteral("Célula ") + QString::number(*indice) + QStringLiteral(" removida");
      }
    });
    // Until here the changes live in nb alone; a refused cell operation has already thrown, with
    // the file unchanged.
    const QString novo = nb.serializar();
    Quadro *qp = &q;
    AntesDeMudar guardar = [qp, r](bool existia, QByteArray bytes) -> QCoro::Task<void> {
      co_await qp->guardarAntes(r, existia, bytes);
    };
    co_await p.gravar(caminho, novo, q.acesso, guardar, true);
    // Runs after the write has succeeded, and records the same text encoded as UTF-8.
    q.guardarDepois(r, novo.toUtf8());
    if (fp->ganchos.invalidar)
      fp->ganchos.invalidar(q.contexto.projeto ? q.contexto.projeto : fp->projetos().atual, r);
    const auto [ad, rm] = _contarLinhas(antes, depois);
    a.resumo = QStringLiteral("Editou ") + base;
    a.texto = feito + QStringLiteral(" em ") + r + QStringLiteral(" (+") + QString::number(ad) + QStringLiteral(" -") +
              QString::number(rm) + QStringLiteral("). O notebook agora tem ") + QString::number(nb.quantidade()) +
              QStringLiteral(" célula(s).");
    a.detalhe = r;
    a.adicionadas = ad;
    a.removidas = rm;
    a.diff = montarDiff(antes, depois);
    co_return a;
  });
}
