/*
 * Reads the metadata at the start of a GGUF model file and works out the layer count and the cache
 * bytes each context token costs. The path is ler, lerAgora, lerMetadados and _lerCabecalho, then
 * calcularKvPorToken over the resulting map. The read helpers share one buffer and cursor over the
 * open file, so values must be consumed strictly in file order. Damage found on the way is thrown
 * as FalhaDoGguf and becomes an empty result in lerMetadados.
 */
#include "ia_local/leitor_gguf.h"

#include "data/base/numeros.h"

#include <QCoroFuture>
#include <QtConcurrent>
#include <QtEndian>
#include <limits>
#include <stdexcept>

namespace {

// Thrown by the read helpers and caught in lerMetadados, so it does not leave this reader.
struct FalhaDoGguf : std::runtime_error {
  using std::runtime_error::runtime_error;
};

constexpr quint32 tipoTexto = 8;
constexpr quint32 tipoLista = 9;

// The size of a fixed-size type, 0 for texts, arrays and unknown types.
qint64 tamanhoFixo(quint32 tipo) {
  // These sizes must match the bytes _valor consumes for the same tags, because skipped lists
  // advance by them.
  switch (tipo) {
  case 0: case 1: case 7: return 1;
  case 2: case 3: return 2;
  case 4: case 5: case 6: return 4;
  case 10: case 11: case 12: return 8;
  default: return 0;
  }
}

// The fewest bytes one element of the type takes in the file.
qint64 tamanhoMinimo(quint32 tipo) {
  // A text starts with its 8-byte length; a list starts with a 4-byte element type and an 8-byte
  // count.
  if (tipo == tipoTexto) return 8;
  if (tipo == tipoLista) return 12;
  return tamanhoFixo(tipo);
}

// A number of the metadata (a value or a kept element), reals truncated.
template <typename V> std::optional<qint64> numero(const V &v) {
  if (const auto *i = std::get_if<qint64>(&v)) return *i;
  if (const auto *r = std::get_if<double>(&v)) {
    if (!std::isfinite(*r)) return std::nullopt;
    return numeros::truncar(*r);
  }
  // Bools, texts, lists and empty values are not numbers.
  return std::nullopt;
}

// A block count past this is a damaged header, not a model.
constexpr qint64 camadasNoMaximo = 1 << 20;

} // namespace

// Adds up the cache of the layers that keep the full context. With 32 layers, embedding_length
// 4096, 32 heads and 8 key/value heads, a head is 4096 / 32 = 128 long, so porCabeca is (128 +
// 128) * 2 = 512, a layer costs 8 * 512 = 4096 and the model 131072 bytes per token.
std::optional<qint64> calcularKvPorToken(const QString &arquitetura, const MetadadosGguf &metadados) {
  const auto valor = [&](const char *nome) -> const ValorGguf * {
    const auto it = metadados.constFind(arquitetura + QLatin1Char('.') + QLatin1String(nome));
    return it == metadados.constEnd() ? nullptr : &it.value();
  };
  const auto num = [&](const char *nome) -> std::optional<qint64> {
    const ValorGguf *v = valor(nome);
    return v ? numero(*v) : std::nullopt;
  };
  // A list that _valor skipped instead of keeping looks absent here.
  const auto lista = [&](const char *nome) -> const QList<EscalarGguf> * {
    const ValorGguf *v = valor(nome);
    return v ? std::get_if<QList<EscalarGguf>>(v) : nullptr;
  };

  const std::optional<qint64> l = num("block_count");
  if (!l || *l <= 0 || *l > camadasNoMaximo) return std::nullopt;

  std::optional<qint64> h;
  if (const auto *lh = lista("attention.head_count")) {
    h = 0;
    // With one head count per layer, the largest is used for the head length; an empty list leaves
    // 0, which the test before the division rejects.
    for (const EscalarGguf &e : *lh)
      if (const auto n = numero(e)) h = std::max(*h, *n);
  } else {
    h = num("attention.head_count");
  }
  std::optional<qint64> d;
  const std::optional<qint64> largura = num("embedding_length");
  if (largura && h && *h >= 1) d = *largura / *h;
  std::optional<qint64> k = num("attention.key_length");
  if (!k) k = d;
  std::optional<qint64> v = num("attention.value_length");
  if (!v) v = d;
  if (!k || !v) return std::nullopt;

  QList<qint64> cabecasKv;
  if (const auto *lkv = lista("attention.head_count_kv")) {
    for (const EscalarGguf &e : *lkv)
      if (const auto n = numero(e)) cabecasKv.append(*n);
  } else {
    // L copies of one value: kept as one, the last element stands for the rest.
    cabecasKv.append(num("attention.head_count_kv").value_or(h.value_or(0)));
  }
  if (cabecasKv.isEmpty()) return std::nullopt;

  const QList<EscalarGguf> *padrao = lista("attention.sliding_window_pattern");
  const std::optional<qint64> f = num("full_attention_interval");
  const qint64 porCabeca = numeros::multiplicar(numeros::somar(*k, *v), 2);
  qint64 soma = 0;
  for (qint64 i = 0; i < *l; ++i) {
    // A true or nonzero entry leaves the layer out of the sum. Layers past the end of the pattern
    // are judged by the interval alone.
    if (padrao && i < padrao->size()) {
      const EscalarGguf &e = padrao->at(i);
      const bool *b = std::get_if<bool>(&e);
      const std::optional<qint64> n = numero(e);
      if ((b && *b) || (n && *n != 0)) continue;
    }
    // With an interval of 6, only layers 6, 12, 18 and so on, counted from 1, are added.
    if (f && *f > 0 && (i + 1) % *f != 0) continue;
    // A list shorter than the layer count repeats its last element: 8, 4 over four layers gives 8,
    // 4, 4, 4.
    const qint64 cabecas = cabecasKv.at(std::min<qint64>(i, cabecasKv.size() - 1));
    soma = numeros::somar(soma, numeros::multiplicar(cabecas, porCabeca));
  }
  // Negative lengths or counts make no cache either.
  if (soma <= 0) return std::nullopt;
  return soma;
}

// The file is borrowed and must already be open; its size is taken once, to bound the list counts.
LeitorGguf::LeitorGguf(QFile *arquivo) : _arquivo(arquivo), _tamanhoDoArquivo(arquivo->size()) {}

QCoro::Task<std::optional<CabecalhoGguf>> LeitorGguf::ler(QString caminho) {
  // The blocking read runs on the thread pool, with its own copy of the path.
  auto f = QtConcurrent::run([caminho] { return lerAgora(caminho); });
  const std::optional<CabecalhoGguf> r = co_await f;
  co_return r;
}

std::optional<CabecalhoGguf> LeitorGguf::lerAgora(const QString &caminho) {
  const std::optional<MetadadosGguf> m = lerMetadados(caminho);
  if (!m) return std::nullopt;
  // Kept in a named variable because texto points into it.
  const ValorGguf a = m->value(QStringLiteral("general.architecture"));
  const QString *texto = std::get_if<QString>(&a);
  const QString arquitetura = texto ? *texto : QString();
  CabecalhoGguf c;
  const std::optional<qint64> camadas = numero(m->value(arquitetura + QStringLiteral(".block_count")));
  // A count outside int leaves the field at its default instead of being cut to a wrong number.
  if (camadas && *camadas >= std::numeric_limits<int>::min() && *camadas <= std::numeric_limits<int>::max())
    c.camadas = int(*camadas);
  c.kvBytesPorToken = calcularKvPorToken(arquitetura, *m);
  return c;
}

std::optional<MetadadosGguf> LeitorGguf::lerMetadados(const QString &caminho) {
  // Closed by its destructor on every path, a failure included.
  QFile arquivo(caminho);
  if (!arquivo.open(QIODevice::ReadOnly)) return std::nullopt;
  try {
    LeitorGguf leitor(&arquivo);
    return leitor._lerCabecalho();
  } catch (const FalhaDoGguf &) {
    return std::nullopt;
  } catch (const std::bad_alloc &) {
    return std::nullopt;
  }
}

std::optional<MetadadosGguf> LeitorGguf::_lerCabecalho() {
  if (_bytes(4) != QByteArrayLiteral("GGUF")) return std::nullopt;
  // Counts and lengths are read as 64 bits, which version 1 files do not use.
  if (_u32() < 2) return std::nullopt;
  // The tensor count is not needed, but must be consumed to reach the pair count.
  _u64();
  const quint64 pares = quint64(_u64());
  MetadadosGguf m;
  // Pairs beyond the limit are ignored; a repeated key keeps its last value.
  for (quint64 i = 0; i < std::min<quint64>(pares, paresNoMaximo); ++i) {
    const QString chave = _texto();
    const quint32 tipo = _u32();
    m.insert(chave, _valor(tipo, 0));
  }
  return m;
}

// Makes n contiguous unread bytes available at _posicao. _lidos counts the bytes already dropped
// from the buffer, so _lidos + _posicao is the file offset of the next byte.
void LeitorGguf::_garantir(qint64 n) {
  if (_lidos + _posicao + n > cabecalhoNoMaximo) throw FalhaDoGguf("cabeçalho grande demais");
  while (_buffer.size() - _posicao < n) {
    const QByteArray bloco = _arquivo->read(blocoDeLeitura);
    if (bloco.isEmpty()) throw FalhaDoGguf("fim do arquivo");
    QByteArray junto;
    junto.reserve(_buffer.size() - _posicao + bloco.size());
    junto.append(QByteArrayView(_buffer).sliced(_posicao));
    junto.append(bloco);
    // Added before _posicao is reset, so the offset stays the same: at position 96 of a 100-byte
    // buffer, 4 bytes are carried over, _lidos grows by 96 and _posicao becomes 0.
    _lidos += _posicao;
    _buffer = std::move(junto);
    _posicao = 0;
  }
}

QByteArray LeitorGguf::_bytes(qint64 n) {
  _garantir(n);
  const QByteArray r = _buffer.sliced(_posicao, n);
  _posicao += n;
  return r;
}

// Advances in pieces so that a long skip does not gather all its bytes in the buffer.
void LeitorGguf::_pular(qint64 n) {
  if (_lidos + _posicao + n > cabecalhoNoMaximo) throw FalhaDoGguf("cabeçalho grande demais");
  while (n > 0) {
    const qint64 pedaco = std::min(n, blocoDeLeitura);
    _garantir(pedaco);
    _posicao += pedaco;
    n -= pedaco;
  }
}

quint32 LeitorGguf::_u32() {
  _garantir(4);
  const quint32 v = qFromLittleEndian<quint32>(_buffer.constData() + _posicao);
  _posicao += 4;
  return v;
}

// Unsigned values from 2^63 up come out negative, so lengths and counts are checked for that.
qint64 LeitorGguf::_u64() {
  _garantir(8);
  const qint64 v = qFromLittleEndian<qint64>(_buffer.constData() + _posicao);
  _posicao += 8;
  return v;
}

qint64 LeitorGguf::_comprimentoDoTexto() {
  const qint64 n = _u64();
  if (n < 0 || n > textoNoMaximo) throw FalhaDoGguf("texto grande demais");
  return n;
}

QString LeitorGguf::_texto() {
  const qint64 n = _comprimentoDoTexto();
  _garantir(n);
  const QString r = QString::fromUtf8(_buffer.constData() + _posicao, n);
  _posicao += n;
  return r;
}

// Must consume exactly the bytes of the value even when it is dropped, since the next key starts
// right after. Integers widen by their own sign: byte 0xFF gives 255 for type 0 and -1 for type 1.
ValorGguf LeitorGguf::_valor(quint32 tipo, int nivel) {
  switch (tipo) {
  case 0: return qint64(quint8(_bytes(1).at(0)));
  case 1: return qint64(qint8(_bytes(1).at(0)));
  case 2: return qint64(qFromLittleEndian<quint16>(_bytes(2).constData()));
  case 3: return qint64(qFromLittleEndian<qint16>(_bytes(2).constData()));
  case 4: return qint64(_u32());
  case 5: return qint64(qint32(_u32()));
  case 6: return double(qFromLittleEndian<float>(_bytes(4).constData()));
  case 7: return _bytes(1).at(0) != 0;
  case 8: return _texto();
  case 10:
  case 11: return _u64();
  case 12: return qFromLittleEndian<double>(_bytes(8).constData());
  case tipoLista: break;
  default: throw FalhaDoGguf(("tipo " + std::to_string(tipo)).c_str());
  }

  // An array of array headers nested without end would take the stack.
  if (nivel >= aninhamentoNoMaximo) throw FalhaDoGguf("listas aninhadas demais");
  const quint32 tipoDoElemento = _u32();
  const qint64 quantos = _u64();
  if (quantos < 0) throw FalhaDoGguf("fim do arquivo");
  // A count the rest of the file cannot hold is a damaged header: checked
  // before anything is multiplied or read.
  const qint64 minimo = tamanhoMinimo(tipoDoElemento);
  const qint64 restante = _tamanhoDoArquivo - (_lidos + _posicao);
  // Dividing avoids an overflow: with 100 bytes left, a list of texts can have at most 100 / 8 =
  // 12 elements.
  if (minimo > 0 && quantos > restante / minimo) throw FalhaDoGguf("fim do arquivo");
  const qint64 fixo = tamanhoFixo(tipoDoElemento);
  if (fixo > 0) {
    if (quantos <= elementosGuardados && tipoDoElemento != 6 && tipoDoElemento != 12) {
      QList<EscalarGguf> lista;
      lista.reserve(quantos);
      for (qint64 i = 0; i < quantos; ++i) {
        const ValorGguf e = _valor(tipoDoElemento, nivel + 1);
        if (const auto *n = std::get_if<qint64>(&e)) lista.append(*n);
        else if (const auto *b = std::get_if<bool>(&e)) lista.append(*b);
      }
      return lista;
    }
    // The product cannot overflow, as the count was just bounded by the bytes left.
    _pular(quantos * fixo);
    return std::monostate{};
  }
  if (tipoDoElemento == tipoTexto) {
    // Dropped unread: a tokenizer's list and merges are most of a header.
    for (qint64 i = 0; i < quantos; ++i) _pular(_comprimentoDoTexto());
    return std::monostate{};
  }
  // Nested lists are walked only to move the cursor; an unknown element type throws at its first
  // element.
  for (qint64 i = 0; i < quantos; ++i) _valor(tipoDoElemento, nivel + 1);
  return std::monostate{};
}
