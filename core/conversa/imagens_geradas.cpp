// Images the service generated during an answer and announced only by link.
#include "core/conversa/app_state.h"

#include "core/conversa/traducao.h"
#include "data/base/guarda.h"

#include <QFile>
#include <QImageReader>
#include <QSet>

void tirarMarkdownDaImagem(Message &resposta, const QStringList &links) {
  if (links.isEmpty()) return;
  QList<ContentPart> partes = resposta.parts;
  for (ContentPart &p : partes) {
    if (p.type != QLatin1String("text")) continue;
    p = ContentPart::text(textoSemAImagemAnexada(p.texto.value_or(QString()), links));
  }
  resposta.parts = partes;
}

namespace {
// What the library holds must be an image, whatever the server called it.
bool ehImagem(const QString &caminho) {
  QImageReader leitor(caminho);
  return leitor.canRead() && !leitor.size().isEmpty();
}
} // namespace

QCoro::Task<void> AppState::_anexarImagensGeradas(SessaoDeConversa &s, std::shared_ptr<Message> resposta) {
  Guarda eu(this);
  const QList<ImagemDoServidor> entradas = s.imagensDoServidor;
  if (entradas.isEmpty()) co_return;
  QSet<QString> conhecidos;
  for (const ContentPart &p : resposta->parts)
    if (p.type == QLatin1String("image") && p.path) conhecidos.insert(*p.path);
  QStringList anexados;
  int recusadas = 0;
  for (const ImagemDoServidor &e : entradas) {
    // A sensitive image is left to the person, who may save it by hand.
    if (e.sensivel) continue;
    GUARDADO(eu, const std::optional<ImagemSalva> salva = co_await baixarImagemGerada(e.url));
    if (!salva) {
      ++recusadas;
      continue;
    }
    if (conhecidos.contains(salva->caminho)) continue;
    if (!ehImagem(salva->caminho)) {
      QFile::remove(salva->caminho);
      ++recusadas;
      continue;
    }
    conhecidos.insert(salva->caminho);
    ContentPart parte = ContentPart::fromJson(Json{{"type", "image"}});
    parte.path = salva->caminho;
    parte.mime = salva->mime;
    parte.sensitive = false;
    parte.storage = QStringLiteral("local");
    parte.fonte = e.url.toString();
    parte.lido = false;
    QList<ContentPart> partes = resposta->parts;
    partes << parte;
    resposta->parts = partes;
    anexados << e.url.toString();
  }
  if (recusadas > 0) {
    // The person learns an image is missing instead of a silent gap.
    AcaoDaIa nota;
    nota.ferramenta = QStringLiteral("imagem_do_servidor");
    nota.rotulo = traduzir("Imagem não anexada");
    nota.detalhe = traduzir("Uma imagem gerada não pôde ser baixada: demorou demais, era grande demais ou não era uma imagem.");
    nota.ok = false;
    QList<AcaoDaIa> acoes = resposta->acoes;
    acoes << nota;
    resposta->acoes = acoes;
  }
  if (anexados.isEmpty() && recusadas == 0) co_return;
  tirarMarkdownDaImagem(*resposta, anexados);
  GUARDADO(eu, co_await _persistirMensagemAgora(s, resposta));
  _schedulePaint(s);
}
