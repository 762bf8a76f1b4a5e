#pragma once

#include "core/projetos/projeto.h"

#include <QByteArray>
#include <QHash>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class PastaAberta;
class Store;

// How one file operation reaches its files: the project (none: the current
// one) and, for a remote project, its connection.
struct Acesso {
  std::optional<Projeto> projeto;
  ClienteDeArquivos *rede = nullptr;  // shared folder of another device
  ClienteDeArquivos *sftp = nullptr;  // the conversation's SSH session
  // Places outside the project the person already named during this one
  // tool call, so that its next step there is not asked again.
  std::shared_ptr<QSet<QString>> nomeados;
};

// Called, and waited for, before a write or a removal with whether the file
// existed and its bytes; a failure stops the operation before anything
// changes.
using AntesDeMudar = std::function<QCoro::Task<void>(bool existia, QByteArray bytes)>;

struct EstadoDoArquivo {
  QByteArray bytes;
  bool existia = false;
};

struct ResultadoDaEdicao {
  QString conteudo;
  bool tirouNumeracao = false;
  int trocas = 0;
};

struct ResultadoDaBuscaDeArquivos {
  QStringList achados;
  std::optional<QString> aviso;
};

// The projects of this person (current, recent, known) and the one gate of
// every file operation on them: paths are resolved here, the permission gate
// and the folder fence are asked here, and the local disk, the SSH session or
// the shared folder is reached from here.
class Projetos : public QObject {
  Q_OBJECT
public:
  explicit Projetos(Store *store = nullptr, QObject *parent = nullptr);
  static Projetos &instance();
  static void instalar(Projetos *p);

  // Lists.
  std::optional<Projeto> atual;
  QList<Projeto> recentes;
  QList<Projeto> conhecidos;  // by `nome`, oldest first
  std::function<qint64()> agoraEmSegundos;
  std::function<qint64()> agoraEmMicros;  // names of discarded items
  // Set by the application state at boot; each is started, never waited
  // for: the account's sync of folders and projects, and the name of a
  // project just opened.
  std::function<void()> aoSincronizarEspaco;
  std::function<void(QString nome)> aoAbrirProjeto;
  // This device's name for the projects it holds (the computer's host name).
  std::function<QString()> esteAparelho;

  void carregar();
  // The pairing tokens, which live in the secret store: read back for the
  // shared-folder projects that `carregar` found without one, and moved
  // there from a stored document that still held them.
  QCoro::Task<void> carregarFichas();
  QCoro::Task<void> registrarSemAbrir(Projeto p);
  // Makes the project the open one, first among the recent ones; a local
  // project without an owner becomes this device's.
  QCoro::Task<void> abrir(Projeto p);
  QCoro::Task<void> fechar();
  // Out of the recent list only: the known projects and the open one stay.
  QCoro::Task<void> esquecer(Projeto p);
  // Sets the nickname of every record of the same place (blank: none).
  QCoro::Task<void> renomearConexao(Projeto p, QString apelido);
  bool daquiMesmo(const Projeto &p) const;
  QCoro::Task<void> substituirRecentes(QList<Projeto> lista);
  QCoro::Task<void> irPara(QString nome);
  QCoro::Task<void> esquecerTudo();
  std::optional<Projeto> porNome(const QString &nome) const;
  std::optional<Projeto> porIdentidade(const QString &texto) const;
  QString pastaDeTrabalho() const { return pastaDeTrabalhoDe(atual); }
  static QString pastaDeTrabalhoDe(const std::optional<Projeto> &p);
  void _lembrar(const Projeto &p);
  QCoro::Task<void> _gravar();

  // Paths.
  QString resolver(const QString &caminho, const std::optional<Projeto> &projeto, bool porIA = false) const;
  static QString _tirarRaizSemanticaDaIa(const QString &caminho, const Projeto &projeto);
  static QString _normalizarNoProjeto(const QString &caminho, const Projeto &projeto);
  static bool _mesmoCaminho(const QString &a, const QString &b, const Projeto &projeto);
  static bool _dentroDoProjeto(const QString &caminho, const Projeto &projeto);
  static void _exigirCaminhoDoProjeto(const QString &caminho, const Projeto &projeto, bool raizPermitida = true);
  static QString caminhoFilho(const QString &pai, const QString &nome, const Projeto &projeto);
  static QString validarNome(const QString &nome);

  // Reads. `porIA` marks the agent's calls (asked at the gate) from the
  // person's (refused only by a closed gate).
  QCoro::Task<bool> existe(QString caminho, Acesso a, bool porIA = false);
  QCoro::Task<QList<ItemArquivo>> listar(QString caminho, Acesso a, bool porIA = false);
  // The agent's search for files by name; `pasta` is the agent's path, as
  // `resolver` takes it.
  QCoro::Task<ResultadoDaBuscaDeArquivos> encontrar(QString padrao, std::optional<QString> pasta, Acesso a);
  // The folder an agent's program is to run in, through the same gate as a
  // listing: its real path, and the name a program started while `retida`
  // lives reaches it by, whatever is swapped in meanwhile. None on a remote
  // project.
  struct PastaParaPrograma {
    QString real;
    QString nome;
    std::shared_ptr<PastaAberta> retida;
    // The folder's path beneath `retida`.
    QString relativo;
  };
  QCoro::Task<std::optional<PastaParaPrograma>> pastaParaRodarDaIa(QString caminho, Acesso a);
  // A folder of the agent's, through the same gate as a listing: the handle
  // the gate opened and the folder's path beneath it, so that reading a
  // whole tree from it never follows a link swapped in after the checks.
  // None on a remote project.
  struct PastaParaLer {
    std::shared_ptr<PastaAberta> pasta;
    QString relativo;
  };
  QCoro::Task<std::optional<PastaParaLer>> pastaParaLerDaIa(QString caminho, Acesso a);
  QCoro::Task<QString> ler(QString caminho, Acesso a, bool porIA = false);
  QCoro::Task<QByteArray> lerBytes(QString caminho, Acesso a, bool porIA = false);
  // The file's size without reading it; none when it is not a file.
  QCoro::Task<std::optional<qint64>> tamanho(QString caminho, Acesso a, bool porIA = false);
  QCoro::Task<EstadoDoArquivo> _estadoAtual(QString resolvido, Acesso a);
  QCoro::Task<bool> _existe(QString resolvido, Acesso a);

  // Changes.
  QCoro::Task<void> gravar(QString caminho, QString texto, Acesso a, AntesDeMudar antesDeGravar = {},
                           bool porIA = false);
  QCoro::Task<void> gravarBytes(QString caminho, QByteArray bytes, Acesso a, AntesDeMudar antesDeGravar = {});
  QCoro::Task<ResultadoDaEdicao> editar(QString caminho, QString antigo, QString novo, AntesDeMudar antesDeGravar,
                                        Acesso a, bool todas = false);
  QCoro::Task<ItemArquivo> mover(ItemArquivo item, QString destino, Acesso a, bool porIA = false);
  QCoro::Task<ItemArquivo> criarPasta(QString pai, QString nome, Acesso a, bool porIA = false);
  // The person's new empty file, created exclusively.
  QCoro::Task<ItemArquivo> criarArquivo(QString pasta, QString nome, Acesso a);
  QCoro::Task<ItemArquivo> renomear(ItemArquivo item, QString nome, Acesso a);
  // Into the project's ".vexora-trash"; gives the item's new path.
  QCoro::Task<QString> moverParaLixeira(ItemArquivo item, Acesso a);
  static QString pastaPai(const QString &caminho, const Projeto &projeto);
  QCoro::Task<void> remover(QString caminho, Acesso a, AntesDeMudar antesDeRemover = {});

  static constexpr qint64 corteDeLeitura = 409600;

Q_SIGNALS:
  void mudou();

private:
  // What an agent's call on this computer acts on: a folder opened before
  // any question is asked (the project's, or the file system's root for a
  // place outside it) and the real path beneath it, reached from there
  // without following links.
  struct AlvoLocal {
    std::shared_ptr<PastaAberta> pasta;
    QString relativo;
    QString real;
    QString mostrado;  // the real place as the person reads it
  };
  struct Alvo {
    QString r;  // the path as resolved, for the sentences
    std::optional<AlvoLocal> local;  // none on a remote project
  };
  // What the call does with the path: reads content, only looks (existence
  // and size, the last link followed or not), changes it.
  enum class Uso { ler, olhar, existir, escrever, remover };
  QCoro::Task<Alvo> _portaoDaIa(QString caminho, const Acesso &a, Uso uso);
  QCoro::Task<Alvo> _alvoDeLeitura(QString caminho, const Acesso &a, bool porIA, Uso uso, QString bloqueado);
  QCoro::Task<EstadoDoArquivo> _estadoDe(const Alvo &alvo, const Acesso &a);
  QCoro::Task<void> _gravarEm(const Alvo &alvo, QByteArray bytes, const Acesso &a);
  QCoro::Task<ItemArquivo> _moverDaIa(ItemArquivo item, QString destino, Projeto p);
  QCoro::Task<ItemArquivo> _criarPastaDaIa(QString pai, QString nome, Projeto p);
  std::optional<Projeto> _projetoDe(const Acesso &a) const;
  // The person's read gate: refused only by a closed gate.
  QCoro::Task<QString> _portaoDeLeitura(QString caminho, const Acesso &a, bool porIA, bool exigeProjeto,
                                        const QString &bloqueado);
  QCoro::Task<void> _gravarBytes(QString resolvido, QByteArray bytes, const Acesso &a);
  QCoro::Task<void> _conferirQueChegou(QString resolvido, const Acesso &a);
  QCoro::Task<void> _criarDiretorio(QString caminho, const Acesso &a);
  QCoro::Task<void> _carimbarAbertura(const QString &nome);
  Store *_store;
  bool _fichasNoDocumento = false;
  QHash<QString, QString> _fichasGuardadas;  // by identity, as the secret store holds them
};

// One walk of a folder tree for every search, local or remote: folders are
// listed through `listar` depth first in listing order; `pularPasta` leaves a
// folder out, `continuar` (asked before each listing) and `arquivo` (false)
// stop the walk. A failing listing of the first folder fails the walk; of a
// folder below it, skips that folder.
struct Caminhada {
  std::function<QCoro::Task<QList<ItemArquivo>>(QString pasta)> listar;
  std::function<bool(const ItemArquivo &pasta)> pularPasta;
  std::function<bool()> continuar;
  std::function<QCoro::Task<bool>(ItemArquivo arquivo)> arquivo;
  int profundidadeMaxima = 40;
};
QCoro::Task<void> caminhar(Caminhada c, QString raiz);
// A listing's order: folders first, then by name, case aside.
QList<ItemArquivo> ordenarListagem(QList<ItemArquivo> l);

// Read numbering: each line its number right-aligned to 6 (or more digits), a
// TAB and the line.
QString numerarLinhas(const QStringList &linhas, int primeira = 1);
std::optional<QString> semNumeroDeLinha(const QString &texto);
bool pareceNumeracaoDeLeitura(const QString &texto);
// The glob of a file search as an anchored expression over "/" paths.
QString _globParaRegex(const QString &padrao);
bool _ignorar(const QString &caminho);
QString _relativo(const QString &caminho, const QString &raiz);
