/*
 * Builds the shared helper once, with the deployment settings' public site.
 */
#include "helpers/Util.Funcoes.h"

#include "foundation/Util.Implantacao.h"

TFuncoes& TFuncoes::get() {
  static TFuncoes instancia(TImplantacao::get().MONITOR.SiteInternet);
  return instancia;
}
