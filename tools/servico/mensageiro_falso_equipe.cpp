#include "tools/servico/mensageiro_falso.h"

#include <QJsonDocument>

namespace {

QByteArray js(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }
MensageiroFalso::Saida ok(const QJsonObject &o) { return {200, js(o)}; }
MensageiroFalso::Saida erro(int status, const QString &tipo, const QString &mensagem) {
  return {status, js({{QStringLiteral("error"),
                       QJsonObject{{QStringLiteral("type"), tipo}, {QStringLiteral("message"), mensagem}}}})};
}
MensageiroFalso::Saida recusa(const QString &mensagem) { return erro(403, QStringLiteral("sem_permissao"), mensagem); }

bool administra(const QString &papel) { return papel == u"dono" || papel == u"administrar"; }

QJsonObject membroJson(const MensageiroFalso::Membro &m, bool comPapel) {
  QJsonObject o{{QStringLiteral("id"), m.id}, {QStringLiteral("nome"), m.nome}};
  if (comPapel) o.insert(QStringLiteral("papel"), m.papel);
  return o;
}

QString tipoDoMime(const QString &mime, bool voz) {
  if (voz || mime.startsWith(QStringLiteral("audio/"))) return QStringLiteral("audio");
  if (mime.startsWith(QStringLiteral("image/"))) return QStringLiteral("image");
  if (mime.startsWith(QStringLiteral("video/"))) return QStringLiteral("video");
  return QStringLiteral("document");
}

} // namespace

void MensageiroFalso::definirMembros(const QString &conta, const QList<Membro> &membros) { _membros[conta] = membros; }

void MensageiroFalso::definirEquipeDaPessoa(const QString &pessoa, const QList<Membro> &equipe) {
  _equipesDasPessoas[pessoa] = equipe;
}

QString MensageiroFalso::_papelEm(const QString &pessoa, const QString &conta) const {
  const auto membros = _membros.constFind(conta);
  if (membros != _membros.cend()) {
    for (const Membro &m : *membros)
      if (m.id == pessoa) return m.papel.isEmpty() ? QStringLiteral("ver") : m.papel;
  }
  for (const QJsonValue &c : _pessoas.value(pessoa).contas) {
    const QJsonObject o = c.toObject();
    if (o.value(QStringLiteral("id")).toString() == conta) {
      const QString p = o.value(QStringLiteral("papel")).toString();
      return p.isEmpty() ? QStringLiteral("ver") : p;
    }
  }
  return QStringLiteral("ver");
}

bool MensageiroFalso::_atenderEquipe(const QByteArray &m, const QStringList &s, const QUrlQuery &q,
                                     const QJsonObject &corpo, const QString &pessoa, const QString &nome,
                                     const Responder &responder) {
  if (s == QStringList{QStringLiteral("relatorio")} && m == "GET") {
    consultasDoRelatorio << q;
    if (!relatorioCru.isEmpty()) responder({200, relatorioCru});
    else responder(ok(relatorio));
    return true;
  }
  if (s.size() < 2 || s[0] != u"conta") return false;
  const QString conta = s[1];
  const bool pessoas = s.size() >= 3 && s[2] == u"pessoas";
  const bool renomear = s.size() == 2 && m == "PATCH";
  const bool conversa = s.size() == 5 && s[2] == u"conversa" && m == "POST" && (s[4] == u"atribuir" || s[4] == u"anexo");
  if (!pessoas && !renomear && !conversa) return false;
  if (!_temConta(_pessoa(pessoa), conta)) {
    responder(erro(404, QStringLiteral("not_found"), QStringLiteral("Não encontrado.")));
    return true;
  }
  const QString meu = _papelEm(pessoa, conta);
  QList<Membro> &membros = _membros[conta];
  auto achar = [&membros](const QString &id) -> Membro * {
    for (Membro &x : membros)
      if (x.id == id) return &x;
    return nullptr;
  };

  if (pessoas && s.size() == 3 && m == "GET") {
    if (!respostaDePessoasCrua.isEmpty()) {
      responder({200, respostaDePessoasCrua});
      return true;
    }
    QJsonArray lista, candidatos;
    for (const Membro &x : membros) lista.append(membroJson(x, true));
    for (const Membro &x : _equipesDasPessoas.value(pessoa))
      if (!achar(x.id) && x.id != pessoa) candidatos.append(membroJson(x, false));
    responder(ok({{QStringLiteral("pessoas"), lista}, {QStringLiteral("candidatos"), candidatos},
                  {QStringLiteral("meu_papel"), meu}}));
    return true;
  }
  if (pessoas && s.size() == 3 && m == "POST") {
    const QString alvo = corpo.value(QStringLiteral("user_id")).toString();
    const QString papel = corpo.value(QStringLiteral("papel")).toString();
    mudancasDePessoas << QJsonObject{{QStringLiteral("metodo"), QStringLiteral("POST")}, {QStringLiteral("conta"), conta},
                                     {QStringLiteral("user_id"), alvo}, {QStringLiteral("papel"), papel}};
    if (!recusarEquipe.isEmpty()) return responder(recusa(recusarEquipe)), true;
    if (!administra(meu)) return responder(recusa(QStringLiteral("Só quem administra a caixa muda a equipe."))), true;
    if (papel != u"ver" && papel != u"responder" && papel != u"administrar")
      return responder(erro(400, QStringLiteral("invalid_request"), QStringLiteral("Papel inválido."))), true;
    if (papel == u"administrar" && meu != u"dono")
      return responder(recusa(QStringLiteral("Só a dona da caixa dá o papel de administrar."))), true;
    Membro *existente = achar(alvo);
    if (existente && existente->papel == u"dono")
      return responder(recusa(QStringLiteral("O papel da dona da caixa não muda."))), true;
    if (existente) {
      existente->papel = papel;
    } else {
      const QList<Membro> equipe = _equipesDasPessoas.value(pessoa);
      const auto it = std::find_if(equipe.begin(), equipe.end(), [&](const Membro &x) { return x.id == alvo; });
      if (it == equipe.end())
        return responder(erro(404, QStringLiteral("not_found"), QStringLiteral("Pessoa fora da sua equipe."))), true;
      membros.append(Membro{alvo, it->nome, papel});
    }
    responder(ok({{QStringLiteral("ok"), true}}));
    return true;
  }
  if (pessoas && s.size() == 4 && m == "DELETE") {
    const QString alvo = s[3];
    mudancasDePessoas << QJsonObject{{QStringLiteral("metodo"), QStringLiteral("DELETE")}, {QStringLiteral("conta"), conta},
                                     {QStringLiteral("user_id"), alvo}};
    if (!recusarEquipe.isEmpty()) return responder(recusa(recusarEquipe)), true;
    const bool sair = alvo == pessoa;
    if (sair && meu == u"dono") return responder(recusa(QStringLiteral("A dona da caixa não sai dela."))), true;
    if (!sair && !administra(meu)) return responder(recusa(QStringLiteral("Só quem administra a caixa muda a equipe."))), true;
    const Membro *x = achar(alvo);
    if (x && x->papel == u"dono") return responder(recusa(QStringLiteral("Ninguém tira a dona da caixa."))), true;
    membros.removeIf([&](const Membro &y) { return y.id == alvo; });
    if (sair || _pessoas.contains(alvo)) {
      Pessoa &quem = _pessoa(alvo);
      QJsonArray ficam;
      for (const QJsonValue &c : quem.contas)
        if (c.toObject().value(QStringLiteral("id")).toString() != conta) ficam.append(c);
      quem.contas = ficam;
    }
    responder(ok({{QStringLiteral("ok"), true}}));
    return true;
  }
  if (renomear) {
    QJsonObject registro = corpo;
    registro.insert(QStringLiteral("conta"), conta);
    renomeacoes << registro;
    if (!administra(meu)) return responder(recusa(QStringLiteral("Só quem administra a caixa muda o nome."))), true;
    const QString apelido = corpo.value(QStringLiteral("apelido")).toString().trimmed();
    if (apelido.isEmpty() || apelido.size() > 60)
      return responder(erro(400, QStringLiteral("invalid_request"), QStringLiteral("Nome inválido."))), true;
    for (Pessoa &quem : _pessoas) {
      QJsonArray contas;
      for (const QJsonValue &c : quem.contas) {
        QJsonObject o = c.toObject();
        if (o.value(QStringLiteral("id")).toString() == conta) o.insert(QStringLiteral("apelido"), apelido);
        contas.append(o);
      }
      quem.contas = contas;
    }
    responder(ok({{QStringLiteral("ok"), true}}));
    return true;
  }
  const QString conversaId = s[3];
  if (s[4] == u"atribuir") {
    QJsonObject registro = corpo;
    registro.insert(QStringLiteral("conta"), conta);
    registro.insert(QStringLiteral("conversa"), conversaId);
    atribuicoesFeitas << registro;
    if (meu == u"ver") return responder(recusa(QStringLiteral("Você só pode ver esta caixa."))), true;
    const QString alvo = corpo.value(QStringLiteral("user_id")).toString();
    QJsonValue para = QJsonValue::Null;
    if (!alvo.isEmpty()) {
      const Membro *x = achar(alvo);
      if (!x || x->papel == u"ver")
        return responder(erro(400, QStringLiteral("invalid_request"), QStringLiteral("Essa pessoa não recebe atribuições."))), true;
      para = QJsonObject{{QStringLiteral("id"), x->id}, {QStringLiteral("nome"), x->nome}};
    }
    QJsonObject atuais = _atribuicoes.value(conta);
    if (para.isNull()) atuais.remove(conversaId);
    else atuais.insert(conversaId, para);
    _atribuicoes[conta] = atuais;
    responder(ok({{QStringLiteral("ok"), true}}));
    const QJsonObject evento{{QStringLiteral("t"), QStringLiteral("atribuicao")}, {QStringLiteral("conta"), conta},
                             {QStringLiteral("conversa"), conversaId}, {QStringLiteral("para"), para}};
    for (auto it = _pessoas.begin(); it != _pessoas.end(); ++it)
      if (_temConta(it.value(), conta)) injetar(it.key(), evento);
    return true;
  }
  // The attachment.
  const QByteArray bytes = QByteArray::fromBase64(corpo.value(QStringLiteral("dados")).toString().toLatin1());
  const QString mime = corpo.value(QStringLiteral("tipo")).toString();
  const bool voz = corpo.value(QStringLiteral("voz")).toBool();
  const QString midia = QStringLiteral("midia.%1").arg(_proximaMensagem);
  QJsonObject meta{{QStringLiteral("conta"), conta},
                   {QStringLiteral("conversa"), conversaId},
                   {QStringLiteral("tipo"), mime},
                   {QStringLiteral("nome"), corpo.value(QStringLiteral("nome"))},
                   {QStringLiteral("legenda"), corpo.value(QStringLiteral("legenda"))},
                   {QStringLiteral("voz"), voz},
                   {QStringLiteral("midia"), midia}};
  anexos << Anexo{meta, bytes};
  if (meu == u"ver") return responder(recusa(QStringLiteral("Você só pode ver esta caixa."))), true;
  if (bytes.isEmpty()) return responder(erro(400, QStringLiteral("invalid_request"), QStringLiteral("Anexo vazio."))), true;
  definirMidia(conta, midia, bytes);
  const QJsonObject msg{{QStringLiteral("id"), QStringLiteral("wamid.%1").arg(_proximaMensagem++)},
                        {QStringLiteral("conta"), conta},
                        {QStringLiteral("conversa"), conversaId},
                        {QStringLiteral("ts"), _agora()},
                        {QStringLiteral("minha"), true},
                        {QStringLiteral("origem"), QStringLiteral("app")},
                        {QStringLiteral("tipo"), tipoDoMime(mime, voz)},
                        {QStringLiteral("texto"), corpo.value(QStringLiteral("legenda")).toString()},
                        {QStringLiteral("voz"), voz},
                        {QStringLiteral("status"), QStringLiteral("sent")},
                        {QStringLiteral("midia"), QJsonObject{{QStringLiteral("id"), midia}, {QStringLiteral("mime"), mime}, {QStringLiteral("voz"), voz},
                                                              {QStringLiteral("nome"), corpo.value(QStringLiteral("nome"))}}},
                        {QStringLiteral("por"), QJsonObject{{QStringLiteral("id"), pessoa}, {QStringLiteral("nome"), nome}}}};
  responder(ok({{QStringLiteral("mensagem"), msg}}));
  return true;
}
