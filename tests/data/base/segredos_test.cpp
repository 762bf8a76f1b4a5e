#include "data/base/segredos.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// True when a run of `n` characters of `segredo` shows up in `texto` that
// the text around the secret (`molde`) does not hold by itself.
bool vazaParte(const QString &texto, const QString &segredo, const QString &molde = {}, qsizetype n = 8) {
  for (qsizetype i = 0; i + n <= segredo.size(); ++i) {
    const QStringView parte = QStringView(segredo).mid(i, n);
    if (texto.contains(parte) && !molde.contains(parte)) return true;
  }
  return false;
}

} // namespace

TEST(Segredos, CadaRegraLimpaSeusExemplosEDeixaOsOutros) {
  for (const auto &r : segredos::regras()) {
    SCOPED_TRACE(r.nome);
    EXPECT_TRUE(r.expressao.isValid()) << r.expressao.errorString().toStdString();
    EXPECT_FALSE(r.limpa.empty());
    EXPECT_FALSE(r.intactos.empty());
    for (const auto &e : r.limpa) {
      EXPECT_EQ(segredos::limpar(e.entrada).toStdString(), e.saida.toStdString());
      // A scrubbed text stays as it is when it passes again.
      EXPECT_EQ(segredos::limpar(e.saida).toStdString(), e.saida.toStdString());
    }
    for (const auto &t : r.intactos) EXPECT_EQ(segredos::limpar(t).toStdString(), t.toStdString());
  }
}

// Real-looking credentials of the common vendors, each in the four shapes a
// secret takes on its way to a log line.
TEST(Segredos, CredenciaisNasQuatroFormas) {
  const QStringList credenciais = {
      u"AKIAIOSFODNN7EXAMPLE"_s,
      u"ASIAY34FZKBOKMUTVV7A"_s,
      u"AIzaSyDaGmWKa4JsXZ-HjGw7ISLn_3namBGewQe"_s,
      u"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"_s,
      u"gho_16C7e42F292c6912E7710c838347Ae178B4a"_s,
      u"github_pat_11ABCDEFG0123456789_abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN"_s,
      u"glpat-xz1Ab2Cd3Ef4Gh5Ij6Kl"_s,
      u"npm_abcdefghijklmnopqrstuvwxyz0123456789"_s,
      u"pypi-AgEIcHlwaS5vcmcCJGE0ZjI5YjBjLTQ1YzItNGQ5Ni1hZGQyLWY3YzZkNzI4"_s,
      u"sk_live_51H8abcdEFGH1234ijklMNOP5678"_s,
      u"rk_live_51H8abcdEFGH1234ijklMNOP5678"_s,
      u"sk-proj-Ab3dEf6hIj9kLm2nOp5qRs8tUv1wXy4z_AbCdEfGhIjKlMnOp-QrStUvWx"_s,
      u"sk-ant-api03-AbCdEfGhIjKlMnOpQrStUvWxYz0123456789-AbCdEfGhIjKlMn"_s,
      u"hf_AbCdEfGhIjKlMnOpQrStUvWxYz01234567"_s,
      u"xoxb-123456789012-1234567890123-AbCdEfGhIjKlMnOpQrStUvWx"_s,
      u"https://hooks.slack.com/services/T00000000/B00000000/XXXXXXXXXXXXXXXXXXXXXXXX"_s,
      u"123456789:AAHdqTcvCH1vGWJxfSeofSAs0K5PALDsaw9"_s,
      u"eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.SflKxwRJSMeKKF2QT4fwpMeJf36POk6yJV_adQssw5c"_s,
      u"dckr_pat_2b3e36beeb386dfdaacb9b46004ccb7c"_s,
  };
  for (const QString &c : credenciais) {
    const QStringList moldes = {
        u"falhou ao usar %1 agora"_s,
        u"{\"valor\": \"%1\", \"n\": 1}"_s,
        u"GET https://api.exemplo.com/v1/x?cliente=app&valor=%1&pagina=2"_s,
        u"Error 401: the credential %1 is not valid for this resource."_s,
    };
    for (const QString &molde : moldes) {
      const QString limpo = segredos::limpar(molde.arg(c));
      EXPECT_FALSE(vazaParte(limpo, c, molde)) << limpo.toStdString();
    }
  }
}

TEST(Segredos, TextoComumFicaComoEstava) {
  const QStringList comuns = {
      u"io.jsonwebtoken:jjwt-impl:0.11.5"_s,
      u"abrindo /home/ana/projetos/token-service/README.md"_s,
      u"C:\\Users\\ana\\secrets.yaml não encontrado"_s,
      u"{\"usage\": {\"prompt_tokens\": 12, \"completion_tokens\": 30, \"total_tokens\": 42}}"_s,
      u"a senha precisa ter 8 caracteres"_s,
      u"git@github.com:vexora/app.git"_s,
      u"o modelo gpt-4o respondeu em 1200 ms"_s,
  };
  for (const QString &t : comuns) EXPECT_EQ(segredos::limpar(t).toStdString(), t.toStdString());
}
