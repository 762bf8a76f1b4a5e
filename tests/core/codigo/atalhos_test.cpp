#include "core/codigo/atalhos_do_compositor.h"
#include "apoio.h"
#include "tests/support/rodar.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

ComandoSalvo comando(const char *nome, const char *texto, const char *descricao = "", bool doProjeto = false) {
  return ComandoSalvo{QString::fromUtf8(nome), QString::fromUtf8(texto), QString::fromUtf8(descricao), doProjeto};
}

QStringList rotulos(const MenuDoCompositor &m) {
  QStringList r;
  for (const SugestaoDoCompositor &s : m.sugestoes) r << s.rotulo;
  return r;
}

}  // namespace

TEST(AtalhosDoCompositor, Expansao) {
  const QList<ComandoSalvo> itens = {comando("resumo", "Resuma: {{argumento}}."), comando("revisar", "Revise o texto.")};
  const std::pair<const char *, const char *> casos[] = {
      {"  /resumo   do capítulo 3", "Resuma: do capítulo 3."},
      {"/resumo", "Resuma: ."},
      {"/revisar do capítulo 3", "Revise o texto.\n\ndo capítulo 3"},
      {"/revisar", "Revise o texto."},
      {"/resumo\nmais", "/resumo\nmais"},
      {"/outro x", "/outro x"},
      {"ok /revisar", "ok /revisar"},
  };
  for (const auto &[texto, esperado] : casos)
    EXPECT_EQ(AtalhosDoCompositor::expandir(QString::fromUtf8(texto), itens).toStdString(), esperado) << texto;
}

TEST(AtalhosDoCompositor, SugestoesDeComandosArquivosESimbolos) {
  QList<ComandoSalvo> itens;
  for (const char *n : {"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9"}) itens << comando(n, "x");
  itens << comando("rever", "x", "olhar de novo") << comando("revisar", "x", "", true);  // in name order, as the store keeps it
  MapaDoProjeto mapa;
  ArquivoIndexado pedido, pe;
  pedido.caminho = QStringLiteral("lib/pedido.dart");
  pedido.linguagem = QStringLiteral("Dart");
  pedido.simbolos = {QStringLiteral("class Pedido · linha 1"), QStringLiteral("função pesar · linha 9")};
  pe.caminho = QStringLiteral("src/xpe.ts");
  pe.linguagem = QStringLiteral("TypeScript");
  mapa.arquivos = {pedido, pe};
  struct Caso {
    const char *texto;
    qsizetype cursor;
    QStringList esperado;
    qsizetype inicio;
  };
  const Caso casos[] = {
      {"/", 1, {"/a1", "/a2", "/a3", "/a4", "/a5", "/a6", "/a7", "/a8"}, 0},
      {"/rev", 4, {"/rever", "/revisar"}, 0},
      {"/Rev", 4, {}, 0},
      {"ok /rev", 7, {}, 0},
      {"@", 1, {"lib/pedido.dart", "src/xpe.ts"}, 0},
      {"veja @pe", 8, {"lib/pedido.dart", "src/xpe.ts", "Pedido", "pesar"}, 5},
      {"veja @x", 7, {"src/xpe.ts"}, 5},
      {"a@b", 3, {}, 0},
      {"@ped depois", 4, {"lib/pedido.dart", "Pedido"}, 0},
      {"x", 5, {}, 0},
  };
  for (const Caso &c : casos) {
    const MenuDoCompositor m = AtalhosDoCompositor::sugerir(itens, c.cursor, &mapa, QString::fromUtf8(c.texto));
    EXPECT_EQ(rotulos(m).join(u'|').toStdString(), c.esperado.join(u'|').toStdString()) << c.texto;
    if (m.temSugestao()) {
      EXPECT_EQ(m.inicio, c.inicio) << c.texto;
    }
  }
  EXPECT_FALSE(AtalhosDoCompositor::sugerir(itens, 1, nullptr, QStringLiteral("@")).temSugestao());
  const MenuDoCompositor rev = AtalhosDoCompositor::sugerir(itens, 4, &mapa, QStringLiteral("/rev"));
  EXPECT_EQ(rev.sugestoes[0].detalhe, QStringLiteral("olhar de novo"));
  EXPECT_EQ(rev.sugestoes[1].detalhe, QStringLiteral("do projeto"));

  // Choosing keeps the text after the cursor.
  const QString texto = QStringLiteral("veja @ped e depois");
  const MenuDoCompositor m = AtalhosDoCompositor::sugerir(itens, 9, &mapa, texto);
  ASSERT_TRUE(m.temSugestao());
  const auto [novo, cursor] = AtalhosDoCompositor::aplicar(texto, m, m.sugestoes[0]);
  EXPECT_EQ(novo, QStringLiteral("veja @lib/pedido.dart  e depois"));
  EXPECT_EQ(cursor, 22);
}

TEST(ComandosSalvos, CarregaSalvaERemoveSoNaPasta) {
  QTemporaryDir suporte, projeto, fora;
  escrever(suporte.filePath(QStringLiteral("comandos/resumo.md")), "> da pessoa\nResuma.\n");
  escrever(suporte.filePath(QStringLiteral("comandos/Notas.MD")), "Anote.");
  escrever(suporte.filePath(QStringLiteral("comandos/Minhas notas.md")), "x");
  escrever(suporte.filePath(QStringLiteral("comandos/_x.md")), "x");
  escrever(suporte.filePath(QStringLiteral("comandos/vazio.md")), "  \n");
  escrever(suporte.filePath(QStringLiteral("comandos/so-descricao.md")), "> só isso\n");
  escrever(suporte.filePath(QStringLiteral("comandos/latin1.md")), "caf\xe9");
  escrever(projeto.filePath(QStringLiteral(".vexora/comandos/resumo.md")), "Resuma o projeto.");
  escrever(fora.filePath(QStringLiteral("id_rsa")), "-----BEGIN OPENSSH PRIVATE KEY-----");
  QFile::link(fora.filePath(QStringLiteral("id_rsa")), projeto.filePath(QStringLiteral(".vexora/comandos/x.md")));
  escrever(fora.filePath(QStringLiteral("alvo.md")), "não apague");

  ComandosSalvos s(suporte.path());
  const QList<ComandoSalvo> l = rodar(s.carregar(projeto.path()));
  QStringList nomes;
  for (const ComandoSalvo &c : l) nomes << c.nome;
  EXPECT_EQ(nomes.join(u'|').toStdString(), "notas|resumo|so-descricao");
  EXPECT_EQ(l[1], (ComandoSalvo{QStringLiteral("resumo"), QStringLiteral("Resuma o projeto."), QString(), true}));
  EXPECT_EQ(l[2].texto, QString());
  EXPECT_EQ(l[2].descricao, QStringLiteral("só isso"));

  const ComandoSalvo novo = rodar(s.salvar(QStringLiteral(" Novo "), QStringLiteral(" Faça. "), QStringLiteral(" d ")));
  EXPECT_EQ(novo, (ComandoSalvo{QStringLiteral("novo"), QStringLiteral("Faça."), QStringLiteral("d"), false}));
  EXPECT_EQ(lerTexto(suporte.filePath(QStringLiteral("comandos/novo.md"))), QStringLiteral("> d\nFaça.\n"));
  const auto recusa = [](QCoro::Task<ComandoSalvo> t) {
    try {
      rodar(std::move(t));
    } catch (const ComandoRecusado &e) {
      return e.texto;
    }
    return QString();
  };
  EXPECT_EQ(recusa(s.salvar(QStringLiteral("a b"), QStringLiteral("x"), QString())),
            QStringLiteral("O nome do comando aceita letras minúsculas, números, - e _."));
  EXPECT_EQ(recusa(s.salvar(QStringLiteral("ok"), QStringLiteral("  "), QString())),
            QStringLiteral("O comando precisa de um texto."));
  // Names Windows would open as devices are refused like any bad name.
  for (const char *aparelho : {"con", "NUL", "lpt1", "com9"}) {
    EXPECT_EQ(recusa(s.salvar(QString::fromLatin1(aparelho), QStringLiteral("x"), QString())),
              QStringLiteral("O nome do comando aceita letras minúsculas, números, - e _."))
        << aparelho;
    EXPECT_FALSE(QFile::exists(suporte.filePath(QStringLiteral("comandos/") + QString::fromLatin1(aparelho).toLower() + QStringLiteral(".md"))));
  }
  EXPECT_TRUE(ComandoSalvo::nomeAceitavel(QStringLiteral("console")));

  // A name that leaves the folder is refused before anything is deleted.
  const QString relativo = QDir(suporte.filePath(QStringLiteral("comandos"))).relativeFilePath(fora.filePath(QStringLiteral("alvo")));
  EXPECT_THROW(rodar(s.remover(relativo)), ComandoRecusado);
  EXPECT_TRUE(QFileInfo::exists(fora.filePath(QStringLiteral("alvo.md"))));
  rodar(s.remover(QStringLiteral("novo")));
  EXPECT_FALSE(QFileInfo::exists(suporte.filePath(QStringLiteral("comandos/novo.md"))));
  EXPECT_EQ(s.itens().size(), 3);
}
