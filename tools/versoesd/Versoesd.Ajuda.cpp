/*
 * Puts together what the command line says about versoesd: its name, the short usage and the full
 * --help text. The usage is one constant, given both as a field of its own and inside the long
 * text, so the two cannot drift apart. ProgramaVersoesd joins the pieces into a single object on
 * its first call and hands out a reference to it after that. The ports, exit codes, addresses and
 * file names in the text are plain literals, so a change to any of them in the code has to be
 * repeated here by hand.
 */
#include "Versoesd.Ajuda.h"

#include "foundation/Util.LinhaComando.h"

namespace {

// The compiler joins these adjacent literals into one string, so each needs its own \n. The last
// one also ends in \n, which the help text relies on: the raw literal placed after it starts with
// a line break, and together they leave one blank line before the options. The --cert and --key
// options share one pair of brackets because they are given together.
constexpr const char* kUso =
    "Uso:\n"
    "  versoesd [--port N] [--download-port N] [--folder PASTA] [--cert ARQUIVO --key ARQUIVO]\n"
    "           [--signing-key ARQUIVO]\n"
    "  versoesd --help | --version\n";

// Two raw literals surround the usage. Inside them quotes, backslashes and line breaks are taken
// as written, which is why the JSON sample needs no escapes and the indentation shows up in the
// output. A closing parenthesis directly followed by a double quote would end the literal early,
// so the text must not contain that pair. The first piece is a bare literal, so kUso is made a
// std::string to let + join them.
std::string TextoAjudaVersoesd() {
  // The four key and certificate files named below repeat the constants kArquivoCertificadoCa,
  // kArquivoChaveCa, kArquivoChaveAssinatura and kArquivoChavePublica. The download addresses use
  // localhost, one of the two names the issued certificate carries, so a client that checks the
  // host name accepts them.
  return R"(versoesd - site de atualização substituto: serviço de versões (SOAP) e downloads (HTTPS)

Serve em 127.0.0.1, para os testes e a demonstração da atualização automática:
  - o serviço de versões WebServiceIntegrador (SOAP 1.1 document/literal) com o seu WSDL,
    em HTTP na porta --port;
  - o site de downloads, em HTTPS (TLS 1.2 ou mais nova) na porta --download-port, com um
    certificado emitido na partida por uma autoridade certificadora de teste que fica na pasta.
O que é publicado vem do arquivo de publicações, relido a cada requisição.

)" + std::string(kUso) +
         R"(
Opções (também na forma --opcao=valor):
  --port N               porta do serviço de versões (padrão 32100). 0 escolhe uma porta livre.
  --download-port N      porta do site de downloads (padrão 32443). 0 escolhe uma porta livre.
  --folder PASTA         pasta dos arquivos abaixo, que deve existir (padrão: a pasta do
                         executável).
  --cert ARQUIVO         certificado PEM do site de downloads, em vez do emitido na partida;
  --key ARQUIVO          e a sua chave privada PEM (os dois juntos).
  --signing-key ARQUIVO  chave privada Ed25519 (PEM) que assina os pacotes, em vez da da pasta.
  -h, --help             mostra este texto.
  --version              mostra a versão.

Ao abrir as portas, escreve em stdout as linhas
  listening on 127.0.0.1:PORTA            (serviço de versões)
  https listening on 127.0.0.1:PORTA      (site de downloads)
Se uma porta não puder ser aberta, registra o fato no log e termina com código 3. Opções
inválidas: código 2. Falha inesperada (por exemplo, um certificado ilegível): código 1.
Término normal: código 0.

Endereços:
  http://127.0.0.1:PORTA/tarvosync/services/WebServiceIntegrador?wsdl   o WSDL
  http://127.0.0.1:PORTA/tarvosync/services/WebServiceIntegrador?xsd=1  o esquema do serviço
  http://127.0.0.1:PORTA/tarvosync/services/WebServiceIntegrador?xsd=2  o esquema dos tipos
  http://127.0.0.1:PORTA/tarvosync/services/WebServiceIntegrador        o serviço (POST SOAP)
  https://localhost:PORTA/documentos/<descricao>/<nome>                 os pacotes
  https://localhost:PORTA/documentos/<descricao>/<nome>.sig             a assinatura Ed25519 do
                               pacote publicado (sobre SHA-256, nome e versão), se não houver
                               um arquivo com esse nome

Arquivos (na pasta):
  versoesd-publicacoes.json  o que é publicado, por grupo e complemento; sem ele, nada é
                             publicado (retornaVersao responde sem item). Exemplo:
      {"publicacoes": [
        {"grupo": 10, "complemento": "ATUALIZACAO_API", "versao": "v.29.08aa0",
         "descricao": "fiscald", "nome": "fiscald.zip"},
        {"grupo": 10, "complemento": "ATUALIZACAO_MNT", "versao": "v.29.07ea1",
         "descricao": "oriel", "nome": "Oriel.zip", "data_alteracao": "2026-12-01T10:00:00"}
      ]}
                             Chaves opcionais: extensao, observacao, data_alteracao,
                             local_arquivo, funcionario, login, id_arquivo_item,
                             id_arquivo_cabecalho, e "falha": um texto que faz o serviço
                             responder com um SOAP Fault (faultstring = o texto).
                             "defeito" faz o site de downloads servir o pacote com um defeito:
                               corpo_cortado      a conexão cai na metade do corpo declarado;
                               parado             metade do corpo, depois nada até o cliente
                                                  desistir;
                               tamanho_errado     declara um byte a mais do que o arquivo tem;
                               zip_corrompido     um byte trocado nos dados da primeira entrada
                                                  (a assinatura é dos bytes servidos);
                               assinatura_errada  <nome>.sig assina outra versão;
                               sem_assinatura     <nome>.sig não é encontrado.
  documentos/<descricao>/<nome>
                             os pacotes servidos pelo site de downloads.
  versoesd-ca.pem            certificado da autoridade de teste: é o arquivo que os clientes
                             informam em Implantacao.ini, seção [ATUALIZACAO], chave CA.
  versoesd-ca-chave.pem      a sua chave (só o dono lê). Os dois são criados na primeira
                             partida e reaproveitados depois; apague-os para gerar outros.
  versoesd-assinatura.pem    chave Ed25519 que assina os pacotes (só o dono lê), criada na
                             primeira partida e reaproveitada depois.
  versoesd-assinatura.pub    a sua chave pública em base64: o valor que os clientes informam
                             em Implantacao.ini, seção [ATUALIZACAO], chave CHAVE_PUBLICA.
  Implantacao.ini            opcional, seção [ATUALIZACAO]: NAMESPACE_SERVICO e
                             NAMESPACE_MODELO do WSDL (os mesmos que os clientes usam).
  log/Logversoesd<aaaammdd>.txt  log diário do servidor.

Exemplo: publicar uma versão nova do emissor e configurar o cliente
  mkdir -p documentos/fiscald && cp fiscald.zip documentos/fiscald/
  (grave versoesd-publicacoes.json como acima)
  versoesd --port 32100 --download-port 32443
  Implantacao.ini do cliente, seção [ATUALIZACAO]:
    WSDL=http://127.0.0.1:32100/tarvosync/services/WebServiceIntegrador?wsdl
    DOWNLOAD=https://localhost:32443/documentos/
    CA=<pasta do versoesd>/versoesd-ca.pem
    CHAVE_PUBLICA=<conteúdo de versoesd-assinatura.pub>
  Conferir com curl:
    curl 'http://127.0.0.1:32100/tarvosync/services/WebServiceIntegrador?wsdl'
    curl --cacert versoesd-ca.pem -O https://localhost:32443/documentos/fiscald/fiscald.zip
)";
}

}  // namespace

// The local static is built once, on the first call, even if several threads make that call
// together, and it lives until the program ends, so callers may keep the reference. The
// initializers go by position, so their order must follow the type; the last one is left empty.
const TProgramaLinhaComando& ProgramaVersoesd() {
  static const TProgramaLinhaComando programa{"versoesd", kUso, TextoAjudaVersoesd(), {}};
  return programa;
}
