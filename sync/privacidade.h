#pragma once

#include <QString>

// Where the person's conversations and keys live, in the display language.
class Privacidade {
public:
  static QString semConta();
  static QString comConta();
  // The short form for whether an account is signed in.
  static QString curta(bool comContaEntrada);
  static QString completa();
};
