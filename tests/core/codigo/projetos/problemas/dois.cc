/*
 * Holds a two-argument integer sum and a main that calls it.
 */
#include <string>

int soma(int a, int b) { return a + b; }

int main() {
  std::string s = soma(1, 2);
  int x = soma(3);
  return x;
}
