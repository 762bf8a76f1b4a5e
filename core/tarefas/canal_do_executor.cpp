/*
 * Binds the hooks of VizinhosDoCanal to this computer's services, with lambdas that keep their own
 * copy of what they need from ServicosDoCanal. A project request goes through projetoDoCanal,
 * which checks name, identity, ownership and connection before it builds a ProjetoDoAparelho. That
 * object then serves metrics, listings and file reads, testing again only the handles a remote
 * project depends on. A refusal travels as an ErroDeFormato holding a short code, so the caller of
 * a hook must expect an exception as well as a result.
 */
#include "core/tarefas/canal_do_executor.h"

#include "core/codigo/metricas_projeto.h"
#include "core/ferramentas/arquivos_do_executor.h"
#include "core/ferramentas/canal_executor_crypto.h"
#include "core/projetos/projetos.h"
#include "core/tarefas/selecao_de_tarefas.h"
#include "core/tarefas/tarefas.h"
#include "core/terminal/metricas_por_ssh.h"
#include "core/terminal/terminal.h"
#include "data/base/com_prazo.h"
#include "llm/imagens.h"  // ErroDeFormato

#include <QFileInfo>
#include <QPointer>
#include <QSysInfo>

namespace {

[[noreturn]] void recusar(const char *codigo) { throw ErroDeFormato(QString::fromLatin1(codigo)); }

class ProjetoDoAparelho : public ProjetoDoCanal {
public:
  ProjetoDoAparelho(Projeto p, ClienteSsh *ssh, std::shared_ptr<SftpDoExecutor> sftp, const Permissoes *permissoes)
      : _p(std::move(p)), _ssh(ssh), _sftp(std::move(sftp)), _permissoes(permissoes) {}

  QString nome() const override { return _p.nome; }
  bool ssh() const override { return _p.remoto(); }

  QCoro::Task<Json> metricas() override {
    if (!_p.remoto()) {
      const MetricasProjeto m = co_await coletarMetricasProjetoLocal(_p.caminho);
      co_return m.toMap();
    }
    if (!_ssh) recusar("remote_executor_offline");
    const MetricasProjeto m = co_await coletarMetricasProjetoSsh(_ssh.data(), _p.caminho);
    co_return m.toMap();
  }
  QCoro::Task<Json> listar(QString caminho) override {
    // A remote project built without file access has no SFTP session, so it is refused here with
    // the same code as a lost connection.
    if (_p.remoto() && !_sftp) recusar("remote_executor_offline");
    Json r = co_await ArquivosDoExecutor::listar(_p, caminho, _sftp.get(), _permissoes);
    co_return r;
  }
  QCoro::Task<Json> ler(QString caminho) override {
    if (_p.remoto() && !_sftp) recusar("remote_executor_offline");
    Json r = co_await ArquivosDoExecutor::ler(_p, caminho, _sftp.get(), _permissoes);
    co_return r;
  }

private:
  Projeto _p;
  // Guarded pointer: if the client is destroyed while this object lives, it reads as null and
  // metricas() refuses instead of using a dead object.
  QPointer<ClienteSsh> _ssh;
  // Null for a local project, and for a remote one requested with arquivos false.
  std::shared_ptr<SftpDoExecutor> _sftp;
  // Borrowed, so the permissions must outlive this object.
  const Permissoes *_permissoes;
};

// Resolves a name to a usable project or throws. The checks run from cheap to costly, so an SFTP
// session is opened only after all the others have passed.
QCoro::Task<std::shared_ptr<ProjetoDoCanal>> projetoDoCanal(ServicosDoCanal s, QString nome, QString identidade,
                                                            bool arquivos) {
  Projetos &projetos = s.projetos ? *s.projetos : Projetos::instance();
  const std::optional<Projeto> p = projetos.porNome(nome);
  if (!p || p->naRede()) recusar("project_not_local");
  // An empty identity skips this check. Otherwise the name and the identity must lead to the same
  // stable identity, which catches a name that now belongs to another project.
  if (!identidade.isEmpty()) {
    const std::optional<Projeto> esperado = projetos.porIdentidade(identidade);
    if (!esperado || esperado->identidadeEstavel() != p->identidadeEstavel()) recusar("project_mismatch");
  }
  if (!p->remoto()) {
    if (!projetos.daquiMesmo(*p) || !QFileInfo(p->caminho).isDir()) recusar("project_not_local");
    co_return std::make_shared<ProjetoDoAparelho>(*p, nullptr, nullptr, s.permissoes);
  }
  const QString computador = s.nomeDoComputador ? s.nomeDoComputador() : QSysInfo::machineHostName();
  // A blank owner is accepted; a filled one must equal this computer's name.
  if (!p->dono.trimmed().isEmpty() && p->dono != computador) recusar("remote_owned_by_another_device");
  Terminais &terminais = s.terminais ? *s.terminais : Terminais::instance();
  // Only a terminal already connected to the same host, user and port will do; nothing is dialled
  // here.
  Terminal *t = terminais.conectadoEm(p->host, p->usuario, p->porta);
  ClienteSsh *cliente = t ? t->ssh() : nullptr;
  if (!cliente) recusar("remote_executor_offline");
  std::shared_ptr<SftpDoExecutor> sftp;
  if (arquivos) {
    QCoro::Task<std::shared_ptr<SftpDoExecutor>> abrir = cliente->abrirSftpDoExecutor();
    QCoro::Task<std::optional<std::shared_ptr<SftpDoExecutor>>> limitada = comPrazo(std::move(abrir), s.aberturaDoSftp);
    const std::optional<std::shared_ptr<SftpDoExecutor>> aberta = co_await std::move(limitada);
    // An empty optional means the deadline in aberturaDoSftp ran out, 10 seconds unless the caller
    // set another.
    if (!aberta) recusar("remote_executor_timeout");
    sftp = *aberta;
  }
  co_return std::make_shared<ProjetoDoAparelho>(*p, cliente, std::move(sftp), s.permissoes);
}

// An unknown operation touches no task and returns false, the same answer as an operation the
// service turned down.
QCoro::Task<bool> controlarTarefa(Tarefas &t, QString id, QString operacao) {
  bool ok = false;
  if (operacao == u"task.pause") ok = co_await t.pausar(id);
  else if (operacao == u"task.resume") ok = co_await t.retomar(id);
  else if (operacao == u"task.cancel") ok = co_await t.parar(id);
  co_return ok;
}

QCoro::Task<EnvelopeSelado> cifrar(Json resultado, QString segredo) {
  const EnvelopeDoCanal e = co_await CanalExecutorCrypto::cifrar(std::move(resultado), segredo);
  co_return EnvelopeSelado{e.ciphertext, e.nonce};
}

} // namespace

void ligarCanalDoExecutor(VizinhosDoCanal &canal, ServicosDoCanal s) {
  canal.cifrar = cifrar;
  canal.decifrar = [](QString nonce, QString ciphertext, QString segredo) {
    return CanalExecutorCrypto::decifrar(std::move(nonce), std::move(ciphertext), std::move(segredo));
  };
  canal.provar = [](QString texto, QString segredo) { return CanalExecutorCrypto::prova(texto, segredo); };
  canal.digestCifrado = [](QString ciphertext) { return CanalExecutorCrypto::digestCifrado(ciphertext); };
  // The services are captured by value, but the pointers inside them are not owned and must stay
  // valid as long as the hook can be called.
  canal.projeto = [s](QString nome, QString identidade, bool arquivos) {
    return projetoDoCanal(s, std::move(nome), std::move(identidade), arquivos);
  };
  // Only the pointer is captured. A null one is resolved to the process's instance at call time,
  // so binding the channel does not touch that instance.
  Tarefas *tarefas = s.tarefas;
  canal.tarefas = [tarefas](QString conversaId) {
    Tarefas &t = tarefas ? *tarefas : Tarefas::instance();
    return tarefasParaExecutor(t.daConversa(conversaId));
  };
  canal.controlarTarefa = [tarefas](QString id, QString operacao) {
    return controlarTarefa(tarefas ? *tarefas : Tarefas::instance(), std::move(id), std::move(operacao));
  };
}
