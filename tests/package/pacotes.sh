# shellcheck shell=bash
# Sourced by the installed-package tests: the packages they install, built once into a folder and
# built again only when the programs or the packaging change.
#
# constroi_pacotes PROGRAMS VERSION FOLDER builds the current packages (VERSION) and, when the
# repository's history is at hand, those of the layout before the issuer's folder became the
# service user's alone (VERSION~antigo), for the upgrade from it.

# The last commit of that older layout.
readonly COMMIT_LAYOUT_ANTIGO=aebf03532376c08fb020e72538631e3280228845

constroi_pacotes() {
  local programas="$1" versao="$2" saida="$3" raiz
  raiz="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
  mkdir -p "$saida"
  (
    flock 9
    local marca
    marca="$(cd "$raiz" && { sha256sum "$programas"/{Oriel,Kindler,ConfiguraBanco,fiscald.exe,versoesd};
      find packaging/debian packaging/desktop packaging/man packaging/Implantacao.ini scripts/package.sh -type f \
        -print0 | sort -z | xargs -0 sha256sum; echo "$versao"; } | sha256sum)"
    [ "$(cat "$saida/marca" 2>/dev/null)" = "$marca" ] && exit 0
    rm -rf "${saida:?}"/*.deb "$saida/marca"
    # Quick to build: the programs as the build left them, lightly compressed.
    export DEB_BUILD_OPTIONS="nostrip noautodbgsym" DPKG_DEB_COMPRESSOR_TYPE=gzip DPKG_DEB_COMPRESSOR_LEVEL=1
    "$raiz/scripts/package.sh" --binarios "$programas" --versao "$versao" --saida "$saida" --sem-lintian \
      >"$saida/package.log" 2>&1 || { cat "$saida/package.log"; exit 1; }
    if git -C "$raiz" cat-file -e "$COMMIT_LAYOUT_ANTIGO^{commit}" 2>/dev/null; then
      local antigo="$saida/layout-antigo"
      rm -rf "$antigo"
      mkdir -p "$antigo"
      git -C "$raiz" archive "$COMMIT_LAYOUT_ANTIGO" packaging scripts/package.sh scripts/setup.sh CMakeLists.txt |
        tar -x -C "$antigo"
      "$antigo/scripts/package.sh" --binarios "$programas" --versao "$versao~antigo" --saida "$saida" --sem-lintian \
        >"$saida/package-antigo.log" 2>&1 || { cat "$saida/package-antigo.log"; exit 1; }
      rm -rf "$antigo"
    fi
    echo "$marca" >"$saida/marca"
  ) 9>"$saida.lock"
}

# What both tests check before anything: their arguments (PROGRAMS VERSION FOLDER, set as
# `programas`, `versao` and `pacotes`), root, debhelper, and a machine without the package's user or
# folder, which the throwaway root or the container would inherit. Exits 77 where one is missing.
exige_maquina_para_pacotes() {
  [ $# -eq 3 ] || { sed -n 's/^#   //p' "$0" >&2; exit 2; }
  programas="$1"
  versao="$2"
  pacotes="$(realpath -m "$3")"
  [ "$(id -u)" -eq 0 ] || pula "installing the packages needs root"
  if ! command -v dh >/dev/null || ! command -v dpkg-buildpackage >/dev/null; then
    pula "debhelper is not installed (scripts/setup.sh installs it)"
  fi
  if getent passwd veltra >/dev/null || [ -e /opt/veltra ] ||
    dpkg-query -W -f='${Status}' oriel 2>/dev/null | grep -q installed; then
    pula "this machine already has the package, its user or its folder"
  fi
}
