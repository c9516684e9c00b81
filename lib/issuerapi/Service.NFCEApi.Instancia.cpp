// The process-wide client and the holder with the deployment's OAuth client, for callers that do
// not build their own; our programs build theirs in their entry and hand it down.
#include "foundation/Util.GlobalVAR.h"
#include "foundation/Util.Implantacao.h"
#include "issuerapi/Service.NFCEApi.h"

THTTPConnectionClient::THTTPConnectionClient()
    : THTTPConnectionClient(TImplantacao::get().API.Cliente, TImplantacao::get().API.Segredo) {}

TNFCEApi& TNFCEApi::get() {
  const TImplantacao& implantacao = TImplantacao::get();
  static TNFCEApi api(implantacao.API, SystemClock(), LogSistema(), true,
                      platform::TrustedUsers(implantacao.MONITOR.UsuarioEmissor));
  return api;
}
