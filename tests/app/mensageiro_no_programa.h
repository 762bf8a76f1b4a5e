#pragma once
// The messenger's program tests start alike: Ana's inbox accounts on the
// account stand-in run as its own process, the theme of the run stored, the
// accessibility bus with the desktop's credential vault, the program on it
// and Ana signed in through its sign-in screen by the reader.
#include "programa.h"
#include "servico_local.h"
#include "data/preferencias/cofre_seguro.h"
#include "data/preferencias/store.h"
#include "support/rodar.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <functional>
#include <optional>

// The value a reader printed as "prefixo: chave: JSON", the first time.
inline QJsonValue lidoPeloLeitor(const QString &saida, const QString &prefixo, const QString &chave) {
  const QRegularExpression linha(
      QStringLiteral("^%1: %2: (.*)$").arg(QRegularExpression::escape(prefixo), QRegularExpression::escape(chave)),
      QRegularExpression::MultilineOption);
  const QRegularExpressionMatch m = linha.match(saida);
  return m.hasMatch() ? QJsonDocument::fromJson("[" + m.captured(1).toUtf8() + "]").array().first() : QJsonValue();
}

inline QStringList textos(const QJsonValue &v) {
  QStringList r;
  for (const QJsonValue &x : v.toArray()) r << x.toString();
  return r;
}

class MensageiroNoPrograma : public ProgramaReal {
protected:
  inline static const QString kAna = QStringLiteral("ana@exemplo.test"), kSenhaAna = QStringLiteral("segredo-bom-1");

  // `tema` "claro" or "escuro" is stored before the start (empty leaves the
  // store untouched); `antes` readies the stand-in before the program starts.
  void entrar(const QJsonArray &contas, const QString &tema = {}, const std::function<void(ServicoLocal &)> &antes = {}) {
    if (!BarramentoAcessivel::existe() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
      GTEST_SKIP() << "sem at-spi2-core, python3-pyatspi, xdotool, gnome-keyring ou sqlite3";
    servico.emplace(raiz.filePath(QStringLiteral("servico")), QStringList{kAna + u':' + kSenhaAna + QStringLiteral(":Ana")});
    ASSERT_FALSE(servico->base.isEmpty()) << servico->saida.toStdString();
    servico->contas(kAna, contas);
    if (!tema.isEmpty()) {
      Store store(raiz.filePath(QStringLiteral("dados/Vexora/VexoraZade")), std::make_shared<CofreEmMemoria>());
      rodar(store.init());
      rodar(store.setThemeMode(tema == u"escuro" ? ThemeMode::dark : ThemeMode::light));
      rodar(store.gravado());
    }
    if (antes) antes(*servico);
    a11y.emplace();
    ASSERT_TRUE(a11y->pronto);
    ASSERT_TRUE(a11y->abrirCofre(raiz.filePath(QStringLiteral("cofre"))));
    a11y->env.insert(QStringLiteral("VEXORA_CAPTURA"), QFileInfo(aoLadoDoTeste(VEXORA_CAPTURA)).absoluteFilePath());
    ASSERT_NO_FATAL_FAILURE(iniciarPrograma());
    const QString r = a11y->rodarScript(aoLadoDoTeste(VEXORA_LEITOR_MENSAGENS), {QStringLiteral("entrar"), pid, kAna, kSenhaAna}, 60000);
    ASSERT_TRUE(r.contains(QStringLiteral("mensagens: ok"))) << r.toStdString() << p->saida.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return servico->aparelhos(kAna).size() == 1; }, 30000)) << servico->saida.toStdString();
  }

  // A run of the program in the test's folders, drawn (a running one is
  // ended first: a restart).
  void iniciarPrograma() {
    p.reset();
    p.emplace(raiz.path(), aoLadoDoTeste(VEXORA_PROGRAMA));
    a11y->ligar(*p);
    p->definir(QStringLiteral("VEXORA_SERVICO"), servico->base);
    for (auto it = ambiente.cbegin(); it != ambiente.cend(); ++it) p->definir(it.key(), it.value());
    p->iniciar();
    ASSERT_TRUE(p->esperar(QStringLiteral("[arranque] raiz desenhada"))) << p->saida.toStdString();
    pid = QString::number(p->processo().processId());
  }

  // The messenger's database of the signed-in account.
  QString bancoDeMensagens() {
    QDirIterator it(raiz.path(), {QStringLiteral("*.db")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
      if (const QString f = it.next(); f.contains(QStringLiteral("/mensagens/"))) return f;
    return {};
  }

  // Variables of the program's environment beyond the fixture's own.
  QHash<QString, QString> ambiente;
  // Declared in this order so that the program ends first and the stand-in last.
  std::optional<ServicoLocal> servico;
  std::optional<BarramentoAcessivel> a11y;
  std::optional<Programa> p;
  QString pid;
};
