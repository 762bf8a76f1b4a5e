/*
 * Turns dialogs into calls a coroutine can await. Each call takes a number, files its data under
 * it, emits pedido for the host and sleeps until respondido brings the same number back. The panel
 * reads its data by that number and answers through responder, or through a typed variant that
 * stores a form before waking the waiter. The state sits in maps keyed by the number, so several
 * dialogs can be open together. Each caller must copy out its result and then call _esquecer.
 */
#include "ui/ssh/telas_do_ssh.h"

#include "ui/ssh/regras_do_ssh.h"

#include "core/conversa/traducao.h"
#include "data/base/proximo_sinal.h"
#include "data/preferencias/store.h"

#include <QQmlEngine>

TelasDoSsh::TelasDoSsh(QObject *parent) : QObject(parent) {}

TelasDoSsh &TelasDoSsh::instance() {
  // Created on first use and never deleted, so it isn't destroyed with the other statics as the
  // program exits.
  static auto *t = new TelasDoSsh;
  return *t;
}

TelasDoSsh *TelasDoSsh::create(QQmlEngine *, QJSEngine *) {
  // Without this the QML engine could take ownership and delete the object the C++ side still
  // uses.
  QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
  return &instance();
}

void TelasDoSsh::assumir(QObject *anfitriao) {
  _anfitriao = anfitriao;
  Terminal::confirmarIdentidade = [](DesafioDeIdentidade d) { return TelasDoSsh::instance().perguntarIdentidade(std::move(d)); };
  // A host that goes answers what it was showing with nothing.
  connect(anfitriao, &QObject::destroyed, this, [this] {
    // keys() returns a copy, which the loop needs: an answer may resume a waiter whose _esquecer
    // removes entries from _dados.
    for (int p : _dados.keys()) _responder(p, QVariant());
  });
}

void TelasDoSsh::responder(int pedido, const QVariant &valor) { _responder(pedido, valor); }

// Once: a panel closed by the answer answers again as it closes, and that
// second answer, nested inside the first emission, would reach the waiter
// first.
void TelasDoSsh::_responder(int pedido, const QVariant &valor) {
  if (!_dados.contains(pedido) || _respondidos.contains(pedido)) return;
  // Marked before the emission; set afterwards, the nested answer would still pass the check
  // above.
  _respondidos.insert(pedido);
  Q_EMIT respondido(pedido, valor);
}

void TelasDoSsh::copiar(const QString &texto) {
  if (ganchos.copiar) ganchos.copiar(texto);
}

void TelasDoSsh::avisar(const QString &texto) {
  if (ganchos.aviso) ganchos.aviso(texto);
}

std::optional<CredencialSshNuvem> TelasDoSsh::credencialDe(int pedido) const {
  const auto it = _credenciais.constFind(pedido);
  if (it == _credenciais.cend()) return std::nullopt;
  return *it;
}

QPointer<ClienteSsh> TelasDoSsh::conexaoDe(int pedido) const { return _conexoes.value(pedido); }

void TelasDoSsh::responderFormulario(int pedido, FormularioRespondido r) {
  // A number already forgotten is refused here, or the form, password included, would stay in
  // _formularios with nobody left to remove it.
  if (!_dados.contains(pedido)) return;
  // Stored before answering, because the answer may resume conectarSsh at once and it looks for
  // the form there.
  _formularios.insert(pedido, std::move(r));
  _responder(pedido, true);
}

void TelasDoSsh::responderHost(int pedido, DadosHostNaNuvem d) {
  if (!_dados.contains(pedido)) return;
  // The same order as for the form: hostNaNuvem reads _hosts as soon as it wakes.
  _hosts.insert(pedido, std::move(d));
  _responder(pedido, true);
}

// Call it only after the stored result has been copied out, since it empties the number's entry in
// all the maps.
void TelasDoSsh::_esquecer(int pedido) {
  _dados.remove(pedido);
  _respondidos.remove(pedido);
  _credenciais.remove(pedido);
  _conexoes.remove(pedido);
  _formularios.remove(pedido);
  _hosts.remove(pedido);
  _terminais.remove(pedido);
}

// An empty optional means there was no host or the wait ended without an answer. An invalid
// QVariant inside it is an answer without a value, such as a dismissal.
QCoro::Task<std::optional<QVariant>> TelasDoSsh::_pedir(int p, QString tipo, QVariantMap dados) {
  if (!_anfitriao) co_return std::nullopt;
  dados.insert(QStringLiteral("pedido"), p);
  _dados.insert(p, dados);
  // respondido is shared by all open dialogs, so each wait accepts only its own number.
  const auto deste = [p](int pedido, const QVariant &) { return pedido == p; };
  // Prepared before pedido is emitted, since a host may answer while that signal is still being
  // delivered.
  ProximoSinal espera(this, &TelasDoSsh::respondido, deste);
  Q_EMIT pedido(p, tipo);
  const auto resposta = co_await espera;
  if (!resposta) co_return std::nullopt;
  co_return std::get<1>(*resposta);
}

QCoro::Task<bool> TelasDoSsh::perguntarIdentidade(DesafioDeIdentidade d) {
  const bool novo = d.reconhecimento == Reconhecimento::novo;
  QVariantMap dados{{QStringLiteral("novo"), novo},
                    {QStringLiteral("servidor"), QString(d.host + u':' + QString::number(d.porta))},
                    {QStringLiteral("tipo"), d.tipo},
                    {QStringLiteral("impressao"), d.impressaoDigital},
                    {QStringLiteral("anterior"), d.anterior.value_or(QString())}};
  const int pedido = _novoPedido();
  auto dialogo = _pedir(pedido, QStringLiteral("identidade"), dados);
  const std::optional<QVariant> r = co_await dialogo;
  _esquecer(pedido);
  // Nobody to ask, or dismissed: a new key is taken, a changed one refused.
  if (!r || !r->isValid()) co_return novo;
  co_return r->toBool();
}

QCoro::Task<bool> TelasDoSsh::conectarSsh(Terminal &terminal, std::optional<Servidor> pre) {
  // The terminal may be destroyed during any of the waits below, so it is held weakly and tested
  // again after them.
  QPointer<Terminal> t(&terminal);
  QVariantMap dados{{QStringLiteral("servidor"), pre ? pre->host : QString()},
                    {QStringLiteral("porta"), pre ? QString::number(pre->porta) : QStringLiteral("22")},
                    {QStringLiteral("usuario"), pre ? pre->usuario : QString()},
                    {QStringLiteral("chave"), pre ? pre->chave.value_or(QString()) : QString()},
                    {QStringLiteral("senhaSalva"), false}};
  std::optional<QString> salva;
  Store *store = ganchos.terminais ? ganchos.terminais().servicos.store : nullptr;
  if (pre && store) {
    auto leitura = store->readSshPassword(pre->host, pre->porta, pre->usuario);
    const std::optional<QString> lida = co_await leitura;
    if (lida && !lida->isEmpty()) salva = lida;
    // The form only learns that a saved password exists; the password itself stays in salva.
    dados.insert(QStringLiteral("senhaSalva"), salva.has_value());
  }
  if (!t) co_return false;
  const int pedido = _novoPedido();
  auto dialogo = _pedir(pedido, QStringLiteral("conectar"), dados);
  const std::optional<QVariant> r = co_await dialogo;
  std::optional<FormularioRespondido> f;
  // A form counts only if responderFormulario stored one. An answer without it, as when the host
  // goes away, ends as a cancellation.
  if (r && _formularios.contains(pedido)) f = _formularios.value(pedido);
  _esquecer(pedido);
  if (!f || !t) co_return false;
  // The saved password fills in only when the form brought none; one that was typed, even empty,
  // is kept.
  if (!f->senha && salva) f->senha = salva;
  try {
    auto ligacao = t->conectar(f->servidor, std::nullopt, f->senha, f->senhaDaChave);
    co_await ligacao;
    co_return true;
  } catch (const std::exception &e) {
    if (!t) co_return false;
    // The terminal's own failure text is preferred, and the exception gives the reason only when
    // that text is blank.
    const QString falha = t->falha.value_or(QString()).trimmed();
    avisar(falha.isEmpty() ? motivoDaFalha(e) : traduzir(falha));
  }
  co_return false;
}

QCoro::Task<std::optional<QString>> TelasDoSsh::escolherPastaRemota(ClienteSsh *conexao, QString inicial, QString titulo) {
  QPointer<ClienteSsh> c(conexao);
  if (!c) co_return std::nullopt;
  int sftp = -1;
  try {
    auto abertura = c->abrirSftp();
    // The channel is opened here and closed here; the picker merely uses its number, which reaches
    // it in dados.
    sftp = co_await abertura;
  } catch (const std::exception &e) {
    avisar(traduzir("Não consegui abrir os arquivos:") + u' ' + textoDaFalha(e));
    co_return std::nullopt;
  }
  if (!c) co_return std::nullopt;
  QVariantMap dados{{QStringLiteral("inicial"), inicial}, {QStringLiteral("titulo"), titulo}, {QStringLiteral("sftp"), sftp}};
  const int pedido = _novoPedido();
  // Filed before the panel is asked for, because NavegadorRemoto::setPedido looks the connection
  // up as soon as it gets the number.
  _conexoes.insert(pedido, c);
  auto painel = _pedir(pedido, QStringLiteral("pastaRemota"), dados);
  const std::optional<QVariant> r = co_await painel;
  _esquecer(pedido);
  // The picker's channel ends with the picker, whatever was chosen.
  if (c) c->fecharSftp(sftp);
  if (!r || !r->isValid() || r->toString().isEmpty()) co_return std::nullopt;
  co_return r->toString();
}

// Only waits for the panel to finish. EstadoDoCompartilhamento does the starting and stopping, so
// sharing may still be on when this returns.
QCoro::Task<void> TelasDoSsh::compartilharPasta(QString pasta) {
  const int pedido = _novoPedido();
  QVariantMap dados;
  dados.insert(QStringLiteral("pasta"), pasta);
  auto painel = _pedir(pedido, QStringLiteral("compartilhar"), dados);
  co_await painel;
  _esquecer(pedido);
}

QCoro::Task<std::optional<Projeto>> TelasDoSsh::abrirPastaDeOutroAparelho() {
  const int pedido = _novoPedido();
  auto painel = _pedir(pedido, QStringLiteral("procurar"), {});
  const std::optional<QVariant> r = co_await painel;
  _esquecer(pedido);
  if (!r || r->toString().isEmpty()) co_return std::nullopt;
  // Text that doesn't parse, or JSON that Projeto refuses with an exception, ends like a
  // dismissal: no project.
  const std::optional<Json> j = json::ler(r->toString());
  if (!j) co_return std::nullopt;
  try {
    co_return Projeto::fromJson(*j);
  } catch (const std::exception &) {
    co_return std::nullopt;
  }
}

QCoro::Task<std::optional<DadosHostNaNuvem>> TelasDoSsh::hostNaNuvem(QString rotulo, CredencialSshNuvem credencial) {
  const int pedido = _novoPedido();
  // The credential has its own map and is left out of dados; the dialog's side gets it through
  // credencialDe while the request is open.
  _credenciais.insert(pedido, credencial);
  QVariantMap dados;
  dados.insert(QStringLiteral("rotulo"), rotulo);
  auto dialogo = _pedir(pedido, QStringLiteral("hostNaNuvem"), dados);
  const std::optional<QVariant> r = co_await dialogo;
  // Copied before _esquecer, which removes the entry from _hosts.
  const std::optional<DadosHostNaNuvem> d =
      r && _hosts.contains(pedido) ? std::optional<DadosHostNaNuvem>(_hosts.value(pedido)) : std::nullopt;
  _esquecer(pedido);
  co_return d;
}

// Two dialogs in a row: the connection form, then the folder to open on that server. Giving up
// either one, or a blank path, gives no project.
QCoro::Task<std::optional<Projeto>> TelasDoSsh::novaConexaoSsh() {
  QPointer<Terminal> t(&Terminal::instance());
  auto dialogo = conectarSsh(*t);
  const bool conectou = co_await dialogo;
  if (!conectou || !t || !t->servidor || !_anfitriao) co_return std::nullopt;
  // A copy, so the project describes the server just connected even if the terminal changes while
  // the panel is open.
  const Servidor s = *t->servidor;
  const int pedido = _novoPedido();
  // Lets procurarNoServidor find this terminal by the panel's number.
  _terminais.insert(pedido, t);
  const QVariantMap dados{{QStringLiteral("usuario"), s.usuario},
                          {QStringLiteral("host"), s.host},
                          {QStringLiteral("caminho"), QString(QStringLiteral("/home/") + s.usuario)}};
  auto painel = _pedir(pedido, QStringLiteral("abrirNoServidor"), dados);
  const std::optional<QVariant> r = co_await painel;
  _esquecer(pedido);
  const QString caminho = r ? r->toString().trimmed() : QString();
  if (caminho.isEmpty()) co_return std::nullopt;
  Projeto p;
  p.nome = regras_ssh::nomeDoProjetoRemoto(caminho);
  p.caminho = caminho;
  p.onde = OndeMora::ssh;
  p.host = s.host;
  p.usuario = s.usuario;
  p.porta = s.porta;
  p.chave = s.chave.value_or(QString());
  p.dono = ganchos.esteComputador ? ganchos.esteComputador() : QString();
  co_return p;
}

// Opens the folder picker as a second request while the first panel stays open. The choice returns
// through pastaDoServidor with the first panel's number and doesn't answer it, so the panel can
// still be edited or dismissed.
void TelasDoSsh::procurarNoServidor(int pedido, const QString &texto) {
  QPointer<Terminal> t = _terminais.value(pedido);
  if (!t || !t->conectado() || !t->servidor) return;
  // Blank text starts in the user's home: for "ana" that is "/home/ana".
  const QString inicial = texto.trimmed().isEmpty() ? QStringLiteral("/home/") + t->servidor->usuario : texto.trimmed();
  const QString titulo = traduzir("Pasta em") + u' ' + t->servidor->host;
  // The lambda captures nothing and takes all it needs as parameters. Parameters are copied into
  // the coroutine's frame, while captures would die with the temporary lambda at the end of this
  // statement, before the coroutine finishes.
  _tarefas.iniciar([](TelasDoSsh *eu, int pedido, QPointer<ClienteSsh> c, QString inicial, QString titulo) -> QCoro::Task<void> {
    auto escolha = eu->escolherPastaRemota(c, inicial, titulo);
    const std::optional<QString> pasta = co_await escolha;
    if (pasta) Q_EMIT eu->pastaDoServidor(pedido, *pasta);
  }(this, pedido, t->ssh(), inicial, titulo));
}
