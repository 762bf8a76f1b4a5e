#pragma once

#include "llm/llm_event.h"

#include <QString>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Collects the streamed fragments of tool calls of one answer, per index, and
// turns them into finished calls when the answer ends. The writing progress
// of a file-writing call is kept as running counts, so a long streamed
// argument costs time in proportion to its length, not to its square.
class MontadorDeChamadas {
public:
  struct Progresso {
    QString arquivo;
    QString ferramenta;
    int linhas = 0;
  };

  // One call's arguments and all of them together are capped (the stream's
  // ceilings): past either, `pedaco` throws LlmException.
  MontadorDeChamadas();
  static constexpr size_t kMaximoDeChamadas = 1024;

  void pedaco(int indice, const std::optional<std::string> &id, const std::optional<std::string> &nome,
              const std::optional<std::string> &argumentos);
  std::optional<Progresso> progresso(int indice);
  std::vector<PedidoFerramenta> fechar();

  class _Parcial {
  public:
    std::string id;
    std::string nome;
    std::string buffer;

    PedidoFerramenta montar(const QString &indice) const;

  private:
    friend class MontadorDeChamadas;
    // Counted so far: where "conteudo" begins, how many escaped line breaks
    // follow it, and up to where the buffer has been looked at.
    size_t _buscaConteudo = 0;
    std::optional<size_t> _conteudo;
    size_t _contados = 0;
    int _linhas = 0;
    // The "caminho" value once complete, and the scan state until then.
    std::optional<std::string> _caminho;
    size_t _buscaCaminho = 0;
    size_t _candidato = std::string::npos;
    size_t _cursor = 0;
    size_t _inicioValor = 0;
    int _fase = 0;
    void _avancar();
  };

private:
  std::map<int, _Parcial> _parciais;
  size_t _tetoPorChamada;
  size_t _tetoTotal;
  size_t _total = 0;
};
