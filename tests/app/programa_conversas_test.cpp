// Conversations in step with the account in the shipped program: two
// devices of one account, each its own run of the program with its own
// folders, buses and vault, against the account stand-in running as its
// own process, driven and read as a screen reader user does.
#include "programa.h"
#include "support/pastas_de_teste.h"
#include "support/programa_externo.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrl>
#include <QTest>
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

namespace {

const QString kEmail = QStringLiteral("ana@exemplo.test");
const QString kSenha = QStringLiteral("senha-boa-1");
const QString kResposta = QStringLiteral("Certo! Esta é a resposta do serviço local da Vexora.");

// The mean brightness (0-255) of the middle of a screen.
int luz(const QImage &foto) {
  qint64 soma = 0, n = 0;
  for (int y = foto.height() / 4; y < foto.height() * 3 / 4; y += 8)
    for (int x = foto.width() / 4; x < foto.width() * 3 / 4; x += 8, ++n) soma += qGray(foto.pixel(x, y));
  return n ? int(soma / n) : 0;
}

// The stand-in as its own program, its console in a file.
class ServicoLocal {
public:
  explicit ServicoLocal(const QString &pasta) : _pasta(pasta) {
    _p.setStandardOutputFile(_pasta + QStringLiteral("/console.txt"));
    _p.setStandardErrorFile(_pasta + QStringLiteral("/console.txt"), QIODevice::Append);
    _p.start(aoLadoDoTeste(VEXORA_SERVICO_LOCAL),
             {QStringLiteral("--porta"), QStringLiteral("0"), QStringLiteral("--pasta"), _pasta + QStringLiteral("/estado"),
              QStringLiteral("--conta"), kEmail + u':' + kSenha + QStringLiteral(":Ana")});
    static_cast<void>(QTest::qWaitFor([&] {
      base = QRegularExpression(QStringLiteral("ouvindo em (\\S+)")).match(console()).captured(1);
      return !base.isEmpty();
    }, 15000));
  }
  ~ServicoLocal() {
    _p.terminate();
    if (!_p.waitForFinished(5000)) _p.kill();
  }
  QString console() const {
    QFile f(_pasta + QStringLiteral("/console.txt"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  // One control line on the stand-in's input; its answer, once it came.
  QJsonObject controlar(const QJsonObject &c) {
    _p.write(QJsonDocument(c).toJson(QJsonDocument::Compact) + '\n');
    const QRegularExpression resposta(QStringLiteral("\\[servico\\] controle %1 (\\{.*\\})").arg(++_controles));
    QJsonObject r;
    static_cast<void>(QTest::qWaitFor([&] {
      const QString visto = resposta.match(console()).captured(1);
      if (!visto.isEmpty()) r = QJsonDocument::fromJson(visto.toUtf8()).object();
      return !visto.isEmpty();
    }, 10000));
    return r;
  }
  // The account's conversations as the stand-in keeps them on disk.
  QJsonArray conversas() const {
    QFile f(_pasta + QStringLiteral("/estado/estado.json"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    for (const QJsonValue &c : QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("contas")).toArray())
      if (c.toObject().value(QStringLiteral("email")).toString() == kEmail)
        return c.toObject().value(QStringLiteral("conversas")).toArray();
    return {};
  }
  QString base;

private:
  QString _pasta;
  QProcess _p;
  int _controles = 0;
};

// nginx between the devices and the stand-in, as the network is: stopped,
// the event stream drops as a real network drops it; started again on the
// same port.
class Nginx {
public:
  Nginx(const QString &pasta, quint16 servico) : _pasta(pasta) {
    {
      QTcpServer t;
      t.listen(QHostAddress::LocalHost, 0);
      porta = t.serverPort();
    }
    const QByteArray p = pasta.toUtf8();
    QFile f(pasta + QStringLiteral("/nginx.conf"));
    if (!f.open(QIODevice::WriteOnly)) return;
    // One process, so that stopping it lets the port go at once.
    f.write("daemon off;\nmaster_process off;\npid " + p + "/nginx.pid;\nerror_log " + p + "/error.log;\nevents {}\nhttp {\n"
            "  access_log off;\n  client_body_temp_path " + p + "/corpo;\n  proxy_temp_path " + p + "/proxy;\n"
            "  fastcgi_temp_path " + p + "/fastcgi;\n  uwsgi_temp_path " + p + "/uwsgi;\n  scgi_temp_path " + p + "/scgi;\n"
            "  client_max_body_size 64m;\n"
            "  server {\n    listen 127.0.0.1:" + QByteArray::number(porta) + ";\n    location / {\n"
            "      proxy_pass http://127.0.0.1:" + QByteArray::number(servico) + ";\n      proxy_http_version 1.1;\n"
            "      proxy_set_header Connection \"\";\n      proxy_buffering off;\n      proxy_read_timeout 1h;\n    }\n  }\n}\n");
  }
  ~Nginx() { parar(); }
  // Tried again while the port is still held by the run before.
  bool iniciar() {
    return QTest::qWaitFor([&] { return _iniciarUmaVez(); }, 40000);
  }
  void parar() {
    if (_p.state() == QProcess::NotRunning) return;
    _p.terminate();
    if (!_p.waitForFinished(5000)) _p.kill();
  }
  QString base() const { return QStringLiteral("http://127.0.0.1:%1/v1").arg(porta); }
  quint16 porta = 0;

private:
  bool _iniciarUmaVez() {
    // A slow start (a loaded machine) is waited for, never started twice.
    if (_p.state() != QProcess::NotRunning)
      return QFile::exists(_pasta + QStringLiteral("/nginx.pid")) && _p.state() == QProcess::Running;
    QFile::remove(_pasta + QStringLiteral("/nginx.pid"));
    _p.start(QStringLiteral("/usr/sbin/nginx"), {QStringLiteral("-p"), _pasta, QStringLiteral("-c"),
                                                 _pasta + QStringLiteral("/nginx.conf"), QStringLiteral("-e"),
                                                 _pasta + QStringLiteral("/error.log")});
    // The pid file comes once its socket listens.
    return QTest::qWaitFor([&] {
      return QFile::exists(_pasta + QStringLiteral("/nginx.pid")) || _p.state() == QProcess::NotRunning;
    }, 10000) && _p.state() == QProcess::Running;
  }
  QString _pasta;
  QProcess _p;
};

// One device: its folders, its buses and vault, and the program on them.
struct Aparelho {
  explicit Aparelho(const QString &pasta) : raiz(pasta) {
    for (const char *d : {"home", "dados", "config", "run", "tmp"}) QDir(raiz).mkpath(QString::fromLatin1(d));
    QFile::setPermissions(raiz + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  bool iniciar(const QString &servico) {
    if (!a11y.pronto || !a11y.abrirCofre(raiz + QStringLiteral("/cofre"))) return false;
    // Two accessibility buses on one display: the display names one of them
    // only, so each device's reader is given its own by its address.
    QString endereco;
    const QRegularExpression aspas(QStringLiteral("'([^']+)'"));
    if (!QTest::qWaitFor([&] {
          endereco = aspas.match(a11y.sessao.chamar(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                    QStringLiteral("org.a11y.Bus.GetAddress"), {}))
                         .captured(1);
          return !endereco.isEmpty();
        }, 15000))
      return false;
    a11y.env.insert(QStringLiteral("AT_SPI_BUS_ADDRESS"), endereco);
    a11y.ligar(p);
    p.definir(QStringLiteral("VEXORA_SERVICO"), servico);
    p.iniciar();
    return p.esperar(QStringLiteral("[arranque] raiz desenhada"));
  }
  // The program started again on the same folders, buses and vault.
  bool reiniciar() {
    p.saida.clear();
    p.iniciar();
    return p.esperar(QStringLiteral("[arranque] raiz desenhada"));
  }
  // The reader's output for one of its modes (tests/app/leitor_conversas.py).
  QString ler(const QString &modo, const QStringList &args = {}) {
    return a11y.rodarScript(aoLadoDoTeste(VEXORA_LEITOR_CONVERSAS),
                            QStringList{modo, QString::number(p.processo().processId())} + args, 150000);
  }
  // The screen in light and dark, saved beside the test as NOME_claro.png
  // and NOME_escuro.png; whether both were taken.
  bool capturarNosDoisTemas(const QString &nome) {
    bool ok = true;
    for (const char *tema : {"escuro", "claro"}) {
      const QString escolha = ler(QStringLiteral("tema"), {QString::fromLatin1(tema)});
      if (!escolha.contains(QStringLiteral("conversas: ok"))) {
        ADD_FAILURE() << escolha.toStdString();
        ok = false;
      }
      // Taken again until the theme's colours are drawn.
      const bool escuro = qstrcmp(tema, "escuro") == 0;
      ok = QTest::qWaitFor([&] {
        const QImage foto = capturarTela(nome + u'_' + QString::fromLatin1(tema) + QStringLiteral(".png"));
        return !foto.isNull() && (luz(foto) < 100) == escuro;
      }, 10000) && ok;
    }
    return ok;
  }
  // Rows of the device's database: (id, remote id, title, messages).
  QList<QStringList> conversas() const {
    QDirIterator it(raiz, {QStringLiteral("velorin_qb.db")}, QDir::Files, QDirIterator::Subdirectories);
    if (!it.hasNext()) return {};
    QList<QStringList> r;
    try {
      SQLite::Database db(it.next().toStdString(), SQLite::OPEN_READONLY);
      SQLite::Statement q(db, "SELECT c.id, COALESCE(c.remote_id, ''), c.title, "
                              "(SELECT COUNT(*) FROM messages m WHERE m.conversation_id = c.id) FROM conversations c");
      while (q.executeStep())
        r << QStringList{QString::fromStdString(q.getColumn(0).getString()), QString::fromStdString(q.getColumn(1).getString()),
                         QString::fromStdString(q.getColumn(2).getString()), QString::number(q.getColumn(3).getInt())};
    } catch (const std::exception &) {
    }
    return r;
  }
  QString raiz;
  BarramentoAcessivel a11y{raiz + QStringLiteral("/a11y")};
  Programa p{raiz, aoLadoDoTeste(VEXORA_PROGRAMA)};
};

// A desktop notification server (dunst) on a device's session bus and the
// display, its notices kept until acted on; read and driven through
// dunstctl, as a person's desktop keeps them.
class ServidorDeAvisos {
public:
  ServidorDeAvisos(BarramentoAcessivel &a11y, const QString &pasta) {
    QDir(pasta).mkpath(QStringLiteral("dunst"));
    QDir(pasta).mkpath(QStringLiteral("run"));
    QFile::setPermissions(pasta + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile rc(pasta + QStringLiteral("/dunst/dunstrc"));
    if (!rc.open(QIODevice::WriteOnly)) return;
    rc.write("[global]\n    follow = none\n[urgency_low]\n    timeout = 0\n[urgency_normal]\n    timeout = 0\n"
             "[urgency_critical]\n    timeout = 0\n");
    rc.close();
    _env = a11y.env;
    _env.insert(QStringLiteral("XDG_CONFIG_HOME"), pasta);
    _env.insert(QStringLiteral("XDG_RUNTIME_DIR"), pasta + QStringLiteral("/run"));
    _d.setProcessEnvironment(_env);
    _d.setProcessChannelMode(QProcess::MergedChannels);
    _d.start(QStringLiteral("dunst"), {QStringLiteral("-config"), rc.fileName()});
    pronto = _d.waitForStarted(5000) && QTest::qWaitFor([&] {
      return a11y.sessao
          .chamar(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                  QStringLiteral("org.freedesktop.DBus.NameHasOwner"), {QStringLiteral("org.freedesktop.Notifications")})
          .contains(QStringLiteral("true"));
    }, 15000);
  }
  ~ServidorDeAvisos() {
    _d.terminate();
    if (!_d.waitForFinished(3000)) _d.kill();
  }
  QByteArray ctl(const QStringList &args) {
    QProcess p;
    p.setProcessEnvironment(_env);
    p.start(QStringLiteral("dunstctl"), args);
    p.waitForFinished(10000);
    return p.readAllStandardOutput().trimmed();
  }
  int mostrados() { return ctl({QStringLiteral("count"), QStringLiteral("displayed")}).toInt(); }
  // The notices the server keeps in its history, as (app, title, text, id).
  QList<QStringList> historico() {
    QList<QStringList> r;
    const QJsonObject doc = QJsonDocument::fromJson(ctl({QStringLiteral("history")})).object();
    for (const QJsonValue &lista : doc.value(QStringLiteral("data")).toArray())
      for (const QJsonValue &v : lista.toArray()) {
        const QJsonObject a = v.toObject();
        const auto campo = [&](const char *k) {
          const QJsonValue d = a.value(QLatin1String(k)).toObject().value(QStringLiteral("data"));
          return d.isString() ? d.toString() : QString::number(d.toInteger());
        };
        r << QStringList{campo("appname"), campo("summary"), campo("body"), campo("id")};
      }
    return r;
  }
  bool pronto = false;

private:
  QProcessEnvironment _env;
  QProcess _d;
};

} // namespace

// The first device talks to the house model with a photo and a PDF
// attached; the stand-in files the turn with both files and the device
// links its conversation to the remote id. Renamed on the account while the
// first answers, the name reaches it only once the answer has ended. The second
// device, started then and signed into the same account, lists the
// conversation after its start-up sync and opens it with the answer and
// the PDF, whose text the viewer reads. With
// the first window in front, a message sent on the second (behind it)
// shows on the first through the live events; the second's settings read
// the sync switches and the result of "Sincronizar agora". Renamed on the
// second, it is renamed on the account and on the first; deleted on every
// device from the second, it leaves the first and the account for good;
// the account ending its event streams, the first listens again.
TEST_F(ProgramaReal, ConversaDeUmAparelhoChegaAoOutroDaMesmaConta) {
  if (!BarramentoAcessivel::existe() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty() ||
      QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
    GTEST_SKIP() << "sem at-spi2-core, python3-pyatspi, xdotool ou gnome-keyring";
  ServicoLocal servico(raiz.path());
  ASSERT_FALSE(servico.base.isEmpty()) << servico.console().toStdString();
  const auto ok = [](const QString &saida) { return saida.contains(QStringLiteral("conversas: ok")); };

  // A photo by ImageMagick and a PDF by LibreOffice, attached on the first.
  const QString anexos = raiz.filePath(QStringLiteral("anexos"));
  QDir().mkpath(anexos);
  const QString foto = anexos + QStringLiteral("/pomar.jpg"), pdf = anexos + QStringLiteral("/notas.pdf");
  ASSERT_FALSE(rodarPrograma(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("640x480"),
                                                         QStringLiteral("plasma:fractal"), foto})
                   .startsWith(u'!'));
  {
    QFile notas(anexos + QStringLiteral("/notas.txt"));
    ASSERT_TRUE(notas.open(QIODevice::WriteOnly));
    notas.write("Caqui, laranja e tangerina dão no inverno.\n");
  }
  const QString pdfFeito = rodarPrograma(
      QStringLiteral("soffice"), {QStringLiteral("--headless"), QStringLiteral("-env:UserInstallation=file://") + anexos +
                                  QStringLiteral("/libreoffice"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                                  QStringLiteral("--outdir"), anexos, anexos + QStringLiteral("/notas.txt")});
  ASSERT_TRUE(QFile::exists(pdf)) << pdfFeito.toStdString();
  ASSERT_TRUE(rodarPrograma(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).contains(QStringLiteral("tangerina")));

  const QString pedido = QStringLiteral("Quais frutas dão no inverno?");
  Aparelho primeiro(raiz.filePath(QStringLiteral("primeiro")));
  ASSERT_TRUE(primeiro.iniciar(servico.base)) << primeiro.p.saida.toStdString();
  const QString lido = primeiro.ler(QStringLiteral("primeiro"), {kEmail, kSenha, pedido, foto, pdf});
  ASSERT_TRUE(ok(lido)) << lido.toStdString() << primeiro.p.saida.toStdString();

  // The stand-in holds the turn under the first device's conversation, and
  // that conversation carries the remote id.
  QJsonObject remota;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    for (const QJsonValue &c : servico.conversas()) {
      const QJsonArray msgs = c.toObject().value(QStringLiteral("messages")).toArray();
      if (msgs.size() >= 2 && QJsonDocument(msgs).toJson().contains(kResposta.toUtf8())) remota = c.toObject();
    }
    return !remota.isEmpty();
  }, 20000)) << servico.console().toStdString();
  const QString remoteId = remota.value(QStringLiteral("id")).toString();
  // Filed as the person wrote it: the document's text went to the model only.
  EXPECT_EQ(remota.value(QStringLiteral("messages")).toArray().first().toObject().value(QStringLiteral("content")).toString().toStdString(),
            pedido.toStdString());
  QStringList local;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    for (const QStringList &c : primeiro.conversas())
      if (c[1] == remoteId) local = c;
    return !local.isEmpty();
  }, 20000)) << remoteId.toStdString() << primeiro.p.saida.toStdString();
  EXPECT_EQ(remota.value(QStringLiteral("client_id")).toString(), local[0]);
  QString titulo = remota.value(QStringLiteral("title")).toString();
  ASSERT_FALSE(titulo.isEmpty());
  // Both files went up with the turn.
  QStringList subidos;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    subidos.clear();
    for (const QJsonValue &c : servico.conversas())
      for (const QJsonValue &m : c.toObject().value(QStringLiteral("messages")).toArray())
        for (const QJsonValue &f : m.toObject().value(QStringLiteral("files")).toArray())
          subidos << f.toObject().value(QStringLiteral("name")).toString();
    return subidos.size() >= 2;
  }, 20000)) << subidos.join(u',').toStdString() << primeiro.p.saida.toStdString();
  // The picture goes under its stored copy's name.
  EXPECT_EQ(subidos.filter(QStringLiteral(".jpg")).size(), 1) << subidos.join(u',').toStdString();
  EXPECT_TRUE(subidos.contains(QStringLiteral("notas.pdf"))) << subidos.join(u',').toStdString();

  // Renamed on the account while the first answers: the new name reaches
  // it only once the answer has ended.
  const auto controle = [&](const QJsonObject &c) { return !servico.controlar(c).isEmpty(); };
  ASSERT_TRUE(controle({{QStringLiteral("op"), QStringLiteral("resposta_lenta")}, {QStringLiteral("pedacos"), 16},
                        {QStringLiteral("intervalo_ms"), 500}}));
  const QString enviada = primeiro.ler(QStringLiteral("enviar"), {QStringLiteral("E no outono?")});
  ASSERT_TRUE(ok(enviada)) << enviada.toStdString() << primeiro.p.saida.toStdString();
  const QString deLa = QStringLiteral("Pomar de inverno");
  ASSERT_TRUE(controle({{QStringLiteral("op"), QStringLiteral("outro_aparelho_renomeia")}, {QStringLiteral("email"), kEmail},
                        {QStringLiteral("id"), remoteId}, {QStringLiteral("titulo"), deLa}}));
  const QString jaRespondidas = QRegularExpression(QStringLiteral("respostas antes: (\\d+)")).match(enviada).captured(1);
  const QString depois = primeiro.ler(QStringLiteral("depois"), {deLa, jaRespondidas});
  ASSERT_TRUE(ok(depois)) << depois.toStdString() << primeiro.p.saida.toStdString();
  ASSERT_TRUE(controle({{QStringLiteral("op"), QStringLiteral("resposta_lenta")}, {QStringLiteral("pedacos"), 3},
                        {QStringLiteral("intervalo_ms"), 0}}));
  titulo = deLa;

  Aparelho segundo(raiz.filePath(QStringLiteral("segundo")));
  ASSERT_TRUE(segundo.iniciar(servico.base)) << segundo.p.saida.toStdString();
  const QString aberta = segundo.ler(QStringLiteral("segundo"), {kEmail, kSenha, titulo, QStringLiteral("notas.pdf"),
                                                                   QStringLiteral("tangerina")});
  ASSERT_TRUE(ok(aberta)) << aberta.toStdString() << segundo.p.saida.toStdString();
  const QList<QStringList> doSegundo = segundo.conversas();
  ASSERT_EQ(doSegundo.size(), 1);
  EXPECT_EQ(doSegundo[0][1], remoteId);
  EXPECT_TRUE(segundo.capturarNosDoisTemas(QStringLiteral("conversas_segundo_aparelho")));

  // Back in front, the first device listens to the account again.
  const auto escutas = [&] { return servico.console().count(QStringLiteral("GET /v1/qb/conversations/events")); };
  const qsizetype antes = escutas();
  const QString frente = primeiro.ler(QStringLiteral("frente"));
  ASSERT_TRUE(ok(frente)) << frente.toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return escutas() > antes; }, 20000)) << servico.console().toStdString();
  // ASCII: typed into a window without the focus, no keymap is remapped.
  const QString pergunta = QStringLiteral("E as frutas de janeiro?");
  const QString respondida = segundo.ler(QStringLiteral("responder"), {pergunta});
  ASSERT_TRUE(ok(respondida)) << respondida.toStdString() << segundo.p.saida.toStdString();
  const QString visto = primeiro.ler(QStringLiteral("ver"), {pergunta});
  EXPECT_TRUE(ok(visto)) << visto.toStdString() << primeiro.p.saida.toStdString();
  EXPECT_TRUE(QTest::qWaitFor([&] {
    const QList<QStringList> cs = primeiro.conversas();
    return cs.size() == 1 && cs[0][1] == remoteId && cs[0][3] == u"6";
  }, 10000));

  // The second device in front again: its settings read it live.
  ASSERT_TRUE(ok(segundo.ler(QStringLiteral("frente"))));
  const QString ajustes = segundo.ler(QStringLiteral("ajustes"));
  EXPECT_TRUE(ok(ajustes)) << ajustes.toStdString() << segundo.p.saida.toStdString();
  EXPECT_TRUE(segundo.capturarNosDoisTemas(QStringLiteral("conversas_ajustes_segundo_aparelho")));
  EXPECT_EQ(servico.conversas().size(), 1);

  // Deleted everywhere on the second, it leaves the first (in front) and
  // the account, and the first's own sync does not bring it back.
  const qsizetype ouvindo = escutas();
  ASSERT_TRUE(ok(primeiro.ler(QStringLiteral("frente"))));
  ASSERT_TRUE(QTest::qWaitFor([&] { return escutas() > ouvindo; }, 20000)) << servico.console().toStdString();
  // The account refusing the new name twice (409): the second keeps its
  // name and says so; the account and the first keep theirs.
  const QString soDaqui = QStringLiteral("Nome so daqui");
  ASSERT_TRUE(controle({{QStringLiteral("op"), QStringLiteral("roteirizar")},
                        {QStringLiteral("rota"), QString(QStringLiteral("PATCH /v1/qb/conversations/") + remoteId)},
                        {QStringLiteral("status"), 409}, {QStringLiteral("vezes"), 2}}));
  const QString recusada = segundo.ler(QStringLiteral("renomear"), {titulo, soDaqui});
  ASSERT_TRUE(ok(recusada)) << recusada.toStdString() << segundo.p.saida.toStdString();
  const QString aviso = segundo.ler(QStringLiteral("linha"), {QStringLiteral("O nome mudou aqui, mas não no servidor.")});
  EXPECT_TRUE(ok(aviso)) << aviso.toStdString() << segundo.p.saida.toStdString();
  EXPECT_EQ(servico.conversas()[0].toObject().value(QStringLiteral("title")).toString(), titulo);
  EXPECT_EQ(primeiro.conversas()[0][2], titulo);
  titulo = soDaqui;

  // Renamed on the second (behind), renamed on the account and on the first.
  const QString novo = QStringLiteral("Frutas de cada estacao");
  const QString renomeada = segundo.ler(QStringLiteral("renomear"), {titulo, novo});
  ASSERT_TRUE(ok(renomeada)) << renomeada.toStdString() << segundo.p.saida.toStdString();
  const QString renomeadaAqui = primeiro.ler(QStringLiteral("ver"), {novo});
  EXPECT_TRUE(ok(renomeadaAqui)) << renomeadaAqui.toStdString() << primeiro.p.saida.toStdString();
  EXPECT_TRUE(QTest::qWaitFor([&] {
    const QList<QStringList> cs = primeiro.conversas();
    return cs.size() == 1 && cs[0][2] == novo;
  }, 10000));
  ASSERT_EQ(servico.conversas().size(), 1);
  EXPECT_EQ(servico.conversas()[0].toObject().value(QStringLiteral("title")).toString(), novo);

  const QString apagada = segundo.ler(QStringLiteral("apagar"), {novo});
  ASSERT_TRUE(ok(apagada)) << apagada.toStdString() << segundo.p.saida.toStdString();
  const QString sumiu = primeiro.ler(QStringLiteral("sumiu"), {novo});
  EXPECT_TRUE(ok(sumiu)) << sumiu.toStdString() << primeiro.p.saida.toStdString();
  EXPECT_TRUE(QTest::qWaitFor([&] { return primeiro.conversas().isEmpty(); }, 10000));
  EXPECT_TRUE(servico.conversas().isEmpty());
  // The account ends the streams (a restart): the first, in front, listens
  // again by itself.
  const qsizetype antesDoFim = escutas();
  ASSERT_TRUE(servico.controlar({{QStringLiteral("op"), QStringLiteral("eventos_encerrar")}}).value(QStringLiteral("ok")).toBool());
  EXPECT_TRUE(QTest::qWaitFor([&] { return escutas() > antesDoFim; }, 20000)) << servico.console().toStdString();
  // Synced by hand on the first, the conversation stays away, and the live
  // events still reach the first.
  const QString deNovo = primeiro.ler(QStringLiteral("ajustes"));
  EXPECT_TRUE(ok(deNovo)) << deNovo.toStdString() << primeiro.p.saida.toStdString();
  EXPECT_TRUE(primeiro.conversas().isEmpty());
  EXPECT_TRUE(segundo.conversas().isEmpty());
}

// The network between a device and the account goes (nginx stopped):
// "Sincronizar agora" says it could not reach the server and will try again,
// and the live state reads off; once nginx is back, the retry finishes, the
// text clears and the live state is on again.
TEST_F(ProgramaReal, SemRedeSincronizarAgoraAvisaETentaDeNovoSozinho) {
  if (!BarramentoAcessivel::existe() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty() ||
      QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty() ||
      !QFile::exists(QStringLiteral("/usr/sbin/nginx")))
    GTEST_SKIP() << "sem at-spi2-core, python3-pyatspi, xdotool, gnome-keyring ou nginx";
  ServicoLocal servico(raiz.path());
  ASSERT_FALSE(servico.base.isEmpty()) << servico.console().toStdString();
  QDir(raiz.path()).mkpath(QStringLiteral("nginx"));
  Nginx rede(raiz.filePath(QStringLiteral("nginx")), quint16(QUrl(servico.base).port()));
  ASSERT_TRUE(rede.iniciar());
  const auto ok = [](const QString &saida) { return saida.contains(QStringLiteral("conversas: ok")); };

  Aparelho aparelho(raiz.filePath(QStringLiteral("aparelho")));
  ASSERT_TRUE(aparelho.iniciar(rede.base())) << aparelho.p.saida.toStdString();
  const QString entrou = aparelho.ler(QStringLiteral("entrar"), {kEmail, kSenha});
  ASSERT_TRUE(ok(entrou)) << entrou.toStdString() << aparelho.p.saida.toStdString();
  const QString ajustes = aparelho.ler(QStringLiteral("ajustes"));
  ASSERT_TRUE(ok(ajustes)) << ajustes.toStdString() << aparelho.p.saida.toStdString();

  rede.parar();
  const QString semRede = aparelho.ler(QStringLiteral("sem-rede"));
  ASSERT_TRUE(ok(semRede)) << semRede.toStdString() << aparelho.p.saida.toStdString();
  ASSERT_TRUE(rede.iniciar());
  const QString deVolta = aparelho.ler(QStringLiteral("de-volta"));
  EXPECT_TRUE(ok(deVolta)) << deVolta.toStdString() << aparelho.p.saida.toStdString();
}

// A conversation another device starts while this window sits behind
// another one (the live events closed) arrives with the retry of a failed
// sync, and the desktop shows a notice titled with its title and its last
// message; acted on, the notice brings the window back to the front, with
// the conversation in its list.
TEST_F(ProgramaReal, ConversaNovaComAJanelaAtrasChegaComAvisoNoDesktop) {
  if (!BarramentoAcessivel::existe() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty() ||
      QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty() ||
      QStandardPaths::findExecutable(QStringLiteral("dunst")).isEmpty() ||
      QStandardPaths::findExecutable(QStringLiteral("xmessage")).isEmpty())
    GTEST_SKIP() << "sem at-spi2-core, python3-pyatspi, xdotool, gnome-keyring, dunst ou xmessage";
  ServicoLocal servico(raiz.path());
  ASSERT_FALSE(servico.base.isEmpty()) << servico.console().toStdString();
  const auto ok = [](const QString &saida) { return saida.contains(QStringLiteral("conversas: ok")); };
  const auto controle = [&](const QJsonObject &c) { return !servico.controlar(c).isEmpty(); };

  Aparelho aparelho(raiz.filePath(QStringLiteral("aparelho")));
  ServidorDeAvisos avisos(aparelho.a11y, raiz.filePath(QStringLiteral("avisos")));
  ASSERT_TRUE(avisos.pronto);
  ASSERT_TRUE(aparelho.iniciar(servico.base)) << aparelho.p.saida.toStdString();
  const QString conversou = aparelho.ler(QStringLiteral("primeiro"), {kEmail, kSenha, QStringLiteral("Bom dia!")});
  ASSERT_TRUE(ok(conversou)) << conversou.toStdString() << aparelho.p.saida.toStdString();

  // The account's list fails once: the sync says it will try again.
  ASSERT_TRUE(controle({{QStringLiteral("op"), QStringLiteral("roteirizar")},
                        {QStringLiteral("rota"), QStringLiteral("GET /v1/qb/conversations")},
                        {QStringLiteral("status"), 500}, {QStringLiteral("vezes"), 1}}));
  const QString falhou = aparelho.ler(QStringLiteral("sincronizar-falha"));
  ASSERT_TRUE(ok(falhou)) << falhou.toStdString() << aparelho.p.saida.toStdString();

  // Another window in front; then another device starts a conversation.
  QProcess outra;
  QProcessEnvironment tela = QProcessEnvironment::systemEnvironment();
  tela.insert(QStringLiteral("DISPLAY"), TelaVirtual::instance().display);
  outra.setProcessEnvironment(tela);
  outra.start(QStringLiteral("xmessage"), {QStringLiteral("-name"), QStringLiteral("outra-janela"),
                                           QStringLiteral("-geometry"), QStringLiteral("+40+40"),
                                           QStringLiteral("Outra janela")});
  ASSERT_TRUE(outra.waitForStarted(5000));
  const QString atras = aparelho.ler(QStringLiteral("atras"), {QStringLiteral("outra-janela")});
  ASSERT_TRUE(ok(atras)) << atras.toStdString();
  const QString titulo = QStringLiteral("Pomar de verao"), ultima = QStringLiteral("Manga, caju e pitanga.");
  QJsonObject cria{{QStringLiteral("op"), QStringLiteral("outro_aparelho_cria")}, {QStringLiteral("email"), kEmail},
                   {QStringLiteral("titulo"), titulo}};
  QJsonArray mensagens;
  mensagens.append(QJsonObject{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), QStringLiteral("E no verao?")}});
  mensagens.append(QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")},
                               {QStringLiteral("content"), QString(QStringLiteral("  ") + ultima + u'\n')}});
  cria[QStringLiteral("mensagens")] = mensagens;
  ASSERT_TRUE(controle(cria));

  // The retry brings it behind the other window: the desktop shows it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return avisos.mostrados() == 1; }, 40000))
      << aparelho.p.saida.toStdString() << servico.console().toStdString();
  // Acted on, then closed: the server's own history holds its texts.
  avisos.ctl({QStringLiteral("action"), QStringLiteral("0")});
  avisos.ctl({QStringLiteral("close")});
  QList<QStringList> lidos;
  ASSERT_TRUE(QTest::qWaitFor([&] { return !(lidos = avisos.historico()).isEmpty(); }, 10000));
  ASSERT_EQ(lidos.size(), 1);
  EXPECT_EQ(lidos[0][0].toStdString(), "Zade Vexora IA");
  EXPECT_EQ(lidos[0][1], titulo);
  EXPECT_EQ(lidos[0][2], ultima);
  const QString tocado = aparelho.ler(QStringLiteral("tocado"), {titulo, QStringLiteral("outra-janela")});
  EXPECT_TRUE(ok(tocado)) << tocado.toStdString() << aparelho.p.saida.toStdString();
  EXPECT_EQ(aparelho.conversas().size(), 2);
  outra.kill();
  outra.waitForFinished(3000);
}

// The program killed while an answer streams: the account still files the
// whole answer. Started again (the start-up sync, the live events or, with
// both off, the window's return alone bringing it), the conversation
// opened and its window gone behind another and back, the answer shows
// whole once; the device and the account each hold the one conversation
// with its two messages.
TEST_F(ProgramaReal, MortoNoMeioDaRespostaAVoltaMostraARespostaInteira) {
  if (!BarramentoAcessivel::existe() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty() ||
      QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty() ||
      QStandardPaths::findExecutable(QStringLiteral("xmessage")).isEmpty())
    GTEST_SKIP() << "sem at-spi2-core, python3-pyatspi, xdotool, gnome-keyring ou xmessage";
  const auto ok = [](const QString &saida) { return saida.contains(QStringLiteral("conversas: ok")); };
  const QString sincronia = QStringLiteral("Buscar histórico antigo ao abrir");
  const QString tempoReal = QStringLiteral("Sincronizar em tempo real");
  const struct {
    const char *nome;
    QStringList desligados;
  } casos[] = {{"tudo-ligado", {}}, {"sem-sincronia-ao-abrir", {sincronia}}, {"so-a-volta", {sincronia, tempoReal}}};
  for (const auto &caso : casos) {
    SCOPED_TRACE(caso.nome);
    const QString pasta = raiz.filePath(QString::fromLatin1(caso.nome));
    QDir().mkpath(pasta);
    ServicoLocal servico(pasta);
    ASSERT_FALSE(servico.base.isEmpty()) << servico.console().toStdString();
    Aparelho aparelho(pasta + QStringLiteral("/aparelho"));
    ASSERT_TRUE(aparelho.iniciar(servico.base)) << aparelho.p.saida.toStdString();
    const QString entrou = aparelho.ler(QStringLiteral("entrar"), {kEmail, kSenha});
    ASSERT_TRUE(ok(entrou)) << entrou.toStdString() << aparelho.p.saida.toStdString();
    if (!caso.desligados.isEmpty()) {
      const QString desligada = aparelho.ler(QStringLiteral("desligar"), caso.desligados);
      ASSERT_TRUE(ok(desligada)) << desligada.toStdString() << aparelho.p.saida.toStdString();
    }
    ASSERT_FALSE(servico.controlar({{QStringLiteral("op"), QStringLiteral("resposta_lenta")}, {QStringLiteral("pedacos"), 20},
                                    {QStringLiteral("intervalo_ms"), 400}})
                     .isEmpty());
    const QString enviada = aparelho.ler(QStringLiteral("enviar"), {QStringLiteral("Quais frutas dao no inverno?"),
                                                                    QStringLiteral("escolher")});
    ASSERT_TRUE(ok(enviada)) << enviada.toStdString() << aparelho.p.saida.toStdString();
    // Killed once part of the answer is stored here.
    ASSERT_TRUE(QTest::qWaitFor([&] {
      const QList<QStringList> cs = aparelho.conversas();
      return cs.size() == 1 && cs[0][3] == u"2";
    }, 20000));
    aparelho.p.processo().kill();
    ASSERT_TRUE(aparelho.p.processo().waitForFinished(10000));

    // The account files the whole answer all the same.
    ASSERT_TRUE(QTest::qWaitFor([&] {
      const QJsonArray cs = servico.conversas();
      return cs.size() == 1 && QJsonDocument(cs[0].toObject().value(QStringLiteral("messages")).toArray())
                                   .toJson()
                                   .contains(kResposta.toUtf8());
    }, 30000)) << servico.console().toStdString();

    ASSERT_TRUE(aparelho.reiniciar()) << aparelho.p.saida.toStdString();
    const QString titulo = aparelho.conversas().value(0).value(2);
    ASSERT_FALSE(titulo.isEmpty());
    const QString aberta = aparelho.ler(QStringLiteral("abrir"), {titulo.left(20)});
    ASSERT_TRUE(ok(aberta)) << aberta.toStdString() << aparelho.p.saida.toStdString();
    QProcess outra;
    QProcessEnvironment tela = QProcessEnvironment::systemEnvironment();
    tela.insert(QStringLiteral("DISPLAY"), TelaVirtual::instance().display);
    outra.setProcessEnvironment(tela);
    outra.start(QStringLiteral("xmessage"), {QStringLiteral("-name"), QStringLiteral("outra-janela"),
                                             QStringLiteral("-geometry"), QStringLiteral("+40+40"),
                                             QStringLiteral("Outra janela")});
    ASSERT_TRUE(outra.waitForStarted(5000));
    const QString atras = aparelho.ler(QStringLiteral("atras"), {QStringLiteral("outra-janela")});
    ASSERT_TRUE(ok(atras)) << atras.toStdString();
    ASSERT_TRUE(ok(aparelho.ler(QStringLiteral("frente"))));
    const QString inteira = aparelho.ler(QStringLiteral("inteira"));
    EXPECT_TRUE(ok(inteira)) << inteira.toStdString() << aparelho.p.saida.toStdString();

    const QList<QStringList> aqui = aparelho.conversas();
    ASSERT_EQ(aqui.size(), 1);
    EXPECT_EQ(aqui[0][3], u"2");
    const QJsonArray la = servico.conversas();
    ASSERT_EQ(la.size(), 1);
    EXPECT_EQ(la[0].toObject().value(QStringLiteral("messages")).toArray().size(), 2);
    outra.kill();
    outra.waitForFinished(3000);
  }
}

// A conversation started here that never reached the account (its answer
// refused), and the same question asked on another device, whose copy
// has no client id: arriving through the live events, it is taken as this
// one's twin and the two end as one conversation, linked, with the other
// device's answer on screen.
TEST_F(ProgramaReal, MesmaConversaComecadaNosDoisAparelhosViraUmaSo) {
  if (!BarramentoAcessivel::existe() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty() ||
      QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
    GTEST_SKIP() << "sem at-spi2-core, python3-pyatspi, xdotool ou gnome-keyring";
  ServicoLocal servico(raiz.path());
  ASSERT_FALSE(servico.base.isEmpty()) << servico.console().toStdString();
  const auto ok = [](const QString &saida) { return saida.contains(QStringLiteral("conversas: ok")); };
  Aparelho aparelho(raiz.filePath(QStringLiteral("aparelho")));
  ASSERT_TRUE(aparelho.iniciar(servico.base)) << aparelho.p.saida.toStdString();
  const QString entrou = aparelho.ler(QStringLiteral("entrar"), {kEmail, kSenha});
  ASSERT_TRUE(ok(entrou)) << entrou.toStdString() << aparelho.p.saida.toStdString();

  ASSERT_FALSE(servico.controlar({{QStringLiteral("op"), QStringLiteral("roteirizar")},
                                  {QStringLiteral("rota"), QStringLiteral("POST /v1/chat/completions")},
                                  {QStringLiteral("status"), 400}, {QStringLiteral("vezes"), 3}})
                   .isEmpty());
  const QString pergunta = QStringLiteral("Planeje minha viagem a Lisboa");
  const QString mandada = aparelho.ler(QStringLiteral("mandar"), {pergunta});
  ASSERT_TRUE(ok(mandada)) << mandada.toStdString() << aparelho.p.saida.toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return servico.console().contains(QStringLiteral("POST /v1/chat/completions 400")); },
                              20000))
      << servico.console().toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] {
    const QList<QStringList> cs = aparelho.conversas();
    return cs.size() == 1 && cs[0][1].isEmpty() && cs[0][3].toInt() >= 1;
  }, 20000));
  const QString local = aparelho.conversas()[0][0];
  EXPECT_TRUE(servico.conversas().isEmpty());

  const QString deLa = QStringLiteral("Tres dias: Alfama, Belem e Sintra.");
  QJsonObject cria{{QStringLiteral("op"), QStringLiteral("outro_aparelho_cria")}, {QStringLiteral("email"), kEmail},
                   {QStringLiteral("titulo"), QStringLiteral("Lisboa")}};
  QJsonArray mensagens;
  mensagens.append(QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                               {QStringLiteral("content"), QString(QStringLiteral("planeje  minha viagem a LISBOA"))}});
  mensagens.append(QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")}, {QStringLiteral("content"), deLa}});
  cria[QStringLiteral("mensagens")] = mensagens;
  const QString remoto = servico.controlar(cria).value(QStringLiteral("id")).toString();
  ASSERT_FALSE(remoto.isEmpty());

  const QString vista = aparelho.ler(QStringLiteral("ver"), {deLa});
  EXPECT_TRUE(ok(vista)) << vista.toStdString() << aparelho.p.saida.toStdString();
  QList<QStringList> aqui;
  EXPECT_TRUE(QTest::qWaitFor([&] {
    aqui = aparelho.conversas();
    return aqui.size() == 1 && aqui[0][1] == remoto;
  }, 20000)) << aparelho.p.saida.toStdString();
  ASSERT_EQ(aqui.size(), 1);
  EXPECT_EQ(aqui[0][0], local);
  // The other device's question and answer, nothing twice.
  EXPECT_EQ(aqui[0][3], u"2");
  EXPECT_EQ(servico.conversas().size(), 1);
}
