#pragma once

#include <QCoroTask>
#include <QString>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>

// The permission authority as the projects and the tools reach it. Gates are
// named by their stored key ("arquivos", "terminal_local", …) and values by
// their name ("negar", "perguntar", "permitir"). Start-up points these at the
// permission service; until then every gate refuses, with a sentence that
// says so.
struct GanchosDePermissoes {
  // Asks the gate (the person may be asked); throws a refusal.
  std::function<QCoro::Task<void>(QString porta, QString pedido)> exigir;
  // Asks the gate; false is a refusal.
  std::function<QCoro::Task<bool>(QString porta, QString pedido)> autorizar;
  // Asks the person every time, whatever the gate's value short of closed,
  // with the risk told under the request; nothing remembered, nothing
  // offered to remember. Throws a refusal.
  std::function<QCoro::Task<void>(QString porta, QString pedido, QString motivo, QString aviso)> confirmar;
  // The gate's current value.
  std::function<QString(QString porta)> de;
  std::function<bool(QString caminho)> dentroDaCerca;
  // Whether the path lies in one of the folders the person listed in the
  // fence, whether the fence is on or off.
  std::function<bool(QString caminho)> naPastaPermitida;
  std::function<void(QString porta, QString pedido, QString decisao)> anotar;
  // The refusing gate's key, when the failure is a refusal of the service.
  std::function<std::optional<QString>(std::exception_ptr)> portaDaRecusa;

  GanchosDePermissoes();
};

GanchosDePermissoes &ganchosDePermissoes();

// The refusal raised by the defaults above (and by anything that refuses a
// gate on its own).
class RecusaDePorta : public std::runtime_error {
public:
  RecusaDePorta(QString porta, QString pedido);
  QString porta;
  QString pedido;
};

// The gate's label as the permissions page shows it.
QString rotuloDaPorta(const QString &porta);
