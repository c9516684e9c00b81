/*
 * Pads, cuts, searches and replaces UTF-8 text. Widths and positions count code points, so the
 * padding methods and AdicionaQuebraLinha work on characters, whereas the space, digit and
 * substring scans run on bytes, which works because an ASCII byte never occurs inside a multi-byte
 * sequence. The padding methods differ in which end they cut: PadL and StrZero keep the last
 * characters, PadR and PadC the first.
 */
#include "foundation/Util.Funcoes.Texto.h"

#include "foundation/Util.Utf8.h"

// Padding, trimming, searching and replacing.

std::string TFuncoesTexto::RetornaEspaco(int pTamanho) const {
  return pTamanho > 0 ? std::string(static_cast<std::size_t>(pTamanho), ' ') : std::string();
}

std::string TFuncoesTexto::PadL(std::string_view pString, int pTamanho) const {
  if (pTamanho <= 0) return std::string(pString);
  const std::u32string s = DecodeUtf8(pString);
  const auto width = static_cast<std::size_t>(pTamanho);
  if (s.size() >= width) return EncodeUtf8(std::u32string_view(s).substr(s.size() - width));
  return RetornaEspaco(static_cast<int>(width - s.size())) + std::string(pString);
}

std::string TFuncoesTexto::PadR(std::string_view pString, int pTamanho) const {
  // Cuts before trimming, so a space exposed by the cut is made up as padding: "ab cd" at 3 is cut
  // to "ab ", trimmed to "ab" and padded back to three.
  const std::u32string piece = Trim(Copy(DecodeUtf8(pString), 1, pTamanho));
  return EncodeUtf8(piece) + RetornaEspaco(pTamanho - static_cast<int>(piece.size()));
}

std::string TFuncoesTexto::PadC(std::string_view pString, int pTamanho) const {
  std::u32string s = DecodeUtf8(pString);
  const auto width = static_cast<std::size_t>(pTamanho > 0 ? pTamanho : 0);
  // One space on each side per round, so the odd space of the difference ends up on the left.
  if (s.size() < width) {
    // Rounded up, with the surplus cut off at the right: "abc" at 6 gets two spaces per side,
    // seven characters, and the cut leaves two before and one after.
    const std::size_t rounds = (width - s.size() + 1) / 2;
    s = std::u32string(rounds, U' ') + s + std::u32string(rounds, U' ');
  }
  return EncodeUtf8(std::u32string_view(s).substr(0, width));
}

std::string TFuncoesTexto::StrZero(std::string_view pValor, int pTamanho) const {
  const std::string trimmed = Trim(pValor);
  if (pTamanho <= 0) return trimmed;
  const auto length = static_cast<int>(Utf8Length(trimmed));
  if (length >= pTamanho) return PadL(trimmed, pTamanho);
  return std::string(static_cast<std::size_t>(pTamanho - length), '0') + trimmed;
}

std::string TFuncoesTexto::EliminaEspacoDuplo(std::string_view pTexto) const {
  std::string out;
  out.reserve(pTexto.size());
  for (std::size_t i = 0; i < pTexto.size(); ++i) {
    // The test on out drops leading spaces and also keeps i - 1 from being read at index 0. One
    // trailing space can remain: "  a  b " gives "a b ".
    if (pTexto[i] != ' ' || (!out.empty() && pTexto[i - 1] != ' ')) out += pTexto[i];
  }
  return out;
}

std::string TFuncoesTexto::AdicionaQuebraLinha(std::string_view pTexto, int pTamanhoLinha) const {
  if (pTamanhoLinha <= 0) return std::string(pTexto);
  std::string out;
  int inLine = 0;
  for (const char32_t c : DecodeUtf8(pTexto)) {
    AppendUtf8(out, c);
    // A text that fills its last line also ends with a break: "abcd" at 2 gets two. Breaks already
    // in the text count as characters and do not restart the line.
    if (++inLine == pTamanhoLinha) {
      out += "\r\n";
      inLine = 0;
    }
  }
  return out;
}

std::string TFuncoesTexto::SoNumero(std::string_view pValor) const {
  std::string out;
  for (const char c : pValor)
    if (c >= '0' && c <= '9') out += c;
  return out;
}

// An empty text counts as a number here.
bool TFuncoesTexto::isNumero(std::string_view pValor) const {
  for (const char c : pValor)
    if (c < '0' || c > '9') return false;
  return true;
}

std::int8_t TFuncoesTexto::CharToInt(char32_t ch) const {
  // Nothing checks that ch is a digit: "7" gives 7, "A" gives 17 and "/" wraps to -1.
  return static_cast<std::int8_t>(static_cast<std::uint8_t>((ch - U'0') & 0xFF));
}

char32_t TFuncoesTexto::IntToChar(std::int8_t valor) const {
  // Codes are 16-bit on the platform this mirrors: a negative sum wraps around.
  return static_cast<char32_t>((valor + static_cast<int>(U'0')) & 0xFFFF);
}

std::string TFuncoesTexto::Troca(std::string_view pString, std::string_view pAnterior, std::string_view pNovo) const {
  // An empty search text would match without moving forward and loop for ever.
  if (pAnterior.empty()) return std::string(pString);
  std::string out;
  std::size_t from = 0;
  for (std::size_t hit = pString.find(pAnterior); hit != std::string_view::npos; hit = pString.find(pAnterior, from)) {
    out.append(pString.substr(from, hit - from));
    out.append(pNovo);
    // The search resumes after the match in the source, so inserted text is not searched again.
    from = hit + pAnterior.size();
  }
  out.append(pString.substr(from));
  return out;
}

int TFuncoesTexto::PosLast(std::string_view SubStr, std::string_view S) const {
  if (SubStr.empty()) return 0;
  const auto hit = S.rfind(SubStr);
  if (hit == std::string_view::npos) return 0;
  // Turns the byte offset into a position counted from 1, leaving 0 for no match: "a" in "ééa" is
  // at byte offset 4 but position 3.
  return static_cast<int>(Utf8Length(S.substr(0, hit))) + 1;
}

std::string TFuncoesTexto::RetornarConteudoEntre(std::string_view Frase, std::string_view Inicio, std::string_view Fim,
                                                 bool IncluiInicioFim) const {
  if (Inicio.empty()) return {};
  const auto start = Frase.find(Inicio);
  if (start == std::string_view::npos) return {};
  const auto from = IncluiInicioFim ? start : start + Inicio.size();
  const auto end = Frase.find(Fim, from);
  // An opening marker without its closing one gives an empty string, not the rest of the text.
  if (end == std::string_view::npos) return {};
  if (IncluiInicioFim) return std::string(Frase.substr(start, end + Fim.size() - start));
  return std::string(Frase.substr(from, end - from));
}
