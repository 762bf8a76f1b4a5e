#pragma once

#include "data/registros/content_part.h"
#include "data/registros/message.h"

#include <QList>
#include <QString>
#include <optional>

// Origin of a library entry.
enum class OrigemImagem { enviada, gerada, recebida };
// "OrigemImagem." followed by the value's name.
QString nomeDaOrigem(OrigemImagem o);

// Filter of the library listing by the message's role.
enum class FiltroBiblioteca { todas, enviadas, recebidas };

// One medium of a stored message, as the library shows it.
struct ItemDaBiblioteca {
  QString id{};          // message id + ":" + part index
  QString conversaId{};
  QString mensagemId{};
  int indice = 0;        // part index
  int indiceRemoto = -1; // -1 for generated videos and remote files
  QString tituloConversa{};
  QString caminho{};
  QString mime{};
  QString nome{};
  qint64 tamanho = 0;
  std::optional<QString> cloudId{};
  // "local", "cloud", "remoto" (a remote file) or "video" (a generated video).
  QString storage = QStringLiteral("local");
  OrigemImagem origem = OrigemImagem::enviada;
  qint64 criadoEm = 0;
  bool sensivel = false;
  // A file held on a server, opened by its address.
  bool remoto = false;
  QString videoId{};
  double duracao = 0; // seconds, generated videos only

  bool soLeitura() const { return remoto || storage == u"video"; }
  bool naNuvem() const { return storage == u"cloud" && cloudId && !cloudId->isEmpty(); }
  bool videoSemArquivo() const;

  bool operator==(const ItemDaBiblioteca &) const = default;
};

struct PaginaDaBiblioteca {
  QList<ItemDaBiblioteca> itens{};
  int proximoOffset = 0; // counted in message rows
  bool temMais = false;
};

// `origemDaParte`: origin of an image or document part of a message.
OrigemImagem origemDaParte(const Message &m, const ContentPart &p);
