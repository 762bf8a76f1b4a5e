/*
 * Holds the state behind the usage report page: it requests one period's report, turns the JSON
 * into the lists the view binds to, and writes it out as CSV. Changing the period or the plan
 * starts a new load, while changing the order only re-sorts the report already held. A load that
 * is still the newest ends by replacing `_relatorio` or setting `_erro`, then calls `_recalcular`,
 * which rebuilds the sections and emits `mudou`. The report is immutable and shared, so an export
 * on a worker keeps its own reference while a later load swaps the page's pointer.
 */
#include "ui/operacoes/relatorio_uso_page.h"

#include "core/conversa/app_state.h"
#include "data/base/formatos.h"
#include "data/base/guarda.h"
#include "data/base/traducao.h"
#include "ui/admin/admin_ui.h"
#include "ui/conta/aparelhos_da_conta.h"
#include "ui/operacoes/regras_da_atividade.h"

#include <QCoroFuture>
#include <QDir>
#include <QFuture>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

namespace {
QString t(const char *s) { return traducao::traduzir(QString::fromUtf8(s)); }

// A non-object or an absent key gives the static null value, so lookups can be chained without
// checks. Otherwise the reference points into `o` and must not outlive it.
const Json &campo(const Json &o, const char *k) {
  static const Json vazio;
  if (!o.is_object()) return vazio;
  const auto it = o.find(k);
  return it == o.end() ? vazio : *it;
}

QString texto(const Json &o, const char *k) {
  const Json &v = campo(o, k);
  return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString();
}

double real(const Json &v) { return v.is_number() ? v.get<double>() : 0.0; }

QString numero(const Json &v) { return formatarNumero(double(operacoes::numeroDe(v))); }
} // namespace

namespace operacoes {
QString pastaDasExportacoes() {
  // Owner-only, under the temporary folder, and gone when the program ends;
  // a name nobody else can have chosen before us.
  static QTemporaryDir pasta(QDir::tempPath() + QStringLiteral("/vexora-exportacoes-XXXXXX"));
  // A folder that could not be made becomes an empty path, which the export worker reports as a
  // failure.
  return pasta.isValid() ? pasta.path() : QString();
}
} // namespace operacoes

RelatorioUsoPageState::RelatorioUsoPageState(QObject *parent) : QObject(parent) { carregar(); }

// Read from the hooks' clock at each call and taken in local time, so both bounds move on at
// midnight while the page stays open.
QDate RelatorioUsoPageState::maximo() const { return ganchosDaAdmin().agora().toLocalTime().date(); }
QDate RelatorioUsoPageState::minimo() const { return maximo().addDays(-400); }

QString RelatorioUsoPageState::textoDaFaixa() const {
  if (!_de.isValid()) return t("Período…");
  return _de.toString(Qt::ISODate) + QStringLiteral(" → ") + _ate.toString(Qt::ISODate);
}

void RelatorioUsoPageState::setOrdem(const QString &o) {
  // The name doubles as the JSON key that `_recalcular` sorts and scales by, so nothing but these
  // three may get through.
  if (o == _ordem || (o != u"contas" && o != u"sessoes" && o != u"tokens")) return;
  _ordem = o;
  _recalcular();
}

void RelatorioUsoPageState::escolherDias(int d) {
  if (d != 7 && d != 30 && d != 90 && d != 365) return;
  _dias = d;
  // An invalid start date is what marks the absence of a range: `temFaixa` turns false and the
  // next request goes with empty dates.
  _de = _ate = QDate();
  carregar();
}

void RelatorioUsoPageState::definirFaixa(const QDateTime &de, const QDateTime &ate) {
  definirFaixa(de.toLocalTime().date(), ate.toLocalTime().date());
}

void RelatorioUsoPageState::definirFaixa(QDate de, QDate ate) {
  if (!de.isValid() || !ate.isValid()) return;
  // Swapped before the clamp, so a range picked backwards, from the 20th to the 10th, becomes the
  // 10th to the 20th. Each end is then held on its own: a range wholly older than `minimo` shrinks
  // to that one day.
  if (ate < de) std::swap(de, ate);
  _de = std::clamp(de, minimo(), maximo());
  _ate = std::clamp(ate, minimo(), maximo());
  carregar();
}

void RelatorioUsoPageState::escolherPlano(const QString &codigo) {
  _plano = codigo;
  carregar();
}

QVariantList RelatorioUsoPageState::planos() const {
  QVariantList r{QVariantMap{{QStringLiteral("code"), QString()}, {QStringLiteral("label"), t("Todos os planos")}}};
  for (const Json *p : operacoes::linhasDaSecao(*_relatorio, "planos"))
    r << QVariantMap{{QStringLiteral("code"), texto(*p, "code")}, {QStringLiteral("label"), texto(*p, "label")}};
  return r;
}

int RelatorioUsoPageState::indiceDoPlano() const {
  // Index 0 is the "all plans" entry that `planos` puts first, so the search starts at 1. A plan
  // the current report does not list also shows as 0, while `_plano` itself stays unchanged.
  if (_plano.isEmpty()) return 0;
  const QVariantList l = planos();
  for (int i = 1; i < l.size(); ++i)
    if (l[i].toMap().value(QStringLiteral("code")).toString() == _plano) return i;
  return 0;
}

QVariantList RelatorioUsoPageState::metricas() const {
  const Json &totais = campo(*_relatorio, "totais");
  auto m = [&](const char *icone, const char *chave, const char *rotulo, const QString &legenda) {
    return QVariantMap{{QStringLiteral("icone"), QString::fromUtf8(icone)},
                       {QStringLiteral("valor"), numero(campo(totais, chave))},
                       {QStringLiteral("rotulo"), t(rotulo)},
                       {QStringLiteral("legenda"), legenda},
                       {QStringLiteral("tom"), QStringLiteral("brand")},
                       {QStringLiteral("tocavel"), false}};
  };
  // The first legend shows the dates the report carries, not the ones the page asked for.
  return {m("pessoa", "contas", "Contas ativas", texto(*_relatorio, "de") + QStringLiteral(" → ") + texto(*_relatorio, "ate")),
          m("aparelhos", "sessoes", "Sessões", t("aparelho por dia")),
          m("mensagens", "chamadas", "Respostas", t("pedidos à IA")),
          m("estrela", "tokens", "Tokens", t("entrada + saída"))};
}

void RelatorioUsoPageState::_recalcular() {
  static const char *const titulos[4] = {"Modos", "Aparelhos", "Países", "Cidades"};
  const QString idioma = traducao::codigo();
  const std::string chave = _ordem.toStdString();
  _secoes.clear();
  // `s` ties three things together: the section's key, its title in `titulos` and the way its rows
  // are labelled below. Reordering one of them means reordering all three.
  for (int s = 0; s < 4; ++s) {
    const char *secao = operacoes::kSecoesDaTela[s];
    const std::vector<const Json *> linhas = operacoes::maioresDaSecao(operacoes::linhasDaSecao(*_relatorio, secao), _ordem);
    // The first row, expected to be the largest for the chosen key, sets the full bar. With 200 in
    // front, a row of 50 gets a fraction of 0.25. The floor of 1 avoids a division by zero when
    // the values are all zero.
    const double escala = linhas.empty() ? 1.0 : std::max(1.0, real(campo(*linhas.front(), chave.c_str())));
    QVariantList l;
    for (const Json *o : linhas) {
      QString marca, rotulo;
      if (s == 0) {
        marca = operacoes::iconeDoModo(texto(*o, "modo"));
        rotulo = operacoes::rotuloDoModo(texto(*o, "modo"));
      } else if (s == 1) {
        marca = iconeDaPlataforma(texto(*o, "plataforma"));
        rotulo = nomeDaPlataforma(texto(*o, "plataforma"));
      } else {
        marca = operacoes::bandeiraDoPais(texto(*o, "pais"));
        rotulo = s == 2 ? operacoes::_nomeDoPais(*o, idioma) : operacoes::rotuloDaCidade(*o, idioma);
      }
      const qint64 contas = operacoes::numeroDe(campo(*o, "contas"));
      l << QVariantMap{{QStringLiteral("marca"), marca},
                       {QStringLiteral("rotulo"), rotulo},
                       {QStringLiteral("fracao"), std::clamp(real(campo(*o, chave.c_str())) / escala, 0.0, 1.0)},
                       {QStringLiteral("texto"), QString(formatarNumero(double(contas)) + u' ' + (contas == 1 ? t("conta") : t("contas")) +
                                                             QStringLiteral(" · ") + numero(campo(*o, "tokens")) + QStringLiteral(" tk"))}};
    }
    _secoes << QVariantMap{{QStringLiteral("chave"), QString::fromLatin1(secao)},
                           {QStringLiteral("titulo"), t(titulos[s])},
                           {QStringLiteral("linhas"), l}};
  }
  Q_EMIT mudou();
}

void RelatorioUsoPageState::carregar() { _tarefas.iniciar(_carregar()); }

QCoro::Task<void> RelatorioUsoPageState::_carregar() {
  Guarda eu(this);
  const int g = ++_geracao;
  _carregando = true;
  _erro.clear();
  Q_EMIT mudou();
  // The filters are copied before the first wait, so the request carries the choices made when
  // this load began. Without a range both dates go empty.
  const QString de = _de.isValid() ? _de.toString(QStringLiteral("yyyy-MM-dd")) : QString();
  const QString ate = _ate.isValid() ? _ate.toString(QStringLiteral("yyyy-MM-dd")) : QString();
  const int dias = _dias;
  const QString plano = _plano;
  std::exception_ptr falha;
  Json resposta;
  try {
    auto pedido = admin::cliente(ganchosDaAdmin().estado());
    GUARDADO(eu, std::optional<QbSync> cliente = co_await pedido);
    if (!cliente) throw FalhaDaAdmin(t("Entre na sua conta Vexora."));
    auto relatorio = cliente->adminRelatorioUso(ate, de, dias, plano);
    // The client lives in this frame: the request ends before the page is
    // looked at again.
    Json r = co_await relatorio;
    resposta = std::move(r);
  } catch (...) {
    // Kept rather than handled here, so that success and failure both pass the check for an
    // outdated load first.
    falha = std::current_exception();
  }
  // If the constructor's load is 1 and two quick chips start 2 and 3, the answer to 2 finds
  // `_geracao` at 3 and leaves, without ending the loading state that 3 still needs.
  if (!eu || g != _geracao) co_return;
  if (falha) {
    // After a failure other than a refusal the previous report stays beside the error and can
    // still be exported.
    _erro = admin::textoDaFalha(falha);
    // Nothing the service refused stays, nor can it be exported.
    if (admin::recusada(falha)) _relatorio = std::make_shared<const Json>(Json::object());
  } else {
    // An answer that is not an object is stored as an empty one, which leaves `podeExportar`
    // false.
    _relatorio = std::make_shared<const Json>(resposta.is_object() ? std::move(resposta) : Json::object());
  }
  // Cleared first, because the `mudou` emitted inside `_recalcular` is what announces the end of
  // the load.
  _carregando = false;
  _recalcular();
}

void RelatorioUsoPageState::exportar() {
  // Also keeps exports to one at a time: the task runs up to its first wait when called, so
  // `_exportando` is already set when this method returns.
  if (!podeExportar()) return;
  _tarefas.iniciar(_exportar());
}

QCoro::Task<void> RelatorioUsoPageState::_exportar() {
  Guarda eu(this);
  _exportando = true;
  Q_EMIT mudou();
  const std::shared_ptr<const Json> relatorio = _relatorio;
  const QString nome = operacoes::nomeDoCsv(texto(*relatorio, "de"), texto(*relatorio, "ate"), _plano);
  const QString pasta = operacoes::pastaDasExportacoes();
  const QString idioma = traducao::codigo();
  // The file is built and written on a worker: a hundred thousand rows.
  QFuture<QString> escrita = QtConcurrent::run([relatorio, pasta, nome, idioma]() -> QString {
    // The worker answers with one string: the file's path, or "!" followed by the reason. A bare
    // "!" means there was no folder, and the page supplies the text for it.
    if (pasta.isEmpty()) return QStringLiteral("!");
    QSaveFile f(QDir(pasta).filePath(nome));
    if (!f.open(QIODevice::WriteOnly)) return QStringLiteral("!") + f.errorString();
    const QByteArray bytes = operacoes::csvDoRelatorio(*relatorio, idioma).toUtf8();
    // QSaveFile puts the file under its final name only on commit, so a short or failed write
    // leaves no partial CSV there.
    if (f.write(bytes) != bytes.size() || !f.commit()) return QStringLiteral("!") + f.errorString();
    return f.fileName();
  });
  GUARDADO(eu, const QString r = co_await escrita);
  // Lowered before the outcome is announced, so whoever handles `exportado` or `falhou` already
  // sees the export as finished.
  _exportando = false;
  Q_EMIT mudou();
  if (r.startsWith(u'!')) {
    Q_EMIT falhou(r.size() > 1 ? r.mid(1) : t("A pasta temporária não está disponível."));
    co_return;
  }
  Q_EMIT exportado(r, nome);
}
