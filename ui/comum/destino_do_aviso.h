#pragma once

#include "core/shell/deep_links.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <utility>

// A screen a notice opens: its name (the hosted screen's key), the rail
// destination to highlight ("" for none) and what it is opened on.
struct TelaDoAviso {
  QString nome;
  QString destino;
  QVariantMap dados;
  bool operator==(const TelaDoAviso &) const = default;
};

// What opening a notice's destination reaches; app/ assigns them. A screen
// whose subsystem is not there is refused with a bar, never a blank page.
struct GanchosDoDestinoDoAviso {
  // The application state: a conversation of a link (through the account
  // that received it), the current conversation, the unread count.
  struct Estado {
    std::function<QCoro::Task<bool>(QString)> abrirConversaPorLink;
    std::function<std::optional<QString>()> conversaAtual;
    std::function<void()> atualizarNaoLidas;
  } estado;
  // The main window: back to its first page, and its transient bar.
  struct Janela {
    std::function<void()> voltarAoInicio;
    std::function<void(QString)> mostrarBarra;
    std::function<void()> abrirVersaoNova;
  } janela;
  // Screens of other subsystems.
  struct Telas {
    std::function<void(TelaDoAviso)> abrirAvisos;
    std::function<void(TelaDoAviso)> abrirCreditos;
    std::function<void(TelaDoAviso)> abrirEquipe;
    std::function<void(TelaDoAviso)> abrirMensagens;
    // A tab of the tasks: the open conversation's panel, or with no
    // conversation a "Tarefas" page for all of them.
    std::function<void(std::optional<QString> aba, std::optional<QString> conversaId)> abrirTarefas;
    // The messenger's accounts as (id, channel).
    std::function<QList<std::pair<QString, QString>>()> contasDoMensageiro;
  } telas;
};

// The process's hooks.
GanchosDoDestinoDoAviso &ganchosDoDestinoDoAviso();

// The first WhatsApp account of the messenger, if any.
std::optional<QString> contaDoWhatsapp(const GanchosDoDestinoDoAviso &g);

// Opens the screen of a notification link's destination in the main window;
// completes once it is open (or refused).
QCoro::Task<void> abrirDestinoDoAviso(DestinoDoAviso destino, GanchosDoDestinoDoAviso g = ganchosDoDestinoDoAviso());
