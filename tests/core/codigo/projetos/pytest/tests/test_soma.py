import pytest


def soma(a, b):
    return a + b


def test_passa():
    assert soma(2, 2) == 4


def test_falha():
    assert soma(2, 2) == 5


@pytest.mark.skip(reason="fora desta plataforma")
def test_pulado():
    assert False
