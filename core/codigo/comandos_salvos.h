#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>
#include <stdexcept>

// A saved prompt text: "/nome" at the head of a message sends it.
struct ComandoSalvo {
  QString nome;
  QString texto;
  QString descricao;
  bool doProjeto = false;

  QString aplicar(const QString &argumento) const;
  // None for a file that is not a command (name, extension, empty text).
  static std::optional<ComandoSalvo> deConteudo(const QString &nomeDoArquivo, const QString &conteudo, bool doProjeto);
  static bool nomeAceitavel(const QString &nome);
  bool operator==(const ComandoSalvo &) const = default;
};

// A refused save or removal, with the person's sentence.
class ComandoRecusado : public std::runtime_error {
public:
  explicit ComandoRecusado(const QString &texto) : std::runtime_error(texto.toStdString()), texto(texto) {}
  QString texto;
};

// The person's commands ("comandos" in the support folder) and the open
// project's (".vexora/comandos"). Files are read on a worker; only regular
// files count, never links (a cloned project's link could point at a key).
class ComandosSalvos : public QObject {
  Q_OBJECT
public:
  explicit ComandosSalvos(QString pastaDoSuporte, QObject *parent = nullptr);
  static ComandosSalvos &instance();

  // The project's folder, or empty for none (or a project on a network folder).
  QCoro::Task<QList<ComandoSalvo>> carregar(QString pastaDoProjeto);
  QCoro::Task<ComandoSalvo> salvar(QString nome, QString texto, QString descricao);
  QCoro::Task<void> remover(QString nome);
  QList<ComandoSalvo> itens() const { return _itens; }

  static constexpr qint64 kMaxArquivo = 1024 * 1024;

Q_SIGNALS:
  void mudou();

private:
  QString pastaDaPessoa() const;
  QString _suporte;
  QList<ComandoSalvo> _itens;
};
