/*
 * Keeps the embedded document view on its own origin and hands other web addresses to the system
 * browser through the account hooks.
 */
#include "ui/conta/pagina_legal.h"

#include "ui/conta/servicos_da_conta.h"

QString &PaginaLegalState::fonteDaVisaoPadrao() {
  static QString fonte = QStringLiteral("qrc:/qt/qml/Vexora/Conta/VisaoLegal.qml");
  return fonte;
}

bool PaginaLegalState::enderecoWeb() const {
  const QUrl u(_endereco, QUrl::StrictMode);
  return u.isValid() && !u.host().isEmpty() && (u.scheme() == u"https" || u.scheme() == u"http");
}

bool PaginaLegalState::mesmaOrigem(const QUrl &destino) const {
  const QUrl casa(_endereco);
  if (!casa.isValid() || !destino.isValid()) return false;
  // A missing port counts as the default of the document's scheme, so an https address without a
  // port matches one that names 443, but not one on 8443.
  return destino.scheme() == casa.scheme() && destino.host().compare(casa.host(), Qt::CaseInsensitive) == 0 &&
         destino.port(casa.scheme() == u"https" ? 443 : 80) == casa.port(casa.scheme() == u"https" ? 443 : 80);
}

bool PaginaLegalState::abrirFora(const QString &destino) const {
  const QUrl u = QUrl::fromUserInput(destino.trimmed());
  if (!u.isValid() || u.host().isEmpty() || (u.scheme() != u"http" && u.scheme() != u"https")) return false;
  return ServicosDaConta::instance().ganchos.abrirEndereco(u);
}
