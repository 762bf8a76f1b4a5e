#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The settings hub's rules as pure functions: which destinations exist, how a
// search finds them, which section the wide layout shows and how long ago a
// time was. The view model and the screens call them; tests call them by
// tables.
namespace ajustes {

// Portuguese source text in, text in the display language out.
using Traduzir = std::function<QString(const QString &)>;

// One destination of the hub: an inline section (`secao` set) or a page of
// its own (`secao` empty, opened by its `id`).
struct Destino {
  QString id;
  QString secao;
  QString titulo;
  QString grupo;
  QString icone;  // a name of the icon set
  QStringList termos;
  bool ehPagina() const { return secao.isEmpty(); }
  bool operator==(const Destino &) const = default;
};

// What decides the rows that come and go.
struct Presenca {
  // Signed in to the service: credits, invoices and notices.
  bool comConta = false;
  // The main window (not a floating chat window): the window section.
  bool janelaPrincipal = true;
};

// The groups in menu order, and the filter that shows them all.
const QStringList &grupos();
inline const QString todos() { return QStringLiteral("Todos"); }
inline const QString administracao() { return QStringLiteral("Administração"); }

// Every destination present in that state, in menu order.
QList<Destino> destinos(Presenca p);
std::optional<Destino> destinoPorId(const QList<Destino> &lista, const QString &id);

// Lower case, ends trimmed, accented letters folded; nothing else changes.
QString normalizarBusca(const QString &texto);

// The destinations that pass the group filter and the search, in order.
QList<Destino> destinosVisiveis(const QList<Destino> &lista, const QString &grupo, const QString &busca,
                                const Traduzir &t);
// The same over texts normalised once (title, group and terms, translated),
// so a keystroke compares and nothing more.
struct IndiceDaBusca {
  QList<Destino> destinos;
  QStringList palheiros;
};
IndiceDaBusca indexarBusca(const QList<Destino> &lista, const Traduzir &t);
QList<Destino> destinosVisiveis(const IndiceDaBusca &indice, const QString &grupo, const QString &busca);

// The administration shortcuts (by source title) that stay, as indices:
// none for anyone but an administrator; in the narrow layout only under
// "Todos" or "Administração".
QList<int> atalhosVisiveis(const QStringList &titulos, bool souAdmin, const QString &busca, const QString &grupo,
                           bool largo, const Traduzir &t);
// Whether the administration block shows its shortcuts, and whether its
// header takes a tap.
bool blocoAberto(bool adminAberto, const QString &busca, bool largo, const QString &grupo);
bool cabecalhoDoBlocoTocavel(const QString &busca);

// Splits the flat content into its sections: a marker starts one, other rows
// join the running one, rows before the first marker are dropped and a
// section with an empty title is not kept.
template <typename Linha> struct Secao {
  QString titulo;
  QList<Linha> linhas;
};
template <typename Linha, typename EhMarcador, typename TituloDe>
QList<Secao<Linha>> agrupar(const QList<Linha> &conteudo, EhMarcador ehMarcador, TituloDe tituloDe) {
  QList<Secao<Linha>> r;
  std::optional<Secao<Linha>> atual;
  auto fechar = [&] {
    if (atual && !atual->titulo.isEmpty()) r << *atual;
  };
  for (const Linha &l : conteudo) {
    if (ehMarcador(l)) {
      fechar();
      atual = Secao<Linha>{tituloDe(l), {}};
    } else if (atual) {
      atual->linhas << l;
    }
  }
  fechar();
  return r;
}

// The section the wide layout shows (its translated title): the current
// destination's, else the first one.
QString grupoAberto(const QList<Destino> &lista, const QString &destinoAtualId, const QStringList &titulosDasSecoes,
                    const Traduzir &t);

// "agora", "há 5 min", "há 3 h", "há 2 d"; a time ahead counts as now.
QString quandoCurto(qint64 agoraMs, qint64 quandoMs, const Traduzir &t);

// The wide layout: hosted in the main layout it needs 760 px of its own
// (the window's width until the first measure), otherwise a wide window.
bool largo(bool hospedado, std::optional<double> larguraDisponivel, double larguraDaJanela);

// The pages opened from the hub's content area: a page that is closed resets
// the choice only when nothing was opened since (its generation still holds).
class PilhaDoConteudo {
public:
  // A page was pushed; the generation it holds.
  int abriu() { return ++_geracao; }
  // Back to the first page: an open page's later close changes nothing.
  void voltarAoTopo() { ++_geracao; }
  bool aindaAtual(int geracao) const { return geracao == _geracao; }
  int geracao() const { return _geracao; }

private:
  int _geracao = 0;
};

} // namespace ajustes
