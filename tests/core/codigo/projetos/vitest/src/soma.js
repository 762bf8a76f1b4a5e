export function soma(a, b) {
  return a + b;
}
