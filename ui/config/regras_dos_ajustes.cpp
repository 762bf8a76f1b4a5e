/*
 * Holds the rules of the settings screen as plain functions without widgets or stored state: which
 * destinations exist, what a search or group filter leaves visible, which blocks are open and when
 * the wide layout applies. `destinos` builds the list, `indexarBusca` turns it into normalized
 * search text, and `destinosVisiveis` filters by that index. Titles and groups are kept in
 * Portuguese as keys, and the translator passed in is applied where text is compared or returned.
 * Search texts and queries must go through the same normalization, or accents and capitals would
 * prevent matches.
 */
#include "ui/config/regras_dos_ajustes.h"

namespace ajustes {

namespace {

QString s(const char16_t *t) { return QString::fromUtf16(t); }

// Leaves `secao` empty, which sets a page apart from a destination that is a section.
Destino pagina(const char16_t *id, const char16_t *grupo, const char16_t *titulo, const char16_t *icone,
               std::initializer_list<const char16_t *> termos) {
  Destino d{s(id), QString(), s(titulo), s(grupo), s(icone), {}};
  for (const char16_t *t : termos) d.termos << s(t);
  return d;
}

Destino secao(const char16_t *id, const char16_t *grupo, const char16_t *titulo, const char16_t *icone,
              std::initializer_list<const char16_t *> termos) {
  Destino d = pagina(id, grupo, titulo, icone, termos);
  // The section's key is its untranslated title; `grupoAberto` translates it before comparing.
  d.secao = d.titulo;
  return d;
}

} // namespace

const QStringList &grupos() {
  static const QStringList g{QStringLiteral("Conta"), QStringLiteral("IA"), QStringLiteral("Programação"),
                             QStringLiteral("Integrações"), QStringLiteral("Aplicativo")};
  return g;
}

// The order here is the order shown, since the filter keeps it. Ids are what `destinoPorId` looks
// up, so each has to be unique. The last argument holds extra search words, which are matched but
// not translated.
QList<Destino> destinos(Presenca p) {
  QList<Destino> r;
  r << secao(u"conta", u"Conta", u"Conta", u"pessoa", {u"idioma", u"sincronização", u"geral"})
    << pagina(u"perfil", u"Conta", u"Meu perfil", u"pessoa", {u"nome", u"foto", u"conta", u"aparelhos"})
    << pagina(u"uso", u"Conta", u"Uso e limites", u"uso", {u"uso", u"limite", u"tokens", u"respostas", u"custos"})
    << pagina(u"importar", u"Conta", u"Importar histórico", u"baixar", {u"chats", u"codex", u"claude", u"gemini"})
    << secao(u"assinatura", u"Conta", u"Conta e assinatura", u"recibo", {u"fatura", u"avisos", u"pagamento"});
  // Credits, invoices and notices are listed only with an account; without one a search can't find
  // them either.
  if (p.comConta)
    r << pagina(u"creditos", u"Conta", u"Créditos", u"ingresso", {u"saldo", u"extrato"})
      << pagina(u"faturas", u"Conta", u"Faturas", u"recibo", {u"pagamento", u"pix", u"recibo"})
      << pagina(u"avisos", u"Conta", u"Meus avisos", u"sino", {u"notícias", u"mensagens", u"presente"});
  r << pagina(u"biblioteca", u"Conta", u"Biblioteca", u"biblioteca", {u"imagens", u"arquivos", u"documentos", u"downloads"})
    << secao(u"provedores", u"IA", u"Provedores", u"nuvem",
             {u"modelos", u"api", u"ollama", u"openai", u"claude", u"gemini"})
    << pagina(u"ia-local", u"IA", u"IA local", u"iaLocal",
              {u"local", u"offline", u"hugging face", u"llama", u"gguf", u"placa de vídeo"})
    << pagina(u"personalidade", u"IA", u"Personalidade", u"personalizar", {u"tom", u"resposta", u"amigável", u"profissional"})
    << pagina(u"descobrir", u"IA", u"O que dá para fazer aqui", u"estrela",
              {u"recursos", u"nuvem", u"loja", u"comandos", u"começar", u"ajuda"})
    << pagina(u"comandos", u"IA", u"Comandos salvos", u"terminal", {u"atalho", u"barra", u"prompt", u"comando", u"/"})
    << pagina(u"memoria", u"IA", u"Memória", u"pilha", {u"lembranças", u"recordar", u"sincronizar"})
    << pagina(u"contexto", u"IA", u"Contexto", u"painel", {u"resumo", u"tokens", u"janela"})
    << secao(u"conversa", u"IA", u"Conversa", u"balao", {u"raciocínio", u"enter", u"títulos", u"ferramentas"})
    << secao(u"codigo", u"Programação", u"Código e recuperação", u"codigo", {u"fallback", u"créditos", u"code"})
    << pagina(u"ssh", u"Programação", u"Conexões SSH", u"servidor",
              {u"ssh", u"servidor", u"host", u"porta", u"chave", u"pem", u"remoto", u"vps"})
    << pagina(u"worktrees", u"Programação", u"Worktrees", u"ramo", {u"git", u"isolamento", u"tarefas"})
    << pagina(u"tarefas-longas", u"Programação", u"Tarefas longas", u"tarefas",
              {u"missões", u"checkpoint", u"orçamento", u"retomada"})
    << pagina(u"automacoes", u"Programação", u"Automações do Vexora", u"raio", {u"hooks", u"eventos", u"agendamento"})
    << pagina(u"agentes", u"Programação", u"Perfis de agentes", u"robo", {u"especialistas", u"trabalhadores", u"delegar"})
    << pagina(u"habilidades", u"Integrações", u"Habilidades", u"extensao", {u"conexões", u"mcp", u"google", u"github"})
    << pagina(u"pesquisa", u"Integrações", u"Servidores de pesquisa", u"busca",
              {u"internet", u"searxng", u"brave", u"tavily"})
    // The singular as a search word: "permissao" is no part of "permissoes".
    << pagina(u"permissoes", u"Integrações", u"Permissões", u"permissoes",
              {u"permissão", u"terminal", u"ssh", u"navegador", u"arquivos", u"histórico"})
    << pagina(u"navegadores", u"Integrações", u"Navegadores conectados", u"navegador",
              {u"chrome", u"edge", u"safari", u"extensão"})
    << pagina(u"ferramentas-sistema", u"Integrações", u"Ferramentas do sistema", u"maquina",
              {u"git", u"node", u"python", u"runtime", u"instalar"})
    << pagina(u"diagnostico", u"Integrações", u"Segurança e diagnóstico", u"escudo",
              {u"segredos", u"métricas", u"exportar", u"proteção"});
  // The window section is present only for the main window.
  if (p.janelaPrincipal)
    r << secao(u"janela", u"Aplicativo", u"Janela", u"janela", {u"bandeja", u"fechar", u"segundo plano"});
  r << pagina(u"novidades", u"Aplicativo", u"Novidades", u"brilho", {u"o que há de novo", u"versão", u"mudanças", u"histórico"})
    << secao(u"atualizacao", u"Aplicativo", u"Atualização", u"atualizar", {u"versão", u"baixar", u"instalar"})
    << secao(u"notificacoes", u"Aplicativo", u"Notificações", u"sino", {u"som", u"vibração", u"avisos"})
    << secao(u"aparencia", u"Aplicativo", u"Aparência", u"temaSistema", {u"tema", u"claro", u"escuro", u"fonte", u"links", u"largura"})
    << secao(u"sobre", u"Aplicativo", u"Sobre", u"info", {u"versão", u"privacidade", u"termos", u"tecnologia"});
  return r;
}

// Gives a copy of the first match, or nothing for an unknown id.
std::optional<Destino> destinoPorId(const QList<Destino> &lista, const QString &id) {
  for (const Destino &d : lista)
    if (d.id == id) return d;
  return std::nullopt;
}

QString normalizarBusca(const QString &texto) {
  // The two strings are read in parallel: the letter at a position in the first becomes the one at
  // the same position in the second. They must keep the same length, and an addition must go to
  // the same place in both.
  static const QString de = QStringLiteral("áàâãäéèêëíìîïóòôõöúùûüçñ");
  static const QString para = QStringLiteral("aaaaaeeeeiiiiooooouuuucn");
  // Lower case comes first because the table holds only small letters. "  Permissões " becomes
  // "permissoes"; spaces between words stay.
  QString r = texto.toLower().trimmed();
  for (QChar &c : r) {
    const qsizetype i = de.indexOf(c);
    if (i >= 0) c = para[i];
  }
  return r;
}

// Builds one search text per destination, at the same position as the destination itself, so the
// two lists must not be reordered or filtered separately. It holds the translated title and group,
// so a change of language needs a new index.
IndiceDaBusca indexarBusca(const QList<Destino> &lista, const Traduzir &t) {
  IndiceDaBusca r;
  r.destinos = lista;
  r.palheiros.reserve(lista.size());
  for (const Destino &d : lista) {
    QStringList partes{normalizarBusca(t(d.titulo)), normalizarBusca(t(d.grupo))};
    for (const QString &termo : d.termos) partes << normalizarBusca(termo);
    // With titles left in Portuguese, the profile's text is "meu perfil conta nome foto conta
    // aparelhos". The parts are joined by a space, so "perfil conta" also matches, across title
    // and group.
    r.palheiros << partes.join(QLatin1Char(' '));
  }
  return r;
}

QList<Destino> destinosVisiveis(const IndiceDaBusca &indice, const QString &grupo, const QString &busca) {
  // Normalized once for the whole list. A search of only spaces becomes empty and filters nothing.
  const QString b = normalizarBusca(busca);
  QList<Destino> r;
  for (qsizetype i = 0; i < indice.destinos.size(); ++i) {
    const Destino &d = indice.destinos.at(i);
    if (grupo != todos() && grupo != d.grupo) continue;
    if (!b.isEmpty() && !indice.palheiros.at(i).contains(b)) continue;
    r << d;
  }
  return r;
}

// Builds the index anew on each call; for repeated searches over the same list, keep an index and
// use the other overload.
QList<Destino> destinosVisiveis(const QList<Destino> &lista, const QString &grupo, const QString &busca,
                                const Traduzir &t) {
  return destinosVisiveis(indexarBusca(lista, t), grupo, busca);
}

// Returns positions in `titulos`, not texts, so the caller can find the matching shortcut after
// filtering. Anyone who is not an administrator gets an empty list, whatever the search.
QList<int> atalhosVisiveis(const QStringList &titulos, bool souAdmin, const QString &busca, const QString &grupo,
                           bool largo, const Traduzir &t) {
  QList<int> r;
  if (!souAdmin) return r;
  // The chosen group counts only in the narrow layout; in the wide one the shortcuts are filtered
  // by the search alone.
  if (!largo && grupo != todos() && grupo != administracao()) return r;
  const QString b = normalizarBusca(busca);
  // The block's own translated name is added to each title, so searching for that name brings up
  // all the shortcuts.
  for (int i = 0; i < titulos.size(); ++i)
    if (b.isEmpty() || normalizarBusca(t(titulos[i]) + QLatin1Char(' ') + t(administracao())).contains(b)) r << i;
  return r;
}

// A search forces the block open so that its matches can be seen, and so does choosing its group
// in the narrow layout. Otherwise the user's own toggle decides.
bool blocoAberto(bool adminAberto, const QString &busca, bool largo, const QString &grupo) {
  return adminAberto || !busca.trimmed().isEmpty() || (!largo && grupo == administracao());
}

// While a search holds the block open a tap could not close it, so the header takes taps only
// without a search.
bool cabecalhoDoBlocoTocavel(const QString &busca) { return busca.trimmed().isEmpty(); }

// Chooses the section to expand for the current destination. An unknown id, a page or a title not
// in the list gives the first section, or an empty string if there are none.
QString grupoAberto(const QList<Destino> &lista, const QString &destinoAtualId, const QStringList &titulosDasSecoes,
                    const Traduzir &t) {
  const QString primeira = titulosDasSecoes.isEmpty() ? QString() : titulosDasSecoes.first();
  const auto d = destinoPorId(lista, destinoAtualId);
  if (!d || d->ehPagina()) return primeira;
  // The titles passed in are expected already translated, so the key is translated before the
  // comparison.
  const QString titulo = t(d->secao);
  return titulosDasSecoes.contains(titulo) ? titulo : primeira;
}

QString quandoCurto(qint64 agoraMs, qint64 quandoMs, const Traduzir &traduz) {
  // Whole minutes, rounded down: 59,999 ms gives 0 and reads "agora". A time in the future gives
  // zero or less and reads the same.
  const qint64 minutos = (agoraMs - quandoMs) / 60000;
  const QString ha = traduz(QStringLiteral("há"));
  QString r;
  if (minutos < 1) return traduz(QStringLiteral("agora")).trimmed();
  // Each unit is rounded down too: 90 minutes is "há 1 h", and 1500 minutes is 25 hours, so "há 1
  // d".
  if (minutos < 60) r = ha + QLatin1Char(' ') + QString::number(minutos) + QStringLiteral(" min");
  else if (minutos / 60 >= 24) r = ha + QLatin1Char(' ') + QString::number(minutos / 60 / 24) + QStringLiteral(" d");
  else r = ha + QLatin1Char(' ') + QString::number(minutos / 60) + QStringLiteral(" h");
  // If a language translates "há" to nothing, this removes the space left in front of the number.
  return r.trimmed();
}

// A hosted screen is judged by the width it is given, or the window's if none is known, from 760;
// one on its own by the window, from 900. At 800 the first is wide and the second is not.
bool largo(bool hospedado, std::optional<double> larguraDisponivel, double larguraDaJanela) {
  if (hospedado) return larguraDisponivel.value_or(larguraDaJanela) >= 760;
  return larguraDaJanela >= 900;
}

} // namespace ajustes
