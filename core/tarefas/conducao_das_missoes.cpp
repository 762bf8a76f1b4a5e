#include "core/tarefas/conducao_das_missoes.h"

#include "core/conversa/app_state.h"
#include "core/conversa/retomada_duravel.h"
#include "core/conversa/traducao.h"
#include "core/tarefas/conclusao_deterministica.h"
#include "core/tarefas/tarefa.h"
#include "core/tarefas/tarefas.h"
#include "data/base/console.h"
#include "data/base/guarda.h"
#include "data/registros/acao_da_ia.h"

#include <QCoroAbstractSocket>
#include <QTcpSocket>
#include <QUrl>

using namespace std::chrono_literals;

namespace {
const char *const kVinculoMudou =
    "O projeto ou executor desta missão mudou. Reconecte o destino original antes de retomar.";

QString rotuloDaTarefa(const Tarefa &t) { return t.titulo + QStringLiteral(": ") + nomeDe(t.estado); }

QCoro::Task<bool> sondarTcpDoQt(QString host, quint16 porta, std::chrono::milliseconds limite) {
  QTcpSocket s;
  const bool ok = co_await qCoro(s).connectToHost(host, porta, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol,
                                                   limite);
  s.abort();
  co_return ok;
}

// A continuation started without waiting keeps its failure to itself.
void soltar(QCoro::Task<void> tarefa, QString onde) {
  [](QCoro::Task<void> tarefa, QString onde) -> QCoro::Task<void> {
    try {
      co_await std::move(tarefa);
    } catch (const std::exception &e) {
      console::escrever(QStringLiteral("missao"), onde + QStringLiteral(" falhou: ") + QString::fromUtf8(e.what()));
    }
  }(std::move(tarefa), std::move(onde));
}
} // namespace

QString pedidoParaCicloDaMissao(const QString &pedidoDaMissao, const QString &textoDoTurno, bool retomando,
                                const QString &reserva) {
  if (retomando && !pedidoDaMissao.trimmed().isEmpty()) return pedidoDaMissao;
  if (!textoDoTurno.trimmed().isEmpty()) return textoDoTurno;
  if (!reserva.trimmed().isEmpty()) return reserva;
  return pedidoDaMissao;
}

std::optional<std::pair<QString, quint16>> destinoDaSondaDeRede(const QString &baseUrl) {
  const QUrl u(baseUrl.trimmed(), QUrl::StrictMode);
  const QString esquema = u.scheme().toLower();
  if (!u.isValid() || u.host().isEmpty() || (esquema != u"http" && esquema != u"https")) return std::nullopt;
  const int porta = u.port(esquema == u"https" ? 443 : 80);
  return std::pair<QString, quint16>{u.host(), quint16(porta)};
}

ConducaoDasMissoes::ConducaoDasMissoes(AppState &estado, MissoesLongas &missoes, Tarefas &tarefas, Servicos s,
                                       QObject *parent)
    : QObject(parent), _estado(estado), _missoes(missoes), _tarefas(tarefas), _s(std::move(s)) {
  if (!_s.agora) _s.agora = [] { return QDateTime::currentMSecsSinceEpoch(); };
  if (!_s.esperar) _s.esperar = pausaDoQt();
  if (!_s.sondarTcp) _s.sondarTcp = sondarTcpDoQt;
}

bool ConducaoDasMissoes::_fechando() const { return _estado.encerrando; }

PoliticaMissaoLonga ConducaoDasMissoes::politicaTarefasLongas() const { return ::politicaTarefasLongas(_estado.store); }

ExecutorDaMissao ConducaoDasMissoes::_executorDaMissao(const Conversation &c) const {
  const auto ssh = [](const QString &usuario, const QString &host, int porta) {
    return ExecutorDaMissao{QStringLiteral("ssh:") + usuario + u'@' + host + u':' + QString::number(porta),
                            QStringLiteral("SSH · ") + usuario + u'@' + host};
  };
  if (const std::optional<Servidor> s = _s.servidorDoTerminal(c.id)) return ssh(s->usuario, s->host, s->porta);
  const QString nome = c.projeto.trimmed();
  const std::optional<Projeto> p = nome.isEmpty() ? std::nullopt : _s.projetoPorNome(nome);
  if (p && p->remoto()) return ssh(p->usuario, p->host, p->porta);
  if (p && p->naRede()) {
    const QString dono = p->dono.trimmed().isEmpty() ? p->host : p->dono;
    return ExecutorDaMissao{QStringLiteral("desk:") + dono + u':' + p->identidadeEstavel(),
                            QStringLiteral("Desk pareado · ") + dono};
  }
  return ExecutorDaMissao{QStringLiteral("local:") + _estado.store.idAparelho(), QStringLiteral("windows local")};
}

bool ConducaoDasMissoes::_deveAguardarVagaDaMissao(const Conversation &c) const {
  if (c.segundoPlano || !_estado.modoCodigoDe(c)) return false;
  const PoliticaMissaoLonga p = politicaTarefasLongas();
  return p.missoesAtivas && !_missoes.podeIniciarCiclo(c.id, p);
}

bool ConducaoDasMissoes::_vinculoDaMissaoContinuaIgual(const MissaoLonga &m, const Conversation &c) const {
  const QString guardado = m.projetoId.trimmed();
  if (!guardado.isEmpty()) {
    const std::optional<Projeto> p = _s.projetoPorIdentidade(guardado);
    const QString identidade = p ? p->identidadeEstavel() : guardado;
    if (identidade != _estado._projetoIdDaConversa(c)) return false;
  }
  const QString executor = m.executorId.trimmed();
  return executor.isEmpty() || executor == _executorDaMissao(c).id;
}

bool ConducaoDasMissoes::_missaoAutomaticaAindaEAMesma(const QString &conversaId, const QString &mensagemId,
                                                       qint64 ciclo, const QString &missaoId) const {
  if (_fechando()) return false;
  const std::optional<MissaoLonga> m = _missoes.daConversa(conversaId);
  return m && m->emAndamento() && m->id == missaoId && m->ciclo == ciclo && m->ultimaMensagemId == mensagemId;
}

QCoro::Task<CicloNoTurno> ConducaoDasMissoes::iniciarCiclo(InicioDoCicloNoTurno i) {
  const Conversation &c = i.conversa;
  const std::optional<MissaoLonga> m = _missoes.daConversa(c.id);
  const QString pedido =
      pedidoParaCicloDaMissao(m ? m->pedido : QString(), i.pedido, i.retomada.has_value(), i.ultimoTexto);
  CicloNoTurno r;
  r.execucao = i.retomada ? i.retomada : ConclusaoDeterministica::iniciar(_agora(), false, true, pedido);
  const ExecutorDaMissao executor = _executorDaMissao(c);
  const QString projetoId = _estado._projetoIdDaConversa(c);
  co_await _missoes.migrarProjetoLegado(c.projeto, c.id, projetoId);
  InicioDeCiclo inicio;
  inicio.agora = _agora();
  inicio.conversaId = c.id;
  inicio.executor = executor.rotulo;
  inicio.executorId = executor.id;
  inicio.modelo = i.modelo;
  inicio.pedido = pedido;
  inicio.plano = r.execucao ? r.execucao->criterios : QStringList();
  inicio.politica = politicaTarefasLongas();
  inicio.projetoId = projetoId;
  inicio.provedorId = i.provedorId;
  const std::optional<MissaoLonga> ciclo = co_await _missoes.iniciarCiclo(inicio);
  r.semVaga = inicio.politica.missoesAtivas && !ciclo;
  co_return r;
}

QCoro::Task<std::optional<ContinuacaoDaMissao>> ConducaoDasMissoes::concluirCiclo(Conversation c,
                                                                                  std::optional<qint64> custo,
                                                                                  Message resposta) {
  const std::optional<DecisaoDaMissao> d =
      co_await _missoes.concluirCiclo(_agora(), c.id, custo, resposta, politicaTarefasLongas());
  if (!d) co_return std::nullopt;
  const MissaoLonga &m = d->missao;
  // Tasks that ended while the cycle still ran were not looked at then.
  if (!m.tarefas.isEmpty() && m.tarefasPendentes() == 0)
    for (const TarefaDaMissao &x : m.tarefas) {
      const Tarefa *t = _tarefas.porId(x.id);
      if (t) soltar(_aoTerminarTarefaDaMissao(*t), QStringLiteral("fim de tarefa"));
    }
  if (!d->continuar) co_return std::nullopt;
  co_return ContinuacaoDaMissao{c.id, m.ultimaMensagemId, d->atraso, m.ciclo, m.id};
}

QCoro::Task<void> ConducaoDasMissoes::registrarFalha(Conversation c, std::optional<qint64> custo,
                                                     std::optional<Message> resposta, QString texto) {
  if (resposta) co_await _missoes.registrarFalhaDeFinalizacao(_agora(), c.id, custo, *resposta, texto);
  else co_await _missoes.pausar(c.id, texto);
}

void ConducaoDasMissoes::continuar(ContinuacaoDaMissao c) {
  soltar(_continuarMissaoAutomaticamente(c.conversaId, c.mensagemId, c.atraso, c.ciclo, c.missaoId),
         QStringLiteral("continuação automática"));
}

QCoro::Task<void> ConducaoDasMissoes::_continuarMissaoAutomaticamente(QString conversaId, QString mensagemId,
                                                                      std::chrono::milliseconds atraso, qint64 ciclo,
                                                                      QString missaoId) {
  const QString chave = missaoId + u'#' + QString::number(ciclo);
  if (_continuacoesEmCurso.contains(chave)) co_return;
  _continuacoesEmCurso.insert(chave);
  QPointer<ConducaoDasMissoes> eu(this);
  struct Soltar {
    QPointer<ConducaoDasMissoes> eu;
    QString chave;
    ~Soltar() {
      if (eu) eu->_continuacoesEmCurso.remove(chave);
    }
  } soltarChave{eu, chave};
  co_await _continuarUmaVez(conversaId, mensagemId, atraso, ciclo, missaoId);
}

QCoro::Task<void> ConducaoDasMissoes::_continuarUmaVez(QString conversaId, QString mensagemId,
                                                       std::chrono::milliseconds atraso, qint64 ciclo,
                                                       QString missaoId) {
  Guarda eu(this);
  auto mesma = [this, conversaId, mensagemId, ciclo, missaoId] {
    return _missaoAutomaticaAindaEAMesma(conversaId, mensagemId, ciclo, missaoId);
  };
  static const std::chrono::milliseconds esperas[] = {8s, 15s, 30s, 60s};
  std::chrono::milliseconds espera = atraso;
  int tentativa = 0;
  for (;;) {
    if (espera > 0ms) {
      GUARDADO(eu, co_await _s.esperar(espera));
    }
    if (!mesma()) co_return;
    const PoliticaMissaoLonga p = politicaTarefasLongas();
    if (!p.continuarAutomaticamente) co_return;
    GUARDADO(eu, const std::optional<DecisaoDaMissao> d =
                     co_await _missoes.validarEsperaDeInfraestrutura(_agora(), conversaId, p));
    if (!d || !d->continuar || !mesma()) co_return;
    bool disponivel = true;
    if (d->missao.estado == EstadoMissaoLonga::aguardandoRede) {
      GUARDADO(eu, disponivel = co_await _redeDaMissaoDisponivel(d->missao));
    } else if (d->missao.estado == EstadoMissaoLonga::aguardandoSsh) {
      GUARDADO(eu, disponivel = co_await _sshDaMissaoDisponivel(d->missao));
    }
    if (!mesma()) co_return;
    if (disponivel) break;
    espera = esperas[std::min(tentativa, 3)];
    ++tentativa;
  }
  const qint64 prazo = _agora() + 7200 * 1000;
  while (_estado._sessaoOcupada(conversaId) && _agora() < prazo) {
    GUARDADO(eu, co_await _s.esperar(200ms));
    if (!mesma()) co_return;
  }
  if (!mesma()) co_return;
  OpcoesDeRetomada o;
  o.cicloEsperado = ciclo;
  o.missaoEsperadaId = missaoId;
  GUARDADO(eu, const bool retomou = co_await _estado.retomarTarefa(conversaId, mensagemId, o));
  if (retomou || !mesma()) co_return;
  const std::optional<RecusaDeRetomada> recusa = _estado.recusaDaRetomada(conversaId);
  if (recusa && recusa->transitoria) co_return;
  const QString motivo =
      recusa ? recusa->motivo
             : traduzir("A retomada automática não conseguiu continuar. Revise o diário antes de seguir.");
  GUARDADO(eu, co_await _missoes.pausar(conversaId, motivo));
  GUARDADO(eu, co_await _estado._encerrarEtapaViva(conversaId, mensagemId));
}

QCoro::Task<void> ConducaoDasMissoes::_aoTerminarTarefaDaMissao(Tarefa t) {
  Guarda eu(this);
  if (t.tipo != TipoTarefa::comando || t.conversaId.trimmed().isEmpty()) co_return;
  const bool ok = t.estado == EstadoTarefa::terminou && t.codigoSaida == 0;
  const QString resumo = t.saida().isEmpty() ? rotuloDaTarefa(t) : t.saida();
  GUARDADO(eu, const bool nadaPendente = co_await _missoes.concluirTarefa(_agora(), t.conversaId, resumo, ok, t.id));
  if (!nadaPendente || _fechando()) co_return;
  const std::optional<MissaoLonga> m = _missoes.daConversa(t.conversaId);
  if (!m || !m->emAndamento()) co_return;
  if (_conversasConferindoTarefa.contains(t.conversaId)) co_return;
  _conversasConferindoTarefa.insert(t.conversaId);
  struct Soltar {
    QPointer<ConducaoDasMissoes> eu;
    QString id;
    ~Soltar() {
      if (eu) eu->_conversasConferindoTarefa.remove(id);
    }
  } soltarConversa{QPointer<ConducaoDasMissoes>(this), t.conversaId};
  GUARDADO(eu, co_await _conferirTarefa(t, ok, resumo));
}

QCoro::Task<void> ConducaoDasMissoes::_conferirTarefa(Tarefa t, bool ok, QString resumo) {
  Guarda eu(this);
  const QString conversaId = t.conversaId;
  const std::optional<MissaoLonga> inicial = _missoes.daConversa(conversaId);
  if (!inicial) co_return;
  const QString missaoId = inicial->id;
  const qint64 ciclo = inicial->ciclo;
  auto igual = [this, conversaId, missaoId, ciclo](std::optional<MissaoLonga> &m) {
    m = _missoes.daConversa(conversaId);
    return !_fechando() && m && m->emAndamento() && m->id == missaoId && m->ciclo == ciclo;
  };
  // The engine may not have stored the cycle's last message yet.
  std::optional<Message> mensagem;
  std::optional<MissaoLonga> m;
  for (int i = 0; i < 20 && !mensagem; ++i) {
    if (i > 0) {
      GUARDADO(eu, co_await _s.esperar(100ms));
    }
    if (!igual(m)) co_return;
    if (m->ultimaMensagemId.isEmpty()) continue;
    GUARDADO(eu, const QList<Message> lista = co_await _estado.db.listMessages(conversaId));
    for (const Message &x : lista)
      if (x.id == m->ultimaMensagemId) mensagem = x;
  }
  if (!mensagem || !mensagem->execucao ||
      !_missaoAutomaticaAindaEAMesma(conversaId, mensagem->id, ciclo, missaoId))
    co_return;
  ExecucaoDaTarefa &e = *mensagem->execucao;
  const qint64 agora = _agora();
  const QString idDoDiario = QStringLiteral("tarefa:") + t.id;
  bool registrada = false;
  for (const RegistroDoDiario &r : e.diario) registrada = registrada || r.id == idDoDiario;
  if (!registrada) {
    RegistroDoDiario r;
    r.id = idDoDiario;
    r.assinatura = idDoDiario;
    r.ferramenta = QStringLiteral("rodar_comando");
    r.rotulo = rotuloDaTarefa(t);
    r.estado = ok ? QStringLiteral("concluida") : QStringLiteral("falhou");
    r.iniciouEm = t.inicio;
    r.concluiuEm = t.fim.value_or(agora);
    r.temEfeito = false;
    r.ok = ok;
    r.saida = AcaoDaIa::cortar(resumo);
    r.detalhe = AcaoDaIa::cortar(t.comando);
    QList<RegistroDoDiario> diario = e.diario;
    diario << r;
    e.diario = diario;
  }
  const QString codigo = ok ? QStringLiteral("0")
                            : (t.codigoSaida ? QString::number(*t.codigoSaida) : QStringLiteral("desconhecido"));
  const QString evidencia = QStringLiteral("Tarefa ") + t.id + QStringLiteral(" terminou com código ") + codigo +
                            QStringLiteral(".");
  e.etapa = QStringLiteral("verificando");
  if (!e.evidencias.contains(evidencia)) e.evidencias << evidencia;
  e.pendencias = QStringList{ok ? QStringLiteral("Conferir o resultado persistido da tarefa ") + t.id +
                                      QStringLiteral(".")
                                : QStringLiteral("A tarefa ") + t.id +
                                      QStringLiteral(" falhou; diagnosticar a saída persistida sem repetir efeitos "
                                                     "já confirmados.")};
  e.retomadaDisponivel = true;
  e.pontoSeguro = descreverPontoSeguro(e);
  e.atualizadaEm = agora;
  _estado._frearRetomadaRepetida(e);
  mensagem->error = QStringLiteral("verificacao_pendente: ") + evidencia;
  mensagem->updatedAt = agora;
  GUARDADO(eu, co_await _estado.gravarMensagem(*mensagem));
  _estado._colocarNoLugar(*mensagem);
  _estado.notifyListeners();
  GUARDADO(eu, co_await _continuarMissaoAutomaticamente(conversaId, mensagem->id, 0ms, ciclo, missaoId));
}

QCoro::Task<void> ConducaoDasMissoes::_recuperarMissoesLongas() {
  Guarda eu(this);
  QList<MissaoLonga> andamento;
  for (const MissaoLonga &m : _missoes.tudo())
    if (m.emAndamento()) andamento << m;
  for (const MissaoLonga &m : andamento) {
    if (_fechando()) co_return;
    const SessaoDeConversa *s = _estado.sessao(m.conversaId);
    if (s && s->gerando) continue;
    GUARDADO(eu, const std::optional<Conversation> c = co_await _estado.db.getConversation(m.conversaId));
    if (!c || !_estado.modoCodigoDe(c)) {
      GUARDADO(eu, co_await _missoes.pausar(m.conversaId, traduzir("A conversa Code desta missão não está disponível.")));
      continue;
    }
    if (!_vinculoDaMissaoContinuaIgual(m, *c)) {
      GUARDADO(eu, co_await _missoes.pausar(m.conversaId, traduzir(kVinculoMudou)));
      continue;
    }
    if (!m.tarefas.isEmpty()) {
      QList<Tarefa> achadas;
      bool faltando = false;
      bool rodando = false;
      for (const TarefaDaMissao &x : m.tarefas) {
        const Tarefa *t = _tarefas.porId(x.id);
        if (!t) faltando = true;
        else if (t->estado == EstadoTarefa::rodando || t->estado == EstadoTarefa::pausada) rodando = true;
        else achadas << *t;
      }
      if (faltando) {
        GUARDADO(eu, co_await _missoes.pausar(m.conversaId,
                                              traduzir("Uma tarefa durável vinculada não foi encontrada no reinício. "
                                                       "Revise o diagnóstico antes de repetir qualquer comando.")));
      } else if (!rodando) {
        for (const Tarefa &t : achadas) {
          GUARDADO(eu, co_await _aoTerminarTarefaDaMissao(t));
        }
      }
      continue;
    }
    GUARDADO(eu, const QList<Message> lista = co_await _estado.db.listMessages(m.conversaId));
    std::optional<Message> ponto;
    for (const Message &x : lista)
      if (x.role == u"assistant" && x.execucao && x.execucao->retomadaDisponivel &&
          (!ponto || x.createdAt >= ponto->createdAt))
        ponto = x;
    if (!ponto) {
      GUARDADO(eu, co_await _missoes.pausar(m.conversaId, traduzir("Nenhum checkpoint recuperável foi encontrado no "
                                                                   "reinício.")));
      continue;
    }
    GUARDADO(eu, const std::optional<DecisaoDaMissao> d = co_await _missoes.prepararRetomadaAposReinicio(
                     _agora(), m.conversaId, *ponto, politicaTarefasLongas()));
    if (d && d->continuar)
      continuar(ContinuacaoDaMissao{m.conversaId, ponto->id, d->atraso, d->missao.ciclo, d->missao.id});
  }
}

QCoro::Task<bool> ConducaoDasMissoes::_redeDaMissaoDisponivel(MissaoLonga m) {
  std::optional<std::pair<QString, quint16>> alvo;
  for (const ProviderProfile &p : _estado.providers)
    if (p.id == m.provedorId) alvo = destinoDaSondaDeRede(p.baseUrl);
  if (!alvo) {
    const std::optional<ProviderProfile> servico = _estado.syncProvider();
    if (servico) alvo = destinoDaSondaDeRede(servico->baseUrl);
  }
  if (!alvo) alvo = std::pair<QString, quint16>{_s.destinoPublico, 443};
  try {
    const bool ok = co_await _s.sondarTcp(alvo->first, alvo->second, 4s);
    co_return ok;
  } catch (const std::exception &) {
    co_return false;
  }
}

QCoro::Task<bool> ConducaoDasMissoes::_sshDaMissaoDisponivel(MissaoLonga m) {
  Guarda eu(this, false);
  if (_s.terminalConectado(m.conversaId)) co_return true;
  GUARDADO(eu, const std::optional<Conversation> c = co_await _estado.db.getConversation(m.conversaId));
  std::optional<Projeto> p;
  if (!m.projetoId.trimmed().isEmpty()) p = _s.projetoPorIdentidade(m.projetoId.trimmed());
  else if (c && !c->projeto.trimmed().isEmpty()) p = _s.projetoPorNome(c->projeto.trimmed());
  if (p && p->remoto()) {
    GUARDADO(eu, const bool ok = co_await _s.reconectarSsh(m.conversaId, p->nome));
    co_return ok;
  }
  GUARDADO(eu, co_await _missoes.pausar(m.conversaId, traduzir("O SSH caiu e a conversa não tem um projeto remoto "
                                                               "vinculado para reconectar com segurança.")));
  co_return false;
}
