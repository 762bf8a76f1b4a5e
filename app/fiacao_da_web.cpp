#include "app/fiacao_da_web.h"

#include "app/aplicativo.h"
#include "app/fiacao_do_zade.h"
#include "core/ferramentas/despachante.h"
#include "core/ferramentas/perguntas_a_pessoa.h"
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

void ligarPerguntas(Aplicativo &a) {
  Aplicativo *ap = &a;
  PerguntasAPessoa::responder() = [ap](PerguntaParaPessoa p) {
    return perguntarAPessoa(ap->arranque(), std::move(p.pergunta), std::move(p.opcoes), p.permitirOutra);
  };
}
