/*
 * Treats an access key as empty when any one of its ten fields is blank.
 */
#include "fiscal/Util.ChaveAcesso.h"

#include "foundation/Util.Utf8.h"

bool TChaveAcesso::IsEmpty() const {
  for (const auto* parte :
       {&UF, &AAMM, &CNPJ, &Modelo, &Serie, &NumeroDFe, &FormaEmissao, &CodigoNumerico, &DV, &Completa}) {
    if (Trim(*parte).empty()) return true;
  }
  return false;
}
