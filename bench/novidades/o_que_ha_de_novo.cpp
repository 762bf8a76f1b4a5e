// What's new and the report chat: the pop-up's choice over the program's own
// list and a 300-item feed from a loopback site against parsing the same
// bytes with nlohmann alone; the choice's time with a feed that never
// answers against its 4 s deadline; and the screenshot compaction of a
// 6000 x 4000 PNG on its worker against QImage scaling and JPEG writing of
// the same file, with the UI thread's longest hold during it against idle.
#include "../pulso.h"
#include "data/preferencias/cofre_seguro.h"
#include "data/preferencias/store.h"
#include "llm/imagens.h"
#include "novidades/novidades_do_app.h"
#include "support/rodar.h"
#include "tools/site/servidor_de_arquivos.h"

#include <QBuffer>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>

namespace {

QByteArray feedDe(int n) {
  Json itens = Json::array();
  for (int i = 0; i < n; ++i) {
    Json textos = Json::object();
    for (const char *l : {"pt", "en", "ja"})
      textos[l] = {{"titulo", "Novidade " + std::to_string(i)},
                   {"frase", "Uma frase sobre o que mudou."},
                   {"itens", {"Primeiro ponto", "Segundo ponto", "Terceiro ponto"}}};
    itens.push_back({{"versao", "0." + std::to_string(i / 10) + "." + std::to_string(i % 10)},
                     {"publicado_em", "2026-12-01T10:00:00Z"},
                     {"textos", textos}});
  }
  return QByteArray::fromStdString(Json{{"versoes", itens}}.dump());
}

template <class F> double mediaMs(int vezes, F f) {
  QElapsedTimer t;
  t.start();
  for (int i = 0; i < vezes; ++i) f();
  return double(t.nsecsElapsed()) / 1e6 / vezes;
}

} // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QTemporaryDir pasta;
  Store store(pasta.filePath(QStringLiteral("suporte")), std::make_shared<CofreEmMemoria>());
  rodar(store.init());
  rodar(store.gravar(QStringLiteral("novidades_app_versao_vista_v1"), Json("0.0.1")));

  // The program's own list, as a file like the resource.
  const QString asset = pasta.filePath(QStringLiteral("history.json"));
  {
    QFile f(asset);
    if (!f.open(QIODevice::WriteOnly)) return 1;
    f.write(R"({"releases": [{"version": "0.1.0", "titles": {"pt": "a", "en": "a", "ja": "a"},
      "frases": {"pt": "f", "en": "f", "ja": "f"}, "changesByLanguage": {"pt": ["x"], "en": ["x"], "ja": ["x"]}}]})");
  }
  site::ServidorDeArquivos site;
  const QByteArray corpo = feedDe(300);
  site.publicar("/novidades/novidades.json", corpo, "application/json");
  FonteNovidades fonte(asset, site.url(QStringLiteral("/novidades/novidades.json")));
  constexpr int kVezes = 40;
  const double escolha = mediaMs(kVezes, [&] {
    rodar(ServicoNovidades::paraMostrar(fonte, store, true, QStringLiteral("2.9.9")));
  });
  const double soParse = mediaMs(kVezes, [&] { (void)Json::parse(corpo.constBegin(), corpo.constEnd()); });

  // A feed that never answers, with the real 4 s deadline.
  site.falhar("/novidades/novidades.json", {site::Falha::Tipo::silencio, 0, 500, 1000, QByteArray(), -1});
  QElapsedTimer calado;
  calado.start();
  rodar(ServicoNovidades::paraMostrar(fonte, store, true, QStringLiteral("2.9.9")));
  const double caladoMs = double(calado.nsecsElapsed()) / 1e6;

  // The screenshot: a picture far above what travels.
  QImage img(6000, 4000, QImage::Format_RGB32);
  {
    QPainter p(&img);
    QLinearGradient g(0, 0, 6000, 4000);
    g.setColorAt(0, Qt::darkBlue);
    g.setColorAt(1, Qt::yellow);
    p.fillRect(img.rect(), g);
    for (int i = 0; i < 400; ++i) p.fillRect((i * 131) % 5900, (i * 73) % 3900, 100, 80, QColor::fromHsv(i % 360, 200, 220));
  }
  QByteArray png;
  {
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
  }
  Pulso pulso;
  pulso.comecar();
  rodar([]() -> QCoro::Task<void> { co_await QCoro::sleepFor(std::chrono::milliseconds(300)); }());
  const qint64 ocioso = pulso.maior;
  pulso.comecar();
  QElapsedTimer t;
  t.start();
  const ImagemCompactada c = rodar(compactarImagemEmBytes(png));
  const double compactar = double(t.nsecsElapsed()) / 1e6;
  const qint64 durante = pulso.maior;
  pulso.timer.stop();
  t.restart();
  {
    QImage lida;
    lida.loadFromData(png, "PNG");
    const QImage menor = lida.scaled(1920, 1280, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray jpeg;
    QBuffer b(&jpeg);
    b.open(QIODevice::WriteOnly);
    menor.save(&b, "JPEG", 80);
  }
  const double soQImage = double(t.nsecsElapsed()) / 1e6;

  std::printf("escolha do pop-up (lista + feed de 300):  %8.2f ms   nlohmann sozinho: %8.2f ms   razão %.2f\n", escolha,
              soParse, escolha / soParse);
  std::printf("feed calado:                              %8.0f ms   prazo: 4000 ms   razão %.3f (teto 4050 ms)\n",
              caladoMs, caladoMs / 4000.0);
  std::printf("compactação do print (%d KiB):            %8.0f ms   QImage sozinho: %8.0f ms   razão %.2f\n",
              int(c.bytes.size() / 1024), compactar, soQImage, compactar / soQImage);
  std::printf("maior parada da tela:                     %8lld ms durante   %lld ms ocioso   (teto 50 ms)\n",
              static_cast<long long>(durante), static_cast<long long>(ocioso));
  return caladoMs <= 4050 && durante <= 50 ? 0 : 1;
}
