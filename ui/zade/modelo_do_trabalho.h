#pragma once

#include "ui/comum/tarefas_da_tela.h"
#include "ui/mensagem/modelo_da_mensagem.h"
#include "ui/revisao/pergunta_do_desfazer.h"
#include "ui/zade/cartoes_na_tela.h"
#include "ui/zade/entrega_da_tarefa.h"
#include "ui/zade/regras_dos_cartoes.h"

#include <QAbstractListModel>
#include <QColor>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>
#include <QVariantMap>

class ZadePageState;
Q_MOC_INCLUDE("ui/zade/zade_page.h")

// The work block under one answer: its plan, task card, delivery and edits
// card, read from the message the list gives. Lives as long as the list's
// row, and so does what the task card has seen (its shown stage).
class ModeloDoTrabalho : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(ModeloDaMensagem *mensagem READ mensagem WRITE definirMensagem NOTIFY mensagemMudou)
  // The column the list sits in: the main page's or a side panel's, which
  // open the tasks and the project their own way.
  Q_PROPERTY(ZadePageState *pagina READ pagina WRITE definirPagina NOTIFY mudou)
  Q_PROPERTY(bool visivel READ visivel NOTIFY mudou)
  Q_PROPERTY(QString mensagemId READ mensagemId NOTIFY mudou)
  Q_PROPERTY(QVariantList plano READ plano NOTIFY mudou)
  Q_PROPERTY(int planoFeitos READ planoFeitos NOTIFY mudou)
  Q_PROPERTY(QVariantList edicoes READ edicoes NOTIFY mudou)
  Q_PROPERTY(QString tituloDasEdicoes READ tituloDasEdicoes NOTIFY mudou)
  // Beside the title once the person undid the turn.
  Q_PROPERTY(QString resumoDasEdicoes READ resumoDasEdicoes NOTIFY mudou)
  Q_PROPERTY(QString totais READ totais NOTIFY mudou)
  Q_PROPERTY(bool temRevisaoProfissional READ temRevisaoProfissional NOTIFY mudou)
  Q_PROPERTY(bool temTarefa READ temTarefa NOTIFY mudou)
  Q_PROPERTY(QVariantMap cabecalhoDaTarefa READ cabecalhoDaTarefa NOTIFY mudou)
  Q_PROPERTY(QVariantList secoesDaTarefa READ secoesDaTarefa NOTIFY mudou)
  Q_PROPERTY(bool podeDesfazer READ podeDesfazer NOTIFY mudou)
  Q_PROPERTY(PerguntaDoDesfazer *perguntaDoDesfazer READ perguntaDoDesfazer CONSTANT)
  Q_PROPERTY(bool retomadaDisponivel READ retomadaDisponivel NOTIFY mudou)
  Q_PROPERTY(bool podeRetomar READ podeRetomar NOTIFY mudou)
  Q_PROPERTY(bool podeCancelarRetomada READ podeCancelarRetomada NOTIFY mudou)
  Q_PROPERTY(bool podeAbrirTarefas READ podeAbrirTarefas NOTIFY mudou)
  Q_PROPERTY(bool podeAbrirAreaIsolada READ podeAbrirAreaIsolada NOTIFY mudou)
  Q_PROPERTY(QVariantList diario READ diario NOTIFY mudou)
  // The finished task's delivery row: {mostrar, arquivosDoProjeto,
  // abrirPasta, noVexora, noNavegador}, which buttons it shows.
  Q_PROPERTY(QVariantMap entrega READ entrega NOTIFY mudou)
public:
  explicit ModeloDoTrabalho(QObject *parent = nullptr);
  ModeloDaMensagem *mensagem() const { return _mensagem; }
  void definirMensagem(ModeloDaMensagem *m);
  ZadePageState *pagina() const { return _pagina; }
  void definirPagina(ZadePageState *p);

  bool visivel() const;
  QString mensagemId() const;
  QVariantList plano() const;
  int planoFeitos() const;
  QVariantList edicoes() const;
  QString tituloDasEdicoes() const { return cartoes::tituloDasEdicoes(_edicoes.size()); }
  QString resumoDasEdicoes() const;
  QString totais() const;
  bool temRevisaoProfissional() const;
  bool temTarefa() const { return _execucao.has_value(); }
  QVariantMap cabecalhoDaTarefa() const;
  QVariantList secoesDaTarefa() const;
  bool podeDesfazer() const;
  PerguntaDoDesfazer *perguntaDoDesfazer() const { return _perguntaDoDesfazer; }
  bool retomadaDisponivel() const { return _execucao && _execucao->retomadaDisponivel; }
  bool podeRetomar() const;
  bool podeCancelarRetomada() const;
  bool podeAbrirTarefas() const;
  bool podeAbrirAreaIsolada() const;
  QVariantList diario() const;
  QVariantMap entrega() const;
  // The delivery as last resolved; none while it is being resolved.
  const std::optional<cartoes::EntregaDaTarefa> &entregaResolvida() const { return _entrega; }

  // The edits card's "Revisar" with a full review at hand: the code review
  // dialog of the turn.
  Q_INVOKABLE void revisar();
  // "Desfazer alterações deste turno": the question, once the restore's
  // dry run has answered; the undo's outcome arrives by `aviso`.
  Q_INVOKABLE void perguntarDesfazer();
  Q_INVOKABLE void retomar();
  Q_INVOKABLE void cancelarRetomada();
  Q_INVOKABLE void abrirTarefas();
  Q_INVOKABLE void abrirAreaIsolada();
  // The delivery's buttons.
  Q_INVOKABLE void abrirArquivosDoProjeto();
  Q_INVOKABLE void abrirPasta() { _tarefas.iniciar(_abrirPasta()); }
  Q_INVOKABLE void abrirPrevia(bool noVexora) { _tarefas.iniciar(_abrirPrevia(noVexora)); }

  QCoro::Task<void> _abrirPasta();
  QCoro::Task<void> _abrirPrevia(bool noVexora);

Q_SIGNALS:
  void mensagemMudou();
  void mudou();
  void aviso(const QString &texto, bool erro);

private:
  void ler();
  void lerEntrega();
  const Message *m() const { return _mensagem ? &_mensagem->mensagem() : nullptr; }
  PerguntaDoDesfazer *_perguntaDoDesfazer;
  QPointer<ModeloDaMensagem> _mensagem;
  QMetaObject::Connection _ligacao;
  QList<AcaoDaIa> _acoes;
  QList<AcaoDaIa> _edicoes;
  std::optional<ExecucaoDaTarefa> _execucao;
  cartoes::EtapaVista _vista;
  bool _vistaIniciada = false;
  bool _transmitindo = false;
  bool _areaIsolada = false;
  QPointer<ZadePageState> _pagina;
  std::optional<cartoes::PedidoDeEntrega> _pedido;
  std::optional<cartoes::EntregaDaTarefa> _entrega;
  quint64 _geracaoDaEntrega = 0;
  TarefasDaTela _tarefas;
};
