// destinoDoLink over 100,000 "vexora" links of every shape of its table (and
// some it refuses) against parsing the same texts with QUrl alone, the floor
// of its work. Prints the ratio.
#include "sync/push.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QUrl>
#include <cstdio>

namespace {

// Runs `f` once and returns wall-clock milliseconds; results have to leave through the variables
// that `f` captures.
template <typename F> double ms(F f) {
  QElapsedTimer t;
  t.start();
  f();
  return double(t.nsecsElapsed()) / 1e6;
}

// Repeats the 13 shapes in turn up to `n` links. With 100,000 links the first four shapes appear
// 7,693 times and the others 7,692.
QStringList links(int n) {
  const QString hex = QStringLiteral("0123456789abcdef0123456789abcdef");
  const QStringList formas{
      QStringLiteral("vexora://avisos"),
      QStringLiteral("vexora://creditos"),
      QStringLiteral("vexora://atualizar"),
      QStringLiteral("vexora://tarefas?aba=longa"),
      QStringLiteral("vexora://conversa/3f2b8c1e-9a4d-4e7b-8c2d-1a2b3c4d5e6f?aba=longa"),
      QStringLiteral("vexora://equipe/") + hex + QStringLiteral("/sala/") + hex,
      QStringLiteral("vexora://equipe/convite/Abcdefgh_1234-5678"),
      QStringLiteral("vexora://conexao?provedor=whatsapp&status=success"),
      QStringLiteral("vexora://whatsapp/5511987654321"),
      QStringLiteral("vexora://mensagens/whatsapp:conta.1/ana@ex.com"),
      QStringLiteral("VEXORA://EQUIPE/") + hex.toUpper(),
      QStringLiteral("vexora://foo"),
      QStringLiteral("https://vexora.ia/c/3f2b8c1e"),
  };
  QStringList l;
  l.reserve(n);
  for (int i = 0; i < n; ++i) l << formas[i % formas.size()];
  return l;
}

} // namespace

int main() {
  constexpr int kLinks = 100000;
  const QStringList l = links(kLinks);
  // Both totals are printed at the end, so the compiler cannot discard the timed loops as unused
  // work.
  int destinos = 0;
  qsizetype hosts = 0;
  const double leitor = ms([&] {
    for (const QString &x : l) destinos += destinoDoLink(x).has_value();
  });
  const double url = ms([&] {
    for (const QString &x : l) hosts += QUrl(x.trimmed(), QUrl::StrictMode).host().size();
  });
  std::printf("[bench] %d links, %d com destino (%lld letras de host)\n", kLinks, destinos, qint64(hosts));
  // The ratio tells how much destinoDoLink costs on top of parsing: 150 ms against 100 ms prints
  // 1.50x.
  std::printf("[bench] destinoDoLink contra QUrl sozinho: projeto %.1f ms, limite %.1f ms, razão %.2fx\n", leitor, url,
              leitor / url);
  return 0;
}
