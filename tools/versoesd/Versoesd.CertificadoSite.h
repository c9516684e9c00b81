#pragma once

#include "Versoesd.Certificados.h"
#include "Versoesd.Opcoes.h"
#include "foundation/Util.LogArquivo.h"

// The test certificate authority kept in the folder: its certificate is the file clients trust
// ("ATUALIZACAO" CA); its key stays readable by the owner only.
constexpr const char* kArquivoCertificadoCa = "versoesd-ca.pem";
constexpr const char* kArquivoChaveCa = "versoesd-ca-chave.pem";

// The HTTPS site's certificate: the files given on the command line, or one issued now for
// "localhost" and "127.0.0.1" by the folder's test CA, which is created on the first start and
// reused after, so clients set up once keep trusting the site. Throws ECertificado.
TCertificadoPem CertificadoDoSite(const TOpcoesVersoesd& opcoes, TLogArquivo& log);
