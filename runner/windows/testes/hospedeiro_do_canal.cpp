// The device-control channel's native side for the application's own test
// (a Linux program that starts this one under wine): the test window in
// front, then one JSON line per call on the standard input,
//   {"metodo": "agir", "argumentos": {...}}
// answered by one line on the standard output,
//   {"resposta": <the runner's reply>}  or  {"sem_metodo": true}
// and {"anotacoes": true} answered with {"linhas": [what reached the window]}.
// The first line written is {"pronto": true} (or {"erro": "..."}).

#include "apoio.h"
#include "registro_uia.h"
#include "runner/windows/controle_aparelho.h"

#include <nlohmann/json.hpp>
#include <objbase.h>

#include <cstdio>
#include <iostream>
#include <limits>
#include <memory>
#include <string>

using namespace vexora::win;
using Json = nlohmann::json;
using namespace std::chrono_literals;

namespace {

Valor valorDe(const Json &j) {
  if (j.is_boolean()) return Valor(j.get<bool>());
  if (j.is_number_integer()) {
    const int64_t i = j.get<int64_t>();
    if (i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max()) return Valor(int32_t(i));
    return Valor(i);
  }
  if (j.is_number()) return Valor(j.get<double>());
  if (j.is_string()) return Valor(j.get<std::string>());
  if (j.is_array()) {
    Lista l;
    for (const Json &e : j) l.push_back(valorDe(e));
    return Valor(std::move(l));
  }
  if (j.is_object()) {
    Mapa m;
    for (const auto &[k, e] : j.items()) m[k] = valorDe(e);
    return Valor(std::move(m));
  }
  return Valor();
}

Json jsonDe(const Valor &v) {
  return std::visit(
      [](const auto &x) -> Json {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>) return nullptr;
        else if constexpr (std::is_same_v<T, Lista>) {
          Json l = Json::array();
          for (const Valor &e : x) l.push_back(jsonDe(e));
          return l;
        } else if constexpr (std::is_same_v<T, Mapa>) {
          Json m = Json::object();
          for (const auto &[k, e] : x) m[k] = jsonDe(e);
          return m;
        } else return Json(x);
      },
      v.v);
}

void escrever(const Json &j) {
  // Text the runner cut mid-character still goes out as one line.
  std::cout << j.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n' << std::flush;
}

} // namespace

int main() {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const bool substituta = apoio::sobWine();
  if (substituta) registro_uia::registrar();

  const std::wstring registro = apoio::arquivoNovo(L"hospedeiro");
  auto janela = std::make_unique<apoio::Processo>(apoio::aoLado(L"janela_de_prova.exe"),
                                                  std::vector<std::wstring>{L"--registro=" + registro});
  const HWND h = janela->janela();
  if (!h || !apoio::esperarAte([&] { return GetForegroundWindow() == h; }, 5s)) {
    escrever({{"erro", "a janela de prova não veio para a frente"}});
  } else {
    janela->ocioso(5s);
    escrever({{"pronto", true}});
    for (std::string linha; std::getline(std::cin, linha);) {
      const Json pedido = Json::parse(linha, nullptr, false);
      if (!pedido.is_object()) {
        escrever({{"erro", "linha que não é JSON"}});
        continue;
      }
      if (pedido.contains("anotacoes")) {
        escrever({{"linhas", apoio::linhas(registro)}});
        continue;
      }
      const std::optional<Valor> r = atenderControleAparelho(pedido.value("metodo", std::string()),
                                                              valorDe(pedido.value("argumentos", Json())));
      if (r) escrever({{"resposta", jsonDe(*r)}});
      else escrever({{"sem_metodo", true}});
    }
  }
  janela->fechar();
  janela.reset();
  DeleteFileW(registro.c_str());
  if (substituta) registro_uia::remover();
  CoUninitialize();
  return 0;
}
