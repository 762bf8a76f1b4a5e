#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QCoroTask>
#include <functional>
#include <memory>

struct InformacoesDaBandeja {
  QString conta;
  QString plano;
  QString uso;
  QString dica;
  bool operator==(const InformacoesDaBandeja &) const = default;
};

struct ItemDoMenuDaBandeja {
  QString chave;  // empty for a separator
  QString rotulo;
  bool habilitado = true;
  bool separador() const { return chave.isEmpty(); }
  bool operator==(const ItemDoMenuDaBandeja &) const = default;
};

// The system tray as a platform layer: Qt's tray icon here, the shell's
// notification area elsewhere. Tests use a recording one.
class CamadaDaBandeja {
public:
  virtual ~CamadaDaBandeja() = default;
  // False while the desktop has no tray to show the icon in.
  virtual bool disponivel() const = 0;
  virtual void mostrarIcone(const QString &asset) = 0;
  virtual void definirDica(const QString &dica) = 0;
  virtual void definirMenu(const QList<ItemDoMenuDaBandeja> &itens) = 0;
  virtual void remover() = 0;
  // Events of the icon and its menu.
  std::function<void()> aoTocar;
  std::function<void(const QString &chave)> aoEscolher;
};

// The main window as the tray sees it.
class JanelaDoApp {
public:
  virtual ~JanelaDoApp() = default;
  virtual void mostrar() = 0;
  virtual void focar() = 0;
  virtual void esconder() = 0;
  virtual void destruir() = 0;
  // While on, a close request arrives at Bandeja::aoPedirFechar instead of
  // closing the window.
  virtual void impedirFechar(bool sim) = 0;
};

InformacoesDaBandeja montarInformacoesDaBandeja(bool conectado, const QString &email,
                                                const QString &nome, const QString &plano,
                                                bool usoConhecido = false, bool ilimitado = false,
                                                qint64 usado = 0, qint64 limite = 0);
QString numeroCurtoDaBandeja(qint64 n);
QString mensagemChatsTrabalhando(int quantidade);

// The tray and the window's close handling of the main window. Every
// operation does nothing in a floating window.
class Bandeja : public QObject {
  Q_OBJECT
public:
  static Bandeja &instance();
  explicit Bandeja(QObject *parent = nullptr) : QObject(parent) {}

  void usarCamada(CamadaDaBandeja *camada);
  void usarJanela(JanelaDoApp *janela) { _janela = janela; }

  // Hooks set when the tray is turned on.
  std::function<void()> abrirUso;
  std::function<bool()> fecharNaBandeja;
  std::function<QCoro::Task<bool>()> confirmarSaida;
  std::function<QCoro::Task<void>()> limpezaAntesDeSair;

  static bool suportado();
  void prepararFechamento();
  void ligar();
  void mostrar();
  void atualizar(const InformacoesDaBandeja &info);
  QCoro::Task<void> sair();
  void limpar();

  // A close request of the window.
  void aoPedirFechar();

  QList<ItemDoMenuDaBandeja> itensDoMenu() const;
  bool ligada() const { return _ligada; }
  // On, with a tray on the desktop to show the icon in.
  bool temBandeja() const;
  bool saidaFeita() const { return _saidaFeita; }
  bool saindo() const { return _saindo; }
  const InformacoesDaBandeja &informacoes() const { return _info; }

Q_SIGNALS:
  void saiu();

private:
  void desenharMenu();
  void aoEscolher(const QString &chave);

  CamadaDaBandeja *_camada = nullptr;
  JanelaDoApp *_janela = nullptr;
  bool _ligada = false;
  bool _ouvindoJanela = false;
  bool _saidaFeita = false;
  bool _saindo = false;
  InformacoesDaBandeja _info{{}, {}, {}, QStringLiteral("Vexora")};
};
