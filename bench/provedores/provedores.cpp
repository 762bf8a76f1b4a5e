// Three measures, each beside its plain counterpart:
// - an installer that prints 100,000 lines as fast as it can, run through the
//   installation and its dialog's state (each line cleaned, kept, reported,
//   the dialog repainted at most every 100 ms), against the same output read
//   into a buffer with nothing attached; the UI thread's longest stall shows
//   how frames would fare meanwhile;
// - the model sheets' filter over 20,000 models, per keystroke, against
//   QString::contains over the same ids;
// - opening the official-account page (the state and the installed version
//   read together) against the slower of the two probes alone.
#include "../medidas_de_tela.h"
#include "llm/fornecedores/regras_oficiais.h"
#include "ui/provedores/instalacao_oficial_page.h"
#include "ui/provedores/modelos_da_folha.h"
#include "ui/provedores/provider_page.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include "../esperar_ate.h"

namespace {

// Serves one script to every request.
class Servidor : public QObject {
public:
  explicit Servidor(QByteArray script) : _script(std::move(script)) {
    connect(&_s, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket *c = _s.nextPendingConnection()) {
        connect(c, &QTcpSocket::disconnected, c, &QObject::deleteLater);
        connect(c, &QTcpSocket::readyRead, c, [this, c] {
          if (!c->readAll().contains("\r\n\r\n")) return;
          c->write("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " + QByteArray::number(_script.size()) + "\r\n\r\n" + _script);
          c->disconnectFromHost();
        });
      }
    });
    _s.listen(QHostAddress::LocalHost, 0);
  }
  QString url() const { return QStringLiteral("http://127.0.0.1:%1/install.sh").arg(_s.serverPort()); }

private:
  QTcpServer _s;
  QByteArray _script;
};

// The longest gap between two ticks of a 5 ms timer while `f` runs the loop.
struct Vigia {
  QTimer t;
  QElapsedTimer ultimo;
  qint64 maior = 0;
  Vigia() {
    t.setInterval(5);
    QObject::connect(&t, &QTimer::timeout, [this] {
      if (ultimo.isValid()) maior = std::max(maior, ultimo.restart());
      else ultimo.start();
    });
    t.start();
  }
};

template <class F> void rodarAte(F pronto) { esperarAte(pronto, 24 * 3600 * 1000); }

void instalacao(const QString &bin) {
  const QByteArray script = "seq 1 100000\nexit 1\n";
  Servidor s(script);
  RuntimeOficial::enderecos().claudeSh = s.url();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("PATH"), bin + QStringLiteral(":/usr/bin:/bin"));
  RuntimeOficial::definirAmbienteDoProcesso(env);

  double projeto = 0, maiorPausa = 0;
  {
    InstalacaoOficialState d;
    Vigia v;
    QElapsedTimer r;
    r.start();
    d.iniciar(QStringLiteral("claude"));
    rodarAte([&] { return d.terminou(); });
    projeto = double(r.elapsed());
    maiorPausa = double(v.maior);
  }
  double limite = 0;
  {
    QProcess p;
    QByteArray tudo;
    QObject::connect(&p, &QProcess::readyReadStandardOutput, [&] { tudo += p.readAllStandardOutput(); });
    QElapsedTimer r;
    r.start();
    p.start(QStringLiteral("sh"), {QStringLiteral("-c"), RuntimeOficial::_baixarERodar(s.url(), QStringLiteral("bash"))});
    rodarAte([&] { return p.state() == QProcess::NotRunning; });
    tudo += p.readAllStandardOutput();
    limite = double(r.elapsed());
  }
  bancada::razao("instalador de 100.000 linhas, com o diálogo", projeto, limite);
  std::printf("[bench] maior pausa do fio da tela durante a instalação: %.0f ms\n", maiorPausa);
}

void filtro() {
  QStringList ids;
  for (int i = 0; i < 20000; ++i) ids << QStringLiteral("fornecedor/Modelo-%1-instruct").arg(i);
  ModelosDaFolha f;
  f.definir(ids, {}, QString(), std::nullopt);
  const QStringList teclas{QStringLiteral("m"), QStringLiteral("mo"), QStringLiteral("mod"), QStringLiteral("mode"),
                           QStringLiteral("model"), QStringLiteral("modelo-1"), QStringLiteral("modelo-12"), QStringLiteral("modelo-123")};
  const double projeto = bancada::vezes(5, [&] {
    QElapsedTimer r;
    r.start();
    for (const QString &t : teclas) f.definirFiltro(t);
    f.definirFiltro(QString());
    return double(r.nsecsElapsed()) / 1e6 / double(teclas.size() + 1);
  });
  const double limite = bancada::vezes(5, [&] {
    QElapsedTimer r;
    r.start();
    qsizetype n = 0;
    for (const QString &t : teclas)
      for (const QString &id : ids) n += id.contains(t, Qt::CaseInsensitive);
    for (const QString &id : ids) n += id.contains(QString());
    (void)n;
    return double(r.nsecsElapsed()) / 1e6 / double(teclas.size() + 1);
  });
  bancada::razao("filtro das folhas sobre 20.000 modelos, por tecla", projeto, limite);
}

void abertura(const QString &bin) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("PATH"), bin + QStringLiteral(":/usr/bin:/bin"));
  RuntimeOficial::definirAmbienteDoProcesso(env);
  auto medir = [](auto tarefa) {
    QElapsedTimer r;
    r.start();
    bool fim = false;
    // Named: a coroutine lambda's captures die with the lambda object.
    auto corpo = [&]() -> QCoro::Task<void> {
      co_await tarefa();
      fim = true;
    };
    auto t = corpo();
    rodarAte([&] { return fim; });
    return double(r.elapsed());
  };
  const double projeto = bancada::vezes(5, [&] {
    ProviderPageState p;
    p.iniciarComPreset(QStringLiteral("conta-claude"));
    QElapsedTimer r;
    r.start();
    rodarAte([&] { return p.estadoDaConta().has_value() && !p.versaoInstalada().isEmpty(); });
    return double(r.elapsed());
  });
  const double estado = bancada::vezes(5, [&] {
    return medir([]() -> QCoro::Task<void> { co_await RuntimeOficial::estado(QStringLiteral("claude")); });
  });
  const double versao = bancada::vezes(5, [&] {
    return medir([]() -> QCoro::Task<void> { co_await RuntimeOficial::versaoInstalada(QStringLiteral("claude")); });
  });
  bancada::razao("abrir a página da conta oficial (estado e versão juntos)", projeto, std::max(estado, versao));
}

} // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QTemporaryDir pasta;
  const QString bin = QDir(pasta.path()).filePath(QStringLiteral("bin"));
  QDir().mkpath(bin);
  {
    // A Claude Code that takes 200 ms for each probe and is signed out.
    QFile f(QDir(bin).filePath(QStringLiteral("claude")));
    f.open(QIODevice::WriteOnly);
    f.write("#!/bin/sh\nsleep 0.2\nif [ \"$1\" = auth ]; then echo '{\"loggedIn\": false}'; exit 1; fi\necho 2.1.0\n");
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
  }
  abertura(bin);
  filtro();
  QFile::remove(QDir(bin).filePath(QStringLiteral("claude")));
  instalacao(bin);
  return 0;
}
