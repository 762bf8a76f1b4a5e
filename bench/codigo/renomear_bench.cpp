// bench_renomear: a semantic rename of a function used by 50 files, through
// the agent's `linguagem_renomear` (a clangd session of its own, every edited
// file past the gate and the fence, the writes and their checkpoint) beside
// the same "textDocument/rename" request sent straight to clangd: in a
// session started for it, as the tool does, and in one already open.
#include "../razoes.h"
#include "core/codigo/lsp.h"
#include "core/codigo/sessao_lsp.h"
#include "core/ferramentas/despachante.h"
#include "core/projetos/ganchos_de_permissoes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QCoroTask>

namespace {

// clangd renames across at most 50 files by default: the header, its source
// and 48 users.
constexpr int kArquivos = 48;
QString raiz;
QString cabecalho;
Ferramentas *ferramentas = nullptr;
std::optional<ServidorLsp> clangd;
std::unique_ptr<_SessaoLsp> aberta;
int rodada = 0;

void escrever(const QString &nome, const QByteArray &b) {
  QFile f(raiz + QLatin1Char('/') + nome);
  f.open(QIODevice::WriteOnly);
  f.write(b);
}

void gerar() {
  escrever(QStringLiteral("comum.h"), "#pragma once\nint soma(int a, int b);\n");
  escrever(QStringLiteral("comum.cpp"), "#include \"comum.h\"\nint soma(int a, int b) { return a + b; }\n");
  Json db = Json::array();
  for (int i = -1; i < kArquivos; ++i) {
    const QString nome = i < 0 ? QStringLiteral("comum.cpp") : QStringLiteral("f%1.cpp").arg(i);
    if (i >= 0)
      escrever(nome, QStringLiteral("#include \"comum.h\"\nint f%1() { return soma(%1, 2); }\n").arg(i).toUtf8());
    db.push_back(Json{{"directory", json::u8(raiz)},
                      {"file", json::u8(raiz + QLatin1Char('/') + nome)},
                      {"command", json::u8(QStringLiteral("clang++ -std=c++17 -c ") + nome)}});
  }
  escrever(QStringLiteral("compile_commands.json"), QByteArray::fromStdString(db.dump()));
}

// The tool alternates between two names, so every round renames the same
// 50 places.
QString proximoNome() { return (rodada++ % 2 == 0) ? QStringLiteral("somar") : QStringLiteral("soma"); }

Json pedidoDeRenomear(const QString &novo) {
  Json p = Json::object();
  p["textDocument"]["uri"] = json::u8(uriDeArquivo(cabecalho));
  p["position"]["line"] = 1;
  p["position"]["character"] = 4;
  p["newName"] = json::u8(novo);
  return p;
}

void BM_RenomearPelaFerramenta(benchmark::State &s) {
  for (auto _ : s) {
    PedidoFerramenta p;
    p.id = QStringLiteral("b");
    p.nome = QStringLiteral("linguagem_renomear");
    p.argumentos = Json{{"caminho", "comum.h"}, {"linha", 2}, {"coluna", 5}, {"novo_nome", json::u8(proximoNome())}};
    ContextoDaChamada c;
    Projeto projeto;
    projeto.nome = QStringLiteral("bench");
    projeto.caminho = raiz;
    c.projeto = projeto;
    c.conversaId = QStringLiteral("bench");
    c.mensagemId = QStringLiteral("resposta-") + QString::number(rodada);
    const RespostaFerramenta r = QCoro::waitFor(ferramentas->atender(p, c));
    if (!r.ok) s.SkipWithError(r.texto.toStdString().c_str());
  }
}

// What the tool's session does before its request: start, open the file,
// wait for the index; then the one request.
void BM_RenomearNoClangdNovo(benchmark::State &s) {
  for (auto _ : s) {
    const bool ok = QCoro::waitFor([]() -> QCoro::Task<bool> {
      std::unique_ptr<_SessaoLsp> sessao = co_await _SessaoLsp::iniciar(*clangd, raiz, 60000);
      co_await sessao->abrirDocumento(cabecalho);
      const bool indexado = co_await sessao->esperarFimDoProgresso(600000);
      const Json r = co_await sessao->pedir(QStringLiteral("textDocument/rename"), pedidoDeRenomear(QStringLiteral("somar")));
      co_await sessao->fechar();
      co_return indexado && r.is_object() && !r.empty();
    }());
    if (!ok) s.SkipWithError("o clangd não renomeou");
  }
}

void BM_RenomearNoClangdAberto(benchmark::State &s) {
  for (auto _ : s) {
    const Json r = QCoro::waitFor(aberta->pedir(QStringLiteral("textDocument/rename"), pedidoDeRenomear(QStringLiteral("somar"))));
    if (!r.is_object() || r.empty()) s.SkipWithError("o clangd não renomeou");
  }
}

BENCHMARK(BM_RenomearPelaFerramenta)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);
BENCHMARK(BM_RenomearNoClangdNovo)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);
BENCHMARK(BM_RenomearNoClangdAberto)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir pasta;
  raiz = caminhoCanonico(pasta.path());
  cabecalho = raiz + QStringLiteral("/comum.h");
  gerar();
  clangd = Lsp::descobrir(cabecalho);
  if (!clangd) {
    std::fprintf(stderr, "clangd ausente\n");
    return 1;
  }

  GanchosDePermissoes &g = ganchosDePermissoes();
  g.exigir = [](QString, QString) -> QCoro::Task<void> { co_return; };
  g.autorizar = [](QString, QString) -> QCoro::Task<bool> { co_return true; };
  g.de = [](QString) { return QStringLiteral("permitir"); };
  g.dentroDaCerca = [](QString) { return true; };
  Projetos projetos(nullptr);
  Checkpoints checkpoints{QString()};
  Ferramentas f(&projetos, &checkpoints);
  // As the program binds it: the service's edits, written by the tool.
  f.ganchos.linguagem.prepararRenomeacao = [](QString arquivo, qint64 linha, qint64 coluna, QString novo,
                                              QString r) -> QCoro::Task<QList<std::pair<QString, QString>>> {
    const QList<EdicaoLsp> e = co_await Lsp::instance().prepararRenomeacao(arquivo, linha, coluna, novo, r);
    QList<std::pair<QString, QString>> l;
    for (const EdicaoLsp &x : e) l.append({x.caminho, x.texto});
    co_return l;
  };
  ferramentas = &f;

  // The open session reads the project once before its requests are timed.
  aberta = QCoro::waitFor(_SessaoLsp::iniciar(*clangd, raiz, 60000));
  QCoro::waitFor([]() -> QCoro::Task<bool> {
    co_await aberta->abrirDocumento(cabecalho);
    co_return co_await aberta->esperarFimDoProgresso(600000);
  }());

  benchmark::Initialize(&argc, argv);
  razoes::Coletor coletor;
  benchmark::RunSpecifiedBenchmarks(&coletor);
  coletor.linha("linguagem_renomear (50 arquivos) x rename num clangd novo", "BM_RenomearPelaFerramenta/iterations:6/real_time",
                "BM_RenomearNoClangdNovo/iterations:6/real_time", 0);
  coletor.linha("linguagem_renomear (50 arquivos) x rename no clangd aberto",
                "BM_RenomearPelaFerramenta/iterations:6/real_time", "BM_RenomearNoClangdAberto/iterations:50/real_time", 0);
  QCoro::waitFor([]() -> QCoro::Task<bool> {
    co_await aberta->fechar();
    co_return true;
  }());
  aberta.reset();
  return 0;
}
