#pragma once

#include "core/conversa/sinal.h"
#include "core/conversa/temporizador.h"

#include "data/registros/message.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class AreaIsolada;

// The model's event stream as the session holds it: cancelling it ends the
// subscription.
class EscutaDoStream {
public:
  virtual ~EscutaDoStream() = default;
  virtual QCoro::Task<void> cancelar() = 0;
};

struct ImagemDoServidor {
  bool sensivel = false;
  QUrl url;
};

// A tool call announced by the stream that has not been answered yet.
struct FerramentaAnunciada {
  qint64 aposTexto = 0;
  QString ferramenta;
  QString id;  // "em-curso" for a file being written
  QString rotulo;
};

struct ArquivoEmEscrita {
  QString caminho;
  qint64 caracteres = 0;
};

// The run state of one conversation while a turn answers in it. Lives in
// memory only. `gerando` and `ocupada` are tested and set with no wait in
// between: that is what keeps two turns out of one conversation.
struct SessaoDeConversa {
  bool gerando = false;
  bool ocupada = false;
  std::optional<QString> mensagemId;
  bool cancelada = false;
  std::shared_ptr<EscutaDoStream> escuta;
  std::shared_ptr<Conclusao> conclusao;
  std::unique_ptr<Temporizador> pinturaAgendada;
  std::unique_ptr<Temporizador> persistenciaAgendada;
  CadeiaDeTarefas filaDePersistencia;
  // The last queued save while it still waits its turn; a newer save of the
  // same message replaces its copy instead of queueing another write.
  std::shared_ptr<std::shared_ptr<Message>> gravacaoEsperando = std::make_shared<std::shared_ptr<Message>>();
  QStringList rotulosEmCurso;
  QList<ImagemDoServidor> imagensDoServidor;
  QList<FerramentaAnunciada> ferramentasAnunciadas;
  std::optional<ArquivoEmEscrita> escrevendo;
  bool cortada = false;
  int rodadas = 0;
  std::optional<qint64> custoCentavos;
  std::shared_ptr<Message> viva;
  // Folds the text the stream delivered since the last look into `viva`;
  // whoever reads the live answer (a save, a screen, through `mensagemViva`)
  // calls it first. Empty while no stream is being listened to.
  std::function<void()> atualizarViva;
  // The isolated work area belongs to the projects layer; the session only
  // keeps its handle.
  std::shared_ptr<AreaIsolada> areaIsolada;
  CadeiaDeTarefas inspecaoDaArea;

  bool ocupadaOuGerando() const { return gerando || ocupada; }
};

// Adds an action for every announced call the answer does not show yet.
// `ok` false marks them as not confirmed, with the sentence that says so.
void preservarFerramentasAnunciadas(Message &resposta, const QList<FerramentaAnunciada> &entradas,
                                    bool ok);

// Whether announced calls left unanswered may count as done: only when the
// stream ended normally and nobody stopped it. A stopped turn never saw the
// result, so it cannot claim one.
bool anunciadasConfirmadas(bool streamFalhou, bool cancelada);

// A text part first (when the text is not empty), then every part that is not text.
QList<ContentPart> combinarTextoEMidias(const QString &texto, const QList<ContentPart> &partes);

// A copy that later changes to the live message do not reach; its text is
// shared until either side changes, so taking it costs the same for any length.
Message snapshotDaMensagem(const Message &m);

// The loaded list with the live answer in place of its stored form.
QList<Message> retratoComMensagemViva(const QList<Message> &lista, const Message &viva);

// The answer's text parts without the markdown images that point to these
// links (each part rebuilt as a plain local text part).
void tirarMarkdownDaImagem(Message &resposta, const QStringList &links);
