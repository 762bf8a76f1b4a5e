/*
 * Holds the open permission questions as a list model and turns each one into an awaitable yes or
 * no. pedirAutorizacao() adds a row with its own timer and suspends; responder() or the timer then
 * reaches _fechar(), which removes the row and emits respondida, and the waiting coroutine resumes
 * on the signal with its id. The marker at the start of the text fixes the kind of question, which
 * in turn decides the wording and whether "sempre" may be remembered. Display text is derived on
 * demand, so the stored request stays as it was received.
 */
#include "ui/permissoes/pedidos_de_autorizacao.h"

#include "core/shell/idioma.h"
#include "data/base/proximo_sinal.h"
#include "data/base/caracteres_invisiveis.h"

#include <QQmlEngine>
#include <tuple>

PedidosDeAutorizacao::PedidosDeAutorizacao(QObject *parent) : QAbstractListModel(parent) {}

PedidosDeAutorizacao &PedidosDeAutorizacao::instance() {
  // Allocated once and not deleted here, so no static destructor runs on this QObject at process
  // exit.
  static PedidosDeAutorizacao *p = new PedidosDeAutorizacao;
  return *p;
}

PedidosDeAutorizacao *PedidosDeAutorizacao::create(QQmlEngine *, QJSEngine *) {
  // Without this the QML engine would own the object returned by create() and delete it with
  // itself, leaving instance() with a dangling pointer.
  QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
  return &instance();
}

// Only a prefix at the very first character counts, with exact case; a marker further into the
// text leaves the question comum.
TipoDePergunta PedidosDeAutorizacao::tipoDe(const QString &texto) {
  if (texto.startsWith(QStringLiteral("[CONFIRMAÇÃO OBRIGATÓRIA"))) return TipoDePergunta::confirmacao;
  if (texto.startsWith(QStringLiteral("[REDE DESTA TAREFA"))) return TipoDePergunta::rede;
  return TipoDePergunta::comum;
}

PalavrasDaPergunta PedidosDeAutorizacao::palavrasDe(Capacidade c, TipoDePergunta tipo) {
  const QString semDesfazer = QStringLiteral("Leia antes de aceitar. Não há desfazer.");
  const QString umaVez = QStringLiteral("Permitir uma vez"), sempre = QStringLiteral("Sempre este pedido");
  // The switch has no default, so a capability outside its cases would leave the four strings
  // empty. A new Capacidade needs its wording here.
  PalavrasDaPergunta p;
  switch (c) {
  case Capacidade::terminalLocal:
  case Capacidade::terminalSsh:
    p = {QStringLiteral("A IA quer executar isto"), semDesfazer, QStringLiteral("Executar uma vez"),
         QStringLiteral("Sempre este comando")};
    break;
  case Capacidade::arquivos:
    p = {QStringLiteral("A IA quer usar este arquivo"),
         QStringLiteral("Confira o caminho antes de aceitar. Ler não muda nada; uma alteração pode ser desfeita com o turno."),
         umaVez, QStringLiteral("Sempre este caminho")};
    break;
  case Capacidade::redeExterna:
    p = {QStringLiteral("Um pedido quer acessar a rede"), QStringLiteral("Confira o destino antes de aceitar."), umaVez,
         QStringLiteral("Sempre este destino")};
    break;
  case Capacidade::navegador:
    p = {QStringLiteral("A IA quer usar o navegador"), QStringLiteral("Confira o endereço ou a busca antes de aceitar."),
         umaVez, sempre};
    break;
  case Capacidade::aplicativos:
    p = {QStringLiteral("A IA quer abrir isto em outro programa"),
         QStringLiteral("Leia antes de aceitar. O que o outro programa fizer não tem desfazer."), QStringLiteral("Abrir uma vez"),
         sempre};
    break;
  case Capacidade::controleAparelho:
  case Capacidade::controleRemoto:
    p = {QStringLiteral("A IA quer controlar o aparelho"), semDesfazer, umaVez, sempre};
    break;
  case Capacidade::mcp:
    p = {QStringLiteral("A IA quer usar uma ferramenta MCP"), semDesfazer, umaVez, QStringLiteral("Sempre esta ferramenta")};
    break;
  case Capacidade::agentes:
    p = {QStringLiteral("A IA quer iniciar um agente"),
         QStringLiteral("O agente trabalha em segundo plano com as mesmas portas desta conversa."), umaVez, sempre};
    break;
  case Capacidade::obsidian:
    p = {QStringLiteral("A IA quer usar suas notas"), semDesfazer, umaVez, sempre};
    break;
  case Capacidade::mensagens:
    p = {QStringLiteral("A IA quer usar suas mensagens"), QStringLiteral("Leia antes de aceitar. Uma mensagem enviada não volta."),
         umaVez, sempre};
    break;
  }
  // Marked questions override the gate's wording after the switch. A confirmation keeps the gate's
  // accept label, such as "Executar uma vez", while a network release replaces that too. The
  // "sempre" label is left in place because SempreRole is false for both.
  if (tipo == TipoDePergunta::confirmacao) {
    p.titulo = QStringLiteral("Confirme esta ação sensível");
    p.nota = QStringLiteral("Esta confirmação vale uma única vez. Confira o alvo e o efeito antes de executar.");
  } else if (tipo == TipoDePergunta::rede) {
    p.titulo = QStringLiteral("Liberar rede nesta tarefa");
    p.nota = QStringLiteral("A liberação vale somente para este destino durante esta tarefa.");
    p.aceitar = QStringLiteral("Liberar nesta tarefa");
  }
  return p;
}

namespace {

QString depoisDaMarca(const QString &texto) {
  const qsizetype q = texto.indexOf(QLatin1Char('\n'));
  // With no line break the whole text is returned, marker included, so the dialog never goes blank
  // for lack of a second line.
  return q < 0 ? texto : texto.mid(q + 1);
}

} // namespace

QString PedidosDeAutorizacao::textoMostrado(const QString &texto) {
  // Passwords are hidden first, while the address still has its original characters; the codes
  // written in the next step would alter the text being searched.
  const QString t = semSenhasEmEnderecos(tipoDe(texto) == TipoDePergunta::comum ? texto : depoisDaMarca(texto));
  return texto::invisiveisComoCodigos(t);
}

bool PedidosDeAutorizacao::temCaracteresIncomuns(const QString &texto) {
  bool latina = false, outra = false;
  // Walks whole code points, so a surrogate pair is judged as one character. The two flags
  // describe the current word only: a Latin "p" followed by a Cyrillic "а" sets both, whereas a
  // Latin word, a space and a Cyrillic word do not mix.
  for (char32_t c : texto.toUcs4()) {
    if (texto::invisivel(c)) return true;
    // Digits and punctuation end a word just as spaces do, so the verdict on the word is taken
    // here before the flags are reset.
    if (QChar::isSpace(c) || !QChar::isLetter(c)) {
      if (latina && outra) return true;
      latina = outra = false;
      continue;
    }
    const QChar::Script s = QChar::script(c);
    if (s == QChar::Script_Latin) latina = true;
    else if (s == QChar::Script_Cyrillic || s == QChar::Script_Greek || s == QChar::Script_Armenian ||
             s == QChar::Script_Cherokee)
      outra = true;
  }
  // The last word has no separator after it and is judged here.
  return latina && outra;
}

QCoro::Task<bool> PedidosDeAutorizacao::pedirAutorizacao(Capacidade c, QString texto) {
  // The id, and not the row, identifies the question from here on, since rows shift when an
  // earlier question closes.
  const int id = _proximo++;
  beginInsertRows({}, int(_abertas.size()), int(_abertas.size()));
  // A QTimer cannot be moved, but Aberta is moved whenever the vector grows or erases; the pointer
  // keeps the timer at one address.
  Aberta a{id, c, texto, std::make_unique<QTimer>()};
  a.prazo->setSingleShot(true);
  a.prazo->setInterval(limite);
  // Expiry answers with an empty string, which is neither "sim" nor "sempre" and therefore ends as
  // a refusal.
  connect(a.prazo.get(), &QTimer::timeout, this, [this, id] { _fechar(id, QString()); });
  a.prazo->start();
  _abertas.push_back(std::move(a));
  endInsertRows();
  Q_EMIT quantidadeMudou();

  // Answers to other requests may come in the same turn; only this one's counts.
  const auto r =
      co_await ProximoSinal(this, &PedidosDeAutorizacao::respondida, [id](int de, const QString &) { return de == id; });
  if (!r) co_return false;
  const QString resposta = std::get<1>(*r);
  // For a marked question "sempre" falls through to the last line and counts as a single yes, with
  // nothing remembered. For a common one the rule is awaited before the caller gets its true.
  if (resposta == QLatin1String("sempre") && tipoDe(texto) == TipoDePergunta::comum) {
    Permissoes &p = servico ? *servico : Permissoes::instance();
    co_await p.lembrarSempre(c, texto);
    co_return true;
  }
  co_return resposta == QLatin1String("sim") || resposta == QLatin1String("sempre");
}

void PedidosDeAutorizacao::responder(int id, const QString &resposta) {
  static const QStringList validas{QStringLiteral("sim"), QStringLiteral("sempre"), QStringLiteral("nao")};
  // An unknown answer becomes the empty string, so it closes the question as refused instead of
  // leaving it open.
  _fechar(id, validas.contains(resposta) ? resposta : QString());
}

void PedidosDeAutorizacao::_fechar(int id, const QString &resposta) {
  const auto it = std::find_if(_abertas.begin(), _abertas.end(), [&](const Aberta &a) { return a.id == id; });
  // An answer and the timer can both arrive for one id. The second finds no row and stops here, so
  // respondida is emitted at most once per question.
  if (it == _abertas.end()) return;
  const int linha = int(it - _abertas.begin());
  beginRemoveRows({}, linha, linha);
  // This also destroys the timer. The row is gone before the signals below, so a listener reading
  // quantidade gets the new count.
  _abertas.erase(it);
  endRemoveRows();
  Q_EMIT quantidadeMudou();
  Q_EMIT respondida(id, resposta);
}

int PedidosDeAutorizacao::rowCount(const QModelIndex &pai) const { return pai.isValid() ? 0 : int(_abertas.size()); }

QVariant PedidosDeAutorizacao::data(const QModelIndex &i, int papel) const {
  if (!i.isValid() || i.row() >= int(_abertas.size())) return {};
  const Aberta &a = _abertas[size_t(i.row())];
  const TipoDePergunta tipo = tipoDe(a.texto);
  switch (papel) {
  case IdRole: return a.id;
  case TituloRole: return palavrasDe(a.porta, tipo).titulo;
  case PortaRole: return CapacidadeInfo::nome(a.porta);
  case TextoRole: return textoMostrado(a.texto);
  case NotaRole: return palavrasDe(a.porta, tipo).nota;
  case AceitarRole: return palavrasDe(a.porta, tipo).aceitar;
  case RotuloDoSempreRole: return palavrasDe(a.porta, tipo).sempre;
  case SempreRole: return tipo == TipoDePergunta::comum;
  // Tests the stored text, because textoMostrado() has already turned the invisible characters
  // into visible codes.
  case IncomumRole: return temCaracteresIncomuns(a.texto);
  }
  return {};
}

QHash<int, QByteArray> PedidosDeAutorizacao::roleNames() const {
  return {{IdRole, "idPergunta"}, {TituloRole, "titulo"}, {PortaRole, "porta"}, {TextoRole, "texto"},
          {NotaRole, "nota"},     {SempreRole, "ofereceSempre"}, {IncomumRole, "incomum"},
          {AceitarRole, "aceitar"}, {RotuloDoSempreRole, "rotuloDoSempre"}};
}
