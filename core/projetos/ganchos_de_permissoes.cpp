/*
 * Holds the one shared set of permission hooks and fills it with defaults that refuse. The asking
 * hooks throw or return false, the value hook says "negar" and the folder checks say no, so a
 * caller that runs before the hooks are replaced is denied. The refusal carries its gate's key,
 * which portaDaRecusa reads back out of a caught exception.
 */
#include "core/projetos/ganchos_de_permissoes.h"

#include <QHash>

QString rotuloDaPorta(const QString &porta) {
  static const QHash<QString, QString> rotulos{
      {QStringLiteral("terminal_local"), QStringLiteral("Terminal deste computador")},
      {QStringLiteral("terminal_ssh"), QStringLiteral("Terminal por SSH")},
      {QStringLiteral("rede_externa"), QStringLiteral("Rede externa em tarefas")},
      {QStringLiteral("navegador"), QStringLiteral("Navegador integrado")},
      {QStringLiteral("aplicativos"), QStringLiteral("Navegador e programas externos")},
      {QStringLiteral("controle_aparelho"), QStringLiteral("Controle do computador e celular")},
      {QStringLiteral("arquivos"), QStringLiteral("Arquivos")},
      {QStringLiteral("controle_remoto"), QStringLiteral("Controle remoto pelo celular")},
      {QStringLiteral("mcp"), QStringLiteral("Ferramentas MCP")},
      {QStringLiteral("agentes"), QStringLiteral("Agentes em segundo plano")},
      {QStringLiteral("obsidian"), QStringLiteral("Notas do Obsidian")},
      {QStringLiteral("mensagens"), QStringLiteral("Mensagens (WhatsApp e outros)")},
  };
  // A key without a label is shown as it is.
  return rotulos.value(porta, porta);
}

// The base is built before the members, so the sentence reads both strings before they are moved
// from.
RecusaDePorta::RecusaDePorta(QString porta_, QString pedido_)
    : std::runtime_error(QString(QStringLiteral("Sem permissão para \"") + pedido_ + QStringLiteral("\": a porta \"") +
                          rotuloDaPorta(porta_) +
                          QStringLiteral("\" recusou (as permissões ainda não foram carregadas)."))
                             .toStdString()),
      porta(std::move(porta_)), pedido(std::move(pedido_)) {}

GanchosDePermissoes::GanchosDePermissoes() {
  exigir = [](QString porta, QString pedido) -> QCoro::Task<void> {
    // The co_return below is not reached but makes the lambda a coroutine: the refusal is kept in
    // the task and thrown when it is awaited, not at the call.
    throw RecusaDePorta(porta, pedido);
    co_return;
  };
  autorizar = [](QString, QString) -> QCoro::Task<bool> { co_return false; };
  confirmar = [](QString porta, QString pedido, QString, QString) -> QCoro::Task<void> {
    throw RecusaDePorta(porta, pedido);
    co_return;
  };
  de = [](QString) { return QStringLiteral("negar"); };
  dentroDaCerca = [](QString) { return false; };
  naPastaPermitida = [](QString) { return false; };
  anotar = [](QString, QString, QString) {};
  portaDaRecusa = [](std::exception_ptr e) -> std::optional<QString> {
    try {
      // Rethrowing is the way to learn the type behind the pointer, so e must hold an exception.
      // Other kinds give no gate.
      std::rethrow_exception(e);
    } catch (const RecusaDePorta &r) {
      return r.porta;
    } catch (...) {
    }
    return std::nullopt;
  };
}

GanchosDePermissoes &ganchosDePermissoes() {
  // Built on first use, with the defaults already in place; assigning to a hook changes it for all
  // callers.
  static GanchosDePermissoes g;
  return g;
}
