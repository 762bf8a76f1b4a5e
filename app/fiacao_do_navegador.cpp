#include "app/fiacao_do_navegador.h"

#include "app/aplicativo.h"
#include "core/conversa/app_state.h"
#include "core/ferramentas/despachante.h"
#include "core/ferramentas/permissoes.h"
#include "core/terminal/controle_aparelho.h"
#include "core/terminal/ditado.h"
#include "core/terminal/ferramenta_de_captura.h"
#include "core/terminal/integracao_navegador.h"
#include "data/base/console.h"
#include "data/base/espera_de_processo.h"
#include "llm/imagens.h"
#include "ui/area/area_trabalho.h"
#include "ui/area/previa_na_tela.h"
#include "ui/config/servicos_dos_ajustes.h"
#include "ui/navegador/estado_da_integracao_navegador.h"
#include "ui/navegador/estado_do_navegador_painel.h"
#include "ui/navegador/sessao_de_navegador.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

Json jsonDe(const QVariantMap &m) {
  return json::ler(QString::fromUtf8(QJsonDocument::fromVariant(m).toJson(QJsonDocument::Compact)))
      .value_or(Json::object());
}

QVariantMap mapaDe(const Json &j) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(json::texto(j))).toVariant().toMap();
}

void ligarFerramentas(Ferramentas &f) {
  Ferramentas::Ganchos &g = f.ganchos;
  // The tab the extension authorised, else this conversation's own browser.
  g.lerAbaAberta = [](QString conversaId) -> QCoro::Task<std::optional<QString>> {
    const std::optional<QString> daExtensao = co_await IntegracaoNavegador::instance().lerAbaAtiva();
    if (daExtensao) co_return daExtensao;
    SessaoDeNavegador *s = Navegadores::instance().existente(conversaId);
    if (!s) co_return std::nullopt;
    const std::optional<QString> daSessao = co_await s->conteudoDaAbaAtiva();
    co_return daSessao;
  };
  g.capturarAbaAberta = []() -> QCoro::Task<std::optional<QString>> {
    const std::optional<QByteArray> png = co_await IntegracaoNavegador::instance().capturarAbaAtiva();
    if (!png) co_return std::nullopt;
    try {
      const ImagemSalva s = co_await guardarImagemCompactada(*png);
      co_return json::qtexto(Json{{"path", s.caminho.toStdString()}, {"mime", s.mime.toStdString()}, {"bytes", s.tamanho}});
    } catch (const std::exception &e) {
      console::escrever(QStringLiteral("navegador"), QStringLiteral("não guardei a captura: ") + QString::fromUtf8(e.what()));
    }
    co_return std::nullopt;
  };
  g.agirNaAba = [](QString acao, Json argumentos) { return IntegracaoNavegador::instance().agir(acao, argumentos); };
  g.aparelho.observar = []() -> QCoro::Task<Json> {
    const QVariantMap m = co_await ControleAparelho::instance().observar();
    co_return jsonDe(m);
  };
  g.aparelho.agir = [](QString acao, Json argumentos) -> QCoro::Task<Json> {
    const QVariantMap m = co_await ControleAparelho::instance().agir(acao, mapaDe(argumentos));
    co_return jsonDe(m);
  };
  // Offered only where a native side serves the channel.
  g.aparelho.disponivel = [] { return bool(ControleAparelho::instance().ladoNativo); };
  registrarCapturaDePaginaLocal(f);
}

// The account's provider, else the active one, with its key.
void ligarDitado(AppState &estado) {
  Ditado::instance().provedor = [&estado]() -> QCoro::Task<std::optional<ProvedorDoDitado>> {
    std::optional<ProviderProfile> p = estado.syncProvider();
    if (!p) p = estado.activeProvider();
    if (!p) co_return std::nullopt;
    const QString base = p->baseUrl;
    const QString chave = co_await estado.keyOf(p->id);
    co_return ProvedorDoDitado{base, chave};
  };
  estado.vizinhos.terminais.conferirDitado = [] { return Ditado::instance().conferirServidor(); };
  estado.vizinhos.terminais.descartarNavegador = [](QString id) { Navegadores::instance().descartar(id); };
}

// The browser's program for the extensions page: the install folders and
// the registry on Windows, the program search path here.
QCoro::Task<std::optional<QString>> localizarNavegador(QString qual) {
  const bool edge = qual == u"edge";
#ifdef Q_OS_WIN
  const QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
  const QString rel = edge ? QStringLiteral("Microsoft\\Edge\\Application\\msedge.exe")
                           : QStringLiteral("Google\\Chrome\\Application\\chrome.exe");
  for (const char *v : {"PROGRAMFILES", "PROGRAMFILES(X86)", "PROGRAMW6432", "LOCALAPPDATA"}) {
    const QString base = e.value(QString::fromLatin1(v));
    if (!base.isEmpty() && QFileInfo(base + QLatin1Char('\\') + rel).isFile()) co_return base + QLatin1Char('\\') + rel;
  }
  QProcess reg;
  reg.start(QStringLiteral("reg"), {QStringLiteral("query"),
                                    QStringLiteral("HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\") +
                                        (edge ? QStringLiteral("msedge.exe") : QStringLiteral("chrome.exe")),
                                    QStringLiteral("/ve")});
  const bool terminou = co_await processoTerminado(&reg, 10000);
  if (terminou) {
    static const QRegularExpression padrao(QStringLiteral("REG_SZ\\s+(.+\\.exe)"), QRegularExpression::CaseInsensitiveOption);
    const auto m = padrao.match(QString::fromLocal8Bit(reg.readAllStandardOutput()));
    if (m.hasMatch() && QFileInfo(m.captured(1).trimmed()).isFile()) co_return m.captured(1).trimmed();
  }
  co_return std::nullopt;
#else
  const QStringList nomes = edge ? QStringList{QStringLiteral("microsoft-edge"), QStringLiteral("microsoft-edge-stable")}
                                 : QStringList{QStringLiteral("google-chrome"), QStringLiteral("google-chrome-stable"),
                                               QStringLiteral("chromium")};
  for (const QString &n : nomes) {
    const QString p = QStandardPaths::findExecutable(n);
    if (!p.isEmpty()) co_return p;
  }
  co_return std::nullopt;
#endif
}

void ligarTelas() {
  GanchosDoNavegador &n = ganchosDoNavegador();
  n.permissao = [] { return nomeDe(Permissoes::instance().de(Capacidade::navegador)); };
  n.anotar = [](QString detalhe, QString resultado) {
    [](QString d, QString r) -> QCoro::Task<void> {
      try {
        co_await Permissoes::instance().anotar(Capacidade::navegador, d, r);
      } catch (const std::exception &e) {
        console::escrever(QStringLiteral("permissoes"), QStringLiteral("não registrei no histórico: ") + QString::fromUtf8(e.what()));
      }
    }(detalhe, resultado);
  };
  n.abrirNoSistema = [](QUrl u) { return QDesktopServices::openUrl(u); };
  n.instalarRuntime = [] { return WebViewRuntime::instalarSeDisponivel(); };

  GanchosDaIntegracaoNavegador &i = ganchosDaIntegracaoNavegador();
  i.copiar = [](QString t) {
    if (QClipboard *c = QGuiApplication::clipboard()) c->setText(t);
  };
  i.abrirPasta = [](QString pasta) {
#ifdef Q_OS_WIN
    return QProcess::startDetached(QStringLiteral("explorer.exe"), {QDir::toNativeSeparators(pasta)});
#else
    return QDesktopServices::openUrl(QUrl::fromLocalFile(pasta));
#endif
  };
  i.abrirPrograma = [](QString programa, QStringList args) { return QProcess::startDetached(programa, args); };
  i.localizarNavegador = localizarNavegador;

  GanchosDaAreaTrabalho &area = AreaTrabalho::instance().ganchos;
  area.paineis.navegador = [] { return QUrl(QStringLiteral("qrc:/qt/qml/Vexora/Navegador/NavegadorPainel.qml")); };
  area.atividade.navegadorCarregando = [](QString id) {
    SessaoDeNavegador *s = Navegadores::instance().existente(id);
    if (!s) return false;
    // The header's button follows the tabs as they load.
    QObject::connect(s, &SessaoDeNavegador::mudouSinal, &AreaTrabalho::instance(), &AreaTrabalho::avisarAtividade,
                     Qt::UniqueConnection);
    for (const AbaDeNavegador *a : s->abas())
      if (a->carregando()) return true;
    return false;
  };
  ServicosDosAjustes::instance().ganchos.paginas.navegadores = [] {
    return QStringLiteral("qrc:/qt/qml/Vexora/Navegador/IntegracaoNavegadorPage.qml");
  };
}

} // namespace

void ligarNavegador(Aplicativo &a) {
  GanchosDoArranque::Navegador &n = a.ganchos().navegador;
  n.iniciar = [] { return IntegracaoNavegador::instance().iniciar(); };
  n.parar = [] { return IntegracaoNavegador::instance().parar(); };
  ligarFerramentas(Ferramentas::instance());
  ligarDitado(AppState::instance());
  ligarTelas();
}
