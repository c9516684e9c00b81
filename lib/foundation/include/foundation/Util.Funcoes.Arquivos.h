#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/Util.FormatSettings.h"

// Files, paths and version numbers.
class TFuncoesArquivos {
 public:
  // A version text as a number to compare: digits kept, letters A-G as 1-6 and 0, the rest
  // ignored, at most 7 digits, 6 digits padded to 7; "v.30.01a0" -> 3001100. 0 when blank.
  int VersaoEmNumero(std::string_view pVersao) const;

  // The text after the last "/" or ":" (all of it when it has neither).
  std::string ExtractFileNameFromURL(std::string_view FileName) const;

  // Folder of the running executable, with its trailing separator.
  std::string RetornaCaminhoAplicacaoAtual() const;

  // A path cut to about `pTamanho` characters for display: the start of its folder, "../" and
  // the file name. Unchanged when it is at most `pTamanho` + 3 characters long.
  std::string ReduzTamanhoPatchFile(std::string_view pCaminho, int pTamanho) const;

  // The last `pQuantidade` characters (all of them when the text is shorter).
  std::string CopyRight(std::string_view pString, int pQuantidade) const;

  // True when the folder does not exist or has nothing in it; false when it cannot be read.
  bool ValidaDiretorioVazio(const std::string& pCaminhoDir) const;

  // The last `pNumLinhas` lines (all when -1 or not fewer than the file has), each trimmed and
  // followed by " | "; empty when the file does not exist. Raises Exception when it cannot be read.
  std::string RetornaUltimasLinhasArquivo(const std::string& pCaminhoArquivo, int pNumLinhas) const;

  // Size in bytes; 0 when the file does not exist. Raises Exception when it cannot be opened.
  std::int64_t TamanhoArquivo(const std::string& pNomeArquivo) const;

  // A size as "1,50 MB" ("Nenhum" for 0): 1000-based units when `pValorArredondado`, else
  // 1024-based; the number written with two decimals and the settings' decimal separator.
  std::string TamanhoArquivoFromBytesToString(std::int64_t pTamanhoEmBytes, bool pValorArredondado,
                                              const TFormatSettings& pFormato = FormatSettings()) const;
  std::string TamanhoArquivoFromKilobytesToString(double pTamanhoEmKilobytes, bool pValorArredondado,
                                                  const TFormatSettings& pFormato = FormatSettings()) const;
  std::string TamanhoArquivoFromMegabytesToString(double pTamanhoEmMegabytes, bool pValorArredondado,
                                                  const TFormatSettings& pFormato = FormatSettings()) const;
};
