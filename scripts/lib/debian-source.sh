# shellcheck shell=bash
# Sourced by the Windows build scripts: fetches and unpacks Debian source packages from this
# machine's own configured Debian sources. The machine's apt set-up is never changed: source lines
# are enabled in a private copy of it, with lists and caches of its own.
#
# The caller sets `work` (a folder kept between runs) and defines `say`.

# shellcheck disable=SC2154  # `work` is the caller's
debian_source_apt_dir() { echo "$work/apt"; }

debian_source_apt_options() {
  local apt_dir
  apt_dir="$(debian_source_apt_dir)"
  printf '%s\n' \
    -o "Dir::Etc::sourcelist=$apt_dir/sources.list" \
    -o "Dir::Etc::sourceparts=$apt_dir/sources.list.d" \
    -o "Dir::State::Lists=$apt_dir/lists" \
    -o "Dir::Cache=$apt_dir/cache" \
    -o "APT::Sandbox::User=root"
}

# The machine's enabled source files, their binary lines turned into source lines.
debian_source_prepare_apt() {
  local apt_dir f
  apt_dir="$(debian_source_apt_dir)"
  rm -rf "$apt_dir"
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >"$apt_dir/sources.list"
  else
    : >"$apt_dir/sources.list"
  fi
  for f in /etc/apt/sources.list.d/*.list; do
    [ -e "$f" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    sed 's/^Types:.*/Types: deb-src/' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
  done
  say "reading the source package lists"
  local options
  mapfile -t options < <(debian_source_apt_options)
  apt-get "${options[@]}" -qq update
  touch "$apt_dir/lists/.ready"
}

# Unpacks the Debian source package $1 under $work/src and prints its folder.
debian_source_fetch() {
  local package="$1" dir="$work/src/$1" options
  mapfile -t options < <(debian_source_apt_options)
  if [ ! -e "$dir/.unpacked" ]; then
    [ -e "$(debian_source_apt_dir)/lists/.ready" ] || debian_source_prepare_apt
    say "fetching the source of $package"
    rm -rf "$dir"
    mkdir -p "$dir"
    # A version listed by an index may be missing from its pool (security updates move on): the
    # newest one that downloads is taken.
    local version
    for version in $(apt-cache "${options[@]}" showsrc "$package" | sed -n 's/^Version: //p' | sort -rV | uniq); do
      if (cd "$dir" && apt-get "${options[@]}" -qq source "$package=$version" >/dev/null 2>&1); then
        touch "$dir/.unpacked"
        break
      fi
      say "$package $version could not be fetched; trying an older version"
      find "$dir" -mindepth 1 -delete
    done
    [ -e "$dir/.unpacked" ] || { say "no source of $package could be fetched"; return 1; }
  fi
  find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n 1
}
