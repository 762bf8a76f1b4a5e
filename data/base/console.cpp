/*
 * Sends diagnostic lines, the program's own and Qt's, through one path that scrubs them and hands
 * them to the current destination. One recursive lock covers both delivery and the change of
 * destination.
 */
#include "data/base/console.h"

#include "data/base/segredos.h"

#include <QMutex>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <cstdio>
#include <memory>

namespace console {

namespace {

// Recursive: a Qt message raised while a line is delivered must not hang.
QRecursiveMutex &trava() {
  static QRecursiveMutex m;
  return m;
}

void naSaidaDeErro(const QString &linha) {
  const QByteArray bytes = linha.toUtf8() + '\n';
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
  std::fflush(stderr);
}

Destino &destino() {
  static Destino d = naSaidaDeErro;
  return d;
}

void entregar(const QString &linha) {
  const QString limpa = segredos::limpar(linha);
  QMutexLocker l(&trava());
  destino()(limpa);
}

void mensagemDoQt(QtMsgType tipo, const QMessageLogContext &contexto, const QString &texto) {
  entregar(qFormatLogMessage(tipo, contexto, texto));
}

} // namespace

void escrever(const QString &area, const QString &texto) {
  entregar(QLatin1Char('[') + area + QStringLiteral("] ") + texto);
}

void tomarMensagensDoQt() { qInstallMessageHandler(mensagemDoQt); }

Destino trocarDestino(Destino novo) {
  QMutexLocker l(&trava());
  Destino anterior = std::move(destino());
  // An empty function brings back the standard error.
  destino() = novo ? std::move(novo) : Destino(naSaidaDeErro);
  return anterior;
}

struct Captura::Dados {
  mutable QMutex trava;
  QStringList linhas;
};

Captura::Captura() : _dados(std::make_unique<Dados>()) {
  // The destination keeps this raw pointer, valid because the destructor swaps the destination out
  // before _dados is freed.
  Dados *d = _dados.get();
  _anterior = trocarDestino([d](const QString &linha) {
    QMutexLocker l(&d->trava);
    d->linhas << linha;
  });
}

Captura::~Captura() {
  // Puts back what was there at construction, so nested captures must end in reverse order.
  trocarDestino(std::move(_anterior));
}

QStringList Captura::linhas() const {
  QMutexLocker l(&_dados->trava);
  return _dados->linhas;
}

// Counts lines, not occurrences: a line with the text twice adds one.
int Captura::contar(const QString &trecho) const {
  int n = 0;
  for (const QString &l : linhas()) n += l.contains(trecho) ? 1 : 0;
  return n;
}

} // namespace console
