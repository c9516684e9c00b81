// The settings the process-wide accessors read, apart from the reading itself: our programs read
// theirs in their entry and hand them down.
#include "foundation/Util.GlobalVAR.h"
#include "foundation/Util.Implantacao.h"
#include "platform/Platform.Paths.h"

const TImplantacao& TImplantacao::get() {
  static const TImplantacao implantacao =
      Carrega(ArquivoImplantacao(platform::PathFromUtf8(platform::ExecutableFolder())), LogSistema);
  return implantacao;
}
