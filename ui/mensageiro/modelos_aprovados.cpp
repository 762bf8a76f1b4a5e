/*
 * Loads an account's message templates, lets one be chosen and filled in, and sends it. carregar
 * resets everything and fills _modelos or _aviso; escolher then picks an index and fixes the
 * number of fields, which previa and enviar both use to cut the typed values. The preview and the
 * sent text come from the same filling function, so they agree. The coroutines test their guard
 * after waiting, because the sheet may be gone by then.
 */
#include "ui/mensageiro/modelos_aprovados.h"

#include "data/base/guarda.h"
#include "mensagens/mensageiros.h"
#include "mensagens/mensagens_api.h"
#include "mensagens/mensagens_estado.h"
#include "ui/mensageiro/visual_do_mensageiro.h"

#include <QRegularExpression>
#include <cmath>

using visual::t;

namespace {

// A missing or null field reads as empty, and a value that is not a string gives its JSON text:
// the number 5 becomes "5".
QString texto(const Json &m, const char *k) {
  const auto it = m.find(k);
  if (it == m.end() || it->is_null()) return {};
  if (it->is_string()) return json::qs(it->get<std::string>());
  return json::qs(it->dump());
}

} // namespace

// The smallest of the declared count, the highest placeholder and the cap. A declared 3 with the
// body "{{1}} e {{2}}" gives 2 fields.
int ModelosAprovados::camposDe(const Json &modelo) {
  const auto it = modelo.find("variaveis");
  double n = 0;
  if (it != modelo.end() && it->is_number()) n = std::trunc(it->get<double>());
  // Written as a negation so that NaN stops here too, along with zero, negative and absent counts.
  if (!(n > 0)) return 0;
  // A count beyond the body's own placeholders makes fields nobody can use.
  static const QRegularExpression re(QStringLiteral("\\{\\{\\s*([0-9]{1,6})\\s*\\}\\}"));
  // The highest number matters, not how many placeholders there are: a body with just "{{2}}"
  // needs two fields, because values are matched by position.
  int maior = 0;
  for (auto m = re.globalMatch(texto(modelo, "texto")); m.hasNext();) maior = std::max(maior, m.next().captured(1).toInt());
  return int(std::min<double>({n, double(maior), double(kMaximoDeCampos)}));
}

QString ModelosAprovados::preencher(QString corpo, const QStringList &valores) {
  // One pass, literal: a "$1" or "\\" in a value stays as typed, and a value
  // that holds a placeholder is not filled again.
  static const QRegularExpression re(QStringLiteral("\\{\\{\\s*([0-9]{1,6})\\s*\\}\\}"));
  QString r;
  qsizetype desde = 0;
  for (auto m = re.globalMatch(corpo); m.hasNext();) {
    const auto achado = m.next();
    const int n = achado.captured(1).toInt();
    // desde does not move here, so a placeholder without a value, such as {{0}} or {{5}} with two
    // values, is copied unchanged with the next stretch of text.
    if (n < 1 || n > valores.size()) continue;
    r += QStringView(corpo).mid(desde, achado.capturedStart() - desde);
    const QString valor = valores[n - 1].trimmed();
    // A blank value keeps its placeholder visible: "Oi {{1}}, {{2}}" with "Ana" and "" gives "Oi
    // Ana, {{2}}".
    r += valor.isEmpty() ? QStringLiteral("{{") + QString::number(n) + QStringLiteral("}}") : valor;
    desde = achado.capturedEnd();
  }
  r += QStringView(corpo).mid(desde);
  return r;
}

void ModelosAprovados::carregar() { _tarefas.iniciar(_carregar()); }

QCoro::Task<void> ModelosAprovados::_carregar() {
  Guarda eu(this);
  // Each opening of the sheet loads anew.
  _modelos.reset();
  _aviso.reset();
  _escolhido = -1;
  _campos = 0;
  _enviando = false;
  Q_EMIT mudou();
  MensagensEstado *e = MensagensEstado::instance();
  const std::optional<ContaMensageiro> k = e ? e->conta(_contaId) : std::nullopt;
  if (!k) {
    // Setting _aviso also ends the loading state, which lasts while both optionals are unset.
    _aviso = textoDoErroDeMensagens(std::make_exception_ptr(std::runtime_error("")));
    Q_EMIT mudou();
    co_return;
  }
  try {
    auto pedido = Mensageiros::de(k->canal())->modelos(*k);
    GUARDADO(eu, const ModelosDaConta r = co_await pedido);
    _modelos = r.modelos;
    if (!r.aviso.isEmpty()) _aviso = r.aviso;
  } catch (const std::exception &x) {
    if (eu) _aviso = textoDoErroDeMensagens(x);
  }
  if (eu) Q_EMIT mudou();
}

// Unsupported templates stay in the list, with an explanation in place of their text, so a row's
// position is still its index for escolher.
QVariantList ModelosAprovados::modelos() const {
  QVariantList r;
  if (!_modelos) return r;
  for (const Json &m : *_modelos) {
    const auto s = m.find("suportado");
    const bool suportado = s != m.end() && s->is_boolean() && s->get<bool>();
    r << QVariantMap{{QStringLiteral("nome"), visual::curto(texto(m, "nome"), 200)},
                     {QStringLiteral("idioma"), visual::curto(texto(m, "idioma"), 20)},
                     {QStringLiteral("texto"), suportado ? visual::curto(texto(m, "texto"), 600)
                                                         : t("Este modelo tem imagem ou link variável; envie pelo app do WhatsApp.")},
                     {QStringLiteral("suportado"), suportado}};
  }
  return r;
}

// A notice that came along with templates stays hidden; it shows when there is nothing to list.
QString ModelosAprovados::aviso() const {
  if (_modelos && !_modelos->isEmpty()) return {};
  if (_aviso) return *_aviso;
  if (_modelos) return t("Nenhum modelo aprovado nesta conta. Crie e aprove modelos no Gerenciador do WhatsApp da Meta.");
  return {};
}

QString ModelosAprovados::titulo() const {
  if (_escolhido < 0 || !_modelos || _escolhido >= _modelos->size()) return t("Modelos aprovados");
  return visual::curto(texto((*_modelos)[_escolhido], "nome"), 200);
}

// A template whose "suportado" is missing or is not a boolean is refused like one marked false.
// _campos is computed once here and holds for this choice.
void ModelosAprovados::escolher(int indice) {
  if (!_modelos || indice < 0 || indice >= _modelos->size()) return;
  const Json &m = (*_modelos)[indice];
  const auto s = m.find("suportado");
  if (s == m.end() || !s->is_boolean() || !s->get<bool>()) return;
  _escolhido = indice;
  _campos = camposDe(m);
  Q_EMIT mudou();
}

void ModelosAprovados::voltar() {
  _escolhido = -1;
  Q_EMIT mudou();
}

QString ModelosAprovados::previa(const QStringList &valores) const {
  if (_escolhido < 0 || !_modelos || _escolhido >= _modelos->size()) return {};
  return preencher(texto((*_modelos)[_escolhido], "texto"), valores.mid(0, _campos));
}

// value(i) gives an empty string past the end, so a list shorter than _campos is refused like one
// with blank fields.
void ModelosAprovados::enviar(const QStringList &valores) {
  if (_escolhido < 0 || _enviando) return;
  for (int i = 0; i < _campos; ++i)
    if (valores.value(i).trimmed().isEmpty()) {
      Q_EMIT avisar(t("Preencha todos os campos do modelo."));
      return;
    }
  _tarefas.iniciar(_enviar(valores.mid(0, _campos)));
}

QCoro::Task<void> ModelosAprovados::_enviar(QStringList valores) {
  Guarda eu(this);
  MensagensEstado *e = MensagensEstado::instance();
  const std::optional<ContaMensageiro> k = e ? e->conta(_contaId) : std::nullopt;
  if (!k || !_modelos) co_return;
  const Json modelo = (*_modelos)[_escolhido];
  _enviando = true;
  Q_EMIT mudou();
  Json vars = Json::array();
  for (QString &v : valores) {
    v = v.trimmed();
    vars.push_back(json::u8(v));
  }
  try {
    // The filled text and vars are built from the same trimmed values, in placeholder order.
    auto envio = Mensageiros::de(k->canal())->enviarModelo(*k, _conversaId, e->aparelho, texto(modelo, "idioma"),
                                                           texto(modelo, "nome"), previa(valores), vars);
    GUARDADO(eu, const MensagemMsg m = co_await envio);
    // _enviando stays true after a success, so this sheet does not send again until carregar
    // clears it; a failure clears it below to allow another try.
    Q_EMIT enviado();
    // Stored by the view's state, which outlives the sheet.
    e->guardarEnviada(m);
  } catch (const std::exception &x) {
    if (!eu) co_return;
    _enviando = false;
    Q_EMIT mudou();
    Q_EMIT avisar(textoDoErroDeMensagens(x));
  }
}
