// A voice note through the real recorder: a PulseAudio daemon of this
// test's own with a null sink whose monitor is the microphone, espeak-ng
// speaking into it, the conversation's model recording and sending, the
// stand-in receiving; ffprobe reads what arrived.
#include "mensagens/com_mensageiro.h"
#include "ui/mensageiro/conversa_de_mensagens.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QProcess>
#include <unistd.h>

// Gives each test a sound server of its own. The order in SetUp matters: the daemon is started and
// PULSE_SERVER set before the base fixture runs, the default devices are chosen once the server
// answers, and the real recorder is installed last. falar plays into the sink that the default
// source listens to.
class VozReal : public ComMensageiro {
protected:
  void SetUp() override {
    // The process id keeps parallel runs from sharing a socket; whatever an earlier process with
    // the same id left behind is removed first.
    pasta = QDir::temp().filePath(QStringLiteral("vexora-pulse-voz-") + QString::number(::getpid()));
    QDir(pasta).removeRecursively();
    QDir().mkpath(pasta);
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    // Set for the daemon alone, so that its runtime and home files land in the folder TearDown
    // deletes.
    e.insert(QStringLiteral("XDG_RUNTIME_DIR"), pasta);
    e.insert(QStringLiteral("HOME"), pasta);
    pulse.setProcessEnvironment(e);
    const QString socket = pasta + QStringLiteral("/native");
    // -n skips the default start-up script, leaving just the modules listed here. Staying in the
    // foreground keeps the daemon as this QProcess's child, so kill reaches it, and an idle time
    // of -1 stops it from leaving while no client is connected.
    pulse.start(QStringLiteral("pulseaudio"),
                {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                 QStringLiteral("--disable-shm=yes"), QStringLiteral("-L"),
                 QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + socket, QStringLiteral("-L"),
                 QStringLiteral("module-null-sink sink_name=vexora_nulo rate=48000 channels=2"), QStringLiteral("-L"),
                 QStringLiteral("module-remap-source master=vexora_nulo.monitor source_name=vexora_microfone rate=48000 channels=2")});
    // Read by the sound library as it first connects and by GStreamer as it
    // starts: ctest runs this test in a process of its own, and nothing here
    // has started a thread yet.
    qputenv("PULSE_SERVER", (QStringLiteral("unix:") + socket).toUtf8());
    ComMensageiro::SetUp();
    // start returns before the daemon listens, so the query is repeated until one gets through.
    ASSERT_TRUE(esperarAte([&] { return pactl({QStringLiteral("info")}); }, 60000));
    ASSERT_TRUE(pactl({QStringLiteral("set-default-source"), QStringLiteral("vexora_microfone")}));
    ASSERT_TRUE(pactl({QStringLiteral("set-default-sink"), QStringLiteral("vexora_nulo")}));
    estado = criar();
    MensagensEstado::instance() = estado.get();
    QJsonObject zap = contaJson(QStringLiteral("whatsapp:loja"), QStringLiteral("whatsapp"));
    ana = pessoa(QStringLiteral("ana@exemplo.com"), {zap});
    estado->ligar();
    entrar(ana);
    ASSERT_TRUE(registradoEEsperando(ana));
    const QString modulo = aoLadoDoTeste(VEXORA_PASTA_DO_GRAVADOR);
    // The path is captured by value because the hook is called long after SetUp has returned.
    ConversaDeMensagens::ganchosDoCompositor().novoGravador = [modulo]() -> std::shared_ptr<Gravador> {
      return novoGravadorDoSistema(modulo);
    };
  }
  void TearDown() override {
    ConversaDeMensagens::ganchosDoCompositor() = {};
    MensagensEstado::instance() = nullptr;
    ComMensageiro::TearDown();
    // The server goes last, after the messenger's state is down, and its end is awaited before its
    // folder is deleted.
    pulse.kill();
    pulse.waitForFinished(5000);
    QDir(pasta).removeRecursively();
  }
  static bool esperarAte(const std::function<bool()> &f, int ms) { return QTest::qWaitFor(f, ms); }
  static bool pactl(QStringList args) {
    QProcess p;
    p.start(QStringLiteral("pactl"), args);
    // A pactl that cannot be started also gives false, so to the retry in SetUp it looks like a
    // server that is not up yet.
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  }
  void falar(const QString &frase) {
    const QString wav = pasta + QStringLiteral("/fala.wav");
    // Blocks until the speech is completely written, since paplay reads the same file next.
    QProcess::execute(QStringLiteral("espeak-ng"), {QStringLiteral("-v"), QStringLiteral("pt"), QStringLiteral("-w"), wav, frase});
    QProcess tocar;
    tocar.start(QStringLiteral("paplay"), {QStringLiteral("--device=vexora_nulo"), wav});
    // Waits with the event loop running, unlike the step before, because the recording goes on in
    // this process meanwhile.
    esperarAte([&] { return tocar.state() == QProcess::NotRunning; }, 20000);
    // Another 600 ms lets the end of the phrase reach the recorder before the caller stops it. The
    // limit of 1000 ms lies above that, so the timer is what ends the wait.
    QDeadlineTimer t(600);
    esperarAte([&] { return t.hasExpired(); }, 1000);
  }

  QString pasta, ana;
  QProcess pulse;
};

TEST_F(VozReal, NotaDeVozChegaComoAacLcEmMp4) {
  MensageiroFalso &falso = servico.mensageiro();
  const QString kZap = QStringLiteral("whatsapp:loja"), kBia = QStringLiteral("5511911110000");
  // A received message makes the conversation exist before the model opens it; the queue must
  // drain first.
  falso.injetar(ana, msgJson(kZap, kBia, QStringLiteral("w.1"), QStringLiteral("Manda um áudio")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return falso.filaDe(ana, aparelho) == 0; }, 10000));
  ConversaDeMensagens vm;
  vm.setContaId(kZap);
  vm.setConversaId(kBia);
  vm.iniciar();
  QStringList avisos;
  QObject::connect(&vm, &ConversaDeMensagens::aviso, [&](const QString &t) { avisos << t; });
  vm.alternarGravacao();
  // Also ends on a warning, so a recorder that fails is reported at once with its text instead of
  // after 30 seconds.
  ASSERT_TRUE(QTest::qWaitFor([&] { return vm.gravando() || !avisos.isEmpty(); }, 30000));
  ASSERT_TRUE(vm.gravando()) << avisos.join(u'\n').toStdString();
  falar(QStringLiteral("Bom dia, o pedido saiu para entrega."));
  // The same call that began the recording now ends it and sends the note.
  vm.alternarGravacao();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !falso.anexos.isEmpty() || !avisos.isEmpty(); }, 30000));
  ASSERT_EQ(falso.anexos.size(), 1) << avisos.join(u'\n').toStdString();
  const MensageiroFalso::Anexo a = falso.anexos.first();
  EXPECT_EQ(a.meta.value(QStringLiteral("nome")).toString(), QStringLiteral("audio.m4a"));
  EXPECT_TRUE(a.meta.value(QStringLiteral("voz")).toBool());
  const QString recebido = pasta + QStringLiteral("/recebido.m4a");
  QFile f(recebido);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(a.bytes);
  f.close();
  QProcess sonda;
  sonda.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                          QStringLiteral("stream=codec_name,profile,sample_rate,channels,bit_rate"),
                                          QStringLiteral("-of"), QStringLiteral("json"), recebido});
  ASSERT_TRUE(sonda.waitForFinished(20000));
  const QByteArray saida = sonda.readAllStandardOutput();
  // If ffprobe printed no usable JSON, the chain yields an empty object and the codec check fails,
  // showing the raw output.
  const QJsonObject s = QJsonDocument::fromJson(saida).object()[QStringLiteral("streams")].toArray().first().toObject();
  EXPECT_EQ(s[QStringLiteral("codec_name")].toString(), QStringLiteral("aac")) << saida.toStdString();
  EXPECT_EQ(s[QStringLiteral("profile")].toString(), QStringLiteral("LC"));
  // The asked 16,000 Hz mono from a 48,000 Hz stereo source.
  EXPECT_EQ(s[QStringLiteral("sample_rate")].toString(), QStringLiteral("16000")) << saida.toStdString();
  EXPECT_EQ(s[QStringLiteral("channels")].toInt(), 1);
  // About the 48 kbit/s asked; silence costs the encoder next to nothing, so
  // no floor beyond a real stream.
  const int bits = s[QStringLiteral("bit_rate")].toString().toInt();
  // ffprobe writes the bit rate as a string; a missing one converts to 0 and fails the lower
  // bound.
  EXPECT_TRUE(bits > 0 && bits < 64000) << bits;
  // Nothing of the voice is left in the recordings folder.
  EXPECT_TRUE(QDir(*ConversaDeMensagens::pastaDasGravacoes()).entryList(QDir::Files).isEmpty());
}
