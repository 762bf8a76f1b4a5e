// Regression scenarios drawn from negative feedback on mission answers, and
// the sanitized summary of the missions for the diagnostic export. Nothing
// here keeps a text, id or path of the conversation.
#include "core/tarefas/missao_longa.h"

#include <QCryptographicHash>
#include <algorithm>

namespace {

// The fixed sentence stored for each closed reason, without accents.
QString cenarioSanitizado(const QString &motivo) {
  static const std::pair<const char *, const char *> tabela[] = {
      {"looped", "Bloquear nova continuacao quando o checkpoint e as evidencias nao avancarem."},
      {"tool_failed", "Manter a missao bloqueada ate uma falha de ferramenta ter recuperacao comprovada."},
      {"ignored_request", "Exigir que a conclusao cubra os criterios persistidos da missao."},
      {"incorrect", "Exigir persistencia e verificacao posteriores a ultima alteracao."},
      {"unclear", "Exibir estado, checkpoint e proxima acao sem depender do texto do modelo."},
  };
  for (const auto &[m, c] : tabela)
    if (motivo == QLatin1String(m)) return QString::fromLatin1(c);
  return QStringLiteral("Revisar a familia operacional antes de criar uma regressao.");
}

bool motivoFechado(const QString &motivo) {
  return motivo == u"looped" || motivo == u"tool_failed" || motivo == u"ignored_request" || motivo == u"incorrect" ||
         motivo == u"unclear";
}

QString estadoRespostaSeguro(const QString &status) {
  if (status == u"completed" || status == u"blocked" || status == u"failed" || status == u"cancelled") return status;
  return QStringLiteral("unknown");
}

} // namespace

QCoro::Task<void> MissoesLongas::registrarFeedbackParaRegressao(qint64 agora, QString avaliacao, QString conversaId,
                                                                QString status, QString mensagemId, QString motivo) {
  const QString origem = QString::fromLatin1(
      QCryptographicHash::hash((conversaId + QLatin1Char('\n') + mensagemId).toUtf8(), QCryptographicHash::Sha256)
          .toHex());
  const auto existente = std::find_if(_regressoes.cbegin(), _regressoes.cend(),
                                      [&](const CenarioRegressaoMissao &c) { return c.origemHash == origem; });
  const qsizetype indice = existente == _regressoes.cend() ? -1 : existente - _regressoes.cbegin();
  if (avaliacao == u"down") {
    const MissaoLonga *m = _missao(conversaId);
    if (!motivoFechado(motivo) || !m) co_return;
    CenarioRegressaoMissao c;
    c.id = indice >= 0 ? _regressoes[indice].id
                       : QStringLiteral("reg-") + QString::number(agora) + QLatin1Char('-') +
                             QString::number(_regressoes.size() + 1);
    c.origemHash = origem;
    c.motivo = motivo;
    c.cenario = cenarioSanitizado(motivo);
    c.estadoResposta = estadoRespostaSeguro(status);
    c.estadoMissao = nomeDe(m->estado);
    c.ciclo = m->ciclo;
    c.temCheckpoint = !m->ultimoCheckpoint.isEmpty();
    QStringList codigos;
    for (const FalhaDaMissao &f : m->falhas) codigos << f.codigo;
    codigos.removeDuplicates();
    std::sort(codigos.begin(), codigos.end());
    c.codigosFalha = codigos;
    c.tarefasDuraveis = m->tarefas.size();
    c.criadoEm = indice >= 0 ? _regressoes[indice].criadoEm : agora;
    c.atualizadoEm = agora;
    c.estado = EstadoRevisaoRegressao::aguardando;
    QList<CenarioRegressaoMissao> l = _regressoes;
    if (indice >= 0) l[indice] = c;
    else l << c;
    _regressoes = l;
  } else {
    if (indice < 0 || _regressoes[indice].estado == EstadoRevisaoRegressao::retirada) co_return;
    QList<CenarioRegressaoMissao> l = _regressoes;
    l[indice] = l[indice].revisar(agora, EstadoRevisaoRegressao::retirada);
    _regressoes = l;
  }
  co_await _gravarENotificar();
}

QCoro::Task<bool> MissoesLongas::revisarRegressao(qint64 agora, bool aprovar, QString id) {
  const auto it = std::find_if(_regressoes.cbegin(), _regressoes.cend(),
                               [&](const CenarioRegressaoMissao &c) { return c.id == id; });
  if (it == _regressoes.cend() || it->estado != EstadoRevisaoRegressao::aguardando) co_return false;
  const qsizetype indice = it - _regressoes.cbegin();
  QList<CenarioRegressaoMissao> l = _regressoes;
  l[indice] = l[indice].revisar(agora, aprovar ? EstadoRevisaoRegressao::aprovada : EstadoRevisaoRegressao::descartada);
  _regressoes = l;
  co_await _gravarENotificar();
  co_return true;
}

Json MissoesLongas::resumoSanitizado() const {
  const qint64 agora = _agora();
  const QList<MissaoLonga> todas = tudo();
  Json r = Json::object();
  r["total"] = todas.size();
  r["em_andamento"] = emAndamento();
  r["regressoes_aguardando_revisao"] = aguardandoRevisao().size();
  Json l = Json::array();
  for (qsizetype i = 0; i < todas.size() && i < 30; ++i) {
    const MissaoLonga &m = todas[i];
    Json x = Json::object();
    x["estado"] = json::u8(nomeDe(m.estado));
    x["ciclo"] = m.ciclo;
    x["duracao_segundos"] = m.duracaoMs(agora) / 1000;
    x["provedor"] = json::u8(m.provedorId);
    x["modelo"] = json::u8(m.modelo);
    x["custo_centavos"] = m.custoCentavos;
    x["tarefas_rodando"] = m.tarefasPendentes();
    x["falhas"] = m.falhas.size();
    x["tem_checkpoint"] = !m.ultimoCheckpoint.isEmpty();
    x["seguro_fechar"] = m.podeFecharComSeguranca();
    l.push_back(std::move(x));
  }
  r["missoes"] = std::move(l);
  return r;
}
