// Projects around the conversation: a just-opened project joins a fresh
// conversation, the current project's connection state, and the text that
// tells the model where its commands run.
#include "core/conversa/app_state.h"

#include "core/shell/ambiente.h"
#include "data/base/console.h"
#include "data/base/espera.h"
#include "data/base/guarda.h"

#include <QDateTime>

namespace {

// The probe runs on by itself past the wait; whoever comes later reads its
// findings from the cache.
QCoro::Task<void> sondarAte(Ambiente *a, ComandoSsh cliente, QString onde, std::shared_ptr<SondagemEmCurso> fim) {
  try {
    fim->resultado = co_await a->sondar(std::move(cliente), onde);
  } catch (...) {
  }
  fim->pronto = true;
  Q_EMIT fim->terminou();
}

} // namespace

QCoro::Task<void> AppState::adotarProjetoAberto(QString nome) {
  if (!current || nome.trimmed().isEmpty() || !current->projeto.trimmed().isEmpty() || current->qb) co_return;
  const QString id = current->id;
  if (_conversaOcupada(id) || !messages.isEmpty()) co_return;
  Guarda eu(this);
  GUARDADO(eu, const QList<Message> guardadas = co_await db.listMessages(id));
  if (!guardadas.isEmpty()) co_return;
  // The person may have gone to another conversation meanwhile.
  if (!current || current->id != id || !current->projeto.trimmed().isEmpty() || _conversaOcupada(id) ||
      !messages.isEmpty())
    co_return;
  current->projeto = nome;
  current->codigo = true;
  current->updatedAt = nowMs();
  Conversation copia = *current;
  GUARDADO(eu, co_await db.upsertConversation(copia));
  GUARDADO(eu, co_await _acertarMotorDe(copia, true));
  if (current && current->id == id) current->model = copia.model;
  GUARDADO(eu, co_await vizinhos.conta.refreshConversations());
  notifyListeners();
  [](QPointer<AppState> e) -> QCoro::Task<void> {
    if (!e) co_return;
    try {
      co_await e->vizinhos.conta.sincronizarEspaco();
    } catch (const std::exception &x) {
      console::escrever(QStringLiteral("projetos"), QStringLiteral("espaço não sincronizado: ") + QString::fromUtf8(x.what()));
    }
  }(QPointer<AppState>(this));
}

bool AppState::reconectandoProjetoAtual() {
  if (!current) return false;
  if (_religando.contains(current->id)) return true;
  const std::optional<EstadoDoTerminal> t = vizinhos.terminais.terminalDe(current->id);
  return t && t->conectando;
}

QCoro::Task<QString> AppState::_ondeRoda(QString conversaId, std::optional<ProjetoConhecido> projeto) {
  Guarda eu(this, QString());
  std::optional<QString> falha;
  QString texto;
  try {
    Ambiente *a = ambiente ? ambiente : &Ambiente::instance();
    const std::optional<LugarSsh> ssh = vizinhos.terminais.sshDe(conversaId);
    QString onde = QStringLiteral("local");
    std::optional<QString> servidor;
    ComandoSsh cliente;
    if (ssh) {
      onde = ssh->usuario + QLatin1Char('@') + ssh->host + QLatin1Char(':') + QString::number(ssh->porta);
      servidor = ssh->host;
      cliente = ssh->executar;
    }
    auto fim = std::make_shared<SondagemEmCurso>();
    sondarAte(a, cliente, onde, fim);
    const std::function<void(QObject *, Espera::Chegou)> ligar = [fim](QObject *ctx, Espera::Chegou chegou) {
      QObject::connect(fim.get(), &SondagemEmCurso::terminou, ctx, chegou);
    };
    const std::function<bool()> pronto = [fim] { return fim->pronto; };
    // A slow probe is not waited for: the text says what is known so far.
    Espera espera(this, int(limiteDaSondagem.count()), ligar, pronto);
    GUARDADO(eu, co_await espera);
    texto = a->paraOModelo(servidor, onde);
    if (projeto && projeto->ondeMora == OndeMora::rede) {
      const QString dono = projeto->dono.trimmed().isEmpty() ? projeto->host : projeto->dono;
      texto += QStringLiteral("\nATENÇÃO: os ARQUIVOS deste projeto estão em OUTRO aparelho (") + dono +
               QStringLiteral("), alcançado pela rede local. Ler e escrever arquivo acontece lá; comando de "
                              "terminal roda AQUI. Não conte com um comando daqui para ver ou mudar aqueles "
                              "arquivos.");
    }
  } catch (const std::exception &e) {
    falha = QString::fromUtf8(e.what());
  }
  if (falha) {
    console::escrever(QStringLiteral("ambiente"), QStringLiteral("nao descrevi a maquina: ") + *falha);
    co_return QString();
  }
  co_return texto;
}

namespace {

// Local time with milliseconds and no zone, as the archive's headings carry.
QString instanteLocal() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")); }

} // namespace

QCoro::Task<void> AppState::_arquivarNoServidorSsh(Conversation c, Message resposta) {
  if (!vizinhos.terminais.sshDe(c.id)) co_return;
  Guarda eu(this);
  std::optional<QString> falha;
  try {
    GUARDADO(eu, QList<Message> lista = co_await db.listMessages(c.id));
    for (qsizetype i = 0; i < lista.size(); ++i)
      if (lista.at(i).id == resposta.id) {
        lista = lista.mid(0, i);
        break;
      }
    std::optional<QString> pergunta;
    for (qsizetype i = lista.size() - 1; i >= 0; --i)
      if (lista.at(i).role == u"user") {
        pergunta = lista.at(i).text().trimmed();
        break;
      }
    QString t = QStringLiteral("## ") + instanteLocal() + QStringLiteral(" — ") + c.title + QStringLiteral("\n\n");
    if (pergunta) t += QStringLiteral("**Pergunta:**\n") + *pergunta + QStringLiteral("\n\n");
    t += QStringLiteral("**Resposta (") + rotuloDoModelo(resposta.model) + QStringLiteral("):**\n") +
         resposta.text().trimmed() + QStringLiteral("\n\n");
    GUARDADO(eu, co_await vizinhos.terminais.arquivarNoServidor(c.id, c.id + QStringLiteral(".md"), t));
  } catch (const std::exception &e) {
    falha = QString::fromUtf8(e.what());
  }
  if (falha) console::escrever(QStringLiteral("ssh-projeto"), QStringLiteral("nao arquivei no servidor: ") + *falha);
}

QString AppState::_projetoIdDaConversa(const Conversation &c) const {
  const QString nome = c.projeto.trimmed();
  if (nome.isEmpty()) return {};
  const std::optional<ProjetoConhecido> p = vizinhos.projetos.projetoPorNome(nome);
  if (p && !p->identidade.isEmpty()) return p->identidade;
  return QStringLiteral("legado:") + nome;
}
