#include "runner/windows/controle_aparelho.h"

#include "runner/windows/acoes.h"
#include "runner/windows/texto.h"

#include <cmath>
#include <limits>

namespace vexora::win {

namespace {

const Valor *valorDe(const Valor &args, const std::string &chave) {
  const Mapa *m = args.como<Mapa>();
  if (!m) return nullptr;
  const auto it = m->find(chave);
  return it == m->end() ? nullptr : &it->second;
}

std::wstring cortado(std::wstring t, size_t maximo) {
  if (t.size() > maximo) t.resize(maximo);
  return t;
}

} // namespace

namespace argumento {

std::optional<std::string> texto(const Valor &args, const std::string &chave) {
  const Valor *v = valorDe(args, chave);
  if (const std::string *s = v ? v->como<std::string>() : nullptr) return *s;
  return std::nullopt;
}

std::optional<int32_t> inteiro(const Valor &args, const std::string &chave) {
  const Valor *v = valorDe(args, chave);
  if (!v) return std::nullopt;
  if (const int32_t *i = v->como<int32_t>()) return *i;
  if (const int64_t *i = v->como<int64_t>()) return int32_t(uint32_t(uint64_t(*i)));
  if (const double *d = v->como<double>()) {
    if (!std::isfinite(*d)) return std::nullopt;
    const double t = std::trunc(*d);
    if (t <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (t >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return int32_t(t);
  }
  return std::nullopt;
}

const Lista *lista(const Valor &args, const std::string &chave) {
  const Valor *v = valorDe(args, chave);
  return v ? v->como<Lista>() : nullptr;
}

} // namespace argumento

bool IsActionableControlType(int tipo) {
  switch (tipo) {
  case 50000: // Button
  case 50002: // CheckBox
  case 50003: // ComboBox
  case 50004: // Edit
  case 50005: // Hyperlink
  case 50007: // ListItem
  case 50011: // MenuItem
  case 50013: // RadioButton
  case 50019: // TabItem
    return true;
  default:
    return false;
  }
}

Mapa estadoDoControle() {
  return Mapa{
      {"suportado", true},
      {"ativo", true},
      {"plataforma", "windows"},
      {"mensagem", "UI Automation do Windows disponível. A porta do chat ainda decide cada uso."},
  };
}

Mapa ObserveForegroundWindow(const OpcoesDaObservacao &opcoes) {
  HWND janela = GetForegroundWindow();
  if (!janela) return Mapa{{"ativo", false}, {"erro", "Nenhuma janela está ativa."}};

  wchar_t titulo[512] = {};
  const int n = GetWindowTextW(janela, titulo, 512);
  RECT r{0, 0, 0, 0};
  GetWindowRect(janela, &r);
  DWORD pid = 0;
  GetWindowThreadProcessId(janela, &pid);

  Lista elementos;
  const ResultadoDoPercurso percurso =
      percorrerDescendentes(janela, opcoes.orcamento, [&](const ElementoUia &e) {
        if (e.foraDaTela()) return true;
        const RECT ret = e.retangulo();
        if (ret.right <= ret.left || ret.bottom <= ret.top) return true;
        const bool protegido = e.senha();
        const int tipo = e.tipo();
        const bool focavel = e.focavel();
        const bool acionavel = IsActionableControlType(tipo) || focavel;
        // A password field's name is never read out, let alone reported.
        const std::wstring texto =
            protegido ? std::wstring(L"[campo protegido]") : cortado(e.nome(), maximoDoTextoDoElemento);
        const std::wstring id = e.idDeAutomacao();
        if (texto.empty() && id.empty() && !acionavel) return true;
        elementos.push_back(Mapa{
            {"texto", utf8Tolerante(texto)},
            {"tipo", utf8Tolerante(e.tipoLocalizado())},
            {"id", utf8Tolerante(id)},
            {"x", int32_t(ret.left)},
            {"y", int32_t(ret.top)},
            {"largura", int32_t(ret.right - ret.left)},
            {"altura", int32_t(ret.bottom - ret.top)},
            {"acionavel", acionavel},
            {"focado", e.focado()},
            {"protegido", protegido},
        });
        return true;
      });

  return Mapa{
      {"ativo", true},
      {"plataforma", "windows"},
      {"janela", utf8Tolerante(std::wstring_view(titulo, size_t(n > 0 ? n : 0)))},
      {"processo", int64_t(pid)},
      {"x", int32_t(r.left)},
      {"y", int32_t(r.top)},
      {"largura", int32_t(r.right - r.left)},
      {"altura", int32_t(r.bottom - r.top)},
      {"elementos", std::move(elementos)},
      {"truncado", percurso.interrompido},
  };
}

std::optional<Valor> atenderControleAparelho(const std::string &metodo, const Valor &argumentos) {
  if (metodo == "estado") return Valor(estadoDoControle());
  if (metodo == "observar") return Valor(ObserveForegroundWindow());
  if (metodo == "agir") return Valor(PerformAction(argumentos));
  if (metodo == "abrirConfiguracao") return Valor(false);
  return std::nullopt;
}

} // namespace vexora::win
