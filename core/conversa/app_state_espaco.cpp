// The account's workspace document merged with this device's folders,
// projects and conversation marks.
#include "core/conversa/app_state.h"

#include "data/base/console.h"
#include "data/base/guarda.h"
#include "llm/llm_exception.h"
#include "sync/regras_do_espaco.h"

#include <QDateTime>
#include <algorithm>

using namespace espaco;

namespace {

// One pass reads the account's document, merges folders, projects, marks and folder order with
// what is stored here, writes the local differences and then sends one merged document if
// something calls for it. Creation and deletion stamps are merged before the names they judge,
// because a name is kept or dropped by both merged maps. The account's and the local values stay
// apart beside the merged ones, since each side is compared with the result separately.
// sincronizarEspaco is the way in, and a failure ends the pass with a line in the log.
QStringList ordenados(QSet<QString> nomes) {
  QStringList r(nomes.begin(), nomes.end());
  // Ascending character codes, whatever the locale.
  std::sort(r.begin(), r.end(), [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseSensitive) < 0; });
  return r;
}

// Empty when the name is missing, null or blank, which callers take as a project to skip. A value
// that is not text is turned into text first.
QString nomeDoProjeto(const Json &p) {
  const auto it = p.find("nome");
  if (it == p.end() || it->is_null()) return {};
  return (it->is_string() ? json::qs(it->get<std::string>()) : json::qtexto(*it)).trimmed();
}

Json carimbosParaJson(const Carimbos &m) {
  Json j = Json::object();
  for (auto it = m.begin(); it != m.end(); ++it) j[json::u8(it.key())] = it.value();
  return j;
}

} // namespace

qint64 AppState::_agoraSeg() const { return QDateTime::currentSecsSinceEpoch(); }

// The runner is built on the first call and kept, so later calls go through the same one.
QCoro::Task<void> AppState::sincronizarEspaco() {
  if (!_sincroniaDoEspaco)
    _sincroniaDoEspaco = std::make_unique<ExecucaoCoalescida>([this]() -> QCoro::Task<void> {
      auto uma = _sincronizarEspacoUmaVez();
      co_await uma;
    });
  auto run = _sincroniaDoEspaco->executar();
  co_await run;
}

QCoro::Task<QList<Conversation>> AppState::conversasParaSincronizarEspaco() {
  FiltroDeConversas f;
  f.conta = contaDasConversas();
  auto lista = db.listConversations(f);
  co_return co_await lista;
}

// Without a sync provider there is nothing to merge with and the pass ends at once.
QCoro::Task<void> AppState::_sincronizarEspacoUmaVez() {
  Guarda eu(this);
  const auto perfil = syncProvider();
  if (!perfil) co_return;
  try {
    GUARDADO(eu, const QString chave = co_await keyOf(perfil->id));
    QbSync cliente(perfil->baseUrl, chave, std::chrono::seconds(20));
    GUARDADO(eu, const Json doc = co_await cliente.espaco());
    GUARDADO(eu, const QList<Conversation> conversas = co_await conversasParaSincronizarEspaco());
    // Thrown before the first local write, so a malformed answer cannot be taken for an empty
    // workspace and merged.
    if (!doc.is_object()) throw DocumentoRuim("o espaço não é um objeto");

    // Folders: stamps, then the set without dead ones.
    const Carimbos criadasDaConta = lerCarimbos(doc, "pastas_em");
    const Carimbos apagadasDaConta = lerCarimbos(doc, "pastas_apagadas");
    const Carimbos criadasAqui = store.pastasEm();
    const Carimbos apagadasAqui = store.pastasApagadas();
    const Carimbos criadas = mesclarCarimbos(criadasAqui, criadasDaConta);
    const Carimbos apagadas = mesclarCarimbos(apagadasAqui, apagadasDaConta);
    QSet<QString> pastasDaContaNoDoc;
    for (const QString &n : lerTextos(doc, "pastas"))
      if (!n.trimmed().isEmpty()) pastasDaContaNoDoc.insert(n);
    const QStringList pastasAqui = store.pastas();
    QSet<QString> pastas;
    // The union of both sides, less blank names and those the merged stamps give as dead. A folder
    // deleted elsewhere can thus leave this device though its own list still has it.
    for (const QString &n : pastasAqui + QStringList(pastasDaContaNoDoc.begin(), pastasDaContaNoDoc.end()))
      if (!n.trimmed().isEmpty() && !morta(n, criadas, apagadas)) pastas.insert(n);
    // Written only when the merge brought something new; the same holds for the other stamp maps.
    if (!mapaIgual(criadas, criadasAqui)) {
      GUARDADO(eu, co_await store.setPastasEm(criadas));
    }
    if (!mapaIgual(apagadas, apagadasAqui)) {
      GUARDADO(eu, co_await store.setPastasApagadas(apagadas));
    }

    // Projects: this device's in its order, then the account's it lacks.
    GUARDADO(eu, const QList<Json> projetosAqui = co_await vizinhos.projetos.projetosDoEspaco());
    // A list of pairs rather than a map, to keep the order. When a name repeats, the first project
    // stays.
    QList<std::pair<QString, Json>> projetos;
    auto temProjeto = [&projetos](const QString &nome) {
      return std::any_of(projetos.begin(), projetos.end(), [&nome](const auto &p) { return p.first == nome; });
    };
    for (const Json &p : projetosAqui) {
      const QString nome = nomeDoProjeto(p);
      if (nome.isEmpty() || temProjeto(nome)) continue;
      projetos.append({nome, p});
    }
    QList<Json> projetosDaConta;
    QSet<QString> nomesDaConta;
    if (const auto it = doc.find("projetos"); it != doc.end() && !it->is_null()) {
      // A missing or null list counts as empty, but another type stops the pass.
      if (!it->is_array()) throw DocumentoRuim("\"projetos\" não é uma lista");
      for (const Json &p : *it) {
        if (!p.is_object()) continue;
        projetosDaConta << p;
        const QString nome = nomeDoProjeto(p);
        if (!nome.isEmpty()) nomesDaConta.insert(nome);
      }
    }
    const Carimbos projetosEmDaConta = lerCarimbos(doc, "projetos_em");
    const Carimbos esquecidosDaConta = lerCarimbos(doc, "projetos_apagados");
    const Carimbos projetosEmAqui = store.projetosEm();
    const Carimbos esquecidosAqui = store.projetosApagados();
    const Carimbos projetosEm = mesclarCarimbos(projetosEmAqui, projetosEmDaConta);
    const Carimbos esquecidos = mesclarCarimbos(esquecidosAqui, esquecidosDaConta);
    // Dead projects leave before the account's are added, and those are tested by the same stamps
    // as they come in.
    projetos.removeIf([&](const auto &p) { return morta(p.first, projetosEm, esquecidos); });
    for (const Json &p : projetosDaConta) {
      const QString nome = nomeDoProjeto(p);
      // When both sides have a project of this name, this device's copy stays.
      if (nome.isEmpty() || temProjeto(nome) || morta(nome, projetosEm, esquecidos)) continue;
      Json forma = p;
      // The trimmed name is written back, so that the project carries the name it is matched by: "
      // Obra " becomes "Obra".
      forma["nome"] = json::u8(nome);
      projetos.append({nome, forma});
    }
    if (!mapaIgual(projetosEm, projetosEmAqui)) {
      GUARDADO(eu, co_await store.setProjetosEm(projetosEm));
    }
    if (!mapaIgual(esquecidos, esquecidosAqui)) {
      GUARDADO(eu, co_await store.setProjetosApagados(esquecidos));
    }
    QList<Json> projetosMesclados;
    QSet<QString> nomesMesclados;
    for (const auto &[nome, p] : projetos) {
      projetosMesclados << p;
      nomesMesclados.insert(nome);
    }

    // What changed, on either side.
    const QSet<QString> pastasGuardadas(pastasAqui.begin(), pastasAqui.end());
    // The sizes catch what the sets hide: a stored list of "A", "A" has the same set as "A" but 2
    // entries against 1, and is rewritten.
    const bool pastasMudaramAqui = pastas != pastasGuardadas || pastasAqui.size() != pastas.size();
    const bool projetosMudaramAqui = projetosDoEspacoDiferem(projetosMesclados, projetosAqui);
    const bool projetosDiferemDaConta = projetosDoEspacoDiferem(projetosMesclados, projetosDaConta);
    const bool estruturaDifere = estruturaDoEspacoPrecisaSalvar(
        apagadas, apagadasDaConta, criadas, criadasDaConta, pastas, pastasDaContaNoDoc, esquecidos, esquecidosDaConta,
        projetosEm, projetosEmDaConta, nomesMesclados, nomesDaConta);
    // Any one difference sends the document, while the local writes below depend only on what
    // changed here.
    const bool salvarEstrutura = pastasMudaramAqui || projetosMudaramAqui || projetosDiferemDaConta || estruturaDifere;
    if (pastasMudaramAqui) {
      GUARDADO(eu, co_await store.setPastas(ordenados(pastas)));
    }
    if (projetosMudaramAqui) {
      auto troca = vizinhos.projetos.substituirProjetosDoEspaco(projetosMesclados);
      GUARDADO(eu, co_await troca);
    }

    // Marks: the newer side wins, qb mode on either side stays.
    const QHash<QString, Marca> marcasDaConta = lerMarcas(doc);
    const QHash<QString, Marca> marcasAqui = marcasLocaisDoEspaco(conversas);
    // Starts from the account's marks, so those of conversations this device does not have are
    // kept when the marks are sent back.
    QHash<QString, Marca> marcas = marcasDaConta;
    bool marcasMudaram = false;
    for (auto it = marcasAqui.begin(); it != marcasAqui.end(); ++it) {
      const auto naConta = marcasDaConta.find(it.key());
      const std::optional<Marca> daConta =
          naConta == marcasDaConta.end() ? std::nullopt : std::optional<Marca>(naConta.value());
      if (marcaLocalVenceNoEspaco(daConta, it.value())) {
        Marca nova = it.value();
        // A newer local mark without qb still takes it from the account's mark: false here and
        // true there gives true.
        nova.qb = nova.qb || (daConta && daConta->qb);
        // A winning mark equal to the account's is not a change and does not cause a send by
        // itself.
        if (!daConta || !(*daConta == nova)) marcasMudaram = true;
        marcas.insert(it.key(), nova);
      } else if (it.value().qb && !daConta->qb) {
        // The account's mark wins but gains the local qb. This branch relies on
        // marcaLocalVenceNoEspaco answering true when the account has no mark, as daConta is read
        // without a test.
        Marca nova = *daConta;
        nova.qb = true;
        marcas.insert(it.key(), nova);
        marcasMudaram = true;
      }
    }
    for (auto it = marcas.begin(); it != marcas.end(); ++it) {
      // codigo is worked out again from qb and the folder for marks of both sides; one that
      // disagrees is corrected and sent.
      const bool canonico = codigoCanonico(it->qb, it->pasta);
      if (it->codigo != canonico) {
        it->codigo = canonico;
        marcasMudaram = true;
      }
    }
    for (const Conversation &lida : conversas) {
      const auto m = marcas.find(chaveDoEspaco(lida));
      if (m == marcas.end()) continue;
      // The open conversation is written from its copy in memory, which a
      // turn may have changed since the list was read.
      const bool aberta = current && current->id == lida.id;
      Conversation c = aberta ? *current : lida;
      // updatedAt is brought from milliseconds to seconds to stand beside the mark's em:
      // 1,700,000,000,500 gives 1,700,000,000.
      const MarcaAplicada r =
          aplicarMarcaDaConta(c.updatedAt / 1000, m->em, c.codigo, c.qb, m->qb, c.projeto, m->pasta);
      if (!r.mudou) continue;
      c.projeto = r.pasta;
      c.qb = r.qb;
      c.codigo = r.codigo;
      GUARDADO(eu, co_await gravarConversa(c));
      GUARDADO(eu, co_await _acertarMotorDe(c, r.codigo));
      // Asked again because another conversation may have been opened during the two waits. Only
      // these fields are copied, so other changes made in memory meanwhile survive.
      if (current && current->id == c.id) {
        current->projeto = c.projeto;
        current->qb = c.qb;
        current->codigo = c.codigo;
        current->model = c.model;
      }
      marcasMudaram = true;
    }
    // Built aside and swapped in whole, so a folder or qb mark that is gone from the merge also
    // goes from memory.
    QHash<QString, QString> novasPastas;
    QSet<QString> novosQb;
    for (auto it = marcas.begin(); it != marcas.end(); ++it) {
      if (!it->pasta.isEmpty()) novasPastas.insert(it.key(), it->pasta);
      if (it->qb) novosQb.insert(it.key());
    }
    pastasDaConta = std::move(novasPastas);
    qbDaConta = std::move(novosQb);

    // The folder order: the newer stamp's order, sent with its own stamp,
    // so that the account's stamp never goes back.
    const QStringList ordemDaConta = lerTextos(doc, "ordem_pastas");
    const qint64 ordemEmDaConta = lerNumero(doc, "ordem_pastas_em");
    const qint64 ordemEmAqui = store.ordemPastasEm();
    bool ordemMudou = false;
    // The zero character keeps names apart: "ab", "c" and "a", "bc" would look the same if simply
    // run together.
    if (ordemEmAqui < ordemEmDaConta && ordemDaConta.join(QChar(0)) != store.ordemPastas().join(QChar(0))) {
      GUARDADO(eu, co_await store.setOrdemPastas(ordemDaConta));
      GUARDADO(eu, co_await store.setOrdemPastasEm(ordemEmDaConta));
      ordemMudou = true;
    }

    const qint64 revisao = lerNumero(doc, "revisao");
    // A revision of 0 sends the document even when nothing else changed.
    if (salvarEstrutura || marcasMudaram || ordemMudou || revisao == 0) {
      EspacoParaSalvar e;
      e.pastas = Json::array();
      for (const QString &n : ordenados(pastas)) e.pastas.push_back(json::u8(n));
      e.projetos = Json::array();
      for (const Json &p : projetosMesclados) e.projetos.push_back(p);
      const qint64 ordemEm = store.ordemPastasEm();
      // Read again from the store, which may just have taken the account's order. With no stamp,
      // neither order nor stamp is set in what is sent.
      if (ordemEm != 0) {
        Json ordem = Json::array();
        for (const QString &n : store.ordemPastas()) ordem.push_back(json::u8(n));
        e.ordemPastas = ordem;
        e.ordemPastasEm = ordemEm;
      }
      // The merged stamps go along with the names, deletions included; without them another device
      // could not tell a deleted folder from one it should add.
      e.pastasEm = carimbosParaJson(criadas);
      e.pastasApagadas = carimbosParaJson(apagadas);
      e.projetosEm = carimbosParaJson(projetosEm);
      e.projetosApagados = carimbosParaJson(esquecidos);
      // With no conversations listed here, chats is left unset, even if the account's marks were
      // read.
      if (!conversas.isEmpty()) {
        Json chats = Json::object();
        for (auto it = marcas.begin(); it != marcas.end(); ++it) chats[json::u8(it.key())] = marcaParaJson(*it);
        e.chats = std::move(chats);
      }
      auto envio = cliente.salvarEspaco(std::move(e));
      // If the send throws, the refreshes below are skipped, but what was already stored here
      // stays.
      GUARDADO(eu, co_await envio);
    }
    if (marcasMudaram) {
      GUARDADO(eu, co_await vizinhos.conta.refreshConversations());
    }
    if (salvarEstrutura || ordemMudou) {
      // The list is refreshed once per pass: when marks changed, it was done just above.
      if (!marcasMudaram) {
        GUARDADO(eu, co_await vizinhos.conta.refreshConversations());
      }
      notifyListeners();
    }
  } catch (const LlmException &e) {
    // Logged and not thrown on, so whoever awaits the sync does not learn of the failure.
    if (eu) console::escrever(QStringLiteral("espaco"), QStringLiteral("nao sincronizei: ") + e.mensagem);
  } catch (const std::exception &e) {
    if (eu) console::escrever(QStringLiteral("espaco"), QStringLiteral("nao sincronizei: ") + QString::fromUtf8(e.what()));
  }
}
