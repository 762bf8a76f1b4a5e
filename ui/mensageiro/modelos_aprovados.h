/*
 * Carries a sheet from loading to a list, to one chosen template and to its sending. carregar
 * comes first, since choosing, previewing and sending need the list it fills. The read-only
 * properties share the mudou signal, while avisar and enviado report on a send.
 */
#pragma once

#include "data/base/json.h"
#include "ui/comum/tarefas_da_tela.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The approved-template sheet: the account's templates, the chosen one's
// variable fields (as many as its body's highest placeholder and its own
// count allow, at most 100), the preview and the send.
class ModelosAprovados : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString contaId MEMBER _contaId)
  Q_PROPERTY(QString conversaId MEMBER _conversaId)
  Q_PROPERTY(bool carregando READ carregando NOTIFY mudou)
  Q_PROPERTY(QVariantList modelos READ modelos NOTIFY mudou)
  Q_PROPERTY(QString aviso READ aviso NOTIFY mudou)
  Q_PROPERTY(int escolhido READ escolhido NOTIFY mudou)
  Q_PROPERTY(QString titulo READ titulo NOTIFY mudou)
  Q_PROPERTY(int campos READ campos NOTIFY mudou)
  Q_PROPERTY(bool enviando READ enviando NOTIFY mudou)

public:
  explicit ModelosAprovados(QObject *parent = nullptr) : QObject(parent) {}

  // Also true before the first carregar, as neither a list nor a notice exists yet.
  bool carregando() const { return !_modelos && !_aviso; }
  QVariantList modelos() const;
  QString aviso() const;
  int escolhido() const { return _escolhido; }
  QString titulo() const;
  int campos() const { return _campos; }
  bool enviando() const { return _enviando; }

  Q_INVOKABLE void carregar();
  Q_INVOKABLE void escolher(int indice);
  Q_INVOKABLE void voltar();
  Q_INVOKABLE QString previa(const QStringList &valores) const;
  Q_INVOKABLE void enviar(const QStringList &valores);

  static int camposDe(const Json &modelo);
  static QString preencher(QString texto, const QStringList &valores);
  static constexpr int kMaximoDeCampos = 100;

Q_SIGNALS:
  void mudou();
  void avisar(const QString &texto);
  void enviado();

private:
  QCoro::Task<void> _carregar();
  QCoro::Task<void> _enviar(QStringList valores);

  QString _contaId, _conversaId;
  // Unset means not loaded, while an empty list means loaded with no templates; aviso() answers
  // differently for the two.
  std::optional<QList<Json>> _modelos;
  std::optional<QString> _aviso;
  // _escolhido is an index into _modelos, with -1 for no choice, and _campos goes with that
  // choice.
  int _escolhido = -1, _campos = 0;
  bool _enviando = false;
  TarefasDaTela _tarefas;
};
