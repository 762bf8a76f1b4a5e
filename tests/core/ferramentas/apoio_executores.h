#pragma once

// What the external-executor tests share: the test CA and its certificates
// (made once per process by the openssl program), a valid execution request
// and the text of a failure.

#include "core/ferramentas/cliente_executor_externo.h"
#include "tools/executor/executor_falso.h"

#include <QTemporaryDir>
#include <exception>

struct CertificadosDosExecutores {
  QTemporaryDir pasta;
  CertificadosDeTeste bom;        // localhost and 127.0.0.1
  CertificadosDeTeste outroNome;  // another host's name, signed by another CA
};

inline CertificadosDosExecutores &tls() {
  static CertificadosDosExecutores *t = [] {
    auto *t = new CertificadosDosExecutores;
    t->bom = CertificadosDeTeste::gerar(t->pasta.filePath(QStringLiteral("bom")),
                                        {QStringLiteral("DNS:localhost"), QStringLiteral("IP:127.0.0.1")});
    t->outroNome = CertificadosDeTeste::gerar(t->pasta.filePath(QStringLiteral("outro")),
                                              {QStringLiteral("DNS:outra-maquina.exemplo")});
    return t;
  }();
  return *t;
}

inline PedidoExecucaoExterna pedidoDeExecucao(const QString &id = QStringLiteral("exec-001"), qint64 orcamento = 0) {
  PedidoExecucaoExterna p;
  p.id = id;
  p.conversationId = QStringLiteral("c1");
  p.repository = QStringLiteral("https://git.exemplo/equipe/app.git");
  p.revision = QStringLiteral("a1b2c3");
  p.platform = QStringLiteral("linux");
  p.command = QStringLiteral("make test");
  p.budgetCents = orcamento;
  return p;
}

// The message of what `f` threw, empty when it did not.
template <class F> QString falha(F &&f) {
  try {
    f();
  } catch (const std::exception &e) {
    return QString::fromUtf8(e.what());
  }
  return {};
}
