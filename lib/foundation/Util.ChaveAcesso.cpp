/*
 * Tests a split access key for blank parts, leaving out the CPF, which ValidaChaveAcesso may
 * clear.
 */
#include "Util.ChaveAcesso.h"

#include "Util.Caracteres.h"

bool TChaveAcesso::IsEmpty() const {
  for (const auto* parte : {&UF, &AAMM, &CNPJ, &Modelo, &Serie, &NumeroDFe, &FormaEmissao, &CodigoNumerico, &DV,
                            &Completa}) {
    if (caracteres::Apara(*parte).empty()) return true;
  }
  return false;
}
