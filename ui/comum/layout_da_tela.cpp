/*
 * Holds two QML singletons: one computes where a dropdown goes from plain numbers, the other
 * records which screen the layout hosts. Opening a screen stores its name and destination, raises
 * a generation number and signals. Closing clears both but leaves the number, so an area that ends
 * late can tell whether a newer screen has replaced its own.
 */
#include "ui/comum/layout_da_tela.h"

#include "ui/comum/regras_do_layout.h"

#include <algorithm>

namespace {
double limitar(double v, double a, double b) {
  // Crossed bounds (a window too short) keep the lower one.
  return b < a ? a : std::clamp(v, a, b);
}
} // namespace

LayoutDaTela &LayoutDaTela::instance() {
  static LayoutDaTela *t = new LayoutDaTela;
  return *t;
}

LayoutDaTela *LayoutDaTela::create(QQmlEngine *, QJSEngine *) {
  QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
  return &instance();
}

LayoutDaTela::Painel LayoutDaTela::posicaoDoDropdown(QRectF ancora, double W, double H, double largura,
                                                     double alturaMax, double margemTopo, double margemBase) {
  Painel p;
  // The usable band runs from a to c, 8 px inside the insets; the anchor's edges are clamped into
  // it, so an anchor partly scrolled away still gives sensible room.
  const double a = margemTopo + 8;
  const double c = H - margemBase - 8;
  const double e = limitar(ancora.top(), a, c);
  const double f = limitar(ancora.bottom(), a, c);
  const double acima = limitar(e - a - 6, 0, H);
  const double abaixo = limitar(c - f - 6, 0, H);
  // Below wins with 180 px of room even if there is more above. With H 800, no insets and an
  // anchor from 700 to 740, there is 46 below and 686 above, so it opens above with base 106.
  p.abaixo = abaixo >= 180 || abaixo >= acima;
  const double disponivel = p.abaixo ? abaixo : acima;
  // Too little room on either side: the panel starts at the top of the band and may cover the
  // anchor, with a height taken from the whole band but not under 96.
  if (disponivel < 96) {
    p.abaixo = true;
    p.topo = a;
    p.alturaMaxima = limitar(alturaMax, 96, limitar(c - a, 96, H));
  } else {
    p.alturaMaxima = limitar(alturaMax, 96, disponivel);
    if (p.abaixo) p.topo = f + 6;
    else p.base = H - e + 6;
  }
  p.largura = limitar(largura, 0, W - 16);
  double x = ancora.left();
  if (x + p.largura > W - 8) x = W - 8 - p.largura;
  // Tested after the right edge, so the left margin wins when both cannot be kept.
  if (x < 8) x = 8;
  p.x = x;
  return p;
}

QVariantMap LayoutDaTela::dropdown(QRectF ancora, double W, double H, double largura, double alturaMax) const {
  const Painel p = posicaoDoDropdown(ancora, W, H, largura, alturaMax);
  return {{QStringLiteral("x"), p.x},           {QStringLiteral("topo"), p.topo},
          {QStringLiteral("base"), p.base},     {QStringLiteral("abaixo"), p.abaixo},
          {QStringLiteral("largura"), p.largura}, {QStringLiteral("alturaMaxima"), p.alturaMaxima}};
}

TelasNoLayout::TelasNoLayout(QObject *parent) : QObject(parent) {}

TelasNoLayout &TelasNoLayout::instance() {
  static TelasNoLayout *t = new TelasNoLayout;
  return *t;
}

TelasNoLayout *TelasNoLayout::create(QQmlEngine *, QJSEngine *) {
  QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
  return &instance();
}

void TelasNoLayout::setHospeda(bool h) {
  if (h == _hospeda) return;
  _hospeda = h;
  Q_EMIT hospedaMudou();
}

bool TelasNoLayout::abrirTela(const QString &nome, const QString &destino) {
  // Only this entry checks _hospeda; abrir hosts the screen regardless.
  if (!_hospeda) return false;
  abrir(nome, destino);
  return true;
}

void TelasNoLayout::abrir(const QString &nome, const QString &destino) {
  _atual = nome;
  _destino = destino;
  // Raised even when the same screen is opened again, so each opening has its own number for
  // fecharSeAinda to compare.
  ++_geracao;
  Q_EMIT mudou();
}

void TelasNoLayout::fechar() {
  if (!_atual) return;
  _atual.reset();
  _destino.clear();
  Q_EMIT mudou();
}

bool TelasNoLayout::voltar(int paginasNaArea) {
  if (!_atual) return false;
  // With pages left in the area, only the signal is sent and the screen stays hosted; the answer
  // is true either way, as the request was handled.
  if (paginasNaArea <= 0) fechar();
  else Q_EMIT voltarNaArea();
  return true;
}

void TelasNoLayout::fecharSeAinda(int geracaoDaArea) {
  if (geracaoDaArea == _geracao) fechar();
}

bool TelasNoLayout::listaAoLado(const QString &nome) { return layout::listaAoLadoDaTela(nome); }
