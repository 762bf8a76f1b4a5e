#include "ui/extensoes/automacoes_vexora_page.h"

#include "core/extensoes/catalogo_hooks_vexora.h"
#include "core/shell/idioma.h"
#include "data/base/guarda.h"
#include "ui/extensoes/servicos_das_extensoes.h"

namespace {

CatalogoHooksVexora &catalogo() { return ServicosDasExtensoes::instance().hooks(); }

QString rotuloDaAcao(TipoAcaoHookVexora a) {
  switch (a) {
  case TipoAcaoHookVexora::notificacao: return t(QStringLiteral("Aviso"));
  case TipoAcaoHookVexora::shell: return t(QStringLiteral("Comando"));
  case TipoAcaoHookVexora::http: return QStringLiteral("HTTP");
  case TipoAcaoHookVexora::mcp: return QStringLiteral("MCP");
  case TipoAcaoHookVexora::agente: return t(QStringLiteral("Agente"));
  }
  return {};
}

// The words a person reads for an event kind; hooks store the kind's name.
QString rotuloDoTipo(TipoEventoVexora e) {
  switch (e) {
  case TipoEventoVexora::promptEnviado: return t(QStringLiteral("Mensagem enviada"));
  case TipoEventoVexora::antesFerramenta: return t(QStringLiteral("Antes de uma ferramenta"));
  case TipoEventoVexora::depoisFerramenta: return t(QStringLiteral("Depois de uma ferramenta"));
  case TipoEventoVexora::falhaFerramenta: return t(QStringLiteral("Falha de ferramenta"));
  case TipoEventoVexora::checkpoint: return t(QStringLiteral("Ponto de desfazer"));
  case TipoEventoVexora::teste: return t(QStringLiteral("Teste rodado"));
  case TipoEventoVexora::compactacao: return t(QStringLiteral("Conversa compactada"));
  case TipoEventoVexora::tarefaConcluida: return t(QStringLiteral("Tarefa concluída"));
  case TipoEventoVexora::tarefaFalhou: return t(QStringLiteral("Tarefa falhou"));
  case TipoEventoVexora::cancelamento: return t(QStringLiteral("Cancelamento"));
  }
  return {};
}

QString semPrefixo(QString texto) {
  for (const QString &p : {QStringLiteral("FormatException: "), QStringLiteral("Bad state: ")})
    if (const qsizetype i = texto.indexOf(p); i >= 0) texto.remove(i, p.size());
  return texto;
}

} // namespace

AutomacoesVexoraState::AutomacoesVexoraState(QObject *parent) : QObject(parent) {
  // Changes made elsewhere (a plugin, another window) show here at once.
  connect(&catalogo(), &CatalogoHooksVexora::mudou, this, &AutomacoesVexoraState::mudou);
  connect(&_acoes, &AcoesDePluginsNaTela::aviso, this, &AutomacoesVexoraState::aviso);
}

QVariantList AutomacoesVexoraState::hooks() const {
  QVariantList r;
  for (const HookVexora &h : catalogo().itens()) {
    QStringList ev;
    for (TipoEventoVexora e : h.eventos) ev << rotuloDoTipo(e);
    r << QVariantMap{{QStringLiteral("id"), h.id},
                     {QStringLiteral("acao"), rotuloDaAcao(h.acao)},
                     {QStringLiteral("eventos"), ev.join(QStringLiteral(", "))},
                     {QStringLiteral("habilitado"), h.habilitado}};
  }
  return r;
}

QStringList AutomacoesVexoraState::eventos() const {
  QStringList r;
  for (TipoEventoVexora e : eventos::todos()) r << eventos::nome(e);
  return r;
}

QString AutomacoesVexoraState::rotuloDoEvento(const QString &nome) {
  const std::optional<TipoEventoVexora> e = eventos::deNome(nome);
  return e ? rotuloDoTipo(*e) : nome;
}

QString AutomacoesVexoraState::rotuloDoCampo(int acao) {
  if (acao == 1) return t(QStringLiteral("Comando a executar"));
  if (acao == 2) return t(QStringLiteral("URL https de destino"));
  return t(QStringLiteral("Texto do aviso"));
}

bool AutomacoesVexoraState::podeCriar(const QString &id, const QStringList &eventos) {
  return !eventos.isEmpty() && !id.trimmed().isEmpty();
}

void AutomacoesVexoraState::criar(const QString &id, int acao, const QString &campo, const QStringList &eventos) {
  _tarefas.iniciar(_criar(id, acao, campo, eventos));
}

QCoro::Task<void> AutomacoesVexoraState::_criar(QString id, int acao, QString campo, QStringList nomes) {
  Guarda eu(this);
  HookVexora h;
  h.id = id.trimmed();
  for (const QString &n : nomes) {
    const std::optional<TipoEventoVexora> e = eventos::deNome(n);
    if (e && !h.eventos.contains(*e)) h.eventos << *e;
  }
  h.acao = acao == 1 ? TipoAcaoHookVexora::shell : acao == 2 ? TipoAcaoHookVexora::http : TipoAcaoHookVexora::notificacao;
  const char *chave = acao == 1 ? "comando" : acao == 2 ? "url" : "texto";
  h.configuracao[chave] = json::u8(campo.trimmed());
  h.habilitado = false;
  QString erro;
  try {
    GUARDADO(eu, co_await catalogo().salvar(h));
  } catch (const std::exception &e) {
    erro = semPrefixo(QString::fromUtf8(e.what()));
  }
  if (erro.isEmpty()) Q_EMIT aviso(t(QStringLiteral("Hook criado (desligado)")) + QStringLiteral(": ") + h.id);
  else Q_EMIT aviso(t(erro));
}

void AutomacoesVexoraState::alternar(const QString &id, bool ligado) { _tarefas.iniciar(_alternar(id, ligado)); }

QCoro::Task<void> AutomacoesVexoraState::_alternar(QString id, bool ligado) {
  Guarda eu(this);
  QString erro;
  try {
    GUARDADO(eu, co_await catalogo().definirHabilitado(id, ligado));
  } catch (const std::exception &e) {
    erro = semPrefixo(QString::fromUtf8(e.what()));
  }
  // The switch shows the catalogue again, whichever way it went.
  Q_EMIT mudou();
  if (!erro.isEmpty()) Q_EMIT aviso(erro);
}

void AutomacoesVexoraState::remover(const QString &id) { _tarefas.iniciar(_remover(id)); }

QCoro::Task<void> AutomacoesVexoraState::_remover(QString id) {
  Guarda eu(this);
  try {
    GUARDADO(eu, co_await catalogo().remover(id));
  } catch (const std::exception &) {
    // The page shows nothing for a failed removal; the row stays.
  }
}
