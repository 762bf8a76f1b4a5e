/*
 * Lists developer programs with their installed version or a way to get them, and runs the
 * automatic installation of one. Probing replaces the rows when the answer arrives; a row's button
 * goes through resolver, whose true answer tells the view to start the installation type. Both
 * types wait on the same environment service in coroutines that check that their object still
 * exists before touching it again.
 */
#include "ui/config/ferramentas_sistema_page.h"

#include "core/shell/ambiente.h"
#include "core/shell/idioma.h"
#include "ui/config/servicos_dos_ajustes.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

namespace {

Ambiente &ambiente() {
  const auto &g = ServicosDosAjustes::instance().ganchos;
  return g.ambiente ? g.ambiente() : Ambiente::instance();
}

std::optional<FerramentaSondada> ferramentaDe(const QString &comando) {
  for (const FerramentaSondada &f : ferramentasSondadas())
    if (f.comando == comando) return f;
  return std::nullopt;
}

// The result is either a web page or a command line; the callers tell them apart by the http
// prefix.
QString linkDe(const FerramentaSondada &f) { return f.paginaWindows.isEmpty() ? f.paginaOutros : f.paginaWindows; }

} // namespace

FerramentasSistemaState::FerramentasSistemaState(QObject *parent) : QObject(parent) {
  // What the service already knows shows at once; the check runs anyway.
  if (const auto sabido = ambiente().jaSabido()) _mostrar(*sabido);
  sondar(false);
}

// Leaves mudou to its callers: _sondar emits it afterwards, and the constructor calls sondar next.
void FerramentasSistemaState::_mostrar(const QList<Achado> &lista) {
  _achados.clear();
  for (const Achado &a : lista) {
    QString acao;
    if (a.versao.isEmpty())
      acao = Ambiente::planoDeInstalacaoAutomatica(a.ferramenta.comando) ? QStringLiteral("Instalar")
             : linkDe(a.ferramenta).startsWith(QLatin1String("http"))    ? QStringLiteral("Baixar")
                                                                         : QStringLiteral("Copiar comando");
    _achados << QVariantMap{{QStringLiteral("comando"), a.ferramenta.comando},
                            {QStringLiteral("nome"), a.ferramenta.nome},
                            {QStringLiteral("versao"), a.versao},
                            {QStringLiteral("descricao"), t(a.ferramenta.descricao)},
                            {QStringLiteral("acao"), acao.isEmpty() ? QString() : t(acao)},
                            {QStringLiteral("link"), linkDe(a.ferramenta)}};
  }
}

QString FerramentasSistemaState::textoDeFaltam(int n) {
  if (n <= 0) return {};
  if (n == 1) return t(QStringLiteral("Falta 1 programa."));
  return t(QStringLiteral("Faltam")) + QLatin1Char(' ') + QString::number(n) + QLatin1Char(' ') +
         t(QStringLiteral("programas."));
}

QString FerramentasSistemaState::aviso() const {
  int n = 0;
  // An empty version adds 1: versions 2.4, empty and empty give 2, shown as "Faltam 2 programas."
  for (const QVariant &a : _achados) n += a.toMap().value(QStringLiteral("versao")).toString().isEmpty();
  return textoDeFaltam(n);
}

void FerramentasSistemaState::sondar(bool deNovo) { _sondar(deNovo); }

QCoro::Task<void> FerramentasSistemaState::_sondar(bool deNovo) {
  QPointer<FerramentasSistemaState> eu(this);
  // The old rows stay on show while busy; they are replaced only once the answer is in.
  _ocupado = true;
  Q_EMIT mudou();
  Ambiente &a = ambiente();
  if (deNovo) a.esquecer();
  auto pergunta = a.sondar();
  const QList<Achado> lista = co_await pergunta;
  if (!eu) co_return;
  _mostrar(lista);
  _ocupado = false;
  Q_EMIT mudou();
}

bool FerramentasSistemaState::resolver(const QString &comando) {
  const auto f = ferramentaDe(comando);
  if (!f) return false;
  // The tests follow the order used in _mostrar, so the button does what its label says.
  if (Ambiente::planoDeInstalacaoAutomatica(f->comando)) return true;
  const QString link = linkDe(*f);
  if (link.startsWith(QLatin1String("http"))) {
    const QUrl u(link, QUrl::StrictMode);
    const bool web = u.isValid() && (u.scheme() == u"https" || u.scheme() == u"http");
    if (web && ServicosDosAjustes::instance().ganchos.janela.abrirEndereco(u)) return false;
    QGuiApplication::clipboard()->setText(link);
    Q_EMIT avisar(t(QStringLiteral("Não consegui abrir o navegador. Link copiado.")));
    return false;
  }
  QGuiApplication::clipboard()->setText(link);
  Q_EMIT avisar(t(QStringLiteral("Comando copiado:")) + QLatin1Char(' ') + link);
  return false;
}

void InstalacaoFerramentaState::iniciar(const QString &comando) { _iniciar(comando); }

QCoro::Task<void> InstalacaoFerramentaState::_iniciar(QString comando) {
  QPointer<InstalacaoFerramentaState> eu(this);
  const auto f = ferramentaDe(comando);
  if (!f) co_return;
  // Each start takes a new number. The first start gets 1, cancelar raises _vez to 2, and progress
  // or a result still carrying 1 no longer matches and is dropped.
  const int vez = ++_vez;
  _nome = f->nome;
  _comando = f->comando;
  _trabalhando = true;
  _sucesso = false;
  _etapa = QStringLiteral("Preparando instalação");
  _detalhe.clear();
  Q_EMIT mudou();
  // Progress of an installation this dialog no longer shows is dropped.
  const Ambiente::Progresso progresso = [eu, vez](const QString &etapa, const QString &detalhe) {
    if (!eu || eu->_vez != vez) return;
    eu->_etapa = etapa;
    eu->_detalhe = detalhe;
    Q_EMIT eu->mudou();
  };
  // f and progresso live in the coroutine frame, so both last until the installer answers.
  auto instalacao = ambiente().instalarAutomaticamente(*f, progresso);
  const ResultadoInstalacaoFerramenta r = co_await instalacao;
  if (!eu || eu->_vez != vez) co_return;
  _trabalhando = false;
  _sucesso = r.sucesso;
  _etapa = r.sucesso ? QStringLiteral("Git instalado e pronto para uso.") : QStringLiteral("A instalação falhou");
  _detalhe = r.mensagem;
  Q_EMIT mudou();
}

void InstalacaoFerramentaState::cancelar() {
  // Raised before the service is told to stop, so anything it reports while stopping is already
  // out of date.
  ++_vez;
  ambiente().cancelarInstalacao();
}
