/*
 * Describes how the current conversation's context is managed and lets the user ask for a summary
 * now. The getters keep no copy: they read the application state each time, mostly through one
 * snapshot helper, and the state's change signal is passed on so that views read again. Only the
 * busy flag lives here; it is raised before the summary is awaited and blocks a second one
 * meanwhile.
 */
#include "ui/config/contexto_page.h"

#include "core/conversa/app_state.h"
#include "core/shell/idioma.h"
#include "ui/config/servicos_dos_ajustes.h"

#include <QPointer>

namespace {

GanchosDosAjustes &g() { return ServicosDosAjustes::instance().ganchos; }

struct Fatos {
  std::optional<ProviderProfile> provedor;
  QString modelo;
  bool daCasa = false;
  bool autogerido = false;
  std::optional<qint64> janela;
  qint64 vivo = 0;
  bool autoResumo = true;
  qint64 limite = 12000;
};

Fatos fatos() {
  Fatos f;
  // Without a state the defaults above stand, and the empty modelo keeps linhas from calling the
  // unset hook for a label.
  if (!g().estado) return f;
  AppState &e = g().estado();
  f.provedor = e.activeProvider();
  // The conversation's model wins unless it is blank; then comes the provider's, then empty.
  // Trimming serves the test only, and the name is kept as stored.
  f.modelo = e.current && !e.current->model.trimmed().isEmpty() ? e.current->model
             : f.provedor                                       ? f.provedor->model
                                                                : QString();
  f.daCasa = f.provedor && e.ehDaCasa(*f.provedor);
  f.autogerido = f.daCasa && e.modeloGerenciaOProprioContexto(f.modelo);
  // Asked for daCasa providers only, so a set janela implies daCasa.
  if (f.daCasa) f.janela = e.janelaContextoDoModelo(f.modelo);
  f.vivo = e.usoContexto().tokensUsados;
  // The provider's own choice wins when it has one, even when that choice is false; otherwise the
  // store's setting fills in.
  f.autoResumo = f.provedor && f.provedor->autoResumo ? *f.provedor->autoResumo : e.store.autoCompact();
  f.limite = f.provedor ? f.provedor->limiteDeResumo() : e.store.compactLimit();
  return f;
}

} // namespace

QString numeroCurto(qint64 n) {
  auto curto = [](qint64 v, qint64 base, QChar sufixo) {
    // 12000 leaves no remainder and gives 12k; 12500 gives 12.5k; 1048576 gives 1.0M, since the
    // decimal stays whenever the division is not exact. QString::number ignores the locale, so the
    // separator is a point.
    QString r = v % base == 0 ? QString::number(v / base) : QString::number(double(v) / double(base), 'f', 1);
    r += sufixo;
    return r;
  };
  if (n >= 1000000) return curto(n, 1000000, u'M');
  if (n >= 1000) return curto(n, 1000, u'k');
  return QString::number(n);
}

ContextoState::ContextoState(QObject *parent) : QObject(parent) {
  if (g().estado) connect(&g().estado(), &AppState::mudou, this, &ContextoState::mudou);
}

QVariantList ContextoState::linhas() const {
  const Fatos f = fatos();
  auto linha = [](const char *id, const char *icone, const QString &rotulo, const QString &valor) {
    return QVariantMap{{QStringLiteral("id"), QString::fromLatin1(id)},
                       {QStringLiteral("icone"), QString::fromUtf8(icone)},
                       {QStringLiteral("rotulo"), rotulo},
                       {QStringLiteral("valor"), valor}};
  };
  QVariantList r;
  const QString modelo = f.modelo.isEmpty() ? t(QStringLiteral("Não selecionado"))
                                            : g().estado().rotuloDoModelo(f.modelo, f.provedor ? f.provedor->presetId : std::nullopt);
  r << linha("modelo", "brilho", t(QStringLiteral("Modelo ativo")), modelo);
  // The order decides: a self-managed context hides a known window, and a missing provider is
  // tested before daCasa, so the last text is left for a provider that is not daCasa.
  const QString janela = f.autogerido  ? t(QStringLiteral("Gerenciada pela Borvela"))
                         : f.janela    ? numeroCurto(*f.janela)
                         : !f.provedor ? t(QStringLiteral("Escolha um provedor"))
                         : f.daCasa    ? t(QStringLiteral("Aguardando o modelo informar"))
                                       : t(QStringLiteral("Pertence à API configurada"));
  r << linha("janela", "janela", t(QStringLiteral("Janela disponível")), janela);
  const QString resumo = f.autoResumo ? t(QStringLiteral("Ativo a partir de")) + u' ' + numeroCurto(f.limite) + u' ' +
                                            t(QStringLiteral("tokens"))
                                      : t(QStringLiteral("Desligado neste provedor"));
  r << linha("resumo", "atualizar", t(QStringLiteral("Resumo automático")), resumo);
  if (f.vivo >= 1)
    r << linha("vivo", "alvo", t(QStringLiteral("Contexto vivo agora")),
               numeroCurto(f.vivo) + u' ' + t(QStringLiteral("tokens estimados")));
  return r;
}

QString ContextoState::explicacao() const {
  return fatos().autogerido
             ? t(QStringLiteral("A Borvela recebe o histórico vivo e administra o contexto entre os motores e etapas."))
             : t(QStringLiteral("Mantém as mensagens recentes e transforma o começo da conversa em resumo quando necessário."));
}

bool ContextoState::podeResumir() const { return !_ocupado && g().estado && g().estado().current.has_value(); }

QString ContextoState::paginaDoProvedor() const {
  const Fatos f = fatos();
  return f.provedor && !f.daCasa ? QStringLiteral("provedor-") + f.provedor->id : QString();
}

void ContextoState::resumirAgora() {
  // The coroutine runs at once up to its first wait, so _ocupado is already set when a second call
  // gets here.
  if (!podeResumir()) return;
  _resumirAgora();
}

QCoro::Task<void> ContextoState::_resumirAgora() {
  QPointer<ContextoState> eu(this);
  _ocupado = true;
  Q_EMIT mudou();
  const bool ok = co_await g().estado().compactarAgora();
  if (!eu) co_return;
  _ocupado = false;
  Q_EMIT mudou();
  Q_EMIT aviso(ok ? t(QStringLiteral("Resumo atualizado. O histórico original continua salvo."))
                  : t(QStringLiteral("Ainda não há conteúdo suficiente para resumir.")));
}
