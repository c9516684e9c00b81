/*
 * Decides from the owners of the far socket whether credentials may go through a connection, and
 * words the refusal when they may not.
 */
#include "Service.NFCEApi.Destino.h"

namespace {

// An IPv6 address gets brackets to keep its colons apart from the port: "::1" with 8080 gives
// "[::1]:8080".
std::string Onde(const platform::TcpConnectionEnds& pPontas) {
  const std::string& endereco = pPontas.peerAddress;
  return (endereco.find(':') != std::string::npos ? "[" + endereco + "]" : endereco) + ":" +
         std::to_string(pPontas.peerPort);
}

}  // namespace

std::optional<std::string> RecusaDasCredenciais(const platform::TcpConnectionEnds& pPontas,
                                                const platform::TrustedUsers& pConfiaveis) {
  return RecusaPelosDonos(pPontas, platform::PeerSocketOwnersOf(pPontas), pConfiaveis);
}

std::optional<std::string> RecusaPelosDonos(const platform::TcpConnectionEnds& pPontas,
                                            const std::optional<platform::PeerSocketOwners>& pDonos,
                                            const platform::TrustedUsers& pConfiaveis) {
  if (pDonos && !pDonos->onThisMachine) return std::nullopt;
  // Not knowing the owner counts as a refusal. The empty list needs this test, since the loop
  // below would run zero times and accept it.
  if (!pDonos || pDonos->accounts.empty())
    return "Credenciais não enviadas: não foi possível verificar quem atende em " + Onde(pPontas) + ".";
  // One account outside the set is enough to refuse, even if the others are in it.
  for (const platform::UserId dono : pDonos->accounts) {
    if (!pConfiaveis.Includes(dono)) {
      return "Credenciais não enviadas: quem atende em " + Onde(pPontas) + " é o usuário " + std::to_string(dono) +
             ", que não é o deste programa, o root nem o USUARIO_EMISSOR.";
    }
  }
  return std::nullopt;
}
