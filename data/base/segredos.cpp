#include "data/base/segredos.h"

#include <QByteArray>

namespace segredos {

namespace {

using Troca = std::function<QString(const QRegularExpressionMatch &)>;

QString substituirTodos(const QString &texto, const QRegularExpression &re, const Troca &troca) {
  auto it = re.globalMatch(texto);
  if (!it.hasNext()) return texto;
  QString saida;
  qsizetype de = 0;
  while (it.hasNext()) {
    const auto m = it.next();
    saida += QStringView(texto).mid(de, m.capturedStart() - de);
    saida += troca(m);
    de = m.capturedEnd();
  }
  saida += QStringView(texto).mid(de);
  return saida;
}

QString s(const char *t) { return QString::fromUtf8(t); }

// A key word begins a word: after anything but a letter, a digit, a path
// separator or a colon (the parts of an ARN), or at a camelCase hump. "jsonwebtoken" and "/etc/token" hold
// no key word.
const QString esq = s(R"((?:(?<![A-Za-z0-9/\\:])|(?-i:(?<=[a-z])(?=[A-Z]))))");
// In an element's name a namespace prefix ("ns:ApiKey") may come first.
const QString esqDeElemento = s(R"((?:(?<![A-Za-z0-9/\\])|(?-i:(?<=[a-z])(?=[A-Z]))))");

// Parts of a name that make it a setting about a secret, not the secret:
// "token_id", "password_min_length", "secretName", "tokenExpiresAt".
const QString meta =
    s(R"((?:ids?|names?|types?|kinds?|counts?|len|length|size|url|uri|endpoint|file|path|dir|policy|required|)"
      R"(ttl|expiry|expiration|expires?(?:[_-]?(?:at|in))?|version|method|algorithm|alg|format|prefix|hint|)"
      R"(label|field|header|rotation|limit|min|max|usage|used|index|ref|arn|source|location|manager|strength|)"
      R"(reset|changed|created|updated|enabled|disabled|mode|provider|scopes?|rules?|pattern|bucket|vault))");
const QString fimDeParte = s(R"((?:(?![A-Za-z0-9])|[_-]|(?-i:(?=[A-Z]))))");
// And it ends one: what may follow is a "_" or "-" part or a camelCase part,
// never more letters ("tokens", "secrets" and "tokenizer" are not keys),
// and never a part of the `meta` kind.
const QString dir = s(R"((?!(?:[_-]|(?-i:(?=[A-Z]))))") + meta + fimDeParte + s(")") +
                    s(R"((?:[_-][A-Za-z0-9_-]*|(?-i:[A-Z][A-Za-z0-9_]*))?(?![A-Za-z0-9]))");

// A value that only stands for one: a placeholder, a variable or template,
// a masked or empty value, a literal, or code that fetches the secret.
const QString molde =
    s(R"((?!["']?(?:<[^<>\r\n]*>|\$\{|\$\(|\$[A-Za-z_]|%[A-Za-z_(]|\{\{|\*{3,}|[xX•]{4,}|\.{3}|)"
      R"((?:your|seu|sua|my|minha|meu)[_ -]|change[_-]?me|replace[_-]?me|(?:null|none|nil|undefined|true|false|)"
      R"(example|exemplo|placeholder|dummy|redacted)(?![\w-])|os\.environ|process\.env|getenv|env\[|)"
      R"([A-Za-z_][\w.]*\()))");

// The words that name a secret in an assignment, a JSON key, an XML element
// or a query parameter.
const QString listaDePalavras =
    s(R"(api[_-]?key|apikey|access[_-]?key|secret[_-]?key|private[_-]?key|account[_-]?key|)"
      R"(shared[_-]?access[_-]?key|client[_-]?secret|token|password|passwd|passphrase|senha|)"
      R"(secret|credentials?|signature)");
const QString palavras = s("(?:") + listaDePalavras + s(")");
const QString chave = esq + palavras + dir;

// A value after a separator: quoted (its quotes go with it), quoted with
// escaped quotes (text inside a JSON string), or bare. A bare value never
// takes a quote, so the closing quote of the text around it stays; it stops
// at an "&" that starts the next parameter, and leaves the full stop that
// ends a sentence.
const QString valor = molde + s(R"((?!["']?\[(?:segredo )?removido\]))"
                        R"((?:"(?:[^"\\\r\n]|\\.)*"|'[^'\r\n]*'|\\"(?:[^"\\\r\n]|\\(?!"))*\\"|)"
                        R"((?:[^\s,;"'\\<>&.]|\\(?!["'])|&(?![\w.-]+=)|\.(?=[^\s,;"'\\<>]))+))");

QRegularExpression re(const QString &padrao, bool maiusculas = false) {
  QRegularExpression r(padrao, maiusculas ? QRegularExpression::NoPatternOption
                                          : QRegularExpression::CaseInsensitiveOption);
  r.optimize();
  return r;
}

QString inteiro(const QRegularExpressionMatch &) { return segredoRemovido; }

// A token-shaped placeholder ("AKIAXXXXXXXXXXXXXXXX", "ghp_******…") has a
// run no random token has: six equal characters in a row.
QString token(const QRegularExpressionMatch &m) {
  static const QRegularExpression repetido(QStringLiteral("(.)\\1{5}"));
  if (repetido.match(m.captured(0)).hasMatch()) return m.captured(0);
  return segredoRemovido;
}

// A webhook address is a credential whole, even with a placeholder part.
QString urlOuToken(const QRegularExpressionMatch &m) {
  return m.captured(0).startsWith(QLatin1String("https://")) ? segredoRemovido : token(m);
}
QString grupoERemovido(const QRegularExpressionMatch &m) { return m.captured(1) + removido; }

// "Basic" followed by base64 counts only when it decodes to "user:password".
QString basico(const QRegularExpressionMatch &m) {
  const QByteArray bytes = QByteArray::fromBase64(m.captured(1).toLatin1());
  if (bytes.size() < 3 || !bytes.contains(':')) return m.captured(0);
  for (const char c : bytes)
    if (static_cast<unsigned char>(c) < 0x20) return m.captured(0);
  return segredoRemovido;
}

std::vector<Regra> montar() {
  std::vector<Regra> v;
  v.push_back({"bloco de chave privada (PEM, OpenSSH, PGP)",
               re(s(R"(-----BEGIN[ A-Z0-9]*PRIVATE KEY(?: BLOCK)?-----[\s\S]*?)"
                    R"((?:-----END[ A-Z0-9]*PRIVATE KEY(?: BLOCK)?-----|\z))"),
                  true),
               inteiro,
               {{s("a\n-----BEGIN RSA PRIVATE KEY-----\nMIIE\nabc\n-----END RSA PRIVATE KEY-----\nb"),
                 s("a\n[segredo removido]\nb")},
                {s("x -----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXk"), s("x [segredo removido]")},
                {s("-----BEGIN PGP PRIVATE KEY BLOCK-----\n\nlQOYBF0\n=Xq1\n-----END PGP PRIVATE KEY BLOCK-----"),
                 segredoRemovido},
                {s(R"({"pem":"-----BEGIN PRIVATE KEY-----\nMIIEvQ\n-----END PRIVATE KEY-----"})"),
                 s(R"({"pem":"[segredo removido]"})")}},
               {s("-----BEGIN PUBLIC KEY-----\nMIIBIj\n-----END PUBLIC KEY-----"),
                s("-----BEGIN PGP PUBLIC KEY BLOCK-----")}});

  v.push_back({"JWT",
               re(s(R"((?<![\w-])eyJ[A-Za-z0-9_-]{5,}\.eyJ[A-Za-z0-9_-]{5,}\.[A-Za-z0-9_-]*)"), true),
               inteiro,
               {{s("id eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0In0.dozjgNryP4J3jVmNHl0w5N fim"),
                 s("id [segredo removido] fim")},
                {s(R"({"t":"eyJhbGciOiJub25lIn0.eyJzdWIiOiJhIn0."})"), s(R"({"t":"[segredo removido]"})")}},
               {s("io.jsonwebtoken:jjwt-api:0.11.5"), s("eyJhbGciOi.txt")}});

  v.push_back({"campo JSON",
               re(s(R"(("[A-Za-z0-9_.$@ -]*?)") + esq + s(R"((?:)") + palavras +
                  s(R"(|authorization|auth|cookie))") + dir +
                  s(R"("[ \t]*:[ \t]*)(?:")") + molde + s(R"((?:[^"\\]|\\.)*"|-?[0-9][\w.+-]*))")),
               [](const QRegularExpressionMatch &m) -> QString { return m.captured(1) + s(R"("[removido]")"); },
               {{s(R"({"api_key": "s3cr3t", "modelo": "x"})"), s(R"({"api_key": "[removido]", "modelo": "x"})")},
                {s(R"({"password":"a b\"c"})"), s(R"({"password":"[removido]"})")},
                {s(R"({"access_token": 12345})"), s(R"({"access_token": "[removido]"})")},
                {s(R"({"senha":"x, y; z","n":1})"), s(R"({"senha":"[removido]","n":1})")},
                {s(R"({"auths":{"r.io":{"auth":"dXNlcjpwdw=="}}})"), s(R"({"auths":{"r.io":{"auth":"[removido]"}}})")},
                {s(R"({"Authorization":"Digest a=1"})"), s(R"({"Authorization":"[removido]"})")}},
               {s(R"({"max_tokens": 4096, "prompt_tokens": 12})"), s(R"({"tokenizer": "bpe"})"),
                s(R"({"api_key": "<YOUR_KEY>", "token_ttl": 3600})")}});

  v.push_back({"campo JSON escapado dentro de um texto",
               re(s(R"re(((\\+)"[A-Za-z0-9_.$@ -]*?)re") + esq + s(R"((?:)") + palavras +
                  s(R"(|authorization|auth))") + dir +
                  s(R"(\2"[ \t]*:[ \t]*)(?:\2"(?:(?!\2")[^\r\n])*\2"|-?[0-9][\w.+-]*))")),
               [](const QRegularExpressionMatch &m) -> QString {
                 return m.captured(1) + m.captured(2) + QLatin1Char('"') + removido + m.captured(2) +
                        QLatin1Char('"');
               },
               {{s(R"({"corpo":"{\"api_key\":\"abc def\",\"n\":1}"})"),
                 s(R"({"corpo":"{\"api_key\":\"[removido]\",\"n\":1}"})")},
                {s(R"("{\\\"token\\\": \\\"t0k\\\"}")"), s(R"("{\\\"token\\\": \\\"[removido]\\\"}")")}},
               {s(R"({\"max_tokens\":10})")}});

  v.push_back({"credencial Digest",
               re(s(R"((?:(?:proxy-)?authorization["']?[ \t]*[:=][ \t]*["']?)?\bdigest[ \t]+)"
                    R"((?=[a-z_-]+[ \t]*=))"
                    R"((?:[a-z_-]+[ \t]*=[ \t]*(?:\\?"(?:[^"\\\r\n]|\\(?!"))*\\?"|[^\s,;"\\]+)(?:[ \t]*,[ \t]*)?)+)")),
               inteiro,
               {{s(R"(Authorization: Digest username="Mufasa", realm="a b", nonce="dcd98b", response="6629fae4")"),
                 segredoRemovido},
                {s(R"({"h":"Digest username=\"ana\", response=\"6629fae49393\""})"),
                 s(R"({"h":"[segredo removido]"})")}},
               {s("o digest do dia"), s("sha256 digest: 3f2a")}});

  v.push_back({"cabeçalho Authorization",
               re(s(R"((?:proxy-)?authorization["']?[ \t]*[:=][ \t]*["']?)"
                    R"((?>(?:(?:bearer|basic|token|negotiate|ntlm|apikey|sso-key|key|aws4-hmac-sha256)[ \t]+)?))"
                    R"((?!\[(?:segredo )?removido\]|<|\$\{|\$[A-Za-z_]|\{\{|\*{3,})[^\s,;"'\\]+)")),
               inteiro,
               {{s("Authorization: Bearer abc.def-123"), segredoRemovido},
                {s("cabecalho authorization=xyz; resto"), s("cabecalho [segredo removido]; resto")},
                {s("Authorization: Basic dXNlcjpwYXNzd29yZA=="), segredoRemovido},
                {s("Authorization: Token 9944b09199c62bcf9418ad846dd0e4bbdfc6ee4b"), segredoRemovido},
                {s("{'Authorization': 'Bearer abc123'}"), s("{'[segredo removido]'}")}},
               {s("authorization required"), s("sem authorization nenhuma"), s("Authorization: Bearer <token>"),
                s("Authorization: Bearer ${TOKEN}")}});

  v.push_back({"credencial Basic",
               re(s(R"(\bbasic[ \t]+([A-Za-z0-9+/]{4,}={0,2})(?![A-Za-z0-9+/=]))")), basico,
               {{s("curl -H 'X: Basic YWxhZGRpbjpvcGVuc2VzYW1l'"), s("curl -H 'X: [segredo removido]'")},
                {s("basic dXNlcjpwYXNz=="), segredoRemovido}},
               {s("Basic authentication failed"), s("basic usage")}});

  v.push_back({"credencial Bearer",
               re(s(R"(\bbearer[ \t]+(?!\[))"
                    R"((?=[A-Za-z0-9._~+/-]*[0-9_~+/-]|[A-Za-z0-9]+\.[A-Za-z0-9]))"
                    R"((?![A-Za-z0-9._~+/-]*=+[^=\s,;"'])[A-Za-z0-9._~+/-]{4,}=*)")),
               inteiro,
               {{s("usando bearer eyJhbGciOi.J9x== fim"), s("usando [segredo removido] fim")},
                {s("header: Bearer ya29_a0AfB-xyz"), s("header: [segredo removido]")}},
               {s("the bearer token expired"), s("Bearer required"), s("token_type=bearer expires_in=3600")}});

  v.push_back({"credencial Token",
               re(s(R"(\btoken[ \t]+(?=[A-Za-z0-9._~+/-]*[0-9])[A-Za-z0-9._~+/-]{16,}=*)")), inteiro,
               {{s("-H 'Token 9944b09199c62bcf9418ad846dd0e4bbdfc6ee4b'"), s("-H '[segredo removido]'")}},
               {s("token expired at 12:00"), s("token 42")}});

  v.push_back({"elemento XML",
               re(s(R"((<((?:[A-Za-z_][\w:.-]*?)?)") + esqDeElemento + palavras + dir +
                  s(R"()(?:\s[^<>]*)?>)(?:<!\[CDATA\[[\s\S]*?\]\]>|[^<])*(</\2[ \t]*>))")),
               [](const QRegularExpressionMatch &m) -> QString { return m.captured(1) + removido + m.captured(3); },
               {{s("<user>ana</user><password>hunter 2</password>"),
                 s("<user>ana</user><password>[removido]</password>")},
                {s(R"(<ns:ApiKey id="1"><![CDATA[k<e>y]]></ns:ApiKey>)"), s(R"(<ns:ApiKey id="1">[removido]</ns:ApiKey>)")}},
               {s("<tokens>12</tokens>"), s("<senhaForte/>")}});

  v.push_back({"opção de linha de comando",
               re(s(R"((--[A-Za-z0-9_-]*?)") + esq +
                  s(R"((?:token|password|passwd|passphrase|api[_-]?key|apikey|secret|access[_-]?key|private[_-]?key))") +
                  s("(?!-") + meta + s("(?![A-Za-z0-9]))") +
                  s(R"((?:-[A-Za-z0-9-]*)?(?![A-Za-z0-9_]))(?:[ \t]*=[ \t]*|[ \t]+)(?!-)(?!\[))") +
                  s(R"((?:"(?:[^"\\\r\n]|\\.)*"|'[^'\r\n]*'|[^\s"'\\]+))")),
               grupoERemovido,
               {{s("gh auth login --token ghx123 --host h"), s("gh auth login --token[removido] --host h")},
                {s("mysql --password='a b;c' -u root"), s("mysql --password[removido] -u root")},
                {s("tool --api-key=k3y --v"), s("tool --api-key[removido] --v")}},
               {s("docker login --password-stdin --username ana"), s("--tokens 5"),
                s("aws secretsmanager get-secret-value --secret-id prod/db")}});

  v.push_back({"parâmetro de endereço",
               re(s(R"(([?&;](?:[\w.%-]*?)") + esq + palavras + dir +
                  s(R"(|key|sig|code|auth|pass|pwd)=)(?!\[)[^&#\s"'<>\\]+)")),
               [](const QRegularExpressionMatch &m) -> QString { return m.captured(1) + removido; },
               {{s("https://x.io/cb?code=4%2F0Ad&state=s1"), s("https://x.io/cb?code=[removido]&state=s1")},
                {s("url?access_token=abc&user=ana"), s("url?access_token=[removido]&user=ana")},
                {s("GET /v1/m?key=AIzaSy-curta&alt=json"), s("GET /v1/m?key=[removido]&alt=json")},
                {s(R"({"url":"https://s3/x?X-Amz-Signature=fe5f80&X-Amz-Security-Token=IQoJ"})"),
                 s(R"({"url":"https://s3/x?X-Amz-Signature=[removido]&X-Amz-Security-Token=[removido]"})")}},
               {s("https://x.io/busca?q=token&tokens=5")}});

  v.push_back({"usuário e senha num endereço",
               re(s(R"(\b([a-z][a-z0-9+.-]*://[^\s:@/"'<>]*:)[^@\s"'<>/]+@)")), grupoERemovido,
               {{s("https://ana:pw%40x@host.com/p"), s("https://ana:[removido]host.com/p")},
                {s("postgres://app:s3nh@db:5432/x"), s("postgres://app:[removido]db:5432/x")},
                {s("redis://:s3nh4F0rt3@cache:6379/0"), s("redis://:[removido]cache:6379/0")}},
               {s("https://host.com:8080/p"), s("ssh git@github.com")}});

  v.push_back({"atribuição de chave, senha ou token",
               re(s("(") + esq + s(R"((?:api[ _-]?key(?:[ \t]+provided)?|[A-Za-z0-9]+[_-](?:pass|pwd)|pgpassword|)") +
                  listaDePalavras + s(")") + dir +
                  s(R"(['"]?)[ \t]*(?::=|=>|\?=|\+=|:|=)[ \t]*(?![:=]))") + valor),
               grupoERemovido,
               {{s("api_key=abc123"), s("api_key[removido]")},
                {s("API-KEY: zzz, outro"), s("API-KEY[removido], outro")},
                {s("senha = hunter2"), s("senha[removido]")},
                {s(R"(apiKey := "sk live; 9")"), s("apiKey[removido]")},
                {s("'password' => 'a, b'"), s("'password'[removido]")},
                {s("TOKEN ?= t0k3n"), s("TOKEN[removido]")},
                {s("client_secret: \"x y\" fim"), s("client_secret[removido] fim")},
                {s(R"("erro: password=hunter2")"), s(R"("erro: password[removido]")")},
                {s(R"(\"msg\":\"token=abc\"")"), s(R"(\"msg\":\"token[removido]\"")")},
                {s("Incorrect API key provided: abc123. See docs"), s("Incorrect API key provided[removido]. See docs")},
                {s("secret=a.b.c."), s("secret[removido].")},
                {s("DB_PASS=Zk8vQ2rLx9w"), s("DB_PASS[removido]")},
                {s("PGPASSWORD=Qw3rTy9zXc psql"), s("PGPASSWORD[removido] psql")}},
               {s("io.jsonwebtoken:jjwt"), s("open /etc/app/token: permission denied"),
                s("token.json: no such file"), s("tokens: 12"), s("Forgot password? Try again"),
                s("std::token::parse"), s("token_id=42 token_type=bearer"), s("passwordLength: 12"),
                s("api_key=YOUR_API_KEY"), s("token: ${GITHUB_TOKEN}"), s("password: ********"),
                s("secret = process.env.WEBHOOK_SECRET"), s("const token = getToken();"), s("token: null")}});

  v.push_back({"chave de nuvem (AWS, Google)",
               re(s(R"((?<![A-Z0-9])(?:AKIA|ASIA|ABIA|ACCA|AGPA|AIDA|AIPA|ANPA|ANVA|AROA|APKA)[A-Z0-9]{16}(?![A-Z0-9])|)"
                    R"((?<![\w-])(?:AIza[0-9A-Za-z_-]{30,}|ya29\.[0-9A-Za-z_-]{20,}|GOCSPX-[0-9A-Za-z_-]{20,})|)"
                    R"((?<![\w/])1//0[0-9A-Za-z_-]{40,}|(?<![\w-])LTAI[A-Za-z0-9]{12,20}(?![\w-]))"),
                  true),
               token,
               {{s("id AKIAIOSFODNN7EXAMPLE ok"), s("id [segredo removido] ok")},
                {s("AIzaSyA1234567890abcdefghijklmnopqrstu"), segredoRemovido},
                {s(R"({"k":"ya29.a0AfB_byC1234567890abcdef"})"), s(R"({"k":"[segredo removido]"})")},
                {s("refresh 1//0gOqg6YYZYn9ZhyiA4uoRgnatmUdjAWtGSU8po-799Nks fim"), s("refresh [segredo removido] fim")}},
               {s("AKIA-docs"), s("XAKIAIOSFODNN7EXAMPLE1"), s("AKIAXXXXXXXXXXXXXXXX")}});

  v.push_back({"token de servidor Git",
               re(s(R"((?<![\w-])(?:gh[pousr]_[A-Za-z0-9]{20,}|github_pat_[A-Za-z0-9_]{20,}|)"
                    R"(gl(?:pat|ptt|dt|rt|soat|cbt|ft|imt|oas|agent|ffct)-[A-Za-z0-9_-]{20,}|GR1348941[A-Za-z0-9_-]{20,}|)"
                    R"(ATBB[A-Za-z0-9_=.-]{20,}|)"
                    R"(ATATT3[A-Za-z0-9_=-]{20,}))"),
                  true),
               token,
               {{s("ghp_0123456789abcdefghijABCDEFGHIJ"), segredoRemovido},
                {s("clone https://x:github_pat_11ABC0123456789_abcdefghij@github.com"),
                 s("clone https://x:[removido]github.com")},
                {s("?private_token=glpat-AbCdEf0123456789xyzW"), s("?private_token=[removido]")},
                {s("falhou: glpat-AbCdEf0123456789xyzW."), s("falhou: [segredo removido].")}},
               {s("ghp_config.json"), s("gh_pages"), s("ghp_XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX")}});

  v.push_back({"token de registro de pacotes",
               re(s(R"((?<![\w-])(?:npm_[A-Za-z0-9]{36}|pypi-[A-Za-z0-9_-]{50,}|rubygems_[a-f0-9]{48}|)"
                    R"(oy2[a-z0-9]{43}|dckr_pat_[A-Za-z0-9_-]{20,}|cio[A-Za-z0-9]{32})(?![\w-]))"),
                  true),
               token,
               {{s("//registry.npmjs.org/:_authToken=npm_abcdefghijklmnopqrstuvwxyz0123456789"),
                 s("//registry.npmjs.org/:_authToken[removido]")},
                {s("npm_abcdefghijklmnopqrstuvwxyz0123456789"), segredoRemovido},
                {s("pypi-AgEIcHlwaS5vcmcCJGE0ZjI5YjBjLTQ1YzItNGQ5Ni1hZGQyLWY3YzZkNzI4"), segredoRemovido},
                {s("dckr_pat_2b3e36beeb386dfdaacb9b46004"), segredoRemovido}},
               {s("npm_config_cache"), s("npm_modules.tar")}});

  v.push_back({"chave de pagamento",
               re(s(R"((?<![\w-])(?:(?:sk|rk)_(?:live|test)_[A-Za-z0-9]{10,}|whsec_[A-Za-z0-9]{20,}|)"
                    R"(sq0(?:atp|csp)-[0-9A-Za-z_-]{20,}))"),
                  true),
               token,
               {{s("Invalid API Key provided: sk_live_51H8abcdEFGH1234"), s("Invalid API Key provided[removido]")},
                {s("chave rk_live_51H8abcdEFGH1234 usada"), s("chave [segredo removido] usada")},
                {s(R"({"v":"sk_test_4eC39HqLyjWDarjtT1zdp7dc"})"), s(R"({"v":"[segredo removido]"})")}},
               {s("sk_live_mode"), s("task_live_update")}});

  v.push_back({"chave de serviço de modelos",
               re(s(R"((?<![\w-])(?:hf_[A-Za-z0-9]{30,}|api_org_[A-Za-z0-9]{30,}|r8_[A-Za-z0-9]{30,}|)"
                    R"(gsk_[A-Za-z0-9]{40,}|xai-[A-Za-z0-9]{40,}|pplx-[A-Za-z0-9]{40,}|)"
                    R"(sk-(?=[A-Za-z0-9_-]*[0-9])[A-Za-z0-9][A-Za-z0-9_-]{19,}))"),
                  true),
               token,
               {{s("chave sk-ant-api03-AbCdEfGhIjKlMnOp no texto"), s("chave [segredo removido] no texto")},
                {s("sk-proj-0123456789abcdefXYZ"), segredoRemovido},
                {s("HF_TOKEN hf_AbCdEfGhIjKlMnOpQrStUvWxYz012345"), s("HF_TOKEN [segredo removido]")},
                {s("r8_AbCdEfGhIjKlMnOpQrStUvWxYz012345 ok"), s("[segredo removido] ok")}},
               {s("task-force-without-any-key-here"), s("sk-learn-tutorial-notebook.ipynb"),
                s("hf_hub_download")}});

  v.push_back({"webhook e token de bot de conversa",
               re(s(R"(https://hooks\.slack\.com/(?:services|workflows|triggers)/[A-Za-z0-9_/-]+|)"
                    R"(https://(?:ptb\.|canary\.)?discord(?:app)?\.com/api/webhooks/[0-9]+/[A-Za-z0-9_-]+|)"
                    R"(https://[A-Za-z0-9-]+\.webhook\.office\.com/[^\s"'<>]+|)"
                    R"((?<![\w-])xox[abposr]-[A-Za-z0-9-]{10,}|(?<![\w-])xapp-[0-9]-[A-Za-z0-9-]{10,}|)"
                    R"((?<![0-9:])[0-9]{8,10}:AA[A-Za-z0-9_-]{33}(?![\w-])|)"
                    R"((?<![\w-])[MNO][A-Za-z0-9_-]{23,27}\.[A-Za-z0-9_-]{6}\.[A-Za-z0-9_-]{27,}(?![\w-]))"),
                  true),
               urlOuToken,
               {{s("slack xoxb-1234567890-abcdef"), s("slack [segredo removido]")},
                {s("POST https://hooks.slack.com/services/T000/B000/XXXXabc falhou"), s("POST [segredo removido] falhou")},
                {s("https://discord.com/api/webhooks/1234567/AbC-dEf_123"), segredoRemovido},
                {s("https://api.telegram.org/bot123456789:AAHdqTcvCH1vGWJxfSeofSAs0K5PALDsaw9/getMe"),
                 s("https://api.telegram.org/bot[segredo removido]/getMe")},
                {s("bot MTA4NjQ3MjE0MjM5NjQ4MzU4Mg.GhXYZa.abcdefghijklmnopqrstuvwxyz01234"),
                 s("bot [segredo removido]")}},
               {s("https://slack.com/help"), s("12:30 AAbb")}});

  v.push_back({"outros serviços (e-mail, lojas, nuvem)",
               re(s(R"((?<![\w-])(?:SG\.[A-Za-z0-9_-]{20,}\.[A-Za-z0-9_-]{20,}|key-[0-9a-z]{32}|)"
                    R"(shp(?:at|ca|pa|ss)_[a-fA-F0-9]{32}|do[opr]_v1_[a-f0-9]{64}|dapi[a-f0-9]{32}|)"
                    R"(lin_api_[A-Za-z0-9]{40}|ntn_[A-Za-z0-9]{40,}|PMAK-[a-f0-9]{24}-[a-f0-9]{34}|)"
                    R"(glsa_[A-Za-z0-9]{32}_[a-f0-9]{8})(?![\w-]))"),
                  true),
               token,
               {{s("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"), segredoRemovido},
                {s("mailgun key-3ax6xnjp29jd6fds4gc373sgvjxteol0"), s("mailgun [segredo removido]")},
                {s("shpat_0123456789abcdef0123456789abcdef"), segredoRemovido}},
               {s("key-value store"), s("SG.main")}});
  v.push_back({"mais serviços (infraestrutura, observabilidade, hospedagem)",
               re(s(R"((?<![\w.-])(?:SK[0-9a-fA-F]{32}|[0-9a-f]{32}-us[0-9]{1,2}|secret_[A-Za-z0-9]{43}|)"
                    R"(glc_[A-Za-z0-9+/]{32,}={0,2}|AGE-SECRET-KEY-1[0-9A-Z]{58}|HRKU-[A-Za-z0-9_-]{60}|)"
                    R"(dp\.(?:pt|st|sa|ct|scim|audit)\.[A-Za-z0-9]{40,}|pul-[a-f0-9]{40}|hv[sbr]\.[A-Za-z0-9_-]{24,}|)"
                    R"([A-Za-z0-9]{14}\.atlasv1\.[A-Za-z0-9_=-]{60,}|sntry[us]_[A-Za-z0-9_=+/-]{40,}|)"
                    R"(NRAK-[A-Z0-9]{27}|NRJS-[a-f0-9]{19}|NRII-[A-Za-z0-9_-]{32}|dt0c01\.[A-Z0-9]{24}\.[A-Z0-9]{64}|)"
                    R"(EAA[A-Za-z0-9_-]{56,}|fm[12][ar]?_[A-Za-z0-9+/]{40,}={0,2}|sbp_[a-f0-9]{40}|)"
                    R"(sb_secret_[A-Za-z0-9_-]{20,}|nfp_[A-Za-z0-9]{40}|xkeysib-[a-f0-9]{64}-[A-Za-z0-9]{16}|)"
                    R"(sk\.eyJ[A-Za-z0-9_-]{20,}\.[A-Za-z0-9_-]{10,}|fio-u-[A-Za-z0-9_=-]{64}|tfp_[A-Za-z0-9_.=-]{40,}|)"
                    R"(aio_[A-Za-z0-9]{28}|[A-Za-z0-9_~.]{3}[0-9]Q~[A-Za-z0-9_~.-]{31,34})(?![\w-]))"),
                  true),
               token,
               {{s("twilio SKdcad6ba2b0aee0ca923732881584d8c4 ok"), s("twilio [segredo removido] ok")},
                {s("vault hvs.ZEM9YpvujA_C5Q52ryFlwRlOEVHzc0X0AWIRh_JUqBl ok"), s("vault [segredo removido] ok")},
                {s("NRAK-UU3XF6MZKP0EC498UK1GEQFNG05"), segredoRemovido},
                {s(R"({"k":"sbp_38cb8cb4ba2e751989a01749ddb14f71010b93b7"})"), s(R"({"k":"[segredo removido]"})")}},
               {s("secret_name=prod-db"), s("SKU-1234"), s("dp.pt.curto"),
                s("md5 d41d8cd98f00b204e9800998ecf8427e arquivo")}});

  v.push_back({"usuário e senha na linha de comando",
               re(s(R"(((?:^|\s)(?:-u|--user)(?:[ \t]+|=)['"]?[^\s:'"@]+:)(?![0-9]+(?:['"\s]|$))[^\s'"]+)")),
               grupoERemovido,
               {{s("curl -u admin:Zk8vQ2rLx9w https://x"), s("curl -u admin:[removido] https://x")}},
               {s("docker run -u 1000:1000 imagem"), s("mysql -u root")}});

  v.push_back({"cabeçalho Cookie",
               re(s(R"(\b((?:set-)?cookie[ \t]*:[ \t]*)(?=[^\r\n]*=)(?!\[)[^\r\n]+)")), grupoERemovido,
               {{s("Cookie: sessionid=8f3kQ2vLx9mZ; csrftoken=x"), s("Cookie: [removido]")},
                {s("Set-Cookie: session=Qw3rTy9zXcVb77; Path=/"), s("Set-Cookie: [removido]")}},
               {s("cookie: sem valor"), s("a cookie policy")}});

  v.push_back({"chave e valor em atributos XML",
               re(s(R"((\bkey[ \t]*=[ \t]*(["'])[^"'\r\n]*?(?:api[_-]?key|password|passwd|secret|token|senha)[^"'\r\n]*\2)"
                    R"([ \t]+value[ \t]*=[ \t]*(["']))(?!\[)[^"'\r\n]+)")),
               grupoERemovido,
               {{s(R"(<add key="ApiKey" value="Zk8vQ2rLx9wQw3" />)"), s(R"(<add key="ApiKey" value="[removido]" />)")}},
               {s(R"(<add key="Tema" value="escuro" />)")}});
  return v;
}

} // namespace

const std::vector<Regra> &regras() {
  // Never destroyed: the log's worker may still scrub a line while the
  // program's exit handlers run.
  static const std::vector<Regra> &r = *new std::vector<Regra>(montar());
  return r;
}

QString limpar(const QString &texto) {
  QString s = texto;
  for (const Regra &r : regras()) s = substituirTodos(s, r.expressao, r.troca);
  return s;
}

} // namespace segredos
