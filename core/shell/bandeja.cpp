/*
 * Builds the texts and menu of the tray icon and decides whether a close request hides the main
 * window or ends the program. The platform layer and the window are borrowed pointers, and both
 * should be set before ligar, which shows the icon and starts holding back the window's close.
 * Menu choices and close requests then meet in sair, where three flags (on, leaving, left) keep
 * the exit from running twice.
 */
#include "core/shell/bandeja.h"

#include "core/shell/idioma.h"
#include "core/shell/processo.h"
#include "data/base/console.h"
#include "data/base/guarda.h"

#include <cmath>

namespace {
bool flutuante() { return Processo::atual().ehJanelaFlutuante; }

// QString::number writes a point whatever the locale, so replacing it is enough to get the decimal
// comma.
QString umDecimal(double v) {
  return QString::number(v, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString primeiraMaiuscula(QString s) {
  if (!s.isEmpty()) s[0] = s[0].toUpper();
  return s;
}
} // namespace

// Below 1000 the number stays whole; 1500 becomes 1,5 with the word for thousand, and 2500000
// becomes 2,5 with the word for million.
QString numeroCurtoDaBandeja(qint64 n) {
  if (n < 1000) return QString::number(n);
  if (n > 999999) return umDecimal(double(n) / 1e6) + QLatin1Char(' ') + t(QStringLiteral("mi"));
  return umDecimal(double(n) / 1e3) + QLatin1Char(' ') + t(QStringLiteral("mil"));
}

InformacoesDaBandeja montarInformacoesDaBandeja(bool conectado, const QString &email,
                                                const QString &nome, const QString &plano,
                                                bool usoConhecido, bool ilimitado, qint64 usado,
                                                qint64 limite) {
  InformacoesDaBandeja i;
  const QString quem = nome.trimmed().isEmpty() ? email.trimmed() : nome.trimmed();
  if (conectado)
    i.conta = quem.isEmpty() ? t(QStringLiteral("conta conectada"))
                             : t(QStringLiteral("Conectado")) + QStringLiteral(": ") + quem;
  else
    i.conta = primeiraMaiuscula(t(QStringLiteral("modo local, sem conta")));
  if (conectado && !plano.trimmed().isEmpty())
    i.plano = t(QStringLiteral("Plano")) + QStringLiteral(": ") + plano.trimmed();
  if (usoConhecido) {
    const QString hoje = t(QStringLiteral("Hoje")) + QStringLiteral(": ");
    const QString tokens = t(QStringLiteral("tokens"));
    // A limit below 1 counts as unlimited, which also keeps zero out of the division below.
    if (ilimitado || limite < 1) {
      i.uso = hoje + numeroCurtoDaBandeja(usado) + QLatin1Char(' ') + tokens + QStringLiteral(" · ") +
              t(QStringLiteral("sem limite"));
    } else {
      // Use of 45000 out of 200000 is 22.5, rounded to 23%. Use beyond the limit stays at 100%.
      const double pct = std::clamp(std::round(100.0 * double(usado) / double(limite)), 0.0, 100.0);
      i.uso = hoje + numeroCurtoDaBandeja(usado) + QStringLiteral(" / ") +
              numeroCurtoDaBandeja(limite) + QLatin1Char(' ') + tokens + QStringLiteral(" · ") +
              QString::number(int(pct)) + QLatin1Char('%');
    }
  }
  QStringList dica{QStringLiteral("Vexora"), i.conta};
  if (!i.uso.isEmpty()) dica << i.uso;
  i.dica = dica.join(QStringLiteral(" · "));
  return i;
}

QString mensagemChatsTrabalhando(int quantidade) {
  if (quantidade == 1) return t(QStringLiteral("Você tem 1 chat trabalhando agora."));
  return t(QStringLiteral("Você tem {quantidade} chats trabalhando agora."))
      .replace(QStringLiteral("{quantidade}"), QString::number(quantidade));
}

Bandeja &Bandeja::instance() {
  // Never deleted, so the callbacks that usarCamada leaves in the layer keep a valid target until
  // the process ends.
  static auto *b = new Bandeja();
  return *b;
}

bool Bandeja::suportado() { return !flutuante(); }

void Bandeja::usarCamada(CamadaDaBandeja *camada) {
  _camada = camada;
  if (!_camada) return;
  _camada->aoTocar = [this] { mostrar(); };
  _camada->aoEscolher = [this](const QString &c) { aoEscolher(c); };
}

void Bandeja::prepararFechamento() {
  if (flutuante() || !_janela) return;
  _ouvindoJanela = true;
  _janela->impedirFechar(true);
}

// Does nothing when already on. A layer set after this call gets no icon from it, and without a
// window the close guard is not set.
void Bandeja::ligar() {
  if (flutuante() || _ligada) return;
  prepararFechamento();
  _ligada = true;
  if (_camada) {
    _camada->mostrarIcone(QStringLiteral("assets/bandeja.ico"));
    _camada->definirDica(_info.dica);
  }
  desenharMenu();
}

void Bandeja::mostrar() {
  if (flutuante() || !_janela) return;
  _janela->mostrar();
  _janela->focar();
}

// Rows ending in _info are disabled and only show text; an item without a key is a separator.
// Before any account information arrives the menu has five entries: open, separator, usage,
// separator, exit.
QList<ItemDoMenuDaBandeja> Bandeja::itensDoMenu() const {
  const QString recuo = QStringLiteral("   ");
  QList<ItemDoMenuDaBandeja> m;
  m << ItemDoMenuDaBandeja{QStringLiteral("abrir"), t(QStringLiteral("Abrir")), true};
  if (!_info.conta.isEmpty()) {
    m << ItemDoMenuDaBandeja{};
    m << ItemDoMenuDaBandeja{QStringLiteral("conta_info"), recuo + _info.conta, false};
    if (!_info.plano.isEmpty())
      m << ItemDoMenuDaBandeja{QStringLiteral("plano_info"), recuo + _info.plano, false};
  }
  m << ItemDoMenuDaBandeja{};
  m << ItemDoMenuDaBandeja{QStringLiteral("uso"), t(QStringLiteral("Uso e limites")), true};
  if (!_info.uso.isEmpty())
    m << ItemDoMenuDaBandeja{QStringLiteral("uso_info"), recuo + _info.uso, false};
  m << ItemDoMenuDaBandeja{};
  m << ItemDoMenuDaBandeja{QStringLiteral("sair"), t(QStringLiteral("Sair do Vexora")), true};
  return m;
}

void Bandeja::desenharMenu() {
  if (_camada) _camada->definirMenu(itensDoMenu());
}

void Bandeja::atualizar(const InformacoesDaBandeja &info) {
  // Unchanged information stops here, so the menu is not rebuilt for nothing.
  if (flutuante() || !_ligada || info == _info) return;
  _info = info;
  if (!_camada || !_camada->disponivel()) {
    console::escrever(QStringLiteral("bandeja"), QStringLiteral("plugin ainda nao disponivel: sem bandeja do sistema"));
    return;
  }
  _camada->definirDica(_info.dica);
  desenharMenu();
}

void Bandeja::aoEscolher(const QString &chave) {
  if (chave == QLatin1String("abrir")) {
    mostrar();
  } else if (chave == QLatin1String("uso")) {
    mostrar();
    if (abrirUso) abrirUso();
  } else if (chave == QLatin1String("sair")) {
    sair();
  }
}

bool Bandeja::temBandeja() const { return _ligada && _camada && _camada->disponivel(); }

void Bandeja::aoPedirFechar() {
  if (flutuante() || _saidaFeita) return;
  // Hiding needs a tray icon to come back through: with none (no tray on
  // this desktop, or not on yet), closing is the confirmed exit.
  if (temBandeja() && (!fecharNaBandeja || fecharNaBandeja())) {
    // An empty fecharNaBandeja counts as a yes to hiding.
    if (_janela) _janela->esconder();
    return;
  }
  sair();
}

QCoro::Task<void> Bandeja::sair() {
  if (flutuante() || _saidaFeita || _saindo) co_return;
  Guarda eu(this);
  // Set before the confirmation is awaited, so a second request while the question is open returns
  // at once.
  _saindo = true;
  try {
    if (confirmarSaida) {
      GUARDADO(eu, const bool sim = co_await confirmarSaida());
      if (!sim) {
        _saindo = false;
        co_return;
      }
    }
    // From here the exit cannot be called off: the flag is not cleared again, and later close
    // requests are ignored.
    _saidaFeita = true;
    if (_janela) _janela->esconder();
    // Clean-up, tray removal and the close guard's release go together; the
    // last two are immediate here, so the clean-up is what is awaited.
    limpar();
    if (_janela) _janela->impedirFechar(false);
    if (limpezaAntesDeSair) {
      // A std::exception from the clean-up is only logged, so the window is still destroyed and
      // saiu still goes out.
      try {
        co_await limpezaAntesDeSair();
      } catch (const std::exception &e) {
        console::escrever(QStringLiteral("bandeja"), QStringLiteral("limpeza falhou: ") + QString::fromUtf8(e.what()));
      }
    }
    // This object may have been destroyed while the clean-up was awaited; its members must not be
    // touched then.
    if (!eu) co_return;
    if (_janela) _janela->destruir();
    _saindo = false;
    Q_EMIT saiu();
  } catch (...) {
    if (eu) _saindo = false;
    throw;
  }
}

// Turning off makes temBandeja false and atualizar a no-op. A second call does nothing.
void Bandeja::limpar() {
  if (!_ligada) return;
  if (_camada) _camada->remover();
  _ligada = false;
}
