#pragma once

class Aplicativo;

// The updater: the build's manifest address, keys and version (the build
// number as built, not reduced), start-up's two hooks in both window roles,
// the chat page's checks in the main window, the banner's and the settings'
// readings, and the update screen as the layout's and the hub's page.
void ligarAtualizacoes(Aplicativo &a);
