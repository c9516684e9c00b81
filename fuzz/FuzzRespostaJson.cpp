// One answer body of the issuer, read the ways the client reads it: into the data class named by
// CLASSE_RESPOSTA, masked for a log line and re-indented for a log line. A refused text raises;
// anything else (a crash, a sanitizer report, a hang) is a fault.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

#include "Json.Segredos.h"
#include "issuerapi/Model.Cadastros.h"
#include "issuerapi/Model.Documentos.h"
#include "issuerapi/Model.NFCEApi.h"
#include "issuerapi/Rest.Cliente.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view texto(reinterpret_cast<const char*>(data), size);
  try {
    if (auto objeto = CLASSE_RESPOSTA::FromJsonString(texto)) (void)objeto->ToJsonString();
  } catch (const std::exception&) {}
  (void)OcultaSegredosJson(texto);
  TRESTResponse resposta;
  resposta.SetResposta(200, "OK", std::string(texto));
  (void)resposta.JSONText();
  return 0;
}
