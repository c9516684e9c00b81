/*
 * Decides whether configured faults apply to a path, reads and checks their settings, converts
 * text to ISO-8859-1, and provides the stop signal that waiting threads share.
 */
#include "Fiscald.Falhas.h"

#include <algorithm>
#include <stdexcept>

#include "foundation/Util.Utf8.h"

// Corpo alone triggers nothing; it needs one of the four tested settings beside it.
bool TFalhas::Aplica(std::string_view rota) const {
  const bool algumaFalha = AtrasoMs > 0 || Status > 0 || Iso88591 || SemResposta;
  return algumaFalha && (Rotas.empty() || std::find(Rotas.begin(), Rotas.end(), rota) != Rotas.end());
}

TFalhas FalhasDeJson(const nlohmann::ordered_json& json) {
  if (!json.is_object()) throw std::runtime_error("\"falhas\" deve ser um objeto JSON");
  TFalhas falhas;
  falhas.AtrasoMs = json.value("atrasoMs", falhas.AtrasoMs);
  falhas.Status = json.value("status", falhas.Status);
  falhas.Corpo = json.value("corpo", falhas.Corpo);
  falhas.Iso88591 = json.value("iso88591", falhas.Iso88591);
  falhas.SemResposta = json.value("semResposta", falhas.SemResposta);
  falhas.Rotas = json.value("rotas", falhas.Rotas);
  if (falhas.AtrasoMs < 0) throw std::runtime_error("\"atrasoMs\" deve ser zero ou positivo");
  // Zero means no replacement status, so it is let through although it lies outside 100 to 599.
  if (falhas.Status != 0 && (falhas.Status < 100 || falhas.Status > 599))
    throw std::runtime_error("\"status\" deve ser um código HTTP");
  return falhas;
}

std::string Utf8ParaIso88591(std::string_view texto) {
  std::string saida;
  // Code points up to 0xFF equal their ISO-8859-1 byte: U+00E9 becomes the byte E9, while U+20AC
  // becomes "?".
  for (const char32_t c : DecodeUtf8(texto)) saida += c <= 0xFF ? static_cast<char>(c) : '?';
  return saida;
}

void TParada::Para() {
  std::lock_guard lock(vMutex);
  vParado = true;
  vParou.notify_all();
}

bool TParada::Espera(std::chrono::milliseconds tempo) {
  std::unique_lock lock(vMutex);
  // wait_for returns the predicate's value, hence the negation. Once vParado is set, later calls
  // return false at once.
  return !vParou.wait_for(lock, tempo, [this] { return vParado; });
}

void TParada::EsperaParada() {
  std::unique_lock lock(vMutex);
  vParou.wait(lock, [this] { return vParado; });
}
