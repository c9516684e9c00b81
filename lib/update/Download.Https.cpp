/*
 * Fetches a body over HTTPS, either streamed into an open file or gathered in a string. Both entry
 * points prepare a transfer the same way, run it into a body object and pass the result to one
 * check, which raises EFalhaTransferencia unless the body is complete. The file path also reports
 * progress: its body object asks the running transfer for the declared size as each piece comes
 * in.
 */
#include "Download.Https.h"

#include <algorithm>

#include "net/Net.Destino.h"
#include "net/Net.Transferencia.h"

namespace {

// The body into the file, reporting each tenth of a body of known size as it arrives.
class TCorpoComProgresso : public IDestinoCorpo {
 public:
  TCorpoComProgresso(std::FILE* pArquivo, const TTransferenciaHttp& pTransferencia,
                     const TProgressoDownload& pProgresso)
      : vArquivo(pArquivo), vTransferencia(pTransferencia), vProgresso(pProgresso) {}

  bool Recebe(std::string_view pPedaco) override {
    // The piece is counted only once it is written, so a refused write never shows up as progress.
    if (!vArquivo.Recebe(pPedaco)) return false;
    vRecebidos += static_cast<long long>(pPedaco.size());
    const long long total = vTransferencia.TamanhoDeclarado();
    if (total > 0 && vProgresso) {
      // The first division drops the fraction, which rounds down to a whole tenth: 350 of 1000
      // bytes gives 3500 / 1000 = 3, so 30. The cap holds it at 100 if more than the declared size
      // arrives.
      const int percentual = static_cast<int>(std::min<long long>(100, vRecebidos * 10 / total * 10));
      // One piece may cross several tenths: going from 10 to 40 calls back with 20, 30 and 40, all
      // with the same received count.
      while (vUltimoPercentual < percentual) {
        vUltimoPercentual += 10;
        vProgresso(vUltimoPercentual, vRecebidos, total);
      }
    }
    return true;
  }

 private:
  TCorpoEmArquivo vArquivo;
  // Held by reference, so the transfer and the callback must outlive this object.
  const TTransferenciaHttp& vTransferencia;
  const TProgressoDownload& vProgresso;
  long long vRecebidos = 0;
  int vUltimoPercentual = 0;
};

// The site's HTTPS request as every download makes it.
void PreparaTransferencia(TTransferenciaHttp& transferencia, const std::string& pEndereco,
                          const TOpcoesDownload& pOpcoes, std::uint64_t pTamanhoMaximo) {
  transferencia.DefineEndereco(pEndereco);
  transferencia.SomenteHttps();
  transferencia.DefineTls12(true);
  transferencia.DefineArquivoCA(pOpcoes.ArquivoCA);
  transferencia.SemProxy();  // the download site is reached directly
  transferencia.DefineLimites({.Conexao = pOpcoes.TempoConexao,
                               .VelocidadeMinima = pOpcoes.VelocidadeMinima,
                               .PeriodoVelocidadeMinima = pOpcoes.PeriodoVelocidadeMinima,
                               .TamanhoMaximoCorpo = pTamanhoMaximo});
  // An error page is not the package: it ends the transfer before a byte of it reaches the file.
  transferencia.CorpoSomenteDeSucesso();
}

// Raises unless the whole body arrived: the length the server declared, when it declared one.
void ConfereFim(const TResultadoTransferencia& resultado, std::uint64_t pTamanhoMaximo) {
  switch (resultado.Fim) {
    case TFimTransferencia::Concluida:
      break;
    case TFimTransferencia::StatusRecusado:
      throw EFalhaTransferencia("O servidor respondeu com o status " + std::to_string(resultado.Status));
    case TFimTransferencia::DestinoRecusou:
      throw EFalhaTransferencia("Falha ao gravar o arquivo baixado");
    case TFimTransferencia::ExcedeuLimite:
      throw EFalhaTransferencia("O arquivo excede o limite de " + std::to_string(pTamanhoMaximo) + " bytes");
    default:
      throw EFalhaTransferencia(resultado.Erro);
  }
  // A negative size means none was declared; it must be ruled out before the cast, which would
  // turn -1 into a huge number.
  if (resultado.TamanhoDeclarado >= 0 && static_cast<std::uint64_t>(resultado.TamanhoDeclarado) != resultado.Recebidos)
    throw EFalhaTransferencia("Recebidos " + std::to_string(resultado.Recebidos) + " de " +
                              std::to_string(resultado.TamanhoDeclarado) + " bytes declarados");
}

}  // namespace

void BaixaHttps(const std::string& pEndereco, std::FILE* pDestino, const TOpcoesDownload& pOpcoes,
                const TProgressoDownload& pProgresso) {
  TTransferenciaHttp transferencia;
  PreparaTransferencia(transferencia, pEndereco, pOpcoes, pOpcoes.TamanhoMaximoDownload);
  TCorpoComProgresso corpo(pDestino, transferencia, pProgresso);
  ConfereFim(transferencia.Executa(corpo), pOpcoes.TamanhoMaximoDownload);
  // The last bytes may still sit in the stream's buffer, so a full disk may show only at this
  // flush.
  if (std::fflush(pDestino) != 0) throw EFalhaTransferencia("Falha ao gravar o arquivo baixado");
}

std::string BaixaHttpsEmMemoria(const std::string& pEndereco, const TOpcoesDownload& pOpcoes,
                                std::uint64_t pTamanhoMaximo) {
  TTransferenciaHttp transferencia;
  PreparaTransferencia(transferencia, pEndereco, pOpcoes, pTamanhoMaximo);
  TCorpoEmMemoria corpo;
  ConfereFim(transferencia.Executa(corpo), pTamanhoMaximo);
  return std::move(corpo.Texto());
}
