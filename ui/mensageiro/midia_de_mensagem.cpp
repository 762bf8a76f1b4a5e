/*
 * Loads the media of one message and either shows it as a picture or hands it to the system as a
 * file. Both entry points start coroutines that meet in _baixar, which looks in memory, then at
 * the device copy, then asks the account's channel. Bytes once held stay in _bytes, and _baixando
 * keeps a second load from starting beside the first. Failures become text in _erro, and mudou is
 * emitted when a load starts and when it ends.
 */
#include "ui/mensageiro/midia_de_mensagem.h"

#include "data/base/guarda.h"
#include "mensagens/mensageiros.h"
#include "mensagens/mensagens_api.h"
#include "mensagens/mensagens_estado.h"
#include "mensagens/midia_mensagens.h"
#include "ui/mensageiro/visual_do_mensageiro.h"
#include "ui/mensagem/servicos_da_mensagem.h"

#include <QDir>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>

using visual::t;

QString MidiaDeMensagem::rotulo() const {
  if (_tipo == u"audio") return t("Áudio");
  if (_tipo == u"video") return t("Vídeo");
  return _nome.isEmpty() ? t("Documento") : visual::curto(_nome, 120);
}

void MidiaDeMensagem::baixar() { _tarefas.iniciar(_baixarSo()); }

// Drops the returned bytes: the view reads the outcome from fonte, erro and baixando.
QCoro::Task<void> MidiaDeMensagem::_baixarSo() {
  auto b = _baixar();
  co_await b;
}

// An empty optional covers several cases: no state, an unknown account, a load already running, an
// empty download or an error. Just the last two leave a text in _erro.
QCoro::Task<std::optional<QByteArray>> MidiaDeMensagem::_baixar() {
  Guarda eu(this, std::optional<QByteArray>());
  if (_bytes) co_return std::optional<QByteArray>(_bytes);
  MensagensEstado *estado = MensagensEstado::instance();
  if (!estado || _baixando) co_return std::nullopt;
  const std::optional<ContaMensageiro> conta = estado->conta(_contaId);
  if (!conta) co_return std::nullopt;
  _baixando = true;
  _erro.clear();
  Q_EMIT mudou();
  const QString pasta = estado->pasta();
  const QString arquivo = arquivoDaMidia(pasta, _contaId, _midiaId);
  std::optional<QByteArray> bytes;
  try {
    QFile f(arquivo);
    // A copy of zero bytes or above the size ceiling counts as missing, so the media is downloaded
    // again.
    if (f.exists() && f.size() > 0 && f.size() <= MensagensApi::tetoDaMidia && f.open(QIODevice::ReadOnly)) {
      bytes = f.readAll();
    } else {
      auto busca = Mensageiros::de(conta->canal())->baixarMidia(*conta, _midiaId);
      GUARDADO(eu, const QByteArray baixados = co_await busca);
      // Nothing to show or open: said, and tried again at the next tap.
      if (!baixados.isEmpty()) {
        bytes = baixados;
        guardarMidiaNoAparelho(pasta, _contaId, _midiaId, baixados);
      } else {
        _erro = t("O arquivo veio vazio.");
      }
    }
    // Kept before any decoding, so audio, documents and pictures that do not decode can still be
    // opened without another load. After an empty download it stays unset, which is what lets the
    // next tap try again.
    _bytes = bytes;
    // A picture that does not decode keeps its placeholder. The view reads
    // a file by its extension: a copy named for its format, in this run's folder.
    QBuffer leitura;
    if (bytes) leitura.setData(*bytes);
    if (bytes && imagem() && leitura.open(QIODevice::ReadOnly)) {
      QImageReader leitor(&leitura);
      const QString formato = QString::fromLatin1(leitor.format());
      const std::optional<QString> pastaDaSessao = pastaPrivadaDaMidia();
      if (leitor.canRead() && !formato.isEmpty() && pastaDaSessao) {
        const QString copia = QDir(*pastaDaSessao).filePath(QFileInfo(arquivo).fileName() + u'.' + formato);
        // commit puts the finished file in place in one step, and _fonte changes only after it
        // succeeds, so the view is not pointed at a half-written picture.
        QSaveFile f(copia);
        if (f.open(QIODevice::WriteOnly) && f.write(*bytes) == bytes->size() && f.commit()) _fonte = QUrl::fromLocalFile(copia);
      }
    }
  } catch (const std::exception &e) {
    _erro = textoDoErroDeMensagens(e);
  }
  // Reached after an exception too; if it stayed true, later taps would be ignored.
  _baixando = false;
  Q_EMIT mudou();
  co_return bytes;
}

void MidiaDeMensagem::tocarOuAbrir() {
  if (_baixando) return;
  _tarefas.iniciar(_tocarOuAbrir());
}

QCoro::Task<void> MidiaDeMensagem::_tocarOuAbrir() {
  Guarda eu(this);
  const QString nome = nomeSeguroDaMidia(_nome, _midiaId, _mime);
  // The contact names the file: a name or a type that would run a program
  // never reaches the system.
  QString original = _nome;
  // With one kind of separator, the last section is the file name: "a\b.txt" gives "b.txt". Both
  // this name and the cleaned one are checked, before anything is downloaded.
  original.replace(u'\\', u'/');
  if (extensaoExecuta(nome) || extensaoExecuta(original.section(u'/', -1).trimmed())) {
    _erro = t("Este arquivo pode executar programas e não abre por aqui.");
    Q_EMIT mudou();
    co_return;
  }
  auto b = _baixar();
  GUARDADO(eu, const std::optional<QByteArray> bytes = co_await b);
  if (!bytes) co_return;
  const std::optional<QString> pasta = pastaPrivadaDaMidia();
  if (!pasta) co_return;
  const QString caminho = QDir(*pasta).filePath(nome);
  QSaveFile f(caminho);
  if (!f.open(QIODevice::WriteOnly) || f.write(*bytes) != bytes->size() || !f.commit()) co_return;
  // Access is narrowed to the owner before the path is handed on.
  QFile::setPermissions(caminho, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  ultimoArquivo = caminho;
  ServicosDaMensagem::instance().abrirArquivoLocal(caminho);
}
