#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/Util.Exception.h"

// Progress of a long operation, with a message.
using TCallBack = std::function<void(const std::string& pMensagem)>;

// Scrambling of short texts (database user names and passwords) into letters and digits, so that
// they are not stored in plain; it keeps casual readers away and nothing more. Also a plain
// three-digit character encoding, Base64, and a byte-wise file scrambling with a password.
// Texts are UTF-8; the scrambling keeps characters up to U+00FF.
class TCriptografia {
 public:
  static TCriptografia& get();

  // Two symbols per character of the text padded with U+0000 to `pTamanho` characters.
  std::string encriptaString(const std::string& pValor, int pTamanho) const;
  // The text back, cut before its first U+0000.
  std::string decriptaString(const std::string& pValor) const;

  // The codes of characters `pTamanho` down to 1, three decimal digits each (a text shorter than
  // 11 characters is first padded with blanks to 11 when `pTamanho` is below 10; positions past
  // the end of the text encode a blank).
  std::string EncriptaASCII(const std::string& pString, std::uint16_t pTamanho) const;
  // Throws EConvertError when a group is not a number.
  std::string DecriptaASCII(const std::string& pString, std::uint16_t pTamanho) const;

  // Standard Base64 of the text's UTF-8 bytes, in lines of 76 characters joined by CR LF.
  std::string EncriptaBase64(const std::string& pString) const;
  // Characters outside the Base64 alphabet (line breaks) are skipped.
  std::string DecriptaBase64(const std::string& pString) const;

  // Writes the file's bytes, combined with the password, beside it with the extension ".corvane"
  // (respectively "." + `pExtensao`); applying the same password again restores them. Throws
  // EFOpenError / EFCreateError; true when the copy is complete. The copy of a file of a few
  // kilobytes is instantaneous, so no progress is reported through `pCallBAck`.
  bool encriptaArquivo(const std::string& pArquivo, const std::string& pSenha, const TCallBack& pCallBAck) const;
  bool decriptaArquivo(const std::string& pArquivo, const std::string& pSenha, const std::string& pExtensao,
                       const TCallBack& pCallBAck) const;
};
