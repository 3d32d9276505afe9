# deps.sh - sourced by the web scripts: need PACKAGE:COMMAND ... installs
# the Debian packages whose command is missing (as root, or through sudo).
need() {
    local missing=() pc
    for pc in "$@"; do
        command -v "${pc#*:}" >/dev/null || missing+=("${pc%%:*}")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null; then sudo=(sudo); else
            echo "web: please install these Debian packages first: ${missing[*]}" >&2
            exit 1
        fi
    fi
    echo "web: installing ${missing[*]}" >&2
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q "${missing[@]}"
}
