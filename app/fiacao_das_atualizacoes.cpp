#include "app/fiacao_das_atualizacoes.h"

#include "app/aplicativo.h"
#include "app/binding_do_vexora.h"
#include "core/codigo/metricas_projeto.h"
#include "data/preferencias/store.h"
#include "novidades/updater.h"
#include "ui/config/servicos_dos_ajustes.h"
#include "ui/novidades/estado_da_atualizacao.h"
#include "ui/novidades/novidades_do_vexora.h"
#include "ui/comum/idioma_da_tela.h"

namespace {

const QString kTela = QStringLiteral("qrc:/qt/qml/Vexora/Novidades/AtualizacaoPage.qml");
const QString kNovidades = QStringLiteral("qrc:/qt/qml/Vexora/Novidades/NovidadesPage.qml");

void ligarNovidades(Aplicativo &a) {
  NovidadesDoVexora::Ganchos n;
  n.store = [] { return &Store::instance(); };
  n.siteDaCasa = [] {
    return Store::instance().lerTexto(QStringLiteral("site_da_casa")).value_or(QStringLiteral("https://vexora.ia"));
  };
  n.idioma = [] { return IdiomaDaTela::instance().codigo(); };
  n.emTeste = [] { return rodandoSobTeste(); };
  n.versaoAtual = [] { return ControleDaTela::atual().versao(); };
  n.jaEmUso = [] { return Aplicativo::atual() && Aplicativo::atual()->jaEmUso(); };
  n.abrirPagina = [] { ControleDaTela::atual().abrirPagina(QStringLiteral("novidades")); };
  n.mostrarPopup = [] { ControleDaTela::atual().mostrarNovidades(); };
  NovidadesDoVexora::instance().usar(std::move(n));
  a.novidades.conferirNaAbertura = [](QPointer<QObject> pagina) {
    return NovidadesDoVexora::instance().conferirNaAbertura(pagina);
  };
}

} // namespace

void ligarAtualizacoes(Aplicativo &a) {
  // A composition of its own (the person tests') sets the process's
  // updater before start-up; otherwise it is the build's.
  if (!Updater::configDoProcesso())
    Updater::configDoProcesso() = [] {
      Updater::Config c = Updater::configDoBuild();
      c.versaoAtual = QStringLiteral(VEXORA_VERSAO);
      // The transports reduce the build number modulo 1000; a manifest's
      // codes are not, so comparing with that would find every build from
      // 1000 on older than itself.
      c.buildAtual = QStringLiteral(VEXORA_BUILD).trimmed().toLongLong();
      return c;
    };

  a.ganchos().atualizacoes.ganchosDoAtualizador = [](std::function<bool()> trabalho,
                                                     GanchosDoArranque::Passo antes) {
    Updater &u = Updater::instance();
    u.trabalhoEmAndamento = std::move(trabalho);
    u.antesDaTroca = std::move(antes);
    u.ganchos().espacoLivre = [](QString pasta) { return _espacoLivre(pasta); };
    // The settings' update mark and row follow the updater.
    QObject::connect(&u, &Updater::mudou, &ServicosDosAjustes::instance(), &ServicosDosAjustes::mudou,
                     Qt::UniqueConnection);
  };

  a.atualizacoes.haVersaoMaisNova = [] { return Updater::instance().haVersaoNova(); };
  a.atualizacoes.aoDesenharOZade = [] {
    Updater &u = Updater::instance();
    u.verificarEBaixar();
    u.vigiar();
  };
  a.atualizacoes.aoMudarDePlano = [](bool naFrente) {
    Updater &u = Updater::instance();
    if (naFrente) {
      u.vigiar();
      u.verificarEBaixar();
    } else if (!Store::instance().autoUpdate()) {
      u.pararDeVigiar();
    }
  };
  abrirTelaDaAtualizacaoPelasTelas() = [] {
    if (Aplicativo *ap = Aplicativo::atual()) ap->abrirTelaDaAtualizacao();
  };

  GanchosDosAjustes &g = ServicosDosAjustes::instance().ganchos;
  g.atualizacao.haVersaoNova = [] { return Updater::instance().haVersaoNova(); };
  g.atualizacao.procurar = [] { Updater::instance().verificarEBaixar(true); };
  g.atualizacao.ler = [] {
    const Updater &u = Updater::instance();
    GanchosDosAjustes::LeituraDaAtualizacao l;
    l.nomeDaVersao = u.info ? u.info->versionName : QString();
    l.fase = nomeDe(u.fase);
    l.progresso = u.progresso;
    l.aguardando = u.aguardandoOcioso;
    l.verificadoEm = u.verificadoEm;
    return l;
  };
  g.atualizacao.instalar = [] { Updater::instance().instalar(); };
  g.paginas.atualizacao = [] { return kTela; };
  g.paginas.novidades = [] { return kNovidades; };
  ligarNovidades(a);
}
