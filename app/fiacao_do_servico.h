#pragma once

struct Vizinhos;
class Ferramentas;
struct GanchosDasExtensoes;
struct GanchosDosAjustes;

// The maker's service's address from the environment ("VEXORA_SERVICO"),
// before anything reads the presets.
void aplicarEnderecoDoServico();

// The hooks that need only the service client and the provider linked to
// the account: the account probe, the house search, the coding evidence,
// the account's skills and connections, its devices and the store's
// installation count.
void ligarServicoDaConta(Vizinhos &vizinhos, Ferramentas &ferramentas, GanchosDasExtensoes &extensoes,
                         GanchosDosAjustes &ajustes);
