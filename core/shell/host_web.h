#pragma once

// The host of the service's web client: its conversation links are
// "https://" + this + "/c/<id>". The runner recognises the same prefix.
#ifndef VEXORA_HOST_WEB
#define VEXORA_HOST_WEB "zade.vexora.app"
#endif
inline constexpr char hostWebDoServico[] = VEXORA_HOST_WEB;
