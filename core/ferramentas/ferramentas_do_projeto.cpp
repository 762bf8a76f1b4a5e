// The project memory, the work plan and the question to the person.
#include "core/ferramentas/despachante.h"
#include "core/ferramentas/instrucoes_de_ferramentas.h"
#include "core/ferramentas/perguntas_a_pessoa.h"

#include "core/projetos/falhas.h"
#include "data/registros/sugestoes_de_zade.h"

#include <chrono>

#include <QStringDecoder>

using json::qs;

namespace {

const QString kMemoria = QStringLiteral("VEXORA.md");
// The memory goes into every new conversation's prompt: a file past this is
// not the notes it is meant to be.
constexpr qint64 kMaximoDaMemoria = 1024 * 1024;

QString textoDe(const Json &args, const char *chave) {
  return args.contains(chave) && !args[chave].is_null() ? _comoTexto(args[chave]) : QString();
}

// The memory file's text; a file too big or not text is refused with the
// reason, and stays as it is.
QCoro::Task<QString> lerMemoria(Projetos &p, Acesso acesso) {
  const std::optional<qint64> tamanho = co_await p.tamanho(kMemoria, acesso, true);
  if (tamanho && *tamanho > kMaximoDaMemoria)
    throw Falha(QStringLiteral("O VEXORA.md passa de 1 MB e não é lido como memória. Peça à pessoa para enxugá-lo."));
  const QByteArray bytes = co_await p.lerBytes(kMemoria, acesso, true);
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString texto = utf8.decode(bytes);
  if (bytes.contains('\0') || utf8.hasError())
    throw Falha(QStringLiteral("O VEXORA.md não é um texto UTF-8 e não foi mudado."));
  co_return texto;
}

} // namespace

void registrarRamosDoProjeto(Ferramentas &f) {
  Ferramentas *fp = &f;

  f.registrarRamo(QStringLiteral("memoria_do_projeto"), [fp](Quadro &q) -> QCoro::Task<Acao> {
    Projetos &p = fp->projetos();
    if (!q.contexto.projeto && !p.atual) throw Falha(QStringLiteral("Abra um projeto antes."));
    const QString acao = q.argumentos.contains("acao") && !q.argumentos["acao"].is_null()
                             ? _comoTexto(q.argumentos["acao"]).trimmed()
                             : QStringLiteral("ler");
    const bool existe = co_await p.existe(kMemoria, q.acesso, true);
    QString atual;
    if (existe) atual = co_await lerMemoria(p, q.acesso);
    if (acao == u"ler") {
      if (!existe)
        co_return Acao::da(q, true, QStringLiteral("Projeto sem memória"),
                        QStringLiteral("Este projeto ainda não tem VEXORA.md. Use \"acrescentar\" para começar um."),
                        kMemoria);
      co_return Acao::da(q, true, QStringLiteral("Leu a memória do projeto"), atual, kMemoria);
    }
    const QString texto = textoDe(q.argumentos, "texto").trimmed();
    if (texto.isEmpty()) throw Falha(QStringLiteral("Diga o que gravar em \"texto\"."));
    const bool reescrever = acao == u"escrever";
    QString novo;
    if (reescrever || atual.trimmed().isEmpty()) {
      novo = texto + u'\n';
    } else {
      QString base = atual;
      while (!base.isEmpty() && base.back().isSpace()) base.chop(1);
      novo = base + QStringLiteral("\n\n") + texto + u'\n';
    }
    // Not in the turn's checkpoint: undoing a turn keeps what it learnt.
    co_await p.gravar(kMemoria, novo, q.acesso, {}, true);
    Acao a = Acao::da(q, true, reescrever ? QStringLiteral("Reescreveu a memória do projeto") : QStringLiteral("Guardou na memória do projeto"),
                   QStringLiteral("VEXORA.md atualizado. Isto volta em toda conversa nova sobre este projeto."), kMemoria);
    a.diff = montarDiff(atual, novo);
    co_return a;
  });

  f.registrarRamo(QStringLiteral("plano_de_trabalho"), [](Quadro &q) -> QCoro::Task<Acao> {
    const Json passos = q.argumentos.contains("passos") ? q.argumentos["passos"] : Json::array();
    QStringList linhas;
    int feitos = 0;
    if (passos.is_array())
      for (const Json &passo : passos) {
        if (!passo.is_object()) continue;
        // One line per step: a line break inside a step would read back as
        // steps of its own.
        const QString texto = textoDe(passo, "texto").simplified();
        if (texto.isEmpty()) continue;
        const QString estado = passo.contains("estado") ? _comoTexto(passo["estado"]) : QStringLiteral("pendente");
        if (estado == u"feito") {
          linhas << QStringLiteral("[x] ") + texto;
          ++feitos;
        } else if (estado == u"fazendo") {
          linhas << QStringLiteral("[>] ") + texto;
        } else {
          linhas << QStringLiteral("[ ] ") + texto;
        }
      }
    if (linhas.isEmpty()) throw Falha(QStringLiteral("O plano precisa de pelo menos um passo."));
    co_return Acao::da(q, true, QStringLiteral("Plano: ") + QString::number(feitos) + u'/' + QString::number(linhas.size()),
                    linhas.join(u'\n'), QString::number(linhas.size()) + QStringLiteral(" passos"));
  });

  f.registrarRamo(
      QStringLiteral("perguntar_a_pessoa"),
      [](Quadro &q) -> QCoro::Task<Acao> {
        const QString pergunta = textoDe(q.argumentos, "pergunta").trimmed();
        if (pergunta.isEmpty()) throw ErroDeFormato(QStringLiteral("Informe a pergunta."));
        const QStringList opcoes =
            PerguntasAPessoa::opcoesValidas(q.argumentos.contains("opcoes") ? q.argumentos["opcoes"] : Json());
        bool outra = true;
        if (q.argumentos.contains("permitir_outra")) {
          const Json &v = q.argumentos["permitir_outra"];
          if ((v.is_boolean() && !v.get<bool>()) || (v.is_string() && qs(v.get<std::string>()).toLower() == u"false"))
            outra = false;
        }
        const bool temTela = bool(PerguntasAPessoa::responder());
        PerguntaParaPessoa p;
        p.pergunta = pergunta;
        p.opcoes = opcoes;
        p.permitirOutra = outra;
        const std::optional<QString> resposta = co_await PerguntasAPessoa::perguntar(p);
        Acao a = Acao::da(q, true, QString(), QString(), pergunta);
        if (!resposta) {
          QStringList aspas;
          for (const QString &o : opcoes) aspas << u'"' + o + u'"';
          const QString motivo = temTela ? QStringLiteral("a pessoa não respondeu a tempo ou fechou a pergunta")
                                         : QStringLiteral("não há tela para perguntar nesta execução");
          a.resumo = QStringLiteral("Sem resposta da pessoa");
          a.texto = QStringLiteral("Ninguém pode responder agora (") + motivo +
                    QStringLiteral("). Não pergunte de novo: siga com a opção mais segura e reversível entre ") +
                    aspas.join(QStringLiteral(", ")) +
                    QStringLiteral(" e diga claramente, na resposta, qual escolheu e por quê.");
          co_return a;
        }
        a.resumo = QStringLiteral("Pessoa respondeu: ") + _cortarRotulo(*resposta);
        a.texto = opcoes.contains(*resposta)
                      ? QStringLiteral("A pessoa escolheu: \"") + *resposta + QStringLiteral("\".")
                      : QStringLiteral("A pessoa respondeu com texto livre (fora das opções): \"") + *resposta +
                            QStringLiteral("\".");
        co_return a;
      },
      [] { return bool(PerguntasAPessoa::responder()); });

  // An invitation, not an action: the card waits on the person's screen.
  f.registrarRamo(QStringLiteral("sugerir_novo_zade"), [fp](Quadro &q) -> QCoro::Task<Acao> {
    const QString titulo = textoDe(q.argumentos, "titulo").trimmed();
    const QString prompt = textoDe(q.argumentos, "prompt").trimmed();
    if (titulo.isEmpty() || prompt.isEmpty()) throw Falha(QStringLiteral("O convite precisa de título e prompt."));
    const std::optional<Projeto> projeto = q.contexto.projeto ? q.contexto.projeto : fp->projetos().atual;
    SugestaoDeZade s;
    s.id = QStringLiteral("sug-") + QString::number(std::chrono::duration_cast<std::chrono::microseconds>(
                                                std::chrono::system_clock::now().time_since_epoch())
                                                .count());
    s.conversaId = q.contexto.conversaId.trimmed();
    s.titulo = titulo;
    s.prompt = prompt;
    s.motivo = textoDe(q.argumentos, "motivo").trimmed();
    s.pasta = projeto ? projeto->nome : QString();
    SugestoesDeZade::instance().registrar(s);
    QString texto = QStringLiteral("Ofereci à pessoa abrir \"") + titulo + u'"';
    if (!s.pasta.isEmpty()) texto += QStringLiteral(" em ") + s.pasta;
    texto += QStringLiteral(". O card está na tela dela; quem decide abrir é ela. Siga com o que estava fazendo e NÃO "
                            "fique esperando resposta disso.");
    co_return Acao::da(q, true, QStringLiteral("Sugeriu um chat: ") + titulo, texto, s.pasta.isEmpty() ? titulo : s.pasta);
  });
}
