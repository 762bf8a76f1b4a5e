# What the screen-reader scripts share: finding the running program on the
# accessibility bus and walking what a person can reach of it.
import time

import pyatspi


def esperar(condicao, segundos=20.0):
    fim = time.monotonic() + segundos
    while time.monotonic() < fim:
        r = condicao()
        if r:
            return r
        time.sleep(0.1)
    return None


def aplicativo():
    for a in pyatspi.Registry.getDesktop(0):
        if a and a.name == "VexoraZade":
            return a
    return None


def mostrados(no):
    """Every node a person can reach: shown, under shown parents."""
    if not no.getState().contains(pyatspi.STATE_SHOWING):
        return
    yield no
    for filho in no:
        if filho is not None:
            yield from mostrados(filho)


def no_chamado(app, nome, papel=None):
    for no in mostrados(app):
        if no.name == nome and (papel is None or no.getRoleName() == papel):
            return no
    return None
