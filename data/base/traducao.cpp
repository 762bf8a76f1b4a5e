#include "data/base/traducao.h"

#include "data/base/formatos.h"

namespace traducao {

std::function<QString()> codigoAtual;
std::function<QString(const QString &)> texto;

QString codigo() {
  const QString c = codigoAtual ? codigoAtual() : QString();
  return c.isEmpty() ? QStringLiteral("pt") : c;
}

QString traduzir(const QString &fonte) { return texto ? texto(fonte) : fonte; }

QString contagem(qint64 n, const QString &um, const QString &varios) {
  return formatarNumero(double(n)) + u' ' + traduzir(n == 1 ? um : varios);
}

} // namespace traducao
