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

// A broad set of credential shapes, bare inside a sentence or in the place
// configuration gives them (made here for the test, none is real): nothing
// of any survives.
TEST(Segredos, ConjuntoAmploDeCredenciais) {
  const QStringList credenciais = {
      u"sk-u8jzPde0IgxLd6GncfBAepfJBd0Kh8oOOL8dKLzdocJ2isAj"_s,
      u"sk-ant-admin01-pNxnyVmihA_2O76UMFxFkM_R5Kjp1vRt-1fjORS_6ilI8ihN5KXSc7Tvo_hBKqFYY"_s,
      u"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"_s,
      u"1//0gOqg6YYZYn9ZhyiA4uoRgnatmUdjAWtGSU8po-799NksnRH9ucAUsdMlHUvTC"_s,
      u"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"_s,
      u"GR1348941QCyEZDz_TddJ8HyS5SUk"_s,
      u"glagent-CnD8zRA9a9SkpXz9w3QlY7Zkuvqdt7s8Stqcbnr3yBdGBLEPH1"_s,
      u"gldt-xBA9RelOxOPbbNcRV7vZ"_s,
      u"glrt-gGEFW5jcnTAOivg3QxvE"_s,
      u"ghs_j7t2ydf0K5uY8iH1wOLaQan8ePsqMgLj2olX"_s,
      u"ghu_CwYjn5zYIkN5SMYfQ55JYO1tmFSnHfV1CQ4h"_s,
      u"ghr_JhqAo0iEFJdED5jSFpFkIM3Vak1uDSKFQs1D"_s,
      u"xoxe.xoxp-1-1id6Vw5DQL05HA064GiIjHGb3CXlMaXZjljENUhJduRHHJEYXg4JdpmrcXgGCJbW56eCuNGMGm"_s,
      u"xapp-1-ASAUQR1KCSJ-9248758188763-791ce680ce2b27c8af6666259bbc471fb3be24a0b80316f688d3e481a65c2011"_s,
      u"SKdcad6ba2b0aee0ca923732881584d8c4"_s,
      u"fa2815d2802827283e0ad84173581569-us14"_s,
      u"secret_OtHWnsCGRlrwZbqcabUGJmGEp7CgQ0PBQFI14zGtSno"_s,
      u"glc_vm14TUOizwd1iaeOV4qBkdfQ1y3GQsMpSscDlkrC"_s,
      u"AGE-SECRET-KEY-1QSH450ZNDKTQ4C973V0Q9S9FEZEPNNW9FC5LFJFZMGPW9PZGHXCURP0LSQ"_s,
      u"HRKU-6ili8GjHEAD6_Wj9KfzjsQGMrb9h-ImB-LK777pzNk8cL6j5IXAAjlsHUqJo"_s,
      u"dp.pt.TxoF54Fzbka8FRCztUjAwyuh1vauWv1zh87mTa5Vsqx"_s,
      u"pul-2cc2bd818319478da6bd0c621de49f145fda9988"_s,
      u"hvs.ZEM9YpvujA_C5Q52ryFlwRlOEVHzc0X0AWIRh_JUqBlIFXZ53Ncqe28-ajY75FnCttn6kfaqDeMqG3omjMyXHCabM6"_s,
      u"r9uP14pEHpJpb9.atlasv1.0Nhcy_1kGD2VD_eR1UYzaLiA_zNyD7CHLn_xC-1hsYgBds1ghxY5OokvQyx7eNWVQ4"_s,
      u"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"_s,
      u"sntrys_eyJJx3TDF8265e3MOz7hT9fquKoPf96QGzlC2kx9pUolc8q8wd5J5b16dqYGTVPWEdgjuWa8mRVtLLCWPgE"_s,
      u"NRAK-UU3XF6MZKP0EC498UK1GEQFNG05"_s,
      u"NRJS-02eaa7f3b4a715e4e48"_s,
      u"dt0c01.2LOI03P8HSSRRXQQM2PLPPJS.MUEZQP67OG3CGA4O2XCSOHDMMEX6L2QAGWNCXVJCNQCNAU0XLTENC594E0GZ9J8F"_s,
      u"EAAAuYI0KN1gNT11cUzYZAa3u2olZU6uqbgsYlVvsSKuvinX-zMqf9OgXluCZz8x"_s,
      u"LTAIKncz8HkywhjpU05mc4J1"_s,
      u"fm2_ePpX6N1NF2XV54wca+7E56w8ZniqT3Ul4ffqkOkgWrdioyq+KvCiSGuPJ6sG9AHEOVezxZuJPWvHogU5"_s,
      u"sbp_38cb8cb4ba2e751989a01749ddb14f71010b93b7"_s,
      u"sb_secret_vqiy8CsT07Lq8TDIWG2x9aJTFMP9_2kU"_s,
      u"nfp_ALtLinxN1Ekia7ZpTjCgeOj3QYrzZq9adP0J5wMP"_s,
      u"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"_s,
      u"sk.eyJjcbhgN7kwjSbbciSPOcSeVce2LWxm090I5Qe43W6.T8ygpnnhcc826ZWOf0WOOs"_s,
      u"fio-u-9mqmALOR2HcSGKgVP8Kd0d3mS8gBlKv3azKgaS-m-x_SHuKBD_vok-nPTmZYl2dV"_s,
      u"tfp_ntqB5IGky4Oo8DiIMWSWMPcwLuHj31CQJVukDCSXqLoi_vDP4SpGmrtWT01"_s,
      u"NjU8Q~tFPSuEPyHnvnzXtsMM3JznnJAX7ebZ3C.L"_s,
      u"aio_DbjqMVzaVp62BSKLVPA2oQUP44XP"_s,
      u"whsec_XHJX6nsBvBqJd0ssw0FzvGr3GwnPFYhv"_s,
      u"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"_s,
      u"rubygems_9895d1a0d1f13dce20c4fd32f640d0032634f087e51b429f"_s,
      u"oy23qdcadafyttk5dux24kjhxk04y2rvsrdvajt1pyyyo2"_s,
      u"ASIAY34FZKBOKMUTVV7A"_s,
  };
  for (const QString &c : credenciais) {
    for (const QString &molde : {u"falhou ao usar %1 agora"_s, u"{\"valor\": \"%1\"}"_s}) {
      const QString limpo = segredos::limpar(molde.arg(c));
      EXPECT_FALSE(vazaParte(limpo, c, molde)) << limpo.toStdString();
    }
  }
  // The places a credential without a vendor prefix is written.
  struct Caso {
    QString linha;
    QString segredo;
  };
  const Caso emContexto[] = {
      {u"DATABASE_URL=postgres://app:Zk8vQ2rLx9@db.interno:5432/loja"_s, u"Zk8vQ2rLx9"_s},
      {u"redis://:s3nh4F0rt3qX@cache:6379/0"_s, u"s3nh4F0rt3qX"_s},
      {u"Server=tcp:db;Database=loja;User ID=app;Password=Xk9#mQ2v!w;"_s, u"Xk9#mQ2v!w"_s},
      {u"export AWS_SECRET_ACCESS_KEY=wJalrXUtnFEMI/K7MDENG/bPxRfiCYzq8Lm2Xa"_s, u"wJalrXUtnFEMI/K7MDENG/bPxRfiCYzq8Lm2Xa"_s},
      {u"DB_PASS=Zk8vQ2rLx9w"_s, u"Zk8vQ2rLx9w"_s},
      {u"MYSQL_PWD='Qw3rTy9zXc' mysql -u root"_s, u"Qw3rTy9zXc"_s},
      {u"PGPASSWORD=Qw3rTy9zXc psql -h db"_s, u"Qw3rTy9zXc"_s},
      {u"curl -u admin:Zk8vQ2rLx9w https://api.exemplo.com/"_s, u"Zk8vQ2rLx9w"_s},
      {u"X-Api-Key: 7f3c9a2b1e8d4f6a"_s, u"7f3c9a2b1e8d4f6a"_s},
      {u"X-Auth-Token: Zk8vQ2rLx9wQw3rTy9"_s, u"Zk8vQ2rLx9wQw3rTy9"_s},
      {u"Cookie: sessionid=8f3kQ2vLx9mZ; csrftoken=Qw3rTy9zXcVb"_s, u"8f3kQ2vLx9mZ"_s},
      {u"Set-Cookie: session=Qw3rTy9zXcVb77; Path=/; HttpOnly"_s, u"Qw3rTy9zXcVb77"_s},
      {u"<add key=\"ApiKey\" value=\"Zk8vQ2rLx9wQw3\" />"_s, u"Zk8vQ2rLx9wQw3"_s},
      {u"AccountName=loja;AccountKey=Zm9vYmFyYmF6cXV4cXV1eA==;EndpointSuffix=core.windows.net"_s,
       u"Zm9vYmFyYmF6cXV4cXV1eA=="_s},
  };
  for (const Caso &c : emContexto) {
    const QString limpo = segredos::limpar(c.linha);
    EXPECT_FALSE(limpo.contains(c.segredo)) << limpo.toStdString();
  }
}

// What only looks like a credential: hashes, placeholders, identifiers and
// settings about secrets. The scrubber leaves them as they are.
TEST(Segredos, ParecidosFicamComoEstavam) {
  const QStringList parecidos = {
      u"commit 9fceb02d0ae598e95dc970b74767f19372d61af8 (HEAD -> main)"_s,
      u"sha256:e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"_s,
      u"\"integrity\": \"sha512-z4PhNX7vuL3xVChQ1m2AB9Yg5AULVxXcg/SpIdNs6c5H0NE8XYXysP+DGNKHfuwvY7kxvUdBeoGlODJ6+SfaPg==\""_s,
      u"md5 d41d8cd98f00b204e9800998ecf8427e  arquivo.zip"_s,
      u"etag: \"33a64df551425fcc55e4d42a148795d9f25f89d4\""_s,
      u"token_id=42 token_type=bearer expires_in=3600"_s,
      u"{\"tokenCount\": 12, \"maxTokens\": 4096}"_s,
      u"secret_name=prod-db secret_arn=arn:aws:secretsmanager:us-east-1:123456789012:secret:prod/db-AbCdEf"_s,
      u"password_policy=strong password_min_length=12"_s,
      u"{\"password_required\": true, \"token_ttl\": 3600}"_s,
      u"passwordLength: 12, tokenExpiresAt: 1735689600"_s,
      u"signature_version=s3v4 signature_method=HMAC-SHA256"_s,
      u"token_endpoint=https://oauth2.googleapis.com/token"_s,
      u"credentials_file=~/.aws/credentials"_s,
      u"max_tokens=4096 tokenizer=cl100k_base"_s,
      u"api_key=YOUR_API_KEY"_s,
      u"OPENAI_API_KEY=<sua-chave-aqui>"_s,
      u"password: ********"_s,
      u"token: ${GITHUB_TOKEN}"_s,
      u"secret: {{ .Values.db.secret }}"_s,
      u"export API_KEY=$API_KEY"_s,
      u"api_key = None"_s,
      u"token: null"_s,
      u"token=REPLACE_ME"_s,
      u"{\"api_key\": \"<YOUR_KEY>\"}"_s,
      u"Authorization: Bearer <token>"_s,
      u"Authorization: Bearer ${TOKEN}"_s,
      u"AKIAXXXXXXXXXXXXXXXX"_s,
      u"ghp_XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"_s,
      u"sk-xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"_s,
      u"const token = getToken();"_s,
      u"password = os.environ['DB_PASSWORD']"_s,
      u"secret = process.env.WEBHOOK_SECRET"_s,
      u"request_id=3f2b6c1e-9a4d-4c8e-b1f2-7d6e5a4b3c2d"_s,
      u"UUID 123e4567-e89b-12d3-a456-426614174000"_s,
      u"container 4f66ad9a0b2e3f1c5d7e9a8b6c4d2e0f1a3b5c7d9e8f6a4b2c0d1e3f5a7b9c8d started"_s,
      u"ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIOMqqnkVzrm0SdG6UOoqKLsabgH5C9okWi0dh2l9GKJl ana@notebook"_s,
      u"docker run -u 1000:1000 imagem"_s,
      u"pod web-7d9f8c6b5-x2k4z reiniciado"_s,
      u"canal C024BE91L usuário U024BE7LH"_s,
      u"pk_test_TYooMQauvdEDq54NiTphI7jx"_s,
      u"arn:aws:iam::123456789012:role/deploy"_s,
      u"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg=="_s,
      u"secretsmanager get-secret-value --secret-id prod/db"_s,
      u"Bearer token required"_s,
      u"AccountName=loja;EndpointSuffix=core.windows.net"_s,
      u"valueFrom:\n  secretKeyRef:\n    name: db-secret\n    key: password"_s,
  };
  for (const QString &t : parecidos) EXPECT_EQ(segredos::limpar(t).toStdString(), t.toStdString());
}
