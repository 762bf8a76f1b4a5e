/*
 * Wraps event delivery in a try block, so an exception that escapes a handler is recorded as a
 * loose process error and does not unwind through the event loop.
 */
#include "app/binding_do_vexora.h"

#include "core/shell/arranque.h"
#include "core/shell/relato_automatico.h"

#include <exception>

BindingDoVexora::BindingDoVexora(int &argc, char **argv) : QGuiApplication(argc, argv) {}

bool BindingDoVexora::notify(QObject *receptor, QEvent *evento) {
  try {
    return QGuiApplication::notify(receptor, evento);
  } catch (const std::exception &e) {
    // Taken inside the handler, because outside it current_exception returns null and the error's
    // type could no longer be read.
    const auto erro = std::current_exception();
    Arranque::registrarErroSolto(QStringLiteral("processo_erro_nao_tratado"), QString::fromUtf8(e.what()),
                                 {}, QStringLiteral("processo"),
                                 RelatoAutomatico::tipoDoErroSolto(erro));
  } catch (...) {
    Arranque::registrarErroSolto(QStringLiteral("processo_erro_nao_tratado"),
                                 QStringLiteral("erro desconhecido"), {}, QStringLiteral("processo"),
                                 QStringLiteral("crash"));
  }
  // Reached only after an exception: the sender is told the event was not handled.
  return false;
}
