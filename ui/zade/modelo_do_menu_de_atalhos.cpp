/*
 * Turns each change of the draft into the rows of the shortcuts menu. An update starts a coroutine
 * that may first wait for the open project's map, then asks for suggestions and replaces the rows
 * only when they differ. _texto holds the newest draft: answers for an older mention are dropped
 * against it, and a choice is applied to it. The row model holds the menu, while the outer object
 * holds the highlight and sends the signals.
 */
#include "ui/zade/modelo_do_menu_de_atalhos.h"

#include "core/conversa/traducao.h"
#include "data/base/guarda.h"
#include "ui/zade/servicos_do_zade.h"

#include <QRegularExpression>

namespace {

GanchosDoZade::Atalhos &ganchos() { return ServicosDoZade::instance().ganchos.atalhos; }

// The "@" must open the text or follow a space, with no space or other "@" between it and the
// caret: "veja @mai" matches, "a@b" does not.
bool digitandoMencao(const QString &antes) {
  static const QRegularExpression mencao(QStringLiteral("(^|\\s)@[^\\s@]*$"));
  return mencao.match(antes).hasMatch();
}

QString nomeDoTipo(TipoSugestao t) {
  switch (t) {
  case TipoSugestao::comando: return QStringLiteral("comando");
  case TipoSugestao::arquivo: return QStringLiteral("arquivo");
  case TipoSugestao::simbolo: return QStringLiteral("simbolo");
  }
  return {};
}

} // namespace

ModeloDoMenuDeAtalhos::ModeloDoMenuDeAtalhos(QObject *parent) : QObject(parent) {
  _tarefas.iniciar(_carregarComandos());
}

QCoro::Task<void> ModeloDoMenuDeAtalhos::_carregarComandos() {
  // Loaded once, for the project open as the composer appears; a folder
  // that cannot be read leaves the commands as they were.
  Guarda eu(this);
  try {
    GUARDADO(eu, co_await ganchos().carregarComandos(ganchos().projetoAberto()));
  } catch (const std::exception &e) {
    qWarning("[atalhos] %s", e.what());
  }
}

void ModeloDoMenuDeAtalhos::definirSelecionado(int i) {
  const qsizetype n = menu().sugestoes.size();
  // std::clamp is undefined when the upper bound is below the lower, so an empty menu is handled
  // apart; with 3 rows, 7 becomes 2.
  i = n == 0 ? 0 : std::clamp(i, 0, int(n) - 1);
  if (i == _selecionado) return;
  _selecionado = i;
  Q_EMIT selecionadoMudou();
}

void ModeloDoMenuDeAtalhos::atualizar(const QString &texto, int inicio, int fim) {
  // Stored even when the menu closes, so a mention lookup still waiting can tell that its draft is
  // old.
  _texto = texto;
  if (inicio < 0 || fim < 0 || inicio != fim || inicio > texto.size()) {
    if (temSugestao()) trocar(MenuDoCompositor());
    return;
  }
  _tarefas.iniciar(_atualizar(texto, inicio));
}

// The arguments come by value because the coroutine can outlive the caller's string.
QCoro::Task<void> ModeloDoMenuDeAtalhos::_atualizar(QString texto, qsizetype cursor) {
  Guarda eu(this);
  if (digitandoMencao(texto.left(cursor))) {
    const QString projeto = ganchos().projetoAberto();
    if (projeto != _projetoDoMapa) {
      // Recorded before the wait, so keystrokes during a load start no second one; they go on
      // without a map.
      _projetoDoMapa = projeto;
      _mapa.reset();
      if (!projeto.isEmpty()) {
        std::optional<MapaDoProjeto> mapa;
        try {
          GUARDADO(eu, mapa = co_await ganchos().mapaParaSugestoes(projeto));
        } catch (const std::exception &e) {
          if (!eu) co_return;
          qWarning("[atalhos] %s", e.what());
        }
        // Another project may have been asked for meanwhile.
        if (_projetoDoMapa == projeto) _mapa = std::move(mapa);
      }
    }
    // A later keystroke already answered.
    if (texto != _texto) co_return;
  }
  MenuDoCompositor novo =
      AtalhosDoCompositor::sugerir(ganchos().comandos(), cursor, _mapa ? &*_mapa : nullptr, texto);
  MenuDoCompositor &atual = _linhas.menu;
  const bool igual = (!novo.temSugestao() && !atual.temSugestao()) ||
                     (novo.sugestoes.size() == atual.sugestoes.size() && novo.temSugestao() &&
                      novo.sugestoes.first().rotulo == atual.sugestoes.first().rotulo);
  if (igual) {
    // The rows on screen stay; only the span they replace follows the typing.
    atual.inicio = novo.inicio;
    atual.fim = novo.fim;
    co_return;
  }
  trocar(std::move(novo));
}

void SugestoesDoMenu::trocar(MenuDoCompositor novo) {
  beginResetModel();
  menu = std::move(novo);
  endResetModel();
}

void ModeloDoMenuDeAtalhos::trocar(MenuDoCompositor novo) {
  _linhas.trocar(std::move(novo));
  _selecionado = 0;
  Q_EMIT sugestoesMudaram();
  Q_EMIT selecionadoMudou();
}

void ModeloDoMenuDeAtalhos::escolher(int linha) {
  const MenuDoCompositor &m = menu();
  if (linha < 0 || linha >= m.sugestoes.size()) return;
  // m refers to the live menu, so the draft is completed before trocar empties it.
  const auto [texto, cursor] = AtalhosDoCompositor::aplicar(_texto, m, m.sugestoes[linha]);
  _texto = texto;
  trocar(MenuDoCompositor());
  Q_EMIT escolhido(texto, int(cursor));
}

void ModeloDoMenuDeAtalhos::mover(int passo) {
  const int n = quantidade();
  if (n == 0) return;
  // The remainder of a negative number is negative in C++, so n is added back: with 3 rows,
  // stepping -1 from row 0 gives -1, then 2.
  definirSelecionado(((_selecionado + passo) % n + n) % n);
}

void ModeloDoMenuDeAtalhos::fechar() {
  // A menu already closed sends no signals.
  if (temSugestao()) trocar(MenuDoCompositor());
}

int SugestoesDoMenu::rowCount(const QModelIndex &pai) const { return pai.isValid() ? 0 : int(menu.sugestoes.size()); }

QVariant SugestoesDoMenu::data(const QModelIndex &i, int papel) const {
  if (!i.isValid() || i.row() >= menu.sugestoes.size()) return {};
  const SugestaoDoCompositor &s = menu.sugestoes[i.row()];
  switch (papel) {
  case TipoRole: return nomeDoTipo(s.tipo);
  case RotuloRole: return s.rotulo;
  case DetalheRole: return s.detalhe;
  case NomeAcessivelRole: {
    const QString tipo = s.tipo == TipoSugestao::comando   ? traduzir("Comando")
                         : s.tipo == TipoSugestao::arquivo ? traduzir("Arquivo")
                                                           : traduzir("Símbolo");
    // Without a detail the name ends at the label, with no trailing comma.
    QString nome = tipo + QStringLiteral(": ") + s.rotulo;
    if (!s.detalhe.isEmpty()) nome += QStringLiteral(", ") + s.detalhe;
    return nome;
  }
  }
  return {};
}

QHash<int, QByteArray> SugestoesDoMenu::roleNames() const {
  return {{TipoRole, "tipo"}, {RotuloRole, "rotulo"}, {DetalheRole, "detalhe"}, {NomeAcessivelRole, "nomeAcessivel"}};
}
