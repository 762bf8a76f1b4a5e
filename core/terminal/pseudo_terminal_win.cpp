/*
 * Runs a program on a Windows pseudo console that is shared with two threads, one reading output
 * and one waiting for the exit. Both post their results to the application object, so saida and
 * terminou are emitted on its thread. The threads are detached on destruction and may outlive the
 * object; they keep the console alive through their shared_ptr, while _vivo and a QPointer stop
 * late results from reaching a deleted object.
 */
#include "core/terminal/pseudo_terminal.h"

#include "core/terminal/console_virtual_win.h"

#include <QPointer>
#include <atomic>
#include <memory>
#include <thread>

namespace {

using vexora::terminal::ConsoleVirtual;

// The console is read and waited for on threads of their own; what they
// find reaches the UI thread through queued calls to a guarded object.
class PtyWin final : public PseudoTerminal {
public:
  explicit PtyWin(QObject *parent) : PseudoTerminal(parent) {}
  ~PtyWin() override {
    // Set before the console is closed, so a thread woken by the closing sees it and posts
    // nothing.
    _vivo->store(false);
    if (_console) {
      _console->matar();
      _console->fechar();
    }
    // Destroying a joinable std::thread ends the process, and joining would block this thread
    // until the read returned.
    if (_leitor.joinable()) _leitor.detach();
    if (_vigia.joinable()) _vigia.detach();
  }

  bool iniciar(const QString &programa, const QStringList &argumentos, const QString &pasta,
               QProcessEnvironment ambiente, int colunas, int linhas, QString *erro) override {
    if (!ambiente.contains(QStringLiteral("LANG"))) ambiente.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    std::wstring linha = L"\"" + programa.toStdWString() + L"\"";
    for (const QString &a : argumentos) linha += L" \"" + a.toStdWString() + L"\"";
    // Each NAME=value ends in a null and one more null ends the block: A=1, null, B=2, null, null.
    std::wstring bloco;
    for (const QString &e : ambiente.toStringList()) {
      bloco += e.toStdWString();
      bloco.push_back(L'\0');
    }
    bloco.push_back(L'\0');
    auto c = std::make_shared<ConsoleVirtual>();
    std::wstring falha;
    if (!c->iniciar(linha, pasta.toStdWString(), bloco, colunas, linhas, &falha)) {
      if (erro) *erro = QString::fromStdWString(falha);
      return false;
    }
    _console = c;
    _rodando = true;
    QPointer<PtyWin> eu(this);
    auto vivo = _vivo;
    _leitor = std::thread([c, eu, vivo] {
      char buf[65536];
      for (;;) {
        const size_t n = c->ler(buf, sizeof buf);
        if (n == 0 || !*vivo) break;
        // Copied because buf is filled again before the queued call runs.
        QByteArray b(buf, qsizetype(n));
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [eu, b] { if (eu) Q_EMIT eu->saida(b); }, Qt::QueuedConnection);
      }
    });
    _vigia = std::thread([c, eu, vivo] {
      const long codigo = c->esperar(-1);
      // The console's last output drains once it is closed.
      c->fechar();
      if (!*vivo) return;
      QMetaObject::invokeMethod(
          QCoreApplication::instance(),
          [eu, codigo] {
            if (!eu) return;
            eu->_rodando = false;
            Q_EMIT eu->terminou(int(codigo));
          },
          Qt::QueuedConnection);
    });
    return true;
  }

  void escrever(const QByteArray &bytes) override {
    if (_console) _console->escrever(bytes.constData(), size_t(bytes.size()));
  }
  void redimensionar(int colunas, int linhas) override {
    if (_console) _console->redimensionar(colunas, linhas);
  }
  // _rodando stays true after this call; the waiting thread's queued call clears it just before
  // terminou.
  void matar() override {
    if (_console) _console->matar();
  }
  bool rodando() const override { return _rodando; }

  bool _rodando = false;

private:
  std::shared_ptr<ConsoleVirtual> _console;
  std::shared_ptr<std::atomic<bool>> _vivo = std::make_shared<std::atomic<bool>>(true);
  std::thread _leitor;
  std::thread _vigia;
};

} // namespace

std::unique_ptr<PseudoTerminal> PseudoTerminal::criar(QObject *parent) { return std::make_unique<PtyWin>(parent); }

QString shellLocal() { return QStringLiteral("powershell.exe"); }
