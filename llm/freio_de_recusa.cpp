#include "llm/freio_de_recusa.h"

#include "data/base/texto.h"
#include "llm/llm_exception.h"

bool FreioDeRecusa::podeTentar(const QString &identidade, const QDateTime &agora) {
  if (_identidade != identidade) {
    _identidade = identidade;
    _zerar();
    return true;
  }
  if (_recusas >= 3) return false;
  if (_liberaEm) return agora >= *_liberaEm;
  return true;
}

void FreioDeRecusa::registrar(const QString &identidade, const QDateTime &agora, const LlmException *erro) {
  if (_identidade && *_identidade != identidade) return;
  _identidade = identidade;
  if (!erro) {
    _zerar();
    return;
  }
  if (erro->status != 401 && erro->status != 403) return;
  ++_recusas;
  const size_t posicao = size_t(_recusas - 1);
  if (posicao < esperas.size() && _recusas < 3) _liberaEm = agora.addSecs(esperas[posicao].count());
  else _liberaEm.reset();
}

std::optional<QDateTime> FreioDeRecusa::liberaEm() const {
  if (_recusas >= 3) return std::nullopt;
  return _liberaEm;
}

void FreioDeRecusa::_zerar() {
  _recusas = 0;
  _liberaEm.reset();
}

QString FreioDeRecusa::identidadeDe(const QString &perfilId, const QString &baseUrl, bool qbSync, bool guestAccess,
                                    const QString &chave) {
  return QStringList{perfilId, baseUrl, qbSync ? QStringLiteral("1") : QStringLiteral("0"),
                     guestAccess ? QStringLiteral("1") : QStringLiteral("0"), QString::number(texto::fnv1a(chave))}
      .join(u'|');
}
