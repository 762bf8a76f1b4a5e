#pragma once

#include "core/terminal/falhas_ssh.h"

#include <optional>

struct Vizinhos;
class Ferramentas;
struct GanchosDaLista;

// The SSH and folder-sharing screens' hooks, the places that open them (the
// terminal panel, the rail, the settings hub, the project selector and
// panel, the folder menu), the terminal's host-identity question and the
// shared-folder clients behind the tools and the conversations.
void ligarSsh(Vizinhos &vizinhos, Ferramentas &ferramentas);

// The account's SSH key vault through the service client; none while
// signed out.
std::optional<LeitorDoCofreSsh> cofreDaConta();

// The folder menu's "Abrir nos meus aparelhos" for a group's local project.
void ligarPastasDaLista(GanchosDaLista &ganchos);
