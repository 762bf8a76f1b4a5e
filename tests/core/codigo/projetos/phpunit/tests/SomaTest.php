<?php

use PHPUnit\Framework\TestCase;

final class SomaTest extends TestCase
{
    private function soma(int $a, int $b): int
    {
        return $a + $b;
    }

    public function testPassa(): void
    {
        $this->assertSame(4, $this->soma(2, 2));
    }

    public function testFalha(): void
    {
        $this->assertSame(5, $this->soma(2, 2));
    }

    public function testPulado(): void
    {
        $this->markTestSkipped('fora desta plataforma');
    }
}
