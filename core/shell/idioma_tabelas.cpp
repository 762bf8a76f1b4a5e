#include "core/shell/idioma.h"

// The tables grow with the screens; each row keeps its source's placeholders.
const QHash<QString, QHash<QString, QString>> &tabelasDeTraducao() {
  static const QHash<QString, QHash<QString, QString>> tabelas = {
      {QStringLiteral("en"),
       {
           {QStringLiteral("Imagens"), QStringLiteral("Images")},
           {QStringLiteral("Vídeos"), QStringLiteral("Videos")},
           {QStringLiteral("Todas as conversas"), QStringLiteral("All conversations")},
           {QStringLiteral("Na conversa"), QStringLiteral("In chat")},
           {QStringLiteral("Nuvem sem limite"), QStringLiteral("Unlimited cloud")},
           {QStringLiteral("Agora há {n} GB livres: feche programas pesados antes de ligar."),
            QStringLiteral("Only {n} GB free right now: close heavy programs before turning it on.")},
           {QStringLiteral("Nova conversa"), QStringLiteral("New chat")},
           {QStringLiteral("Como o aparelho"), QStringLiteral("Same as device")},
           {QStringLiteral("Não consegui falar com o servidor agora. Vou tentar de novo sozinho."),
            QStringLiteral("I couldn't reach the server right now. I'll try again on my own.")},
           {QStringLiteral("Sua sessão expirou. Entre de novo na conta para sincronizar."),
            QStringLiteral("Your session expired. Sign in again to sync.")},
           {QStringLiteral("Não consegui terminar a sincronização agora. Vou tentar de novo sozinho."),
            QStringLiteral("I couldn't finish syncing right now. I'll try again on my own.")},
       }},
      {QStringLiteral("es"),
       {
           {QStringLiteral("Imagens"), QStringLiteral("Imágenes")},
           {QStringLiteral("Vídeos"), QStringLiteral("Videos")},
           {QStringLiteral("Todas as conversas"), QStringLiteral("Todas las conversaciones")},
           {QStringLiteral("Na conversa"), QStringLiteral("En la conversación")},
           {QStringLiteral("Nuvem sem limite"), QStringLiteral("Nube sin límite")},
           {QStringLiteral("Agora há {n} GB livres: feche programas pesados antes de ligar."),
            QStringLiteral("Ahora hay {n} GB libres: cierra programas pesados antes de activarlo.")},
           {QStringLiteral("Nova conversa"), QStringLiteral("Nueva conversación")},
           {QStringLiteral("Como o aparelho"), QStringLiteral("Como el dispositivo")},
           {QStringLiteral("Não consegui falar com o servidor agora. Vou tentar de novo sozinho."),
            QStringLiteral("No pude hablar con el servidor ahora. Lo intentaré de nuevo por mi cuenta.")},
           {QStringLiteral("Sua sessão expirou. Entre de novo na conta para sincronizar."),
            QStringLiteral("Tu sesión expiró. Vuelve a iniciar sesión para sincronizar.")},
           {QStringLiteral("Não consegui terminar a sincronização agora. Vou tentar de novo sozinho."),
            QStringLiteral("No pude terminar la sincronización ahora. Lo intentaré de nuevo por mi cuenta.")},
       }},
      {QStringLiteral("ja"),
       {
           {QStringLiteral("Imagens"), QStringLiteral("画像")},
           {QStringLiteral("Vídeos"), QStringLiteral("動画")},
           {QStringLiteral("Nova conversa"), QStringLiteral("新しいチャット")},
           {QStringLiteral("Como o aparelho"), QStringLiteral("端末の設定に合わせる")},
           {QStringLiteral("Não consegui falar com o servidor agora. Vou tentar de novo sozinho."),
            QStringLiteral("今はサーバーに接続できませんでした。自動で再試行します。")},
           {QStringLiteral("Sua sessão expirou. Entre de novo na conta para sincronizar."),
            QStringLiteral("セッションの有効期限が切れました。同期するには再度サインインしてください。")},
           {QStringLiteral("Não consegui terminar a sincronização agora. Vou tentar de novo sozinho."),
            QStringLiteral("今は同期を完了できませんでした。自動で再試行します。")},
       }},
  };
  return tabelas;
}
