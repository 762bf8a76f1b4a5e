// Library media kept inside the messages' parts, and the account statistics.
#include "data/banco/db.h"
#include "data/banco/db_esquema.h"
#include "data/base/texto.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QFileInfo>
#include <QSet>
#include <QUrl>
#include <SQLiteCpp/Transaction.h>

namespace {

using Parametros = std::vector<ValorDaColuna>;

QString ultimoSegmento(const QString &s) {
  QString t = s;
  t.replace(u'\\', u'/');
  while (t.endsWith(u'/')) t.chop(1);
  return t.mid(t.lastIndexOf(u'/') + 1);
}

qint64 tamanhoDoArquivo(const QString &caminho) {
  QFileInfo i(caminho);
  return i.isFile() ? i.size() : 0;
}

bool ehMidiaOuApagada(const ContentPart &p) {
  return p.type == u"image" || p.type == u"doc" || p.type == u"media_deleted";
}

void itensDaMensagem(const Message &m, const QString &titulo, QList<ItemDaBiblioteca> &itens) {
  for (int j = 0; j < m.parts.size(); ++j) {
    const ContentPart &p = m.parts[j];
    ItemDaBiblioteca it;
    it.id = m.id + u':' + QString::number(j);
    it.conversaId = m.conversationId;
    it.mensagemId = m.id;
    it.indice = j;
    it.tituloConversa = titulo;
    it.criadoEm = m.createdAt;
    if (p.type == u"arquivo_remoto") {
      const QString texto = p.texto.value_or(QString()).trimmed();
      if (texto.isEmpty()) continue;
      it.caminho = texto;
      it.nome = p.nome.value_or(QString()).trimmed();
      if (it.nome.isEmpty()) {
        const QUrl url(texto);
        it.nome = ultimoSegmento(url.isValid() && !url.scheme().isEmpty() ? url.path() : texto);
      }
      it.mime = QStringLiteral("application/octet-stream");
      it.storage = QStringLiteral("remoto");
      it.origem = OrigemImagem::gerada;
      it.remoto = true;
      it.indiceRemoto = -1;
    } else if (p.type == u"video_gerado") {
      const Json info = p.infoDoVideo();
      QString caminho = p.path.value_or(QString()).trimmed();
      if (!caminho.isEmpty() && !QFileInfo(caminho).isFile()) caminho.clear();
      if (caminho.isEmpty() && json::str(info, "estado") != u"pronto") continue;
      it.caminho = caminho;
      const QString id = p.texto.value_or(QString());
      it.nome = QStringLiteral("video-gerado-") + texto::cortar(id, 8).leftJustified(8, u' ').trimmed() +
                QStringLiteral(".mp4");
      it.tamanho = caminho.isEmpty() ? json::inteiro(info, "bytes") : tamanhoDoArquivo(caminho);
      QString nuvem;
      if (info.is_object() && info.contains("cloud_id")) {
        const Json &v = info["cloud_id"];
        nuvem = v.is_string() ? json::qs(v.get<std::string>()) : (v.is_null() ? QString() : json::qtexto(v));
      }
      if (!nuvem.isEmpty()) it.cloudId = nuvem;
      it.sensivel = p.sensitive || json::booleano(info, "sensivel");
      it.duracao = json::numero(info, "duracao");
      it.mime = QStringLiteral("video/mp4");
      it.storage = QStringLiteral("video");
      it.origem = OrigemImagem::gerada;
      it.indiceRemoto = -1;
      it.videoId = id;
    } else if (p.type == u"image" || p.type == u"doc") {
      const QString caminho = p.path.value_or(QString()).trimmed();
      if (caminho.isEmpty()) continue;
      it.caminho = caminho;
      if (p.remoteIndex) {
        it.indiceRemoto = int(*p.remoteIndex);
      } else {
        int antes = 0;
        for (int k = 0; k < j; ++k) antes += ehMidiaOuApagada(m.parts[k]) ? 1 : 0;
        it.indiceRemoto = antes;
      }
      it.mime = p.mime.value_or(QStringLiteral("application/octet-stream"));
      it.nome = p.nome ? *p.nome : ultimoSegmento(caminho).trimmed();
      // A part stored without its size reads 0: the file tells it.
      it.tamanho = p.tamanho && *p.tamanho > 0 ? *p.tamanho : tamanhoDoArquivo(caminho);
      it.cloudId = p.cloudId;
      it.storage = p.storage;
      it.sensivel = p.sensitive;
      it.origem = origemDaParte(m, p);
    } else {
      continue;
    }
    itens << it;
  }
}

// The path as it appears inside the stored JSON.
QString caminhoNoJson(const QString &caminho) {
  std::string t = json::texto(Json(json::u8(caminho)));
  if (t.size() >= 2) t = t.substr(1, t.size() - 2);
  return QString::fromStdString(t);
}

std::optional<Message> mensagemPorId(Db &, std::vector<Linha> linhas) {
  if (linhas.empty()) return std::nullopt;
  return Message::fromRow(linhas.front());
}

} // namespace

QCoro::Task<PaginaDaBiblioteca> Db::listarImagensDaBiblioteca(QString conta,
                                                              std::optional<QString> conversaId,
                                                              int tamanhoDaPagina,
                                                              OpcoesDaBiblioteca filtro) {
  auto aberto = db();
  co_await aberto;
  auto f = naConexao([this, conta, conversaId, tamanhoDaPagina, filtro](SQLite::Database &) {
    // The messages lead the join (CROSS JOIN keeps them outside): their
    // creation-time index then gives the page in order. Led by the
    // conversations of the account, every file-bearing message of a large
    // file was sorted for each page.
    // A plain substring test of the stored JSON, our own constant text,
    // written as the partial index over these rows reads it.
    static const std::string midia = esquema::temMidia("m");
    // Only what an item is made of: an answer's reasoning and sources can
    // be far longer than its parts, and are neither read nor copied.
    std::string sql = "SELECT m.id, m.conversation_id, m.role, m.content_json, m.acoes_json, m.created_at, "
                      "c.title AS titulo_da_conversa FROM messages m "
                      "CROSS JOIN conversations c ON c.id = m.conversation_id WHERE " +
                      midia + " AND m.role IN ('user', 'assistant')";
    Parametros p;
    if (conversaId && !conversaId->trimmed().isEmpty()) {
      sql += " AND m.conversation_id = ?";
      p.emplace_back(*conversaId);
    }
    const QString dono = conta.trimmed().toLower();
    if (!dono.isEmpty()) {
      sql += " AND (LOWER(c.conta) = ? OR c.conta = '')";
      p.emplace_back(dono);
    } else {
      sql += " AND c.conta = ''";
    }
    if (filtro.filtro == FiltroBiblioteca::enviadas) sql += " AND m.role = 'user'";
    if (filtro.filtro == FiltroBiblioteca::recebidas) sql += " AND m.role = 'assistant'";
    if (filtro.inicio) {
      sql += " AND m.created_at >= ?";
      p.emplace_back(*filtro.inicio);
    }
    if (filtro.fimExclusivo) {
      sql += " AND m.created_at < ?";
      p.emplace_back(*filtro.fimExclusivo);
    }
    sql += " ORDER BY m.created_at DESC, m.id DESC LIMIT ? OFFSET ?";
    p.emplace_back(qint64(tamanhoDaPagina) + 1);
    p.emplace_back(qint64(filtro.offset));
    const auto linhas = consultar(sql, p);

    PaginaDaBiblioteca pagina;
    pagina.temMais = qsizetype(linhas.size()) > tamanhoDaPagina;
    const qsizetype usadas = std::min<qsizetype>(qsizetype(linhas.size()), std::max(tamanhoDaPagina, 0));
    for (qsizetype i = 0; i < usadas; ++i) {
      const Message m = Message::fromRow(linhas[i]);
      const auto *t = std::get_if<QString>(linhas[i].valor(u"titulo_da_conversa"));
      const QString titulo =
          (t && !t->trimmed().isEmpty()) ? *t : QString::fromUtf8("Nova conversa");
      itensDaMensagem(m, titulo, pagina.itens);
    }
    pagina.proximoOffset = filtro.offset + int(usadas);
    return pagina;
  });
  co_return co_await f;
}

QCoro::Task<QStringList> Db::excluirMidiasDaBiblioteca(QList<ItemDaBiblioteca> itens) {
  if (itens.isEmpty()) co_return QStringList();
  auto aberto = db();
  co_await aberto;
  if (leitora()) {
    Json lista = Json::array();
    for (const ItemDaBiblioteca &it : itens) {
      Json e = Json::object();
      e["mensagem_id"] = json::u8(it.mensagemId);
      e["indice"] = it.indice;
      e["indice_remoto"] = it.indiceRemoto;
      e["caminho"] = json::u8(it.caminho);
      lista.push_back(std::move(e));
    }
    Json dados = Json::object();
    dados["itens"] = std::move(lista);
    auto envio = encaminhar("excluir_midias", std::move(dados));
    const Json r = co_await envio;
    QStringList caminhos;
    if (r.is_array())
      for (const Json &v : r) caminhos << (v.is_string() ? json::qs(v.get<std::string>()) : json::qtexto(v));
    co_return caminhos;
  }
  auto f = naConexao([this, itens](SQLite::Database &con) {
    QStringList ordem;
    QHash<QString, QList<ItemDaBiblioteca>> porMensagem;
    for (const ItemDaBiblioteca &it : itens) {
      if (!porMensagem.contains(it.mensagemId)) ordem << it.mensagemId;
      porMensagem[it.mensagemId] << it;
    }
    QStringList notados;
    {
      SQLite::Transaction t(con, SQLite::TransactionBehavior::IMMEDIATE);
      for (const QString &id : ordem) {
        auto m = mensagemPorId(*this, consultar("SELECT * FROM messages WHERE id = ? LIMIT 1", {id}));
        if (!m) continue;
        bool mudou = false;
        for (const ItemDaBiblioteca &it : porMensagem[id]) {
          if (it.indice < 0 || it.indice >= m->parts.size()) continue;
          const ContentPart velha = m->parts[it.indice];
          if (velha.type != u"image" && velha.type != u"doc") continue;
          const QString caminho = velha.path.value_or(QString()).trimmed();
          if (!caminho.isEmpty()) notados << caminho;
          ContentPart apagada;
          apagada.type = QStringLiteral("media_deleted");
          apagada.remoteIndex = velha.remoteIndex ? velha.remoteIndex : std::optional<qint64>(it.indiceRemoto);
          apagada.storage = QStringLiteral("local");
          m->parts[it.indice] = apagada;
          mudou = true;
        }
        if (mudou) {
          m->updatedAt = QDateTime::currentMSecsSinceEpoch();
          inserir("messages", m->toRow(), true);
        }
      }
      t.commit();
    }
    // Only after the commit: a failed deletion must not remove any file.
    if (notados.isEmpty()) return QStringList();
    // One pass over the messages for all paths: each row is searched for
    // every path (the CROSS JOIN keeps the messages in the outer loop).
    Json trechos = Json::array();
    for (const QString &caminho : notados) trechos.push_back(json::u8(caminhoNoJson(caminho)));
    QSet<qint64> usados;
    for (const Linha &l : consultar("SELECT DISTINCT p.key AS i FROM messages m CROSS JOIN "
                                    "json_each(?) p WHERE instr(m.content_json, p.value) > 0",
                                    {QString::fromStdString(json::texto(trechos))}))
      if (const auto *i = std::get_if<qint64>(l.valor(u"i"))) usados.insert(*i);
    QStringList livres;
    for (qsizetype i = 0; i < notados.size(); ++i)
      if (!usados.contains(i)) livres << notados[i];
    return livres;
  });
  co_return co_await f;
}

QCoro::Task<void> Db::atualizarStorageDaBiblioteca(ItemDaBiblioteca item,
                                                   std::optional<qint64> indiceRemoto,
                                                   QString storage, std::optional<QString> cloudId) {
  auto aberto = db();
  co_await aberto;
  if (leitora()) {
    Json d = Json::object();
    d["mensagem_id"] = json::u8(item.mensagemId);
    d["indice"] = item.indice;
    d["indice_remoto"] = item.indiceRemoto;
    d["caminho"] = json::u8(item.caminho);
    d["mime"] = json::u8(item.mime);
    d["nome"] = json::u8(item.nome);
    d["tamanho"] = item.tamanho;
    d["storage"] = json::u8(storage);
    d["cloud_id"] = cloudId ? Json(json::u8(*cloudId)) : Json(nullptr);
    d["remote_index"] = indiceRemoto ? Json(*indiceRemoto) : Json(nullptr);
    auto envio = encaminhar("atualizar_storage_biblioteca", std::move(d));
    co_await envio;
    co_return;
  }
  auto f = naConexao([this, item, indiceRemoto, storage, cloudId](SQLite::Database &) {
    auto m = mensagemPorId(*this,
                           consultar("SELECT * FROM messages WHERE id = ? LIMIT 1", {item.mensagemId}));
    if (!m || item.indice < 0 || item.indice >= m->parts.size()) return;
    const ContentPart velha = m->parts[item.indice];
    const std::optional<qint64> indice =
        indiceRemoto ? indiceRemoto
                     : (velha.remoteIndex ? velha.remoteIndex : std::optional<qint64>(item.indiceRemoto));
    ContentPart nova;
    nova.path = velha.path ? velha.path : std::optional<QString>(item.caminho);
    nova.mime = velha.mime ? velha.mime : std::optional<QString>(item.mime);
    nova.remoteIndex = indice;
    nova.cloudId = cloudId;
    nova.storage = storage;
    if (velha.type == u"image") {
      nova.type = QStringLiteral("image");
      nova.sensitive = velha.sensitive;
      nova.fonte = velha.fonte;
      nova.lido = false;
    } else if (velha.type == u"doc") {
      nova.type = QStringLiteral("doc");
      nova.nome = velha.nome ? velha.nome : std::optional<QString>(item.nome);
      nova.tamanho = velha.tamanho ? velha.tamanho : std::optional<qint64>(item.tamanho);
      nova.lido = velha.lido;
      nova.motivo = velha.motivo;
      nova.sensitive = false;
    } else {
      return;
    }
    m->parts[item.indice] = nova;
    m->updatedAt = QDateTime::currentMSecsSinceEpoch();
    inserir("messages", m->toRow(), true);
  });
  co_await f;
}

QCoro::Task<QMap<QString, int>> Db::stats(QString conta) {
  auto aberto = db();
  co_await aberto;
  auto f = naConexao([this, conta](SQLite::Database &) {
    const bool daConta = !conta.isEmpty();
    const std::string filtro = daConta ? " AND (c.conta = ? OR c.conta = '')" : "";
    const Parametros p = daConta ? Parametros{conta} : Parametros{};
    auto contar = [&](const std::string &sql) {
      const auto l = consultar(sql + filtro, p);
      const auto *n = l.empty() ? nullptr : std::get_if<qint64>(l.front().valor(u"n"));
      return n ? int(*n) : 0;
    };
    QMap<QString, int> r;
    r.insert(QStringLiteral("conversas"), contar("SELECT COUNT(*) AS n FROM conversations c WHERE 1"));
    r.insert(QStringLiteral("mensagens"),
             contar("SELECT COUNT(*) AS n FROM messages m JOIN conversations c ON c.id = "
                    "m.conversation_id WHERE 1"));
    r.insert(QStringLiteral("sincronizadas"),
             contar("SELECT COUNT(*) AS n FROM conversations c WHERE c.remote_id IS NOT NULL"));
    return r;
  });
  co_return co_await f;
}
