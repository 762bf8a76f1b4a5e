/*
 * Builds a room's state once QML has set the screen's properties, and disposes of it with the
 * screen. A process-wide map from room id to team id carries the team to a room opened by its page
 * key, which holds the room's id alone. The picker and clipboard hooks are copied when the state
 * is built, so they must be assigned before that.
 */
#include "ui/equipe/sala_na_tela.h"

#include "ui/mensagem/modelos_md.h"

namespace {
QHash<QString, QString> &equipes() {
  static QHash<QString, QString> e;
  return e;
}
} // namespace

SalaNaTela::SalaNaTela(QObject *parent) : QObject(parent) {}

SalaNaTela::~SalaNaTela() {
  if (_estado) _estado->dispose();
}

SalaNaTela::Ganchos &SalaNaTela::ganchos() {
  static Ganchos g;
  return g;
}

void SalaNaTela::componentComplete() {
  if (_idDaSala.isEmpty()) return;
  if (_idDaEquipe.isEmpty()) _idDaEquipe = equipes().value(_idDaSala);
  ServicosDaSala s;
  s.escolherArquivo = ganchos().escolherArquivo;
  s.copiar = ganchos().copiar;
  _estado = std::make_unique<SalaPageState>(_idDaSala, _idDaEquipe, _embutida, std::move(s));
  _estado->initState();
  Q_EMIT prontaMudou();
}

ModeloDeBlocos *SalaNaTela::blocosDe(const QString &id, const QString &texto, bool escuro) {
  QPointer<ModeloDeBlocos> &m = _blocos[id];
  // The QPointer turns null if the model is destroyed elsewhere, and a new one is then made.
  if (!m) m = new ModeloDeBlocos(this);
  EstiloMd estilo;
  estilo.escuro = escuro;
  estilo.compacta = true;
  if (m->texto() != texto) m->definirTexto(texto, estilo);
  return m;
}

void SalaNaTela::fecharPagina() {
  if (ganchos().abrirPagina) ganchos().abrirPagina({});
}

QString SalaNaTela::equipeDaSala(const QString &idDaSala) { return equipes().value(idDaSala); }

void SalaNaTela::abrirSalaDaEquipe(const QString &idDaSala, const QString &idDaEquipe) {
  // Stored before the page opens, because a screen that was given no team looks it up here.
  equipes().insert(idDaSala, idDaEquipe);
  if (ganchos().abrirPagina) ganchos().abrirPagina(QStringLiteral("sala-") + idDaSala);
}
