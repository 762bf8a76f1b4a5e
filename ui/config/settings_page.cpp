/*
 * Builds the settings hub as flat lists of rows for QML. conteudoCompleto() lays out the sections
 * from the application state, the store and the hooks; reconstruir() keeps the rows of the section
 * to show and hands them, with the menu, to two ConteudoDosAjustes models, which turn the
 * difference into model signals. Choices come back as preference keys and values, are checked
 * against the tables here, written by _gravar() and followed by a rebuild. The current
 * destination, the open section, the administration shortcut and the page generation decide what a
 * rebuild shows.
 */
#include "ui/config/settings_page.h"

#include "ui/provedores/atualizacao_dos_provedores.h"

#include "sync/privacidade.h"

#include "core/conversa/app_state.h"
#include "core/shell/idioma.h"
#include "data/base/json.h"
#include "data/preferencias/store.h"
#include "llm/llm_transport.h"
#include "ui/comum/idioma_da_tela.h"
#include "ui/comum/mescla_de_linhas.h"
#include "ui/lista/regras_do_trilho.h"

#include <QDateTime>
#include <cmath>

namespace {

QString tr_(const QString &s) { return t(s); }
const ajustes::Traduzir traduzir = [](const QString &s) -> QString { return t(s); };

GanchosDosAjustes &g() { return ServicosDosAjustes::instance().ganchos; }

// The title is translated here, so code that looks for a section by its source title must
// translate that title before comparing.
LinhaDeAjuste marcador(const QString &titulo) {
  LinhaDeAjuste l;
  l.tipo = QStringLiteral("secao");
  l.titulo = tr_(titulo);
  return l;
}

// Title and subtitle arrive as Portuguese source text. An empty key is derived from the
// destination: "perfil" gives "ajustes-linha-perfil". The model recognises a row by its type and
// key, so a key should not change between rebuilds.
LinhaDeAjuste acao(const QString &chave, const QString &titulo, const QString &subtitulo, const QString &destino,
                   const QString &icone = QStringLiteral("\u203A")) {
  LinhaDeAjuste l;
  l.tipo = QStringLiteral("acao");
  l.chave = chave.isEmpty() ? QStringLiteral("ajustes-linha-") + destino : chave;
  l.titulo = tr_(titulo);
  l.subtitulo = subtitulo.isEmpty() ? QString() : tr_(subtitulo);
  l.destino = destino;
  l.icone = icone;
  return l;
}

// Unlike acao(), the subtitle is taken as it is: callers pass finished text such as the version
// number, which must not go through translation.
LinhaDeAjuste info(const QString &chave, const QString &titulo, const QString &subtitulo) {
  LinhaDeAjuste l;
  l.tipo = QStringLiteral("info");
  l.chave = chave;
  l.titulo = tr_(titulo);
  l.subtitulo = subtitulo;
  return l;
}

// The switches: title, subtitle when on and when off, the stored key, its
// default and whether the other screens redraw.
struct Chave {
  // A null `desligado` means that the `ligado` text serves both states.
  const char16_t *titulo, *ligado, *desligado, *preferencia;
  bool notifica;
};
// Also the list of keys alternar() accepts: a switch without an entry here cannot be written.
// `notifica` is true where the application state's listeners must hear of the change after the
// write.
constexpr Chave chaves[] = {
    {u"Mostrar raciocínio", u"Exibe o bloco de pensamento quando o modelo manda.", nullptr, u"show_reasoning", false},
    {u"Acompanhar a resposta enquanto ela chega",
     u"Rola junto com a resposta. Arrastar para cima sempre pausa o acompanhamento.", nullptr, u"acompanhar_resposta",
     true},
    {u"Ferramentas começam recolhidas",
     u"Cada grupo ocupa uma linha, com o carregamento na ferramenta que está rodando. O que você abrir ou fechar fica assim.",
     nullptr, u"recolher_ferramentas_concluidas", true},
    {u"Enter envia a mensagem", u"Shift + Enter cria uma nova linha.", u"Ctrl + Enter envia; Enter cria uma nova linha.",
     u"send_on_enter", true},
    {u"Títulos automáticos",
     u"Cria um título curto depois da primeira resposta. Os resumos continuam sendo atualizados separadamente.", nullptr,
     u"titulos_automaticos", true},
    {u"Trocar motor se os créditos acabarem",
     u"Só troca quando o provedor confirmar que o crédito ou a cota acabou. Erros técnicos mantêm o modelo escolhido.",
     nullptr, u"fallback_coding_automatico", false},
    {u"Botão fechar (X) vai para a bandeja", u"Mantém o Vexora trabalhando e oculta a janela na bandeja do Windows.",
     u"Encerra o Vexora. Se houver chats trabalhando, você confirma antes.", u"fechar_na_bandeja", false},
    {u"Baixar atualização sozinho", u"Baixa em segundo plano e avisa quando dá para instalar.",
     u"Só avisa que saiu versão nova. Você escolhe quando baixar.", u"auto_update", false},
    {u"Avisos do sistema",
     u"Aparece um aviso do Windows quando a resposta termina e o app está fora da tela. Clicar no aviso traz o app de volta.",
     nullptr, u"avisos_desktop", false},
    {u"Mostrar cartões de fontes", u"Exibe imagem, publicação e resumo quando a pesquisa devolver esses dados.", nullptr,
     u"mostrar_cartoes_de_fontes", true},
    {u"Chave SSH vai para a nuvem sozinha",
     u"Ao conectar num servidor com arquivo de chave, estando na sua conta, a chave fica guardada cifrada no cofre da conta — e o celular conecta no mesmo servidor sem pedir nada.",
     nullptr, u"chave_na_nuvem", false},
    {u"Buscar histórico antigo ao abrir",
     u"Ao abrir, traz da conta as conversas que mudaram em outros aparelhos.",
     u"Ao abrir, só as pastas e os projetos vêm da conta.", u"auto_sync", false},
    {u"Sincronizar em tempo real", u"O que muda em outro aparelho chega aqui em segundos.",
     u"As mudanças chegam quando você sincronizar.", u"tempo_real", true},
};

// The pointer leads into the constant table and stays valid for the whole run; null means the key
// is no switch.
const Chave *chaveDe(const QString &preferencia) {
  for (const Chave &c : chaves)
    if (preferencia == QString::fromUtf16(c.preferencia)) return &c;
  return nullptr;
}

LinhaDeAjuste interruptor(const Store &store, const QString &preferencia, const QString &chave = {}) {
  // Precondition: `preferencia` has an entry in `chaves`. The fields are read without a test, so a
  // new switch needs its table entry before its row.
  const Chave *c = chaveDe(preferencia);
  LinhaDeAjuste l;
  l.tipo = QStringLiteral("chave");
  l.preferencia = preferencia;
  l.chave = chave.isEmpty() ? QStringLiteral("ajustes-chave-") + preferencia : chave;
  // The default is fixed here, not in the table: a switch with no stored value reads as on.
  const bool v = store.lerBool(preferencia, true);
  l.valor = v;
  l.titulo = tr_(QString::fromUtf16(c->titulo));
  // With "show_reasoning" off there is no `desligado` text, so the row keeps the `ligado` one;
  // "send_on_enter" off switches to its second text.
  l.subtitulo = tr_(QString::fromUtf16(!v && c->desligado ? c->desligado : c->ligado));
  return l;
}

// The segmented rows: a stored value outside the options reads as the
// default (the store's own readers).
struct Segmento {
  // Two options are built into the arrays, the loop in segmentada() and the check in escolher(); a
  // third one needs a change in each of them.
  const char16_t *chave, *titulo, *descricao, *preferencia;
  const char16_t *rotulos[2];
  const char16_t *valores[2];
};
// The order matters: conteudoCompleto() takes entries 0 to 2 by index for the conversation and
// entry 3 only while source cards are shown.
constexpr Segmento segmentos[] = {
    {u"aparencia-conversa-layout", u"Largura das respostas",
     u"Em caixa facilita a leitura em telas grandes; largura total preserva um respiro nas bordas.",
     u"layout_da_conversa", {u"Em caixa", u"Largura total"}, {u"boxed", u"full"}},
    {u"aparencia-conversa-densidade", u"Densidade da resposta",
     u"Ajusta corpo, títulos e espaçamento sem alterar o restante do aplicativo.", u"densidade_da_conversa",
     {u"Compacta", u"Confortável"}, {u"compact", u"comfortable"}},
    {u"aparencia-conversa-links", u"Visual dos links",
     u"Discreto acompanha o texto; etiqueta destaca downloads e endereços importantes.", u"estilo_links_da_conversa",
     {u"Discreto", u"Etiqueta"}, {u"subtle", u"tag"}},
    {u"aparencia-conversa-tamanho-fontes", u"Tamanho dos cartões de fontes",
     u"Compactos mostram o essencial; médios reservam mais espaço para imagem e descrição.",
     u"tamanho_cartoes_de_fontes", {u"Pequenos", u"Médios"}, {u"small", u"medium"}},
};

// The last reader also answers for a key that matches no test, so a new entry in `segmentos` needs
// its own branch here or it would show the card size.
QString valorSegmentado(const Store &store, const QString &preferencia) {
  if (preferencia == u"layout_da_conversa") return store.layoutDaConversa();
  if (preferencia == u"densidade_da_conversa") return store.densidadeDaConversa();
  if (preferencia == u"estilo_links_da_conversa") return store.estiloDosLinksDaConversa();
  return store.tamanhoDosCartoesDeFontes();
}

LinhaDeAjuste segmentada(const Store &store, const Segmento &s) {
  LinhaDeAjuste l;
  l.tipo = QStringLiteral("segmentos");
  l.chave = QString::fromUtf16(s.chave);
  l.titulo = tr_(QString::fromUtf16(s.titulo));
  l.subtitulo = tr_(QString::fromUtf16(s.descricao));
  l.preferencia = QString::fromUtf16(s.preferencia);
  l.valor = valorSegmentado(store, l.preferencia);
  for (int i = 0; i < 2; ++i)
    l.opcoes << QVariantMap{{QStringLiteral("rotulo"), tr_(QString::fromUtf16(s.rotulos[i]))},
                            {QStringLiteral("valor"), QString::fromUtf16(s.valores[i])}};
  return l;
}

// Titles of the pages rows open that are not destinations of their own.
QString tituloDaPagina(const QString &id) {
  // Looked up before the destinations, so a title given here wins over that of a destination with
  // the same id.
  static const QHash<QString, QString> titulos{
      {QStringLiteral("tecnologia"), QStringLiteral("Como o Vexora funciona")},
      {QStringLiteral("relatar"), QStringLiteral("Relatar um problema")},
      {QStringLiteral("atualizacao"), QStringLiteral("Ver atualizações")},
      {QStringLiteral("pareamento"), QStringLiteral("Passar provedor para outro aparelho")},
      {QStringLiteral("sessoes"), QStringLiteral("Aparelhos")},
      {QStringLiteral("provedor"), QStringLiteral("Novo provedor")},
  };
  if (const auto i = titulos.constFind(id); i != titulos.constEnd()) return *i;
  // Asks for the list with both presence flags set, so a page keeps its title even while its row
  // is hidden, for instance when signed out.
  for (const ajustes::Destino &d : ajustes::destinos({true, true}))
    if (d.id == id) return d.titulo;
  return QStringLiteral("Ajustes");
}

} // namespace

// The type of `valor` follows the row's `tipo`: a bool for a switch, a text for a segmented row, a
// map for the update row. A delegate has to read it by that type.
QVariant ConteudoDosAjustes::data(const QModelIndex &i, int papel) const {
  if (!i.isValid() || i.row() >= _linhas.size()) return {};
  const LinhaDeAjuste &l = _linhas[i.row()];
  switch (papel) {
  case Tipo: return l.tipo;
  case Chave: return l.chave;
  case Titulo: return l.titulo;
  case Subtitulo: return l.subtitulo;
  case Icone: return l.icone;
  case Destino: return l.destino;
  case Preferencia: return l.preferencia;
  case Valor: return l.valor;
  case Opcoes: return l.opcoes;
  case Selo: return l.selo;
  case Endereco: return l.endereco;
  default: return {};
  }
}

QHash<int, QByteArray> ConteudoDosAjustes::roleNames() const {
  return {{Tipo, "tipo"},           {Chave, "chave"},   {Titulo, "titulo"}, {Subtitulo, "subtitulo"},
          {Icone, "icone"},         {Destino, "destino"}, {Preferencia, "preferencia"}, {Valor, "valor"},
          {Opcoes, "opcoes"},       {Selo, "selo"},     {Endereco, "endereco"}};
}

// Chooses the smallest change. The same section with the same types and keys in order only updates
// contents; the same section with other rows is merged by key; another section, or a change with
// no merge plan, resets the model.
void ConteudoDosAjustes::definir(const QString &secao, const QList<LinhaDeAjuste> &linhas) {
  // Type and key together identify a row, as in the comparison below; a row that keeps its key but
  // changes its type needs another delegate and so counts as a different one.
  const auto chaves = [](const QList<LinhaDeAjuste> &l) {
    QList<std::pair<QString, QString>> r;
    r.reserve(l.size());
    for (const LinhaDeAjuste &x : l) r.append({x.tipo, x.chave});
    return r;
  };
  bool mesmas = secao == _secao && linhas.size() == _linhas.size();
  // Starts false when the sizes differ, so the loop never indexes past the shorter list, and it
  // stops at the first difference.
  for (qsizetype i = 0; mesmas && i < linhas.size(); ++i)
    mesmas = linhas[i].chave == _linhas[i].chave && linhas[i].tipo == _linhas[i].tipo;
  std::optional<MesclaDeLinhas> plano;
  if (mesmas) plano = MesclaDeLinhas();
  else if (secao == _secao) plano = mesclaPorChave(chaves(_linhas), chaves(linhas));
  if (!plano) {
    // The section name changes inside the reset as well, so whoever reacts to the reset finds name
    // and rows that belong together.
    beginResetModel();
    _secao = secao;
    _linhas = linhas;
    endResetModel();
    return;
  }
  // The search narrows the menu: the entries that stay keep their delegates.
  aplicarMescla(*plano, _linhas, linhas,
                [this](bool entra, int a, int b) { entra ? beginInsertRows({}, a, b) : beginRemoveRows({}, a, b); },
                [this](bool entra) { entra ? endInsertRows() : endRemoveRows(); });
  // From here both lists have the same rows in the same places. Only a row whose contents differ
  // is announced, with no role list, which means that all its roles may have changed.
  for (qsizetype i = 0; i < linhas.size(); ++i) {
    if (linhas[i] == _linhas[i]) continue;
    _linhas[i] = linhas[i];
    Q_EMIT dataChanged(index(int(i)), index(int(i)));
  }
}

SettingsPageState::SettingsPageState(QObject *parent) : QObject(parent) {
  // The hook is read for this connection once, so it must be assigned before the object is
  // created; otherwise later changes of the application state start no rebuild.
  if (g().estado) connect(&g().estado(), &AppState::mudou, this, &SettingsPageState::reconstruir);
  connect(&ServicosDosAjustes::instance(), &ServicosDosAjustes::mudou, this, &SettingsPageState::reconstruir);
  // The update row comes and goes with the tools in use; an update's many
  // notices redraw the row itself, not the list.
  connect(&AtualizacaoDosProvedores::instance(), &AtualizacaoDosProvedores::mudou, this, [this] {
    const bool comLinha = !AtualizacaoDosProvedores::instance().emUso().isEmpty();
    // `tinha` looks at the rows of the last rebuild, so a notice that neither adds nor removes the
    // update row costs no rebuild.
    const bool tinha = std::any_of(_linhas.cbegin(), _linhas.cend(),
                                   [](const LinhaDeAjuste &l) { return l.tipo == u"atualizar-provedores"; });
    if (comLinha != tinha) reconstruir();
  });
  // Fills both models before the constructor returns; otherwise they would stay empty until the
  // first change.
  reconstruir();
}

SettingsPageState::~SettingsPageState() = default;

// Sets the current destination too, so the wide layout can show its section before abrirInicial()
// runs. An empty id stands for "conta".
void SettingsPageState::setDestinoInicial(const QString &id) {
  _destinoInicial = id.isEmpty() ? QStringLiteral("conta") : id;
  _destinoAtualId = _destinoInicial;
  _aoMudar();
}

// Does not go through reconstruir() like the group and the layout do: a keystroke leaves the store
// unread and the content model untouched, and `mudou` makes bindings read the results again.
void SettingsPageState::setBusca(const QString &b) {
  if (b == _busca) return;
  _busca = b;
  // The search narrows the menu only; the pages' rows stay as they are.
  _menu.definir(QStringLiteral("menu"), _linhasDoMenu());
  Q_EMIT mudou();
}

void SettingsPageState::setGrupo(const QString &grupo) {
  if (grupo == _grupo) return;
  _grupo = grupo;
  // Choosing the administration group opens its block; choosing another group leaves the block as
  // it was.
  if (grupo == ajustes::administracao()) _adminAberto = true;
  _aoMudar();
}

void SettingsPageState::setLargo(bool l) {
  if (l == _largo) return;
  _largo = l;
  _aoMudar();
}

// No row depends on this flag, only blocoAberto(), so the signal is enough and the lists are not
// rebuilt.
void SettingsPageState::setAdminAberto(bool a) {
  if (a == _adminAberto) return;
  _adminAberto = a;
  Q_EMIT mudou();
}

namespace {
ajustes::Presenca presencaAgora() {
  ajustes::Presenca p;
  if (g().estado) p.comConta = g().estado().syncProvider().has_value();
  // Tray support stands in for "this is the main window", since a floating chat window has no
  // tray.
  p.janelaPrincipal = g().janela.bandejaSuportada();
  return p;
}
} // namespace

// The index keeps the list for the presence it was built for: the bindings
// that read it at every keystroke do not build it again.
QList<ajustes::Destino> SettingsPageState::destinosAgora() const { return indiceDaBusca().destinos; }

// Returns a reference into the cache, which a later call may replace; destinosAgora() therefore
// hands out a copy of the list.
const ajustes::IndiceDaBusca &SettingsPageState::indiceDaBusca() const {
  const ajustes::Presenca p = presencaAgora();
  // The language is part of the key because the index holds translated text. A code of "en",
  // signed in and without a tray gives "en10"; signing out gives "en00" and a new index.
  const QString chave = Idioma::instance().codigo() + QLatin1Char(p.comConta ? '1' : '0') +
                        QLatin1Char(p.janelaPrincipal ? '1' : '0');
  if (chave != _chaveDoIndice || _indice.destinos.isEmpty()) {
    _indice = ajustes::indexarBusca(ajustes::destinos(p), traduzir);
    _chaveDoIndice = chave;
  }
  return _indice;
}

QList<ajustes::Destino> SettingsPageState::destinosDaBusca() const {
  return ajustes::destinosVisiveis(indiceDaBusca(), _grupo, _busca);
}

QString SettingsPageState::primeiroDestinoDaBusca() const {
  // A search of spaces alone counts as none and gives no id, whatever the menu lists at that
  // moment.
  if (_busca.trimmed().isEmpty()) return {};
  const QList<ajustes::Destino> vistos = destinosDaBusca();
  return vistos.isEmpty() ? QString() : vistos.first().id;
}

QList<LinhaDeAjuste> SettingsPageState::_linhasDoMenu() const {
  QList<LinhaDeAjuste> r;
  QString grupo;
  // While an administration shortcut is the current entry no destination is marked, so the menu
  // and the shortcuts do not show two selections.
  const bool semPagina = _adminAtual.isEmpty();
  for (const ajustes::Destino &d : destinosDaBusca()) {
    // A header is added when the group changes, which relies on the destinations of one group
    // standing next to each other. Scattered ones would repeat the header, and with it the row's
    // key.
    if (d.grupo != grupo) {
      grupo = d.grupo;
      LinhaDeAjuste l;
      l.tipo = QStringLiteral("grupo");
      l.chave = grupo;
      l.titulo = tr_(grupo);
      r << l;
    }
    LinhaDeAjuste l;
    l.tipo = QStringLiteral("destino");
    // The source title, not the translated one, so the key survives a change of language.
    l.chave = d.titulo;
    l.titulo = tr_(d.titulo);
    l.icone = d.icone;
    l.destino = d.id;
    l.valor = semPagina && d.id == _destinoAtualId;
    r << l;
  }
  return r;
}

QString SettingsPageState::inicial() const {
  const QString nome = g().estado && g().estado().conta ? g().estado().conta->name.trimmed() : QString();
  if (nome.isEmpty()) return QStringLiteral("\u263A");
  // A character outside the basic plane takes two UTF-16 units and cutting after one would leave
  // half of it. "ana" gives "A"; a name that starts with an emoji gives both of its units.
  return nome.left(nome[0].isHighSurrogate() ? 2 : 1).toUpper();
}

// Pairs each shortcut with its index in the full list, not in the filtered one, because
// abrirAtalho() looks it up there.
QList<std::pair<int, AtalhoDosAjustes>> SettingsPageState::_atalhosVisiveis() const {
  QList<std::pair<int, AtalhoDosAjustes>> r;
  if (!g().estado) return r;
  const bool admin = g().estado().souAdmin();
  const QList<AtalhoDosAjustes> todos = g().conta.atalhosAdministracao();
  QStringList titulos;
  for (const AtalhoDosAjustes &a : todos) titulos << a.titulo;
  for (int i : ajustes::atalhosVisiveis(titulos, admin, _busca, _grupo, _largo, traduzir)) r << std::pair(i, todos[i]);
  return r;
}

QVariantList SettingsPageState::atalhos() const {
  QVariantList r;
  for (const auto &[i, a] : _atalhosVisiveis())
    r << QVariantMap{{QStringLiteral("indice"), i},
                     {QStringLiteral("titulo"), tr_(a.titulo)},
                     {QStringLiteral("chave"), a.titulo},
                     {QStringLiteral("icone"), a.icone},
                     {QStringLiteral("atual"), a.titulo == _adminAtual}};
  return r;
}

// The texts stay in the source language, the form setGrupo() and the group filter compare;
// translating them here would make the administration test fail in other languages.
QStringList SettingsPageState::chips() const {
  QStringList r{ajustes::todos()};
  r << ajustes::grupos();
  if (g().estado && g().estado().souAdmin()) r << ajustes::administracao();
  return r;
}

bool SettingsPageState::nadaEncontrado() const {
  // The shortcuts count too: a search that matches nothing but an administration shortcut is not
  // an empty result.
  return destinosDaBusca().isEmpty() && _atalhosVisiveis().isEmpty();
}

bool SettingsPageState::blocoAberto() const { return ajustes::blocoAberto(_adminAberto, _busca, _largo, _grupo); }
bool SettingsPageState::cabecalhoTocavel() const { return ajustes::cabecalhoDoBlocoTocavel(_busca); }

// Reads `_linhas`, so it reflects the last rebuild. Titles there are translated while
// `_secaoAberta` holds the source title.
QString SettingsPageState::secaoMostrada() const {
  QStringList titulos;
  for (const auto &s : ajustes::agrupar(
           _linhas, [](const LinhaDeAjuste &l) { return l.tipo == u"secao"; },
           [](const LinhaDeAjuste &l) { return l.titulo; }))
    titulos << s.titulo;
  // The narrow layout shows either the menu or one section: empty text means no section, also when
  // the open one has no rows any more, such as "Janela" once the tray is gone.
  if (!_largo) {
    const QString t = tr_(_secaoAberta);
    return _secaoAberta.isEmpty() || !titulos.contains(t) ? QString() : t;
  }
  return ajustes::grupoAberto(destinosAgora(), _destinoAtualId, titulos, traduzir);
}

bool SettingsPageState::temSecaoMostrada() const { return !_largo && !_secaoAberta.isEmpty(); }

QString SettingsPageState::tituloDaBarra() const {
  // The destination's title comes first, as it can differ from the title of the section that holds
  // it.
  if (!_tituloAberto.isEmpty()) return tr_(_tituloAberto);
  if (!_secaoAberta.isEmpty()) return tr_(_secaoAberta);
  return tr_(QStringLiteral("Ajustes"));
}

bool SettingsPageState::versaoNova() const { return g().atualizacao.haVersaoNova(); }

// For "provedor-abc" the map holds the provider page, the title of "provedor" and the `perfilId`
// "abc". Plain "provedor" gets an empty `perfilId`, which means a new profile, and other ids get
// none.
QVariantMap SettingsPageState::paginaDaLinha(const QString &destino) const {
  QVariantMap r{{QStringLiteral("pagina"), ServicosDosAjustes::instance().paginaDe(destino)},
                {QStringLiteral("titulo"), tr_(tituloDaPagina(destino.startsWith(QLatin1String("provedor"))
                                                                  ? QStringLiteral("provedor")
                                                                  : destino))}};
  // 9 is the length of "provedor-", so what remains is the profile id.
  if (destino.startsWith(QLatin1String("provedor-"))) r[QStringLiteral("perfilId")] = destino.mid(9);
  else if (destino == u"provedor") r[QStringLiteral("perfilId")] = QString();
  return r;
}

// `acao` in the answer tells the caller what to do: empty for nothing, "secao" when the section is
// already shown through the models, "pagina" when a page must be opened. An id absent in the
// present state, such as one that needs an account while signed out, gives the empty one.
QVariantMap SettingsPageState::abrirDestino(const QString &id) {
  const auto d = ajustes::destinoPorId(destinosAgora(), id);
  if (!d) return {{QStringLiteral("acao"), QString()}};
  // Has to come before the new choice: it outdates the generations of pages still open, so their
  // late close cannot reset what is set below.
  voltarAoTopo();
  if (!d->ehPagina()) {
    _destinoAtualId = d->id;
    _secaoAberta = d->secao;
    _tituloAberto = d->titulo;
    _aoMudar();
    return {{QStringLiteral("acao"), QStringLiteral("secao")}};
  }
  // The current destination is not changed yet; paginaAberta() does that once the page is open and
  // its generation is known.
  QVariantMap r = paginaDaLinha(d->id);
  r[QStringLiteral("acao")] = QStringLiteral("pagina");
  // Replaces the title from paginaDaLinha() with the destination's own.
  r[QStringLiteral("titulo")] = tr_(d->titulo);
  r[QStringLiteral("destinoId")] = d->id;
  return r;
}

QVariantMap SettingsPageState::abrirInicial() {
  // Takes effect once: later calls answer with nothing to do. "conta" is where the hub starts
  // anyway, so it needs no opening.
  if (_iniciou || _destinoInicial == u"conta") {
    _iniciou = true;
    return {{QStringLiteral("acao"), QString()}};
  }
  _iniciou = true;
  return abrirDestino(_destinoInicial);
}

QVariantMap SettingsPageState::abrirAtalho(int indice) {
  const QList<AtalhoDosAjustes> todos = g().conta.atalhosAdministracao();
  // The index comes from QML and the list is fetched again on this call, so it may have become
  // shorter since the index was handed out.
  if (indice < 0 || indice >= todos.size()) return {{QStringLiteral("acao"), QString()}};
  const AtalhoDosAjustes &a = todos[indice];
  voltarAoTopo();
  // Marked only in the wide layout. The mark also takes the selection away from the destinations
  // in the menu.
  if (_largo) _adminAtual = a.titulo;
  _aoMudar();
  return {{QStringLiteral("acao"), QStringLiteral("pagina")},
          {QStringLiteral("pagina"), a.pagina},
          {QStringLiteral("titulo"), tr_(a.titulo)},
          {QStringLiteral("secao"), a.secao},
          {QStringLiteral("destinoId"), QString()}};
}

// The caller keeps the returned generation and gives it back to paginaFechada() when this page
// closes.
int SettingsPageState::paginaAberta(const QString &destinoId) {
  const int geracao = _pilha.abriu();
  if (_largo && !destinoId.isEmpty()) _destinoAtualId = destinoId;
  _aoMudar();
  return geracao;
}

void SettingsPageState::paginaFechada(int geracao, const QString &destinoId) {
  // Suppose page A opened with generation 2, and then another destination raised the count to 3
  // and its page B to 4. When A closes, 2 is not 4, so B's selection stays.
  if (!_pilha.aindaAtual(geracao)) return;
  _adminAtual.clear();
  if (!destinoId.isEmpty() && _largo) _destinoAtualId = QStringLiteral("conta");
  _aoMudar();
}

// Changes state only. The menu's selection follows at the next rebuild, which the callers start
// after making their own changes.
void SettingsPageState::voltarAoTopo() {
  _pilha.voltarAoTopo();
  _adminAtual.clear();
}

void SettingsPageState::fecharSecao() {
  _secaoAberta.clear();
  _tituloAberto.clear();
  _aoMudar();
}

void SettingsPageState::_aoMudar() {
  reconstruir();
}

// One flat list: a marker opens a section and the rows after it belong to it, until the next
// marker. Moving a row across a marker therefore moves it to another section. Without a state hook
// the list is empty.
QList<LinhaDeAjuste> SettingsPageState::conteudoCompleto() const {
  QList<LinhaDeAjuste> r;
  if (!g().estado) return r;
  AppState &s = g().estado();
  const Store &store = s.store;
  const auto sync = s.syncProvider();

  r << marcador(QStringLiteral("Conta"));
  {
    LinhaDeAjuste conta;
    conta.tipo = QStringLiteral("conta");
    conta.chave = QStringLiteral("ajustes-conta");
    conta.destino = QStringLiteral("perfil");
    const QString nome = s.conta ? s.conta->name.trimmed() : QString();
    const QString email = s.conta ? s.conta->email.trimmed() : QString();
    conta.titulo = nome.isEmpty() ? tr_(QStringLiteral("Perfil e sincronização")) : nome;
    conta.subtitulo = !sync ? tr_(QStringLiteral("modo local — nada sai deste aparelho"))
                            : tr_(QStringLiteral("histórico ligado à conta")) + QLatin1Char(' ') +
                                  (email.isEmpty() ? tr_(QStringLiteral("conectada")) : email);
    // Tells the account card whether someone is signed in.
    conta.valor = sync.has_value();
    conta.icone = nome.isEmpty() ? QStringLiteral("\u263A") : nome.left(nome[0].isHighSurrogate() ? 2 : 1).toUpper();
    r << conta;
  }
  if (sync) {
    r << interruptor(store, QStringLiteral("auto_sync")) << interruptor(store, QStringLiteral("tempo_real"));
    LinhaDeAjuste agora = acao(QStringLiteral("ajustes-sincronizar-agora"), QStringLiteral("Sincronizar agora"), {},
                               QStringLiteral("sincronizar-agora"), QStringLiteral("\u21BB"));
    // Built as an action and then retyped, since it opens no page: its `destino` is the command
    // name that executar() recognises.
    agora.tipo = QStringLiteral("comando");
    QString estadoDaSync;
    // A running sync hides an old error, and an error hides the last result. The page number is
    // clamped: 3 of 10 read shows page 4 of 10, 10 of 10 stays at 10, and an unknown total of 0
    // shows 1 of 1.
    if (s.sincronizando)
      estadoDaSync = tr_(QStringLiteral("Lendo a página %1 de %2…"))
                         .arg(std::min(s.syncPaginas + 1, std::max(s.syncPaginasTotal, 1)))
                         .arg(std::max(s.syncPaginasTotal, 1));
    else if (s.erroSync)
      estadoDaSync = *s.erroSync;
    else
      estadoDaSync = _resultadoDaSync;
    const QString aoVivo = s.tempoRealConectado ? tr_(QStringLiteral("Tempo real conectado."))
                                                : tr_(QStringLiteral("Tempo real desconectado."));
    agora.subtitulo = estadoDaSync.isEmpty() ? aoVivo : estadoDaSync + QLatin1Char(' ') + aoVivo;
    r << agora;
  }
  // Where the data lives, until the profile screen tells it.
  if (g().paginas.perfil().isEmpty())
    r << info(QStringLiteral("ajustes-onde-ficam-os-dados"), QStringLiteral("Onde ficam seus dados"),
              Privacidade::curta(s.conta.has_value()));
  {
    LinhaDeAjuste idioma;
    idioma.tipo = QStringLiteral("idioma");
    idioma.chave = QStringLiteral("idioma-dropdown");
    idioma.titulo = tr_(QStringLiteral("Idioma"));
    idioma.valor = Idioma::escolhaExibida(store.idioma());
    // Only the entry with the empty code has a name to translate; the languages appear under the
    // names opcoes() gives them.
    for (const auto &[codigo, nome] : Idioma::opcoes())
      idioma.opcoes << QVariantMap{{QStringLiteral("valor"), codigo},
                                   {QStringLiteral("rotulo"), codigo.isEmpty() ? tr_(nome) : nome}};
    r << idioma;
  }
  r << interruptor(store, QStringLiteral("chave_na_nuvem"));

  r << marcador(QStringLiteral("Provedores"));
  // The same condition as in the constructor's handler, which compares it with the rows to decide
  // on a rebuild. Changing one without the other would rebuild at every notice or miss the row.
  if (!AtualizacaoDosProvedores::instance().emUso().isEmpty()) {
    LinhaDeAjuste l;
    l.tipo = QStringLiteral("atualizar-provedores");
    l.chave = QStringLiteral("provedores-atualizar-todos");
    l.titulo = tr_(QStringLiteral("Atualizar automaticamente"));
    r << l;
  }
  // Each profile is a card drawn from the stored profile; the row carries
  // what the search reads and the id.
  for (const ProviderProfile &p : s.providers) {
    LinhaDeAjuste l;
    l.tipo = QStringLiteral("provedor");
    l.chave = QStringLiteral("cartao-provedor-") + p.id;
    l.titulo = s.ehDaCasa(p) ? QStringLiteral("Vexora") : p.name;
    l.subtitulo = p.model.isEmpty() ? tr_(QStringLiteral("sem modelo")) : p.model;
    l.valor = p.id;
    // Built-in and house profiles get no destination. For the others paginaDaLinha() takes the id
    // back out of this text.
    if (!p.builtin && !s.ehDaCasa(p)) l.destino = QStringLiteral("provedor-") + p.id;
    r << l;
  }
  // "provedor" without a suffix opens the provider page for a new profile.
  r << acao(QStringLiteral("ajustes-adicionar-provedor"), QStringLiteral("Adicionar provedor"),
            QStringLiteral("Vexora, OpenAI, Claude, Gemini, Groq, Ollama..."), QStringLiteral("provedor"),
            QStringLiteral("+"))
    << acao(QStringLiteral("ajustes-passar-provedor"), QStringLiteral("Passar provedor para outro aparelho"),
            QStringLiteral("QR code ou código de 30 segundos"), QStringLiteral("pareamento"));

  r << marcador(QStringLiteral("Conversa"));
  for (const char *p : {"show_reasoning", "acompanhar_resposta", "recolher_ferramentas_concluidas", "send_on_enter",
                        "titulos_automaticos"})
    r << interruptor(store, QString::fromLatin1(p));

  r << marcador(QStringLiteral("Código e recuperação"));
  r << interruptor(store, QStringLiteral("fallback_coding_automatico"));
  {
    LinhaDeAjuste w = acao({}, QStringLiteral("Worktrees"),
                           QStringLiteral("Gerencie o isolamento das tarefas de Código, a pasta local e a limpeza segura."),
                           QStringLiteral("worktrees"));
    w.titulo = QStringLiteral("Worktrees");  // the same in every language
    r << w;
  }

  r << marcador(QStringLiteral("Conta e assinatura"));
  r << acao({}, QStringLiteral("Meu perfil"), {}, QStringLiteral("perfil"));
  if (sync) {
    r << acao({}, QStringLiteral("Créditos"), {}, QStringLiteral("creditos"))
      << acao({}, QStringLiteral("Faturas"), {}, QStringLiteral("faturas"));
    LinhaDeAjuste avisos = acao({}, QStringLiteral("Meus avisos"), {}, QStringLiteral("avisos"));
    const int n = g().conta.naoLidas();
    // No badge is set for zero notices.
    if (n > 0) avisos.selo = QString::number(n);
    r << avisos;
  }
  r << acao({}, QStringLiteral("Relatar um problema"), {}, QStringLiteral("relatar"));

  // The same hook decides `janelaPrincipal` in presencaAgora(), so this section and the menu's
  // destinations follow one answer.
  if (g().janela.bandejaSuportada()) {
    r << marcador(QStringLiteral("Janela"));
    r << interruptor(store, QStringLiteral("fechar_na_bandeja"))
      << acao(QStringLiteral("ajustes-novidades"), QStringLiteral("Novidades"),
              QStringLiteral("O que mudou em cada versão, com imagens."), QStringLiteral("novidades"));
  }

  r << marcador(QStringLiteral("Atualização"));
  r << acao({}, QStringLiteral("Ver atualizações"),
            QStringLiteral("Qual versão você tem, o que muda na nova e o botão de instalar."),
            QStringLiteral("atualizacao"))
    << interruptor(store, QStringLiteral("auto_update"));
  r << linhaDaAtualizacao(g().atualizacao, versaoDoApp(), QDateTime::currentMSecsSinceEpoch(), tr_);

  r << marcador(QStringLiteral("Notificações"));
  r << interruptor(store, QStringLiteral("avisos_desktop"));

  r << marcador(QStringLiteral("Aparência"));
  {
    LinhaDeAjuste tema;
    tema.tipo = QStringLiteral("tema");
    tema.chave = QStringLiteral("aparencia-tema");
    tema.titulo = tr_(QStringLiteral("Tema"));
    // Values other than light and dark show as "system", as _tema() reads them on the way back.
    tema.valor = s.themeMode == ThemeMode::light  ? QStringLiteral("light")
                 : s.themeMode == ThemeMode::dark ? QStringLiteral("dark")
                                                  : QStringLiteral("system");
    tema.opcoes << QVariantMap{{QStringLiteral("rotulo"), tr_(QStringLiteral("Auto"))}, {QStringLiteral("valor"), QStringLiteral("system")}}
                << QVariantMap{{QStringLiteral("rotulo"), tr_(QStringLiteral("Claro"))}, {QStringLiteral("valor"), QStringLiteral("light")}}
                << QVariantMap{{QStringLiteral("rotulo"), tr_(QStringLiteral("Escuro"))}, {QStringLiteral("valor"), QStringLiteral("dark")}};
    r << tema;
    LinhaDeAjuste escala;
    escala.tipo = QStringLiteral("escala");
    escala.chave = QStringLiteral("aparencia-tamanho-texto");
    escala.titulo = tr_(QStringLiteral("Tamanho do texto"));
    escala.valor = store.fontScale();
    r << escala;
  }
  for (int i = 0; i < 3; ++i) r << segmentada(store, segmentos[i]);
  r << interruptor(store, QStringLiteral("mostrar_cartoes_de_fontes"), QStringLiteral("aparencia-conversa-fontes"));
  // The size row depends on the switch above it; the rebuild at the end of _gravar() makes it come
  // and go as the switch changes.
  if (store.mostrarCartoesDeFontes()) r << segmentada(store, segmentos[3]);
  r << acao({}, QStringLiteral("Importar histórico"), QStringLiteral("Encontre e traga chats de outros aplicativos de IA."),
            QStringLiteral("importar"));

  r << marcador(QStringLiteral("Sobre"));
  r << info(QStringLiteral("ajustes-versao"), QStringLiteral("Versão"), versaoDoApp())
    << acao(QStringLiteral("ajustes-como-vexora-funciona"), QStringLiteral("Como o Vexora funciona"),
            QStringLiteral("Tecnologia, dados locais, nuvem e integrações desta versão."), QStringLiteral("tecnologia"))
    << info(QStringLiteral("ajustes-privacidade"), QStringLiteral("Privacidade"), Privacidade::completa());
  const QString site = store.lerTexto(QStringLiteral("site_da_casa")).value_or(QStringLiteral("https://vexora.ia"));
  const std::pair<const char *, const char *> legais[] = {{"Termos de Uso", "/termos/"},
                                                          {"Política de Privacidade", "/privacidade/"},
                                                          {"Funcionalidades", "/funcionalidades/"},
                                                          {"Quem somos", "/quem-somos/"}};
  for (const auto &[titulo, caminho] : legais) {
    LinhaDeAjuste l;
    l.tipo = QStringLiteral("link");
    // "/quem-somos/" gives the key "ajustes-legal-quem-somos".
    l.chave = QStringLiteral("ajustes-legal-") + QString::fromLatin1(caminho).remove(QLatin1Char('/'));
    l.titulo = tr_(QString::fromUtf8(titulo));
    l.icone = QStringLiteral("\u2197");
    // Trailing slashes of the stored base are removed because each path starts with one; otherwise
    // the joined address would contain a double slash.
    QString base = site.trimmed();
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    l.endereco = base + QString::fromLatin1(caminho);
    r << l;
  }
  return r;
}

void SettingsPageState::reconstruir() {
  // Must come before secaoMostrada(), which looks for the section in `_linhas`.
  _linhas = conteudoCompleto();
  const QString secao = secaoMostrada();
  // Stays empty when no section is shown, which empties the content model too.
  QList<LinhaDeAjuste> linhas;
  for (const auto &s : ajustes::agrupar(
           _linhas, [](const LinhaDeAjuste &l) { return l.tipo == u"secao"; },
           [](const LinhaDeAjuste &l) { return l.titulo; }))
    if (s.titulo == secao) linhas = s.linhas;
  // The translated title names the section, so a change of language normally resets the model
  // instead of merging rows.
  _conteudo.definir(secao, linhas);
  _menu.definir(QStringLiteral("menu"), _linhasDoMenu());
  Q_EMIT mudou();
}

// Takes its arguments by value because the coroutine can outlive the caller's variables while the
// write is pending.
QCoro::Task<void> SettingsPageState::_gravar(QString preferencia, QVariant valor, bool notifica) {
  QPointer<SettingsPageState> eu(this);
  if (!g().estado) co_return;
  AppState &s = g().estado();
  // A bool becomes a JSON boolean and a double a JSON number; other types are stored as text. An
  // int would thus be written as a string, so numbers must arrive as double.
  auto escrita = s.store.gravar(preferencia, valor.typeId() == QMetaType::Bool     ? Json(valor.toBool())
                                             : valor.typeId() == QMetaType::Double ? Json(valor.toDouble())
                                                                                   : Json(valor.toString().toStdString()));
  co_await escrita;
  // Done before the test of `eu`: the value is saved, and the other screens must hear of it even
  // if this page was closed during the write.
  if (notifica) s.notifyListeners();
  if (!eu) co_return;
  eu->reconstruir();
  // Turning the setting off does not remove keys already in the vault, so the page is asked to put
  // the question; apagarChaves() carries out the removal.
  if (preferencia == u"chave_na_nuvem" && !valor.toBool()) Q_EMIT eu->perguntarChaves();
}

void SettingsPageState::alternar(const QString &preferencia, bool valor) {
  const Chave *c = chaveDe(preferencia);
  if (!c) return;
  _gravar(preferencia, valor, c->notifica);
  // The live setting connects or disconnects at once.
  if (preferencia == u"tempo_real" && g().estado) {
    // Follows the new value directly, without awaiting the write started above.
    AppState &s = g().estado();
    if (valor) s.ligarEventos();
    else s.desligarEventos();
  }
}

void SettingsPageState::executar(const QString &comando) {
  if (comando == u"sincronizar-agora") _sincronizarAgora();
}

QCoro::Task<void> SettingsPageState::_sincronizarAgora() {
  QPointer<SettingsPageState> eu(this);
  if (!g().estado) co_return;
  AppState &s = g().estado();
  // A run already in progress is left to finish; a second request does nothing.
  if (s.sincronizando) co_return;
  // The previous count must not reappear between the end of this run and its own result.
  _resultadoDaSync.clear();
  auto run = s.sincronizar();
  const int n = co_await run;
  if (!eu) co_return;
  // A run that failed brought nothing to tell: its error shows until a
  // retry clears it, and then nothing stale stands in its place.
  if (g().estado && g().estado().erroSync) {
    eu->reconstruir();
    co_return;
  }
  // Zero, one and several conversations have their own sentences, so each can be translated whole;
  // only the last one carries a number.
  eu->_resultadoDaSync = n == 0   ? tr_(QStringLiteral("Tudo já estava atualizado."))
                         : n == 1 ? tr_(QStringLiteral("1 conversa baixada."))
                                  : tr_(QStringLiteral("%1 conversas baixadas.")).arg(n);
  eu->reconstruir();
}

void SettingsPageState::escolher(const QString &preferencia, const QString &valor) {
  for (const Segmento &s : segmentos) {
    if (preferencia != QString::fromUtf16(s.preferencia)) continue;
    // Only the two values of the table are written; another one is dropped without a message.
    if (valor != QString::fromUtf16(s.valores[0]) && valor != QString::fromUtf16(s.valores[1])) return;
    _gravar(preferencia, valor, true);
    return;
  }
}

QCoro::Task<void> SettingsPageState::_tema(QString modo) {
  QPointer<SettingsPageState> eu(this);
  if (!g().estado) co_return;
  // Words other than "light" and "dark" would become the system theme, which is why escolherTema()
  // filters them beforehand.
  const ThemeMode m = modo == u"light" ? ThemeMode::light : modo == u"dark" ? ThemeMode::dark : ThemeMode::system;
  auto escrita = g().estado().setTheme(m);
  co_await escrita;
  if (eu) eu->reconstruir();
}

void SettingsPageState::escolherTema(const QString &modo) {
  if (modo != u"system" && modo != u"light" && modo != u"dark") return;
  _tema(modo);
}

void SettingsPageState::escolherEscala(double escala) {
  // Tested first because std::clamp lets NaN through: its comparisons with NaN are all false.
  if (!std::isfinite(escala)) return;
  // The slider's steps: 0.85 to 1.4, 0.05 apart.
  const double passo = std::round(std::clamp(escala, 0.85, 1.4) * 20.0) / 20.0;
  // Multiplying by 20 turns steps of 0.05 into whole numbers: 1.13 gives 22.6, rounds to 23 and is
  // stored as 1.15, while 2.0 is clamped and stored as 1.4.
  _gravar(QStringLiteral("font_scale"), passo, true);
}

void SettingsPageState::escolherIdioma(const QString &codigo) {
  if (!g().estado) return;
  bool oferecido = false;
  for (const auto &o : Idioma::opcoes()) oferecido = oferecido || o.first == codigo;
  // Choosing the current language again stops here, which spares building every screen anew.
  if (!oferecido || codigo == g().estado().store.idioma()) return;
  // The language changes before anyone is told, so listeners and screens that read their texts
  // again already get the new ones.
  Idioma::instance().trocar(codigo);
  g().estado().notifyListeners();
  // Every screen is built again in the new language.
  IdiomaDaTela::instance().atualizar();
}

bool SettingsPageState::abrirEndereco(const QString &endereco) {
  // Strict mode rejects a malformed address instead of repairing it into another one.
  const QUrl u(endereco.trimmed(), QUrl::StrictMode);
  const bool web = u.isValid() && (u.scheme() == u"https" || u.scheme() == u"http") && !u.host().isEmpty();
  // A refused address and a launcher that fails end in the same message and `false`.
  if (web && g().janela.abrirEndereco(u)) return true;
  Q_EMIT aviso(tr_(QStringLiteral("Não consegui abrir este endereço.")));
  return false;
}

void SettingsPageState::apagarChaves() { _apagarChaves(); }

QCoro::Task<void> SettingsPageState::_apagarChaves() {
  QPointer<SettingsPageState> eu(this);
  auto pedido = g().conta.apagarChavesDoCofre();
  const int n = co_await pedido;
  // The keys are gone by now even if the page is too; only the message is lost.
  if (!eu) co_return;
  Q_EMIT eu->aviso(n > 0 ? QString::number(n) + QLatin1Char(' ') + tr_(QStringLiteral("chave(s) apagada(s) do servidor."))
                         : tr_(QStringLiteral("Não havia chave guardada no servidor.")));
}

// Works from its arguments alone (hooks, version, clock and translator), so it can be run with
// made-up values and needs no application state.
LinhaDeAjuste SettingsPageState::linhaDaAtualizacao(const GanchosDosAjustes::Atualizacao &a, const QString &versao,
                                                    qint64 agoraMs, const std::function<QString(const QString &)> &tr) {
  const auto leitura = a.ler();
  const bool nova = a.haVersaoNova();
  LinhaDeAjuste l;
  l.tipo = QStringLiteral("atualizacao");
  l.chave = QStringLiteral("ajustes-status-atualizacao");
  l.titulo = nova ? tr(QStringLiteral("Tem versão nova")) + QStringLiteral(": ") + leitura.nomeDaVersao
                  : tr(QStringLiteral("Você está em dia"));
  l.subtitulo = tr(QStringLiteral("Versão")) + QLatin1Char(' ') + versao;
  if (leitura.verificadoEm)
    l.subtitulo += QStringLiteral(" · ") + tr(QStringLiteral("conferido")) + QLatin1Char(' ') +
                   ajustes::quandoCurto(agoraMs, leitura.verificadoEm->toMSecsSinceEpoch(), tr);
  const QString &f = leitura.fase;
  QString botao;
  // Waiting wins over the phase. While downloading, the button shows progress: 0.426 reads as 43%.
  if (leitura.aguardando) botao = tr(QStringLiteral("Aguardando"));
  else if (f == QLatin1String("baixando")) botao = QString::number(qRound(leitura.progresso * 100)) + QLatin1Char('%');
  else if (f == QLatin1String("verificando")) botao = tr(QStringLiteral("Verificando"));
  else if (f == QLatin1String("instalando")) botao = tr(QStringLiteral("Instalando"));
  else if (f == QLatin1String("pronto")) botao = tr(QStringLiteral("Instalar"));
  else botao = tr(QStringLiteral("Atualizar"));
  // "checando" has no label of its own: the button keeps "Atualizar" but is inactive during the
  // check.
  const bool ocupado = leitura.aguardando || f == QLatin1String("checando") || f == QLatin1String("baixando") ||
                       f == QLatin1String("verificando") || f == QLatin1String("instalando");
  // The check exists only with the updater.
  l.valor = QVariantMap{{QStringLiteral("procurar"), static_cast<bool>(a.procurar)},
                        {QStringLiteral("nova"), nova},
                        {QStringLiteral("botao"), botao},
                        {QStringLiteral("ativo"), !ocupado}};
  return l;
}

void SettingsPageState::procurarAtualizacao() {
  const auto &a = g().atualizacao;
  // Installs only when the download is ready, a newer version is still offered and the hook is
  // set; in other cases a check is started, if there is one to start.
  if (a.ler().fase == QLatin1String("pronto") && a.haVersaoNova() && a.instalar) a.instalar();
  else if (a.procurar) a.procurar();
}
