#pragma once

// The MCP client service: the configured servers, their states, errors and
// tool lists, one channel per connected server, and what the model sees of
// them (tools, resources, prompts) and how its calls run.

#include "core/extensoes/canal_mcp.h"
#include "core/extensoes/servidor_mcp.h"
#include "llm/llm_transport.h"

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class Store;
class Permissoes;

enum class CategoriaMcp { sistema, utilidade };

class Mcp : public QObject {
  Q_OBJECT
public:
  Mcp(Store &store, Permissoes &permissoes);
  static Mcp &instance();
  static void instalar(Mcp *m);

  QList<ServidorMcp> servidores;
  std::map<QString, EstadoMcp> estados;
  std::map<QString, QString> erros;
  std::map<QString, QList<FerramentaMcp>> ferramentas;
  std::map<QString, std::shared_ptr<CanalMcp>> canais;
  std::map<QString, QDateTime> lidasEm;
  QTimer *relogioReleitura = nullptr;
  std::function<void()> sincronizarConta;
  // Told the sentence when a change is refused because the account's queue
  // is full.
  std::function<void(QString)> filaCheia;
  static inline const QString kFilaCheia =
      QStringLiteral("Há mudanças demais esperando a conta; sincronize antes de mudar mais servidores.");
  // Whether a change of this server would not fit the account's queue.
  bool _semLugarNaFila(const QString &slug) const;
  std::function<QCoro::Task<std::optional<QStringList>>(QString conversaId)> escopoDaConversa;
  // Writes the readable copy; the house folder's by default.
  std::function<void(QString texto)> gravarRetrato;

  // Records.
  void carregar();
  QCoro::Task<std::optional<QString>> adicionar(ServidorMcp s, bool aguardarConexao = false);
  QCoro::Task<void> remover(ServidorMcp s);
  QCoro::Task<void> alternar(ServidorMcp s, bool ligado);
  std::optional<ServidorMcp> porSlug(const QString &slug) const;
  QList<ServidorMcp> externos() const;
  EstadoMcp estadoDe(const ServidorMcp &s) const;
  QString erroDe(const ServidorMcp &s) const;
  QList<FerramentaMcp> ferramentasDe(const ServidorMcp &s) const;
  QCoro::Task<void> substituirRemotosDaConta(QList<ServidorMcp> conta, bool manterCasa);
  QCoro::Task<std::optional<ServidorMcp>> renomear(ServidorMcp s, QString nome);
  QCoro::Task<void> _gravar();
  QCoro::Task<void> _enfileirarConta(QString operacao, ServidorMcp s);

  // Categories.
  CategoriaMcp categoriaDe(const QString &slug) const;
  bool ehSistema(const QString &slug) const { return categoriaDe(slug) == CategoriaMcp::sistema; }
  QCoro::Task<void> definirCategoria(QString slug, CategoriaMcp c);

  // Connections.
  QCoro::Task<void> conectar(ServidorMcp s);
  QCoro::Task<void> _desconectar(QString slug);
  void acordar();
  void relerFerramentasSeVelhas();
  QCoro::Task<void> fecharTodos();
  QCoro::Task<QList<FerramentaMcp>> _listarFerramentas(ServidorMcp s, std::shared_ptr<CanalMcp> canal);
  QCoro::Task<void> _atualizarFerramentas(QString slug, std::shared_ptr<CanalMcp> canal);
  void _aoAvisar(const QString &slug, CanalMcp *canal, const QString &metodo);
  static QString _assinatura(const QList<FerramentaMcp> &l);

  // The model's side.
  std::vector<FerramentaSpec> especsPara(const QStringList &slugs);
  bool minha(const QString &nome) const;
  QString nomeCurto(const QString &nome) const;
  QCoro::Task<ResultadoMcp> executar(QString nome, Json argumentos, QString conversaId);
  bool anuncia(const ServidorMcp &s, const char *capacidade) const;
  static QString descricaoComServidor(const ServidorMcp &s, const QString &descricao);
  static bool _ferramentaSumiu(const QString &texto);

Q_SIGNALS:
  void mudou();

private:
  void _notificar() { Q_EMIT mudou(); }
  QString _nomeReal(const QString &nome) const;
  QCoro::Task<std::shared_ptr<CanalMcp>> _canalDe(ServidorMcp s);
  QCoro::Task<ResultadoMcp> _executarGenerica(QString nome, Json argumentos, QString conversaId);
  QCoro::Task<QList<Json>> _paginar(std::shared_ptr<CanalMcp> canal, QString metodo, const char *chave);
  QCoro::Task<QString> _listarRecursos(ServidorMcp s, std::shared_ptr<CanalMcp> canal);
  QCoro::Task<QString> _listarPrompts(ServidorMcp s, std::shared_ptr<CanalMcp> canal);
  static ResultadoMcp _mensagensDoPrompt(const Json &resposta);
  void _cair(const QString &slug, CanalMcp *canal, const QString &motivo);
  void _removerSlug(const QString &slug);

  Store &_store;
  Permissoes &_permissoes;
  // One refresh in flight per server and at most one queued after it.
  QSet<QString> _relendo;
  QSet<QString> _releituraPedida;
  // Vendor-safe aliases of tool names that do not fit the vendors' rule.
  mutable QMap<QString, QString> _apelidos;
};

// The state's record of a server for its selection rules.
QString textoDoEstadoMcp(EstadoMcp e);
