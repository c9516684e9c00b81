#pragma once

#include <string>

enum class TResultadoModal { OK, Cancelar };

// The settings dialog as its controller drives it. Every call comes on the UI thread.
class IConfigMonitorView {
 public:
  virtual ~IConfigMonitorView() = default;

  // `edtEnderecoAPI`
  virtual std::string EnderecoAPI() const = 0;
  virtual void DefineEnderecoAPI(const std::string& pEndereco) = 0;
  // `chkGerarLog`; setting it may call back `chkGerarLogClick`.
  virtual bool GerarLog() const = 0;
  virtual void DefineGerarLog(bool pMarcado) = 0;

  // Busy cursor on the dialog, or the normal one.
  virtual void CursorOcupado(bool pOcupado) = 0;
  // Lower right corner on the lower right corner of the desktop's work area, size kept.
  virtual void MoveParaCantoDaAreaDeTrabalho() = 0;
  // Focus in the address edit, if it can take it.
  virtual void FocaEnderecoAPI() = 0;
  virtual void FocaProximoControle() = 0;
  // Ends the modal run with that result.
  virtual void Fecha(TResultadoModal pResultado) = 0;
};
