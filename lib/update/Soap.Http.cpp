/*
 * Runs one HTTP request and hands back its status with the whole body held in memory. HttpGet and
 * HttpPost differ only in what they pass to Executa, which sets up a fresh transfer, runs it and
 * turns a failed one into EFalhaServicoVersao. An HTTP error status is no failure here: it comes
 * back in the result for the caller to judge.
 */
#include "Soap.Http.h"

#include "net/Net.Destino.h"
#include "net/Net.Transferencia.h"
#include "update/WebServiceIntegrador1.h"

namespace {

TRespostaHttp Executa(const std::string& endereco, const std::string* corpo, const std::vector<std::string>& cabecalhos,
                      std::uint64_t tamanhoMaximo) {
  TTransferenciaHttp transferencia;
  transferencia.DefineEndereco(endereco);
  transferencia.SemProxyPara("localhost,127.0.0.1,::1");  // a local server is never behind a proxy
  transferencia.DefineLimites({.Conexao = std::chrono::seconds(30),
                               .VelocidadeMinima = 1,
                               .PeriodoVelocidadeMinima = std::chrono::seconds(60),
                               .TamanhoMaximoCorpo = tamanhoMaximo});
  transferencia.DefineCabecalhos(cabecalhos);
  // A null pointer means that no POST is set up; an empty string still counts as a body.
  if (corpo) transferencia.DefinePost(*corpo);
  TCorpoEmMemoria recebido;
  const TResultadoTransferencia resultado = transferencia.Executa(recebido);
  // Tested before the general check so that this case gets its own message with the limit in it.
  if (resultado.Fim == TFimTransferencia::ExcedeuLimite)
    throw EFalhaServicoVersao("A resposta de " + endereco + " excede o limite de " + std::to_string(tamanhoMaximo) +
                              " bytes");
  if (!resultado.Concluida()) throw EFalhaServicoVersao("Não foi possível acessar " + endereco + ": " + resultado.Erro);
  return {resultado.Status, std::move(recebido.Texto())};
}

}  // namespace

TRespostaHttp HttpGet(const std::string& endereco, std::uint64_t tamanhoMaximo) {
  return Executa(endereco, nullptr, {}, tamanhoMaximo);
}

TRespostaHttp HttpPost(const std::string& endereco, const std::string& corpo,
                       const std::vector<std::string>& cabecalhos, std::uint64_t tamanhoMaximo) {
  return Executa(endereco, &corpo, cabecalhos, tamanhoMaximo);
}
