#pragma once

#include "data/base/json.h"
#include "ui/comum/tarefas_da_tela.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>
#include <memory>

// "Relatórios de uso": one period's aggregated usage, broken down by mode,
// device, country and city, re-sorted on the spot and exported as CSV.
// Loads are numbered: only the newest writes the report or the error and
// ends the loading state.
class RelatorioUsoPageState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool carregando READ carregando NOTIFY mudou)
  Q_PROPERTY(QString erro READ erro NOTIFY mudou)
  Q_PROPERTY(int dias READ dias NOTIFY mudou)
  Q_PROPERTY(bool temFaixa READ temFaixa NOTIFY mudou)
  Q_PROPERTY(QString textoDaFaixa READ textoDaFaixa NOTIFY mudou)
  Q_PROPERTY(QString plano READ plano NOTIFY mudou)
  Q_PROPERTY(QString ordem READ ordem WRITE setOrdem NOTIFY mudou)
  Q_PROPERTY(QVariantList planos READ planos NOTIFY mudou)
  Q_PROPERTY(int indiceDoPlano READ indiceDoPlano NOTIFY mudou)
  Q_PROPERTY(QVariantList metricas READ metricas NOTIFY mudou)
  Q_PROPERTY(QVariantList secoes READ secoes NOTIFY mudou)
  Q_PROPERTY(bool podeExportar READ podeExportar NOTIFY mudou)
  Q_PROPERTY(bool exportando READ exportando NOTIFY mudou)
  // The picker's bounds and its opening range.
  Q_PROPERTY(QDateTime minimo READ minimoQml NOTIFY mudou)
  Q_PROPERTY(QDateTime maximo READ maximoQml NOTIFY mudou)
  Q_PROPERTY(QDateTime de READ deQml NOTIFY mudou)
  Q_PROPERTY(QDateTime ate READ ateQml NOTIFY mudou)

public:
  explicit RelatorioUsoPageState(QObject *parent = nullptr);

  bool carregando() const { return _carregando; }
  QString erro() const { return _erro; }
  int dias() const { return _dias; }
  bool temFaixa() const { return _de.isValid(); }
  QString textoDaFaixa() const;
  QString plano() const { return _plano; }
  QString ordem() const { return _ordem; }
  // "contas", "sessoes" or "tokens": redraws, no request.
  void setOrdem(const QString &o);
  QVariantList planos() const;
  int indiceDoPlano() const;
  QVariantList metricas() const;
  QVariantList secoes() const { return _secoes; }
  bool podeExportar() const { return !_carregando && !_exportando && _relatorio->is_object() && !_relatorio->empty(); }
  bool exportando() const { return _exportando; }
  QDate minimo() const;
  QDate maximo() const;
  QDate de() const { return _de.isValid() ? _de : maximo(); }
  QDate ate() const { return _ate.isValid() ? _ate : maximo(); }
  QDateTime minimoQml() const { return minimo().startOfDay(); }
  QDateTime maximoQml() const { return maximo().startOfDay(); }
  QDateTime deQml() const { return de().startOfDay(); }
  QDateTime ateQml() const { return ate().startOfDay(); }
  const Json &relatorio() const { return *_relatorio; }

  Q_INVOKABLE void carregar();
  // A chip: the period, the range cleared, a load.
  Q_INVOKABLE void escolherDias(int d);
  // The picker's range, held to its bounds; a load.
  Q_INVOKABLE void definirFaixa(const QDateTime &de, const QDateTime &ate);
  void definirFaixa(QDate de, QDate ate);
  // "" for every plan; a load.
  Q_INVOKABLE void escolherPlano(const QString &codigo);
  // Writes the CSV into the program's private folder and hands it on
  // through `exportado`; a failure through `falhou`.
  Q_INVOKABLE void exportar();
  QCoro::Task<void> _carregar();
  QCoro::Task<void> _exportar();

Q_SIGNALS:
  void mudou();
  void exportado(const QString &caminho, const QString &nome);
  void falhou(const QString &texto);

private:
  void _recalcular();
  std::shared_ptr<const Json> _relatorio = std::make_shared<const Json>(Json::object());
  QVariantList _secoes;
  bool _carregando = true;
  bool _exportando = false;
  QString _erro;
  int _dias = 30;
  QDate _de, _ate;
  QString _plano;
  QString _ordem = QStringLiteral("contas");
  int _geracao = 0;
  TarefasDaTela _tarefas;
};

namespace operacoes {
// The program's own folder for exports under the temporary folder, made
// once, owner-only; empty when it cannot be made.
QString pastaDasExportacoes();
} // namespace operacoes
