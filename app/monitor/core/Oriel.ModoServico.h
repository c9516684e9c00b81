#pragma once

// Who starts the issuer and applies updates on this machine. With a service install the service
// account does both: an operator's Oriel only watches, asks the issuer to stop through its API and
// asks the service manager for the rest, so that the issuer never runs as whichever operator was
// logged in. Without one (the demo, a developer's tree, a single-user machine) Oriel does it all
// itself. Decided once at start.
struct TModoServico {
  bool PorServico = false;
};

// The service manager's names of the starter (which starts the issuer as the service account) and
// of the one-shot update run.
inline constexpr const char* kServicoEmissor = "VeltraNFCeStarter";
inline constexpr const char* kServicoAtualizacao = "VeltraNFCeAtualizacao";

// Oriel's switch that runs one update cycle without a window and ends; the update service runs it.
inline constexpr const char* kArgumentoCicloUnico = "--atualizar";
