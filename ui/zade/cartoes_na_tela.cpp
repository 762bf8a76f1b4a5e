/*
 * Hands the card rules to QML as variant maps and colours, and provides the list model behind a
 * diff view. Maps coming from QML are turned into `AcaoDaIa`, judged by the functions in
 * `cartoes`, and the results are packed back into maps. File checks and the splitting of long
 * diffs run on worker threads, and their results are dropped when the row is gone or the text has
 * changed since.
 */
#include "ui/zade/cartoes_na_tela.h"

#include "ui/zade/regras_dos_cartoes.h"
#include "ui/zade/servicos_do_zade.h"

#include "core/conversa/traducao.h"
#include "data/base/texto.h"
#include "ui/mensagem/servicos_da_mensagem.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QtConcurrent>

using namespace cartoes;

QVariantMap RegrasDosCartoes::mapaDoIcone(const Icone &i) {
  // A colour value of 0 means that the icon has none of its own and becomes an empty `QVariant`,
  // so fully transparent black cannot be expressed.
  return {{QStringLiteral("nome"), i.nome}, {QStringLiteral("estilo"), i.estilo},
          {QStringLiteral("cor"), i.cor ? QVariant(QColor::fromRgba(i.cor)) : QVariant()}};
}

QVariantMap RegrasDosCartoes::estilo(const QString &ferramenta) const {
  return mapaDoIcone(estiloDaFerramenta(ferramenta));
}

QColor RegrasDosCartoes::corDoIcone(const QColor &base, bool falhou, bool escuro, const QColor &corDeErro) const {
  return QColor::fromRgba(cartoes::corDoIcone(base.rgba(), falhou, escuro, corDeErro.rgba()));
}

// A missing text, or one of another type, becomes empty. The action counts as successful unless
// "ok" is a real boolean false; a number is not converted.
AcaoDaIa RegrasDosCartoes::acaoDe(const QVariantMap &m) {
  AcaoDaIa a;
  const auto texto = [&](const char *chave) {
    const QVariant v = m.value(QLatin1String(chave));
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
  };
  a.ferramenta = texto("ferramenta");
  a.rotulo = texto("rotulo");
  a.detalhe = texto("detalhe");
  a.diferenca = texto("diferenca");
  a.diff = texto("diff");
  a.saida = texto("saida");
  const QVariant ok = m.value(QStringLiteral("ok"));
  a.ok = ok.typeId() == QMetaType::Bool ? ok.toBool() : true;
  return a;
}

QVariantMap RegrasDosCartoes::mapaDe(const AcaoDaIa &a) {
  return {{QStringLiteral("ferramenta"), a.ferramenta}, {QStringLiteral("rotulo"), a.rotulo},
          {QStringLiteral("detalhe"), a.detalhe},       {QStringLiteral("ok"), a.ok},
          {QStringLiteral("diferenca"), a.diferenca},   {QStringLiteral("diff"), a.diff},
          {QStringLiteral("saida"), a.saida}};
}

QVariantMap RegrasDosCartoes::cabecalhoDeFerramentas(const QVariantList &acoes, const QStringList &emCurso,
                                                     bool aberto) const {
  QList<AcaoDaIa> lista;
  for (const QVariant &v : acoes) lista << acaoDe(v.toMap());
  const auto c = cartoes::cabecalhoDeFerramentas(lista, emCurso, aberto);
  return {{QStringLiteral("titulo"), c.titulo},
          {QStringLiteral("resumo"), c.resumo},
          {QStringLiteral("resumoEmErro"), c.resumoEmErro},
          {QStringLiteral("ferramenta"), c.ferramentaDoIcone},
          {QStringLiteral("girando"), c.girando}};
}

bool RegrasDosCartoes::ferramentasAbertasPorPadrao() const {
  try {
    // An unassigned hook throws when called, and that or any other failure leaves the cards
    // closed.
    return !ServicosDoZade::instance().ganchos.preferencias.recolherFerramentasConcluidas();
  } catch (...) {
    return false;
  }
}

int RegrasDosCartoes::alvoDoContador(double linhas) const {
  // Written as a negation so that NaN also gives 0. The cap at 1e12 keeps the conversion to
  // `qint64` within range, since converting a larger double than the type holds is undefined.
  if (!(linhas > 0)) return 0;
  return int(cartoes::alvoDoContador(linhas >= 1e12 ? qint64(1e12) : qint64(linhas)));
}

QVariantMap RegrasDosCartoes::linhaDeAcao(const QVariantMap &m) const {
  const AcaoDaIa a = acaoDe(m);
  // Trailing space is cut but leading space is kept, so the indentation of the first output line
  // survives.
  QString saida = a.saida;
  while (!saida.isEmpty() && saida.back().isSpace()) saida.chop(1);
  // One elided line: laying out a label of thousands of characters, in
  // every row of a long turn, held the window for seconds.
  return {{QStringLiteral("expansivel"), acaoExpansivel(a)},
          {QStringLiteral("rotulo"), texto::cortarCom(a.rotulo, 300, QStringLiteral("…"))},
          {QStringLiteral("noVexora"), podeTestar(a) && bool(ServicosDoZade::instance().ganchos.trabalho.testarNoVexora)},
          {QStringLiteral("noNavegador"),
           podeTestar(a) && bool(ServicosDoZade::instance().ganchos.trabalho.testarNoNavegador)},
          {QStringLiteral("detalhe"), a.detalhe.trimmed().isEmpty() ? QString() : caminhoDeAreaParaExibicao(a.detalhe)},
          {QStringLiteral("saida"), saida.trimmed().isEmpty() ? QString() : caminhoDeAreaParaExibicao(saida)},
          {QStringLiteral("temDiff"), !a.diff.trimmed().isEmpty()}};
}

void RegrasDosCartoes::testar(const QString &detalhe, bool noVexora, QObject *linha) {
  _tarefas.iniciar(_testar(detalhe.trimmed(), noVexora, linha));
}

QCoro::Task<void> RegrasDosCartoes::_testar(QString caminho, bool noVexora, QPointer<QObject> linha) {
  const auto &t = ServicosDoZade::instance().ganchos.trabalho;
  if (noVexora ? !t.testarNoVexora : !t.testarNoNavegador) co_return;
  // Asking the file system can block on a slow or network drive, so it is done off the interface
  // thread, with the path captured by value.
  const QFuture<bool> existe = QtConcurrent::run([caminho] { return QFileInfo(caminho).isFile(); });
  const bool ha = co_await existe;
  // When the row went away during the check, neither a preview nor a notice appears.
  if (!linha) co_return;
  if (!ha) {
    Q_EMIT ServicosDaMensagem::instance().aviso(traduzir("Arquivo não está disponível neste aparelho."));
    co_return;
  }
  if (noVexora) co_await t.testarNoVexora(caminho, QFileInfo(caminho).fileName());
  else co_await t.testarNoNavegador(caminho);
}

QVariantMap RegrasDosCartoes::diferenca(const QString &texto) const {
  const auto [mais, menos] = partesDaDiferenca(texto);
  return {{QStringLiteral("mais"), mais}, {QStringLiteral("menos"), menos}};
}

QObject *RegrasDosCartoes::modeloDoDiff(QObject *dono) const {
  // `dono` deletes the model as its parent and must not be null: with C++ ownership set, the QML
  // collector will not free it either.
  auto *m = new ModeloDoDiff(dono);
  QQmlEngine::setObjectOwnership(m, QQmlEngine::CppOwnership);
  return m;
}

// Static and free of member access, so it can run on a worker. An empty text gives one empty line,
// and "a\n" gives two lines. The width is capped at 100000 characters.
ModeloDoDiff::Partes ModeloDoDiff::partir(const QString &t) {
  Partes p;
  p.linhas = t.split(u'\n');
  for (const QString &l : p.linhas) p.colunas = std::max(p.colunas, int(std::min<qsizetype>(l.size(), 100000)));
  return p;
}

void ModeloDoDiff::aplicar(Partes p) {
  beginResetModel();
  _linhas = std::move(p.linhas);
  _colunas = p.colunas;
  endResetModel();
  Q_EMIT linhasMudaram();
}

void ModeloDoDiff::definirTexto(const QString &t) {
  if (t == _texto) return;
  _texto = t;
  Q_EMIT textoMudou();
  // Raised for short texts too. If a long text takes 1 and a short one then takes 2, the late
  // result of the first finds 1 against 2 and is thrown away.
  const quint64 geracao = ++_geracao;
  // A short diff is split at once, so the card opens at its full height.
  if (t.size() < 20000) {
    aplicar(partir(t));
    return;
  }
  // The watcher is a child of the model, so destroying the model also drops the pending result. It
  // is connected before the future is set, so that a quick finish is not missed. The old lines
  // stay in view until then.
  auto *vigia = new QFutureWatcher<Partes>(this);
  connect(vigia, &QFutureWatcher<Partes>::finished, this, [this, vigia, geracao] {
    vigia->deleteLater();
    if (geracao == _geracao) aplicar(vigia->result());
  });
  vigia->setFuture(QtConcurrent::run([t] { return partir(t); }));
}

QVariant ModeloDoDiff::data(const QModelIndex &i, int papel) const {
  if (!i.isValid() || i.row() >= _linhas.size()) return {};
  const QString &l = _linhas[i.row()];
  // Limits what the view has to lay out; the line's type below is still judged from its full text.
  if (papel == Texto) return l.size() > 10000 ? l.left(10000) : l;
  if (papel == Tipo) return tipoDaLinhaDoDiff(l);
  return {};
}

QHash<int, QByteArray> ModeloDoDiff::roleNames() const { return {{Texto, "texto"}, {Tipo, "tipo"}}; }
