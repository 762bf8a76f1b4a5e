#include "core/terminal/ditado.h"

#include "par_do_navegador.h"
#include "support/rodar.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QCoroTimer>
#include <unistd.h>

namespace {

// A recorder that writes the bytes it is given, with no microphone.
class GravadorDeTeste : public Gravador {
public:
  QByteArray bytes;
  bool pode = true;
  int comecos = 0;
  // While it runs, a start waits for it: a recorder slow to start.
  QTimer portao;
  QCoro::Task<bool> permitido() override { co_return pode; }
  QCoro::Task<void> comecar(QString caminho, FormatoDeGravacao) override {
    ++comecos;
    _caminho = caminho;
    if (portao.isActive()) co_await qCoro(&portao).waitForTimeout();
  }
  QCoro::Task<std::optional<QString>> parar() override {
    QFile f(_caminho);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    co_return std::nullopt;
  }
  QString _caminho;
};

// The speech-to-text stand-in as a child process.
class Transcricao {
public:
  explicit Transcricao(QStringList args = {}) {
    _p.start(aoLadoDoTeste(VEXORA_SERVIDOR_DE_TRANSCRICAO), args);
    QByteArray saida;
    esperarAte([&] {
      saida += _p.readAllStandardOutput();
      return saida.contains('\n');
    });
    porta = QRegularExpression(QStringLiteral("porta (\\d+)")).match(QString::fromUtf8(saida)).captured(1).toInt();
  }
  ~Transcricao() {
    _p.kill();
    _p.waitForFinished(5000);
  }
  QString base(const QString &caminho = QStringLiteral("/v1")) const {
    return QStringLiteral("http://127.0.0.1:") + QString::number(porta) + caminho;
  }
  QString pedidos() { return _visto += QString::fromUtf8(_p.readAllStandardOutput()); }
  int porta = 0;

private:
  QProcess _p;
  QString _visto;
};

std::function<QCoro::Task<std::optional<ProvedorDoDitado>>()> provedor(std::optional<ProvedorDoDitado> p) {
  return [p]() -> QCoro::Task<std::optional<ProvedorDoDitado>> { co_return p; };
}

} // namespace

TEST(Ditado, EnderecosELimites) {
  EXPECT_EQ(Ditado::enderecoDaTranscricao(QStringLiteral(" https://api.x.com/v1/// ")).toString(),
            QStringLiteral("https://api.x.com/v1/audio/transcriptions"));
  EXPECT_EQ(Ditado::enderecoDaTranscricao(QStringLiteral("http://127.0.0.1:8080")).toString(),
            QStringLiteral("http://127.0.0.1:8080/audio/transcriptions"));
  EXPECT_EQ(Ditado::enderecoDaTranscricao(QStringLiteral("https://h/v1/?k=1")).toString(),
            QStringLiteral("https://h/v1/audio/transcriptions?k=1"));
  EXPECT_EQ(Ditado::enderecoDaSaude(QStringLiteral("https://h:9/v1/x?k=1")).toString(), QStringLiteral("https://h:9/health"));
  EXPECT_EQ(Ditado::limiteDaTranscricaoS(1048576), 120);
  EXPECT_EQ(Ditado::limiteDaTranscricaoS(100), 90);
  EXPECT_EQ(Ditado::limiteDaTranscricaoS(qint64(100) << 20), 360);
}

TEST(Ditado, EstadosCurtoDemaisSemProvedorEAsRespostasDoServidor) {
  auto *g = new GravadorDeTeste;
  Ditado d{std::unique_ptr<Gravador>(g)};
  QString recebido;
  g->pode = false;
  EXPECT_FALSE(rodar(d.comecar([&](QString t) { recebido = t; })));
  EXPECT_EQ(d.ultimoErro(), QStringLiteral("Preciso da permissão de microfone para ouvir você."));
  g->pode = true;
  EXPECT_FALSE(rodar(d.parar())) << "idle: nothing";

  ASSERT_TRUE(rodar(d.comecar({})));
  EXPECT_FALSE(d.ultimoErro());
  EXPECT_TRUE(d.gravando());
  EXPECT_FALSE(rodar(d.comecar({}))) << "a second start keeps the first recording";
  EXPECT_EQ(g->comecos, 1);
  g->bytes = QByteArray(2047, 'a');
  EXPECT_FALSE(rodar(d.parar()));
  EXPECT_FALSE(d.ultimoErro()) << "too short: no error";
  EXPECT_FALSE(QFile::exists(g->_caminho)) << "the recording never outlives its stop";
  EXPECT_TRUE(QFileInfo(g->_caminho).fileName().startsWith(QStringLiteral("ditado-")));
  EXPECT_TRUE(g->_caminho.endsWith(QStringLiteral(".m4a")));

  g->bytes = QByteArray(4096, 'a');
  rodar(d.comecar({}));
  EXPECT_FALSE(rodar(d.parar()));
  EXPECT_EQ(d.ultimoErro(), QStringLiteral("Sem provedor configurado para transcrever."));

  for (const auto &[resposta, erro] : {std::pair{"espacos", false}, std::pair{"json-invalido", true}}) {
    Transcricao t({QStringLiteral("--resposta"), QString::fromLatin1(resposta)});
    d.provedor = provedor(ProvedorDoDitado{t.base(QStringLiteral("/v1//")), QStringLiteral("chave-1")});
    rodar(d.comecar({}));
    EXPECT_FALSE(rodar(d.parar())) << resposta;
    EXPECT_EQ(d.ultimoErro().has_value(), erro) << resposta;
    if (erro) EXPECT_EQ(d.ultimoErro(), QStringLiteral("Não consegui transcrever agora."));
    esperarAte([&] { return t.pedidos().contains(u'\n'); });
    EXPECT_TRUE(t.pedidos().contains(QRegularExpression(QStringLiteral("^pedido whisper-1 ditado-\\d+\\.m4a 4096 Bearer chave-1\n"))))
        << t.pedidos().toStdString();
    EXPECT_FALSE(d.transcrevendo());
  }
  // Nobody listening on the address.
  d.provedor = provedor(ProvedorDoDitado{QStringLiteral("http://127.0.0.1:1/v1"), {}});
  rodar(d.comecar({}));
  EXPECT_FALSE(rodar(d.parar()));
  EXPECT_EQ(d.ultimoErro(), QStringLiteral("Não consegui transcrever agora."));
}

TEST(Ditado, SegundoToqueEnquantoOGravadorComeca) {
  auto *g = new GravadorDeTeste;
  Ditado d{std::unique_ptr<Gravador>(g)};
  g->portao.start(60'000);
  QCoro::Task<bool> primeiro = d.comecar({});
  EXPECT_FALSE(rodar(d.comecar({}))) << "the second press starts nothing";
  EXPECT_EQ(g->comecos, 1);
  g->portao.start(0);
  EXPECT_TRUE(rodar(std::move(primeiro)));
  EXPECT_TRUE(d.gravando());
}

// The recorder's module is loaded by the first recording; without it the
// press says so and nothing records.
TEST(Ditado, SemOModuloDoGravador) {
  QTemporaryDir vazia;
  Ditado d(novoGravadorDoSistema(vazia.path()));
  EXPECT_FALSE(rodar(d.comecar({})));
  EXPECT_EQ(d.ultimoErro(), QStringLiteral("Não consegui gravar: o gravador deste computador não veio com o programa"));
  EXPECT_FALSE(d.gravando());
  EXPECT_FALSE(rodar(d.parar()));
}

// No sound server to take the microphone from: the start says so at once,
// leaves no file, and a stop after it has nothing to give.
TEST(Ditado, GravadorSemServidorDeSom) {
  QTemporaryDir pasta;
  // Read by the sound library as the source opens; this test runs in a
  // process of its own.
  qputenv("PULSE_SERVER", (QStringLiteral("unix:") + pasta.filePath(QStringLiteral("ninguem"))).toUtf8());
  std::unique_ptr<Gravador> g = novoGravadorDoSistema(aoLadoDoTeste(VEXORA_PASTA_DO_GRAVADOR));
  const QString arquivo = pasta.filePath(QStringLiteral("gravacao.m4a"));
  try {
    rodar(g->comecar(arquivo, FormatoDeGravacao{}));
    ADD_FAILURE() << "recorded with no sound server";
  } catch (const std::exception &e) {
    EXPECT_STREQ(e.what(), "Não encontrei um microfone neste computador.");
  }
  EXPECT_FALSE(QFile::exists(arquivo));
  EXPECT_FALSE(rodar(g->parar()));
}

TEST(Ditado, SaudeDoServidor) {
  Ditado d{std::make_unique<GravadorDeTeste>()};
  rodar(d.conferirServidor());
  EXPECT_FALSE(d.servidorTranscreve());
  struct Caso {
    const char *saude;
    std::optional<bool> depois;
  } casos[] = {{"ok", true}, {"indisponivel", false}, {"sem-stt", false}, {"erro", false}, {"ok", true}, {"sem-stt", true}};
  for (const Caso &c : casos) {
    Transcricao t({QStringLiteral("--saude"), QString::fromLatin1(c.saude)});
    d.provedor = provedor(ProvedorDoDitado{t.base(), QStringLiteral("k")});
    rodar(d.conferirServidor());
    EXPECT_EQ(d.servidorTranscreve(), c.depois) << c.saude;
  }
}

// The microphone is a PulseAudio null sink's monitor, on a daemon of this
// test's own; espeak-ng speaks into the sink.
class DitadoReal : public ::testing::Test {
protected:
  void SetUp() override {
    pasta = QDir::temp().filePath(QStringLiteral("vexora-pulse-") + QString::number(::getpid()));
    QDir(pasta).removeRecursively();
    QDir().mkpath(pasta);
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("XDG_RUNTIME_DIR"), pasta);
    e.insert(QStringLiteral("HOME"), pasta);
    pulse.setProcessEnvironment(e);
    const QString socket = pasta + QStringLiteral("/native");
    pulse.start(QStringLiteral("pulseaudio"),
                {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                 QStringLiteral("--disable-shm=yes"), QStringLiteral("-L"),
                 QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + socket, QStringLiteral("-L"),
                 QStringLiteral("module-null-sink sink_name=vexora_nulo"), QStringLiteral("-L"),
                 QStringLiteral("module-remap-source master=vexora_nulo.monitor source_name=vexora_microfone")});
    // The variables are read by the sound library when it first connects
    // and by GStreamer as it starts: this test runs in a process of its
    // own, before any other thread.
    qputenv("PULSE_SERVER", (QStringLiteral("unix:") + socket).toUtf8());
    ASSERT_TRUE(esperarAte([&] { return pactl({QStringLiteral("info")}); }, 60000));
    ASSERT_TRUE(pactl({QStringLiteral("set-default-source"), QStringLiteral("vexora_microfone")}));
    ASSERT_TRUE(pactl({QStringLiteral("set-default-sink"), QStringLiteral("vexora_nulo")}));
  }
  void TearDown() override {
    pulse.kill();
    pulse.waitForFinished(5000);
    QDir(pasta).removeRecursively();
  }
  // A machine busy with the rest of the suite can take seconds to start a
  // client and answer it: the wait ends as soon as pactl does.
  static bool pactl(QStringList args) {
    QProcess p;
    p.start(QStringLiteral("pactl"), args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  }
  // Synthesised before the recording starts: on a busy machine that takes
  // seconds, which would otherwise be silence in the file.
  QString fala(const QString &frase) {
    const QString wav = pasta + QStringLiteral("/fala.wav");
    QProcess::execute(QStringLiteral("espeak-ng"), {QStringLiteral("-v"), QStringLiteral("en-us"), QStringLiteral("-s"),
                                                     QStringLiteral("130"), QStringLiteral("-w"), wav, frase});
    return wav;
  }
  // Plays into the sink and waits until it is said.
  void falar(const QString &wav) {
    QProcess tocar;
    tocar.start(QStringLiteral("paplay"), {QStringLiteral("--device=vexora_nulo"), wav});
    esperarAte([&] { return tocar.state() == QProcess::NotRunning; }, 20000);
    // The tail of the speech reaches the file a little after the player ends.
    QDeadlineTimer t(600);
    esperarAte([&] { return t.hasExpired(); }, 1000);
  }
  QString pasta;
  QProcess pulse;
};

TEST_F(DitadoReal, GravaAacEmMp4) {
  const QString arquivo = pasta + QStringLiteral("/gravacao.m4a");
  const QString wav = fala(QStringLiteral("hello world"));
  std::unique_ptr<Gravador> g = novoGravadorDoSistema(aoLadoDoTeste(VEXORA_PASTA_DO_GRAVADOR));
  rodar(g->comecar(arquivo, FormatoDeGravacao{}));
  falar(wav);
  const std::optional<QString> onde = rodar(g->parar());
  ASSERT_TRUE(onde);
  EXPECT_EQ(*onde, arquivo);
  QProcess sonda;
  sonda.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                          QStringLiteral("stream=codec_name,profile,sample_rate,channels,bit_rate:format=format_name"),
                                          QStringLiteral("-of"), QStringLiteral("json"), arquivo});
  ASSERT_TRUE(sonda.waitForFinished(20000));
  const QByteArray saida = sonda.readAllStandardOutput();
  const QJsonObject j = QJsonDocument::fromJson(saida).object();
  const QJsonObject s = j[QStringLiteral("streams")].toArray().first().toObject();
  EXPECT_EQ(s[QStringLiteral("codec_name")].toString(), QStringLiteral("aac")) << saida.toStdString();
  EXPECT_EQ(s[QStringLiteral("profile")].toString(), QStringLiteral("LC"));
  // The asked 16,000 Hz mono, whatever the source gives (this one is the
  // sound server's default, 44,100 Hz stereo).
  EXPECT_EQ(s[QStringLiteral("sample_rate")].toString(), QStringLiteral("16000")) << saida.toStdString();
  EXPECT_EQ(s[QStringLiteral("channels")].toInt(), 1);
  // At most about the 64 kbit/s asked, not the encoder's own choice (twice
  // that). Silence costs the encoder next to nothing, so a busy machine's
  // slow player lowers the average: no floor beyond a real stream.
  const int bits = s[QStringLiteral("bit_rate")].toString().toInt();
  EXPECT_TRUE(bits > 0 && bits < 96000) << bits;
  EXPECT_TRUE(j[QStringLiteral("format")].toObject()[QStringLiteral("format_name")].toString().contains(QStringLiteral("mp4")));
}

// The whole road: the service, the recorder, the provider.
TEST_F(DitadoReal, FalaViraTexto) {
  Transcricao t;
  // Said twice: a starved player's gap can swallow a word once.
  const QString wav = fala(QStringLiteral("hello world. hello world."));
  Ditado d(novoGravadorDoSistema(aoLadoDoTeste(VEXORA_PASTA_DO_GRAVADOR)));
  d.provedor = provedor(ProvedorDoDitado{t.base(), QStringLiteral("k")});
  ASSERT_TRUE(rodar(d.comecar({}))) << d.ultimoErro().value_or(QString()).toStdString();
  falar(wav);
  const std::optional<QString> texto = rodar(d.parar());
  // The provider's log names the recording's size: silent or cut short.
  ASSERT_TRUE(texto) << d.ultimoErro().value_or(QString()).toStdString() << t.pedidos().toStdString();
  EXPECT_TRUE(texto->contains(QStringLiteral("hello")) && texto->contains(QStringLiteral("world"))) << texto->toStdString();
}
