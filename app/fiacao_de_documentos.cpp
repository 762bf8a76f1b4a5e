#include "app/fiacao_de_documentos.h"

#include "core/conversa/motor_de_turno.h"
#include "core/documentos/documentos.h"
#include "core/documentos/falha_de_formato.h"
#include "core/documentos/notebook_jupyter.h"
#include "core/ferramentas/despachante.h"
#include "core/projetos/casa_vexora.h"
#include "data/banco/db.h"
#include "data/base/console.h"

#include <QCoroFuture>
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
