#include "core/projetos/casa_vexora.h"

#include "core/projetos/falhas.h"
#include "data/arquivos/arquivo_atomico.h"
#include "data/base/console.h"
#include "data/base/pastas.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const char *const instrucoes =
    "# Instruções desta máquina\n"
    "\n"
    "O que estiver aqui vale para todas as suas conversas neste computador. Use para\n"
    "o que não muda de projeto para projeto.\n"
    "\n"
    "Exemplos do que costuma valer a pena:\n"
    "- como você quer que eu responda (curto, sem rodeio, em português);\n"
    "- ferramentas que você usa sempre (gerenciador de pacote, editor);\n"
    "- o que eu NUNCA devo fazer sem perguntar.\n"
    "\n"
    "Apague estas linhas e escreva as suas.\n";

const char *const leiaMe =
    "# Casa local do Vexora\n"
    "\n"
    "Esta pasta é a cópia visível dos seus dados no computador.\n"
    "\n"
    "- `chats/`: cópias Markdown das conversas criadas ou abertas neste aparelho.\n"
    "- `biblioteca/`: mídia e documentos locais da Biblioteca.\n"
    "- `habilidades/`: retrato local das habilidades disponíveis/selecionadas.\n"
    "- `mcps/`: metadados locais dos MCPs. Tokens e senhas nunca são copiados aqui.\n"
    "- `configuracoes/`: configurações exportáveis e sem credenciais.\n"
    "- `memoria/`: memória local do Vexora.\n"
    "- `logs/`: diagnóstico local.\n"
    "\n"
    "O aplicativo também usa um banco privado do sistema para garantir gravações\n"
    "atômicas e sincronização. Sair da conta não apaga esse banco: cada conta fica\n"
    "isolada e volta a aparecer quando o respectivo dono entra novamente. A nuvem é\n"
    "uma réplica para continuidade entre aparelhos; sem conta, o dado permanece\n"
    "somente neste aparelho.\n";

struct Inicial {
  const char *nome;
  const char *texto;
};
const Inicial iniciais[] = {{"VEXORA.md", instrucoes}, {"LEIA-ME.md", leiaMe}};

QString erroDe(const std::exception_ptr &e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception &x) {
    return QString::fromUtf8(x.what());
  } catch (...) {
    return QStringLiteral("erro desconhecido");
  }
}

void criarPasta(const QString &c) {
  if (!QFileInfo(c).isDir() && !QDir().mkpath(c)) throw Falha(QStringLiteral("não criei a pasta ") + c);
}

} // namespace

CasaVexora &CasaVexora::instance() {
  static CasaVexora c;
  return c;
}

QString CasaVexora::raiz() { return QDir(Pastas::atuais().home).filePath(QStringLiteral(".vexora")); }

QCoro::Task<void> CasaVexora::preparar() {
  std::exception_ptr falha;
  try {
    const QDir r(raiz());
    criarPasta(r.path());
    for (const char *n : {"chats", "biblioteca", "habilidades", "mcps", "configuracoes", "memoria", "logs"})
      criarPasta(r.filePath(QString::fromLatin1(n)));
    for (const Inicial &i : iniciais) {
      const QString c = r.filePath(QString::fromLatin1(i.nome));
      if (QFileInfo::exists(c)) continue;
      co_await ArquivoAtomico::gravarBytes(c, QByteArray(i.texto));
    }
  } catch (...) {
    falha = std::current_exception();
  }
  if (falha) console::escrever(QStringLiteral("casa-vexora"), QStringLiteral("não preparei: ") + erroDe(falha));
}

QCoro::Task<void> CasaVexora::gravarRetrato(QString pasta, QString nome, QString conteudo) {
  static const QRegularExpression nomeValido(QStringLiteral("^[a-zA-Z0-9._-]+$"));
  static const QStringList pastas{QStringLiteral("habilidades"), QStringLiteral("mcps"), QStringLiteral("configuracoes")};
  if (!pastas.contains(pasta) || !nomeValido.match(nome).hasMatch()) co_return;
  // "." and ".." match the name rule but are not file names.
  if (nome == u"." || nome == u"..") co_return;
  co_await preparar();
  std::exception_ptr falha;
  try {
    co_await ArquivoAtomico::gravarTexto(QDir(raiz()).filePath(pasta + QLatin1Char('/') + nome), conteudo);
  } catch (...) {
    falha = std::current_exception();
  }
  if (falha)
    console::escrever(QStringLiteral("casa-vexora"),
                      QStringLiteral("não gravei retrato ") + pasta + QLatin1Char('/') + nome + QStringLiteral(": ") +
                          erroDe(falha));
}

QString pastaLocalDaBiblioteca(const QString &subpasta) {
  QString c = QDir(CasaVexora::raiz()).filePath(QStringLiteral("biblioteca"));
  if (!subpasta.trimmed().isEmpty()) c = QDir(c).filePath(subpasta);
  criarPasta(c);
  return c;
}
