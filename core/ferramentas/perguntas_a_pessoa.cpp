/*
 * Cleans the options of a multiple-choice question and puts the question to the person through an
 * installed hook. perguntar starts the hook as a separate coroutine and waits until it finishes or
 * the limit passes; the two meet in a shared state object. No hook, no answer in time and a blank
 * answer all give none, while an exception from the hook is thrown again to the caller.
 */
#include "core/ferramentas/perguntas_a_pessoa.h"

#include "data/base/espera.h"
#include "llm/imagens.h"

#include <QSet>

using json::qs;

ResponderAPessoa &PerguntasAPessoa::responder() {
  static ResponderAPessoa r;
  return r;
}

std::chrono::milliseconds &PerguntasAPessoa::limite() {
  // 606 s is the default deadline of 600 s plus one hundredth, 6 s.
  static std::chrono::milliseconds m{606000};
  return m;
}

QStringList PerguntasAPessoa::opcoesValidas(const Json &opcoes) {
  if (!opcoes.is_array()) throw ErroDeFormato(QStringLiteral("opcoes precisa ser uma lista de 2 a 6 textos curtos."));
  QStringList r;
  QSet<QString> vistas;
  for (const Json &item : opcoes) {
    QString t;
    if (item.is_string()) t = qs(item.get<std::string>());
    else if (!item.is_null()) t = qs(item.dump());
    // A line break, tab or other control character would draw the button
    // as something else than one line of plain text.
    for (QChar &c : t)
      if (c.category() == QChar::Other_Control) c = u' ';
    t = t.simplified();
    if (t.isEmpty()) continue;
    if (t.size() > 200)
      throw ErroDeFormato(QStringLiteral("Cada opção deve ser curta (até 200 caracteres). Explique o contexto na "
                                         "pergunta, não no botão."));
    // Case is ignored when comparing and the first spelling is kept: "Sim", "sim " and "Não" leave
    // two options.
    const QString chave = t.toCaseFolded();
    if (vistas.contains(chave)) continue;
    vistas.insert(chave);
    r << t;
  }
  // Counted after blanks and repeats are dropped, so "Sim" and "SIM" alone fail with 1.
  if (r.size() < 2 || r.size() > 6)
    throw ErroDeFormato(QStringLiteral("opcoes precisa ter de 2 a 6 textos distintos (chegaram ") +
                        QString::number(r.size()) + QStringLiteral(")."));
  return r;
}

namespace {

// Held through shared_ptr by both coroutines, so a hook that answers after the deadline still
// writes to live memory.
struct EsperaDaResposta {
  QObject alvo;
  bool pronto = false;
  std::optional<QString> resposta;
  std::exception_ptr erro;
  Espera::Chegou avisar;
};

// The hook runs on its own; the question waits for it or for the deadline.
QCoro::Task<void> rodarGancho(ResponderAPessoa gancho, PerguntaParaPessoa p, std::shared_ptr<EsperaDaResposta> e) {
  try {
    const std::optional<QString> r = co_await gancho(p);
    e->resposta = r;
  } catch (...) {
    e->erro = std::current_exception();
  }
  // Set before the callback, which is not connected yet if the hook finishes without suspending.
  e->pronto = true;
  if (e->avisar) e->avisar();
}

} // namespace

QCoro::Task<std::optional<QString>> PerguntasAPessoa::perguntar(PerguntaParaPessoa pergunta) {
  const ResponderAPessoa gancho = responder();
  if (!gancho) co_return std::nullopt;
  auto e = std::make_shared<EsperaDaResposta>();
  rodarGancho(gancho, pergunta, e);
  EsperaDaResposta *ep = e.get();
  const std::function<void(QObject *, Espera::Chegou)> ligar = [ep](QObject *, Espera::Chegou c) { ep->avisar = c; };
  const std::function<bool()> pronto = [ep] { return ep->pronto; };
  Espera espera(&ep->alvo, int(limite().count()), ligar, pronto);
  co_await espera;
  // A late answer must not call into a wait that is over.
  ep->avisar = nullptr;
  if (!e->pronto) co_return std::nullopt;
  if (e->erro) std::rethrow_exception(e->erro);
  const QString r = e->resposta.value_or(QString()).trimmed();
  if (r.isEmpty()) co_return std::nullopt;
  co_return r;
}
