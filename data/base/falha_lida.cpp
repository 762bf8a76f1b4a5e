/*
 * Flattens a caught exception of unknown type into a FalhaLida, asking the installed leitor before
 * trying the types known here.
 */
#include "data/base/falha_lida.h"

#include <system_error>

namespace falhas {

std::function<std::optional<FalhaLida>(const std::exception_ptr &)> leitor;

namespace {

bool codigoDeRede(const std::error_code &c) {
  using E = std::errc;
  // Compared as conditions, so a platform's own code matches when its category maps it to one of
  // these.
  for (E e : {E::connection_refused, E::connection_reset, E::connection_aborted,
              E::network_unreachable, E::network_down, E::network_reset, E::host_unreachable,
              E::timed_out, E::not_connected, E::broken_pipe})
    if (c == std::make_error_condition(e)) return true;
  return false;
}

} // namespace

FalhaLida ler(const std::exception_ptr &erro) {
  if (!erro) return {};
  if (leitor) {
    try {
      if (auto lida = leitor(erro)) return *lida;
    } catch (...) {
    }
  }
  FalhaLida f;
  try {
    // Rethrowing recovers the type; system_error derives from std::exception, so its handler must
    // come first.
    std::rethrow_exception(erro);
  } catch (const std::system_error &e) {
    f.texto = QString::fromUtf8(e.what());
    f.rede = codigoDeRede(e.code());
  } catch (const std::exception &e) {
    f.texto = QString::fromUtf8(e.what());
  } catch (const QString &s) {
    f.texto = s;
  } catch (...) {
    f.texto = QStringLiteral("erro desconhecido");
  }
  return f;
}

} // namespace falhas
