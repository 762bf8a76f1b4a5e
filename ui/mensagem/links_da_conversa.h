#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>
#include <utility>

// How links of an answer are read: bare addresses, web addresses that may
// open, file links inside the conversation's project, line numbers.
namespace links {

// (link, suffix) whose concatenation is `texto`: trailing punctuation and
// unbalanced closing brackets are the suffix.
std::pair<QString, QString> separarSufixoDoLink(const QString &texto);

// The trimmed text as an http or https address with a host, else none.
std::optional<QUrl> uriWebSeguraDaConversa(const QString &texto);

// A safe web address as it may stand in markdown: percent-encoded whole, so
// that brackets, backticks or breaks in it cannot change the text's shape.
QString enderecoParaMarkdown(const QUrl &url);
// That form of a link, or none when it is not a safe web address: two links
// to one page compare equal in it.
std::optional<QString> enderecoComparavel(const QString &link);
// The citation a link stands for: its label "n" or "[n]" and its target the
// n-th of `enderecos` (comparable forms, empty for a source that is not a
// web address). 0 when it is none.
int numeroDaCitacao(const QString &rotulo, const QString &alvo, const QStringList &enderecos);

QString extensaoDe(const QString &link);

// What an inline code span of an answer names.
enum class TipoReferenciaDaConversa { arquivo, pasta, banco, codigo };
TipoReferenciaDaConversa tipoReferenciaDaConversa(const QString &texto);
bool linkEhDownloadDaConversa(const QString &alvo, const QString &rotulo);
QString decodificarComponenteUriSemFalhar(const QString &texto);
std::optional<int> linhaDaReferenciaDaConversa(const QString &alvo, const QString &rotulo);
// Whether the file viewer can show a file of that name.
bool arquivoPodeSerVisualizado(const QString &nome);
std::optional<QString> nomeVisualizavelDoLink(const QString &alvo, const QString &rotulo);

// The project a conversation's file links may reach.
struct ProjetoDoLink {
  QString pasta;
  bool local = true;  // on this computer: not SSH, not another device's folder
};

// The absolute path of an existing file inside the project that the link
// names, or none. Symbolic links and ".." are resolved before the check, so
// a link never reaches outside the project folder.
std::optional<QString> caminhoLocalDoLink(const QString &alvo, const std::optional<ProjetoDoLink> &projeto);

// Width of a link on screen (`_LinkDaConversa`).
double larguraDoLink(const QString &mostrado, bool comIcone, bool etiqueta, double larguraDaTela);

} // namespace links
