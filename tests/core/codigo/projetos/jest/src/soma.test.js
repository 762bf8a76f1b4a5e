const { soma } = require('./soma');

describe('soma', () => {
  test('passa', () => {
    expect(soma(2, 2)).toBe(4);
  });

  test('falha', () => {
    expect(soma(2, 2)).toBe(5);
  });

  test.skip('pulado', () => {
    expect(true).toBe(false);
  });
});
