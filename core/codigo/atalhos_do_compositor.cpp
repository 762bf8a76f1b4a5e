/*
 * Turns what is typed in a message into saved commands and file references. `sugerir` reads the
 * text left of the cursor and builds a menu with the range to replace, `aplicar` puts one chosen
 * entry into that range, and `expandir` swaps a "/name argument" message for the command's text.
 * Nothing is kept between calls, so a menu has to be applied to the text it was made from.
 */
#include "core/codigo/atalhos_do_compositor.h"

#include <QRegularExpression>

namespace AtalhosDoCompositor {

QString expandir(const QString &texto, const QList<ComandoSalvo> &itens) {
  qsizetype i = 0;
  while (i < texto.size() && texto[i].isSpace()) ++i;
  // The second group takes everything after the blanks, line breaks included: "/rev a b" gives
  // "rev" and "a b". A name followed by a line break and more text does not match, and the message
  // goes back unchanged.
  static const QRegularExpression forma(QStringLiteral("^/([a-z0-9_-]+)(?:[ \\t]+([\\s\\S]*))?$"));
  const QRegularExpressionMatch m = forma.match(texto.mid(i));
  if (!m.hasMatch()) return texto;
  for (const ComandoSalvo &c : itens)
    if (c.nome == m.captured(1)) return c.aplicar(m.captured(2));
  return texto;
}

namespace {

// "class Pedido · linha 12" names "Pedido".
QString nomeDoSimbolo(const QString &entrada) {
  const qsizetype fim = entrada.lastIndexOf(QStringLiteral(" · linha "));
  const QString antes = fim < 0 ? entrada : entrada.left(fim);
  const qsizetype espaco = antes.indexOf(u' ');
  return espaco < 0 ? antes : antes.mid(espaco + 1);
}

}  // namespace

MenuDoCompositor sugerir(const QList<ComandoSalvo> &itens, qsizetype cursor, const MapaDoProjeto *mapa,
                         const QString &texto) {
  MenuDoCompositor menu;
  if (cursor < 0 || cursor > texto.size()) return menu;
  const QString antes = texto.left(cursor);
  // The "/" must be the first character of the text, while "@" needs the start or a blank before
  // it, so "a@b" opens no menu.
  static const QRegularExpression barra(QStringLiteral("^/([a-z0-9_-]*)$"));
  static const QRegularExpression arroba(QStringLiteral("(^|\\s)@([^\\s@]*)$"));
  if (const QRegularExpressionMatch m = barra.match(antes); m.hasMatch()) {
    const QString parte = m.captured(1);
    for (const ComandoSalvo &c : itens) {
      if (menu.sugestoes.size() >= 8) break;
      if (!c.nome.startsWith(parte)) continue;
      const QString detalhe = !c.descricao.isEmpty() ? c.descricao : c.doProjeto ? QStringLiteral("do projeto") : QString();
      menu.sugestoes << SugestaoDoCompositor{TipoSugestao::comando, u'/' + c.nome, u'/' + c.nome + u' ', detalhe};
    }
    menu.inicio = 0;
    menu.fim = cursor;
    return menu;
  }
  const QRegularExpressionMatch m = arroba.match(antes);
  if (!m.hasMatch() || !mapa) return {};
  const QString digitado = m.captured(2);
  const QString consulta = digitado.toLower();
  for (const ArquivoIndexado &a : mapa->arquivos) {
    if (menu.sugestoes.size() >= 8) break;
    if (consulta.isEmpty() || a.caminho.contains(consulta, Qt::CaseInsensitive))
      menu.sugestoes << SugestaoDoCompositor{TipoSugestao::arquivo, a.caminho, u'@' + a.caminho + u' ', a.linguagem};
  }
  // Symbols join from two typed characters on and fill the places that files left of the eight.
  // Choosing one inserts its file's path.
  if (consulta.size() >= 2)
    for (const ArquivoIndexado &a : mapa->arquivos) {
      if (menu.sugestoes.size() >= 8) break;
      for (const QString &s : a.simbolos) {
        if (menu.sugestoes.size() >= 8) break;
        const QString nome = nomeDoSimbolo(s);
        if (nome.contains(consulta, Qt::CaseInsensitive))
          menu.sugestoes << SugestaoDoCompositor{TipoSugestao::simbolo, nome, u'@' + a.caminho + u' ', a.caminho};
      }
    }
  // Steps back over the typed part and the "@": in "ver @ma" with the cursor at 7, the range is 7
  // - 2 - 1 = 4 to 7.
  menu.inicio = std::max<qsizetype>(0, cursor - digitado.size() - 1);
  menu.fim = cursor;
  return menu;
}

std::pair<QString, qsizetype> aplicar(const QString &texto, const MenuDoCompositor &menu,
                                      const SugestaoDoCompositor &escolha) {
  // The cursor lands after the insertion: "@main.cpp " put at 4 gives 4 + 10 = 14.
  return {texto.left(menu.inicio) + escolha.insercao + texto.mid(menu.fim), menu.inicio + escolha.insercao.size()};
}

}  // namespace AtalhosDoCompositor
