/*
 * Backs a terminal view: it picks the Terminal for a conversation, exposes its state, scans its
 * output for test results and problems, and opens the files that output names. Most methods go
 * through terminal(), which gives null until componentComplete and then keeps its first choice.
 * After iniciar connects the signals, a terminal change reaches _mudou, which arms the _releitura
 * timer; relerSaida then refills _leitura, the source for problemas, textoDosTestes and
 * abrirProblema. Asynchronous work is started through _tarefas and has to check that its objects
 * still exist after each wait.
 */
#include "ui/terminal/painel_do_terminal.h"

#include "core/ferramentas/permissoes.h"
#include "core/projetos/projetos.h"
#include "core/shell/idioma.h"
#include "core/terminal/terminal.h"
#include "data/base/guarda.h"

#include <QFileInfo>

// These hooks are shared by all panels and may be left empty, so each is tested before it is
// called.
std::function<void(QString, QString, int, std::optional<QString>)> PainelDoTerminal::aoAbrirArquivo;
std::function<std::optional<Projeto>(QString)> PainelDoTerminal::projetoDaConversa;
std::function<void(Terminal &)> PainelDoTerminal::aoEscolherSsh;
// Milliseconds, read each time the timer is armed, so a new value applies from the next re-read.
int PainelDoTerminal::esperaDaReleitura = 700;

namespace {
// The gates the terminals answer to.
Permissoes &permissoes() {
  Permissoes *p = Terminais::instance().servicos.permissoes;
  return p ? *p : Permissoes::instance();
}
} // namespace

PainelDoTerminal::PainelDoTerminal(QObject *parent) : QObject(parent) {
  _releitura.setSingleShot(true);
  connect(&_releitura, &QTimer::timeout, this, &PainelDoTerminal::relerSaida);
  _fimDaMensagem.setSingleShot(true);
  _fimDaMensagem.setInterval(3000);
  connect(&_fimDaMensagem, &QTimer::timeout, this, [this] {
    _mensagem.clear();
    Q_EMIT mensagemMudou();
  });
}

PainelDoTerminal::~PainelDoTerminal() {
  _releitura.stop();
  // QObject would cut this connection only in its own destructor, after this class's members are
  // gone. Doing it here keeps a late signal from reaching them.
  if (_term) _term->disconnect(this);
}

void PainelDoTerminal::setConversaId(const QString &id) {
  // Fixed at first use.
  if (_fixado || id == _conversaId) return;
  _conversaId = id;
  Q_EMIT mudou();
}

// Bindings read before this point got the null-terminal answers; the signal makes them read again.
void PainelDoTerminal::componentComplete() {
  _completo = true;
  Q_EMIT mudou();
}

Terminal *PainelDoTerminal::terminal() {
  // An early property read must not fix the choice while conversaId may still be unset, or the
  // panel would stay on the shared terminal.
  if (!_completo) return nullptr;
  if (!_fixado) {
    _fixado = true;
    // An empty id means the shared Terminal::instance(); any other id gets the terminal that
    // Terminais gives for it.
    _term = _conversaId.isEmpty() ? &Terminal::instance() : &Terminais::instance().de(_conversaId);
  }
  return _term;
}

QObject *PainelDoTerminal::emulador() {
  Terminal *t = terminal();
  return t ? &t->emulador : nullptr;
}

QString PainelDoTerminal::titulo() {
  Terminal *t = terminal();
  return t ? t->titulo() : QString();
}
bool PainelDoTerminal::aberto() {
  Terminal *t = terminal();
  return t && t->aberto;
}
bool PainelDoTerminal::ssh() {
  Terminal *t = terminal();
  return t && t->destino == Destino::ssh;
}

QString PainelDoTerminal::projeto() const {
  if (Projetos::instance().atual) return Projetos::instance().atual->rotulo();
  return {};
}

bool PainelDoTerminal::avisoBloqueado() {
  Terminal *t = terminal();
  if (!t) return false;
  // Every destination other than local answers to the SSH gate.
  const Capacidade c = t->destino == Destino::local ? Capacidade::terminalLocal : Capacidade::terminalSsh;
  return permissoes().de(c) == Permissao::negar;
}

QString PainelDoTerminal::aviso() {
  Terminal *t = terminal();
  if (!t) return {};
  const Idioma &i = Idioma::instance();
  // A denied gate takes precedence over a closed session, whose own message would hide the reason.
  if (avisoBloqueado()) {
    const Capacidade c = t->destino == Destino::local ? Capacidade::terminalLocal : Capacidade::terminalSsh;
    return i.texto(CapacidadeInfo::nome(c)) + QLatin1Char(' ') +
           i.texto(QStringLiteral("está bloqueado. Libere em Ajustes → Permissões."));
  }
  // The terminal's own failure is shown as it is.
  if (!t->aberto) return t->falha ? *t->falha : i.texto(QStringLiteral("Sessão encerrada."));
  return {};
}

bool PainelDoTerminal::problemaDeErro() const {
  for (const ProblemaCodigo &p : _leitura.problemas)
    if (p.severidade == SeveridadeProblema::erro) return true;
  return false;
}

QString PainelDoTerminal::textoDosTestes() const {
  if (!_leitura.testes) return {};
  const Idioma &i = Idioma::instance();
  const ResumoTestes &t = *_leitura.testes;
  QString s = i.texto(QStringLiteral("Testes")) + QStringLiteral(": ") + QString::number(t.passaram) + QLatin1Char(' ') +
              i.texto(QStringLiteral("passaram"));
  if (t.falharam >= 1)
    s += QStringLiteral(" · ") + QString::number(t.falharam) + QLatin1Char(' ') + i.texto(QStringLiteral("falharam"));
  if (t.ignorados >= 1)
    s += QStringLiteral(" · ") + QString::number(t.ignorados) + QLatin1Char(' ') + i.texto(QStringLiteral("ignorados"));
  return s;
}

QVariantList PainelDoTerminal::problemas() const {
  QVariantList r;
  for (const ProblemaCodigo &p : _leitura.problemas) {
    QString sub = QFileInfo(p.caminho).fileName() + QLatin1Char(':') + QString::number(p.linha);
    if (!p.codigo.isEmpty()) sub += QStringLiteral(" · ") + p.codigo;
    r << QVariantMap{{QStringLiteral("mensagem"), p.mensagem},
                     {QStringLiteral("subtitulo"), sub},
                     {QStringLiteral("severidade"), p.severidade == SeveridadeProblema::erro    ? QStringLiteral("erro")
                                                    : p.severidade == SeveridadeProblema::aviso ? QStringLiteral("aviso")
                                                                                                : QStringLiteral("informacao")}};
  }
  return r;
}

void PainelDoTerminal::iniciar() {
  Terminal *t = terminal();
  if (!t) return;
  // UniqueConnection keeps a second call to iniciar from doubling the signals; it works only with
  // member functions, not with lambdas.
  connect(t, &Terminal::mudou, this, &PainelDoTerminal::_mudou, Qt::UniqueConnection);
  connect(&permissoes(), &Permissoes::mudou, this, &PainelDoTerminal::mudou, Qt::UniqueConnection);
  Q_EMIT mudou();
  // Right after the first frame.
  QTimer::singleShot(0, this, [this] {
    // Checked again here because the terminal may have been opened since the timer was set.
    if (_term && !_term->aberto) abrir();
  });
}

void PainelDoTerminal::_mudou() {
  Q_EMIT mudou();
  // A running timer is left alone. Restarting it on each change would put off the re-read for as
  // long as output keeps flowing; this way it happens about every 700 ms by default.
  if (!_releitura.isActive()) _releitura.start(esperaDaReleitura);
}

void PainelDoTerminal::relerSaida() {
  Terminal *t = terminal();
  if (!t) return;
  _leitura = lerSaidaDoTerminal(t->emulador.ultimasLinhas(400));
  Q_EMIT saidaLida();
}

void PainelDoTerminal::abrir() {
  // The pointer is a parameter, not a capture: parameters are kept in the coroutine's frame, while
  // captures would die with the temporary lambda at the end of this statement.
  if (Terminal *t = terminal()) _tarefas.iniciar([](QPointer<Terminal> t) -> QCoro::Task<void> {
      if (t) co_await t->abrir();
    }(t));
}

void PainelDoTerminal::usarEsteComputador() {
  if (Terminal *t = terminal()) _tarefas.iniciar([](QPointer<Terminal> t) -> QCoro::Task<void> {
      if (t) co_await t->usarLocal();
      // The terminal can be destroyed while usarLocal is suspended, so the pointer is tested
      // again.
      if (t) co_await t->abrir();
    }(t));
}

void PainelDoTerminal::escolherSsh() {
  Terminal *t = terminal();
  if (t && aoEscolherSsh) aoEscolherSsh(*t);
}

QString PainelDoTerminal::linhaDoSsh() {
  Terminal *t = terminal();
  if (t && t->conectado()) return Idioma::instance().texto(QStringLiteral("Conectado em")) + u' ' + t->titulo();
  return Idioma::instance().texto(QStringLiteral("Nenhum servidor conectado"));
}

void PainelDoTerminal::limpar() {
  if (Terminal *t = terminal()) t->limpar();
}

void PainelDoTerminal::fechar() {
  if (Terminal *t = terminal()) _tarefas.iniciar([](QPointer<Terminal> t) -> QCoro::Task<void> {
      if (t) co_await t->fechar();
    }(t));
}

void PainelDoTerminal::abrirReferencia(int linha, int coluna) {
  Terminal *t = terminal();
  if (!t || linha < 0 || linha >= t->emulador.linhasDoBuffer()) return;
  const auto ref = referenciaDeTerminal(t->emulador.textoDaLinha(linha), coluna);
  if (!ref) return;
  _tarefas.iniciar(_abrirNaLinha(ref->caminho, ref->linha));
}

void PainelDoTerminal::abrirProblema(int indice) {
  // The index follows the order of problemas(); a re-read may have shortened the list since the
  // view took it.
  if (indice < 0 || indice >= _leitura.problemas.size()) return;
  const ProblemaCodigo p = _leitura.problemas.at(indice);
  _tarefas.iniciar(_abrirNaLinha(p.caminho, p.linha));
}

void PainelDoTerminal::_mostrar(const QString &texto) {
  _mensagem = texto;
  Q_EMIT mensagemMudou();
  // Starting again restarts the countdown, so a message that replaces another still gets its full
  // three seconds.
  _fimDaMensagem.start();
}

QCoro::Task<void> PainelDoTerminal::_abrirNaLinha(QString caminho, int linha) {
  Guarda eu(this);
  // Once the hook is assigned its answer is final, even when it returns no project; the current
  // project serves only without a hook.
  std::optional<Projeto> projeto =
      projetoDaConversa ? projetoDaConversa(_conversaId) : Projetos::instance().atual;
  // With no project, or one of kind rede, the request ends without a message.
  if (!projeto || projeto->onde == OndeMora::rede) co_return;
  const QString resolvido = Projetos::instance().resolver(caminho, projeto);
  std::optional<QString> conteudo;
  if (projeto->onde == OndeMora::ssh) {
    Terminal *t = terminal();
    if (!t || !t->conectado()) {
      _mostrar(Idioma::instance().texto(QStringLiteral("Sem conexão com o servidor.")));
      co_return;
    }
    try {
      Acesso a;
      a.projeto = projeto;
      // The remote file is read over this terminal's own connection, hence the check above that it
      // is connected.
      a.sftp = t->ssh()->arquivos();
      GUARDADO(eu, const QString texto = co_await Projetos::instance().ler(resolvido, a));
      conteudo = texto;
    } catch (const std::exception &e) {
      // The read can fail after the panel is gone, and _mostrar would then touch a destroyed
      // object.
      if (!eu) co_return;
      QString m = QString::fromUtf8(e.what());
      // The prefix is 11 characters long, space included, so "Exception: x" is shown as "x".
      if (m.startsWith(QLatin1String("Exception: "))) m.remove(0, 11);
      _mostrar(m);
      co_return;
    }
  } else if (!QFileInfo(resolvido).isFile()) {
    _mostrar(Idioma::instance().texto(QStringLiteral("Arquivo não encontrado")));
    co_return;
  }
  // Only the SSH branch fills conteudo; for a local file the hook receives the path and line with
  // no text.
  if (aoAbrirArquivo) aoAbrirArquivo(_conversaId, resolvido, linha, conteudo);
}
