#pragma once

#include "data/base/json.h"
#include "data/preferencias/store.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <stdexcept>

enum class EscopoPerfilAgente { usuario, projeto };
enum class ModeloPerfilAgente { herdar, fixo };
QString nomeDe(EscopoPerfilAgente e);
QString nomeDe(ModeloPerfilAgente m);

// A profile's field that does not read, or a save the rules refuse ("nome
// vazio", "projeto vazio", "projeto ambíguo", "modelo fixo incompleto",
// "nome duplicado").
class ErroDeFormatoPerfil : public std::runtime_error {
public:
  explicit ErroDeFormatoPerfil(const QString &texto) : std::runtime_error(texto.toStdString()), texto(texto) {}
  QString texto;
};

// What a profile reads of a project: the fields of its location.
struct ProjetoDoPerfil {
  QString nome;
  QString caminho;
  QString onde = QStringLiteral("local");  // "local", "ssh" or "rede"
  QString host;
  QString usuario;
  int porta = 22;
  QString dono;
};

// The frozen copy a delegated worker carries; later edits never reach it.
struct PerfilAgenteSnapshot {
  QString id;
  QString nome;
  quint32 cor = 0xFF5B6CFF;
  QString descricao;
  ModeloPerfilAgente modoModelo = ModeloPerfilAgente::herdar;
  QString provedorId;
  QString modelo;
  std::optional<QStringList> ferramentasPermitidas;  // none: every tool
  QString systemPrompt;
  bool injetarAgentsMd = true;

  bool permiteFerramenta(const QString &nome) const;
  Json toJson() const;
  // Throws ErroDeFormatoPerfil for a wrong type in a number or list field.
  static PerfilAgenteSnapshot fromJson(const Json &j);
  bool operator==(const PerfilAgenteSnapshot &) const = default;
};

// A reusable specialist for delegated workers, of one account.
struct PerfilAgente {
  QString id;
  QString nome;
  quint32 cor = 0xFF5B6CFF;
  QString descricao;
  ModeloPerfilAgente modoModelo = ModeloPerfilAgente::herdar;
  QString provedorId;
  QString modelo;
  EscopoPerfilAgente escopo = EscopoPerfilAgente::usuario;
  QString projeto;
  QString projetoId;
  std::optional<QStringList> ferramentasPermitidas;
  QString systemPrompt;
  bool injetarAgentsMd = true;
  QString conta;
  qint64 criadoEm = 0;
  qint64 atualizadoEm = 0;

  bool aplicavel(const QString &conta, const QString &identidade) const;
  // Carries that project identity, saved now.
  PerfilAgente copiar(const QString &identidade, qint64 agora) const;
  PerfilAgenteSnapshot snapshot() const;
  Json toJson() const;
  // `agora` fills absent times. Throws ErroDeFormatoPerfil.
  static PerfilAgente fromJson(const Json &j, qint64 agora);
  bool operator==(const PerfilAgente &) const = default;
};

// SHA-256 of the project's location (kind, owner, host, user, port, path):
// the same folder reached the same way is the same project.
QString identidadeEstavelPerfilProjeto(const ProjetoDoPerfil &p);

// The profiles of every account on this device, kept in the preference
// "perfis_agente", never synchronised.
class PerfisAgente : public QObject {
  Q_OBJECT
public:
  explicit PerfisAgente(Store &store, QObject *parent = nullptr);
  static PerfisAgente &instance();

  // The projects a name may stand for: start-up reads them from the
  // projects service.
  struct Projetos {
    std::optional<ProjetoDoPerfil> atual;
    QList<ProjetoDoPerfil> recentes;
    QList<ProjetoDoPerfil> conhecidos;
  };
  std::function<Projetos()> projetos = [] { return Projetos(); };
  std::function<qint64()> agora;

  // Replaces the list with the stored one. An element that does not read is
  // skipped and logged; a stored text that is not a list is kept aside in a
  // file first, since the next save replaces it.
  void carregar();
  QList<PerfilAgente> todos() const { return _lista; }
  // Throws ErroDeFormatoPerfil, or the store's failure (the list is then
  // as it was).
  QCoro::Task<void> salvar(PerfilAgente p);
  QCoro::Task<bool> remover(QString id);
  QList<PerfilAgente> paraContexto(const QString &conta, const QString &projeto) const;
  std::optional<PerfilAgente> resolver(const QString &referencia, const QString &conta,
                                       const QString &projeto) const;
  QString instrucaoPara(const QString &conta, const QString &projeto) const;
  std::optional<QString> _identidadeUnicaPorNome(const QString &nome) const;
  // Where an unreadable stored text was put aside; empty when none.
  QString guardadoAParte() const { return _guardado; }

Q_SIGNALS:
  void mudou();

private:
  QCoro::Task<void> _gravar(QList<PerfilAgente> anterior);
  QString _texto() const;
  qint64 _agora() const;
  Store &_store;
  QList<PerfilAgente> _lista;
  QString _guardado;
};
