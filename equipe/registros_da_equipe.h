#pragma once

#include "data/base/json.h"

#include <QList>
#include <QString>
#include <optional>

// The service's records of the team space, read through getters with fixed
// defaults: a missing text is empty, a flag counts only when it is the
// boolean true, a number is truncated (0 when missing or unreadable). The
// wrappers only read their map.

namespace equipe {
QString texto(const Json &j, const char *chave);
bool verdade(const Json &j, const char *chave);
qint64 numero(const Json &j, const char *chave);
// The map elements of a list, in order; empty when it is not a list.
QList<Json> mapas(const Json &lista);
QList<Json> mapas(const Json &j, const char *chave);
} // namespace equipe

// A room of the team inbox.
class ConversaDaCaixa {
public:
  explicit ConversaDaCaixa(Json mapa) : _m(std::move(mapa)) {}
  const Json &mapa() const { return _m; }

  QString id() const { return equipe::texto(_m, "id"); }
  QString tipo() const { return equipe::texto(_m, "tipo"); }
  QString nome() const { return equipe::texto(_m, "nome"); }
  QString descricao() const { return equipe::texto(_m, "descricao"); }
  QString foto() const { return equipe::texto(_m, "foto"); }
  QString equipeId() const { return equipe::texto(_m, "equipe_id"); }
  QString equipeNome() const { return equipe::texto(_m, "equipe_nome"); }
  bool pessoal() const { return equipe::verdade(_m, "pessoal"); }
  bool fixada() const { return equipe::verdade(_m, "fixada"); }
  qint64 naoLidas() const { return equipe::numero(_m, "nao_lidas"); }
  std::optional<Json> ultima() const;
  QList<Json> pessoas() const { return equipe::mapas(_m, "pessoas"); }
  std::optional<Json> contato() const;
  qint64 quando() const;
  qint64 atividade() const;
  QString modo() const { return equipe::texto(_m, "modo"); }

private:
  Json _m;
};

struct ResumoEquipe;

// Any room record, with what the signed-in person may do with it.
class ConversaGerenciavel {
public:
  explicit ConversaGerenciavel(Json mapa) : _m(std::move(mapa)) {}
  const Json &mapa() const { return _m; }

  QString id() const { return equipe::texto(_m, "id"); }
  QString tipo() const { return equipe::texto(_m, "tipo"); }
  QString nome() const { return equipe::texto(_m, "nome"); }
  QString equipeNome() const { return equipe::texto(_m, "equipe_nome"); }
  bool pessoal() const { return equipe::verdade(_m, "pessoal"); }
  bool fixada() const { return equipe::verdade(_m, "fixada"); }
  bool souDonoDaConversa() const { return equipe::verdade(_m, "sou_dono_conversa"); }
  bool podeGerenciar() const { return equipe::verdade(_m, "pode_gerenciar"); }
  bool podeExcluir() const { return equipe::verdade(_m, "pode_excluir"); }
  bool arquivada() const { return equipe::verdade(_m, "arquivada"); }
  bool silenciada() const { return equipe::verdade(_m, "silenciada"); }
  bool canalArquivado() const { return equipe::verdade(_m, "arquivada_sala"); }
  QString meuPapelNaEquipe() const { return equipe::texto(_m, "meu_papel_equipe"); }
  bool souAdminDaEquipe() const;
  bool restrita() const { return equipe::verdade(_m, "restrita") || tipo() == u"grupo"; }
  bool temPessoas() const { return tipo() != u"direta"; }
  bool podeSair() const;
  // Against the access state's teams.
  bool podeLevarParaEquipe(const QList<ResumoEquipe> &equipes) const;
  // Against the process's access state.
  bool podeLevarParaEquipe() const;
  bool podeTirarDaEquipe() const { return tipo() == u"ia" && !pessoal() && podeGerenciar(); }

private:
  Json _m;
};

// One new message the inbox announces.
struct ChegadaNaCaixa {
  ConversaDaCaixa conversa;
  QString autor;
  QString foto;
  QString autorId;
  QString texto;
  qint64 quando = 0;
};

// One team of the signed-in person.
struct ResumoEquipe {
  QString id;
  QString nome;
  QString papel = QStringLiteral("membro");
  qint64 membros = 0;
  bool ativa = true;
  qint64 naoLidas = 0;

  bool souAdmin() const { return papel == u"dono" || papel == u"admin"; }
  static ResumoEquipe deJson(const Json &j);
  bool operator==(const ResumoEquipe &) const = default;
};

// One invitation addressed to the signed-in person.
struct ConviteEquipe {
  QString id;
  QString equipeNome;
  QString convidadoPor;
  QString token;

  static ConviteEquipe deJson(const Json &j);
  bool operator==(const ConviteEquipe &) const = default;
};
