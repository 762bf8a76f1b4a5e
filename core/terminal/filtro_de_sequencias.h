#pragma once

// What a program's output may ask of libvterm 0.1.4 (Debian 12's), kept
// within what it holds: its control sequences have room for 16 parameters
// and sub-parameters, and the 17th is written past that room (the program
// then crashes); its repeat of the preceding character (CSI b) loops forever
// when no character with a width came right before it. The filter keeps
// every sequence within 16 parameters of at most `maiorValor` (the rest is
// dropped, as newer libvterm drops it), drops such a repeat, and passes all
// else unchanged. It follows libvterm's parser from chunk to chunk, since a
// sequence may be split over two reads; a sequence is held until it ends.

#include <QString>
#include <QStringView>

class FiltroDeSequencias {
public:
  QString filtrar(QStringView texto);
  // The terminal was reset: a sequence half read is dropped.
  void reiniciar() { *this = FiltroDeSequencias(); }

  static constexpr int maximoDeParametros = 16;
  // Also keeps the cursor's arithmetic within an int.
  static constexpr int maiorValor = 65535;

private:
  enum class Estado { texto, escape, intermediarioDeEscape, sequencia };
  enum class Fase { lider, parametros, intermediarios };
  void _naSequencia(char32_t c, QString &saida);
  void _terminarNumero();

  Estado _estado = Estado::texto;
  Fase _fase = Fase::lider;
  // The sequence read so far, from its ESC [, as it will be passed on.
  QString _sequencia;
  int _parametro = 0;
  // The current parameter's digits, or -1 when it has none.
  int _valor = -1;
  // The room is full: further parameters are dropped.
  bool _cheia = false;
  int _lideres = 0;
  int _intermediarios = 0;
  // The last thing passed was a character with a width, and still so when
  // the escape now being read began.
  bool _aposCaractere = false;
  bool _repeticaoValida = false;
};
