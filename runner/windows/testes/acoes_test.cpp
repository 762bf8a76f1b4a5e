/*
 * Checks which Win32 input an action map turns into, without touching the real desktop. Each test
 * builds a Gravador, which hands the map to PerformAction together with an EntradaDoSistema made
 * of recording lambdas. The tests then compare the order of calls, the batching, the event flags
 * and the pauses. For a refused action they check how far it got, often that nothing was recorded.
 * Records pile up over the calls made on one Gravador, so a case that needs a clean record makes a
 * new one.
 */
#include "runner/windows/acoes.h"
#include "runner/windows/controle_aparelho.h"

#include <gtest/gtest.h>

using namespace vexora::win;
using namespace std::chrono_literals;

namespace {

// Records what the actions ask of Windows, and answers as told.
struct Gravador {
  std::vector<std::string> passos;
  // The events of successive batches run together here; where one batch ended and the next began
  // shows only in passos.
  std::vector<INPUT> eventos;
  bool aceitar = true;
  bool cursorOk = true;
  // Valid coordinates can be negative here. Left and top belong to the screen, while right and
  // bottom lie just outside it, so y = 1079 is the last row.
  RECT tela{-1920, -200, 1920, 1080}; // a monitor left of the primary one

  // The lambdas hold this, so the Gravador has to outlive the returned object and stay where it
  // is.
  EntradaDoSistema entrada() {
    EntradaDoSistema e;
    e.enviar = [this](const std::vector<INPUT> &lote) {
      passos.push_back("lote " + std::to_string(lote.size()));
      eventos.insert(eventos.end(), lote.begin(), lote.end());
      // SendInput reports how many events it inserted. A refusal is played as one short, so a
      // batch of 2 answers 1 and a batch of 1 answers 0.
      return aceitar ? UINT(lote.size()) : UINT(lote.size() - 1);
    };
    e.posicionarCursor = [this](int x, int y) {
      passos.push_back("cursor " + std::to_string(x) + "," + std::to_string(y));
      return cursorOk;
    };
    // Records the pause and returns at once, so the drag of several seconds costs the test no
    // time.
    e.pausar = [this](std::chrono::milliseconds ms) { passos.push_back("pausa " + std::to_string(ms.count())); };
    e.telaVirtual = [this] { return tela; };
    return e;
  }

  Mapa agir(Mapa args) { return PerformAction(Valor(std::move(args)), entrada()); }
  bool ok(Mapa args) { return *agir(std::move(args))["ok"].como<bool>(); }
};

// Writes keyboard events as short text, v for a press and ^ for a release, then the virtual key in
// hex: releasing 0x1B gives "^1B". It reads the ki member of the INPUT union, so it suits keyboard
// events only.
std::vector<std::string> teclas(const std::vector<INPUT> &eventos) {
  std::vector<std::string> r;
  for (const INPUT &i : eventos) {
    char t[32];
    std::snprintf(t, sizeof t, "%s%02X", i.ki.dwFlags & KEYEVENTF_KEYUP ? "^" : "v", unsigned(i.ki.wVk));
    r.push_back(t);
  }
  return r;
}

TEST(NomesDeTeclas, TabelaDoWindows) {
  // Case is ignored, but spaces are not trimmed. Function keys are read as a number from 1 to 12,
  // so "f012" is 0x70 + 11 = 0x7B, while 0, 13 and a number too long for an integer give 0. A lone
  // "f" is the letter.
  const struct {
    const char *nome;
    WORD vk;
  } casos[] = {
      {"a", 0x41}, {"Z", 0x5A},      {"0", 0x30},        {"9", 0x39},        {"f1", 0x70},
      {"F5", 0x74}, {"f012", 0x7B},  {"f13", 0},         {"f0", 0},          {"f", 0x46},
      {"f1x", 0},   {"f99999999999", 0}, {"CTRL", 0x11}, {"control", 0x11},  {"shift", 0x10},
      {"alt", 0x12}, {"Windows", 0x5B}, {"return", 0x0D}, {"esc", 0x1B},     {"del", 0x2E},
      {"espaco", 0x20}, {"esquerda", 0x25}, {"cima", 0x26}, {"baixo", 0x28}, {"direita", 0x27},
      {"inicio", 0x24}, {"FIM", 0x23}, {"pageup", 0x21},   {"PageDown", 0x22}, {"backspace", 0x08},
      {"", 0},      {".", 0},         {"é", 0},           {"ctrl ", 0},
  };
  for (const auto &c : casos) EXPECT_EQ(KeyCodeFromName(c.nome), c.vk) << c.nome;
}

TEST(Acoes, AtalhoApertaEmOrdemESoltaAoContrario) {
  Gravador g;
  // The 7 is not text and is skipped without refusing the shortcut. Three keys remain, which makes
  // three presses and three releases in a single batch of 6.
  EXPECT_TRUE(g.ok({{"acao", "atalho"}, {"teclas", Lista{"ctrl", "shift", 7, "esc"}}}));
  EXPECT_EQ(teclas(g.eventos), (std::vector<std::string>{"v11", "v10", "v1B", "^1B", "^10", "^11"}));
  EXPECT_EQ(g.passos, std::vector<std::string>{"lote 6"});

  // Refused before anything is sent.
  Gravador r;
  // Unlike the 7 above, a text that names no key refuses the whole shortcut, even though ctrl is
  // valid.
  EXPECT_FALSE(r.ok({{"acao", "atalho"}, {"teclas", Lista{"ctrl", "nada"}}}));
  // Nine keys are one too many; the eight further down still pass.
  EXPECT_FALSE(r.ok({{"acao", "atalho"}, {"teclas", Lista{"a", "b", "c", "d", "e", "f", "g", "h", "i"}}}));
  EXPECT_FALSE(r.ok({{"acao", "atalho"}, {"teclas", "ctrl"}}));
  EXPECT_FALSE(r.ok({{"acao", "atalho"}}));
  EXPECT_FALSE(r.ok({{"acao", "tecla"}, {"tecla", "f13"}}));
  EXPECT_FALSE(r.ok({{"acao", "tecla"}}));
  EXPECT_TRUE(r.passos.empty());
  EXPECT_TRUE(r.ok({{"acao", "atalho"}, {"teclas", Lista{"a", "b", "c", "d", "e", "f", "g", "h"}}}));
  EXPECT_TRUE(r.ok({{"acao", "tecla"}, {"tecla", "ENTER"}}));

  // Fewer events inserted than sent: refused.
  Gravador parcial;
  parcial.aceitar = false;
  EXPECT_FALSE(parcial.ok({{"acao", "tecla"}, {"tecla", "f5"}}));
}

TEST(Acoes, AtalhosDoTelefoneIgnoramArgumentos) {
  const struct {
    const char *acao;
    std::vector<std::string> esperado;
  } casos[] = {
      {"voltar", {"v12", "v25", "^25", "^12"}},
      {"inicio", {"v5B", "^5B"}},
      {"recentes", {"v12", "v09", "^09", "^12"}},
  };
  for (const auto &c : casos) {
    Gravador g;
    // The stray key arguments must change nothing: these actions send fixed combinations, such as
    // Alt with Left for "voltar".
    EXPECT_TRUE(g.ok({{"acao", c.acao}, {"teclas", Lista{"x"}}, {"tecla", "y"}})) << c.acao;
    EXPECT_EQ(teclas(g.eventos), c.esperado) << c.acao;
  }
}

TEST(Acoes, DigitarMandaCadaUnidadeUtf16ApertadaESolta) {
  Gravador g;
  EXPECT_TRUE(g.ok({{"acao", "digitar"}, {"texto", "aéçb"}}));
  // Four UTF-16 units, each pressed and released, make 8 events. Counting the text's 6 UTF-8 bytes
  // instead would give 12.
  ASSERT_EQ(g.eventos.size(), 8u);
  const wchar_t esperado[] = L"a\u00e9\u00e7b";
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(g.eventos[i].ki.wVk, 0);
    EXPECT_EQ(g.eventos[i].ki.wScan, WORD(esperado[i / 2]));
    EXPECT_EQ(g.eventos[i].ki.dwFlags, DWORD(KEYEVENTF_UNICODE | (i % 2 ? KEYEVENTF_KEYUP : 0)));
  }
  EXPECT_EQ(g.passos, std::vector<std::string>{"lote 8"}); // one batch

  Gravador emoji;
  EXPECT_TRUE(emoji.ok({{"acao", "digitar"}, {"texto", "😀"}}));
  EXPECT_EQ(emoji.eventos.size(), 4u); // two surrogate units

  Gravador vazio;
  EXPECT_TRUE(vazio.ok({{"acao", "digitar"}, {"texto", ""}}));
  EXPECT_TRUE(vazio.passos.empty());
  // Missing text, or text that is not UTF-8, is not typed and not "done".
  EXPECT_FALSE(vazio.ok({{"acao", "digitar"}}));
  EXPECT_FALSE(vazio.ok({{"acao", "digitar"}, {"texto", "\xc3"}}));
  EXPECT_TRUE(vazio.passos.empty());
}

TEST(Acoes, CliqueDentroDaTelaVirtualComNegativosValidos) {
  Gravador g;
  // The large y is 2^32 + 20. It is cut to its low 32 bits, which is why the cursor is expected at
  // 20.
  EXPECT_TRUE(g.ok({{"acao", "clicar"}, {"x", -100}, {"y", int64_t(0x100000014)}, {"botao", "direito"}}));
  ASSERT_EQ(g.eventos.size(), 2u);
  EXPECT_EQ(g.passos, (std::vector<std::string>{"cursor -100,20", "lote 2"}));
  EXPECT_EQ(g.eventos[0].mi.dwFlags, DWORD(MOUSEEVENTF_RIGHTDOWN));
  EXPECT_EQ(g.eventos[1].mi.dwFlags, DWORD(MOUSEEVENTF_RIGHTUP));

  Gravador esquerdo;
  // Fractions are cut toward zero, so 10.9 becomes 10 and -0.5 becomes 0. The button name is
  // matched by exact case, and "Direito" falls back to the left button.
  EXPECT_TRUE(esquerdo.ok({{"acao", "clicar"}, {"x", 10.9}, {"y", -0.5}, {"botao", "Direito"}}));
  EXPECT_EQ(esquerdo.passos.front(), "cursor 10,0");
  EXPECT_EQ(esquerdo.eventos[0].mi.dwFlags, DWORD(MOUSEEVENTF_LEFTDOWN));

  Gravador recusa;
  EXPECT_FALSE(recusa.ok({{"acao", "clicar"}, {"x", 10}}));                      // no y
  EXPECT_FALSE(recusa.ok({{"acao", "clicar"}, {"x", "10"}, {"y", 10}}));         // not a number
  EXPECT_FALSE(recusa.ok({{"acao", "clicar"}, {"x", -1921}, {"y", 10}}));        // left of every monitor
  EXPECT_FALSE(recusa.ok({{"acao", "clicar"}, {"x", 10}, {"y", 1080}}));         // below
  EXPECT_FALSE(recusa.ok({{"acao", "duplo_clique"}, {"y", 10}}));
  EXPECT_FALSE(recusa.ok({{"acao", "mover"}, {"x", 5}}));
  EXPECT_TRUE(recusa.passos.empty()) << "the cursor moved for a refused action";

  Gravador semCursor;
  semCursor.cursorOk = false;
  // When the cursor cannot be placed no button event may follow, or the click would land wherever
  // the pointer happened to be.
  EXPECT_FALSE(semCursor.ok({{"acao", "clicar"}, {"x", 1}, {"y", 1}}));
  EXPECT_EQ(semCursor.passos, std::vector<std::string>{"cursor 1,1"});
}

TEST(Acoes, DuploCliqueEsperaEntreOsDois) {
  Gravador g;
  EXPECT_TRUE(g.ok({{"acao", "duplo_clique"}, {"x", 3}, {"y", 4}}));
  // The cursor is placed again before the second click, so a pointer that drifted during the pause
  // does not split the pair.
  EXPECT_EQ(g.passos, (std::vector<std::string>{"cursor 3,4", "lote 2", "pausa 110", "cursor 3,4", "lote 2"}));
  Gravador recusado;
  recusado.aceitar = false;
  EXPECT_FALSE(recusado.ok({{"acao", "duplo_clique"}, {"x", 3}, {"y", 4}}));
  // A refused first click ends the action, with no pause and no second try.
  EXPECT_EQ(recusado.passos, (std::vector<std::string>{"cursor 3,4", "lote 2"}));
}

TEST(Acoes, ArrastarPassaPorVintePontosNoTempoLimitado) {
  Gravador g;
  EXPECT_TRUE(g.ok({{"acao", "arrastar"}, {"x", 0}, {"y", 0}, {"x2", -39}, {"y2", 100}, {"duracao_ms", 50}}));
  // One cursor move, one press, 20 steps of a move and a pause, and one release: 43 entries.
  ASSERT_EQ(g.passos.size(), 1u + 1 + 40 + 1);
  EXPECT_EQ(g.passos[0], "cursor 0,0");
  EXPECT_EQ(g.passos[1], "lote 1");
  EXPECT_EQ(g.passos[2], "cursor -1,5"); // -39 * 1 / 20 truncates toward zero
  EXPECT_EQ(g.passos[3], "pausa 5");     // 100 ms at least, in 20 steps
  // Step k moves at index 2k, so the twentieth is at 40 and lands exactly on the end point. Its
  // pause and the release follow.
  EXPECT_EQ(g.passos[40], "cursor -39,100");
  EXPECT_EQ(g.passos.back(), "lote 1");
  EXPECT_EQ(g.eventos.front().mi.dwFlags, DWORD(MOUSEEVENTF_LEFTDOWN));
  EXPECT_EQ(g.eventos.back().mi.dwFlags, DWORD(MOUSEEVENTF_LEFTUP));

  Gravador longo;
  EXPECT_TRUE(longo.ok({{"acao", "arrastar"}, {"x", 0}, {"y", 0}, {"x2", 1}, {"y2", 1}, {"duracao_ms", 9000}}));
  // The duration is capped as well: 20 pauses of 250 ms are 5000 ms, not the 9000 asked for.
  EXPECT_EQ(longo.passos[3], "pausa 250");

  // A refused press still lets the button go, and sends no moves.
  Gravador recusado;
  recusado.aceitar = false;
  EXPECT_FALSE(recusado.ok({{"acao", "arrastar"}, {"x", 0}, {"y", 0}, {"x2", 5}, {"y2", 5}}));
  EXPECT_EQ(recusado.passos, (std::vector<std::string>{"cursor 0,0", "lote 1", "lote 1"}));

  Gravador semFim;
  EXPECT_FALSE(semFim.ok({{"acao", "arrastar"}, {"x", 0}, {"y", 0}, {"x2", 5}}));
  EXPECT_TRUE(semFim.passos.empty());
}

TEST(Acoes, RolarEmEntalhesOuUnidades) {
  const struct {
    Valor delta;
    int32_t esperado;
  } casos[] = {{Valor(), -360}, {Valor(1), 120}, {Valor(-119), -14280}, {Valor(120), 120},
               {Valor(240), 240}, {Valor("x"), -360}, {Valor(2.7), 240}};
  // A delta below 120 in size counts as notches and is multiplied by 120, so -119 gives -14280.
  // From 120 on it is taken as wheel units. Without a usable number the wheel turns by -360, and
  // 2.7 is cut to 2 notches.
  for (const auto &c : casos) {
    Gravador g;
    Mapa args{{"acao", "rolar"}};
    if (!c.delta.nulo()) args["delta"] = c.delta;
    EXPECT_TRUE(g.ok(args));
    ASSERT_EQ(g.eventos.size(), 1u);
    EXPECT_EQ(g.eventos[0].mi.dwFlags, DWORD(MOUSEEVENTF_WHEEL));
    // mouseData is unsigned, so the cast is what brings a downward turn back as a negative number.
    EXPECT_EQ(int32_t(g.eventos[0].mi.mouseData), c.esperado);
  }
}

TEST(Acoes, RespostaNomeiaAAcaoComoRecebida) {
  Gravador g;
  Mapa r = g.agir({{"acao", "tecla"}, {"tecla", "a"}});
  EXPECT_EQ(*r["mensagem"].como<std::string>(), "Ação tecla executada no Windows. Observe novamente para conferir.");
  for (const char *acao : {"", "Clicar", "apagar_tudo"}) {
    // The coordinates are valid, so the refusal comes from the action name alone; "Clicar" fails
    // because of its capital.
    r = g.agir({{"acao", acao}, {"x", 1}, {"y", 1}});
    EXPECT_FALSE(*r["ok"].como<bool>());
    EXPECT_EQ(*r["mensagem"].como<std::string>(),
              std::string("O Windows recusou ") + acao +
                  ". Confira o alvo; janelas elevadas e a tela segura do sistema não aceitam entrada do Vexora.");
  }
  // Arguments that are not a map count as none.
  r = PerformAction(Valor(Lista{"acao", "tecla"}), g.entrada());
  EXPECT_EQ(*r["mensagem"].como<std::string>(), mensagemDaAcao("", false));
}

} // namespace
