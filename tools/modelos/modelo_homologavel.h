#pragma once

#include "tools/modelos/servidor_de_modelos.h"

#include <QString>
#include <optional>

namespace modelos {

// A model that does what the coding certification asks of it, read from the
// prompts it is sent, on the "chat", "anthropic" and "gemini" routes: two
// rounds of "vexora_sonda_code" ending in the final receipt, a marker echoed,
// a slow answer that never ends, the marker after "MARCADOR_FINAL=" while the
// prompt fits its window, "CONFIRMADO" and then the memorised code from the
// rebuilt history, a slow count kept going until the client leaves. Each
// switch spoils one thing.
class ModeloHomologavel {
public:
  struct Falhas {
    bool duasChamadasNaRodada1 = false;
    bool idRepetidoNaRodada2 = false;
    bool rodadaComoTexto = false;   // "2" instead of 2: still valid
    bool terminaAntesDoPrazo = false;
    bool confirmaEmMinusculas = false;
    bool perdeOMarcador = false;
    bool erroNaContagem = false;    // an error event instead of the count
  };

  Falhas falhas;
  // Prompts longer than this many characters lose their last line.
  qint64 janela = 1 << 30;
  // The wait between two pieces of a slow answer (scaled by the server).
  int passoLentoMs = 1000;

  // A coding tool's own file tools, as its model calls them.
  struct FerramentaDeArquivo {
    std::string nome, caminho, conteudo;
    // A tool that refuses relative paths (Qwen Code: "File path must be
    // absolute"): the file is named under the working folder the tool
    // states in its prompt.
    bool absoluto = false;
  };
  FerramentaDeArquivo escrita{"Write", "file_path", "content"};
  FerramentaDeArquivo leitura{"Read", "file_path", ""};
  // The slow count as a message that ends in a tool round and the count
  // going on in the next one, for a tool that shows a message only once it
  // is whole.
  bool contagemEmDuasMensagens = false;

  // Installs this model as the server's responder; the object must outlive
  // the server's use of it.
  void instalarEm(ServidorDeModelos &servidor);
  std::optional<Roteiro> responder(const PedidoGravado &pedido) const;
};

} // namespace modelos
