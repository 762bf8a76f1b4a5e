/*
 * Backs the list of agent profiles and the editor that creates or changes one, using the profile
 * service and the app state reached through the hooks of ServicosDosAjustes. The list is built
 * from the service on each read, filtered to the current account, and passes on the service's
 * change notice. The editor copies a profile into its own fields in abrir, changes only those
 * copies, and builds a new PerfilAgente when salvar has accepted them. So abrir has to run first:
 * it fixes the account, and for an existing profile the id, that a save writes under.
 */
#include "ui/config/perfis_agentes_page.h"

#include "core/conversa/app_state.h"
#include "core/ferramentas/catalogo_de_ferramentas.h"
#include "core/ferramentas/rotulos_das_ferramentas.h"
#include "core/shell/idioma.h"
#include "ui/config/servicos_dos_ajustes.h"

#include <QColor>
#include <QDateTime>
#include <QPointer>
#include <algorithm>

namespace {

GanchosDosAjustes &g() { return ServicosDosAjustes::instance().ganchos; }
// Null while no hook for the profile service is set, so each caller tests the pointer before using
// it.
PerfisAgente *servico() { return g().configuracao.perfis ? &g().configuracao.perfis() : nullptr; }
qint64 agora() { return QDateTime::currentMSecsSinceEpoch(); }

// Opaque 0xAARRGGBB values. The first one is also the colour abrir gives a new profile.
const QList<quint32> &paletaDoEditor() {
  static const QList<quint32> p{0xFFFFC629, 0xFFFF8FA3, 0xFFFFB45E, 0xFF59DDAA,
                                0xFF48D3E7, 0xFF65B9E8, 0xFFA99AF4, 0xFFF08BC7};
  return p;
}

// fromRgba keeps the alpha byte and HexArgb prints it first, so 0xFFFFC629 becomes "#ffffc629".
QString corEmTexto(quint32 argb) { return QColor::fromRgba(argb).name(QColor::HexArgb); }

// The pointer goes into the provider list of the app state and holds only until that list changes;
// use it at once and don't keep it. Null when there is no app state or no provider has the id.
const ProviderProfile *provedorDe(const QString &id) {
  if (!g().estado) return nullptr;
  for (const ProviderProfile &p : g().estado().providers)
    if (p.id == id) return &p;
  return nullptr;
}

} // namespace

// The blank test comes after a trim, so a signed-in account whose address is only spaces falls
// back to the local identifier as well.
QString contaDosPerfis() {
  if (!g().estado) return {};
  AppState &estado = g().estado();
  QString conta = estado.conta ? estado.conta->email : QString();
  if (conta.trimmed().isEmpty()) conta = estado.store.contaLocal();
  return conta.trimmed().toLower();
}

PerfisAgentesState::PerfisAgentesState(QObject *parent) : QObject(parent) {
  // The service has to be hooked up before this object is built, since the connection is made only
  // here.
  if (PerfisAgente *s = servico()) connect(s, &PerfisAgente::mudou, this, &PerfisAgentesState::mudou);
}

QList<PerfilAgente> PerfisAgentesState::_daConta() const {
  QList<PerfilAgente> r;
  PerfisAgente *s = servico();
  if (!s) return r;
  const QString conta = contaDosPerfis();
  // The stored account gets the same trim and lower-casing as the key, so a difference in case or
  // outer spaces doesn't hide a profile.
  for (const PerfilAgente &p : s->todos())
    if (p.conta.trimmed().toLower() == conta) r << p;
  // Stable, so profiles saved in the same millisecond keep the service's order from one read to
  // the next.
  std::stable_sort(r.begin(), r.end(), [](const PerfilAgente &a, const PerfilAgente &b) {
    return a.atualizadoEm > b.atualizadoEm;
  });
  return r;
}

QVariantList PerfisAgentesState::perfis() const {
  QVariantList r;
  for (const PerfilAgente &p : _daConta()) {
    const QString escopo = p.escopo == EscopoPerfilAgente::projeto
                               ? t(QStringLiteral("Projeto")) + QStringLiteral(": ") + p.projeto
                               : t(QStringLiteral("Usuário"));
    const QString modelo = p.modoModelo == ModeloPerfilAgente::fixo
                               ? t(QStringLiteral("Modelo fixo")) + QStringLiteral(": ") + p.modelo
                               : t(QStringLiteral("Modelo herdado"));
    // An absent list means the tools are inherited. A present but empty list is still a
    // restriction and reads "0 ferramenta(s) permitida(s)".
    const QString ferramentas =
        p.ferramentasPermitidas ? QString::number(p.ferramentasPermitidas->size()) + u' ' +
                                      t(QStringLiteral("ferramenta(s) permitida(s)"))
                                : t(QStringLiteral("Todas as ferramentas herdadas"));
    // The initial is taken from the trimmed name and spans two UTF-16 units when it starts with a
    // high surrogate, so an emoji isn't cut in half. The isEmpty test keeps nome[0] from being
    // read on a blank name.
    const QString nome = p.nome.trimmed();
    r << QVariantMap{{QStringLiteral("id"), p.id},
                     {QStringLiteral("nome"), p.nome},
                     {QStringLiteral("inicial"), nome.isEmpty() ? QString() : nome.left(nome[0].isHighSurrogate() ? 2 : 1).toUpper()},
                     {QStringLiteral("cor"), corEmTexto(p.cor)},
                     {QStringLiteral("subtitulo"), QStringList{escopo, modelo, ferramentas}.join(QStringLiteral(" · "))}};
  }
  return r;
}

QString PerfisAgentesState::projetoInicial() const {
  if (g().estado) {
    const AppState &estado = g().estado();
    // An open conversation settles the answer even when its project is empty; the service is asked
    // only when none is open.
    if (estado.current) return estado.current->projeto;
  }
  PerfisAgente *s = servico();
  if (!s || !s->projetos) return {};
  const auto ps = s->projetos();
  return ps.atual ? ps.atual->nome : QString();
}

// Returns without waiting for the removal; a failure arrives later as aviso.
void PerfisAgentesState::remover(const QString &id) { _remover(id); }

// The id is taken by value because the coroutine can outlive the caller's string; a reference
// would dangle after the first suspension.
QCoro::Task<void> PerfisAgentesState::_remover(QString id) {
  // The page may be destroyed while the removal is awaited. The guarded pointer turns null then
  // and is tested before the signal is emitted.
  QPointer<PerfisAgentesState> eu(this);
  PerfisAgente *s = servico();
  if (!s) co_return;
  QString erro;
  try {
    co_await s->remover(id);
  } catch (const std::exception &e) {
    erro = QString::fromUtf8(e.what());
  }
  if (eu && !erro.isEmpty()) Q_EMIT eu->aviso(t(QStringLiteral("Não consegui excluir o perfil")) + QStringLiteral(": ") + erro);
}

PerfilAgenteEditorState::PerfilAgenteEditorState(QObject *parent) : QObject(parent) {}

// Both branches set the same fields, so nothing stays from a profile opened earlier in this
// object. An id the service doesn't know leaves _editado empty and opens the editor as for a new
// profile.
void PerfilAgenteEditorState::abrir(const QString &id, const QString &projetoInicial) {
  // Read once at opening, so a save goes to this account even if another one signs in meanwhile.
  _conta = contaDosPerfis();
  _projetoInicial = projetoInicial;
  _editado.reset();
  if (PerfisAgente *s = servico(); s && !id.isEmpty())
    for (const PerfilAgente &p : s->todos())
      if (p.id == id) {
        _editado = p;
        break;
      }
  if (_editado) {
    const PerfilAgente &p = *_editado;
    _nome = p.nome;
    _descricao = p.descricao;
    _systemPrompt = p.systemPrompt;
    _cor = p.cor;
    _escopo = p.escopo;
    _modoModelo = p.modoModelo;
    _provedorId = p.provedorId;
    _modelo = p.modelo;
    _projeto = p.projeto;
    // The optional list is split into a switch and a set: a present but empty list opens as
    // restricted with no tool ticked.
    _restringir = p.ferramentasPermitidas.has_value();
    _ferramentas = p.ferramentasPermitidas ? QSet<QString>(p.ferramentasPermitidas->cbegin(), p.ferramentasPermitidas->cend())
                                           : QSet<QString>();
    _injetar = p.injetarAgentsMd;
  } else {
    _nome.clear();
    _descricao.clear();
    _systemPrompt.clear();
    _cor = 0xFFFFC629;
    _escopo = EscopoPerfilAgente::usuario;
    _modoModelo = ModeloPerfilAgente::herdar;
    // A new profile inherits its model, but the active provider and its model are filled in
    // already, so switching to a fixed model starts from the current choice.
    const auto ativo = g().estado ? g().estado().activeProvider() : std::nullopt;
    _provedorId = ativo ? ativo->id : QString();
    _modelo = ativo ? ativo->model : QString();
    _projeto = projetoInicial;
    _restringir = false;
    _ferramentas.clear();
    _injetar = true;
  }
  _salvando = false;
  _erroNome.clear();
  _erroProvedor.clear();
  _erroModelo.clear();
  Q_EMIT mudou();
}

// The return leaves the calling setter, so an equal value emits nothing and a two-way binding
// comes to rest. It expands to several statements, so it works only as the end of a setter body,
// not under an if without braces.
#define DEFINIR(campo, v)                                                                          \
  if (campo == v) return;                                                                          \
  campo = v;                                                                                       \
  Q_EMIT mudou();

void PerfilAgenteEditorState::setNome(const QString &v) { DEFINIR(_nome, v) }
void PerfilAgenteEditorState::setDescricao(const QString &v) { DEFINIR(_descricao, v) }
void PerfilAgenteEditorState::setSystemPrompt(const QString &v) { DEFINIR(_systemPrompt, v) }
void PerfilAgenteEditorState::setCor(qint64 v) { DEFINIR(_cor, v) }
void PerfilAgenteEditorState::setRestringirFerramentas(bool v) { DEFINIR(_restringir, v) }
void PerfilAgenteEditorState::setInjetarAgentsMd(bool v) { DEFINIR(_injetar, v) }

// Leaves _projeto alone, so going to the user scope and back keeps the chosen project; _salvar
// writes it only for the project scope.
void PerfilAgenteEditorState::setEscopoProjeto(bool v) {
  const auto e = v ? EscopoPerfilAgente::projeto : EscopoPerfilAgente::usuario;
  DEFINIR(_escopo, e)
}

void PerfilAgenteEditorState::setModeloFixo(bool v) {
  const auto m = v ? ModeloPerfilAgente::fixo : ModeloPerfilAgente::herdar;
  DEFINIR(_modoModelo, m)
}

QVariantList PerfilAgenteEditorState::paleta() const {
  QVariantList r;
  // valor goes out as qint64, the type of cor, because 0xFFFFC629 doesn't fit in a signed 32-bit
  // int.
  for (quint32 c : paletaDoEditor()) r << QVariantMap{{QStringLiteral("valor"), qint64(c)}, {QStringLiteral("cor"), corEmTexto(c)}};
  return r;
}

QVariantList PerfilAgenteEditorState::provedores() const {
  QVariantList r;
  if (!g().estado) return r;
  for (const ProviderProfile &p : g().estado().providers)
    r << QVariantMap{{QStringLiteral("id"), p.id}, {QStringLiteral("nome"), p.name}};
  return r;
}

// Counts in the same order as provedores, so the result can be used as a position in that list; -1
// means the chosen provider isn't in it.
int PerfilAgenteEditorState::indiceDoProvedor() const {
  if (!g().estado) return -1;
  const auto &ps = g().estado().providers;
  for (int i = 0; i < ps.size(); ++i)
    if (ps[i].id == _provedorId) return i;
  return -1;
}

void PerfilAgenteEditorState::escolherProvedor(int indice) {
  if (!g().estado) return;
  const auto &ps = g().estado().providers;
  if (indice < 0 || indice >= ps.size()) return;
  _provedorId = ps[indice].id;
  // The model changes along with the provider, since the one chosen before may not exist at the
  // new one.
  _modelo = ps[indice].model;
  _erroProvedor.clear();
  Q_EMIT mudou();
}

void PerfilAgenteEditorState::escolherModelo(int indice) {
  const QStringList m = _modelos();
  if (indice < 0 || indice >= m.size()) return;
  _modelo = m[indice];
  _erroModelo.clear();
  Q_EMIT mudou();
}

void PerfilAgenteEditorState::escolherProjeto(int indice) {
  const QStringList p = _projetos();
  if (indice < 0 || indice >= p.size()) return;
  _projeto = p[indice];
  Q_EMIT mudou();
}

// The chosen model comes first, then the provider's own, then the others it shows, without blanks
// or repeats. With "b" chosen, "a" as the provider's model and a, b, c to show, the result is b,
// a, c. This keeps a chosen model selectable even when the provider doesn't list it.
QStringList PerfilAgenteEditorState::_modelos() const {
  QStringList r;
  auto por = [&](const QString &m) {
    if (!m.isEmpty() && !r.contains(m)) r << m;
  };
  const ProviderProfile *p = provedorDe(_provedorId);
  por(_modelo);
  if (!p) return r;
  por(p->model);
  for (const QString &m : p->modelosParaMostrar()) por(m);
  return r;
}

QStringList PerfilAgenteEditorState::_projetos() const {
  QStringList r;
  auto por = [&](const QString &n) {
    const QString t = n.trimmed();
    if (!t.isEmpty() && !r.contains(t)) r << t;
  };
  // These two go in whether or not the service knows them, so the opening project and the chosen
  // one remain on offer.
  por(_projetoInicial);
  por(_projeto);
  if (PerfisAgente *s = servico(); s && s->projetos) {
    const auto ps = s->projetos();
    for (const ProjetoDoPerfil &p : ps.recentes) por(p.nome);
    for (const ProjetoDoPerfil &p : ps.conhecidos) por(p.nome);
  }
  // QString compares by code unit, so upper case sorts before lower case: "Zeta" comes before
  // "alfa".
  std::sort(r.begin(), r.end());
  return r;
}

QList<QPair<QString, QString>> PerfilAgenteEditorState::_catalogoFerramentas() const {
  // Native tools with these names are left out of the choices.
  static const QSet<QString> fora{QStringLiteral("delegar_em_segundo_plano"), QStringLiteral("ver_trabalhos_em_segundo_plano"),
                                  QStringLiteral("orientar_trabalho_em_segundo_plano"),
                                  QStringLiteral("cancelar_trabalho_em_segundo_plano")};
  QList<QPair<QString, QString>> r;
  QSet<QString> vistos;
  // The first group to bring a name keeps it. Native tools go in before the MCP ones, so an MCP
  // tool with the same name gets no second row; the selection is stored by name alone and would
  // tick both.
  auto por = [&](const QString &grupo, const QString &nome) {
    if (vistos.contains(nome)) return;
    vistos.insert(nome);
    r << qMakePair(grupo, nome);
  };
  const QString nativas = QStringLiteral("Nativas");
  for (const Ferramenta &f : catalogoDeFerramentas())
    if (!fora.contains(f.nome)) por(nativas, f.nome);
  por(nativas, QStringLiteral("gerar_imagem"));
  for (const auto &[grupo, nome] : g().configuracao.ferramentasMcp()) por(grupo, nome);
  std::sort(r.begin(), r.end());
  return r;
}

QVariantList PerfilAgenteEditorState::ferramentas() const {
  QVariantList r;
  // "Nativas" is translated only inside the label; grupo keeps the fixed text, and MCP groups are
  // shown as they are.
  for (const auto &[grupo, nome] : _catalogoFerramentas())
    r << QVariantMap{{QStringLiteral("nome"), nome},
                     {QStringLiteral("grupo"), grupo},
                     {QStringLiteral("rotulo"), QString(rotuloDaFerramenta(nome) + QStringLiteral(" · ") + (grupo == u"Nativas" ? t(grupo) : grupo))},
                     {QStringLiteral("marcada"), _ferramentas.contains(nome)}};
  return r;
}

void PerfilAgenteEditorState::alternarFerramenta(const QString &nome, bool marcada) {
  // A checkbox that writes back the state it was just given stops here, without another mudou.
  if (marcada == _ferramentas.contains(nome)) return;
  if (marcada)
    _ferramentas.insert(nome);
  else
    _ferramentas.remove(nome);
  Q_EMIT mudou();
}

void PerfilAgenteEditorState::salvar() {
  // A second press during a pending write is dropped; otherwise a new profile could be written
  // twice.
  if (_salvando) return;
  _erroNome = _nome.trimmed().isEmpty() ? t(QStringLiteral("Informe um nome.")) : QString();
  _erroProvedor.clear();
  _erroModelo.clear();
  // Provider and model are checked only for a fixed model. With an inherited one the fields may
  // hold anything, because _salvar doesn't write them.
  if (modeloFixo()) {
    if (!provedorDe(_provedorId)) _erroProvedor = t(QStringLiteral("Escolha um provedor."));
    else if (_modelo.trimmed().isEmpty()) _erroModelo = t(QStringLiteral("Escolha um modelo."));
  }
  // Emitted before the early return, so new messages appear and settled ones go away even when
  // nothing is saved.
  Q_EMIT mudou();
  if (!_erroNome.isEmpty() || !_erroProvedor.isEmpty() || !_erroModelo.isEmpty()) return;
  // The project has no error field of its own, so this goes out as aviso, and only once the other
  // checks pass.
  if (escopoProjeto() && _projeto.trimmed().isEmpty()) {
    Q_EMIT aviso(t(QStringLiteral("Escolha um projeto para este perfil.")));
    return;
  }
  _salvar();
}

QCoro::Task<void> PerfilAgenteEditorState::_salvar() {
  QPointer<PerfilAgenteEditorState> eu(this);
  PerfisAgente *s = servico();
  if (!s) co_return;
  _salvando = true;
  Q_EMIT mudou();
  // One clock reading serves all uses. With t0 = 1000 a new profile gets the id "perfil-1000" and
  // 1000 for both times; an edited one keeps its id and criadoEm and takes 1000 only as
  // atualizadoEm.
  const qint64 t0 = agora();
  PerfilAgente p;
  p.id = _editado ? _editado->id : QStringLiteral("perfil-") + QString::number(t0);
  p.nome = _nome.trimmed();
  p.cor = quint32(_cor);
  p.descricao = _descricao.trimmed();
  p.modoModelo = _modoModelo;
  if (modeloFixo()) {
    p.provedorId = _provedorId;
    p.modelo = _modelo;
  }
  p.escopo = _escopo;
  if (escopoProjeto()) p.projeto = _projeto;
  if (_restringir) {
    // A QSet has no fixed order; sorting makes the same choice give the same stored list.
    QStringList l(_ferramentas.cbegin(), _ferramentas.cend());
    std::sort(l.begin(), l.end());
    p.ferramentasPermitidas = l;
  }
  p.systemPrompt = _systemPrompt.trimmed();
  p.injetarAgentsMd = _injetar;
  p.conta = _conta;
  p.criadoEm = _editado ? _editado->criadoEm : t0;
  p.atualizadoEm = t0;
  QString aviso;
  try {
    co_await s->salvar(p);
  } catch (const ErroDeFormatoPerfil &e) {
    // This text is compared exactly, so it has to stay equal to the one the service puts in the
    // exception.
    aviso = e.texto == u"nome duplicado" ? t(QStringLiteral("Já existe um perfil com este nome neste escopo."))
                                         : t(QStringLiteral("Revise os campos obrigatórios."));
  } catch (const std::exception &e) {
    // A failed write: the editor stays as typed, and says why.
    aviso = t(QStringLiteral("Não consegui salvar o perfil")) + QStringLiteral(": ") + QString::fromUtf8(e.what());
  }
  // The editor may be gone after the wait, so this test has to come before any member is touched.
  if (!eu) co_return;
  _salvando = false;
  Q_EMIT mudou();
  // An empty message means the write succeeded, and only then does the editor close. The signal is
  // written this->aviso because the local string hides its name.
  if (aviso.isEmpty())
    Q_EMIT fechar();
  else
    Q_EMIT this->aviso(aviso);
}
