// The provider card's rules: how a profile reaches its models, and which of
// its models the card shows as chips with their counts.
#include "ui/provedores/cartao_de_provedor.h"

#include <gtest/gtest.h>

namespace {

ProviderProfile perfil(const char *url, ProviderAccess acesso = ProviderAccess::api) {
  ProviderProfile p;
  p.id = QStringLiteral("p");
  p.baseUrl = QString::fromUtf8(url);
  p.access = acesso;
  return p;
}

} // namespace

TEST(CartaoDeProvedor, EstadoERotuloDeCadaPerfil) {
  struct Caso {
    const char *url;
    ProviderAccess acesso;
    bool daCasa;
    EstadoDoProvedor estado;
    const char *rotulo;
  };
  using A = ProviderAccess;
  using E = EstadoDoProvedor;
  const Caso casos[] = {
      // The built-in provider is connected whatever its access or address.
      {"http://localhost:1", A::contaOficial, true, E::conectado, "Conectado"},
      {"", A::contaOficial, false, E::contaOficial, "Conta oficial"},
      {"http://192.168.0.5:1234/v1", A::contaOficial, false, E::contaOficial, "Conta oficial"},
      {"http://192.168.0.5:1234/v1", A::api, false, E::local, "Local"},
      {"http://10.0.0.2/v1", A::api, false, E::local, "Local"},
      {"http://172.16.1.1/v1", A::api, false, E::local, "Local"},
      {"http://172.31.1.1/v1", A::api, false, E::local, "Local"},
      {"http://172.15.1.1/v1", A::api, false, E::chavePropria, "Chave própria"},
      {"http://172.32.1.1/v1", A::api, false, E::chavePropria, "Chave própria"},
      {"https://api.exemplo.com:11434/v1", A::api, false, E::local, "Local"},
      {"HTTP://LOCALHOST:8080", A::api, false, E::local, "Local"},
      {"http://0.0.0.0:1", A::api, false, E::local, "Local"},
      {"http://127.0.0.1:1", A::api, false, E::local, "Local"},
      // Not right after the scheme: a public host whose path names a range.
      {"https://api.exemplo.com/192.168.1.1/", A::api, false, E::chavePropria, "Chave própria"},
      {"https://api.exemplo.com/v1", A::api, false, E::chavePropria, "Chave própria"},
      {"javascript:alert(1)", A::api, false, E::chavePropria, "Chave própria"},
  };
  for (const Caso &c : casos) {
    const EstadoDoProvedor e = estadoDoProvedor(perfil(c.url, c.acesso), c.daCasa);
    EXPECT_EQ(e, c.estado) << c.url;
    EXPECT_EQ(rotuloDoEstadoDoProvedor(e), QString::fromUtf8(c.rotulo)) << c.url;
  }
}

TEST(CartaoDeProvedor, FichasDosModelosELegenda) {
  struct Caso {
    QStringList modelos;
    QString padrao;
    std::optional<QStringList> visiveis;
    QStringList fichas;
    qsizetype alem;
    const char *legenda;
  };
  const QStringList seis{"a", "b", "c", "d", "e", "f"};
  const Caso casos[] = {
      {{}, "", std::nullopt, {}, 0, "Nenhum modelo carregado ainda."},
      {{"a"}, "a", std::nullopt, {"a"}, 0, "Modelos ativos · 1"},
      {{"a", "b", "c", "d"}, "x", std::nullopt, {"a", "b", "c", "d"}, 0, "Modelos ativos · 4"},
      // The default first, three more, and the rest counted.
      {seis, "e", std::nullopt, {"e", "a", "b", "c"}, 2, "Modelos ativos · 6"},
      {{"a", "b", "c", "d", "e"}, "b", QStringList{"b", "d"}, {"b", "d"}, 0, "Modelos ativos · 2/5"},
      // A visible subset of ids no longer offered shows every model.
      {{"a", "b"}, "a", QStringList{"z"}, {"a", "b"}, 0, "Modelos ativos · 2"},
  };
  for (const Caso &c : casos) {
    ProviderProfile p = perfil("https://api.exemplo.com");
    p.models = c.modelos;
    p.model = c.padrao;
    p.modelosVisiveis = c.visiveis;
    const ModelosDoCartao m = modelosDoCartao(p, p.modelosParaMostrar());
    EXPECT_EQ(m.fichas, c.fichas) << c.legenda;
    EXPECT_EQ(m.alem, c.alem) << c.legenda;
    EXPECT_EQ(m.legenda, QString::fromUtf8(c.legenda));
  }
}
