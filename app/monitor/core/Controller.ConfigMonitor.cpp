/*
 * Fills the settings dialog from the stored configuration, writes it back on OK and tests the
 * typed address on request. FormCreate loads the values into the view, and from then on the view
 * holds the only edited copy: saving and testing both read it again. OK closes the dialog only
 * after a successful write, while Cancel closes it without writing. The connection test uses the
 * address as typed, so it can run before anything is saved.
 */
#include "Controller.ConfigMonitor.h"

#include <exception>

#include "foundation/Util.MarcaEnquanto.h"
#include "issuerapi/Service.NFCEApi.h"
#include "uMessageUtil.h"

namespace {

// Busy cursor on the dialog for the length of a scope.
class CursorOcupadoEnquanto {
 public:
  explicit CursorOcupadoEnquanto(IConfigMonitorView& pView) : vView(pView) { vView.CursorOcupado(true); }
  ~CursorOcupadoEnquanto() { vView.CursorOcupado(false); }
  // A copy would switch the cursor back at its own end, while the original scope is still busy.
  CursorOcupadoEnquanto(const CursorOcupadoEnquanto&) = delete;
  CursorOcupadoEnquanto& operator=(const CursorOcupadoEnquanto&) = delete;

 private:
  IConfigMonitorView& vView;
};

}  // namespace

// The view, clock and log are kept as references and must outlive this object.
TfrmConfiguracoes::TfrmConfiguracoes(IConfigMonitorView& pView, const std::filesystem::path& pPastaAplicacao,
                                     TImplantacao::Api pCredenciais, Clock& pRelogio, TLogArquivo& pLog)
    : vView(pView), vArquivo(pPastaAplicacao), vCredenciais(std::move(pCredenciais)), vRelogio(pRelogio), vLog(pLog) {}

void TfrmConfiguracoes::FormCreate() {
  vCarregandoConfiguracao = false;
  CarregaConfiguracao();
}

void TfrmConfiguracoes::CarregaConfiguracao() {
  // While this flag is up chkGerarLogClick returns at once, so ticking the box from the stored
  // value does not bring up the log warning.
  const MarcaEnquanto carregando(vCarregandoConfiguracao);
  if (vArquivo.Existe()) {
    const TConfiguracoes configuracoes = vArquivo.Le();
    vView.DefineEnderecoAPI(configuracoes.EnderecoAPI);
    vView.DefineGerarLog(configuracoes.GerarLog);
  } else {
    // With no file only the address gets a default; the log checkbox stays as the view has it.
    vView.DefineEnderecoAPI(kEnderecoAPIPadrao);
  }
}

void TfrmConfiguracoes::FormShow() {
  vView.MoveParaCantoDaAreaDeTrabalho();
  vView.FocaEnderecoAPI();
}

bool TfrmConfiguracoes::FormKeyDown(TTecla pTecla) {
  switch (pTecla) {
    case TTecla::Enter:
      vView.FocaProximoControle();
      return true;
    case TTecla::Escape:
      btnCancelarClick();
      return true;
    default:
      return false;
  }
}

void TfrmConfiguracoes::chkGerarLogClick() {
  if (vCarregandoConfiguracao) return;
  if (vView.GerarLog()) TMessageUtil::Informacao(kMensagemAvisoLog);
}

void TfrmConfiguracoes::btnOKClick() {
  if (vView.EnderecoAPI().empty()) {
    TMessageUtil::Alerta(kMensagemEnderecoEmBranco);
    return;
  }
  // A failed write leaves the dialog open with the typed values, so the operator can try again or
  // cancel.
  try {
    GravaConfiguracao();
  } catch (const std::exception& e) {
    TMessageUtil::Erro(e.what());
    return;
  }
  vView.Fecha(TResultadoModal::OK);
}

void TfrmConfiguracoes::GravaConfiguracao() { vArquivo.Grava({vView.EnderecoAPI(), vView.GerarLog()}); }

void TfrmConfiguracoes::btnCancelarClick() { vView.Fecha(TResultadoModal::Cancelar); }

void TfrmConfiguracoes::btnTestaConexaoClick() {
  // Declared outside the try, so the cursor stays busy until the handler returns, on the early
  // return and after the catch as well.
  const CursorOcupadoEnquanto ocupado(vView);
  try {
    const std::string endereco = vView.EnderecoAPI();
    if (endereco.empty()) {
      TMessageUtil::Alerta(kMensagemEnderecoEmBranco);
      return;
    }
    // TestaStatusAPI handles errors of the status call itself. The catch below gets those raised
    // earlier, such as while the client is being set up.
    if (TestaStatusAPI(endereco))
      TMessageUtil::Informacao(kMensagemConexaoRealizada);
    else
      TMessageUtil::Alerta(kMensagemNaoConectou);
  } catch (const std::exception& e) {
    TMessageUtil::Alerta(kMensagemFalhaConsulta + std::string(e.what()));
  }
}

// A client of its own, so a status check of the panel running meanwhile can neither send this
// test to its address nor be sent to the typed one. A raised error is shown with its reason and
// then counts as no answer.
bool TfrmConfiguracoes::TestaStatusAPI(const std::string& pEndereco) {
  TNFCEApi cliente(vCredenciais, vRelogio, vLog, /*reutilizaConexoes=*/false);
  cliente.SetUrlBase(pEndereco);
  try {
    return cliente.StatusAPI();
  } catch (const std::exception& e) {
    TMessageUtil::Alerta(kMensagemConexaoFalhou + std::string(e.what()));
    return false;
  }
}
