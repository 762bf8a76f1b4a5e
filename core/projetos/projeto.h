#pragma once

#include "core/conversa/vizinhos.h"  // OndeMora
#include "data/base/json.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

// The folder a conversation works in. An immutable value.
struct Projeto {
  QString apelido;
  QString nome;
  QString caminho;
  OndeMora onde = OndeMora::local;
  QString host;
  QString usuario;
  int porta = 22;
  QString chave;
  QString ficha;
  QString dono;

  Json toJson() const;
  // Throws ErroDeFormato when "porta" is not a number.
  static Projeto fromJson(const Json &j);
  Json toSyncJson() const;
  static Projeto fromSyncJson(const Json &j);

  QString nomeVisivel() const;
  QString rotulo() const;
  QString identidadeEstavel() const;
  QString referenciaCofreSsh() const { return QStringLiteral("ssh-") + identidadeEstavel(); }
  bool hospedadoNaNuvem() const { return onde == OndeMora::ssh && dono == u"vexora"; }
  bool naRede() const { return onde == OndeMora::rede; }
  bool remoto() const { return onde == OndeMora::ssh; }
  // Where it lives, as the cards say it.
  QString hostRotulo() const;
  // What the conversation engine knows of it.
  ProjetoConhecido conhecido() const { return ProjetoConhecido{nome, onde, usuario, host, dono, identidadeEstavel()}; }
  bool operator==(const Projeto &) const = default;
};

QString nomeDe(OndeMora o);

bool caminhoPareceWindows(const QString &caminho);
bool caminhoCompativelComPlataforma(const QString &caminho);

// One entry of a listing.
struct ItemArquivo {
  QString nome;
  QString caminho;
  bool pasta = false;
  qint64 tamanho = 0;
  bool operator==(const ItemArquivo &) const = default;
};

// Files on the other side of a connection: the SFTP session of a
// conversation's SSH terminal, or the shared folder of another device. The
// terminal and folder-sharing services provide them.
class ClienteDeArquivos {
public:
  virtual ~ClienteDeArquivos() = default;
  virtual QCoro::Task<std::optional<QByteArray>> lerBytesSeExistir(QString caminho) = 0;
  // Replaces the file (through a temporary file beside it), creating the
  // missing folders.
  virtual QCoro::Task<void> gravarBytes(QString caminho, QByteArray bytes) = 0;
  virtual QCoro::Task<void> remover(QString caminho) = 0;
  virtual QCoro::Task<QList<ItemArquivo>> listar(QString pasta) = 0;
  virtual QCoro::Task<bool> existe(QString caminho) = 0;
  virtual QCoro::Task<void> mover(QString origem, QString destino) = 0;
  virtual QCoro::Task<void> criarPasta(QString caminho) = 0;
  // An empty file, failing when anything is already there.
  virtual QCoro::Task<void> criarArquivo(QString caminho) = 0;
};
