#include "app/fiacao_da_web.h"

#include "app/aplicativo.h"
#include "core/ferramentas/despachante.h"
#include "core/ferramentas/perguntas_a_pessoa.h"
#include "ui/raiz/controle_da_tela.h"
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

void ligarPerguntas(Aplicativo &a, DialogoDePergunta dialogo) {
  Aplicativo *ap = &a;
  PerguntasAPessoa::responder() = [ap, dialogo](PerguntaParaPessoa p) -> QCoro::Task<std::optional<QString>> {
    if (ControleDaTela::atual().fase() != QLatin1String("raiz")) co_return std::nullopt;
    ap->arranque().avisarQuePrecisaDeVoce(p.pergunta);
    const DialogoDePergunta d = dialogo;  // the hook may be replaced while it waits
    const std::optional<QString> r = co_await d(p);
    co_return r;
  };
}
