/*
 * Chooses the certificate pair for the HTTPS site. A pair named in the options is read as it is;
 * otherwise the folder's authority is loaded or created, and it signs a fresh server certificate
 * that is returned without being saved.
 */
#include "Versoesd.CertificadoSite.h"
#include "platform/Platform.Paths.h"

namespace {

TCertificadoPem AutoridadeDaPasta(const std::filesystem::path& pasta, TLogArquivo& log) {
  const std::filesystem::path certificado = pasta / kArquivoCertificadoCa;
  const std::filesystem::path chave = pasta / kArquivoChaveCa;
  // One file is enough to take this path. If its partner is missing, Le throws, rather than a new
  // authority replacing the one clients already trust.
  if (std::filesystem::exists(certificado) || std::filesystem::exists(chave)) {
    return TCertificadoPem::Le(certificado, chave);
  }
  TCertificadoPem autoridade = CriaAutoridadeCertificadora("Oriel versoesd CA de teste");
  autoridade.Grava(certificado, chave);
  log.Info("versoesd", "Autoridade certificadora de teste criada em " + platform::Utf8FromPath(certificado) + ".");
  return autoridade;
}

}  // namespace

TCertificadoPem CertificadoDoSite(const TOpcoesVersoesd& opcoes, TLogArquivo& log) {
  if (!opcoes.ArquivoCertificado.empty()) {
    log.Info("versoesd", "Certificado do site: " + platform::Utf8FromPath(opcoes.ArquivoCertificado) + ".");
    return TCertificadoPem::Le(opcoes.ArquivoCertificado, opcoes.ArquivoChave);
  }
  const TCertificadoPem autoridade = AutoridadeDaPasta(opcoes.Pasta, log);
  log.Info("versoesd", "Certificado do site emitido para localhost e 127.0.0.1 pela autoridade " +
                           platform::Utf8FromPath(opcoes.Pasta / kArquivoCertificadoCa) + ".");
  return EmiteCertificadoServidor(autoridade, {"localhost", "127.0.0.1"});
}
