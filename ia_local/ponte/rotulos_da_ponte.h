#pragma once

// The bridge's fixed labels. The phone derives and seals with the same bytes:
// changing one breaks every pairing and every session with phones already
// in people's hands.
namespace rotulos_da_ponte {
// Info word of the pairing key and label of the phone's pairing seal.
inline constexpr char kPedidoDePareamento[] = "parear";
// Label of the computer's pairing answer.
inline constexpr char kRespostaDePareamento[] = "pareado";
// Info word of the device secret.
inline constexpr char kAparelho[] = "aparelho";
// Salt of the device secret.
inline constexpr char kSalDoSegredo[] = "vexora-ponte-segredo-v01";
// Info of each direction's session key.
inline constexpr char kSessaoDoCelularAoPc[] = "vexora-ponte-celular-pc-1";
inline constexpr char kSessaoDoPcAoCelular[] = "vexora-ponte-pc-celular-1";

static_assert(sizeof(kPedidoDePareamento) - 1 == 6 && sizeof(kRespostaDePareamento) - 1 == 7 &&
              sizeof(kAparelho) - 1 == 8 && sizeof(kSalDoSegredo) - 1 == 24 &&
              sizeof(kSessaoDoCelularAoPc) - 1 == 25 && sizeof(kSessaoDoPcAoCelular) - 1 == 25);
} // namespace rotulos_da_ponte
