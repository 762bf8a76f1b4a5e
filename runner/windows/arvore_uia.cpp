#include "runner/windows/arvore_uia.h"

#include <oleauto.h>

#include <cmath>
#include <limits>
#include <vector>

namespace vexora::win {

namespace {

class Variante {
public:
  Variante() { VariantInit(&v); }
  ~Variante() { VariantClear(&v); }
  Variante(const Variante &) = delete;
  Variante &operator=(const Variante &) = delete;
  VARIANT v;
};

LONG inteiroDe(double d) {
  if (!std::isfinite(d)) return 0;
  if (d <= double(std::numeric_limits<LONG>::min())) return std::numeric_limits<LONG>::min();
  if (d >= double(std::numeric_limits<LONG>::max())) return std::numeric_limits<LONG>::max();
  return LONG(d);
}

// A VT_R8 array of exactly n reals.
bool reais(const VARIANT &v, double *saida, LONG n) {
  if (v.vt != (VT_ARRAY | VT_R8) || !v.parray || SafeArrayGetDim(v.parray) != 1) return false;
  LONG baixo = 0, alto = -1;
  if (FAILED(SafeArrayGetLBound(v.parray, 1, &baixo)) || FAILED(SafeArrayGetUBound(v.parray, 1, &alto)))
    return false;
  if (alto - baixo + 1 != n) return false;
  for (LONG i = 0; i < n; ++i) {
    LONG indice = baixo + i;
    if (FAILED(SafeArrayGetElement(v.parray, &indice, &saida[i]))) return false;
  }
  return true;
}

uint64_t relogioDoSistema() { return GetTickCount64(); }

} // namespace

bool ElementoUia::booleano(int propriedade, bool padrao) const {
  Variante x;
  if (FAILED(_e->GetCurrentPropertyValue(propriedade, &x.v)) || x.v.vt != VT_BOOL) return padrao;
  return x.v.boolVal != VARIANT_FALSE;
}

std::wstring ElementoUia::texto(int propriedade) const {
  Variante x;
  if (FAILED(_e->GetCurrentPropertyValue(propriedade, &x.v)) || x.v.vt != VT_BSTR || !x.v.bstrVal)
    return {};
  return std::wstring(x.v.bstrVal, SysStringLen(x.v.bstrVal));
}

bool ElementoUia::foraDaTela() const { return booleano(uia::propForaDaTela, true); }
bool ElementoUia::senha() const { return booleano(uia::propSenha, false); }
bool ElementoUia::focavel() const { return booleano(uia::propFocavel, false); }
bool ElementoUia::focado() const { return booleano(uia::propTemFoco, false); }

int ElementoUia::tipo() const {
  Variante x;
  if (FAILED(_e->GetCurrentPropertyValue(uia::propTipo, &x.v)) || x.v.vt != VT_I4) return 0;
  return int(x.v.lVal);
}

RECT ElementoUia::retangulo() const {
  RECT r{0, 0, 0, 0};
  Variante x;
  double d[4];
  if (FAILED(_e->GetCurrentPropertyValue(uia::propRetangulo, &x.v)) || !reais(x.v, d, 4)) return r;
  // left, top, width, height
  r.left = inteiroDe(d[0]);
  r.top = inteiroDe(d[1]);
  r.right = inteiroDe(d[0] + d[2]);
  r.bottom = inteiroDe(d[1] + d[3]);
  return r;
}

std::wstring ElementoUia::nome() const { return texto(uia::propNome); }
std::wstring ElementoUia::tipoLocalizado() const { return texto(uia::propTipoLocalizado); }
std::wstring ElementoUia::idDeAutomacao() const { return texto(uia::propIdDeAutomacao); }

std::optional<POINT> ElementoUia::pontoClicavel() const {
  Variante x;
  double d[2];
  if (FAILED(_e->GetCurrentPropertyValue(uia::propPontoClicavel, &x.v)) || !reais(x.v, d, 2))
    return std::nullopt;
  return POINT{inteiroDe(d[0]), inteiroDe(d[1])};
}

ResultadoDoPercurso percorrerDescendentes(HWND janela, const OrcamentoDoPercurso &orcamento,
                                          const std::function<bool(const ElementoUia &)> &visitar) {
  ResultadoDoPercurso r;
  const auto relogio = orcamento.relogio ? orcamento.relogio : relogioDoSistema;
  const uint64_t inicio = relogio();

  uia::Com<uia::Automacao> automacao;
  if (FAILED(CoCreateInstance(uia::clsidAutomacao, nullptr, CLSCTX_INPROC_SERVER, uia::iidAutomacao,
                              automacao.receberVoid())) ||
      !automacao)
    return r;
  uia::Com<uia::Elemento> raiz;
  if (FAILED(automacao->ElementFromHandle(janela, raiz.receber())) || !raiz) return r;
  uia::Com<uia::Condicao> todos;
  if (FAILED(automacao->CreateTrueCondition(todos.receber())) || !todos) return r;
  uia::Com<uia::Caminhante> caminhante;
  if (FAILED(automacao->CreateTreeWalker(todos.get(), caminhante.receber())) || !caminhante) return r;
  r.disponivel = true;

  // Depth first, parents before children, as a search of all descendants
  // lists them. The ancestors of the current element are kept to climb back.
  std::vector<uia::Com<uia::Elemento>> acima;
  uia::Com<uia::Elemento> atual;
  if (FAILED(caminhante->GetFirstChildElement(raiz.get(), atual.receber()))) atual.soltar();
  while (atual) {
    if (r.examinados >= orcamento.elementos ||
        relogio() - inicio >= uint64_t(orcamento.tempo.count())) {
      r.interrompido = true;
      break;
    }
    ++r.examinados;
    if (!visitar(ElementoUia(atual.get()))) break;

    uia::Com<uia::Elemento> proximo;
    if (SUCCEEDED(caminhante->GetFirstChildElement(atual.get(), proximo.receber())) && proximo) {
      acima.push_back(std::move(atual));
      atual = std::move(proximo);
      continue;
    }
    for (;;) {
      if (SUCCEEDED(caminhante->GetNextSiblingElement(atual.get(), proximo.receber())) && proximo) {
        atual = std::move(proximo);
        break;
      }
      if (acima.empty()) {
        atual.soltar();
        break;
      }
      atual = std::move(acima.back());
      acima.pop_back();
    }
  }
  return r;
}

} // namespace vexora::win
