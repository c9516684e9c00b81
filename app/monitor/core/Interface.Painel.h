#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "Model.SituacaoEmissor.h"
#include "Model.StatusFiliais.h"

enum class TCorLampada { Cinza, Verde, Vermelho };

inline constexpr const char* kTextoIniciandoSistema = "Iniciando sistema... Aguarde!";
inline constexpr const char* kTextoOnLine = "Veltra NFC-e On-Line";
inline constexpr const char* kTextoIndisponivel = "Veltra NFC-e Indisponível";
inline constexpr const char* kCaptionExecutar = "Executar";
inline constexpr const char* kCaptionEmExecucao = "Em execução";
inline constexpr const char* kDicaBandeja = "Monitor do Veltra NFC-e";

inline constexpr std::chrono::milliseconds kIntervaloTmrStatus{20000};
inline constexpr std::chrono::milliseconds kIntervaloTmrFinalizaEmissor{10000};
inline constexpr std::chrono::milliseconds kIntervaloTmrVersao{3600000};

// What the top of the panel shows: lamp, state label, start/stop/refresh buttons and tray icon.
struct TEstadoTela {
  TCorLampada Lampada = TCorLampada::Cinza;
  std::string TextoStatusAPI = kTextoIniciandoSistema;  // `lblStatusAPI`
  std::string CaptionExecutar = kCaptionExecutar;       // `btnExecutar`
  bool ExecutarHabilitado = false;
  bool FinalizarAPIHabilitado = false;  // `btnFinalizarAPI`
  bool AtualizarHabilitado = false;     // `btnAtualizar`
  int IconeBandeja = 0;                 // 0 starting, 1 unavailable, 2 on-line

  bool operator==(const TEstadoTela&) const = default;
};

// The main window as its controller drives it. Every call comes on the UI thread.
class IPainelView {
 public:
  virtual ~IPainelView() = default;

  virtual void DefineCaption(const std::string& pCaption) = 0;
  virtual void ExibeEstado(const TEstadoTela& pEstado) = 0;
  // First panel of the status bar.
  virtual void ExibeStatus(const std::string& pTexto) = 0;
  // What lies behind the display: the state line beside the label, the tray's picture and tooltip,
  // and whether the grid's rows are from an older answer.
  virtual void ExibeSituacao(const TFatosSituacao& pFatos) = 0;

  // Number (from 1) of the grid's current row; 0 when the grid has no rows.
  virtual int LinhaAtual() const = 0;
  // Replaces every row and makes row `pLinhaSelecionada` (from 1; 0 when there are no rows) the
  // current one, keeping repainting off meanwhile.
  virtual void ExibeGrid(const std::vector<TLinhaStatusFilial>& pLinhas, int pLinhaSelecionada) = 0;

  // Busy cursor on the window, or the normal one.
  virtual void CursorJanela(bool pOcupado) = 0;
  // Busy cursor for the whole application, or the normal arrow.
  virtual void CursorAplicacao(bool pOcupado) = 0;

  // Closing hides the window (minimises it where there is no notification area).
  virtual void Oculta() = 0;
  // Visible again at its last position: application restored, normal state, not stay-on-top.
  virtual void Mostra() = 0;
  // Lower right corner on the lower right corner of the desktop's work area, size kept.
  virtual void MoveParaCantoDaAreaDeTrabalho() = 0;

  // `tmrStatus` (kIntervaloTmrStatus) and `tmrFinalizaEmissor` (kIntervaloTmrFinalizaEmissor);
  // enabling a running timer starts its interval afresh.
  virtual void HabilitaTmrStatus(bool pHabilitado) = 0;
  virtual void HabilitaTmrFinalizaEmissor(bool pHabilitado) = 0;
};

// The settings dialog, shown modally; created on first use and kept until the process ends.
class IDialogoConfiguracoes {
 public:
  virtual ~IDialogoConfiguracoes() = default;
  // Returns when the dialog has closed, whatever button closed it.
  virtual void ExibeModal() = 0;
};
