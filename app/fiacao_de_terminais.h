#pragma once

struct Vizinhos;
class Ferramentas;

// The terminal registry behind the application state's terminal hooks, the
// tools' SFTP session of a conversation, and the terminal's own hooks that
// the application state and its boot answer.
void ligarTerminais(Vizinhos &vizinhos, Ferramentas &ferramentas);
