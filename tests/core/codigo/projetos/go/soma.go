package soma

func Soma(a, b int) int {
	return a + b
}
