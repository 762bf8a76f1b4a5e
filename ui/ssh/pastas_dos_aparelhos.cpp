/*
 * Runs both ends of folder sharing for the panels: one state switches the folder server on and
 * off, the other searches the network and pairs with a device it found. Each receives a request
 * number through setPedido, starts its work at once as a coroutine in _tarefas, and ends by
 * answering that number through TelasDoSsh, which wakes the coroutine waiting there. A failed
 * start or pairing leaves its text in _erro and sends no answer.
 */
#include "ui/ssh/pastas_dos_aparelhos.h"

#include "core/conversa/traducao.h"
#include "core/terminal/servidor_de_pasta.h"
#include "data/base/guarda.h"
#include "ui/ssh/regras_do_ssh.h"
#include "ui/ssh/telas_do_ssh.h"

namespace {

GanchosDoSsh &g() { return TelasDoSsh::instance().ganchos; }

ServidorDePasta &servidor() { return g().servidorDePasta ? g().servidorDePasta() : ServidorDePasta::instance(); }

// ErroDePasta already carries its text as a QString; other exceptions only offer the bytes of
// what(), read as UTF-8.
QString textoDe(const std::exception &e) {
  if (const auto *p = dynamic_cast<const ErroDePasta *>(&e)) return p->mensagem;
  return QString::fromUtf8(e.what());
}

} // namespace

void EstadoDoCompartilhamento::setPedido(int p) {
  _pedido = p;
  compartilhar(TelasDoSsh::instance().dadosDe(p).value(QStringLiteral("pasta")).toString());
}

void EstadoDoCompartilhamento::compartilhar(QString pasta) {
  _nome = regras_ssh::nomeDaPasta(pasta);
  _iniciando = true;
  _erro.clear();
  // A new code after wrong tries shows at once.
  connect(&servidor(), &ServidorDePasta::mudou, this, &EstadoDoCompartilhamento::mudou, Qt::UniqueConnection);
  Q_EMIT mudou();
  _tarefas.iniciar(_ligar(std::move(pasta)));
}

QCoro::Task<void> EstadoDoCompartilhamento::_ligar(QString pasta) {
  Guarda eu(this);
  QString falha;
  try {
    auto ligar = servidor().ligar(pasta);
    GUARDADO(eu, co_await ligar);
  } catch (const std::exception &e) {
    if (!eu) co_return;
    falha = textoDe(e);
  }
  _iniciando = false;
  _erro = falha;
  Q_EMIT mudou();
}

// Empty while the server starts and after a failed start, so a code is given only once ligar has
// ended without an error.
QString EstadoDoCompartilhamento::codigo() const { return _iniciando || !_erro.isEmpty() ? QString() : servidor().codigo(); }

QString EstadoDoCompartilhamento::onde() const {
  const QString host = g().esteComputador ? g().esteComputador() : QString();
  return host + QStringLiteral(" · ") + traduzir("porta") + u' ' + QString::number(servidor().porta());
}

void EstadoDoCompartilhamento::copiarCodigo() { TelasDoSsh::instance().copiar(codigo()); }

// The invalid QVariant is enough: compartilharPasta waits for the answer and ignores its value.
void EstadoDoCompartilhamento::deixarLigado() { TelasDoSsh::instance().responder(_pedido, QVariant()); }

void EstadoDoCompartilhamento::parar() { _tarefas.iniciar(_parar()); }

QCoro::Task<void> EstadoDoCompartilhamento::_parar() {
  Guarda eu(this);
  auto desligar = servidor().desligar();
  GUARDADO(eu, co_await desligar);
  // Answered only after desligar has ended, so compartilharPasta resumes when the stop is done.
  TelasDoSsh::instance().responder(_pedido, QVariant());
}

void EstadoDaProcura::setPedido(int p) {
  _pedido = p;
  procurar();
}

QVariantList EstadoDaProcura::aparelhos() const {
  QVariantList r;
  for (const AparelhoNaRede &a : _achados)
    r << QVariantMap{{QStringLiteral("nome"), a.aparelho}, {QStringLiteral("subtitulo"), regras_ssh::subtituloDoAparelho(a)}};
  return r;
}

void EstadoDaProcura::procurar() { _tarefas.iniciar(_procurar()); }

QCoro::Task<void> EstadoDaProcura::_procurar() {
  Guarda eu(this);
  _ocupado = true;
  _erro.clear();
  Q_EMIT mudou();
  QList<AparelhoNaRede> achados;
  try {
    if (g().procurar) {
      auto procura = g().procurar();
      GUARDADO(eu, achados = co_await procura);
    }
  } catch (const std::exception &e) {
    // Searching never shows a failure: nothing found.
    if (!eu) co_return;
    qWarning("[pastas] procura: %s", e.what());
  }
  // After a failure or without the search hook achados is empty, so the former list is cleared
  // instead of kept.
  _achados = regras_ssh::semOProprio(achados, servidor().porta());
  _ocupado = false;
  Q_EMIT mudou();
  Q_EMIT terminou();
}

void EstadoDaProcura::parear(int indice, const QString &codigo) {
  // The row comes from the panel and a newer search may have shortened the list. The device is
  // then passed by value, so replacing _achados during the pairing doesn't change it.
  if (indice < 0 || indice >= _achados.size()) return;
  _tarefas.iniciar(_parear(_achados.at(indice), codigo));
}

QCoro::Task<void> EstadoDaProcura::_parear(AparelhoNaRede a, QString codigo) {
  if (!g().parear) co_return;
  Guarda eu(this);
  _ocupado = true;
  _erro.clear();
  Q_EMIT mudou();
  try {
    auto pareamento = g().parear(codigo, a.endereco, a.porta);
    GUARDADO(eu, const ResultadoDoPareamento r = co_await pareamento);
    // Built before the client is closed below, because the project takes its key from r.cliente.
    const Projeto p = regras_ssh::projetoDoPareamento(r, a);
    if (r.cliente) r.cliente->fechar();
    // A stale client of an earlier pairing goes.
    if (g().fecharPastaEmRede) g().fecharPastaEmRede(p.nome);
    _ocupado = false;
    Q_EMIT terminou();
    // The project travels as JSON text inside the QVariant; abrirPastaDeOutroAparelho parses it
    // back.
    TelasDoSsh::instance().responder(_pedido, json::qtexto(p.toJson()));
    co_return;
  } catch (const std::exception &e) {
    if (!eu) co_return;
    _erro = textoDe(e);
  }
  _ocupado = false;
  Q_EMIT mudou();
  Q_EMIT terminou();
}

void EstadoDaProcura::fechar() { TelasDoSsh::instance().responder(_pedido, QVariant()); }
