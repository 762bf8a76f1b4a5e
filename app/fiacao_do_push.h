#pragma once

class Aplicativo;

// Push and links on the account: the push service's desktop notices, the
// notices of the shell and of long missions through it, "vexora" links read
// as destinations, and the account's refusals for the layers below.
void ligarPush(Aplicativo &a);
