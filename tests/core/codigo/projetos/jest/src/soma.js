function soma(a, b) {
  return a + b;
}

function dobro(n) {
  return n * 2;
}

module.exports = { soma, dobro };
