/*
 * Checks how a message, with its parts, sources, actions and task run, is read from and written to
 * a database row and JSON. Reading is lenient: damaged columns turn into defaults or plain text,
 * and only the two ids are demanded. Writing is exact, so key order and filled-in defaults are
 * compared as whole strings. The thread through the tests is that what was written reads back as
 * an equal value, and the helpers build minimal rows and make values comparable as text.
 */
#include "data/registros/message.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Starts from the two columns fromRow cannot do without, so a test names only the columns it is
// about.
Linha linhaMinima(std::initializer_list<Linha::Coluna> extra = {}) {
  Linha l{{u"id"_s, u"m1"_s}, {u"conversation_id"_s, u"c1"_s}};
  for (const auto &c : extra) l.por(c.first, c.second);
  return l;
}

// Gives a missing column, a null and a number different spellings (<ausente>, NULL, int:0), so a
// comparison cannot confuse them. Both string types are read as text, which keeps the checks
// independent of the one a column holds. What is left is reported as "real" without its number.
QString texto(const ValorDaColuna *v) {
  if (!v) return u"<ausente>"_s;
  if (const auto *s = std::get_if<QString>(v)) return *s;
  if (const auto *u = std::get_if<std::string>(v)) return QString::fromStdString(*u);
  if (const auto *i = std::get_if<qint64>(v)) return u"int:"_s + QString::number(*i);
  if (std::holds_alternative<std::monostate>(*v)) return u"NULL"_s;
  return u"real"_s;
}

ContentPart parteDe(const char *j) { return ContentPart::fromJson(Json::parse(j)); }
std::string jsonDe(const ContentPart &p) { return json::texto(p.toJson()); }

} // namespace

TEST(Message, LinhaSemColunasOpcionaisTomaOsPadroes) {
  const Message m = Message::fromRow(linhaMinima());
  EXPECT_EQ(m.role, u"user"_s);
  EXPECT_EQ(m.status, u"completed"_s);
  EXPECT_EQ(m.model, QString());
  EXPECT_EQ(m.reasoning, QString());
  EXPECT_EQ(m.syncState, u"local"_s);
  EXPECT_TRUE(m.parts.isEmpty());
  // An optional that holds 0 would count as true here, so this also proves that an absent token
  // count stays unknown instead of turning into zero tokens.
  EXPECT_FALSE(m.parentId || m.error || m.tokensIn || m.tokensOut || m.duracaoMs || m.execucao);
  EXPECT_FALSE(m.compacted);
  EXPECT_EQ(m.createdAt, 0);
  EXPECT_EQ(m.updatedAt, 0);
}

TEST(Message, LinhaDanificadaNuncaFalha) {
  // Each row brings its own check, because the fields worth looking at differ. A failing ASSERT
  // leaves only that lambda, so the loop still runs the remaining cases.
  struct Caso {
    const char *nome;
    Linha linha;
    std::function<void(const Message &)> confere;
  };
  // Content that is not a list of objects is kept, not dropped: the whole column becomes one text
  // part. A single bad element is enough. In [{"type":"text","text":"a"},5] the 5 turns the entire
  // raw string into the text, and the valid part beside it is not read on its own.
  const Caso casos[] = {
      {"conteudo em texto puro", linhaMinima({{u"content_json"_s, u"olá, sem JSON"_s}}),
       [](const Message &m) {
         ASSERT_EQ(m.parts.size(), 1);
         EXPECT_EQ(m.parts[0].type, u"text"_s);
         EXPECT_EQ(m.parts[0].texto, u"olá, sem JSON"_s);
       }},
      {"lista com elemento que nao e objeto", linhaMinima({{u"content_json"_s, uR"([{"type":"text","text":"a"},5])"_s}}),
       [](const Message &m) {
         ASSERT_EQ(m.parts.size(), 1);
         EXPECT_EQ(m.parts[0].texto, uR"([{"type":"text","text":"a"},5])"_s);
       }},
      {"objeto em vez de lista", linhaMinima({{u"content_json"_s, uR"({"type":"text"})"_s}}),
       [](const Message &m) { EXPECT_EQ(m.parts[0].texto, uR"({"type":"text"})"_s); }},
      {"conteudo nulo", linhaMinima({{u"content_json"_s, {}}}),
       [](const Message &m) { EXPECT_TRUE(m.parts.isEmpty()); }},
      {"fontes e acoes ilegiveis", linhaMinima({{u"sources_json"_s, u"{quebrado"_s}, {u"acoes_json"_s, u"{\"a\":1}"_s}}),
       [](const Message &m) {
         // Sources and actions have no text fallback: broken JSON, or an object where a list
         // belongs, gives an empty list.
         EXPECT_TRUE(m.sources.isEmpty());
         EXPECT_TRUE(m.acoes.isEmpty());
       }},
      {"elementos de fontes fora de forma sao pulados",
       linhaMinima({{u"sources_json"_s, uR"([1,{"url":"https://a"},"x",null])"_s}, {u"acoes_json"_s, u"  "_s}}),
       [](const Message &m) {
         // Here only the misshapen elements go, unlike in the content column. Of 1, the object,
         // "x" and null, the object stays and its url is read as the link.
         ASSERT_EQ(m.sources.size(), 1);
         EXPECT_EQ(m.sources[0].link, u"https://a"_s);
         EXPECT_TRUE(m.acoes.isEmpty());
       }},
      {"execucao em branco", linhaMinima({{u"execucao_json"_s, u"   "_s}}),
       [](const Message &m) { EXPECT_FALSE(m.execucao); }},
      {"execucao lista", linhaMinima({{u"execucao_json"_s, u"[]"_s}}),
       [](const Message &m) { EXPECT_FALSE(m.execucao); }},
      {"compacted 2", linhaMinima({{u"compacted"_s, qint64(2)}}), [](const Message &m) { EXPECT_FALSE(m.compacted); }},
      {"compacted 1", linhaMinima({{u"compacted"_s, qint64(1)}}), [](const Message &m) { EXPECT_TRUE(m.compacted); }},
      {"duracao real", linhaMinima({{u"duracao_ms"_s, 1234.9}, {u"tokens_in"_s, u"muitos"_s}}),
       [](const Message &m) {
         // A real number is cut, not rounded, so 1234.9 gives 1234. Words in a number column leave
         // the field empty instead of 0.
         EXPECT_EQ(m.duracaoMs, 1234);
         EXPECT_FALSE(m.tokensIn);
       }},
  };
  for (const auto &c : casos) {
    // Puts the case name into failure messages, since the checks themselves sit in lambdas far
    // from this loop.
    SCOPED_TRACE(c.nome);
    c.confere(Message::fromRow(c.linha));
  }
}

TEST(Message, SemIdOuConversaNaoLe) {
  // The ids have no fallback: missing, null or of another type, they throw. The number 3 is not
  // turned into "3".
  EXPECT_THROW(Message::fromRow(Linha{{u"conversation_id"_s, u"c"_s}}), ErroDeTipo);
  EXPECT_THROW(Message::fromRow(Linha{{u"id"_s, qint64(3)}, {u"conversation_id"_s, u"c"_s}}), ErroDeTipo);
  EXPECT_THROW(Message::fromRow(Linha{{u"id"_s, u"m"_s}, {u"conversation_id"_s, {}}}), ErroDeTipo);
}

TEST(Message, LinhaMinimaEscritaENulos) {
  Message m{.id = u"m1"_s, .conversationId = u"c1"_s, .role = u"assistant"_s, .createdAt = 10, .updatedAt = 11};
  const Linha l = m.toRow();
  // The joined names fix the order of the columns as well as the set, so a column added to toRow
  // or moved within it has to be changed here too.
  EXPECT_EQ(l.nomes().join(u','),
            u"id,conversation_id,parent_id,role,content_json,reasoning,status,model,error,tokens_in,tokens_out,"
            "sources_json,acoes_json,execucao_json,compacted,duracao_ms,created_at,updated_at,sync_state"_s);
  // No parts are written as an empty list, while no sources, no actions and no task run are
  // written as null. Both spellings read back as empty.
  EXPECT_EQ(texto(l.valor(u"content_json")), u"[]"_s);
  EXPECT_EQ(texto(l.valor(u"sources_json")), u"NULL"_s);
  EXPECT_EQ(texto(l.valor(u"acoes_json")), u"NULL"_s);
  EXPECT_EQ(texto(l.valor(u"execucao_json")), u"NULL"_s);
  EXPECT_EQ(texto(l.valor(u"parent_id")), u"NULL"_s);
  EXPECT_EQ(texto(l.valor(u"compacted")), u"int:0"_s);
  // Written as 1, which reads back as true; the damaged-row cases show that 2 does not.
  m.compacted = true;
  EXPECT_EQ(texto(m.toRow().valor(u"compacted")), u"int:1"_s);
}

TEST(Message, IdaEVoltaPelaLinhaEPeloCanal) {
  ExecucaoDaTarefa e;
  e.etapa = u"executando"_s;
  e.pedido = u"corrigir"_s;
  // The columns that have a default get another value here. A field forgotten in toRow or fromRow
  // would therefore come back as its default and break the equality at the end.
  Message m{
      .id = u"m1"_s,
      .conversationId = u"c1"_s,
      .parentId = u"m0"_s,
      .role = u"assistant"_s,
      .parts = {ContentPart::text(u"Olá 😀"_s), parteDe(R"({"type":"image","path":"/i.png","cloud_id":"k"})"),
                parteDe(R"({"type":"doc","path":"/d.pdf","tamanho":12})"),
                ContentPart::responseFeedback(u"down"_s, u" ruim "_s)},
      .reasoning = u"pensei"_s,
      .status = u"failed"_s,
      .model = u"m-x"_s,
      .error = u"falhou"_s,
      .tokensIn = 5,
      .tokensOut = 7,
      .sources = {WebSource{.title = u"T"_s, .link = u"https://t"_s}},
      .acoes = {AcaoDaIa{.ferramenta = u"ler"_s, .rotulo = u"Lendo"_s, .aposTexto = 3}},
      .execucao = e,
      .compacted = true,
      .duracaoMs = 900,
      .createdAt = 100,
      .updatedAt = 200,
      .syncState = u"synced"_s,
  };
  const Linha l = m.toRow();
  // Some of these values were not in the input. The image gets a mime type, and its storage is
  // "cloud" because it has a cloud_id; the document gets a mime type, a name and lido false.
  // Feedback is JSON inside the text field, hence the escaped quotes, and its reason " ruim " is
  // trimmed.
  EXPECT_EQ(texto(l.valor(u"content_json")),
            uR"([{"type":"text","text":"Olá 😀","storage":"local"},)"
            uR"({"type":"image","path":"/i.png","mime":"image/jpeg","cloud_id":"k","storage":"cloud"},)"
            uR"({"type":"doc","path":"/d.pdf","mime":"application/octet-stream","storage":"local","nome":"documento","tamanho":12,"lido":false},)"
            uR"({"type":"response_feedback","text":"{\"rating\":\"down\",\"reason\":\"ruim\"}","storage":"local"}])"_s);
  EXPECT_EQ(texto(l.valor(u"sources_json")), uR"([{"title":"T","link":"https://t","snippet":""}])"_s);
  EXPECT_EQ(texto(l.valor(u"acoes_json")), uR"([{"ferramenta":"ler","rotulo":"Lendo","ok":true,"apos_texto":3}])"_s);
  EXPECT_EQ(texto(l.valor(u"execucao_json")),
            uR"({"etapa":"executando","pedido":"corrigir","criterios":[],"evidencias":[],"pendencias":[],)"
            uR"("exige_acao":true,"exige_alteracao":false,"exige_verificacao":false,"atualizada_em":0})"_s);
  EXPECT_EQ(Message::fromRow(l), m);
  // The window channel carries the same row as a JSON object.
  EXPECT_EQ(Message::fromRow(Linha::deJson(Json::parse(json::texto(l.paraJson())))), m);
}

// A long text is written straight from UTF-16; the row must still read as
// the JSON writer spells it, escapes, accents and split pairs included.
TEST(Message, TextoLongoGravadoComoOEscritorDeJson) {
  // The sentence has 34 UTF-16 units, so 600 of them make 20400, more than the 16 * 1024 = 16384
  // that the next text is built around.
  const QString base = QString(u"Parágrafo com código `f(x)` e 😀. "_s).repeated(600);
  // With 16383 letters in front, the first half of the emoji is unit 16383 and the second is unit
  // 16384, so a boundary at 16384 falls right between them.
  QString parNoCorte = QString(16 * 1024 - 1, u'a') + u"😀"_s + base;
  QString sozinho = base;
  // A high surrogate with no partner. Index 5000 is two units into a repetition (34 * 147 = 4998),
  // so it lands before an "r" and does not join or split an existing pair.
  sozinho.insert(5000, QChar(0xD83D));
  const std::pair<const char *, QString> casos[] = {
      {"prosa", base},
      {"escapes", base + u"\"aspas\" \\ barra\n\t\r\b\f\x01\x1f\x7f fim"_s + base},
      {"par no limite do bloco", parNoCorte},
      {"surrogate sozinho", sozinho},
  };
  for (const auto &[nome, t] : casos) {
    Message m{.id = u"m"_s, .conversationId = u"c"_s, .role = u"assistant"_s};
    m.parts = {ContentPart::text(t), parteDe(R"({"type":"image","path":"/i.png"})")};
    // The reference takes the plain way: each part becomes a JSON value, and the array is written
    // as a whole.
    Json esperado = Json::array();
    for (const ContentPart &p : m.parts) esperado.push_back(p.toJson());
    const Linha l = m.toRow();
    // Accepts only a std::string: if the column held a QString, get_if would return null and the
    // test would stop here.
    const auto *gravado = std::get_if<std::string>(l.valor(u"content_json"));
    ASSERT_TRUE(gravado) << nome;
    EXPECT_EQ(*gravado, json::texto(esperado)) << nome;
    // The same JSON supplied as a QString column must give the same parts. The two readings are
    // compared with each other and not with m.parts, because UTF-8 has no encoding for a lone
    // surrogate and that text need not come back unchanged.
    EXPECT_EQ(Message::fromRow(l).parts, Message::fromRow(Linha{{u"id"_s, u"m"_s}, {u"conversation_id"_s, u"c"_s},
                                                               {u"content_json"_s, json::qs(json::texto(esperado))}})
                                             .parts)
        << nome;
  }
}

TEST(Message, TextoImagensEDocumentos) {
  Message m{.parts = {ContentPart::text(u"  um"_s), parteDe(R"({"type":"image"})"), ContentPart{},
                      parteDe(R"({"type":"doc"})"), ContentPart::text(u"dois  "_s)}};
  // The image, the document and the empty part add neither text nor extra blank lines, and the
  // outer spaces are gone.
  EXPECT_EQ(m.text(), u"um\n\ndois"_s);
  EXPECT_EQ(m.images().size(), 1);
  EXPECT_EQ(m.docs().size(), 1);
  EXPECT_FALSE(m.naFila());
  m.status = u"queued"_s;
  EXPECT_TRUE(m.naFila());
}

// A part writes only the keys its type uses, in a fixed order: text on an image is dropped, and so
// is cloud_id on a video. An unknown type becomes a text part that keeps its text and loses its
// path.
TEST(ContentPart, LeituraPorTipo) {
  // For a generated video the text field is the id and wins over the one inside motivo: text v1
  // with id "velho" writes id v1 in both. Without text the id comes from motivo (v2), and an
  // unreadable motivo is replaced by one that holds just the id (v3).
  struct Caso {
    const char *entrada;
    const char *escrito;
  };
  // Flags need a real boolean, so "true" and 1 both read as false. Numbers are cut (2.7 gives 2),
  // and the text "12" is not taken as a number, which leaves tamanho at 0. The other way round is
  // allowed: a text of 42 becomes "42".
  const Caso casos[] = {
      {R"({"type":"image","cloud_id":"k"})", R"({"type":"image","mime":"image/jpeg","cloud_id":"k","storage":"cloud"})"},
      {R"({"type":"image","path":"/a","sensitive":"true","remote_index":2.7})",
       R"({"type":"image","path":"/a","mime":"image/jpeg","remote_index":2,"storage":"local"})"},
      {R"({"type":"image","sensitive":true,"storage":"remoto","fonte":"https://g","nome":"g.png","text":"x"})",
       R"({"type":"image","mime":"image/jpeg","sensitive":true,"storage":"remoto","fonte":"https://g","nome":"g.png"})"},
      {R"({"type":"doc","lido":true,"motivo":"lido no servidor","nome":"a.pdf","mime":"application/pdf"})",
       R"({"type":"doc","mime":"application/pdf","storage":"local","nome":"a.pdf","tamanho":0,"lido":true,"motivo":"lido no servidor"})"},
      {R"({"type":"doc","tamanho":"12","lido":1})",
       R"({"type":"doc","mime":"application/octet-stream","storage":"local","nome":"documento","tamanho":0,"lido":false})"},
      {R"({"type":"media_deleted","remote_index":4,"path":"/x"})", R"({"type":"media_deleted","remote_index":4,"storage":"local"})"},
      {R"({"type":"arquivo_remoto"})", R"({"type":"arquivo_remoto","text":"","storage":"remoto","nome":"arquivo","motivo":""})"},
      {R"({"type":"video_gerado","text":"v1","motivo":"{\"estado\":\"pronto\",\"id\":\"velho\"}","path":"/v.mp4","cloud_id":"c"})",
       R"({"type":"video_gerado","text":"v1","path":"/v.mp4","mime":"video/mp4","storage":"local","motivo":"{\"estado\":\"pronto\",\"id\":\"v1\"}"})"},
      {R"({"type":"video_gerado","motivo":"{\"id\":\"v2\"}"})",
       R"({"type":"video_gerado","text":"v2","mime":"video/mp4","storage":"local","motivo":"{\"id\":\"v2\"}"})"},
      {R"({"type":"video_gerado","text":"v3","motivo":"quebrado"})",
       R"({"type":"video_gerado","text":"v3","mime":"video/mp4","storage":"local","motivo":"{\"id\":\"v3\"}"})"},
      {R"({"type":"response_feedback","text":"down"})",
       R"({"type":"response_feedback","text":"{\"rating\":\"down\"}","storage":"local"})"},
      {R"({"type":"response_feedback","text":"{quebrado"})",
       R"({"type":"response_feedback","text":"{\"rating\":\"up\"}","storage":"local"})"},
      {R"({"type":"response_feedback","text":"{\"rating\":\"down\",\"reason\":\"  lento \"}"})",
       R"({"type":"response_feedback","text":"{\"rating\":\"down\",\"reason\":\"lento\"}","storage":"local"})"},
      {R"({"type":"desconhecido","text":"oi","path":"/p"})", R"({"type":"text","text":"oi","storage":"local"})"},
      {R"({"text":42})", R"({"type":"text","text":"42","storage":"local"})"},
      {R"({})", R"({"type":"text","text":"","storage":"local"})"},
  };
  for (const auto &c : casos) {
    SCOPED_TRACE(c.entrada);
    const ContentPart p = parteDe(c.entrada);
    EXPECT_EQ(jsonDe(p), c.escrito);
    // The written form is stable: reading it again gives the same part, so saving a part once more
    // does not alter it.
    EXPECT_EQ(ContentPart::fromJson(p.toJson()), p);
  }
}

TEST(ContentPart, ConstrutoresEDerivados) {
  // An unknown rating falls back to "up", just as unreadable feedback does in the table above, and
  // a blank reason is left out.
  EXPECT_EQ(jsonDe(ContentPart::responseFeedback(u"talvez"_s, u"  "_s)),
            R"({"type":"response_feedback","text":"{\"rating\":\"up\"}","storage":"local"})");
  const ContentPart texto = ContentPart::text(u"a"_s);
  EXPECT_FALSE(texto.lido || texto.sensitive || texto.path || texto.mime || texto.nome);
  EXPECT_EQ(texto.storage, u"local"_s);

  ContentPart img = parteDe(R"({"type":"image","path":"/f","storage":"cloud","cloud_id":""})");
  // The storage word alone is not enough: with "cloud" but an empty key the part does not count as
  // being in the cloud.
  EXPECT_FALSE(img.naNuvem());
  img.cloudId = u"k"_s;
  EXPECT_TRUE(img.naNuvem());
  EXPECT_EQ(img.caminhoDoTexto(), u"/f.txt"_s);
  EXPECT_EQ(img.infoDoVideo(), Json::object());

  // The id is copied into the text field, and the whole object is kept as JSON inside motivo.
  const ContentPart v = ContentPart::videoGerado(Json::parse(R"({"id":"j9","prompt":"mar"})"), u"/v"_s, true);
  EXPECT_EQ(jsonDe(v),
            R"({"type":"video_gerado","text":"j9","path":"/v","mime":"video/mp4","sensitive":true,"storage":"local","motivo":"{\"id\":\"j9\",\"prompt\":\"mar\"}"})");
  EXPECT_EQ(v.infoDoVideo()["prompt"], "mar");
  ContentPart danificado = v;
  // With motivo unreadable only the id survives, rebuilt from the text field; the prompt is gone.
  danificado.motivo = u"???"_s;
  EXPECT_EQ(json::texto(danificado.infoDoVideo()), R"({"id":"j9"})");
}

TEST(Message, AvaliacaoDaResposta) {
  // Filled by hand because responseFeedback writes JSON, so it could not produce the bare word
  // that is tested here.
  ContentPart palavra;
  palavra.type = u"response_feedback"_s;
  palavra.texto = u"down"_s;
  Message m{.parts = {ContentPart::text(u"oi"_s), palavra}};
  EXPECT_EQ(m.avaliacaoResposta(), u"down"_s);
  EXPECT_EQ(m.motivoAvaliacaoResposta(), QString());

  // Neither "meh" nor "{nao" counts as a rating, so the rating comes from the third part. Set
  // directly, the broken text does not become "up" as it would through fromJson.
  ContentPart estranha = palavra;
  estranha.texto = u"meh"_s;
  ContentPart quebrada = palavra;
  quebrada.texto = u"{nao"_s;
  m.parts = {estranha, quebrada, ContentPart::responseFeedback(u"down"_s, u"lento"_s)};
  EXPECT_EQ(m.avaliacaoResposta(), u"down"_s);
  // Only the first rating part holds the reason.
  EXPECT_EQ(m.motivoAvaliacaoResposta(), QString());
  m.parts = {ContentPart::responseFeedback(u"up"_s, u"claro"_s)};
  EXPECT_EQ(m.avaliacaoResposta(), u"up"_s);
  EXPECT_EQ(m.motivoAvaliacaoResposta(), u"claro"_s);
  m.parts = {ContentPart::text(u"x"_s)};
  EXPECT_EQ(m.avaliacaoResposta(), QString());
}

TEST(WebSource, NomesAlternativosEOrdemDeEscrita) {
  // Without a title the link stands in, so a source still has something to display.
  const WebSource so = WebSource::fromJson(Json::parse(R"({"url":"https://a"})"));
  EXPECT_EQ(so.title, u"https://a"_s);
  EXPECT_EQ(so.link, u"https://a"_s);
  // Alternative names (published_date, image, publisher) are accepted when reading, but writing
  // uses one name for each and a fixed order, whatever order came in.
  const WebSource w = WebSource::fromJson(Json::parse(
      R"({"published_date":"2024","image":"https://i","publisher":"P","snippet":"s","link":"https://l","title":"T"})"));
  EXPECT_EQ(json::texto(w.toJson()),
            R"({"title":"T","link":"https://l","snippet":"s","site_name":"P","image_url":"https://i","published_at":"2024"})");
  EXPECT_EQ(WebSource::fromJson(w.toJson()), w);
}

TEST(AcaoDaIa, LeituraEscritaECorte) {
  // The text "false" is not a boolean, so ok keeps its default of true. The tool, the label and ok
  // are written even when empty or default, the other keys only when present.
  const AcaoDaIa a = AcaoDaIa::fromJson(Json::parse(R"({"ok":"false","apos_texto":12.9,"saida":"s"})"));
  EXPECT_TRUE(a.ok);
  EXPECT_EQ(a.aposTexto, 12);
  EXPECT_EQ(json::texto(a.toJson()), R"({"ferramenta":"","rotulo":"","ok":true,"saida":"s","apos_texto":12})");
  const AcaoDaIa b = AcaoDaIa::fromJson(Json::parse(R"({"ferramenta":"f","ok":false,"diff":"d","detalhe":"x"})"));
  EXPECT_FALSE(b.ok);
  EXPECT_FALSE(b.aposTexto);
  EXPECT_EQ(json::texto(b.toJson()), R"({"ferramenta":"f","rotulo":"","detalhe":"x","ok":false,"diff":"d"})");

  const QString exato(2000, u'a');
  // Exactly 2000 units pass unchanged; the 2001st brings the cut and the marker.
  EXPECT_EQ(AcaoDaIa::cortar(exato), exato);
  EXPECT_EQ(AcaoDaIa::cortar(exato + u"b"), exato + u"\n[...]");
  // The cut never splits a surrogate pair.
  const QString par = QString(1999, u'a') + u"😀";
  // 1999 letters and the two units of the emoji make 2001, so a cut at 2000 would leave half a
  // pair; it steps back to 1999.
  EXPECT_EQ(AcaoDaIa::cortar(par), QString(1999, u'a') + u"\n[...]");
  // The colour code is removed before measuring, so its five units cost no text. The line break at
  // the end still counts, which is why the marker appears although no letter was lost.
  EXPECT_EQ(AcaoDaIa::cortar(QString(QChar(0x1B)) + u"[32m" + exato + u"\r\n"), exato + u"\n[...]");
}
