#include "ui/documentos/cartao_obsidian.h"

#include "core/documentos/cofre_obsidian.h"
#include "core/shell/idioma.h"
#include "ui/documentos/servicos_dos_documentos.h"

#include <QFileInfo>
#include <QPointer>

namespace {
QString t(const char *texto) { return Idioma::instance().texto(QString::fromUtf8(texto)); }
} // namespace

bool CartaoObsidianState::configurado() const { return CofreObsidian::instance().configurado(); }
QString CartaoObsidianState::nome() const { return CofreObsidian::instance().nome(); }

void CartaoObsidianState::escolher() {
  if (!_ocupado) _tarefas.iniciar(_escolher());
}
void CartaoObsidianState::testar() {
  if (!_ocupado) _tarefas.iniciar(_testar());
}
void CartaoObsidianState::desconectar() {
  if (!_ocupado) _tarefas.iniciar(_desconectar());
}

QCoro::Task<void> CartaoObsidianState::_escolher() {
  QPointer<CartaoObsidianState> eu(this);
  _ocupado = true;
  _mensagem.clear();
  Q_EMIT mudou();
  bool falhou = false;
  try {
    const auto &escolher = ServicosDosDocumentos::instance().ganchos.escolherPasta;
    std::optional<QString> pasta;
    if (escolher) {
      const std::optional<QString> escolhida = co_await escolher(t("Usar esta pasta"));
      pasta = escolhida;
    }
    if (pasta && !pasta->isEmpty()) {
      co_await CofreObsidian::instance().definir(QFileInfo(*pasta).fileName(), *pasta);
      if (!eu) co_return;
      co_await _testar();
      if (!eu) co_return;
      Q_EMIT trocou();
    }
  } catch (const std::exception &) {
    falhou = true;
  }
  if (!eu) co_return;
  if (falhou) _mensagem = t("Não consegui usar essa pasta.");
  _ocupado = false;
  Q_EMIT mudou();
}

QCoro::Task<void> CartaoObsidianState::_testar() {
  QPointer<CartaoObsidianState> eu(this);
  _ocupado = true;
  Q_EMIT mudou();
  QString mensagem;
  try {
    const TesteDoCofre r = co_await CofreObsidian::instance().testar();
    mensagem = QString::number(r.notas) + u' ' +
               (r.pareceCofre ? t("notas encontradas.")
                              : t("notas encontradas. Esta pasta não tem a configuração do Obsidian (.obsidian) — confira se escolheu a pasta do cofre."));
  } catch (const std::exception &) {
    mensagem = t("Não consegui ler a pasta. Escolha de novo.");
  }
  if (!eu) co_return;
  _mensagem = mensagem;
  _ocupado = false;
  Q_EMIT mudou();
}

QCoro::Task<void> CartaoObsidianState::_desconectar() {
  QPointer<CartaoObsidianState> eu(this);
  co_await CofreObsidian::instance().desconectar();
  if (!eu) co_return;
  Q_EMIT trocou();
  _mensagem.clear();
  Q_EMIT mudou();
}
