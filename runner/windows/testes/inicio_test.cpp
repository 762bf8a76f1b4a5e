#include "runner/windows/inicio.h"

#include "apoio.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace vexora::win;
using namespace std::chrono_literals;

namespace {

const std::string uuid = "3f2b8c1e-9a4d-4e7b-8c2d-1a2b3c4d5e6f";

TEST(Argumentos, DivididosPelasRegrasDoWindowsEmUtf8) {
  const std::wstring solto = std::wstring(L"prog.exe ok ") + wchar_t(0xD800) + L"x fim";
  const struct {
    std::wstring linha;
    std::vector<std::string> esperado;
  } casos[] = {
      {L"prog.exe", {}},
      {L"prog.exe a b", {"a", "b"}},
      {L"\"C:\\Program Files\\v.exe\" \"com espaço\" x", {"com espaço", "x"}},
      {L"prog.exe \"a\\\"b\" c\\\\d", {"a\"b", "c\\\\d"}},
      {L"prog.exe \"\" fim", {"", "fim"}},
      // An unpaired surrogate empties that argument and keeps its place.
      {solto, {"ok", "", "fim"}},
  };
  for (const auto &c : casos) EXPECT_EQ(argumentosDaLinha(c.linha.c_str()), c.esperado);

  const auto longo = argumentosDaLinha((L"prog.exe " + std::wstring(40000, L'a')).c_str());
  ASSERT_EQ(longo.size(), 1u);
  EXPECT_EQ(longo[0].size(), 32767u);
  EXPECT_TRUE(argumentosDaLinha(nullptr).empty());
}

TEST(Argumentos, FlutuanteELinkPeloComecoExato) {
  EXPECT_TRUE(ehProcessoFlutuante({"x", "--janela-flutuante"}));
  EXPECT_TRUE(ehProcessoFlutuante({"--vexora-floating-chat=abc"}));
  EXPECT_FALSE(ehProcessoFlutuante({"--vexora-floating-chat", "--JANELA-FLUTUANTE", "-janela-flutuante"}));

  const std::string web = prefixoWebDoServico() + uuid;
  EXPECT_EQ(linkParaEncaminhar({"--x", "vexora://conversa/" + uuid, "vexora://atualizar"}),
            "vexora://conversa/" + uuid);
  EXPECT_EQ(linkParaEncaminhar({"VEXORA://conversa/" + uuid, web}), web);
  EXPECT_FALSE(linkParaEncaminhar({"VEXORA://conversa/" + uuid, "https://outro.host/c/" + uuid, "vexora:/x"}));
}

TEST(RegistroDoLink, MontadoComEtiquetaUtf16ENul) {
  const auto r = montarRegistro("vexora://conversa/á😀");
  ASSERT_TRUE(r);
  const COPYDATASTRUCT c = r->copia();
  EXPECT_EQ(c.dwData, ULONG_PTR(0x5645584F));
  const std::wstring esperado = L"vexora://conversa/\u00e1\U0001F600";
  EXPECT_EQ(c.cbData, 2 * esperado.size() + 2);
  EXPECT_EQ(std::wstring(static_cast<const wchar_t *>(c.lpData)), esperado);
  EXPECT_EQ(lerRegistro(&c), "vexora://conversa/á😀");
  // Not UTF-8: nothing to send.
  EXPECT_FALSE(montarRegistro("vexora://\xff"));
  EXPECT_FALSE(montarRegistro(""));
}

TEST(RegistroDoLink, RecebidoSoQuandoEhNossoECabe) {
  wchar_t texto[] = L"vexora://a\0lixo";
  auto registro = [&](ULONG_PTR etiqueta, DWORD bytes, void *dados) {
    COPYDATASTRUCT c{};
    c.dwData = etiqueta;
    c.cbData = bytes;
    c.lpData = dados;
    return c;
  };
  auto c = registro(0x5645584F, sizeof texto, texto);
  EXPECT_EQ(lerRegistro(&c), "vexora://a"); // up to the NUL
  c = registro(0x5645584F, 2 * 6, texto);
  EXPECT_EQ(lerRegistro(&c), "vexora"); // no NUL inside the count
  c = registro(0x5645584F, 2 * 6 + 1, texto);
  EXPECT_EQ(lerRegistro(&c), "vexora"); // half a unit is not read
  c = registro(0x5645584F, 0, texto);
  EXPECT_EQ(lerRegistro(&c), ""); // empty: the window is only raised
  c = registro(ULONG_PTR(0x5645584F) | (ULONG_PTR(1) << 40), sizeof texto, texto);
  EXPECT_FALSE(lerRegistro(&c)); // the whole pointer-sized tag counts
  c = registro(0x5645584F, sizeof texto, nullptr);
  EXPECT_FALSE(lerRegistro(&c));
  EXPECT_FALSE(lerRegistro(nullptr));

  std::wstring enorme(40000, L'a');
  c = registro(0x5645584F, DWORD(enorme.size() * 2), enorme.data());
  EXPECT_FALSE(lerRegistro(&c));
  enorme.resize(maximoDoLink);
  enorme.push_back(L'\0');
  c = registro(0x5645584F, DWORD(enorme.size() * 2), enorme.data());
  EXPECT_EQ(lerRegistro(&c)->size(), maximoDoLink);

  // Not valid UTF-16: nothing reaches the application, the window rises.
  wchar_t invalido[] = {L'v', wchar_t(0xDC00), 0};
  c = registro(0x5645584F, sizeof invalido, invalido);
  EXPECT_EQ(lerRegistro(&c), "");
}

TEST(OrigemDaJanela, MetadeDoExcessoDaAreaDeTrabalho) {
  const struct {
    RECT area;
    UINT dpi;
    POINT esperado;
  } casos[] = {
      {{0, 0, 1920, 1040}, 96, {320, 90}},
      {{0, 0, 2880, 1560}, 144, {320, 90}}, // 150 %: the same logical area
      {{0, 0, 1280, 800}, 96, {0, 0}},
      {{0, 0, 1366, 728}, 96, {43, 0}},
      // A taskbar at the left: its width is not added to the origin.
      {{60, 0, 1920, 1080}, 96, {290, 110}},
      {{0, 0, 1921, 1041}, 120, {128, 0}}, // 1536 x 832 logical, truncated
  };
  for (const auto &c : casos) {
    const POINT p = origemDaJanela(c.area, c.dpi);
    EXPECT_EQ(p.x, c.esperado.x) << c.area.right << "x" << c.area.bottom << "@" << c.dpi;
    EXPECT_EQ(p.y, c.esperado.y) << c.area.right << "x" << c.area.bottom << "@" << c.dpi;
  }
}

// Runs of the runner's Win32 start (the test runner beside this program).
class Instancias : public testing::Test {
protected:
  struct Execucao {
    std::wstring registro = apoio::arquivoNovo(L"runner");
    std::unique_ptr<apoio::Processo> p;
    std::vector<std::string> linhas() const { return apoio::linhas(registro); }
    bool tem(const std::string &linha) const {
      const auto l = linhas();
      return std::find(l.begin(), l.end(), linha) != l.end();
    }
    std::vector<std::string> links() const {
      std::vector<std::string> r;
      for (const auto &l : linhas())
        if (l.rfind("link ", 0) == 0) r.push_back(l.substr(5));
      return r;
    }
  };

  Execucao iniciar(const std::vector<std::wstring> &args,
                   std::vector<std::pair<std::wstring, std::wstring>> ambiente = {}) {
    Execucao e;
    ambiente.emplace_back(L"VEXORA_PROVA_REGISTRO", e.registro);
    e.p = std::make_unique<apoio::Processo>(apoio::aoLado(L"runner_de_prova.exe"), args, ambiente);
    EXPECT_TRUE(e.p->iniciado());
    return e;
  }

  Execucao principal() {
    Execucao e = iniciar({});
    EXPECT_TRUE(apoio::esperarAte([&] { return e.tem("janela"); })) << "the main instance did not start";
    EXPECT_TRUE(e.tem("papel principal"));
    return e;
  }

  static std::wstring largo(const std::string &s) { return std::wstring(s.begin(), s.end()); }
};

TEST_F(Instancias, SegundaLancadaEntregaOLinkEAcabaComZero) {
  Execucao primeira = principal();
  const std::string link = "vexora://conversa/" + uuid;
  Execucao segunda = iniciar({L"--outro", largo(link)});
  EXPECT_EQ(segunda.p->esperar(10s), 0u);
  EXPECT_TRUE(segunda.tem("papel segunda"));
  ASSERT_TRUE(apoio::esperarAte([&] { return !primeira.links().empty(); }));
  EXPECT_EQ(primeira.links(), std::vector<std::string>{link});

  // Only the first link; a capital scheme is not one.
  Execucao terceira = iniciar({L"VEXORA://conversa/x", L"vexora://um", L"vexora://dois"});
  EXPECT_EQ(terceira.p->esperar(10s), 0u);
  ASSERT_TRUE(apoio::esperarAte([&] { return primeira.links().size() == 2; }));
  EXPECT_EQ(primeira.links().back(), "vexora://um");

  // Without a link the window is raised and nothing reaches the application.
  Execucao quarta = iniciar({L"--so-abrir"});
  EXPECT_EQ(quarta.p->esperar(10s), 0u);
  EXPECT_EQ(primeira.links().size(), 2u);
  EXPECT_FALSE(primeira.tem("levantada"));
  EXPECT_TRUE(primeira.p->janela(1s) != nullptr);
}

TEST_F(Instancias, JanelaFlutuanteCorreAoLadoSemMutexNemMarca) {
  Execucao flutuante = iniciar({L"--vexora-floating-chat=abc", L"--janela-flutuante-x"});
  ASSERT_TRUE(apoio::esperarAte([&] { return flutuante.tem("janela"); }));
  EXPECT_TRUE(flutuante.tem("papel flutuante"));
  EXPECT_TRUE(flutuante.tem("arg 0 --vexora-floating-chat=abc"));
  EXPECT_EQ(GetPropW(flutuante.p->janela(), propriedadeDaJanela), nullptr);

  // The floating process took no mutex: the next launch is the main one,
  // and links go to it, never to the floating window.
  Execucao primeira = principal();
  Execucao segunda = iniciar({L"vexora://atualizar"});
  EXPECT_EQ(segunda.p->esperar(10s), 0u);
  ASSERT_TRUE(apoio::esperarAte([&] { return !primeira.links().empty(); }));
  EXPECT_EQ(primeira.links(), std::vector<std::string>{"vexora://atualizar"});
  EXPECT_TRUE(flutuante.links().empty());
}

TEST_F(Instancias, SegundaEsperaAJanelaQueAindaNaoTemAMarca) {
  Execucao primeira = iniciar({}, {{L"VEXORA_PROVA_ATRASO_MS", L"700"}});
  ASSERT_TRUE(apoio::esperarAte([&] { return primeira.tem("papel principal"); }));
  Execucao segunda = iniciar({L"vexora://conversa/tarde"});
  EXPECT_EQ(segunda.p->esperar(10s), 0u);
  ASSERT_TRUE(apoio::esperarAte([&] { return !primeira.links().empty(); }));
  EXPECT_EQ(primeira.links(), std::vector<std::string>{"vexora://conversa/tarde"});
}

TEST_F(Instancias, JanelaDeOutroProgramaComAMarcaNaoRecebeOLink) {
  Execucao primeira = principal();
  const std::wstring registroDaImpostora = apoio::arquivoNovo(L"impostora");
  apoio::Processo impostora(apoio::aoLado(L"janela_de_prova.exe"), {L"--marcar", L"--registro=" + registroDaImpostora});
  ASSERT_TRUE(impostora.janela() != nullptr);
  // Seen from this test program, neither window runs its image.
  EXPECT_EQ(acharJanelaPrincipal(), nullptr);

  Execucao segunda = iniciar({L"vexora://conversa/verdadeira"});
  EXPECT_EQ(segunda.p->esperar(10s), 0u);
  ASSERT_TRUE(apoio::esperarAte([&] { return !primeira.links().empty(); }));
  EXPECT_EQ(primeira.links(), std::vector<std::string>{"vexora://conversa/verdadeira"});
  const auto l = apoio::linhas(registroDaImpostora);
  EXPECT_EQ(std::count(l.begin(), l.end(), "copydata"), 0);
}

TEST_F(Instancias, SemJanelaPrincipalASegundaDesisteEAcabaComZero) {
  // Someone holds the mutex but shows no main window.
  HANDLE m = CreateMutexW(nullptr, FALSE, nomeDoMutex);
  ASSERT_NE(m, nullptr);
  Execucao segunda = iniciar({L"vexora://conversa/perdido"});
  EXPECT_EQ(segunda.p->esperar(15s), 0u);
  EXPECT_TRUE(segunda.tem("papel segunda"));
  CloseHandle(m);
}

} // namespace
