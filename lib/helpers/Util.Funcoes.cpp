/*
 * Hands every caller one shared helper, built on first use.
 */
#include "helpers/Util.Funcoes.h"

TFuncoes& TFuncoes::get() {
  static TFuncoes instancia;
  return instancia;
}
