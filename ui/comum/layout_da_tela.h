#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QRectF>
#include <QString>
#include <QVariantMap>
#include <optional>

// Width breakpoints and panel placement that most screens share (`Tela`,
// `abrirDropdown`), as pure rules the QML helpers call.
class LayoutDaTela : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(Tela)
  QML_SINGLETON
  LayoutDaTela() = default;

public:
  static LayoutDaTela &instance();
  static LayoutDaTela *create(QQmlEngine *, QJSEngine *);

  // The one wide-window test of the system: at least 900 px.
  Q_INVOKABLE static bool ehLargo(double largura) { return largura >= 900; }
  Q_INVOKABLE static int colunas(double largura) { return largura >= 1500 ? 3 : largura >= 900 ? 2 : 1; }

  struct Painel {
    double x = 0;
    double topo = 0;         // when it opens below (or at the top limit)
    double base = 0;         // distance from the window bottom when it opens above
    bool abaixo = true;
    double largura = 0;
    double alturaMaxima = 0;
    bool operator==(const Painel &) const = default;
  };
  // Where a dropdown of `largura` x `alturaMax` opens beside `ancora` in a
  // window W x H with its top and bottom insets; always a visible panel.
  static Painel posicaoDoDropdown(QRectF ancora, double W, double H, double largura = 400, double alturaMax = 480,
                                  double margemTopo = 0, double margemBase = 0);
  Q_INVOKABLE QVariantMap dropdown(QRectF ancora, double W, double H, double largura = 400,
                                   double alturaMax = 480) const;
};

// The screen hosted inside the main layout, if any (`TelasNoLayout`).
class TelasNoLayout : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString atual READ atual NOTIFY mudou)
  Q_PROPERTY(QString destino READ destino NOTIFY mudou)
  Q_PROPERTY(int geracao READ geracao NOTIFY mudou)
  Q_PROPERTY(bool hospeda READ hospeda WRITE setHospeda NOTIFY hospedaMudou)
  explicit TelasNoLayout(QObject *parent = nullptr);

public:
  static TelasNoLayout &instance();
  static TelasNoLayout *create(QQmlEngine *, QJSEngine *);
  static std::unique_ptr<TelasNoLayout> nova() { return std::unique_ptr<TelasNoLayout>(new TelasNoLayout); }

  QString atual() const { return _atual.value_or(QString()); }
  bool temTela() const { return _atual.has_value(); }
  QString destino() const { return _destino; }
  int geracao() const { return _geracao; }
  bool hospeda() const { return _hospeda; }
  void setHospeda(bool h);

  // Hosts the screen when the layout can (answers true); otherwise the
  // caller pushes it as an ordinary page.
  Q_INVOKABLE bool abrirTela(const QString &nome, const QString &destino = {});
  Q_INVOKABLE void abrir(const QString &nome, const QString &destino = {});
  Q_INVOKABLE void fechar();
  // The area's own pages come first; false when nothing is hosted.
  Q_INVOKABLE bool voltar(int paginasNaArea = 1);
  // The area's check after its last page left: closes only its own screen.
  Q_INVOKABLE void fecharSeAinda(int geracaoDaArea);
  // Whether the docked list stays beside the hosted screen `nome`.
  Q_INVOKABLE static bool listaAoLado(const QString &nome);

Q_SIGNALS:
  void mudou();
  void hospedaMudou();
  // The hosted area should pop its top page.
  void voltarNaArea();

private:
  std::optional<QString> _atual;
  QString _destino;
  int _geracao = 0;
  bool _hospeda = false;
};
