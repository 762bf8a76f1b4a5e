#include "ui/ssh/host_na_nuvem.h"

#include "core/conversa/traducao.h"
#include "core/terminal/nuvem_terminal.h"
#include "data/base/guarda.h"
#include "ui/ssh/telas_do_ssh.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

void EstadoDoHostNaNuvem::setPedido(int p) {
  _pedido = p;
  abrir(TelasDoSsh::instance().dadosDe(p).value(QStringLiteral("rotulo")).toString(),
        TelasDoSsh::instance().credencialDe(p).value_or(CredencialSshNuvem{}));
}

void EstadoDoHostNaNuvem::abrir(QString rotulo, CredencialSshNuvem credencial) {
  _rotulo = std::move(rotulo);
  _credencial = std::move(credencial);
  _chave = _credencial.chavePem;
  _senha = _credencial.senhaLocal;
  _selecionandoOutra = !_credencial.pronta();
  _arquivo.clear();
  _erro.clear();
  Q_EMIT mudou();
}

void EstadoDoHostNaNuvem::setChave(const QString &v) {
  if (v == _chave) return;
  _chave = v;
  _erro.clear();
  Q_EMIT mudou();
}

void EstadoDoHostNaNuvem::setSenha(const QString &v) {
  if (v == _senha) return;
  _senha = v;
  Q_EMIT mudou();
}

void EstadoDoHostNaNuvem::usarOutraChave() {
  _selecionandoOutra = true;
  _chave.clear();
  _senha.clear();
  _arquivo.clear();
  _erro.clear();
  Q_EMIT mudou();
}

std::optional<QString> EstadoDoHostNaNuvem::lerChave(const QString &caminho) {
  QFile f(caminho);
  if (f.size() >= 65536 || !f.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = f.read(65536);
  if (bytes.size() >= 65536) return std::nullopt;
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString texto = QString(utf8(bytes)).trimmed();
  if (utf8.hasError() || !comecaComPem(texto)) return std::nullopt;
  return texto;
}

void EstadoDoHostNaNuvem::usarArquivo(const QString &caminho) {
  const std::optional<QString> texto = lerChave(caminho);
  if (texto) {
    _chave = *texto;
    _arquivo = QFileInfo(caminho).fileName();
    _erro.clear();
  } else {
    _erro = traduzir("Este arquivo não contém uma chave SSH válida.");
  }
  Q_EMIT mudou();
}

void EstadoDoHostNaNuvem::escolherArquivo() { _tarefas.iniciar(_escolherArquivo()); }

QCoro::Task<void> EstadoDoHostNaNuvem::_escolherArquivo() {
  const auto &escolher = TelasDoSsh::instance().ganchos.escolherArquivo;
  if (!escolher) co_return;
  Guarda eu(this);
  auto escolha = escolher(traduzir("Chave SSH"));
  GUARDADO(eu, const std::optional<QString> caminho = co_await escolha);
  if (caminho) usarArquivo(*caminho);
}

void EstadoDoHostNaNuvem::ativar() {
  if (!chaveValida()) return;
  TelasDoSsh::instance().responderHost(_pedido, DadosHostNaNuvem{_chave.trimmed(), _senha});
}

void EstadoDoHostNaNuvem::cancelar() { TelasDoSsh::instance().responder(_pedido, QVariant()); }

EstadoDaNuvemTerminal::~EstadoDaNuvemTerminal() { desanexar(); }

QObject *EstadoDaNuvemTerminal::nuvem() const { return _nuvem; }

void EstadoDaNuvemTerminal::setNuvem(QObject *n) {
  auto *nuvem = qobject_cast<NuvemTerminal *>(n);
  if (nuvem == _nuvem) return;
  if (_nuvem) disconnect(_nuvem, nullptr, this, nullptr);
  _nuvem = nuvem;
  if (_nuvem) {
    connect(_nuvem, &NuvemTerminal::mudou, this, &EstadoDaNuvemTerminal::mudou);
    _nuvem->conectar();
  }
  Q_EMIT mudou();
}

QObject *EstadoDaNuvemTerminal::emulador() const { return _nuvem ? &_nuvem->tela : nullptr; }

QString EstadoDaNuvemTerminal::estado() const { return _nuvem ? _nuvem->estado() : QStringLiteral("conectando"); }

QString EstadoDaNuvemTerminal::rotuloDoEstado() const {
  const QString e = estado();
  if (e == u"ligado") return traduzir("Sessão na nuvem");
  if (e == u"caido") return traduzir("Caiu — tentando de novo");
  return traduzir("Anexando...");
}

void EstadoDaNuvemTerminal::desanexar() {
  if (_nuvem) _nuvem->desanexar();
}
