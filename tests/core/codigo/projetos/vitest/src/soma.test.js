import { describe, expect, test } from 'vitest';
import { soma } from './soma.js';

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
