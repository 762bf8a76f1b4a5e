// The file branches: read, write, edit, patch, remove, move, copy and new
// folder, all through the project gate.
#include "core/ferramentas/despachante.h"

#include "core/ferramentas/patch_estruturado.h"

#include "core/projetos/falhas.h"
#include "core/shell/idioma.h"
#include "data/arquivos/pasta_aberta.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

using json::qs;
using json::u8;

namespace {

// Compared with what extensaoDe returns, so entries are lower case and carry no dot. A match sends
// the file down the branch that attaches a picture instead of returning its text.
const QSet<QString> extensoesDeImagem{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                      QStringLiteral("webp"), QStringLiteral("gif"), QStringLiteral("bmp")};
// These are read as bytes and turned into text by the lerDocumento hook. Without that hook the
// read is refused, since the raw bytes would be useless as text.
const QSet<QString> extensoesDeDocumento{QStringLiteral("pdf"), QStringLiteral("docx"), QStringLiteral("xlsx"),
                                         QStringLiteral("pptx")};

// Takes what follows the last dot, lower-cased: "foto.PNG" gives "png" and "a.tar.gz" gives "gz".
// A dot in first position does not count, so ".env" gives an empty string. A few names without a
// dot stand for themselves, such as "Makefile", which gives "makefile".
QString extensaoDe(const QString &caminho) {
  const QString base = _base(caminho);
  const qsizetype i = base.lastIndexOf(QLatin1Char('.'));
  if (i > 0) return base.mid(i + 1).toLower();
  const QString b = base.toLower();
  if (b == u"dockerfile" || b == u"makefile" || b == u"gitignore") return b;
  return {};
}

Acao acao(const QString &nome, bool ok, QString resumo, QString texto, QString detalhe = {}) {
  Acao a;
  a.nome = nome;
  a.ok = ok;
  a.resumo = std::move(resumo);
  a.texto = std::move(texto);
  a.detalhe = std::move(detalhe);
  return a;
}

// Invalid bytes become replacement characters, so the result does not always encode back to the
// same bytes. It serves the line counts and diffs shown after a change; anything written back to
// disk must come from the original bytes.
QString lenient(const QByteArray &b) { return QString::fromUtf8(b); }

// Valid UTF-8 decoded so that encoding it again gives the same bytes (an
// initial byte-order mark included); none otherwise.
std::optional<QString> textoUtf8Exato(const QByteArray &b) {
  // Stateless makes a sequence cut off at the end of the data an error, instead of something held
  // back for a later call. ConvertInitialBom keeps the mark as a character of the text, so
  // encoding puts it back.
  QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  // decode returns a lazy object and the conversion runs when it is assigned to a QString. With
  // auto here, hasError would be asked before anything had been decoded.
  QString t = d.decode(b);
  if (d.hasError()) return std::nullopt;
  return t;
}

// The project pinned in the call's own context wins over the one currently open, which is a
// fallback. The result is empty when neither exists, and callers have to handle that.
std::optional<Projeto> projetoDoQuadro(Quadro &q, Ferramentas &f) {
  return q.contexto.projeto ? q.contexto.projeto : f.projetos().atual;
}

// The hook is optional. Call this once the change has succeeded, so whoever listens does not
// reload the old content.
void invalidar(Ferramentas &f, Quadro &q, const QString &caminho) {
  if (f.ganchos.invalidar) f.ganchos.invalidar(projetoDoQuadro(q, f), caminho);
}

// Every item under a folder (links not followed), parents before children,
// as it leaves `origem` and arrives at `destino`. Listed and read from the
// handle the project's gate opened: a link swapped in meanwhile fails the
// reading instead of taking it outside the project.
QList<AntesDoCaminho> arvoreMovida(const Projetos::PastaParaLer &aberta, const QString &origem, const QString &destino) {
  // Every item is kept in the turn's record and every file's bytes in the
  // undo store: a tree too large for that is refused before anything moves.
  constexpr qsizetype itensNoMaximo = 2000;
  // 67108864 bytes. The total comes from the sizes in the listing, so it is checked before the
  // first file is read into memory.
  constexpr qint64 bytesNoMaximo = 64 * 1024 * 1024;
  // Turns a path relative to the moved folder into one relative to the opened handle. With
  // aberta.relativo "src", the item "a/b.txt" becomes "src/a/b.txt" and the empty path becomes
  // "src"; with an empty relativo the path stays as it is.
  const auto debaixo = [&aberta](const QString &rel) {
    if (aberta.relativo.isEmpty()) return rel;
    return rel.isEmpty() ? aberta.relativo : aberta.relativo + QLatin1Char('/') + rel;
  };
  QStringList relativos;
  // The subset of relativos whose bytes must be read. Everything else, folders included, is
  // recorded with empty bytes.
  QSet<QString> arquivos;
  qint64 bytesDaArvore = 0;
  try {
    // A std::function because the lambda calls itself by name. Entries that are neither file nor
    // folder are listed and counted, but not entered or read.
    std::function<void(const QString &)> descer = [&](const QString &rel) {
      for (const PastaAberta::Entrada &e : aberta.pasta->listar(debaixo(rel))) {
        const QString item = rel.isEmpty() ? e.nome : rel + QLatin1Char('/') + e.nome;
        relativos << item;
        // Checked on each item as it is added, so a huge tree stops the walk early. Exactly 2000
        // items pass and the 2001st throws.
        if (relativos.size() > itensNoMaximo)
          throw Falha(QStringLiteral("A pasta tem mais de ") + QString::number(itensNoMaximo) +
                      QStringLiteral(" itens e passa do limite seguro para desfazer. Nada foi alterado."));
        if (e.tipo == PastaAberta::Tipo::arquivo) {
          arquivos.insert(item);
          bytesDaArvore += e.tamanho;
        }
        if (e.tipo == PastaAberta::Tipo::pasta) descer(item);
      }
    };
    descer(QString());
    if (bytesDaArvore > bytesNoMaximo)
      throw Falha(QStringLiteral("A pasta tem ") + QString::number(bytesDaArvore) +
                  QStringLiteral(" bytes e passa do limite seguro de ") + QString::number(bytesNoMaximo) +
                  QStringLiteral(" bytes para desfazer. Nada foi alterado."));
    // Sorting keeps parents first because a path is a prefix of the paths below it: "docs" sorts
    // before "docs/a.txt".
    relativos.sort();
    // The first pair is the folder itself: present at the origin, absent at the destination. Even
    // an empty folder therefore yields two records.
    QList<AntesDoCaminho> r{AntesDoCaminho{origem, true, {}}, AntesDoCaminho{destino, false, {}}};
    for (const QString &rel : relativos) {
      const QString de = QDir(origem).filePath(rel);
      QByteArray bytes;
      if (arquivos.contains(rel)) {
        const std::optional<QByteArray> lidos = aberta.pasta->ler(debaixo(rel));
        // An empty result means the entry listed as a file is no longer one. Going on would record
        // wrong bytes for the undo, so the whole move is given up while nothing has changed yet.
        if (!lidos)
          throw Falha(QStringLiteral("A pasta mudou enquanto era lida (") + de +
                      QStringLiteral(" deixou de ser um arquivo). Nada foi alterado."));
        bytes = *lidos;
      }
      // Each item yields two records. Moving /p/a to /p/b with x.txt inside records /p/a/x.txt as
      // existing with its bytes and /p/b/x.txt as absent; a tree of 3 items ends with 2 + 6 = 8
      // records.
      r << AntesDoCaminho{de, true, bytes} << AntesDoCaminho{QDir(destino).filePath(rel), false, {}};
    }
    return r;
  } catch (const ErroDeArquivo &e) {
    throw Falha(QString::fromStdString(e.what()) + QStringLiteral(" Nada foi alterado."));
  }
}

} // namespace

// Paging of a text by lines, numbered (reads) or not (renderings).
QString paginar(const QString &texto, const Json &args, bool numerar, const QString &rotulo) {
  // A final line break counts as one more, empty line: "a\nb\n" has 3. An empty text still gives
  // one line, so n is at least 1.
  const QStringList linhas = texto.split(QLatin1Char('\n'));
  const qsizetype n = linhas.size();
  const auto ini = _inteiroOpcional(args, "linha_inicial");
  const auto qtd = _inteiroOpcional(args, "quantidade_linhas");
  if (!ini && !qtd && n <= 800) return numerar ? numerarLinhas(linhas, 1) : texto;
  // Out-of-range starts are pulled in rather than refused: 0 or a negative number becomes 1, and a
  // start past the end becomes the last line.
  const qsizetype inicio = std::clamp<qsizetype>(ini.value_or(1), 1, std::max<qsizetype>(n, 1));
  const qsizetype conta = std::clamp<qsizetype>(qtd.value_or(400), 1, 800);
  // With n = 1000, linha_inicial = 900 and no quantity, conta is 400 and 900 + 400 - 1 = 1299 is
  // cut to 1000, so 101 lines are shown.
  const qsizetype fim = std::clamp<qsizetype>(inicio + conta - 1, 0, n);
  const QStringList parte = linhas.mid(inicio - 1, fim - inicio + 1);
  // The header carries the total and the range shown, which is what the caller needs to ask for
  // the next page. Numbering starts at inicio, so the numbers stay those of the whole text.
  return QStringLiteral("[") + rotulo + QStringLiteral(" com ") + QString::number(n) + QStringLiteral(" linhas; exibindo ") +
         QString::number(inicio) + QLatin1Char('-') + QString::number(fim) +
         QStringLiteral(". Use linha_inicial e quantidade_linhas para continuar.]\n") +
         (numerar ? numerarLinhas(parte, int(inicio)) : parte.join(QLatin1Char('\n')));
}

// The branches keep a bare pointer to f, so f must outlive them. They are coroutine lambdas: the
// captures stay in the closure and the frame is taken by reference, so both must remain alive
// until a started task finishes.
void registrarRamosDeArquivo(Ferramentas &f) {
  Ferramentas *fp = &f;

  f.registrarRamo(QStringLiteral("ler_arquivo"), [fp](Quadro &q) -> QCoro::Task<Acao> {
    Projetos &p = fp->projetos();
    const QString nome = q.ferramenta.nome;
    const QString caminho = _textoObrigatorio(q.argumentos, "caminho");
    // The resolved path is used for names, messages and the extension. The reads below pass the
    // path as given, together with q.acesso, to the project's own methods.
    const QString r = p.resolver(caminho, q.contexto.projeto, true);
    const QString base = _base(r);
    const QString ext = extensaoDe(r);
    QString texto;
    if (extensoesDeImagem.contains(ext)) {
      // The size is asked first: an image too large is refused unread.
      const std::optional<qint64> t = co_await p.tamanho(caminho, q.acesso, true);
      // 26214400 is 25 * 1024 * 1024, and an image of exactly that size is accepted. When the size
      // is unknown this check is skipped and the one after the read decides.
      if (t && *t > 26214400)
        throw Falha(base + QStringLiteral(" tem ") + QString::number(*t / 1048576) +
                    QStringLiteral(" MB; imagem acima de 25 MB não é aberta para olhar."));
      const QByteArray bytes = co_await p.lerBytes(caminho, q.acesso, true);
      // Repeated on the bytes actually read, because the size may have been unknown or the file
      // may have grown in between.
      if (bytes.size() > 26214400)
        throw Falha(base + QStringLiteral(" tem ") + QString::number(bytes.size() / 1048576) +
                    QStringLiteral(" MB; imagem acima de 25 MB não é aberta para olhar."));
      int largura = 0, altura = 0;
      ImagemAnexa img;
      // The try covers just the conversion, so a failed read keeps its own message and is not
      // reported as a bad image.
      try {
        img = co_await imagemParaOModelo(bytes, &largura, &altura);
      } catch (const std::exception &e) {
        throw Falha(QStringLiteral("Não consegui abrir ") + base + QStringLiteral(" como imagem: ") +
                    QString::fromStdString(e.what()));
      }
      Acao a = acao(nome, true, QStringLiteral("Olhou ") + base,
                    QStringLiteral("Imagem ") + base + QStringLiteral(" (") + QString::number(bytes.size() / 1024) +
                        QStringLiteral(" KB), anexada abaixo em ") + QString::number(largura) + QLatin1Char('x') +
                        QString::number(altura) + QLatin1Char('.'),
                    r);
      a.imagens.push_back(img);
      co_return a;
    }
    if (ext == u"ipynb") {
      const QString bruto = co_await p.ler(caminho, q.acesso, true);
      // Without a hook, or when it cannot render the notebook, the raw source is shown as ordinary
      // numbered text. A rendering is paged without numbers because its lines do not correspond to
      // lines of the file.
      const std::optional<QString> r2 = fp->ganchos.renderizarNotebook ? fp->ganchos.renderizarNotebook(bruto) : std::nullopt;
      if (r2) co_return acao(nome, true, QStringLiteral("Leu ") + base, paginar(*r2, q.argumentos, false, QStringLiteral("Leitura")), r);
      texto = bruto;
    } else if (extensoesDeDocumento.contains(ext)) {
      const QByteArray bytes = co_await p.lerBytes(caminho, q.acesso, true);
      if (!fp->ganchos.lerDocumento)
        throw Falha(QStringLiteral("Não consegui ler ") + base +
                    QStringLiteral(": o leitor de documentos ainda não está disponível neste aparelho."));
      try {
        texto = co_await fp->ganchos.lerDocumento(ext, bytes);
      } catch (const std::exception &e) {
        throw Falha(QStringLiteral("Não consegui ler ") + base + QStringLiteral(": ") + QString::fromStdString(e.what()) +
                    QLatin1Char('.'));
      }
    } else {
      texto = co_await p.ler(caminho, q.acesso, true);
    }
    co_return acao(nome, true, QStringLiteral("Leu ") + base, paginar(texto, q.argumentos, true, QStringLiteral("Arquivo")), r);
  });

  f.registrarRamo(QStringLiteral("escrever_arquivo"), [fp](Quadro &q) -> QCoro::Task<Acao> {
    Projetos &p = fp->projetos();
    const QString caminho = _textoObrigatorio(q.argumentos, "caminho");
    const QString conteudo = _textoObrigatorio(q.argumentos, "conteudo");
    const QString r = p.resolver(caminho, q.contexto.projeto, true);
    // Catches text copied from a numbered read. Writing it would put the line numbers into the
    // file itself.
    if (pareceNumeracaoDeLeitura(conteudo))
      throw Falha(QStringLiteral("O conteúdo veio com o número de linha da leitura na frente de cada linha (número + TAB). "
                                 "Isso não faz parte do arquivo: mande o conteúdo sem a numeração."));
    // Filled by the callback below through a reference and used after the write for the counts and
    // the diff. It must stay declared outside the callback so that it outlives the awaited call.
    QString anterior;
    Quadro *qp = &q;
    // The callbacks are named locals: GCC 12 destroys a temporary of an
    // awaited expression twice when the await throws.
    AntesDeMudar antes = [qp, r, &anterior](bool existia, QByteArray bytes) -> QCoro::Task<void> {
      anterior = existia ? lenient(bytes) : QString();
      co_await qp->guardarAntes(r, existia, bytes);
    };
    co_await p.gravar(caminho, conteudo, q.acesso, antes, true);
    // Reached when gravar did not throw. The after-record completes the one made by guardarAntes,
    // so a failed write leaves that record without its second half.
    q.guardarDepois(r, conteudo.toUtf8());
    invalidar(*fp, q, r);
    const auto [ad, rm] = _contarLinhas(anterior, conteudo);
    Acao a = acao(q.ferramenta.nome, true,
                  (anterior.isEmpty() ? QStringLiteral("Criado ") : QStringLiteral("Editado ")) + _base(r),
                  QStringLiteral("Gravado: ") + r + QStringLiteral(" (+") + QString::number(ad) + QStringLiteral(" -") +
                      QString::number(rm) + QLatin1Char(')'),
                  r);
    a.adicionadas = ad;
    a.removidas = rm;
    a.diff = montarDiff(anterior, conteudo);
    co_return a;
  });

  f.registrarRamo(QStringLiteral("editar_arquivo"), [fp](Quadro &q) -> QCoro::Task<Acao> {
    Projetos &p = fp->projetos();
    const QString caminho = _textoObrigatorio(q.argumentos, "caminho");
    QString antigo = _textoObrigatorio(q.argumentos, "trecho_antigo");
    QString novo = _textoObrigatorio(q.argumentos, "trecho_novo");
    const Json &st = q.argumentos.contains("substituir_todas") ? q.argumentos["substituir_todas"] : Json();
    // Accepts a JSON true or the text "true" in any letter case. Everything else, including a
    // missing argument, means a single replacement.
    const bool todas = (st.is_boolean() && st.get<bool>()) || _comoTexto(st).toLower() == u"true";
    const QString r = p.resolver(caminho, q.contexto.projeto, true);
    Quadro *qp = &q;
    AntesDeMudar antes = [qp, r](bool existia, QByteArray bytes) -> QCoro::Task<void> {
      co_await qp->guardarAntes(r, existia, bytes);
    };
    const ResultadoDaEdicao e = co_await p.editar(caminho, antigo, novo, antes, q.acesso, todas);
    // editar removed copied line numbers before searching, so the same removal is applied here.
    // Otherwise the counts and the diff would describe text that was not what got exchanged.
    // value_or keeps a snippet that had nothing to remove.
    if (e.tirouNumeracao) {
      antigo = semNumeroDeLinha(antigo).value_or(antigo);
      novo = semNumeroDeLinha(novo).value_or(novo);
    }
    q.guardarDepois(r, e.conteudo.toUtf8());
    invalidar(*fp, q, r);
    const auto [ad, rm] = _contarLinhas(antigo, novo);
    Acao a;
    a.nome = q.ferramenta.nome;
    a.ok = true;
    // The counts come from one pair of snippets and are scaled by the number of replacements: 3
    // added and 1 removed over 4 replacements gives +12 -4.
    a.adicionadas = ad * e.trocas;
    a.removidas = rm * e.trocas;
    a.resumo = QStringLiteral("Editou ") + _base(r) +
               (e.trocas >= 2 ? QStringLiteral(" (") + QString::number(e.trocas) + QStringLiteral(" trocas)") : QString());
    QStringList linhas{QStringLiteral("Editado: ") + r + QStringLiteral(" (+") + QString::number(*a.adicionadas) +
                       QStringLiteral(" -") + QString::number(*a.removidas) + QLatin1Char(')')};
    if (e.trocas > 1) linhas << QString::number(e.trocas) + QStringLiteral(" ocorrências trocadas.");
    if (e.tirouNumeracao)
      linhas << QStringLiteral("Aviso: o trecho veio com o número de linha da leitura na frente; tirei antes de trocar. "
                               "Não copie a numeração.");
    a.texto = linhas.join(QLatin1Char('\n'));
    a.detalhe = r;
    // Compares the two snippets rather than the whole file, so several replacements appear as one
    // diff.
    a.diff = montarDiff(antigo, novo);
    co_return a;
  });

  f.registrarRamo(QStringLiteral("aplicar_patch"), [fp](Quadro &q) -> QCoro::Task<Acao> {
    Projetos &p = fp->projetos();
    const Json alteracoes = q.argumentos.contains("alteracoes") ? q.argumentos["alteracoes"] : Json();
    const QStringList caminhos = PatchEstruturado::caminhos(alteracoes);
    // Planning works on this in-memory picture. All the files are read before the first one is
    // written, so an unreadable file or an impossible patch stops the batch with the disk
    // untouched.
    PatchEstruturado::Estado estado;
    // The bytes as they were: the rollback writes these back, not a text
    // decoded from them.
    std::map<QString, std::optional<QByteArray>> originais;
    std::map<QString, QString> resolvidos;
    for (const QString &c : caminhos) {
      resolvidos[c] = p.resolver(c, q.contexto.projeto, true);
      const bool ha = co_await p.existe(c, q.acesso, true);
      if (ha) {
        const QByteArray b = co_await p.lerBytes(c, q.acesso, true);
        // Strict decoding matters because the whole file is written back from text. A lone byte E9
        // decoded leniently would return as EF BF BD, even far from the patched lines.
        const std::optional<QString> t = textoUtf8Exato(b);
        if (!t)
          throw Falha(QStringLiteral("O arquivo ") + resolvidos[c] +
                      QStringLiteral(" não é texto UTF-8 válido; o patch trocaria bytes fora dos trechos. Nada foi alterado."));
        estado[c] = *t;
        originais[c] = b;
      } else {
        // No value means the file does not exist, which is different from an empty file. The
        // rollback relies on this to choose between removing a file and restoring it.
        estado[c] = std::nullopt;
        originais[c] = std::nullopt;
      }
    }
    const QList<ArquivoDoPatch> plano = PatchEstruturado::planejar(alteracoes, estado);
    if (plano.empty()) throw Falha(QStringLiteral("O patch não altera nenhum arquivo."));
    // Points into plano, which is const and outlives the rollback, so the pointers stay valid.
    std::vector<const ArquivoDoPatch *> aplicados;
    Quadro *qp = &q;
    QString erro;
    bool falhou = false;
    for (const ArquivoDoPatch &arq : plano) {
      const QString r = resolvidos[arq.caminho];
      try {
        // r is captured by value, so each callback records under the path of its own round.
        AntesDeMudar antes = [qp, r](bool existia, QByteArray bytes) -> QCoro::Task<void> {
          co_await qp->guardarAntes(r, existia, bytes);
        };
        // A planned file without a final text is one to be removed; a present but empty text
        // writes an empty file.
        if (!arq.depois) {
          co_await p.remover(arq.caminho, q.acesso, antes);
          q.guardarAusencia(r);
        } else {
          co_await p.gravar(arq.caminho, *arq.depois, q.acesso, antes, true);
          q.guardarDepois(r, arq.depois->toUtf8());
        }
        // Entered after both the change and its after-record are done. The rollback below walks
        // this list and nothing else.
        aplicados.push_back(&arq);
        invalidar(*fp, q, r);
      } catch (...) {
        // The error is just noted here because co_await is not allowed inside a catch handler. The
        // rollback, which has to await, runs after the loop.
        erro = textoDaFalha(std::current_exception());
        falhou = true;
      }
      if (falhou) break;
    }
    if (falhou) {
      QStringList falhas;
      // Undone in reverse order, last change first. Each file has its own try, so one that cannot
      // be restored does not keep the others from being restored.
      for (auto it = aplicados.rbegin(); it != aplicados.rend(); ++it) {
        const ArquivoDoPatch &arq = **it;
        try {
          const QString r = resolvidos[arq.caminho];
          const std::optional<QByteArray> &original = originais[arq.caminho];
          // The patch created this file, so going back means removing it. Existence is asked first
          // because it may already be gone, and its absence is recorded either way.
          if (!original) {
            const bool ha = co_await p.existe(arq.caminho, q.acesso, true);
            if (ha) co_await p.remover(arq.caminho, q.acesso);
            q.guardarAusencia(r);
          } else {
            // No callback is passed, so restoring does not record the patched content as an
            // earlier state of the turn.
            co_await p.gravarBytes(arq.caminho, *original, q.acesso);
            // The checkpoint follows the file back, so the undo and the review
            // do not take the restored file for a later edit.
            q.guardarDepois(r, *original);
          }
        } catch (...) {
          falhas << arq.caminho + QStringLiteral(": ") + textoDaFalha(std::current_exception());
        }
      }
      // A rolled-back patch still ends as a failure. The text claims a full restoration when no
      // file failed to go back, and otherwise lists the ones that did.
      throw Falha(QStringLiteral("Falha durante o patch: ") + erro + QLatin1Char(' ') +
                  (falhas.isEmpty() ? QStringLiteral("O lote foi restaurado.")
                                    : QStringLiteral("O checkpoint preserva o estado anterior. Falhas ao restaurar: ") +
                                          falhas.join(QStringLiteral("; "))));
    }
    int somaA = 0, somaR = 0;
    QStringList blocos, detalhes;
    for (const ArquivoDoPatch &arq : plano) {
      // A missing side counts as empty text, so a created file shows up as all additions and a
      // removed one as all removals.
      const QString antes = arq.antes.value_or(QString()), depois = arq.depois.value_or(QString());
      const auto [ad, rm] = _contarLinhas(antes, depois);
      somaA += ad;
      somaR += rm;
      blocos << QStringLiteral("--- ") + arq.caminho + QLatin1Char('\n') + montarDiff(antes, depois);
      detalhes << resolvidos[arq.caminho];
    }
    Acao a;
    a.nome = q.ferramenta.nome;
    a.ok = true;
    a.resumo = t(QStringLiteral("Aplicou alterações")) + QStringLiteral(" (") + QString::number(plano.size()) + QLatin1Char(')');
    a.texto = QStringLiteral("Patch aplicado em ") + QString::number(plano.size()) + QStringLiteral(" arquivo(s) (+") +
              QString::number(somaA) + QStringLiteral(" -") + QString::number(somaR) + QStringLiteral(").");
    a.detalhe = detalhes.join(QLatin1Char('\n'));
    a.adicionadas = somaA;
    a.removidas = somaR;
    a.diff = blocos.join(QLatin1Char('\n'));
    co_return a;
  });

  f.registrarRamo(QStringLiteral("remover_arquivo"), [fp](Quadro &q) -> QCoro::Task<Acao> {
    Projetos &p = fp->projetos();
    const QString caminho = _textoObrigatorio(q.argumentos, "caminho");
    const QString r = p.resolver(caminho, q.contexto.projeto, true);
    QString anterior;
    Quadro *qp = &q;
    AntesDeMudar antes = [qp, r, &anterior](bool existia, QByteArray bytes) -> QCoro::Task<void> {
      // The content is gone after the removal, so this is the last chance to keep it for the count
      // and the diff.
      anterior = lenient(bytes);
      co_await qp->guardarAntes(r, existia, bytes);
    };
    co_await p.remover(caminho, q.acesso, antes);
    q.guardarAusencia(r);
    invalidar(*fp, q, r);
    const int rm = _contarLinhas(anterior, QString()).second;
    Acao a = acao(q.ferramenta.nome, true, QStringLiteral("Removeu ") + _base(r),
                  QStringLiteral("Removido: ") + r + QStringLiteral(" (-") + QString::number(rm) + QLatin1Char(')'), r);
    a.adicionadas = 0;
    a.removidas = rm;
    a.diff = montarDiff(anterior, QString());
    co_return a;
  });

  // One body serves three tools and picks its path by q.ferramenta.nome: folder creation returns
  // first, then copying, and what remains is the move. A further name registered with it would be
  // treated as a move.
  auto estrutura = [fp](Quadro &q) -> QCoro::Task<Acao> {
    Projetos &p = fp->projetos();
    const std::optional<Projeto> projeto = projetoDoQuadro(q, *fp);
    if (!projeto) throw Falha(QStringLiteral("Abra um projeto antes."));
    // A copy of the access with the project filled in. The frame may carry none, and the gate must
    // then work on the same project that the paths were resolved against.
    Acesso ac = q.acesso;
    ac.projeto = projeto;
    const QString nome = q.ferramenta.nome;
    if (nome == u"criar_pasta") {
      const QString caminho = _textoObrigatorio(q.argumentos, "caminho");
      const QString r = p.resolver(caminho, projeto, true);
      // A folder of the turn: its undo removes it when it is empty again.
      co_await q.guardarAntes(r, false, QByteArray());
      const ItemArquivo it = co_await p.criarPasta(_pai(r), _base(r), ac, true);
      co_return acao(nome, true, QStringLiteral("Criou pasta ") + _base(caminho), QStringLiteral("Pasta criada: ") + it.caminho,
                     it.caminho);
    }
    const QString origem = _textoObrigatorio(q.argumentos, "origem");
    const QString destino = _textoObrigatorio(q.argumentos, "destino");
    const QString ro = p.resolver(origem, projeto, true), rd = p.resolver(destino, projeto, true);
    if (nome == u"copiar_arquivo") {
      // Asked before the origin is read or anything is recorded, so a refused copy leaves no trace
      // in the checkpoint.
      const bool ja = co_await p.existe(destino, ac, true);
      if (ja) throw Falha(QStringLiteral("Já existe algo no destino."));
      const QByteArray b = co_await p.lerBytes(origem, ac, true);
      // The copy is a new file of the turn: its undo removes it.
      co_await q.guardarAntes(rd, false, QByteArray());
      co_await p.gravarBytes(destino, b, ac);
      q.guardarDepois(rd, b);
      invalidar(*fp, q, rd);
      co_return acao(nome, true, QStringLiteral("Copiou ") + _base(origem),
                     QStringLiteral("Copiado: ") + rd + QStringLiteral(" (") + QString::number(b.size()) + QStringLiteral(" bytes)"),
                     ro + QStringLiteral(" → ") + rd);
    }
    // Whether the origin is a folder is found out by trying to open or list it as one. Any
    // exception there counts as "not a folder", and the origin is then read as a file.
    bool pasta = false;
    // On this computer the gate's own handle of the folder, which its tree
    // is then read from.
    std::optional<Projetos::PastaParaLer> aberta;
    try {
      // A project that is not local gives no handle: the listing just proves that the origin is a
      // folder, aberta stays empty and no tree is recorded below.
      if (projeto->onde == OndeMora::local) {
        const std::optional<Projetos::PastaParaLer> a = co_await p.pastaParaLerDaIa(origem, ac);
        aberta = a;
      } else {
        co_await p.listar(origem, ac, true);
      }
      pasta = true;
    } catch (...) {
      pasta = false;
    }
    // A moved file is the removal of its origin and a new file at its
    // destination, both kept in the turn's checkpoint so the undo puts it back.
    QByteArray bytes;
    // (A record whose change never happens has no after-digest and is no
    // undo target.)
    if (!pasta) {
      // Read and recorded before mover runs, because afterwards the origin no longer holds the
      // bytes. They are used again for the after-record of the destination.
      bytes = co_await p.lerBytes(origem, ac, true);
      co_await q.guardarAntes(ro, true, bytes);
      co_await q.guardarAntes(rd, false, QByteArray());
    } else if (aberta) {
      // A moved folder is its whole tree leaving one place and appearing at
      // the other, every item kept so the undo moves it back.
      const QList<AntesDoCaminho> arvore = arvoreMovida(*aberta, ro, rd);
      co_await q.guardarVariosAntes(arvore);
    }
    const ItemArquivo item{_base(origem), ro, pasta, 0};
    const ItemArquivo it = co_await p.mover(item, rd, ac, true);
    // The two after-records mirror the two made before the move: the origin is now absent and the
    // destination holds the same bytes.
    if (!pasta) {
      q.guardarAusencia(ro);
      q.guardarDepois(rd, bytes);
    }
    // Both ends have changed, so both are announced. The destination is taken from what mover
    // returned, and the message shows that same path.
    invalidar(*fp, q, ro);
    invalidar(*fp, q, it.caminho);
    co_return acao(nome, true, QStringLiteral("Moveu ") + _base(origem),
                   QStringLiteral("Movido: ") + ro + QStringLiteral(" → ") + it.caminho, ro + QStringLiteral(" → ") + it.caminho);
  };
  f.registrarRamo(QStringLiteral("criar_pasta"), estrutura);
  f.registrarRamo(QStringLiteral("copiar_arquivo"), estrutura);
  f.registrarRamo(QStringLiteral("mover_arquivo"), estrutura);
}
