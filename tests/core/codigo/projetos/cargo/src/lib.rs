pub fn soma(a: i32, b: i32) -> i32 {
    a + b
}

#[cfg(test)]
mod tests {
    use super::*;

    #[test]
    fn passa() {
        assert_eq!(soma(2, 2), 4);
    }

    #[test]
    fn falha() {
        assert_eq!(soma(2, 2), 5);
    }

    #[test]
    #[ignore]
    fn pulado() {
        assert_eq!(soma(2, 2), 0);
    }
}
