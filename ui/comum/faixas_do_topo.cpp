/*
 * Holds the stack of top banners as a list model for QML, with row 0 the newest. `mostrar` gives
 * each banner a fresh key and a timer; the timer and a click both come back through `dispensar`
 * with that key, so rows may shift freely in between. The overlay flag is separate from the list:
 * it turns on by request and off when `dispensar` or `limpar` leaves the list empty. Timers, clock
 * and browser opener are replaceable functions.
 */
#include "ui/comum/faixas_do_topo.h"

#include "core/shell/idioma.h"
#include "data/base/texto.h"

#include <QDesktopServices>
#include <QJSEngine>
#include <QPointer>
#include <QTimer>

namespace {

class TemporizadorDoQt : public TemporizadorDaFaixa {
public:
  TemporizadorDoQt(std::chrono::milliseconds ms, std::function<void()> f) {
    _timer.setSingleShot(true);
    // The timer is a member, so destroying this object stops it and the callback never runs.
    QObject::connect(&_timer, &QTimer::timeout, std::move(f));
    _timer.start(ms);
  }

private:
  QTimer _timer;
};

// Takes the first code point of each word until there are two UTF-16 units: "ana maria souza"
// gives "AM", "ana" gives "A", and a blank name gives "?". A leading emoji already fills both
// units and stands alone.
QString iniciaisDe(const QString &nome) {
  const QStringList partes = nome.simplified().split(u' ', Qt::SkipEmptyParts);
  QString r;
  for (const QString &p : partes) {
    // Whole code points: an emoji or a surrogate pair stays in one piece.
    const qsizetype n = p.size() > 1 && p.at(0).isHighSurrogate() ? 2 : 1;
    r += p.left(n).toUpper();
    if (r.size() >= 2 || partes.size() == 1) break;
  }
  return r.isEmpty() ? QStringLiteral("?") : r;
}

const char *const kCores[] = {"#2563EB", "#7C3AED", "#DB2777", "#EA580C", "#16A34A", "#0891B2", "#CA8A04", "#4F46E5"};

} // namespace

TemporizacaoDaFaixa temporizacaoDaFaixaDoQt() {
  return [](std::chrono::milliseconds ms, std::function<void()> f) -> std::unique_ptr<TemporizadorDaFaixa> {
    return std::make_unique<TemporizadorDoQt>(ms, std::move(f));
  };
}

std::optional<QUrl> enderecoWebDoAviso(const QString &endereco) {
  const QUrl u(endereco.trimmed(), QUrl::StrictMode);
  const QString esquema = u.scheme().toLower();
  // The host check matters because an http address can parse as valid and still name no host.
  if (!u.isValid() || (esquema != QLatin1String("http") && esquema != QLatin1String("https")) || u.host().isEmpty())
    return std::nullopt;
  return u;
}

FaixasDoTopo::FaixasDoTopo(TemporizacaoDaFaixa temporizacao, QObject *parent)
    : QAbstractListModel(parent), _temporizacao(std::move(temporizacao)) {
  abrirNoNavegador = [](const QUrl &u) { return QDesktopServices::openUrl(u); };
}

FaixasDoTopo::~FaixasDoTopo() = default;

FaixasDoTopo &FaixasDoTopo::instance() {
  static auto *f = new FaixasDoTopo(temporizacaoDaFaixaDoQt());
  return *f;
}

FaixasDoTopo *FaixasDoTopo::create(QQmlEngine *, QJSEngine *) {
  QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
  return &instance();
}

int FaixasDoTopo::_linhaDe(quint64 chave) const {
  for (size_t i = 0; i < _faixas.size(); ++i)
    if (_faixas[i].chave == chave) return int(i);
  return -1;
}

void FaixasDoTopo::_remover(int linha) {
  // The begin and end calls must enclose the erase, or attached views lose track of the rows.
  beginRemoveRows({}, linha, linha);
  // The timer goes with the row: a replaced or pushed-out banner never
  // dismisses a later one.
  _faixas.erase(_faixas.begin() + linha);
  endRemoveRows();
}

void FaixasDoTopo::_definirMostrando(bool m) {
  if (m == _mostrando) return;
  _mostrando = m;
  Q_EMIT mostrandoMudou();
}

void FaixasDoTopo::mostrar(FaixaDoAviso faixa, bool comOverlay) {
  // The caller's count is overwritten: a thread showing 2 comes back as 3, while one already
  // dismissed starts again at 1.
  faixa.repeticoes = 1;
  for (size_t i = 0; i < _faixas.size(); ++i) {
    if (_faixas[i].faixa.id != faixa.id) continue;
    faixa.repeticoes = _faixas[i].faixa.repeticoes + 1;
    _remover(int(i));
    break;
  }
  Mostrada m;
  // Keys are never reused, unlike the banner's id, so a late call for a replaced banner finds no
  // row.
  m.chave = _proxima++;
  m.faixa = std::move(faixa);
  const quint64 chave = m.chave;
  beginInsertRows({}, 0, 0);
  _faixas.insert(_faixas.begin(), std::move(m));
  endInsertRows();
  while (_faixas.size() > size_t(kMaximo)) _remover(int(_faixas.size()) - 1);
  QPointer<FaixasDoTopo> eu(this);
  // The timer is set once the new row is at the front and the oldest rows are trimmed. It captures
  // the key, not the row, because later banners push this one down.
  _faixas.front().timer = _temporizacao(kDuracao, [eu, chave] {
    if (eu) eu->dispensar(chave);
  });
  Q_EMIT quantidadeMudou();
  // False leaves an overlay that is already showing as it is.
  if (comOverlay) _definirMostrando(true);
}

void FaixasDoTopo::dispensar(quint64 chave) {
  const int linha = _linhaDe(chave);
  // A timer and a click may both ask for the same banner; the second finds nothing and emits
  // nothing.
  if (linha < 0) return;
  _remover(linha);
  Q_EMIT quantidadeMudou();
  if (_faixas.empty()) _definirMostrando(false);
}

void FaixasDoTopo::tocar(quint64 chave) {
  const int linha = _linhaDe(chave);
  if (linha < 0) return;
  // Copied first, because dismissing erases the row together with its stored action.
  const std::function<void()> acao = _faixas[size_t(linha)].faixa.aoTocar;
  dispensar(chave);
  if (acao) acao();
}

void FaixasDoTopo::limpar() {
  beginResetModel();
  _faixas.clear();
  endResetModel();
  Q_EMIT quantidadeMudou();
  _definirMostrando(false);
}

std::function<void()> FaixasDoTopo::acaoDeAbrir(const QString &endereco) {
  QPointer<FaixasDoTopo> eu(this);
  // The address is checked when the banner is tapped, not when the action is made. The QPointer
  // turns the action into a no-op once the model is gone.
  return [eu, endereco] {
    if (!eu) return;
    const auto url = enderecoWebDoAviso(endereco);
    if (!url) {
      Q_EMIT eu->enderecoRecusado(t(QStringLiteral("Este endereço não foi aberto: só abro links http e https.")));
      return;
    }
    if (!eu->abrirNoNavegador || !eu->abrirNoNavegador(*url))
      Q_EMIT eu->enderecoRecusado(t(QStringLiteral("Não consegui abrir o navegador.")));
  };
}

QString FaixasDoTopo::tituloDe(const FaixaDoAviso &f) { return f.rotulo.isEmpty() ? f.autor : f.rotulo; }

// Label "Sala", author "Ana" and text "oi" give the title "Sala" and the body "Ana: oi"; without
// the label they are "Ana" and "oi".
QString FaixasDoTopo::corpoDe(const FaixaDoAviso &f) {
  return f.rotulo.isEmpty() ? f.texto : f.autor + QStringLiteral(": ") + f.texto;
}

QString FaixasDoTopo::horaDe(const FaixaDoAviso &f) const {
  const QDateTime h = f.hora ? *f.hora : agora();
  return h.toString(QStringLiteral("HH:mm"));
}

// A flat list: a valid parent is a row, and rows have no children.
int FaixasDoTopo::rowCount(const QModelIndex &pai) const { return pai.isValid() ? 0 : int(_faixas.size()); }

QHash<int, QByteArray> FaixasDoTopo::roleNames() const {
  // QML delegates bind to these names, so renaming one breaks them without a C++ compile error.
  return {{Chave, "chave"},         {IdDaFaixa, "idDaFaixa"}, {Titulo, "titulo"},
          {Corpo, "corpo"},         {Repeticoes, "repeticoes"}, {Hora, "hora"},
          {Iniciais, "iniciais"},   {CorDoAvatar, "corDoAvatar"}, {Foto, "foto"},
          {Icone, "icone"},         {DaEquipe, "daEquipe"}, {CaminhoDaFoto, "caminhoDaFoto"},
          {Autor, "autor"},         {Semente, "semente"}};
}

QVariant FaixasDoTopo::data(const QModelIndex &i, int papel) const {
  if (!i.isValid() || i.row() >= int(_faixas.size())) return {};
  const Mostrada &m = _faixas[size_t(i.row())];
  const FaixaDoAviso &f = m.faixa;
  switch (papel) {
  case Chave: return QVariant::fromValue(m.chave);
  case IdDaFaixa: return f.id;
  case Titulo: return tituloDe(f);
  case Corpo: return corpoDe(f);
  case Repeticoes: return f.repeticoes;
  case Hora: return horaDe(f);
  case Iniciais: return iniciaisDe(f.autor);
  case CorDoAvatar: {
    // The id is preferred so that a changed display name keeps its colour. A hash of 13 gives 13 %
    // 8 = 5, "#0891B2".
    const QString semente = f.autorId.value_or(f.autor);
    return QString::fromLatin1(kCores[texto::fnv1a(semente) % (sizeof(kCores) / sizeof(kCores[0]))]);
  }
  case Foto: {
    // Only a web picture is loaded; bytes come as a data address.
    if (f.fotoBytes && !f.fotoBytes->isEmpty())
      return QString(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(f.fotoBytes->toBase64()));
    const auto u = enderecoWebDoAviso(f.fotoUrl);
    // A refused address yields an empty string, which tells the delegate there is no picture.
    return u ? u->toString(QUrl::FullyEncoded) : QString();
  }
  case Icone: return f.icone.value_or(QString());
  case DaEquipe: return f.daEquipe;
  case CaminhoDaFoto: return f.caminhoDaFoto;
  case Autor: return f.autor;
  case Semente: return f.autorId.value_or(f.autor);
  }
  return {};
}
