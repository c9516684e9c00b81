#include "update/WebServiceIntegrador1.h"

#include "Soap.Envelope.h"
#include "Soap.Http.h"
#include "Wsdl.Descricao.h"

namespace {

// The development server on this machine, used when no address is given.
constexpr const char* kEnderecoDesenvolvimentoWsdl =
    "http://localhost:8080/tarvosync/services/WebServiceIntegrador?wsdl";
constexpr const char* kEnderecoDesenvolvimentoServico = "http://localhost:8080/tarvosync/services/WebServiceIntegrador";

class TProxyWebServiceIntegrador : public WebServiceIntegrador {
 public:
  TProxyWebServiceIntegrador(bool usaWsdl, std::string endereco, TOpcoesServicoVersao opcoes)
      : vUsaWsdl(usaWsdl), vEndereco(std::move(endereco)), vOpcoes(std::move(opcoes)) {}

  std::unique_ptr<ArquivoItem> retornaVersao(int grupo, const std::string& complemento) override {
    // The WSDL is read when the call is made, as the binding is taken from it then.
    const TDescricaoServico descricao =
        vUsaWsdl ? LeDescricaoWsdl(vEndereco, vOpcoes) : DescricaoPadrao(vEndereco, vOpcoes);
    // Document/literal with an empty SOAP action.
    const TRespostaHttp resposta =
        HttpPost(descricao.Endpoint, MontaPedidoRetornaVersao(descricao, grupo, complemento),
                 {"Content-Type: text/xml; charset=utf-8", "SOAPAction: \"\""}, vOpcoes.TamanhoMaximoResposta);
    return LeRespostaRetornaVersao(descricao, resposta.Status, resposta.Corpo);
  }

 private:
  bool vUsaWsdl;
  std::string vEndereco;
  TOpcoesServicoVersao vOpcoes;
};

}  // namespace

std::unique_ptr<WebServiceIntegrador> CriaProxyWebServiceIntegrador(bool pUsaWSDL, const std::string& pEndereco,
                                                                    const TOpcoesServicoVersao& pOpcoes) {
  std::string endereco = pEndereco;
  if (endereco.empty()) endereco = pUsaWSDL ? kEnderecoDesenvolvimentoWsdl : kEnderecoDesenvolvimentoServico;
  return std::make_unique<TProxyWebServiceIntegrador>(pUsaWSDL, std::move(endereco), pOpcoes);
}
