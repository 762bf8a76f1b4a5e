// A voice note and an attachment in the shipped program, signed in to the
// account stand-in run as its own process: the microphone is a PulseAudio
// null sink of this test's own, espeak-ng speaks into it, the file comes
// through the program's own file dialog, driven as a screen reader user
// does; what reaches the stand-in is read back (ffprobe for the voice).
#include "mensageiro_no_programa.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <optional>

namespace {

const QString kZap = QStringLiteral("whatsapp:100");
const QString kBia = QStringLiteral("5511911110000");

// The reader's "midia: WHAT: <json>" line.
QJsonValue lido(const QString &saida, const QString &oQue) { return lidoPeloLeitor(saida, QStringLiteral("midia"), oQue); }

// A sound server of the test's own: a null sink whose monitor, remapped,
// is the default source, at 48,000 Hz stereo.
class SomPrivado {
public:
  explicit SomPrivado(const QString &pasta) : _pasta(pasta) {
    QDir().mkpath(pasta);
    QFile::setPermissions(pasta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("XDG_RUNTIME_DIR"), pasta);
    e.insert(QStringLiteral("HOME"), pasta);
    _pulse.setProcessEnvironment(e);
    servidor = QStringLiteral("unix:") + pasta + QStringLiteral("/native");
    _pulse.start(QStringLiteral("pulseaudio"),
                 {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                  QStringLiteral("--disable-shm=yes"), QStringLiteral("-L"),
                  QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + pasta + QStringLiteral("/native"),
                  QStringLiteral("-L"), QStringLiteral("module-null-sink sink_name=vexora_nulo rate=48000 channels=2"),
                  QStringLiteral("-L"),
                  QStringLiteral("module-remap-source master=vexora_nulo.monitor source_name=vexora_microfone rate=48000 channels=2")});
    pronto = QTest::qWaitFor([&] { return pactl({QStringLiteral("info")}); }, 60000) &&
             pactl({QStringLiteral("set-default-source"), QStringLiteral("vexora_microfone")}) &&
             pactl({QStringLiteral("set-default-sink"), QStringLiteral("vexora_nulo")});
  }
  ~SomPrivado() {
    _pulse.kill();
    _pulse.waitForFinished(5000);
  }
  // A sentence synthesised into a WAV file, ahead of the recording.
  QString fala(const QString &frase) const {
    const QString wav = _pasta + QStringLiteral("/fala.wav");
    QProcess::execute(QStringLiteral("espeak-ng"), {QStringLiteral("-v"), QStringLiteral("pt"), QStringLiteral("-w"), wav, frase});
    return wav;
  }
  static bool existe() {
    for (const char *p : {"pulseaudio", "pactl", "paplay", "espeak-ng", "ffprobe"})
      if (QStandardPaths::findExecutable(QString::fromLatin1(p)).isEmpty()) return false;
    return true;
  }
  QString servidor;
  bool pronto = false;

private:
  bool pactl(const QStringList &args) {
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("PULSE_SERVER"), servidor);
    p.setProcessEnvironment(e);
    p.start(QStringLiteral("pactl"), args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  }
  QString _pasta;
  QProcess _pulse;
};

QJsonObject lerFfprobe(const QString &arquivo) {
  QProcess sonda;
  sonda.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                          QStringLiteral("stream=codec_name,profile,sample_rate,channels,bit_rate:format=format_name"),
                                          QStringLiteral("-of"), QStringLiteral("json"), arquivo});
  if (!sonda.waitForFinished(20000)) return {};
  return QJsonDocument::fromJson(sonda.readAllStandardOutput()).object();
}

} // namespace

class MidiaDeMensagensNoPrograma : public MensageiroNoPrograma, public ::testing::WithParamInterface<const char *> {
protected:
  // The program ends before the sound server it records from.
  ~MidiaDeMensagensNoPrograma() override { p.reset(); }
  // The recordings the program keeps in its temporary folder.
  QStringList gravacoes() {
    QStringList r;
    QDirIterator it(raiz.filePath(QStringLiteral("tmp")), {QStringLiteral("*.m4a")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) r << it.next();
    return r;
  }

  std::optional<SomPrivado> som;
  QString tema;
};

// Bia asked for an audio and the report: Ana starts a recording and
// cancels it, which sends nothing; then she records a voice note, which
// goes to the stand-in as "audio.m4a" with "voz" and reads as AAC-LC at
// 16,000 Hz mono; then she types a caption and picks "relatorio.final.PDF"
// in the program's file dialog, which goes with the caption as a PDF. The
// recording strip reads its clock, and nothing of the voice stays on disk.
TEST_P(MidiaDeMensagensNoPrograma, NotaDeVozEAnexoComLegendaChegamAoServico) {
  if (!SomPrivado::existe()) GTEST_SKIP() << "sem pulseaudio, espeak-ng ou ffprobe";
  tema = QString::fromLatin1(GetParam());
  som.emplace(raiz.filePath(QStringLiteral("som")));
  ASSERT_TRUE(som->pronto);
  const QString wav = som->fala(QStringLiteral("Bom dia, o pedido saiu para entrega."));
  // The file to attach, in the folder the file dialog opens in: the home.
  const QString pastaDosArquivos = raiz.filePath(QStringLiteral("home"));
  const QString nomeDoAnexo = QStringLiteral("relatorio.final.PDF");
  QByteArray pdf = QByteArrayLiteral("%PDF-1.4\n% relatório de teste\n");
  pdf += QByteArray(4096, 'x');
  {
    QFile f(QDir(pastaDosArquivos).filePath(nomeDoAnexo));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pdf);
  }

  // The program records from the test's own sound server.
  ambiente.insert(QStringLiteral("PULSE_SERVER"), som->servidor);
  ASSERT_NO_FATAL_FAILURE(entrar({QJsonObject{{QStringLiteral("id"), kZap}, {QStringLiteral("canal"), QStringLiteral("whatsapp")},
                                              {QStringLiteral("apelido"), QStringLiteral("Loja")}, {QStringLiteral("papel"), QStringLiteral("dono")},
                                              {QStringLiteral("compartilhada"), false}}},
                                 tema));
  if (IsSkipped()) return;
  const QString aparelho = servico->aparelhos(kAna).begin().key();

  QJsonObject pedido{{QStringLiteral("t"), QStringLiteral("msg")},     {QStringLiteral("conta"), kZap},
                     {QStringLiteral("conversa"), kBia},              {QStringLiteral("id"), QStringLiteral("wamid.b1")},
                     {QStringLiteral("ts"), double(QDateTime::currentSecsSinceEpoch() - 60)},
                     {QStringLiteral("origem"), QStringLiteral("webhook")}, {QStringLiteral("texto"), QStringLiteral("Manda um áudio e o relatório?")},
                     {QStringLiteral("nome"), QStringLiteral("Bia Cliente")}};
  servico->injetar(kAna, pedido);
  ASSERT_TRUE(QTest::qWaitFor([&] { return servico->aparelhos(kAna).value(aparelho).toObject().value(QStringLiteral("fila")).toInt() == 0; }, 20000));

  const QString legenda = QStringLiteral("Segue o relatorio final");
  const auto foto = [&](const char *nome) {
    return QFileInfo(aoLadoDoTeste(VEXORA_PASTA_DE_BUILD) + QStringLiteral("/mensagens_") + QLatin1String(nome) + QStringLiteral("_no_programa_") + tema +
                     QStringLiteral(".png")).absoluteFilePath();
  };
  const QString leitura = a11y->rodarScript(
      aoLadoDoTeste(VEXORA_LEITOR_MIDIA_MENSAGENS),
      {pid, QStringLiteral("Bia Cliente"), som->servidor, wav, nomeDoAnexo, legenda, foto("gravando"), foto("escolha_de_arquivo"), foto("anexo")},
      180000);
  ASSERT_TRUE(leitura.contains(QStringLiteral("midia: ok"))) << leitura.toStdString() << p->saida.right(3000).toStdString();

  // The strip reads the clock as it runs: past the first second once the
  // sentence was said.
  const QString relogio = lido(leitura, QStringLiteral("relogio")).toString();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^Gravando 0:0[1-9]$")).match(relogio).hasMatch()) << relogio.toStdString();
  EXPECT_TRUE(lido(leitura, QStringLiteral("cancelar")).toBool());

  const QJsonObject ler{{QStringLiteral("op"), QStringLiteral("mensageiro_equipe_ler")}};
  ASSERT_TRUE(QTest::qWaitFor([&] { return servico->controlar(ler).value(QStringLiteral("anexos")).toArray().size() == 2; }, 20000));
  const QJsonArray anexos = servico->controlar(ler).value(QStringLiteral("anexos")).toArray();
  ASSERT_EQ(anexos.size(), 2);

  // The voice note: its name, its mark, AAC-LC in MPEG-4, 16,000 Hz mono
  // from a 48,000 Hz stereo source, about the 48 kbit/s asked.
  const QJsonObject voz = servico->controlar({{QStringLiteral("op"), QStringLiteral("mensageiro_anexo")}, {QStringLiteral("indice"), 0}});
  EXPECT_EQ(voz.value(QStringLiteral("nome")).toString(), QStringLiteral("audio.m4a"));
  EXPECT_TRUE(voz.value(QStringLiteral("voz")).toBool());
  EXPECT_EQ(voz.value(QStringLiteral("conversa")).toString(), kBia);
  const QString recebido = raiz.filePath(QStringLiteral("recebido.m4a"));
  {
    QFile f(recebido);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromBase64(voz.value(QStringLiteral("base64")).toString().toLatin1()));
  }
  const QJsonObject sonda = lerFfprobe(recebido);
  const QJsonObject s = sonda.value(QStringLiteral("streams")).toArray().first().toObject();
  const std::string visto = QJsonDocument(sonda).toJson(QJsonDocument::Compact).toStdString();
  EXPECT_EQ(s.value(QStringLiteral("codec_name")).toString(), QStringLiteral("aac")) << visto;
  EXPECT_EQ(s.value(QStringLiteral("profile")).toString(), QStringLiteral("LC")) << visto;
  EXPECT_EQ(s.value(QStringLiteral("sample_rate")).toString(), QStringLiteral("16000")) << visto;
  EXPECT_EQ(s.value(QStringLiteral("channels")).toInt(), 1) << visto;
  const int bits = s.value(QStringLiteral("bit_rate")).toString().toInt();
  EXPECT_TRUE(bits > 0 && bits < 64000) << visto;
  EXPECT_TRUE(sonda.value(QStringLiteral("format")).toObject().value(QStringLiteral("format_name")).toString().contains(QStringLiteral("mp4")))
      << visto;

  // The file: its bytes as they are on disk, its name as picked, its type
  // from the name, the caption typed.
  const QJsonObject anexo = servico->controlar({{QStringLiteral("op"), QStringLiteral("mensageiro_anexo")}, {QStringLiteral("indice"), 1}});
  EXPECT_EQ(anexo.value(QStringLiteral("nome")).toString(), nomeDoAnexo);
  EXPECT_EQ(anexo.value(QStringLiteral("tipo")).toString(), QStringLiteral("application/pdf"));
  EXPECT_EQ(anexo.value(QStringLiteral("legenda")).toString(), legenda);
  EXPECT_FALSE(anexo.value(QStringLiteral("voz")).toBool());
  EXPECT_EQ(QByteArray::fromBase64(anexo.value(QStringLiteral("base64")).toString().toLatin1()), pdf);

  // Both bubbles read as ours; the caption left the field.
  const QJsonArray baloes = lido(leitura, QStringLiteral("baloes")).toArray();
  const auto tem = [&](const QString &padrao) {
    const QRegularExpression e(padrao);
    return std::any_of(baloes.begin(), baloes.end(), [&](const QJsonValue &v) { return e.match(v.toString()).hasMatch(); });
  };
  EXPECT_TRUE(tem(QStringLiteral("^Você: Mídia, \\d\\d:\\d\\d, "))) << QJsonDocument(baloes).toJson().toStdString();
  EXPECT_TRUE(tem(QStringLiteral("^Você: ") + legenda + QStringLiteral(", \\d\\d:\\d\\d, "))) << QJsonDocument(baloes).toJson().toStdString();
  EXPECT_EQ(lido(leitura, QStringLiteral("campo")).toString(), QString());

  // Sent once each (the cancelled recording not at all), stored once each;
  // nothing of the voice on disk.
  EXPECT_TRUE(QTest::qWaitFor([&] { return sqlite(bancoDeMensagens(), QStringLiteral("SELECT count(*) FROM mensagens WHERE minha = 1")) == u"2"; }, 10000));
  EXPECT_TRUE(gravacoes().isEmpty()) << gravacoes().join(u'\n').toStdString();
  for (const char *f : {"gravando", "escolha_de_arquivo", "anexo"}) EXPECT_FALSE(QImage(foto(f)).isNull()) << f;
}

INSTANTIATE_TEST_SUITE_P(, MidiaDeMensagensNoPrograma, ::testing::Values("claro", "escuro"),
                         [](const auto &info) { return std::string(info.param); });
