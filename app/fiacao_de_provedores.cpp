#include "app/fiacao_de_provedores.h"

#include "core/conversa/app_state.h"
#include "core/provedores/atualizador_de_provedores.h"
#include "ui/comum/aviso_flutuante.h"
#include "core/ferramentas/busca_em_projeto.h"
#include "core/terminal/terminal.h"
#include "data/base/console.h"
#include "llm/fornecedores/regras_oficiais.h"
#include "llm/fornecedores/runtime_oficial_transport.h"
#include "llm/raciocinio.h"
#include "ui/provedores/atualizacao_dos_provedores.h"
#include "ui/provedores/servicos_dos_provedores.h"

#include <QDesktopServices>

#include <QPointer>
#include <stdexcept>

namespace {

// A fixed command of our own on the connection's exec channel (no terminal,
// no gate: nothing in it comes from the model).
QCoro::Task<QString> executar(QPointer<ClienteSsh> c, QString comando) {
  if (!c) throw std::runtime_error("Sem conexão com o servidor.");
  OpcoesDoExec o;
  o.limite = std::chrono::seconds(15);
  const ResultadoDoExec r = co_await c->executar(comando, o);
  if (r.estourouOTempo) throw std::runtime_error("o servidor não respondeu a tempo");
  if (r.codigo != 0) {
    const QString motivo = QString::fromUtf8(r.erro).trimmed().left(300);
    throw std::runtime_error((motivo.isEmpty() ? QStringLiteral("código %1").arg(r.codigo) : motivo).toStdString());
  }
  co_return QString::fromUtf8(r.saida).trimmed();
}

// The prompt in a new file of the person's private folder on the server: a
// random name made exclusively, in "~/.vexora/tmp" (0700, never a link), so
// no other user of the server reads it or plants a link in its place.
QCoro::Task<std::optional<QString>> gravarPrivado(QPointer<Terminal> t, QByteArray conteudo) {
  if (!t || !t->ssh() || !t->ssh()->arquivos()) co_return std::nullopt;
  QPointer<ClienteSsh> ssh(t->ssh());
  const QString criar = QStringLiteral(
      "umask 077 && d=\"$HOME/.vexora/tmp\" && [ ! -L \"$HOME/.vexora\" ] && [ ! -L \"$d\" ] && mkdir -p \"$d\" && "
      "[ ! -L \"$d\" ] && [ -O \"$d\" ] && chmod 700 \"$d\" && mktemp \"$d/vexora-prompt-XXXXXXXXXXXX\"");
  const QString caminho = co_await executar(ssh, criar);
  if (!caminho.startsWith(QLatin1Char('/')) || !caminho.contains(QLatin1String("/.vexora/tmp/vexora-prompt-")) ||
      caminho.contains(QLatin1Char('\n')))
    throw std::runtime_error("o servidor não criou o arquivo do pedido");
  // Asked again after the wait: the connection may have gone meanwhile.
  ClienteDeArquivos *arquivos = ssh ? ssh->arquivos() : nullptr;
  if (!arquivos) throw std::runtime_error("a conexão com o servidor caiu");
  co_await arquivos->gravarBytes(caminho, conteudo);
  // The transfer writes a new file in its place: private again.
  co_await executar(ssh, QStringLiteral("chmod 600 ") + aspasDeShell(caminho));
  co_return caminho;
}

} // namespace

RuntimeOficialTransport::TerminalDaConversa terminalDaConversa(std::function<Terminal *(QString conversaId)> terminalSsh) {
  RuntimeOficialTransport::TerminalDaConversa t;
  t.sshConectado = [terminalSsh](QString conversa) { return terminalSsh(conversa) != nullptr; };
  t.gravarPrivado = [terminalSsh](QString conversa, QByteArray conteudo) {
    return gravarPrivado(QPointer<Terminal>(terminalSsh(conversa)), std::move(conteudo));
  };
  t.rodar = [terminalSsh](QString conversa, QString comando,
                          QString pasta) -> QCoro::Task<std::optional<SaidaRemota>> {
    QPointer<Terminal> terminal(terminalSsh(conversa));
    if (!terminal) co_return std::nullopt;
    const std::optional<SaidaDoComando> s = co_await terminal->rodar(comando, pasta);
    if (!s) co_return std::nullopt;
    co_return SaidaRemota{s->textoLimpo(), s->codigo};
  };
  return t;
}

void ligarProvedores(Vizinhos &v) {
  std::shared_ptr<RuntimeOficialTransport> oficial = runtimeOficialTransport();
  oficial->terminal = terminalDaConversa([](QString conversa) -> Terminal * {
    Terminal *t = Terminais::instance().existente(conversa);
    return t && t->conectado() && t->destino == Destino::ssh ? t : nullptr;
  });
  fabricasDeTransporte().runtimeOficial = [oficial]() -> std::shared_ptr<LlmTransport> { return oficial; };

  Vizinhos::Provedores &p = v.provedores;
  p.modelosDoProvedor = [](ProviderProfile &perfil, QString chave) { return modelosPeloTransporte(perfil, chave); };
  p.nomeLegivelDeModeloOficial = [](QString modelo) { return nomeLegivelDeModeloOficial(modelo); };
  p.niveisDoRuntimeOficial = [](QString runtime, QString modelo) { return niveisDoRuntimeOficial(runtime, modelo); };
  p.modeloRodouComoPedido = [](QString pedido, QString rodou) { return modeloRodouComoPedido(pedido, rodou); };
  p.registrarModeloQueRodou = [](ProviderProfile &perfil, QString pedido, QString rodou) {
    PerfilDoTransporte t = PerfilDoTransporte::deJson(perfil.toJson());
    if (!RuntimeOficial::registrarModeloQueRodou(t, pedido, rodou)) return false;
    perfil.modelInfo = t.modelInfo;
    return true;
  };
}

void ligarTelasDosProvedores(GanchosDosProvedores &g, std::function<AppState &()> estado) {
  for (const QString &r : RuntimeOficial::definirInstaladoresDoAmbiente(RuntimeOficial::ambienteDoProcesso()))
    console::escrever(QStringLiteral("provedores"), QStringLiteral("endereço recusado: ") + r);
  g.estado = std::move(estado);
  g.abrirEndereco = [](const QUrl &u) { return QDesktopServices::openUrl(u); };
}

void ligarAtualizadorDeProvedores(GanchosDoArranque::Provedores &g) {
  g.iniciar = []() -> QCoro::Task<void> {
    static AtualizadorDeProvedores *atualizador = [] {
      const QString registro = RuntimeOficial::ambienteDoProcesso().value(QStringLiteral("npm_config_registry")).trimmed();
      if (!registro.isEmpty()) RuntimeOficial::enderecos().registroNpm = registro;
      auto *a = new AtualizadorDeProvedores(AppState::instance());
      a->aoAvisar = [](QString texto) { AvisosFlutuantes::instance().passar(texto, 6000); };
      AtualizadorDeProvedores::definirInstancia(a);
      AtualizacaoDosProvedores::instance().ligar(a);
      return a;
    }();
    co_await atualizador->iniciar();
  };
}
