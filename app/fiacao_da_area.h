#pragma once

class Aplicativo;

// The work area around the conversation: its start-up load over the
// application state, the side panels' contents, what its header buttons
// show, and the conversation list's deletions.
void ligarArea(Aplicativo &a);
