// vexora-servico-local: the account service's stand-in as a program, for
// running the client against this computer.
//   vexora-servico-local [--porta N] [--pasta DIR] [--conta e-mail:senha[:nome]]...
// Listens on 127.0.0.1 only. The state lives in DIR/estado.json, written
// whole (to a temporary file, then renamed) after every change. Each request
// gives one console line with its method, path and status: never a body,
// a query or a key.
#include "tools/servico/equipe_falsa.h"
#include "tools/servico/servico_da_conta.h"
#include "tools/servico/administracao_falsa.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>

namespace {

void linha(const QString &t) {
  std::printf("[servico] %s\n", qPrintable(t));
  std::fflush(stdout);
}

// An unreadable state is kept aside and the service starts empty.
void carregar(ServicoDaConta &servico, const QString &arquivo) {
  QFile f(arquivo);
  if (!f.exists()) return;
  QJsonParseError erro{};
  const QJsonDocument doc = f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll(), &erro) : QJsonDocument();
  f.close();
  if (doc.isObject() && servico.restaurar(doc.object())) return;
  const QString aparte = arquivo + QStringLiteral(".ilegivel-") + QString::number(QDateTime::currentSecsSinceEpoch());
  QFile::rename(arquivo, aparte);
  linha(QStringLiteral("estado ilegível guardado em %1; começando vazio").arg(aparte));
}

bool gravar(const ServicoDaConta &servico, const QString &arquivo) {
  QSaveFile f(arquivo);
  if (!f.open(QIODevice::WriteOnly)) return false;
  f.write(QJsonDocument(servico.estado()).toJson(QJsonDocument::Compact));
  return f.commit();
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser args;
  args.setApplicationDescription(QStringLiteral("Stand-in of the account service on 127.0.0.1"));
  args.addHelpOption();
  args.addOption({QStringLiteral("porta"), QStringLiteral("Port on 127.0.0.1 (0: any free)."), QStringLiteral("porta"),
                  QStringLiteral("8765")});
  args.addOption({QStringLiteral("pasta"), QStringLiteral("Folder of the state."), QStringLiteral("pasta")});
  args.addOption({QStringLiteral("conta"), QStringLiteral("An account to have: e-mail:senha[:nome]. Repeatable."),
                  QStringLiteral("conta")});
  args.addOption({QStringLiteral("admin"),
                  QStringLiteral("An administrator account, e-mail:senha[:nome], with the administration's seed."),
                  QStringLiteral("conta")});
  args.addOption({QStringLiteral("contas"), QStringLiteral("Generated accounts the administration lists."),
                  QStringLiteral("n"), QStringLiteral("60")});
  args.addOption({QStringLiteral("equipe"),
                  QStringLiteral("A team of the --conta accounts, the first its owner (kept while the program runs)."),
                  QStringLiteral("nome")});
  args.process(app);

  const QString pasta = args.isSet(QStringLiteral("pasta"))
                            ? args.value(QStringLiteral("pasta"))
                            : QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
                                  .filePath(QStringLiteral("vexora/servico-local"));
  if (!QDir().mkpath(pasta)) {
    linha(QStringLiteral("não consegui criar a pasta %1").arg(pasta));
    return 1;
  }
  const QString arquivo = QDir(pasta).filePath(QStringLiteral("estado.json"));

  ServicoDaConta servico;
  servico.guardarPedidos = false;
  carregar(servico, arquivo);

  QStringList chaves, daEquipe;
  QStringList pedidas = args.values(QStringLiteral("conta"));
  const QStringList admins = args.values(QStringLiteral("admin"));
  pedidas << admins;
  for (const QString &c : std::as_const(pedidas)) {
    const bool admin = admins.contains(c);
    const QStringList partes = c.split(u':');
    if (partes.size() < 2 || !partes[0].contains(u'@') || partes[1].isEmpty()) {
      linha(QStringLiteral("--conta precisa de e-mail:senha[:nome]: %1").arg(partes.value(0)));
      return 2;
    }
    QString chave = servico.chaveDe(partes[0]);
    const bool nova = chave.isEmpty();
    if (nova) {
      chave = servico.criarConta(partes[0], partes[1], partes.mid(2).join(u':'));
      // A device of the account's own, so that its devices page has one to list.
      servico.outroAparelhoRegistraSessao(chave, QStringLiteral("celular"), QStringLiteral("Celular"),
                                          QStringLiteral("android"));
    }
    if (admin) servico.definirPapel(chave, QStringLiteral("admin"));
    daEquipe << servico.idDe(chave);
    chaves << QStringLiteral("conta %1%2: chave %3")
                  .arg(partes[0].trimmed().toLower(), nova ? QString() : QStringLiteral(" (já existia)"), chave);
  }
  if (!gravar(servico, arquivo)) {
    linha(QStringLiteral("não consegui gravar %1").arg(arquivo));
    return 1;
  }
  // What an administrator finds: generated accounts, a charge of each kind
  // and two reports, one awaiting.
  if (!admins.isEmpty()) {
    AdministracaoFalsa &adm = servico.administracao();
    adm.gerarContas(args.value(QStringLiteral("contas")).toInt());
    adm.faturas = QJsonArray{
        QJsonObject{{QStringLiteral("id"), QStringLiteral("f1")}, {QStringLiteral("status"), QStringLiteral("pending")},
                    {QStringLiteral("valor_centavos"), 4990}},
        QJsonObject{{QStringLiteral("id"), QStringLiteral("f2")}, {QStringLiteral("status"), QStringLiteral("PENDING")},
                    {QStringLiteral("valor_centavos"), 990}},
        QJsonObject{{QStringLiteral("id"), QStringLiteral("f3")}, {QStringLiteral("status"), QStringLiteral("paid")},
                    {QStringLiteral("valor_centavos"), 2990}}};
    adm.relatos = QJsonArray{
        QJsonObject{{QStringLiteral("id"), QStringLiteral("r1")}, {QStringLiteral("origem"), QStringLiteral("zade-vexora-ia")}},
        QJsonObject{{QStringLiteral("id"), QStringLiteral("r2")}, {QStringLiteral("origem"), QStringLiteral("zade-vexora-ia")},
                    {QStringLiteral("aprovado"), true}}};
  }
  if (args.isSet(QStringLiteral("equipe")) && !daEquipe.isEmpty()) {
    const QString equipe = servico.equipe().criarEquipe(daEquipe.first(), args.value(QStringLiteral("equipe")));
    for (const QString &id : daEquipe.mid(1)) servico.equipe().adicionarMembro(equipe, id);
    chaves << QStringLiteral("equipe %1: %2").arg(args.value(QStringLiteral("equipe")), equipe);
  }

  // One write per turn of the event loop, however many changes it made.
  QTimer escrita;
  escrita.setSingleShot(true);
  escrita.setInterval(0);
  QObject::connect(&escrita, &QTimer::timeout, &servico, [&] {
    if (!gravar(servico, arquivo)) linha(QStringLiteral("não consegui gravar %1").arg(arquivo));
  });
  QObject::connect(&servico, &ServicoDaConta::estadoMudou, &escrita, qOverload<>(&QTimer::start));
  QObject::connect(&servico, &ServicoDaConta::atendido, &servico,
                   [](const QByteArray &metodo, const QByteArray &caminho, int status) {
                     linha(QString::fromLatin1(metodo + ' ' + caminho + ' ') +
                           (status ? QString::number(status) : QStringLiteral("(sem resposta)")));
                   });

  if (!servico.ouvir(quint16(args.value(QStringLiteral("porta")).toUInt()))) {
    linha(QStringLiteral("não consegui ouvir na porta %1").arg(args.value(QStringLiteral("porta"))));
    return 1;
  }
  // The address last: whoever waits for it has the keys already.
  for (const QString &c : chaves) linha(c);
  linha(QStringLiteral("ouvindo em %1 (estado em %2)").arg(servico.baseUrl(), arquivo));
  const int r = app.exec();
  gravar(servico, arquivo);
  return r;
}
