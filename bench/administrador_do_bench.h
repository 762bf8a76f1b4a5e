#pragma once

// The account stand-in answering from a thread of its own (its writing of
// large answers is not the window's), with one administrator, and the
// program's state signed in as that administrator.
#include "bench/servico_no_fio.h"
#include "core/conversa/app_state.h"

#include <functional>

class AdministradorDoBench {
public:
  // `semear` runs on the stand-in's thread, before its address is read.
  explicit AdministradorDoBench(const std::function<void(ServicoDaConta &)> &semear)
      : _servico([&](ServicoDaConta &s) {
          s.guardarPedidos = false;
          chave = s.criarConta(QStringLiteral("chefe@vexora.example.org"), QStringLiteral("senha"));
          s.definirPapel(chave, QStringLiteral("admin"));
          semear(s);
        }),
        servico(_servico.servico), base(_servico.base) {
    AppState &s = AppState::instance();
    perfil.id = QStringLiteral("conta");
    perfil.baseUrl = base;
    perfil.qbSync = true;
    s.providers = {perfil};
    AppState::chavesDaSessao[perfil.id] = chave;
    QbAccount c;
    c.email = QStringLiteral("chefe@vexora.example.org");
    c.role = QStringLiteral("admin");
    s.conta = c;
  }

  // Declared before the stand-in: written while it starts.
  QString chave;

private:
  ServicoNoFio _servico;

public:
  ServicoDaConta *servico = nullptr;
  QString base;
  ProviderProfile perfil;
};
