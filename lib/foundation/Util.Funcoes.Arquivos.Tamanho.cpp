#include "foundation/Util.Funcoes.Arquivos.h"

#include "foundation/Util.Conversao.h"

namespace {

// The number with two decimals ("0.00") and the settings' decimal separator.
std::string DuasCasas(double valor, const TFormatSettings& formato) {
  std::string texto = FloatToFixed(valor, 2, formato.DecimalSeparator);
  if (texto.starts_with('-') && texto.find_first_not_of("-0.,") == std::string::npos) texto.erase(0, 1);
  return texto;
}

enum class TUnidade { KB, MB };

// 1000-based units for rounded values, 1024-based otherwise.
double Base(bool pValorArredondado) { return pValorArredondado ? 1000.0 : 1024.0; }

// "Nenhum" for no bytes; otherwise the largest unit (from `menor` up to GB) that keeps the number
// below a thousand (or 1024) of it. Negative sizes fall into the smallest unit.
std::string EmTexto(double bytes, TUnidade menor, bool pValorArredondado, const TFormatSettings& formato) {
  if (bytes == 0) return "Nenhum";
  const double kb = Base(pValorArredondado);
  const double mb = kb * kb;
  const double gb = mb * kb;
  if (menor == TUnidade::KB && bytes < mb) return DuasCasas(bytes / kb, formato) + " KB";
  if (bytes < gb) return DuasCasas(bytes / mb, formato) + " MB";
  return DuasCasas(bytes / gb, formato) + " GB";
}

}  // namespace

std::string TFuncoesArquivos::TamanhoArquivoFromBytesToString(std::int64_t pTamanhoEmBytes, bool pValorArredondado,
                                                              const TFormatSettings& pFormato) const {
  return EmTexto(static_cast<double>(pTamanhoEmBytes), TUnidade::KB, pValorArredondado, pFormato);
}

std::string TFuncoesArquivos::TamanhoArquivoFromKilobytesToString(double pTamanhoEmKilobytes, bool pValorArredondado,
                                                                  const TFormatSettings& pFormato) const {
  const double bytes = pTamanhoEmKilobytes * Base(pValorArredondado);
  return EmTexto(bytes, TUnidade::KB, pValorArredondado, pFormato);
}

std::string TFuncoesArquivos::TamanhoArquivoFromMegabytesToString(double pTamanhoEmMegabytes, bool pValorArredondado,
                                                                  const TFormatSettings& pFormato) const {
  const double bytes = pTamanhoEmMegabytes * Base(pValorArredondado) * Base(pValorArredondado);
  return EmTexto(bytes, TUnidade::MB, pValorArredondado, pFormato);
}
