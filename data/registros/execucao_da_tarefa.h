#pragma once

#include "data/base/json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One file saved by a turn's undo checkpoint.
struct ArquivoDoCheckpoint {
  QString caminho{};
  QString caminhoDestino{};
  QString referencia{};
  bool existia = false;
  QString hashAntes{};
  QString hashDepois{};
  bool restaurado = false;
  QString revisao = QStringLiteral("pendente");
  QString erro{};
  // What the path was before the turn on a local disk, so that undo gives
  // back its kind and permission bits too: "arquivo" (a file, or nothing
  // when `existia` is false), "link" (a symbolic link to `alvoAntes`) or
  // "pasta"; the bits are none when unknown (remote projects, older
  // records). A link's and a folder's `hashAntes` are "link:" + the digest
  // of the target text, and "pasta".
  QString tipoAntes = QStringLiteral("arquivo");
  std::optional<int> modoAntes{};
  QString alvoAntes{};

  // nullopt when the value is not an object or a key has the wrong type.
  static std::optional<ArquivoDoCheckpoint> fromJson(const Json &j);
  Json toJson() const;
  bool foiAlterado() const { return !hashDepois.isEmpty() && hashDepois != hashAntes; }
  // A folder the turn made or took away: undo puts it back, but it has no
  // content to review and is no file to count.
  bool ehPasta() const { return tipoAntes == u"pasta" || hashDepois == u"pasta"; }

  bool operator==(const ArquivoDoCheckpoint &) const = default;
};

// The undo checkpoint of a turn.
struct CheckpointDoTurno {
  QString id{};
  qint64 criadoEm = 0;
  QString estado = QStringLiteral("ativo");
  QList<ArquivoDoCheckpoint> arquivos{};
  std::optional<qint64> restauradoEm{};

  // nullopt unless an object with a non-blank "id".
  static std::optional<CheckpointDoTurno> fromJson(const Json &j);
  Json toJson() const;
  bool podeDesfazer() const;
  // The changed files a person reviews and counts, in checkpoint order.
  QList<ArquivoDoCheckpoint> arquivosDaRevisao() const;
  // How many of `caminhos` are such files.
  qsizetype arquivosEntre(const QStringList &caminhos) const;

  bool operator==(const CheckpointDoTurno &) const = default;
};

// A switch of the turn to another engine.
struct TrocaDeMotor {
  QString provedorAnterior{};
  QString modeloAnterior{};
  QString provedorNovo{};
  QString modeloNovo{};
  QString motivo{};
  qint64 ocorreuEm = 0;

  // nullopt when a key has the wrong type.
  static std::optional<TrocaDeMotor> fromJson(const Json &j);
  Json toJson() const;

  bool operator==(const TrocaDeMotor &) const = default;
};

// A tool call with effects, journaled so that a restart knows what may have
// happened.
struct RegistroDoDiario {
  QString id{};
  QString assinatura{};
  QString ferramenta{};
  QString rotulo{};
  QString estado = QStringLiteral("incerta");
  qint64 iniciouEm = 0;
  std::optional<qint64> concluiuEm{};
  bool temEfeito = false;
  std::optional<bool> ok{};
  QString saida{};
  QString detalhe{};
  QString diferenca{};
  QString diff{};
  // Answered from the journal instead of running: an earlier entry holds
  // the real result, and this one proves nothing of its own.
  bool reutilizada = false;

  // nullopt when a key has the wrong type.
  static std::optional<RegistroDoDiario> fromJson(const Json &j);
  Json toJson() const;
  bool terminou() const { return estado == u"concluida" || estado == u"falhou"; }
  bool estadoIncerto() const { return estado == u"incerta"; }

  bool operator==(const RegistroDoDiario &) const = default;
};

// The proof that decides whether a task counts as done.
struct ComprovanteDaTarefa {
  QString estado = QStringLiteral("bloqueada");
  QString tipo = QStringLiteral("acao");
  bool persistenciaConfirmada = false;
  qint64 acoesConfirmadas = 0;
  qint64 geradoEm = 0;
  QStringList arquivosPersistidos{};
  QStringList verificacoes{};
  QStringList falhas{};
  QStringList pendencias{};
  QString idHandoff{};

  // nullopt when the value is not an object or a key has the wrong type.
  static std::optional<ComprovanteDaTarefa> fromJson(const Json &j);
  Json toJson() const;
  bool valido() const;
  bool transferido() const { return estado == u"transferida"; }

  bool operator==(const ComprovanteDaTarefa &) const = default;
};

// The execution record of an agentic turn, carried by its answer.
struct ExecucaoDaTarefa {
  QString etapa = QStringLiteral("analisando");
  QString pedido{};
  QStringList criterios{};
  QStringList evidencias{};
  QStringList pendencias{};
  bool exigeAcao = true;
  bool exigeAlteracao = false;
  bool exigeVerificacao = false;
  std::optional<CheckpointDoTurno> checkpoint{};
  QList<TrocaDeMotor> trocasDeMotor{};
  QList<RegistroDoDiario> diario{};
  bool retomadaDisponivel = false;
  QString pontoSeguro{};
  std::optional<QString> origemRetomadaId{};
  qint64 tentativasRetomada = 0;
  QString assinaturaBloqueioAnterior{};
  QString assinaturaProgressoAnterior{};
  QString tipoAreaIsolada{};
  QString rotuloAreaIsolada{};
  QString destinoDaTarefa{};
  QString estadoDaPromocao{};
  QStringList mudancasNaArea{};
  bool edicaoDireta = false;
  std::optional<ComprovanteDaTarefa> comprovante{};
  qint64 atualizadaEm = 0;

  // nullopt for blank or unreadable text; a valid proof normalises the
  // record to a finished one.
  static std::optional<ExecucaoDaTarefa> fromJson(const QString &texto);
  static std::optional<ExecucaoDaTarefa> fromJson(const std::optional<QString> &texto);
  Json toJson() const;

  // A valid proof wins over the stored stage, except over an undo's outcome
  // ("desfeita", or "bloqueada" when it was refused).
  QString etapaEfetiva() const;
  bool emAndamento() const;
  bool terminou() const { return etapaEfetiva() == u"concluida"; }

  bool operator==(const ExecucaoDaTarefa &) const = default;
};
