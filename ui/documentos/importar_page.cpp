#include "ui/documentos/importar_page.h"

#include "core/conversa/app_state.h"
#include "data/base/guarda.h"
#include "ui/documentos/servicos_dos_documentos.h"

#include <QPointer>
#include <algorithm>

namespace {
GanchosDosDocumentos &g() { return ServicosDosDocumentos::instance().ganchos; }
bool pronto() { return g().estado && g().importador; }
} // namespace

ImportarState::ImportarState(QObject *parent) : QObject(parent) { procurar(); }

QVariantList ImportarState::fontes() const {
  QVariantList r;
  const bool liga = sincronizar();
  const QSet<QString> marcadas = pronto() ? g().estado().store.fontesDeImportacaoSincronizadas() : QSet<QString>();
  for (const FonteDeImportacao &f : _fontes)
    r << QVariantMap{{QStringLiteral("id"), f.id},
                     {QStringLiteral("rotulo"), f.rotulo},
                     {QStringLiteral("quantidade"), f.quantidade},
                     {QStringLiteral("sincronizada"), liga && marcadas.contains(f.id)}};
  return r;
}

QList<ConversaDeFora> ImportarState::_filtradas() const {
  const QString b = _busca.trimmed().toLower();
  if (b.isEmpty()) return _conversas;
  QList<ConversaDeFora> r;
  for (const ConversaDeFora &c : _conversas) {
    bool bate = c.titulo.toLower().contains(b);
    for (qsizetype i = 0; !bate && i < c.mensagens.size(); ++i) bate = c.mensagens[i].second.toLower().contains(b);
    if (bate) r << c;
  }
  return r;
}

QVariantList ImportarState::conversas() const {
  QVariantList r;
  for (const ConversaDeFora &c : _filtradas())
    r << QVariantMap{{QStringLiteral("arquivo"), c.arquivo},
                     {QStringLiteral("titulo"), c.titulo},
                     {QStringLiteral("mensagens"), int(c.mensagens.size())},
                     {QStringLiteral("data"), c.modificadaEm.toString(QStringLiteral("dd/MM/yyyy"))},
                     {QStringLiteral("selecionada"), _selecao.contains(c.arquivo)},
                     {QStringLiteral("jaImportada"), _jaImportadas.contains(c.arquivo)}};
  return r;
}

void ImportarState::setBusca(const QString &b) {
  if (b == _busca) return;
  _busca = b;
  Q_EMIT mudou();
}

bool ImportarState::sincronizar() const { return pronto() && g().estado().store.sincronizarImportacoes(); }

void ImportarState::setSincronizar(bool v) {
  if (!pronto() || v == sincronizar()) return;
  _tarefas.iniciar(_gravarSincronizar(v));
}

QCoro::Task<void> ImportarState::_gravarSincronizar(bool v) {
  QPointer<ImportarState> eu(this);
  co_await g().estado().store.setSincronizarImportacoes(v);
  if (eu) Q_EMIT eu->mudou();
}

void ImportarState::procurar() { _tarefas.iniciar(_procurar()); }

QCoro::Task<void> ImportarState::_procurar() {
  QPointer<ImportarState> eu(this);
  const int geracao = ++_geracao;
  _carregando = true;
  Q_EMIT mudou();
  QList<FonteDeImportacao> achadas;
  if (pronto()) {
    const QList<FonteDeImportacao> r = co_await g().importador().procurar();
    achadas = r;
  }
  if (!eu || geracao != _geracao) co_return;
  _fontes = achadas;
  _carregando = false;
  Q_EMIT mudou();
}

void ImportarState::abrir(const QString &fonteId) {
  for (const FonteDeImportacao &f : _fontes)
    if (f.id == fonteId) _tarefas.iniciar(_abrir(f));
}

QCoro::Task<void> ImportarState::_abrir(FonteDeImportacao fonte) {
  QPointer<ImportarState> eu(this);
  const int geracao = ++_geracao;
  _carregando = true;
  _aberta = fonte;
  _busca.clear();
  Q_EMIT mudou();
  QList<ConversaDeFora> lidas;
  QSet<QString> ja;
  if (pronto()) {
    const QList<ConversaDeFora> r = co_await g().importador().ler(fonte.id);
    lidas = r;
    for (const ConversaDeFora &c : lidas) {
      if (!eu || geracao != _geracao) co_return;
      bool existe = false;
      try {
        existe = co_await g().estado().conversaJaImportada(c);
      } catch (const std::exception &) {
        // A conversation whose state cannot be read shows as new; importing
        // it again writes nothing twice.
      }
      if (existe) ja.insert(c.arquivo);
    }
  }
  if (!eu || geracao != _geracao) co_return;
  _conversas = lidas;
  _jaImportadas = ja;
  _selecao.clear();
  _carregando = false;
  Q_EMIT mudou();
}

void ImportarState::voltar() {
  ++_geracao;
  _aberta.reset();
  _conversas.clear();
  _selecao.clear();
  _jaImportadas.clear();
  _carregando = false;
  Q_EMIT mudou();
}

void ImportarState::alternar(const QString &arquivo) {
  if (_importando) return;
  if (!_selecao.remove(arquivo)) _selecao.insert(arquivo);
  Q_EMIT mudou();
}

void ImportarState::selecionarVisiveis() {
  if (_importando) return;
  const QList<ConversaDeFora> visiveis = _filtradas();
  if (visiveis.isEmpty()) return;
  const bool todas = std::all_of(visiveis.cbegin(), visiveis.cend(),
                                 [this](const ConversaDeFora &c) { return _selecao.contains(c.arquivo); });
  for (const ConversaDeFora &c : visiveis) {
    if (todas) _selecao.remove(c.arquivo);
    else _selecao.insert(c.arquivo);
  }
  Q_EMIT mudou();
}

void ImportarState::importar() {
  if (_importando || !pronto()) return;
  _tarefas.iniciar(_importar());
}

QCoro::Task<void> ImportarState::_importar() {
  QPointer<ImportarState> eu(this);
  QList<ConversaDeFora> escolhidas;
  for (const ConversaDeFora &c : _conversas)
    if (_selecao.contains(c.arquivo)) escolhidas << c;
  if (escolhidas.isEmpty()) co_return;
  _importando = true;
  _feitas = 0;
  _total = int(escolhidas.size());
  Q_EMIT mudou();
  AppState::OpcoesDeImportacao o;
  o.progresso = [eu](int feitas, int total) {
    if (!eu) return;
    eu->_feitas = feitas;
    eu->_total = total;
    Q_EMIT eu->mudou();
  };
  int escritas = 0;
  QString falha;
  try {
    escritas = co_await g().estado().importarVarias(escolhidas, o);
  } catch (const std::exception &e) {
    falha = QString::fromUtf8(e.what());
  }
  if (!eu) co_return;
  _importando = false;
  if (falha.isEmpty())
    for (const ConversaDeFora &c : escolhidas) _jaImportadas.insert(c.arquivo);
  _selecao.clear();
  Q_EMIT mudou();
  if (falha.isEmpty()) Q_EMIT importado(escritas);
  else Q_EMIT falhou(falha);
}
