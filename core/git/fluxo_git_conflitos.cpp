// The merge-conflict members of the Git flow: the conflicted paths, the two
// sides of one file as the exact bytes of their index stages, and a
// resolution written with a backup of the conflicted file and marked in
// Git. A side is never trimmed or cut: "Usar atual" must save the bytes
// that stage holds.
#include "core/git/fluxo_git.h"

#include "core/projetos/falhas.h"
#include "data/arquivos/arquivo_atomico.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <chrono>

namespace {

ResultadoGit recusa(const QString &texto) { return ResultadoGit{false, texto, QString()}; }

struct Lado {
  QString texto;
  QString motivo;
};

// One stage's text. A stage that is not there (a side deleted) is empty
// with no reason; one that is there but is no editable text says why.
Lado lado(const std::optional<ResultadoDoProcesso> &r) {
  if (!r) return {QString(), QStringLiteral("Não consegui ler este lado do conflito.")};
  if (r->codigo != 0) return {};
  if (r->bytes.contains('\0'))
    return {QString(), QStringLiteral("Este lado é um arquivo binário e não pode ser editado aqui.")};
  // A byte-order mark is part of the file: it is kept as a character.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
  QString texto = utf8.decode(r->bytes);
  if (utf8.hasError())
    return {QString(), QStringLiteral("Este lado não é texto UTF-8 e não pode ser editado aqui.")};
  if (texto.size() > FluxoGit::limiteDaResolucao)
    return {QString(), QStringLiteral("Este lado tem ") + QString::number(texto.size()) +
                           QStringLiteral(" caracteres, acima do limite de ") +
                           QString::number(FluxoGit::limiteDaResolucao) +
                           QStringLiteral(" de uma resolução, e não foi carregado.")};
  return {std::move(texto), QString()};
}

qint64 microssegundosAgora() {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace

std::optional<QString> FluxoGit::_caminhoRelativoSeguro(const QString &caminho) {
  const QString c = QString(caminho.trimmed()).replace(QLatin1Char('\\'), QLatin1Char('/'));
  static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
  if (c.isEmpty() || c.startsWith(QLatin1Char('/')) || drive.match(c).hasMatch() || c.contains(QChar(0)) ||
      c.split(QLatin1Char('/')).contains(QStringLiteral("..")))
    return std::nullopt;
  return c;
}

QCoro::Task<std::optional<QString>> FluxoGit::_topo() {
  const QStringList a{QStringLiteral("rev-parse"), QStringLiteral("--show-toplevel")};
  const std::optional<ResultadoDoProcesso> r = co_await _gitBruto(a);
  if (!r || r->codigo != 0) co_return std::nullopt;
  // Only the line's own end goes: a folder may end with blanks.
  QByteArray b = r->bytes;
  if (b.endsWith('\n')) b.chop(1);
  if (b.endsWith('\r')) b.chop(1);
  if (b.isEmpty()) co_return std::nullopt;
  co_return QString::fromUtf8(b);
}

QCoro::Task<QStringList> FluxoGit::conflitos() {
  const std::optional<QString> topo = co_await _topo();
  if (!topo) co_return QStringList();
  FluxoGit noTopo(*topo, executor);
  QStringList r = co_await noTopo._conflitosAqui();
  co_return r;
}

QCoro::Task<QStringList> FluxoGit::_conflitosAqui() {
  // NUL-separated: a name with a quote, a tab or a line break comes as it
  // is, never in Git's quoted form.
  const QStringList a{QStringLiteral("diff"), QStringLiteral("--name-only"), QStringLiteral("--diff-filter=U"),
                      QStringLiteral("-z")};
  const std::optional<ResultadoDoProcesso> r = co_await _gitBruto(a);
  if (!r || r->codigo != 0) co_return QStringList();
  QStringList caminhos;
  QSet<QString> vistos;
  for (const QByteArray &parte : r->bytes.split('\0')) {
    const QString c = QString::fromUtf8(parte);
    if (c.trimmed().isEmpty() || vistos.contains(c)) continue;
    vistos.insert(c);
    caminhos << c;
  }
  co_return caminhos;
}

QCoro::Task<std::optional<ConteudoConflitoGit>> FluxoGit::carregarConflito(QString caminho) {
  const std::optional<QString> c = _caminhoRelativoSeguro(caminho);
  if (!c) co_return std::nullopt;
  const std::optional<QString> topo = co_await _topo();
  if (!topo) co_return std::nullopt;
  FluxoGit noTopo(*topo, executor);
  const QStringList lista = co_await noTopo._conflitosAqui();
  if (!lista.contains(*c)) co_return std::nullopt;
  const QStringList a2{QStringLiteral("show"), QStringLiteral(":2:") + *c};
  const QStringList a3{QStringLiteral("show"), QStringLiteral(":3:") + *c};
  QCoro::Task<std::optional<ResultadoDoProcesso>> t2 = noTopo._gitBruto(a2);
  QCoro::Task<std::optional<ResultadoDoProcesso>> t3 = noTopo._gitBruto(a3);
  const std::optional<ResultadoDoProcesso> r2 = co_await std::move(t2);
  const std::optional<ResultadoDoProcesso> r3 = co_await std::move(t3);
  const bool leu2 = r2 && r2->codigo == 0;
  const bool leu3 = r3 && r3->codigo == 0;
  if (!leu2 && !leu3) co_return std::nullopt;
  Lado atual = lado(r2);
  Lado recebido = lado(r3);
  ConteudoConflitoGit conteudo;
  conteudo.caminho = *c;
  conteudo.atual = std::move(atual.texto);
  conteudo.motivoAtual = std::move(atual.motivo);
  conteudo.recebido = std::move(recebido.texto);
  conteudo.motivoRecebido = std::move(recebido.motivo);
  co_return conteudo;
}

QCoro::Task<ResultadoGit> FluxoGit::resolverConflito(QString caminho, QString texto) {
  const std::optional<QString> c = _caminhoRelativoSeguro(caminho);
  if (!c || texto.size() > limiteDaResolucao) co_return recusa(QStringLiteral("Arquivo ou resultado de conflito inválido."));
  const QString naoMarcado = QStringLiteral("O arquivo não está marcado como conflito pelo Git.");
  const std::optional<QString> topo = co_await _topo();
  if (!topo) co_return recusa(naoMarcado);
  FluxoGit noTopo(*topo, executor);
  const QStringList lista = co_await noTopo._conflitosAqui();
  if (!lista.contains(*c)) co_return recusa(naoMarcado);
  const QString alvo = *topo + QLatin1Char('/') + *c;
  std::optional<QByteArray> anterior;
  {
    QFile f(alvo);
    if (QFileInfo(alvo).isFile() && f.open(QIODevice::ReadOnly)) anterior = f.readAll();
  }
  // Each resolution has its own time folder.
  const QString raizDosBackups = *topo + QStringLiteral("/.git/vexora-conflicts/");
  qint64 agora = microssegundosAgora();
  while (QFileInfo::exists(raizDosBackups + QString::number(agora))) ++agora;
  const QString backup = raizDosBackups + QString::number(agora) + QLatin1Char('/') + *c;
  std::optional<ResultadoGit> resultado;
  QString falha;
  try {
    if (anterior) co_await ArquivoAtomico::gravarBytes(backup, *anterior);
    co_await ArquivoAtomico::gravarTexto(alvo, texto);
    const QStringList a{QStringLiteral("add"), QStringLiteral("--"), *c};
    const ResultadoGit add = co_await noTopo._gitDaPessoa(a);
    resultado = add;
  } catch (...) {
    falha = textoDaFalha(std::current_exception());
  }
  if (resultado && resultado->ok) {
    // With nothing there before, there is no backup to name.
    co_return ResultadoGit{true,
                           anterior ? QStringLiteral("Conflito resolvido e marcado no Git. Backup: ") + backup
                                    : QStringLiteral("Conflito resolvido e marcado no Git."),
                           QString()};
  }
  if (anterior) {
    try {
      co_await ArquivoAtomico::gravarBytes(alvo, *anterior);
    } catch (...) {
    }
  }
  if (resultado) co_return *resultado;
  co_return recusa(falha);
}
