// The team hub against the account stand-in on the loopback: opened on a
// team of 2,000 members with 300 log entries, from creating the page to the
// first frame of its members tab, beside a bare ListView of the same 2,000
// name rows; and the members tab of a team of 400 members with photos, to
// the frame in which every photo is drawn at 40 px, beside decoding the same
// bytes with a bare QImageReader at 120 px, with the resident memory each
// adds. Prints the ratios.
#include "core/conversa/app_state.h"
#include "data/banco/db.h"
#include "data/preferencias/cofre_seguro.h"
#include "data/preferencias/store.h"
#include "equipe/equipe_api.h"
#include "equipe/equipe_estado.h"
#include "medidas_de_tela.h"
#include "status_do_processo.h"
#include "tools/servico/equipe_falsa.h"
#include "tools/servico/servico_da_conta.h"
#include "ui/modulos_qml.h"

#include <QBuffer>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {

template <typename T> T esperar(QCoro::Task<T> &&t) { return QCoro::waitFor(std::move(t)); }

// Pads the number to 32 hexadecimal digits: 400 is 0x190 and becomes 29 zeros followed by 190. The
// photo grid's QML in main builds its paths with the same padding, so the two must change
// together.
QString idDe(int i) { return QStringLiteral("%1").arg(i, 32, 16, QLatin1Char('0')); }

// A team record of `n` members (the owner first), each with a photo path when `comFotos`.
QByteArray registroDaEquipe(const QString &id, const QString &dono, int n, bool comFotos) {
  QJsonArray membros;
  membros.append(QJsonObject{{QStringLiteral("user_id"), dono}, {QStringLiteral("nome"), QStringLiteral("Ana")},
                             {QStringLiteral("papel"), QStringLiteral("dono")}});
  // Starts at 1 because the owner is already in the list, under the account's real id. The total
  // is therefore n, and idDe(1) is the first generated member. Every fiftieth is an admin, 39 of
  // them in a team of 2,000.
  for (int i = 1; i < n; ++i) {
    QJsonObject m{{QStringLiteral("user_id"), idDe(i)},
                  {QStringLiteral("nome"), QStringLiteral("Pessoa %1").arg(i)},
                  {QStringLiteral("email"), QStringLiteral("pessoa%1@exemplo.com").arg(i)},
                  {QStringLiteral("papel"), i % 50 == 0 ? QStringLiteral("admin") : QStringLiteral("membro")}};
    if (comFotos) m[QStringLiteral("foto")] = QString(QStringLiteral("/qb/equipe/foto/") + idDe(i));
    membros.append(m);
  }
  return QJsonDocument(QJsonObject{{QStringLiteral("id"), id},
                                   {QStringLiteral("nome"), QStringLiteral("Casa")},
                                   {QStringLiteral("papel"), QStringLiteral("dono")},
                                   {QStringLiteral("membros"), membros},
                                   {QStringLiteral("bloqueados"), QJsonArray()},
                                   {QStringLiteral("equipe_paga"), true},
                                   {QStringLiteral("teto_membro_tokens"), 5000}})
      .toJson(QJsonDocument::Compact);
}

QByteArray registroDeAcoes(int n) {
  QJsonArray r;
  for (int i = 0; i < n; ++i)
    r.append(QJsonObject{{QStringLiteral("ator"), QStringLiteral("Ana")},
                         {QStringLiteral("acao"), QStringLiteral("convidou")},
                         {QStringLiteral("alvo"), QStringLiteral("pessoa%1@exemplo.com").arg(i)},
                         {QStringLiteral("quando"), 1'700'000'000 + i}});
  return QJsonDocument(r).toJson(QJsonDocument::Compact);
}

// A 512 px photo of its own, as a member's camera would give.
QByteArray fotoJpeg(int i) {
  // The number seeds both the background hue and the squares, so each run encodes the same
  // pictures. Photo 10 has hue 370 % 360 = 10.
  QImage img(512, 512, QImage::Format_RGB32);
  img.fill(QColor::fromHsv((i * 37) % 360, 160, 200));
  QPainter p(&img);
  QRandomGenerator g(static_cast<quint32>(i));
  // Corners stay below 480, so a 32 px square always fits inside the 512 px image.
  for (int k = 0; k < 40; ++k)
    p.fillRect(g.bounded(480), g.bounded(480), 32, 32, QColor::fromRgb(g.generate() | 0xFF000000u));
  // Painting ends before the image is encoded, leaving no active painter on it.
  p.end();
  QByteArray b;
  QBuffer buf(&b);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "JPEG", 85);
  return b;
}

QByteArray janela(const QByteArray &corpo) {
  return QByteArray("import QtQuick\nimport QtQuick.Controls\nimport Vexora.Comum\nimport Vexora.Equipe\n"
                    "Window { width: 1100; height: 800; visible: true\n") +
         corpo + "\n}\n";
}

QQuickItem *achar(QQuickItem *i, const QString &nome) { return bancada::achar(i, nome); }

// An invisible item ends the walk there, so matches under a hidden parent aren't counted.
void contar(QQuickItem *i, const QString &nome, int &n) {
  if (!i || !i->isVisible()) return;
  if (i->objectName() == nome) ++n;
  for (QQuickItem *c : i->childItems()) contar(c, nome, n);
}

// Milliseconds from creating the hub to the first frame in which `pronto`
// holds, the members tab chosen as soon as the tab strip shows.
double hubAte(QQmlEngine &motor, const std::function<bool(QQuickWindow &)> &pronto,
              std::unique_ptr<QQuickWindow> *guardar = nullptr) {
  // The clock starts before the component is made, so loading the QML and building its items are
  // part of the result.
  QElapsedTimer relogio;
  relogio.start();
  QQmlComponent c(&motor);
  c.setData(janela("EquipePage { anchors.fill: parent }"), QUrl(QStringLiteral("qrc:/bancada/Janela.qml")));
  std::unique_ptr<QQuickWindow> w(qobject_cast<QQuickWindow *>(c.create()));
  if (!w) {
    std::fprintf(stderr, "%s\n", qPrintable(c.errorString()));
    return 0;
  }
  // Zero stands for "not reached yet" in the frame handler and the loop below, and it is also what
  // is returned on failure.
  double ms = 0;
  bool escolhida = false;
  // Requires the tab to have been chosen, so a frame drawn before the switch can't end the
  // measurement. Only the first frame that qualifies sets the time.
  QObject::connect(w.get(), &QQuickWindow::frameSwapped, w.get(), [&] {
    if (ms == 0 && escolhida && pronto(*w)) ms = relogio.nsecsElapsed() / 1e6;
  });
  w->show();
  while (ms == 0 && relogio.elapsed() < 120'000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (escolhida) continue;
    // Looked up again on each turn, because the tabs may not be there when the page is first
    // created.
    if (QQuickItem *aba = achar(w->contentItem(), QStringLiteral("equipe-aba-membros"))) {
      // The lookup finds an item inside the strip, so this climbs through its parents to the tab
      // bar, the one that has the current index.
      for (QQuickItem *p = aba->parentItem(); p; p = p->parentItem())
        if (p->inherits("QQuickTabBar")) {
          // The tab is chosen by position, the second one. If the order of the strip changes, this
          // number must follow it.
          p->setProperty("currentIndex", 1);
          escolhida = true;
          break;
        }
    }
  }
  if (ms == 0) std::fprintf(stderr, "o hub não chegou ao quadro pedido em %lld ms\n", relogio.elapsed());
  // When the caller doesn't ask for the window it is destroyed on return, so the next run builds a
  // new one.
  if (guardar) *guardar = std::move(w);
  return ms;
}

} // namespace

int main(int argc, char **argv) {
  // Must come before the application object, which picks its platform plugin when constructed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  QGuiApplication app(argc, argv);
  QTemporaryDir pasta;
  ServicoDaConta s;
  if (!s.ouvir()) return 1;
  s.guardarPedidos = false;
  const QString chave = s.criarConta(QStringLiteral("ana@exemplo.com"), QStringLiteral("senha"), QStringLiteral("Ana"));
  const QString ana = s.idDe(chave);
  const QString casa = s.equipe().criarEquipe(ana, QStringLiteral("Casa"));
  // Scripts a fixed body for a route. The 2,000 members exist only in that text; the one account
  // made here is Ana's.
  const auto sempre = [&](const QString &rota, const QByteArray &corpo) {
    s.roteirizar(rota, ServicoDaConta::Resposta::de(200, corpo).repetida(-1));
  };
  const QString base = QStringLiteral("GET /v1/qb/equipe/") + casa;
  sempre(base, registroDaEquipe(casa, ana, 2000, false));
  sempre(base + QStringLiteral("/registro"), registroDeAcoes(300));

  Store store(pasta.path(), std::make_shared<CofreEmMemoria>());
  esperar(store.init());
  Db db(pasta.path());
  AppState estado(store, db);
  ProviderProfile p;
  p.id = QStringLiteral("casa");
  p.qbSync = true;
  p.baseUrl = s.baseUrl();
  estado.providers = {p};
  // Filed under the provider's id, the same one given to the profile in estado.
  AppState::chavesDaSessao[p.id] = chave;
  Json conta = Json::object();
  conta["id"] = json::u8(ana);
  estado.conta = QbAccount::fromJson(conta);
  // The team client holds a plain pointer to a local, so it is cleared at the end, before estado
  // is destroyed.
  EquipeApi::estado() = &estado;
  EquipeEstado acesso(estado);
  EquipeEstado::instalar(&acesso);

  QQmlEngine motor;
  prepararMotorQml(motor);
  // The row of the first member after the owner; its presence in the tree marks the members tab as
  // built.
  const QString primeiro = QStringLiteral("equipe-membro-") + idDe(1);
  const auto membros = [&](QQuickWindow &w) { return achar(w.contentItem(), primeiro) != nullptr; };
  hubAte(motor, membros);  // the engine's first use of these types
  // A ListView creates only the rows near its view: at 58 px each, about 14 fit in the 800 px
  // window, whatever the model's 2,000. This makes the reference a cost of the first screen, not
  // of the whole list.
  QByteArray linhas = "ListView { anchors.fill: parent; model: 2000\n delegate: Text { objectName: \"linha-crua\"; "
                      "width: ListView.view.width; height: 58; text: \"Pessoa \" + index } }";
  // An unmeasured run, so that the bare list, like the hub, has its first use behind it.
  bancada::primeiroQuadro(motor, janela(linhas), QStringLiteral("linha-crua"));
  const double hub = bancada::vezes(3, [&] { return hubAte(motor, membros); });
  const double cru = bancada::vezes(3, [&] {
    return bancada::primeiroQuadro(motor, janela(linhas), QStringLiteral("linha-crua"));
  });
  bancada::razao("hub de 2.000 membros e 300 registros até o primeiro quadro da aba Membros", hub, cru);

  // 400 members with photos of their own, drawn at 40 px.
  constexpr int kFotos = 400;
  std::vector<QByteArray> fotos;
  // Numbered from 1 to 400 to match the member ids. The grid's index starts at 0, hence the index
  // + 1 in its path.
  for (int i = 1; i <= kFotos; ++i) {
    fotos.push_back(fotoJpeg(i));
    s.equipe().definirFoto(idDe(i), fotos.back(), "image/jpeg");
  }
  // The raw reader first: its memory is the limit's growth.
  const double antesCru = rssMb();
  // Keeps every decoded image alive so the memory reading below includes them. At 4 bytes per
  // pixel, 400 images of 120 by 120 take 23,040,000 bytes, about 22 MB.
  std::vector<QImage> lidas;
  QElapsedTimer t;
  t.start();
  for (const QByteArray &f : fotos) {
    QBuffer b;
    b.setData(f);
    b.open(QIODevice::ReadOnly);
    QImageReader r(&b);
    // Set before reading, so the scaling is part of the decoding and a full-size image need not be
    // kept.
    r.setScaledSize(QSize(120, 120));
    lidas.push_back(r.read());
  }
  const double decodificadas = t.nsecsElapsed() / 1e6;
  // Has to be read while the images are still held.
  const double cresceCru = rssMb() - antesCru;

  // The member list's pictures, all in sight at once: 400 of 40 px in rows.
  QByteArray grade = "Flow { anchors.fill: parent\n Repeater { model: " + QByteArray::number(kFotos) +
                     "\n delegate: FotoDaPessoa { required property int index; tamanho: 40; nome: \"Pessoa\"; "
                     "semente: \"p\" + index; caminho: \"/qb/equipe/foto/\" + (index + 1).toString(16).padStart(32, \"0\") } } }";
  // Walks the whole item tree after each frame until all the pictures are found, and that walk is
  // inside the measured time.
  const auto desenhadas = [&](QQuickWindow &w) {
    int n = 0;
    contar(w.contentItem(), QStringLiteral("foto-imagem"), n);
    return n >= kFotos;
  };
  esperar(EquipeApi::pedir("GET", QStringLiteral("/acesso")));  // the key in the cache, as the hub leaves it
  // Taken after the request above, so what that request allocates isn't charged to the photos.
  const double antesDoHub = rssMb();
  QElapsedTimer relogio;
  relogio.start();
  QQmlComponent c(&motor);
  // At 40 px, 27 pictures fit across 1,100 px, so 400 take 15 rows and 600 px of the 800 px
  // height. With more photos or larger ones, check that they still fit.
  c.setData(janela(grade), QUrl(QStringLiteral("qrc:/bancada/Janela.qml")));
  std::unique_ptr<QQuickWindow> aberta(qobject_cast<QQuickWindow *>(c.create()));
  double comFotos = 0;
  if (!aberta) std::fprintf(stderr, "%s\n", qPrintable(c.errorString()));
  else {
    QObject::connect(aberta.get(), &QQuickWindow::frameSwapped, aberta.get(), [&] {
      if (comFotos == 0 && desenhadas(*aberta)) comFotos = relogio.nsecsElapsed() / 1e6;
    });
    aberta->show();
    while (comFotos == 0 && relogio.elapsed() < 120'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  // Measured with the window still open, so it covers the items and the scene as well as the
  // pictures' pixels.
  const double cresceHub = rssMb() - antesDoHub;
  bancada::razao("400 fotos buscadas e desenhadas a 40 px (lidas a 120) contra só decodificar a 120 px", comFotos, decodificadas);
  std::printf("[bench] memória: as 400 fotos da lista crescem %.1f MB, as 400 imagens cruas %.1f MB\n", cresceHub, cresceCru);

  // The window goes first, while the team state and client its items use are still in place. Then
  // the installed state is removed, the client forgets what it holds and drops its pointer, and
  // only then is the application state shut down.
  aberta.reset();
  EquipeEstado::instalar(nullptr);
  EquipeApi::esquecer();
  EquipeApi::estado() = nullptr;
  esperar(estado.encerrar());
  return 0;
}
