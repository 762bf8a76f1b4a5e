/*
 * Classifies where a message's media came from and names the result. A user message settles it at
 * once; otherwise the part's own traits are tested, and the message's tool actions are consulted
 * only when none of them match.
 */
#include "data/registros/biblioteca.h"

#include <QFileInfo>
#include <QRegularExpression>

QString nomeDaOrigem(OrigemImagem o) {
  switch (o) {
  case OrigemImagem::enviada: return QStringLiteral("OrigemImagem.enviada");
  case OrigemImagem::gerada: return QStringLiteral("OrigemImagem.gerada");
  case OrigemImagem::recebida: return QStringLiteral("OrigemImagem.recebida");
  }
  return {};
}

bool ItemDaBiblioteca::videoSemArquivo() const {
  // A video counts as missing both when no path was recorded and when the recorded file has since
  // gone from disk, so each call looks at the file system.
  return !videoId.isEmpty() && (caminho.isEmpty() || !QFileInfo::exists(caminho));
}

static OrigemImagem origemDaImagem(const Message &m) {
  if (m.role == u"user") return OrigemImagem::enviada;
  for (const AcaoDaIa &a : m.acoes)
    if (a.ferramenta == u"gerar_imagem") return OrigemImagem::gerada;
  return OrigemImagem::recebida;
}

OrigemImagem origemDaParte(const Message &m, const ContentPart &p) {
  if (m.role == u"user") return OrigemImagem::enviada;
  if (p.type == u"arquivo_remoto") return OrigemImagem::gerada;
  if (p.fonte && !p.fonte->isEmpty()) return OrigemImagem::gerada;
  const QString nome = p.nome.value_or(QString()).toLower();
  if (nome.startsWith(QLatin1String("imagem-gerada-"))) return OrigemImagem::gerada;
  // Matches a name made of 32 hexadecimal digits and an image extension. The name was lowercased
  // above, so uppercase names match too.
  static const QRegularExpression hash(QStringLiteral("^[a-f0-9]{32}\\.(webp|png|jpe?g)$"));
  if (p.type == u"image" && hash.match(nome).hasMatch()) return OrigemImagem::gerada;
  QString caminho = p.path.value_or(QString());
  // Backslashes become slashes so the folder fragments below also match Windows paths.
  caminho.replace(u'\\', u'/');
  for (const char *trecho : {"/imagens/geradas/", "/biblioteca-privada/", "/imagens/privadas/"})
    if (caminho.contains(QLatin1String(trecho))) return OrigemImagem::gerada;
  return origemDaImagem(m);
}
