#include "ferramentas.h"

#include <QTextStream>

void ComFerramentas::SetUp() {
  ComPastas::SetUp();
  QDir().mkpath(bin());
  const QString falsa = aoLadoDoTeste(VEXORA_FERRAMENTA_FALSA);
  for (const char *c : {"claude", "codex", "gemini", "qwen", "copilot"})
    QFile::link(falsa, QDir(bin()).filePath(QString::fromLatin1(c)));
  QProcessEnvironment env;
  env.insert(QStringLiteral("PATH"), bin() + QStringLiteral(":/usr/bin:/bin"));
  env.insert(QStringLiteral("HOME"), home());
  env.insert(QStringLiteral("FERRAMENTA_ROTEIRO"), caminhoDoRoteiro());
  env.insert(QStringLiteral("FERRAMENTA_REGISTRO"), caminhoDoRegistro());
  RuntimeOficial::definirAmbienteDoProcesso(env);
  roteiro(Json::object());
}

void ComFerramentas::TearDown() {
  RuntimeOficial::definirAmbienteDoProcesso(std::nullopt);
  ComPastas::TearDown();
}

void ComFerramentas::roteiro(const Json &porComando) {
  QFile f(caminhoDoRoteiro());
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(QByteArray::fromStdString(porComando.dump()));
}

std::vector<Json> ComFerramentas::registros() const {
  std::vector<Json> r;
  QFile f(caminhoDoRegistro());
  if (!f.open(QIODevice::ReadOnly)) return r;
  for (const QByteArray &l : f.readAll().split('\n'))
    if (const auto j = json::ler(l.toStdString()); j && j->is_object()) r.push_back(*j);
  return r;
}

QString ComFerramentas::projeto(const QString &nome) {
  const QString p = QDir(raiz.path()).filePath(nome);
  QDir().mkpath(p);
  return p;
}
