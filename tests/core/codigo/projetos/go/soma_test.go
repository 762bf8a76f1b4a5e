package soma

import "testing"

func TestPassa(t *testing.T) {
	if Soma(2, 2) != 4 {
		t.Fatal("soma errada")
	}
}

func TestFalha(t *testing.T) {
	if got := Soma(2, 2); got != 5 {
		t.Errorf("Soma(2, 2) = %d, queria 5", got)
	}
}

func TestPulado(t *testing.T) {
	t.Skip("fora desta plataforma")
}
