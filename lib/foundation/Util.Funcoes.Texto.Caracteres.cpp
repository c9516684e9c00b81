/*
 * Strips or simplifies characters by class, working on decoded code points so that an accented
 * letter is one element. Text is decoded, filtered list by list through the local helpers and
 * encoded again, while IsCaractere applies the same classes to a single character. In both, the
 * accented class alone means replacing a letter by its plain form; together with the plain class
 * it means removal, or a match.
 */
#include "foundation/Util.Funcoes.Texto.h"

#include "foundation/Util.Utf8.h"

// Character classes: accents, special characters and symbols.

namespace {

bool Contains(std::u32string_view list, char32_t c) { return list.find(c) != std::u32string_view::npos; }

std::u32string WithoutCharsOf(std::u32string_view text, std::u32string_view list) {
  std::u32string out;
  for (const char32_t c : text)
    if (!Contains(list, c)) out += c;
  return out;
}

// The plain letter of an accented one, or nothing when `c` is not in the accented list.
char32_t PlainLetterOf(char32_t c) {
  // The two lists run in parallel: the plain form of a letter in ListaAlfa must stand at the same
  // position in ListaNormais.
  const auto at = TFuncoesTexto::ListaAlfa.find(c);
  return at == std::u32string_view::npos ? 0 : TFuncoesTexto::ListaNormais[at];
}

}  // namespace

std::string TFuncoesTexto::TrocaAcento(std::string_view pTexto) const {
  std::u32string out;
  for (char32_t c : Trim(DecodeUtf8(pTexto))) {
    if (const char32_t plain = PlainLetterOf(c)) c = plain;
    if (!Contains(ListaEspeciais, c)) out += c;
  }
  return EncodeUtf8(out);
}

std::string TFuncoesTexto::RetiraCaracteres(std::string_view pTexto, TCaracteres pCaracteres) const {
  // An empty set yields an empty string, not the text unchanged.
  if (pCaracteres.Vazio()) return {};
  std::u32string text = DecodeUtf8(pTexto);
  if (pCaracteres.Contem(ccEspeciais)) text = WithoutCharsOf(text, ListaEspeciais);
  if (pCaracteres.Contem(ccSimbolos)) text = WithoutCharsOf(text, ListaSimbolos);
  if (pCaracteres.Contem(ccSimbolosPerigosos)) text = WithoutCharsOf(text, ListaSimbolosPerigosos);
  if (pCaracteres.Contem(ccAlfa)) {
    if (pCaracteres.Contem(ccNormais)) {
      text = WithoutCharsOf(text, ListaAlfa);
    } else {
      for (char32_t& c : text)
        if (const char32_t plain = PlainLetterOf(c)) c = plain;
    }
  }
  if (pCaracteres.Contem(ccNormais)) text = WithoutCharsOf(text, ListaNormais);
  return EncodeUtf8(text);
}

bool TFuncoesTexto::IsCaractere(char32_t& pChar, TCaracteres pCaracteres) const {
  if (pCaracteres.Contem(ccEspeciais) && Contains(ListaEspeciais, pChar)) return true;
  if (pCaracteres.Contem(ccSimbolos) && Contains(ListaSimbolos, pChar)) return true;
  if (pCaracteres.Contem(ccAlfa) && Contains(ListaAlfa, pChar)) {
    if (pCaracteres.Contem(ccNormais)) return true;
    // The plain letter goes back through the reference, so a false result can come with a changed
    // pChar.
    pChar = PlainLetterOf(pChar);
    return false;
  }
  return pCaracteres.Contem(ccNormais) && Contains(ListaNormais, pChar);
}

std::string TFuncoesTexto::RemoveCaracteresEspeciais(std::string_view pTexto) const {
  if (pTexto.empty()) return {};
  // Trims last, because removing a character at either end can expose a space.
  return Trim(RetiraCaracteres(EliminaEspacoDuplo(pTexto), {ccEspeciais, ccAlfa, ccSimbolosPerigosos}));
}
