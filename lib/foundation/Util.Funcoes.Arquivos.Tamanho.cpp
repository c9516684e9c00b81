#include "Util.Funcoes.Arquivos.h"

#include <array>
#include <charconv>

namespace {

// The number with two decimals ("0.00") and the settings' decimal separator.
std::string DuasCasas(double valor, const TFormatSettings& formato) {
  std::array<char, 400> buffer{};
  const auto fim = std::to_chars(buffer.data(), buffer.data() + buffer.size(), valor, std::chars_format::fixed, 2).ptr;
  std::string texto(buffer.data(), fim);
  if (texto == "-0.00") texto = "0.00";
  if (const auto ponto = texto.find('.'); ponto != std::string::npos) texto[ponto] = formato.DecimalSeparator;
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
