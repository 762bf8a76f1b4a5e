#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QDateTime>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
class QJSEngine;

// One top banner. Banners with the same id are one thread (a team room).
struct FaixaDoAviso {
  QString id;
  QString autor;
  QString rotulo;  // the thread's name; empty for a direct chat
  QString texto;
  QString fotoUrl;
  std::optional<QByteArray> fotoBytes;
  std::optional<QString> autorId;  // seeds the avatar's colour
  std::optional<QString> icone;    // shown in the avatar instead of initials
  std::optional<QDateTime> hora;
  std::function<void()> aoTocar;
  int repeticoes = 1;
  // A team member's banner: their photo as the team space draws it (the
  // service's path, fetched with the key) and the colour of its seed.
  bool daEquipe = false;
  QString caminhoDaFoto;
};

// A pending one-shot timer; dropping it cancels it.
class TemporizadorDaFaixa {
public:
  virtual ~TemporizadorDaFaixa() = default;
};
using TemporizacaoDaFaixa =
    std::function<std::unique_ptr<TemporizadorDaFaixa>(std::chrono::milliseconds, std::function<void()>)>;

// Timers of the Qt event loop.
TemporizacaoDaFaixa temporizacaoDaFaixaDoQt();

// An address a banner or toast may open outside the program: http or https
// with a host; nothing else.
std::optional<QUrl> enderecoWebDoAviso(const QString &endereco);

// The stack of top banners over every screen (`FaixasDoTopo`): newest
// first, at most three, each gone after 6 s; a banner of a thread already
// shown replaces it and counts one more. The root view's overlay shows it
// while `mostrando`.
class FaixasDoTopo : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(bool mostrando READ mostrando NOTIFY mostrandoMudou)
  Q_PROPERTY(int quantidade READ quantidade NOTIFY quantidadeMudou)

public:
  enum Papel { Chave = Qt::UserRole + 1, IdDaFaixa, Titulo, Corpo, Repeticoes, Hora, Iniciais, CorDoAvatar, Foto, Icone,
               DaEquipe, CaminhoDaFoto, Autor, Semente };
  Q_ENUM(Papel)

  static constexpr int kMaximo = 3;
  static constexpr std::chrono::milliseconds kDuracao{6000};

  // No default constructor: Qt 6.4 would prefer it to create() and give QML
  // a stack of its own.
  explicit FaixasDoTopo(TemporizacaoDaFaixa temporizacao, QObject *parent = nullptr);
  ~FaixasDoTopo() override;
  static FaixasDoTopo &instance();
  static FaixasDoTopo *create(QQmlEngine *, QJSEngine *);

  // The clock of a banner without a time; a test fixes it.
  std::function<QDateTime()> agora = [] { return QDateTime::currentDateTime(); };
  // Opens a checked web address; the program's default is the system browser.
  std::function<bool(const QUrl &)> abrirNoNavegador;
  void definirTemporizacao(TemporizacaoDaFaixa t) { _temporizacao = std::move(t); }

  // Shows a banner. Without the overlay (`comOverlay` false) the banner is
  // listed and timed but shown only once a later call brings the overlay.
  void mostrar(FaixaDoAviso faixa, bool comOverlay = true);
  // Removes the banner of that identity (its `chave`), if still shown.
  Q_INVOKABLE void dispensar(quint64 chave);
  // A click: dismissed first, then its tap action.
  Q_INVOKABLE void tocar(quint64 chave);
  void limpar();

  // A tap action that opens `endereco` when it is a web address, and
  // otherwise refuses (`enderecoRecusado`).
  std::function<void()> acaoDeAbrir(const QString &endereco);

  bool mostrando() const { return _mostrando; }
  int quantidade() const { return int(_faixas.size()); }
  const FaixaDoAviso &faixa(int i) const { return _faixas[size_t(i)].faixa; }
  quint64 chaveDe(int i) const { return _faixas[size_t(i)].chave; }

  // The banner's texts: the label, else the author; the author and the
  // text when there is a label, else the text alone; the time as HH:MM.
  static QString tituloDe(const FaixaDoAviso &f);
  static QString corpoDe(const FaixaDoAviso &f);
  QString horaDe(const FaixaDoAviso &f) const;

  int rowCount(const QModelIndex &pai = {}) const override;
  QVariant data(const QModelIndex &i, int papel) const override;
  QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
  void mostrandoMudou();
  void quantidadeMudou();
  void enderecoRecusado(const QString &texto);

private:
  struct Mostrada {
    quint64 chave = 0;
    FaixaDoAviso faixa;
    std::unique_ptr<TemporizadorDaFaixa> timer;
  };
  int _linhaDe(quint64 chave) const;
  void _remover(int linha);
  void _definirMostrando(bool m);

  TemporizacaoDaFaixa _temporizacao;
  std::vector<Mostrada> _faixas;
  quint64 _proxima = 1;
  bool _mostrando = false;
};
