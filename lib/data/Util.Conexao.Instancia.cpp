// The process-wide connection, for callers that do not build their own; our programs build theirs
// in their entry and hand it down.
#include "data/Util.Conexao.h"
#include "foundation/Util.GlobalVAR.h"
#include "platform/Platform.Paths.h"

TConexao& TConexao::get() {
  static TConexao instancia(LogSistema(), platform::ExecutableFolder(), TImplantacao::get().BANCO);
  return instancia;
}

TConexao& TConexao::getInstance() { return get(); }
