#pragma once

#include "mensagens/banco_mensagens.h"
#include "mensagens/mensagens_estado.h"
#include "ui/comum/linhas_da_lista.h"
#include "ui/mensageiro/linhas_da_caixa.h"
#include "ui/comum/tarefas_da_tela.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class MensagensEstado;

// The view model of `MensagensPage`: the conversations this device holds for
// the accounts in use, narrowed by the pills and the account picker, the
// search results, the state banner and the new-conversation flow. Reloads
// read the store on its worker; a reload's answer is dropped once a newer
// one has started.
class PaginaDeMensagens : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool carregado READ carregado NOTIFY mudou)
  Q_PROPERTY(QString filtro READ filtro NOTIFY mudou)
  Q_PROPERTY(QString canal READ canal NOTIFY mudou)
  Q_PROPERTY(QString contaEscolhida READ contaEscolhida NOTIFY mudou)
  Q_PROPERTY(QString busca READ busca NOTIFY mudou)
  Q_PROPERTY(QString abertaConta READ abertaConta NOTIFY mudou)
  Q_PROPERTY(QString abertaConversa READ abertaConversa NOTIFY mudou)
  // The open pair as one key; told only when the pair changes.
  Q_PROPERTY(QString chaveAberta READ chaveAberta NOTIFY abertaMudou)
  Q_PROPERTY(QVariantList pilulas READ pilulas NOTIFY mudou)
  Q_PROPERTY(QVariantList contas READ contas NOTIFY mudou)
  Q_PROPERTY(QVariantMap faixa READ faixa NOTIFY mudou)
  Q_PROPERTY(QString tituloDoVazio READ tituloDoVazio NOTIFY mudou)
  Q_PROPERTY(bool explicaVazio READ explicaVazio NOTIFY mudou)
  Q_PROPERTY(LinhasDaCaixa *linhas READ linhas CONSTANT)
  Q_PROPERTY(LinhasDaLista *resultados READ resultados CONSTANT)

public:
  explicit PaginaDeMensagens(QObject *parent = nullptr);
  ~PaginaDeMensagens() override;

  bool carregado() const { return _carregado; }
  QString filtro() const { return _filtro; }
  QString canal() const { return _canal; }
  QString contaEscolhida() const { return _contaEscolhida; }
  QString busca() const { return _busca; }
  QString abertaConta() const { return _abertaConta; }
  QString abertaConversa() const { return _abertaConversa; }
  QString chaveAberta() const {
    return _abertaConversa.isEmpty() ? QString()
                                     : QStringLiteral("mensagens-aberta-") + _abertaConta + u'-' + _abertaConversa;
  }
  QVariantList pilulas() const;
  QVariantList contas() const;
  QVariantMap faixa() const;
  QString tituloDoVazio() const;
  bool explicaVazio() const;
  LinhasDaCaixa *linhas() { return &_linhas; }
  LinhasDaLista *resultados() { return &_resultados; }

  // The page's inputs: a conversation to open on arrival.
  Q_INVOKABLE void iniciar(const QString &conta, const QString &conversa);
  Q_INVOKABLE void buscar(const QString &texto);
  Q_INVOKABLE void escolherFiltro(const QString &filtro, const QString &canal = {});
  Q_INVOKABLE void escolherConta(const QString &contaId);
  // The conversation beside the list (wide windows).
  Q_INVOKABLE void abrir(const QString &conta, const QString &conversa);
  // The accounts that may start a conversation, for the dialog:
  // {id, rotulo, dica, registrado}.
  Q_INVOKABLE QVariantList contasQueRespondem() const;
  Q_INVOKABLE void novaConversa(const QString &contaId, const QString &numero);

  // A notice or the sidebar: the shown page opens it; a page not shown yet
  // takes it on arrival.
  static void pedirAbertura(const QString &conta, const QString &conversa);

  // Rows opened with the listing, before it shows: the first screen's.
  static constexpr int kPrimeiraTela = 40;
  // Rows read for the first drawing, before the whole listing.
  static constexpr int kPrimeiraLeitura = 200;
  // The search pause (tests shorten it).
  static inline int pausaDaBuscaMs = 300;
  int recargas() const { return _recargas; }
  // Reloads over, applied or dropped (the benchmark waits on it).
  int concluidas() const { return _concluidas; }

Q_SIGNALS:
  void mudou();
  void abertaMudou();
  void aviso(const QString &texto);
  // Open this conversation (pushed as a page on a narrow window).
  void abrirConversa(const QString &conta, const QString &conversa);

private:
  QCoro::Task<void> _recarregar();
  QCoro::Task<void> _novaConversa(QString contaId, QString numero);
  void _mudou();
  void _montar();
  QVariantMap _linha(const ConversaMsg &c) const;
  QString _marca(const ListadaMsg &c) const;
  bool _passa(const ListadaMsg &c) const;
  QList<ListadaMsg> _filtradas(const QList<ListadaMsg> &conversas) const;
  QCoro::Task<void> _abrirPrimeiras(std::shared_ptr<BancoMensagens> b, QList<ListadaMsg> conversas);
  QCoro::Task<void> _abrirLinhas(QList<ListadaMsg> linhas);

  QPointer<MensagensEstado> _estado;
  bool _carregado = false;
  QString _filtro = QStringLiteral("todas"), _canal, _contaEscolhida, _busca, _abertaConta, _abertaConversa;
  QList<ListadaMsg> _conversas;
  QList<AchadoMsg> _achados;
  int _revisaoVista = -1;
  quint64 _geracao = 0;
  int _recargas = 0, _concluidas = 0;
  QTimer _pausa;
  LinhasDaCaixa _linhas;
  LinhasDaLista _resultados;
  TarefasDaTela _tarefas;
};
