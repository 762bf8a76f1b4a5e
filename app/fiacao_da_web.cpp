#include "app/fiacao_da_web.h"

#include "core/ferramentas/despachante.h"
#include "core/ferramentas/pesquisa_web.h"
#include "data/preferencias/store.h"

#include <QDesktopServices>

void ligarFerramentasDaWeb(Vizinhos::Ferramentas &v, Ferramentas &ferramentas) {
  ferramentas.ganchos.abrirNoAparelho = [](QUrl u) { return QDesktopServices::openUrl(u); };
  v.carregarPesquisaWeb = []() -> QCoro::Task<void> {
    PesquisaWeb::instance().carregar(Store::instance());
    co_return;
  };
  // The chat screens are rebuilt on every change of the list or the choice.
  v.observarPesquisaWeb = [](std::function<void()> aoMudar) {
    QObject::connect(&PesquisaWeb::instance(), &PesquisaWeb::mudou, &PesquisaWeb::instance(),
                     [aoMudar] { aoMudar(); });
  };
  v.temServidorDePesquisaAtivo = [] { return PesquisaWeb::instance().usaServidorPersonalizado(); };
}
