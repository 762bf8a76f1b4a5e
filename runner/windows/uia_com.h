/*
 * Declares the COM interfaces for walking a window's UI Automation tree, with a small owning
 * pointer for them. An Automacao turns a window handle into an Elemento and, given a Condicao,
 * makes the Caminhante that leads from one element to its relatives; properties are then read by
 * id into a VARIANT. Calls go by position in the virtual table, so the order and number of the
 * methods in each interface must stay exactly as they are.
 */
#pragma once

// The few UI Automation client interfaces the device-control channel calls,
// declared here because not every Windows toolchain ships them (mingw-w64
// has only the provider side). Only the slots we call carry their real
// signature; the others hold their place in the table and are never called.

#include <windows.h>
#include <oaidl.h>
#include <unknwn.h>

namespace vexora::win::uia {

// CUIAutomation, IUIAutomation, IUIAutomationElement, IUIAutomationCondition,
// IUIAutomationTreeWalker.
inline constexpr GUID clsidAutomacao = {0xff48dba4, 0x60ef, 0x4201, {0xaa, 0x87, 0x54, 0x10, 0x3e, 0xef, 0x59, 0x4e}};
inline constexpr GUID iidAutomacao = {0x30cbe57d, 0xd9d0, 0x452a, {0xab, 0x13, 0x7a, 0xc5, 0xac, 0x48, 0x25, 0xee}};
inline constexpr GUID iidElemento = {0xd22108aa, 0x8ac5, 0x49a5, {0x83, 0x7b, 0x37, 0xbb, 0xb3, 0xd7, 0x59, 0x1e}};
inline constexpr GUID iidCondicao = {0x352ffba8, 0x0973, 0x437c, {0xa6, 0x1f, 0xf6, 0x4c, 0xaf, 0xd8, 0x1d, 0xf9}};
inline constexpr GUID iidCaminhante = {0x4042c624, 0x389c, 0x4afc, {0xa6, 0x30, 0x9d, 0xf8, 0x54, 0xa5, 0x41, 0xfc}};

// Property ids.
enum : int {
  // The numbers are UI Automation's own ids and cannot be renumbered.
  propRetangulo = 30001,
  propTipo = 30003,
  propTipoLocalizado = 30004,
  propNome = 30005,
  propTemFoco = 30008,
  propFocavel = 30009,
  propIdDeAutomacao = 30011,
  propPontoClicavel = 30014,
  propSenha = 30019,
  propForaDaTela = 30022,
};

// The number is the slot in the table, counted from zero. IUnknown takes 0 to 2, so each interface
// starts at 3.
#define VEXORA_UIA_VAGA(n) virtual HRESULT STDMETHODCALLTYPE vaga##n() = 0

// Needs no methods here: a condition is only received from CreateTrueCondition and passed on to
// CreateTreeWalker.
struct Condicao : IUnknown {};

struct Elemento : IUnknown {
  VEXORA_UIA_VAGA(3); // SetFocus
  VEXORA_UIA_VAGA(4); // GetRuntimeId
  VEXORA_UIA_VAGA(5); // FindFirst
  VEXORA_UIA_VAGA(6); // FindAll
  VEXORA_UIA_VAGA(7);
  VEXORA_UIA_VAGA(8);
  VEXORA_UIA_VAGA(9);
  // Dropping or adding a placeholder above would move this out of slot 10, and calls would reach
  // another method.
  virtual HRESULT STDMETHODCALLTYPE GetCurrentPropertyValue(int propriedade, VARIANT *valor) = 0; // 10
};

struct Caminhante : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetParentElement(Elemento *e, Elemento **pai) = 0;           // 3
  virtual HRESULT STDMETHODCALLTYPE GetFirstChildElement(Elemento *e, Elemento **filho) = 0;     // 4
  virtual HRESULT STDMETHODCALLTYPE GetLastChildElement(Elemento *e, Elemento **filho) = 0;      // 5
  virtual HRESULT STDMETHODCALLTYPE GetNextSiblingElement(Elemento *e, Elemento **irmao) = 0;    // 6
};

struct Automacao : IUnknown {
  VEXORA_UIA_VAGA(3); // CompareElements
  VEXORA_UIA_VAGA(4); // CompareRuntimeIds
  VEXORA_UIA_VAGA(5); // GetRootElement
  virtual HRESULT STDMETHODCALLTYPE ElementFromHandle(HWND janela, Elemento **elemento) = 0; // 6
  VEXORA_UIA_VAGA(7);
  VEXORA_UIA_VAGA(8);
  VEXORA_UIA_VAGA(9);
  VEXORA_UIA_VAGA(10);
  VEXORA_UIA_VAGA(11);
  VEXORA_UIA_VAGA(12);
  virtual HRESULT STDMETHODCALLTYPE CreateTreeWalker(Condicao *condicao, Caminhante **caminhante) = 0; // 13
  VEXORA_UIA_VAGA(14);
  VEXORA_UIA_VAGA(15);
  VEXORA_UIA_VAGA(16);
  VEXORA_UIA_VAGA(17);
  VEXORA_UIA_VAGA(18);
  VEXORA_UIA_VAGA(19);
  VEXORA_UIA_VAGA(20); // CreateCacheRequest
  virtual HRESULT STDMETHODCALLTYPE CreateTrueCondition(Condicao **condicao) = 0; // 21
};

#undef VEXORA_UIA_VAGA

// Owns one reference.
template <class T> class Com {
public:
  Com() = default;
  ~Com() { soltar(); }
  // A copy would make two owners of one reference and release it twice. A move empties its source
  // instead.
  Com(const Com &) = delete;
  Com &operator=(const Com &) = delete;
  Com(Com &&o) noexcept : _p(o._p) { o._p = nullptr; }
  Com &operator=(Com &&o) noexcept {
    // Without this test, moving an object onto itself would release its reference and leave it
    // empty.
    if (this != &o) {
      soltar();
      _p = o._p;
      o._p = nullptr;
    }
    return *this;
  }
  // For output parameters. The old reference is released first because the callee simply
  // overwrites the pointer; the one it writes then belongs to this object.
  T **receber() {
    soltar();
    return &_p;
  }
  void **receberVoid() { return reinterpret_cast<void **>(receber()); }
  // Lends the pointer without adding a reference, so it must not be used after this object lets
  // go.
  T *get() const { return _p; }
  T *operator->() const { return _p; }
  explicit operator bool() const { return _p != nullptr; }
  // Leaves the pointer null, so a second call or the destructor does not release again.
  void soltar() {
    if (_p) _p->Release();
    _p = nullptr;
  }

private:
  T *_p = nullptr;
};

} // namespace vexora::win::uia
