#include "core/ferramentas/instrucoes_de_ferramentas.h"

#include "core/ferramentas/despachante.h"
#include "core/projetos/projetos.h"
#include "core/shell/idioma.h"

#include <QRegularExpression>
#include <QSet>

using json::qs;
using json::u8;

namespace {

QString encurtar(const QString &s, int limite) {
  QString t = s.trimmed();
  t.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
  return t.size() <= limite ? t : t.left(limite - 3) + QStringLiteral("...");
}

} // namespace

QString _resumirComando(const QString &comando) { return encurtar(comando, 60); }
QString _cortarRotulo(const QString &texto) { return encurtar(texto, 54); }

QString instrucaoDeFerramentas(const std::vector<FerramentaSpec> &ferramentas, const std::optional<Projeto> &projeto) {
  if (ferramentas.empty()) return {};
  static const QSet<QString> delegacao{QStringLiteral("delegar_em_segundo_plano"), QStringLiteral("ver_trabalhos_em_segundo_plano"),
                                       QStringLiteral("orientar_trabalho_em_segundo_plano"),
                                       QStringLiteral("cancelar_trabalho_em_segundo_plano")};
  static const QSet<QString> daMaquina{
      QStringLiteral("ler_arquivo"), QStringLiteral("escrever_arquivo"), QStringLiteral("editar_arquivo"),
      QStringLiteral("aplicar_patch"), QStringLiteral("linguagem_diagnosticar"), QStringLiteral("linguagem_simbolos"),
      QStringLiteral("linguagem_referencias"), QStringLiteral("linguagem_renomear"), QStringLiteral("linguagem_definicao"),
      QStringLiteral("linguagem_descricao"), QStringLiteral("linguagem_chamadas"), QStringLiteral("criar_planilha"),
      QStringLiteral("editar_planilha"), QStringLiteral("criar_documento"), QStringLiteral("editar_documento"),
      QStringLiteral("criar_apresentacao"), QStringLiteral("editar_apresentacao"), QStringLiteral("remover_arquivo"),
      QStringLiteral("listar_pasta"), QStringLiteral("encontrar_arquivos"), QStringLiteral("buscar_arquivos"),
      QStringLiteral("abrir_no_aparelho"), QStringLiteral("ver_aparelho"), QStringLiteral("controlar_aparelho"),
      QStringLiteral("rodar_comando"), QStringLiteral("validar_projeto"), QStringLiteral("rodar_em_segundo_plano"),
      QStringLiteral("ver_tarefas"), QStringLiteral("parar_tarefa")};
  bool temDelegacao = false, temWeb = false, temMaquina = false;
  for (const FerramentaSpec &f : ferramentas) {
    temDelegacao = temDelegacao || delegacao.contains(f.nome);
    temWeb = temWeb || f.nome == u"pesquisar_internet";
    temMaquina = temMaquina || daMaquina.contains(f.nome);
  }
  const QString notaDelegacao =
      temDelegacao
          ? QStringLiteral("\n") +
                t(QStringLiteral("Quando houver uma frente independente e demorada, você pode delegá-la com "
                                 "delegar_em_segundo_plano e continuar esta conversa sem esperar. O trabalhador herda o "
                                 "motor, o projeto, os MCPs e as permissões deste chat; acompanhe, oriente ou cancele "
                                 "pelas ferramentas correspondentes e nunca crie trabalho em segundo plano sem uma tarefa "
                                 "concreta da pessoa."))
          : QString();
  const QString notaWeb =
      temWeb ? QStringLiteral("\n") +
                   t(QStringLiteral("Quando a pergunta depender de informação atual, externa ou verificável, use "
                                    "pesquisar_internet antes de responder. Cite na resposta as URLs que realmente "
                                    "sustentam cada afirmação; se o trecho não bastar, use ler_pagina para conferir a "
                                    "fonte completa."))
             : QString();
  if (!temMaquina)
    return t(QStringLiteral("Nesta conversa você não tem as ferramentas de mexer em arquivo nem de rodar comando — ela "
                            "está no modo conversa. Se a pessoa pedir algo que precise disso, não recuse seco nem invente "
                            "que não dá: responda o que dá para responder e diga, em uma linha e sem maiúsculas, que o "
                            "botão \"Código\" na barra de escrever liga as ferramentas para esta conversa.")) +
           notaWeb + notaDelegacao;
  const QString pasta = projeto && projeto->onde == OndeMora::ssh
                            ? projeto->usuario + QLatin1Char('@') + projeto->host + QLatin1Char(':') + projeto->caminho
                            : Projetos::pastaDeTrabalhoDe(projeto);
  const QStringList paragrafos{
      t(QStringLiteral("Você não está só conversando: pode agir na máquina desta pessoa com as ferramentas que recebeu. "
                       "Use-as em vez de pedir que ela leia, cole ou rode as coisas por você — e depois conte, em uma "
                       "linha, o que fez.")),
      t(QStringLiteral("Antes de dizer que terminou, confira o retorno de cada ferramenta e rode o teste adequado. Se "
                       "algo falhar, releia o erro, corrija e tente de outra forma segura; nunca apresente tentativa, "
                       "raciocínio ou arquivo não testado como trabalho concluído.")),
      t(QStringLiteral("Para alterações intencionais no código, use aplicar_patch, escrever_arquivo, editar_arquivo ou "
                       "remover_arquivo; o aplicativo cria um checkpoint antes da primeira mudança. Não use "
                       "redirecionamento, sed, rm ou scripts no terminal para editar, porque essas mudanças não podem "
                       "ser desfeitas com segurança. Use o terminal para verificar, testar e compilar.")),
      t(QStringLiteral("Para alterações relacionadas em um ou mais arquivos, prefira aplicar_patch: o lote inteiro é "
                       "validado antes da primeira gravação. buscar_arquivos usa ripgrep (rg) para localizar texto; ele "
                       "não substitui o runtime nem serve para executar ou validar código. Para conferir o resultado, "
                       "prefira validar_projeto: ele usa os testes, lint, análise ou build declarados pela linguagem do "
                       "próprio projeto. Um validador descartável em .vexora/tmp é último recurso: ajuste-o no máximo "
                       "uma vez e, se continuar divergindo do arquivo real, descarte-o em vez de entrar num ciclo de "
                       "edição e execução.")),
      t(QStringLiteral("Prefira os testes, lint e build que já existem no projeto. Se precisar criar um arquivo apenas "
                       "para uma verificação descartável, coloque-o em .vexora/tmp e remova-o depois do teste; nunca "
                       "apague um teste existente ou um arquivo que a pessoa pediu para entregar.")),
      t(QStringLiteral("Arquivo NOVO nasce DENTRO da pasta de trabalho. Nunca escreva na pasta pessoal do usuário "
                       "(C:\\Users\\..., Documentos, Área de Trabalho, ~) a não ser que ele peça aquele lugar com todas "
                       "as letras: um arquivo criado fora do projeto some da vista da pessoa e ela não vai achar. "
                       "Caminho relativo é resolvido a partir da pasta de trabalho, então `index.html` já basta. Cada "
                       "uso passa pela permissão do dono e pode ser recusado: quando isso acontecer, diga o que ficou "
                       "faltando e siga sem tentar contornar.")),
      t(QStringLiteral("O que você descobrir sobre este projeto e valer para depois — uma decisão e o porquê dela, uma "
                       "armadilha que custou tempo, o comando que finalmente funcionou — anote em `.vexora/NOTAS.md` na "
                       "pasta de trabalho, acrescentando ao que já estiver lá. A conversa acaba e leva o contexto junto; "
                       "o arquivo fica e volta sozinho na próxima. Não anote o óbvio nem o que o código já diz: anote o "
                       "que você teria gostado de saber antes de começar.")),
  };
  QString r;
  for (const QString &p : paragrafos) r += p + QLatin1Char('\n');
  return r + QStringLiteral("Pasta de trabalho: ") + pasta + notaWeb + notaDelegacao;
}

QString rotuloEmCurso(const PedidoFerramenta &p) {
  const Json &a = p.argumentos;
  auto arg = [&](const char *k) { return _textoOpcional(a, k).value_or(QString()); };
  auto base = [&](const char *k) { return _base(arg(k)); };
  const QString &n = p.nome;
  if (n == u"ler_arquivo") return t(QStringLiteral("Lendo")) + QLatin1Char(' ') + base("caminho");
  if (n == u"escrever_arquivo") return t(QStringLiteral("Gravando")) + QLatin1Char(' ') + base("caminho");
  if (n == u"editar_arquivo") return t(QStringLiteral("Editando")) + QLatin1Char(' ') + base("caminho");
  if (n == u"aplicar_patch") return t(QStringLiteral("Aplicando alterações"));
  if (n == u"criar_planilha") return t(QStringLiteral("Criando planilha")) + QLatin1Char(' ') + base("caminho");
  if (n == u"editar_planilha") return t(QStringLiteral("Editando planilha")) + QLatin1Char(' ') + base("caminho");
  if (n == u"criar_documento") return t(QStringLiteral("Criando documento")) + QLatin1Char(' ') + base("caminho");
  if (n == u"editar_documento") return t(QStringLiteral("Editando documento")) + QLatin1Char(' ') + base("caminho");
  if (n == u"criar_apresentacao") return t(QStringLiteral("Criando apresentação")) + QLatin1Char(' ') + base("caminho");
  if (n == u"editar_apresentacao") return t(QStringLiteral("Editando apresentação")) + QLatin1Char(' ') + base("caminho");
  if (n == u"remover_arquivo") return t(QStringLiteral("Removendo")) + QLatin1Char(' ') + base("caminho");
  if (n == u"encontrar_arquivos") return t(QStringLiteral("Procurando")) + QLatin1Char(' ') + arg("padrao");
  if (n == u"listar_pasta") return t(QStringLiteral("Listando")) + QLatin1Char(' ') + base("caminho");
  if (n == u"buscar_arquivos") return t(QStringLiteral("Buscando por")) + QLatin1Char(' ') + arg("texto");
  if (n == u"pesquisar_internet") return t(QStringLiteral("Pesquisando")) + QLatin1Char(' ') + _cortarRotulo(arg("consulta"));
  if (n == u"ver_navegador_aberto") return t(QStringLiteral("Lendo a aba aberta no Vexora"));
  if (n == u"abrir_no_aparelho") return t(QStringLiteral("Abrindo")) + QLatin1Char(' ') + base("alvo");
  if (n == u"ver_aparelho") return t(QStringLiteral("Lendo a tela do aparelho"));
  if (n == u"controlar_aparelho") return t(QStringLiteral("Controlando o aparelho")) + QStringLiteral(": ") + arg("acao");
  if (n == u"rodar_comando") return t(QStringLiteral("Executando")) + QLatin1Char(' ') + _resumirComando(arg("comando"));
  if (n == u"validar_projeto") return t(QStringLiteral("Validando projeto"));
  if (n == u"delegar_em_segundo_plano") {
    const QString titulo = arg("titulo");
    return t(QStringLiteral("Delegando")) + QLatin1Char(' ') +
           (titulo.isEmpty() ? t(QStringLiteral("trabalho em segundo plano")) : titulo);
  }
  if (n == u"ver_trabalhos_em_segundo_plano") return t(QStringLiteral("Consultando trabalhadores"));
  if (n == u"orientar_trabalho_em_segundo_plano") return t(QStringLiteral("Orientando")) + QLatin1Char(' ') + arg("id");
  if (n == u"cancelar_trabalho_em_segundo_plano") return t(QStringLiteral("Cancelando")) + QLatin1Char(' ') + arg("id");
  if (n == u"gerar_imagem") return t(QStringLiteral("Gerando imagem"));
  if (n == u"capturar_pagina_local") return t(QStringLiteral("Capturando página local"));
  if (n == u"perguntar_a_pessoa") return t(QStringLiteral("Esperando sua resposta"));
  if (n == u"editar_notebook") return t(QStringLiteral("Editando notebook")) + QLatin1Char(' ') + base("caminho");
  return t(QStringLiteral("Usando")) + QLatin1Char(' ') + n;
}

QString rotuloDeFerramentaRemota(const QString &nome) {
  QString s = nome.trimmed();
  static const QRegularExpression outros(QStringLiteral("[^A-Za-z0-9À-ÿ]+"));
  s.replace(outros, QStringLiteral(" "));
  s = s.trimmed();
  if (s.isEmpty()) return t(QStringLiteral("Ferramenta da QB"));
  return s.left(1).toUpper() + s.mid(1);
}
