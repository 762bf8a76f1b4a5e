// The seven language tools: the language servers of coding intelligence,
// reached through the dispatcher's hooks, for a project on this disk.
#include "core/ferramentas/despachante.h"

#include "core/projetos/falhas.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Builds a successful result; ok starts as true, so a branch that ends in a partial outcome must
// clear it itself. Line counts are not set here, and linguagem_renomear fills them in afterwards.
Acao acao(const QString &nome, QString resumo, QString texto, QString detalhe) {
  Acao a;
  a.nome = nome;
  a.ok = true;
  a.resumo = std::move(resumo);
  a.texto = std::move(texto);
  a.detalhe = std::move(detalhe);
  return a;
}

// The project folder the servers run in; refused before any server starts
// when the project is not on this computer.
QString pastaLocal(Ferramentas &f, Quadro &q) {
  // The project of the turn wins over the open one. Having no project at all is refused with the
  // same message as a remote one.
  const std::optional<Projeto> p = q.contexto.projeto ? q.contexto.projeto : f.projetos().atual;
  if (!p || p->onde != OndeMora::local)
    throw Falha(QStringLiteral("A análise de linguagem precisa de um projeto local neste computador. Em projeto "
                               "remoto, use o LSP do Desk/remote pareado."));
  return Projetos::pastaDeTrabalhoDe(p);
}

// A missing, empty or blank path is refused here, before a language server is asked. The text
// returned is trimmed.
QString caminhoDe(const Quadro &q) {
  const QString c = _textoOpcional(q.argumentos, "caminho").value_or(QString()).trimmed();
  if (c.isEmpty()) throw Falha(QStringLiteral("Informe o arquivo do projeto."));
  return c;
}

// Checks a hook right before its use, so a missing one gives the person a sentence instead of the
// exception an empty function would throw. It returns a reference to the hook itself, which
// therefore must outlive the call.
template <class F> const F &gancho(const F &g) {
  if (!g) throw Falha(QStringLiteral("O servidor de linguagem ainda não está disponível neste aparelho."));
  return g;
}

QString servidorDe(const Json &r) { return json::str(r, "servidor"); }

} // namespace

// The branches share one order: local folder, path, position where the tool needs one, then the
// hook, whose Json reply is turned into an Acao. They keep a pointer to f, so f must outlive them.
void registrarRamosDeLinguagem(Ferramentas &f) {
  Ferramentas *fp = &f;
  using G = Ferramentas::Ganchos::Linguagem;

  f.registrarRamo(QStringLiteral("linguagem_definicao"), [fp](Quadro &q) -> QCoro::Task<Acao> {
    const G &g = fp->ganchos.linguagem;
    // Done before the arguments are read, so a remote project gets its own explanation even when
    // the path or position is wrong too.
    const QString raiz = pastaLocal(*fp, q);
    const QString caminho = caminhoDe(q);
    // value() with a null default keeps a missing linha from raising a Json error; the null is
    // handed to _inteiroPositivo along with the argument's name.
    const int linha = _inteiroPositivo(q.argumentos.value("linha", Json()), QStringLiteral("linha"));
    const int coluna = _inteiroPositivo(q.argumentos.value("coluna", Json()), QStringLiteral("coluna"));
    const Json r = co_await gancho(g.definicao)(caminho, linha, coluna, raiz);
    // The summarising hook is looked up after the server has replied, so its absence surfaces at
    // this point and not before the request. A reply without "dados" reaches it as null.
    co_return acao(q.ferramenta.nome, QStringLiteral("Achou definição em ") + _base(caminho),
                   gancho(g.resumirDefinicao)(r.value("dados", Json()), raiz, servidorDe(r)), servidorDe(r));
  });

  f.registrarRamo(QStringLiteral("linguagem_descricao"), [fp](Quadro &q) -> QCoro::Task<Acao> {
    const G &g = fp->ganchos.linguagem;
    const QString raiz = pastaLocal(*fp, q);
    const QString caminho = caminhoDe(q);
    const int linha = _inteiroPositivo(q.argumentos.value("linha", Json()), QStringLiteral("linha"));
    const int coluna = _inteiroPositivo(q.argumentos.value("coluna", Json()), QStringLiteral("coluna"));
    const Json r = co_await gancho(g.hover)(caminho, linha, coluna, raiz);
    co_return acao(q.ferramenta.nome, QStringLiteral("Leu descrição em ") + _base(caminho),
                   gancho(g.resumirDescricao)(r.value("dados", Json()), servidorDe(r)), servidorDe(r));
  });

  f.registrarRamo(QStringLiteral("linguagem_chamadas"), [fp](Quadro &q) -> QCoro::Task<Acao> {
    const G &g = fp->ganchos.linguagem;
    const QString raiz = pastaLocal(*fp, q);
    const QString caminho = caminhoDe(q);
    const int linha = _inteiroPositivo(q.argumentos.value("linha", Json()), QStringLiteral("linha"));
    const int coluna = _inteiroPositivo(q.argumentos.value("coluna", Json()), QStringLiteral("coluna"));
    const QString direcao = _textoOpcional(q.argumentos, "direcao").value_or(QStringLiteral("ambas")).trimmed();
    // The two flags ask for incoming and outgoing calls. "entrada" gives true and false, "saida"
    // gives false and true, and "ambas" or any other text leaves both true.
    const Json r = co_await gancho(g.chamadas)(caminho, linha, coluna, raiz, direcao != u"saida", direcao != u"entrada");
    co_return acao(q.ferramenta.nome, QStringLiteral("Mapeou chamadas em ") + _base(caminho),
                   gancho(g.resumirChamadas)(r.value("dados", Json()), raiz, servidorDe(r)), servidorDe(r));
  });

  f.registrarRamo(QStringLiteral("linguagem_diagnosticar"), [fp](Quadro &q) -> QCoro::Task<Acao> {
    const QString raiz = pastaLocal(*fp, q);
    const QString caminho = caminhoDe(q);
    const Json r = co_await gancho(fp->ganchos.linguagem.diagnosticar)(caminho, raiz);
    // There is no summarising hook for this tool: the whole reply is given as text, and the
    // server's name is still read from it for the detail.
    co_return acao(q.ferramenta.nome, QStringLiteral("Diagnosticou ") + _base(caminho), json::qtexto(r), servidorDe(r));
  });

  f.registrarRamo(QStringLiteral("linguagem_simbolos"), [fp](Quadro &q) -> QCoro::Task<Acao> {
    const QString raiz = pastaLocal(*fp, q);
    const QString caminho = caminhoDe(q);
    const Json r = co_await gancho(fp->ganchos.linguagem.simbolos)(caminho, raiz);
    co_return acao(q.ferramenta.nome, QStringLiteral("Leu símbolos de ") + _base(caminho), json::qtexto(r),
                   servidorDe(r));
  });

  f.registrarRamo(QStringLiteral("linguagem_referencias"), [fp](Quadro &q) -> QCoro::Task<Acao> {
    const QString raiz = pastaLocal(*fp, q);
    const QString caminho = caminhoDe(q);
    const int linha = _inteiroPositivo(q.argumentos.value("linha", Json()), QStringLiteral("linha"));
    const int coluna = _inteiroPositivo(q.argumentos.value("coluna", Json()), QStringLiteral("coluna"));
    const Json r = co_await gancho(fp->ganchos.linguagem.referencias)(caminho, linha, coluna, raiz);
    co_return acao(q.ferramenta.nome, QStringLiteral("Encontrou referências em ") + _base(caminho), json::qtexto(r),
                   servidorDe(r));
  });

  // Works in stages: the server proposes the edits, the present state of the files is collected,
  // the new texts are written one by one, and a failure undoes what was written. The hook returns
  // pairs of path and complete new text; the writing is done here, through the gate.
  f.registrarRamo(QStringLiteral("linguagem_renomear"), [fp](Quadro &q) -> QCoro::Task<Acao> {
    const QString raiz = pastaLocal(*fp, q);
    const QString caminho = caminhoDe(q);
    const int linha = _inteiroPositivo(q.argumentos.value("linha", Json()), QStringLiteral("linha"));
    const int coluna = _inteiroPositivo(q.argumentos.value("coluna", Json()), QStringLiteral("coluna"));
    const QString novo = _textoOpcional(q.argumentos, "novo_nome").value_or(QString()).trimmed();
    const G::Renomeacao preparada =
        co_await gancho(fp->ganchos.linguagem.prepararRenomeacao)(caminho, linha, coluna, novo, raiz);
    const QList<std::pair<QString, QString>> &edicoes = preparada.edicoes;
    if (edicoes.isEmpty()) throw Falha(QStringLiteral("O servidor da linguagem não encontrou referências para renomear."));
    Projetos &p = fp->projetos();
    // Every file passes the gate and the fence before the first write, and
    // its bytes are kept: a later failure puts back the ones already written.
    QList<std::optional<QByteArray>> originais;
    // originais runs parallel to edicoes, one entry per edit in the same order, and the restoring
    // loop depends on that.
    for (const auto &[alvo, texto] : edicoes) {
      const bool existe = co_await p.existe(alvo, q.acesso, true);
      // nullopt means the file did not exist, which differs from an existing empty file: undoing
      // the first removes the file, undoing the second writes back zero bytes.
      std::optional<QByteArray> bytes;
      if (existe) {
        const QByteArray b = co_await p.lerBytes(alvo, q.acesso, true);
        bytes = b;
      }
      originais << bytes;
    }
    int somaA = 0, somaR = 0;
    QStringList gravados;
    Quadro *qp = &q;
    QString erro;
    // erro is also the stop signal: the first failure ends the loop, so gravados holds the leading
    // paths of edicoes and an index means the same file in gravados, edicoes and originais.
    for (qsizetype i = 0; i < edicoes.size() && erro.isEmpty(); ++i) {
      const QString alvo = edicoes[i].first, texto = edicoes[i].second;
      try {
        AntesDeMudar antes = [qp, alvo](bool existia, QByteArray bytes) -> QCoro::Task<void> {
          co_await qp->guardarAntes(alvo, existia, bytes);
        };
        co_await p.gravar(alvo, texto, q.acesso, antes, true);
        q.guardarDepois(alvo, texto.toUtf8());
        gravados << alvo;
        if (fp->ganchos.invalidar) fp->ganchos.invalidar(q.contexto.projeto ? q.contexto.projeto : p.atual, alvo);
        // A file that did not exist is compared with empty text, so its lines count as added.
        const auto [ad, rm] = _contarLinhas(QString::fromUtf8(originais[i].value_or(QByteArray())), texto);
        somaA += ad;
        somaR += rm;
      } catch (...) {
        // The failure is kept as text because C++ does not allow co_await inside a catch handler,
        // and the restoration has to await its writes.
        erro = textoDaFalha(std::current_exception());
      }
    }
    if (!erro.isEmpty()) {
      QStringList falhas;
      // Goes backwards, undoing the latest write first. The try inside the loop lets the remaining
      // files be restored even when one of them fails.
      for (qsizetype i = gravados.size() - 1; i >= 0; --i) {
        const QString alvo = gravados[i];
        try {
          if (originais[i]) {
            // No checkpoint callback is passed this time; the earlier bytes go back and are then
            // recorded as the file's current content.
            co_await p.gravarBytes(alvo, *originais[i], q.acesso);
            q.guardarDepois(alvo, *originais[i]);
          } else {
            // The renaming created this file, so undoing it means deleting it and recording its
            // absence.
            co_await p.remover(alvo, q.acesso);
            q.guardarAusencia(alvo);
          }
          if (fp->ganchos.invalidar) fp->ganchos.invalidar(q.contexto.projeto ? q.contexto.projeto : p.atual, alvo);
        } catch (...) {
          falhas << alvo + QStringLiteral(": ") + textoDaFalha(std::current_exception());
        }
      }
      // Thrown even after a complete restoration, since the renaming did not happen. The text
      // lists the files that could not be put back, if there are any.
      throw Falha(QStringLiteral("Falha durante a renomeação: ") + erro + QLatin1Char(' ') +
                  (falhas.isEmpty() ? QStringLiteral("Os arquivos já gravados foram restaurados.")
                                    : QStringLiteral("O checkpoint preserva o estado anterior. Falhas ao restaurar: ") +
                                          falhas.join(QStringLiteral("; "))));
    }
    const QString n = QString::number(gravados.size());
    // Three files with five lines changed in each, counted as added and removed, read "3
    // arquivo(s) (+15 -15)".
    const QString feito = n + QStringLiteral(" arquivo(s) (+") + QString::number(somaA) + QStringLiteral(" -") +
                          QString::number(somaR) + QStringLiteral(")");
    Acao r = acao(q.ferramenta.nome, QStringLiteral("Renomeou ") + novo + QStringLiteral(" em ") + n + QStringLiteral(" arquivo(s)"),
                  QStringLiteral("Renomeação semântica aplicada em ") + feito + u'.', gravados.join(QLatin1Char('\n')));
    // The server's edits stay written: what it vouches for is right, and the
    // files it did not read are named for the model to edit or clear.
    if (!preparada.deFora.isEmpty()) {
      // canonicalFilePath resolves symbolic links and returns empty text when the folder does not
      // exist, hence the fallback to raiz. relativeFilePath compares paths as text, so a base
      // still holding a link would turn real paths into long chains of "..".
      const QString real = QFileInfo(raiz).canonicalFilePath();
      const QDir base(real.isEmpty() ? raiz : real);
      QStringList nomes;
      for (const QString &c : preparada.deFora) nomes << base.relativeFilePath(c);
      // Marked as not ok although the files stay written; nothing is rolled back on this route,
      // and the counts below still describe the edits applied.
      r.ok = false;
      r.resumo = QStringLiteral("Renomeação parcial de ") + novo;
      r.texto = QStringLiteral("Renomeação parcial: aplicada em ") + feito +
                QStringLiteral(", mas o nome antigo ainda aparece em arquivo(s) que o servidor da linguagem não editou "
                               "(talvez fora do banco de compilação): ") +
                nomes.join(QStringLiteral(", ")) +
                QStringLiteral(". Confira e edite esses arquivos antes de dar a renomeação por concluída.");
    }
    r.adicionadas = somaA;
    r.removidas = somaR;
    co_return r;
  });
}
