#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QCoroTask>
#include <functional>
#include <optional>

// Desktop notifications as a platform layer: the freedesktop notification
// service over D-Bus here, toasts on Windows. Tests use a recording one.
class CamadaDeAvisos {
public:
  struct Acao {
    QString chave;
    QString rotulo;
  };
  virtual ~CamadaDeAvisos() = default;
  // Shows one notification and answers the handle it got (0 on failure).
  virtual QCoro::Task<quint32> mostrar(QString titulo, QString corpo, QList<Acao> acoes) = 0;
  virtual void fechar(quint32 handle) = 0;
  // A click on a notification ("default") or on one of its buttons.
  std::function<void(quint32 handle, const QString &acao)> aoTocar;
};

class Notificacoes : public QObject {
  Q_OBJECT
public:
  static constexpr int idPadrao = 4300;
  static constexpr int limiteDoTexto = 240;

  static Notificacoes &instance();
  explicit Notificacoes(QObject *parent = nullptr) : QObject(parent) {}

  void usarCamada(CamadaDeAvisos *camada);
  // The "avisos_desktop" preference; on when unset.
  std::function<bool()> avisosLigados;

  QCoro::Task<void> avisar(QString texto, QString titulo, int id = idPadrao);
  void limpar(int id);
  QCoro::Task<bool> avisarAtualizacao(QString botao, QString corpo, QString titulo,
                                      std::function<void()> aoTocar = {});
  static int idDaConversa(const QString &conversationId);

  // The native channel of background service, vibration and sound: no
  // implementation on the desktop, so these only keep the service mark.
  void iniciarServico(const QString &titulo);
  void pararServico();
  void vibrar() {}
  void tocarSom() {}
  bool servicoIniciado() const { return _servico; }

  // Handles on screen, by id (tests and diagnostics).
  QMap<int, quint32> naTela() const { return _naTela; }
  std::optional<quint32> atualizacaoNaTela() const { return _atualizacao; }

private:
  void tocou(quint32 handle, const QString &acao);

  CamadaDeAvisos *_camada = nullptr;
  QMap<int, quint32> _naTela;
  std::optional<quint32> _atualizacao;
  std::function<void()> _aoTocarAtualizacao;
  bool _servico = false;
};
