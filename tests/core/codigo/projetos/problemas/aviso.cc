// Integer division drops the fraction: 7 and 2 give 3.
int dividir(int a, int b) {
  int sobra;
  return a / b;
}
