#include "Service.NFCEApi.Destino.h"

#include <charconv>

#include "platform/Platform.Ascii.h"

std::optional<TDestinoHttp> DestinoDoEndereco(const std::string& pUrl) {
  const auto fimEsquema = pUrl.find("://");
  const bool https =
      fimEsquema != std::string::npos && platform::AsciiEqualsIgnoreCase(pUrl.substr(0, fimEsquema), "https");
  std::string autoridade = pUrl.substr(fimEsquema == std::string::npos ? 0 : fimEsquema + 3);
  autoridade = autoridade.substr(0, autoridade.find_first_of("/?#"));
  if (const auto arroba = autoridade.rfind('@'); arroba != std::string::npos) autoridade.erase(0, arroba + 1);

  TDestinoHttp destino;
  destino.Porta = https ? 443 : 80;
  std::string porta;
  if (autoridade.starts_with('[')) {
    const auto fecha = autoridade.find(']');
    if (fecha == std::string::npos) return std::nullopt;
    destino.Host = autoridade.substr(1, fecha - 1);
    if (autoridade.size() > fecha + 1 && autoridade[fecha + 1] == ':') porta = autoridade.substr(fecha + 2);
  } else {
    const auto doisPontos = autoridade.find(':');
    destino.Host = autoridade.substr(0, doisPontos);
    if (doisPontos != std::string::npos) porta = autoridade.substr(doisPontos + 1);
  }
  if (destino.Host.empty()) return std::nullopt;
  if (!porta.empty()) {
    const auto [fim, erro] = std::from_chars(porta.data(), porta.data() + porta.size(), destino.Porta);
    if (erro != std::errc() || fim != porta.data() + porta.size()) return std::nullopt;
  }
  return destino;
}

std::optional<std::string> RecusaDasCredenciais(const std::string& pUrl, const platform::TrustedUsers& pConfiaveis) {
  const auto destino = DestinoDoEndereco(pUrl);
  if (!destino) return std::nullopt;
  for (const std::string& endereco : platform::LocalAddressesOf(destino->Host)) {
    const std::string onde = (endereco.find(':') != std::string::npos ? "[" + endereco + "]" : endereco) + ":" +
                             std::to_string(destino->Porta);
    const auto donos = platform::ListeningSocketOwners(endereco, destino->Porta);
    if (!donos) return "Credenciais não enviadas: não foi possível verificar quem atende em " + onde + ".";
    for (const platform::UserId dono : *donos) {
      if (!pConfiaveis.Includes(dono)) {
        return "Credenciais não enviadas: quem atende em " + onde + " é o usuário " + std::to_string(dono) +
               ", que não é o deste programa, o root nem o USUARIO_EMISSOR.";
      }
    }
  }
  return std::nullopt;
}
