/*
 * Declares the objects QML uses for the profile list and the profile editor, and the account key
 * both depend on. Each object reports through a single mudou, so one change makes QML read all the
 * properties bound to it again, and lists such as modelos and projetos are computed on each read
 * instead of stored. Messages for the person leave through aviso, while a finished save leaves
 * through fechar.
 */
#pragma once

#include "core/config/perfis_agente.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The account key of the profile pages: the signed-in e-mail address, else
// the local account identifier; trimmed and lower-cased.
QString contaDosPerfis();

// The profile list page "Perfis de agentes" (`_PerfisAgentesPageState`).
class PerfisAgentesState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariantList perfis READ perfis NOTIFY mudou)
public:
  explicit PerfisAgentesState(QObject *parent = nullptr);
  // The account's profiles, most recently saved first: id, nome, inicial,
  // cor ("#AARRGGBB"), subtitulo.
  QVariantList perfis() const;
  // The project an editor opened from here starts with: the open
  // conversation's, else the projects service's current one.
  Q_INVOKABLE QString projetoInicial() const;
  Q_INVOKABLE void remover(const QString &id);
  // Public but not invokable: C++ can call it, QML can't.
  QList<PerfilAgente> _daConta() const;

Q_SIGNALS:
  void mudou();
  // The text comes translated and ready to show.
  void aviso(const QString &texto);

private:
  QCoro::Task<void> _remover(QString id);
};

// The editor "Novo perfil de agente" / "Editar perfil de agente"
// (`_PerfilAgenteEditorPageState`): nothing is written before a save.
class PerfilAgenteEditorState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool novo READ novo NOTIFY mudou)
  Q_PROPERTY(QString nome READ nome WRITE setNome NOTIFY mudou)
  Q_PROPERTY(QString descricao READ descricao WRITE setDescricao NOTIFY mudou)
  Q_PROPERTY(QString systemPrompt READ systemPrompt WRITE setSystemPrompt NOTIFY mudou)
  Q_PROPERTY(qint64 cor READ cor WRITE setCor NOTIFY mudou)
  Q_PROPERTY(QVariantList paleta READ paleta CONSTANT)
  Q_PROPERTY(bool escopoProjeto READ escopoProjeto WRITE setEscopoProjeto NOTIFY mudou)
  Q_PROPERTY(bool modeloFixo READ modeloFixo WRITE setModeloFixo NOTIFY mudou)
  Q_PROPERTY(QVariantList provedores READ provedores NOTIFY mudou)
  Q_PROPERTY(int indiceDoProvedor READ indiceDoProvedor NOTIFY mudou)
  Q_PROPERTY(QStringList modelos READ modelos NOTIFY mudou)
  Q_PROPERTY(int indiceDoModelo READ indiceDoModelo NOTIFY mudou)
  Q_PROPERTY(QStringList projetos READ projetos NOTIFY mudou)
  Q_PROPERTY(int indiceDoProjeto READ indiceDoProjeto NOTIFY mudou)
  Q_PROPERTY(bool restringirFerramentas READ restringirFerramentas WRITE setRestringirFerramentas NOTIFY mudou)
  Q_PROPERTY(QVariantList ferramentas READ ferramentas NOTIFY mudou)
  Q_PROPERTY(bool injetarAgentsMd READ injetarAgentsMd WRITE setInjetarAgentsMd NOTIFY mudou)
  Q_PROPERTY(bool salvando READ salvando NOTIFY mudou)
  Q_PROPERTY(QString erroNome READ erroNome NOTIFY mudou)
  Q_PROPERTY(QString erroProvedor READ erroProvedor NOTIFY mudou)
  Q_PROPERTY(QString erroModelo READ erroModelo NOTIFY mudou)
public:
  explicit PerfilAgenteEditorState(QObject *parent = nullptr);

  // An empty id opens a new profile.
  Q_INVOKABLE void abrir(const QString &id, const QString &projetoInicial);
  // The three choosers take positions in provedores, modelos and projetos as they stand at the
  // call; an index out of range is ignored.
  Q_INVOKABLE void escolherProvedor(int indice);
  Q_INVOKABLE void escolherModelo(int indice);
  Q_INVOKABLE void escolherProjeto(int indice);
  // The name has to be the nome given by ferramentas, not the label, since the set is keyed by it.
  Q_INVOKABLE void alternarFerramenta(const QString &nome, bool marcada);
  Q_INVOKABLE void salvar();

  // Depends on whether abrir found a profile, not on the id it was given.
  bool novo() const { return !_editado; }
  QString nome() const { return _nome; }
  void setNome(const QString &v);
  QString descricao() const { return _descricao; }
  void setDescricao(const QString &v);
  QString systemPrompt() const { return _systemPrompt; }
  void setSystemPrompt(const QString &v);
  qint64 cor() const { return _cor; }
  void setCor(qint64 v);
  QVariantList paleta() const;
  bool escopoProjeto() const { return _escopo == EscopoPerfilAgente::projeto; }
  void setEscopoProjeto(bool v);
  bool modeloFixo() const { return _modoModelo == ModeloPerfilAgente::fixo; }
  void setModeloFixo(bool v);
  QVariantList provedores() const;
  int indiceDoProvedor() const;
  QStringList modelos() const { return _modelos(); }
  // The list is built again for the lookup and contains any chosen model that isn't empty, so -1
  // comes only when no model is chosen.
  int indiceDoModelo() const { return int(_modelos().indexOf(_modelo)); }
  QStringList projetos() const { return _projetos(); }
  int indiceDoProjeto() const { return int(_projetos().indexOf(_projeto)); }
  bool restringirFerramentas() const { return _restringir; }
  void setRestringirFerramentas(bool v);
  // nome, grupo, rotulo, marcada; sorted by group, then name.
  QVariantList ferramentas() const;
  bool injetarAgentsMd() const { return _injetar; }
  void setInjetarAgentsMd(bool v);
  // True from the start of the write until it ends, whether it worked or not.
  bool salvando() const { return _salvando; }
  // The name's message changes only in abrir and salvar, so it stays while the person types. The
  // other two are also cleared by their own choosers.
  QString erroNome() const { return _erroNome; }
  QString erroProvedor() const { return _erroProvedor; }
  QString erroModelo() const { return _erroModelo; }

  QStringList _modelos() const;
  QStringList _projetos() const;
  // Pairs of group and tool name, in that order, which is also the order they sort by.
  QList<QPair<QString, QString>> _catalogoFerramentas() const;

Q_SIGNALS:
  void mudou();
  void fechar();
  void aviso(const QString &texto);

private:
  QCoro::Task<void> _salvar();
  // The profile as it was when opened. Only its id and criadoEm go into a save; the rest comes
  // from the fields below.
  std::optional<PerfilAgente> _editado;
  QString _conta;
  // Kept apart from _projeto, so the opening project is still offered after another one is chosen.
  QString _projetoInicial;
  QString _nome, _descricao, _systemPrompt;
  // Wider than the quint32 a profile stores; _salvar narrows it, so only values from 0 to
  // 0xFFFFFFFF come through unchanged.
  qint64 _cor = 0xFFFFC629;
  EscopoPerfilAgente _escopo = EscopoPerfilAgente::usuario;
  ModeloPerfilAgente _modoModelo = ModeloPerfilAgente::herdar;
  QString _provedorId, _modelo, _projeto;
  // The switch decides whether a list is saved at all. Off, the ticked tools stay here but aren't
  // written; on with nothing ticked, an empty list is written.
  bool _restringir = false;
  QSet<QString> _ferramentas;
  bool _injetar = true;
  bool _salvando = false;
  QString _erroNome, _erroProvedor, _erroModelo;
};
