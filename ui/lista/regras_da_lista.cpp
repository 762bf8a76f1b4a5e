/*
 * Turns grouped lines and loaded conversations into the flat rows the list shows, and holds small
 * rules for labels, tabs, folder order and titles. Rows are built in one pass: headings open
 * groups, conversations fill them up to a limit, and closing a group adds its "more" row. That
 * result then goes through a merge which places shared rooms among the loose conversations by
 * activity. Nothing here keeps state between calls; the clock, translation and group lookups come
 * from the caller.
 */
#include "ui/lista/regras_da_lista.h"

#include <QDateTime>
#include <algorithm>
#include <limits>

namespace lista {

// The prefix keeps kinds apart, so a conversation and a room with the same id still differ.
// "inicio" has no suffix and is unique only while the list has one such row.
QString Entrada::identidade() const {
  switch (tipo) {
  case TipoDeEntrada::cabecalho: return QStringLiteral("g|") + cabecalho.chave;
  case TipoDeEntrada::conversa: return QStringLiteral("c|") + conversa.id;
  case TipoDeEntrada::sala: return QStringLiteral("s|") + sala.id;
  case TipoDeEntrada::inicioDosChats: return QStringLiteral("inicio");
  case TipoDeEntrada::fimDasFixadas: return QStringLiteral("fim|") + cabecalho.chave;
  case TipoDeEntrada::mais: return QStringLiteral("m|") + cabecalho.chave;
  }
  return {};
}

// `g` is the open group, empty for loose rows; `s` counts its rows shown, `k` those held back by
// the limit, `n` its heading's total. A negative `aba` means no tabs, so nothing is filtered by
// type.
QList<Entrada> linhasParaMostrar(const EscolhaDeEntradas &e) {
  const bool abas = e.aba >= 0;
  QList<Entrada> r;
  QString g;
  int s = 0, k = 0, n = 0;
  bool f = false, p = false;
  int fimDasFixadas = 0;

  auto fimDasFixadasEntrada = [&] {
    Entrada x;
    x.tipo = TipoDeEntrada::fimDasFixadas;
    // Numbered because one list may hold several of these rows, and each needs its own identity.
    x.cabecalho.chave = QString::number(fimDasFixadas++);
    return x;
  };
  auto fechar = [&] {
    int h = 0;
    // A folder's total may include conversations not loaded yet. With a total of 12, 7 loaded and
    // a limit of 5, `s` is 5 and `k` is 2, so the row says 7. A total below `s` counts as 0.
    if (g.startsWith(QLatin1String("p:"))) h = std::clamp(n - s, 0, 9999);
    h = std::max(h, k);
    if (h > 0 && !g.isEmpty() && !e.recolhido(g)) {
      Entrada x;
      x.tipo = TipoDeEntrada::mais;
      x.cabecalho.chave = g;
      x.cabecalho.quantidade = h;
      r << x;
    }
    if (g == QLatin1String("fixadas") && f) r << fimDasFixadasEntrada();
    f = false;
    s = k = n = 0;
  };

  for (const LinhaDaLista &linha : e.linhas) {
    if (const auto *c = std::get_if<CabecalhoDeGrupo>(&linha)) {
      // Closes the previous group while `g` and the counters still describe it.
      fechar();
      Entrada x;
      x.tipo = TipoDeEntrada::cabecalho;
      x.cabecalho = *c;
      if (c->chave == QLatin1String("fixadas")) {
        int fixadas = 0;
        for (const Conversation &cv : e.carregadas)
          if (cv.pinned && (!abas || e.tipoDaConversa(cv) == e.aba)) ++fixadas;
        if (fixadas > 0) {
          g = c->chave;
          f = true;
          // With tabs, the heading counts just this tab's loaded pinned conversations instead of
          // the quantity it came with.
          if (abas) x.cabecalho.quantidade = fixadas;
          r << x;
        } else {
          g.clear();
        }
      } else if (c->chave == QLatin1String("p:")) {
        if (!abas) {
          Entrada inicio;
          inicio.tipo = TipoDeEntrada::inicioDosChats;
          r << inicio;
        }
        // Conversations after this heading are loose: no limit and no "more" row.
        g.clear();
      } else if (!abas || e.tipoDoProjeto(c->chave) == e.aba) {
        g = c->chave;
        n = c->quantidade;
        r << x;
      } else {
        g.clear();
      }
      continue;
    }
    const auto &lc = std::get<LinhaDeConversa>(linha);
    if (abas && e.tipoDaConversa(lc.conversa) != e.aba) continue;
    Entrada x;
    x.tipo = TipoDeEntrada::conversa;
    x.conversa = lc.conversa;
    if (!g.isEmpty()) {
      if (s < e.limites.value(g, kLimiteDoGrupo)) {
        r << x;
        ++s;
      } else {
        ++k;
      }
    } else {
      // Outside a group, the first unpinned row after pinned ones gets the divider before it. A
      // run of pinned rows with nothing unpinned after it gets none.
      if (!lc.conversa.pinned && p) {
        r << fimDasFixadasEntrada();
        p = false;
      }
      if (lc.conversa.pinned) p = true;
      r << x;
    }
  }
  // The last group has no following heading to close it.
  fechar();

  // Shared rooms among the loose conversations, by activity.
  const QList<SalaCompartilhada> salas = abas && e.aba != 0 ? QList<SalaCompartilhada>{} : e.salas;
  return mesclarCompartilhadas(std::move(r), salas, e.atividade,
                               [](const Entrada &x) { return x.tipo == TipoDeEntrada::inicioDosChats; });
}

bool solta(const Entrada &e) {
  return e.tipo == TipoDeEntrada::conversa && !e.conversa.pinned && e.conversa.projeto.isEmpty();
}

// Gathers all loose rows and rooms into one block, newest first, at the first loose row's place;
// other rows keep their order. `atividadeDe` must be callable when there are loose rows to merge,
// while `ancora` may be empty.
QList<Entrada> mesclarCompartilhadas(QList<Entrada> r, const QList<SalaCompartilhada> &salas,
                                     const std::function<qint64(const Conversation &)> &atividadeDe,
                                     const std::function<bool(const Entrada &)> &ancora) {
  QList<qsizetype> soltas;
  for (qsizetype i = 0; i < r.size(); ++i)
    if (solta(r[i])) soltas << i;
  if (salas.isEmpty() && soltas.size() < 2) return r;

  struct Item {
    qsizetype fonte;  // a loose row's index in `r`, or -1 - the room's index
    qint64 atividade;
  };
  QList<Item> juntos;
  juntos.reserve(soltas.size() + salas.size());
  for (qsizetype i : soltas) juntos << Item{i, atividadeDe(r[i].conversa)};
  for (qsizetype k = 0; k < salas.size(); ++k) {
    // Seconds from the service: a huge value sorts first instead of overflowing.
    const qint64 s = salas[k].atividade;
    const qint64 ms = s > std::numeric_limits<qint64>::max() / 1000 ? std::numeric_limits<qint64>::max()
                      : s < std::numeric_limits<qint64>::min() / 1000 ? std::numeric_limits<qint64>::min()
                                                                       : s * 1000;
    // Room 0 becomes -1 and room 2 becomes -3, so no room collides with row index 0; `-1 - fonte`
    // gives the index back.
    juntos << Item{-1 - k, ms};
  }
  // Stable, so on equal activity a conversation stays ahead of a room.
  std::stable_sort(juntos.begin(), juntos.end(),
                   [](const Item &a, const Item &b) { return a.atividade > b.atividade; });

  qsizetype lugar = -1;
  if (!soltas.isEmpty()) {
    // Every row before the first loose one stays, so this index also equals the number of kept
    // rows ahead of the block.
    lugar = soltas.front();
  } else {
    for (qsizetype i = 0; i < r.size() && lugar < 0; ++i)
      if (ancora && ancora(r[i])) lugar = i + 1;
    if (lugar < 0) lugar = r.size();
  }
  QList<Entrada> saida;
  saida.reserve(r.size() + salas.size());
  QList<bool> tirada(r.size(), false);
  for (qsizetype i : soltas) tirada[i] = true;
  qsizetype restantes = 0;
  auto bloco = [&] {
    for (const Item &i : juntos) {
      if (i.fonte >= 0) {
        saida << std::move(r[i.fonte]);
      } else {
        Entrada x;
        x.tipo = TipoDeEntrada::sala;
        x.sala = salas[-1 - i.fonte];
        saida << std::move(x);
      }
    }
  };
  bool posto = false;
  for (qsizetype i = 0; i < r.size(); ++i) {
    if (tirada[i]) continue;
    if (restantes == lugar) {
      bloco();
      posto = true;
    }
    saida << std::move(r[i]);
    ++restantes;
  }
  // The loop places the block only in front of a kept row; when none follows, it goes at the end.
  if (!posto) bloco();
  return saida;
}

bool mostrarPaginacao(bool haMais, int carregadasDaAba, int totalDaAba) {
  return haMais && carregadasDaAba < totalDaAba;
}

// A time in the future gives a negative age and reads "agora". 90 minutes reads "1 h", and from
// seven full days on the local date is shown, without the year.
QString quando(qint64 tempo, qint64 agora) {
  const qint64 idade = agora - tempo;
  constexpr qint64 minuto = 60'000, hora = 60 * minuto, dia = 24 * hora;
  if (idade < minuto) return QStringLiteral("agora");
  if (idade < hora) return QString::number(idade / minuto) + QStringLiteral(" min");
  if (idade < dia) return QString::number(idade / hora) + QStringLiteral(" h");
  if (idade < 7 * dia) return QString::number(idade / dia) + QStringLiteral(" d");
  return QDateTime::fromMSecsSinceEpoch(tempo).toString(QStringLiteral("dd/MM"));
}

// "p:" alone is the heading of the loose chats; a folder's key has its name after it.
bool grupoEhPasta(const QString &chave) {
  return chave.startsWith(QLatin1String("p:")) && chave.size() > 2;
}

QString rotuloDoGrupo(const QString &chave, int anoAtual, const Traduzir &t) {
  static const QHash<QString, QString> fixos = {
      {QStringLiteral("fixadas"), QStringLiteral("Fixadas")},
      {QStringLiteral("hoje"), QStringLiteral("Hoje")},
      {QStringLiteral("ontem"), QStringLiteral("Ontem")},
      {QStringLiteral("semana"), QStringLiteral("Últimos 7 dias")},
      {QStringLiteral("mes"), QStringLiteral("Este mês")},
      {QStringLiteral("p:"), QStringLiteral("Chats")},
  };
  if (const auto it = fixos.constFind(chave); it != fixos.cend()) return t(*it);
  if (grupoEhPasta(chave)) return chave.mid(2);
  if (chave.startsWith(QLatin1String("m:"))) {
    static const QStringList meses = {
        QStringLiteral("Janeiro"), QStringLiteral("Fevereiro"), QStringLiteral("Março"),
        QStringLiteral("Abril"),   QStringLiteral("Maio"),      QStringLiteral("Junho"),
        QStringLiteral("Julho"),   QStringLiteral("Agosto"),    QStringLiteral("Setembro"),
        QStringLiteral("Outubro"), QStringLiteral("Novembro"),  QStringLiteral("Dezembro")};
    // "m:2024-3" reads "Março" when `anoAtual` is 2024 and "Março 2024" otherwise. A missing or
    // unreadable month becomes 0 and the key is returned as it is.
    const QStringList partes = chave.mid(2).split(u'-');
    const int ano = partes.value(0).toInt();
    const int mes = partes.value(1).toInt();
    if (mes < 1 || mes > 12) return chave;
    const QString nome = t(meses[mes - 1]);
    return ano == anoAtual ? nome : nome + u' ' + QString::number(ano);
  }
  return chave;
}

int tipoDeAbaParaContexto(bool mudou, std::optional<int> tipoDaConversa, const QList<int> &tipos,
                          int selecionado) {
  if (tipos.isEmpty()) return 0;
  // The conversation's type wins only when the context changed; otherwise the selected tab stays,
  // as long as it still exists.
  if (mudou && tipoDaConversa && tipos.contains(*tipoDaConversa)) return *tipoDaConversa;
  if (tipos.contains(selecionado)) return selecionado;
  return tipos.front();
}

std::optional<QStringList> reordenarPastas(QStringList nomes, const QString &arrastada,
                                           const QString &alvo) {
  if (arrastada == alvo) return std::nullopt;
  // Removed before the target is looked up, so the index fits the shortened list and the folder
  // lands before the target: A dropped on C in A, B, C gives B, A, C. An unknown target sends it
  // to the end.
  nomes.removeAll(arrastada);
  qsizetype i = nomes.indexOf(alvo);
  if (i < 0) i = nomes.size();
  nomes.insert(i, arrastada);
  return nomes;
}

QString tituloParaGravar(const QString &digitado) {
  const QString t = digitado.trimmed();
  return t.isEmpty() ? QStringLiteral("Sem título") : t;
}

// Accepts only http and https with a host, so file paths and other schemes are refused.
bool enderecoAbrivel(const QUrl &u) {
  const QString esquema = u.scheme().toLower();
  return u.isValid() && (esquema == QLatin1String("http") || esquema == QLatin1String("https")) &&
         !u.host().isEmpty();
}

QString textoDaPastaComConversas(const QString &nome, int quantidade, const Traduzir &t) {
  return u'"' + nome + u'"' + u' ' + t(QStringLiteral("guarda")) + u' ' + QString::number(quantidade) +
         u' ' + t(quantidade == 1 ? QStringLiteral("conversa") : QStringLiteral("conversas")) +
         QStringLiteral(". ") + t(QStringLiteral("O que faço com elas?"));
}

} // namespace lista
