#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantList>
#include <QCoroTask>
#include <functional>
#include <optional>

class IntegracaoNavegador;
class Store;

// What the integration page asks of the rest of the program; app/ assigns
// these. Unset: nothing goes on the clipboard, no file manager or browser
// opens.
struct GanchosDaIntegracaoNavegador {
  std::function<void(QString)> copiar;
  // Starts a program on its own (the file manager, the browser's
  // extensions page); whether it started.
  std::function<bool(QString programa, QStringList argumentos)> abrirPrograma;
  std::function<bool(QString pasta)> abrirPasta;
  // The browser's program: "chrome" or "edge"; none when not installed.
  std::function<QCoro::Task<std::optional<QString>>(QString qual)> localizarNavegador;
  // The bridge the page shows; unset, the program's own.
  std::function<IntegracaoNavegador &()> ponte;
};
GanchosDaIntegracaoNavegador &ganchosDaIntegracaoNavegador();

// The "Navegadores conectados" page: the bridge's switch, its browsers,
// preparing the extension's files, the pairing code and the site settings.
class EstadoDaIntegracaoNavegador : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool ativa READ ativa NOTIFY mudou)
  Q_PROPERTY(bool chromeConectado READ chromeConectado NOTIFY mudou)
  Q_PROPERTY(bool edgeConectado READ edgeConectado NOTIFY mudou)
  Q_PROPERTY(bool preparando READ preparando NOTIFY mudou)
  Q_PROPERTY(QString pastaPreparada READ pastaPreparada NOTIFY mudou)
  Q_PROPERTY(QString erro READ erro NOTIFY mudou)
  Q_PROPERTY(QString codigo READ codigo NOTIFY mudou)
  Q_PROPERTY(QVariantList clientes READ clientes NOTIFY mudou)
  Q_PROPERTY(QString politica READ politica NOTIFY mudou)
  Q_PROPERTY(QStringList sitesBloqueados READ sitesBloqueados NOTIFY mudou)
public:
  explicit EstadoDaIntegracaoNavegador(QObject *parent = nullptr);

  bool ativa() const;
  bool chromeConectado() const { return _conectado(QStringLiteral("Google Chrome")); }
  bool edgeConectado() const { return _conectado(QStringLiteral("Microsoft Edge")); }
  bool preparando() const { return _preparando; }
  QString pastaPreparada() const { return _pasta.value_or(QString()); }
  QString erro() const { return _erro.value_or(QString()); }
  QString codigo() const;
  QVariantList clientes() const;
  QString politica() const;
  QStringList sitesBloqueados() const;

  Q_INVOKABLE void alternar(bool ligar);
  Q_INVOKABLE void preparar(const QString &qual);
  Q_INVOKABLE void gerarCodigo();
  Q_INVOKABLE void desconectar(const QString &id);
  Q_INVOKABLE void escolherPolitica(const QString &valor);
  // Whether an entry was added (the page empties its field then).
  Q_INVOKABLE bool adicionarSite(const QString &texto);
  Q_INVOKABLE void removerSite(const QString &host);

  // The extension's files, relative to "browser_extension/".
  static const QStringList &arquivosDaExtensao();
  static QString hostDoSite(const QString &texto);

Q_SIGNALS:
  void mudou();

private:
  IntegracaoNavegador &_ponte() const;
  bool _conectado(const QString &nome) const;
  QCoro::Task<void> _alternar(bool ligar);
  QCoro::Task<void> _preparar(QString qual);
  QCoro::Task<void> _desconectar(QString id);
  void _gravarSites(const QStringList &sites);
  QCoro::Task<void> _gravar(std::function<QCoro::Task<void>(Store &)> gravar);

  bool _preparando = false;
  std::optional<QString> _pasta;
  std::optional<QString> _erro;
};
