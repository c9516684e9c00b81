#pragma once

#include <atomic>
#include <filesystem>

#include "Interface.ConfigMonitor.h"
#include "foundation/Util.Clock.h"
#include "foundation/Util.Implantacao.h"
#include "Util.Configuracoes.h"
#include "Util.Teclas.h"

class TLogArquivo;

inline constexpr const char* kMensagemEnderecoEmBranco = "Endereço do Veltra NFC-e não pode ficar em branco.";
inline constexpr const char* kMensagemConexaoRealizada = "Conexão realizada com sucesso.";
inline constexpr const char* kMensagemNaoConectou =
    "Não foi possível conectar-se com o Veltra NFC-e.\rVerifique se o endereço está correto e tente novamente.";
inline constexpr const char* kMensagemConexaoFalhou = "A conexão com o Veltra NFC-e falhou.\rMotivo: ";
inline constexpr const char* kMensagemFalhaConsulta = "Falha ao consultar o Veltra NFC-e: \r";
inline constexpr const char* kMensagemAvisoLog =
    "Atenção: A ativação do log gerará arquivos de texto diários com todos os detalhes da operação do monitor. "
    "Isto pode provocar o acúmulo de lixo no disco da máquina se este recurso não for usado adequadamente.\r\r"
    "Recomenda-se a utilização deste recurso apenas para fins de apuração técnica de falhas no sistema.";

// Controller of the settings dialog: fills it from "Oriel.ini", checks and writes it, and tests
// the typed address against the issuer with a client of its own (`pCredenciais`, the panel's).
// Runs on the UI thread.
class TfrmConfiguracoes {
 public:
  TfrmConfiguracoes(IConfigMonitorView& pView, const std::filesystem::path& pPastaAplicacao,
                    TImplantacao::Api pCredenciais, Clock& pRelogio, TLogArquivo& pLog);

  void FormCreate();
  void FormShow();
  // True when the key was handled (Enter: next control; Escape: close as Cancel).
  bool FormKeyDown(TTecla pTecla);
  void btnOKClick();
  void btnCancelarClick();
  void btnTestaConexaoClick();
  void chkGerarLogClick();

  void CarregaConfiguracao();
  void GravaConfiguracao();

  bool CarregandoConfiguracao() const { return vCarregandoConfiguracao.load(); }

 private:
  bool TestaStatusAPI(const std::string& pEndereco);

  IConfigMonitorView& vView;
  TArquivoConfiguracoes vArquivo;
  TImplantacao::Api vCredenciais;
  Clock& vRelogio;
  TLogArquivo& vLog;
  std::atomic<bool> vCarregandoConfiguracao{false};
};
