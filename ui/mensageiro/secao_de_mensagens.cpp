/*
 * Feeds the conversation list's messenger section: a header with visibility and unread total, and
 * a short list of recent conversations. A change notice from the messenger state reaches _mudou,
 * which starts _recarregar when the revision moved and the section is open, and tells the header
 * when its two values differ. _recarregar reads the store without blocking, builds plain rows and
 * hands them to aplicar, which turns the difference into moves, rewrites, inserts and removals.
 * _revisaoVista ties these together: while collapsed it falls behind, and alternar uses that gap
 * to catch up on opening. The hooks in ganchos() have to be assigned before the view model is
 * constructed, since the constructor reads the collapsed state from them.
 */
#include "ui/mensageiro/secao_de_mensagens.h"

#include "data/base/guarda.h"
#include "mensagens/mensagens_estado.h"
#include "ui/mensageiro/visual_do_mensageiro.h"

#include <QDateTime>

QVariant FilasDaSecaoMensagens::data(const QModelIndex &i, int papel) const {
  if (!i.isValid() || i.row() < 0 || i.row() >= _filas.size()) return {};
  const FilaDaSecaoMensagens &f = _filas[i.row()];
  switch (papel) {
  case Chave: return f.chave;
  case ContaId: return f.contaId;
  case ConversaId: return f.conversaId;
  case Nome: return f.nome;
  case Previa: return f.previa;
  case Hora: return f.hora;
  case NaoLidas: return f.naoLidas;
  case Iniciais: return f.iniciais;
  case CorAvatar: return f.corAvatar;
  case Canal: return f.canal;
  default: return {};
  }
}

// These names are what QML delegates bind to. nomeInteiro and ultimoEm have no role, as they serve
// only to decide whether a row's texts can be reused.
QHash<int, QByteArray> FilasDaSecaoMensagens::roleNames() const {
  return {{Chave, "chave"},     {ContaId, "contaId"},   {ConversaId, "conversaId"}, {Nome, "nome"},
          {Previa, "previa"},   {Hora, "hora"},         {NaoLidas, "naoLidas"},     {Iniciais, "iniciais"},
          {CorAvatar, "corAvatar"}, {Canal, "canal"}};
}

// The pointer leads into _filas, so it must not be kept across aplicar, which can move, insert or
// remove rows.
const FilaDaSecaoMensagens *FilasDaSecaoMensagens::achar(const QString &chave) const {
  for (const FilaDaSecaoMensagens &f : _filas)
    if (f.chave == chave) return &f;
  return nullptr;
}

// Rewrites one row in place and collects the roles whose value changed, for a single dataChanged
// after all the writes. An identical row announces nothing, so its delegate is left alone.
void FilasDaSecaoMensagens::_trocar(int linha, const FilaDaSecaoMensagens &nova) {
  FilaDaSecaoMensagens &f = _filas[linha];
  // Copied without a role: the next reload compares against them, and stale values would make it
  // reuse or rebuild the wrong texts.
  f.nomeInteiro = nova.nomeInteiro;
  f.ultimoEm = nova.ultimoEm;
  QList<int> papeis;
  auto ver = [&papeis](auto &atual, const auto &novo, int papel) {
    if (atual == novo) return;
    atual = novo;
    papeis << papel;
  };
  ver(f.chave, nova.chave, Chave);
  ver(f.contaId, nova.contaId, ContaId);
  ver(f.conversaId, nova.conversaId, ConversaId);
  ver(f.nome, nova.nome, Nome);
  ver(f.previa, nova.previa, Previa);
  ver(f.hora, nova.hora, Hora);
  ver(f.naoLidas, nova.naoLidas, NaoLidas);
  ver(f.iniciais, nova.iniciais, Iniciais);
  ver(f.corAvatar, nova.corAvatar, CorAvatar);
  ver(f.canal, nova.canal, Canal);
  if (!papeis.isEmpty()) Q_EMIT dataChanged(index(linha), index(linha), papeis);
}

// Walks the new order from the top; after step p, rows 0 to p match `novas`. Example: rows A, B, C
// become D, A, B. D is unknown and C is leaving, so row 2 moves to 0 and is rewritten as D; A and
// B then already stand in place. That costs one move and one rewrite, with no delegate created or
// destroyed.
void FilasDaSecaoMensagens::aplicar(const QList<FilaDaSecaoMensagens> &novas) {
  QSet<QString> ficam;
  for (const FilaDaSecaoMensagens &f : novas) ficam.insert(f.chave);
  // Searches from `desde` on, because the rows above it are already placed and must not be pulled
  // down again.
  auto acharDe = [this](const QString &chave, int desde) {
    for (int q = desde; q < _filas.size(); ++q)
      if (_filas[q].chave == chave) return q;
    return -1;
  };
  for (int p = 0; p < novas.size(); ++p) {
    const FilaDaSecaoMensagens &nova = novas[p];
    if (p < _filas.size() && _filas[p].chave == nova.chave) {
      _trocar(p, nova);
      continue;
    }
    int q = acharDe(nova.chave, p);
    // A conversation new to the rows takes the place of one that left.
    if (q < 0)
      for (int r = p; r < _filas.size(); ++r)
        if (!ficam.contains(_filas[r].chave)) {
          q = r;
          break;
        }
    if (q < 0) {
      beginInsertRows({}, p, p);
      _filas.insert(p, nova);
      endInsertRows();
      continue;
    }
    // Here q is greater than p, so the move goes upwards and p is a valid destination for
    // beginMoveRows, which refuses a move onto the row itself.
    if (q != p) {
      beginMoveRows({}, q, q, {}, p);
      _filas.move(q, p);
      endMoveRows();
    }
    _trocar(p, nova);
  }
  // Whatever is left past the new size belongs to conversations that are gone; the last index
  // given to beginRemoveRows is inclusive.
  if (_filas.size() > novas.size()) {
    beginRemoveRows({}, int(novas.size()), int(_filas.size()) - 1);
    _filas.resize(novas.size());
    endRemoveRows();
  }
}

// One set of hooks for the whole process, created on first use. An unset hook is skipped by its
// callers, as calling an empty std::function throws.
GanchosDaSecaoMensagens &SecaoDeMensagens::ganchos() {
  static GanchosDaSecaoMensagens g;
  return g;
}

SecaoDeMensagens::SecaoDeMensagens(QObject *parent) : QObject(parent), _estado(MensagensEstado::instance()) {
  if (_estado) connect(_estado, &MensagensEstado::mudou, this, &SecaoDeMensagens::_mudou);
  if (ganchos().lerRecolhida) _recolhida = ganchos().lerRecolhida();
  // Seeds the values _mudou compares with, so that the first notice is passed on only if the
  // header really differs.
  _visivelVisto = visivel();
  _naoLidasVistas = naoLidas();
  _tarefas.iniciar(_recarregar());
}

bool SecaoDeMensagens::visivel() const { return _estado && _estado->visivel(); }

// The total is 64-bit and the property an int: 3,000,000,000 shows as 1,000,000 instead of
// wrapping, and a negative count as 0.
int SecaoDeMensagens::naoLidas() const {
  return _estado ? int(std::clamp<qint64>(_estado->naoLidas, 0, 1'000'000)) : 0;
}

void SecaoDeMensagens::_mudou() {
  if (_estado && _estado->revisao != _revisaoVista && !_recolhida) _tarefas.iniciar(_recarregar());
  // Most notices leave the header as it was: its bindings are not run for them.
  const bool v = visivel();
  const int n = naoLidas();
  if (v == _visivelVisto && n == _naoLidasVistas) return;
  _visivelVisto = v;
  _naoLidasVistas = n;
  Q_EMIT mudou();
}

void SecaoDeMensagens::alternar() {
  // Flipped before the reload starts, since _recarregar looks at it when deciding on another pass.
  _recolhida = !_recolhida;
  if (ganchos().gravarRecolhida) ganchos().gravarRecolhida(_recolhida);
  // Rows are not read while collapsed: opening catches up.
  if (!_recolhida && _estado && _estado->revisao != _revisaoVista) _tarefas.iniciar(_recarregar());
  Q_EMIT mudou();
}

void SecaoDeMensagens::abrir(const QString &contaId, const QString &conversaId) {
  if (ganchos().abrirMensagens) ganchos().abrirMensagens(contaId, conversaId);
}

QCoro::Task<void> SecaoDeMensagens::_recarregar() {
  // One read at a time; a change during it reads once more after it.
  if (_lendo) {
    _deNovo = true;
    co_return;
  }
  Guarda eu(this);
  _lendo = true;
  do {
    _deNovo = false;
    if (!_estado) break;
    // Noted before the read: a change that lands during it leaves the revision ahead of this
    // value, so _mudou still sees it as new.
    _revisaoVista = _estado->revisao;
    if (_estado->contas.isEmpty()) break;
    QList<ConversaMsg> conversas;
    try {
      GUARDADO(eu, const std::shared_ptr<BancoMensagens> b = co_await _estado->banco());
      if (b) {
        // Only the six: fifty thousand records made and freed at every event
        // would hold this thread. Nothing waits on the rows, so this thread
        // does not spin for them.
        Pendente<QList<ConversaMsg>> leitura = b->conversas(_estado->idsDasContas(), kLinhas);
        leitura.semGirar();
        GUARDADO(eu, conversas = co_await leitura);
      }
    } catch (...) {
      if (!eu) co_return;
    }
    QList<FilaDaSecaoMensagens> linhas;
    const qint64 agora = QDateTime::currentSecsSinceEpoch();
    // A row's time text changes only with its activity or with the day.
    const QDate hoje = QDateTime::fromSecsSinceEpoch(agora).toLocalTime().date();
    const bool mesmoDia = hoje == _diaDasHoras;
    _diaDasHoras = hoje;
    for (const ConversaMsg &c : conversas) {
      if (linhas.size() >= kLinhas) break;
      FilaDaSecaoMensagens f;
      // The account is part of the key, so the same conversation id under two accounts gives two
      // rows.
      f.chave = QStringLiteral("secao-mensagens-") + c.contaId + u'-' + c.conversaId;
      f.contaId = c.contaId;
      f.conversaId = c.conversaId;
      f.nomeInteiro = c.nome();
      f.nome = visual::curto(f.nomeInteiro, 200);
      f.previa = visual::curto(c.previa, 300);
      f.ultimoEm = c.ultimoEm;
      f.canal = c.canal();
      f.naoLidas = int(std::clamp<qint64>(c.naoLidas, 0, 1'000'000));
      // The texts of a row already shown are kept when what they come from is.
      const FilaDaSecaoMensagens *antes = _filas.achar(f.chave);
      f.iniciais = antes && antes->nomeInteiro == f.nomeInteiro ? antes->iniciais : c.iniciais();
      f.hora = antes && mesmoDia && antes->ultimoEm == f.ultimoEm ? antes->hora : horaDaLista(c.ultimoEm, agora);
      // The colour depends on the conversation id alone, which is part of the key, so a row found
      // by its key can keep it.
      f.corAvatar = antes ? antes->corAvatar : visual::cor(corDoContato(c.conversaId));
      linhas << f;
    }
    const int antes = quantas();
    _filas.aplicar(linhas);
    ++_recargas;
    // Collapsing during the read cancels the extra pass; the revision still differs, so alternar
    // reads again on opening.
    if (quantas() != antes) Q_EMIT quantasMudou();
  } while (_deNovo && !_recolhida);
  _lendo = false;
}
