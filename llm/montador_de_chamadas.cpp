/*
 * Joins the streamed fragments of tool calls, kept per index in _parciais, and parses the joined
 * text only when the answer ends. The reader calls pedaco for each fragment, may then ask
 * progresso how a file write is going, and calls fechar once the stream is over. Progress is read
 * from the raw, still incomplete JSON by _avancar, which resumes from offsets saved in the
 * _Parcial; they stay valid because the buffer is only appended to.
 */
#include "llm/montador_de_chamadas.h"

#include "llm/http.h"

#include <algorithm>

static const std::string kConteudo = "\"conteudo\"";
static const std::string kCaminho = "\"caminho\"";

MontadorDeChamadas::MontadorDeChamadas()
    : _tetoPorChamada(tetosDoFluxo().argumentos), _tetoTotal(tetosDoFluxo().resposta) {}

static LlmException argumentosGrandesDemais(const std::string &nome, size_t teto) {
  const QString n = QString::fromStdString(nome.substr(0, 80)).trimmed();
  return LlmException((n.isEmpty() ? QStringLiteral("Uma chamada de ferramenta")
                                   : QStringLiteral("A chamada da ferramenta “") + n + QStringLiteral("”")) +
                      QStringLiteral(" passou de %1 de argumentos; a resposta foi interrompida.")
                          .arg(tamanhoLegivel(qint64(teto))));
}

void MontadorDeChamadas::pedaco(int indice, const std::optional<std::string> &id,
                                const std::optional<std::string> &nome,
                                const std::optional<std::string> &argumentos) {
  // The limit stops new indexes only: with 1024 calls open, further fragments for one of them
  // still pass, while a 1025th index throws.
  if (_parciais.size() >= kMaximoDeChamadas && !_parciais.count(indice))
    throw LlmException(QStringLiteral("A resposta pediu mais de %1 chamadas de ferramenta; foi interrompida.")
                           .arg(kMaximoDeChamadas));
  _Parcial &p = _parciais[indice];
  if (id && !id->empty()) p.id = *id;
  // The id and the name replace what was there, whereas arguments are appended; an absent or empty
  // name leaves the earlier one in place.
  if (nome && !nome->empty()) p.nome = *nome;
  if (argumentos && !argumentos->empty()) {
    // Both checks run before the append, so no buffer grows past its ceiling; landing exactly on
    // it is allowed.
    if (p.buffer.size() + argumentos->size() > _tetoPorChamada) throw argumentosGrandesDemais(p.nome, _tetoPorChamada);
    if (_total + argumentos->size() > _tetoTotal)
      throw LlmException(QStringLiteral("As chamadas de ferramenta desta resposta passaram de %1 de argumentos; a "
                                        "resposta foi interrompida.")
                             .arg(tamanhoLegivel(qint64(_tetoTotal))));
    p.buffer += *argumentos;
    _total += argumentos->size();
  }
}

static bool espaco(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Looks only at what arrived since the last call; the answers are those of a
// scan over the whole buffer.
void MontadorDeChamadas::_Parcial::_avancar() {
  const std::string &b = buffer;
  if (!_conteudo) {
    const size_t desde = _buscaConteudo;
    const size_t achou = b.find(kConteudo, desde);
    if (achou != std::string::npos) {
      _conteudo = achou;
      _contados = achou;
    } else if (b.size() >= kConteudo.size()) {
      // The key may be split between two fragments, so the next search backs up by its length less
      // one: with 100 bytes and a 10-byte key it starts at 91.
      _buscaConteudo = b.size() - kConteudo.size() + 1;
    }
  }
  if (_conteudo) {
    // A pair starting at the last byte is not complete yet.
    size_t i = _contados;
    for (; i + 1 < b.size(); ++i)
      if (b[i] == '\\' && b[i + 1] == 'n') ++_linhas, ++i;
    // When the text ends in a lone backslash, i stops on it and the next call pairs it with the
    // byte that follows.
    _contados = std::max(_contados, std::min(i, b.size()));
  }
  while (!_caminho) {
    if (_candidato == std::string::npos) {
      const size_t achou = b.find(kCaminho, _buscaCaminho);
      if (achou == std::string::npos) {
        if (b.size() >= kCaminho.size()) _buscaCaminho = b.size() - kCaminho.size() + 1;
        return;
      }
      _candidato = achou;
      _cursor = achou + kCaminho.size();
      _fase = 0;
    }
    // Phases: 0 spaces before ':', 1 spaces before the opening quote, 2
    // inside the value (which starts at _inicioValor).
    bool falhou = false;
    while (_cursor < b.size() && !falhou && !_caminho) {
      const char c = b[_cursor];
      if (_fase == 0) {
        if (espaco(c)) ++_cursor;
        else if (c == ':') ++_cursor, _fase = 1;
        else falhou = true;
      } else if (_fase == 1) {
        if (espaco(c)) ++_cursor;
        else if (c == '"') ++_cursor, _fase = 2, _inicioValor = _cursor;
        else falhou = true;
      } else {
        const size_t fecha = b.find('"', _cursor);
        // No closing quote yet: the next call searches just the new bytes, while _inicioValor
        // still marks where the value began.
        if (fecha == std::string::npos) _cursor = b.size();
        else _caminho = b.substr(_inicioValor, fecha - _inicioValor);
      }
    }
    // Without a failure the text merely ran out, so candidate, cursor and phase stay for the next
    // call. A failure means the key was not followed by a colon and a quote, and the search
    // resumes one byte past its start.
    if (_caminho || !falhou) return;
    _buscaCaminho = _candidato + 1;
    _candidato = std::string::npos;
  }
}

std::optional<MontadorDeChamadas::Progresso> MontadorDeChamadas::progresso(int indice) {
  auto it = _parciais.find(indice);
  if (it == _parciais.end()) return std::nullopt;
  _Parcial &p = it->second;
  // Text received before the name is still counted later, since the first scan begins at offset 0.
  if (p.nome != "escrever_arquivo" && p.nome != "editar_arquivo") return std::nullopt;
  p._avancar();
  QString arquivo;
  if (p._caminho && !p._caminho->empty()) {
    const std::string &c = *p._caminho;
    const size_t corte = c.find_last_of("/\\");
    arquivo = QString::fromStdString(corte == std::string::npos ? c : c.substr(corte + 1));
  }
  return Progresso{arquivo, QString::fromStdString(p.nome), p._linhas};
}

std::vector<PedidoFerramenta> MontadorDeChamadas::fechar() {
  std::vector<PedidoFerramenta> chamadas;
  // The map yields the calls by ascending index, whatever order their fragments came in; one that
  // never got a name is dropped.
  for (const auto &[indice, parcial] : _parciais)
    if (!parcial.nome.empty()) chamadas.push_back(parcial.montar(QString::number(indice)));
  _parciais.clear();
  _total = 0;
  return chamadas;
}

static std::string aparado(const std::string &s) {
  size_t a = 0, z = s.size();
  while (a < z && espaco(s[a])) ++a;
  while (z > a && espaco(s[z - 1])) --z;
  return s.substr(a, z - a);
}

PedidoFerramenta MontadorDeChamadas::_Parcial::montar(const QString &indice) const {
  PedidoFerramenta p;
  p.nome = QString::fromStdString(nome);
  // A call without an id gets one from its name and index, such as "editar_arquivo_2", which is
  // distinct from that of another call to the same tool.
  p.id = id.empty() ? p.nome + u'_' + indice : QString::fromStdString(id);
  const std::string texto = aparado(buffer);
  if (texto.empty()) return p;
  Json j = Json::parse(texto, nullptr, false);
  // The parse does not throw here: broken text, and valid JSON that is not an object, such as [1],
  // is kept raw and flagged.
  if (!j.is_discarded() && j.is_object()) {
    p.argumentos = std::move(j);
  } else {
    p.argumentosInvalidos = true;
    p.argumentosBrutos = QString::fromStdString(texto);
  }
  return p;
}
