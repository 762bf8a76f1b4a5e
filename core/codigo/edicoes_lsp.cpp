/*
 * Turns a language server's workspace edit into the full new text of the files it touches, without
 * writing any of them. `materializarEdicoes` groups the edits by document, checks each address
 * against the project's root, reads the file and passes its text to `aplicarEdicoes`, which finds
 * its places through `_offset`. A refused address, an unreadable file or a bad range throws, so
 * one failure discards the results for the other documents too.
 */
#include "core/codigo/edicoes_lsp.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>

QList<std::pair<QString, QList<Json>>> edicoesPorDocumento(const Json &resultado) {
  QList<std::pair<QString, QList<Json>>> mapa;
  // A later list for the same address replaces the earlier one whole. As `documentChanges` is read
  // second, it wins over `changes` when both name a document.
  auto por = [&mapa](const QString &uri, QList<Json> edicoes) {
    for (auto &[u, l] : mapa)
      if (u == uri) {
        l = std::move(edicoes);
        return;
      }
    mapa.append({uri, std::move(edicoes)});
  };
  if (!resultado.is_object()) return mapa;
  if (resultado.contains("changes") && resultado["changes"].is_object()) {
    for (auto it = resultado["changes"].begin(); it != resultado["changes"].end(); ++it) {
      if (!it.value().is_array()) continue;
      QList<Json> l;
      for (const Json &e : it.value())
        if (e.is_object()) l << e;
      por(json::qs(it.key()), l);
    }
  }
  if (resultado.contains("documentChanges") && resultado["documentChanges"].is_array()) {
    for (const Json &d : resultado["documentChanges"]) {
      // Entries of another shape, such as the protocol's file creations and renames, are passed
      // over.
      if (!d.is_object() || !d.contains("textDocument") || !d["textDocument"].is_object() || !d.contains("edits") ||
          !d["edits"].is_array())
        continue;
      const Json &doc = d["textDocument"];
      QList<Json> l;
      for (const Json &e : d["edits"])
        if (e.is_object()) l << e;
      por(doc.contains("uri") ? renderizarLsp(doc["uri"]) : QString(), l);
    }
  }
  return mapa;
}

QList<EdicaoLsp> materializarEdicoes(const QString &raiz, const Json &resultado) {
  QList<EdicaoLsp> r;
  // The root is resolved like the paths compared with it; otherwise a project opened through a
  // link would seem not to contain its own files.
  const QString raizC = caminhoCanonico(raiz);
  for (const auto &[uri, edicoes] : edicoesPorDocumento(resultado)) {
    const auto local = caminhoDeUri(uri);
    if (!local) throw ErroDeEstadoLsp(QStringLiteral("O servidor tentou editar um endereço não local."));
    // Links resolved first: one inside the project that points out of it
    // is outside.
    const QString caminho = caminhoCanonico(*local);
    if (!dentroDe(raizC, caminho))
      throw ErroDeEstadoLsp(QStringLiteral("O servidor tentou editar fora do projeto: ") + caminho);
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
      throw ErroDeEstadoLsp(QStringLiteral("Não consegui ler ") + caminho + QStringLiteral(": ") + f.errorString());
    const QByteArray bytes = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString texto = utf8.decode(bytes);
    // Refused because decoding puts replacement characters where the bad bytes were, and the new
    // text would carry them into the file.
    if (utf8.hasError()) throw ErroDeEstadoLsp(QStringLiteral("O arquivo não é texto UTF-8: ") + caminho);
    // The decoder drops a byte-order mark, and the server's positions count
    // without it; the file keeps it.
    const bool comBom = bytes.startsWith("\xEF\xBB\xBF");
    r.append(EdicaoLsp{caminho, (comBom ? QString(QChar(0xFEFF)) : QString()) + aplicarEdicoes(texto, edicoes)});
  }
  return r;
}

qsizetype _offset(const QString &texto, const Json &posicao) {
  const auto invalida = [] { return ErroDeEntradaLsp(QStringLiteral("Posição LSP inválida.")); };
  if (!posicao.is_object() || !posicao.contains("line") || !posicao.contains("character")) throw invalida();
  // A number too large for an offset (1e300), not finite or not a number is
  // as invalid as a negative one.
  const auto linha = json::comoInteiro(posicao["line"]);
  const auto caractere = json::comoInteiro(posicao["character"]);
  if (!linha || !caractere || *linha < 0 || *caractere < 0) throw invalida();
  qsizetype inicio = 0;
  for (qint64 i = 0; i < *linha; ++i) {
    const qsizetype q = texto.indexOf(QLatin1Char('\n'), inicio);
    if (q < 0) throw ErroDeEntradaLsp(QStringLiteral("Linha LSP fora do arquivo."));
    inicio = q + 1;
  }
  qsizetype fim = texto.indexOf(QLatin1Char('\n'), inicio);
  if (fim < 0) fim = texto.size();
  return inicio + qsizetype(std::min<qint64>(*caractere, fim - inicio));
}

QString aplicarEdicoes(const QString &texto, const QList<Json> &edicoes) {
  struct Resolvida {
    qsizetype fim;
    qsizetype inicio;
    QString texto;
  };
  // Both ends of an edit are resolved against the untouched text before anything is replaced,
  // since the server's positions refer to that text.
  std::vector<Resolvida> l;
  for (const Json &e : edicoes) {
    if (!e.contains("range") || !e["range"].is_object()) continue;
    const Json &r = e["range"];
    // A missing end of the range becomes a null value, which `_offset` refuses.
    const qsizetype a = _offset(texto, r.contains("start") ? r["start"] : Json());
    const qsizetype b = _offset(texto, r.contains("end") ? r["end"] : Json());
    if (b < a) throw ErroDeEntradaLsp(QStringLiteral("Intervalo LSP inválido."));
    // A missing or null new text makes the edit a deletion.
    const QString novo = e.contains("newText") && !e["newText"].is_null() ? renderizarLsp(e["newText"]) : QString();
    l.push_back({b, a, novo});
  }
  // Edits are applied from the end of the text backwards, so a replacement does not shift the
  // places still to be used.
  std::stable_sort(l.begin(), l.end(), [](const Resolvida &x, const Resolvida &y) { return x.inicio > y.inicio; });
  QString r = texto;
  // Holds the start of the edit applied just before; the next may end there but not beyond. After
  // one at 3 to 5, 1 to 3 passes and 1 to 4 is refused. The first value lies past the end, so it
  // limits nothing.
  qsizetype limite = r.size() + 1;
  for (const Resolvida &e : l) {
    if (e.fim > limite) throw ErroDeEntradaLsp(QStringLiteral("Edições LSP sobrepostas."));
    r.replace(e.inicio, e.fim - e.inicio, e.texto);
    limite = e.inicio;
  }
  return r;
}
