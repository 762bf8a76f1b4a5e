// The external executor catalogue on a real file: validation, order, the
// house cloud, and every bad file kept aside with the catalogue empty.

#include "core/ferramentas/catalogo_executores_externos.h"
#include "llm/imagens.h"  // ErroDeFormato
#include "support/pastas_de_teste.h"
#include "support/rodar.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

namespace {

ConfiguracaoExecutorExterno executor(const QString &id, const QString &endpoint, const QString &cofre = {}) {
  ConfiguracaoExecutorExterno c;
  c.id = id;
  c.name = QStringLiteral("Máquina ") + id;
  c.endpoint = QUrl(endpoint);
  c.vaultReference = cofre;
  return c;
}

QString falhaDe(const ConfiguracaoExecutorExterno &c) {
  try {
    c.validar();
    return {};
  } catch (const ErroDeFormato &e) {
    return e.texto();
  }
}

void escrever(const QString &caminho, const QByteArray &bytes) {
  QDir().mkpath(QFileInfo(caminho).path());
  QFile f(caminho);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QByteArray ler(const QString &caminho) {
  QFile f(caminho);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList copiasDeLado(const QString &caminho) {
  const QFileInfo i(caminho);
  return QDir(i.path()).entryList({i.fileName() + QStringLiteral(".corrupt-*")}, QDir::Files);
}

class CatalogoExecutores : public ComPastas {};

} // namespace

TEST(ConfiguracaoExecutor, ValidacaoNaOrdemDaRegra) {
  const QString https = QStringLiteral("Executor externo exige HTTPS; HTTP só é aceito no próprio aparelho.");
  const QString semNome = QStringLiteral("Executor sem nome ou endpoint.");
  const QString id = QStringLiteral("ID de executor inválido.");
  struct Caso {
    QString id, endpoint, esperado;
  } casos[] = {
      {QStringLiteral("build-01"), QStringLiteral("https://qualquer.exemplo:8443/v1"), {}},
      {QStringLiteral("build-01"), QStringLiteral("http://localhost:8080/v1/exec"), {}},
      {QStringLiteral("build-01"), QStringLiteral("http://127.0.0.1/x"), {}},
      {QStringLiteral("build-01"), QStringLiteral("http://[::1]:9/x"), {}},
      {QStringLiteral("build-01"), QStringLiteral("HTTPS://Maquina.Exemplo/v1"), {}},
      {QStringLiteral("build-01"), QStringLiteral("http://192.168.0.10:8080/v1"), https},
      {QStringLiteral("build-01"), QStringLiteral("ftp://maquina.exemplo/v1"), https},
      {QStringLiteral("build-01"), QStringLiteral("https:///sem-host"), semNome},
      {QStringLiteral("build-01"), QStringLiteral("maquina.exemplo/v1"), semNome},
      {QStringLiteral("ab"), QStringLiteral("https://x.exemplo"), id},
      {QStringLiteral("Build-01"), QStringLiteral("https://x.exemplo"), id},
      {QStringLiteral(".build"), QStringLiteral("https://x.exemplo"), id},
      {QString(129, u'a'), QStringLiteral("https://x.exemplo"), id},
      // The id is checked first, even when everything else is wrong too.
      {QStringLiteral("X"), QStringLiteral("http://192.168.0.10"), id},
  };
  for (const Caso &c : casos) EXPECT_EQ(falhaDe(executor(c.id, c.endpoint)), c.esperado) << c.id.toStdString() << " " << c.endpoint.toStdString();
  ConfiguracaoExecutorExterno semNomeDeVerdade = executor(QStringLiteral("build-01"), QStringLiteral("https://x.exemplo"));
  semNomeDeVerdade.name = QStringLiteral("   ");
  EXPECT_EQ(falhaDe(semNomeDeVerdade), semNome);
}

TEST_F(CatalogoExecutores, SalvaNaOrdemTrocaNoLugarEVoltaDoArquivo) {
  CatalogoExecutoresExternos catalogo;
  QSignalSpy mudou(&catalogo, &CatalogoExecutoresExternos::mudou);
  rodar(catalogo.carregar());
  EXPECT_TRUE(catalogo.itens().isEmpty());
  EXPECT_EQ(mudou.count(), 0);  // no file: nothing to tell

  rodar(catalogo.salvar(executor(QStringLiteral("alfa"), QStringLiteral("https://a.exemplo/v1"), QStringLiteral("cofre-a"))));
  rodar(catalogo.salvar(executor(QStringLiteral("beta"), QStringLiteral("http://localhost:9/v1"))));
  ConfiguracaoExecutorExterno alfa2 = executor(QStringLiteral("alfa"), QStringLiteral("https://a2.exemplo/v1"));
  alfa2.networkAllowed = true;
  rodar(catalogo.salvar(alfa2));
  EXPECT_EQ(mudou.count(), 3);
  ASSERT_EQ(catalogo.itens().size(), 2);
  EXPECT_EQ(catalogo.itens()[0].endpoint.host(), QStringLiteral("a2.exemplo"));
  EXPECT_EQ(catalogo.itens()[1].id, QStringLiteral("beta"));

  // The file's shape: keys in order, no "vaultReference" when empty.
  EXPECT_EQ(ler(catalogo.arquivo()),
            QByteArray(R"({"schema":"vexora.executor-catalog.v1","executors":[)"
                       R"({"id":"alfa","name":"Máquina alfa","endpoint":"https://a2.exemplo/v1","networkAllowed":true},)"
                       R"({"id":"beta","name":"Máquina beta","endpoint":"http://localhost:9/v1","networkAllowed":false}]})"));

  // An invalid one changes nothing, in memory or on disk.
  const QByteArray antes = ler(catalogo.arquivo());
  EXPECT_THROW(rodar(catalogo.salvar(executor(QStringLiteral("gama"), QStringLiteral("http://10.0.0.2/v1")))),
               ErroDeFormato);
  EXPECT_EQ(catalogo.itens().size(), 2);
  EXPECT_EQ(ler(catalogo.arquivo()), antes);

  CatalogoExecutoresExternos outro;
  rodar(outro.carregar());
  EXPECT_EQ(outro.itens(), catalogo.itens());
  EXPECT_TRUE(outro.porId(QStringLiteral("beta"))->vaultReference.isEmpty());

  // Removing what is not there writes nothing and tells nobody.
  QFile::remove(catalogo.arquivo());
  rodar(catalogo.remover(QStringLiteral("nada")));
  EXPECT_FALSE(QFile::exists(catalogo.arquivo()));
  EXPECT_EQ(mudou.count(), 3);
  rodar(catalogo.remover(QStringLiteral("alfa")));
  EXPECT_EQ(mudou.count(), 4);
  EXPECT_EQ(catalogo.itens().size(), 1);
}

TEST_F(CatalogoExecutores, NuvemDaCasaUmaSoEntradaComOUltimoEndereco) {
  CatalogoExecutoresExternos catalogo;
  rodar(catalogo.salvar(executor(QStringLiteral("propria"), QStringLiteral("https://p.exemplo"))));
  rodar(catalogo.registrarNuvemDaCasa(QUrl(QStringLiteral("https://nuvem1.exemplo/v1"))));
  const auto nuvem = rodar(catalogo.registrarNuvemDaCasa(QUrl(QStringLiteral("https://nuvem2.exemplo/v1"))));
  EXPECT_EQ(nuvem.id, QStringLiteral("quimbo-nuvem"));
  EXPECT_EQ(nuvem.name, QStringLiteral("Nuvem Quimbo"));
  EXPECT_EQ(nuvem.vaultReference, QStringLiteral("quimbo-nuvem"));
  EXPECT_FALSE(nuvem.networkAllowed);
  ASSERT_EQ(catalogo.itens().size(), 2);
  EXPECT_EQ(catalogo.itens()[1].endpoint.host(), QStringLiteral("nuvem2.exemplo"));
}

TEST_F(CatalogoExecutores, ArquivoRuimFicaDeLadoEOCatalogoComecaVazio) {
  const QByteArray bom = R"({"schema":"vexora.executor-catalog.v1","executors":[)"
                         R"({"id":"alfa","name":"A","endpoint":"https://a.exemplo"}]})";
  struct Caso {
    const char *nome;
    QByteArray conteudo;
    qsizetype itens;
  } casos[] = {
      {"bom", bom, 1},
      {"nulo", R"({"schema":"vexora.executor-catalog.v1","executors":null})", 0},
      {"entradas que não são objetos", R"({"schema":"vexora.executor-catalog.v1","executors":[1,"x",null,)"
                                       R"({"id":" alfa ","name":"A","endpoint":"https://a.exemplo","networkAllowed":"true"}]})",
       1},
      {"truncado", bom.left(bom.size() - 9), 0},
      {"outro esquema", R"({"schema":"vexora.executor-catalog.v2","executors":[]})", 0},
      {"lista", "[]", 0},
      {"executors de outro tipo", R"({"schema":"vexora.executor-catalog.v1","executors":{"a":1}})", 0},
      {"repetido", R"({"schema":"vexora.executor-catalog.v1","executors":[)"
                   R"({"id":"alfa","name":"A","endpoint":"https://a.exemplo"},)"
                   R"({"id":"alfa","name":"B","endpoint":"https://b.exemplo"}]})",
       0},
      {"entrada inválida", R"({"schema":"vexora.executor-catalog.v1","executors":[)"
                           R"({"id":"alfa","name":"A","endpoint":"http://10.1.1.1"}]})",
       0},
      {"não UTF-8", "{\"schema\":\"vexora.executor-catalog.v1\",\"executors\":[{\"id\":\"alfa\",\"name\":\"\xff\","
                    "\"endpoint\":\"https://a.exemplo\"}]}",
       0},
  };
  for (const Caso &c : casos) {
    CatalogoExecutoresExternos catalogo(temporaria(QString::fromUtf8(c.nome) + QStringLiteral("/catalogo.json")));
    escrever(catalogo.arquivo(), c.conteudo);
    QSignalSpy mudou(&catalogo, &CatalogoExecutoresExternos::mudou);
    rodar(catalogo.carregar());
    EXPECT_EQ(catalogo.itens().size(), c.itens) << c.nome;
    EXPECT_EQ(mudou.count(), 1) << c.nome;
    const bool ruim = c.itens == 0 && QByteArray(c.nome) != "nulo";
    EXPECT_EQ(copiasDeLado(catalogo.arquivo()).size(), ruim ? 1 : 0) << c.nome;
    // The file itself stays as it was.
    EXPECT_EQ(ler(catalogo.arquivo()), c.conteudo) << c.nome;
  }
  CatalogoExecutoresExternos lido(temporaria(QStringLiteral("entradas que não são objetos/catalogo.json")));
  rodar(lido.carregar());
  ASSERT_EQ(lido.itens().size(), 1);
  EXPECT_EQ(lido.itens()[0].id, QStringLiteral("alfa"));
  EXPECT_FALSE(lido.itens()[0].networkAllowed);  // only the literal true
}
