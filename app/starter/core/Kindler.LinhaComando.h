#pragma once

#include <optional>
#include <string>
#include <vector>

// What Kindler was asked to do on its command line.
struct TLinhaComandoKindler {
  enum class TAcao { Executar, Instalar, Desinstalar };

  TAcao Acao = TAcao::Executar;
  bool Silencioso = false;
  std::string PastaUnidades;  // where the unit file goes; empty: systemd's system folder
  std::string ServicoBanco;   // the database unit the service waits for; empty: the default
  std::string Usuario;        // the user the service runs as; empty: the owner of Kindler's folder

  // Switches after "/" or "-", any case: INSTALL, UNINSTALL, SILENT, UNITDIR=<folder>,
  // DATABASE=<unit>, USER=<name>. An unknown argument gives the reason in `pErro` and no result.
  static std::optional<TLinhaComandoKindler> Interpreta(const std::vector<std::string>& pArgumentos,
                                                        std::string& pErro);
};
