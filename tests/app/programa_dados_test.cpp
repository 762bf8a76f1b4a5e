// The account's other data in the shipped program, on two computers of one
// account: two runs of the program side by side under the virtual display,
// each with its own folders, session bus, accessibility bus and credential
// vault, both signed into one account of the account service's stand-in,
// which runs as its own program and is stopped and started again on the same
// port and state. A screen reader (tests/app/leitor_dados.py) acts on each.
#include "programa.h"

#include <QDateTime>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <functional>
#include <memory>

namespace {

const QString kEmail = QStringLiteral("ana@ex.com");
const QString kSenha = QStringLiteral("segredo123");
const QString kOutroEmail = QStringLiteral("bia@ex.com");
const QString kOutraSenha = QStringLiteral("outra456");

// vexora-servico-local as its own process; its state survives a stop.
class ServicoLocal {
public:
  explicit ServicoLocal(QString pasta) : _pasta(std::move(pasta)) {}
  ~ServicoLocal() { parar(); }
  // The first start takes a free port, the later ones the same again.
  bool iniciar() {
    _p = std::make_unique<QProcess>();
    _p->setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(_p.get(), &QProcess::readyRead, [this] { saida += QString::fromUtf8(_p->readAll()); });
    const qsizetype desde = saida.size();
    _n = 0;
    _p->start(aoLadoDoTeste(VEXORA_SERVICO_LOCAL),
              {QStringLiteral("--porta"), QString::number(_porta), QStringLiteral("--pasta"), _pasta,
               QStringLiteral("--conta"), kEmail + u':' + kSenha + QStringLiteral(":Ana"), QStringLiteral("--conta"),
               kOutroEmail + u':' + kOutraSenha + QStringLiteral(":Bia")});
    const QRegularExpression ouvindo(QStringLiteral("ouvindo em (http://127\\.0\\.0\\.1:(\\d+)/v1)"));
    QRegularExpressionMatch m;
    if (!QTest::qWaitFor([&] { return (m = ouvindo.match(saida, desde)).hasMatch(); }, 15000)) return false;
    base = m.captured(1);
    _porta = m.captured(2).toUShort();
    chave = QRegularExpression(QStringLiteral("conta ana@ex\\.com[^:]*: chave (\\S+)")).match(saida).captured(1);
    return true;
  }
  void parar() {
    if (!_p || _p->state() == QProcess::NotRunning) return;
    _p->terminate();
    if (!QTest::qWaitFor([&] { return _p->state() == QProcess::NotRunning; }, 10000)) _p->kill();
  }
  // The account as the stand-in last wrote it.
  QJsonObject conta() const {
    QFile f(QDir(_pasta).filePath(QStringLiteral("estado.json")));
    if (!f.open(QIODevice::ReadOnly)) return {};
    for (const QJsonValue &c : QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("contas")).toArray())
      if (c.toObject().value(QStringLiteral("email")).toString() == kEmail) return c.toObject();
    return {};
  }
  // The account's state changed while the stand-in is stopped, as another
  // device's writes would have left it.
  bool mudarConta(const std::function<void(QJsonObject &)> &mudar) {
    QFile f(QDir(_pasta).filePath(QStringLiteral("estado.json")));
    if (!f.open(QIODevice::ReadOnly)) return false;
    QJsonObject doc = QJsonDocument::fromJson(f.readAll()).object();
    f.close();
    QJsonArray contas = doc.value(QStringLiteral("contas")).toArray();
    for (qsizetype i = 0; i < contas.size(); ++i) {
      QJsonObject c = contas[i].toObject();
      if (c.value(QStringLiteral("email")).toString() != kEmail) continue;
      mudar(c);
      contas[i] = c;
    }
    doc[QStringLiteral("contas")] = contas;
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(QJsonDocument(doc).toJson()) > 0;
  }
  // One request as another device of the account sends it; its status.
  int pedir(const QString &metodo, const QString &caminho) const {
    QProcess curl;
    curl.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                                        QStringLiteral("-w"), QStringLiteral("%{http_code}"), QStringLiteral("-X"), metodo,
                                        QStringLiteral("-H"), QStringLiteral("Authorization: Bearer ") + chave, base + caminho});
    if (!curl.waitForFinished(15000)) return 0;
    return curl.readAllStandardOutput().toInt();
  }
  // One control line on the stand-in's input; its answer.
  QJsonObject controlar(const QJsonObject &c) {
    _p->write(QJsonDocument(c).toJson(QJsonDocument::Compact) + '\n');
    const QRegularExpression linha(QStringLiteral("\\[servico\\] controle %1 (\\{.*\\})\\r?\\n").arg(++_n));
    QString r;
    static_cast<void>(QTest::qWaitFor([&] { return !(r = linha.match(saida).captured(1)).isEmpty(); }, 10000));
    return QJsonDocument::fromJson(r.toUtf8()).object();
  }
  // The house tool server's requests under an account's keys, and its calls.
  std::pair<int, int> casa(const QString &email) {
    const QJsonObject r = controlar({{QStringLiteral("op"), QStringLiteral("casa")}, {QStringLiteral("email"), email}});
    return {r.value(QStringLiteral("pedidos")).toInt(), r.value(QStringLiteral("chamadas")).toInt()};
  }
  QStringList textosDasMemorias() const {
    QStringList t;
    for (const QJsonValue &m : conta().value(QStringLiteral("memorias")).toArray())
      t << m.toObject().value(QStringLiteral("texto")).toString(m.toObject().value(QStringLiteral("text")).toString());
    t.sort();
    return t;
  }
  QString base, chave, saida;

private:
  QString _pasta;
  quint16 _porta = 0;
  int _n = 0;
  std::unique_ptr<QProcess> _p;
};

// One computer: the program in its own folders, on its own buses with its
// own vault.
class Aparelho {
public:
  Aparelho(const QString &pasta, const QString &servico) : a11y(QDir(pasta).filePath(QStringLiteral("a11y"))), p(pasta, aoLadoDoTeste(VEXORA_PROGRAMA)) {
    for (const char *d : {"home", "dados", "config", "run", "tmp"}) QDir(pasta).mkpath(QString::fromLatin1(d));
    QFile::setPermissions(QDir(pasta).filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    pronto = a11y.pronto && a11y.abrirCofre(QDir(pasta).filePath(QStringLiteral("cofre")));
    // Two accessibility buses on one display: each computer's reader is
    // given its own by name (the program finds it through its session bus;
    // Qt 6.4 given the name never shows on it).
    QString endereco;
    const QRegularExpression aspas(QStringLiteral("'([^']+)'"));
    pronto = pronto && QTest::qWaitFor([&] {
      endereco = aspas.match(a11y.sessao.chamar(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                QStringLiteral("org.a11y.Bus.GetAddress"), {}))
                     .captured(1);
      return !endereco.isEmpty();
    }, 15000);
    a11y.env.insert(QStringLiteral("AT_SPI_BUS_ADDRESS"), endereco);
    a11y.ligar(p);
    p.definir(QStringLiteral("VEXORA_SERVICO"), servico);
  }
  bool iniciar() {
    const qsizetype desde = p.saida.size();
    p.iniciar();
    return p.esperarDepois(desde, QStringLiteral("[arranque] raiz desenhada"), 30000);
  }
  // Closed as the desktop closes it at log-out.
  void fechar() {
    p.processo().terminate();
    if (!QTest::qWaitFor([&] { return p.processo().state() == QProcess::NotRunning; }, 20000)) p.processo().kill();
  }
  // The reader's steps (tests/app/leitor_dados.py); whether it ended well,
  // its output in `lido`.
  bool ler(const QStringList &passos) {
    lido = a11y.rodarScript(aoLadoDoTeste(VEXORA_LEITOR_DADOS),
                            QStringList{QString::number(p.processo().processId())} + passos, 150000);
    return lido.contains(QStringLiteral("dados: ok"));
  }
  // A turn typed into a conversation and sent, each gate question granted,
  // until FIM shows (the messenger's reader: tests/app/leitor_mensagens.py).
  bool conversar(const QString &pedido, const QString &fim) {
    lido = a11y.rodarScript(aoLadoDoTeste(VEXORA_LEITOR_MENSAGENS),
                            {QStringLiteral("conversar"), QString::number(p.processo().processId()), pedido, fim}, 150000);
    return lido.contains(QStringLiteral("mensagens: ok"));
  }
  std::string relato() const { return QString(lido + QStringLiteral("\n--- programa:\n") + p.saida.right(6000)).toStdString(); }
  // Its window on top of the other's, for a screenshot.
  void aFrente() {
    QProcess x;
    x.setProcessEnvironment(a11y.env);
    x.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("w=$(xdotool search --onlyvisible --pid %1 | tail -1) && "
                                                                        "xdotool windowraise $w windowfocus --sync $w")
                                                             .arg(p.processo().processId())});
    x.waitForFinished(10000);
  }

  BarramentoAcessivel a11y;
  Programa p;
  bool pronto = false;
  QString lido;
};

class DadosDaConta : public ProgramaReal {
protected:
  void SetUp() override {
    ProgramaReal::SetUp();
    if (IsSkipped()) return;
    if (!BarramentoAcessivel::existe() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("xkbcomp")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
      GTEST_SKIP() << "sem at-spi2-core, python3-pyatspi, xdotool, xkbcomp ou gnome-keyring";
    ASSERT_TRUE(tecladoComAcento());
    servico = std::make_unique<ServicoLocal>(raiz.filePath(QStringLiteral("servico")));
    ASSERT_TRUE(servico->iniciar()) << servico->saida.toStdString();
    for (const char *nome : {"primeiro", "segundo"}) {
      auto a = std::make_unique<Aparelho>(raiz.filePath(QString::fromLatin1(nome)), servico->base);
      ASSERT_TRUE(a->pronto) << nome << ": sem barramento ou cofre";
      aparelhos.push_back(std::move(a));
    }
  }
  // The virtual keyboard's "<>" key (beside the left shift) gives "é", as
  // a Portuguese keyboard has a key for it: the reader then types it with
  // a real key. A key the keyboard lacks, xdotool maps for an instant,
  // which the program may read after the mapping is gone.
  bool tecladoComAcento() {
    const QString mapa = raiz.filePath(QStringLiteral("teclado.xkb"));
    QProcess x;
    x.start(QStringLiteral("xkbcomp"), {TelaVirtual::instance().display, mapa});
    if (!x.waitForFinished(10000)) return false;
    QFile f(mapa);
    if (!f.open(QIODevice::ReadOnly)) return false;
    QString texto = QString::fromUtf8(f.readAll());
    f.close();
    const QRegularExpression tecla(QStringLiteral("less,\\s*greater,\\s*bar,\\s*brokenbar"));
    if (!texto.contains(tecla)) return texto.contains(QStringLiteral("eacute,"));
    texto.replace(tecla, QStringLiteral("eacute, Eacute, eacute, Eacute"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    f.write(texto.toUtf8());
    f.close();
    x.start(QStringLiteral("xkbcomp"), {mapa, TelaVirtual::instance().display});
    return x.waitForFinished(10000) && x.exitCode() == 0;
  }
  Aparelho &primeiro() { return *aparelhos[0]; }
  Aparelho &segundo() { return *aparelhos[1]; }
  void foto(Aparelho &a, const QString &nome) {
    a.aFrente();
    EXPECT_FALSE(capturarTela(nome + QStringLiteral(".png")).isNull()) << nome.toStdString();
  }
  // The screen `voltar` reopens, in the light theme and in the dark one
  // (chosen in the settings as a person does), then light again.
  void fotos(Aparelho &a, const QString &nome, const QStringList &voltar) {
    foto(a, nome + QStringLiteral("_claro"));
    ASSERT_TRUE(a.ler(QStringList{QStringLiteral("tema"), QStringLiteral("Escuro")} + voltar)) << a.relato();
    foto(a, nome + QStringLiteral("_escuro"));
    ASSERT_TRUE(a.ler(QStringList{QStringLiteral("tema"), QStringLiteral("Claro")} + voltar)) << a.relato();
  }

  std::unique_ptr<ServicoLocal> servico;
  std::vector<std::unique_ptr<Aparelho>> aparelhos;
};

// The processes running `programa` that descend from `ancestral`.
QList<qint64> processosDe(const QString &programa, qint64 ancestral) {
  QList<qint64> r;
  const auto pai = [](qint64 pid) -> qint64 {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QByteArray s = f.readAll();
    const QList<QByteArray> campos = s.mid(s.lastIndexOf(')') + 2).split(' ');
    return campos.size() > 1 ? campos[1].toLongLong() : 0;
  };
  for (const QString &n : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool numero = false;
    const qint64 pid = n.toLongLong(&numero);
    if (!numero) continue;
    QFile c(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!c.open(QIODevice::ReadOnly) || !c.readAll().contains(programa.toUtf8())) continue;
    for (qint64 p = pai(pid); p > 1; p = pai(p))
      if (p == ancestral) {
        r << pid;
        break;
      }
  }
  return r;
}

const QString kCurtas = QStringLiteral("Prefiro respostas curtas");
const QString kCafeDoPrimeiro = QStringLiteral("Gosto de café!");
const QString kCafeDoSegundo = QStringLiteral("gosto de   café");
const QString kNaConta = QStringLiteral("sincronizada na sua conta");

} // namespace

// Memories both ways: one typed on the first shows on the second's page as
// it opens; the same fact typed on both while the account was away ends as
// one, with the text of the device that linked it; forgetting it with the
// account away keeps it and the page says so, and once the account is back
// it goes from the second and, at its next merge, from the first.
TEST_F(DadosDaConta, MemoriasNosDoisSentidos) {
  ASSERT_TRUE(primeiro().iniciar()) << primeiro().relato();
  ASSERT_TRUE(primeiro().ler({QStringLiteral("entrar"), kEmail, kSenha, QStringLiteral("memoria"), QStringLiteral("lembrar"),
                              kCurtas, QStringLiteral("ver"), kCurtas, kNaConta}))
      << primeiro().relato();
  EXPECT_EQ(servico->textosDasMemorias(), QStringList{kCurtas});

  ASSERT_TRUE(segundo().iniciar()) << segundo().relato();
  ASSERT_TRUE(segundo().ler({QStringLiteral("entrar"), kEmail, kSenha, QStringLiteral("memoria"), QStringLiteral("ver"),
                             kCurtas, kNaConta}))
      << segundo().relato();

  // The account goes away; each computer writes the same fact its own way.
  servico->parar();
  ASSERT_TRUE(primeiro().ler({QStringLiteral("lembrar"), kCafeDoPrimeiro, QStringLiteral("ver"), kCafeDoPrimeiro, QString()}))
      << primeiro().relato();
  ASSERT_TRUE(segundo().ler({QStringLiteral("lembrar"), kCafeDoSegundo, QStringLiteral("ver"), kCafeDoSegundo, QString()}))
      << segundo().relato();
  // The second is closed while the account is away; the first merges first
  // once it is back, so the second is the one that links the fact.
  segundo().fechar();
  ASSERT_TRUE(servico->iniciar()) << servico->saida.toStdString();
  ASSERT_TRUE(primeiro().ler({QStringLiteral("sincronizar"), QStringLiteral("ver"), kCafeDoPrimeiro, kNaConta}))
      << primeiro().relato();
  EXPECT_TRUE(QTest::qWaitFor([&] { return servico->textosDasMemorias().size() == 2; }, 10000))
      << servico->textosDasMemorias().join(u'|').toStdString();
  ASSERT_TRUE(segundo().iniciar()) << segundo().relato();
  ASSERT_TRUE(segundo().ler({QStringLiteral("memoria"), QStringLiteral("ver"), kCafeDoSegundo, kNaConta, QStringLiteral("sem"),
                             kCafeDoPrimeiro, QStringLiteral("ler")}))
      << segundo().relato();
  // The second's text reached the first's linked memory: a change it says.
  ASSERT_TRUE(primeiro().ler({QStringLiteral("sincronizar"), QStringLiteral("aviso"), QStringLiteral("Lembranças sincronizadas: 1"),
                              QStringLiteral("ver"), kCafeDoSegundo, kNaConta, QStringLiteral("sem"), kCafeDoPrimeiro,
                              QStringLiteral("ler")}))
      << primeiro().relato();
  EXPECT_EQ(servico->textosDasMemorias(), (QStringList{kCurtas, kCafeDoSegundo}));
  EXPECT_EQ(primeiro().lido.count(QStringLiteral("dados: memória ")), 2) << primeiro().relato();
  EXPECT_EQ(segundo().lido.count(QStringLiteral("dados: memória ")), 2) << segundo().relato();
  for (Aparelho *a : {&primeiro(), &segundo()})
    EXPECT_TRUE(a->lido.contains(QStringLiteral("dados: memória 'gosto de   café' · 'você escreveu · sincronizada na sua "
                                                "conta' · ativa ligada")))
        << a->lido.toStdString();
  fotos(primeiro(), QStringLiteral("dados_memoria_conta"), {QStringLiteral("memoria")});

  // Forgotten with the account away: kept, and the page says why.
  servico->parar();
  ASSERT_TRUE(segundo().ler({QStringLiteral("esquecer"), kCafeDoSegundo, QStringLiteral("aviso"),
                             QStringLiteral("Não foi possível apagar esta lembrança da conta."), QStringLiteral("ver"),
                             kCafeDoSegundo, QString()}))
      << segundo().relato();
  ASSERT_TRUE(servico->iniciar()) << servico->saida.toStdString();
  EXPECT_EQ(servico->textosDasMemorias(), (QStringList{kCurtas, kCafeDoSegundo}));
  ASSERT_TRUE(segundo().ler({QStringLiteral("esquecer"), kCafeDoSegundo, QStringLiteral("sem"), kCafeDoSegundo}))
      << segundo().relato();
  EXPECT_TRUE(QTest::qWaitFor([&] { return servico->textosDasMemorias() == QStringList{kCurtas}; }, 10000))
      << servico->textosDasMemorias().join(u'|').toStdString();
  ASSERT_TRUE(primeiro().ler({QStringLiteral("sincronizar"), QStringLiteral("sem"), kCafeDoSegundo, QStringLiteral("ver"),
                              kCurtas, kNaConta}))
      << primeiro().relato();
}

// MCP servers through the account: one added by address with a token on the
// first reaches the second's list at its next sync while the account holds
// only "token_no_cofre"; one removed on the first while the account was away
// goes from the second once the first is back. The server is the
// stand-in's own tool endpoint, which checks the token: its two tools list.
// A server by command on the first reaches the second as a reference, its
// command nowhere on the account, and starts no process there.
TEST_F(DadosDaConta, ServidoresMcpPelaConta) {
  const QString nome = QStringLiteral("Planilhas");
  const QString url = servico->base.chopped(3) + QStringLiteral("/mcp/casa");
  ASSERT_FALSE(servico->chave.isEmpty()) << servico->saida.toStdString();
  ASSERT_TRUE(primeiro().iniciar()) << primeiro().relato();
  ASSERT_TRUE(primeiro().ler({QStringLiteral("entrar"), kEmail, kSenha, QStringLiteral("mcp"), QStringLiteral("mcp_remoto"), nome,
                              url, servico->chave, QStringLiteral("mcp_ver"), nome, QStringLiteral("2 ferramentas"),
                              QStringLiteral("mcp_ler")}))
      << primeiro().relato();
  const auto doServidor = [&]() -> QJsonObject {
    for (const QJsonValue &v : servico->conta().value(QStringLiteral("mcps")).toArray())
      if (v.toObject().value(QStringLiteral("nome")).toString() == nome ||
          v.toObject().value(QStringLiteral("name")).toString() == nome)
        return v.toObject();
    return {};
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return !doServidor().isEmpty(); }, 15000))
      << QJsonDocument(servico->conta().value(QStringLiteral("mcps")).toArray()).toJson().toStdString();
  const QJsonObject guardado = doServidor();
  EXPECT_TRUE(guardado.value(QStringLiteral("token_no_cofre")).toBool()) << QJsonDocument(guardado).toJson().toStdString();
  EXPECT_FALSE(guardado.contains(QStringLiteral("token")));
  EXPECT_FALSE(QJsonDocument(servico->conta().value(QStringLiteral("mcps")).toArray()).toJson().contains(servico->chave.toUtf8()));
  fotos(primeiro(), QStringLiteral("dados_habilidades_mcp_conta"), {QStringLiteral("mcp")});

  // A server by command on the first: the account gets a reference only.
  const QString script = raiz.filePath(QStringLiteral("servidor-local.sh"));
  {
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nexec sleep 20\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  const QString local = QStringLiteral("Ferramentas locais");
  ASSERT_TRUE(primeiro().ler({QStringLiteral("mcp_local"), local, script, QStringLiteral("mcp_ver"), local, QString()}))
      << primeiro().relato();
  const auto doLocal = [&]() -> QJsonObject {
    for (const QJsonValue &v : servico->conta().value(QStringLiteral("mcps")).toArray())
      if (v.toObject().value(QStringLiteral("nome")).toString() == local) return v.toObject();
    return {};
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return !doLocal().isEmpty(); }, 15000));
  EXPECT_TRUE(doLocal().value(QStringLiteral("referencia_local")).toBool());
  EXPECT_FALSE(QJsonDocument(servico->conta().value(QStringLiteral("mcps")).toArray()).toJson().contains(script.toUtf8()));

  ASSERT_TRUE(segundo().iniciar()) << segundo().relato();
  ASSERT_TRUE(segundo().ler({QStringLiteral("entrar"), kEmail, kSenha, QStringLiteral("mcp"), QStringLiteral("mcp_sincronizar"),
                             // Its token stayed in the first's vault.
                             QStringLiteral("mcp_ver"), nome, QStringLiteral("Credencial MCP indisponível"),
                             QStringLiteral("mcp_ver"), local, QStringLiteral("requer o computador onde foi instalado"),
                             QStringLiteral("mcp_ler")}))
      << segundo().relato();
  // The reference starts nothing on the second: no process of the script
  // under the second's program.
  const qint64 doSegundo = segundo().p.processo().processId();
  EXPECT_TRUE(processosDe(script, doSegundo).isEmpty());

  // Removed on the first while the account is away.
  servico->parar();
  ASSERT_TRUE(primeiro().ler({QStringLiteral("mcp_remover"), nome, QStringLiteral("mcp_sem"), nome})) << primeiro().relato();
  ASSERT_TRUE(servico->iniciar()) << servico->saida.toStdString();
  EXPECT_FALSE(doServidor().isEmpty());
  ASSERT_TRUE(primeiro().ler({QStringLiteral("mcp_sincronizar"), QStringLiteral("mcp_sem"), nome})) << primeiro().relato();
  EXPECT_TRUE(QTest::qWaitFor([&] { return doServidor().isEmpty(); }, 15000));
  ASSERT_TRUE(segundo().ler({QStringLiteral("mcp_sincronizar"), QStringLiteral("mcp_sem"), nome, QStringLiteral("mcp_ler")}))
      << segundo().relato();
}

// "Vexora Casa" for the person signed in: a conversation offers the house
// model its two tools, and a call of one reaches the house server under the
// account's key. After sign-out another account signing in on this computer
// gets its own in its place: the next turn offers the two tools once, and
// the call goes under the new account's key, none under the old one's.
TEST_F(DadosDaConta, CasaNaConversaETrocaDeConta) {
  const QString cotacao = QStringLiteral("mcp__vexora_casa__cotacao");
  const QString previsao = QStringLiteral("mcp__vexora_casa__previsao_do_tempo");
  const auto passos = [&](const QString &moeda, const QString &fim) {
    servico->controlar({{QStringLiteral("op"), QStringLiteral("modelo_passos")},
                        {QStringLiteral("passos"),
                         QJsonArray{QJsonObject{{QStringLiteral("ferramenta"), cotacao},
                                                {QStringLiteral("argumentos"), QJsonObject{{QStringLiteral("texto"), moeda}}}},
                                    QJsonObject{{QStringLiteral("texto"), fim}}}}});
  };
  const auto ultimoPedido = [&] {
    const QJsonArray pedidos =
        servico->controlar({{QStringLiteral("op"), QStringLiteral("modelo_pedidos")}}).value(QStringLiteral("pedidos")).toArray();
    return pedidos.isEmpty() ? QJsonObject() : pedidos.last().toObject();
  };
  const auto oferecidas = [](const QJsonObject &pedido, const QString &nome) {
    int n = 0;
    for (const QJsonValue &f : pedido.value(QStringLiteral("ferramentas")).toArray()) n += f.toString() == nome;
    return n;
  };

  ASSERT_TRUE(primeiro().iniciar()) << primeiro().relato();
  ASSERT_TRUE(primeiro().ler({QStringLiteral("entrar"), kEmail, kSenha})) << primeiro().relato();
  // Its tool list read under Ana's key.
  ASSERT_TRUE(QTest::qWaitFor([&] { return servico->casa(kEmail).first >= 2; }, 30000)) << primeiro().relato();
  const QString fimDaAna = QStringLiteral("O dólar está estável hoje.");
  passos(QStringLiteral("dólar"), fimDaAna);
  ASSERT_TRUE(primeiro().conversar(QStringLiteral("Quanto está o dólar?"), fimDaAna)) << primeiro().relato();
  QJsonObject pedido = ultimoPedido();
  EXPECT_EQ(oferecidas(pedido, cotacao), 1) << QJsonDocument(pedido).toJson().toStdString();
  EXPECT_EQ(oferecidas(pedido, previsao), 1) << QJsonDocument(pedido).toJson().toStdString();
  EXPECT_TRUE(pedido.value(QStringLiteral("resultados")).toArray().contains(QStringLiteral("cotacao: dólar")))
      << QJsonDocument(pedido).toJson().toStdString();
  EXPECT_EQ(servico->casa(kEmail).second, 1);
  foto(primeiro(), QStringLiteral("dados_casa_na_conversa_claro"));

  // Bia signs in on this computer after Ana left.
  ASSERT_TRUE(primeiro().ler({QStringLiteral("sair_da_conta"), QStringLiteral("menu"), QStringLiteral("Conta e configurações"),
                              QStringLiteral("Meu perfil"), QStringLiteral("entrar"), kOutroEmail, kOutraSenha}))
      << primeiro().relato();
  ASSERT_TRUE(QTest::qWaitFor([&] { return servico->casa(kOutroEmail).first >= 2; }, 30000)) << primeiro().relato();
  const int daAna = servico->casa(kEmail).first;
  ASSERT_TRUE(primeiro().ler({QStringLiteral("fechar_pagina")})) << primeiro().relato();
  const QString fimDaBia = QStringLiteral("O euro subiu um pouco.");
  passos(QStringLiteral("euro"), fimDaBia);
  ASSERT_TRUE(primeiro().conversar(QStringLiteral("E o euro?"), fimDaBia)) << primeiro().relato();
  pedido = ultimoPedido();
  EXPECT_EQ(oferecidas(pedido, cotacao), 1) << QJsonDocument(pedido).toJson().toStdString();
  EXPECT_EQ(oferecidas(pedido, previsao), 1) << QJsonDocument(pedido).toJson().toStdString();
  EXPECT_TRUE(pedido.value(QStringLiteral("resultados")).toArray().contains(QStringLiteral("cotacao: euro")))
      << QJsonDocument(pedido).toJson().toStdString();
  EXPECT_EQ(servico->casa(kOutroEmail).second, 1);
  EXPECT_EQ(servico->casa(kEmail), std::make_pair(daAna, 1));
}

// An automation of the first computer, kept on the account by its sync;
// another device asks through the account for its run now. The first runs
// it once at its next exchange (a start) and confirms it on the account;
// a later start does not run it again.
TEST_F(DadosDaConta, AutomacaoPedidaPorOutroAparelho) {
  const QString id = QStringLiteral("auto-resumo-do-dia");
  // A conversation of the first for the automation's worker to start in.
  ASSERT_TRUE(primeiro().iniciar()) << primeiro().relato();
  ASSERT_TRUE(primeiro().ler({QStringLiteral("entrar"), kEmail, kSenha})) << primeiro().relato();
  const QString ola = QStringLiteral("Olá! Em que posso ajudar?");
  servico->controlar({{QStringLiteral("op"), QStringLiteral("modelo_passos")},
                      {QStringLiteral("passos"), QJsonArray{QJsonObject{{QStringLiteral("texto"), ola}}}}});
  ASSERT_TRUE(primeiro().conversar(QStringLiteral("Oi"), ola)) << primeiro().relato();
  primeiro().fechar();
  const QString dados = raiz.filePath(QStringLiteral("primeiro/dados/Vexora/VexoraZade"));
  QString conversa;
  for (QDirIterator it(dados, {QStringLiteral("*.db")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext() && conversa.isEmpty();) {
    QProcess s;
    s.start(QStringLiteral("sqlite3"), {it.next(), QStringLiteral("SELECT id FROM conversations ORDER BY updated_at DESC LIMIT 1")});
    if (s.waitForFinished(10000)) conversa = QString::fromUtf8(s.readAllStandardOutput()).trimmed();
  }
  ASSERT_FALSE(conversa.isEmpty());

  const QString pasta = QDir(dados).filePath(QStringLiteral("automations"));
  ASSERT_TRUE(QDir().mkpath(pasta));
  const QString arquivo = QDir(pasta).filePath(QStringLiteral("automations.json"));
  {
    // Made on this computer, next due in a week.
    const qint64 agora = QDateTime::currentMSecsSinceEpoch();
    const QJsonObject a{{QStringLiteral("id"), id},
                        {QStringLiteral("titulo"), QStringLiteral("Resumo do dia")},
                        {QStringLiteral("instrucao"), QStringLiteral("Resuma as conversas de hoje.")},
                        {QStringLiteral("conversa_id"), conversa},
                        {QStringLiteral("frequencia"), QStringLiteral("semanalmente")},
                        {QStringLiteral("proxima_execucao"), agora + 7LL * 24 * 3600 * 1000},
                        {QStringLiteral("revisao"), 1}};
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(QJsonObject{{QStringLiteral("automacoes"), QJsonArray{a}}}).toJson());
  }
  const auto naConta = [&]() -> QJsonObject {
    for (const QJsonValue &v : servico->conta().value(QStringLiteral("automacoes")).toArray())
      if (v.toObject().value(QStringLiteral("id")).toString() == id) return v.toObject();
    return {};
  };
  const auto aqui = [&]() -> QJsonObject {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) return {};
    for (const QJsonValue &v : QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("automacoes")).toArray())
      if (v.toObject().value(QStringLiteral("id")).toString() == id) return v.toObject();
    return {};
  };
  const auto execucoesAqui = [&]() -> qint64 {
    const QJsonObject a = aqui();
    return a.isEmpty() ? -1 : a.value(QStringLiteral("execucoes")).toInteger();
  };
  const auto trocas = [&] { return servico->saida.count(QStringLiteral("POST /v1/qb/automacoes/sync 200")); };

  ASSERT_TRUE(primeiro().iniciar()) << primeiro().relato();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !naConta().isEmpty(); }, 30000)) << servico->saida.toStdString();
  EXPECT_FALSE(naConta().value(QStringLiteral("aparelho_id")).toString().isEmpty());
  EXPECT_EQ(execucoesAqui(), 0);
  primeiro().fechar();

  ASSERT_TRUE(servico->controlar({{QStringLiteral("op"), QStringLiteral("automacao_executar_agora")},
                                  {QStringLiteral("email"), kEmail},
                                  {QStringLiteral("id"), id}})
                  .value(QStringLiteral("ok"))
                  .toBool());
  const qint64 pedida = naConta().value(QStringLiteral("executar_agora_em")).toInteger();
  ASSERT_GT(pedida, 0);
  ASSERT_TRUE(primeiro().iniciar()) << primeiro().relato();
  EXPECT_TRUE(QTest::qWaitFor([&] { return naConta().value(QStringLiteral("executar_agora_confirmado_em")).toInteger() >= pedida; },
                              30000))
      << QJsonDocument(naConta()).toJson().toStdString() << primeiro().relato();
  EXPECT_TRUE(QTest::qWaitFor([&] { return execucoesAqui() == 1; }, 10000)) << execucoesAqui();
  // Its worker started in the automation's conversation.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !aqui().value(QStringLiteral("ultima_tarefa_id")).toString().isEmpty(); }, 10000))
      << QJsonDocument(aqui()).toJson().toStdString() << primeiro().relato();
  primeiro().fechar();

  // Asked once, run once: the next start's exchange runs nothing.
  const qsizetype antes = trocas();
  ASSERT_TRUE(primeiro().iniciar()) << primeiro().relato();
  ASSERT_TRUE(QTest::qWaitFor([&] { return trocas() > antes; }, 30000)) << servico->saida.toStdString();
  primeiro().fechar();
  EXPECT_EQ(execucoesAqui(), 1);
  EXPECT_EQ(naConta().value(QStringLiteral("executar_agora_em")).toInteger(), pedida);
}

// A "vexora://conversa/<id>" link given to a second launch: a conversation
// only the account holds is fetched and opened in the running program; once
// another device has deleted it, the same link opens nothing.
TEST_F(DadosDaConta, LinkAbreConversaQueSoAContaTem) {
  ASSERT_TRUE(primeiro().iniciar()) << primeiro().relato();
  ASSERT_TRUE(primeiro().ler({QStringLiteral("entrar"), kEmail, kSenha})) << primeiro().relato();
  // The sign-in's first sync of the conversations and the event stream are
  // done before the account changes, or that sync would bring it.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return servico->saida.contains(QStringLiteral("GET /v1/qb/conversations 200")) &&
           servico->saida.contains(QStringLiteral("GET /v1/qb/conversations/events 200"));
  }, 30000)) << servico->saida.toStdString();
  const QString id = QStringLiteral("3f2b8c1e-4d5a-4e6f-9a7b-1c2d3e4f5a6b");
  const QString pergunta = QStringLiteral("Qual é o ponto da calda de caramelo?");
  const QString resposta = QStringLiteral("Quando fica cor de âmbar, tire do fogo.");
  // Written by another device some time ago: no newer than the change this
  // computer's event stream last saw (revision 0), so neither the stream
  // nor a sync brings it, only a link.
  servico->parar();
  ASSERT_TRUE(servico->mudarConta([&](QJsonObject &c) {
    const qint64 agora = QDateTime::currentSecsSinceEpoch() - 3600;
    const auto mensagem = [&](const char *mid, const char *papel, const QString &texto) {
      return QJsonObject{{QStringLiteral("id"), QString::fromLatin1(mid)}, {QStringLiteral("role"), QString::fromLatin1(papel)},
                         {QStringLiteral("content"), texto}, {QStringLiteral("created_at"), agora}};
    };
    QJsonArray conversas = c.value(QStringLiteral("conversas")).toArray();
    conversas.append(QJsonObject{{QStringLiteral("id"), id},
                                 {QStringLiteral("title"), QStringLiteral("Calda de caramelo")},
                                 {QStringLiteral("model"), QStringLiteral("vexora-zade")},
                                 {QStringLiteral("created_at"), agora},
                                 {QStringLiteral("updated_at"), agora},
                                 {QStringLiteral("pinned"), false},
                                 {QStringLiteral("origem"), QString()},
                                 {QStringLiteral("client_id"), QString()},
                                 {QStringLiteral("revision"), 0},
                                 {QStringLiteral("message_count"), 2},
                                 {QStringLiteral("messages"), QJsonArray{mensagem("m-calda-1", "user", pergunta),
                                                                          mensagem("m-calda-2", "assistant", resposta)}}});
    c[QStringLiteral("conversas")] = conversas;
  }));
  ASSERT_TRUE(servico->iniciar()) << servico->saida.toStdString();
  ASSERT_EQ(servico->pedir(QStringLiteral("GET"), QStringLiteral("/qb/conversations/") + id), 200);
  ASSERT_TRUE(primeiro().ler({QStringLiteral("nao_mostra"), resposta})) << primeiro().relato();

  const auto lancar = [&] {
    Programa outra(raiz.filePath(QStringLiteral("primeiro")), aoLadoDoTeste(VEXORA_PROGRAMA));
    primeiro().a11y.ligar(outra);
    outra.iniciar({QStringLiteral("vexora://conversa/") + id});
    EXPECT_TRUE(QTest::qWaitFor([&] { return outra.processo().state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(outra.processo().exitCode(), 0) << outra.saida.toStdString();
  };
  const qsizetype antes = servico->saida.size();
  lancar();
  ASSERT_TRUE(primeiro().ler({QStringLiteral("aviso"), QStringLiteral("Conversa aberta no Vexora."), QStringLiteral("mostra"),
                              resposta, QStringLiteral("mostra"), pergunta}))
      << primeiro().relato();
  // The stand-in's line may still be on its way through the pipe.
  EXPECT_TRUE(QTest::qWaitFor([&] { return servico->saida.indexOf(QStringLiteral("GET /v1/qb/conversations/") + id, antes) >= 0; },
                              10000))
      << servico->saida.toStdString() << "\n--- desde o link: " << antes;
  foto(primeiro(), QStringLiteral("dados_link_conversa_claro"));

  // Another device deletes it: it goes from here too, and the link then
  // opens nothing.
  ASSERT_EQ(servico->pedir(QStringLiteral("DELETE"), QStringLiteral("/qb/conversations/") + id), 200);
  ASSERT_TRUE(primeiro().ler({QStringLiteral("nao_mostra"), resposta})) << primeiro().relato();
  lancar();
  ASSERT_TRUE(primeiro().ler({QStringLiteral("aviso"), QStringLiteral("Entre na conta que recebeu este link"),
                              QStringLiteral("nao_mostra"), resposta}))
      << primeiro().relato();
}

// The house cloud machine on the long-tasks page: the account names the
// executor stand-in (on this computer) with its token; "Conectar" on
// "Nuvem da casa" registers "Nuvem Quimbo" and asks the machine what it can
// do, and its "Testar conexão" asks again, each call with the token; signed
// out the row offers no connection.
TEST_F(DadosDaConta, NuvemDaCasaNasTarefasLongas) {
  QProcess executor;
  QString doExecutor;
  executor.setProcessChannelMode(QProcess::MergedChannels);
  QObject::connect(&executor, &QProcess::readyRead, [&] { doExecutor += QString::fromUtf8(executor.readAll()); });
  executor.start(aoLadoDoTeste(VEXORA_EXECUTOR_FALSO), {QStringLiteral("--porta"), QStringLiteral("0"), QStringLiteral("--token"),
                                                        QStringLiteral("token-da-nuvem")});
  const QRegularExpression ouvindo(QStringLiteral("ouvindo em (\\S+)"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return ouvindo.match(doExecutor).hasMatch(); }, 15000)) << doExecutor.toStdString();
  const QString endereco = ouvindo.match(doExecutor).captured(1);
  servico->parar();
  ASSERT_TRUE(servico->mudarConta([&](QJsonObject &c) {
    c[QStringLiteral("nuvem")] = QJsonObject{{QStringLiteral("base_url"), endereco},
                                             {QStringLiteral("token"), QStringLiteral("token-da-nuvem")}};
  }));
  ASSERT_TRUE(servico->iniciar()) << servico->saida.toStdString();

  ASSERT_TRUE(primeiro().iniciar()) << primeiro().relato();
  ASSERT_TRUE(primeiro().ler({QStringLiteral("entrar"), kEmail, kSenha, QStringLiteral("tarefas"), QStringLiteral("apertar"),
                              QStringLiteral("Conectar"), QStringLiteral("aviso"), QStringLiteral("Conectado"),
                              QStringLiteral("mostra"), QStringLiteral("Nuvem da casa. Conectada · 127.0.0.1"),
                              QStringLiteral("mostra"), QStringLiteral("Nuvem Quimbo")}))
      << primeiro().relato();
  const qsizetype perguntas = doExecutor.count(QStringLiteral("[executor] capabilities"));
  EXPECT_GE(perguntas, 1) << doExecutor.toStdString();
  fotos(primeiro(), QStringLiteral("dados_tarefas_nuvem"),
        {QStringLiteral("tarefas"), QStringLiteral("focar"), QStringLiteral("Reconectar")});
  ASSERT_TRUE(primeiro().ler({QStringLiteral("menu"), QStringLiteral("Opções: Nuvem Quimbo"), QStringLiteral("Testar conexão"),
                              QStringLiteral("aviso"), QStringLiteral("Conectado")}))
      << primeiro().relato();
  EXPECT_GT(doExecutor.count(QStringLiteral("[executor] capabilities")), perguntas) << doExecutor.toStdString();
  // Signed out, the row offers no connection.
  ASSERT_TRUE(primeiro().ler({QStringLiteral("sair_da_conta"), QStringLiteral("tarefas"), QStringLiteral("mostra"),
                              QStringLiteral("Nuvem da casa"), QStringLiteral("sem_botao"), QStringLiteral("Reconectar"),
                              QStringLiteral("sem_botao"), QStringLiteral("Conectar")}))
      << primeiro().relato();
  // The machine's token is never written to the program's output.
  EXPECT_FALSE(primeiro().p.saida.contains(QStringLiteral("token-da-nuvem")));
  executor.kill();
  executor.waitForFinished(3000);
}
