#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrlQuery>
#include <deque>
#include <functional>
#include <memory>

class QTimer;

// The messenger service of the account stand-in, under "/v1/qb/mensagens",
// written from the messenger's wire contract alone (its own OpenSSL code
// seals the queue's envelopes). People are the stand-in's accounts, found
// by their key before a request gets here.
//
// Routes (below "/v1/qb/mensagens"; {x} one percent-encoded segment):
//   GET /                  {"contas": [...], "limite_por_canal"}
//   POST /aparelho         {"aparelho", "chave_publica", "plataforma"}: keeps the device's key
//   GET /fila?aparelho=&versao=&espera=   held up to "espera" s (at most
//                          `esperaMaximaMs`) until an event is queued for the
//                          device: {"versao", "presenca", "eventos": [{"id", "envelope"}]};
//                          an unknown device answers 400 type "mensagens_aparelho"
//   POST /fila/confirmar   {"aparelho", "ids"}
//   GET /conta/{c}/atribuicoes, GET /conta/{c}/janelas, GET /conta/{c}/midia?id=
//   POST /conta/{c}/conversa/{v}/respondendo|lida|texto  ("texto" answers
//                          {"mensagem"}, queues its "msg" echo for the person's
//                          other devices, and outside the 24-hour window
//                          answers 400 type "janela_fechada")
//   GET /conta/{c}/modelos {"aviso", "modelos"}; POST .../conversa/{v}/modelo {"mensagem"}
//   POST /conta/{c}/conversas {"numero"}: {"conversa"} (its digits; "" for
//                          "000"), 400 when it holds a letter
//   POST .../conversa/{v}/nota {"nota"}
//   POST /ia/sugerir, /ia/resumir  scripted: `sugestoes`, `resumo`, after
//                          `atrasoDaIaMs`, failing 502 while `falharIa`
// An account id the person does not hold answers 404.
//
// The inbox's team (mensageiro_falso_equipe.cpp):
//   GET /conta/{c}/pessoas {"pessoas", "candidatos", "meu_papel"}
//   POST /conta/{c}/pessoas {"user_id", "papel"}; DELETE /conta/{c}/pessoas/{p}
//                          (the person's own id: leaving the inbox)
//   PATCH /conta/{c} {"apelido"}
//   GET /relatorio?dias=   {"total": {...}}
//   POST .../conversa/{v}/atribuir {"user_id"}: then an "atribuicao" event
//                          to every device of everyone holding the inbox
//   POST .../conversa/{v}/anexo {"dados" (base64), "tipo", "nome", "legenda",
//                          "voz", "aparelho"}: {"mensagem"} with a media id
// Roles are enforced: "ver" neither answers, assigns nor sends media;
// only "dono" and "administrar" add, change or remove people and rename;
// only "dono" gives "administrar"; nobody removes the owner, who cannot leave.
class MensageiroFalso : public QObject {
  Q_OBJECT
public:
  struct Saida {
    int status = 200;
    QByteArray corpo;
    QByteArray tipo = QByteArrayLiteral("application/json");
  };
  using Responder = std::function<void(const Saida &)>;

  explicit MensageiroFalso(QObject *parent = nullptr);
  ~MensageiroFalso() override;

  std::function<qint64()> agoraS;  // the system clock unless set
  int esperaMaximaMs = 25000;

  // `s`: the path's segments after "mensagens", decoded once; `vivo` tells
  // whether the request's connection is still open.
  void atender(const QByteArray &metodo, const QStringList &s, const QUrlQuery &consulta, const QByteArray &corpo,
               const QString &pessoa, const QString &nome, Responder responder, std::function<bool()> vivo);

  // ---- control -------------------------------------------------------------
  void definirContas(const QString &pessoa, const QJsonArray &contas, int limitePorCanal = 3);
  // The raw answer of GET "/" (a test of malformed lists).
  void definirRespostaDasContas(const QString &pessoa, const QByteArray &corpo);
  // An event sealed for every device the person registered, or for one.
  void injetar(const QString &pessoa, const QJsonObject &evento, const QString &aparelho = {});
  // A text queued as it is, for one device.
  void injetarEnvelope(const QString &pessoa, const QString &aparelho, const QString &envelope);
  enum class Ruim { outroAparelho, chaveZero, lista, curto59 };
  void injetarRuim(const QString &pessoa, const QString &aparelho, Ruim tipo);
  void definirPresenca(const QString &pessoa, const QJsonObject &presenca);
  void definirAtribuicoes(const QString &conta, const QJsonObject &atribuicoes);
  void definirJanelas(const QString &conta, const QJsonObject &janelas, bool recebendo = true);
  void definirUltimaEntrada(const QString &conta, const QString &conversa, qint64 ts);
  void definirMidia(const QString &conta, const QString &id, const QByteArray &bytes);
  // The answer of GET ".../modelos" of an account; the built-in list unless set.
  void definirModelos(const QString &conta, const QJsonObject &resposta);
  static QJsonObject modelosPadrao();
  QJsonArray sugestoes;
  QString resumo;
  int atrasoDaIaMs = 0;
  bool falharIa = false;
  // The next `n` confirmations are answered but not applied.
  int perderConfirmacoes = 0;
  // While set, events queue up and a held poll waits on: `soltarFila` then
  // answers it with all of them at once.
  bool segurarFila = false;
  void soltarFila();

  // Seals `claro` as the service does, for a device id and its public key.
  static QString selar(const QString &aparelho, const QByteArray &publica, const QByteArray &claro);

  // ---- reading back ----------------------------------------------------------
  QByteArray chaveDe(const QString &pessoa, const QString &aparelho) const;  // its public key
  QStringList aparelhosDe(const QString &pessoa) const;
  int filaDe(const QString &pessoa, const QString &aparelho) const;  // events not confirmed
  int pollsDe(const QString &aparelho) const { return _polls.value(aparelho); }
  int pollsDe(const QString &pessoa, const QString &aparelho) const { return _pessoas.value(pessoa).polls.value(aparelho); }
  int pollsEmEspera() const;
  QList<QJsonObject> enviados;     // bodies of "texto", with "conta" and "conversa"
  QList<QJsonObject> lidas;        // bodies of "lida", with "conta" and "conversa"
  QList<QJsonObject> respondendo;  // bodies of "respondendo", with "conta" and "conversa"
  QList<QJsonObject> confirmacoes;
  QList<QJsonObject> modelosEnviados;  // bodies of "modelo", with "conta" and "conversa"
  QList<QJsonObject> notas;            // bodies of "nota", with "conta" and "conversa"
  QList<QJsonObject> novas;            // bodies of "conversas", with "conta"
  QList<QJsonObject> pedidosDaIa;      // bodies of "ia/...", with "rota"

  // ---- the inbox's team ---------------------------------------------------------
  struct Membro {
    QString id, nome, papel;
  };
  struct Anexo {
    QJsonObject meta;  // "conta", "conversa", "tipo", "nome", "legenda", "voz", "midia"
    QByteArray bytes;
  };
  // Who is in an inbox, in order; without it the person's own card role counts.
  void definirMembros(const QString &conta, const QList<Membro> &membros);
  QList<Membro> membrosDe(const QString &conta) const { return _membros.value(conta); }
  // The person's team on the service: where the candidates come from.
  void definirEquipeDaPessoa(const QString &pessoa, const QList<Membro> &equipe);
  QByteArray respostaDePessoasCrua;  // GET ".../pessoas" answered as it is
  QJsonObject relatorio{{QStringLiteral("total"), QJsonObject()}};
  QByteArray relatorioCru;
  QList<QUrlQuery> consultasDoRelatorio;
  QString recusarEquipe;  // set: every change of people and leaving answers 403 with it
  QList<QJsonObject> mudancasDePessoas;  // "metodo", "conta", "user_id", "papel"
  QList<QJsonObject> renomeacoes;        // bodies of PATCH, with "conta"
  QList<QJsonObject> atribuicoesFeitas;  // bodies of "atribuir", with "conta" and "conversa"
  QList<Anexo> anexos;

Q_SIGNALS:
  void poll(const QString &aparelho);
  void confirmado();

private:
  struct Evento {
    qint64 id = 0;
    QString envelope;
  };
  struct Espera {
    Responder responder;
    std::function<bool()> vivo;
    QTimer *prazo = nullptr;
  };
  struct Aparelho {
    QByteArray publica;
    std::deque<Evento> fila;
    std::shared_ptr<Espera> espera;
  };
  struct Pessoa {
    QJsonArray contas;
    int limite = 3;
    QByteArray respostaCrua;
    QHash<QString, Aparelho> aparelhos;
    QJsonObject presenca;
    qint64 versao = 0;
    QHash<QString, int> polls;  // by device, registered or not
  };
  Pessoa &_pessoa(const QString &id) { return _pessoas[id]; }
  bool _temConta(const Pessoa &p, const QString &conta) const;
  QString _canalDe(const Pessoa &p, const QString &conta) const;
  void _enfileirar(const QString &pessoa, const QString &aparelho, const QString &envelope);
  void _responderFila(const QString &pessoa, const QString &aparelho);
  QJsonObject _respostaDaFila(Pessoa &p, Aparelho &a);
  qint64 _agora() const;
  // The inbox's team routes; false when the request is not one of them.
  bool _atenderEquipe(const QByteArray &m, const QStringList &s, const QUrlQuery &q, const QJsonObject &corpo,
                      const QString &pessoa, const QString &nome, const Responder &responder);
  QString _papelEm(const QString &pessoa, const QString &conta) const;

  QHash<QString, QList<Membro>> _membros, _equipesDasPessoas;
  QHash<QString, Pessoa> _pessoas;
  QHash<QString, QJsonObject> _atribuicoes, _janelas, _modelos;
  QHash<QString, qint64> _entradas;  // "conta|conversa" -> last inbound
  QHash<QString, QByteArray> _midias;
  QHash<QString, int> _polls;
  qint64 _proximoEvento = 1, _proximaMensagem = 1;
};
