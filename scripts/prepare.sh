# Sourced by ./run, ./check and the other entry points, with `root` set to the top of the checkout.

# Installs what is missing of the named sections of packages.txt.
install_packages() {
    local wanted missing sudo=
    wanted=$(awk -v sections=" $* " '
        /^\[/ { taken = index(sections, " " substr($1, 2, length($1) - 2) " "); next }
        taken && /^[^#]/ { print $1 }' "$root/packages.txt")
    if ! command -v dpkg-query >/dev/null; then
        return 0 # Not Debian: the build says what it lacks.
    fi
    missing=$(grep -vxFf <(dpkg-query -Wf '${db:Status-Status} ${Package}\n' | sed -n 's/^installed //p') \
        <<<"$wanted") || return 0
    echo "Installing:" $missing >&2
    [ "$(id -u)" = 0 ] || sudo=sudo
    $sudo apt-get update -qq >&2
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >&2
}

# Configures a preset unless it already is configured with the given options.
configure() {
    local preset=$1 option
    shift
    if [ -f "$root/build/$preset/build.ninja" ]; then
        for option in "$@"; do
            grep -q "^${option%=*}:BOOL=${option#*=}$" "$root/build/$preset/CMakeCache.txt" || break
            shift
        done
        [ $# -gt 0 ] || return 0
    fi
    cmake -S "$root" --preset "$preset" --log-level=WARNING "${@/#/-D}" >&2
}

# Runs the tests of a built preset; further arguments go to ctest.
run_tests() {
    local preset=$1
    shift
    ctest --test-dir "$root/build/$preset" --parallel "$(nproc)" --output-on-failure --no-tests=error "$@"
}
