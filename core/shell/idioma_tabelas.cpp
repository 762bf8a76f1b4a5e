/*
 * Holds the interface texts and the notes to the model as rows of Portuguese, English, Spanish and
 * Japanese, and turns them into one lookup table per target language. The first call to
 * tabelasDeTraducao walks the rows once and files each rendering under its Portuguese text; later
 * calls hand out the same finished tables. Idioma uses them in two ways: to ask whether a language
 * can be shown at all, and to find the rendering of one text. Since the Portuguese text is the
 * key, it must stay identical to the text that the calling code passes in.
 */
#include "core/shell/idioma.h"

namespace {

// One row per Portuguese source text: its English, Spanish and Japanese
// renderings. Each keeps its source's placeholders; an empty rendering
// leaves that table without the row (the text then shows in Portuguese).
struct Linha {
  // The literals fill the four pointers by position, so a row must keep the order Portuguese,
  // English, Spanish, Japanese; two swapped renderings still compile and show the wrong language.
  // All four must be present, with u"" for one that does not exist: a row that ends early leaves
  // the remaining pointers null, and the loop below reads the first character through each of them
  // without a null check. The u prefix makes the literals UTF-16, the form that QString::fromUtf16
  // reads, so accents and Japanese need no conversion from the source's encoding at run time.
  const char16_t *pt, *en, *es, *ja;
};

// Neighbouring literals without a comma between them become one text. Long rows use this to span
// lines, so the space between two words must sit inside one of the pieces, as in u"de um "
// followed by u"servidor". A comma forgotten between two languages joins them in the same way and
// leaves the last pointer null. Keys are compared whole, including case, punctuation and outer
// spaces: "Servidores MCP: esta conversa está ligada a " ends in a space that belongs to it. Names
// in braces, such as {quantidade}, stay in Portuguese in every rendering because the filling code
// looks for that name.
constexpr Linha linhas[] = {
    // Library and formats.
    {u"Imagens", u"Images", u"Imágenes", u"画像"},
    {u"Vídeos", u"Videos", u"Videos", u"動画"},
    {u"Todas as conversas", u"All conversations", u"Todas las conversaciones", u""},
    {u"Na conversa", u"In chat", u"En la conversación", u""},
    {u"Nuvem sem limite", u"Unlimited cloud", u"Nube sin límite", u""},
    {u"Agora há {n} GB livres: feche programas pesados antes de ligar.",
     u"Only {n} GB free right now: close heavy programs before turning it on.",
     u"Ahora hay {n} GB libres: cierra programas pesados antes de activarlo.", u""},
    {u"Nova conversa", u"New chat", u"Nueva conversación", u"新しいチャット"},
    {u"Como o aparelho", u"Same as device", u"Como el dispositivo", u"端末の設定に合わせる"},

    // Sync failures.
    {u"Não consegui falar com o servidor agora. Vou tentar de novo sozinho.",
     u"I couldn't reach the server right now. I'll try again on my own.",
     u"No pude hablar con el servidor ahora. Lo intentaré de nuevo por mi cuenta.",
     u"今はサーバーに接続できませんでした。自動で再試行します。"},
    {u"Sua sessão expirou. Entre de novo na conta para sincronizar.",
     u"Your session expired. Sign in again to sync.",
     u"Tu sesión expiró. Vuelve a iniciar sesión para sincronizar.",
     u"セッションの有効期限が切れました。同期するには再度サインインしてください。"},
    {u"Não consegui terminar a sincronização agora. Vou tentar de novo sozinho.",
     u"I couldn't finish syncing right now. I'll try again on my own.",
     u"No pude terminar la sincronización ahora. Lo intentaré de nuevo por mi cuenta.",
     u"今は同期を完了できませんでした。自動で再試行します。"},

    // Start-up, broken start and the in-screen error view.
    {u"Abrindo o Vexora…", u"Opening Vexora…", u"Abriendo Vexora…", u"Vexora を起動しています…"},
    {u"O app não conseguiu abrir", u"The app couldn't open", u"La app no pudo abrirse",
     u"アプリを開けませんでした"},
    {u"Falhou no arranque, antes de desenhar. O erro está aqui embaixo — mande um print que eu conserto.",
     u"It failed while starting, before drawing anything. The error is below — send a screenshot and I'll fix it.",
     u"Falló al arrancar, antes de dibujar. El error está aquí abajo — manda una captura y lo arreglo.",
     u"起動中、画面を描く前に失敗しました。エラーは下にあります — スクリーンショットを送ってくだされば直します。"},
    {u"Esta parte da tela não conseguiu abrir.", u"This part of the screen couldn't open.",
     u"Esta parte de la pantalla no pudo abrirse.", u"画面のこの部分を開けませんでした。"},
    {u"O Vexora está esperando você", u"Vexora is waiting for you", u"Vexora te está esperando",
     u"Vexora があなたを待っています"},

    // Root view, frame and about.
    {u"Boas-vindas ao Zade Vexora IA", u"Welcome to Zade Vexora IA", u"Te damos la bienvenida a Zade Vexora IA",
     u"Zade Vexora IA へようこそ"},
    {u"Seu espaço de conversa, código e ferramentas de IA.", u"Your space for chat, code and AI tools.",
     u"Tu espacio de conversación, código y herramientas de IA.", u"会話、コード、AI ツールのためのあなたの場所。"},
    {u"Como posso ajudar hoje?", u"How can I help today?", u"¿Cómo puedo ayudarte hoy?",
     u"今日はどんなお手伝いをしましょうか？"},
    {u"Novo chat", u"New chat", u"Nuevo chat", u"新しいチャット"},
    {u"Voltar", u"Back", u"Volver", u"戻る"},
    {u"Ajustes", u"Settings", u"Ajustes", u"設定"},
    {u"Relatar problema", u"Report a problem", u"Informar un problema", u"問題を報告"},
    {u"Sobre", u"About", u"Acerca de", u"このアプリについて"},
    {u"Minimizar", u"Minimize", u"Minimizar", u"最小化"},
    {u"Fechar janela", u"Close window", u"Cerrar ventana", u"ウィンドウを閉じる"},
    {u"Fechar", u"Close", u"Cerrar", u"閉じる"},
    {u"Fechar página", u"Close page", u"Cerrar página", u"ページを閉じる"},
    {u"Versão", u"Version", u"Versión", u"バージョン"},
    {u"Uso e limites", u"Usage and limits", u"Uso y límites", u"使用量と上限"},
    {u"Atualização", u"Update", u"Actualización", u"アップデート"},

    // Exit.
    {u"Sair do Vexora?", u"Quit Vexora?", u"¿Salir de Vexora?", u"Vexora を終了しますか？"},
    {u"Sair do Vexora", u"Quit Vexora", u"Salir de Vexora", u"Vexora を終了"},
    {u"Continuar trabalhando", u"Keep working", u"Seguir trabajando", u"作業を続ける"},
    {u"Você tem 1 chat trabalhando agora.", u"You have 1 chat working right now.",
     u"Tienes 1 chat trabajando ahora.", u"現在 1 件のチャットが作業中です。"},
    {u"Você tem {quantidade} chats trabalhando agora.", u"You have {quantidade} chats working right now.",
     u"Tienes {quantidade} chats trabajando ahora.", u"現在 {quantidade} 件のチャットが作業中です。"},
    {u"Se sair, as respostas e ferramentas em execução serão interrompidas. Realmente deseja fechar o Vexora?",
     u"If you quit, the answers and tools that are running will be stopped. Do you really want to close Vexora?",
     u"Si sales, las respuestas y herramientas en ejecución se interrumpirán. ¿De verdad quieres cerrar Vexora?",
     u"終了すると、実行中の回答とツールは中断されます。本当に Vexora を閉じますか？"},

    // Tray.
    {u"Abrir", u"Open", u"Abrir", u"開く"},
    {u"Conectado", u"Connected", u"Conectado", u"接続済み"},
    {u"conta conectada", u"account connected", u"cuenta conectada", u"アカウント接続済み"},
    {u"modo local, sem conta", u"local mode, no account", u"modo local, sin cuenta", u"ローカルモード（アカウントなし）"},
    {u"Plano", u"Plan", u"Plan", u"プラン"},
    {u"Hoje", u"Today", u"Hoy", u"今日"},
    {u"tokens", u"tokens", u"tokens", u"トークン"},
    {u"sem limite", u"no limit", u"sin límite", u"上限なし"},
    {u"mil", u"k", u"mil", u"千"},
    {u"mi", u"M", u"M", u"百万"},

    // Launch links and pairing.
    {u"Conversa aberta no Vexora.", u"Conversation opened in Vexora.", u"Conversación abierta en Vexora.",
     u"Vexora で会話を開きました。"},
    {u"Entre na conta que recebeu este link para abrir a conversa.",
     u"Sign in to the account that received this link to open the conversation.",
     u"Inicia sesión en la cuenta que recibió este enlace para abrir la conversación.",
     u"会話を開くには、このリンクを受け取ったアカウントでサインインしてください。"},
    {u"Este computador foi autorizado para a conversa.", u"This computer was authorized for the conversation.",
     u"Este ordenador fue autorizado para la conversación.", u"このコンピューターは会話に対して承認されました。"},
    {u"Não foi possível autorizar. Confirme a conta e o computador escolhidos.",
     u"Couldn't authorize. Check the chosen account and computer.",
     u"No fue posible autorizar. Confirma la cuenta y el ordenador elegidos.",
     u"承認できませんでした。選んだアカウントとコンピューターを確認してください。"},
    {u"Autorizar executor?", u"Authorize executor?", u"¿Autorizar ejecutor?", u"実行エージェントを承認しますか？"},
    {u"Autorizar", u"Authorize", u"Autorizar", u"承認"},
    {u"Cancelar", u"Cancel", u"Cancelar", u"キャンセル"},
    {u"Um executor externo pede para trabalhar na conversa “{titulo}”. Autorizar este computador?",
     u"An external executor asks to work in the conversation “{titulo}”. Authorize this computer?",
     u"Un ejecutor externo pide trabajar en la conversación «{titulo}». ¿Autorizar este ordenador?",
     u"外部の実行エージェントが会話「{titulo}」での作業を求めています。このコンピューターを承認しますか？"},

    // Why a conversation cannot run.
    {u"Nenhum modelo configurado.", u"No model configured.", u"Ningún modelo configurado.",
     u"モデルが設定されていません。"},
    {u"Escolha um provedor de IA para começar.", u"Choose an AI provider to get started.",
     u"Elige un proveedor de IA para empezar.", u"始めるには AI プロバイダーを選んでください。"},
    {u"Configurar", u"Set up", u"Configurar", u"設定する"},
    {u"Reconectando sua conta…", u"Reconnecting your account…", u"Reconectando tu cuenta…",
     u"アカウントに再接続しています…"},
    {u"Restaurando o login da última sessão. Aguarde um instante.",
     u"Restoring the sign-in from your last session. Just a moment.",
     u"Restaurando el inicio de sesión de la última sesión. Espera un momento.",
     u"前回のセッションのログインを復元しています。少々お待ちください。"},
    {u"Não conectado à sua conta Vexora.", u"Not connected to your Vexora account.",
     u"No conectado a tu cuenta Vexora.", u"Vexora アカウントに接続していません。"},
    {u"Entre na conta para o chat e o histórico voltarem.", u"Sign in to get your chat and history back.",
     u"Inicia sesión para recuperar el chat y el historial.", u"サインインするとチャットと履歴が戻ります。"},
    {u"Entrar", u"Sign in", u"Iniciar sesión", u"サインイン"},
    {u"Escolha a pasta do projeto.", u"Choose the project folder.", u"Elige la carpeta del proyecto.",
     u"プロジェクトのフォルダーを選んでください。"},
    {u"No modo código a IA mexe em arquivos — ela precisa saber onde. Pode ser uma pasta deste aparelho, de um "
     u"servidor por SSH ou de outro aparelho seu.",
     u"In code mode the AI works on files — it needs to know where. It can be a folder on this device, on a "
     u"server over SSH or on another device of yours.",
     u"En el modo código la IA trabaja con archivos — necesita saber dónde. Puede ser una carpeta de este "
     u"dispositivo, de un servidor por SSH o de otro dispositivo tuyo.",
     u"コードモードでは AI がファイルを操作するため、場所を知る必要があります。この端末、SSH 経由のサーバー、"
     u"またはあなたの別の端末のフォルダーを指定できます。"},
    {u"Escolher pasta", u"Choose folder", u"Elegir carpeta", u"フォルダーを選ぶ"},
    {u"Reconectando com", u"Reconnecting to", u"Reconectando con", u"再接続中："},
    {u"Abrindo uma nova sessão SSH. Isso pode levar até 15 segundos.",
     u"Opening a new SSH session. This can take up to 15 seconds.",
     u"Abriendo una nueva sesión SSH. Esto puede tardar hasta 15 segundos.",
     u"新しい SSH セッションを開いています。最大 15 秒かかることがあります。"},
    {u"Reconectando sozinho com", u"Reconnecting on my own to", u"Reconectando por mi cuenta con",
     u"自動で再接続中："},
    {u"Sem conexão com", u"No connection to", u"Sin conexión con", u"接続なし："},
    {u"Reconectar", u"Reconnect", u"Reconectar", u"再接続"},
    {u"Sem ligação com", u"Not linked to", u"Sin enlace con", u"リンクなし："},
    {u"Peça o código de novo no aparelho que está compartilhando.",
     u"Ask for the code again on the device that is sharing.",
     u"Pide el código de nuevo en el dispositivo que está compartiendo.",
     u"共有している端末でもう一度コードを取得してください。"},
    {u"Entre na conta Vexora para usar a pesquisa automática da casa.",
     u"Sign in to your Vexora account to use Vexora's automatic search.",
     u"Inicia sesión en la cuenta Vexora para usar la búsqueda automática de la casa.",
     u"Vexora の自動検索を使うには Vexora アカウントにサインインしてください。"},
    {u"A conta Vexora precisa ser reconectada.", u"The Vexora account needs to be reconnected.",
     u"Hay que volver a conectar la cuenta Vexora.", u"Vexora アカウントの再接続が必要です。"},
    {u"Esta conversa trabalha nesse servidor. Estou tentando reconectar sozinho — se quiser não esperar, use o "
     u"botão.",
     u"This conversation works on that server. I'm trying to reconnect on my own — if you'd rather not wait, use "
     u"the button.",
     u"Esta conversación trabaja en ese servidor. Estoy intentando reconectar por mi cuenta — si no quieres "
     u"esperar, usa el botón.",
     u"この会話はそのサーバーで作業しています。自動で再接続を試みています — 待ちたくない場合はボタンを使ってください。"},
    {u"Esta conversa trabalha nesse servidor. Corrija o motivo e reconecte para continuar.",
     u"This conversation works on that server. Fix the cause and reconnect to continue.",
     u"Esta conversación trabaja en ese servidor. Corrige el motivo y reconecta para continuar.",
     u"この会話はそのサーバーで作業しています。原因を直してから再接続して続けてください。"},
    {u"Motivo da falha:", u"Reason for the failure:", u"Motivo del fallo:", u"失敗の理由："},

    // Answers that failed.
    {u"A resposta falhou. Toque em tentar de novo.", u"The answer failed. Tap try again.",
     u"La respuesta falló. Toca en intentar de nuevo.", u"回答に失敗しました。「もう一度」をタップしてください。"},
    {u"O modelo não conseguiu responder desta vez. Tente de novo.", u"The model couldn't answer this time. Try again.",
     u"El modelo no pudo responder esta vez. Inténtalo de nuevo.", u"今回はモデルが回答できませんでした。もう一度お試しください。"},
    {u"Este motor ainda não concluiu a homologação Code neste ambiente. Abra Ajustes → Provedores, toque em "
     u"Testar e conclua as seis provas antes de alterar projetos.",
     u"This engine hasn't finished the Code qualification in this environment yet. Open Settings → Providers, tap "
     u"Test and complete the six checks before changing projects.",
     u"Este motor aún no terminó la homologación Code en este entorno. Abre Ajustes → Proveedores, toca en Probar "
     u"y completa las seis pruebas antes de modificar proyectos.",
     u"このエンジンはこの環境で Code の認定をまだ終えていません。設定 → プロバイダーを開き、「テスト」をタップして、"
     u"プロジェクトを変更する前に 6 つのチェックを完了してください。"},
    {u"A resposta demorou demais e foi encerrada. Tente de novo.", u"The answer took too long and was stopped. Try again.",
     u"La respuesta tardó demasiado y se cerró. Inténtalo de nuevo.", u"回答に時間がかかりすぎたため終了しました。もう一度お試しください。"},
    {u"Sem conexão com o servidor agora. Tente de novo em instantes.",
     u"No connection to the server right now. Try again in a moment.",
     u"Sin conexión con el servidor ahora. Inténtalo de nuevo en un momento.",
     u"現在サーバーに接続できません。少し待ってからもう一度お試しください。"},
    {u"Não consegui responder agora. Tente de novo; se continuar, fale com o suporte.",
     u"I couldn't answer right now. Try again; if it keeps happening, contact support.",
     u"No pude responder ahora. Inténtalo de nuevo; si continúa, habla con soporte.",
     u"今は回答できませんでした。もう一度お試しください。続く場合はサポートにご連絡ください。"},
    {u"A ferramenta foi iniciada, mas o resultado não chegou ao aplicativo.",
     u"The tool was started, but its result never reached the app.",
     u"La herramienta se inició, pero el resultado no llegó a la aplicación.",
     u"ツールは開始されましたが、結果がアプリに届きませんでした。"},

    // Local engine and MCP servers.
    {u"IA local desligada — continuando em {nome}.", u"Local AI off — continuing on {nome}.",
     u"IA local apagada — continuando en {nome}.", u"ローカル AI はオフです — {nome} で続けます。"},
    {u"IA local desligada — continuando no Vexora.", u"Local AI off — continuing on Vexora.",
     u"IA local apagada — continuando en Vexora.", u"ローカル AI はオフです — Vexora で続けます。"},
    {u"A IA local está desligada. Escolha outro modelo no topo da conversa.",
     u"Local AI is off. Choose another model at the top of the conversation.",
     u"La IA local está apagada. Elige otro modelo en la parte superior de la conversación.",
     u"ローカル AI はオフです。会話の上部で別のモデルを選んでください。"},
    {u"A QB usa somente as ferramentas próprias dela. Abra um chat novo para usar MCP externo.",
     u"QB uses only its own tools. Open a new chat to use an external MCP.",
     u"La QB usa solo sus propias herramientas. Abre un chat nuevo para usar un MCP externo.",
     u"QB は自身のツールだけを使います。外部の MCP を使うには新しいチャットを開いてください。"},
    {u"Ative este servidor MCP em Habilidades antes de usá-lo.", u"Turn on this MCP server in Skills before using it.",
     u"Activa este servidor MCP en Habilidades antes de usarlo.", u"使う前に「スキル」でこの MCP サーバーをオンにしてください。"},
    {u"Este MCP foi instalado como processo em outro computador. Abra a conversa naquele computador para usá-lo.",
     u"This MCP was installed as a process on another computer. Open the conversation on that computer to use it.",
     u"Este MCP se instaló como proceso en otro ordenador. Abre la conversación en ese ordenador para usarlo.",
     u"この MCP は別のコンピューターにプロセスとしてインストールされています。使うにはそのコンピューターで会話を開いてください。"},
    {u"Este MCP não pode ser usado junto de servidor remoto. Altere a compatibilidade dele em Habilidades.",
     u"This MCP can't be used together with a remote server. Change its compatibility in Skills.",
     u"Este MCP no se puede usar junto con un servidor remoto. Cambia su compatibilidad en Habilidades.",
     u"この MCP はリモートサーバーと一緒には使えません。「スキル」で互換性を変更してください。"},
    {u"Este MCP não pode ser usado junto de projeto local. Altere a compatibilidade dele em Habilidades.",
     u"This MCP can't be used together with a local project. Change its compatibility in Skills.",
     u"Este MCP no se puede usar junto con un proyecto local. Cambia su compatibilidad en Habilidades.",
     u"この MCP はローカルプロジェクトと一緒には使えません。「スキル」で互換性を変更してください。"},
    {u"Este MCP ficou fixo nesta conversa. Para usar outro, abra uma nova conversa.",
     u"This MCP is fixed to this conversation. To use another one, open a new conversation.",
     u"Este MCP quedó fijo en esta conversación. Para usar otro, abre una conversación nueva.",
     u"この MCP はこの会話に固定されています。別の MCP を使うには新しい会話を開いてください。"},
    {u"Esta conversa está ligada a", u"This conversation is linked to", u"Esta conversación está vinculada a",
     u"この会話の接続先："},
    {u"Para usar outro MCP, abra uma nova conversa.", u"To use another MCP, open a new conversation.",
     u"Para usar otro MCP, abre una conversación nueva.", u"別の MCP を使うには新しい会話を開いてください。"},

    // Instructions to the model about MCP servers, in the person's language.
    {u"Servidores MCP: esta conversa está ligada a ", u"MCP servers: this conversation is linked to ",
     u"Servidores MCP: esta conversación está vinculada a ", u"MCP サーバー：この会話の接続先は "},
    {u"Cada ferramenta MCP age somente no servidor que aparece no nome dela. Resultados anteriores de uma "
     u"ferramenta mcp__<servidor>__ pertencem àquele servidor; nunca atribua a um servidor o que veio de outro.",
     u"Each MCP tool acts only on the server that appears in its name. Earlier results of an mcp__<servidor>__ tool "
     u"belong to that server; never attribute to one server what came from another.",
     u"Cada herramienta MCP actúa solo en el servidor que aparece en su nombre. Los resultados anteriores de una "
     u"herramienta mcp__<servidor>__ pertenecen a ese servidor; nunca atribuyas a un servidor lo que vino de otro.",
     u"各 MCP ツールは、その名前に含まれるサーバーだけで動作します。mcp__<servidor>__ ツールの以前の結果はそのサーバーの"
     u"ものです。別のサーバーから来たものを、あるサーバーのものとして扱わないでください。"},
    {u"Estes servidores são fixos nesta conversa. Não existe outro servidor MCP aqui: se a pessoa pedir para agir "
     u"em outra máquina ou sistema, explique que é preciso abrir uma nova conversa com aquele MCP.",
     u"These servers are fixed to this conversation. There is no other MCP server here: if the person asks to act "
     u"on another machine or system, explain that a new conversation with that MCP has to be opened.",
     u"Estos servidores son fijos en esta conversación. No hay otro servidor MCP aquí: si la persona pide actuar en "
     u"otra máquina o sistema, explica que hay que abrir una conversación nueva con ese MCP.",
     u"これらのサーバーはこの会話に固定されています。ここに他の MCP サーバーはありません。別のマシンやシステムでの操作を"
     u"求められたら、その MCP で新しい会話を開く必要があると説明してください。"},

    // The turn: notes to the model and failures of a turn.
    {u"Durante um trabalho longo, mantenha a pessoa informada somente quando o plano, um achado importante ou o próximo passo mudar. Cada atualização pública deve ter de uma a três frases, em linguagem humana. Não despeje comandos, saídas, contexto interno, raciocínio oculto nem repita o diário: a interface já guarda os detalhes técnicos na sanfona. Na resposta final, comece pelo resultado e resuma objetivamente o que mudou, como foi verificado e o que ainda falta.",
     u"During long work, keep the person informed only when the plan, an important finding or the next step changes. Each public update should be one to three sentences, in human language. Do not dump commands, outputs, internal context or hidden reasoning, and do not repeat the journal: the interface already keeps the technical details in the accordion. In the final answer, start with the result and summarise objectively what changed, how it was verified and what is still missing.",
     u"Durante un trabajo largo, mantén a la persona informada solo cuando cambien el plan, un hallazgo importante o el próximo paso. Cada actualización pública debe tener de una a tres frases, en lenguaje humano. No vuelques comandos, salidas, contexto interno ni razonamiento oculto, ni repitas el diario: la interfaz ya guarda los detalles técnicos en el acordeón. En la respuesta final, empieza por el resultado y resume objetivamente qué cambió, cómo se verificó y qué falta.",
     u"長い作業の間は、計画・重要な発見・次の手順が変わったときだけ相手に知らせてください。公開の更新は人の言葉で1〜3文にします。コマンド、出力、内部コンテキスト、隠れた推論を流し込まず、記録を繰り返さないでください。技術的な詳細はインターフェースのアコーディオンに保存されています。最終回答では結果から始め、何が変わったか、どう確認したか、何が残っているかを簡潔にまとめてください。"},
    {u"Quando entregar um texto pronto para a pessoa reutilizar — mensagem, e-mail, carta, tradução ou rascunho — coloque somente a versão final num bloco cercado text; não use esse bloco para explicações nem para código. A interface permite editar e copiar esse bloco.",
     u"When you deliver a ready text for the person to reuse — message, email, letter, translation or draft — put only the final version in a fenced text block; do not use that block for explanations or code. The interface lets the person edit and copy that block.",
     u"Cuando entregues un texto listo para que la persona lo reutilice — mensaje, correo, carta, traducción o borrador — pon solo la versión final en un bloque cercado text; no uses ese bloque para explicaciones ni para código. La interfaz permite editar y copiar ese bloque.",
     u"相手が再利用できる完成した文章(メッセージ、メール、手紙、翻訳、下書き)を渡すときは、最終版だけを text のフェンスブロックに入れてください。そのブロックを説明やコードに使わないでください。インターフェースでそのブロックを編集・コピーできます。"},
    {u"Memória: o que você sabe sobre esta pessoa entre conversas é a memória do Vexora, guardada na conta dela e visível na tela Memória do perfil, onde ela pode editar ou apagar cada lembrança. No computador, as instruções permanentes ficam no arquivo VEXORA.md da pasta .vexora (a da pessoa e a de cada projeto). Não aponte arquivos de outros programas como a sua memória e nunca invente nome de usuário, pasta ou caminho que não tenha aparecido nesta conversa.",
     u"Memory: what you know about this person across conversations is Vexora's memory, kept in their account and visible on the profile's Memory screen, where they can edit or delete each memory. On the computer, permanent instructions live in the VEXORA.md file of the .vexora folder (the person's and each project's). Do not point to other programs' files as your memory, and never invent a user name, folder or path that has not appeared in this conversation.",
     u"Memoria: lo que sabes de esta persona entre conversaciones es la memoria de Vexora, guardada en su cuenta y visible en la pantalla Memoria del perfil, donde puede editar o borrar cada recuerdo. En el ordenador, las instrucciones permanentes están en el archivo VEXORA.md de la carpeta .vexora (la de la persona y la de cada proyecto). No señales archivos de otros programas como tu memoria y nunca inventes un nombre de usuario, carpeta o ruta que no haya aparecido en esta conversación.",
     u"メモリー:会話をまたいでこの人について知っていることは Vexora のメモリーで、本人のアカウントに保存され、プロフィールの「メモリー」画面で見たり、一つずつ編集・削除したりできます。パソコンでは、恒久的な指示は .vexora フォルダー(本人用と各プロジェクト用)の VEXORA.md ファイルにあります。ほかのプログラムのファイルを自分のメモリーとして示さず、この会話に出てこなかったユーザー名、フォルダー、パスを決して作り出さないでください。"},
    {u"Você está rodando no cliente oficial deste provedor, dentro da pasta de trabalho já selecionada. Use as ferramentas nativas do próprio cliente para ler, editar e testar; não procure ferramentas do Vexora nem peça outro plugin. Execute a tarefa até obter uma verificação real e só então conclua.",
     u"You are running in this provider's official client, inside the work folder already selected. Use the client's own native tools to read, edit and test; do not look for Vexora tools or ask for another plugin. Carry out the task until you have a real verification, and only then conclude.",
     u"Estás ejecutándote en el cliente oficial de este proveedor, dentro de la carpeta de trabajo ya seleccionada. Usa las herramientas nativas del propio cliente para leer, editar y probar; no busques herramientas de Vexora ni pidas otro plugin. Ejecuta la tarea hasta obtener una verificación real y solo entonces concluye.",
     u"あなたはこのプロバイダーの公式クライアントで、選択済みの作業フォルダー内で動いています。読み取り・編集・テストにはクライアント自身のネイティブツールを使い、Vexora のツールを探したり別のプラグインを求めたりしないでください。実際の検証が得られるまでタスクを実行し、それから完了してください。"},
    {u"O motor ou a API não disponibilizou ferramentas de código.", u"The engine or the API offered no coding tools.",
     u"El motor o la API no ofreció herramientas de código.", u"エンジンまたは API がコーディング用ツールを提供しませんでした。"},
    {u"Uma ferramenta parou de responder. O que já chegou está salvo — você pode retomar do último ponto seguro.",
     u"A tool stopped responding. What already arrived is saved — you can resume from the last safe point.",
     u"Una herramienta dejó de responder. Lo que ya llegó está guardado — puedes retomar desde el último punto seguro.",
     u"ツールが応答しなくなりました。届いた分は保存されています — 最後の安全な地点から再開できます。"},
    {u"formato não suportado", u"unsupported format", u"formato no compatible", u"未対応の形式"},
    {u"Documento anexado", u"Attached document", u"Documento adjunto", u"添付ドキュメント"},
    {u"o aplicativo não conseguiu ler este arquivo", u"the app could not read this file",
     u"la aplicación no pudo leer este archivo", u"アプリはこのファイルを読み取れませんでした"},
    {u"Diga isso a quem perguntou em vez de adivinhar o conteúdo.",
     u"Tell the person who asked instead of guessing the content.",
     u"Díselo a quien preguntó en lugar de adivinar el contenido.", u"内容を推測せず、質問した人にそう伝えてください。"},
    {u"Continuando automaticamente com outro motor", u"Continuing automatically with another engine",
     u"Continuando automáticamente con otro motor", u"別のエンジンで自動的に続行しています"},
    {u"A finalização local não foi persistida por completo.", u"The local finish was not fully saved.",
     u"La finalización local no se guardó por completo.", u"ローカルでの仕上げが完全には保存されませんでした。"},

    // Tool loop.
    {u"Revendo o que falhou e continuando automaticamente…",
     u"Reviewing what failed and continuing automatically…",
     u"Revisando lo que falló y continuando automáticamente…",
     u"失敗した内容を確認して自動で続行しています…"},

    // Message view.
    {u"A fazer", u"To do", u"Por hacer", u"未完了"},
    {u"Feito", u"Done", u"Hecho", u"完了"},
    {u"A pesquisa na internet não está liberada nesta conversa.", u"Web search is not enabled in this chat.", u"La búsqueda en internet no está habilitada en esta conversación.", u"このチャットではウェブ検索が許可されていません。"},
    {u"Este provedor não está configurado para pesquisar na internet.", u"This provider is not set up to search the web.", u"Este proveedor no está configurado para buscar en internet.", u"このプロバイダーはウェブ検索用に設定されていません。"},
    {u"Habilite essa capacidade nas configurações para continuar.", u"Turn this on in settings to continue.", u"Activa esa capacidad en la configuración para continuar.", u"続けるには設定でこの機能を有効にしてください。"},
    {u"Se você quiser, ative aqui e eu continuo esta pesquisa para você.", u"If you like, turn it on here and I'll carry on with this search for you.", u"Si quieres, actívala aquí y continúo esta búsqueda por ti.", u"よろしければここで有効にしてください。検索を続けます。"},
    {u"Ativar e pesquisar", u"Turn on and search", u"Activar y buscar", u"有効にして検索"},
    {u"Abrir no navegador", u"Open in browser", u"Abrir en el navegador", u"ブラウザで開く"},
    {u"Copiar link", u"Copy link", u"Copiar enlace", u"リンクをコピー"},
    {u"Confira o endereço antes de abrir.", u"Check the address before opening it.", u"Revisa la dirección antes de abrirla.", u"開く前にアドレスを確認してください。"},
    {u"Link copiado", u"Link copied", u"Enlace copiado", u"リンクをコピーしました"},
    {u"Não consegui abrir este link.", u"I couldn't open this link.", u"No pude abrir este enlace.", u"このリンクを開けませんでした。"},
    {u"Não consegui abrir o navegador. Link copiado.", u"I couldn't open the browser. Link copied.", u"No pude abrir el navegador. Enlace copiado.", u"ブラウザを開けませんでした。リンクをコピーしました。"},
    {u"Adicionar créditos", u"Add credits", u"Añadir créditos", u"クレジットを追加"},
    {u"Apagar mensagem", u"Delete message", u"Eliminar mensaje", u"メッセージを削除"},
    {u"Apagar mensagem?", u"Delete message?", u"¿Eliminar mensaje?", u"メッセージを削除しますか？"},
    {u"Esta mensagem sai da conversa e não volta.", u"This message leaves the chat for good.", u"Este mensaje sale de la conversación y no vuelve.", u"このメッセージはチャットから削除され、元に戻せません。"},
    {u"Apagar", u"Delete", u"Eliminar", u"削除"},
    {u"Assistente", u"Assistant", u"Asistente", u"アシスタント"},
    {u"Copiar", u"Copy", u"Copiar", u"コピー"},
    {u"Copiar texto", u"Copy text", u"Copiar texto", u"テキストをコピー"},
    {u"Copiar código", u"Copy code", u"Copiar código", u"コードをコピー"},
    {u"Copiado", u"Copied", u"Copiado", u"コピーしました"},
    {u"Código copiado", u"Code copied", u"Código copiado", u"コードをコピーしました"},
    {u"Texto copiado", u"Text copied", u"Texto copiado", u"テキストをコピーしました"},
    {u"Desfazer", u"Undo", u"Deshacer", u"元に戻す"},
    {u"Refazer", u"Redo", u"Rehacer", u"やり直す"},
    {u"Editar", u"Edit", u"Editar", u"編集"},
    {u"Editar e reenviar", u"Edit and resend", u"Editar y reenviar", u"編集して再送信"},
    {u"Salvar", u"Save", u"Guardar", u"保存"},
    {u"Texto do bloco", u"Block text", u"Texto del bloque", u"ブロックのテキスト"},
    {u"Não consegui salvar a edição", u"I couldn't save the edit", u"No pude guardar la edición", u"編集を保存できませんでした"},
    {u"Gostei", u"Good answer", u"Me gustó", u"良い回答"},
    {u"Não gostei", u"Bad answer", u"No me gustó", u"良くない回答"},
    {u"Por que esta resposta não ajudou?", u"Why wasn't this answer helpful?", u"¿Por qué no ayudó esta respuesta?", u"この回答が役に立たなかった理由は？"},
    {u"Nenhum texto da conversa, código, arquivo ou caminho será enviado.", u"No chat text, code, file or path will be sent.", u"No se enviará ningún texto de la conversación, código, archivo ni ruta.", u"チャットのテキスト、コード、ファイル、パスは送信されません。"},
    {u"Incorreta", u"Incorrect", u"Incorrecta", u"不正確"},
    {u"Não seguiu o pedido", u"Didn't follow the request", u"No siguió la solicitud", u"依頼に従っていない"},
    {u"Travou ou repetiu", u"Got stuck or repeated itself", u"Se trabó o se repitió", u"止まった・繰り返した"},
    {u"Ferramentas falharam", u"Tools failed", u"Las herramientas fallaron", u"ツールが失敗した"},
    {u"Confusa ou incompleta", u"Confusing or incomplete", u"Confusa o incompleta", u"分かりにくい・不完全"},
    {u"Ofensiva ou inadequada", u"Offensive or inappropriate", u"Ofensiva o inapropiada", u"攻撃的・不適切"},
    {u"Enviar sem motivo", u"Send without a reason", u"Enviar sin motivo", u"理由なしで送信"},
    {u"Avaliação salva. Obrigado por ajudar a melhorar.", u"Rating saved. Thanks for helping us improve.", u"Valoración guardada. Gracias por ayudar a mejorar.", u"評価を保存しました。改善へのご協力ありがとうございます。"},
    {u"Imagem", u"Image", u"Imagen", u"画像"},
    {u"Interromper", u"Stop", u"Detener", u"停止"},
    {u"Interrompido por você.", u"Stopped by you.", u"Interrumpido por ti.", u"あなたが停止しました。"},
    {u"Mais", u"More", u"Más", u"その他"},
    {u"Mídia excluída", u"Media deleted", u"Medio eliminado", u"削除されたメディア"},
    {u"Mídias excluídas", u"Media deleted", u"Medios eliminados", u"削除されたメディア"},
    {u"Não consegui abrir a prévia", u"I couldn't open the preview", u"No pude abrir la vista previa", u"プレビューを開けませんでした"},
    {u"Regenerar", u"Regenerate", u"Regenerar", u"再生成"},
    {u"Regenerar resposta", u"Regenerate answer", u"Regenerar respuesta", u"回答を再生成"},
    {u"Ver no navegador", u"View in browser", u"Ver en el navegador", u"ブラウザで表示"},
    {u"Você", u"You", u"Tú", u"あなた"},
    {u"conversa resumida até aqui", u"chat summarised up to here", u"conversación resumida hasta aquí", u"ここまでの会話を要約"},
    {u"modelo", u"model", u"modelo", u"モデル"},
    {u"raciocínio", u"reasoning", u"razonamiento", u"推論"},
    {u"tokens de saída", u"output tokens", u"tokens de salida", u"出力トークン"},
    {u"quase lá", u"almost there", u"casi listo", u"もうすぐ"},
    {u"Gerando a imagem", u"Generating the image", u"Generando la imagen", u"画像を生成中"},
    {u"Editando a imagem", u"Editing the image", u"Editando la imagen", u"画像を編集中"},
    {u"Gerando o modelo 3D", u"Generating the 3D model", u"Generando el modelo 3D", u"3Dモデルを生成中"},
    {u"Gerando o PDF", u"Generating the PDF", u"Generando el PDF", u"PDFを生成中"},
    {u"Preparando o vídeo", u"Preparing the video", u"Preparando el video", u"動画を準備中"},
};

} // namespace

// The outer key is the language code and the inner key the Portuguese text. Idioma::temTabela
// checks only the outer key, so a language counts as available as soon as its entry exists,
// however few rows it holds; Idioma::texto then searches the inner table and falls back to the
// source. Portuguese has no entry here on purpose, since its texts need no lookup. A further
// language takes a new pointer in Linha, a rendering in each row, an entry and an insert below,
// and a choice in Idioma::opcoes so that the person can pick it.
const QHash<QString, QHash<QString, QString>> &tabelasDeTraducao() {
  // The lambda runs only when control first passes here, and the language guarantees that this
  // happens once even if several threads arrive together; the others wait for it to finish. The
  // first lookup therefore pays for copying all the rows, and later ones pay only for the search.
  // Being const, the tables do not change after this point, so they can be read from several
  // threads without a lock. Building on first use also lets the code run correctly when a static
  // object elsewhere asks for a text before main, because it does not depend on the order in which
  // files are initialised.
  static const QHash<QString, QHash<QString, QString>> tabelas = [] {
    // Inside this lambda the name `t` is the map being filled and hides the free function t() that
    // idioma.h declares, so a text cannot be translated here by calling it. Doing so through
    // Idioma would also be wrong in substance: the lookup would come back to this function while
    // its static is still being built, which the language does not allow. The map is an ordinary
    // local, changeable until the return, and becomes read-only once it has been handed to the
    // static.
    QHash<QString, QHash<QString, QString>> t;
    // The codes must be spelled exactly as the rest of the class produces them: lower case, two
    // letters, without a region. Idioma::aplicar reduces a device name such as "en-GB" to its
    // language and lower-cases the code, which gives "en", and then asks for that key; an entry
    // named "en-GB" or "EN" would never be found that way. The same spelling is listed in
    // Idioma::opcoes and is what the preference stores, so changing a code here would make a
    // stored choice fall back to Portuguese.
    auto &en = t[QStringLiteral("en")];
    // One Spanish table serves all regions, because the region is dropped before the lookup:
    // "es-MX" and "es-ES" both arrive here as "es". The renderings should therefore read well in
    // more than one country.
    auto &es = t[QStringLiteral("es")];
    // A device set to "ja-JP" reaches this table as "ja". The entry is created before any row is
    // read, so Japanese stays selectable even if many of its renderings are still to be written;
    // the gaps show in Portuguese one by one, and the language as a whole is not withdrawn.
    auto &ja = t[QStringLiteral("ja")];
    // The rows are taken in the order they are written, and QHash::insert replaces the value of a
    // key that is already there. If the same Portuguese text stood in two rows, the later one
    // would win in each language for which it has a rendering, while an earlier rendering would
    // survive where the later is empty. Apart from that case the order and the grouping of the
    // rows have no effect. Different sources may share a rendering, as "Nova conversa" and "Novo
    // chat" both give "New chat", because the tables are searched only from Portuguese.
    for (const Linha &l : linhas) {
      // fromUtf16 without a length reads up to the terminating zero and copies the characters, so
      // the key does not point into the literal. The text is taken as it stands: nothing trims it,
      // changes its case or normalises its accents. An "ã" typed as a letter plus a combining mark
      // looks the same on screen but is a different key from the single character, and the lookup
      // would then quietly return Portuguese. One QString serves the three inserts below, which
      // share its data instead of copying the characters again.
      const QString fonte = QString::fromUtf16(l.pt);
      // The test looks at the first character, which in an empty literal is the terminating zero.
      // It matters because Idioma::texto returns its fallback only when the key is absent: an
      // empty rendering that had been inserted would count as found, and the label would appear
      // blank. With the row left out, value(fonte, fonte) gives the source back. For a filled row,
      // "Voltar" is stored with "Back", so the button shows "Back" in English.
      if (*l.en) en.insert(fonte, QString::fromUtf16(l.en));
      // Each language is tested on its own, so a missing rendering in one does not hold back the
      // others. A Spanish text equal to its source, such as "Cancelar" or "Minimizar", is stored
      // all the same; the result on screen is the same as the fallback, but the row records that
      // the Spanish text was chosen and not forgotten.
      if (*l.es) es.insert(fonte, QString::fromUtf16(l.es));
      // Japanese word order differs, so a placeholder may stand elsewhere in the sentence: "IA
      // local desligada — continuando em {nome}." has {nome} near its end, while the rendering
      // goes on after it. Code that fills the text must replace the name and not count on its
      // position. Fragments that end before a name, such as "Sem conexão com", are rendered with a
      // closing full-width colon, so they read as a label in front of whatever follows.
      if (*l.ja) ja.insert(fonte, QString::fromUtf16(l.ja));
    }
    // Ends the filling stage: the map passes into the const static, and the three references
    // above, which belong to this lambda, are not used again. Anything that must change the tables
    // has to happen before this line.
    return t;
  }();
  // The caller gets a reference to the one shared object and copies nothing. Idioma::texto relies
  // on this: it calls the function twice, once for constFind and once for constEnd, and the two
  // iterators may be compared only because both come from the same map. Returning by value would
  // break that comparison and leave the found iterator pointing into a temporary. The reference
  // stays valid until static objects are destroyed at exit.
  return tabelas;
}
