#pragma once

struct Vizinhos;
class Ferramentas;

// The terminal registry behind the application state's terminal hooks, the
// tools' SFTP session of a conversation, and the terminal's own hooks that
// the application state and its boot answer.
void ligarTerminais(Vizinhos &vizinhos, Ferramentas &ferramentas);

class ConexaoDeProjetos;
// The process's connection of SSH projects, over the application state and
// the terminal registry.
ConexaoDeProjetos &conexaoDeProjetos();
