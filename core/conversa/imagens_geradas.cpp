// Images the service generated during an answer and announced only by link.
#include "core/conversa/app_state.h"

#include "core/conversa/traducao.h"
#include "data/base/guarda.h"

#include "data/arquivos/arquivo_atomico.h"
#include "llm/http.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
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

bool bytesSaoImagem(const QByteArray &bytes) {
  QBuffer b;
  b.setData(bytes);
  b.open(QIODevice::ReadOnly);
  QImageReader leitor(&b);
  return leitor.canRead() && !leitor.size().isEmpty();
}

bool enderecoPermitido(const QUrl &u, bool aceitarLoopback) {
  if (u.host().isEmpty()) return false;
  if (u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0) return true;
  return aceitarLoopback && u.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 &&
         QHostAddress(u.host()).isLoopback();
}

QString extensaoDe(const QString &mime) {
  if (mime == QLatin1String("image/png")) return QStringLiteral(".png");
  if (mime == QLatin1String("image/webp")) return QStringLiteral(".webp");
  if (mime == QLatin1String("image/gif")) return QStringLiteral(".gif");
  return QStringLiteral(".jpg");
}
} // namespace

QCoro::Task<std::optional<ImagemSalva>> baixarImagemDoServico(QUrl endereco, LimitesDaImagemGerada limites) {
  if (!enderecoPermitido(endereco, limites.aceitarLoopback)) co_return std::nullopt;
  std::optional<ImagemSalva> salva;
  try {
    ClienteHttp cliente = newClient();
    PedidoHttp pedido;
    pedido.url = endereco;
    auto resposta = co_await sendOrThrow(*cliente, pedido, {}, limites.prazo);
    const QString tipo =
        QString::fromUtf8(resposta->cabecalho("content-type")).section(u';', 0, 0).trimmed().toLower();
    if (resposta->status() != 200 || !tipo.startsWith(QLatin1String("image/"))) co_return std::nullopt;
    const QByteArray corpo = co_await resposta->lerTudo(limites.prazo, limites.maximo);
    if (corpo.isEmpty() || corpo.size() > limites.maximo || !bytesSaoImagem(corpo)) co_return std::nullopt;
    const QString nome =
        QString::fromLatin1(QCryptographicHash::hash(corpo, QCryptographicHash::Sha256).toHex()) + extensaoDe(tipo);
    const QString caminho = QDir(pastaDaBiblioteca(QStringLiteral("imagens/geradas"))).filePath(nome);
    if (!QFileInfo::exists(caminho)) co_await ArquivoAtomico::gravarBytes(caminho, corpo);
    salva = ImagemSalva{caminho, tipo, corpo.size()};
  } catch (...) {
    co_return std::nullopt;
  }
  co_return salva;
}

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
