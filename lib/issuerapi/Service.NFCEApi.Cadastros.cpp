/*
 * Runs four operations on companies and users, each described by a constant row and passed to
 * ExecutaLeitura, which gives the row to Executa and casts the answer to the expected class. The
 * registrations POST the caller's own object, while the look-ups GET a path that ends in the
 * argument. A null result stands for a failure that did not raise, so callers test the pointer
 * before they use it.
 */
#include "Json.Segredos.h"
#include "Service.NFCEApi.Operacao.h"

// Registration and look-up of the companies and users that the issuer serves. The CSC and the
// passwords travel only in the request bodies: the log lines show the JSON with them masked.

namespace {

const TOperacaoApi kCadastrarEmpresa{
    .Caminho = "/api/cadastrarEmpresa",
    .TempoLimite = 10000,
    .TextoEntrada = "Cadastrar Empresa",
    .TextoAposPreparo = "Empresa a ser cadastrada: ",
    .TextoFalha = "Cadastro de empresa não realizado. Código HTTP:",
    .NomeTratador = "Cadastrar_Empresa",
    .PrefixoErro = "Falha ao cadastrar empresa no sistema emissor:\r\n",
};

// The list replaces the default {200}, so a 201 answer is read like a 200 one. A row that leaves
// it out treats 201 as a failure.
const TOperacaoApi kCadastrarUsuario{
    .Caminho = "/api/usuarios",
    .StatusSucesso = {200, 201},
    .TextoEntrada = "Usuário a ser cadastrado",
    .TextoAposPreparo = "Usuário a ser cadastrado: ",
    .TextoFalha = "Cadastro do usuário não realizado. Código HTTP:",
    .NomeTratador = "Cadastrar_Usuario",
    .PrefixoErro = "Falha ao cadastrar usuário no sistema emissor:\r\n",
};

// The path ends in a slash because the encoded CNPJ is appended straight to it. A 204 is outside
// the success list, so it gives null and an Erro line with its own text.
const TOperacaoApi kBuscaEmpresaPorCNPJ{
    .Caminho = "/api/empresas/cnpj/",
    .Metodo = TRESTRequestMethod::rmGET,
    .TempoLimite = 5000,
    .TextoEntrada = "Buscando empresa CNPJ: ",
    .TextoAposPreparo = "Buscou empresa CNPJ: ",
    .TextoFalha = "Cadastro do empresa não localizado. Código HTTP:",
    .NomeTratador = "Busca Empresa CNPJ",
    .PrefixoErro = "Falha ao buscar empresa no sistema emissor: \r\n",
    .TextosPorStatus = {{204, "Falha ao buscar empresa. Código HTTP:"}},
};

const TOperacaoApi kBuscaUsuarioPorLogin{
    .Caminho = "/api/usuarios/login/",
    .Metodo = TRESTRequestMethod::rmGET,
    .TextoEntrada = "Busca Usuario Por Login",
    .TextoAposPreparo = "Usuário consultado: ",
    .TextoFalha = "Cadastro do usuário não realizado. Código HTTP:",
    .NomeTratador = "Busca Usuario Login",
    .PrefixoErro = "Falha ao buscar usuário no sistema emissor: ",
    .TextosPorStatus = {{204, ""}},  // no such user: none, without a line
};

}  // namespace

std::unique_ptr<TBaseEmpresaResponse> TNFCEApi::CadastrarEmpresa(const TEmpresa& pEmpresa) {
  // The masked copy is made while the arguments are built, before Executa enters its try block: an
  // error raised by ToJsonString here reaches the caller directly. The body itself is written
  // later from the pointer, unmasked.
  return ExecutaLeitura<TBaseEmpresaResponse>(
      kCadastrarEmpresa, {.ComplementoAposPreparo = OcultaSegredosJson(pEmpresa.ToJsonString()), .Corpo = &pEmpresa});
}

std::unique_ptr<TUsuario> TNFCEApi::CadastrarUsuario(const TUsuario& pUsuario) {
  return ExecutaLeitura<TUsuario>(
      kCadastrarUsuario, {.ComplementoAposPreparo = OcultaSegredosJson(pUsuario.ToJsonString()), .Corpo = &pUsuario});
}

std::unique_ptr<TEmpresa> TNFCEApi::BuscaEmpresaPorCNPJ(const std::string& pCNPJ) {
  return ExecutaLeitura<TEmpresa>(
      kBuscaEmpresaPorCNPJ,
      {.ComplementoCaminho = CodificaSegmentoUrl(pCNPJ), .ComplementoEntrada = pCNPJ, .ComplementoAposPreparo = pCNPJ});
}

std::unique_ptr<TUsuario> TNFCEApi::BuscaUsuarioPorLogin(const std::string& pLogin) {
  return ExecutaLeitura<TUsuario>(kBuscaUsuarioPorLogin, {.ComplementoCaminho = CodificaSegmentoUrl(pLogin),
                                                          .ComplementoEntrada = pLogin,
                                                          .ComplementoAposPreparo = pLogin});
}
