/*
 * Copies a project's SSH private key from a local file to the account's vault, and deletes such
 * keys again. Both directions first ask acesso for the sync base and key and end quietly when
 * there is none. They address an entry by the project's referenciaCofreSsh, so what guardarChave
 * stores under that id is what apagarChaves later removes.
 */
#include "core/terminal/cofre_ssh_da_conta.h"

#include "data/base/console.h"
#include "data/preferencias/store.h"
#include "sync/qb_sync.h"

#include <QFile>
#include <QFileInfo>

CofreSshDaConta::CofreSshDaConta(Store &store) : _store(store) {}

std::optional<QString> CofreSshDaConta::lerChave(const QString &caminho) {
  const QFileInfo info(caminho);
  // A FIFO or a device would block the read or never end.
  if (!info.exists() || !info.isFile() || info.size() > kMaiorChave) return std::nullopt;
  QFile f(caminho);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  // One byte beyond the ceiling is requested because the file may grow after its size was checked:
  // 65536 bytes pass, while a read that returns 65537 is refused instead of being cut into a
  // broken key.
  const QByteArray bruto = f.read(kMaiorChave + 1);
  if (bruto.size() > kMaiorChave || bruto.contains('\0')) return std::nullopt;
  const QString texto = QString::fromUtf8(bruto).trimmed();
  // A public key file, which starts with its type such as ssh-ed25519, stops here and is never
  // sent.
  if (!texto.startsWith(QLatin1String("-----BEGIN"))) return std::nullopt;
  return texto;
}

QCoro::Task<void> CofreSshDaConta::guardarChave(Projeto p, Servidor s, std::optional<QString> senha) {
  const QString nome = p.nome;
  try {
    if (!_store.chaveNaNuvem() || p.hospedadoNaNuvem()) co_return;
    const QString caminho = s.chave.value_or(QString()).trimmed();
    if (caminho.isEmpty()) co_return;
    auto leitura = acesso();
    const std::optional<std::pair<QString, QString>> a = co_await leitura;
    if (!a) co_return;
    const std::optional<QString> pem = lerChave(caminho);
    if (!pem) co_return;
    // The key leaves this computer only once the person said so.
    if (!_store.lerBool(kPerguntada, false)) {
      if (!perguntar) co_return;
      auto pergunta = perguntar();
      const bool guardar = co_await pergunta;
      // The question is marked as asked whatever the answer, and before the choice is stored. A
      // refusal then lives in the chaveNaNuvem setting, which the first check of this method
      // reads.
      auto marca = _store.gravar(kPerguntada, true);
      co_await marca;
      auto escolha = _store.setChaveNaNuvem(guardar);
      co_await escolha;
      if (!guardar) co_return;
    }
    ConexaoDaNuvem c;
    c.chavePem = *pem;
    c.conexaoId = p.referenciaCofreSsh();
    c.host = p.host;
    c.porta = p.porta;
    c.usuario = p.usuario;
    c.senhaChave = senha.value_or(QString());
    QbSync qb(a->first, a->second, prazo);
    auto envio = qb.nuvemGuardarChave(c);
    co_await envio;
    console::escrever(QStringLiteral("ssh-nuvem"),
                      QStringLiteral("chave de ") + nome + QStringLiteral(" guardada no cofre da conta"));
  } catch (const std::exception &e) {
    console::escrever(QStringLiteral("ssh-nuvem"),
                      QStringLiteral("nao guardei a chave de ") + nome + QStringLiteral(": ") + QString::fromUtf8(e.what()));
  }
}

QCoro::Task<int> CofreSshDaConta::apagarChaves() {
  auto leitura = acesso();
  const std::optional<std::pair<QString, QString>> a = co_await leitura;
  if (!a) co_return 0;
  QbSync qb(a->first, a->second, prazo);
  int apagadas = 0;
  for (const Projeto &p : recentes()) {
    if (!p.remoto() || p.dono == u"vexora") continue;
    const QString id = p.referenciaCofreSsh();
    // A failed deletion is logged and skipped, so one project's error does not keep the rest from
    // being tried.
    QString falha;
    try {
      auto pedido = qb.nuvemDesligar(id);
      co_await pedido;
    } catch (const std::exception &e) {
      falha = QString::fromUtf8(e.what());
    }
    if (!falha.isEmpty()) {
      console::escrever(QStringLiteral("ssh-nuvem"),
                        QStringLiteral("nao apaguei a chave de ") + p.nome + QStringLiteral(": ") + falha);
      continue;
    }
    // Earlier versions kept the key under the project's name.
    if (p.nome != id) {
      // This second deletion is best effort: its failure is ignored and the project still counts,
      // once, since the entry under its current id is already gone.
      try {
        auto antigo = qb.nuvemDesligar(p.nome);
        co_await antigo;
      } catch (const std::exception &) {
      }
    }
    ++apagadas;
  }
  co_return apagadas;
}
