/*
 * Checks the GGUF header reader against three sources: headers built byte by byte, headers written
 * by the gguf-py library, and the cache size that a real llama server reports. The builder class
 * appends raw fields and saves them to a temporary folder, and the reader then gives layers and KV
 * bytes per token, the raw metadata, or nothing when the header is damaged. The arithmetic for the
 * KV size is also tested alone, on metadata made in memory. Limits on nesting, list length, pair
 * count and header size are tried near their edges, and open descriptors are counted after
 * failures.
 */
#include "ia_local/leitor_gguf.h"

#include "data/base/json.h"

#include "tests/support/motor_de_teste.h"
#include "tests/support/programa_externo.h"
#include "tests/support/rodar.h"

#include <QDir>
#include <QFileInfo>
#include <functional>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// Writes GGUF bytes by hand: the shapes no real writer makes (damaged
// counts, deep nesting, unknown types) as well as plain headers.
class Gguf {
public:
  Gguf &u32(quint32 v) { return bruto(&v, 4); }
  Gguf &u64(quint64 v) { return bruto(&v, 8); }
  // A GGUF text is a 64-bit length followed by its bytes, with no terminator.
  Gguf &texto(const QByteArray &t) {
    u64(quint64(t.size()));
    b.append(t);
    return *this;
  }
  // Magic, version, zero tensors and the pair count. The count is not checked against what is
  // appended later, so a test can announce more than it writes.
  Gguf &inicio(quint32 versao, quint64 pares) {
    b.append("GGUF");
    u32(versao);
    u64(0);
    return u64(pares);
  }
  // Key, type tag 4 for an unsigned 32-bit integer, then the value.
  Gguf &u32(const char *chave, quint32 v) { return texto(chave).u32(4).u32(v); }
  Gguf &f32(const char *chave, float v) {
    texto(chave).u32(6);
    return bruto(&v, 4);
  }
  Gguf &str(const char *chave, const QByteArray &v) { return texto(chave).u32(8).texto(v); }
  // Type 9 is an array: element type, 64-bit count, then the elements. Booleans are type 7 and
  // take one byte each.
  Gguf &boolLista(const char *chave, std::initializer_list<bool> v) {
    texto(chave).u32(9).u32(7).u64(v.size());
    for (bool x : v) b.append(char(x ? 1 : 0));
    return *this;
  }
  Gguf &u32Lista(const char *chave, const QList<quint32> &v) {
    texto(chave).u32(9).u32(4).u64(quint64(v.size()));
    for (quint32 x : v) u32(x);
    return *this;
  }
  // GGUF is little-endian, so the bytes are turned round on a big-endian host. This suits a single
  // number; texts are appended directly, without passing through here.
  Gguf &bruto(const void *p, int n) {
    QByteArray t(static_cast<const char *>(p), n);
    if constexpr (Q_BYTE_ORDER == Q_BIG_ENDIAN) std::reverse(t.begin(), t.end());
    b.append(t);
    return *this;
  }
  // The file is closed on return, so the reader sees its whole content. Saving under a name
  // already used replaces the earlier file.
  QString gravar(const QTemporaryDir &pasta, const QString &nome) const {
    const QString c = pasta.filePath(nome);
    QFile f(c);
    f.open(QIODevice::WriteOnly);
    f.write(b);
    return c;
  }
  QByteArray b;
};

// The 4-layer model of the reader's own examples: 32 heads, width 4096, 8 KV
// heads, no key or value length (so 128 each).
Gguf quatroCamadas(quint64 paresExtra = 0) {
  Gguf g;
  // The pair count stands before the pairs, so the caller has to say in advance how many more it
  // will append.
  g.inicio(3, 5 + paresExtra)
      .str("general.architecture", "llama")
      .u32("llama.block_count", 4)
      .u32("llama.attention.head_count", 32)
      .u32("llama.embedding_length", 4096)
      .u32("llama.attention.head_count_kv", 8);
  return g;
}

// The open descriptors of this process that point at `caminho`.
int descritoresAbertos(const QString &caminho) {
  int n = 0;
  // The links in /proc lead to resolved paths, so the file's own path is resolved before
  // comparing. The file has to exist for that.
  const QString alvo = QFileInfo(caminho).canonicalFilePath();
  for (const QFileInfo &fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System))
    if (fd.symLinkTarget() == alvo) ++n;
  return n;
}

} // namespace

// The dense case: 4096 / 32 gives 128 per head, 8 KV heads x (128 + 128) x 2 bytes gives 4096 per
// layer, and 4 layers give 16,384. An interval of 2, or a sliding window pattern with two of four
// set, leaves two layers counted, 8192. Explicit lengths of 192 and 64 add up to 256 again and
// give the same total as the dense case.
TEST(LeitorGguf, CamadasEKvDoModeloDeQuatroCamadasEmCadaFormaDeAtencao) {
  QTemporaryDir pasta;
  struct Caso {
    const char *nome;
    std::function<void(Gguf &)> mais;
    quint64 pares;
    // Empty means that no size is known: zero KV heads in the four layers give no figure instead
    // of a size of 0, while the layer count is still read.
    std::optional<qint64> kv;
  } casos[] = {
      {"densa", [](Gguf &) {}, 0, 16384},
      {"intervalo-2", [](Gguf &g) { g.u32("llama.full_attention_interval", 2); }, 1, 8192},
      {"janela-deslizante", [](Gguf &g) { g.boolLista("llama.attention.sliding_window_pattern", {true, false, true, false}); }, 1, 8192},
      // A list shorter than the layers: the later layers use its last element.
      {"kv-por-camada", [](Gguf &g) { g.u32Lista("llama.attention.head_count_kv", {8, 4}); }, 1, 8 * 512 + 3 * 4 * 512},
      {"kv-zero", [](Gguf &g) { g.u32Lista("llama.attention.head_count_kv", {0, 0, 0, 0}); }, 1, std::nullopt},
      {"chave-e-valor", [](Gguf &g) { g.u32("llama.attention.key_length", 192).u32("llama.attention.value_length", 64); }, 2,
       4 * 8 * 256 * 2},
  };
  for (const Caso &c : casos) {
    Gguf g = quatroCamadas(c.pares);
    // A case may repeat a key of the base header. The per-layer head counts come after the plain
    // 8, and the expected sizes show that the later value wins.
    c.mais(g);
    const auto r = LeitorGguf::lerAgora(g.gravar(pasta, QString::fromLatin1(c.nome)));
    ASSERT_TRUE(r) << c.nome;
    EXPECT_EQ(r->camadas, 4) << c.nome;
    EXPECT_EQ(r->kvBytesPorToken, c.kv) << c.nome;
  }
}

// The case with lists and reals works out as follows: 2.9 layers become 2, the largest head count
// is 8 and also serves as the KV count, 512 / 8 gives 64 for a key and 64 for a value, so 2 x 8 x
// 128 x 2 = 4096 bytes.
TEST(LeitorGguf, KvPorTokenSemDadosOuComDadosEstranhos) {
  // Calls the calculation without a file. The prefix "a." plays the part of the architecture name.
  const auto kv = [](std::initializer_list<std::pair<const char *, ValorGguf>> pares) {
    MetadadosGguf m;
    for (const auto &[k, v] : pares) m.insert(QStringLiteral("a.") + QLatin1String(k), v);
    return calcularKvPorToken(QStringLiteral("a"), m);
  };
  EXPECT_EQ(kv({}), std::nullopt);
  EXPECT_EQ(kv({{"block_count", qint64(0)}, {"attention.head_count", qint64(8)}, {"embedding_length", qint64(512)}}),
            std::nullopt);
  // A head count list: its largest element; reals are numbers, truncated.
  EXPECT_EQ(kv({{"block_count", 2.9}, {"attention.head_count", QList<EscalarGguf>{qint64(4), qint64(8)}},
                {"embedding_length", qint64(512)}}),
            2 * 8 * 128 * 2);
  // Without heads or lengths there is no head size.
  EXPECT_EQ(kv({{"block_count", qint64(2)}, {"embedding_length", qint64(512)}}), std::nullopt);
  // A per-token size no integer holds saturates instead of wrapping.
  EXPECT_EQ(kv({{"block_count", qint64(1000)},
                {"attention.head_count_kv", qint64(1) << 40},
                {"attention.key_length", qint64(1) << 40},
                {"attention.value_length", qint64(1) << 40}}),
            std::numeric_limits<qint64>::max());
  // A block count of a damaged header is not walked layer by layer.
  EXPECT_EQ(kv({{"block_count", qint64(1) << 62}, {"attention.head_count_kv", qint64(1)}, {"attention.key_length", qint64(1)},
                {"attention.value_length", qint64(1)}}),
            std::nullopt);
}

TEST(LeitorGguf, VersoesMagiaEArquivosCortados) {
  QTemporaryDir pasta;
  // A version above the current one is read like 2 and 3; version 1 below is refused with the same
  // content.
  for (quint32 versao : {2u, 3u, 7u}) {
    Gguf g;
    g.inicio(versao, 1).u32("x.block_count", 3);
    EXPECT_TRUE(LeitorGguf::lerAgora(g.gravar(pasta, QStringLiteral("v"))));
  }
  Gguf v1;
  v1.inicio(1, 1).u32("x.block_count", 3);
  EXPECT_FALSE(LeitorGguf::lerAgora(v1.gravar(pasta, QStringLiteral("v1"))));
  Gguf outro;
  // The rest is a good header, so the refusal can come from the magic alone.
  outro.b = QByteArrayLiteral("GGML") + quatroCamadas().b.mid(4);
  EXPECT_FALSE(LeitorGguf::lerAgora(outro.gravar(pasta, QStringLiteral("ggml"))));
  EXPECT_FALSE(LeitorGguf::lerAgora(Gguf().gravar(pasta, QStringLiteral("vazio"))));
  EXPECT_FALSE(LeitorGguf::lerAgora(pasta.filePath(QStringLiteral("nao-existe"))));
  // A folder in place of a file gives nothing, like a missing one.
  EXPECT_FALSE(LeitorGguf::lerAgora(pasta.path()));

  // Cut at every byte: inside the magic, a key, a type, a value.
  const QByteArray inteiro = quatroCamadas().b;
  // Cuts that fall exactly between two pairs fail as well, because the header announces five pairs
  // and fewer are there.
  for (qsizetype n = 1; n < inteiro.size(); ++n) {
    Gguf g;
    g.b = inteiro.left(n);
    EXPECT_FALSE(LeitorGguf::lerAgora(g.gravar(pasta, QStringLiteral("cortado")))) << n;
  }
  // An empty architecture is read: its keys are ".block_count" and so on.
  Gguf semArquitetura;
  semArquitetura.inicio(3, 2).str("general.architecture", "").u32(".block_count", 5);
  EXPECT_EQ(LeitorGguf::lerAgora(semArquitetura.gravar(pasta, QStringLiteral("sem")))->camadas, 5);
}

// A list that is not kept still leaves its key in the result, with an empty value. Ten integers
// are kept; reals, 5000 integers, texts and nested lists are not.
TEST(LeitorGguf, ListasGuardadasPuladasEDescartadas) {
  QTemporaryDir pasta;
  Gguf g;
  g.inicio(3, 6);
  g.texto("reais").u32(9).u32(6).u64(10);
  for (int i = 0; i < 10; ++i) g.u32(0);
  g.u32Lista("inteiros", QList<quint32>(10, 7));
  g.u32Lista("muitos", QList<quint32>(5000, 1));
  // These elements have lengths 1, 2 and 0, so passing over them means reading each length in
  // turn.
  g.texto("textos").u32(9).u32(8).u64(3).texto("a").texto("bb").texto("");
  // Each inner list carries its own type and count: one integer in the first, no texts in the
  // second.
  g.texto("listas").u32(9).u32(9).u64(2).u32(4).u64(1).u32(1).u32(8).u64(0);
  g.u32("depois", 42);
  const auto m = LeitorGguf::lerMetadados(g.gravar(pasta, QStringLiteral("listas")));
  ASSERT_TRUE(m);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(m->value(QStringLiteral("reais"))));
  EXPECT_EQ(std::get<QList<EscalarGguf>>(m->value(QStringLiteral("inteiros"))).size(), 10);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(m->value(QStringLiteral("muitos"))));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(m->value(QStringLiteral("textos"))));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(m->value(QStringLiteral("listas"))));
  // Reading 42 here proves that the lists before it were passed over to the exact byte; an error
  // in one skip would shift this key.
  EXPECT_EQ(std::get<qint64>(m->value(QStringLiteral("depois"))), 42);
}

TEST(LeitorGguf, SoOsPrimeiros4096Pares) {
  QTemporaryDir pasta;
  Gguf g;
  g.inicio(3, 5000).str("general.architecture", "llama");
  // With the architecture as pair 1, this loop fills pairs 2 to 4096, which makes the block count
  // pair 4097, just past the limit. The second loop brings the total to the announced 5000.
  for (int i = 1; i < 4096; ++i) g.u32(QByteArray("k" + QByteArray::number(i)).constData(), quint32(i));
  g.u32("llama.block_count", 9);
  for (int i = 4097; i < 5000; ++i) g.u32(QByteArray("k" + QByteArray::number(i)).constData(), quint32(i));
  const auto r = LeitorGguf::lerAgora(g.gravar(pasta, QStringLiteral("pares")));
  ASSERT_TRUE(r);
  // Too many pairs is not an error: the header is accepted, and what lies beyond the limit is
  // simply absent.
  EXPECT_EQ(r->camadas, std::nullopt);
}

// Each damaged header gives nothing, promptly, and leaves no descriptor open.
TEST(LeitorGguf, CabecalhosDanificadosFalhamSemTravarNemDeixarOArquivoAberto) {
  QTemporaryDir pasta;
  // Some counts are chosen to upset the arithmetic. 2^62 reals of 4 bytes make 2^64, which wraps
  // to 0 in 64 bits, so a size check on the plain product would let them through. A count with its
  // 64 bits set is -1 when read as signed.
  struct Caso {
    const char *nome;
    std::function<void(Gguf &)> escrever;
  } casos[] = {
      {"tipo-13", [](Gguf &g) { g.texto("k").u32(13).u32(0); }},
      {"lista-de-tipo-13", [](Gguf &g) { g.texto("k").u32(9).u32(13).u64(1).u32(0); }},
      {"texto-16mib-mais-1", [](Gguf &g) { g.texto("k").u32(8).u64(16777217); }},
      {"chave-16mib-mais-1", [](Gguf &g) { g.u64(16777217); }},
      // 12 bytes per level: 100,000 levels would take the stack.
      {"aninhada-100000", [](Gguf &g) {
         g.texto("k").u32(9);
         for (int i = 0; i < 100000; ++i) g.u32(9).u64(1);
         g.u32(4).u64(0);
       }},
      {"2^62-reais", [](Gguf &g) { g.texto("k").u32(9).u32(6).u64(quint64(1) << 62); }},
      {"2^40-textos-vazios", [](Gguf &g) {
         g.texto("k").u32(9).u32(8).u64(quint64(1) << 40);
         for (int i = 0; i < 1000; ++i) g.u64(0);
       }},
      {"contagem-negativa", [](Gguf &g) { g.texto("k").u32(9).u32(4).u64(~quint64(0)); }},
  };
  for (const Caso &c : casos) {
    Gguf g;
    // One pair is announced, and the case writes that pair in damaged form.
    g.inicio(3, 1);
    c.escrever(g);
    const QString arquivo = g.gravar(pasta, QString::fromLatin1(c.nome));
    EXPECT_FALSE(LeitorGguf::lerAgora(arquivo)) << c.nome;
    // A failed read has to close the file as a good one does.
    EXPECT_EQ(descritoresAbertos(arquivo), 0) << c.nome;
  }
  // Nine levels fail, eight are read.
  for (int niveis : {8, 9}) {
    Gguf g;
    g.inicio(3, 1).texto("k").u32(9);
    // The list under "k" is level 1. This loop makes niveis - 1 lists that hold another list, and
    // the line after it closes with a list of one integer, so the depth is exactly niveis.
    for (int i = 1; i < niveis; ++i) g.u32(9).u64(1);
    g.u32(4).u64(1).u32(5);
    EXPECT_EQ(bool(LeitorGguf::lerAgora(g.gravar(pasta, QStringLiteral("niveis")))), niveis <= 8) << niveis;
  }
}

// Real headers, tokenizer arrays included, are a few MB: an array that the
// file could hold but that would make the header pass 256 MiB is refused
// before it is read (a sparse file of 400 MiB, nearly nothing on disk).
TEST(LeitorGguf, CabecalhoAlemDe256MiBNaoELido) {
  QTemporaryDir pasta;
  // Type 12 is an 8-byte real. 2^20 of them take 8 MiB and are read; 300 x 2^17 take 300 MiB, over
  // the limit. Both fit in the 400 MiB file, so the refusal can't come from reaching its end.
  for (const auto &[reais, lido] : {std::pair{quint64(1) << 20, true}, std::pair{quint64(300) << 17, false}}) {
    Gguf g;
    g.inicio(3, 2).texto("reais").u32(9).u32(12).u64(reais);
    const QString arquivo = g.gravar(pasta, QStringLiteral("grande"));
    QFile f(arquivo);
    ASSERT_TRUE(f.resize(400 * 1048576LL));
    // Closed so that it can be opened again for reading and writing, a mode that keeps the
    // content.
    f.close();
    Gguf fim;
    fim.u32("x.block_count", 1);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // The builder stopped where the first element would stand, so its size plus 8 bytes per real
    // is the offset of the second announced pair.
    f.seek(g.b.size() + qint64(reais) * 8);
    f.write(fim.b);
    f.close();
    EXPECT_EQ(bool(LeitorGguf::lerMetadados(arquivo)), lido) << reais;
  }
}

TEST(LeitorGguf, ChavesQueNaoSaoUtf8SaoLidasComSubstituicao) {
  QTemporaryDir pasta;
  Gguf g;
  // The odd key is a well-formed pair apart from its bytes, and the pair after it must still be
  // found.
  g.inicio(3, 3).str("general.architecture", "x").texto("\xff\xfe").u32(4).u32(1).u32("x.block_count", 2);
  EXPECT_EQ(LeitorGguf::lerAgora(g.gravar(pasta, QStringLiteral("utf8")))->camadas, 2);
}

TEST(LeitorGguf, LeForaDoFioEFechaOArquivo) {
  QTemporaryDir pasta;
  const QString arquivo = quatroCamadas().gravar(pasta, QStringLiteral("m.gguf"));
  // The reading goes through a coroutine here, and the file must be closed by the time its result
  // arrives.
  const auto r = rodar(LeitorGguf::ler(arquivo));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->kvBytesPorToken, 16384);
  EXPECT_EQ(descritoresAbertos(arquivo), 0);
}

// The real engine's own count of its cache for the test model agrees with
// the reader's bytes per token.
TEST(LeitorGguf, KvDoModeloMedioConfereComOQueOServidorReal) {
  const QString servidor = motorDeTeste::servidor("cache_do_motor.txt");
  const QString modelo = motorDeTeste::modelo("cache_do_motor.txt", "teste-medio");
  ASSERT_FALSE(servidor.isEmpty());
  const auto c = LeitorGguf::lerAgora(modelo);
  ASSERT_TRUE(c && c->kvBytesPorToken);
  EXPECT_EQ(c->camadas, 8);

  QProcess p;
  // The log is read from one channel, wherever the server writes it.
  p.setProcessChannelMode(QProcess::MergedChannels);
  // One slot with a context of 4096 gives the cache 4096 cells, the number that the match is
  // checked against.
  p.start(servidor, {QStringLiteral("-m"), modelo, QStringLiteral("-c"), QStringLiteral("4096"), QStringLiteral("-np"),
                     QStringLiteral("1"), QStringLiteral("-v"), QStringLiteral("--host"), QStringLiteral("127.0.0.1"),
                     QStringLiteral("--port"), QStringLiteral("0")});
  static const QRegularExpression linha(QStringLiteral(R"(llama_kv_cache: size =\s+([\d.]+) MiB \(\s*(\d+) cells)"));
  // Output arrives in arbitrary pieces, so it is gathered and searched from the start each time;
  // the wanted line may be split between two reads.
  QByteArray log;
  QRegularExpressionMatch m;
  // The cache is sized before the server listens.
  while (!m.hasMatch() && !log.contains("listening on") && p.waitForReadyRead(60000)) {
    log += p.readAll();
    m = linha.match(QString::fromUtf8(log));
  }
  // Stopped before the assertions, so a failed match does not leave the server running.
  p.kill();
  p.waitForFinished();
  ASSERT_TRUE(m.hasMatch()) << log.right(2000).toStdString();
  EXPECT_EQ(m.captured(2).toLongLong(), 4096);
  // The server prints MiB for the whole cache. Turned back into bytes, it must equal the reader's
  // size per token times the 4096 cells.
  EXPECT_EQ(qint64(m.captured(1).toDouble() * 1048576), *c->kvBytesPorToken * 4096);
}

// Headers written by llama.cpp's own gguf-py (a tokenizer of 150,000 tokens
// with merges, per-layer lists), read by its GGUFReader as the reference.
TEST(LeitorGguf, CabecalhosDoGgufPyConferemComOGgufReader) {
  const QString cache = motorDeTeste::cache("cache_do_motor.txt");
  ASSERT_TRUE(QFileInfo::exists(cache + QStringLiteral("/gguf-py"))) << "rode scripts/setup";
  QTemporaryDir pasta;
  QProcess p;
  QProcessEnvironment amb = QProcessEnvironment::systemEnvironment();
  // Makes the interpreter load the gguf-py in the test cache.
  amb.insert(QStringLiteral("PYTHONPATH"), cache + QStringLiteral("/gguf-py"));
  p.setProcessEnvironment(amb);
  // The script is given the folder for its headers and prints, as JSON, the figures expected for
  // each file name.
  p.start(QStringLiteral("/usr/bin/python3"), {aoLadoDoTeste(VEXORA_CABECALHOS_GGUF), pasta.path()});
  ASSERT_TRUE(p.waitForFinished(180000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  const auto esperado = json::ler(QString::fromUtf8(p.readAllStandardOutput()));
  ASSERT_TRUE(esperado && esperado->is_object());
  // With an empty object the loop below would check nothing and the test would pass.
  ASSERT_GE(esperado->size(), 4u);
  for (const auto &[nome, e] : esperado->items()) {
    const auto r = LeitorGguf::lerAgora(pasta.filePath(json::qs(nome)));
    ASSERT_TRUE(r) << nome;
    EXPECT_EQ(r->camadas, json::intOpt(e, "camadas")) << nome;
    EXPECT_EQ(r->kvBytesPorToken, json::inteiroOpt(e, "kv")) << nome;
  }
}
