#include "ui/documentos/regras_da_biblioteca.h"

#include "core/documentos/documentos.h"

#include <QDateTime>
#include <algorithm>

namespace biblioteca {

namespace {
const char *const kAcoes[] = {"abrir", "localizar", "baixar", "compartilhar", "adicionarNuvem", "removerNuvem", "excluir"};
const char *const kPeriodos[] = {"todas", "hoje", "seteDias", "trintaDias", "personalizado"};
constexpr qint64 kDia = 24LL * 60 * 60 * 1000;

qint64 meiaNoite(const QDate &d) { return QDateTime(d, QTime(0, 0)).toMSecsSinceEpoch(); }
} // namespace

QString nomeDaAcao(AcaoImagem a) { return QString::fromLatin1(kAcoes[int(a)]); }

std::optional<AcaoImagem> acaoDeNome(const QString &nome) {
  for (int i = 0; i < int(std::size(kAcoes)); ++i)
    if (nome == QLatin1String(kAcoes[i])) return AcaoImagem(i);
  return std::nullopt;
}

QList<AcaoImagem> acoesDe(const ItemDaBiblioteca &item, bool comNuvem) {
  QList<AcaoImagem> r{AcaoImagem::abrir, AcaoImagem::localizar};
  if (item.videoSemArquivo()) return r;
  if (!item.sensivel) r << AcaoImagem::baixar;
  r << AcaoImagem::compartilhar;
  if (item.soLeitura()) return r;
  if (comNuvem) r << (item.naNuvem() ? AcaoImagem::removerNuvem : AcaoImagem::adicionarNuvem);
  r << AcaoImagem::excluir;
  return r;
}

QString rotuloDaAcao(AcaoImagem a) {
  switch (a) {
  case AcaoImagem::abrir: return QStringLiteral("Abrir");
  case AcaoImagem::localizar: return QStringLiteral("Localizar na conversa");
  case AcaoImagem::baixar: return QStringLiteral("Baixar");
  case AcaoImagem::compartilhar: return QStringLiteral("Compartilhar");
  case AcaoImagem::adicionarNuvem: return QStringLiteral("Adicionar à nuvem");
  case AcaoImagem::removerNuvem: return QStringLiteral("Manter só neste aparelho");
  case AcaoImagem::excluir: return QStringLiteral("Excluir mídia");
  }
  return {};
}

QString iconeDaAcao(AcaoImagem a) {
  switch (a) {
  case AcaoImagem::abrir: return QStringLiteral("telaCheia");
  case AcaoImagem::localizar: return QStringLiteral("balao");
  case AcaoImagem::baixar: return QStringLiteral("baixar");
  case AcaoImagem::compartilhar: return QStringLiteral("compartilhar");
  case AcaoImagem::adicionarNuvem: return QStringLiteral("nuvemSubir");
  case AcaoImagem::removerNuvem: return QStringLiteral("nuvemFora");
  case AcaoImagem::excluir: return QStringLiteral("lixeira");
  }
  return {};
}

QString rotuloCurtoDaAcao(AcaoImagem a) {
  switch (a) {
  case AcaoImagem::localizar: return QStringLiteral("Na conversa");
  case AcaoImagem::baixar: return QStringLiteral("Salvar");
  case AcaoImagem::adicionarNuvem: return QStringLiteral("Nuvem");
  case AcaoImagem::removerNuvem: return QStringLiteral("Tirar da nuvem");
  case AcaoImagem::excluir: return QStringLiteral("Apagar");
  default: return rotuloDaAcao(a);
  }
}

QString rotuloDoTipo(TipoDoArquivo t) {
  switch (t) {
  case TipoDoArquivo::imagem: return QStringLiteral("Imagens");
  case TipoDoArquivo::video: return QStringLiteral("Vídeos");
  case TipoDoArquivo::documento: return QStringLiteral("Documentos");
  case TipoDoArquivo::codigo: return QStringLiteral("Código");
  case TipoDoArquivo::modelo3d: return QStringLiteral("3D");
  case TipoDoArquivo::audio: return QStringLiteral("Áudio");
  case TipoDoArquivo::outro: return QStringLiteral("Arquivo");
  }
  return {};
}

QString iconeDoTipo(TipoDoArquivo t, const QString &nome) {
  switch (t) {
  case TipoDoArquivo::imagem: return QStringLiteral("imagem");
  case TipoDoArquivo::video: return QStringLiteral("reproduzir");
  case TipoDoArquivo::documento: {
    const QString ext = nome.isEmpty() ? QString() : Documentos::extensaoDe(nome);
    if (ext == u"pdf") return QStringLiteral("biblioteca");
    if (ext == u"dxf") return QStringLiteral("painel");
    if (ext == u"xls" || ext == u"xlsx" || ext == u"csv") return QStringLiteral("grafico");
    return QStringLiteral("arquivo");
  }
  case TipoDoArquivo::codigo: return QStringLiteral("codigo");
  case TipoDoArquivo::modelo3d: return QStringLiteral("pilha");
  case TipoDoArquivo::audio: return QStringLiteral("microfone");
  case TipoDoArquivo::outro: return QStringLiteral("arquivo");
  }
  return {};
}

QString corDoTipo(TipoDoArquivo t) {
  switch (t) {
  case TipoDoArquivo::imagem: return QStringLiteral("primaria");
  case TipoDoArquivo::video: return QStringLiteral("#D9485F");
  case TipoDoArquivo::documento: return QStringLiteral("#C77A1E");
  case TipoDoArquivo::codigo: return QStringLiteral("#3B7DD8");
  case TipoDoArquivo::modelo3d: return QStringLiteral("#1E9A8A");
  case TipoDoArquivo::audio: return QStringLiteral("#8E5BD8");
  case TipoDoArquivo::outro: return QStringLiteral("variante");
  }
  return {};
}

QString rotuloDaOrigem(OrigemImagem o) {
  switch (o) {
  case OrigemImagem::enviada: return QStringLiteral("Enviado");
  case OrigemImagem::recebida: return QStringLiteral("Recebido");
  case OrigemImagem::gerada: return QStringLiteral("Gerado pela IA");
  }
  return {};
}

QString iconeDaOrigem(OrigemImagem o) {
  switch (o) {
  case OrigemImagem::enviada: return QStringLiteral("subir");
  case OrigemImagem::recebida: return QStringLiteral("baixar");
  case OrigemImagem::gerada: return QStringLiteral("brilho");
  }
  return {};
}

QString tituloDoItem(const ItemDaBiblioteca &item) {
  const QString nome = item.nome.trimmed();
  if (!ehImagemRaster(item) && item.videoId.isEmpty() && !nome.isEmpty()) return nome;
  return item.tituloConversa;
}

QString quando(qint64 ms) {
  return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("dd/MM/yyyy · HH:mm"));
}

QString bytes(qint64 n) {
  constexpr double kGb = 1073741824.0, kMb = 1048576.0;
  if (n >= qint64(kGb)) return QString::number(double(n) / kGb, 'f', 1) + QStringLiteral(" GB");
  if (n >= qint64(kMb)) return QString::number(double(n) / kMb, 'f', n < 104857600 ? 1 : 0) + QStringLiteral(" MB");
  if (n >= 1024) return QString::number(double(n) / 1024.0, 'f', 0) + QStringLiteral(" KB");
  return QString::number(n) + QStringLiteral(" B");
}

QString nomeDoPeriodo(Periodo p) { return QString::fromLatin1(kPeriodos[int(p)]); }

std::optional<Periodo> periodoDeNome(const QString &nome) {
  for (int i = 0; i < int(std::size(kPeriodos)); ++i)
    if (nome == QLatin1String(kPeriodos[i])) return Periodo(i);
  return std::nullopt;
}

QString rotuloDoPeriodo(Periodo p) {
  switch (p) {
  case Periodo::todas: return QStringLiteral("Qualquer data");
  case Periodo::hoje: return QStringLiteral("Hoje");
  case Periodo::seteDias: return QStringLiteral("Últimos 7 dias");
  case Periodo::trintaDias: return QStringLiteral("Últimos 30 dias");
  case Periodo::personalizado: return QStringLiteral("Escolher período…");
  }
  return {};
}

Intervalo intervaloDo(Periodo p, const QDate &hoje) {
  const qint64 zero = meiaNoite(hoje);
  switch (p) {
  case Periodo::hoje: return {zero, zero + kDia};
  case Periodo::seteDias: return {zero - 6 * kDia, zero + kDia};
  case Periodo::trintaDias: return {zero - 29 * kDia, zero + kDia};
  default: return {};
  }
}

Intervalo intervaloEntre(const QDate &primeiro, const QDate &ultimo) {
  return {meiaNoite(std::min(primeiro, ultimo)), meiaNoite(std::max(primeiro, ultimo)) + kDia};
}

Medidor medidorDoArmazenamento(const Json &a, bool soNesteAparelho) {
  Medidor m;
  if (!a.is_object() || a.empty()) {
    if (!soNesteAparelho) return m;
    m.visivel = true;
    m.texto = QStringLiteral("Neste aparelho");
    m.dica = QStringLiteral("Tudo fica guardado neste aparelho. A nuvem é opcional, para quem tem plano com espaço.");
    return m;
  }
  m.visivel = true;
  m.nuvem = true;
  if (json::booleano(a, "unlimited")) {
    m.texto = QStringLiteral("Nuvem sem limite");
    m.dica = QStringLiteral("Sua conta não tem limite de espaço na nuvem.");
    return m;
  }
  const qint64 usado = json::inteiro(a, "used_bytes");
  const qint64 limite = json::inteiro(a, "limit_bytes");
  m.texto = bytes(usado) + QStringLiteral(" / ") + bytes(limite);
  m.dica = QStringLiteral("Espaço usado na nuvem. O que não estiver lá continua guardado neste aparelho.");
  m.barra = true;
  m.fracao = limite > 0 ? std::clamp(double(usado) / double(limite), 0.0, 1.0) : 1.0;
  m.alerta = m.fracao >= 0.95;
  return m;
}

} // namespace biblioteca
