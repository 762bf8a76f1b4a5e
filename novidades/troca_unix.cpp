#include "novidades/updater.h"

#include "data/base/traducao.h"

namespace {

// The scripts are Windows files: here nothing is written and nothing runs,
// and the person is told so instead of a button that does nothing.
class TrocaIndisponivel : public CamadaDaTroca {
public:
  std::optional<QString> indisponivel() const override {
    return traducao::traduzir(QStringLiteral("A instalação automática só funciona no Windows."));
  }
  void iniciarLancador(const QString &) override { throw FalhaDeAtualizacao(*indisponivel()); }
};

} // namespace

std::unique_ptr<CamadaDaTroca> CamadaDaTroca::daPlataforma() { return std::make_unique<TrocaIndisponivel>(); }
