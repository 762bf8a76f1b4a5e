#pragma once

#include <QString>
#include <functional>

// Process-wide values that start-up sets and several services read.
struct Processo {
  bool ehJanelaFlutuante = false;
  bool passouDasBoasVindas = false;
  int telasDeAtualizacaoAbertas = 0;
  // What a click on a desktop notification does.
  std::function<void()> aoTocarNoAviso;
  // The translation lookup of fixed texts; identity until it is wired.
  std::function<QString(const QString &)> traduzir;

  static Processo &atual();
};

// A fixed Portuguese text in the display language.
inline QString t(const QString &fonte) {
  const auto &f = Processo::atual().traduzir;
  return f ? f(fonte) : fonte;
}
