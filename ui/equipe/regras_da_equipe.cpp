/*
 * Display rules for teams, with no state shared between them: each function derives a colour, a
 * label, a menu or a number from its arguments alone, apart from the translation of texts.
 * Unexpected input gets a fallback instead of an error, such as the member label for an unknown
 * role.
 */
#include "ui/equipe/regras_da_equipe.h"

#include "data/base/traducao.h"

#include <QHash>
#include <optional>

using traducao::traduzir;

namespace regras_equipe {

// The same seed always gives the same colour. For "ab" the hash is 97 * 31 + 98 = 3105, and 3105 %
// 8 = 1 picks the second entry; an empty seed picks the first. Reordering the palette would
// recolour everyone.
QColor corDe(const QString &semente) {
  static const QRgb paleta[] = {0xFF2563EB, 0xFF7C3AED, 0xFF0D9488, 0xFFDB2777,
                                0xFFEA580C, 0xFF16A34A, 0xFF0891B2, 0xFF9333EA};
  quint32 h = 0;
  for (const QChar c : semente) h = h * 31u + c.unicode();
  // The 8 must match the palette's length.
  return QColor::fromRgba(paleta[(h & 0x7FFFFFFFu) % 8u]);
}

QString rotuloDoPapel(const QString &papel) {
  if (papel == u"dono") return traduzir(QStringLiteral("Dono"));
  if (papel == u"admin") return traduzir(QStringLiteral("Admin"));
  return traduzir(QStringLiteral("Membro"));
}

// Phrases ending in "de", "para" or a colon expect a name or value to follow.
QString rotuloDaAcao(const QString &acao) {
  static const QHash<QString, QString> rotulos = {
      {QStringLiteral("criou"), QStringLiteral("criou a equipe")},
      {QStringLiteral("entrou"), QStringLiteral("entrou")},
      {QStringLiteral("saiu"), QStringLiteral("saiu")},
      {QStringLiteral("removeu"), QStringLiteral("removeu")},
      {QStringLiteral("convidou"), QStringLiteral("convidou")},
      {QStringLiteral("recusou"), QStringLiteral("recusou o convite")},
      {QStringLiteral("promoveu"), QStringLiteral("promoveu a admin")},
      {QStringLiteral("rebaixou"), QStringLiteral("tirou o admin de")},
      {QStringLiteral("transferiu"), QStringLiteral("passou a posse para")},
      {QStringLiteral("criou_link"), QStringLiteral("criou um link de convite")},
      {QStringLiteral("cancelou_convite"), QStringLiteral("cancelou um convite")},
      {QStringLiteral("criou_canal"), QStringLiteral("criou o canal")},
      {QStringLiteral("compartilhou"), QStringLiteral("compartilhou a conversa")},
      {QStringLiteral("apagou_conversa"), QStringLiteral("apagou a conversa")},
      {QStringLiteral("apagou_mensagem"), QStringLiteral("apagou uma mensagem de")},
      {QStringLiteral("denunciou"), QStringLiteral("denunciou uma mensagem de")},
      {QStringLiteral("renomeou"), QStringLiteral("renomeou a equipe para")},
      {QStringLiteral("equipe_paga"), QStringLiteral("mudou \"a equipe paga\":")},
      {QStringLiteral("tirou_conversa"), QStringLiteral("tirou da equipe a conversa de")},
      {QStringLiteral("trouxe_conversa"), QStringLiteral("trouxe para a equipe a conversa")},
      {QStringLiteral("pessoas_conversa"), QStringLiteral("mudou quem está numa conversa:")},
      {QStringLiteral("arquivou_canal"), QStringLiteral("arquivou o canal")},
      {QStringLiteral("desarquivou_canal"), QStringLiteral("desarquivou o canal")},
  };
  const auto it = rotulos.constFind(acao);
  // Translated at lookup, so the static table holds no translated text. An unknown action is shown
  // as its raw key.
  return it == rotulos.constEnd() ? acao : traduzir(*it);
}

// An owner facing an admin gets direta, membro, transferir, remover and bloquear; an admin facing
// another admin gets only direta and bloquear.
QStringList menuDoMembro(const QString &meuPapel, const QString &papelDoAlvo, bool bloqueado) {
  QStringList r{QStringLiteral("direta")};
  const bool dono = meuPapel == u"dono";
  const bool admin = dono || meuPapel == u"admin";
  const bool alvoDono = papelDoAlvo == u"dono";
  const bool alvoAdmin = papelDoAlvo == u"admin";
  if (dono && !alvoDono && !alvoAdmin) r << QStringLiteral("admin");
  if (dono && alvoAdmin) r << QStringLiteral("membro");
  if (dono && !alvoDono) r << QStringLiteral("transferir");
  // Admins may remove plain members only, while the owner may also remove admins.
  if (admin && !alvoDono && (dono || (!alvoAdmin))) r << QStringLiteral("remover");
  r << (bloqueado ? QStringLiteral("desbloquear") : QStringLiteral("bloquear"));
  return r;
}

// A plain member's role is left out, as in "12 membros · 3 online".
QString resumoDaEquipe(qint64 membros, int online, const QString &papel) {
  QStringList partes{QString::number(membros) + u' ' + traduzir(QStringLiteral("membros"))};
  if (online > 0) partes << QString::number(online) + u' ' + traduzir(QStringLiteral("online"));
  if (papel == u"dono") partes << traduzir(QStringLiteral("Dono"));
  else if (papel == u"admin") partes << traduzir(QStringLiteral("Admin"));
  return partes.join(QStringLiteral(" · "));
}

std::optional<qint64> tetoDigitado(const QString &texto) {
  const QString t = texto.trimmed();
  // Eighteen digits always fit in a qint64, so the conversion at the end can't overflow.
  if (t.isEmpty() || t.size() > 18) return std::nullopt;
  // Only the digits 0 to 9 pass: " 250 " gives 250, while "-5" and "1.000" give no value.
  for (const QChar c : t)
    if (c < u'0' || c > u'9') return std::nullopt;
  return t.toLongLong();
}

} // namespace regras_equipe
