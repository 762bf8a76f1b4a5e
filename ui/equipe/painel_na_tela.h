#pragma once

#include "data/base/json.h"
#include "equipe/acoes_da_conversa.h"
#include "equipe/registros_da_equipe.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class CaixaDaEquipe;

namespace painel_equipe {

// What the side data panel shows of one room: header title, photo, name,
// subtitle, description, quick actions, the media and people sections and
// the footer. `eu`: the signed-in person's id.
// `equipes`: the access state's teams, for "Levar para a equipe".
QVariantMap dadosDoPainel(const Json &sala, const equipe::MidiasDaConversa &midias, const QString &eu,
                          const QList<ResumoEquipe> &equipes);
// The subtitle under the name.
QString subtitulo(const Json &sala);
// "image/png", "image/webp" or "image/jpeg", by the name's last extension.
QString tipoDaFoto(const QString &nome);
// An address the panel may hand the browser: http or https, with a host
// (the conversations' one link gate).
std::optional<QUrl> linkAbrivel(const QString &texto);

} // namespace painel_equipe

// The conversation panel of one room, beside its messages or in a sheet:
// its data, and the two changes it makes itself (the photo and the
// description). Every other action goes to the room menu's actions.
class PainelNaTela : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariantMap sala READ sala WRITE definirSala NOTIFY mudouDados)
  Q_PROPERTY(QVariantMap dados READ dados NOTIFY mudouDados)
  Q_PROPERTY(bool ocupado READ ocupado NOTIFY ocupadoMudou)
public:
  explicit PainelNaTela(QObject *parent = nullptr) : QObject(parent) {}

  QVariantMap sala() const { return _salaQml; }
  void definirSala(const QVariantMap &s);
  QVariantMap dados() const { return _dados; }
  bool ocupado() const { return _ocupacoes > 0; }
  // The room's media, as the room screen gathers them.
  void definirMidias(equipe::MidiasDaConversa m);
  Q_INVOKABLE void usarMidiasDe(QObject *estadoDaSala);

  // The file picker (one image), then the photo's request.
  Q_INVOKABLE void mudarFoto();
  // The text the description dialog starts from: the one whose change
  // failed last, else the room's.
  Q_INVOKABLE QString descricaoParaEditar() const;
  Q_INVOKABLE void mudarDescricao(const QString &texto);
  // A link of the media section: opened only as an http or https address.
  Q_INVOKABLE bool abrirLink(const QString &texto);

  QCoro::Task<void> _enviarFoto(QString caminho);
  QCoro::Task<void> _enviarDescricao(QString texto);

  CaixaDaEquipe *caixa = nullptr;  // the process's when none
  static constexpr qint64 kMaiorFoto = 4'194'304;
  static inline const QString kFotoGrande = QStringLiteral("Anexo grande demais (até 4 MB).");

Q_SIGNALS:
  void mudouDados();
  void ocupadoMudou();
  void aviso(const QString &texto);
  // A change went through: the holder reloads the room.
  void mudou();

private:
  QCoro::Task<bool> _patch(Json corpo);
  void _refazer();
  QVariantMap _salaQml;
  Json _sala = Json::object();
  equipe::MidiasDaConversa _midias;
  QVariantMap _dados;
  std::optional<QString> _descricaoQueFalhou;
  int _ocupacoes = 0;
};
