#pragma once

#include "novidades/historico_atualizacoes.h"
#include "novidades/updater.h"
#include "ui/comum/tarefas_da_tela.h"

#include <QObject>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

// The updater the screens show: the process's, or a test's.
Updater &atualizadorDasTelas();
void usarAtualizadorNasTelas(Updater *u);
// Opens the update screen in the main layout (the window sets it).
std::function<void()> &abrirTelaDaAtualizacaoPelasTelas();

// "07/03/2025 · 09:05".
QString formatarDataLancamento(const QDateTime &quando);

// What the banner and the update screen show of the update cycle, rebuilt
// at each notice of the updater. Texts are composed here; QML only lays
// them out.
class EstadoDaAtualizacao : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool disponivel READ disponivel NOTIFY mudou)
  Q_PROPERTY(bool versaoNova READ versaoNova NOTIFY mudou)
  Q_PROPERTY(QString fase READ fase NOTIFY mudou)
  Q_PROPERTY(double progresso READ progresso NOTIFY mudou)
  Q_PROPERTY(bool progressoDeterminado READ progressoDeterminado NOTIFY mudou)
  Q_PROPERTY(QString erro READ erro NOTIFY mudou)
  Q_PROPERTY(bool aguardandoOcioso READ aguardandoOcioso NOTIFY mudou)
  Q_PROPERTY(bool muitoAntiga READ muitoAntiga NOTIFY mudou)
  Q_PROPERTY(QString notas READ notas NOTIFY mudou)
  Q_PROPERTY(QString nomeDaVersao READ nomeDaVersao NOTIFY mudou)
  Q_PROPERTY(QVariantList detalhes READ detalhes NOTIFY mudou)
  Q_PROPERTY(QString linhaDaTransferencia READ linhaDaTransferencia NOTIFY mudou)
  // The banner.
  Q_PROPERTY(bool bannerVisivel READ bannerVisivel NOTIFY mudou)
  Q_PROPERTY(QString iconeDoBanner READ iconeDoBanner NOTIFY mudou)
  Q_PROPERTY(QString tituloDoBanner READ tituloDoBanner NOTIFY mudou)
  Q_PROPERTY(QString botaoInstalar READ botaoInstalar NOTIFY mudou)
  Q_PROPERTY(bool mostraBaixar READ mostraBaixar NOTIFY mudou)
  Q_PROPERTY(bool mostraTentar READ mostraTentar NOTIFY mudou)
  Q_PROPERTY(bool mostraFechar READ mostraFechar NOTIFY mudou)
  Q_PROPERTY(bool mostraBarra READ mostraBarra NOTIFY mudou)
  // The update screen.
  Q_PROPERTY(QString tituloDaVersao READ tituloDaVersao NOTIFY mudou)
  Q_PROPERTY(QString voceTem READ voceTem NOTIFY mudou)
  Q_PROPERTY(QString linhaDoProgresso READ linhaDoProgresso NOTIFY mudou)
  // "progresso", "instalar", "aguardando" or "baixar".
  Q_PROPERTY(QString acao READ acao NOTIFY mudou)

public:
  explicit EstadoDaAtualizacao(QObject *parent = nullptr);

  bool disponivel() const { return u().disponivel(); }
  bool versaoNova() const { return u().haVersaoNova(); }
  QString fase() const { return nomeDe(u().fase); }
  double progresso() const { return u().progresso; }
  bool progressoDeterminado() const { return u().fase != UpdateFase::instalando && u().progresso > 0; }
  QString erro() const { return u().erro.value_or(QString()); }
  bool aguardandoOcioso() const { return u().aguardandoOcioso; }
  bool muitoAntiga() const { return u().versaoMuitoAntiga(); }
  QString notas() const;
  QString nomeDaVersao() const { return u().info ? u().info->versionName : QString(); }
  QVariantList detalhes() const;
  QString linhaDaTransferencia() const;

  bool bannerVisivel() const;
  QString iconeDoBanner() const;
  QString tituloDoBanner() const;
  QString botaoInstalar() const;
  bool mostraBaixar() const { return u().baixaManual && u().fase == UpdateFase::parado; }
  bool mostraTentar() const { return u().fase == UpdateFase::erro; }
  bool mostraFechar() const;
  bool mostraBarra() const;

  QString tituloDaVersao() const;
  QString voceTem() const;
  QString linhaDoProgresso() const;
  QString acao() const;

  Q_INVOKABLE void procurar();
  Q_INVOKABLE void instalar();
  Q_INVOKABLE void dispensar() { u().dispensar(); }
  Q_INVOKABLE void abrirTela();

  // Sections as QML reads them (title, items).
  static QVariantList secoes(const QList<SecaoDetalhesLancamento> &s);
  static int porcentagem(double progresso);

Q_SIGNALS:
  void mudou();

private:
  Updater &u() const { return atualizadorDasTelas(); }
  TarefasDaTela _tarefas;
};

// The update screen's release history: the page shown, its load and the
// cards opened while the screen lives. Counts the open update screens.
class HistoricoDaTela : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int pagina READ pagina NOTIFY mudou)
  Q_PROPERTY(int totalPaginas READ totalPaginas NOTIFY mudou)
  Q_PROPERTY(QString rodapeDaPaginacao READ rodapeDaPaginacao NOTIFY mudou)
  Q_PROPERTY(bool carregando READ carregando NOTIFY mudou)
  Q_PROPERTY(QString erro READ erro NOTIFY mudou)
  Q_PROPERTY(QVariantList lancamentos READ lancamentos NOTIFY mudou)

public:
  explicit HistoricoDaTela(QObject *parent = nullptr);
  ~HistoricoDaTela() override;

  static int abertas();

  int pagina() const;
  int totalPaginas() const;
  QString rodapeDaPaginacao() const;
  bool carregando() const { return _carregando; }
  QString erro() const { return _erro.value_or(QString()); }
  QVariantList lancamentos() const;

  Q_INVOKABLE void carregar(int n);
  Q_INVOKABLE void alternar(const QString &chave);
  // After the screen's first frame: a forced check and the first page.
  Q_INVOKABLE void abrir();

Q_SIGNALS:
  void mudou();

private:
  QCoro::Task<void> _carregar(int n);

  std::unique_ptr<HistoricoAtualizacoes> _fonte;
  int _pagina = 1;
  std::optional<PaginaHistoricoAtualizacoes> _historico;
  bool _carregando = true;
  std::optional<QString> _erro;
  QSet<QString> _abertos;
  TarefasDaTela _tarefas;
};
