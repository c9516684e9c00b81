#!/usr/bin/env bash
# Builds the Debian packages under build-package/: "oriel" (Oriel, Kindler and ConfiguraBanco in
# /opt/veltra/nfce, Kindler's unit, the service user, desktop entries, manual pages and an example
# Implantacao.ini) and "oriel-demo" (the stand-in issuer and update site), from a Release build and
# numbered with the project's version; then checks them with lintian, which must report no error.
#
#   scripts/package.sh [--versao VERSAO] [--binarios PASTA] [--saida PASTA] [--sem-lintian]
#
# --versao gives the packages another version (the installed-package test builds two to upgrade
# one over the other); --binarios packages the programs of that folder instead of building them.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

uso() {
  sed -n 's/^#   //p' "$0" >&2
  exit 2
}

versao="$(sed -n 's/^project(Oriel VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
binarios=""
saida="$root/build-package"
lintian=1
while [ $# -gt 0 ]; do
  case "$1" in
    --versao) [ $# -ge 2 ] || uso; versao="$2"; shift 2 ;;
    --binarios) [ $# -ge 2 ] || uso; binarios="$(cd "$2" && pwd)"; shift 2 ;;
    --saida) [ $# -ge 2 ] || uso; saida="$2"; shift 2 ;;
    --sem-lintian) lintian=0; shift ;;
    *) uso ;;
  esac
done
[ -n "$versao" ] || { echo "package.sh: no version in CMakeLists.txt" >&2; exit 1; }
mkdir -p "$saida"
saida="$(cd "$saida" && pwd)"

ferramentas=(debhelper dpkg-dev)
[ "$lintian" -eq 1 ] && ferramentas+=(lintian)
"$root/scripts/setup.sh" "${ferramentas[@]}"

programas=(Oriel Kindler ConfiguraBanco fiscald.exe versoesd)
if [ -z "$binarios" ]; then
  lancador=()
  command -v ccache >/dev/null && lancador=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # Debian's hardening flags (fortified functions, stack protector, full RELRO, immediate binding).
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  cmake -S "$root" -B "$saida/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORIEL_BENCHMARKS=OFF "${lancador[@]}" \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
  cmake --build "$saida/release" -j"$(nproc)" --target Oriel Kindler configurabanco fiscald versoesd
  binarios="$saida/release/bin"
fi

# dpkg-buildpackage works in a folder holding debian/ and writes the packages beside it.
fonte="$saida/oriel-$versao"
rm -rf "$fonte"
mkdir -p "$fonte/bin" "$fonte/packaging"
cp -r "$root/packaging/debian" "$fonte/debian"
cp -r "$root/packaging/man" "$root/packaging/desktop" "$root/packaging/Implantacao.ini" "$fonte/packaging/"
for programa in "${programas[@]}"; do
  cp "$binarios/$programa" "$fonte/bin/"
done
data="$(git -C "$root" log -1 --format=%cD 2>/dev/null || LC_ALL=C date -R)"
cat > "$fonte/debian/changelog" <<CHANGELOG
oriel ($versao) unstable; urgency=medium

  * Built by scripts/package.sh from commit $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown).

 -- Equipe Oriel <oriel@veltra.example>  $data
CHANGELOG

(cd "$fonte" && dpkg-buildpackage -b -us -uc)

changes="$saida/oriel_${versao}_$(dpkg --print-architecture).changes"
echo "Packages in $saida:"
sed -n '/^Files:/,$p' "$changes" | awk 'NF == 5 { print "  " $5 }'
if [ "$lintian" -eq 1 ]; then
  lintian --fail-on error "$changes"
fi
