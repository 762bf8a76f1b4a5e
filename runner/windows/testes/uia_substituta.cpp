// A stand-in for the UI Automation client object, for wine, whose
// uiautomationcore cannot create one. Registered by the tests in place of
// CUIAutomation, it answers for real windows: every child window is an
// element, its properties read from the window as the system's own proxies
// for standard controls would (name from the window text, type from the
// class, automation id from the control id). A password field's name is
// its content here, so a test sees whether the client ever reports it.
// It counts its live objects, so tests see that every one was released.

#include "runner/windows/uia_com.h"

#include <oleauto.h>

#include <atomic>
#include <string>

using namespace vexora::win;

namespace {

// Live objects derived from ObjetoCom, over the whole DLL. The factory does not derive from it, so
// the count is back at zero once clients have released everything they received.
std::atomic<long> g_vivos{0};

// Fills a table slot that only answers E_NOTIMPL. The number must be one the interface declares:
// vaga7 overrides the pure virtual vaga7, and a number left out keeps the class abstract.
#define VAGA(n)                                                                                    \
  HRESULT STDMETHODCALLTYPE vaga##n() override { return E_NOTIMPL; }

// Reference counting shared by the objects handed to clients. An object is born with one
// reference, which belongs to whoever called new, and deletes itself when the last one is
// released.
template <class Base> class ObjetoCom : public Base {
public:
  ObjetoCom() { ++g_vivos; }
  // Virtual because Release deletes through this base class; the COM interfaces declare no virtual
  // destructor themselves.
  virtual ~ObjetoCom() { --g_vivos; }
  ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++_refs); }
  ULONG STDMETHODCALLTYPE Release() override {
    // Kept in a local: after the delete, _refs no longer exists and could not be read for the
    // return value.
    const long r = --_refs;
    if (r == 0) delete this;
    return ULONG(r);
  }

protected:
  // The common body of QueryInterface, where `meu` is the id of the class's own interface. A match
  // gives the caller a new reference; any other id gives a null pointer and E_NOINTERFACE.
  HRESULT responder(REFIID iid, const GUID &meu, void **saida) {
    if (!saida) return E_POINTER;
    if (iid == IID_IUnknown || iid == meu) {
      *saida = static_cast<Base *>(this);
      this->AddRef();
      return S_OK;
    }
    *saida = nullptr;
    return E_NOINTERFACE;
  }

private:
  std::atomic<long> _refs{1};
};

// Builds a zero-based array of doubles. SafeArrayPutElement copies the value, so the address of
// the loop variable will do. The array belongs to the caller, and here it passes on to the
// VARIANT.
SAFEARRAY *reais(std::initializer_list<double> valores) {
  SAFEARRAY *a = SafeArrayCreateVector(VT_R8, 0, ULONG(valores.size()));
  LONG i = 0;
  for (double v : valores) {
    SafeArrayPutElement(a, &i, &v);
    ++i;
  }
  return a;
}

std::wstring classe(HWND h) {
  wchar_t c[64] = {};
  GetClassNameW(h, c, 64);
  return c;
}

// Keeps only the window handle and reads each property afresh when asked, so a change in the
// window shows in the next query. Several elements may stand for the same window.
class ElementoFalso : public ObjetoCom<uia::Elemento> {
public:
  explicit ElementoFalso(HWND h) : janela(h) {}
  HWND janela;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **saida) override {
    return responder(iid, uia::iidElemento, saida);
  }
  VAGA(3) VAGA(4) VAGA(5) VAGA(6) VAGA(7) VAGA(8) VAGA(9)

  HRESULT STDMETHODCALLTYPE GetCurrentPropertyValue(int prop, VARIANT *v) override {
    if (!v) return E_POINTER;
    // Starts as VT_EMPTY, which is what the caller receives with S_OK for an unknown property or
    // for a control without a clickable point.
    VariantInit(v);
    if (!IsWindow(janela)) return UIA_E_ELEMENTNOTAVAILABLE_;
    const std::wstring c = classe(janela);
    const LONG estilo = GetWindowLongW(janela, GWL_STYLE);
    const bool botao = _wcsicmp(c.c_str(), L"Button") == 0;
    const bool edicao = _wcsicmp(c.c_str(), L"Edit") == 0;
    RECT r{};
    GetWindowRect(janela, &r);
    switch (prop) {
    case uia::propNome: {
      wchar_t t[1024] = {};
      const int n = GetWindowTextW(janela, t, 1024);
      v->vt = VT_BSTR;
      v->bstrVal = SysAllocStringLen(t, UINT(n));
      return S_OK;
    }
    case uia::propTipo:
      v->vt = VT_I4;
      // The button kinds are numbers within BS_TYPEMASK, not separate flags, hence the mask and
      // the comparison for equality. Every button that is not an automatic check box answers
      // 50000.
      v->lVal = botao ? ((estilo & BS_TYPEMASK) == BS_AUTOCHECKBOX ? 50002 : 50000)
                : edicao ? 50004
                : _wcsicmp(c.c_str(), L"Static") == 0 ? 50020
                                                       : 50033;
      return S_OK;
    case uia::propTipoLocalizado:
      v->vt = VT_BSTR;
      v->bstrVal = SysAllocString(botao ? L"botão" : edicao ? L"editar" : L"texto");
      return S_OK;
    case uia::propIdDeAutomacao: {
      const int id = GetDlgCtrlID(janela);
      // An id of zero, a negative one or 0xFFFF counts as none and gives an empty string; 101
      // gives "101".
      const std::wstring t = id > 0 && id != 0xFFFF ? std::to_wstring(id) : std::wstring();
      v->vt = VT_BSTR;
      v->bstrVal = SysAllocStringLen(t.c_str(), UINT(t.size()));
      return S_OK;
    }
    case uia::propRetangulo:
      v->vt = VT_ARRAY | VT_R8;
      // Left, top, width and height, not two corners: a window from (10, 20) to (110, 50) gives
      // 10, 20, 100, 30.
      v->parray = reais({double(r.left), double(r.top), double(r.right - r.left), double(r.bottom - r.top)});
      return S_OK;
    case uia::propForaDaTela:
      v->vt = VT_BOOL;
      // The property is the opposite of visibility. IsWindowVisible also looks at the ancestors,
      // so a control in a hidden window is off screen, while one merely covered by another window
      // is not.
      v->boolVal = IsWindowVisible(janela) ? VARIANT_FALSE : VARIANT_TRUE;
      return S_OK;
    case uia::propSenha:
      v->vt = VT_BOOL;
      // The class is checked first because the low style bits mean different things in each window
      // class.
      v->boolVal = edicao && (estilo & ES_PASSWORD) ? VARIANT_TRUE : VARIANT_FALSE;
      return S_OK;
    case uia::propFocavel:
      v->vt = VT_BOOL;
      v->boolVal = (estilo & WS_TABSTOP) && IsWindowEnabled(janela) ? VARIANT_TRUE : VARIANT_FALSE;
      return S_OK;
    case uia::propTemFoco: {
      GUITHREADINFO g{};
      // GetGUIThreadInfo requires the size to be set. It is asked about the thread that owns the
      // window, since GetFocus would see only the calling thread's focus.
      g.cbSize = sizeof g;
      GetGUIThreadInfo(GetWindowThreadProcessId(janela, nullptr), &g);
      v->vt = VT_BOOL;
      v->boolVal = g.hwndFocus == janela ? VARIANT_TRUE : VARIANT_FALSE;
      return S_OK;
    }
    case uia::propPontoClicavel:
      // Buttons give a point of their own, a little inside the top-left
      // corner; other controls give none.
      if (botao && r.right > r.left + 4 && r.bottom > r.top + 4) {
        // A button whose corner is at (100, 200) gives (103, 203). The size test above keeps that
        // point inside the button.
        v->vt = VT_ARRAY | VT_R8;
        v->parray = reais({double(r.left + 3), double(r.top + 3)});
      }
      return S_OK;
    default:
      return S_OK;
    }
  }

private:
  static constexpr HRESULT UIA_E_ELEMENTNOTAVAILABLE_ = HRESULT(0x80040201L);
};

// The cast holds only for elements created by this DLL. A null element gives a null window.
HWND janelaDe(uia::Elemento *e) { return e ? static_cast<ElementoFalso *>(e)->janela : nullptr; }

// Having no window is not a failure: the caller gets S_OK and a null pointer, which is how a walk
// learns that there is no parent, child or sibling. A new element's first reference passes to the
// caller.
HRESULT elementoOuNada(HWND h, uia::Elemento **saida) {
  if (!saida) return E_POINTER;
  *saida = h ? new ElementoFalso(h) : nullptr;
  return S_OK;
}

// Holds no criterion; CreateTreeWalker ignores the condition it receives, so a walk meets every
// window.
class CondicaoFalsa : public ObjetoCom<uia::Condicao> {
public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **saida) override {
    return responder(iid, uia::iidCondicao, saida);
  }
};

class CaminhanteFalso : public ObjetoCom<uia::Caminhante> {
public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **saida) override {
    return responder(iid, uia::iidCaminhante, saida);
  }
  HRESULT STDMETHODCALLTYPE GetParentElement(uia::Elemento *e, uia::Elemento **saida) override {
    // GA_PARENT follows the real parent and never the owner, which GetParent may return for a
    // top-level window.
    return elementoOuNada(GetAncestor(janelaDe(e), GA_PARENT), saida);
  }
  HRESULT STDMETHODCALLTYPE GetFirstChildElement(uia::Elemento *e, uia::Elemento **saida) override {
    return elementoOuNada(GetWindow(janelaDe(e), GW_CHILD), saida);
  }
  HRESULT STDMETHODCALLTYPE GetLastChildElement(uia::Elemento *e, uia::Elemento **saida) override {
    HWND h = GetWindow(janelaDe(e), GW_CHILD);
    // GW_HWNDLAST is relative to a sibling, so the first child must be found before the last.
    return elementoOuNada(h ? GetWindow(h, GW_HWNDLAST) : nullptr, saida);
  }
  HRESULT STDMETHODCALLTYPE GetNextSiblingElement(uia::Elemento *e, uia::Elemento **saida) override {
    return elementoOuNada(GetWindow(janelaDe(e), GW_HWNDNEXT), saida);
  }
};

class AutomacaoFalsa : public ObjetoCom<uia::Automacao> {
public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **saida) override {
    return responder(iid, uia::iidAutomacao, saida);
  }
  VAGA(3) VAGA(4) VAGA(5)
  HRESULT STDMETHODCALLTYPE ElementFromHandle(HWND h, uia::Elemento **saida) override {
    if (!saida) return E_POINTER;
    *saida = nullptr;
    if (!IsWindow(h)) return E_INVALIDARG;
    *saida = new ElementoFalso(h);
    return S_OK;
  }
  VAGA(7) VAGA(8) VAGA(9) VAGA(10) VAGA(11) VAGA(12)
  HRESULT STDMETHODCALLTYPE CreateTreeWalker(uia::Condicao *, uia::Caminhante **saida) override {
    if (!saida) return E_POINTER;
    *saida = new CaminhanteFalso;
    return S_OK;
  }
  VAGA(14) VAGA(15) VAGA(16) VAGA(17) VAGA(18) VAGA(19) VAGA(20)
  HRESULT STDMETHODCALLTYPE CreateTrueCondition(uia::Condicao **saida) override {
    if (!saida) return E_POINTER;
    *saida = new CondicaoFalsa;
    return S_OK;
  }
};

// Its one instance is static, so AddRef and Release count nothing and answer constants, and
// QueryInterface adds no reference.
class Fabrica : public IClassFactory {
public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **saida) override {
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *saida = this;
      return S_OK;
    }
    *saida = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown *externo, REFIID iid, void **saida) override {
    if (externo) return CLASS_E_NOAGGREGATION;
    auto *a = new AutomacaoFalsa;
    const HRESULT hr = a->QueryInterface(iid, saida);
    // Gives up the reference from new. After a successful QueryInterface one reference remains,
    // the caller's; after a refused one this destroys the object.
    a->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

Fabrica g_fabrica;

} // namespace

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void **saida) {
  if (clsid != uia::clsidAutomacao) return CLASS_E_CLASSNOTAVAILABLE;
  return g_fabrica.QueryInterface(iid, saida);
}

// COM is told never to unload the DLL when it asks, so the count can still be read after the last
// object is gone.
STDAPI DllCanUnloadNow() { return S_FALSE; }

extern "C" long vivosDaUia() { return g_vivos.load(); }
