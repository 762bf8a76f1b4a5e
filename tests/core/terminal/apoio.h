#pragma once

#include "support/silencio_de_teste.h"
#include "core/ferramentas/permissoes.h"
#include "core/terminal/pseudo_terminal.h"
#include "core/terminal/terminal.h"
#include "data/preferencias/chaves_conhecidas.h"
#include "../../data/preferencias/store_teste.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <memory>

// A fresh store, permissions and known keys, and a registry over them, with
// the terminals' gates open.
class ComTerminais : public ComStore {
protected:
  void SetUp() override {
    ComStore::SetUp();
    permissoes = std::make_unique<Permissoes>(*store);
    rodar(permissoes->definir(Capacidade::terminalLocal, Permissao::permitir));
    rodar(permissoes->definir(Capacidade::terminalSsh, Permissao::permitir));
    servicos.store = store.get();
    servicos.permissoes = permissoes.get();
    servicos.chaves = &chaves;
    servicos.pastaDeTrabalho = [this] { return pastas.temporaria; };
    servicos.shell = shellLocal();
    temposAntes = Terminal::tempos;
    Terminal::tempos.consulta = std::chrono::milliseconds(20);
    Terminal::tempos.silencio = silencioDeTeste;
    Terminal::tempos.quietudeDaResposta = std::chrono::milliseconds(1000);
    qputenv("PS1", "$ ");
  }
  void TearDown() override {
    Terminal::tempos = temposAntes;
    Terminal::confirmarIdentidade = nullptr;
    Terminal::religarPeloCofre = nullptr;
    Terminal::aoConectarSsh = nullptr;
    ComStore::TearDown();
  }
  // Turns the event loop until `pronto` or `ms` pass.
  template <class F> bool ate(F pronto, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!pronto() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return pronto();
  }
  static QString tela(const Terminal &t) { return t.emulador.ultimasLinhas(t.emulador.linhasDoBuffer()); }

  ServicosDoTerminal servicos;
  ChavesConhecidas chaves;
  std::unique_ptr<Permissoes> permissoes;
  TemposDoTerminal temposAntes;
};
