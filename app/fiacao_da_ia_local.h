#pragma once

class Aplicativo;

// The local AI coordinator over the application state: started after boot
// and ended at exit by start-up, routing the turns of the conversation
// engine, and shown on the rail.
void ligarIaLocal(Aplicativo &a);
