#pragma once

// The local AI page's computer and settings tabs, and the fit badge of its
// models: views over the coordinator that read it at every notification.

#include "ia_local/cabimento.h"

#include "ui/comum/tarefas_da_tela.h"
#include "ui/ia_local/pagina_da_ia_local.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

class IaLocal;
struct Download;

// One meter of the computer tab; `fracao` fills its bar.
struct MedidorDoPc {
  QString chave;
  QString titulo;
  QString valor;
  std::optional<double> fracao;
  QString nota;
  bool operator==(const MedidorDoPc &) const = default;
};
// Memory, graphics card, processor and free disk, in that order.
QList<MedidorDoPc> medidoresDoPc(const PerfilDoComputador &p);
QString textoDaPlaca(const PerfilDoComputador &p);
QString resumoDoPc(const PerfilDoComputador &p);

// {selo: "liso"|"lento"|"naoCabe"|"" , rotulo, dica}: "" and no label
// without a verdict.
QVariantMap seloParaATela(const std::optional<Veredito> &v);
// "liso", "lento" or "naoCabe".
QString nomeDoSelo(Selo s);

// The platform layers the settings tab reaches; the program assigns them.
struct GanchosDaTelaDaIaLocal {
  // The folder picker at a starting folder with its confirm button; none
  // when dismissed.
  std::function<QCoro::Task<std::optional<QString>>(QString inicial, QString confirmar)> escolherPasta;
  // The person's teams (id, name), in the team space's order; none without
  // the team space.
  std::function<QList<std::pair<QString, QString>>()> equipes = [] { return QList<std::pair<QString, QString>>(); };
  static GanchosDaTelaDaIaLocal &instance();
};

// "Meu computador": the four meters, the advice, "Analisar de novo".
class ComputadorDaIaLocal : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool temPerfil READ temPerfil NOTIFY mudou)
  Q_PROPERTY(bool analisando READ analisando NOTIFY mudou)
  // {chave, titulo, valor, fracao (-1 for none), nota}.
  Q_PROPERTY(QVariantList medidores READ medidores NOTIFY mudou)
  Q_PROPERTY(QString resumo READ resumo NOTIFY mudou)
  // The overview's shortcut: "Analisando…" or "{n} GB de memória".
  Q_PROPERTY(QString subtituloDoAtalho READ subtituloDoAtalho NOTIFY mudou)
  // "O que cabe neste PC": {subtitulo, liso, lento, naoCabe, maior} (maior
  // empty without a smooth entry).
  Q_PROPERTY(QVariantMap oQueCabe READ oQueCabe NOTIFY mudou)
public:
  explicit ComputadorDaIaLocal(QObject *parent = nullptr);
  QVariantMap oQueCabe() const;

  bool temPerfil() const;
  bool analisando() const;
  QVariantList medidores() const;
  QString resumo() const;
  QString subtituloDoAtalho() const;
  Q_INVOKABLE void analisar();

Q_SIGNALS:
  void mudou();

private:
  QPointer<IaLocal> _ia;
  TarefasDaTela _tarefas;
};

// "Ajustes": cloud fallback, context, models folder, CUDA.
class AjustesDaIaLocal : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The page, whose restart disables its header's switch while it runs.
  Q_PROPERTY(PaginaDaIaLocal *pagina MEMBER _pagina)
  Q_PROPERTY(bool nuvem READ nuvem NOTIFY mudou)
  // The four choices {valor, rotulo} and the one shown (8192 for another
  // configured size).
  Q_PROPERTY(QVariantList opcoesDeContexto READ opcoesDeContexto CONSTANT)
  Q_PROPERTY(int indiceDoContexto READ indiceDoContexto NOTIFY mudou)
  Q_PROPERTY(QString pastaDeModelos READ pastaDeModelos NOTIFY mudou)
  Q_PROPERTY(bool mostrarCuda READ mostrarCuda NOTIFY mudou)
  // The CUDA card's form: "indisponivel" (no checked archives in this
  // version), "instalado", "oferta" or "baixando".
  Q_PROPERTY(QString formaDoCuda READ formaDoCuda NOTIFY mudou)
  Q_PROPERTY(double progressoDoCuda READ progressoDoCuda NOTIFY mudou)
  // The download's failure, else the last unpacking's; empty when none.
  Q_PROPERTY(QString erroDoCuda READ erroDoCuda NOTIFY mudou)
  Q_PROPERTY(bool preferirCuda READ preferirCuda NOTIFY mudou)
public:
  explicit AjustesDaIaLocal(QObject *parent = nullptr);

  bool nuvem() const;
  QVariantList opcoesDeContexto() const;
  int indiceDoContexto() const;
  QString pastaDeModelos() const;
  bool mostrarCuda() const;
  QString formaDoCuda() const;
  double progressoDoCuda() const;
  QString erroDoCuda() const;
  bool preferirCuda() const;

  Q_INVOKABLE void definirNuvem(bool ligada);
  Q_INVOKABLE void baixarCuda();
  Q_INVOKABLE void definirCuda(bool ligada);
  Q_INVOKABLE void escolherContexto(int tokens);
  Q_INVOKABLE void trocarPasta();

  static constexpr int kContextos[] = {4096, 8192, 16384, 32768};

Q_SIGNALS:
  void mudou();

private:
  QCoro::Task<void> _escolherContexto(int tokens);
  QCoro::Task<void> _trocarPasta();
  QCoro::Task<void> _definirCuda(bool ligada);
  // Whether the add-on is installed: asked when the tab is made and again
  // once an unpacking has switched it on.
  QCoro::Task<void> _conferirCuda();
  std::shared_ptr<Download> _registroDoCuda() const;

  QPointer<IaLocal> _ia;
  QPointer<PaginaDaIaLocal> _pagina;
  TarefasDaTela _tarefas;
  bool _cudaInstalado = false;
  bool _preferirCudaVisto = false;
};
