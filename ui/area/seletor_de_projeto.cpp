/*
 * Asks the person for a project and carries out the answer, one question at a time.
 * `escolherProjeto` takes a snapshot of the recent and the open project, opens the dropdown and
 * stays suspended until `respondido`. Meanwhile the rows and actions are worked out from that
 * snapshot at each read. `escolher`, `agir` and `dispensar` leave the answer in `_projeto` or
 * `_acao`, close the question and emit `respondido`, which resumes the coroutine. It then opens,
 * closes or creates a project through `ganchos`, whose functions may be unset and are tested
 * before each use.
 */
#include "ui/area/seletor_de_projeto.h"

#include "core/shell/idioma.h"
#include "data/base/guarda.h"
#include "data/base/proximo_sinal.h"

#include <QJSEngine>
#include <QVariantMap>

namespace {

QString t(const char *texto) { return Idioma::instance().texto(QString::fromUtf8(texto)); }

bool ehSeparador(QChar c) { return c == u'/' || c == u'\\'; }

} // namespace

QList<Projeto> projetosDoSeletor(const QList<Projeto> &projetos, FiltroDoSeletorProjeto filtro) {
  QList<Projeto> r;
  for (const Projeto &p : projetos) {
    const bool ssh = p.onde == OndeMora::ssh;
    if (filtro == FiltroDoSeletorProjeto::todos || (filtro == FiltroDoSeletorProjeto::remoto) == ssh) r << p;
  }
  return r;
}

bool mesmoProjeto(const std::optional<Projeto> &aberto, const Projeto &p) {
  // With no project open, no row is the current one.
  return aberto && aberto->onde == p.onde && aberto->caminho == p.caminho && aberto->host == p.host &&
         aberto->dono == p.dono;
}

QString origemDoProjeto(const Projeto &p, bool daquiMesmo) {
  switch (p.onde) {
  case OndeMora::ssh: {
    QString r = QStringLiteral("SSH · ") + p.host;
    if (p.hospedadoNaNuvem()) r += QStringLiteral(" · ") + t("Nuvem");
    return r;
  }
  case OndeMora::local:
    if (daquiMesmo) return t("Neste aparelho");
    if (!p.dono.trimmed().isEmpty()) return p.dono;
    return t("Outro aparelho");
  case OndeMora::rede: return t("Outro aparelho");
  }
  // Reached only if `onde` holds none of the three values above.
  return {};
}

QString nomeDoProjetoLocal(const QString &caminho) {
  // "/home/ana/app/" has 14 characters: `fim` drops to 13 past the last separator, `inicio` stops
  // at 10, and the name is "app".
  qsizetype fim = caminho.size();
  while (fim > 0 && ehSeparador(caminho[fim - 1])) --fim;
  qsizetype inicio = fim;
  while (inicio > 0 && !ehSeparador(caminho[inicio - 1])) --inicio;
  const QString nome = caminho.mid(inicio, fim - inicio);
  // "/", "D:\" and "D:" are roots: nothing after a separator names them.
  if (nome.isEmpty() || (inicio == 0 && nome.endsWith(u':'))) return caminho;
  return nome;
}

QString nomeDoProjetoSsh(const QString &caminho) {
  const QStringList partes = caminho.split(u'/', Qt::SkipEmptyParts);
  return partes.isEmpty() ? caminho : partes.last();
}

SeletorDeProjeto::SeletorDeProjeto(QObject *parent) : QObject(parent) {}

SeletorDeProjeto &SeletorDeProjeto::instance() {
  // Made on first use and never deleted, so references to it hold until the process ends.
  static auto *s = new SeletorDeProjeto(nullptr);
  return *s;
}

SeletorDeProjeto *SeletorDeProjeto::create(QQmlEngine *, QJSEngine *) {
  // Without this the QML engine would own the object and delete it, leaving `instance()` with a
  // dangling pointer.
  QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
  return &instance();
}

QString SeletorDeProjeto::titulo() const {
  return remoto() ? t("Selecionar conexão") : t("Selecionar projeto");
}

void SeletorDeProjeto::definirBusca(const QString &b) {
  // An unchanged text emits nothing, so a field bound both ways does not set off another round of
  // updates.
  if (b == _busca) return;
  _busca = b;
  Q_EMIT mudou();
}

// Both `linhas` and `escolher` go through here, so a row's index means the same project in the two
// as long as the search has not changed in between.
QList<Projeto> SeletorDeProjeto::_correspondentes() const {
  const QString q = _busca.trimmed().toLower();
  if (q.isEmpty()) return _lista;
  QList<Projeto> r;
  for (const Projeto &p : _lista) {
    // An unset hook counts as elsewhere: a local project then shows its owner or "Outro aparelho".
    const bool daqui = ganchos.projetos.daquiMesmo && ganchos.projetos.daquiMesmo(p);
    // The origin is searched too, so "ssh" finds the SSH projects even when no name or path
    // contains it.
    const QString texto = QStringList{p.nome, p.caminho, p.host, p.usuario, origemDoProjeto(p, daqui)}
                              .join(QLatin1Char(' '))
                              .toLower();
    if (texto.contains(q)) r << p;
  }
  return r;
}

QVariantList SeletorDeProjeto::linhas() const {
  QVariantList r;
  for (const Projeto &p : _correspondentes()) {
    const bool daqui = ganchos.projetos.daquiMesmo && ganchos.projetos.daquiMesmo(p);
    QVariantMap m;
    m[QStringLiteral("nome")] = p.nomeVisivel();
    m[QStringLiteral("origem")] = origemDoProjeto(p, daqui);
    m[QStringLiteral("onde")] = p.onde == OndeMora::ssh ? QStringLiteral("ssh")
                                : p.onde == OndeMora::rede ? QStringLiteral("rede")
                                                           : QStringLiteral("local");
    m[QStringLiteral("atual")] = mesmoProjeto(_atual, p);
    // An SSH row reads like "ana@servidor:22 · /srv/app"; the others show just the path.
    m[QStringLiteral("dica")] = p.onde == OndeMora::ssh ? p.usuario + QLatin1Char('@') + p.host + QLatin1Char(':') +
                                                              QString::number(p.porta) + QStringLiteral(" · ") +
                                                              p.caminho
                                                        : p.caminho;
    r << m;
  }
  return r;
}

QVariantList SeletorDeProjeto::acoes() const {
  const auto acao = [](const char *nome, const char *rotulo, const char *icone) {
    return QVariantMap{{QStringLiteral("nome"), QString::fromLatin1(nome)},
                       {QStringLiteral("rotulo"), t(rotulo)},
                       {QStringLiteral("icone"), QString::fromLatin1(icone)}};
  };
  QVariantList r;
  if (_filtro != FiltroDoSeletorProjeto::remoto) r << acao("local", "Novo projeto", "pastaNova");
  if (_filtro == FiltroDoSeletorProjeto::todos && ganchos.telas.pastaDeOutroAparelho)
    r << acao("rede", "Pasta de outro aparelho meu", "aparelhos");
  if (_filtro != FiltroDoSeletorProjeto::local && ganchos.telas.novaConexaoSsh)
    r << acao("ssh", "Nova conexão SSH", "servidor");
  if (_filtro == FiltroDoSeletorProjeto::todos && _atual) r << acao("nenhum", "Trabalhar sem projeto", "fechar");
  return r;
}

QString SeletorDeProjeto::semLinhas() const {
  if (!_correspondentes().isEmpty()) return {};
  return _busca.trimmed().isEmpty() ? t("Nenhum projeto recente.") : t("Nada encontrado.");
}

void SeletorDeProjeto::pedir(const QString &filtro) {
  const FiltroDoSeletorProjeto f = filtro == u"local"    ? FiltroDoSeletorProjeto::local
                                   : filtro == u"remoto" ? FiltroDoSeletorProjeto::remoto
                                                         : FiltroDoSeletorProjeto::todos;
  // The task is dropped on purpose of nothing else: a QCoro task starts at once and runs on
  // without its handle, so this returns while the question is still open.
  escolherProjeto(f);
}

void SeletorDeProjeto::escolher(int linha) {
  const QList<Projeto> l = _correspondentes();
  // A late answer or an index outside the filtered rows changes nothing, and an open question
  // stays open.
  if (!_aberto || linha < 0 || linha >= l.size()) return;
  _projeto = l[linha];
  _acao.clear();
  // Cleared before the signal, so a second answer to the same question is ignored.
  _aberto = false;
  Q_EMIT respondido();
}

void SeletorDeProjeto::agir(const QString &acao) {
  if (!_aberto) return;
  // A project left here would win over the action, since `escolherProjeto` looks at `_projeto`
  // first.
  _projeto.reset();
  _acao = acao;
  _aberto = false;
  Q_EMIT respondido();
}

// The empty name matches no branch in `escolherProjeto`, so the question ends with nothing done.
void SeletorDeProjeto::dispensar() { agir(QString()); }

QCoro::Task<void> SeletorDeProjeto::escolherProjeto(FiltroDoSeletorProjeto filtro) {
  // A call made while a question is open ends at once, without waiting for that question's answer.
  if (_aberto) co_return;
  Guarda eu(this);
  GanchosDoSeletorDeProjeto::Projetos &p = ganchos.projetos;
  _filtro = filtro;
  _lista = projetosDoSeletor(p.recentes ? p.recentes() : QList<Projeto>(), filtro);
  _atual = p.atual ? p.atual() : std::nullopt;
  _busca.clear();
  _projeto.reset();
  _acao.clear();
  _aberto = true;
  // Emitted before `abrir`, so the bindings already hold the new list when the dropdown opens.
  Q_EMIT mudou();
  Q_EMIT abrir();
  // The wait is set up only here, so the answer has to come after `abrir` has returned.
  GUARDADO(eu, co_await ProximoSinal(this, &SeletorDeProjeto::respondido));
  Q_EMIT mudou();
  // Copied because `_aberto` is already false: another question may start while the hooks below
  // run, and it resets both members.
  const std::optional<Projeto> escolhido = _projeto;
  const QString acao = _acao;
  if (escolhido) {
    if (p.abrir) {
      GUARDADO(eu, co_await p.abrir(*escolhido));
    }
    // The terminal restarts only after the project has opened, and not for an SSH project.
    if (escolhido->onde != OndeMora::ssh && ganchos.telas.reiniciarTerminal) {
      GUARDADO(eu, co_await ganchos.telas.reiniciarTerminal());
    }
  } else if (acao == u"nenhum") {
    if (p.fechar) {
      GUARDADO(eu, co_await p.fechar());
    }
  } else if (acao == u"local") {
    GUARDADO(eu, co_await abrirNovoProjetoLocal());
  } else if (acao == u"ssh" && ganchos.telas.novaConexaoSsh) {
    GUARDADO(eu, co_await ganchos.telas.novaConexaoSsh());
  } else if (acao == u"rede" && ganchos.telas.pastaDeOutroAparelho) {
    GUARDADO(eu, const std::optional<Projeto> outro = co_await ganchos.telas.pastaDeOutroAparelho());
    if (outro && p.abrir) {
      GUARDADO(eu, co_await p.abrir(*outro));
    }
  }
}

QCoro::Task<void> SeletorDeProjeto::abrirNovoProjetoLocal() {
  Guarda eu(this);
  if (!ganchos.telas.escolherPasta) co_return;
  GUARDADO(eu, const std::optional<QString> pasta = co_await ganchos.telas.escolherPasta());
  // A dismissed picker gives no folder, and the open project stays as it was.
  if (!pasta || pasta->isEmpty()) co_return;
  Projeto novo;
  novo.caminho = *pasta;
  novo.nome = nomeDoProjetoLocal(*pasta);
  novo.onde = OndeMora::local;
  novo.porta = 22;
  if (ganchos.projetos.abrir) {
    GUARDADO(eu, co_await ganchos.projetos.abrir(novo));
  }
  if (ganchos.telas.reiniciarTerminal) {
    GUARDADO(eu, co_await ganchos.telas.reiniciarTerminal());
  }
}
