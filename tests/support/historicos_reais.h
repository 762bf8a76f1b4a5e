#pragma once

// The vendors' own coding tools (Claude Code, OpenAI Codex, Gemini CLI, Qwen
// Code; npm, installed by scripts/setup in tools/clis/npm) run in a home folder of
// the test's own against the model stand-in: each writes its real chat
// history there, with no account and no network. A target that includes
// this links vexora_tools_modelos and names the npm folder with
// vexora_caminho_do_teste(<target> VEXORA_CLIS .../tools/clis/npm).

#include "data/base/espera_de_processo.h"
#include "tools/modelos/servidor_de_modelos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

class HistoricosReais {
public:
  using Json = modelos::Json;

  // `npm`: the tools' lock folder; `home`: the home folder they write in.
  HistoricosReais(QString npm, QString home) : _npm(std::move(npm)), _home(std::move(home)) {
    _modelos.iniciar();
  }

  bool instaladas() const {
    for (const char *f : {"claude", "codex", "gemini"})
      if (!QFileInfo(programa(f)).isExecutable()) return false;
    return !QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty();
  }

  // One turn of the tool `fonte` ("claude-code", "codex" or "gemini-cli")
  // run in the folder `projeto` of the home: the person asks `pergunta`, the
  // stand-in answers `resposta`; `continuar` resumes the tool's last
  // session there. False when the tool failed; `saida` then tells why.
  QCoro::Task<bool> turno(QString fonte, QString pergunta, QString resposta, bool continuar = false,
                          QString projeto = QStringLiteral("obra")) {
    const QString pasta = QDir(_home).filePath(projeto);
    QDir().mkpath(pasta);
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    env.insert(QStringLiteral("HOME"), _home);
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    QString exe;
    QStringList args;
    const std::string texto = resposta.toStdString();
    if (fonte == u"claude-code") {
      _modelos.definirPadrao(QStringLiteral("anthropic"), respostaAnthropic(texto));
      env.insert(QStringLiteral("ANTHROPIC_BASE_URL"), _modelos.url());
      env.insert(QStringLiteral("ANTHROPIC_API_KEY"), QStringLiteral("sk-teste"));
      env.insert(QStringLiteral("CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC"), QStringLiteral("1"));
      env.insert(QStringLiteral("DISABLE_AUTOUPDATER"), QStringLiteral("1"));
      exe = programa("claude");
      args << QStringLiteral("-p") << pergunta;
      if (continuar) args << QStringLiteral("--continue");
    } else if (fonte == u"codex") {
      _modelos.definirPadrao(QStringLiteral("responses"), respostaResponses(texto));
      const QString codex = QDir(_home).filePath(QStringLiteral(".codex"));
      escrever(QDir(codex).filePath(QStringLiteral("config.toml")),
               "model = \"modelo-teste\"\nmodel_provider = \"falso\"\n\n[model_providers.falso]\n"
               "name = \"Falso\"\nbase_url = \"" + _modelos.urlV1().toUtf8() +
                   "\"\nwire_api = \"responses\"\nenv_key = \"FALSO_API_KEY\"\n");
      env.insert(QStringLiteral("CODEX_HOME"), codex);
      env.insert(QStringLiteral("FALSO_API_KEY"), QStringLiteral("sk-teste"));
      exe = programa("codex");
      args << QStringLiteral("exec") << QStringLiteral("--skip-git-repo-check");
      if (continuar) args << QStringLiteral("resume") << QStringLiteral("--last");
      args << pergunta;
    } else {
      _modelos.definirPadrao(QStringLiteral("gemini"), respostaGemini(texto));
      // The model router's classifier asks first, without streaming.
      _modelos.definirPadrao(
          QStringLiteral("gemini_inteira"),
          modelos::Roteiro::json(200, pedacoGemini(R"({"complexity_reasoning":"simples","complexity_score":1})")));
      escrever(QDir(_home).filePath(QStringLiteral(".gemini/settings.json")),
               R"({"security":{"auth":{"selectedType":"gemini-api-key"}}})");
      env.insert(QStringLiteral("GOOGLE_GEMINI_BASE_URL"), _modelos.url());
      env.insert(QStringLiteral("GEMINI_API_KEY"), QStringLiteral("chave-teste"));
      env.insert(QStringLiteral("GEMINI_CLI_TRUST_WORKSPACE"), QStringLiteral("true"));
      exe = programa("gemini");
      args << QStringLiteral("-p") << pergunta;
      if (continuar) args << QStringLiteral("--resume") << QStringLiteral("latest");
    }
    ProcessoFilho p(new QProcess);
    p->setProcessEnvironment(env);
    p->setWorkingDirectory(pasta);
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->setStandardInputFile(QProcess::nullDevice());
    p->start(exe, args);
    const bool iniciou = co_await processoIniciado(p.get(), 10000);
    bool terminou = false;
    if (iniciou) terminou = co_await processoTerminado(p.get(), 120000);
    saida = QString::fromUtf8(p->readAll());
    co_return terminou && p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0 &&
        saida.contains(resposta);
  }

  const modelos::ServidorDeModelos &modelos() const { return _modelos; }
  QString saida;

  // The stand-in's answer of one text on the Anthropic route.
  static modelos::Roteiro respostaAnthropic(const std::string &texto, const std::string &modelo = "claude-teste") {
    const Json uso = {{"input_tokens", 5}, {"output_tokens", 4}};
    return modelos::Roteiro::eventos(
        {
            {{"type", "message_start"},
             {"message",
              {{"id", "msg_teste"}, {"type", "message"}, {"role", "assistant"}, {"model", modelo},
               {"content", Json::array()}, {"stop_reason", nullptr}, {"stop_sequence", nullptr}, {"usage", uso}}}},
            {{"type", "content_block_start"}, {"index", 0}, {"content_block", {{"type", "text"}, {"text", ""}}}},
            {{"type", "content_block_delta"}, {"index", 0}, {"delta", {{"type", "text_delta"}, {"text", texto}}}},
            {{"type", "content_block_stop"}, {"index", 0}},
            {{"type", "message_delta"},
             {"delta", {{"stop_reason", "end_turn"}, {"stop_sequence", nullptr}}},
             {"usage", uso}},
            {{"type", "message_stop"}},
        },
        false, true);
  }

  // The same on the OpenAI Responses route.
  static modelos::Roteiro respostaResponses(const std::string &texto) {
    const Json parte = {{"type", "output_text"}, {"text", texto}, {"annotations", Json::array()}};
    const Json item = {{"type", "message"}, {"id", "msg_teste"}, {"role", "assistant"},
                       {"status", "completed"}, {"content", Json::array({parte})}};
    Json resposta = {{"id", "resp_teste"}, {"object", "response"}, {"status", "in_progress"},
                     {"model", "modelo-teste"}, {"output", Json::array()}};
    Json final = resposta;
    final["status"] = "completed";
    final["output"] = Json::array({item});
    final["usage"] = {{"input_tokens", 5}, {"input_tokens_details", {{"cached_tokens", 0}}},
                      {"output_tokens", 4}, {"output_tokens_details", {{"reasoning_tokens", 0}}},
                      {"total_tokens", 9}};
    return modelos::Roteiro::eventos(
        {
            {{"type", "response.created"}, {"response", resposta}},
            {{"type", "response.output_text.delta"}, {"item_id", "msg_teste"}, {"output_index", 0},
             {"content_index", 0}, {"delta", texto}},
            {{"type", "response.output_item.done"}, {"output_index", 0}, {"item", item}},
            {{"type", "response.completed"}, {"response", final}},
        },
        false, true);
  }

  // And on the Gemini routes.
  static Json pedacoGemini(const std::string &texto) {
    return {{"candidates", Json::array({{{"content", {{"role", "model"}, {"parts", Json::array({{{"text", texto}}})}}},
                                         {"finishReason", "STOP"},
                                         {"index", 0}}})},
            {"usageMetadata", {{"promptTokenCount", 5}, {"candidatesTokenCount", 4}, {"totalTokenCount", 9}}}};
  }
  static modelos::Roteiro respostaGemini(const std::string &texto) {
    return modelos::Roteiro::eventos({pedacoGemini(texto)}, false);
  }

  // Qwen Code signed in to the model stand-in at `urlV1` as an
  // OpenAI-compatible provider, as its "/auth" leaves a profile's home
  // folder `casa` (its QWEN_HOME); false when that cannot be written.
  static bool entrarNoQwen(const QString &casa, const QString &urlV1, const std::string &modelo = "modelo-teste") {
    QDir().mkpath(casa);
    QFile s(QDir(casa).filePath(QStringLiteral("settings.json")));
    if (!s.open(QIODevice::WriteOnly)) return false;
    const Json auth{{"selectedType", "openai"}, {"apiKey", "sk-teste"}, {"baseUrl", urlV1.toStdString()}};
    const Json ajustes{{"security", {{"auth", auth}}}, {"model", {{"name", modelo}}}};
    return s.write(QByteArray::fromStdString(ajustes.dump())) > 0;
  }

private:
  QString programa(const char *nome) const {
    return QDir(_npm).filePath(QStringLiteral("node_modules/.bin/") + QString::fromLatin1(nome));
  }
  static void escrever(const QString &caminho, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
  }

  QString _npm;
  QString _home;
  modelos::ServidorDeModelos _modelos;
};
