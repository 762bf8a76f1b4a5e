#pragma once

// The other device's side of folder sharing: the client of one folder that
// another own device shares (with the key received at pairing), the pairing
// itself, the search of the LAN for sharing devices, and the registry that
// keeps one client per project that lives on another device.

#include "core/codigo/metricas_projeto.h"
#include "core/projetos/projeto.h"
#include "core/terminal/cerca_da_pasta.h"
#include "data/base/json.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

struct AparelhoNaRede {
  QString aparelho;  // "?" when the answer lacked it
  QString pasta;
  QString endereco;
  int porta = 0;
  bool operator==(const AparelhoNaRede &o) const { return endereco == o.endereco && porta == o.porta; }
};
inline size_t qHash(const AparelhoNaRede &a, size_t semente = 0) { return qHashMulti(semente, a.endereco, a.porta); }

class ClienteDePasta;

struct ResultadoDoPareamento {
  QString aparelho;
  std::shared_ptr<ClienteDePasta> cliente;
  QString pasta;
  QString raiz;
};

// Where a search asks; tests keep it on the loopback and a port of their own.
struct OpcoesDaProcura {
  quint16 porta = 47654;
  std::chrono::milliseconds espera{2000};
  // None: the broadcast addresses of this computer's networks.
  std::optional<QStringList> enderecos;
};

class ClienteDePasta : public ClienteDeArquivos {
public:
  ClienteDePasta(QString host, int porta, QString chave);
  ~ClienteDePasta() override;

  QString host() const;
  int porta() const;
  QString chave() const;

  // The sharing device's "aparelho", "raiz" and "pasta"; `limite` for the
  // wait of the answer's head (20 s when none).
  QCoro::Task<Json> ola(std::optional<std::chrono::milliseconds> limite = std::nullopt);
  QCoro::Task<QList<ItemArquivo>> listar(QString pasta) override;
  QCoro::Task<QList<ItemArquivo>> buscar(QString pasta, QString expressao);
  QCoro::Task<bool> existe(QString caminho) override;
  QCoro::Task<QByteArray> lerBytes(QString arquivo);
  QCoro::Task<std::optional<QByteArray>> lerBytesSeExistir(QString arquivo) override;
  QCoro::Task<void> gravarBytes(QString arquivo, QByteArray bytes) override;
  QCoro::Task<void> criarArquivo(QString arquivo) override;
  QCoro::Task<void> criarPasta(QString pasta) override;
  QCoro::Task<void> mover(QString origem, QString destino) override;
  QCoro::Task<void> remover(QString arquivo) override;
  QCoro::Task<MetricasProjeto> metricas(QString pasta);
  // Drops the requests under way; later ones fail.
  void fechar();

  static QCoro::Task<ResultadoDoPareamento> parear(QString codigo, QString host, int porta);
  // The sharing devices that answer within the wait, by name.
  static QCoro::Task<QList<AparelhoNaRede>> procurar(OpcoesDaProcura opcoes = {});
  // The broadcast addresses a search asks, in order and each once.
  static QStringList enderecosDaProcura();

  // The waits: for an answer's head, for a pairing's, and for the next
  // piece of a body that stalls.
  static std::chrono::milliseconds limiteDaCabeca;
  static std::chrono::milliseconds limiteDoPareamento;
  static std::chrono::milliseconds limiteDoSilencio;
  static std::chrono::milliseconds limiteDaConexao;

  struct Estado;

private:
  std::shared_ptr<Estado> _e;
};

// One client per project that lives on another device, by project name.
class PastasEmRede {
public:
  static PastasEmRede &instance();
  // None for no project, one that is not on another device, or one without
  // a key; otherwise its client, made on first use.
  ClienteDePasta *de(const std::optional<Projeto> &projeto);
  void fechar(const QString &nome);
  bool tem(const QString &nome) const { return _mapa.contains(nome); }

private:
  QHash<QString, std::shared_ptr<ClienteDePasta>> _mapa;
  // Closed clients stay alive: a caller may still hold one.
  std::vector<std::shared_ptr<ClienteDePasta>> _fechados;
};
