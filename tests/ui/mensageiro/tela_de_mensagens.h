/*
 * Runs each messenger screen test against a signed-in state with two accounts, once per theme name
 * given as the test parameter. SetUp replaces process-wide hooks (local file opener, recorder,
 * file picker) with ones that write to or read from the fixture's members, so a test steers the
 * screen and checks it through those members. A test calls abrirJanela first, then abrirPagina,
 * and from there finds items by name to click, type and read. TearDown closes the page while state
 * and hooks still stand, and only then takes them down.
 */
#pragma once

// The messenger's screens in the program's own window, opened as its layout
// page, over a real messenger state, its sealed store and the account
// stand-in's messenger; in both themes.
#include "mensagens/com_mensageiro.h"
#include "mensagens/midia_mensagens.h"
#include "ui/mensageiro/conversa_de_mensagens.h"
#include "ui/mensageiro/pagina_de_mensagens.h"
#include "ui/mensagem/servicos_da_mensagem.h"
#include "ui/raiz_na_tela.h"

#include <QAccessible>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>

namespace telas_de_mensagens {


inline const QString kZap = QStringLiteral("whatsapp:loja");
inline const QString kTele = QStringLiteral("telegram:suporte");
inline const QString kBia = QStringLiteral("5511911110000");
inline const QString kCaio = QStringLiteral("5511922220000");

inline QByteArray png(QColor cor, QSize tamanho = QSize(80, 60)) {
  QImage img(tamanho, QImage::Format_RGB32);
  img.fill(cor);
  QByteArray b;
  QBuffer buf(&b);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "PNG");
  return b;
}

// A recorder that writes `conteudo` when it stops.
struct GravadorFalso : Gravador {
  // pode is the answer to the permission question; falhar makes comecar throw before it counts a
  // start or creates a file.
  bool pode = true, falhar = false;
  QByteArray conteudo = QByteArray(5000, 'a');
  QString caminho;
  FormatoDeGravacao formato;
  int comecos = 0, paradas = 0;
  QCoro::Task<bool> permitido() override { co_return pode; }
  QCoro::Task<void> comecar(QString c, FormatoDeGravacao f) override {
    // Thrown inside a coroutine, so the caller meets it when it awaits the task, not at the call
    // itself.
    if (falhar) throw std::runtime_error("sem microfone");
    caminho = c;
    formato = f;
    ++comecos;
    // Opening for writing creates the file empty, so it exists while the recording runs. parar
    // opens it again, which truncates it, and the file then holds exactly conteudo: 5000 bytes
    // unless the test changes it.
    QFile arquivo(c);
    arquivo.open(QIODevice::WriteOnly);
    co_return;
  }
  QCoro::Task<std::optional<QString>> parar() override {
    ++paradas;
    QFile arquivo(caminho);
    if (arquivo.open(QIODevice::WriteOnly)) arquivo.write(conteudo);
    co_return caminho;
  }
};

} // namespace telas_de_mensagens

using namespace telas_de_mensagens;

class TelaDeMensagens : public ComMensageiro, public ::testing::WithParamInterface<const char *> {
protected:
  void SetUp() override {
    ComMensageiro::SetUp();
    tela::prepararGraficos();
    PaginaDeMensagens::pausaDaBuscaMs = 10;
    // Kept so that TearDown can put it back; the replacement notes the path in abertos and reports
    // success without opening anything.
    abrirAntes = ServicosDaMensagem::instance().ganchos.plataforma.abrirArquivoLocal;
    ServicosDaMensagem::instance().ganchos.plataforma.abrirArquivoLocal = [this](const QString &c) {
      abertos << c;
      return true;
    };
    estado = criar();
    // A bare pointer: estado keeps the ownership, so TearDown must clear this before the state
    // goes.
    MensagensEstado::instance() = estado.get();
    gravador = std::make_shared<GravadorFalso>();
    GanchosDoCompositor &c = ConversaDeMensagens::ganchosDoCompositor();
    // Hands out the same recorder at every request, so a test can set falhar or read comecos on
    // gravador whenever it likes.
    c.novoGravador = [this]() -> std::shared_ptr<Gravador> { return gravador; };
    c.escolherArquivos = [this](QString) -> QCoro::Task<QStringList> { co_return QStringList(escolhidos); };
    QJsonObject zap = contaJson(kZap, QStringLiteral("whatsapp"), QStringLiteral("dono"), true);
    zap.insert(QStringLiteral("apelido"), QStringLiteral("Loja"));
    QJsonObject tele = contaJson(kTele, QStringLiteral("telegram"), QStringLiteral("responder"));
    tele.insert(QStringLiteral("apelido"), QStringLiteral("Suporte"));
    ana = pessoa(QStringLiteral("ana@exemplo.com"), {zap, tele});
    estado->ligar();
    entrar(ana);
    ASSERT_TRUE(registradoEEsperando(ana));
  }
  void TearDown() override {
    controle.fecharPagina();
    // janela is null when SetUp failed early or the test opened no window; GoogleTest runs
    // TearDown in both cases.
    if (janela) tela::assentar(janela);
    // Also what the page says as it goes.
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(u'\n').toStdString();
    ControleDaTela::instalar(nullptr);
    ServicosDaMensagem::instance().ganchos.plataforma.abrirArquivoLocal = abrirAntes;
    ConversaDeMensagens::agoraS = nullptr;
    ConversaDeMensagens::agoraMs = nullptr;
    // The hooks are static and hold lambdas that capture this fixture, so they must not outlive
    // it.
    ConversaDeMensagens::ganchosDoCompositor() = {};
    MensagensEstado::instance() = nullptr;
    ComMensageiro::TearDown();
  }

  MensageiroFalso &falso() { return servico.mensageiro(); }
  QString modo() const { return QString::fromLatin1(GetParam()); }
  QQuickItem *item(const QString &nome) const { return tela::itemVisivel(janela, nome); }
  bool esperarItem(const QString &nome, int ms = 8000) {
    return QTest::qWaitFor([&] { return item(nome) != nullptr; }, ms);
  }
  // Succeeds at once if the item was never there; wait for it to appear first when its
  // disappearance is the point.
  bool esperarSumir(const QString &nome, int ms = 8000) {
    return QTest::qWaitFor([&] { return item(nome) == nullptr; }, ms);
  }
  bool clicar(const QString &nome) { return tela::clicar(janela, item(nome)); }
  // A missing item and an empty text both give an empty string, so comparing with an empty string
  // does not prove that the item is there.
  QString texto(const QString &nome) const {
    QQuickItem *i = item(nome);
    return i ? i->property("text").toString() : QString();
  }
  QString nomeAcessivel(QQuickItem *i) const {
    QAccessibleInterface *a = i ? QAccessible::queryAccessibleInterface(i) : nullptr;
    return a ? a->text(QAccessible::Name) : QString();
  }
  QString nomeAcessivel(const QString &nome) const { return nomeAcessivel(item(nome)); }
  void foto(const QString &nome) {
    tela::assentar(janela);
    tela::foto(janela, QStringLiteral("mensageiro_") + nome + u'_' + modo());
  }
  void digitar(const QString &nome, const QString &t) {
    QQuickItem *campo = item(nome);
    // A fatal check in a helper ends only the helper; the calling test goes on.
    ASSERT_TRUE(campo) << nome.toStdString();
    campo->forceActiveFocus();
    // With everything selected, the committed text replaces the old: a field holding "abc" given
    // "xy" ends as "xy". The input method event delivers the string whole, with no key events to
    // map for accents or emoji.
    QMetaObject::invokeMethod(campo, "selectAll");
    QInputMethodEvent escrita;
    escrita.setCommitString(t);
    QCoreApplication::sendEvent(campo, &escrita);
    tela::assentar(janela);
  }
  QString barra() const {
    QQuickItem *t = tela::itemVisivel(janela, QStringLiteral("textoDaBarra"));
    return t ? t->property("text").toString() : QString();
  }
  // A message from the contact, applied once the queue is empty.
  void chega(const QString &conta, const QString &conversa, const QString &id, const QString &t,
             qint64 ts = QDateTime::currentSecsSinceEpoch(), QJsonObject extra = {}) {
    QJsonObject m = msgJson(conta, conversa, id, t, ts);
    // insert replaces an existing key, so extra can override a field that msgJson has set as well
    // as add one.
    for (auto it = extra.begin(); it != extra.end(); ++it) m.insert(it.key(), it.value());
    falso().injetar(ana, m);
  }
  void esperarFila() {
    ASSERT_TRUE(QTest::qWaitFor([&] { return falso().filaDe(ana, aparelho) == 0; }, 10000));
    tela::assentar();
  }
  void abrirJanela(QSize tamanho = QSize(1100, 800)) {
    janela = tela::abrirRaiz(motor, controle, avisos, tamanho, modo());
    ASSERT_TRUE(janela);
  }
  void abrirPagina() {
    controle.abrirPagina(QStringLiteral("mensagens"));
    ASSERT_TRUE(esperarItem(QStringLiteral("MensagensPage")));
    tela::assentar(janela);
  }
  // For kZap and kBia this gives "mensagens-conversa-whatsapp:loja-5511911110000".
  QString linha(const QString &conta, const QString &conversa) const {
    return QStringLiteral("mensagens-conversa-") + conta + u'-' + conversa;
  }

  QString ana;
  QQmlApplicationEngine motor;
  ControleDaTela controle{false};
  // Must be empty at TearDown, so a test that provokes a warning has to check it and clear the
  // list.
  QStringList avisos;
  QQuickWindow *janela = nullptr;
  QStringList abertos;
  std::function<bool(const QString &)> abrirAntes;
  std::shared_ptr<GravadorFalso> gravador;
  QStringList escolhidos;
};

