#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QCoroTask>
#include <functional>
#include <optional>
#include <stdexcept>

// Whether desktop control is there, as the native side says.
struct EstadoControleAparelho {
  bool ativo = false;
  QString plataforma;
  QString mensagem;
};

// The native side answered with an error (the platform's own, with or
// without a message).
class ErroDoLadoNativo : public std::runtime_error {
public:
  explicit ErroDoLadoNativo(std::optional<QString> mensagem = std::nullopt)
      : std::runtime_error(mensagem.value_or(QString()).toStdString()), mensagem(std::move(mensagem)) {}
  std::optional<QString> mensagem;
};

// The application's end of the channel "velorin.qb/controle_aparelho": the
// native runner reads the window in front through the accessibility tree and
// injects the input. The agent's tools have asked their gate before they
// call.
class ControleAparelho : public QObject {
  Q_OBJECT
public:
  static constexpr const char *kCanal = "velorin.qb/controle_aparelho";
  // The channel's native side: a method and its argument map in, the reply
  // out (a null reply for none); ErroDoLadoNativo when it reports an error.
  // Unset, the native integration is not loaded (no runner serves it here).
  using LadoNativo = std::function<QCoro::Task<QVariant>(QString metodo, QVariant argumentos)>;

  explicit ControleAparelho(QObject *parent = nullptr) : QObject(parent) {}
  static ControleAparelho &instance();

  LadoNativo ladoNativo;

  QCoro::Task<EstadoControleAparelho> estado();
  QCoro::Task<QVariantMap> observar();
  QCoro::Task<QVariantMap> agir(QString acao, QVariantMap argumentos);
  // There is no system setting to open on the desktop: nothing is sent.
  bool abrirConfiguracao() const { return false; }

  // A reply as a map with text keys: none gives an empty map, a key that is
  // not text becomes its text form, values stay as they are.
  static QVariantMap comoMapa(const QVariant &resposta);
};
