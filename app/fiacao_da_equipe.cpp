#include "app/fiacao_da_equipe.h"

#include "app/aplicativo.h"

#include <QClipboard>
#include <QGuiApplication>
#include "equipe/caixa_da_equipe.h"
#include "equipe/equipe_estado.h"
#include "ui/comum/destino_do_aviso.h"
#include "ui/equipe/pagina_da_equipe.h"
#include "ui/equipe/pessoas_na_tela.h"
#include "ui/equipe/sala_na_tela.h"
#include "ui/lista/trilho_do_app.h"
#include "ui/raiz/controle_da_tela.h"

void ligarEquipe(Aplicativo &a) {
  // Sign-out and a change of account reach it through its own listener.
  a.equipe.ligar = []() -> QCoro::Task<void> {
    EquipeEstado::instance().ligar();
    // Its announcements have no receiver until the window's notices take them.
    CaixaDaEquipe::instance().ligar();
    co_return;
  };
  SalaNaTela::ganchos().abrirPagina = [](const QString &chave) { ControleDaTela::atual().abrirPagina(chave); };
  SalaNaTela::ganchos().escolherArquivo = []() -> QCoro::Task<std::optional<QString>> {
    auto escolha = ControleDaTela::atual().escolherArquivos(QStringLiteral("Anexar"));
    const QStringList arquivos = co_await escolha;
    if (arquivos.isEmpty()) co_return std::nullopt;
    co_return arquivos.first();
  };
  SalaNaTela::ganchos().copiar = [](const QString &texto) {
    if (QClipboard *c = QGuiApplication::clipboard()) c->setText(texto);
  };
  PessoasNaTela::copiar() = SalaNaTela::ganchos().copiar;
}

void ligarEquipeNoTrilho(GanchosDoTrilho &g, TrilhoDoApp *trilho) {
  g.vizinhos.equipe = [] {
    const EquipeEstado &e = EquipeEstado::instance();
    return trilho::Presenca{e.visivel, int(std::min<qint64>(e.naoLidas(), 1'000'000))};
  };
  g.destinos.equipe = [] {
    ControleDaTela::atual().abrirPagina(QStringLiteral("equipe"));
    return true;
  };
  if (trilho) QObject::connect(&EquipeEstado::instance(), &EquipeEstado::mudou, trilho, &TrilhoDoApp::atualizar);
}

void ligarEquipeNoDestinoDoAviso(GanchosDoDestinoDoAviso &g) {
  g.telas.abrirEquipe = [](TelaDoAviso t) {
    PaginaDaEquipe::pedirAbertura(t.dados.value(QStringLiteral("equipeId")).toString(),
                                  t.dados.value(QStringLiteral("convite")).toString(),
                                  t.dados.value(QStringLiteral("salaId")).toString());
    ControleDaTela::atual().abrirPagina(QStringLiteral("equipe"));
  };
}
