#include "app/fiacao_de_documentos.h"

#include "core/conversa/motor_de_turno.h"
#include "core/conversa/app_state.h"
#include "core/documentos/cofre_obsidian.h"
#include "core/documentos/documentos.h"
#include "core/documentos/importador.h"
#include "core/documentos/falha_de_formato.h"
#include "core/documentos/notebook_jupyter.h"
#include "core/ferramentas/catalogo_de_ferramentas.h"
#include "core/ferramentas/despachante.h"
#include "core/ferramentas/permissoes.h"
#include "core/projetos/casa_vexora.h"
#include "data/banco/db.h"
#include "data/base/console.h"
#include "ui/config/servicos_dos_ajustes.h"
#include "ui/documentos/servicos_dos_documentos.h"
#include "ui/raiz/controle_da_tela.h"
#include "core/shell/idioma.h"

#include <QCoroFuture>
#include <QDesktopServices>
#include <QPointer>
#include <QtConcurrent>

#include <stdexcept>

void ligarArquivoLocal(Vizinhos::Documentos &d) {
  // The readable copy in the home folder mirrors what the database holds.
  d.arquivarLocalmente = [](QString conversaId) -> QCoro::Task<void> {
    std::optional<QString> falha;
    try {
      const std::optional<Conversation> c = co_await Db::instance().getConversation(conversaId);
      if (c && !c->segundoPlano) {
        const QList<Message> mensagens = co_await Db::instance().listMessages(conversaId);
        co_await CasaVexora::instance().arquivarConversa(*c, mensagens);
      }
    } catch (const std::exception &e) {
      falha = QString::fromUtf8(e.what());
    }
    if (falha) console::escrever(QStringLiteral("casa-vexora"), QStringLiteral("não arquivei conversa: ") + *falha);
  };
}

void ligarDocumentos(VizinhosDoTurno &turno, Ferramentas &ferramentas) {
  turno.documentoParaOModelo = [](const QString &nome, const QString &texto) {
    return Documentos::paraOModelo(nome, texto);
  };
  turno.lerDocumento = [](QString caminho) -> QCoro::Task<std::optional<QString>> {
    const LeituraDoc r = co_await Documentos::ler(caminho);
    if (!r.ok()) co_return std::nullopt;
    co_return r.texto;
  };
  // A project file is parsed on a worker, as the composer's attachments are:
  // a 20 MiB PDF never holds the window.
  ferramentas.ganchos.lerDocumento = [](QString extensao, QByteArray bytes) -> QCoro::Task<QString> {
    const QFuture<LeituraDoc> f = QtConcurrent::run(
        [](std::pair<QByteArray, QString> arquivo) { return lerDocumentoNoFundo(arquivo); },
        std::pair<QByteArray, QString>(bytes, QStringLiteral("arquivo.") + extensao));
    const LeituraDoc r = co_await f;
    if (!r.ok()) throw std::runtime_error(r.motivo.value_or(Documentos::kSemTexto).toStdString());
    co_return r.texto;
  };
  // A notebook that does not read as one is shown as its plain text.
  ferramentas.ganchos.renderizarNotebook = [](QString texto) -> std::optional<QString> {
    try {
      return NotebookJupyter::ler(texto).renderizar();
    } catch (const FalhaDeFormato &) {
      return std::nullopt;
    }
  };
}

void ligarImportacoes(AppState &a, GanchosDosDocumentos &g) {
  g.estado = []() -> AppState & { return AppState::instance(); };
  g.importador = []() -> const Importador & { return Importador::instance(); };
  g.escolherPasta = [](QString confirmar) -> QCoro::Task<std::optional<QString>> {
    co_return co_await ControleDaTela::atual().escolherPasta(Idioma::instance().texto(QStringLiteral("Pasta do cofre do Obsidian")),
                                                            QString(), confirmar);
  };
  g.abrirNoNavegador = [](const QUrl &endereco) { return QDesktopServices::openUrl(endereco); };
  g.fecharTelas = [] { ControleDaTela::atual().fecharPagina(); };
  ServicosDosAjustes::instance().ganchos.paginas.importar = [] {
    return QStringLiteral("qrc:/qt/qml/Vexora/Documentos/ImportarPage.qml");
  };
  ServicosDosAjustes::instance().ganchos.paginas.biblioteca = [] {
    return QStringLiteral("qrc:/qt/qml/Vexora/Documentos/BibliotecaNoPainel.qml");
  };
  QPointer<AppState> estado(&a);
  a.vizinhos.documentos.sincronizarImportacoesExternas = [estado]() -> QCoro::Task<void> {
    if (!estado) co_return;
    co_await estado->sincronizarImportacoesExternas();
  };
}

void ligarCofreObsidian(AppState &a, VizinhosDoTurno &turno, Ferramentas &ferramentas) {
  CofreObsidian &c = CofreObsidian::instance();
  c.ganchos.gravarPreferencia = [](QString texto) -> QCoro::Task<void> {
    co_await Store::instance().setCofreObsidian(texto);
  };
  c.ganchos.portaNegada = [] { return Permissoes::instance().de(Capacidade::obsidian) == Permissao::negar; };
  c.ganchos.autorizar = [](QString pedido) -> QCoro::Task<bool> {
    co_return co_await Permissoes::instance().autorizar(Capacidade::obsidian, pedido);
  };
  Store *store = &a.store;
  a.vizinhos.documentos.carregarCofreObsidian = [store]() -> QCoro::Task<void> {
    CofreObsidian::instance().carregar(store->cofreObsidian());
    co_return;
  };
  ferramentas.ganchos.obsidianExecutar = [](QString nome, Json argumentos) -> QCoro::Task<Json> {
    const ResultadoDoCofre r = co_await CofreObsidian::instance().executar(nome, std::move(argumentos));
    co_return r.paraDespachante();
  };
  efeitosDeFora().obsidian = [](QString nome) -> std::optional<bool> { return CofreObsidian::escreve(nome); };
  // After the MCP servers' tools; none while no vault is connected or the
  // gate denies.
  auto anteriores = turno.ferramentasExtras;
  turno.ferramentasExtras = [anteriores](const Conversation &conversa) {
    std::vector<FerramentaSpec> r = anteriores ? anteriores(conversa) : std::vector<FerramentaSpec>();
    for (FerramentaSpec &f : CofreObsidian::instance().especs()) r.push_back(std::move(f));
    return r;
  };
}
