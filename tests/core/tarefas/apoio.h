/*
 * Builds the task service and what it depends on anew for each test, on top of the folders and
 * preference store of ComStore. servicos gives Tarefas raw pointers to objects the fixture owns,
 * so these are made before criar runs and have to outlive the task store. A second call to criar
 * replaces the store over the same folder and keeps the rest, which shows what was persisted.
 * Other helpers wait on the event loop, read the log back or look for processes in /proc, so they
 * depend on Linux.
 */
#pragma once

// A fresh task store over the test's folders, with its own preferences,
// permissions, terminals, log and a clock the test moves.

#include "../../data/preferencias/store_teste.h"
#include "core/ferramentas/permissoes.h"
#include "core/tarefas/tarefas.h"
#include "core/terminal/terminal.h"
#include "data/arquivos/log_local.h"
#include "data/preferencias/chaves_conhecidas.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <memory>

class ComTarefas : public ComStore {
protected:
  void SetUp() override {
    ComStore::SetUp();
    permissoes = std::make_unique<Permissoes>(*store);
    rodar(permissoes->definir(Capacidade::terminalLocal, Permissao::permitir));
    rodar(permissoes->definir(Capacidade::terminalSsh, Permissao::permitir));
    ServicosDoTerminal st;
    st.store = store.get();
    st.permissoes = permissoes.get();
    st.chaves = &chaves;
    st.pastaDeTrabalho = [this] { return pastas.temporaria; };
    terminais = std::make_unique<Terminais>(st);
    log = std::make_unique<LogLocal>(pastas.suporte + QStringLiteral("/logs"));
    criar();
  }
  void TearDown() override {
    // Tasks are stopped while the terminals and preferences they use still exist, and the task
    // store goes before ComStore takes down its own part. The check allows for a test that has
    // already reset it.
    if (tarefas) rodar(tarefas->pararTudo());
    tarefas.reset();
    ComStore::TearDown();
  }
  Tarefas::Servicos servicos() {
    Tarefas::Servicos s;
    s.raiz = pastas.suporte + QStringLiteral("/tasks");
    s.store = store.get();
    s.permissoes = permissoes.get();
    s.terminais = terminais.get();
    s.log = log.get();
    // Every reading moves the clock past every period: each tick measures.
    s.agora = [this] { return relogio += passo; };
    s.tique = std::chrono::milliseconds(100);
    s.tiqueRemoto = std::chrono::milliseconds(150);
    // Without a hook the answer is 2^40, which is 1 TiB in bytes. espaco is looked up at each
    // call, so a test can set or change it after criar.
    s.espacoLivre = [this](QString c) { return espaco ? espaco(c) : std::optional<qint64>(qint64(1) << 40); };
    return s;
  }
  // A fresh store over the same folder, as after a restart.
  void criar() {
    // The new store is built before the assignment destroys the old one. Both exist for a moment
    // unless the test resets tarefas first.
    tarefas = std::make_unique<Tarefas>(servicos());
    tarefas->aoConcluirTarefa = [this](const Tarefa &t) { concluidas << t.id; };
  }
  Tarefa iniciar(const QString &comando, const QString &titulo = {}) {
    return rodar(tarefas->iniciar(comando, QStringLiteral("c1"), titulo));
  }
  // Waits (by events, with a loaded machine's margin) until the task leaves
  // "rodando".
  const Tarefa *ateTerminar(const QString &id, int ms = 90000) {
    (void)QTest::qWaitFor([&] {
      const Tarefa *t = tarefas->porId(id);
      return !t || t->estado != EstadoTarefa::rodando;
    }, ms);
    // After a timeout this returns the task still running, and null for an unknown id, so callers
    // check both.
    return tarefas->porId(id);
  }
  QString linhasDoLog() {
    log->esvaziar();
    QFile f(pastas.suporte + QStringLiteral("/logs/vexora.jsonl"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  // A process that ended but was not yet collected by its parent keeps its /proc entry, hence the
  // second test.
  static bool vivo(qint64 pid) { return QFile::exists(QStringLiteral("/proc/") + QString::number(pid)) && !zumbi(pid); }
  static bool zumbi(qint64 pid) {
    QFile f(QStringLiteral("/proc/") + QString::number(pid) + QStringLiteral("/stat"));
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray s = f.readAll();
    // The command name stands in parentheses and may contain some itself, so the state letter is
    // looked for after the last one: in "12 (a) b) Z 1" that gives Z.
    return s.mid(s.lastIndexOf(')') + 2, 1) == "Z";
  }
  // The pids of the processes whose command line holds `marca`.
  static QList<qint64> comMarca(const QByteArray &marca) {
    QList<qint64> r;
    for (const QString &n : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      bool ok = false;
      const qint64 pid = n.toLongLong(&ok);
      if (!ok) continue;
      QFile f(QStringLiteral("/proc/") + n + QStringLiteral("/cmdline"));
      // Arguments are separated by zero bytes in cmdline. Turning them into spaces lets marca span
      // more than one argument.
      if (f.open(QIODevice::ReadOnly) && f.readAll().replace('\0', ' ').contains(marca) && !zumbi(pid)) r << pid;
    }
    return r;
  }

  std::unique_ptr<Permissoes> permissoes;
  ChavesConhecidas chaves;
  std::unique_ptr<Terminais> terminais;
  std::unique_ptr<LogLocal> log;
  std::unique_ptr<Tarefas> tarefas;
  std::function<std::optional<qint64>(QString)> espaco;
  // agora adds passo before it returns, so the first reading is 1700000011000.
  qint64 relogio = 1700000000000;
  qint64 passo = 11000;
  QStringList concluidas;
};
