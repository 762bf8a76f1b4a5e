/*
 * Turns fixed tables of Portuguese text into lists of maps that a view reads by key. Each list
 * method walks its own static table in order, so the order of the rows is the order of the result.
 * Keys, icons and platform names are copied as they stand, sentences are translated, and tags are
 * translated unless they count as names. Translation happens during the call and no result is
 * kept, so after a change of language the lists must be asked for again.
 */
#include "ui/config/paginas_de_leitura.h"

#include "core/shell/idioma.h"
#include "llm/llm_transport.h"

namespace {

// Copies a UTF-16 literal into a QString. No length is passed, so the text is read up to its
// terminating zero, which a u"" literal always has.
QString s(const char16_t *t) { return QString::fromUtf16(t); }
// The Portuguese sentence itself is what Idioma is asked for. Changing even one letter of it in a
// table changes the lookup, so an edit there has to be matched wherever the translations are kept.
QString tr_(const char16_t *x) { return Idioma::instance().texto(s(x)); }

// Tags that are names stay as they are.
QString tag(const QString &x) {
  // Built once, on the first call. The match is exact and minds the case: "streaming" is found,
  // "Streaming" would not be.
  static const QStringList nomes{"SQLite", "HTTPS", "MCP", "streaming", "vexora.ide.v1", "Android SDK", "WebView2",
                                 "libsecret", "Keychain", "iOS SDK", "React", "Next.js"};
  // Three tests keep a tag untranslated: "libsecret" is in the list, "C++/Win32" has a slash, and
  // "Qt Quick / C++ AOT" has a slash and also starts with Qt. "backup local" passes none of them
  // and goes to Idioma, and so does "Kotlin", which is not listed. A new tag that needs
  // translating must therefore not contain a slash.
  return nomes.contains(x) || x.contains(u'/') || x.startsWith(u"Qt") ? x : Idioma::instance().texto(x);
}

} // namespace

QString PaginasDeLeitura::versao() { return versaoDoApp(); }

QVariantList PaginasDeLeitura::recursos() {
  // Rows are filled by position and the five members share one type, so two swapped columns would
  // still compile and only show up as wrong text on the page.
  struct R {
    const char16_t *id, *titulo, *descricao, *caminho, *icone;
  };
  // The table holds pointers to literals, which last as long as the program, so no QString is
  // built until the rows are read below. The icone column is passed on untouched and may be a
  // plain character, as the "@" of the "mencao" row is.
  static const R tabela[] = {
      {u"nuvem", u"Rodar na nuvem da casa",
       u"Compila e testa no servidor da Quimbo, sem depender do seu computador ficar ligado. Cada tarefa roda isolada, com limite de CPU e tempo.",
       u"Tarefas longas → Nuvem da casa → Conectar", u"nuvem"},
      {u"comandos", u"Comandos salvos",
       u"A instrução que você repete todo dia vira /nome. Guardada no projeto, ela vale para o time inteiro.",
       u"Ajustes → Comandos salvos", u"raio"},
      {u"mencao", u"Citar arquivo com @",
       u"Digite @ no meio da mensagem e escolha um arquivo ou uma classe do projeto, em vez de escrever o caminho de cabeça.",
       u"No próprio chat, com um projeto aberto", u"@"},
      {u"loja", u"Loja de plugins",
       u"Instala servidores MCP e automações de terceiros. Você vê autor, versão e permissões antes, e nada entra ligado.",
       u"Personalizar → Plugins", u"extensao"},
      {u"git", u"O agente fecha no Git",
       u"Além de escrever o código, ele cria a branch, registra o commit, envia e abre o pull request. Nunca na branch principal.",
       u"Peça no chat, com um projeto aberto", u"ramo"},
      {u"missoes", u"Missões longas",
       u"Trabalho que leva horas continua de onde parou, com checkpoint e histórico do que foi feito.", u"Tarefas longas",
       u"tarefas"},
      {u"equipes", u"Equipe de agentes",
       u"Divide um trabalho grande entre agentes com escopo e orçamento próprios, e acompanha cada um.",
       u"Perfis de agentes", u"robo"},
      {u"revisao", u"Revisão que propõe correção",
       u"No pull request, o Vexora aponta o defeito e propõe o conserto — testado numa cópia antes de virar sugestão.",
       u"GitHub Actions, no seu repositório", u"certo"},
  };
  // A fresh list for each call. For the "comandos" row, id and icone stay "comandos" and "raio" in
  // any language, while titulo, descricao and caminho go through tr_; a view can compare the first
  // two but not the others.
  QVariantList r;
  for (const R &x : tabela)
    r << QVariantMap{{QStringLiteral("id"), s(x.id)},           {QStringLiteral("titulo"), tr_(x.titulo)},
                     {QStringLiteral("descricao"), tr_(x.descricao)}, {QStringLiteral("caminho"), tr_(x.caminho)},
                     {QStringLiteral("icone"), s(x.icone)}};
  return r;
}

QVariantList PaginasDeLeitura::plataformas() {
  // tags is only a view of an array that the compiler creates for the braces. Those arrays live as
  // long as the static table that is initialised with them; assigning a temporary list to tags
  // later would leave it pointing at nothing.
  struct P {
    const char16_t *plataforma, *nome, *icone, *canal, *runtime, *limites;
    std::initializer_list<const char16_t *> tags;
  };
  // The plataforma column is a key, not a label: it is compared below with plataformaAtual() and
  // with "macos" and "ios". Renaming one there would silently lose the row its mark or its
  // warning, while nome can change freely.
  static const P tabela[] = {
      {u"android", u"Android", u"celular", u"Canal obrigatório",
       u"Aplicativo Qt Quick compilado para Android, com ponte em Kotlin e o Android SDK para notificações, atualização, trabalho em segundo plano e acessibilidade.",
       u"Não executa CLI nem terminal de desktop. Pastas, comandos e ferramentas incompatíveis exigem um Desk, remote ou executor pareado.",
       {u"Qt Quick / C++ AOT", u"Kotlin", u"Android SDK"}},
      {u"windows", u"Windows", u"computador", u"Canal obrigatório",
       u"Aplicativo Qt Quick compilado para Windows, com runner Win32 nativo, PowerShell ou CMD e WebView2 sob demanda para o navegador embutido.",
       u"Terminal, Git, SSH e pastas locais dependem das permissões e dos runtimes instalados. Quando faltar WebView2, o Vexora deve oferecer a instalação em vez de fingir uma prévia.",
       {u"Qt Quick / C++ AOT", u"C++/Win32", u"WebView2"}},
      {u"linux", u"Linux", u"terminal", u"Canal obrigatório",
       u"Aplicativo Qt Quick compilado para Linux, com runner GTK nativo, o shell do sistema e o cofre de segredos pelo libsecret.",
       u"Terminal, Git, SSH, navegador e servidores de linguagem dependem dos pacotes realmente instalados na distribuição.",
       {u"Qt Quick / C++ AOT", u"C++/GTK", u"libsecret"}},
      {u"macos", u"macOS", u"computador", u"Canal Apple opcional",
       u"Aplicativo Qt Quick compilado para macOS, com runner Cocoa nativo e segredos protegidos pelo Keychain.",
       u"Recursos locais dependem das permissões do macOS. O canal pode permanecer em uma versão anterior quando não houver builder Apple disponível.",
       {u"Qt Quick / C++ AOT", u"Swift/Cocoa", u"Keychain"}},
      {u"ios", u"iOS", u"celular", u"Canal Apple opcional",
       u"Aplicativo Qt Quick compilado para iOS, com runner nativo e integração pelo iOS SDK. O aplicativo é distribuído pela App Store.",
       u"Não executa CLI nem terminal de desktop. O canal pode permanecer em uma versão anterior quando não houver builder Apple disponível.",
       {u"Qt Quick / C++ AOT", u"Swift", u"iOS SDK"}},
      {u"web", u"Web", u"navegador", u"Canal Web",
       u"Interface React e Next.js executada no navegador, conectada aos serviços Vexora por HTTPS e streaming.",
       u"O navegador não executa terminal nem acessa pastas locais diretamente. Código e arquivos são controlados por um Desk, remote ou executor pareado.",
       {u"React", u"Next.js", u"HTTPS"}},
  };
  QVariantList r;
  for (const P &x : tabela) {
    QStringList tags;
    // Inside this loop t is the literal and hides the translation function of the same name, so
    // the translation has to come from tag.
    for (const char16_t *t : x.tags) tags << tag(s(t));
    const QString p = s(x.plataforma);
    // atual is true for at most one row, since the keys differ, and for none when the running
    // platform matches no key. aviso depends on the key alone: "macos" gives "Pode estar
    // atrasado", "ios" gives "Planejado", and the other four rows give an empty string, so the key
    // is present in every map.
    r << QVariantMap{{QStringLiteral("plataforma"), p},
                     {QStringLiteral("nome"), s(x.nome)},
                     {QStringLiteral("icone"), s(x.icone)},
                     {QStringLiteral("canal"), tr_(x.canal)},
                     {QStringLiteral("runtime"), tr_(x.runtime)},
                     {QStringLiteral("limites"), tr_(x.limites)},
                     {QStringLiteral("tags"), tags},
                     {QStringLiteral("atual"), p == plataformaAtual()},
                     {QStringLiteral("aviso"), p == u"macos" ? tr_(u"Pode estar atrasado")
                                               : p == u"ios" ? tr_(u"Planejado")
                                                             : QString()}};
  }
  return r;
}

QVariantList PaginasDeLeitura::blocos() {
  // The same layout rules as in plataformas: columns go by position, and the tag arrays last
  // because the table is static.
  struct B {
    const char16_t *icone, *titulo, *texto;
    std::initializer_list<const char16_t *> tags;
  };
  // Nothing in the code ties these sentences to the behaviour they describe. A change to storage,
  // syncing or release channels leaves them as they are until they are edited here by hand.
  static const B tabela[] = {
      {u"servidor", u"Dados no aparelho",
       u"Conversas, projetos, tarefas e índices locais usam SQLite nos aplicativos instalados. Preferências ficam no aparelho e segredos compatíveis ficam no cofre protegido do sistema. Escritas críticas usam checkpoint, cópia de segurança e recuperação para reduzir perda após falha ou desligamento.",
       {u"SQLite", u"cofre do sistema", u"backup local"}},
      {u"nuvem", u"Conta e nuvem",
       u"Sem entrar, o conteúdo permanece neste aparelho. Com uma conta, o Vexora sincroniza por HTTPS o histórico e as configurações compatíveis. Projetos locais continuam pertencendo ao computador que possui a pasta; a nuvem sincroniza a referência e a conversa, não inventa uma cópia da pasta.",
       {u"HTTPS", u"sincronização opcional", u"local primeiro"}},
      {u"iaLocal", u"Modelos e ferramentas",
       u"As mensagens podem usar o provedor Vexora ou um provedor escolhido por você. O aplicativo coordena streaming, ferramentas, MCP, arquivos e permissões; o processamento da IA acontece no motor selecionado. O Vexora não afirma que um modelo é local quando ele está na nuvem.",
       {u"provedores", u"MCP", u"streaming"}},
      {u"tarefas", u"Missões longas e recuperação",
       u"No modo Código, cada conversa mantém fila, executor e checkpoint próprios. Comandos demorados continuam como tarefas recuperáveis e uma retomada parte do último estado confirmado para não repetir alterações.",
       {u"checkpoint durável", u"processos filhos", u"retomada segura"}},
      {u"terminal", u"CLI, IDE e servidores de linguagem",
       u"No Windows, Linux e macOS, o Vexora inclui um CLI headless com contrato JSON Lines versionado para CI e extensões de editor. Diagnósticos, símbolos, referências e prévia de renomeação usam apenas servidores de linguagem realmente instalados. Android e Web não executam esse CLI; o Web controla um Desk ou remote pareado.",
       {u"LSP quando instalado", u"CLI headless", u"vexora.ide.v1"}},
      {u"uso", u"Evidências de confiabilidade",
       u"Relatos e capturas enviados ao suporte são evidência de campo. Se você ativar o compartilhamento em Segurança e diagnóstico, o Vexora envia apenas dados operacionais permitidos. A opção nasce desligada e nunca envia prompt, código, arquivo, caminho, saída de ferramenta, e-mail nem identificador da conversa.",
       {u"consentimento", u"dados mínimos", u"sem conteúdo"}},
      {u"info", u"Transparência da versão",
       u"A versão mostrada no topo identifica o pacote instalado. Android, Windows e Linux são publicados pelo gate obrigatório; macOS e iOS mantêm a última versão validada quando não há builder Apple disponível.",
       {u"versão instalada", u"sem falsa promessa", u"rollback preservado"}},
  };
  QVariantList r;
  for (const B &x : tabela) {
    QStringList tags;
    for (const char16_t *t : x.tags) tags << tag(s(t));
    // There is no id in these maps, so a view can tell the blocks apart only by position or icone.
    // In the first block "SQLite" stays as written while "cofre do sistema" and "backup local" are
    // translated.
    r << QVariantMap{{QStringLiteral("icone"), s(x.icone)},
                     {QStringLiteral("titulo"), tr_(x.titulo)},
                     {QStringLiteral("texto"), tr_(x.texto)},
                     {QStringLiteral("tags"), tags}};
  }
  return r;
}
