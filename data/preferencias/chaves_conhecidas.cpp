/*
 * Remembers one fingerprint per server and key type and tells whether an offered one is new, known
 * or changed. carregar fills the map from the saved JSON text, conferir compares against it, and
 * confiar changes it and hands the whole list to `aoGravar` for saving. Lookups and new entries go
 * through chaveDe, so they agree on the spelling of a server.
 */
#include "data/preferencias/chaves_conhecidas.h"

#include "data/base/json.h"
#include "data/base/console.h"


ChavesConhecidas &ChavesConhecidas::instance() {
  // Never deleted, so it can still be used while other statics are being destroyed.
  static auto *c = new ChavesConhecidas;
  return *c;
}

QString ChavesConhecidas::chaveDe(const QString &host, int porta) {
  // " Casa " with port 22 becomes "casa:22".
  return host.trimmed().toLower() + QLatin1Char(':') + QString::number(porta);
}

static QString textoDe(const Json &v) {
  return v.is_string() ? json::qs(v.get<std::string>()) : json::qtexto(v);
}

// Replaces the whole list: an absent, blank or unparsable text leaves it empty.
void ChavesConhecidas::carregar(const std::optional<QString> &texto) {
  _chaves.clear();
  if (!texto || texto->trimmed().isEmpty()) return;
  try {
    const Json j = Json::parse(json::u8(*texto));
    if (!j.is_object()) throw std::runtime_error("o texto guardado não é um objeto JSON");
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (!it.value().is_object()) continue;
      // Older lists kept the host as typed; fold it like new entries.
      const QString servidor = json::qs(it.key()).trimmed().toLower();
      auto &tipos = _chaves[servidor];
      for (auto t = it.value().begin(); t != it.value().end(); ++t) {
        const QString tipo = json::qs(t.key());
        // Two old spellings such as "Casa:22" and "casa:22" fold into one server; for a key type
        // found in both, the entry read first stays.
        if (!tipos.contains(tipo)) tipos.insert(tipo, textoDe(t.value()));
      }
    }
  } catch (const std::exception &e) {
    console::escrever(QStringLiteral("chaves-conhecidas"),
                      QStringLiteral("nao li o que estava guardado: ") + QString::fromUtf8(e.what()));
  }
}

Reconhecimento ChavesConhecidas::conferir(const QString &host, int porta, const QString &tipo,
                                          const QString &impressao) const {
  const auto antiga = guardada(host, porta, tipo);
  // The comparison is made per key type, so a server known by one type still gives `novo` for
  // another; `trocado` needs a different fingerprint under the same type.
  if (!antiga) return Reconhecimento::novo;
  return *antiga == impressao ? Reconhecimento::conhecido : Reconhecimento::trocado;
}

std::optional<QString> ChavesConhecidas::guardada(const QString &host, int porta,
                                                  const QString &tipo) const {
  auto s = _chaves.constFind(chaveDe(host, porta));
  if (s == _chaves.constEnd()) return std::nullopt;
  auto t = s->constFind(tipo);
  if (t == s->constEnd()) return std::nullopt;
  return *t;
}

QCoro::Task<void> ChavesConhecidas::confiar(QString host, int porta, QString tipo,
                                            QString impressao) {
  // Replaces the earlier fingerprint of this type. Memory changes before the save, so conferir
  // accepts the key even if saving fails.
  _chaves[chaveDe(host, porta)][tipo] = impressao;
  co_await _gravar();
}

QString ChavesConhecidas::paraJson() const {
  Json j = Json::object();
  for (auto s = _chaves.constBegin(); s != _chaves.constEnd(); ++s) {
    Json tipos = Json::object();
    for (auto t = s->constBegin(); t != s->constEnd(); ++t)
      tipos[json::u8(t.key())] = json::u8(t.value());
    j[json::u8(s.key())] = tipos;
  }
  return json::qtexto(j);
}

QCoro::Task<void> ChavesConhecidas::_gravar() {
  // Without a callback the list lives in memory only; a failing callback is reported on the
  // console and does not reach confiar's caller.
  if (!aoGravar) co_return;
  try {
    co_await aoGravar(paraJson());
  } catch (const std::exception &e) {
    console::escrever(QStringLiteral("chaves-conhecidas"), QStringLiteral("nao gravei: ") + QString::fromUtf8(e.what()));
  }
}
