#pragma once

#include <QString>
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

QString extensaoDe(const QString &link);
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
