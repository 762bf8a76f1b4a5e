#pragma once

#include <QCoroTask>
#include <QList>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <functional>

// The GGUF models already on this computer: the program's own models folder,
// LM Studio's folders and Ollama's stores, used in place. The search only
// reads, never follows a symbolic link, and runs off the UI thread.

enum class OrigemDoModelo { vexora, lmStudio, ollama };
// "Vexora", "LM Studio" or "Ollama", shown as they are.
QString rotuloDe(OrigemDoModelo o);

struct ModeloNoPc {
  QString caminho;
  QString nome;
  qint64 bytes = 0;
  OrigemDoModelo origem = OrigemDoModelo::vexora;
  // The name the engine serves it under and the page keys its row by.
  QString apelido() const;
  bool operator==(const ModeloNoPc &) const = default;
};

// The other tools' folders, from the home folder and the environment read
// when it is made.
class PastasConhecidas {
public:
  explicit PastasConhecidas(const QProcessEnvironment &ambiente = QProcessEnvironment::systemEnvironment());
  QStringList lmStudio() const;
  QStringList ollama() const;

private:
  QString _home;
  QString _ollamaModels;
};

// The split-part suffix "-00001-of-00003.gguf" (case ignored); its second
// group is the count of parts.
const QRegularExpression &padraoDaParte();

QCoro::Task<QList<ModeloNoPc>> procurarModelosNoPc(QString pastaDeModelos, PastasConhecidas pastas = PastasConhecidas());
// The same, on the calling thread.
QList<ModeloNoPc> procurarModelosNoPcAgora(const QString &pastaDeModelos, const PastasConhecidas &pastas);

// `depoisDeListar` sees the listed files before they are measured (tests).
QList<ModeloNoPc> _varrerGguf(const QString &pasta, OrigemDoModelo origem,
                              const std::function<void(const QStringList &)> &depoisDeListar = {});
QList<ModeloNoPc> _modelosDoOllama(const QString &raiz);
bool _ehGguf(const QString &arquivo);
