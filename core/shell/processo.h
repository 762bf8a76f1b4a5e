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

  static Processo &atual();
};
