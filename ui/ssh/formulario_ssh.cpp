/*
 * Holds the fields of an SSH connection form, checks them, and either answers the waiting request
 * or tries the connection. setPedido fills the fields from TelasDoSsh, and the same request number
 * is later used by conectar to give the answer back. Both conectar and _testar pass through
 * _problema first, then take the values from respondido. The outcome is shared in _mensagem and
 * _certa, which changes of server or port clear because they described the earlier target.
 */
#include "ui/ssh/formulario_ssh.h"

#include "core/conversa/traducao.h"
#include "core/terminal/falhas_ssh.h"
#include "data/base/guarda.h"
#include "ui/ssh/telas_do_ssh.h"

#include <QFileInfo>

void FormularioSsh::setPedido(int p) {
  _pedido = p;
  const QVariantMap d = TelasDoSsh::instance().dadosDe(p);
  _servidor = d.value(QStringLiteral("servidor")).toString();
  // The 22 applies only when the key is absent; a port stored as empty text stays empty.
  _porta = d.value(QStringLiteral("porta"), QStringLiteral("22")).toString();
  _usuario = d.value(QStringLiteral("usuario")).toString();
  _chave = d.value(QStringLiteral("chave")).toString();
  _senhaSalva = d.value(QStringLiteral("senhaSalva")).toBool();
  Q_EMIT mudou();
}

// Signals only on a real change and leaves _mensagem and _certa alone, unlike setServidor and
// setPorta.
void FormularioSsh::_trocar(QString &campo, const QString &v) {
  if (campo == v) return;
  campo = v;
  Q_EMIT mudou();
}

void FormularioSsh::setServidor(const QString &v) {
  if (_servidor == v) return;
  _servidor = v;
  _mensagem.clear();
  _certa = false;
  Q_EMIT mudou();
}

void FormularioSsh::setPorta(const QString &v) {
  if (_porta == v) return;
  _porta = v;
  _mensagem.clear();
  _certa = false;
  Q_EMIT mudou();
}

std::optional<QString> FormularioSsh::_problema() {
  const std::optional<QString> p = conferirFormulario(_servidor, _porta, _usuario);
  if (p) {
    _mensagem = traduzir(*p);
    _certa = false;
    Q_EMIT mudou();
  }
  return p;
}

FormularioRespondido FormularioSsh::respondido() const {
  FormularioRespondido r;
  const QString host = _servidor.trimmed();
  r.servidor.apelido = host;
  r.servidor.host = host;
  bool ok = false;
  const int porta = _porta.trimmed().toInt(&ok);
  // Text that is not a number falls back to 22. The alias is simply the trimmed host.
  r.servidor.porta = ok ? porta : 22;
  r.servidor.usuario = _usuario.trimmed();
  if (!_chave.trimmed().isEmpty()) r.servidor.chave = _chave.trimmed();
  // The password as typed; the saved one is the caller's to add.
  if (!_senha.isEmpty()) r.senha = _senha;
  if (!_senhaDaChave.isEmpty()) r.senhaDaChave = _senhaDaChave;
  return r;
}

bool FormularioSsh::conectar() {
  if (_problema()) return false;
  TelasDoSsh::instance().responderFormulario(_pedido, respondido());
  return true;
}

// The coroutine runs at once up to its first wait, so _testando is already set when this returns
// and a second click is ignored.
void FormularioSsh::testar() {
  if (_testando) return;
  _tarefas.iniciar(_testar());
}

QCoro::Task<void> FormularioSsh::_testar() {
  if (_problema()) co_return;
  _testando = true;
  _mensagem.clear();
  _certa = false;
  Q_EMIT mudou();
  FormularioRespondido f = respondido();
  // A saved password tests as it would connect.
  if (!f.senha && _senhaSalva) {
    Store *store = TelasDoSsh::instance().ganchos.terminais ? TelasDoSsh::instance().ganchos.terminais().servicos.store
                                                            : nullptr;
    if (store) {
      Guarda eu(this);
      GUARDADO(eu, const std::optional<QString> salva =
                       co_await store->readSshPassword(f.servidor.host, f.servidor.porta, f.servidor.usuario));
      if (salva && !salva->isEmpty()) f.senha = salva;
    }
  }
  // Starts as a failure, so a missing test hook cannot read as success. With a hook, an empty
  // result means the connection worked.
  std::optional<QString> falha = traduzir("Esta versão não testa conexões.");
  const auto &testar = TelasDoSsh::instance().ganchos.testar;
  if (testar) {
    Guarda eu(this);
    GUARDADO(eu, const std::optional<QString> r = co_await testar(f.servidor, f.senha, f.senhaDaChave));
    falha = r;
  }
  _testando = false;
  _mensagem = falha ? traduzir(*falha) : traduzir("Conexão certa. Pode conectar.");
  _certa = !falha;
  Q_EMIT mudou();
}

QVariantMap FormularioSsh::lerDoSsh() const {
  const QList<HostSsh> hosts = hostsDoSsh();
  const QStringList chaves = chavesDoSsh();
  if (hosts.isEmpty() && chaves.isEmpty()) {
    TelasDoSsh::instance().avisar(traduzir("Não achei nada em ~/.ssh nesta máquina."));
    return {};
  }
  QVariantList h;
  for (const HostSsh &x : hosts) {
    QString linha = x.usuario.isEmpty() ? x.host : x.usuario + u'@' + x.host;
    // Port 22 is left out: ana on servidor gives "ana@servidor", and with port 2222
    // "ana@servidor:2222".
    if (x.porta != 22) linha += u':' + QString::number(x.porta);
    h << QVariantMap{{QStringLiteral("apelido"), x.apelido}, {QStringLiteral("host"), x.host},
                     {QStringLiteral("usuario"), x.usuario}, {QStringLiteral("porta"), x.porta},
                     {QStringLiteral("chave"), x.chave.value_or(QString())}, {QStringLiteral("linha"), linha}};
  }
  QVariantList k;
  for (const QString &c : chaves) {
    // Accepts both separators. Without one the position is -1, so mid(0) keeps the whole name.
    const qsizetype corte = std::max(c.lastIndexOf(u'/'), c.lastIndexOf(u'\\'));
    k << QVariantMap{{QStringLiteral("chave"), c}, {QStringLiteral("nome"), c.mid(corte + 1)},
                     {QStringLiteral("host"), QString()}, {QStringLiteral("usuario"), QString()},
                     {QStringLiteral("porta"), 22}};
  }
  return {{QStringLiteral("hosts"), h}, {QStringLiteral("chaves"), k}};
}

// Replaces all four fields, so anything missing from the entry is blanked, except the port, which
// becomes 22. Typed passwords are not touched.
void FormularioSsh::usarDoSsh(const QVariantMap &e) {
  _servidor = e.value(QStringLiteral("host")).toString();
  _usuario = e.value(QStringLiteral("usuario")).toString();
  _porta = QString::number(e.value(QStringLiteral("porta"), 22).toInt());
  _chave = e.value(QStringLiteral("chave")).toString();
  _mensagem.clear();
  _certa = false;
  Q_EMIT mudou();
}

// The passphrase goes with the key, otherwise respondido() would still send it without one.
void FormularioSsh::naoUsarChave() {
  _chave.clear();
  _senhaDaChave.clear();
  Q_EMIT mudou();
}
