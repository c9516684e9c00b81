/*
 * Assembles the name, usage and help text of the server into one shared object. The short usage is
 * written once and placed in the middle of the long help, so both show the same synopsis. The rest
 * is fixed prose: defaults such as port 8080 or a token life of 3600 seconds, file names, routes
 * and exit codes are typed out, not taken from constants. A change to one of them in the server
 * has to be repeated here by hand, as the compiler cannot notice a difference.
 */
#include "Fiscald.Ajuda.h"

#include "foundation/Util.LinhaComando.h"

namespace {

// The adjacent literals join into one string with static lifetime, so the pointer stays valid for
// the whole run. A new option needs an entry here and another in the option list of TextoAjuda,
// since neither is derived from the other.
constexpr const char* kUso =
    "Uso:\n"
    "  fiscald.exe [--port N] [--base-path CAMINHO] [--folder PASTA] [--token-lifetime SEGUNDOS]\n"
    "  fiscald.exe --help | --version\n";

// Joins three pieces: the introduction, kUso and the detailed sections. kUso is wrapped in
// std::string because a literal and a char pointer cannot be added; with one string in the chain,
// operator+ builds a new string that is returned by value.
std::string TextoAjuda() {
  // Raw literals keep line breaks, quotes and backslashes as typed, so the columns and the line
  // continuations of the curl example print unchanged, and indenting this text with the code would
  // show in the output. A closing parenthesis followed directly by a double quote would end the
  // literal early. The line break that opens the second literal makes the blank line after the
  // usage, because kUso already ends its own last line.
  return R"(fiscald.exe - emissor substituto da API NFC-e (HTTP/JSON com OAuth 2)

Serve em 127.0.0.1 a API de monitoramento do emissor NFC-e, protegida por OAuth 2 (password
grant), com os dados lidos de um arquivo de estado editável. Termina sozinho, de forma limpa,
ao receber /api/finalizarApi, SIGTERM ou SIGINT.

)" + std::string(kUso) +
         R"(
Opções (também na forma --opcao=valor):
  --port N                 porta TCP em 127.0.0.1 (padrão 8080). 0 escolhe uma porta livre.
  --base-path CAMINHO      caminho base da API (padrão /nfceapi; "/" serve na raiz).
  --folder PASTA           pasta dos arquivos abaixo, que deve existir (padrão: a pasta do
                           executável).
  --token-lifetime SEG     validade dos tokens de acesso em segundos (padrão 3600).
  -h, --help               mostra este texto.
  --version                mostra a versão.

Ao abrir a porta, escreve em stdout a linha
  listening on 127.0.0.1:PORTA
e grava o número da porta no arquivo "fiscald.porta" da pasta (apagado ao terminar).
Se a porta não puder ser aberta (por exemplo, outra cópia do fiscald já a usa), registra o
fato no log e termina com código 3 sem alterar nada. Opções ou configuração inválidas:
código 2. Falha inesperada: código 1. Término normal: código 0.

Arquivos (na pasta):
  Implantacao.ini          seção [API]: CLIENTE (client id OAuth), SEGREDO (client secret),
                           USUARIO e SENHA do password grant. Sem o arquivo, todo pedido de
                           token é recusado.
  fiscald.ini              opcional, seção [SERVIDOR]: PORTA, CAMINHO_BASE, VALIDADE_TOKEN
                           (a linha de comando prevalece).
  fiscald-estado.json      estado informado pela API; criado com dados de demonstração se não
                           existir e relido a cada requisição (pode ser editado com o servidor
                           rodando). Chaves: "versao", "melhorHorarioAtualizacaoSistema"
                           (hh:nn:ss), "processosEmExecucao" (true/false), "processos" (texto)
                           e "filiais": lista de {"cnpj", "empresa", "statusEmissao" (1 normal,
                           2 contingência), "tipoAmbiente" (1 produção, 2 homologação),
                           "vencimentoCertificado" (dd/mm/aaaa), "quantidadeNotasContingencia"}.
                           Falhas para testar clientes, em "falhas": {"atrasoMs" (responde N ms
                           depois), "status" e "corpo" (responde isso no lugar), "iso88591"
                           (true: responde em ISO-8859-1), "semResposta" (true: nunca responde),
                           "rotas" (lista de caminhos afetados; vazia: todos)}.
  log/nfce-api.log         log do servidor (nunca contém tokens, senhas ou o client secret).

Endpoints (todos POST, abaixo do caminho base):
  /oauth/token             autenticação básica CLIENTE:SEGREDO; corpo
                           application/x-www-form-urlencoded com client, username, password e
                           grant_type=password. Responde {"access_token", "token_type",
                           "expires_in", "scope", "jti"}.
  /oauth/validToken        autenticação básica; corpo JSON {"access_token", "jti", ...}.
                           Responde true ou false.
  /oauth/logoff            autenticação básica; corpo JSON do token; revoga o token.
  /api/statusAPI           \
  /api/consultarStatus      |  exigem "Authorization: Bearer TOKEN"; sem token válido
  /api/statusEmissaoEmpresas|  respondem 401 {"error":"invalid_token"}.
  /api/processosEmExecucao  |  consultarStatus recebe {"cnpj": "..."}; os demais aceitam
  /api/informacoesSistema   |  corpo vazio.
  /api/consultarArmazenamentoDisco
  /api/finalizarApi        /   responde 200 e encerra o processo.
Entradas inválidas (corpo que não é JSON, campo ausente, grant_type errado, credenciais
erradas) recebem 4xx com um objeto JSON {"error", "error_description"}, como também as
requisições com cabeçalhos acima de 64 KB (431) ou corpo acima de 1 MB (413), e as que não
chegam inteiras em 5 s (408; 400 quando falta parte do corpo).

Exemplo com curl (valores do Implantacao.ini):
  curl -u 'CLIENTE:SEGREDO' \
       --data-urlencode 'client=CLIENTE' --data-urlencode 'username=USUARIO' \
       --data-urlencode 'password=SENHA' --data-urlencode 'grant_type=password' \
       http://127.0.0.1:8080/nfceapi/oauth/token
  curl -d '' -H 'Content-Type: application/json' -H 'Authorization: Bearer ACCESS_TOKEN' \
       http://127.0.0.1:8080/nfceapi/api/statusEmissaoEmpresas
(envie sempre um corpo, mesmo vazio, como faz o -d '': um POST sem Content-Length é recusado.)
)";
}

}  // namespace

const TProgramaLinhaComando& ProgramaFiscald() {
  // Initialised once, on the first call, which is also the only time TextoAjuda runs; the language
  // makes this initialisation thread-safe. The values follow the member order of
  // TProgramaLinhaComando, and the empty braces give the fourth its empty value.
  static const TProgramaLinhaComando programa{"fiscald.exe", kUso, TextoAjuda(), {}};
  // The object lives until the program ends, so callers may keep the reference.
  return programa;
}
