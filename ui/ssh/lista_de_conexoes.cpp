#include "ui/ssh/lista_de_conexoes.h"

#include "core/conversa/app_state.h"
#include "sync/qb_sync.h"
#include "core/conversa/traducao.h"
#include "core/projetos/projetos.h"
#include "core/terminal/falhas_ssh.h"
#include "core/terminal/nuvem_terminal.h"
#include "core/terminal/terminal.h"
#include "data/base/guarda.h"
#include "ui/comum/aviso_flutuante.h"
#include "ui/ssh/telas_do_ssh.h"

#include <QHostInfo>
#include <algorithm>

namespace {

QVariantMap item(const char *valor, const char *rotulo, const char *icone, bool perigo = false) {
  return {{QStringLiteral("valor"), QString::fromUtf8(valor)},
          {QStringLiteral("rotulo"), traduzir(rotulo)},
          {QStringLiteral("icone"), QString::fromUtf8(icone)},
          {QStringLiteral("perigo"), perigo}};
}

Servidor servidorDe(const Projeto &p) {
  Servidor s;
  s.apelido = p.nome;
  s.host = p.host;
  s.porta = p.porta;
  s.usuario = p.usuario;
  if (!p.chave.trimmed().isEmpty()) s.chave = p.chave.trimmed();
  return s;
}

// "Corrigir credencial" runs after the page may be gone.
TarefasDaTela &tarefasSoltas() {
  static TarefasDaTela t;
  return t;
}

QCoro::Task<void> corrigirCredencial(QPointer<Terminal> t, Servidor s) {
  if (!t) co_return;
  auto dialogo = TelasDoSsh::instance().conectarSsh(*t, s);
  co_await dialogo;
}

} // namespace

ListaDeConexoes::ListaDeConexoes(QObject *parent) : QObject(parent), _esteComputador(QHostInfo::localHostName()) {
  if (g().esteComputador) _esteComputador = g().esteComputador();
}

ListaDeConexoes::~ListaDeConexoes() {
  for (const auto &c : std::as_const(_escutas)) disconnect(c);
  for (const auto &c : std::as_const(_escutasDosTerminais)) disconnect(c);
}

GanchosDoSsh &ListaDeConexoes::g() const { return TelasDoSsh::instance().ganchos; }

void ListaDeConexoes::_aviso(const QString &texto) const {
  if (g().aviso) g().aviso(texto);
}

QString ListaDeConexoes::cabecalho() const { return regras_ssh::contagemDeConexoes(int(_conexoes.size())); }

void ListaDeConexoes::iniciar() {
  if (_iniciada) return;
  _iniciada = true;
  if (g().projetos) _escutas << connect(&g().projetos(), &Projetos::mudou, this, &ListaDeConexoes::_aoMudar);
  if (g().estado) _escutas << connect(&g().estado(), &AppState::mudou, this, &ListaDeConexoes::_aoMudar);
  if (g().terminais) _escutas << connect(&g().terminais(), &Terminais::mudou, this, &ListaDeConexoes::_aoMudar);
  reconstruir();
  olhar();
}

void ListaDeConexoes::_aoMudar() {
  const std::optional<QString> conta = g().conta ? g().conta() : std::nullopt;
  if (conta != _contaVista) {
    _contaVista = conta;
    _sessoes.clear();
    olhar();
  }
  reconstruir();
}

// Every terminal's state shows on its card as it changes.
void ListaDeConexoes::_escutarTerminais() {
  for (const auto &c : std::as_const(_escutasDosTerminais)) disconnect(c);
  _escutasDosTerminais.clear();
  if (!g().terminais) return;
  for (Terminal *t : g().terminais().todos())
    _escutasDosTerminais << connect(t, &Terminal::mudou, this, &ListaDeConexoes::reconstruir);
}

void ListaDeConexoes::olhar() { _tarefas.iniciar(olharAgora()); }

QCoro::Task<void> ListaDeConexoes::olharAgora() {
  Guarda eu(this);
  const std::optional<QString> conta = g().conta ? g().conta() : std::nullopt;
  _contaVista = conta;
  _carregando = true;
  reconstruir();
  try {
    std::optional<ContaDoServico> s;
    if (g().servico) {
      auto servico = g().servico();
      GUARDADO(eu, s = co_await servico);
    }
    if (s) {
      auto leitura = s->qb->nuvemSessoes();
      GUARDADO(eu, const Json listagem = co_await leitura);
      regras_ssh::IndiceDeSessoes indice = regras_ssh::indexar(listagem);
      // A reading that ends after the account changed is dropped.
      const std::optional<QString> agora = g().conta ? g().conta() : std::nullopt;
      if (agora == conta) _sessoes = std::move(indice);
    }
  } catch (const std::exception &e) {
    if (!eu) co_return;
    qWarning("[conexoes] sessões da nuvem: %s", e.what());
    _sessoes.clear();
  }
  _carregando = false;
  reconstruir();
  Q_EMIT olhado();
}

void ListaDeConexoes::reconstruir() {
  _conexoes.clear();
  if (g().projetos)
    for (const Projeto &p : std::as_const(g().projetos().recentes))
      if (p.remoto()) _conexoes << p;
  _cartoes.clear();
  for (const Projeto &p : std::as_const(_conexoes)) _cartoes << _cartao(p);
  _escutarTerminais();
  Q_EMIT mudou();
}

QVariantList ListaDeConexoes::_conversasDe(const Projeto &p) const {
  QList<Conversation> daqui;
  if (g().estado)
    for (const Conversation &c : std::as_const(g().estado().conversations))
      if (c.projeto == p.nome) daqui << c;
  std::stable_sort(daqui.begin(), daqui.end(), [](const Conversation &a, const Conversation &b) { return a.updatedAt > b.updatedAt; });
  QVariantList r;
  for (const Conversation &c : std::as_const(daqui).mid(0, 5))
    r << QVariantMap{{QStringLiteral("id"), c.id},
                     {QStringLiteral("titulo"), c.title.trimmed().isEmpty() ? traduzir("Sem título") : c.title}};
  return r;
}

QVariantMap ListaDeConexoes::_cartao(const Projeto &p) const {
  using regras_ssh::EstadoDoCartao;
  Terminal *t = g().terminais ? g().terminais().terminalEm(p.host, p.usuario, p.porta) : nullptr;
  const bool conectado = t && t->conectado();
  const bool conectando = !conectado && t && t->conectando;
  const QString falha = !conectado && !conectando && t ? t->falha.value_or(QString()).trimmed() : QString();
  const std::optional<Json> sessao = p.hospedadoNaNuvem() ? regras_ssh::sessaoDe(_sessoes, p) : std::nullopt;
  const EstadoDoCartao estado = regras_ssh::estadoDoCartao(conectado, conectando, sessao);
  QString tom = QStringLiteral("erro"), linha;
  if (estado == EstadoDoCartao::conectado || estado == EstadoDoCartao::naNuvem) tom = QStringLiteral("verde");
  else if (estado == EstadoDoCartao::conectando) tom = QStringLiteral("ambar");
  if (!falha.isEmpty()) linha = traduzir("Motivo da falha:") + u' ' + traduzir(falha);
  else if (t && t->ultimaConexao) linha = regras_ssh::ultimaConexao(*t->ultimaConexao, t->latencia);
  QVariantList menu{item("editar", "Editar conexão", "lapis")};
  menu << (p.hospedadoNaNuvem() ? item("tirar-nuvem", "Tirar da nuvem", "nuvemFora")
                                : item("nuvem", "Vexora segura na nuvem", "nuvemSubir"));
  menu << item("excluir", "Excluir conexão", "lixeira", true);
  QString principal = QStringLiteral("conectar"), rotulo = traduzir("Conectar");
  if (conectado) principal = QStringLiteral("abrir"), rotulo = traduzir("Abrir terminal");
  else if (estado == EstadoDoCartao::naNuvem) principal = QStringLiteral("anexar"), rotulo = traduzir("Anexar na sessão");
  const QVariantList conversas = _conversasDe(p);
  return {{QStringLiteral("nome"), p.nome},
          {QStringLiteral("endereco"), regras_ssh::enderecoDoCartao(p)},
          {QStringLiteral("estado"), regras_ssh::rotuloDoEstado(estado)},
          {QStringLiteral("tom"), tom},
          {QStringLiteral("nuvem"), p.hospedadoNaNuvem()},
          {QStringLiteral("quem"), regras_ssh::quemSegura(p, sessao, _esteComputador)},
          {QStringLiteral("falhou"), !falha.isEmpty()},
          {QStringLiteral("linha"), linha},
          {QStringLiteral("menu"), menu},
          {QStringLiteral("principal"), principal},
          {QStringLiteral("rotuloPrincipal"), rotulo},
          {QStringLiteral("conectado"), conectado},
          {QStringLiteral("conectando"), conectando},
          {QStringLiteral("conversas"), conversas},
          {QStringLiteral("tituloDasConversas"), regras_ssh::contagemDeConversas(int(conversas.size()))}};
}

std::optional<Projeto> ListaDeConexoes::_de(int cartao) const {
  if (cartao < 0 || cartao >= _conexoes.size()) return std::nullopt;
  return _conexoes.at(cartao);
}

void ListaDeConexoes::conectarNovo() {
  if (!g().terminais) return;
  _tarefas.iniciar([](QPointer<ListaDeConexoes> eu) -> QCoro::Task<void> {
    auto dialogo = TelasDoSsh::instance().conectarSsh(Terminal::instance());
    const bool ok = co_await dialogo;
    if (ok && eu) eu->reconstruir();
  }(this));
}

void ListaDeConexoes::principal(int cartao) {
  const std::optional<Projeto> p = _de(cartao);
  if (!p) return;
  Terminal *t = g().terminais ? g().terminais().terminalEm(p->host, p->usuario, p->porta) : nullptr;
  if (t && t->conectado()) {
    Q_EMIT abrirTerminal(g().terminais().idDe(*t).value_or(QString()), t->titulo());
    return;
  }
  const std::optional<Json> sessao = p->hospedadoNaNuvem() ? regras_ssh::sessaoDe(_sessoes, *p) : std::nullopt;
  if (regras_ssh::estadoDoCartao(false, t && t->conectando, sessao) == regras_ssh::EstadoDoCartao::naNuvem)
    _tarefas.iniciar(_anexar(*p, *sessao));
  else if (!(t && t->conectando))
    _tarefas.iniciar(conectar(*p));
}

void ListaDeConexoes::desconectar(int cartao) {
  const std::optional<Projeto> p = _de(cartao);
  if (!p || !g().terminais) return;
  Terminal *t = g().terminais().conectadoEm(p->host, p->usuario, p->porta);
  if (!t) return;
  _tarefas.iniciar([](QPointer<ListaDeConexoes> eu, QPointer<Terminal> t) -> QCoro::Task<void> {
    if (t) {
      auto fim = t->desconectar();
      co_await fim;
    }
    if (eu) eu->reconstruir();
  }(this, t));
}

void ListaDeConexoes::acao(int cartao, const QString &valor) {
  const std::optional<Projeto> p = _de(cartao);
  if (!p) return;
  if (valor == u"editar") _tarefas.iniciar(conectar(*p));
  else if (valor == u"nuvem") _tarefas.iniciar(porNaNuvem(*p));
  else if (valor == u"tirar-nuvem") _tarefas.iniciar(tirarDaNuvem(*p));
  else if (valor == u"excluir") Q_EMIT perguntarExclusao(cartao, p->nome);
}

void ListaDeConexoes::excluir(int cartao) {
  const std::optional<Projeto> p = _de(cartao);
  if (p) _tarefas.iniciar(excluirAgora(*p));
}

void ListaDeConexoes::abrirConversa(const QString &id) {
  if (!g().abrirConversa) return;
  _tarefas.iniciar([](QPointer<ListaDeConexoes> eu, QString id) -> QCoro::Task<void> {
    auto abertura = TelasDoSsh::instance().ganchos.abrirConversa(id);
    co_await abertura;
    if (eu) Q_EMIT eu->voltarAoInicio();
  }(this, id));
}

QCoro::Task<void> ListaDeConexoes::conectar(Projeto p) {
  Guarda eu(this);
  std::optional<QString> conversa;
  if (g().estado) {
    const std::optional<Conversation> &atual = g().estado().current;
    if (atual && atual->projeto == p.nome) conversa = atual->id;
  }
  const Servidor s = servidorDe(p);
  if (!g().terminais) co_return;
  QPointer<Terminal> t = &g().terminais().de(conversa);
  bool ok = false;
  if (!conversa) {
    auto dialogo = TelasDoSsh::instance().conectarSsh(*t, s);
    GUARDADO(eu, ok = co_await dialogo);
  } else if (g().conectarProjetoRemoto) {
    auto ligacao = g().conectarProjetoRemoto(*conversa, p.nome, true);
    GUARDADO(eu, ok = co_await ligacao);
  }
  if (!ok && conversa) {
    const QString falha = t ? t->falha.value_or(QString()).trimmed() : QString();
    AvisosFlutuantes::instance().substituir(
        {traduzir(falha.isEmpty() ? QStringLiteral("Não encontrei uma credencial SSH configurada para esta conexão.") : falha),
         traduzir("Corrigir credencial"), [t, s] { tarefasSoltas().iniciar(corrigirCredencial(t, s)); }});
  }
  if (ok) reconstruir();
}

QCoro::Task<void> ListaDeConexoes::_anexar(Projeto p, Json sessao) {
  Guarda eu(this);
  std::optional<ContaDoServico> s;
  if (g().servico) {
    auto servico = g().servico();
    GUARDADO(eu, s = co_await servico);
  }
  if (!s) {
    auto ligacao = conectar(p);
    GUARDADO(eu, co_await ligacao);
    co_return;
  }
  QString id = json::comoTexto(sessao, "conexao_id").value_or(QString());
  if (id.isEmpty()) id = p.nome;
  auto *nuvem = new NuvemTerminal(regras_ssh::origemDe(s->base), s->chave, id, this);
  Q_EMIT anexar(nuvem, p.usuario + u'@' + p.host);
}

void ListaDeConexoes::soltar(QObject *objeto) {
  auto *nuvem = qobject_cast<NuvemTerminal *>(objeto);
  if (!nuvem || nuvem->parent() != this) return;
  nuvem->desanexar();
  nuvem->deleteLater();
  olhar();
}

QCoro::Task<void> ListaDeConexoes::porNaNuvem(Projeto p) {
  Guarda eu(this);
  std::optional<ContaDoServico> s;
  if (g().servico) {
    auto servico = g().servico();
    GUARDADO(eu, s = co_await servico);
  }
  if (!s) {
    _aviso(traduzir("Entre na sua conta para o Vexora poder segurar a conexão."));
    co_return;
  }
  Terminal *t = g().terminais ? g().terminais().conectadoEm(p.host, p.usuario, p.porta) : nullptr;
  const QString senhaLocal = t ? t->senhaDaChave.value_or(QString()) : QString();
  std::shared_ptr<QbSync> qb = s->qb;
  const LeitorDoCofreSsh cofre = [qb](QString id) { return qb->nuvemChave(id); };
  Store *store = g().terminais ? g().terminais().servicos.store : nullptr;
  auto busca = localizarCredencialSshNuvem(cofre, p, store, senhaLocal);
  GUARDADO(eu, const CredencialSshNuvem credencial = co_await busca);
  const QString rotulo = p.usuario + u'@' + p.host + u':' + QString::number(p.porta);
  auto dialogo = TelasDoSsh::instance().hostNaNuvem(rotulo, credencial);
  GUARDADO(eu, const std::optional<DadosHostNaNuvem> dados = co_await dialogo);
  if (!dados) co_return;
  try {
    ConexaoDaNuvem c;
    c.conexaoId = p.referenciaCofreSsh();
    c.host = p.host;
    c.porta = p.porta;
    c.usuario = p.usuario;
    c.chavePem = dados->chavePem;
    c.senhaChave = dados->senhaDaChave;
    auto ligar = qb->nuvemLigar(c);
    GUARDADO(eu, co_await ligar);
    auto troca = _trocarDono(p, QStringLiteral("vexora"));
    GUARDADO(eu, co_await troca);
    _aviso(traduzir("Pronto: a nuvem segura esta conexão."));
    auto leitura = olharAgora();
    GUARDADO(eu, co_await leitura);
  } catch (const std::exception &e) {
    if (!eu) co_return;
    _aviso(regras_ssh::naoConsegui(textoDaFalha(e)));
  }
}

QCoro::Task<void> ListaDeConexoes::tirarDaNuvem(Projeto p, bool calado) {
  Guarda eu(this);
  std::optional<ContaDoServico> s;
  if (g().servico) {
    auto servico = g().servico();
    GUARDADO(eu, s = co_await servico);
  }
  if (!s) co_return;
  try {
    auto desligar = s->qb->nuvemDesligar(p.referenciaCofreSsh());
    GUARDADO(eu, co_await desligar);
    auto troca = _trocarDono(p, _esteComputador);
    GUARDADO(eu, co_await troca);
    if (!calado) _aviso(traduzir("A conexão voltou a ser deste aparelho, e a chave saiu do servidor."));
    auto leitura = olharAgora();
    GUARDADO(eu, co_await leitura);
  } catch (const std::exception &e) {
    if (!eu) co_return;
    if (!calado) _aviso(regras_ssh::naoConsegui(textoDaFalha(e)));
  }
}

QCoro::Task<void> ListaDeConexoes::_trocarDono(Projeto p, QString dono) {
  if (!g().projetos) co_return;
  Guarda eu(this);
  QList<Projeto> lista = g().projetos().recentes;
  for (Projeto &x : lista) {
    if (x.nome != p.nome) continue;
    Json j = x.toJson();
    j["dono"] = json::u8(dono);
    x = Projeto::fromJson(j);
  }
  auto troca = g().projetos().substituirRecentes(lista);
  GUARDADO(eu, co_await troca);
  if (g().sincronizarEspaco) {
    auto sync = g().sincronizarEspaco();
    GUARDADO(eu, co_await sync);
  }
  reconstruir();
}

QCoro::Task<void> ListaDeConexoes::excluirAgora(Projeto p) {
  Guarda eu(this);
  if (p.hospedadoNaNuvem()) {
    auto devolver = tirarDaNuvem(p, true);
    GUARDADO(eu, co_await devolver);
  }
  auto esquecer = Terminal::esquecerSenha(servidorDe(p));
  GUARDADO(eu, co_await esquecer);
  if (g().esquecerConexao) {
    auto fim = g().esquecerConexao(p);
    GUARDADO(eu, co_await fim);
  }
  reconstruir();
}
