// Live activity over the stand-in with 100,000 accounts online, from the
// request to the first frame and the resident memory gained, against a
// bare ListView of the same names decoded by nlohmann from the same bytes;
// the window thread's processor time for one 10-second refresh; one
// search keystroke with its sort against a bare loop of lower-case
// `contains` and `std::sort` on the same keys; and the usage report's CSV
// of 100,000 city rows against a plain writer of the same cells. Prints
// the ratios.
#include "bench/administrador_do_bench.h"
#include "bench/status_do_processo.h"
#include "core/conversa/app_state.h"
#include "core/shell/memoria_do_processo.h"
#include "tools/servico/administracao_falsa.h"
#include "tools/servico/servico_da_conta.h"
#include "ui/admin/admin_ui.h"
#include "ui/modulos_qml.h"
#include "ui/operacoes/atividade_admin_page.h"
#include "ui/operacoes/regras_da_atividade.h"

#include <QAbstractListModel>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <malloc.h>

namespace {

// What the allocator holds in use, every arena.
long emUsoKb() { return long(mallinfo2().uordblks / 1024); }

long residenteKb() {
  malloc_trim(0);
  QFile f(QStringLiteral("/proc/self/statm"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> p = f.readAll().split(' ');
  return p.size() > 1 ? p[1].toLong() * 4 : 0;
}

double msDoFio() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Sleeps between events: a busy loop would count as the window thread's
// own time.
void esperar(const std::function<bool()> &pronto) {
  while (!pronto()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void umQuadro(QQuickView &v) {
  bool feito = false;
  auto c = QObject::connect(&v, &QQuickWindow::frameSwapped, [&] { feito = true; });
  v.update();
  esperar([&] { return feito; });
  QObject::disconnect(c);
}

class NomesNus : public QAbstractListModel {
public:
  std::vector<QString> nomes;
  int rowCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : int(nomes.size()); }
  QVariant data(const QModelIndex &i, int) const override { return nomes[size_t(i.row())]; }
  QHash<int, QByteArray> roleNames() const override { return {{Qt::UserRole + 1, "nome"}}; }
};

const char *kListaNua = R"(import QtQuick
ListView {
    width: 1080; height: 800
    model: nomesNus
    delegate: Text {
        required property string nome
        width: 1080; height: 64
        text: nome
        font.pixelSize: 13
    }
})";

struct Medida {
  double ms = 0;
  long kb = 0;
  long emUso = 0;  // kB the allocator holds in use
  long anonima = 0;  // kB of it that are not pages of mapped files
};

// A repeating 10-second timer the benchmark fires itself.
struct Relogio {
  struct Marca : Temporizador {
    void cancelar() override {}
  };
  std::function<void()> tique;
  Temporizacao temporizacao() {
    return [this](std::chrono::milliseconds ms, bool repetir, std::function<void()> f) -> std::unique_ptr<Temporizador> {
      if (ms != std::chrono::seconds(10) || !repetir) return temporizacaoDoQt()(ms, repetir, std::move(f));
      tique = std::move(f);
      return std::make_unique<Marca>();
    };
  }
};

// The bare way: the same request, names decoded by nlohmann into a
// ListView, to its first frame.
Medida nua(const QString &base, const QString &chave) {
  const long antes = residenteKb();
  const long usoAntes = emUsoKb();
  const long anonimaAntes = long(anonimaMb() * 1024);
  QElapsedTimer t;
  t.start();
  auto *m = new NomesNus;
  bool fim = false;
  auto pedir = [&]() -> QCoro::Task<void> {
    QbSync cliente(base, chave);
    auto pedido = cliente.adminAtividade(30);
    const Json r = co_await pedido;
    for (const Json &c : r["data"]) m->nomes.push_back(QString::fromStdString(c.value("nome", std::string())));
    fim = true;
  };
  auto tarefa = pedir();
  esperar([&] { return fim; });
  QQuickView v;
  v.rootContext()->setContextProperty(QStringLiteral("nomesNus"), m);
  v.resize(1080, 800);
  v.setSource(QUrl(QStringLiteral("data:text/plain,") + QString::fromUtf8(QUrl::toPercentEncoding(QString::fromUtf8(kListaNua)))));
  v.show();
  umQuadro(v);
  Medida r{t.nsecsElapsed() / 1e6, residenteKb() - antes, emUsoKb() - usoAntes, long(anonimaMb() * 1024) - anonimaAntes};
  v.setSource({});
  delete m;
  return r;
}

// The same cells with the same quoting, each straight to the file.
QString celulaNua(const QString &s) {
  QString v = s;
  if (!v.isEmpty() && QStringLiteral("=+-@\t\r").contains(v[0])) v.prepend(u'\'');
  if (v.contains(u'"') || v.contains(u',') || v.contains(u';') || v.contains(u'\n') || v.contains(u'\r'))
    return u'"' + v.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
  return v;
}

double escritorNu(const Json &r, const QString &caminho) {
  QElapsedTimer t;
  t.start();
  QFile f(caminho);
  if (!f.open(QIODevice::WriteOnly)) return 0;
  f.write("\xEF\xBB\xBFsecao,chave,pais,pais_nome,regiao,cidade,contas,sessoes,chamadas,tokens,de,ate,plano\r\n");
  auto txt = [](const Json &o, const char *k) {
    const auto it = o.find(k);
    return it != o.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
  };
  auto num = [](const Json &o, const char *k) {
    const auto it = o.find(k);
    return it != o.end() && it->is_number() ? QString::fromStdString(it->dump()) : QStringLiteral("0");
  };
  const QString fim = u',' + celulaNua(txt(r, "de")) + u',' + celulaNua(txt(r, "ate")) + u',' + celulaNua(txt(r, "plano")) + QStringLiteral("\r\n");
  for (const char *secao : {"paises", "cidades", "modos", "plataformas"})
    for (const Json &o : r[secao]) {
      const QString chave = QString::fromLatin1(secao) == u"cidades"
                                ? txt(o, "pais") + u'/' + txt(o, "regiao") + u'/' + txt(o, "cidade")
                                : txt(o, QString::fromLatin1(secao) == u"paises" ? "pais" : QString::fromLatin1(secao) == u"modos" ? "modo" : "plataforma");
      const QString nome = o.contains("pais_nome") ? txt(o["pais_nome"], "pt") : QString();
      QString l = QString::fromLatin1(secao) + u',' + celulaNua(chave) + u',' + celulaNua(txt(o, "pais")) + u',' + celulaNua(nome) + u',' +
                  celulaNua(txt(o, "regiao")) + u',' + celulaNua(txt(o, "cidade")) + u',' + num(o, "contas") + u',' + num(o, "sessoes") +
                  u',' + num(o, "chamadas") + u',' + num(o, "tokens") + fim;
      f.write(l.toUtf8());
    }
  f.close();
  return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv) {
  // The program's own allocator settings, on both sides.
  ajustarMemoriaDoProcesso();
  QGuiApplication app(argc, argv);
  const int n = argc > 1 ? atoi(argv[1]) : 100000;
  AdministradorDoBench admin([&](ServicoDaConta &servico) {
    AdministracaoFalsa &adm = servico.administracao();
    adm.semearAtividade();
    adm.volumeOnline = n;
    adm.volumeCidades = n;
  });
  const QString &chave = admin.chave;
  const QString &base = admin.base;
  Relogio relogio;
  ganchosDaAdmin().estado = []() -> AppState & { return AppState::instance(); };
  ganchosDaAdmin().temporizacao = relogio.temporizacao();

  const Medida bare = nua(base, chave);

  const long antes = residenteKb();
  const long usoAntes = emUsoKb();
  const long anonimaAntes = long(anonimaMb() * 1024);
  QElapsedTimer t;
  t.start();
  auto *v = new QQuickView;
  prepararMotorQml(*v->engine());
  v->resize(1080, 800);
  v->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Vexora/Operacoes/AtividadeAdminPage.qml")));
  v->show();
  AtividadeAdminPageState *vm = v->rootObject()->findChild<AtividadeAdminPageState *>();
  esperar([&] { return !vm->carregando(); });
  umQuadro(*v);
  const Medida nossa{t.nsecsElapsed() / 1e6, residenteKb() - antes, emUsoKb() - usoAntes,
                     long(anonimaMb() * 1024) - anonimaAntes};
  // Each arena's held and used bytes: where the resident memory not in use
  // sits.
  if (qEnvironmentVariableIsSet("VEXORA_ARENAS")) malloc_stats();

  // One refresh: the window thread's own processor time from the tick to
  // the rows replaced and drawn.
  int trocas = 0;
  QObject::connect(vm, &AtividadeAdminPageState::mudou, [&] { ++trocas; });
  const double cpu0 = msDoFio();
  t.restart();
  relogio.tique();
  const int alvo = trocas;
  esperar([&] { return trocas > alvo; });
  umQuadro(*v);
  const double cpuRecarga = msDoFio() - cpu0;
  const double paredeRecarga = t.nsecsElapsed() / 1e6;

  // One keystroke with its sort, against a bare loop on the same keys.
  const operacoes::Atividade &dados = vm->dados();
  const auto &contas = dados.contas;
  t.restart();
  vm->setBusca(QStringLiteral("9"));
  const double msTecla = t.nsecsElapsed() / 1e6;
  const int visiveis = vm->nVisiveis();
  t.restart();
  std::vector<std::pair<qint64, int>> nus;
  const QString q = QStringLiteral("9");
  for (size_t i = 0; i < contas.size(); ++i) {
    const QString chaveNua = (dados.nome(contas[i]).toString() + u' ' + dados.plano(contas[i]).value_or(QString()) + u' ' +
                              operacoes::_nomesLinguagens(dados, contas[i]).join(u' ') + u' ' +
                              operacoes::_nomesPlataformas(dados, contas[i]).join(u' '))
                                 .toLower();
    if (chaveNua.contains(q)) nus.emplace_back(contas[i].tokensHoje, int(i));
  }
  std::sort(nus.begin(), nus.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
  const double msLaco = t.nsecsElapsed() / 1e6;
  const size_t nContas = contas.size();
  delete v;

  // The CSV of the report with 100,000 cities.
  Json relatorio;
  bool fim = false;
  auto pedir = [&]() -> QCoro::Task<void> {
    QbSync cliente(base, chave);
    auto pedido = cliente.adminRelatorioUso(QString(), QString(), 30, QString());
    relatorio = co_await pedido;
    fim = true;
  };
  auto tarefa = pedir();
  esperar([&] { return fim; });
  QTemporaryDir pasta;
  t.restart();
  {
    QFile f(pasta.filePath(QStringLiteral("nosso.csv")));
    f.open(QIODevice::WriteOnly);
    f.write(operacoes::csvDoRelatorio(relatorio, QStringLiteral("pt")).toUtf8());
  }
  const double msCsv = t.nsecsElapsed() / 1e6;
  const double msCsvNu = escritorNu(relatorio, pasta.filePath(QStringLiteral("nu.csv")));

  std::printf("contas online: %zu; visiveis apos a tecla %d (laco nu %zu)\n", nContas, visiveis, nus.size());
  std::printf("primeiro quadro: %.1f ms contra %.1f ms da lista nua (razao %.2f, alvo <= 1.5)\n", nossa.ms, bare.ms,
              nossa.ms / bare.ms);
  std::printf("memoria ganha: %ld kB contra %ld kB (razao %.2f, alvo <= 1.5)\n", nossa.kb, bare.kb,
              double(nossa.kb) / double(std::max(1L, bare.kb)));
  std::printf("alocado em uso: %ld kB contra %ld kB (razao %.2f)\n", nossa.emUso, bare.emUso,
              double(nossa.emUso) / double(std::max(1L, bare.emUso)));
  std::printf("memoria anonima ganha: %ld kB contra %ld kB (razao %.2f)\n", nossa.anonima, bare.anonima,
              double(nossa.anonima) / double(std::max(1L, bare.anonima)));
  std::printf("recarga de 10 s: %.1f ms do fio da janela (%.1f ms de parede)\n", cpuRecarga, paredeRecarga);
  std::printf("tecla com ordem: %.1f ms contra %.1f ms do laco nu (razao %.2f, alvo <= 2)\n", msTecla, msLaco, msTecla / msLaco);
  std::printf("csv de %zu cidades: %.1f ms contra %.1f ms do escritor nu (razao %.2f, alvo <= 1.5)\n",
              relatorio["cidades"].size(), msCsv, msCsvNu, msCsv / msCsvNu);
  return 0;
}
