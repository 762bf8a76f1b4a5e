#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrlQuery>
#include <functional>
#include <optional>

// The team service of the account stand-in, under "/v1/qb/equipe", written
// from the team service's endpoint table alone. People are the stand-in's
// accounts (the caller is found by its key before a request gets here);
// teams, invitations, blocks, reports, the activity log and photos live
// here. Ids and tokens are 32 lower-case hexadecimal digits.
//
// Routes (below "/v1/qb/equipe"; {x} one percent-encoded segment):
//   GET /acesso; POST "" {"nome"} -> {"id"}
//   GET|PATCH|DELETE /{team}; POST /{team}/sair; POST /{team}/transferir {"user_id"}
//   PATCH|DELETE /{team}/membros/{user} ({"papel": "admin"|"membro"})
//   GET|POST /{team}/convites ({"email"[, "papel"]} or {"link": true, "horas"} -> {"link"})
//   DELETE /{team}/convites/{invite}; POST /{team}/convites/{invite}/reenviar
//   GET /{team}/registro; GET /{team}/denuncias
//   GET /convite?token=; POST /convite/aceitar|recusar {"token"} (a token or a whole link)
//   POST /bloqueio {"user_id", "bloquear"}
//   GET /foto/{user} (the member's "foto" path; the bytes as stored)
//   GET|POST /{team}/salas ({"tipo": "canal", "nome"} | {"tipo": "ia", "titulo"} |
//     {"tipo": "grupo", "nome", "membros"} | {"tipo": "direta", "com"} -> {"id"})
//   GET /caixa?desde=&espera= and GET /sala/{room}?desde=&espera=: long polls,
//     held until something changes after "desde" or "espera" seconds pass
//   POST /sala/{room}/mensagens {"texto", "mencoes", "anexos", "responde_a", "cid"}
//     (a cid already stored answers the stored message); POST /sala/{room}/vista
//     {"ordem"}; POST /sala/{room}/presenca {"digitando"}; GET /sala/{room}/anexo?id=
//   POST /mensagem/{message}/reacao {"emoji"}; DELETE /fila/{item}
//   POST /mensagem/{message}/denunciar {"motivo"} (listed in /{team}/denuncias);
//   DELETE /mensagem/{message} (the author or a team administrator: "apagada")
//   POST /{team}/tarefas {"titulo", "sala_id", "mensagem_id"}; GET /{team}/tarefas
//   GET /sala/{room}/uso; GET /sala/{room}/foto[/{version}] (behind the key)
// The team space across the window (equipe_falsa_espaco.cpp):
//   GET|POST /{team}/tarefas ({"titulo"[, "responsavel_id"]}); PATCH /tarefa/{task} {"estado"}
//   GET|POST /{team}/memoria ({"pergunta", "resposta"[, "id"]}; "pode_editar" for
//     administrators); DELETE /memoria/{entry}
//   GET /conhecidos (everyone who shares a team with the caller)
//   GET /{team}/uso (this month's rows: "nome", "sala", "prompts", "tokens", "pago_por")
//   POST /compartilhar {"titulo", "modelo", "modo", "origem", "pessoas", "mensagens"}
//     -> {"sala": {"id"}, "equipe_id"} (the sharer's own hidden team of people)
//   POST /{team}/salas {"tipo": "ia", ..., "origem", "membros", "mensagens"}: the
//     history becomes the room's first messages; room records carry "origem"
//   A channel reply mentioning a member with "cuida disso" makes a task for them.
//   PATCH /sala/{room} {"nome"|"descricao"|"foto": {"base64", "tipo"}|"modelo"|
//     "onde"[, "retomar"]|"reserva_nuvem"}; DELETE /sala/{room}
//   POST /sala/{room}/prefs {"fixada"|"arquivada"|"silenciar_horas"|"limpar"},
//     /sala/{room}/sair, /sala/{room}/arquivar {"arquivar"}
//   POST /sala/{room}/levar {"equipe_id", "membros"}: a shared chat goes into a
//     team (to the chosen members, or the whole team with none); POST
//     /sala/{room}/tirar: a team's AI room goes back to its owner alone
//   A shared chat's people payload has "pessoal" true, "limite" 4, its
//     pending e-mail invitations and, as candidates, the people the viewer knows
//   GET|POST /sala/{room}/pessoas (one of "entrar" [ids], "tirar" [ids], "trocar"
//     {"de", "para"}, "dono" id, "todos" true; the payload again, "saiu" when
//     the caller is no longer in)
// A room the caller is not in answers 404. Every change moves one counter,
// the "seq" of both polls; delivery marks follow a member's polls, and a
// member is "vendo" while a poll of the room is held for them.
// Roles are enforced: a member's invitation, an administrator's role change
// and the owner leaving a team of two or more answer 403
// {"error": {"message", "type": "forbidden"}}; a team the caller is not in
// answers 404. Scripted answers are the account stand-in's (`roteirizar`).
class EquipeFalsa {
public:
  struct Pessoa {
    QString id, nome, email;
  };
  struct Saida {
    Saida() = default;
    Saida(int s, QByteArray c, QByteArray t = QByteArrayLiteral("application/json"))
        : status(s), corpo(std::move(c)), tipo(std::move(t)) {}
    int status = 200;
    QByteArray corpo;
    QByteArray tipo = QByteArrayLiteral("application/json");
    // A long poll: asked again after every change (`aoMudar`) until it
    // answers, and with `fim` true once `esperaMs` have passed.
    std::function<std::optional<Saida>(bool fim)> quandoPronta;
    int esperaMs = 0;
    std::function<void()> aoSoltar;  // answered or its peer left
  };
  // Told after every change that a held poll may be waiting for.
  std::function<void()> aoMudar;

  // The stand-in's accounts, by id, as they are now; and its clock.
  std::function<std::optional<Pessoa>(const QString &id)> pessoa;
  std::function<qint64()> agoraS;
  // What a link invitation's address starts with; the token follows.
  QString inicioDosLinks = QStringLiteral("https://vexora.example/equipe/convite/");

  // `s`: the path's segments after "equipe", each decoded once.
  Saida atender(const QByteArray &metodo, const QStringList &s, const QByteArray &consulta,
                const QByteArray &corpo, const Pessoa &eu);

  // ---- control -------------------------------------------------------------
  QString criarEquipe(const QString &donoId, const QString &nome);  // its id
  void adicionarMembro(const QString &equipe, const QString &userId, const QString &papel = QStringLiteral("membro"));
  void definirFoto(const QString &userId, const QByteArray &bytes, const QByteArray &tipo = "image/png");
  // Stored as it is: the path a member's "foto" says (the client prefixes the base).
  void definirCaminhoDaFoto(const QString &userId, const QString &caminho);
  void definirVisivel(const QString &userId, bool visivel);  // true unless set
  void definirNaoLidas(const QString &equipe, const QString &userId, qint64 n);
  void denunciar(const QString &equipe, const QString &autorNome, const QString &trecho, const QString &denunciante,
                 const QString &motivo);

  // ---- rooms ----------------------------------------------------------------
  // A room made as its creator would; its id. `membros`: a group's chosen
  // people, a direct room's other person ("ia" for the AI).
  QString criarSala(const QString &equipe, const QString &criador, const QString &tipo, const QString &nome,
                    const QStringList &membros = {});
  // A message as `autorId` would post it ({"texto", "cid", …}); its stored form.
  QJsonObject postar(const QString &sala, const QString &autorId, const QJsonObject &corpo);
  // Stored as it is, without "ordem", "cid" or "id" unless given.
  void inserirBruta(const QString &sala, const QJsonObject &mensagem);
  void encherSala(const QString &sala, const QString &autorId, int quantas);
  void tirarDaSala(const QString &sala, const QString &userId);
  void marcarVista(const QString &sala, const QString &userId, qint64 ordem);
  // What a poll of the member's client does: every room's messages reach them.
  void entregarA(const QString &userId) { _entregarA(userId); }
  void digitar(const QString &sala, const QString &userId, bool digitando, qint64 porS = 6);
  void definirPausada(const QString &sala, const QString &texto);
  void definirOnde(const QString &sala, const QString &onde, const QString &hostId);
  // The scripted AI of a shared AI room: the first waiting prompt starts
  // ("rodando") with an empty answer "escrevendo"; then it ends with the
  // markdown, or "recusado" / "erro" (the room gets `pausada`). False when
  // there is no such room, no waiting prompt, or none running.
  bool iaComecar(const QString &sala);
  bool iaTerminar(const QString &sala, const QString &markdown, const QString &estado = QStringLiteral("pronta"),
                  const QString &pausada = {});
  // The shared AI room titled `titulo` in one of `userId`'s teams; empty if none.
  QString salaDeIaChamada(const QString &userId, const QString &titulo) const;
  // The next room reply is taken now and held until `soltarRetida`.
  void reterProxima(bool reter = true) { _reter = reter; }
  void soltarRetida();
  QList<QJsonObject> mensagensDe(const QString &sala) const;
  QStringList salasDe(const QString &equipe) const;  // ids, in creation order
  QJsonArray filaDe(const QString &sala) const;
  QJsonObject leituraDe(const QString &sala, const QString &userId) const;
  qint64 seq() const { return _seq; }
  void definirUso(const QString &sala, const QList<QJsonObject> &linhas);
  QJsonArray tarefasDe(const QString &equipe) const;
  void definirUsoDaEquipe(const QString &equipe, const QList<QJsonObject> &linhas) { _usoDaEquipe[equipe] = linhas; }
  QJsonObject registroDaSala(const QString &sala, const QString &userId) const;
  // A shared chat of `donoId` with up to three `pessoas`, in the owner's own
  // team of people (as "/compartilhar" makes one); its id.
  QString criarConversaPessoal(const QString &donoId, const QString &titulo, const QStringList &pessoas = {});
  QString equipeDaSala(const QString &sala) const;

  // ---- reading back ----------------------------------------------------------
  QStringList equipesDe(const QString &userId) const;
  QString papelDe(const QString &equipe, const QString &userId) const;  // empty: not a member
  QJsonObject registroDaEquipe(const QString &equipe) const;           // the record a member reads
  QJsonArray convitesPendentes(const QString &equipe) const;
  QJsonArray registro(const QString &equipe) const;
  QSet<QString> bloqueadosPor(const QString &userId) const { return _bloqueios.value(userId); }
  QString tokenDoConvite(const QString &conviteId) const;

  struct Membro {
    QString userId, papel;
  };
  struct Convite {
    QString id, token, tipo, email, papel, convidadoPor;
    qint64 expiraEm = 0;
  };
  struct Equipe {
    QString id, nome;
    QList<Membro> membros;
    QList<Convite> convites;
    QJsonArray registro, denuncias;
    bool equipePaga = false;
    qint64 teto = 0;
    QString ponte;
    QHash<QString, qint64> naoLidas;
    QJsonArray tarefas;
    // The team space across the window.
    QList<QJsonObject> memoria;
    bool pessoal = false;  // a sharer's own team of people, not listed in /acesso
  };

  struct Leitura {
    qint64 vista = 0, vistaEm = 0, entregue = 0, entregueEm = 0;
  };
  struct Sala {
    QString id, equipeId, tipo, nome, descricao, criador;
    QStringList membros;  // a channel's and a team AI room's: the team's
    QList<QJsonObject> mensagens;
    qint64 ordem = 0;
    qint64 seq = 0;
    QHash<QString, Leitura> leituras;
    QHash<QString, qint64> digitandoAte;
    QHash<QString, int> vendo;
    QList<QJsonObject> fila;
    QString pausada, onde = QStringLiteral("nuvem"), host, modelo = QStringLiteral("vexora-1");
    QSet<QString> fora;
    // Per person: pinned, archived, muted until (-1 always), cleared up to an order.
    struct Prefs {
      bool fixada = false, arquivada = false;
      qint64 silenciadaAte = 0, limpaAte = 0;
    };
    QHash<QString, Prefs> prefs;
    bool arquivadaSala = false, reservaNuvem = false;
    QByteArray foto, tipoDaFoto;
    QList<QJsonObject> uso;  // the usage rows GET /sala/{room}/uso answers
    // A channel's or team AI room's: everyone in the team, or only `membros`.
    bool todaEquipe = true;
    QString origem, modo;
  };

private:
  Sala *_sala(const QString &id);
  const Sala *_sala(const QString &id) const;
  QStringList _membrosDaSala(const Sala &s) const;
  bool _naSala(const Sala &s, const QString &userId) const;
  QJsonObject _salaJson(const Sala &s, const QString &eu) const;
  QJsonObject _pessoasJson(const Sala &s, const QString &eu) const;
  QJsonObject _respostaDaSala(Sala &s, const QString &eu, qint64 desde);
  QJsonObject _caixa(const QString &eu);
  void _entregarA(const QString &userId, Sala *so = nullptr);
  void _mudar(Sala &s);
  Saida _salas(Equipe &e, const QByteArray &m, const QJsonObject &corpo, const Pessoa &eu);
  Saida _daSala(const QByteArray &m, const QStringList &s, const QUrlQuery &q, const QJsonObject &corpo,
                const Pessoa &eu);
  Saida _longa(std::function<QJsonObject()> resposta, std::function<bool()> mudou, qint64 esperaS,
               std::function<void()> aoSoltar = {});
  // The team space across the window (equipe_falsa_espaco.cpp).
  Saida _doEspaco(const QByteArray &m, const QStringList &s, const QJsonObject &corpo, const Pessoa &eu);
  std::optional<Saida> _daEquipeNoEspaco(Equipe &e, const QByteArray &m, const QStringList &s,
                                         const QJsonObject &corpo, const Pessoa &eu);
  Saida _salaDeIa(Equipe &e, const QJsonObject &corpo, const Pessoa &eu, const QStringList &membros, bool toda);
  void _tarefaDaResposta(const Sala &s, const QJsonObject &mensagem);
  Equipe *_equipe(const QString &id);
  // The person's own hidden team of people, made the first time.
  Equipe &_equipePessoalDe(const QString &userId);
  Saida _levarOuTirar(Sala &sala, const QString &acao, const QJsonObject &corpo, const Pessoa &eu);
  const Equipe *_equipe(const QString &id) const;
  Convite *_conviteDoToken(const QString &textoOuLink, Equipe **dona);
  QJsonObject _membroJson(const Membro &m) const;
  QJsonObject _conviteJson(const Convite &c) const;
  QJsonObject _registroJson(const Equipe &e, const QString &papel, const QString &quem) const;
  void _anotar(Equipe &e, const QString &ator, const QString &acao, const QString &alvo = {}, const QString &detalhe = {});
  Saida _daEquipe(Equipe &e, const QByteArray &m, const QStringList &s, const QJsonObject &corpo, const Pessoa &eu);
  QString _nome(const QString &userId) const;
  qint64 _agora() const;

  QList<Equipe> _equipes;
  QHash<QString, QSet<QString>> _bloqueios;  // who blocked -> whom
  QHash<QString, QPair<QByteArray, QByteArray>> _fotos;
  QHash<QString, QString> _caminhosDasFotos;
  QHash<QString, bool> _visivel;
  QList<Sala> _salasGuardadas;
  QHash<QString, QPair<QByteArray, QByteArray>> _anexos;  // id -> bytes, type
  QHash<QString, QList<QJsonObject>> _usoDaEquipe;
  qint64 _seq = 0;
  bool _reter = false;
  std::optional<QJsonObject> _retida;
  bool _retidaSolta = false;
};
