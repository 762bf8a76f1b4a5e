#pragma once

#include "core/conversa/app_state.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

// The pictures and generated videos of stored messages, over the
// application state: a video job written back by its card, a sensitive
// picture kept privately on this computer, a picture moved to or from the
// account's cloud. Keeps the last failure of those account calls.
class MidiasDaConversa {
public:
  explicit MidiasDaConversa(AppState &estado) : _estado(&estado) {}
  static MidiasDaConversa &instance();

  // Replaces the message's "video_gerado" part of the same job; adds the
  // document copy to a conversation that does not sync with the account,
  // unless a document of its name is there; stores the message; answers it.
  QCoro::Task<Message> atualizarVideoGerado(Message m, ContentPart parte, std::optional<ContentPart> copia);
  // https only: the picture of the conversation's newest answer that names
  // it becomes a private, sensitive image part, out of the answer's text.
  QCoro::Task<bool> salvarImagemSensivel(QString conversaId, QString endereco);
  // The message's picture (its part index) to or from the account's cloud.
  QCoro::Task<bool> alternarNuvemDaImagem(Message m, int indice);

  // The last failure of an account call, as the screens show it.
  std::optional<QString> erro;
  // The private copy of a sensitive picture; tests reach a loopback server.
  std::function<QCoro::Task<std::optional<ImagemSalva>>(QUrl)> baixarImagemPrivada = [](QUrl u) {
    return guardarImagemGerada(std::move(u), true);
  };

private:
  bool falhar(const QString &texto);
  QPointer<AppState> _estado;
};
