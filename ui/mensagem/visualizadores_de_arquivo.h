#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

// A file the viewer can show, as every opener builds it.
struct ArquivoVisualizavel {
  QString caminho;  // local path, file:// or data: URI, web address; empty: in memory only
  QString nome;
  std::optional<QString> mime;
  std::optional<QString> id;
  std::optional<QString> texto;
  std::optional<int> linha;

  QString identidade() const;
  QString extensao() const;
  QString mimeEfetivo() const;
  QString tipo() const;
  // For QML: the fields plus "identidade", "extensao", "mimeEfetivo", "tipo".
  QVariantMap paraMapa() const;
  static ArquivoVisualizavel doMapa(const QVariantMap &m);
  bool operator==(const ArquivoVisualizavel &) const = default;
};

// Each conversation's open viewer tabs, at most 12, oldest first. A
// conversation id of none means the open conversation; the empty id, or no
// open conversation, the key "_avulsa".
class VisualizadoresDeArquivo : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // The full-page viewer, while one is open: the file and its conversation.
  Q_PROPERTY(QVariantMap pagina READ pagina NOTIFY paginaMudou)
  Q_PROPERTY(QString conversaDaPagina READ conversaDaPagina NOTIFY paginaMudou)
  Q_PROPERTY(bool paginaAberta READ paginaAberta NOTIFY paginaMudou)
  explicit VisualizadoresDeArquivo(QObject *parent = nullptr);

public:
  static VisualizadoresDeArquivo &instance();
  static VisualizadoresDeArquivo *create(QQmlEngine *, QJSEngine *);
  // A fresh registry for a test.
  static std::unique_ptr<VisualizadoresDeArquivo> novo();

  static constexpr int maximoDeAbas = 12;

  // The open conversation's id, or none.
  std::function<std::optional<QString>()> conversaAberta;

  void definir(const ArquivoVisualizavel &a, const std::optional<QString> &conversa = std::nullopt);
  std::optional<ArquivoVisualizavel> de(const std::optional<QString> &conversa = std::nullopt) const;
  int indiceAtivo(const std::optional<QString> &conversa = std::nullopt) const;
  QList<ArquivoVisualizavel> abas(const std::optional<QString> &conversa = std::nullopt) const;
  void focar(const QString &identidade, const std::optional<QString> &conversa = std::nullopt);
  void fechar(const QString &identidade, const std::optional<QString> &conversa = std::nullopt);

  // QML: a conversation given as null or undefined is the open one.
  Q_INVOKABLE void definirDeMapa(const QVariantMap &arquivo, const QVariant &conversa);
  Q_INVOKABLE QVariantList abasDe(const QVariant &conversa) const;
  Q_INVOKABLE QVariantMap ativaDe(const QVariant &conversa) const;
  Q_INVOKABLE void focarEm(const QString &identidade, const QVariant &conversa);
  Q_INVOKABLE void fecharEm(const QString &identidade, const QVariant &conversa);

  // Shows the conversation's viewer where the work area hosts it; unset,
  // the full page shows it.
  std::function<void(QString conversa)> mostrarNoPainel;

  // Opens the file as a tab and shows the viewer.
  void mostrar(const ArquivoVisualizavel &a, const QString &conversa);
  // A local file named by an answer's link, at its line.
  void mostrarCaminho(const QString &conversa, const QString &caminho, std::optional<int> linha);
  // The icon and colour of a file name (the viewer's header and tabs).
  Q_INVOKABLE QString iconeDe(const QString &nome, bool pasta) const;
  Q_INVOKABLE QColor corDe(const QString &nome, bool escuro) const;

  // Opens and closes the full-page viewer; it does not add its file as a tab.
  void abrirPagina(const ArquivoVisualizavel &a, const QString &conversa);
  Q_INVOKABLE void abrirPaginaDeMapa(const QVariantMap &arquivo, const QString &conversa);
  Q_INVOKABLE void fecharPagina();
  QVariantMap pagina() const { return _pagina ? _pagina->paraMapa() : QVariantMap(); }
  QString conversaDaPagina() const { return _conversaDaPagina; }
  bool paginaAberta() const { return _pagina.has_value(); }

Q_SIGNALS:
  void mudou();
  void paginaMudou();

private:
  QString chave(const std::optional<QString> &conversa) const;
  static std::optional<QString> conversaDe(const QVariant &v);

  QHash<QString, QList<ArquivoVisualizavel>> _abas;
  QHash<QString, int> _ativo;
  std::optional<ArquivoVisualizavel> _pagina;
  QString _conversaDaPagina;
};
