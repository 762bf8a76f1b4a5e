#pragma once

class Aplicativo;

// The browser's and the desktop's reach: the browser-extension bridge at
// start-up and before an update, the in-app browser and its panel, the
// agent's browser, capture and device tools, dictation, and the
// integration page of the settings.
void ligarNavegador(Aplicativo &a);
