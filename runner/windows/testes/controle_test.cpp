/*
 * Runs the control channel, the screen observation and the input actions against a test window in
 * a process of its own. The window tests call abrir first, then ObserveForegroundWindow or
 * PerformAction without a recording layer, so the session's real pointer, keyboard and focus are
 * used. Effects are read back from the window's controls, from the pointer position or from the
 * log the window writes. Input reaches another process a little later, so the tests poll for its
 * effect. Another window that takes the foreground meanwhile would disturb them.
 */
#include "runner/windows/acoes.h"
#include "runner/windows/controle_aparelho.h"
#include "runner/windows/texto.h"

#include "apoio.h"
#include "registro_uia.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace vexora::win;
using namespace std::chrono_literals;

namespace {

// The result points into m and is valid only as long as m is. The key has to exist, since at()
// throws otherwise.
const std::string *texto(const Valor &m, const char *chave) {
  return m.como<Mapa>()->at(chave).como<std::string>();
}

// Under wine the stand-in counts its objects: every call releases all.
void nenhumObjetoVivo() {
  // A negative count means that no count is available, and then there is nothing to check.
  const long vivos = registro_uia::vivos();
  if (vivos >= 0) {
    EXPECT_EQ(vivos, 0) << "UI Automation objects left alive";
  }
}

TEST(CanalDoControle, EstadoFixoEMetodosDaTabela) {
  const auto estado = atenderControleAparelho("estado", Valor());
  ASSERT_TRUE(estado);
  EXPECT_EQ(*estado, Valor(Mapa{{"suportado", true},
                                {"ativo", true},
                                {"plataforma", "windows"},
                                {"mensagem", "UI Automation do Windows disponível. A porta do chat ainda "
                                             "decide cada uso."}}));
  // Two kinds of "no" are kept apart here: a known method that answers false, and an empty
  // optional for a method the channel does not have. The capital in "Estado" is enough for the
  // second.
  EXPECT_EQ(atenderControleAparelho("abrirConfiguracao", Valor()), Valor(false));
  EXPECT_FALSE(atenderControleAparelho("Estado", Valor()));
  EXPECT_FALSE(atenderControleAparelho("", Valor()));
  // An unknown action is still a known method, so a reply comes back and the refusal is inside it.
  const auto agir = atenderControleAparelho("agir", Valor(Mapa{{"acao", "nada"}}));
  ASSERT_TRUE(agir);
  EXPECT_EQ(agir->como<Mapa>()->at("ok"), Valor(false));
}

TEST(CanalDoControle, TiposAcionaveis) {
  for (int t : {50000, 50002, 50003, 50004, 50005, 50007, 50011, 50013, 50019})
    EXPECT_TRUE(IsActionableControlType(t)) << t;
  // 50018 and 50020 sit on either side of the accepted 50019, so the accepted types are a list and
  // not a range.
  for (int t : {0, 50001, 50006, 50020, 50033, 50018}) EXPECT_FALSE(IsActionableControlType(t)) << t;
}

// The test window in its own process, in front.
class JanelaDeProva : public testing::Test {
protected:
  void abrir(std::vector<std::wstring> args = {}) {
    args.push_back(L"--registro=" + registro);
    janelaProcesso = std::make_unique<apoio::Processo>(apoio::aoLado(L"janela_de_prova.exe"), args);
    janela = janelaProcesso->janela();
    ASSERT_NE(janela, nullptr);
    // Observation reads the foreground window and keys go to it, so a test must not go on before
    // this window is in front.
    ASSERT_TRUE(apoio::esperarAte([&] { return GetForegroundWindow() == janela; }, 5s))
        << "the test window did not come to the front";
    // Pointer moves of earlier tests can still be on their way from the X
    // server under wine: put the pointer on this window and wait until it
    // stays there, and until the window has nothing pending.
    RECT r;
    GetWindowRect(janela, &r);
    const POINT meio{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    SetCursorPos(meio.x, meio.y);
    POINT p{};
    ASSERT_TRUE(apoio::esperarAte([&] { return GetCursorPos(&p) && p.x == meio.x && p.y == meio.y; }, 5s));
    janelaProcesso->ocioso(5s);
  }
  void TearDown() override {
    // Also runs after a failed test, so no window stays in front to disturb the next one. The
    // pointer is null when abrir was not called.
    if (janelaProcesso) janelaProcesso->fechar();
  }

  // On a miss, what the window did log, to tell a lost event from a moved one.
  ::testing::AssertionResult anotou(const std::string &linha) {
    // Reads the whole log again on each poll and compares full lines. The log is not emptied
    // between steps, so a line already written earlier in the same test would match at once; wait
    // for one that is new.
    const bool achou = apoio::esperarAte(
        [&] {
          const auto l = apoio::linhas(registro);
          return std::find(l.begin(), l.end(), linha) != l.end();
        },
        10s);
    if (achou) return ::testing::AssertionSuccess();
    std::string todas;
    for (const std::string &l : apoio::linhas(registro)) todas += l + " | ";
    return ::testing::AssertionFailure() << "the window logged: " << todas;
  }
  HWND controle(int id) const { return GetDlgItem(janela, id); }
  std::wstring textoDe(int id) const {
    wchar_t t[256] = {};
    // GetWindowTextW does not read a control's text in another process, so the message is sent
    // directly. The timeout keeps a hung window from blocking the test, and the text then stays
    // empty.
    SendMessageTimeoutW(controle(id), WM_GETTEXT, 256, reinterpret_cast<LPARAM>(t), SMTO_ABORTIFHUNG, 2000,
                        nullptr);
    return t;
  }
  // In screen coordinates, as the actions expect them.
  POINT centro(int id) const {
    RECT r;
    GetWindowRect(controle(id), &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  static Mapa agir(Mapa args) { return PerformAction(Valor(std::move(args))); }

  // googletest builds a new fixture for each test, so each test gets its own log. Two calls of
  // abrir in one test share it.
  std::wstring registro = apoio::arquivoNovo(L"janela");
  std::unique_ptr<apoio::Processo> janelaProcesso;
  HWND janela = nullptr;
};

// The result points into obs, so keep the observation in a variable while using it. Null means
// that no element has this id, which the tests use to show that a control was left out.
const Mapa *elementoComId(const Mapa &obs, const std::string &id) {
  for (const Valor &e : *obs.at("elementos").como<Lista>())
    if (*e.como<Mapa>()->at("id").como<std::string>() == id) return e.como<Mapa>();
  return nullptr;
}

TEST_F(JanelaDeProva, ObservarLeAJanelaDaFrenteESeusControles) {
  abrir();
  const Mapa obs = ObserveForegroundWindow();
  EXPECT_EQ(obs.at("ativo"), Valor(true));
  EXPECT_EQ(obs.at("janela"), Valor("Janela de prova Vexora"));
  EXPECT_EQ(obs.at("processo"), Valor(int64_t(janelaProcesso->pid())));
  RECT r;
  GetWindowRect(janela, &r);
  EXPECT_EQ(obs.at("x"), Valor(int32_t(r.left)));
  EXPECT_EQ(obs.at("largura"), Valor(int32_t(r.right - r.left)));
  EXPECT_EQ(obs.at("truncado"), Valor(false));

  const Mapa *enviar = elementoComId(obs, "101");
  ASSERT_NE(enviar, nullptr);
  EXPECT_EQ(enviar->at("texto"), Valor("Enviar"));
  EXPECT_EQ(enviar->at("acionavel"), Valor(true));
  EXPECT_EQ(enviar->at("protegido"), Valor(false));
  // The reported id is the dialog control id as text, so "101" and controle(101) are the same
  // button and their rectangles can be compared.
  GetWindowRect(controle(101), &r);
  EXPECT_EQ(enviar->at("x"), Valor(int32_t(r.left)));
  EXPECT_EQ(enviar->at("altura"), Valor(int32_t(r.bottom - r.top)));

  // A password field: marked, its content never reported.
  const Mapa *senha = elementoComId(obs, "103");
  ASSERT_NE(senha, nullptr);
  EXPECT_EQ(senha->at("texto"), Valor("[campo protegido]"));
  EXPECT_EQ(senha->at("protegido"), Valor(true));
  for (const Valor &e : *obs.at("elementos").como<Lista>())
    EXPECT_EQ(texto(e, "texto")->find("segredo"), std::string::npos);

  ASSERT_NE(elementoComId(obs, "104"), nullptr);
  EXPECT_EQ(elementoComId(obs, "104")->at("texto"), Valor("Rótulo de prova"));
  EXPECT_EQ(elementoComId(obs, "104")->at("acionavel"), Valor(false));
  EXPECT_EQ(elementoComId(obs, "105"), nullptr) << "a hidden control was reported";
  EXPECT_EQ(elementoComId(obs, "106"), nullptr) << "a control without size was reported";
  ASSERT_NE(elementoComId(obs, "107"), nullptr); // no name, but a button
  EXPECT_EQ(texto(Valor(*elementoComId(obs, "109")), "texto")->size(), 180u);
}

TEST_F(JanelaDeProva, ObservarParaNoLimiteDeElementos) {
  // The limit is 140 elements. With 141 buttons the list is cut and marked; with exactly 140 it is
  // just as long but unmarked, because nothing was cut off.
  abrir({L"--muitos=141"});
  Mapa obs = ObserveForegroundWindow();
  EXPECT_EQ(obs.at("elementos").como<Lista>()->size(), 140u);
  EXPECT_EQ(obs.at("truncado"), Valor(true));
  nenhumObjetoVivo();
  // Without this the next abrir would start the second window while the first is still open, as
  // the old Processo goes away only after the new one is built.
  janelaProcesso->fechar();

  abrir({L"--muitos=140"});
  obs = ObserveForegroundWindow();
  EXPECT_EQ(obs.at("elementos").como<Lista>()->size(), 140u);
  EXPECT_EQ(obs.at("truncado"), Valor(false));

  // A slow tree: the walk stops when its time is up.
  uint64_t agora = 0;
  OpcoesDaObservacao lenta;
  lenta.orcamento.tempo = 1000ms;
  // Each look at the clock moves it on by 100 ms, so the budget of 1000 ms is used up after about
  // ten looks, with no real waiting.
  lenta.orcamento.relogio = [&] { return agora += 100; };
  obs = ObserveForegroundWindow(lenta);
  EXPECT_LT(obs.at("elementos").como<Lista>()->size(), 12u);
  EXPECT_EQ(obs.at("truncado"), Valor(true));
  nenhumObjetoVivo();
}

TEST_F(JanelaDeProva, SemUiAutomationAObservacaoVemSemElementos) {
  if (!apoio::sobWine()) GTEST_SKIP() << "the system's UI Automation cannot be taken away here";
  abrir();
  registro_uia::remover();
  const Mapa obs = ObserveForegroundWindow();
  // Registered again before the checks, so a failing one cannot leave the later tests without UI
  // Automation.
  registro_uia::registrar();
  EXPECT_EQ(obs.at("janela"), Valor("Janela de prova Vexora"));
  EXPECT_TRUE(obs.at("elementos").como<Lista>()->empty());
  EXPECT_EQ(obs.at("truncado"), Valor(false));
}

TEST_F(JanelaDeProva, EntradaMoveOPonteiroClicaEDigita) {
  abrir();
  const POINT e = centro(101);
  EXPECT_EQ(agir({{"acao", "mover"}, {"x", int32_t(e.x)}, {"y", int32_t(e.y)}})["ok"], Valor(true));
  // Under wine the pointer reaches the X server a moment later.
  POINT cursor{};
  EXPECT_TRUE(apoio::esperarAte([&] { return GetCursorPos(&cursor) && cursor.x == e.x && cursor.y == e.y; }, 3s))
      << cursor.x << "," << cursor.y;

  EXPECT_EQ(agir({{"acao", "clicar"}, {"x", int32_t(e.x)}, {"y", int32_t(e.y)}})["ok"], Valor(true));
  EXPECT_TRUE(anotou("clique 101"));

  const POINT campo = centro(102);
  EXPECT_EQ(agir({{"acao", "clicar"}, {"x", int32_t(campo.x)}, {"y", int32_t(campo.y)}})["ok"], Valor(true));
  // The click is handled in the other process, and text typed before the field has the focus would
  // go elsewhere. GetFocus sees only the caller's own thread, hence the query by thread id.
  ASSERT_TRUE(apoio::esperarAte([&] {
    GUITHREADINFO g{};
    // GetGUIThreadInfo fails unless the structure carries its size.
    g.cbSize = sizeof g;
    GetGUIThreadInfo(GetWindowThreadProcessId(janela, nullptr), &g);
    return g.hwndFocus == controle(102);
  })) << "the field did not take the focus";
  EXPECT_EQ(agir({{"acao", "digitar"}, {"texto", "Olá, ção"}})["ok"], Valor(true));
  EXPECT_TRUE(apoio::esperarAte([&] { return textoDe(102) == L"Ol\u00e1, \u00e7\u00e3o"; }))
      << utf8Tolerante(textoDe(102));
  // Takes away just the final "o", which shows that the key arrived once.
  EXPECT_EQ(agir({{"acao", "tecla"}, {"tecla", "BACKSPACE"}})["ok"], Valor(true));
  EXPECT_TRUE(apoio::esperarAte([&] { return textoDe(102) == L"Ol\u00e1, \u00e7\u00e3"; }))
      << utf8Tolerante(textoDe(102));
}

TEST_F(JanelaDeProva, RodaEArrastoChegamAJanela) {
  abrir();
  RECT r;
  GetClientRect(janela, &r);
  // Points inside the window. The actions need them in screen coordinates, while the window logs
  // client coordinates, so the lines below expect 400,150 and 500,200 wherever the window stands.
  POINT a{400, 150}, b{500, 200};
  ClientToScreen(janela, &a);
  ClientToScreen(janela, &b);
  EXPECT_EQ(agir({{"acao", "mover"}, {"x", int32_t(a.x)}, {"y", int32_t(a.y)}})["ok"], Valor(true));
  // Below 120, so taken as notches: 2 * 120 = 240.
  EXPECT_EQ(agir({{"acao", "rolar"}, {"delta", 2}})["ok"], Valor(true));
  EXPECT_TRUE(anotou("roda 240"));
  EXPECT_EQ(agir({{"acao", "arrastar"}, {"x", int32_t(a.x)}, {"y", int32_t(a.y)}, {"x2", int32_t(b.x)},
                  {"y2", int32_t(b.y)}, {"duracao_ms", 100}})["ok"],
            Valor(true));
  EXPECT_TRUE(anotou("desce 400,150"));
  EXPECT_TRUE(anotou("sobe 500,200"));
}

TEST_F(JanelaDeProva, ClicarTextoPrefereONomeIgual) {
  abrir();
  // "Enviar depois" comes first in the tree; "ENVIAR" is the button's name
  // in another case, and wins.
  EXPECT_EQ(agir({{"acao", "clicar_texto"}, {"texto", "ENVIAR"}})["ok"], Valor(true));
  EXPECT_TRUE(anotou("clique 101"));
  RECT r;
  GetWindowRect(controle(101), &r);
  // At the point UI Automation gave.
  POINT cursor{};
  // Three pixels in from the corner is far from the centre, so this shows which of the two points
  // was used.
  EXPECT_TRUE(apoio::esperarAte(
      [&] { return GetCursorPos(&cursor) && cursor.x == r.left + 3 && cursor.y == r.top + 3; }, 3s))
      << cursor.x << "," << cursor.y;

  // Only part of a name: the first such control, at its centre.
  EXPECT_EQ(agir({{"acao", "clicar_texto"}, {"texto", "depois"}})["ok"], Valor(true));
  EXPECT_TRUE(anotou("clique 108"));
  // A password field is never a target, whatever it holds.
  EXPECT_EQ(agir({{"acao", "clicar_texto"}, {"texto", "segredo"}})["ok"], Valor(false));
  EXPECT_EQ(agir({{"acao", "clicar_texto"}, {"texto", ""}})["ok"], Valor(false));
  nenhumObjetoVivo();
}

TEST_F(JanelaDeProva, FocarJanelaPeloTitulo) {
  abrir();
  // A window of this process, in front, whose title contains the test
  // window's whole title.
  HWND copia = CreateWindowExW(0, L"STATIC", L"Janela de prova Vexora (C\u00d3PIA)", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                               0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  // Being in front, this window is the likelier one to be found first, so a search that took the
  // first partial match would pick it.
  SetForegroundWindow(copia);
  ASSERT_TRUE(apoio::esperarAte([&] { return GetForegroundWindow() == copia; }, 5s));
  // The title that equals the text wins over the earlier window that only
  // contains it.
  EXPECT_EQ(agir({{"acao", "focar_janela"}, {"texto", "janela de PROVA vexora"}})["ok"], Valor(true));
  EXPECT_TRUE(apoio::esperarAte([&] { return GetForegroundWindow() == janela; }, 5s));
  // The title holds the word in capitals, so case is ignored for accented letters too.
  EXPECT_EQ(agir({{"acao", "focar_janela"}, {"texto", "(cópia)"}})["ok"], Valor(true));
  EXPECT_TRUE(apoio::esperarAte([&] { return GetForegroundWindow() == copia; }, 5s));
  EXPECT_EQ(agir({{"acao", "focar_janela"}, {"texto", "nenhuma janela assim"}})["ok"], Valor(false));
  EXPECT_EQ(agir({{"acao", "focar_janela"}})["ok"], Valor(false));
  // Removed at the end, or its title would still match in later searches.
  DestroyWindow(copia);
}

} // namespace
