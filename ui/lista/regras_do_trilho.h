#pragma once

#include "data/base/json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The app rail's and the account menus' rules as pure functions: badges,
// labels, the local AI mark, the administration entries and the addresses
// they may open.
namespace trilho {

enum class DestinoDoTrilho { inicio, biblioteca, tarefas, conexoes, personalizar, iaLocal, equipe, mensagens, ajustes };

QString nomeDe(DestinoDoTrilho d);
std::optional<DestinoDoTrilho> destinoDe(const QString &nome);
const QList<DestinoDoTrilho> &todosOsDestinos();

// The rail destination of a page hosted in the layout ("" when it has none).
QString destinoDaPagina(const QString &chave);

// The badge label of the account: "" without an account; "gerente" and
// "grátis" are source texts to translate, plan labels are shown as they are.
QString seloDaConta(const std::optional<Json> &conta);
// Whether the label is one of the two source texts.
bool seloSeTraduz(const QString &selo);

struct VisualDoSelo {
  QString cor;     // #RRGGBB
  QString icone;   // icon name, "" for none
  bool operator==(const VisualDoSelo &) const = default;
};
VisualDoSelo visualDoSelo(const std::optional<Json> &conta);

// The account's role, lower-cased, or its plan is "admin".
bool souAdmin(const std::optional<Json> &conta);
QString nomeDaConta(const std::optional<Json> &conta);

// A count badge: hidden at 0 or less, "99+" from 100.
QString contagemDoSelo(int n);

// The local AI as the rail shows it.
enum class EstadoDoMotor { desligado, ligando, ligado, erro };
enum class EstadoVisivel { desligado, carregando, ligado, erro };
struct EstadoDaIaLocal {
  EstadoDoMotor motor = EstadoDoMotor::desligado;
  bool ligadaNaConfiguracao = false;
  QString modelo;
  QString velocidade;  // readable, "" when unknown
  QString erro;
};
EstadoVisivel estadoVisivelDe(const EstadoDaIaLocal &e);
QString nomeDe(EstadoVisivel e);
// "DESL", "…", "LIG" or "!": the pill speaks the app's language.
QString rotuloDaMarca(EstadoVisivel e);
QString corDaMarca(EstadoVisivel e);
// "IA local · <state>[ · model][ · speed][ · error]", translated by `t`.
QString dicaDoEstado(const EstadoDaIaLocal &e, const std::function<QString(const QString &)> &t);

// A subsystem that may be absent: shown or not, and its unread count.
struct Presenca {
  bool visivel = false;
  int naoLidas = 0;
};

// The icon of an account shortcut by its key.
QString iconeDoAtalho(const QString &icone);

struct AtalhoDaConta {
  QString titulo;
  QString descricao;
  QString icone;
  QString url;
};
QList<AtalhoDaConta> atalhosDaConta(const std::optional<Json> &conta);

// One administration shortcut of the account administration: it opens a
// screen inside the layout.
struct AtalhoAdmin {
  QString titulo;
  QString icone;
  QString tela;
};

// One entry of the administration menu.
struct AcaoDoMenuAdmin {
  QString titulo;
  QString subtitulo;
  QString icone;
  QString tela;  // opened inside the layout, when not empty
  QString url;   // opened outside, when not empty
};
// The fixed panel entry, then the account's shortcuts that do not lead to
// the panel itself.
QList<AcaoDoMenuAdmin> ferramentasAdmin(const std::optional<Json> &conta, const QString &painel);

// Only web addresses leave the program: http or https with a host.
bool enderecoAbrivel(const QString &endereco);

} // namespace trilho
